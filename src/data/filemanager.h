#pragma once

#include "audit.h"
#include "record.h"
#include "messages.h"
#include "store.h"

#include <vector>

class DataContext;

// The file manager of one table in one window context: its record buffer, its counted opens,
// priming with automatic numbering, and the single-table reads and writes. Every write is one
// transaction with its entries in the audit of operator changes (Audit), or joins the
// transaction its caller runs. The messages of the
// table's file rules (read-only, damaged keys, creation) are reported here; a write's failure is
// returned, and reportFailure() turns it into the message its caller's situation asks for.
class FileManager
{
public:
    FileManager(DataContext &context, TableId table);

    const TableDef &def() const { return tableDef(m_table); }
    TableId table() const { return m_table; }
    DataContext &context() const { return m_context; }

    // Counted opens: the physical file opens at the first use and closes with the last close.
    void open();
    void close();
    int openCount() const { return m_opens; }
    // Opens the file physically if it is not yet; false when the table cannot be used.
    bool use();
    bool isReadOnly();
    // What an operation returns when use() failed: the reason of a failed open that a later
    // use may get past (locked, unreadable), or "table ... not available".
    StoreResult unavailable(Operation op = Operation::Read) const;

    Record &record() { return m_record; }
    const Record &asRead() const { return m_asRead; }
    // Makes the buffer the record as read (after a read, or after the record was written).
    void markAsRead() { m_asRead = m_record; }
    bool changedSinceRead() const { return !m_record.sameValues(m_asRead); }

    // Clears the buffer, applies the defaults and reserves the next automatic number by
    // inserting the record at once (asking whether to try again after three failures).
    // False when the user gave the insert up or the table cannot be written.
    bool primeRecord();
    bool hasReservation() const { return m_reserved; }
    // Deletes the record reserved for an insert that was given up.
    void abandonReservation();

    StoreResult insert();   // the buffer as a new record (over its reservation, if it has one)
    StoreResult update();   // the buffer over the record as read, this table alone
    StoreResult remove();   // the record as read, this table alone

    // Reads the first record whose leading key fields equal `values`, into the buffer.
    bool fetch(int key, const std::vector<QVariant> &values);
    // Reads the record of the row identity into the buffer.
    bool fetchRow(qint64 rowId);
    // Reads the record of the row identity into `out`, leaving the buffer as it is (NotFound
    // when there is none).
    StoreResult readRow(qint64 rowId, Record *out);
    StoreResult readPage(const PageRequest &request, std::vector<Record> *out);
    StoreResult count(const std::vector<Condition> &where, qint64 *out);

    // How long a single write waits for another station's lock, in ms.
    static constexpr int writeWaitMs = 10000;

private:
    friend class RelationManager;
    Store &store();
    // Runs a store call; a damaged key is reported, rebuilt, and the call made once more.
    template<typename F> StoreResult withKeyRepair(F &&call);
    // Runs a write of this table with the entries it gives, as one recorded transaction.
    StoreResult recorded(const Audit::Write &write);

    DataContext &m_context;
    TableId m_table;
    int m_opens = 0;
    bool m_unusable = false;
    bool m_reserved = false;
    StoreResult m_openFailure;  // the last open, when it failed for a reason that may pass
    Record m_record;
    Record m_asRead;
};

// Reports a failed operation with the message of the table: from a form, a record changed by
// another station gets the text that mentions Ctrl+H.
void reportFailure(const StoreResult &result, const TableDef &def, bool fromForm);
// The message a failure maps to (for callers that decide what follows it).
MessageId messageFor(const StoreResult &result, bool fromForm);
bool isUnknownFailure(const StoreResult &result);
