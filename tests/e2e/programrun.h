#pragma once

// End-to-end tests: the real program, as its user runs it.
//
// A test starts the program's whole run (MainFrame::runProgram with the windows of the
// frame's commands, exactly as `halvane --data DIR` does) on a fresh demo installation, under
// an X server of the test's own (Xvfb, started by HALVANE_E2E_MAIN), and drives it as a user
// does: the login, the menus and the toolbar clicked with the mouse, keys typed into the window
// that has the focus, the windows' own buttons and close boxes. The program's exit code and its
// files are then checked.
//
// Adding a test: write tests/e2e/tst_e2e_<what>.cpp with a QObject test class and
// HALVANE_E2E_MAIN(TheClass) at its end, and add `halvane_e2e_test(tst_e2e_<what>)` to
// tests/CMakeLists.txt. A test function looks like
//
//     ProgramRun run;                                   // a demo installation of its own
//     const int code = run.run([&](ProgramRun &p) {     // called once the frame is up
//         QVERIFY(p.logIn());                           // "Správce Systému" / "demo"
//         ProcedureWindow *w = p.choose("Nastaveni", "Kalendář");
//         QVERIFY(w);
//         ...                                           // drive w with QTest, as a user
//         QVERIFY(p.exit());                            // "File" > "E&xit"
//     });
//     QCOMPARE(code, 0);
//     QVERIFY(run.messages().isEmpty());                // no message box was shown
//
// A failed QVERIFY inside the script returns from it; the harness then ends the program
// itself (answering what it asks), so every test ends. Message boxes that the script does not
// expect are answered with their default button and kept in messages(); a script that expects
// one says how to answer it with answerNextMessage() before the action that shows it.

#include "procedurewindow.h"
#include "scratchdir.h"

#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class MainFrame;
class QMdiSubWindow;
class QMenu;
class QWidget;
class SettingsFile;

class ProgramRun
{
public:
    // Makes the demo installation (as `halvane --demo DIR`) in a scratch directory.
    ProgramRun();
    ~ProgramRun();

    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    // The data directory the program works in.
    QString dataDir() const;
    // Whether the demo installation was made (the constructor's only failure).
    bool isReady() const { return m_ready; }

    // Runs the program on the data directory until its frame closes; `script` is called once,
    // inside the program's event loop, as soon as the frame and its login are shown. Returns
    // the program's exit code.
    int run(const std::function<void(ProgramRun &)> &script);

    // --- Driving the program (inside the script).
    MainFrame *frame() const;
    // Chooses the person in the login's list and types the password, then presses "&OK".
    bool logIn(const QString &person = QStringLiteral("Správce Systému"),
               const QString &password = QStringLiteral("demo"));
    // Clicks the menu `title` of the frame's menu bar: the menu, once it is open (null when it
    // did not open).
    QMenu *openMenu(const QString &title);
    // Clicks the item `item` of the open `menu`: false when the menu has no such item.
    bool chooseItem(QMenu *menu, const QString &item);
    // Clicks the menu `menu` of the frame's menu bar, then its item `item`. Returns the window
    // the item opened (null when none opened).
    ProcedureWindow *choose(const QString &menu, const QString &item);
    // Clicks the toolbar button with the caption `caption`; returns the window it opened.
    ProcedureWindow *press(const QString &caption);
    // "File" > "E&xit": true when the frame closed.
    bool exit();

    // The windows open in the frame, in the order they were opened.
    QList<ProcedureWindow *> windows() const;
    // The frame's window that is active (the one in front), or null.
    ProcedureWindow *activeWindow() const;
    // Clicks a part of the window's title bar: its text (which brings it to the front), its
    // maximise button (QStyle::SC_TitleBarMaxButton), its close box. False when it has no such part.
    bool clickTitleBar(ProcedureWindow *window, QStyle::SubControl part);
    // Ways to close a window as a user does; each returns true when the window is gone from
    // the frame afterwards.
    bool closeWithButton(ProcedureWindow *window, const QString &text);  // its button `text`
    bool closeWithCloseBox(ProcedureWindow *window);                      // its title bar's close box
    bool closeWithKeys(ProcedureWindow *window);                          // Ctrl+F4 in it

    // Clicks a widget, as a user does with the mouse.
    static void click(QWidget *widget);
    // Clicks the button `name` (object name) of `window`; the form it starts, once it shows
    // (null when there is no such button or no form shows within 10 s).
    static ProcedureWindow *formFrom(ProcedureWindow *window, const QString &name);
    // Types a key or a key with modifiers into the widget that has the keyboard focus.
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // --- Message boxes.
    // The next message box is answered with `button` and not kept among the unexpected ones.
    void answerNextMessage(QMessageBox::StandardButton button);
    // "Title: text" of every message box shown and not announced by answerNextMessage().
    QStringList messages() const { return m_messages; }

    // The settings file as the program left it (read anew).
    std::unique_ptr<SettingsFile> settings() const;

private:
    void watchMessages();
    void endWhatIsLeft();

    ScratchDir m_scratch;
    QString m_dir;
    bool m_ready = false;
    QTimer m_watch;
    QStringList m_messages;
    QList<QMessageBox::StandardButton> m_answers;
};

// main() of an end-to-end test: starts Xvfb on a free display of its own for the test (the
// program runs on the xcb platform, as on a desktop), runs the test class and ends the server.
int runEndToEndTest(int argc, char **argv, QObject &test);

#define HALVANE_E2E_MAIN(TestObject)                                                                              \
    int main(int argc, char **argv)                                                                                \
    {                                                                                                              \
        TestObject test;                                                                                           \
        return runEndToEndTest(argc, argv, test);                                                                  \
    }
