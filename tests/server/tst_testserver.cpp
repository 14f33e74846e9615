// The PostgreSQL server of the tests: scripts/pgserver starts a private one and takes it away
// again also when the tests fail, and each test gets a database of its own that is dropped after
// it, with the roles it made.

#include "scratchdir.h"
#include "testserver.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <libpq-fe.h>

class TstTestServer : public QObject
{
    Q_OBJECT

private slots:
    void eachTestGetsADatabaseOfItsOwn();
    void theDatabaseGoesWithItsConnectionsAndRoles();
    void withoutAServerTheTestIsToldWhy_data();
    void withoutAServerTheTestIsToldWhy();
    void theScriptStopsTheServerWhenTheCommandFails();
};

namespace {

// One value of a query on a fresh connection; a null QString when the connection or query fails.
QString valueOn(const QString &connection, const char *sql)
{
    PGconn *conn = PQconnectdb(connection.toUtf8().constData());
    QString value;
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult *res = PQexec(conn, sql);
        if (PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1)
            value = QString::fromUtf8(PQgetvalue(res, 0, 0));
        PQclear(res);
    }
    PQfinish(conn);
    return value;
}

bool databaseExists(ServerDatabase &other, const QString &name)
{
    return !other.rows(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(name)).isEmpty();
}

bool roleExists(ServerDatabase &other, const QString &name)
{
    return !other.rows(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = '%1'").arg(name)).isEmpty();
}

// Sets an environment variable for one scope and puts the former value back.
class EnvironmentValue
{
public:
    EnvironmentValue(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

void TstTestServer::eachTestGetsADatabaseOfItsOwn()
{
    HALVANE_SERVER_DATABASE(first);
    HALVANE_SERVER_DATABASE(second);
    QVERIFY(first.name() != second.name());
    QCOMPARE(valueOn(first.connection(), "SELECT current_database()"), first.name());
    QCOMPARE(valueOn(second.connection(), "SELECT current_database()"), second.name());

    // Fresh and apart: what one test makes, the other does not see.
    QCOMPARE(first.rows(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'")),
             QList<QStringList>{{QStringLiteral("0")}});
    QString error;
    QVERIFY2(first.exec(QStringLiteral("CREATE TABLE \"CARDS\" (\"ID\" integer); INSERT INTO \"CARDS\" VALUES (7)"),
                        &error),
             qPrintable(error));
    QCOMPARE(valueOn(first.connection(), "SELECT \"ID\" FROM \"CARDS\""), QStringLiteral("7"));
    QVERIFY(second.rows(QStringLiteral("SELECT * FROM \"CARDS\""), &error).isEmpty());
    QVERIFY2(error.contains(QStringLiteral("does not exist")), qPrintable(error));

    // A statement the server refuses comes back with its message.
    QVERIFY(!first.exec(QStringLiteral("SELECT nonsense FROM"), &error));
    QVERIFY2(error.contains(QStringLiteral("syntax error")), qPrintable(error));
}

// A test that fails half-way leaves connections open (a station in the middle of a transaction):
// its database is dropped all the same, and so are the roles it made.
void TstTestServer::theDatabaseGoesWithItsConnectionsAndRoles()
{
    HALVANE_SERVER_DATABASE(watcher);
    QString name, station;
    PGconn *open = nullptr;
    {
        HALVANE_SERVER_DATABASE(db);
        name = db.name();
        station = db.createRole(QStringLiteral("station"));
        QVERIFY2(!station.isEmpty(), qPrintable(db.error()));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (n integer); GRANT SELECT ON t TO %1").arg(station)));
        QCOMPARE(valueOn(db.connectionAs(station), "SELECT current_user"), station);
        QCOMPARE(valueOn(db.connectionAs(station), "SELECT count(*) FROM t"), QStringLiteral("0"));

        open = PQconnectdb(db.connectionAs(station).toUtf8().constData());
        QCOMPARE(PQstatus(open), CONNECTION_OK);
        PQclear(PQexec(open, "BEGIN; LOCK TABLE t IN ACCESS SHARE MODE"));
        QVERIFY(databaseExists(watcher, name));
        QVERIFY(roleExists(watcher, station));
    }
    QVERIFY(!databaseExists(watcher, name));
    QVERIFY(!roleExists(watcher, station));
    PGresult *res = PQexec(open, "SELECT 1");
    QVERIFY(PQresultStatus(res) != PGRES_TUPLES_OK);
    PQclear(res);
    PQfinish(open);
}

void TstTestServer::withoutAServerTheTestIsToldWhy_data()
{
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QString>("reason");
    QTest::newRow("none named") << QByteArray() << QStringLiteral("HALVANE_TEST_SERVER is not set");
    QTest::newRow("not a connection") << QByteArray("postgresql://[") << QStringLiteral("no connection URI");
    // A port of this machine where nothing listens (the connection is refused at once).
    QTest::newRow("unreachable") << QByteArray("postgresql://postgres@127.0.0.1:1/postgres?connect_timeout=5")
                                 << QStringLiteral("cannot be reached");
}

void TstTestServer::withoutAServerTheTestIsToldWhy()
{
    QFETCH(QByteArray, server);
    QFETCH(QString, reason);
    EnvironmentValue env("HALVANE_TEST_SERVER", server);
    ServerDatabase db;
    QVERIFY(!db.isValid());
    QVERIFY2(db.error().contains(reason), qPrintable(db.error()));
}

// scripts/test runs the tests inside `scripts/pgserver run`: a failing run still stops the
// server and leaves nothing behind, and its exit code reaches the caller.
void TstTestServer::theScriptStopsTheServerWhenTheCommandFails()
{
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl")) &&
        QStandardPaths::findExecutable(QStringLiteral("pg_config")).isEmpty()) {
        if (TestServer::required())
            QFAIL("no PostgreSQL server installed");
        QSKIP("no PostgreSQL server installed (bash scripts/deps.sh installs it)");
    }
    ScratchDir tmp;
    // Open to the server's user, as /tmp is (run as root, the server runs as postgres).
    QVERIFY(QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther));
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    env.remove(QStringLiteral("HALVANE_TEST_SERVER"));
    script.setProcessEnvironment(env);
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(HALVANE_SOURCE_DIR "/scripts/pgserver"), QStringLiteral("run"), QStringLiteral("bash"),
                  QStringLiteral("-c"), QStringLiteral("echo \"$HALVANE_TEST_SERVER\" > '%1'; exit 3").arg(tmp.file(QStringLiteral("uri")))});
    QVERIFY(script.waitForFinished(120000));
    QVERIFY2(script.exitCode() == 3, script.readAllStandardError().constData());

    QFile uriFile(tmp.file(QStringLiteral("uri")));
    QVERIFY(uriFile.open(QIODevice::ReadOnly));
    const QString uri = QString::fromUtf8(uriFile.readAll()).trimmed();
    QVERIFY2(uri.startsWith(QStringLiteral("postgresql://")), qPrintable(uri));
    QVERIFY(valueOn(uri + QStringLiteral("?connect_timeout=5"), "SELECT 1").isNull());
    QCOMPARE(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("uri")});
}

QTEST_GUILESS_MAIN(TstTestServer)
#include "tst_testserver.moc"
