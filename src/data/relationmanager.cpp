/*
 * Carries out changes and deletions of one table's current record together with the relation rules
 * from allRelations. open() and close() bring the related tables along with the table. update()
 * and remove() first make sure every file involved can be used, then hand a single write over all
 * those tables to Audit::recordedWrite; inside it the record's own write and each rule's change of
 * child rows append their audit entries to `made`. replaceRecorded is the step that cascades and
 * clears share.
 */
#include "relationmanager.h"

#include "audit.h"
#include "datacontext.h"
#include "fieldlimits.h"

namespace {
// One text both builds the restrict refusal in remove() and lets isRestrictRefusal recognise it,
// so the two cannot drift apart.
const QString restrictText = QStringLiteral("restricted by a related record");
}

bool isRestrictRefusal(const StoreResult &result)
{
    return result.status == StoreStatus::Error && result.text == restrictText;
}

RelationManager::RelationManager(DataContext &context, TableId table)
    : m_context(context)
    , m_table(table)
{
}

FileManager &RelationManager::file() const
{
    return m_context.file(m_table);
}

std::vector<RelationDef> RelationManager::childRelations() const
{
    std::vector<RelationDef> out;
    for (const RelationDef &r : allRelations())
        if (r.parent == m_table)
            out.push_back(r);
    return out;
}

void RelationManager::open()
{
    file().open();
    for (const RelationDef &r : allRelations()) {
        if (r.parent == m_table)
            m_context.file(r.child).open();
        else if (r.child == m_table)
            m_context.file(r.parent).open();
    }
}

// The related tables close before the table itself, the reverse of open().
void RelationManager::close()
{
    for (const RelationDef &r : allRelations()) {
        if (r.parent == m_table)
            m_context.file(r.child).close();
        else if (r.child == m_table)
            m_context.file(r.parent).close();
    }
    file().close();
}

StoreResult RelationManager::update()
{
    FileManager &fm = file();
    if (!fm.use())
        return fm.unavailable(Operation::Change);
    const int bad = FieldLimits::fitRecord(fm.record(), &fm.asRead());
    // A non-negative result is the index of a field whose value does not fit; it is reported with
    // OutOfRange and nothing is written.
    if (bad >= 0)
        return {StoreStatus::OutOfRange, QString(), Operation::Change, bad};

    // Only relations whose linking field changed cascade: taking a KAT_DAT record from KOD 5 to 7
    // moves every CARDS row with KATEGORIE 5 to 7, while a change of CENA alone cascades nothing.
    std::vector<RelationDef> cascades;
    for (const RelationDef &r : childRelations())
        if (fm.record().value(r.parentField) != fm.asRead().value(r.parentField))
            cascades.push_back(r);

    // A change is a transaction, also without a cascade: it waits at most the transaction's
    // time for another station's lock, not the longer wait of a single write.
    std::vector<TableId> tables{m_table};
    for (const RelationDef &r : cascades) {
        // Every cascading child must be usable before the transaction starts, so an unusable child
        // refuses the change with nothing written.
        if (!m_context.file(r.child).use())
            return m_context.file(r.child).unavailable(Operation::Change);
        tables.push_back(r.child);
    }
    Record now = fm.record();
    // The row id comes from the record as read, so the write targets the row that was read.
    now.setRowId(fm.asRead().rowId());
    const StoreResult r =
        Audit::recordedWrite(m_context.store(), tables, transactionWaitMs, [&](std::vector<AuditEntry> *made) {
            Store &store = m_context.store();
            StoreResult w = store.update(fm.asRead(), now);
            if (w.ok())
                *made = Audit::entries(AuditAction::Change, fm.asRead(), now);
            for (size_t i = 0; w.ok() && i < cascades.size(); ++i)
                w = replaceRecorded(cascades[i].child, cascades[i].childField,
                                    fm.asRead().value(cascades[i].parentField), now.value(cascades[i].parentField), made);
            return w;
        });
    if (!r.ok())
        return r.of(Operation::Change);  // the buffer keeps the user's values; the tables are as before
    // After success the buffer becomes the written record and markAsRead makes it the new as-read
    // copy, so a later update() compares against these values and cascades only what changes next.
    fm.record() = now;
    // For a table whose row id is a field (CARDS, LOG_POKOJE), the id is taken from that field of
    // the written record.
    if (fm.def().rowIdField >= 0)
        fm.record().setRowId(now.integer(fm.def().rowIdField));
    fm.markAsRead();
    return {};
}

StoreResult RelationManager::remove()
{
    FileManager &fm = file();
    if (!fm.use())
        return fm.unavailable(Operation::Delete);
    const std::vector<RelationDef> relations = childRelations();
    std::vector<TableId> tables{m_table};
    for (const RelationDef &rel : relations) {
        if (!m_context.file(rel.child).use())
            return m_context.file(rel.child).unavailable(Operation::Delete);
        tables.push_back(rel.child);
    }
    const Record &old = fm.asRead();
    const StoreResult r =
        Audit::recordedWrite(m_context.store(), tables, transactionWaitMs, [&](std::vector<AuditEntry> *made) {
            Store &store = m_context.store();
            StoreResult w;
            // Relations are handled in order. With ADR_DAT KOD 12 still held in DRZITEL by two
            // CARDS rows, the count is 2 and the deletion stops before the row is removed. A Clear
            // relation instead sets the children's field to 0: deleting GCU_POK ID_GCU 3 sets
            // CTECKA to 0 in LOG_POKOJE rows that had 3.
            for (const RelationDef &rel : relations) {
                const QVariant value = old.value(rel.parentField);
                if (rel.onDelete == DeleteRule::Restrict) {
                    qint64 n = 0;
                    w = store.count(rel.child, {{rel.childField, Condition::Eq, value}}, &n);
                    if (w.ok() && n > 0)
                        return StoreResult{StoreStatus::Error, restrictText};
                } else {
                    w = replaceRecorded(rel.child, rel.childField, value, QVariant(qlonglong(0)), made);
                }
                if (!w.ok())
                    return w;
            }
            w = store.remove(old);
            if (w.ok()) {
                // A deletion is recorded as the old record against an empty record of the same
                // table.
                const std::vector<AuditEntry> deleted = Audit::entries(AuditAction::Delete, old, Record(m_table));
                made->insert(made->end(), deleted.begin(), deleted.end());
            }
            return w;
        });
    return r.of(Operation::Delete);
}

StoreResult RelationManager::replaceRecorded(TableId child, int field, const QVariant &oldValue,
                                             const QVariant &newValue, std::vector<AuditEntry> *made)
{
    std::vector<Record> changed;
    const StoreResult r = m_context.store().replaceValue(child, field, oldValue, newValue, &changed);
    if (!r.ok())
        return r;
    // Every row the rule changed is recorded, with the one field it changed.
    for (const Record &now : changed) {
        // The before image is rebuilt from the returned row by putting oldValue back into the one
        // field, so each entry differs in that field only.
        Record before = now;
        before.setValue(field, oldValue);
        const std::vector<AuditEntry> e = Audit::entries(AuditAction::Change, before, now);
        made->insert(made->end(), e.begin(), e.end());
    }
    return r;
}
