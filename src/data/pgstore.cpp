#include "pgstore.h"

#include "decimaltext.h"
#include "pgconnectionpool.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>
#include <libpq-fe.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace {

// A statement that runs longer than this shows that the program waits (the wait hook runs)...
constexpr qint64 WaitShownAfterMs = 100;
// ...and the hook runs again after each step of this many ms while the server has not answered.
constexpr int WaitStepMs = 20;
// One lock of the server that serialises making the tables, so that two stations opening a new
// database at once do not both make the same table.
constexpr qint64 SchemaLockKey = 0x68616c76616e65;  // "halvane"

PgStore::WaitHook &waitHook()
{
    static PgStore::WaitHook hook;
    return hook;
}

std::atomic<qint64> roundTripsSent{0};

QString quoted(const char *name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

QString tableName(const TableDef &def)
{
    return quoted(def.label);
}

bool hasDecimals(const FieldDef &f)
{
    return f.type == FieldType::Decimal && f.decimals > 0;
}

// Card codes and the log's texts fold ASCII letters only, as SQLite's NOCASE does on the files;
// the names order in Czech.
bool foldsAsciiOnly(const TableDef &def, int field)
{
    return def.textOrder == TextOrder::NoCase && def.fields[size_t(field)].isText();
}

// Whether a key of the table orders names in Czech (through the ICU collation).
bool hasCzechKey(const TableDef &def)
{
    for (const std::vector<KeyDef> *keys : {&def.keys, &def.extraKeys})
        for (const KeyDef &k : *keys)
            for (int f : k.fields)
                if (def.fields[size_t(f)].isText() && !foldsAsciiOnly(def, f))
                    return true;
    return false;
}

QString columnType(const FieldDef &f)
{
    if (f.isText())
        return QStringLiteral("text");
    return hasDecimals(f) ? QStringLiteral("numeric") : QStringLiteral("integer");
}

QString identityType(const TableDef &def)
{
    return def.rowIdField >= 0 ? QStringLiteral("integer") : QStringLiteral("bigint");
}

// How a field takes part in an order or a comparison: the expression the keys are built on.
QString orderTerm(const TableDef &def, int field)
{
    if (field < 0)
        return PgStore::identityColumn(def);
    const FieldDef &f = def.fields[size_t(field)];
    const QString col = quoted(f.name);
    if (!f.isText())
        return col;
    if (foldsAsciiOnly(def, field))
        return QStringLiteral("lower(%1 COLLATE \"C\")").arg(col);
    return col + QStringLiteral(" COLLATE ") + QLatin1String(PgStore::czechCollation);
}

// A parameter compared with orderTerm() of the same field.
QString paramTerm(const TableDef &def, int field, int index)
{
    const QString p = QStringLiteral("$%1").arg(index);
    if (field < 0)
        return p + QStringLiteral("::bigint");
    const FieldDef &f = def.fields[size_t(field)];
    if (f.isText())
        return foldsAsciiOnly(def, field) ? QStringLiteral("lower(%1::text COLLATE \"C\")").arg(p) : p + QStringLiteral("::text");
    return p + (hasDecimals(f) ? QStringLiteral("::numeric") : QStringLiteral("::bigint"));
}

QString optCondition(const TableDef &def, const std::vector<int> &fields)
{
    QStringList parts;
    for (int f : fields) {
        const FieldDef &fd = def.fields[size_t(f)];
        parts << quoted(fd.name) + (fd.isText() ? QStringLiteral(" = ''") : QStringLiteral(" = 0"));
    }
    return QStringLiteral("NOT (") + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

QString indexName(const TableDef &def, const KeyDef &key)
{
    return QString::fromLatin1(def.label) + QLatin1Char('_') + QString::fromLatin1(key.label).section(QLatin1Char(':'), 1);
}

struct IndexSpec {
    QString name;
    QString label;  // the key's ("CAR:KeyRFID")
    QString sql;
};

// The indexes of a table's keys and of the program's own orders. A key that is not unique ends
// with the record identity (unless it ends with the identity field already), so that every row
// has one place in it and a page is read from a position without sorting.
std::vector<IndexSpec> indexes(const TableDef &def)
{
    std::vector<IndexSpec> out;
    auto add = [&](const KeyDef &k) {
        if (k.fields.size() == 1 && k.fields[0] == def.rowIdField)
            return;  // the identity itself: the table's primary key
        QStringList cols;
        for (int f : k.fields)
            cols << orderTerm(def, f);
        if (!k.unique && k.fields.back() != def.rowIdField)
            cols << PgStore::identityColumn(def);
        const QString name = indexName(def, k);
        QString sql = QStringLiteral("CREATE %1INDEX \"%2\" ON %3 (%4)")
                          .arg(k.unique ? QStringLiteral("UNIQUE ") : QString(), name, tableName(def),
                               cols.join(QStringLiteral(", ")));
        if (k.opt)
            sql += QStringLiteral(" WHERE ") + optCondition(def, k.fields);
        out.push_back({name, QString::fromLatin1(k.label), sql});
    };
    for (const KeyDef &k : def.keys)
        add(k);
    for (const KeyDef &k : def.extraKeys)
        add(k);
    return out;
}

QString selectList(const TableDef &def)
{
    QStringList cols{PgStore::identityColumn(def)};
    for (const FieldDef &f : def.fields)
        cols << quoted(f.name);
    return cols.join(QStringLiteral(", "));
}

// Whether the order names the identity field: every row then has one place without the
// identity as the last tie-break.
bool orderHasIdentity(const TableDef &def, const std::vector<int> &order)
{
    return def.rowIdField >= 0 && std::find(order.begin(), order.end(), def.rowIdField) != order.end();
}

// Every field as it was read must still be there: otherwise another station changed the row.
// Under READ COMMITTED the server checks this against the row as the other station left it.
QString sameAsReadSql(const TableDef &def, int firstParam)
{
    int p = firstParam;
    QStringList parts{QStringLiteral("%1 = $%2").arg(PgStore::identityColumn(def)).arg(p++)};
    for (const FieldDef &f : def.fields) {
        const QString col = quoted(f.name);
        parts << (f.type == FieldType::String ? QStringLiteral("rtrim(%1) = $%2").arg(col).arg(p++)
                                              : QStringLiteral("%1 = $%2").arg(col).arg(p++));
    }
    return parts.join(QStringLiteral(" AND "));
}

bool waitReadable(pg_conn *conn, int ms)
{
    const int fd = PQsocket(conn);
    if (fd < 0)
        return false;
#ifdef _WIN32
    WSAPOLLFD p{SOCKET(fd), POLLRDNORM, 0};
    return WSAPoll(&p, 1, ms) >= 0;
#else
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) >= 0 || errno == EINTR;
#endif
}

void ignoreNotice(void *, const char *) {}

} // namespace

PgStore::PgStore(QString server)
    : m_server(std::move(server))
{
}

PgStore::~PgStore()
{
    const bool inTransaction = m_inTransaction;
    if (m_inTransaction)
        rollback();
    if (!m_conn)
        return;
    // The next store of the server takes the connection over, unless anything of this store's
    // work could still be on it: a transaction (even one rolled back just now, as the store went
    // amid it), a statement not answered, a failed connection.
    PgConnectionPool *pool = PgConnectionPool::instance();
    if (pool && !inTransaction && !m_waiting && PQstatus(m_conn) == CONNECTION_OK &&
        PQtransactionStatus(m_conn) == PQTRANS_IDLE && !PQisBusy(m_conn))
        pool->give(m_server, {m_conn, std::move(m_prepared), m_statements});
    else
        PQfinish(m_conn);
}

void PgStore::closeIdleConnections(const QString &server)
{
    if (PgConnectionPool *pool = PgConnectionPool::instance())
        pool->closeIdle(server);
}

void PgStore::setIdleConnectionLifetime(int ms)
{
    if (PgConnectionPool *pool = PgConnectionPool::instance())
        pool->setIdleLifetime(std::chrono::milliseconds(ms));
}

qint64 PgStore::roundTrips()
{
    return roundTripsSent.load(std::memory_order_relaxed);
}

void PgStore::setWaitHook(WaitHook hook)
{
    waitHook() = std::move(hook);
}

QString PgStore::identityColumn(const TableDef &def)
{
    return def.rowIdField >= 0 ? quoted(def.fields[size_t(def.rowIdField)].name) : QStringLiteral("rowid");
}

QStringList PgStore::schemaSql(const TableDef &def)
{
    QStringList cols;
    for (int i = 0; i < int(def.fields.size()); ++i) {
        const FieldDef &f = def.fields[size_t(i)];
        if (i == def.rowIdField) {
            cols << quoted(f.name) + QStringLiteral(" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
            continue;
        }
        // Texts keep a deterministic collation: a change of letter case is a change of the row.
        cols << quoted(f.name) + QLatin1Char(' ') + columnType(f) +
                    (f.isText() ? QStringLiteral(" COLLATE \"C\" NOT NULL DEFAULT ''") : QStringLiteral(" NOT NULL DEFAULT 0"));
    }
    if (def.rowIdField < 0)
        cols << QStringLiteral("rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    QStringList sql;
    sql << QStringLiteral("CREATE COLLATION IF NOT EXISTS %1 (provider = icu, locale = 'cs-CZ-u-ks-level2', "
                          "deterministic = false)")
               .arg(QLatin1String(czechCollation));
    sql << QStringLiteral("CREATE TABLE %1 (%2)").arg(tableName(def), cols.join(QStringLiteral(", ")));
    // A number the program gives a row itself (the highest plus one, reserved when a form opens,
    // or the row's own when tables are copied) moves the identity on, so that the row the
    // service inserts next does not get it again. It runs with its owner's rights: the stations
    // and the service need none on the identity's sequence.
    const QString column = def.rowIdField >= 0 ? QLatin1String(def.fields[size_t(def.rowIdField)].name) : QStringLiteral("rowid");
    const QString fn = QStringLiteral("\"%1_identity\"").arg(QLatin1String(def.label));
    sql << QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
                          "SET search_path = pg_catalog, pg_temp AS $body$\n"
                          "DECLARE seq regclass := pg_get_serial_sequence(TG_RELID::regclass::text, '%2')::regclass;\n"
                          "BEGIN\n"
                          "  IF NEW.%3 > coalesce(pg_sequence_last_value(seq), 0) THEN\n"
                          "    PERFORM pg_advisory_xact_lock(TG_RELID::bigint);\n"
                          "    IF NEW.%3 > coalesce(pg_sequence_last_value(seq), 0) THEN\n"
                          "      PERFORM setval(seq, NEW.%3);\n"
                          "    END IF;\n"
                          "  END IF;\n"
                          "  RETURN NEW;\n"
                          "END\n$body$")
               .arg(fn, column, identityColumn(def));
    sql << QStringLiteral("CREATE TRIGGER \"%1_identity\" BEFORE INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION %3()")
               .arg(QLatin1String(def.label), tableName(def), fn);
    for (const IndexSpec &i : indexes(def))
        sql << i.sql;
    return sql;
}

namespace {
// What a user typed when the server asked for a password: kept for the program's other
// connections to the same server, in memory only. Stores connect on worker threads too.
std::mutex typedPasswordsMutex;
std::map<QString, QByteArray> &typedPasswords()
{
    static std::map<QString, QByteArray> passwords;
    return passwords;
}

QByteArray typedPassword(const QString &server)
{
    std::lock_guard lock(typedPasswordsMutex);
    const auto typed = typedPasswords().find(server);
    return typed == typedPasswords().end() ? QByteArray() : typed->second;
}

void keepTypedPassword(const QString &server, const QByteArray &password)
{
    std::lock_guard lock(typedPasswordsMutex);
    if (password.isNull())
        typedPasswords().erase(server);
    else
        typedPasswords()[server] = password;
}

// Whether a statement may run a second time without changing anything twice: a read, or the
// start of a transaction, whose writes come after it.
bool changesNothing(const QString &sql)
{
    return sql.startsWith(QLatin1String("SELECT ")) || sql == QLatin1String("BEGIN");
}
} // namespace

void PgStore::setPasswordPrompt(PasswordPrompt prompt)
{
    passwordPrompt() = std::move(prompt);
}

PgStore::PasswordPrompt &PgStore::passwordPrompt()
{
    static PasswordPrompt prompt;
    return prompt;
}

bool PgStore::namesPassword(const QString &server)
{
    PQconninfoOption *options = PQconninfoParse(server.toUtf8().constData(), nullptr);
    bool found = false;
    for (PQconninfoOption *o = options; o && o->keyword; ++o)
        if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val)
            found = true;
    PQconninfoFree(options);
    return found;
}

namespace {

// The settings of every session of the program, given when the session starts (no statement of
// their own): in the start-up options after the server description's own options (or those of
// PGOPTIONS), so that the server applies the program's last and they hold whatever the
// description says, as they did when they were set after connecting. False when a service file
// may give the options: libpq reads them from it only for a connection that names none, so the
// program then sets its settings in a statement.
bool sessionOptions(const QByteArray &server, QByteArray *options)
{
    if (qEnvironmentVariableIsSet("PGSERVICE"))
        return false;
    PQconninfoOption *parsed = PQconninfoParse(server.constData(), nullptr);
    if (!parsed)
        return false;  // connecting tells what is wrong with the description
    QByteArray own;
    bool service = false;
    for (PQconninfoOption *o = parsed; o->keyword; ++o) {
        if (std::strcmp(o->keyword, "service") == 0 && o->val && *o->val)
            service = true;
        else if (std::strcmp(o->keyword, "options") == 0 && o->val)
            own = o->val;
    }
    PQconninfoFree(parsed);
    if (service)
        return false;
    if (own.isEmpty())
        own = qgetenv("PGOPTIONS");
    *options = own + (own.isEmpty() ? "" : " ") +
               QStringLiteral("-c lock_timeout=%1 -c idle_in_transaction_session_timeout=%2")
                   .arg(PgStore::lockWaitMs)
                   .arg(PgStore::idleInTransactionMs)
                   .toUtf8();
    return true;
}

} // namespace

bool PgStore::connect(QString *errorText)
{
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
        return true;
    if (m_conn) {
        // Lost (the server restarted, the network failed): a new connection, with nothing
        // prepared on it yet and no transaction.
        PQfinish(m_conn);
        m_conn = nullptr;
        m_inTransaction = false;
    } else if (PgConnectionPool *pool = PgConnectionPool::instance()) {
        if (std::optional<PgConnectionPool::Connection> kept = pool->take(m_server)) {
            m_conn = kept->conn;
            m_prepared = std::move(kept->prepared);
            m_statements = kept->statements;
            m_kept = true;
            return true;
        }
    }
    return connectNew(errorText);
}

bool PgStore::connectNew(QString *errorText)
{
    m_prepared.clear();
    m_statements = 0;
    m_kept = false;
    const QByteArray server = m_server.toUtf8();
    QByteArray options;
    bool settingsGiven = sessionOptions(server, &options);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The program's own settings first: the server's description may change any of them.
        // Keepalives let the server find out soon that a station lost power or its network, and
        // end its connection with its locks.
        std::vector<const char *> keys = {"keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                                          "connect_timeout", "application_name", "client_encoding", "dbname"};
        std::vector<const char *> values = {"1", "30", "10", "3", "10", "halvane", "UTF8", server.constData()};
        if (settingsGiven) {
            keys.push_back("options");
            values.push_back(options.constData());
        }
        // A password is never stored with the server's name: libpq's password file or
        // service file gives it, or the user types it when the server asks.
        const QByteArray typed = typedPassword(m_server);
        if (!typed.isNull()) {
            keys.push_back("password");
            values.push_back(typed.constData());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        PQfinish(m_conn);
        roundTripsSent.fetch_add(1, std::memory_order_relaxed);
        m_conn = PQconnectdbParams(keys.data(), values.data(), 1);
        if (!m_conn || PQstatus(m_conn) == CONNECTION_OK)
            break;
        if (settingsGiven && std::strstr(PQerrorMessage(m_conn), "startup parameter")) {
            // A connection pooler in front of the server that takes no start-up options: the
            // settings go in a statement instead.
            settingsGiven = false;
            continue;
        }
        if (!PQconnectionNeedsPassword(m_conn) || !passwordPrompt())
            break;
        const QString password = passwordPrompt()(m_server);
        if (password.isEmpty())
            break;
        keepTypedPassword(m_server, password.toUtf8());
    }
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        if (errorText)
            *errorText = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : QStringLiteral("out of memory");
        if (m_conn && PQconnectionNeedsPassword(m_conn))
            keepTypedPassword(m_server, {});
        return false;
    }
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    if (settingsGiven)
        return true;
    const QByteArray setup = QStringLiteral("SET lock_timeout = %1; SET idle_in_transaction_session_timeout = %2")
                                 .arg(lockWaitMs)
                                 .arg(idleInTransactionMs)
                                 .toUtf8();
    roundTripsSent.fetch_add(1, std::memory_order_relaxed);
    PGresult *r = PQexec(m_conn, setup.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok && errorText)
        *errorText = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
    PQclear(r);
    return ok;
}

bool PgStore::replacedLostConnection()
{
    if (!m_kept || m_inTransaction || !m_conn || PQstatus(m_conn) != CONNECTION_BAD)
        return false;
    // The connection died while it lay idle, and the check when it was taken did not see it (the
    // network went, or the server ended it just then): a new connection for the statement, which
    // the caller runs once more when that changes nothing twice (whether the server ran a write
    // before it went is unknown: the write fails as sent). The other idle ones of the server are
    // likely gone too.
    PQfinish(m_conn);
    m_conn = nullptr;
    closeIdleConnections(m_server);
    return connectNew(nullptr);
}

StoreResult PgStore::tablesPresent(std::vector<TableId> *present)
{
    present->clear();
    QString error;
    if (!connect(&error))
        return {StoreStatus::IoError, error};
    for (const TableDef *def : allTables()) {
        StoreResult r;
        PGresult *res = run(QStringLiteral("SELECT to_regclass($1) IS NOT NULL"), {tableName(*def).toUtf8()}, &r);
        if (!res)
            return r;
        if (PQgetvalue(res, 0, 0)[0] == 't')
            present->push_back(def->id);
        PQclear(res);
    }
    return {};
}

StoreResult PgStore::removeTables()
{
    QStringList tables, functions;
    for (const TableDef *def : allTables()) {
        m_tables[size_t(def->id)] = Table{};
        tables << tableName(*def);
        functions << QStringLiteral("\"%1_identity\"()").arg(QLatin1String(def->label));
    }
    StoreResult r = exec(QStringLiteral("DROP TABLE IF EXISTS ") + tables.join(QStringLiteral(", ")));
    if (r.ok())
        r = exec(QStringLiteral("DROP FUNCTION IF EXISTS ") + functions.join(QStringLiteral(", ")));
    return r;
}

StoreResult PgStore::refusedWhileWaiting() const
{
    return {StoreStatus::Busy, QStringLiteral("the table waits for a lock held by another station")};
}

pg_result *PgStore::awaitResult()
{
    QElapsedTimer waited;
    waited.start();
    PGresult *kept = nullptr;
    for (;;) {
        while (PQisBusy(m_conn)) {
            if (!waitReadable(m_conn, WaitStepMs) || !PQconsumeInput(m_conn))
                break;
            if (PQisBusy(m_conn) && waitHook() && waited.elapsed() >= WaitShownAfterMs && !m_waiting) {
                m_waiting = true;
                waitHook()(waited.elapsed());
                m_waiting = false;
            }
        }
        PGresult *r = PQgetResult(m_conn);
        if (!r)
            break;
        // The first failure is kept: it tells why.
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
            continue;
        }
        PQclear(kept);
        kept = r;
        if (PQstatus(m_conn) == CONNECTION_BAD)
            break;
    }
    return kept;
}

StoreResult PgStore::failure(pg_result *res) const
{
    StoreResult r{StoreStatus::Error, {}};
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const char *message = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    // Only the server's own words: never the statement.
    r.text = message ? QString::fromUtf8(message) : QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    if (r.text.isEmpty())
        r.text = QStringLiteral("no connection to the server");
    const QByteArray s = state ? QByteArray(state) : QByteArray();
    if (s == "55P03" || s == "40P01" || s == "40001" || s == "57014")
        r.status = StoreStatus::Busy;  // another station's lock outlasted the wait, or a deadlock
    else if (s == "23505")
        r.status = StoreStatus::Duplicate;
    else if (s == "42501" || s == "25006")
        r.status = StoreStatus::ReadOnly;
    else if (s == "53100")
        r.status = StoreStatus::Full;
    else if (s == "XX001" || s == "XX002")
        r.status = StoreStatus::Corrupt;
    else if (s.isEmpty() || s.startsWith("08") || s.startsWith("57P") || s.startsWith("58"))
        r.status = StoreStatus::IoError;  // the connection or the server's device failed
    return r;
}

bool PgStore::ready(StoreResult *result)
{
    if (m_waiting) {
        *result = refusedWhileWaiting();
        return false;
    }
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
        return true;
    // A transaction lost with its connection is the caller's to roll back; outside one the
    // store connects again.
    QString error;
    if (m_inTransaction || !connect(&error)) {
        *result = {StoreStatus::IoError, error.isEmpty() ? QStringLiteral("no connection to the server") : error};
        return false;
    }
    return true;
}

pg_result *PgStore::finish(bool sent, StoreResult *result)
{
    if (sent)
        roundTripsSent.fetch_add(1, std::memory_order_relaxed);
    PGresult *r = sent ? awaitResult() : nullptr;
    if (PQstatus(m_conn) == CONNECTION_OK)
        m_kept = false;  // the connection answered: it is this store's now
    const ExecStatusType status = PQresultStatus(r);
    if (r && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) {
        *result = {};
        return r;
    }
    *result = failure(r);
    PQclear(r);
    return nullptr;
}

namespace {
std::vector<const char *> values(const std::vector<QByteArray> &params)
{
    std::vector<const char *> out;
    out.reserve(params.size());
    for (const QByteArray &p : params)
        out.push_back(p.constData());  // never SQL NULL: a null QByteArray's data is ""
    return out;
}
} // namespace

pg_result *PgStore::run(const QString &sql, const Params &params, StoreResult *result)
{
    pg_result *res = runPrepared(sql, params, result);
    if (!res && changesNothing(sql) && replacedLostConnection())
        res = runPrepared(sql, params, result);
    return res;
}

pg_result *PgStore::runOnce(const QString &sql, const Params &params, StoreResult *result)
{
    pg_result *res = runUnprepared(sql, params, result);
    if (!res && changesNothing(sql) && replacedLostConnection())
        res = runUnprepared(sql, params, result);
    return res;
}

pg_result *PgStore::runPrepared(const QString &sql, const Params &params, StoreResult *result)
{
    if (!ready(result))
        return nullptr;
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        const QByteArray name = "h" + QByteArray::number(++m_statements);
        PQclear(finish(PQsendPrepare(m_conn, name.constData(), sql.toUtf8().constData(), int(params.size()), nullptr),
                       result));
        if (!result->ok())
            return nullptr;
        it = m_prepared.emplace(sql, name).first;
    }
    const std::vector<const char *> v = values(params);
    return finish(PQsendQueryPrepared(m_conn, it->second.constData(), int(v.size()), v.data(), nullptr, nullptr, 0), result);
}

pg_result *PgStore::runUnprepared(const QString &sql, const Params &params, StoreResult *result)
{
    if (!ready(result))
        return nullptr;
    const std::vector<const char *> v = values(params);
    return finish(PQsendQueryParams(m_conn, sql.toUtf8().constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0),
                  result);
}

StoreResult PgStore::exec(const QString &sql, const Params &params)
{
    StoreResult result;
    PQclear(runOnce(sql, params, &result));
    return result;
}

StoreResult PgStore::notOpen(TableId table) const
{
    return {StoreStatus::Error, QStringLiteral("table %1 not open").arg(QLatin1String(tableDef(table).label))};
}

StoreResult PgStore::writable(TableId table) const
{
    if (!m_tables[size_t(table)].open)
        return notOpen(table);
    if (m_tables[size_t(table)].readOnly)
        return {StoreStatus::ReadOnly, QStringLiteral("permission denied for table %1").arg(QLatin1String(tableDef(table).label))};
    return {};
}

QByteArray PgStore::param(const FieldDef &field, const QVariant &value) const
{
    if (field.isText())
        return value.toString().toUtf8();
    if (hasDecimals(field))
        return DecimalText::fromUnits(value.toLongLong(), field.decimals).toUtf8();
    return QByteArray::number(value.toLongLong());
}

void PgStore::readRow(pg_result *res, int row, const TableDef &def, Record *out) const
{
    *out = Record(def.id);
    out->setRowId(QByteArray(PQgetvalue(res, row, 0)).toLongLong());
    for (int i = 0; i < int(def.fields.size()); ++i) {
        const FieldDef &f = def.fields[size_t(i)];
        const char *v = PQgetvalue(res, row, i + 1);
        if (f.isText())
            out->setText(i, QString::fromUtf8(v, PQgetlength(res, row, i + 1)));
        else if (f.type == FieldType::Decimal)
            out->setInteger(i, DecimalText::toUnits(QString::fromLatin1(v), f.decimals));
        else
            out->setInteger(i, QByteArray(v).toLongLong());
    }
}

OpenState PgStore::open(TableId table, QString *errorText)
{
    Table &t = m_tables[size_t(table)];
    if (t.open)
        return t.readOnly ? OpenState::ReadOnly : OpenState::Opened;
    if (m_waiting) {
        if (errorText)
            *errorText = refusedWhileWaiting().text;
        return OpenState::Locked;
    }
    if (!connect(errorText))
        return OpenState::Unreadable;
    const TableDef &def = tableDef(table);
    Catalog catalog;
    StoreResult r = readCatalog(def, &catalog);
    if (!r.ok()) {
        if (errorText)
            *errorText = r.text;
        return r.status == StoreStatus::Busy ? OpenState::Locked : OpenState::Unreadable;
    }
    // The audit's table is made with the tables by whoever may make them (the owner's check or
    // copy); a station that may not finds it there, or is refused at its first change.
    if (!m_inTransaction)
        prepareAudit(true);
    if (catalog.exists)
        return openExisting(table, errorText, &catalog);
    r = createTable(def);
    if (r.status == StoreStatus::Duplicate)
        return openExisting(table, errorText);  // another station made it meanwhile
    if (!r.ok()) {
        if (errorText)
            *errorText = r.text;
        return OpenState::Failed;
    }
    t.open = true;
    t.readOnly = false;
    return OpenState::Created;
}

StoreResult PgStore::createTable(const TableDef &def)
{
    const bool own = !m_inTransaction;
    if (own) {
        const StoreResult r = exec(QStringLiteral("BEGIN"));
        if (!r.ok())
            return r;
    }
    auto done = [&](StoreResult r) {
        if (own)
            exec(r.ok() ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
        return r;
    };
    StoreResult r = exec(QStringLiteral("SELECT pg_advisory_xact_lock($1)"), {QByteArray::number(SchemaLockKey)});
    if (!r.ok())
        return done(r);
    PGresult *res = run(QStringLiteral("SELECT to_regclass($1) IS NOT NULL"), {tableName(def).toUtf8()}, &r);
    if (!res)
        return done(r);
    const bool exists = PQgetvalue(res, 0, 0)[0] == 't';
    PQclear(res);
    if (exists)
        return done({StoreStatus::Duplicate, QStringLiteral("table %1 exists").arg(QLatin1String(def.label))});
    for (const QString &sql : schemaSql(def)) {
        r = exec(sql);
        if (!r.ok())
            return done(r);
    }
    return done({});
}

StoreResult PgStore::readCatalog(const TableDef &def, Catalog *out)
{
    // One statement, sent once (a window's new connection opens a few tables and waits for
    // each round trip): the columns, the keys and the rights, none of them when there is no
    // table of the name.
    *out = Catalog();
    StoreResult r;
    PGresult *res = runOnce(
        QStringLiteral("SELECT 0, attname, format_type(atttypid, atttypmod), NULL::boolean, NULL::boolean "
                       "FROM pg_attribute WHERE attrelid = to_regclass($1::text) AND attnum > 0 AND NOT attisdropped "
                       "UNION ALL SELECT 1, c.relname, NULL, NULL, NULL FROM pg_index i JOIN pg_class c "
                       "ON c.oid = i.indexrelid WHERE i.indrelid = to_regclass($1::text) "
                       "UNION ALL SELECT 2, NULL, NULL, has_table_privilege(to_regclass($1::text), 'SELECT'), "
                       "has_table_privilege(to_regclass($1::text), 'INSERT') AND "
                       "has_table_privilege(to_regclass($1::text), 'UPDATE') AND "
                       "has_table_privilege(to_regclass($1::text), 'DELETE') WHERE to_regclass($1::text) IS NOT NULL"),
        {tableName(def).toUtf8()}, &r);
    if (!res)
        return r;
    for (int i = 0; i < PQntuples(res); ++i) {
        const QString name = QString::fromUtf8(PQgetvalue(res, i, 1));
        switch (PQgetvalue(res, i, 0)[0]) {
        case '0':
            out->columns << name + QLatin1Char(' ') + QString::fromUtf8(PQgetvalue(res, i, 2));
            break;
        case '1':
            out->keys << name;
            break;
        default:
            out->exists = true;
            out->mayRead = PQgetvalue(res, i, 3)[0] == 't';
            out->mayWrite = PQgetvalue(res, i, 4)[0] == 't';
        }
    }
    PQclear(res);
    return {};
}

OpenState PgStore::openExisting(TableId table, QString *errorText, const Catalog *known)
{
    const TableDef &def = tableDef(table);
    Catalog read;
    if (!known) {
        const StoreResult r = readCatalog(def, &read);
        if (!r.ok()) {
            if (errorText)
                *errorText = r.text;
            return r.status == StoreStatus::Busy ? OpenState::Locked : OpenState::Unreadable;
        }
        known = &read;
    }
    // A table of our name with other columns belongs to another program: never written, never
    // altered.
    QSet<QString> expected;
    for (int i = 0; i < int(def.fields.size()); ++i)
        expected << QLatin1String(def.fields[size_t(i)].name) + QLatin1Char(' ') +
                        (i == def.rowIdField ? identityType(def) : columnType(def.fields[size_t(i)]));
    if (def.rowIdField < 0)
        expected << QStringLiteral("rowid bigint");
    if (known->columns != expected) {
        if (errorText)
            *errorText = QStringLiteral("the table %1 on the server has other columns").arg(QLatin1String(def.label));
        return OpenState::NotADatabase;
    }
    if (!known->mayRead) {
        if (errorText)
            *errorText = QStringLiteral("permission denied for table %1").arg(QLatin1String(def.label));
        return OpenState::Unreadable;
    }
    if (known->mayWrite) {
        // A key that is missing (dropped, or never made by an older program) is built now; one
        // that cannot be (the station's role does not own the table, another station holds it)
        // is left to `halvane check`, and the table is used all the same.
        buildMissingKeys(def, &known->keys);
    }
    Table &t = m_tables[size_t(table)];
    t.open = true;
    t.readOnly = !known->mayWrite;
    return t.readOnly ? OpenState::ReadOnly : OpenState::Opened;
}

StoreResult PgStore::buildMissingKeys(const TableDef &def, const QSet<QString> *keys)
{
    StoreResult r;
    Catalog read;
    if (!keys) {
        r = readCatalog(def, &read);
        if (!r.ok())
            return r;
        keys = &read.keys;
    }
    const QSet<QString> &present = *keys;
    for (const IndexSpec &i : indexes(def)) {
        if (present.contains(i.name))
            continue;
        // Asked only when missing: even CREATE INDEX IF NOT EXISTS waits for the table's lock.
        r = exec(i.sql);
        if (!r.ok())
            return r;
        m_tables[size_t(def.id)].builtKeys << i.label;
    }
    return {};
}

void PgStore::close(TableId table)
{
    if (m_waiting)
        return;
    m_tables[size_t(table)] = Table{};
}

bool PgStore::isOpen(TableId table) const
{
    return m_tables[size_t(table)].open;
}

bool PgStore::isReadOnly(TableId table) const
{
    return m_tables[size_t(table)].readOnly;
}

QString PgStore::whereSql(const TableDef &def, const std::vector<Condition> &where, Params *params) const
{
    static const char *ops[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};
    QStringList parts;
    for (const Condition &c : where) {
        const FieldDef &f = def.fields[size_t(c.field)];
        if (c.op == Condition::In) {
            QStringList marks;
            for (const QVariant &v : c.value.toList()) {
                params->push_back(param(f, v));
                marks << paramTerm(def, c.field, int(params->size()));
            }
            parts << (marks.isEmpty() ? QStringLiteral("false")
                                      : orderTerm(def, c.field) + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) +
                                            QLatin1Char(')'));
            continue;
        }
        params->push_back(param(f, c.value));
        parts << orderTerm(def, c.field) + QLatin1String(ops[c.op]) + paramTerm(def, c.field, int(params->size()));
    }
    return parts.join(QStringLiteral(" AND "));
}

StoreResult PgStore::readPage(TableId table, const PageRequest &req, std::vector<Record> *out)
{
    out->clear();
    if (!m_tables[size_t(table)].open)
        return notOpen(table);
    const TableDef &def = tableDef(table);
    Params params;
    QStringList conds;
    if (req.optKey && !req.order.empty())
        conds << optCondition(def, req.order);
    if (!req.where.empty())
        conds << whereSql(def, req.where, &params);
    // The order's fields, then the identity (unless the order names it already): every row has
    // one place, and the rows after a position are a row value beyond it, which the server
    // seeks in the key's index.
    std::vector<int> order = req.order;
    if (!orderHasIdentity(def, order))
        order.push_back(-1);
    QStringList l, r;
    for (size_t i = 0; i < req.from.size() && i < req.order.size(); ++i) {
        const int f = req.order[i];
        params.push_back(param(def.fields[size_t(f)], req.from[i]));
        l << orderTerm(def, f);
        r << paramTerm(def, f, int(params.size()));
    }
    if (req.hasRowId && req.from.size() >= req.order.size() && order.back() < 0) {
        params.push_back(QByteArray::number(req.fromRowId));
        l << orderTerm(def, -1);
        r << paramTerm(def, -1, int(params.size()));
    }
    if (!l.isEmpty()) {
        const QString op = req.backwards ? (req.inclusive ? QStringLiteral(" <= ") : QStringLiteral(" < "))
                                         : (req.inclusive ? QStringLiteral(" >= ") : QStringLiteral(" > "));
        conds << QLatin1Char('(') + l.join(QStringLiteral(", ")) + QLatin1Char(')') + op + QLatin1Char('(') +
                     r.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    QStringList orderBy;
    for (int f : order)
        orderBy << orderTerm(def, f) + (req.backwards ? QStringLiteral(" DESC") : QString());
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(def), tableName(def));
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + orderBy.join(QStringLiteral(", "));
    if (req.limit > 0) {
        params.push_back(QByteArray::number(req.limit));
        sql += QStringLiteral(" LIMIT $%1").arg(params.size());
    }
    StoreResult result;
    PGresult *res = run(sql, params, &result);
    if (!res)
        return result;
    const int n = PQntuples(res);
    out->resize(size_t(n));
    for (int i = 0; i < n; ++i)
        readRow(res, i, def, &(*out)[size_t(i)]);
    PQclear(res);
    return {};
}

StoreResult PgStore::readByRowId(TableId table, qint64 rowId, Record *out)
{
    if (!m_tables[size_t(table)].open)
        return notOpen(table);
    const TableDef &def = tableDef(table);
    StoreResult result;
    PGresult *res = run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = $1")
                            .arg(selectList(def), tableName(def), identityColumn(def)),
                        {QByteArray::number(rowId)}, &result);
    if (!res)
        return result;
    if (PQntuples(res) == 1)
        readRow(res, 0, def, out);
    else
        result = {StoreStatus::NotFound, QStringLiteral("record not found")};
    PQclear(res);
    return result;
}

StoreResult PgStore::count(TableId table, const std::vector<Condition> &where, qint64 *out)
{
    *out = 0;
    if (!m_tables[size_t(table)].open)
        return notOpen(table);
    const TableDef &def = tableDef(table);
    Params params;
    QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(tableName(def));
    if (!where.empty())
        sql += QStringLiteral(" WHERE ") + whereSql(def, where, &params);
    StoreResult result;
    PGresult *res = run(sql, params, &result);
    if (!res)
        return result;
    *out = QByteArray(PQgetvalue(res, 0, 0)).toLongLong();
    PQclear(res);
    return {};
}

StoreResult PgStore::maxValue(TableId table, int field, qint64 *out)
{
    *out = 0;
    if (!m_tables[size_t(table)].open)
        return notOpen(table);
    const TableDef &def = tableDef(table);
    StoreResult result;
    PGresult *res = run(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(quoted(def.fields[size_t(field)].name), tableName(def)),
                        {}, &result);
    if (!res)
        return result;
    *out = QByteArray(PQgetvalue(res, 0, 0)).toLongLong();
    PQclear(res);
    return {};
}

void PgStore::insertValues(const Record &record, bool asRead, QStringList *cols, Params *params) const
{
    const TableDef &def = record.def();
    cols->clear();
    if (asRead && def.rowIdField < 0) {
        *cols << identityColumn(def);
        params->push_back(QByteArray::number(record.rowId()));
    }
    for (int i = 0; i < int(def.fields.size()); ++i) {
        // The identity is the server's to give unless the program reserved a number itself
        // (or the row is copied with its own).
        if (!asRead && i == def.rowIdField && (def.storeAssignsId || record.integer(i) == 0))
            continue;
        *cols << quoted(def.fields[size_t(i)].name);
        params->push_back(param(def.fields[size_t(i)], record.value(i)));
    }
}

namespace {
// "($1, $2), ($3, $4)": `rows` rows of `cols` parameters each.
QString valueRows(int rows, int cols)
{
    QStringList out;
    int p = 0;
    for (int r = 0; r < rows; ++r) {
        QStringList marks;
        for (int c = 0; c < cols; ++c)
            marks << QStringLiteral("$%1").arg(++p);
        out << QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(", "));
}
} // namespace

pg_result *PgStore::insertRow(const Record &record, bool asRead, StoreResult *result)
{
    const TableDef &def = record.def();
    *result = writable(def.id);
    if (!result->ok())
        return nullptr;
    QStringList cols;
    Params params;
    insertValues(record, asRead, &cols, &params);
    return run(QStringLiteral("INSERT INTO %1 (%2) VALUES %3 RETURNING %4")
                   .arg(tableName(def), cols.join(QStringLiteral(", ")), valueRows(1, int(cols.size())),
                        identityColumn(def)),
               params, result);
}

StoreResult PgStore::insert(Record &record)
{
    StoreResult result;
    PGresult *res = insertRow(record, false, &result);
    if (!res)
        return result;
    record.setRowId(QByteArray(PQgetvalue(res, 0, 0)).toLongLong());
    PQclear(res);
    if (record.def().rowIdField >= 0)
        record.setInteger(record.def().rowIdField, record.rowId());
    return {};
}

StoreResult PgStore::insertAsRead(const Record &record)
{
    StoreResult result;
    PQclear(insertRow(record, true, &result));
    return result;
}

StoreResult PgStore::insertAllAsRead(const std::vector<Record> &records)
{
    if (records.empty())
        return {};
    const TableDef &def = records.front().def();
    StoreResult result = writable(def.id);
    if (!result.ok())
        return result;
    // A statement takes at most 65,535 parameters.
    const int perRow = int(def.fields.size()) + (def.rowIdField < 0 ? 1 : 0);
    const size_t chunk = size_t(65535 / perRow);
    QStringList cols;
    for (size_t first = 0; first < records.size(); first += chunk) {
        const size_t end = std::min(records.size(), first + chunk);
        Params params;
        params.reserve((end - first) * size_t(perRow));
        for (size_t i = first; i < end; ++i)
            insertValues(records[i], true, &cols, &params);
        // Not kept prepared: each is used once per page and may be large.
        result = exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                          .arg(tableName(def), cols.join(QStringLiteral(", ")), valueRows(int(end - first), perRow)),
                      params);
        if (!result.ok())
            return result;
    }
    return {};
}

StoreResult PgStore::update(const Record &asRead, const Record &now)
{
    const TableDef &def = now.def();
    StoreResult result = writable(def.id);
    if (!result.ok())
        return result;
    QStringList sets;
    Params params;
    for (int i = 0; i < int(def.fields.size()); ++i) {
        params.push_back(param(def.fields[size_t(i)], now.value(i)));
        sets << QStringLiteral("%1 = $%2").arg(quoted(def.fields[size_t(i)].name)).arg(params.size());
    }
    const int first = int(params.size()) + 1;
    params.push_back(QByteArray::number(asRead.rowId()));
    for (int i = 0; i < int(def.fields.size()); ++i)
        params.push_back(param(def.fields[size_t(i)], asRead.value(i)));
    PGresult *res = run(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(tableName(def), sets.join(QStringLiteral(", ")), sameAsReadSql(def, first)),
                        params, &result);
    if (!res)
        return result;
    const bool changed = QByteArray(PQcmdTuples(res)) != "0";
    PQclear(res);
    if (!changed)
        return {StoreStatus::Changed, QStringLiteral("record changed by another station")};
    return {};
}

StoreResult PgStore::remove(const Record &asRead)
{
    const TableDef &def = asRead.def();
    StoreResult result = writable(def.id);
    if (!result.ok())
        return result;
    Params params{QByteArray::number(asRead.rowId())};
    for (int i = 0; i < int(def.fields.size()); ++i)
        params.push_back(param(def.fields[size_t(i)], asRead.value(i)));
    PGresult *res = run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(tableName(def), sameAsReadSql(def, 1)), params, &result);
    if (!res)
        return result;
    const bool deleted = QByteArray(PQcmdTuples(res)) != "0";
    PQclear(res);
    if (!deleted)
        return {StoreStatus::Changed, QStringLiteral("record changed or deleted by another station")};
    return {};
}

StoreResult PgStore::replaceValue(TableId table, int field, const QVariant &oldValue, const QVariant &newValue,
                                  std::vector<Record> *changed)
{
    if (changed)
        changed->clear();
    StoreResult result = writable(table);
    if (!result.ok())
        return result;
    const TableDef &def = tableDef(table);
    const FieldDef &f = def.fields[size_t(field)];
    // The rows changed come back from the statement itself: a row the service inserts meanwhile
    // (the log is not locked for a transaction) is either changed and returned, or neither.
    PGresult *res = run(QStringLiteral("UPDATE %1 SET %2 = $1 WHERE %2 = $2 RETURNING %3")
                            .arg(tableName(def), quoted(f.name), selectList(def)),
                        {param(f, newValue), param(f, oldValue)}, &result);
    if (!res)
        return result;
    if (changed) {
        changed->resize(size_t(PQntuples(res)));
        for (int i = 0; i < PQntuples(res); ++i)
            readRow(res, i, def, &(*changed)[size_t(i)]);
    }
    PQclear(res);
    return {};
}

StoreResult PgStore::upsertField(TableId table, int keyField, const QVariant &keyValue, int setField,
                                 const QVariant &value)
{
    StoreResult result = writable(table);
    if (!result.ok())
        return result;
    const TableDef &def = tableDef(table);
    const QString k = quoted(def.fields[size_t(keyField)].name);
    const QString s = quoted(def.fields[size_t(setField)].name);
    return exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ($1, $2) ON CONFLICT (%2) DO UPDATE SET %3 = excluded.%3")
                    .arg(tableName(def), k, s),
                {param(def.fields[size_t(keyField)], keyValue), param(def.fields[size_t(setField)], value)});
}

StoreResult PgStore::begin(const std::vector<TableId> &tables, int waitMs)
{
    m_recording = false;
    if (m_waiting)
        return refusedWhileWaiting();
    if (m_inTransaction || tables.empty())
        return {StoreStatus::Error, QStringLiteral("transaction already running")};
    std::vector<TableId> locked;
    for (TableId t : tables) {
        const StoreResult r = writable(t);
        if (!r.ok())
            return r;
        // The log is never locked for a transaction: the communication service writes into it
        // all the time and would wait. A cascade into it locks only the rows it changes.
        if (t != TableId::LOG_POKOJE && std::find(locked.begin(), locked.end(), t) == locked.end())
            locked.push_back(t);
    }
    // Always in the same order, so that two stations never wait for each other's tables.
    std::sort(locked.begin(), locked.end());
    StoreResult r = exec(QStringLiteral("BEGIN"));
    if (!r.ok())
        return r;
    m_inTransaction = true;
    if (!locked.empty()) {
        QStringList names;
        for (TableId t : locked)
            names << tableName(tableDef(t));
        r = exec(QStringLiteral("SELECT set_config('lock_timeout', $1, true)"), {QByteArray::number(waitMs)});
        if (r.ok())
            r = exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(names.join(QStringLiteral(", "))));
        if (r.ok())
            r = exec(QStringLiteral("SELECT set_config('lock_timeout', $1, true)"), {QByteArray::number(lockWaitMs)});
    }
    if (!r.ok())
        rollback();
    return r;
}

StoreResult PgStore::commit()
{
    if (m_waiting)
        return refusedWhileWaiting();
    if (!m_inTransaction)
        return {StoreStatus::Error, QStringLiteral("no transaction")};
    StoreResult result;
    PGresult *res = run(QStringLiteral("COMMIT"), {}, &result);
    if (!res) {
        rollback();
        return result;
    }
    // A transaction that failed earlier ends in a rollback, which the server reports as done.
    const bool rolledBack = std::strcmp(PQcmdStatus(res), "ROLLBACK") == 0;
    PQclear(res);
    m_inTransaction = false;
    if (rolledBack)
        return {StoreStatus::Error, QStringLiteral("the transaction was rolled back")};
    return {};
}

void PgStore::rollback()
{
    if (!m_inTransaction || m_waiting)
        return;
    m_inTransaction = false;
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
        exec(QStringLiteral("ROLLBACK"));
}

namespace {
const char *const auditColumns[] = {"ID", "KDY", "OPERATOR_KOD", "OPERATOR", "OKNO", "TABULKA",
                                    "AKCE", "KLIC", "POLE", "PRED", "PO"};
} // namespace

QStringList PgStore::auditSchemaSql()
{
    return {
        QStringLiteral("CREATE TABLE \"AUDIT\" (\"ID\" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                       "\"KDY\" text COLLATE \"C\" NOT NULL, \"OPERATOR_KOD\" bigint NOT NULL, \"OPERATOR\" text NOT NULL, "
                       "\"OKNO\" text NOT NULL, \"TABULKA\" text NOT NULL, \"AKCE\" integer NOT NULL, "
                       "\"KLIC\" text NOT NULL, \"POLE\" text NOT NULL, \"PRED\" text NOT NULL, \"PO\" text NOT NULL)"),
        QStringLiteral("CREATE INDEX \"AUDIT_KDY\" ON \"AUDIT\" (\"KDY\")"),
        QStringLiteral("CREATE INDEX \"AUDIT_TABULKA\" ON \"AUDIT\" (\"TABULKA\", \"ID\")"),
        QStringLiteral("CREATE INDEX \"AUDIT_OPERATOR\" ON \"AUDIT\" (\"OPERATOR_KOD\", \"ID\")"),
        QStringLiteral("CREATE FUNCTION \"AUDIT_only_added\"() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$BEGIN RAISE EXCEPTION 'the audit is only ever added to'; END$$"),
        QStringLiteral("CREATE TRIGGER \"AUDIT_NO_CHANGE\" BEFORE UPDATE OR DELETE ON \"AUDIT\" "
                       "FOR EACH ROW EXECUTE FUNCTION \"AUDIT_only_added\"()"),
        QStringLiteral("CREATE TRIGGER \"AUDIT_NO_TRUNCATE\" BEFORE TRUNCATE ON \"AUDIT\" "
                       "FOR EACH STATEMENT EXECUTE FUNCTION \"AUDIT_only_added\"()"),
    };
}

StoreResult PgStore::prepareAudit(bool create)
{
    if (m_auditReady)
        return {};
    StoreResult r;
    PGresult *res = runOnce(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass('\"AUDIT\"') "
                                           "AND attnum > 0 AND NOT attisdropped ORDER BY attnum"),
                            {}, &r);
    if (!res)
        return r;
    QStringList found;
    for (int i = 0; i < PQntuples(res); ++i)
        found << QString::fromUtf8(PQgetvalue(res, i, 0));
    PQclear(res);
    if (found.isEmpty()) {
        if (!create)
            return {StoreStatus::NotFound, QStringLiteral("nothing recorded yet")};
        // Made once, by one station, under the lock that serialises making the tables.
        r = exec(QStringLiteral("BEGIN"));
        if (!r.ok())
            return r;
        r = exec(QStringLiteral("SELECT pg_advisory_xact_lock($1)"), {QByteArray::number(SchemaLockKey)});
        bool exists = false;
        if (r.ok()) {
            res = run(QStringLiteral("SELECT to_regclass('\"AUDIT\"') IS NOT NULL"), {}, &r);
            if (res) {
                exists = PQgetvalue(res, 0, 0)[0] == 't';
                PQclear(res);
            }
        }
        if (!exists)
            for (const QString &sql : auditSchemaSql())
                if (r.ok())
                    r = exec(sql);
        exec(r.ok() ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
        if (!r.ok())
            return r;
        if (exists)
            return prepareAudit(false);
    } else {
        QStringList expected;
        for (const char *c : auditColumns)
            expected << QLatin1String(c);
        // Another program's table of that name is never written into.
        if (found != expected)
            return {StoreStatus::NotADatabase, QStringLiteral("the table AUDIT on the server is not the program's audit")};
    }
    m_auditReady = true;
    return {};
}

StoreResult PgStore::beginRecorded(const std::vector<TableId> &tables, int waitMs)
{
    if (m_waiting)
        return refusedWhileWaiting();
    if (m_inTransaction)
        return {StoreStatus::Error, QStringLiteral("transaction already running")};
    StoreResult r = prepareAudit(true);
    if (!r.ok())
        return r;
    r = begin(tables, waitMs);
    m_recording = r.ok();
    return r;
}

StoreResult PgStore::appendAudit(const std::vector<AuditEntry> &entries)
{
    if (!recording())
        return {StoreStatus::Error, QStringLiteral("the audit is written only with the changes it records")};
    for (const AuditEntry &e : entries) {
        StoreResult r;
        PGresult *res = run(QStringLiteral("INSERT INTO \"AUDIT\" (\"KDY\", \"OPERATOR_KOD\", \"OPERATOR\", \"OKNO\", "
                                           "\"TABULKA\", \"AKCE\", \"KLIC\", \"POLE\", \"PRED\", \"PO\") "
                                           "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"),
                            {e.when.toUtf8(), QByteArray::number(e.operatorKod), e.operatorName.toUtf8(),
                             e.window.toUtf8(), e.table.toUtf8(), QByteArray::number(int(e.action)), e.key.toUtf8(),
                             e.field.toUtf8(), e.before.toUtf8(), e.after.toUtf8()},
                            &r);
        if (!res)
            return r;
        PQclear(res);
    }
    return {};
}

StoreResult PgStore::appendAuditAsRead(const std::vector<AuditEntry> &entries)
{
    if (!recording())
        return {StoreStatus::Error, QStringLiteral("the audit is written only with the changes it records")};
    if (entries.empty())
        return {};
    QStringList columns;
    for (const char *c : auditColumns)
        columns << quoted(c);
    const int perRow = int(columns.size());
    // A statement takes at most 65,535 parameters.
    const size_t chunk = size_t(65535 / perRow);
    for (size_t first = 0; first < entries.size(); first += chunk) {
        const size_t end = std::min(entries.size(), first + chunk);
        Params params;
        params.reserve((end - first) * size_t(perRow));
        for (size_t i = first; i < end; ++i) {
            const AuditEntry &e = entries[i];
            params.insert(params.end(), {QByteArray::number(e.id), e.when.toUtf8(), QByteArray::number(e.operatorKod),
                                         e.operatorName.toUtf8(), e.window.toUtf8(), e.table.toUtf8(),
                                         QByteArray::number(int(e.action)), e.key.toUtf8(), e.field.toUtf8(),
                                         e.before.toUtf8(), e.after.toUtf8()});
        }
        const StoreResult r = exec(QStringLiteral("INSERT INTO \"AUDIT\" (%1) OVERRIDING SYSTEM VALUE VALUES %2")
                                       .arg(columns.join(QStringLiteral(", ")), valueRows(int(end - first), perRow)),
                                   params);
        if (!r.ok())
            return r;
    }
    // The identity gives the next entry a number after every entry there, the copied ones
    // included.
    return exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('\"AUDIT\"', 'ID'), "
                               "(SELECT max(\"ID\") FROM \"AUDIT\"))"));
}

StoreResult PgStore::auditPresent(bool *present)
{
    const StoreResult r = prepareAudit(false);
    *present = r.ok();
    return r.status == StoreStatus::NotFound ? StoreResult{} : r;
}

StoreResult PgStore::removeAudit()
{
    m_auditReady = false;
    StoreResult r = exec(QStringLiteral("DROP TABLE IF EXISTS \"AUDIT\""));
    if (r.ok())
        r = exec(QStringLiteral("DROP FUNCTION IF EXISTS \"AUDIT_only_added\"()"));
    return r;
}

StoreResult PgStore::readAudit(const AuditQuery &q, std::vector<AuditEntry> *out)
{
    out->clear();
    const StoreResult prepared = prepareAudit(false);
    if (prepared.status == StoreStatus::NotFound)
        return {};
    if (!prepared.ok())
        return prepared;
    Params params;
    QStringList conds;
    auto bound = [&](const QString &condition, const QByteArray &value) {
        params.push_back(value);
        conds << condition.arg(params.size());
    };
    if (!q.table.isEmpty())
        bound(QStringLiteral("\"TABULKA\" = $%1"), q.table.toUtf8());
    if (q.byOperator)
        bound(QStringLiteral("\"OPERATOR_KOD\" = $%1"), QByteArray::number(q.operatorKod));
    if (!q.from.isEmpty())
        bound(QStringLiteral("\"KDY\" >= $%1"), q.from.toUtf8());
    if (!q.to.isEmpty())
        bound(QStringLiteral("\"KDY\" <= $%1"), q.to.toUtf8());
    if (q.afterId > 0)
        bound(q.oldestFirst ? QStringLiteral("\"ID\" > $%1") : QStringLiteral("\"ID\" < $%1"), QByteArray::number(q.afterId));
    QStringList columns;
    for (const char *c : auditColumns)
        columns << quoted(c);
    QString sql = QStringLiteral("SELECT %1 FROM \"AUDIT\"").arg(columns.join(QStringLiteral(", ")));
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    sql += q.oldestFirst ? QStringLiteral(" ORDER BY \"ID\"") : QStringLiteral(" ORDER BY \"ID\" DESC");
    if (q.limit > 0) {
        params.push_back(QByteArray::number(q.limit));
        sql += QStringLiteral(" LIMIT $%1").arg(params.size());
    }
    StoreResult r;
    PGresult *res = run(sql, params, &r);
    if (!res)
        return r;
    auto text = [res](int row, int col) { return QString::fromUtf8(PQgetvalue(res, row, col), PQgetlength(res, row, col)); };
    for (int i = 0; i < PQntuples(res); ++i) {
        AuditEntry e;
        e.id = QByteArray(PQgetvalue(res, i, 0)).toLongLong();
        e.when = text(i, 1);
        e.operatorKod = QByteArray(PQgetvalue(res, i, 2)).toLongLong();
        e.operatorName = text(i, 3);
        e.window = text(i, 4);
        e.table = text(i, 5);
        e.action = AuditAction(QByteArray(PQgetvalue(res, i, 6)).toInt());
        e.key = text(i, 7);
        e.field = text(i, 8);
        e.before = text(i, 9);
        e.after = text(i, 10);
        out->push_back(std::move(e));
    }
    PQclear(res);
    return {};
}

namespace {

// The audit's keys on the server: the name, the columns as the server shows them, and the
// statement that makes the key.
struct AuditKey {
    QString name;
    QString columns;
    QString make;
};

std::vector<AuditKey> auditKeys()
{
    std::vector<AuditKey> out{{QStringLiteral("AUDIT_pkey"), QStringLiteral("(\"ID\")"),
                               QStringLiteral("ALTER TABLE \"AUDIT\" ADD CONSTRAINT \"AUDIT_pkey\" PRIMARY KEY (\"ID\")")}};
    static const QRegularExpression made(QStringLiteral("^CREATE INDEX \"([^\"]+)\" ON \"AUDIT\" (\\(.*\\))$"));
    for (const QString &sql : PgStore::auditSchemaSql())
        if (const QRegularExpressionMatch m = made.match(sql); m.hasMatch())
            out.push_back({m.captured(1), m.captured(2), sql});
    return out;
}

// The triggers that keep the audit insert-only: the name, the kind as the server keeps it
// (pg_trigger.tgtype: for each row 1, before 2, insert 4, delete 8, update 16, truncate 32) and
// the statement that makes it.
struct AuditTrigger {
    QString name;
    int type = 0;
    QString make;
};

std::vector<AuditTrigger> auditTriggers()
{
    static const QRegularExpression made(QStringLiteral("^CREATE TRIGGER \"([^\"]+)\" (.*) ON \"AUDIT\" (.*)$"));
    std::vector<AuditTrigger> out;
    for (const QString &sql : PgStore::auditSchemaSql()) {
        const QRegularExpressionMatch m = made.match(sql);
        if (!m.hasMatch())
            continue;
        const QString when = m.captured(2);
        int type = m.captured(3).startsWith(QLatin1String("FOR EACH ROW")) ? 1 : 0;
        for (const auto &[word, bit] : {std::pair{"BEFORE", 2}, {"INSERT", 4}, {"DELETE", 8}, {"UPDATE", 16},
                                        {"TRUNCATE", 32}})
            if (when.contains(QLatin1String(word)))
                type |= bit;
        out.push_back({m.captured(1), type, sql});
    }
    return out;
}

// The function the triggers run: its name, its body and the statement that puts it back.
struct AuditFunction {
    QString name;
    QString body;
    QString make;
};

AuditFunction auditFunction()
{
    static const QRegularExpression made(QStringLiteral("^CREATE FUNCTION \"([^\"]+)\"\\(\\) .*\\$\\$(.*)\\$\\$$"));
    for (QString sql : PgStore::auditSchemaSql())
        if (const QRegularExpressionMatch m = made.match(sql); m.hasMatch())
            return {m.captured(1), m.captured(2),
                    sql.replace(QLatin1String("CREATE FUNCTION"), QLatin1String("CREATE OR REPLACE FUNCTION"))};
    return {};
}

} // namespace

struct PgStore::AuditFindings {
    // Anything but Sound: the table is not looked at further.
    AuditCheck::State state = AuditCheck::Sound;
    QString reason;
    bool mayAdd = true;        // the role may add entries
    qint64 entries = 0;
    QStringList damage;        // what the server finds wrong in the entries' own pages
    QStringList problems;      // keys and triggers
    bool keys = false;         // a key is missing, invalid, damaged or made otherwise
    bool triggers = false;     // a trigger or its function is missing, off or made otherwise
    QStringList makeKeys, dropKeys, reindexKeys;  // names
    bool makeFunction = false;
    QStringList makeTriggers;  // names
    QStringList strangers;     // triggers on the audit that are not the program's
};

void PgStore::inspectAudit(AuditFindings *out)
{
    *out = AuditFindings();
    auto refused = [&](const StoreResult &r) {
        out->state = r.status == StoreStatus::Corrupt ? AuditCheck::Damaged : AuditCheck::Unreadable;
        out->reason = r.text;
    };
    // Rows of a statement of the check's own, each as its columns' texts; false when refused.
    auto rows = [&](const QString &sql, QList<QStringList> *got) {
        StoreResult r;
        PGresult *res = runOnce(sql, {}, &r);
        if (!res) {
            refused(r);
            return false;
        }
        got->clear();
        for (int i = 0; i < PQntuples(res); ++i) {
            QStringList row;
            for (int c = 0; c < PQnfields(res); ++c)
                row << QString::fromUtf8(PQgetvalue(res, i, c), PQgetlength(res, i, c));
            *got << row;
        }
        PQclear(res);
        return true;
    };
    QList<QStringList> got;
    if (!rows(QStringLiteral("SELECT c.relkind, has_table_privilege(c.oid, 'INSERT') FROM pg_class c "
                             "WHERE c.oid = to_regclass('\"AUDIT\"')"),
              &got))
        return;
    if (got.isEmpty()) {
        out->state = AuditCheck::NoneYet;
        return;
    }
    if (got[0][0] != QLatin1String("r")) {
        out->state = AuditCheck::NotADatabase;
        out->reason = QStringLiteral("AUDIT on the server is not a table: not the program's audit");
        return;
    }
    out->mayAdd = got[0][1] == QLatin1String("t");
    if (!rows(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass('\"AUDIT\"') "
                             "AND attnum > 0 AND NOT attisdropped ORDER BY attnum"),
              &got))
        return;
    QStringList columns, expected;
    for (const QStringList &row : got)
        columns << row[0];
    for (const char *c : auditColumns)
        expected << QLatin1String(c);
    if (columns != expected) {
        out->state = AuditCheck::NotADatabase;
        out->reason = QStringLiteral("a table AUDIT of other columns: not the program's audit");
        return;
    }
    // Every entry read: a page the server cannot read is an error of its own.
    if (!rows(QStringLiteral("SELECT count(*) FROM \"AUDIT\""), &got))
        return;
    out->entries = got.value(0).value(0).toLongLong();
    // The entries' pages themselves, where the server has amcheck and the role may use it.
    const QString heapCheck = QStringLiteral("to_regprocedure('verify_heapam(regclass,boolean,boolean,text,bigint,bigint)')");
    if (!rows(QStringLiteral("SELECT %1 IS NOT NULL AND has_function_privilege(%1, 'EXECUTE')").arg(heapCheck), &got))
        return;
    if (got.value(0).value(0) == QLatin1String("t")) {
        if (!rows(QStringLiteral("SELECT blkno, offnum, msg FROM verify_heapam('\"AUDIT\"'::regclass)"), &got))
            return;
        for (const QStringList &row : got)
            out->damage << QStringLiteral("page %1, entry %2: %3").arg(row[0], row[1], row[2]);
    }

    if (!rows(QStringLiteral("SELECT c.relname, i.indisvalid, pg_get_indexdef(i.indexrelid) FROM pg_index i "
                             "JOIN pg_class c ON c.oid = i.indexrelid WHERE i.indrelid = to_regclass('\"AUDIT\"')"),
              &got))
        return;
    QList<QStringList> checkable;
    if (!rows(QStringLiteral("SELECT to_regprocedure('bt_index_check(regclass)') IS NOT NULL AND "
                             "has_function_privilege(to_regprocedure('bt_index_check(regclass)'), 'EXECUTE')"),
              &checkable))
        return;
    const QList<QStringList> keys = got;
    for (const AuditKey &key : auditKeys()) {
        const auto found = std::find_if(keys.begin(), keys.end(), [&](const QStringList &row) { return row[0] == key.name; });
        QString problem;
        if (found == keys.end()) {
            problem = QStringLiteral("missing key %1").arg(key.name);
            out->makeKeys << key.name;
        } else if (!(*found)[2].endsWith(QStringLiteral(" USING btree ") + key.columns)) {
            problem = QStringLiteral("key %1 made otherwise").arg(key.name);
            out->dropKeys << key.name;
            out->makeKeys << key.name;
        } else if ((*found)[1] != QLatin1String("t")) {
            problem = QStringLiteral("invalid key %1").arg(key.name);
            out->reindexKeys << key.name;
        } else if (checkable.value(0).value(0) == QLatin1String("t")) {
            // The key's pages, where the server has amcheck and the role may use it.
            const StoreResult checked = exec(QStringLiteral("SELECT bt_index_check($1::regclass)"),
                                             {QStringLiteral("\"%1\"").arg(key.name).toUtf8()});
            if (checked.status == StoreStatus::Corrupt) {
                problem = QStringLiteral("damaged key %1: %2").arg(key.name, checked.text);
                out->reindexKeys << key.name;
            }
        }
        if (!problem.isEmpty()) {
            out->problems << problem;
            out->keys = true;
        }
    }

    const AuditFunction function = auditFunction();
    if (!rows(QStringLiteral("SELECT prosrc FROM pg_proc WHERE oid = to_regprocedure('\"%1\"()')").arg(function.name), &got))
        return;
    if (got.isEmpty() || got[0][0] != function.body) {
        out->problems << (got.isEmpty() ? QStringLiteral("missing function %1") : QStringLiteral("function %1 made otherwise"))
                             .arg(function.name);
        out->makeFunction = true;
        out->triggers = true;
    }
    if (!rows(QStringLiteral("SELECT t.tgname, t.tgenabled, t.tgtype, p.proname FROM pg_trigger t "
                             "JOIN pg_proc p ON p.oid = t.tgfoid WHERE t.tgrelid = to_regclass('\"AUDIT\"') "
                             "AND NOT t.tgisinternal"),
              &got))
        return;
    const std::vector<AuditTrigger> ours = auditTriggers();
    for (const AuditTrigger &trigger : ours) {
        const auto found = std::find_if(got.begin(), got.end(), [&](const QStringList &row) { return row[0] == trigger.name; });
        QString problem;
        if (found == got.end())
            problem = QStringLiteral("missing trigger %1");
        else if ((*found)[1] == QLatin1String("D"))
            problem = QStringLiteral("trigger %1 switched off");
        else if ((*found)[2].toInt() != trigger.type || (*found)[3] != function.name)
            problem = QStringLiteral("trigger %1 made otherwise");
        if (problem.isEmpty())
            continue;
        out->problems << problem.arg(trigger.name);
        out->makeTriggers << trigger.name;
        out->triggers = true;
    }
    // A trigger of someone else's on the audit could change or drop what the program adds.
    for (const QStringList &row : got) {
        if (std::none_of(ours.begin(), ours.end(), [&](const AuditTrigger &t) { return t.name == row[0]; })) {
            out->problems << QStringLiteral("trigger %1 is not the program's").arg(row[0]);
            out->strangers << row[0];
            out->triggers = true;
        }
    }
}

// In one transaction, under the lock that serialises making the tables; only the owner of the
// audit may.
StoreResult PgStore::repairAudit(const AuditFindings &found)
{
    StoreResult r = exec(QStringLiteral("BEGIN"));
    if (!r.ok())
        return r;
    QStringList statements{QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(SchemaLockKey)};
    for (const QString &name : found.dropKeys)
        statements << (name == QLatin1String("AUDIT_pkey")
                           ? QStringLiteral("ALTER TABLE \"AUDIT\" DROP CONSTRAINT IF EXISTS \"AUDIT_pkey\"")
                           : QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(name));
    for (const AuditKey &key : auditKeys()) {
        if (found.makeKeys.contains(key.name))
            statements << key.make;
        if (found.reindexKeys.contains(key.name))
            statements << QStringLiteral("REINDEX INDEX \"%1\"").arg(key.name);
    }
    if (found.makeFunction)
        statements << auditFunction().make;
    for (const AuditTrigger &trigger : auditTriggers())
        if (found.makeTriggers.contains(trigger.name))
            statements << QStringLiteral("DROP TRIGGER IF EXISTS \"%1\" ON \"AUDIT\"").arg(trigger.name) << trigger.make;
    for (const QString &name : found.strangers)
        statements << QStringLiteral("DROP TRIGGER IF EXISTS \"%1\" ON \"AUDIT\"").arg(QString(name).replace(
                                                                                         QLatin1Char('"'), QStringLiteral("\"\"")));
    for (const QString &sql : statements)
        if (r.ok())
            r = exec(sql);
    if (r.ok())
        r = exec(QStringLiteral("COMMIT"));
    else
        exec(QStringLiteral("ROLLBACK"));
    return r;
}

AuditCheck PgStore::checkAudit()
{
    AuditCheck check;
    if (m_inTransaction) {
        check.state = AuditCheck::Unreadable;
        check.detail = QStringLiteral("transaction already running");
        return check;
    }
    QString error;
    if (!connect(&error)) {
        check.state = AuditCheck::Unreadable;
        check.detail = error;
        return check;
    }
    AuditFindings found;
    inspectAudit(&found);
    check.entries = found.entries;
    check.readOnly = !found.mayAdd;
    if (found.state != AuditCheck::Sound) {
        check.state = found.state;
        check.detail = found.reason;
        return check;
    }
    check.detail = (found.damage + found.problems).join(QLatin1Char('\n'));
    if (!found.damage.isEmpty()) {
        check.state = AuditCheck::Damaged;
        return check;
    }
    if (found.problems.isEmpty())
        return check;
    const StoreResult repaired = repairAudit(found);
    AuditFindings after;
    if (repaired.ok())
        inspectAudit(&after);
    if (!repaired.ok()) {
        check.state = AuditCheck::Damaged;
        check.detail += QStringLiteral("\nnot repaired: ") + repaired.text;
    } else if (after.state != AuditCheck::Sound || !after.damage.isEmpty() || !after.problems.isEmpty()) {
        check.state = AuditCheck::Damaged;
        check.detail = (after.damage + after.problems + QStringList{after.reason}).join(QLatin1Char('\n')).trimmed();
    } else {
        check.state = AuditCheck::Repaired;
        check.keysRebuilt = found.keys;
        check.triggersRestored = found.triggers;
        check.entries = after.entries;
    }
    return check;
}

StoreResult PgStore::rebuildKeys(TableId table)
{
    StoreResult r = writable(table);
    if (!r.ok())
        return r;
    const TableDef &def = tableDef(table);
    r = buildMissingKeys(def);
    m_tables[size_t(table)].builtKeys.clear();  // built here, at the repair: nothing to tell
    if (r.ok())
        r = exec(QStringLiteral("REINDEX TABLE ") + tableName(def));
    if (!r.ok() || !hasCzechKey(def) || collationVersionChange().isEmpty())
        return r;
    // The server's ICU orders names otherwise than when the name keys were built: every table
    // with such a key is built again before the collation takes the new version, or the keys
    // of the tables not yet rebuilt would pass for sound.
    std::vector<TableId> present;
    r = tablesPresent(&present);
    for (size_t i = 0; r.ok() && i < present.size(); ++i)
        if (hasCzechKey(tableDef(present[i])))
            r = exec(QStringLiteral("REINDEX TABLE ") + tableName(tableDef(present[i])));
    if (r.ok())
        r = exec(QStringLiteral("ALTER COLLATION %1 REFRESH VERSION").arg(QLatin1String(czechCollation)));
    return r;
}

QString PgStore::collationVersionChange()
{
    StoreResult r;
    PGresult *res = run(QStringLiteral("SELECT collversion, pg_collation_actual_version(oid) FROM pg_collation "
                                       "WHERE oid = to_regcollation($1)"),
                        {QByteArray(czechCollation)}, &r);
    if (!res)
        return QString();
    QString change;
    if (PQntuples(res) == 1 && !PQgetisnull(res, 0, 0) && std::strcmp(PQgetvalue(res, 0, 0), PQgetvalue(res, 0, 1)) != 0)
        change = QStringLiteral("the Czech order of the server changed (ICU collation version %1, now %2): the name "
                                "keys must be rebuilt")
                     .arg(QString::fromUtf8(PQgetvalue(res, 0, 0)), QString::fromUtf8(PQgetvalue(res, 0, 1)));
    PQclear(res);
    return change;
}

StoreResult PgStore::verify(TableId table, QString *problems)
{
    problems->clear();
    if (!m_tables[size_t(table)].open)
        return notOpen(table);
    const TableDef &def = tableDef(table);
    StoreResult r;
    PGresult *res = run(QStringLiteral("SELECT c.relname, i.indisvalid FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                                       "WHERE i.indrelid = $1::regclass"),
                        {tableName(def).toUtf8()}, &r);
    if (!res)
        return r;
    QSet<QString> valid;
    // Keys found missing and built when the table was opened are told once, as repaired.
    QStringList lines;
    for (const QString &label : std::exchange(m_tables[size_t(table)].builtKeys, {}))
        lines << QStringLiteral("missing key %1 (built again)").arg(label);
    for (int i = 0; i < PQntuples(res); ++i) {
        const QString name = QString::fromUtf8(PQgetvalue(res, i, 0));
        if (PQgetvalue(res, i, 1)[0] == 't')
            valid << name;
        else
            lines << QStringLiteral("invalid key %1").arg(name);
    }
    PQclear(res);
    for (const KeyDef &k : def.keys) {
        const QString name = indexName(def, k);
        if (!(k.fields.size() == 1 && k.fields[0] == def.rowIdField) && !valid.contains(name) &&
            !lines.contains(QStringLiteral("invalid key %1").arg(name)))
            lines << QStringLiteral("missing key %1").arg(QLatin1String(k.label));
    }
    if (const QString change = hasCzechKey(def) ? collationVersionChange() : QString(); !change.isEmpty())
        lines << change;
    // The keys' pages themselves, where the server has amcheck and the role may use it.
    res = run(QStringLiteral("SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                             "WHERE i.indrelid = $1::regclass AND i.indisvalid AND CASE WHEN "
                             "to_regprocedure('bt_index_check(regclass)') IS NULL THEN false ELSE "
                             "has_function_privilege(to_regprocedure('bt_index_check(regclass)'), 'EXECUTE') END"),
              {tableName(def).toUtf8()}, &r);
    if (res) {
        QStringList checkable;
        for (int i = 0; i < PQntuples(res); ++i)
            checkable << QString::fromUtf8(PQgetvalue(res, i, 0));
        PQclear(res);
        for (const QString &name : checkable) {
            const StoreResult checked = exec(QStringLiteral("SELECT bt_index_check($1::regclass)"),
                                             {QStringLiteral("\"%1\"").arg(name).toUtf8()});
            if (checked.status == StoreStatus::Corrupt)
                lines << QStringLiteral("damaged key %1: %2").arg(name, checked.text);
        }
    }
    *problems = lines.join(QLatin1Char('\n'));
    return {};
}
