#pragma once

#include "record.h"
#include "schema.h"

#include <QString>
#include <QVariant>
#include <vector>

// The record store behind the file and relation managers. One Store instance belongs to one
// window context; the tables it opens are its own. The SQLite implementation keeps every table
// in a file of its own; a server backend would be one more implementation of this interface.

enum class StoreStatus {
    Ok,
    NotFound,      // no such record
    Busy,          // a lock held by another station outlasted the wait
    Duplicate,     // a unique key would be duplicated
    Changed,       // the record was changed or deleted by another station since it was read
    ReadOnly,      // the table is open for reading only
    Full,          // the disk is full
    IoError,       // the device failed
    Corrupt,       // the file or one of its keys is damaged
    NotADatabase,  // the file is not one of our tables
    OutOfRange,    // a value does not fit its field (nothing was written)
    Error,         // anything else
};

// What a read or a write was for: a failure is told with the message of its operation.
enum class Operation { Read, Insert, Change, Delete };

// What a read or a write of the data layer ended in. The file and relation managers give their
// operation; `field` names the field whose value did not fit (status OutOfRange only).
struct StoreResult {
    StoreStatus status = StoreStatus::Ok;
    QString text;  // the store's description of the failure
    Operation operation = Operation::Read;
    int field = -1;
    bool ok() const { return status == StoreStatus::Ok; }
    static StoreResult success() { return {}; }
    // The same result, as the outcome of `op`.
    StoreResult of(Operation op) const
    {
        StoreResult r = *this;
        r.operation = op;
        return r;
    }
};

// Locked: an existing table held by another station for longer than the wait; Unreadable: an
// existing table that could not be read just now (a device error). Both may open at a later
// try. Failed: a missing file could not be created.
enum class OpenState { Opened, Created, ReadOnly, NotADatabase, Locked, Unreadable, Failed };

// A condition on one field; the conditions of a request are all required (AND). `In` holds
// when the field equals one of the values of the QVariantList in `value` (an empty list: no row).
struct Condition {
    enum Op { Eq, Ne, Lt, Le, Gt, Ge, In };
    int field;
    Op op;
    QVariant value;
};

// One page of a table in an order: the order's fields, then the row identity as the last
// tie-break, so every row has one place. `from` positions the page: with fromRowId set it is
// an exact row position; without it, the leading key values (a locator or a range start).
struct PageRequest {
    std::vector<int> order;          // field indexes
    bool optKey = false;             // leave out rows whose order fields are all zero or blank
    std::vector<QVariant> from;      // values for the first from.size() order fields
    bool hasRowId = false;
    qint64 fromRowId = 0;
    bool backwards = false;          // read towards the start of the order
    bool inclusive = true;           // include the row at `from`
    int limit = 100;
    std::vector<Condition> where;

    static PageRequest forKey(const TableDef &def, int key);
    static PageRequest forKey(const KeyDef &key);
};

// The audit of operator changes: one entry per field of a record the program inserted, changed
// or deleted, kept in a table of the program's own that the communication service never sees.
enum class AuditAction { Insert = 1, Change = 2, Delete = 3 };

struct AuditEntry {
    qint64 id = 0;             // given by the store, in the order the entries were written
    QString when;              // local time, "yyyy-MM-dd HH:mm:ss"
    qint64 operatorKod = 0;    // ADR:KOD of the person logged in; 0 for nobody
    QString operatorName;      // the person's ADR:NAZEV; "—" for nobody
    QString window;            // the procedure that wrote the record ("UpdateCARDS")
    QString table;             // the table's label ("CARDS")
    AuditAction action = AuditAction::Change;
    QString key;               // the record's key ("CAR:ID=17")
    QString field;             // the field ("CAR:KOD_RFID"); empty for a record without values
    QString before;
    QString after;
};

// Which entries of the audit to read: all conditions are required. A page goes on from the
// entry `afterId` (exclusive) in the direction asked.
struct AuditQuery {
    QString table;              // a table's label; empty: every table
    bool byOperator = false;
    qint64 operatorKod = 0;     // with byOperator: the person (0: nobody logged in)
    QString from;               // "yyyy-MM-dd HH:mm:ss", inclusive; empty: from the first
    QString to;                 // "yyyy-MM-dd HH:mm:ss", inclusive; empty: to the last
    bool oldestFirst = false;   // newest first unless asked
    qint64 afterId = 0;         // 0: from the start of the order
    int limit = 100;            // 0: every entry
};

// What `halvane check` found of the audit and what it repaired. Only the keys and the
// triggers that keep it insert-only are ever repaired; an entry is never changed.
struct AuditCheck {
    enum State { Sound, NoneYet, Repaired, Damaged, NotADatabase, Unreadable } state = Sound;
    bool keysRebuilt = false;       // Repaired: its keys were made again
    bool triggersRestored = false;  // Repaired: its insert-only triggers were put back
    bool readOnly = false;          // it can only be read (its file's permissions, the role's rights)
    qint64 entries = 0;
    QString detail;                 // what was found, one problem a line
};

class Store
{
public:
    virtual ~Store() = default;

    // Opens the table's file, creating it empty when it is missing. Never writes over a file
    // that is not a table of ours.
    virtual OpenState open(TableId table, QString *errorText) = 0;
    virtual void close(TableId table) = 0;
    virtual bool isOpen(TableId table) const = 0;
    virtual bool isReadOnly(TableId table) const = 0;

    virtual StoreResult readPage(TableId table, const PageRequest &request, std::vector<Record> *out) = 0;
    virtual StoreResult readByRowId(TableId table, qint64 rowId, Record *out) = 0;
    virtual StoreResult count(TableId table, const std::vector<Condition> &where, qint64 *out) = 0;
    virtual StoreResult maxValue(TableId table, int field, qint64 *out) = 0;

    // Writes. Outside a transaction each is atomic on its own.
    virtual StoreResult insert(Record &record) = 0;                          // sets rowId (and CAR:ID)
    // Inserts the record as it was read elsewhere, its row identity included (copying tables).
    virtual StoreResult insertAsRead(const Record &record) = 0;
    virtual StoreResult update(const Record &asRead, const Record &now) = 0; // Changed if the row moved on
    virtual StoreResult remove(const Record &asRead) = 0;
    // Sets `field` to `newValue` in every row where it is `oldValue` (relation rules); `changed`,
    // when given, receives every row it changed, as it is now.
    virtual StoreResult replaceValue(TableId table, int field, const QVariant &oldValue,
                                     const QVariant &newValue, std::vector<Record> *changed) = 0;
    // Inserts the row or, when a row with the same value of the unique `keyField` exists, sets
    // `setField` there: one statement, committed on its own.
    virtual StoreResult upsertField(TableId table, int keyField, const QVariant &keyValue, int setField,
                                    const QVariant &value) = 0;

    // A transaction over the given tables, waiting at most waitMs for their locks.
    virtual StoreResult begin(const std::vector<TableId> &tables, int waitMs) = 0;
    virtual StoreResult commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // A transaction as begin() makes it, which the audit joins: entries appended in it land with
    // its changes or not at all.
    virtual StoreResult beginRecorded(const std::vector<TableId> &tables, int waitMs) = 0;
    // Whether the running transaction takes audit entries.
    virtual bool recording() const = 0;
    // Adds entries to the audit, inside a transaction begun by beginRecorded() only. The audit
    // is only ever added to: nothing changes or deletes an entry.
    virtual StoreResult appendAudit(const std::vector<AuditEntry> &entries) = 0;
    // Adds entries as they were read from another installation's audit, each with its own
    // number, time and operator (copying an installation), inside a transaction begun by
    // beginRecorded() only. The entries recorded afterwards are numbered after them.
    virtual StoreResult appendAuditAsRead(const std::vector<AuditEntry> &entries) = 0;
    // Reads entries of the audit (none when nothing was recorded yet).
    virtual StoreResult readAudit(const AuditQuery &query, std::vector<AuditEntry> *out) = 0;
    // Checks the audit whole and repairs what it can without touching an entry: its keys made
    // again, its insert-only triggers put back. A damaged audit, and a file or table of its
    // name that is not the program's, are told and left as they are.
    virtual AuditCheck checkAudit() = 0;

    virtual StoreResult rebuildKeys(TableId table) = 0;
    // Verifies the file and its keys; fills `problems` with what was found.
    virtual StoreResult verify(TableId table, QString *problems) = 0;
};
