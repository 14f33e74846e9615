#pragma once

#include <QString>
#include <QTemporaryDir>

// A file system of its own for one test: a tmpfs of a few hundred KB mounted on a fresh
// directory, which the test can fill up (a full disk) or make read-only, as a real disk does.
// Mounting needs Linux and root (CI runs as root); where it cannot be done, isMounted() is false
// and skipReason() says why, so the test can skip cleanly. The file system is unmounted, with
// everything on it, when the object goes.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(qint64 bytes = 512 * 1024);
    ~SmallFileSystem();

    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    // The mounted directory (empty when nothing is mounted).
    QString path() const { return m_mounted ? m_dir.path() : QString(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Fills the file system with a file of its own until at most `leave` bytes are free
    // (rounded to the file system's pages). False when it could not.
    bool fill(qint64 leave = 0);
    // Removes what fill() wrote.
    void unfill();
    // Bytes still free for a file.
    qint64 available() const;
    // Remounts the file system read-only, or writable again.
    bool setReadOnly(bool readOnly);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_skipReason;
};
