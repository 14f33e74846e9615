/*
 * Checks the program's main frame, and then the message boxes of the program, with QtTest. Most
 * tests build a Program fixture, which starts a session in a scratch data directory, hands its
 * settings and directory to Shell, and catches Login's program end. The test then creates a
 * MainFrame on the session's context and registers window factories per procedure name with
 * setCommand. openFrame shows the frame and waits for its login window, and passLogin presses OK
 * so that the frame accepts commands. Tests then trigger menu or toolbar actions, look at the
 * visible windows of the MDI area, and read the settings file for stored placement. The last group
 * drives MessageBoxReporter directly: the boxes it builds, the answer each pressed button gives,
 * and the program end after a fatal message.
 */
#include "datacontext.h"
#include "globals.h"
#include "login.h"
#include "browselist.h"
#include "mainframe.h"
#include "messageboxreporter.h"
#include "plainbrowsewindow.h"
#include "platform.h"
#include "procedurewindow.h"
#include "programsession.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "settingsfile.h"
#include "shell.h"
#include "translations.h"
#include "widgettest.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The main frame: its menus and toolbar, its commands and when it accepts them, the shift
// boundaries it loads after the login, its placement; and the message boxes of the program.
class tst_MainFrame : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function; shiftBoundariesLoadedOnceAfterLogin expects RANNI_DO to
    // read 0 before the login, which holds only if no earlier test's loaded values survive here.
    void init() { GLO::resetForTests(); }

    // Each of these builds its own Program, so what one test stores in its scratch directory never
    // reaches another.
    void menuTree();
    void toolbarCaptions();
    void unregisteredProcedureIsShownDisabled();
    void commandsWaitForTheLogin();
    void commandChosenTwiceOpensTwoWindows();
    void menuAndToolbarStartTheSameProcedure();
    void shiftBoundariesLoadedOnceAfterLogin();
    void placementNeverStoredGivesDesignedSize();
    void placementRoundTrip();
    void closedMaximisedKeepsNoPosition();
    void windowLargerThanTheFrameShowsItsTopLeft();
    void windowLargerThanTheAreaGrowsTheFrame();
    void maximisedFrameScrollsToAWindowLargerThanItsArea();
    void windowTallerThanTheScreenKeepsItsWidthInReach();
    void formOverAMaximisedListIsNeverMaximised();
    void placementWrittenWhenTheWindowCloses();
    void listWindowsLeaveTheFocusChainSound();
    void closingDuringLoginChecksThePassword();
    void windowThatRefusesKeepsTheFrameOpen();
    void printSetupOpensThePrinterDialog();

    // Each _data function adds columns and named rows; QtTest runs the test of the same name once
    // per row, and QFETCH reads that row's values back.
    void messageBoxTexts_data();
    void messageBoxTexts();
    void questionsAnswerYesOrNo_data();
    void questionsAnswerYesOrNo();
    void fatalMessageEndsTheProgram();
    void standardButtonsSpeakCzech();
};

namespace {

// A window of the simplest kind, started from the frame; it may refuse to close, as a form
// with unsaved changes does. One of a fixed size stands for a form.
class TestWindow : public ProcedureWindow
{
public:
    // The font is set before setDesignedSize, so the designed width and height are taken with this
    // font in effect. resizable false gives a fixed-size window, which is how
    // formOverAMaximisedListIsNeverMaximised stands up a form; procedure names the settings
    // section the window uses.
    explicit TestWindow(DataContext &context, bool refuseClose = false, QSize designedDu = QSize(120, 80),
                        bool resizable = true, const QString &procedure = QStringLiteral("BrowseCARDS"))
        : ProcedureWindow(procedure, context)
        , refuse(refuseClose)
    {
        setFont(QFont(QStringLiteral("Tahoma"), 8));
        setDesignedSize(designedDu.width(), designedDu.height(), resizable);
    }

    // Public and mutable so that windowThatRefusesKeepsTheFrameOpen can clear it after a refused
    // close and then let Exit succeed.
    bool refuse;

protected:
    // Returning false keeps this window open, and as the refusing test shows, it keeps the whole
    // frame open with it.
    bool canClose() override { return !refuse; }
};

// The lambda captures both flags by value, so it stays valid after this call returns. It builds a
// new TestWindow on whatever DataContext the frame hands it each time the command starts, and
// commandChosenTwiceOpensTwoWindows shows that context differs for every start.
Shell::WindowFactory testWindows(bool refuseClose = false, QSize designedDu = QSize(120, 80))
{
    return [refuseClose, designedDu](DataContext &context) {
        return new TestWindow(context, refuseClose, designedDu);
    };
}

// A data directory with the program started in it, as far as the frame needs: the settings,
// the first context with its core tables open.
class Program
{
public:
    // The session starts and opens its main tables before Shell receives the directory and the
    // settings. Login's program end is routed into ends, so a failed login records its exit code
    // instead of ending the test process; closingDuringLoginChecksThePassword expects exactly {0}
    // there.
    Program()
    {
        session.start();
        session.openMain();
        Shell::setDataDirectory(dir.path());
        Shell::setSettings(&session.settings());
        Login::setProgramEnd([this](int code) { ends.append(code); });
    }

    // Tears down in reverse: the frame goes first, while the session's settings still exist for
    // anything it writes on the way out. Then the program-end hook and Shell's settings pointer
    // are cleared before the main tables close, so nothing keeps pointing into this Program once
    // it is gone.
    ~Program()
    {
        frame.reset();
        Login::setProgramEnd({});
        Shell::setSettings(nullptr);
        session.closeMain();
    }

    // Replacing the unique_ptr destroys any earlier frame. The placement tests call this again
    // after a close, so that a fresh frame reads what the first one stored.
    MainFrame &makeFrame()
    {
        frame = std::make_unique<MainFrame>(session.context());
        return *frame;
    }

    // Opens the frame and waits for its login.
    Login *openFrame()
    {
        // A frame is made only if none exists, so commands registered on an earlier makeFrame are
        // kept. qWaitFor spins the event loop until its default timeout; if no login window
        // appears, this returns nullptr and the caller's QVERIFY fails.
        if (!frame)
            makeFrame();
        frame->openFrame();
        if (!QTest::qWaitFor([this] { return frame->login() != nullptr; }))
            return nullptr;
        return frame->login();
    }

    // Passes the login of an empty address book.
    bool passLogin()
    {
        // With an empty address book, OK alone passes the login. The result is whether the frame
        // now accepts commands, not merely whether the click was sent.
        Login *login = frame->login();
        if (!login)
            return false;
        QTest::mouseClick(login->okButton(), Qt::LeftButton);
        return frame->acceptsCommands();
    }

    QAction *action(const QString &procedure, bool inToolbar = false) const
    {
        // A procedure can have two QActions with the same objectName: one in a menu and one behind
        // a toolbar button. A QToolButton among an action's associated objects marks the toolbar
        // one. For example, BrowseLOG_POKOJE with inToolbar false gives the Browse menu item, and
        // with true gives its toolbar button; nullptr if neither matches.
        for (QAction *a : frame->findChildren<QAction *>(procedure)) {
            const QList<QObject *> users = a->associatedObjects();
            const bool onToolbar = std::any_of(users.begin(), users.end(),
                                               [](QObject *o) { return qobject_cast<QToolButton *>(o) != nullptr; });
            if (onToolbar == inToolbar)
                return a;
        }
        return nullptr;
    }

    QList<ProcedureWindow *> windows() const
    {
        // Counts only subwindows that are visible and hold a ProcedureWindow. A closed window
        // stops counting once hidden, even before it is deleted; close checks still wait with
        // QTRY_COMPARE, because the close itself is finished through the event loop.
        QList<ProcedureWindow *> out;
        for (QMdiSubWindow *sub : frame->area()->subWindowList())
            if (auto *w = qobject_cast<ProcedureWindow *>(sub->widget()); w && sub->isVisible())
                out << w;
        return out;
    }

    // Members are built in declaration order, so dir exists before session's initialiser takes its
    // path.
    ScratchDir dir;
    // Records the messages reported while the Program lives; closingDuringLoginChecksThePassword
    // asks it with saw().
    ScriptedReporter reporter;
    ProgramSession session{dir.path(), systemPlatform()};
    std::unique_ptr<MainFrame> frame;
    // Exit codes passed to Login's program end, in call order.
    QList<int> ends;
};

// One row of the menu bar flattened by menuItems, compared field by field in menuTree.
struct MenuItem {
    QString menu;
    QString text;        // empty: a separator
    QString statusText;
    QString procedure;   // the command's procedure, if it starts one
};

// Walks the top-level menus in order and lists each entry under its menu's title; top-level
// actions without a menu are skipped. A separator gets an empty text but keeps its status tip and
// object name, which is why menuTree expects a row of empty strings where the File menu's
// separator stands.
QList<MenuItem> menuItems(MainFrame &frame)
{
    QList<MenuItem> items;
    for (QAction *m : frame.menuBar()->actions()) {
        QMenu *menu = m->menu();
        if (!menu)
            continue;
        for (QAction *a : menu->actions())
            items.append({m->text(), a->isSeparator() ? QString() : a->text(), a->statusTip(), a->objectName()});
    }
    return items;
}

// Waits for the message box that report() shows and presses one of its buttons.
void pressWhenShown(QMessageBox::StandardButton button, QString *seenTitle = nullptr)
{
    // The zero-delay timer makes the lambda run from the event loop of the modal box that report()
    // opens after this function returns; waiting here instead would block before the box exists.
    // qWaitFor polls the active modal widget, and if none appears in time it gives up, so the
    // caller's compare fails rather than hanging. Escape is sent as a key press because it has no
    // button on the box. seenTitle must outlive the box; the caller's local does, since report()
    // returns only after the box closes.
    QTimer::singleShot(0, [=] {
        QMessageBox *box = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            return box != nullptr;
        });
        if (!shown || !box)
            return;
        if (seenTitle)
            *seenTitle = box->windowTitle();
        if (button == QMessageBox::Escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(button)->click();
    });
}

} // namespace

// Compares the menu bar entry by entry. The procedure is checked only where the expected row names
// one, so File's items and its separator are matched on text and status tip alone.
void tst_MainFrame::menuTree()
{
    Program p;
    MainFrame &frame = p.makeFrame();
    QCOMPARE(frame.windowTitle(), QStringLiteral("Application"));
    const QList<MenuItem> expected = {
        {QStringLiteral("File"), QStringLiteral("&Print Setup ..."), QStringLiteral("Setup printer"), QString()},
        {QStringLiteral("File"), QString(), QString(), QString()},
        {QStringLiteral("File"), QStringLiteral("E&xit"), QStringLiteral("Exit this application"), QString()},
        {QStringLiteral("Browse"), QStringLiteral("Browse Komunikační logy pristupu do pokoju"),
         QStringLiteral("Browse Komunikační logy pristupu do pokoju"), QStringLiteral("BrowseLOG_POKOJE")},
        {QStringLiteral("Browse"), QStringLiteral("Browse Databáze karet"), QStringLiteral("Browse Databáze karet"),
         QStringLiteral("BrowseCARDS")},
        {QStringLiteral("Nastaveni"), QStringLiteral("Nastavení gcu"), QString(), QStringLiteral("BrowseGCU_POK")},
        {QStringLiteral("Nastaveni"), QStringLiteral("Nastaveni programu"), QString(), QStringLiteral("Nastaveni")},
        {QStringLiteral("Nastaveni"), QStringLiteral("Kalendář"), QString(), QStringLiteral("Kalendar")},
        {QStringLiteral("Nastaveni"), QStringLiteral("Nastavení alarm gcu"), QString(), QStringLiteral("alarmGCU")},
        {QStringLiteral("Nastaveni"), QStringLiteral("Nastavení test"), QString(), QStringLiteral("all_settings")},
        {QStringLiteral("Nastaveni"), QStringLiteral("Export docházky"), QString(), QStringLiteral("ExportDochazky")},
        {QStringLiteral("Nastaveni"), QStringLiteral("Historie změn"), QStringLiteral("Kdo co v programu změnil"),
         QStringLiteral("HistorieZmen")},
    };
    const QList<MenuItem> actual = menuItems(frame);
    // Comparing sizes first keeps the indexing of actual below within its range.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(actual[i].menu, expected[i].menu);
        QCOMPARE(actual[i].text, expected[i].text);
        QCOMPARE(actual[i].statusText, expected[i].statusText);
        if (!expected[i].procedure.isEmpty())
            QCOMPARE(actual[i].procedure, expected[i].procedure);
    }
}

// Shows the frame so that the layouts place the captions, then sorts them by their x in the
// window. This puts them in toolbar order, left to right, whatever order findChildren returned.
void tst_MainFrame::toolbarCaptions()
{
    Program p;
    MainFrame &frame = p.makeFrame();
    auto *bar = frame.findChild<QToolBar *>(QStringLiteral("toolbar"));
    QVERIFY(bar);
    frame.show();
    QList<QLabel *> captions = bar->findChildren<QLabel *>(QStringLiteral("caption"));
    std::sort(captions.begin(), captions.end(), [](QLabel *a, QLabel *b) { return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x(); });
    QStringList texts;
    for (QLabel *l : captions)
        texts << l->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("Docházka"), QStringLiteral("Log záznamy"), QStringLiteral("Přístupy")}));
    const QStringList procedures = {QStringLiteral("BrowseAdresar"), QStringLiteral("BrowseLOG_POKOJE"),
                                    QStringLiteral("BrowsePristupy")};
    for (int i = 0; i < captions.size(); ++i) {
        QLabel *label = captions[i];
        // Grey text beneath a picture button of its own.
        QCOMPARE(label->palette().color(label->foregroundRole()), QColor(128, 128, 128));
        // Each caption's parent holds its own button. The button must sit above the label, show
        // only its icon, and carry as its default action the procedure at the same index in
        // procedures.
        auto *button = label->parentWidget()->findChild<QToolButton *>();
        QVERIFY(button);
        QVERIFY(button->mapTo(&frame, QPoint()).y() < label->mapTo(&frame, QPoint()).y());
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->defaultAction()->objectName(), procedures[i]);
    }
}

// Only BrowseCARDS gets a factory. Every other name in procedureNames still has a visible item,
// but it is disabled, and startCommand returns no window for it. BrowseAdresar and BrowsePristupy
// are looked up on the toolbar, because menuTree lists no menu item for them.
void tst_MainFrame::unregisteredProcedureIsShownDisabled()
{
    Program p;
    MainFrame &frame = p.makeFrame();
    frame.setCommand(QStringLiteral("BrowseCARDS"), testWindows());
    QVERIFY(p.openFrame());
    QVERIFY(p.passLogin());
    QVERIFY(p.action(QStringLiteral("BrowseCARDS"))->isEnabled());
    for (const QString &procedure : MainFrame::procedureNames()) {
        if (procedure == QLatin1String("BrowseCARDS"))
            continue;
        QAction *a = p.action(procedure, procedure == QLatin1String("BrowseAdresar") ||
                                             procedure == QLatin1String("BrowsePristupy"));
        QVERIFY2(a, qPrintable(procedure));
        QVERIFY2(a->isVisible(), qPrintable(procedure));
        QVERIFY2(!a->isEnabled(), qPrintable(procedure));
        QVERIFY(!frame.startCommand(procedure));
    }
    // A window library registered later enables its item then.
    frame.setCommand(QStringLiteral("Kalendar"), testWindows());
    QVERIFY(p.action(QStringLiteral("Kalendar"))->isEnabled());
}

// Before the login passes, the BrowseCARDS item is disabled, and neither triggering it nor
// startCommand opens a window; the only visible window is the login itself. commandsAccepted fires
// once, exactly when passLogin succeeds, and the same action then opens one BrowseCARDS window,
// the login having gone.
void tst_MainFrame::commandsWaitForTheLogin()
{
    Program p;
    MainFrame &frame = p.makeFrame();
    frame.setCommand(QStringLiteral("BrowseCARDS"), testWindows());
    QSignalSpy accepted(&frame, &MainFrame::commandsAccepted);
    QVERIFY(p.openFrame());
    QVERIFY(!frame.acceptsCommands());
    QAction *cards = p.action(QStringLiteral("BrowseCARDS"));
    QVERIFY(!cards->isEnabled());
    cards->trigger();
    QVERIFY(!frame.startCommand(QStringLiteral("BrowseCARDS")));
    // Joined with && so that first() is called only when the list holds exactly one window.
    QVERIFY(p.windows().size() == 1 && p.windows().first() == frame.login());
    QCOMPARE(accepted.count(), 0);

    QVERIFY(p.passLogin());
    QCOMPARE(accepted.count(), 1);
    QVERIFY(cards->isEnabled());
    cards->trigger();
    QCOMPARE(p.windows().size(), 1);
    QCOMPARE(p.windows().first()->procedure(), QStringLiteral("BrowseCARDS"));
}

// Two triggers of one item give two windows, each with its own DataContext on the session's
// directory and neither being the session's own context. A value set in one window's CARDS record
// buffer is therefore not seen in the other's.
void tst_MainFrame::commandChosenTwiceOpensTwoWindows()
{
    Program p;
    MainFrame &frame = p.makeFrame();
    frame.setCommand(QStringLiteral("BrowseCARDS"), testWindows());
    QVERIFY(p.openFrame());
    QVERIFY(p.passLogin());
    QAction *cards = p.action(QStringLiteral("BrowseCARDS"));
    cards->trigger();
    cards->trigger();
    const QList<ProcedureWindow *> open = p.windows();
    QCOMPARE(open.size(), 2);
    DataContext &first = open[0]->context();
    DataContext &second = open[1]->context();
    QVERIFY(&first != &second);
    QVERIFY(&first != &p.session.context());
    QVERIFY(&second != &p.session.context());
    QCOMPARE(first.directory(), p.dir.path());
    // What one window holds is its own: its record buffers.
    first.file(TableId::CARDS).record().setText(CAR::KOD_RFID, QStringLiteral("A1"));
    QCOMPARE(second.file(TableId::CARDS).record().text(CAR::KOD_RFID), QString());
    // Closing one leaves the other open.
    open[0]->placedWindow()->close();
    // The close is finished through the event loop, so the count is polled until the first window
    // drops out.
    QTRY_COMPARE(p.windows().size(), 1);
    QCOMPARE(p.windows().first(), open[1]);
}

// The menu and toolbar actions for BrowseLOG_POKOJE both lead to this one factory. The list the
// lambda appends to proves that each trigger reached it, and each gave its own window.
void tst_MainFrame::menuAndToolbarStartTheSameProcedure()
{
    Program p;
    MainFrame &frame = p.makeFrame();
    QStringList started;
    frame.setCommand(QStringLiteral("BrowseLOG_POKOJE"), [&started](DataContext &c) {
        started << QStringLiteral("BrowseLOG_POKOJE");
        return new TestWindow(c);
    });
    QVERIFY(p.openFrame());
    QVERIFY(p.passLogin());
    p.action(QStringLiteral("BrowseLOG_POKOJE"), false)->trigger();
    p.action(QStringLiteral("BrowseLOG_POKOJE"), true)->trigger();
    QCOMPARE(started.size(), 2);
    QCOMPARE(p.windows().size(), 2);
}

// writeShifts stores the three boundaries through a second DataContext on the same directory,
// apart from the session's buffers. It updates the SETINGS record with ID 1 if fetch finds it,
// otherwise inserts a cleared record with that ID, and returns whether the store succeeded. The
// globals stay 0 after openFrame, are filled when the login passes, and are not reread when a
// later command starts.
void tst_MainFrame::shiftBoundariesLoadedOnceAfterLogin()
{
    Program p;
    auto writeShifts = [&p](qint64 ranni, qint64 odpoledni, qint64 nocni) {
        DataContext other(p.dir.path());
        FileManager &fm = other.file(TableId::SETINGS);
        fm.open();
        const bool exists = fm.fetch(SET::PRIMARY, {1});
        if (!exists) {
            // Cleared first, so that no value left in the buffer by the failed fetch goes into the
            // new row.
            fm.record().clear();
            fm.record().setInteger(SET::ID, 1);
        }
        fm.record().setInteger(SET::RANNI_DO, ranni);
        fm.record().setInteger(SET::ODPOLEDNI_DO, odpoledni);
        fm.record().setInteger(SET::NOCNI_DO, nocni);
        const StoreResult r = exists ? fm.update() : fm.insert();
        fm.close();
        return r.ok();
    };
    QVERIFY(writeShifts(2880001, 5040001, 7920001));  // 8:00, 14:00, 22:00
    MainFrame &frame = p.makeFrame();
    frame.setCommand(QStringLiteral("BrowseCARDS"), testWindows());
    QVERIFY(p.openFrame());
    // The login is shown but not passed yet, and init reset the globals, so nothing has been
    // loaded.
    QCOMPARE(GLO::RANNI_DO.get(), 0);
    QVERIFY(p.passLogin());
    QCOMPARE(GLO::RANNI_DO.get(), 2880001);
    QCOMPARE(GLO::ODPOLEDNI_DO.get(), 5040001);
    QCOMPARE(GLO::NOCNI_DO.get(), 7920001);

    // Changed while the program runs: the globals stay as they were until the next start.
    QVERIFY(writeShifts(3240001, 5400001, 8280001));
    // A new command gets a fresh context, yet the globals keep the values from the login rather
    // than the ones just written.
    QVERIFY(frame.startCommand(QStringLiteral("BrowseCARDS")));
    QCOMPARE(GLO::RANNI_DO.get(), 2880001);
    QCOMPARE(GLO::ODPOLEDNI_DO.get(), 5040001);
    QCOMPARE(GLO::NOCNI_DO.get(), 7920001);
}

// With nothing stored in the settings, the frame opens at its designed pixel size and is not
// maximised.
void tst_MainFrame::placementNeverStoredGivesDesignedSize()
{
    Program p;
    QVERIFY(p.openFrame());
    QCOMPARE(p.frame->size(), p.frame->designedSizePx());
    QVERIFY(!p.frame->isMaximized());
}

// Moves and enlarges the frame after the login, then closes it. The Main section must then hold
// Maximize and Minimize as No, plus position and size keys. A new frame must reopen within one
// average character width and one line height of the old geometry, since that is the rounding of
// the units the placement is stored in.
void tst_MainFrame::placementRoundTrip()
{
    Program p;
    QVERIFY(p.openFrame());
    QVERIFY(p.passLogin());
    // Within the desktop of the test screen, so that nothing is pulled back into it.
    p.frame->move(30, 20);
    p.frame->resize(p.frame->designedSizePx() + QSize(40, 30));
    const QRect before = p.frame->geometry();
    // true means the frame accepted the close; a passed login and no refusing windows allow it.
    QVERIFY(p.frame->close());
    SettingsFile &ini = p.session.settings();
    QCOMPARE(ini.value(QStringLiteral("Main"), QStringLiteral("Maximize")), QStringLiteral("No"));
    QCOMPARE(ini.value(QStringLiteral("Main"), QStringLiteral("Minimize")), QStringLiteral("No"));
    QVERIFY(ini.contains(QStringLiteral("Main"), QStringLiteral("XPos")));
    QVERIFY(ini.contains(QStringLiteral("Main"), QStringLiteral("Width")));

    // Destroys the closed frame and builds one that reads the placement just written.
    p.makeFrame();
    QVERIFY(p.openFrame());
    const QRect after = p.frame->geometry();
    // Stored in dialog units: back to within a unit of where it was.
    const int cw = p.frame->fontMetrics().averageCharWidth();
    const int ch = p.frame->fontMetrics().height();
    QVERIFY2(qAbs(after.x() - before.x()) <= cw && qAbs(after.y() - before.y()) <= ch, qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(after.x()).arg(after.y()).arg(before.x()).arg(before.y())));
    QVERIFY(qAbs(after.width() - before.width()) <= cw);
    QVERIFY(qAbs(after.height() - before.height()) <= ch);
}

// The first, normal close stores XPos. The second close, of a maximised frame, stores Maximize Yes
// and leaves none of the four position keys, so the earlier ones do not linger. The third frame
// then opens maximised.
void tst_MainFrame::closedMaximisedKeepsNoPosition()
{
    Program p;
    QVERIFY(p.openFrame());
    QVERIFY(p.passLogin());
    p.frame->move(60, 40);
    p.frame->close();
    QVERIFY(p.session.settings().contains(QStringLiteral("Main"), QStringLiteral("XPos")));

    p.makeFrame();
    QVERIFY(p.openFrame());
    QVERIFY(p.passLogin());
    p.frame->showMaximized();
    // Maximising completes through the window system, so the state is polled rather than read at
    // once.
    QTRY_VERIFY(p.frame->isMaximized());
    p.frame->close();
    SettingsFile &ini = p.session.settings();
    QCOMPARE(ini.value(QStringLiteral("Main"), QStringLiteral("Maximize")), QStringLiteral("Yes"));
    for (const char *key : {"XPos", "YPos", "Width", "Height"})
        QVERIFY2(!ini.contains(QStringLiteral("Main"), QString::fromLatin1(key)), key);

    p.makeFrame();
    QVERIFY(p.openFrame());
    QTRY_VERIFY(p.frame->isMaximized());
}

// A window larger than the frame's area, never placed before (a new installation's frame at its
// designed size and a people window): its title bar and its left edge stay in reach.
void tst_MainFrame::windowLargerThanTheFrameShowsItsTopLeft()
{
    // The window is 700 by 400 design units, larger than a new frame's area. Each of three
    // triggers places another such window, and each must still have its top-left corner at or
    // below and right of the area's origin, leaving its title bar and left edge in reach.
    Program p;
    MainFrame &frame = p.makeFrame();
    frame.setCommand(QStringLiteral("BrowseCARDS"), testWindows(false, QSize(700, 400)));
    QVERIFY(p.openFrame());
    QVERIFY(p.passLogin());
    QAction *cards = p.action(QStringLiteral("BrowseCARDS"));
    for (int i = 0; i < 3; ++i) {
        cards->trigger();
        QWidget *sub = p.windows().last()->placedWindow();
        QTRY_VERIFY(sub->isVisible());
        QVERIFY2(sub->x() >= 0 && sub->y() >= 0, qPrintable(QStringLiteral("window %1 at %2,%3").arg(i).arg(sub->x()).arg(sub->y())));
    }
}

// A new installation's frame, at its designed size, is smaller than the larger windows: it grows
// to hold the window, title bar, close box and buttons, as far as the screen allows.
void tst_MainFrame::windowLargerThanTheAreaGrowsTheFrame()
{
    // After the trigger, the frame must be taller than before and its viewport must contain the
    // window's whole geometry, while the frame itself stays unmaximised.
    Program p;
    MainFrame &frame = p.makeFrame();
    frame.setCommand(QStringLiteral("BrowseCARDS"), testWindows(false, QSize(420, 230)));
    QVERIFY(p.openFrame());
    QVERIFY(p.passLogin());
    const QSize before = frame.size();
    p.action(QStringLiteral("BrowseCARDS"))->trigger();
    QWidget *sub = p.windows().last()->placedWindow();
    QTRY_VERIFY(sub->isVisible());
    QVERIFY(frame.height() > before.height());
    QVERIFY2(frame.area()->viewport()->rect().contains(sub->geometry()),
             qPrintable(QStringLiteral("window %1x%2 in an area of %3x%4")
                            .arg(sub->width())
                            .arg(sub->height())
                            .arg(frame.area()->viewport()->width())
                            .arg(frame.area()->viewport()->height())));
    QVERIFY(!frame.isMaximized());
}

// A maximised frame keeps its size: a window larger than its area shows its top left corner and
// the area scrolls to the rest.
void tst_MainFrame::maximisedFrameScrollsToAWindowLargerThanItsArea()
{
    // Once maximised, the frame keeps exactly its size when a 900 by 600 unit window opens. The
    // window sits at 0,0, and both scroll bars of the area gain a range to reach the rest.
    Program p;
    MainFrame &frame = p.makeFrame();
    frame.setCommand(QStringLiteral("BrowseCARDS"), testWindows(false, QSize(900, 600)));
    QVERIFY(p.openFrame());
    QVERIFY(p.passLogin());
    frame.showMaximized();
    QTRY_VERIFY(frame.isMaximized());
    const QSize maximised = frame.size();
    p.action(QStringLiteral("BrowseCARDS"))->trigger();
    QWidget *sub = p.windows().last()->placedWindow();
    QTRY_VERIFY(sub->isVisible());
    QCOMPARE(frame.size(), maximised);
    QCOMPARE(sub->pos(), QPoint(0, 0));
    QTRY_VERIFY(frame.area()->horizontalScrollBar()->maximum() > 0);
    QTRY_VERIFY(frame.area()->verticalScrollBar()->maximum() > 0);
}

// A window taller than the screen: the area scrolls to its bottom, and the frame grows by the
// scroll bar as well, so that the window's whole width (its close box) stays in reach.
void tst_MainFrame::windowTallerThanTheScreenKeepsItsWidthInReach()
{
    // windowPx is captured by reference and filled in only after the frame is open, because its
    // width comes from the frame's own measurements; the factory reads it when the command is
    // triggered.
    Program p;
    MainFrame &frame = p.makeFrame();
    QSize windowPx;
    frame.setCommand(QStringLiteral("BrowseCARDS"), [&windowPx](DataContext &context) {
        auto *w = new TestWindow(context, false, QSize(40, 40));
        w->setMinimumSize(windowPx);
        w->resize(windowPx);
        return w;
    });
    QVERIFY(p.openFrame());
    QVERIFY(p.passLogin());
    const QRect screen = frame.screen()->availableGeometry();
    QMdiArea *area = frame.area();
    // around is the part of the frame's outer width not taken by the viewport. For example, a 1920
    // px wide screen with around 16, bar 17 and border 2×4 = 8 gives a window 1920 − 16 − 17 − 8 −
    // 2 = 1877 px wide, and 100 px taller than the screen.
    const int around = frame.frameGeometry().width() - area->viewport()->width();
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    const int border = 2 * area->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, area);
    // As wide as the screen holds beside the scroll bar, and taller than the screen.
    windowPx = QSize(screen.width() - around - bar - border - 2, screen.height() + 100);
    // Precondition: the frame as it stands is too narrow for the window plus its border, so the
    // checks below pass only if the frame grows.
    QVERIFY(frame.frameGeometry().width() < windowPx.width() + border + around);
    p.action(QStringLiteral("BrowseCARDS"))->trigger();
    QWidget *sub = p.windows().last()->placedWindow();
    QTRY_VERIFY(sub->isVisible());
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
    // Once the vertical scroll bar has appeared, the viewport must still be at least as wide as
    // the window, and the area must need no horizontal scrolling.
    QVERIFY2(sub->width() <= area->viewport()->width(),
             qPrintable(QStringLiteral("window %1 px wide in an area of %2 px")
                            .arg(sub->width())
                            .arg(area->viewport()->width())));
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
}

// A form comes up over its maximised list as a window of its own size and never stores itself
// as maximised (nor opens maximised when an earlier run stored it so); when it closes, its list
// is in front again, maximised as it was.
void tst_MainFrame::formOverAMaximisedListIsNeverMaximised()
{
    // An earlier run's Maximize Yes for UpdateCARDS is stored before the form opens. The
    // fixed-size form, run as a child of the maximised list, must become the active subwindow at
    // its designed size and not maximised, while the list stays maximised. Closing the form must
    // store Maximize No for it and bring the list back to the front, still maximised.
    Program p;
    MainFrame &frame = p.makeFrame();
    frame.setCommand(QStringLiteral("BrowseCARDS"), testWindows());
    QVERIFY(p.openFrame());
    QVERIFY(p.passLogin());
    p.session.settings().setValue(QStringLiteral("UpdateCARDS"), QStringLiteral("Maximize"), QStringLiteral("Yes"));
    ProcedureWindow *list = frame.startCommand(QStringLiteral("BrowseCARDS"));
    QVERIFY(list);
    list->placedWindow()->showMaximized();
    QTRY_VERIFY(list->placedWindow()->isMaximized());
    auto *form = new TestWindow(list->context(), false, QSize(150, 90), false, QStringLiteral("UpdateCARDS"));
    list->runChild(form);
    QWidget *formWindow = form->placedWindow();
    QTRY_VERIFY(formWindow->isVisible());
    QCOMPARE(frame.area()->activeSubWindow(), formWindow);
    QVERIFY(!formWindow->isMaximized());
    QCOMPARE(form->size(), form->designedSizePx());
    QVERIFY(list->placedWindow()->isMaximized());
    formWindow->close();
    const SettingsFile &ini = p.session.settings();
    QCOMPARE(ini.value(QStringLiteral("UpdateCARDS"), QStringLiteral("Maximize")), QStringLiteral("No"));
    QCOMPARE(frame.area()->activeSubWindow(), list->placedWindow());
    QVERIFY(list->placedWindow()->isMaximized());
}

// A window's placement is in the settings file as soon as the window closes, not only after
// the program's normal end.
void tst_MainFrame::placementWrittenWhenTheWindowCloses()
{
    // Moves and closes one window, then reads a separate SettingsFile loaded from disk rather than
    // the session's copy, so the checks show that the file itself was written at the close. The
    // Login section being there too shows the login window's placement was written when it went
    // away after passLogin; the frame stays visible throughout.
    Program p;
    MainFrame &frame = p.makeFrame();
    frame.setCommand(QStringLiteral("BrowseCARDS"), testWindows());
    QVERIFY(p.openFrame());
    QVERIFY(p.passLogin());
    ProcedureWindow *w = frame.startCommand(QStringLiteral("BrowseCARDS"));
    QVERIFY(w);
    w->placedWindow()->move(30, 20);
    w->placedWindow()->close();
    SettingsFile onDisk(SettingsFile::pathIn(p.dir.path()));
    QVERIFY(onDisk.load());
    QCOMPARE(onDisk.value(QStringLiteral("BrowseCARDS"), QStringLiteral("Maximize")), QStringLiteral("No"));
    QVERIFY(onDisk.contains(QStringLiteral("BrowseCARDS"), QStringLiteral("XPos")));
    QCOMPARE(onDisk.value(QStringLiteral("Login"), QStringLiteral("Maximize")), QStringLiteral("No"));
    QVERIFY(frame.isVisible());
}

// The plain list windows have their record buttons on the page of their sheet, and the Tab key
// goes from the buttons to the sheet's tab. Windows of the frame share the frame's focus chain:
// one left broken when a window goes (links to its deleted widgets) crashed the program the
// next time a window opened or closed.
void tst_MainFrame::listWindowsLeaveTheFocusChainSound()
{
    // Each of three rounds opens a plain list window on the Kalendar table with a single column.
    // It checks that the frame's focus chain has no fault, and that Tab from the view goes through
    // the insert, change and delete buttons, the sheet's tab bar and the close button. It then
    // closes the window by a mouse click, waits for its deletion and checks the chain again.
    // Repeating the rounds catches a chain that is left broken by one window and fails only when
    // the next one opens or closes.
    Program p;
    MainFrame &frame = p.makeFrame();
    frame.setCommand(QStringLiteral("Kalendar"), [](DataContext &context) {
        PlainBrowseWindow::Design design;
        design.title = QStringLiteral("Browse the Kalendar file");
        design.widthDu = 280;
        design.heightDu = 198;
        design.key = KAL::KeyKod;
        design.columns = {BrowseColumn::ofField(KAL::NAZEV, QStringLiteral("nazev"), 80, Qt::AlignLeft, Qt::AlignLeft,
                                                QStringLiteral("s30"))};
        return new PlainBrowseWindow(QStringLiteral("Kalendar"), context, TableId::KALENDAR, design);
    });
    QVERIFY(p.openFrame());
    QVERIFY(p.passLogin());
    for (int i = 0; i < 3; ++i) {
        auto *w = qobject_cast<PlainBrowseWindow *>(frame.startCommand(QStringLiteral("Kalendar")));
        QVERIFY(w);
        // An empty string from focusChainFault means no fault was found in the frame's chain.
        QCOMPARE(WidgetTest::focusChainFault(&frame), QString());
        QWidget *tab = w->sheet()->tabBar();
        const QList<QWidget *> order{w->list()->view(), w->insertButton(), w->changeButton(),
                                     w->deleteButton(),  tab,             w->closeButton()};
        QCOMPARE(WidgetTest::focusOrder(w->list()->view(), order), order);
        QPointer<PlainBrowseWindow> alive(w);
        QTest::mouseClick(w->closeButton(), Qt::LeftButton);
        // Waits until the QPointer has cleared, so the window really is destroyed before the chain
        // is checked again.
        QVERIFY(WidgetTest::deletedLater(alive));
        QCOMPARE(WidgetTest::focusChainFault(&frame), QString());
    }
}

// With one person in the address book and nobody chosen in the login, closing the frame while the
// login is up runs the password check, and that check fails. close returns false, WrongPassword is
// reported, the program end gets code 0, closed is never emitted, and no Main section is written.
void tst_MainFrame::closingDuringLoginChecksThePassword()
{
    Program p;
    {
        // Somebody in the address book, and nobody chosen: the check fails.
        DataContext other(p.dir.path());
        FileManager &fm = other.file(TableId::ADR_DAT);
        fm.open();
        fm.record().clear();
        fm.record().setInteger(ADR::KOD, 1);
        fm.record().setText(ADR::NAZEV, QStringLiteral("Adámek Aleš"));
        QVERIFY(fm.insert().ok());
        fm.close();
    }
    QVERIFY(p.openFrame());
    QSignalSpy closed(p.frame.get(), &MainFrame::closed);
    QVERIFY(!p.frame->close());
    QCOMPARE(p.ends, QList<int>{0});
    QVERIFY(p.reporter.saw(MessageId::WrongPassword));
    QCOMPARE(closed.count(), 0);
    QVERIFY(!p.session.settings().sections().contains(QStringLiteral("Main")));
}

// With one window whose canClose says no, closing the frame returns false, closed is not emitted,
// the frame stays visible and no Main section is written. After refuse is cleared, Exit is found
// by its text in the first menu; triggering it closes the frame and its windows, emits closed once
// and writes the Main section.
void tst_MainFrame::windowThatRefusesKeepsTheFrameOpen()
{
    Program p;
    MainFrame &frame = p.makeFrame();
    frame.setCommand(QStringLiteral("BrowseCARDS"), testWindows(true));
    frame.setCommand(QStringLiteral("Kalendar"), testWindows());
    QVERIFY(p.openFrame());
    QVERIFY(p.passLogin());
    auto *refusing = static_cast<TestWindow *>(frame.startCommand(QStringLiteral("BrowseCARDS")));
    QVERIFY(refusing);
    QVERIFY(frame.startCommand(QStringLiteral("Kalendar")));
    QSignalSpy closed(&frame, &MainFrame::closed);
    QVERIFY(!frame.close());
    QCOMPARE(closed.count(), 0);
    QVERIFY(frame.isVisible());
    QVERIFY(!p.session.settings().sections().contains(QStringLiteral("Main")));

    // "E&xit" closes the frame with its windows once none refuses.
    refusing->refuse = false;
    QAction *exit = nullptr;
    // The first menu of the bar is File, as menuTree shows.
    for (QAction *a : frame.menuBar()->actions().first()->menu()->actions())
        if (a->text() == QLatin1String("E&xit"))
            exit = a;
    QVERIFY(exit);
    exit->trigger();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!frame.isVisible());
    QTRY_COMPARE(p.windows().size(), 0);
    QVERIFY(p.session.settings().sections().contains(QStringLiteral("Main")));
}

void tst_MainFrame::printSetupOpensThePrinterDialog()
{
    Program p;
    QVERIFY(p.openFrame());
    // Print Setup is the first item of the File menu, and it stays disabled until the login
    // passes.
    QAction *setup = p.frame->menuBar()->actions().first()->menu()->actions().first();
    QVERIFY(!setup->isEnabled());
    QVERIFY(p.passLogin());
    QVERIFY(setup->isEnabled());
    bool seen = false;
    // trigger opens the dialog modally and returns only once it is closed, so this queued lambda
    // polls for a QPrintDialog from inside that modal loop and rejects it. seen being true after
    // trigger proves that the dialog came up.
    QTimer::singleShot(0, [&seen] {
        (void)QTest::qWaitFor([&seen] {
            if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
                seen = true;
                dialog->reject();
            }
            return seen;
        });
    });
    setup->trigger();
    QVERIFY(seen);
}

// Buttons and icon are stored as plain ints and compared with the box's values cast to int. file
// and errorText feed MessageArgs; each expected text shows where they land in the message.
void tst_MainFrame::messageBoxTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("icon");
    const int ok = QMessageBox::Ok;
    // Yes and No combined, as a question box carries them.
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    QTest::newRow("notice with line breaks and details")
        << int(MessageId::ReadFailed) << "adresar" << "disk I/O error" << QStringLiteral("Chyba při čtení databáze")
        << QStringLiteral("Vznikla chyba při čtení záznamu z databáze: adresar.\ndisk I/O error\n\nOtevřené okno bude zavřeno.")
        << ok << int(QMessageBox::Warning);
    QTest::newRow("question") << int(MessageId::ConfirmDelete) << "" << "" << QStringLiteral("Potvrzení vymazání")
                              << QStringLiteral("Opravdu chcete vymazat záznam ?") << yesNo << int(QMessageBox::Question);
    QTest::newRow("question with details")
        << int(MessageId::RetryAutoNumber) << "" << "database is locked" << QStringLiteral("Chyba")
        << QStringLiteral("Pokus o automatické očíslování záznamu selhal.\nChyba: database is locked.\nMám pokus opakovat?")
        << yesNo << int(QMessageBox::Question);
    QTest::newRow("fatal with its suffix")
        << int(MessageId::CreateFailed) << "SETINGS" << "unable to open database file" << QStringLiteral("Chyba databáze")
        << QStringLiteral("Při vytváření databáze SETINGS vznikla chyba\nunable to open database file  Stiskněte OK pro ukončení programu")
        << ok << int(QMessageBox::Critical);
    // The detail holds markup and a %File marker, and both must appear unchanged; the box's plain
    // text format keeps the tags from being rendered.
    QTest::newRow("a detail is shown as it is") << int(MessageId::InsertFailed) << "" << "<b>not bold</b> %File"
                                                << QStringLiteral("Vložení záznamu")
                                                << QStringLiteral("Vznikla chyba během vkládaní/uložení záznamu.\n<b>not bold</b> %File")
                                                << ok << int(QMessageBox::Warning);
    // A null title: this message's box must come with an empty window title.
    QTest::newRow("wrong password") << int(MessageId::WrongPassword) << "" << "" << QString()
                                    << QStringLiteral("Nespravne heslo!!!") << ok << int(QMessageBox::Warning);
}

// Builds the box without showing it, then checks its title, text, plain text format, standard
// buttons and icon against the row.
void tst_MainFrame::messageBoxTexts()
{
    QFETCH(int, id);
    QFETCH(QString, file);
    QFETCH(QString, errorText);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, buttons);
    QFETCH(int, icon);
    MessageArgs args;
    args.file = file;
    args.errorText = errorText;
    const std::unique_ptr<QMessageBox> box = MessageBoxReporter::createBox(MessageId(id), args);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(int(box->standardButtons()), buttons);
    QCOMPARE(int(box->icon()), icon);
}

// Escape closes a question as No.
void tst_MainFrame::questionsAnswerYesOrNo_data()
{
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << int(ErrorReporter::Answer::Yes);
    QTest::newRow("No") << int(QMessageBox::No) << int(ErrorReporter::Answer::No);
    QTest::newRow("Escape is No") << int(QMessageBox::Escape) << int(ErrorReporter::Answer::No);
}

void tst_MainFrame::questionsAnswerYesOrNo()
{
    QFETCH(int, press);
    QFETCH(int, answer);
    // report() shows a real modal box here. pressWhenShown is queued before it, so that its press
    // runs inside the box's event loop and report() can return.
    MessageBoxReporter reporter;
    QString title;
    pressWhenShown(QMessageBox::StandardButton(press), &title);
    QCOMPARE(int(reporter.report(MessageId::CancelChanges, {})), answer);
    QCOMPARE(title, QStringLiteral("Změny nebudou uloženy!"));

    // A notice is only confirmed.
    pressWhenShown(QMessageBox::Ok);
    // A notice is answered with Ok whichever way it was closed, and has no Yes or No.
    QCOMPARE(reporter.report(MessageId::DuplicateKey, {}), ErrorReporter::Answer::Ok);
}

// The program end is replaced with a lambda that collects exit codes. A fatal message must call it
// exactly once with a nonzero code; a notice afterwards must leave the count at one.
void tst_MainFrame::fatalMessageEndsTheProgram()
{
    MessageBoxReporter reporter;
    QList<int> ends;
    reporter.setProgramEnd([&ends](int code) { ends << code; });
    pressWhenShown(QMessageBox::Ok);
    reporter.report(MessageId::KeyRebuildFailed, {});
    QCOMPARE(ends.size(), 1);
    QVERIFY(ends.first() != 0);

    // A notice does not end it.
    pressWhenShown(QMessageBox::Ok);
    reporter.report(MessageId::BadKey, {});
    QCOMPARE(ends.size(), 1);
}

// Once Translations is installed, the Yes and No buttons of a question box, with their mnemonic
// ampersands removed, must read Ano and Ne.
void tst_MainFrame::standardButtonsSpeakCzech()
{
    QString error;
    QVERIFY2(Translations::install(&error), qPrintable(error));
    const std::unique_ptr<QMessageBox> box = MessageBoxReporter::createBox(MessageId::ConfirmDelete, {});
    QCOMPARE(box->button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Ano"));
    QCOMPARE(box->button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Ne"));
}

// QTEST_MAIN creates the application object that the widget tests need and runs every private
// slot. The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_MainFrame)
#include "tst_mainframe.moc"
