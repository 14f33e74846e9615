/*
 * Makes a scratch PostgreSQL database for one test through libpq and drops it again. The server
 * named in HALVANE_TEST_SERVER is reached with its own connection for CREATE and DROP of databases
 * and roles, while connectionWith() rewrites that same string so that a client reaches the test's
 * database, as the same role or another one. A ServerDatabase keeps its last error in m_error, and
 * that error also makes isValid() false. exec() and rows() share one admin connection to the
 * test's database, made on first use and made again when it has dropped. The destructor closes
 * that connection and the store's idle ones before it drops the database and the roles
 * createRole() made.
 */
#include "testserver.h"

#include "pgstore.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtGlobal>

#include <atomic>
#include <libpq-fe.h>

namespace {

// The server's connection with some of its settings replaced, as a libpq key=value string.
QString connectionWith(const QString &dbname, const QString &user)
{
    // PQconninfoParse takes both URIs and key=value strings and returns null for anything else; an
    // empty result then tells the constructor the setting is malformed. The parser's own error
    // text is not used.
    char *parseError = nullptr;
    PQconninfoOption *options = PQconninfoParse(TestServer::connection().toUtf8().constData(), &parseError);
    PQfreemem(parseError);
    if (!options)
        return QString();
    QStringList parts;
    auto add = [&parts](const char *key, const QString &value) {
        QString quoted = value;
        // Values are single-quoted with backslashes and quotes escaped, as libpq's key=value
        // syntax needs, so a value holding a space or a quote survives; for example, it's becomes
        // 'it\'s'.
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        parts << QStringLiteral("%1='%2'").arg(QLatin1String(key), quoted);
    };
    // The array ends at a null keyword and lists every option libpq knows. Options without a value
    // are left out, so libpq keeps its defaults for them. dbname and user are written even when
    // the original string did not set them.
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        const QLatin1String key(o->keyword);
        if (key == QLatin1String("dbname") && !dbname.isEmpty())
            add(o->keyword, dbname);
        else if (key == QLatin1String("user") && !user.isEmpty())
            add(o->keyword, user);
        else if (o->val && *o->val)
            add(o->keyword, QString::fromUtf8(o->val));
    }
    PQconninfoFree(options);
    return parts.join(QLatin1Char(' '));
}

QString messageOf(pg_conn *conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

// Runs one statement; empty on success, else the server's message.
QString run(pg_conn *conn, const QString &sql)
{
    PGresult *res = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(res);
    QString error;
    // PGRES_TUPLES_OK also counts as success, so a SELECT sent through exec() is not an error. The
    // result is cleared on both paths.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        error = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    PQclear(res);
    return error;
}

QString quotedName(const QString &name)
{
    // Doubling embedded quotes makes any text a single SQL identifier; for example, a"b becomes
    // "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Connects to the server's own database, where databases are made and dropped.
pg_conn *connectToServer(QString *error)
{
    // The string is used as given, so this reaches the database it names, not the test's.
    pg_conn *conn = PQconnectdb(TestServer::connection().toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        *error = QStringLiteral("the test server (HALVANE_TEST_SERVER) cannot be reached: %1").arg(messageOf(conn));
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

} // namespace

QString TestServer::connection()
{
    return qEnvironmentVariable("HALVANE_TEST_SERVER");
}

bool TestServer::required()
{
    return qEnvironmentVariableIntValue("HALVANE_TEST_SERVER_REQUIRED") != 0;
}

ServerDatabase::ServerDatabase()
{
    if (TestServer::connection().isEmpty()) {
        m_error = QStringLiteral("no PostgreSQL server for the tests: HALVANE_TEST_SERVER is not set "
                                 "(bash scripts/test starts one; by hand: bash scripts/pgserver run ctest ...)");
        return;
    }
    // With no overrides this only checks that the string parses at all.
    if (connectionWith(QString(), QString()).isEmpty()) {
        m_error = QStringLiteral("HALVANE_TEST_SERVER is no connection URI or key=value string: %1")
                      .arg(TestServer::connection());
        return;
    }
    // Unique among the tests running at once (their process ids) and within one test.
    static std::atomic<int> counter{0};
    // The application name is lower-cased, runs of other characters become "_", and it is cut to
    // 30 characters. The process id and a counter follow; for example, app tst_Forms, pid 4321,
    // first database gives t_tst_forms_4321_1. The atomic counter keeps two objects made on
    // different threads apart.
    QString program = QCoreApplication::applicationName().toLower();
    program.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
    m_name = QStringLiteral("t_%1_%2_%3").arg(program.left(30)).arg(QCoreApplication::applicationPid()).arg(++counter);

    pg_conn *server = connectToServer(&m_error);
    if (!server)
        return;
    // Left over from a killed run of a process with the same id: gone before it is made anew.
    run(server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedName(m_name)));
    const QString error = run(server, QStringLiteral("CREATE DATABASE %1").arg(quotedName(m_name)));
    // The server connection is closed before the error is looked at, so it is not left open on
    // failure.
    PQfinish(server);
    if (!error.isEmpty())
        m_error = QStringLiteral("the test database %1 could not be made: %2").arg(m_name, error);
}

ServerDatabase::~ServerDatabase()
{
    // The admin connection goes first: it is connected to the very database that is dropped below.
    PQfinish(m_admin);
    // An object that made roles goes on even when invalid, since those roles are cluster-wide and
    // outlive the test otherwise.
    if (!isValid() && m_roles.isEmpty())
        return;
    // The connections the test's stores left idle for the next store: gone with the database.
    PgStore::closeIdleConnections();
    QString error;
    pg_conn *server = connectToServer(&error);
    if (!server) {
        qWarning("%s", qPrintable(error));
        return;
    }
    QStringList failures;
    // The database goes before the roles: a role that still owns objects in it could not be
    // dropped. Failures are gathered into one warning and do not fail the test.
    error = run(server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedName(m_name)));
    if (!error.isEmpty())
        failures << error;
    for (const QString &role : m_roles) {
        error = run(server, QStringLiteral("DROP ROLE IF EXISTS %1").arg(quotedName(role)));
        if (!error.isEmpty())
            failures << error;
    }
    PQfinish(server);
    if (!failures.isEmpty())
        qWarning("the test database %s was not cleared away: %s", qPrintable(m_name),
                 qPrintable(failures.join(QStringLiteral("; "))));
}

QString ServerDatabase::connection() const
{
    // Only dbname is replaced, so the server's role and password stay.
    return connectionWith(m_name, QString());
}

QString ServerDatabase::connectionAs(const QString &role) const
{
    return connectionWith(m_name, role);
}

pg_conn *ServerDatabase::admin()
{
    // A failed attempt is kept, so exec() and rows() can report its message; the next call tries
    // to connect again.
    if (!m_admin || PQstatus(m_admin) != CONNECTION_OK) {
        PQfinish(m_admin);
        m_admin = PQconnectdb(connection().toUtf8().constData());
    }
    return m_admin;
}

QString ServerDatabase::createRole(const QString &base, const QString &attributes)
{
    // Roles are shared by the whole server, so the database name in front keeps concurrent tests
    // apart; for example, base reader becomes t_tst_forms_4321_1_reader.
    const QString role = m_name + QLatin1Char('_') + base;
    QString error;
    if (!exec(QStringLiteral("CREATE ROLE %1 %2").arg(quotedName(role), attributes), &error)) {
        // Setting m_error makes isValid() false from here on.
        m_error = QStringLiteral("the role %1 could not be made: %2").arg(role, error);
        return QString();
    }
    m_roles << role;
    return role;
}

bool ServerDatabase::exec(const QString &sql, QString *error)
{
    // Once the connection is up, admin() returns the same connection on each call.
    QString message = PQstatus(admin()) == CONNECTION_OK ? run(admin(), sql) : messageOf(admin());
    if (error)
        *error = message;
    return message.isEmpty();
}

QList<QStringList> ServerDatabase::rows(const QString &sql, QString *error)
{
    QList<QStringList> out;
    if (PQstatus(admin()) != CONNECTION_OK) {
        if (error)
            *error = messageOf(admin());
        return out;
    }
    PGresult *res = PQexec(admin(), sql.toUtf8().constData());
    // Only a result set counts. A statement without one, such as an UPDATE, gives an empty list
    // with an empty error.
    if (PQresultStatus(res) != PGRES_TUPLES_OK) {
        if (error)
            *error = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
        PQclear(res);
        return out;
    }
    for (int r = 0; r < PQntuples(res); ++r) {
        QStringList row;
        for (int c = 0; c < PQnfields(res); ++c)
            row << (PQgetisnull(res, r, c) ? QString() : QString::fromUtf8(PQgetvalue(res, r, c)));
        out << row;
    }
    PQclear(res);
    if (error)
        error->clear();
    return out;
}
