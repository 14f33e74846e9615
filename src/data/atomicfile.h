#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <memory>

// Writes a file as a whole or not at all. The new content goes to a temporary file beside the
// file; commit() checks every step (each write, the sync to the disk, the close) and only then
// puts the temporary file in the file's place in one step. When any step fails (a full disk, a
// read-only directory, a directory in the file's place), the temporary file is removed, the old
// file stays whole, and errorString() holds the system's reason.
//
// A symbolic link in the file's place is replaced by the new file: whatever the link leads to
// is never written. An existing file's permissions are kept; a new file gets the usual ones.
//
//   AtomicFile file(path);
//   if (!file.open() || file.device()->write(bytes) != bytes.size() || !file.commit())
//       report(file.errorString());
class AtomicFile
{
public:
    explicit AtomicFile(QString path);
    ~AtomicFile();  // a file never committed is removed again

    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file. False with errorString() when the directory refuses it.
    bool open();
    // Where the content goes, between open() and commit(); owned by this object. A write that
    // fails is remembered: commit() then fails with its reason.
    QIODevice *device();
    // Makes what was written the file's content. False, the file unchanged, when a step failed.
    bool commit();
    // Gives the new content up; the file stays as it was.
    void cancel();

    // Why the last step failed (also a write that failed before commit()); empty when none did.
    QString errorString() const { return m_error; }

    // Writes `bytes` as the whole content of `path`: open, write and commit.
    static bool write(const QString &path, QByteArrayView bytes, QString *error);

private:
    class Writer;
    bool fail(const QString &reason);

    QString m_path;
    std::unique_ptr<QFile> m_temp;
    std::unique_ptr<Writer> m_writer;
    QString m_error;
};
