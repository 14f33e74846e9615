/*
 * Helpers that drive Qt widgets with synthetic key, mouse and wheel events through QTest and
 * sendEvent, and read back focus chains, labels and list contents. Windows holds QPointers, so
 * windows already deleted are skipped at teardown. The helpers that use QVERIFY or QCOMPARE must
 * run inside a test function; a failed check returns from the helper only.
 */
#include "widgettest.h"

#include "boundcontrol.h"
#include "browselist.h"
#include "recordform.h"
#include "scriptedreporter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest>

namespace WidgetTest {

Windows::~Windows()
{
    // Going backwards deletes the windows made later, which were started from earlier ones, first.
    for (qsizetype i = m_list.size() - 1; i >= 0; --i) {
        // A form still running in a window goes first: it works in the window's context.
        if (auto *w = qobject_cast<ProcedureWindow *>(m_list[i].data()))
            delete w->runningChild();
        delete m_list[i].data();
    }
}

void Windows::noteResponse(ProcedureWindow *w)
{
    // The connection has w as its context, so it goes when w is deleted, which this object's
    // destructor does before the object itself goes.
    if (w)
        QObject::connect(w, &ProcedureWindow::finished, w, [this](Response r) { m_lastResponse = r; });
}

void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // ASCII goes through keyClick, which maps the character to a key. Other letters, such as
        // č, are sent as Key_unknown carrying the text, which an entry inserts.
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

void retype(QLineEdit *edit, const QString &text)
{
    // Clearing by keys rather than setText() lets the entry react as it does to a user's edit.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    type(edit, text);
}

void typeAndLeave(QLineEdit *edit, const QString &text)
{
    QWidget *window = edit->window();
    // Focus reaches the entry only in the active window; if the window does not become active,
    // QVERIFY fails and returns from this helper.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    edit->setFocus(Qt::TabFocusReason);
    retype(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
    // This handles what the Tab posted, so the form's check of the entry has run before the helper
    // returns.
    QCoreApplication::processEvents();
}

void checkRefusedAtOnceAndOnSave(ScriptedReporter &reporter, ProcedureWindow *form, QLineEdit *edit,
                                 QAbstractButton *save, const QString &message)
{
    // The typed text is kept, to check that pressing save neither clears nor alters it.
    const QString typed = edit->text();
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::InvalidValue});
    QCOMPARE(reporter.entries().first().text, message);
    QCOMPARE(QApplication::focusWidget(), edit);
    reporter.clear();
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::InvalidValue});
    QCOMPARE(reporter.entries().first().text, message);
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->text(), typed);
    QVERIFY(form && !form->isFinished());
    reporter.clear();
}

QStringList fieldsWithoutPrompt(const RecordForm *form)
{
    const TableDef &def = tableDef(form->table());
    QStringList out;
    for (int f = 0; f < int(def.fields.size()); ++f) {
        const BoundControl *c = form->controlFor(f);
        // A prompt equal to the qualified field name is taken to mean no label names the control.
        // Display-only controls are skipped, since nothing is typed into them.
        if (c && !c->isDisplayOnly() && form->promptOf(f) == def.qualifiedName(f))
            out << def.qualifiedName(f);
    }
    return out;
}

QList<QWidget *> focusOrder(QWidget *from, const QList<QWidget *> &among)
{
    // The chain is a ring: a bound on the steps ends the walk when a widget is not in it.
    QList<QWidget *> chain;
    QWidget *w = from;
    // The walk stops once every widget of among is found. Each widget counts once, however often
    // the chain passes it.
    for (int steps = 0; steps < 500 && chain.size() < among.size(); ++steps, w = w->nextInFocusChain())
        if (among.contains(w) && !chain.contains(w))
            chain << w;
    return chain;
}

QList<QWidget *> tabOrder(QWidget *from, const QList<QWidget *> &among, bool back)
{
    QWidget *window = from->window();
    from->setFocus(Qt::OtherFocusReason);
    QList<QWidget *> reached;
    for (int presses = 0; presses < 200 && reached.size() < among.size(); ++presses) {
        QWidget *now = window->focusWidget();
        // The walk stops when focus is lost, or when it is back on from after at least one press.
        // 200 presses bound it otherwise.
        if (!now || (presses > 0 && now == from))
            break;
        if (among.contains(now) && !reached.contains(now))
            reached << now;
        // The key goes to the focused widget, so that widget's own Tab handling applies.
        QTest::keyClick(now, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return reached;
}

QString focusChainFault(QWidget *window)
{
    auto name = [](const QWidget *w) {
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    };
    // The widgets inside the window; a pop-up of a drop-down list is a window of its own.
    QList<QWidget *> inside{window};
    for (QWidget *child : window->findChildren<QWidget *>())
        if (child->window() == window)
            inside.append(child);
    QList<QWidget *> ring;
    QWidget *w = window;
    // Each link is checked in turn: it must not be visited twice, must lie inside the window, and
    // its next must point back. The first fault found is returned; for example, a link into a
    // pop-up's widget "leaves the window".
    do {
        if (ring.contains(w))
            return QStringLiteral("the chain turns back into itself at %1 without reaching the window").arg(name(w));
        if (!inside.contains(w))
            return QStringLiteral("the chain leaves the window at %1").arg(name(w));
        ring.append(w);
        QWidget *next = w->nextInFocusChain();
        if (!next || next->previousInFocusChain() != w)
            return QStringLiteral("%1 links on to a widget that does not link back").arg(name(w));
        w = next;
    } while (w != window);
    // A closed ring can still skip widgets, so each inside widget must appear in it.
    for (QWidget *child : inside)
        if (!ring.contains(child))
            return QStringLiteral("%1 is not in the chain").arg(name(child));
    return QString();
}

QStringList labelTexts(const QWidget *window)
{
    QStringList out;
    for (const QLabel *l : window->findChildren<QLabel *>())
        out << l->text();
    return out;
}

QWidget *focused(const QWidget *window)
{
    // The application's focus widget may be in another window. The window's own choice is used
    // only when the application has none.
    return QApplication::focusWidget() ? QApplication::focusWidget() : window->focusWidget();
}

QList<qint64> listed(BrowseList *list, int field)
{
    QList<qint64> out;
    list->forEachRecord([&](const Record &r) {
        out.append(r.integer(field));
        // Returning true goes on through every record.
        return true;
    });
    return out;
}

QRect cellRect(const BrowseList *list, int row, int column)
{
    // The rectangle is in viewport coordinates and is empty for a row that is not shown.
    return list->view()->visualRect(list->view()->model()->index(row, column));
}

ProcedureWindow *clickForChild(ProcedureWindow *owner, QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    // This returns whatever owner runs after the click, which may be a window started before it.
    return owner->runningChild();
}

ProcedureWindow *startInDirectory(const QString &dir, const Shell::WindowFactory &start)
{
    // The data directory is set for the whole shell before the procedure makes its context for it.
    Shell::setDataDirectory(dir);
    return Shell::startProcedure(start);
}

void turnWheel(QWidget *widget, int notches)
{
    const QPoint at = widget->rect().center();
    // One notch is 120 units of angle delta; for example, notches = -2 gives -240, towards the end
    // of a list.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace WidgetTest
