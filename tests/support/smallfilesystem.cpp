/*
 * Mounts a small tmpfs on a temporary directory when running as root on Linux, and otherwise
 * records why it cannot. fill() and unfill() take and give back the free space through one filler
 * file. available() reads the free bytes, and setReadOnly() remounts with the same flags plus or
 * minus read-only.
 */
#include "smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace {

const QString fillerName = QStringLiteral(".filler");

} // namespace

SmallFileSystem::SmallFileSystem(qint64 bytes)
{
#ifdef Q_OS_LINUX
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("mounting a small file system needs root");
        return;
    }
    const QByteArray target = QFile::encodeName(m_dir.path());
    // mode=0777 makes the mount's root directory writable by any user.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    if (::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_skipReason = QStringLiteral("a tmpfs cannot be mounted here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
#else
    Q_UNUSED(bytes)
    m_skipReason = QStringLiteral("mounting a small file system needs Linux");
#endif
}

SmallFileSystem::~SmallFileSystem()
{
#ifdef Q_OS_LINUX
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
}

bool SmallFileSystem::fill(qint64 leave)
{
    if (!m_mounted)
        return false;
    QFile filler(file(fillerName));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    // Whole pages first, then single bytes, until the file system refuses more.
    const QByteArray page(4096, 'f');
    // Unbuffered writes make a refused write show at once; pages fill quickly, then single bytes
    // take the rest that no longer holds a page.
    while (filler.write(page) == page.size()) {
    }
    filler.close();
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    while (filler.write("f", 1) == 1) {
    }
    filler.close();
    // Then `leave` bytes are cut off the end: a 520000-byte filler with leave 8192 becomes 511808
    // bytes.
    if (leave > 0 && !filler.resize(std::max<qint64>(0, filler.size() - leave)))
        return false;
    // One page of slack allows for page rounding: leave 8192 passes with up to 12288 bytes free.
    return available() <= leave + 4096;
}

void SmallFileSystem::unfill()
{
    QFile::remove(file(fillerName));
}

qint64 SmallFileSystem::available() const
{
    QStorageInfo info(m_dir.path());
    info.refresh();
    return info.bytesAvailable();
}

bool SmallFileSystem::setReadOnly(bool readOnly)
{
#ifdef Q_OS_LINUX
    if (!m_mounted)
        return false;
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    // A remount with a null source and type changes only the flags of the existing mount.
    return ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr, flags, nullptr) == 0;
#else
    Q_UNUSED(readOnly)
    return false;
#endif
}
