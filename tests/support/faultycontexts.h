#pragma once

class FaultyStore;

// Makes every context made while it lives use a FaultyStore around the store it would have had
// (the table files, or the server in a run on the server), so that a test can fail a chosen
// write of the context it makes next; the stores are plain ones again when it goes.
class FaultyContexts
{
public:
    FaultyContexts();
    ~FaultyContexts();

    FaultyContexts(const FaultyContexts &) = delete;
    FaultyContexts &operator=(const FaultyContexts &) = delete;

    // The store of the context made last (owned by that context); null before the first.
    FaultyStore *last() const { return m_last; }

private:
    FaultyStore *m_last = nullptr;
};
