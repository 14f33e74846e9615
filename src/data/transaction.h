#pragma once

#include "store.h"

#include <vector>

// A transaction of a store that is rolled back unless it was committed: whatever way its scope
// is left (an early return, a failed step), it leaves no transaction open behind it.
//
//   Transaction tx(store);
//   StoreResult r = tx.begin(tables, waitMs);
//   ... writes, returning on the first failure ...
//   if (r.ok())
//       r = tx.commit();
class Transaction
{
public:
    explicit Transaction(Store &store)
        : m_store(store)
    {
    }
    ~Transaction() { rollback(); }

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Begins a transaction over the tables (waiting at most waitMs for their locks); a recorded
    // one takes the entries of the audit of operator changes as well.
    StoreResult begin(const std::vector<TableId> &tables, int waitMs) { return started(m_store.begin(tables, waitMs)); }
    StoreResult beginRecorded(const std::vector<TableId> &tables, int waitMs)
    {
        return started(m_store.beginRecorded(tables, waitMs));
    }
    // Commits what was written; a commit that fails leaves nothing of it in the tables.
    StoreResult commit()
    {
        if (!m_open)
            return {StoreStatus::Error, QStringLiteral("no transaction")};
        m_open = false;
        return m_store.commit();
    }
    // Gives up what was written (nothing when no transaction of this object is open).
    void rollback()
    {
        if (m_open)
            m_store.rollback();
        m_open = false;
    }
    bool isOpen() const { return m_open; }

private:
    StoreResult started(const StoreResult &r)
    {
        if (r.ok())
            m_open = true;
        return r;
    }

    Store &m_store;
    bool m_open = false;
};
