#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct pg_conn;

// The PostgreSQL server of the tests. `bash scripts/test` starts a private one for the run
// (scripts/pgserver) and names it in HALVANE_TEST_SERVER: a connection URI or key=value string
// of a role that may create databases and roles. Run by hand without it, a test that needs the
// server skips; under scripts/test (HALVANE_TEST_SERVER_REQUIRED=1) a missing server fails it.
namespace TestServer {
// The server named in the environment; empty when none is.
QString connection();
// Whether a missing or unreachable server is a failure instead of a reason to skip.
bool required();
}

// A fresh, empty database of one test on the test server, dropped again (with every connection
// still open to it) when the object goes. Tests running at once each get their own.
class ServerDatabase
{
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    // False when there is no server or the database could not be made; error() tells why.
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    QString name() const { return m_name; }
    // How to reach the database (libpq key=value), as the server's role or as another one.
    QString connection() const;
    QString connectionAs(const QString &role) const;

    // A login role of this test (its name starts with the database's), dropped with the
    // database; `attributes` as CREATE ROLE takes them. Returns the role's name, empty (and
    // error() set) on failure.
    QString createRole(const QString &base, const QString &attributes = QStringLiteral("LOGIN"));

    // Runs SQL in the database as the server's role; on failure false and the server's message.
    bool exec(const QString &sql, QString *error = nullptr);
    // The rows a query returns, each value as text (NULL as a null QString); empty on failure,
    // with the server's message in *error.
    QList<QStringList> rows(const QString &sql, QString *error = nullptr);

private:
    pg_conn *admin();

    QString m_name;
    QString m_error;
    QStringList m_roles;
    pg_conn *m_admin = nullptr;
};

// In a test function: goes on when `server` (a ServerDatabase, a PrivateServer) is ready to use,
// else skips the test (fails it under scripts/test) with the reason.
#define HALVANE_SERVER_READY(server)                                                                                   \
    do {                                                                                                               \
        if (!(server).isValid()) {                                                                                     \
            if (TestServer::required())                                                                                \
                QFAIL(qPrintable((server).error()));                                                                   \
            QSKIP(qPrintable((server).error()));                                                                       \
        }                                                                                                              \
    } while (false)

// In a test function: declares `ServerDatabase var`, ready to use, or skips the test (fails it
// under scripts/test) with the reason when there is no test server.
#define HALVANE_SERVER_DATABASE(var)                                                                                   \
    ServerDatabase var;                                                                                                \
    HALVANE_SERVER_READY(var)
