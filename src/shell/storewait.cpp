#include "storewait.h"

#include "pgstore.h"
#include "sqlitestore.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>

namespace {

// What a user does to a window, and what a window manager asks of it for the user (closing).
bool isUserAction(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

StoreWait::StoreWait(QObject *parent)
    : QObject(parent)
{
    // Fires when the program's event loop runs again after the wait: timers do not run while
    // the store waits.
    m_end.setSingleShot(true);
    m_end.setInterval(0);
    connect(&m_end, &QTimer::timeout, this, &StoreWait::ended);
    SqliteStore::setWaitHook([this](qint64) { waiting(); });
    PgStore::setWaitHook([this](qint64) { waiting(); });
}

StoreWait::~StoreWait()
{
    SqliteStore::setWaitHook({});
    PgStore::setWaitHook({});
    ended();
}

void StoreWait::waiting()
{
    // A store of another thread waits without the windows.
    if (QThread::currentThread() != thread())
        return;
    if (!m_showing) {
        m_showing = true;
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    m_end.start();
    // A wait begun by what this one let run (another window's store) only waits.
    if (m_handling)
        return;
    m_handling = true;
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers);
    QCoreApplication::instance()->removeEventFilter(this);
    m_handling = false;
}

void StoreWait::ended()
{
    m_end.stop();
    if (!m_showing)
        return;
    m_showing = false;
    QGuiApplication::restoreOverrideCursor();
}

bool StoreWait::eventFilter(QObject *watched, QEvent *event)
{
    // Timers do not fire during the wait where the event dispatcher honours that; where it
    // does not, a timer's event is dropped here and the timer fires at its next interval.
    if (m_handling && (isUserAction(event->type()) || event->type() == QEvent::Timer)) {
        event->ignore();  // a close event taken as accepted would close the window all the same
        return true;
    }
    return QObject::eventFilter(watched, event);
}
