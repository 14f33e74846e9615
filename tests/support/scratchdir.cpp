#include "scratchdir.h"

#include "datacontext.h"
#include "pgstore.h"
#include "sqlitestore.h"
#include "testbackend.h"
#include "testserver.h"

#include <QDir>
#include <QMap>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// The databases of the scratch directories that live now, by the directory's path.
std::mutex databasesMutex;
QMap<QString, QString> &databases()
{
    static QMap<QString, QString> map;
    return map;
}

QString keyOf(const QString &dir)
{
    return QDir::cleanPath(QDir(dir).absolutePath());
}

} // namespace

std::unique_ptr<Store> TestBackend::storeFor(const QString &dir)
{
    QString connection;
    {
        std::lock_guard lock(databasesMutex);
        connection = databases().value(keyOf(dir));
    }
    if (connection.isEmpty())
        return std::make_unique<SqliteStore>(dir);
    return std::make_unique<PgStore>(connection);
}

bool TestBackend::isServer()
{
    return qEnvironmentVariable("HALVANE_TEST_BACKEND") == QLatin1String("server");
}

ScratchDir::ScratchDir()
    : m_dir(QDir::tempPath() + QStringLiteral("/halvane-test-XXXXXX"))
{
    if (!TestBackend::isServer())
        return;
    m_server = std::make_unique<ServerDatabase>();
    if (!m_server->isValid()) {
        // A test cannot go on without its tables: under scripts/test a missing server fails the
        // run, by hand the whole test is skipped.
        std::fprintf(stderr, "%s\n", qPrintable(m_server->error()));
        if (TestServer::required())
            qFatal("the tests' PostgreSQL server is required");
        std::exit(TestBackend::NoServerExitCode);
    }
    {
        std::lock_guard lock(databasesMutex);
        databases().insert(keyOf(path()), m_server->connection());
    }
    // Set again by every directory: a test that replaced the factory for a while set it back.
    DataContext::setStoreFactory(TestBackend::storeFor);
}

ScratchDir::~ScratchDir()
{
    if (!m_server)
        return;
    std::lock_guard lock(databasesMutex);
    databases().remove(keyOf(path()));
}
