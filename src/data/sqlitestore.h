#pragma once

#include "store.h"

#include <QElapsedTimer>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// The store of the program: each table in a SQLite file of its own in the data directory
// ("databze_karet.sqlite" holds the table CARDS), with a rollback journal and full syncs so that
// a transaction over several files is atomic. Another process with a plain SQLite connection
// can read every table and add log rows while the program runs.
class SqliteStore : public Store
{
public:
    explicit SqliteStore(QString directory);
    ~SqliteStore() override;

    SqliteStore(const SqliteStore &) = delete;
    SqliteStore &operator=(const SqliteStore &) = delete;

    QString directory() const { return m_dir; }
    QString filePath(TableId table) const;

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
    StoreResult update(const Record &asRead, const Record &now) override;
    StoreResult remove(const Record &asRead) override;
    StoreResult replaceValue(TableId table, int field, const QVariant &oldValue, const QVariant &newValue,
                             std::vector<Record> *changed) override;
    StoreResult upsertField(TableId table, int keyField, const QVariant &keyValue, int setField,
                            const QVariant &value) override;

    StoreResult begin(const std::vector<TableId> &tables, int waitMs) override;
    StoreResult commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_txHost != nullptr; }

    StoreResult beginRecorded(const std::vector<TableId> &tables, int waitMs) override;
    bool recording() const override { return m_txHost != nullptr && m_txRecording; }
    StoreResult appendAudit(const std::vector<AuditEntry> &entries) override;
    StoreResult appendAuditAsRead(const std::vector<AuditEntry> &entries) override;
    StoreResult readAudit(const AuditQuery &query, std::vector<AuditEntry> *out) override;
    AuditCheck checkAudit() override;

    // The audit's file beside the tables ("audit.sqlite"), which the communication service
    // never opens, and the SQL that makes its table, keys and the triggers that refuse any
    // change or deletion of an entry.
    static constexpr const char *auditFileName = "audit.sqlite";
    QString auditPath() const;
    static QStringList auditSchemaSql();

    StoreResult rebuildKeys(TableId table) override;
    StoreResult verify(TableId table, QString *problems) override;

    // The wait for a lock held by another station on an ordinary read or write, in ms.
    static constexpr int lockWaitMs = 10000;

    // What the program does while a store waits for a lock another station holds (the shell
    // keeps its windows painted and shows that it waits): called on the store's thread again and
    // again while the wait lasts, with the milliseconds waited so far. A store is not to be used
    // from inside the hook: a call made there is refused (Busy) and a close is left undone, since
    // the waiting call holds the store's connection and its statements.
    using WaitHook = std::function<void(qint64 waitedMs)>;
    static void setWaitHook(WaitHook hook);

    // The SQL that creates the table and its indexes, as SQLite keeps it in the file's schema
    // (also for tools and tests): the table first, then one statement per index.
    static QStringList schemaSql(const TableDef &def);

private:
    struct Table {
        sqlite3 *db = nullptr;
        bool readOnly = false;
    };
    struct Target {
        sqlite3 *db = nullptr;
        QString schema;  // "main" or the alias of an attached file
    };

    StoreResult startTransaction(const std::vector<TableId> &tables, int waitMs, bool recording);
    // Opens the audit's file (made with its table when `create`); false with the reason when
    // it is not there (not made yet) or not the program's audit.
    StoreResult openAudit(bool create);
    StoreResult attach(sqlite3 *host, const QString &path, const QString &alias);
    void endTransaction(sqlite3 *host);
    Target target(TableId table) const;
    sqlite3_stmt *prepare(sqlite3 *db, const QString &sql, StoreResult *result);
    StoreResult failure(sqlite3 *db, int rc) const;
    void readRow(sqlite3_stmt *st, const TableDef &def, Record *out) const;
    void bindValue(sqlite3_stmt *st, int index, const FieldDef &field, const QVariant &value) const;
    QString whereSql(const TableDef &def, const std::vector<Condition> &where, const QString &alias) const;
    void bindWhere(sqlite3_stmt *st, int *index, const TableDef &def, const std::vector<Condition> &where) const;
    StoreResult stepDone(sqlite3 *db, sqlite3_stmt *st);
    StoreResult createSchema(sqlite3 *db, const TableDef &def, bool tableExists);
    void finalizeCached(sqlite3 *db);
    StoreResult checkFile(sqlite3 *db, const TableDef &def, QString *problems) const;
    StoreResult snapshot(sqlite3 *db, const QString &to, quint32 *changeCounter) const;
    // What the check finds in the audit's file, through the connection `db` to it.
    struct AuditFindings;
    void inspectAudit(sqlite3 *db, AuditFindings *out) const;
    StoreResult repairAudit(const AuditFindings &found);
    sqlite3 *openAuditToCheck(bool *readOnly);
    StoreResult insertAudit(const std::vector<AuditEntry> &entries, bool asRead);
    StoreResult buildAfresh(const TableDef &def, sqlite3 *fresh, const QString &from) const;
    static int onBusy(void *store, int tries);
    bool keepWaiting(int tries);
    StoreResult refusedWhileWaiting() const;

    QString m_dir;
    std::array<Table, TableCount> m_tables{};
    std::map<std::pair<sqlite3 *, QString>, sqlite3_stmt *> m_cache;
    sqlite3 *m_txHost = nullptr;
    std::map<TableId, QString> m_txAliases;  // tables in the transaction -> schema name on the host
    bool m_txRecording = false;               // the audit's file is attached as "audit"
    sqlite3 *m_audit = nullptr;               // the audit's own connection, for reading it
    int m_waitMs = lockWaitMs;  // how long the statement running now waits for a lock
    QElapsedTimer m_waited;     // since the wait for the lock began
    bool m_waiting = false;     // the wait hook runs
};
