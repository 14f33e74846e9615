/*
 * Runs a throwaway PostgreSQL server through scripts/pgserver in a temporary directory. The
 * constructor starts it, and stop() and start() run the script again on the same directory. Every
 * script run sets or clears the error that isValid() reads. waitUntilAlone() polls the server's
 * activity view over a connection of its own until no other client backend is left.
 */
#include "privateserver.h"

#include "pgstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <libpq-fe.h>

PrivateServer::PrivateServer()
    : m_dir(QDir::tempPath() + QStringLiteral("/halvane-private-pg-XXXXXX"))
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no directory for a private server: %1").arg(m_dir.errorString());
        return;
    }
    start();
}

PrivateServer::~PrivateServer()
{
    // Only a server this object started and has not stopped is stopped, at once, before the
    // temporary directory goes.
    if (m_running)
        stop(QStringLiteral("immediate"));
}

bool PrivateServer::pgserver(const QStringList &args, QString *out)
{
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(HALVANE_PGSERVER)} + args);
    // The script gets three minutes; one that hangs is killed and counts as a failure.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        m_error = QStringLiteral("scripts/pgserver %1 did not end").arg(args.join(QLatin1Char(' ')));
        return false;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("scripts/pgserver %1 failed: %2")
                      .arg(args.join(QLatin1Char(' ')), QString::fromUtf8(p.readAllStandardError()).trimmed());
        return false;
    }
    // A success clears the error of an earlier failed call, so isValid() follows the latest run.
    m_error.clear();
    return true;
}

bool PrivateServer::start()
{
    QString uri;
    if (!pgserver({QStringLiteral("start"), m_dir.path()}, &uri))
        return false;
    m_uri = uri;
    m_running = true;
    return true;
}

bool PrivateServer::stop(const QString &mode)
{
    // Cleared before the script runs, so the destructor never tries again on a server whose stop
    // failed.
    m_running = false;
    return pgserver({QStringLiteral("stop"), m_dir.path(), mode}, nullptr);
}

bool PrivateServer::waitUntilAlone(int timeoutMs)
{
    // The connections the test's own stores left idle are not what it waits for.
    PgStore::closeIdleConnections();
    pg_conn *conn = PQconnectdb(m_uri.toUtf8().constData());
    QElapsedTimer clock;
    clock.start();
    bool alone = false;
    while (PQstatus(conn) == CONNECTION_OK && !alone && clock.elapsed() < timeoutMs) {
        PGresult *res = PQexec(conn, "SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend' "
                                     "AND pid <> pg_backend_pid()");
        // count(*) always yields one row, so row 0 is read; a failed query counts as not alone and
        // is retried after 50 ms.
        alone = PQresultStatus(res) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(res, 0, 0)) == "0";
        PQclear(res);
        if (!alone)
            QThread::msleep(50);
    }
    if (PQstatus(conn) != CONNECTION_OK)
        m_error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    PQfinish(conn);
    return alone;
}
