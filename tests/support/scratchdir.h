#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class ServerDatabase;

// A fresh, empty data directory for one test, removed afterwards. When the tests run on the
// server (TestBackend), the directory's tables are in a fresh database of their own, dropped
// afterwards: every context made for the directory uses it.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // The database of the directory's tables; null when they are files.
    ServerDatabase *server() const { return m_server.get(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerDatabase> m_server;
};
