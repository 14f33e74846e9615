#pragma once

#include "datacontext.h"
#include "procedurewindow.h"
#include "shell.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <type_traits>
#include <utility>

class BrowseList;
class QAbstractButton;
class QLineEdit;
class RecordForm;
class ScriptedReporter;

// Driving the program's windows in a test as a user does: typing into entries, clicking a
// window's buttons, following the focus chain, and deleting the windows a test opened.
namespace WidgetTest {

// Deletes the windows a test made (those still alive), the last made first, each after the form
// still running in it, so that a form goes before the list that started it and all go before
// the contexts they run in. It also notes how the windows it keeps end.
class Windows
{
public:
    Windows() = default;
    ~Windows();

    Windows(const Windows &) = delete;
    Windows &operator=(const Windows &) = delete;

    template<typename W> W *keep(W *w)
    {
        m_list.append(w);
        if constexpr (std::is_base_of_v<ProcedureWindow, W>)
            noteResponse(w);
        return w;
    }

    // The response of the kept window that finished last; Response::None until one finished.
    Response lastResponse() const { return m_lastResponse; }

private:
    void noteResponse(ProcedureWindow *w);

    QList<QPointer<QWidget>> m_list;
    Response m_lastResponse = Response::None;
};

// Types `text` key by key, Czech letters included (QTest::keyClicks takes ASCII only).
void type(QWidget *widget, const QString &text);
// Selects what the entry shows, deletes it and types `text`.
void retype(QLineEdit *edit, const QString &text);
// As a user fills in a field: puts the focus into `edit` (its window active), types `text` over
// what it shows and leaves it with Tab for the next field; returns once the form has judged what
// the entry holds.
void typeAndLeave(QLineEdit *edit, const QString &text);
// After typeAndLeave() of what `edit` does not take: checks that the user was told at once,
// "Chybná hodnota" with `message`, that the focus is back in the entry, and that pressing `save`
// refuses it once more and leaves `form` open. Clears the reporter's messages first and after.
void checkRefusedAtOnceAndOnSave(ScriptedReporter &reporter, ProcedureWindow *form, QLineEdit *edit,
                                 QAbstractButton *save, const QString &message);
// The fields of `form` whose editable control has no prompt to name it by in a message (no
// label whose buddy it is), as "TABLE:FIELD".
QStringList fieldsWithoutPrompt(const RecordForm *form);

// The widgets of `among` in the order the Tab key reaches them, starting at `from`.
QList<QWidget *> focusOrder(QWidget *from, const QList<QWidget *> &among);
// The same with the key pressed, as a user does: the focus put on `from`, then Tab (Shift+Tab
// with `back`) pressed until it has reached every widget of `among` or comes round again; the
// widgets of `among` it reached, in turn. Unlike focusOrder() it passes by what the window
// would not let the key reach (a control on a tab page that is not in front).
QList<QWidget *> tabOrder(QWidget *from, const QList<QWidget *> &among, bool back = false);
// What is wrong with the focus chain of `window` and its widgets: empty when the chain is one
// ring, each link's way back its way there, holding `window` and every widget inside it once.
// Qt walks this chain when a widget goes or moves to another window; a broken one leaves links
// to deleted widgets behind.
QString focusChainFault(QWidget *window);
// The texts of every label of `window`.
QStringList labelTexts(const QWidget *window);
// The widget with the keyboard focus: the application's, or the one `window` would give it.
QWidget *focused(const QWidget *window);
// A field of every row the list shows, in its order (all pages).
QList<qint64> listed(BrowseList *list, int field);
// Where the cell of the list's shown `row` and `column` is on its viewport.
QRect cellRect(const BrowseList *list, int row, int column = 0);

// Makes a form of type Form in `ctx` with `request`, keeps it and opens it. For a change, a view
// or a deletion the record is in the table's buffer already, as a list leaves it.
template<typename Form, typename... Args>
Form *openWithRequest(Windows &windows, DataContext &ctx, Request request, Args &&...args)
{
    auto *form = windows.keep(new Form(ctx, request, std::forward<Args>(args)...));
    form->openWindow();
    return form;
}

// Clicks `button` and returns the window `owner` runs then (null when it runs none).
ProcedureWindow *clickForChild(ProcedureWindow *owner, QAbstractButton *button);

// Clicks `button` of `owner` and keeps the window it started: null when it started none of type W.
template<typename W> W *runFrom(Windows &windows, ProcedureWindow *owner, QAbstractButton *button)
{
    return windows.keep(qobject_cast<W *>(clickForChild(owner, button)));
}

// Starts a window procedure as the frame's menu does, over the data directory `dir`: the window
// has a context of its own and owns it. Null when it is no W.
ProcedureWindow *startInDirectory(const QString &dir, const Shell::WindowFactory &start);
template<typename W> W *startFromMenu(const QString &dir, const Shell::WindowFactory &start)
{
    return qobject_cast<W *>(startInDirectory(dir, start));
}

// Lets the event loop delete the windows that closed; true when `window` is gone.
template<typename W> bool deletedLater(const QPointer<W> &window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
}

// Turns the mouse wheel over the middle of `widget` by `notches` (positive: away from the user,
// towards the start of a list).
void turnWheel(QWidget *widget, int notches);

} // namespace WidgetTest
