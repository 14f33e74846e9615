#pragma once

#include "store.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <vector>

struct pg_conn;
struct pg_result;

// The store of a building with several stations: the nine tables on a PostgreSQL server, under
// the same names and columns as in the files, which the stations and the communication service
// use at once. One connection per store (per window context) while the store lives; a store
// that goes leaves its connection, idle, to the next store of the same server (see
// closeIdleConnections()).
//
// Every table has a record identity: its ID column where the table's ID is the row identity
// (CARDS, LOG_POKOJE), a column "rowid" elsewhere; every key ends with it, so a page is read
// in one statement from a position. The name keys order in Czech through an ICU collation
// (case-insensitive, accents breaking ties), the keys of CARDS and LOG_POKOJE fold ASCII
// letters only, as the files' keys do. A number the program reserves as the highest plus one
// advances the identity, so the next row the service inserts does not take it again.
//
// A statement waits at most 10 seconds for another station's lock; a transaction locks its
// tables (never LOG_POKOJE, into which the service writes all the time) in a fixed order and
// waits at most the time it is given for them. A connection that stays idle inside a
// transaction, or whose station lost power, is ended by the server, which releases its locks.
class PgStore : public Store
{
public:
    // `server`: a PostgreSQL connection URI (postgresql://user@host:port/db) or a libpq
    // key=value string. Nothing is connected before the first open().
    explicit PgStore(QString server);
    ~PgStore() override;

    PgStore(const PgStore &) = delete;
    PgStore &operator=(const PgStore &) = delete;

    QString server() const { return m_server; }

    OpenState open(TableId table, QString *errorText) override;
    void close(TableId table) override;
    bool isOpen(TableId table) const override;
    bool isReadOnly(TableId table) const override;

    StoreResult readPage(TableId table, const PageRequest &request, std::vector<Record> *out) override;
    StoreResult readByRowId(TableId table, qint64 rowId, Record *out) override;
    StoreResult count(TableId table, const std::vector<Condition> &where, qint64 *out) override;
    StoreResult maxValue(TableId table, int field, qint64 *out) override;

    StoreResult insert(Record &record) override;
    StoreResult insertAsRead(const Record &record) override;
    // Rows of one table as read elsewhere, many in one statement (copying tables: a round trip
    // for each of 1,000,000 log rows would take a quarter of an hour).
    StoreResult insertAllAsRead(const std::vector<Record> &records);
    StoreResult update(const Record &asRead, const Record &now) override;
    StoreResult remove(const Record &asRead) override;
    StoreResult replaceValue(TableId table, int field, const QVariant &oldValue, const QVariant &newValue,
                             std::vector<Record> *changed) override;
    StoreResult upsertField(TableId table, int keyField, const QVariant &keyValue, int setField,
                            const QVariant &value) override;

    StoreResult begin(const std::vector<TableId> &tables, int waitMs) override;
    StoreResult commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }

    // The audit is the server's table "AUDIT" beside the nine, in the same transaction as the
    // changes it records; the communication service never uses it.
    StoreResult beginRecorded(const std::vector<TableId> &tables, int waitMs) override;
    bool recording() const override { return m_inTransaction && m_recording; }
    StoreResult appendAudit(const std::vector<AuditEntry> &entries) override;
    // Many entries in one statement, and the audit's identity moved on past the highest.
    StoreResult appendAuditAsRead(const std::vector<AuditEntry> &entries) override;
    StoreResult readAudit(const AuditQuery &query, std::vector<AuditEntry> *out) override;
    AuditCheck checkAudit() override;
    // The statements that make the audit's table, its keys, and the trigger that refuses any
    // change, deletion or emptying of it.
    static QStringList auditSchemaSql();

    StoreResult rebuildKeys(TableId table) override;
    StoreResult verify(TableId table, QString *problems) override;

    // The wait for another station's lock on an ordinary read or write, in ms.
    static constexpr int lockWaitMs = 10000;
    // How long the server lets a connection stay idle inside a transaction before ending it.
    static constexpr int idleInTransactionMs = 60000;

    // As SqliteStore::setWaitHook: called again and again while a statement waits on the server,
    // with the milliseconds waited so far; a store called from inside it refuses (Busy).
    using WaitHook = std::function<void(qint64 waitedMs)>;
    static void setWaitHook(WaitHook hook);

    // How many requests every store of the program sent to a server and waited for so far: the
    // statements, their preparation, and each new connection (counted once, with its own
    // handshake; its settings too where they take a statement of their own). A connection
    // another store left costs none.
    static qint64 roundTrips();

    // Closes the connections that stores of `server` (all servers when empty) left idle for the
    // next store; they are closed anyway after a minute unused, and when the program ends. For
    // what needs the server without the program's connections (dropping a database, waiting
    // until a server has no other client).
    static void closeIdleConnections(const QString &server = QString());
    // Another time to keep idle connections unused (tests); a minute by default.
    static void setIdleConnectionLifetime(int ms);

    // Asks the user for the server's password when the server wants one that neither the
    // server's description nor libpq's password or service file gives; empty: given up. What
    // was typed serves the program's other connections to the server, and is kept in memory only.
    using PasswordPrompt = std::function<QString(const QString &server)>;
    static void setPasswordPrompt(PasswordPrompt prompt);
    // Whether a server's description holds a password (a station's halvane.INI must not).
    static bool namesPassword(const QString &server);

    // Which of the program's tables the server holds (by their names), connecting if need be.
    StoreResult tablesPresent(std::vector<TableId> *present);
    // Takes the program's tables off the server again, with their keys and rows: for what the
    // program made itself and gave up unfinished (a demo that failed).
    StoreResult removeTables();
    // Whether the server holds the audit's table; NotADatabase when a table of its name is
    // another program's.
    StoreResult auditPresent(bool *present);
    // Takes the audit's table (and the function of its triggers) off the server again: for an
    // audit the program made itself and gave up unfinished (a copy that failed).
    StoreResult removeAudit();

    // The name of the collation of the name keys, and the column holding a table's identity.
    static constexpr const char *czechCollation = "halvane_czech";
    static QString identityColumn(const TableDef &def);
    // The statements that make a table with its keys (also for tools and tests), in the order
    // they run; the schema's objects are not qualified (the connection's search path decides).
    static QStringList schemaSql(const TableDef &def);

private:
    using Params = std::vector<QByteArray>;  // the values as text
    struct Table {
        bool open = false;
        bool readOnly = false;
        QStringList builtKeys;  // the labels of missing keys the open built
    };

    // Connects unless connected: with a connection another store left when there is one.
    bool connect(QString *errorText);
    bool connectNew(QString *errorText);
    // After a statement failed: true when it failed because the connection another store left
    // was gone (the server restarted or the network failed while it was idle) and a new
    // connection now stands in its place, so that the statement can run again.
    bool replacedLostConnection();
    pg_result *runPrepared(const QString &sql, const Params &params, StoreResult *result);
    pg_result *runUnprepared(const QString &sql, const Params &params, StoreResult *result);
    static PasswordPrompt &passwordPrompt();
    // Whether the connection can take a statement now (connecting again after it was lost).
    bool ready(StoreResult *result);
    // Runs a statement of the program's reads and writes (prepared once per connection) and
    // returns its result, or nullptr with the failure in *result; the caller clears the result.
    pg_result *run(const QString &sql, const Params &params, StoreResult *result);
    // Runs a statement of its own (transaction control, the schema, the catalog) without
    // preparing it: one round trip where a statement prepared first takes two. runOnce()
    // returns its result as run() does.
    pg_result *runOnce(const QString &sql, const Params &params, StoreResult *result);
    StoreResult exec(const QString &sql, const Params &params = {});
    pg_result *finish(bool sent, StoreResult *result);
    pg_result *awaitResult();
    StoreResult failure(pg_result *res) const;
    StoreResult notOpen(TableId table) const;
    StoreResult writable(TableId table) const;
    // What the server's catalog holds of a table of the program's name.
    struct Catalog {
        bool exists = false;
        QSet<QString> columns;  // "name type"
        QSet<QString> keys;     // the names of its indexes
        bool mayRead = false;
        bool mayWrite = false;  // insert, update and delete
    };
    StoreResult readCatalog(const TableDef &def, Catalog *out);
    // `known`, `keys`: what the catalog was read to hold (read again when not given).
    OpenState openExisting(TableId table, QString *errorText, const Catalog *known = nullptr);
    StoreResult createTable(const TableDef &def);
    StoreResult buildMissingKeys(const TableDef &def, const QSet<QString> *keys = nullptr);
    StoreResult refusedWhileWaiting() const;
    // Finds the audit's table (made, with `create`, when the server has none yet); NotFound
    // when it is not there, NotADatabase when a table of its name is another program's.
    StoreResult prepareAudit(bool create);
    // What the check finds of the audit's table on the server (checkAudit()).
    struct AuditFindings;
    void inspectAudit(AuditFindings *out);
    StoreResult repairAudit(const AuditFindings &found);
    // What tells that the name keys were built in another Czech order than the server's ICU
    // gives now (an upgrade of ICU); empty when they were not.
    QString collationVersionChange();

    // Inserts the record: with the identity the server gives it, or as read (its own kept).
    pg_result *insertRow(const Record &record, bool asRead, StoreResult *result);
    // The columns an insert names and the row's values for them.
    void insertValues(const Record &record, bool asRead, QStringList *cols, Params *params) const;
    QByteArray param(const FieldDef &field, const QVariant &value) const;
    void readRow(pg_result *res, int row, const TableDef &def, Record *out) const;
    QString whereSql(const TableDef &def, const std::vector<Condition> &where, Params *params) const;

    QString m_server;
    pg_conn *m_conn = nullptr;
    std::array<Table, TableCount> m_tables{};
    std::map<QString, QByteArray> m_prepared;  // statement -> its name on this connection
    qint64 m_statements = 0;
    bool m_kept = false;  // the connection was another store's and has not answered here yet
    bool m_inTransaction = false;
    bool m_recording = false;   // the running transaction takes audit entries
    bool m_auditReady = false;  // the audit's table is there and is the program's
    bool m_waiting = false;
};
