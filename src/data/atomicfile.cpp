#include "atomicfile.h"

#include "platform.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

// Hands every byte to the temporary file, unbuffered, and writes on after a short write: the
// write that then fails tells the system's reason (a buffered write that failed half way would
// be told as an unknown error).
class AtomicFile::Writer : public QIODevice
{
public:
    explicit Writer(AtomicFile &owner)
        : m_owner(owner)
    {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (!m_owner.m_error.isEmpty() || !m_owner.m_temp)
            return -1;
        for (qint64 done = 0; done < length;) {
            const qint64 n = m_owner.m_temp->write(data + done, length - done);
            if (n <= 0) {
                m_owner.m_error = m_owner.m_temp->errorString();
                return -1;
            }
            done += n;
        }
        return length;
    }

private:
    AtomicFile &m_owner;
};

AtomicFile::AtomicFile(QString path)
    : m_path(std::move(path))
{
}

AtomicFile::~AtomicFile()
{
    cancel();
}

bool AtomicFile::fail(const QString &reason)
{
    m_error = reason;
    cancel();
    return false;
}

bool AtomicFile::open()
{
    cancel();
    m_error.clear();
    const QFileInfo target(m_path);
    // A name of its own beside the file, made new (never an existing file or a link planted
    // there), so that the final rename stays within one file system.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral(".%1.%2")
                                 .arg(target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        auto file = std::make_unique<QFile>(target.dir().filePath(name));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            m_temp = std::move(file);
            m_writer = std::make_unique<Writer>(*this);
            return true;
        }
        if (file->error() != QFileDevice::OpenError || !QFileInfo::exists(file->fileName())) {
            m_error = file->errorString();
            return false;
        }
    }
    m_error = QStringLiteral("no temporary file can be made beside %1").arg(m_path);
    return false;
}

QIODevice *AtomicFile::device()
{
    return m_writer.get();
}

bool AtomicFile::commit()
{
    if (!m_error.isEmpty())
        return fail(m_error);
    if (!m_temp)
        return fail(QStringLiteral("the file %1 is not open for writing").arg(m_path));
    QString reason;
    if (!syncToDisk(*m_temp, &reason))
        return fail(reason);
    m_temp->close();
    if (m_temp->error() != QFileDevice::NoError)
        return fail(m_temp->errorString());

    const QFileInfo target(m_path);
    // The permissions of the file it replaces (a link is replaced, not what it leads to).
    if (target.exists() && target.isFile() && !target.isSymLink())
        m_temp->setPermissions(target.permissions());
    if (!replaceFile(m_temp->fileName(), m_path, &reason))
        return fail(reason);
    m_writer.reset();
    m_temp.reset();
    // The rename itself reaches the disk with the directory.
    syncDirectory(target.absolutePath());
    return true;
}

void AtomicFile::cancel()
{
    m_writer.reset();
    if (!m_temp)
        return;
    m_temp->close();
    m_temp->remove();
    m_temp.reset();
}

bool AtomicFile::write(const QString &path, QByteArrayView bytes, QString *error)
{
    AtomicFile file(path);
    bool ok = file.open();
    if (ok) {
        file.device()->write(bytes.data(), bytes.size());
        ok = file.commit();
    }
    if (!ok && error)
        *error = file.errorString();
    return ok;
}
