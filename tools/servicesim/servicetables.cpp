/*
 * Provides the two ServiceTables back ends the simulator talks through. FileTables keeps one
 * SQLite connection per table file of a data directory; ServerTables keeps one libpq connection
 * for all tables on a PostgreSQL server. Both take SQL with ? placeholders and return every column
 * as text. Both map lock conflicts to Busy and other errors to Failed, keeping the message for
 * error(). open must have succeeded before exec, begin, commit or rollback are called.
 */
#include "servicetables.h"

#include <QDir>
#include <QFileInfo>

#include <libpq-fe.h>
#include <map>
#include <sqlite3.h>

namespace {

// The table files of a data directory, each through a connection of its own.
class FileTables : public ServiceTables
{
public:
    FileTables(QString dataDir, int busyTimeoutMs)
        : m_dir(std::move(dataDir))
        , m_busyTimeoutMs(busyTimeoutMs)
    {
    }
    // Closes every handle stored by open, including one whose open failed, since sqlite3_open_v2
    // can hand back a handle even then.
    ~FileTables() override
    {
        for (auto &[table, db] : m_db)
            sqlite3_close(db);
    }

    // The file is opened without SQLITE_OPEN_CREATE, and the existence check gives a message that
    // names the directory. A failure stops at that table, and the handles already opened stay in
    // m_db until destruction.
    bool open(const std::vector<TableId> &tables, QString *error) override
    {
        for (TableId table : tables) {
            const QString path = QDir(m_dir).filePath(tableDef(table).fileName());
            if (!QFileInfo::exists(path)) {
                *error = QStringLiteral("no table file %1 (is %2 a data directory of the program?)")
                             .arg(tableDef(table).fileName(), m_dir);
                return false;
            }
            sqlite3 *&db = m_db[table];
            if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                *error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db)));
                return false;
            }
            // Each statement waits up to busyTimeoutMs for a lock before SQLITE_BUSY comes back.
            // Extended result codes are turned on, which is why isBusy masks the code.
            sqlite3_busy_timeout(db, m_busyTimeoutMs);
            sqlite3_extended_result_codes(db, 1);
            sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        }
        return true;
    }

    // m_db.at throws for a table that open was not given. Strings are bound as text and any other
    // value as a 64-bit integer through toLongLong. SQLite numbers its parameters from 1, hence i
    // + 1.
    Outcome exec(TableId table, const char *sql, const QList<QVariant> &values, std::vector<QStringList> *rows,
                 qint64 *changed) override
    {
        sqlite3 *db = m_db.at(table);
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            return failed(table, db);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            if (v.typeId() == QMetaType::QString) {
                const QByteArray text = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text goes
                // out of scope at the end of this iteration.
                sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            }
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            // Rows are stepped through even without a row vector, so INSERT and UPDATE run to
            // completion.
            if (!rows)
                continue;
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                // A NULL column becomes a null QString.
                row << (p ? QString::fromUtf8(p, sqlite3_column_bytes(st, c)) : QString());
            }
            rows->push_back(row);
        }
        sqlite3_finalize(st);
        if (rc == SQLITE_DONE) {
            if (changed)
                *changed = sqlite3_changes(db);
            return Outcome::Done;
        }
        return isBusy(rc) ? Outcome::Busy : failed(table, db);
    }

    // BEGIN IMMEDIATE takes the write lock at once, so a locked log shows up as Busy here rather
    // than at the first INSERT.
    Outcome begin(TableId table) override { return control(table, "BEGIN IMMEDIATE"); }
    Outcome commit(TableId table) override { return control(table, "COMMIT"); }
    void rollback(TableId table) override { sqlite3_exec(m_db.at(table), "ROLLBACK", nullptr, nullptr, nullptr); }
    QString error() const override { return m_error; }

private:
    // With extended codes the low byte is the primary code, so variants such as
    // SQLITE_BUSY_SNAPSHOT also count as Busy.
    static bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

    Outcome control(TableId table, const char *sql)
    {
        sqlite3 *db = m_db.at(table);
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return Outcome::Done;
        return isBusy(rc) ? Outcome::Busy : failed(table, db);
    }

    Outcome failed(TableId table, sqlite3 *db)
    {
        m_error = QStringLiteral("%1: %2").arg(QLatin1String(tableDef(table).label), QString::fromUtf8(sqlite3_errmsg(db)));
        return Outcome::Failed;
    }

    QString m_dir;
    int m_busyTimeoutMs;
    std::map<TableId, sqlite3 *> m_db;
    QString m_error;
};

// The tables on a PostgreSQL server, through one connection. A statement waits for a lock at
// most the busy timeout (lock_timeout); on a connection lost (the server restarted) the
// statement is Busy and the connection is made again, so that the caller tries its transaction
// again.
class ServerTables : public ServiceTables
{
public:
    ServerTables(QString connection, int busyTimeoutMs)
        : m_connection(std::move(connection))
        , m_busyTimeoutMs(busyTimeoutMs)
    {
    }
    ~ServerTables() override { PQfinish(m_conn); }

    // Each table is checked with to_regclass on its quoted, case-preserved name. A missing table
    // yields NULL, so the result reads "f" instead of "t", PostgreSQL's text forms of the boolean.
    bool open(const std::vector<TableId> &tables, QString *error) override
    {
        m_conn = PQconnectdb(m_connection.toUtf8().constData());
        if (PQstatus(m_conn) != CONNECTION_OK) {
            *error = QStringLiteral("the server cannot be reached: %1").arg(serverMessage());
            return false;
        }
        if (!setUp()) {
            *error = serverMessage();
            return false;
        }
        for (TableId table : tables) {
            std::vector<QStringList> rows;
            const QString name = QStringLiteral("\"%1\"").arg(QLatin1String(tableDef(table).label));
            if (exec(table, "SELECT to_regclass(?) IS NOT NULL", {QVariant(name)}, &rows, nullptr) != Outcome::Done) {
                *error = m_error;
                return false;
            }
            if (rows.empty() || rows[0].value(0) != QLatin1String("t")) {
                *error = QStringLiteral("no table %1 on the server (does it hold an installation of the program?)")
                             .arg(QLatin1String(tableDef(table).label));
                return false;
            }
        }
        return true;
    }

    // The table argument only labels error messages; every statement goes through the one
    // connection. All values are sent as text with types left to the server, and results come back
    // as text.
    Outcome exec(TableId table, const char *sql, const QList<QVariant> &values, std::vector<QStringList> *rows,
                 qint64 *changed) override
    {
        // `?` becomes $1, $2, ... (no statement of the service has a question mark of its own).
        QByteArray text;
        int n = 0;
        for (const char *p = sql; *p; ++p) {
            // Placeholders are numbered in order, so "VALUES (?, ?)" becomes "VALUES ($1, $2)".
            if (*p == '?')
                text += '$' + QByteArray::number(++n);
            else
                text += *p;
        }
        std::vector<QByteArray> params;
        std::vector<const char *> pointers;
        for (const QVariant &v : values)
            params.push_back(v.toString().toUtf8());
        // params holds the text until PQexecParams has returned; pointers refers into it.
        for (const QByteArray &p : params)
            pointers.push_back(p.constData());
        PGresult *res = PQexecParams(m_conn, text.constData(), int(pointers.size()), nullptr, pointers.data(),
                                     nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            return failed(table, res);
        if (rows) {
            for (int r = 0; r < PQntuples(res); ++r) {
                QStringList row;
                for (int c = 0; c < PQnfields(res); ++c)
                    row << (PQgetisnull(res, r, c) ? QString() : QString::fromUtf8(PQgetvalue(res, r, c)));
                rows->push_back(row);
            }
        }
        if (changed)
            *changed = QByteArray(PQcmdTuples(res)).toLongLong();
        PQclear(res);
        return Outcome::Done;
    }

    // Goes through exec, so a lost connection at BEGIN comes back as Busy after a reconnect.
    Outcome begin(TableId table) override { return exec(table, "BEGIN", {}, nullptr, nullptr); }

    // A lost connection during COMMIT is reported as Failed and never as Busy, so writeBatch's
    // commit loop does not repeat on the server.
    Outcome commit(TableId table) override
    {
        PGresult *res = PQexec(m_conn, "COMMIT");
        if (PQresultStatus(res) != PGRES_COMMAND_OK) {
            // The reply never came: the batch may or may not be in the table, and a second
            // try could write it twice. The run ends and says so.
            m_error = QStringLiteral("%1: the commit was not confirmed: %2")
                          .arg(QLatin1String(tableDef(table).label), serverMessage(res));
            PQclear(res);
            return Outcome::Failed;
        }
        // A transaction that had failed ends with ROLLBACK instead.
        const bool committed = qstrcmp(PQcmdStatus(res), "COMMIT") == 0;
        PQclear(res);
        if (committed)
            return Outcome::Done;
        m_error = QStringLiteral("%1: the transaction was rolled back").arg(QLatin1String(tableDef(table).label));
        return Outcome::Failed;
    }

    // The result is discarded; on a connection that was just reset there is no transaction left to
    // roll back.
    void rollback(TableId) override { PQclear(PQexec(m_conn, "ROLLBACK")); }
    QString error() const override { return m_error; }

private:
    // Runs at open and after every reconnect, because a new session starts with the defaults.
    // lock_timeout takes a bare number as milliseconds, and PQexec returns the result of the last
    // SET, which is what ok reflects.
    bool setUp()
    {
        const QByteArray sql = "SET application_name = 'halvane-servicesim'; SET lock_timeout = " +
                               QByteArray::number(m_busyTimeoutMs);
        PGresult *res = PQexec(m_conn, sql.constData());
        const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
        return ok;
    }

    // Prefers the statement's message and falls back to the connection's, so a failure with no
    // result message still has text.
    QString serverMessage(const PGresult *res = nullptr) const
    {
        const char *text = res ? PQresultErrorMessage(res) : nullptr;
        return QString::fromUtf8(text && *text ? text : PQerrorMessage(m_conn)).trimmed();
    }

    Outcome failed(TableId table, PGresult *res)
    {
        const QByteArray state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        m_error = QStringLiteral("%1: %2").arg(QLatin1String(tableDef(table).label), serverMessage(res));
        PQclear(res);
        // Another station's lock held past the wait, a deadlock, or a serialisation conflict.
        if (state == "55P03" || state == "40P01" || state == "40001")
            return Outcome::Busy;
        // PQreset blocks while it tries once. If the server is still away the status stays bad and
        // the caller gets Busy; its next statement fails and resets again, until the caller's
        // giveUpMs runs out.
        if (PQstatus(m_conn) == CONNECTION_BAD) {
            // The server went away (restarted): the caller tries again, on a connection made
            // anew as soon as the server is back, as the service does.
            PQreset(m_conn);
            if (PQstatus(m_conn) == CONNECTION_OK)
                setUp();
            return Outcome::Busy;
        }
        return Outcome::Failed;
    }

    QString m_connection;
    int m_busyTimeoutMs;
    pg_conn *m_conn = nullptr;
    QString m_error;
};

} // namespace

// Only builds the object; nothing is opened until open.
std::unique_ptr<ServiceTables> ServiceTables::files(const QString &dataDir, int busyTimeoutMs)
{
    return std::make_unique<FileTables>(dataDir, busyTimeoutMs);
}

// Only builds the object; no connection is made until open.
std::unique_ptr<ServiceTables> ServiceTables::server(const QString &connection, int busyTimeoutMs)
{
    return std::make_unique<ServerTables>(connection, busyTimeoutMs);
}
