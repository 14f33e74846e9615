#include "programrun.h"

#include "demogenerator.h"
#include "login.h"
#include "mainframe.h"
#include "programwindows.h"
#include "settingsfile.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QScreen>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long the program is given for what a user would see at once (a window opening, a menu).
constexpr int PromptMs = 10000;

QMdiSubWindow *subWindowOf(const ProcedureWindow *window)
{
    return window ? qobject_cast<QMdiSubWindow *>(window->placedWindow()) : nullptr;
}

// A user's click gives the window under the pointer the keyboard, as the desktop's window
// manager does; the tests' X server has none, and a menu that closed may have left the keyboard
// nowhere. A pop-up (an open menu or list) keeps it.
void focusWindowOf(QWidget *widget)
{
    QWidget *window = widget ? widget->window() : nullptr;
    if (!window || QApplication::activePopupWidget() || window->isActiveWindow())
        return;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, PromptMs))
        qWarning("the window %s did not get the keyboard", qPrintable(window->windowTitle()));
}

} // namespace

ProgramRun::ProgramRun()
{
    m_dir = m_scratch.file(QStringLiteral("demo"));
    QString error;
    m_ready = DemoGenerator::createDemo(m_dir, DemoGenerator::DemoOptions{}, &error);
    if (!m_ready)
        qWarning("the demo installation was not made: %s", qPrintable(error));
    m_watch.setInterval(50);
    QObject::connect(&m_watch, &QTimer::timeout, [this] { watchMessages(); });
}

ProgramRun::~ProgramRun() = default;

QString ProgramRun::dataDir() const
{
    return m_dir;
}

int ProgramRun::run(const std::function<void(ProgramRun &)> &script)
{
    if (!m_ready)
        return -1;
    m_messages.clear();
    m_answers.clear();
    // A refused password ends the program at once (std::exit in the program): here the run ends
    // with its exit code instead, so that the test goes on.
    Login::setProgramEnd([](int exitCode) { QCoreApplication::exit(exitCode); });
    m_watch.start();
    // The script runs inside the program's event loop, once the frame has shown its login.
    QTimer start;
    start.setInterval(50);
    QObject::connect(&start, &QTimer::timeout, [this, &start, script] {
        MainFrame *f = frame();
        if (!f || !f->login() || !f->login()->isVisible())
            return;
        start.stop();
        script(*this);
        endWhatIsLeft();
    });
    start.start();
    const int code = MainFrame::runProgram(m_dir, programWindows());
    m_watch.stop();
    Login::setProgramEnd({});
    return code;
}

void ProgramRun::endWhatIsLeft()
{
    MainFrame *f = frame();
    if (!f || !f->isVisible())
        return;
    // The script stopped with the program still running (a failed check): it is ended as a user
    // would, whatever its windows ask answered No, and the test has failed already.
    if (!QTest::currentTestFailed())
        QTest::qFail("the script left the program running", __FILE__, __LINE__);
    for (int i = 0; i < 5 && f->isVisible(); ++i) {
        if (f->login())
            f->login()->placedWindow()->close();
        for (int a = 0; a < 5; ++a)
            m_answers.append(QMessageBox::No);
        f->close();
        QTest::qWait(100);
    }
    if (f->isVisible())
        QCoreApplication::exit(99);
}

MainFrame *ProgramRun::frame() const
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<MainFrame *>(w))
            return f;
    return nullptr;
}

bool ProgramRun::logIn(const QString &person, const QString &password)
{
    Login *login = frame() ? frame()->login() : nullptr;
    if (!login)
        return false;
    QComboBox *people = login->personList();
    const int index = people->findText(person);
    if (index < 0) {
        qWarning("logIn: nobody called %s in the list", qPrintable(person));
        return false;
    }
    // Chosen from the open list, as with the mouse.
    click(people);
    if (!QTest::qWaitFor([people] { return people->view()->isVisible(); }, PromptMs)) {
        qWarning("logIn: the list of people did not open");
        return false;
    }
    // A list that has just opened does not take a release of the button that opened it.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QAbstractItemView *view = people->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(index, 0)).center());
    const bool closed = QTest::qWaitFor([people] { return !people->view()->isVisible(); }, PromptMs);
    if (!closed || people->currentIndex() != index) {
        qWarning("logIn: %s was not chosen (row %d chosen)", qPrintable(person), people->currentIndex());
        return false;
    }
    click(login->passwordEntry());
    QTest::keyClicks(login->passwordEntry(), password);
    click(login->okButton());
    return QTest::qWaitFor([this] { return frame() && frame()->acceptsCommands(); }, PromptMs);
}

QMenu *ProgramRun::openMenu(const QString &title)
{
    MainFrame *f = frame();
    if (!f)
        return nullptr;
    QMenuBar *bar = f->menuBar();
    for (QAction *a : bar->actions()) {
        if (a->text() != title || !a->menu())
            continue;
        focusWindowOf(bar);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
        QMenu *menu = a->menu();
        return QTest::qWaitFor([menu] { return menu->isVisible(); }, PromptMs) ? menu : nullptr;
    }
    return nullptr;
}

bool ProgramRun::chooseItem(QMenu *menu, const QString &item)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == item) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return QTest::qWaitFor([menu] { return !menu->isVisible(); }, PromptMs);
        }
    }
    menu->close();
    return false;
}

ProcedureWindow *ProgramRun::choose(const QString &menu, const QString &item)
{
    QMenu *popup = openMenu(menu);
    if (!popup)
        return nullptr;
    const QList<ProcedureWindow *> before = windows();
    if (!chooseItem(popup, item))
        return nullptr;
    for (ProcedureWindow *w : windows())
        if (!before.contains(w))
            return w;
    return nullptr;
}

ProcedureWindow *ProgramRun::press(const QString &caption)
{
    MainFrame *f = frame();
    if (!f)
        return nullptr;
    for (QToolButton *b : f->findChildren<QToolButton *>()) {
        if (!b->defaultAction() || b->defaultAction()->text() != caption)
            continue;
        const QList<ProcedureWindow *> before = windows();
        click(b);
        for (ProcedureWindow *w : windows())
            if (!before.contains(w))
                return w;
        return nullptr;
    }
    return nullptr;
}

bool ProgramRun::exit()
{
    QPointer<MainFrame> alive(frame());
    QMenu *file = openMenu(QStringLiteral("File"));
    if (!file || !chooseItem(file, QStringLiteral("E&xit")))
        return false;
    return QTest::qWaitFor([alive] { return !alive || !alive->isVisible(); }, PromptMs);
}

QList<ProcedureWindow *> ProgramRun::windows() const
{
    QList<ProcedureWindow *> out;
    if (MainFrame *f = frame()) {
        for (QMdiSubWindow *sub : f->area()->subWindowList(QMdiArea::CreationOrder))
            if (auto *w = qobject_cast<ProcedureWindow *>(sub->widget()); w && sub->isVisible())
                out.append(w);
    }
    return out;
}

ProcedureWindow *ProgramRun::activeWindow() const
{
    MainFrame *f = frame();
    QMdiSubWindow *sub = f ? f->area()->activeSubWindow() : nullptr;
    return sub ? qobject_cast<ProcedureWindow *>(sub->widget()) : nullptr;
}

bool ProgramRun::closeWithButton(ProcedureWindow *window, const QString &text)
{
    QPointer<ProcedureWindow> alive(window);
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        if (b->text() == text && b->isVisible()) {
            click(b);
            return QTest::qWaitFor([this, alive] { return !alive || !windows().contains(alive.data()); }, PromptMs);
        }
    }
    return false;
}

bool ProgramRun::clickTitleBar(ProcedureWindow *window, QStyle::SubControl part)
{
    QMdiSubWindow *sub = subWindowOf(window);
    if (!sub)
        return false;
    focusWindowOf(sub);
    // Where the sub-window draws the part: its style's title bar.
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = sub->windowState();
    option.text = sub->windowTitle();
    option.icon = sub->windowIcon();
    const int border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub);
    option.rect = QRect(border, border, sub->width() - 2 * border, height);
    const QRect rect = sub->style()->subControlRect(QStyle::CC_TitleBar, &option, part, sub);
    if (!rect.isValid())
        return false;
    // The pointer moves onto the part in small steps before it is pressed, as a hand moves the
    // mouse: the sub-window notes the button under the pointer only from the second move over it
    // (the first ends a move of the window it may have begun). The events go through the frame's
    // window at once, as the desktop's would; a move of the real pointer would reach the program
    // only some time later.
    QWindow *screenWindow = sub->window()->windowHandle();
    const QPoint at = sub->mapTo(sub->window(), rect.center());
    for (const int dx : {-3, -1, 0})
        QTest::mouseMove(screenWindow, at + QPoint(dx, 0));
    QTest::mousePress(screenWindow, Qt::LeftButton, {}, at);
    QTest::mouseRelease(screenWindow, Qt::LeftButton, {}, at);
    return true;
}

bool ProgramRun::closeWithCloseBox(ProcedureWindow *window)
{
    QPointer<ProcedureWindow> alive(window);
    if (!clickTitleBar(window, QStyle::SC_TitleBarCloseButton))
        return false;
    return QTest::qWaitFor([this, alive] { return !alive || !windows().contains(alive.data()); }, PromptMs);
}

bool ProgramRun::closeWithKeys(ProcedureWindow *window)
{
    QPointer<ProcedureWindow> alive(window);
    QMdiSubWindow *sub = subWindowOf(window);
    if (!sub || frame()->area()->activeSubWindow() != sub)
        return false;
    focusWindowOf(sub);
    key(Qt::Key_F4, Qt::ControlModifier);
    return QTest::qWaitFor([this, alive] { return !alive || !windows().contains(alive.data()); }, PromptMs);
}

void ProgramRun::click(QWidget *widget)
{
    focusWindowOf(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

ProcedureWindow *ProgramRun::formFrom(ProcedureWindow *window, const QString &name)
{
    auto *button = window->findChild<QPushButton *>(name);
    if (!button)
        return nullptr;
    click(button);
    const bool shown =
        QTest::qWaitFor([window] { return window->runningChild() && window->runningChild()->isVisible(); }, 10000);
    return shown ? window->runningChild() : nullptr;
}

void ProgramRun::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (target)
        QTest::keyClick(target, key, modifiers);
}

void ProgramRun::answerNextMessage(QMessageBox::StandardButton button)
{
    m_answers.append(button);
}

void ProgramRun::watchMessages()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    QAbstractButton *button = nullptr;
    if (!m_answers.isEmpty()) {
        button = box->button(m_answers.takeFirst());
    } else {
        m_messages.append(box->windowTitle() + QStringLiteral(": ") + box->text());
        button = box->defaultButton() ? box->defaultButton() : box->escapeButton();
    }
    if (!button && !box->buttons().isEmpty())
        button = box->buttons().first();
    if (button)
        button->click();
}

std::unique_ptr<SettingsFile> ProgramRun::settings() const
{
    auto file = std::make_unique<SettingsFile>(SettingsFile::pathIn(m_dir));
    file->load();
    return file;
}

namespace {

// Xvfb on a display it chooses itself among the free ones (-displayfd), so that tests running at
// the same time never meet.
class XServer
{
public:
    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            // The server goes with the test even when the test dies without unwinding (a crash,
            // CTest's timeout): no X server is left behind on the machine.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
            }
            const QByteArray fd = QByteArray::number(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1400x1000x24", "-nolisten", "tcp",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        QByteArray display;
        pollfd p{fds[0], POLLIN, 0};
        while (!display.endsWith('\n') && poll(&p, 1, 20000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1)
                break;
            display.append(c);
        }
        close(fds[0]);
        display = display.trimmed();
        if (display.isEmpty())
            return false;
        qputenv("DISPLAY", ":" + display);
        return true;
    }

    ~XServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid = -1;
};

} // namespace

int runEndToEndTest(int argc, char **argv, QObject &test)
{
    XServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the X server (Xvfb) for the end-to-end tests could not be started\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("halvane"));
    // The server's own pointer stays in the screen's corner, away from the program's windows:
    // the tests move the mouse through the program's windows themselves, and the server would
    // otherwise tell a window that appears under its pointer that the pointer is there.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        QCursor::setPos(screen->geometry().bottomRight());
    return QTest::qExec(&test, argc, argv);
}
