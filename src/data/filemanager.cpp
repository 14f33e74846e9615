/*
 * Gives each table of a context its current record and the operations on it, carried out over the
 * context's store. Every operation first calls use(), which opens the table at first need and
 * reports why it could not be opened. open() and close() count the callers, so the table closes
 * only when the last one leaves. Writes go through withKeyRepair, which rebuilds a corrupt key
 * once and retries, and through Audit::recordedWrite, which takes its entries from oneRecord.
 * m_record is the record being edited, and m_asRead holds its values as last read or written: the
 * before image of each change and delete.
 */
#include "filemanager.h"

#include "audit.h"
#include "datacontext.h"
#include "errorreporter.h"
#include "fieldlimits.h"

FileManager::FileManager(DataContext &context, TableId table)
    : m_context(context)
    , m_table(table)
    , m_record(table)
    , m_asRead(table)
{
}

Store &FileManager::store()
{
    return m_context.store();
}

void FileManager::open()
{
    ++m_opens;
}

void FileManager::close()
{
    // A close without a matching open is ignored, so the count never goes below zero.
    if (m_opens == 0)
        return;
    if (--m_opens == 0) {
        // The last close also clears m_unusable, so a table that failed to open is tried again
        // after the next open.
        store().close(m_table);
        m_unusable = false;
    }
}

bool FileManager::use()
{
    // An unusable table is not tried again before the last close. A Locked or Unreadable table is
    // tried again at each use.
    if (m_unusable)
        return false;
    // An open table returns at once, with no message.
    if (store().isOpen(m_table))
        return true;
    QString error;
    // Cleared before each attempt, so unavailable() describes only the latest one.
    m_openFailure = StoreResult::success();
    const OpenState state = store().open(m_table, &error);
    MessageArgs args;
    args.file = QString::fromLatin1(def().externalName);
    args.errorText = error;
    switch (state) {
    case OpenState::Opened:
    case OpenState::Created:
        return true;
    case OpenState::ReadOnly:
        // A read-only table still counts as usable: the denial is reported, and reading goes on.
        reportMessage(MessageId::AccessDenied, args);
        return true;
    case OpenState::NotADatabase:
        // Never written over: the user is told and the program goes on without the table.
        reportMessage(MessageId::NotADatabase, args);
        m_unusable = true;
        return false;
    case OpenState::Locked:
        // Held by another station for longer than the wait: told, and opened at a later use.
        m_openFailure = {StoreStatus::Busy, error};
        reportMessage(MessageId::RecordLocked, args);
        return false;
    case OpenState::Unreadable:
        // The device failed reading the file: told, and opened at a later use; the table is
        // neither taken for read-only nor for lost.
        m_openFailure = {StoreStatus::IoError, error};
        reportMessage(MessageId::ReadFailed, args);
        return false;
    case OpenState::Failed:
        reportMessage(MessageId::CreateFailed, args);
        m_unusable = true;
        return false;
    }
    return false;
}

StoreResult FileManager::unavailable(Operation op) const
{
    // Locked and Unreadable keep their own status, Busy or IoError, so callers can tell them
    // apart. An unusable table gives a generic Error instead.
    if (!m_unusable && !m_openFailure.ok())
        return m_openFailure.of(op);
    return {StoreStatus::Error, QStringLiteral("table %1 not available").arg(QLatin1String(def().externalName)), op};
}

bool FileManager::isReadOnly()
{
    return use() && store().isReadOnly(m_table);
}

template<typename F> StoreResult FileManager::withKeyRepair(F &&call)
{
    StoreResult r = call();
    // Only a Corrupt result outside a transaction leads to a rebuild. Inside a transaction the
    // result is returned unchanged.
    if (r.status != StoreStatus::Corrupt || store().inTransaction())
        return r;
    MessageArgs args;
    args.file = QString::fromLatin1(def().externalName);
    reportMessage(MessageId::BadKey, args);
    // When the rebuild fails, its own result is returned, not the result of the first call.
    const StoreResult rebuilt = store().rebuildKeys(m_table);
    if (!rebuilt.ok()) {
        args.errorText = rebuilt.text;
        reportMessage(MessageId::KeyRebuildFailed, args);
        return rebuilt;
    }
    // The call runs a second time. A second Corrupt result is returned without another rebuild.
    return call();
}

namespace {
// A write of one record (`write`, a store call) with the audit's entries of `action` from
// `before` to `after`, taken once the write is done: an insert gives `after` its number.
Audit::Write oneRecord(AuditAction action, const Record &before, const Record &after,
                       const std::function<StoreResult()> &write)
{
    // before and after are captured by reference and read only after the write, so an insert's
    // `after` already carries the number the store gave it. The caller must keep both alive until
    // the write has run.
    return [action, &before, &after, write](std::vector<AuditEntry> *made) {
        const StoreResult w = write();
        if (w.ok())
            *made = Audit::entries(action, before, after);
        return w;
    };
}
} // namespace

StoreResult FileManager::recorded(const Audit::Write &write)
{
    // The write and its audit entries go through one recordedWrite over this table, with
    // writeWaitMs as the wait.
    return Audit::recordedWrite(store(), {m_table}, writeWaitMs, write);
}

bool FileManager::primeRecord()
{
    // The record is reset to its defaults and m_asRead is made equal to it, so a table without an
    // auto-number key starts with nothing changed. An earlier reservation is only forgotten here,
    // not removed.
    m_reserved = false;
    m_record.clear();
    m_record.applyDefaults();
    m_asRead = m_record;
    const int key = def().autoNumberKey();
    if (key < 0)
        return true;
    if (!use())
        return false;
    // The number is kept in the first field of the auto-number key.
    const int field = def().keys[size_t(key)].fields.front();
    // If the highest stored number is 41, a row holding 42 is inserted to reserve it. A Duplicate
    // or Busy result is retried up to three times, and any other failure stops at once. The user
    // is then asked whether to retry; No returns false with nothing reserved.
    for (;;) {
        StoreResult last;
        for (int attempt = 0; attempt < 3; ++attempt) {
            qint64 highest = 0;
            last = withKeyRepair([&] { return store().maxValue(m_table, field, &highest); });
            if (last.ok()) {
                Record r = m_record;
                r.setInteger(field, highest + 1);
                // The reservation is a record in the table like any other: recorded as inserted.
                const Record blank(m_table);
                last = withKeyRepair([&] {
                    return recorded(oneRecord(AuditAction::Insert, blank, r, [&] { return store().insert(r); }));
                });
                if (last.ok()) {
                    m_record = r;
                    m_asRead = r;
                    // From here on, insert() writes over the reserved row instead of adding a new
                    // one.
                    m_reserved = true;
                    return true;
                }
            }
            if (last.status != StoreStatus::Duplicate && last.status != StoreStatus::Busy)
                break;
        }
        MessageArgs args;
        args.file = QString::fromLatin1(def().externalName);
        args.errorText = last.text;
        if (!askYes(MessageId::RetryAutoNumber, args))
            return false;
    }
}

void FileManager::abandonReservation()
{
    if (!m_reserved)
        return;
    // Cleared before the delete, so a failed delete is not tried again by a later call.
    m_reserved = false;
    const Record reserved = m_asRead;
    const Record blank(m_table);
    const StoreResult r =
        recorded(oneRecord(AuditAction::Delete, reserved, blank, [&] { return store().remove(reserved); }));
    // A Changed result means the reserved row is no longer as it was reserved; it is not reported.
    if (!r.ok() && r.status != StoreStatus::Changed) {
        MessageArgs args;
        args.file = QString::fromLatin1(def().externalName);
        args.errorText = r.text;
        reportMessage(MessageId::DeleteFailed, args);
    }
}

StoreResult FileManager::insert()
{
    if (!use())
        return unavailable(Operation::Insert);
    // Without asRead, every field is cut and checked. On a bad field, nothing is written and the
    // field's index is returned.
    const int bad = FieldLimits::fitRecord(m_record);
    if (bad >= 0)
        return {StoreStatus::OutOfRange, QString(), Operation::Insert, bad};
    StoreResult r;
    if (m_reserved) {
        // Written over its reservation: recorded as the insert it completes, with the values
        // the reservation did not have.
        Record now = m_record;
        // The reserved row's id carries over, so the store updates that row.
        now.setRowId(m_asRead.rowId());
        r = withKeyRepair([&] {
            return recorded(oneRecord(AuditAction::Insert, m_asRead, now, [&] { return store().update(m_asRead, now); }));
        });
        if (r.ok()) {
            m_record = now;
            m_reserved = false;
        }
    } else {
        Record now = m_record;
        const Record blank(m_table);
        r = withKeyRepair([&] {
            return recorded(oneRecord(AuditAction::Insert, blank, now, [&] { return store().insert(now); }));
        });
        if (r.ok())
            m_record = now;
    }
    // markAsRead makes the written values the new m_asRead, so the next update compares against
    // them.
    if (r.ok())
        markAsRead();
    return r.of(Operation::Insert);
}

StoreResult FileManager::update()
{
    if (!use())
        return unavailable(Operation::Change);
    // Given m_asRead, a field that is unchanged is neither cut nor checked.
    const int bad = FieldLimits::fitRecord(m_record, &m_asRead);
    if (bad >= 0)
        return {StoreStatus::OutOfRange, QString(), Operation::Change, bad};
    Record now = m_record;
    now.setRowId(m_asRead.rowId());
    const StoreResult r = withKeyRepair([&] {
        return recorded(oneRecord(AuditAction::Change, m_asRead, now, [&] { return store().update(m_asRead, now); }));
    });
    if (r.ok()) {
        m_record = now;
        // When the table keeps its row id in a field, the record's row id is taken from that field
        // after the write.
        if (def().rowIdField >= 0)
            m_record.setRowId(m_record.integer(def().rowIdField));
        markAsRead();
    }
    return r.of(Operation::Change);
}

StoreResult FileManager::remove()
{
    if (!use())
        return unavailable(Operation::Delete);
    // Deletes the record as read, not the edited m_record. Both m_record and m_asRead are left as
    // they were.
    const Record blank(m_table);
    const StoreResult r = withKeyRepair([&] {
        return recorded(oneRecord(AuditAction::Delete, m_asRead, blank, [&] { return store().remove(m_asRead); }));
    });
    return r.of(Operation::Delete);
}

bool FileManager::fetch(int key, const std::vector<QVariant> &values)
{
    if (!use())
        return false;
    PageRequest req = PageRequest::forKey(def(), key);
    // Values match the key fields in order. With fewer values, the match is on a prefix and the
    // first record in key order is taken; extra values are ignored.
    for (size_t i = 0; i < values.size() && i < req.order.size(); ++i)
        req.where.push_back({req.order[i], Condition::Eq, values[i]});
    req.limit = 1;
    std::vector<Record> rows;
    const StoreResult r = withKeyRepair([&] { return store().readPage(m_table, req, &rows); });
    // A failed read and a missing record both give false, and m_record is left as it was.
    if (!r.ok() || rows.empty())
        return false;
    m_record = rows.front();
    markAsRead();
    return true;
}

bool FileManager::fetchRow(qint64 rowId)
{
    Record rec(m_table);
    if (!readRow(rowId, &rec).ok())
        return false;
    m_record = rec;
    markAsRead();
    return true;
}

StoreResult FileManager::readRow(qint64 rowId, Record *out)
{
    if (!use())
        return unavailable();
    return withKeyRepair([&] { return store().readByRowId(m_table, rowId, out); });
}

StoreResult FileManager::readPage(const PageRequest &request, std::vector<Record> *out)
{
    if (!use()) {
        // Cleared here, so a table that cannot be used returns no rows.
        out->clear();
        return unavailable();
    }
    return withKeyRepair([&] { return store().readPage(m_table, request, out); });
}

StoreResult FileManager::count(const std::vector<Condition> &where, qint64 *out)
{
    *out = 0;
    if (!use())
        return unavailable();
    return withKeyRepair([&] { return store().count(m_table, where, out); });
}

// Statuses the user can understand and act on count as known. Any other status, such as Error,
// Corrupt or IoError, counts as an unknown failure.
bool isUnknownFailure(const StoreResult &result)
{
    switch (result.status) {
    case StoreStatus::Ok:
    case StoreStatus::OutOfRange:
    case StoreStatus::Duplicate:
    case StoreStatus::Changed:
    case StoreStatus::Busy:
    case StoreStatus::NotFound:
        return false;
    default:
        return true;
    }
}

MessageId messageFor(const StoreResult &result, bool fromForm)
{
    const Operation op = result.operation;
    switch (result.status) {
    case StoreStatus::OutOfRange:
        return MessageId::ValueOutOfRange;
    case StoreStatus::Duplicate:
        return MessageId::DuplicateKey;
    case StoreStatus::Changed:
    case StoreStatus::NotFound:
        // Changed and NotFound give the same message, and fromForm chooses the form's wording.
        return fromForm ? MessageId::ChangedByOtherForm : MessageId::ChangedByOther;
    case StoreStatus::Busy:
        // Busy during a read is reported as a locked record; during a write, as a failed
        // transaction.
        return op == Operation::Read ? MessageId::RecordLocked : MessageId::TransactionFailed;
    default:
        break;
    }
    // Every other status is reported according to the operation that failed.
    switch (op) {
    case Operation::Insert:
        return MessageId::InsertFailed;
    case Operation::Change:
        return MessageId::UpdateFailed;
    case Operation::Delete:
        return MessageId::DeleteFailed;
    case Operation::Read:
        return MessageId::ReadFailed;
    }
    return MessageId::UpdateFailed;
}

void reportFailure(const StoreResult &result, const TableDef &def, bool fromForm)
{
    MessageArgs args;
    args.file = QString::fromLatin1(def.externalName);
    args.errorText = result.text;
    // A field is named only when the result carries one, as an OutOfRange result from fitRecord
    // does.
    if (result.field >= 0)
        args.field = def.qualifiedName(result.field);
    reportMessage(messageFor(result, fromForm), args);
}
