#include "atomicfile.h"

#include "platform.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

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
        const QString name = QStringLiteral(".%1.%2").arg(target.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        auto file = std::make_unique<QFile>(target.dir().filePath(name));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_temp = std::move(file);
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

QFileDevice *AtomicFile::device()
{
    return m_temp.get();
}

bool AtomicFile::commit()
{
    if (!m_temp || !m_temp->isOpen())
        return fail(m_error.isEmpty() ? QStringLiteral("the file %1 is not open for writing").arg(m_path) : m_error);
    // A write that failed earlier shows in the device's error even when the caller did not look.
    if (m_temp->error() != QFileDevice::NoError)
        return fail(m_temp->errorString());
    if (!m_temp->flush())
        return fail(m_temp->errorString());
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
    m_temp.reset();
    // The rename itself reaches the disk with the directory.
    syncDirectory(target.absolutePath());
    return true;
}

void AtomicFile::cancel()
{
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
    if (ok && file.device()->write(bytes.data(), bytes.size()) != bytes.size())
        ok = file.fail(file.device()->errorString());
    if (ok)
        ok = file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}
