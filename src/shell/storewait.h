#pragma once

#include <QObject>
#include <QTimer>

// What the program shows while a table waits for a lock another station holds (up to the file
// rules' 2 seconds to begin a transaction, 10 seconds for a read or a write): the windows keep
// painting, the mouse pointer is the wait cursor, and nothing the user does reaches any window
// meanwhile (keys, clicks, the close boxes: they are dropped, not kept for later).
//
// While the store waits, only the window system's own events (painting, exposure, resizing)
// and events already posted are handled: no timer fires (the report window's record
// processor, for one), so nothing that runs on a timer uses a store in the middle of its wait;
// a store that is used all the same from what runs refuses the call (SqliteStore).
//
// Made once by the program (and by tests) on the thread of the windows; installs itself as the
// store's wait hook and removes itself when destroyed.
class StoreWait : public QObject
{
    Q_OBJECT

public:
    explicit StoreWait(QObject *parent = nullptr);
    ~StoreWait() override;

    // Whether a wait is being shown now (from its first moment until the program's event loop
    // runs again after it).
    bool isShowing() const { return m_showing; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void waiting();
    void ended();

    QTimer m_end;
    bool m_showing = false;
    bool m_handling = false;
};
