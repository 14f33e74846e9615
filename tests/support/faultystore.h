#pragma once

#include "store.h"

#include <algorithm>
#include <memory>

// A store that passes every call to a real one (over the table files or on the server) until a
// chosen write call or page read, which fails as a full disk or a device error would. Counts the
// write calls and the page reads so a test can fail each in turn, and notes what the page reads
// asked for when told to.
class FaultyStore : public Store
{
public:
    explicit FaultyStore(std::unique_ptr<Store> inner)
        : m_inner(std::move(inner))
    {
    }

    int writes = 0;         // write calls seen so far
    int failAt = -1;        // the write call (0-based) that fails; -1 never
    int pageReads = 0;         // page reads seen so far
    int failPageReadAt = -1;   // the page read (0-based) that fails; -1 never
    bool failPageReads = false;  // every page read fails
    StoreStatus failWith = StoreStatus::IoError;

    struct PageRead {
        TableId table;
        PageRequest request;
    };
    bool notePageReads = false;
    std::vector<PageRead> pageReadsNoted;  // while notePageReads, each page read asked for
    int pageReadsOf(TableId table) const
    {
        return int(std::count_if(pageReadsNoted.begin(), pageReadsNoted.end(),
                                 [table](const PageRead &r) { return r.table == table; }));
    }

    OpenState open(TableId t, QString *e) override { return m_inner->open(t, e); }
    void close(TableId t) override { m_inner->close(t); }
    bool isOpen(TableId t) const override { return m_inner->isOpen(t); }
    bool isReadOnly(TableId t) const override { return m_inner->isReadOnly(t); }

    StoreResult readPage(TableId t, const PageRequest &q, std::vector<Record> *out) override
    {
        if (notePageReads)
            pageReadsNoted.push_back({t, q});
        if (pageReads++ == failPageReadAt || failPageReads) {
            out->clear();
            return injected();
        }
        return m_inner->readPage(t, q, out);
    }
    StoreResult readByRowId(TableId t, qint64 id, Record *out) override { return m_inner->readByRowId(t, id, out); }
    StoreResult count(TableId t, const std::vector<Condition> &w, qint64 *out) override
    {
        return m_inner->count(t, w, out);
    }
    StoreResult maxValue(TableId t, int f, qint64 *out) override { return m_inner->maxValue(t, f, out); }

    StoreResult insert(Record &r) override { return fault() ? injected() : m_inner->insert(r); }
    StoreResult insertAsRead(const Record &r) override { return m_inner->insertAsRead(r); }
    StoreResult update(const Record &a, const Record &b) override { return fault() ? injected() : m_inner->update(a, b); }
    StoreResult remove(const Record &a) override { return fault() ? injected() : m_inner->remove(a); }
    StoreResult replaceValue(TableId t, int f, const QVariant &o, const QVariant &n, std::vector<Record> *c) override
    {
        return fault() ? injected() : m_inner->replaceValue(t, f, o, n, c);
    }
    StoreResult upsertField(TableId t, int k, const QVariant &kv, int f, const QVariant &v) override
    {
        return m_inner->upsertField(t, k, kv, f, v);
    }

    StoreResult begin(const std::vector<TableId> &t, int waitMs) override { return m_inner->begin(t, waitMs); }
    StoreResult commit() override
    {
        if (fault()) {
            m_inner->rollback();
            return injected();
        }
        return m_inner->commit();
    }
    void rollback() override { m_inner->rollback(); }
    bool inTransaction() const override { return m_inner->inTransaction(); }
    StoreResult beginRecorded(const std::vector<TableId> &t, int waitMs) override
    {
        return m_inner->beginRecorded(t, waitMs);
    }
    bool recording() const override { return m_inner->recording(); }
    StoreResult appendAudit(const std::vector<AuditEntry> &e) override
    {
        return fault() ? injected() : m_inner->appendAudit(e);
    }
    StoreResult appendAuditAsRead(const std::vector<AuditEntry> &e) override
    {
        return fault() ? injected() : m_inner->appendAuditAsRead(e);
    }
    StoreResult readAudit(const AuditQuery &q, std::vector<AuditEntry> *out) override
    {
        return m_inner->readAudit(q, out);
    }
    AuditCheck checkAudit() override { return m_inner->checkAudit(); }

    StoreResult rebuildKeys(TableId t) override { return m_inner->rebuildKeys(t); }
    StoreResult verify(TableId t, QString *problems) override { return m_inner->verify(t, problems); }

private:
    bool fault() { return writes++ == failAt; }
    StoreResult injected() const { return {failWith, QStringLiteral("disk I/O error (injected)")}; }

    std::unique_ptr<Store> m_inner;
};
