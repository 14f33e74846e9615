/*
 * Runs the program's main window: an MDI area for procedure windows, plus a menu and toolbar whose
 * actions start windows by procedure name through factories registered with setCommand. Every
 * command stays disabled until the login passes. The first show queues runLogin, and the Login's
 * finished signal leads to loginPassed, which sets m_accepting and enables the commands. The
 * frame's placement is kept in the settings in dialog units under the "Main" section. runProgram
 * drives the whole run: it starts the session and opens the main data, runs the event loop, then
 * closes the session and writes the settings before the frame is destroyed.
 */
#include "mainframe.h"

#include "datacontext.h"
#include "errorreporter.h"
#include "images.h"
#include "login.h"
#include "messageboxreporter.h"
#include "platform.h"
#include "procedurewindow.h"
#include "programsession.h"
#include "settingsfile.h"
#include "storewait.h"
#include "translations.h"
#include "waitwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

// Used both as the settings section for the frame's placement and as the current procedure name
// while no other procedure is current.
const QString MainSection = QStringLiteral("Main");
// The frame's designed size, in dialog units of its font.
constexpr int DesignedWidthDu = 480;
constexpr int DesignedHeightDu = 300;

// One printer for the whole program, created by printer() on first use and deleted by its post
// routine.
QPrinter *sharedPrinter = nullptr;

QFont tahoma()
{
    return QFont(QStringLiteral("Tahoma"), 8);
}

} // namespace

MainFrame::MainFrame(DataContext &context, QWidget *parent)
    : QMainWindow(parent)
    , m_context(context)
{
    setCurrentProcedure(MainSection);

    setWindowTitle(QStringLiteral("Application"));
    setWindowIcon(Images::icon(Images::Program));
    setFont(tahoma());

    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("frameArea"));
    // The viewport's resize events reach eventFilter, which repaints the wallpaper scaled to the
    // new viewport size.
    m_area->viewport()->installEventFilter(this);
    // A window larger than the screen can hold is reached by scrolling the area.
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A window that comes to the front over a maximised one keeps its own size (and the other
    // stays maximised behind it): a form is never maximised because its list is.
    m_area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(m_area);
    // The destructor clears this registration only while it still points at this frame's area.
    Shell::setFrameArea(m_area);

    // Ctrl+F4 closes the window in front, as the program's users know it, on every desktop
    // (some give a frame's windows only Ctrl+W).
    const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
    // The shortcut is added only when the platform's Close bindings lack Ctrl+F4, so the key is
    // never bound twice.
    if (!QKeySequence::keyBindings(QKeySequence::Close).contains(ctrlF4)) {
        auto *closeKey = new QShortcut(ctrlF4, this);
        connect(closeKey, &QShortcut::activated, this, [this] {
            if (QMdiSubWindow *sub = m_area->activeSubWindow())
                sub->close();
        });
    }

    buildMenus();
    buildToolbar();
    // Creates the status bar so the actions' status tips have somewhere to show.
    statusBar();
    // m_accepting is still false here, so every command and Print Setup start out disabled.
    updateCommands();
}

MainFrame::~MainFrame()
{
    if (Shell::frameArea() == m_area)
        Shell::setFrameArea(nullptr);
}

Login *MainFrame::login() const
{
    return m_login.data();
}

// The eleven distinct procedure names that buildMenus and buildToolbar attach to commands;
// "BrowseLOG_POKOJE" is on both the menu and the toolbar but is listed once.
QStringList MainFrame::procedureNames()
{
    return {QStringLiteral("BrowseLOG_POKOJE"), QStringLiteral("BrowseCARDS"), QStringLiteral("BrowseGCU_POK"),
            QStringLiteral("Nastaveni"),        QStringLiteral("Kalendar"),    QStringLiteral("alarmGCU"),
            QStringLiteral("all_settings"),     QStringLiteral("BrowseAdresar"), QStringLiteral("BrowsePristupy"),
            QStringLiteral("ExportDochazky"),

QStringLiteral("HistorieZmen")};
}

QAction *MainFrame::addCommand(QMenu *menu, const QString &text, const QString &statusText, const QString &procedure)
{
    // With no menu the action belongs to the frame alone, as the toolbar buttons need.
    QAction *action = menu ? menu->addAction(text) : new QAction(text, this);
    action->setObjectName(procedure);
    if (!statusText.isEmpty())
        action->setStatusTip(statusText);
    // The factory is looked up when the action fires, so a factory set after the menus are built
    // is still used.
    connect(action, &QAction::triggered, this, [this, procedure] { startCommand(procedure); });
    // One procedure may have several actions (menu and toolbar), and updateCommands enables or
    // disables each of them.
    m_commandActions.emplace_back(procedure, action);
    return action;
}

void MainFrame::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    m_printSetup = file->addAction(QStringLiteral("&Print Setup ..."));
    m_printSetup->setStatusTip(QStringLiteral("Setup printer"));
    connect(m_printSetup, &QAction::triggered, this, &MainFrame::printSetup);
    file->addSeparator();
    m_exit = file->addAction(QStringLiteral("E&xit"));
    m_exit->setStatusTip(QStringLiteral("Exit this application"));
    // Exit goes through close(), so closeEvent's login and open-window checks apply.
    connect(m_exit, &QAction::triggered, this, &QWidget::close);

    QMenu *browse = menuBar()->addMenu(QStringLiteral("Browse"));
    const QString logs = QStringLiteral("Browse Komunikační logy pristupu do pokoju");
    const QString cards = QStringLiteral("Browse Databáze karet");
    addCommand(browse, logs, logs, QStringLiteral("BrowseLOG_POKOJE"));
    addCommand(browse, cards, cards, QStringLiteral("BrowseCARDS"));

    QMenu *settings = menuBar()->addMenu(QStringLiteral("Nastaveni"));
    addCommand(settings, QStringLiteral("Nastavení gcu"), QString(), QStringLiteral("BrowseGCU_POK"));
    addCommand(settings, QStringLiteral("Nastaveni programu"), QString(), QStringLiteral("Nastaveni"));
    addCommand(settings, QStringLiteral("Kalendář"), QString(), QStringLiteral("Kalendar"));
    addCommand(settings, QStringLiteral("Nastavení alarm gcu"), QString(), QStringLiteral("alarmGCU"));
    addCommand(settings, QStringLiteral("Nastavení test"), QString(), QStringLiteral("all_settings"));
    addCommand(settings, QStringLiteral("Export docházky"), QString(), QStringLiteral("ExportDochazky"));
    addCommand(settings, QStringLiteral("Historie změn"), QStringLiteral("Kdo co v programu změnil"),
               QStringLiteral("HistorieZmen"));
}

void MainFrame::buildToolbar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    // Together with the hidden toggle action, this keeps the fixed toolbar from being hidden
    // through a context menu.
    setContextMenuPolicy(Qt::NoContextMenu);

    struct Button {
        const char *caption;
        Images::Icon icon;
        const char *procedure;
    };
    const Button buttons[] = {
        {"Docházka", Images::Attendance, "BrowseAdresar"},
        {"Log záznamy", Images::Log, "BrowseLOG_POKOJE"},
        {"Přístupy", Images::Access, "BrowsePristupy"},
    };
    QFont captionFont = tahoma();
    for (const Button &b : buttons) {
        const QString caption = QString::fromUtf8(b.caption);
        QAction *action = addCommand(nullptr, caption, QString(), QString::fromLatin1(b.procedure));
        action->setIcon(Images::icon(b.icon));

        // A picture button, and its caption as a text of its own beneath it.
        auto *cell = new QWidget(bar);
        auto *column = new QVBoxLayout(cell);
        column->setContentsMargins(6, 2, 6, 2);
        column->setSpacing(1);
        auto *button = new QToolButton(cell);
        // The button follows the action's enabled state, so updateCommands covers the toolbar too.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(32, 32));
        button->setAutoRaise(true);
        auto *label = new QLabel(caption, cell);
        label->setObjectName(QStringLiteral("caption"));
        label->setFont(captionFont);
        label->setAlignment(Qt::AlignHCenter);
        label->setStyleSheet(QStringLiteral("color: rgb(128, 128, 128);"));
        column->addWidget(button, 0, Qt::AlignHCenter);
        column->addWidget(label, 0, Qt::AlignHCenter);
        bar->addWidget(cell);
    }
}

void MainFrame::setCommand(const QString &procedureName, Shell::WindowFactory factory)
{
    // An empty factory removes the procedure, and its actions become disabled on the next line.
    if (factory)
        m_commands[procedureName] = std::move(factory);
    else
        m_commands.erase(procedureName);
    updateCommands();
}

bool MainFrame::hasCommand(const QString &procedureName) const
{
    return m_commands.count(procedureName) > 0;
}

void MainFrame::updateCommands()
{
    // A command is usable only after the login and only while a factory is registered for it.
    for (const auto &[procedure, action] : m_commandActions)
        action->setEnabled(m_accepting && hasCommand(procedure));
    m_printSetup->setEnabled(m_accepting);
}

ProcedureWindow *MainFrame::startCommand(const QString &procedureName)
{
    // Before the login nothing starts, even when an action is triggered programmatically.
    if (!m_accepting)
        return nullptr;
    const auto it = m_commands.find(procedureName);
    if (it == m_commands.end())
        return nullptr;
    return Shell::startProcedure(it->second);
}

int MainFrame::duX(int du) const
{
    // Four dialog units per average character width, rounded to nearest: with a width of 6 px, the
    // designed 480 du gives (480*6+2)/4 = 720 px.
    return (du * fontMetrics().averageCharWidth() + 2) / 4;
}

int MainFrame::duY(int du) const
{
    // Eight dialog units per font height: with 13 px, the designed 300 du gives (300*13+4)/8 = 488
    // px.
    return (du * fontMetrics().height() + 4) / 8;
}

QSize MainFrame::designedSizePx() const
{
    return QSize(duX(DesignedWidthDu), duY(DesignedHeightDu));
}

void MainFrame::openFrame()
{
    // Only the first call places and shows the frame.
    if (m_opened)
        return;
    m_opened = true;
    restorePlacement();
    show();
}

void MainFrame::restorePlacement()
{
    // The designed size comes first, so the centring below and a partly stored placement both
    // start from it.
    resize(designedSizePx());
    QRect bounds;
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
        bounds = s->availableGeometry();
    const SettingsFile *settings = Shell::settings();
    const StoredPlacement p = settings ? readPlacement(*settings, MainSection) : StoredPlacement();
    if (!p.isStored()) {
        // Never stored: the designed size, in the middle of the desktop.
        if (bounds.isValid()) {
            QRect r(QPoint(0, 0), size());
            r.moveCenter(bounds.center());
            move(r.topLeft());
        }
        return;
    }
    // Position and size are each applied only when both of their halves were stored.
    if (p.x && p.y)
        move(duX(*p.x), duY(*p.y));
    if (p.width && p.height)
        resize(duX(*p.width), duY(*p.height));
    // Within the visible desktop: a frame is never restored out of reach.
    if (bounds.isValid())
        move(Shell::withinBounds(frameGeometry(), bounds).topLeft());
    // Maximising is applied last, over the restored normal geometry.
    if (p.isMaximized())
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainFrame::storePlacement()
{
    SettingsFile *settings = Shell::settings();
    if (!settings)
        return;
    PlacementState s;
    s.maximized = isMaximized();
    s.minimized = isMinimized();
    s.resizable = true;
    // The inverse of duX/duY, rounded to nearest; the qMax guards against a zero divisor. Example:
    // x = 720 with cw = 6 stores (2880+3)/6 = 480.
    const int cw = qMax(1, fontMetrics().averageCharWidth());
    const int ch = qMax(1, fontMetrics().height());
    s.x = (x() * 4 + cw / 2) / cw;
    s.y = (y() * 8 + ch / 2) / ch;
    s.width = (width() * 4 + cw / 2) / cw;
    s.height = (height() * 8 + ch / 2) / ch;
    writePlacement(*settings, MainSection, s);
}

void MainFrame::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show starts the login; later shows, after a restore for example, do nothing
    // more.
    if (m_shown)
        return;
    m_shown = true;
    // The login comes once the frame is on the screen and placed.
    QTimer::singleShot(0, this, &MainFrame::runLogin);
}

void MainFrame::runLogin()
{
    // Guards against a second login while one is open or after one has passed.
    if (m_login || m_accepting)
        return;
    const SettingsFile *settings = Shell::settings();
    // The login's own placement lives under the "Login" section; without one it is centred in the
    // viewport and kept at non-negative coordinates.
    const bool placed = settings && readPlacement(*settings, QStringLiteral("Login")).isStored();
    m_login = new Login(m_context);
    // Login finishes only after its password check has passed, so loginPassed runs for OK and
    // Storno alike.
    connect(m_login, &ProcedureWindow::finished, this, &MainFrame::loginPassed);
    m_login->openWindow();
    if (!placed) {
        QWidget *w = m_login->placedWindow();
        QRect r = w->frameGeometry();
        r.moveCenter(m_area->viewport()->rect().center());
        w->move(qMax(0, r.left()), qMax(0, r.top()));
    }
    m_login->personList()->setFocus();
}

void MainFrame::loginPassed()
{
    // Sets the frame's section as the current procedure again once the login window is done.
    setCurrentProcedure(MainSection);
    // Loaded once: a change of the shift boundaries takes effect at the next start.
    loadShiftBoundaries(m_context);
    m_accepting = true;
    updateCommands();
    emit commandsAccepted();
}

void MainFrame::printSetup()
{
    // What the user accepts stays in the shared printer for later printing; only printing to a
    // file is offered beyond the basics.
    QPrintDialog dialog(&printer(), this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.exec();
}

QPrinter &MainFrame::printer()
{
    if (!sharedPrinter) {
        sharedPrinter = new QPrinter(QPrinter::HighResolution);
        // Gone with the application object, while the print system is still there.
        qAddPostRoutine([] {
            delete sharedPrinter;
            sharedPrinter = nullptr;
        });
    }
    return *sharedPrinter;
}

void MainFrame::closeEvent(QCloseEvent *event)
{
    // The pointer is checked again after the close, since closing may already have deleted the
    // login.
    if (m_login) {
        // Closing the frame during the login closes the login first, which checks the password.
        m_login->placedWindow()->close();
        if (m_login && !m_login->isFinished()) {
            event->ignore();
            return;
        }
    }
    // Every window is asked first; one that refuses (a form with changes) keeps the frame open.
    m_area->closeAllSubWindows();
    for (QMdiSubWindow *sub : m_area->subWindowList()) {
        if (sub->isVisible()) {
            event->ignore();
            return;
        }
    }
    // Placement is stored only when openFrame ran, so a frame that was never shown does not
    // overwrite the saved one.
    if (m_opened)
        storePlacement();
    setCurrentProcedure(QString());
    event->accept();
    QMainWindow::closeEvent(event);
    // runProgram quits the event loop on this signal through a queued connection, after this
    // handler has returned.
    emit closed();
}

bool MainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area->viewport() && event->type() == QEvent::Resize)
        m_area->setBackground(QBrush(Images::frameWallpaper(m_area->viewport()->size())));
    return QMainWindow::eventFilter(watched, event);
}

int MainFrame::runProgram(const QString &directory, const Commands &commands)
{
    QString error;
    // A failure to install translations is only reported on stderr; the program goes on.
    if (!Translations::install(&error))
        std::fprintf(stderr, "halvane: %s\n", qPrintable(error));
    QApplication::setWindowIcon(Images::icon(Images::Program));

    MessageBoxReporter reporter;
    // The reporter lives on this stack frame and is unregistered just before returning, after the
    // frame is gone.
    setGlobalErrors(&reporter);
    // Held for the whole run, destroyed only when runProgram returns.
    const StoreWait storeWait;
    ProgramSession session(directory, systemPlatform());
    session.start();
    Shell::setDataDirectory(directory);
    Shell::setSettings(&session.settings());

    setCurrentProcedure(MainSection);
    // The main data is opened while the wait window shows, before the frame exists.
    WaitWindow::runWhile([&session] { session.openMain(); });

    auto frame = std::make_unique<MainFrame>(session.context());
    for (const auto &[procedure, factory] : commands)
        frame->setCommand(procedure, factory);
    connect(frame.get(), &MainFrame::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    frame->openFrame();
    int code = QApplication::exec();

    // The normal end comes before the frame and its windows are taken down: the settings are
    // written whatever happens while the widgets go.
    session.closeMain();
    Shell::setSettings(nullptr);
    setCurrentProcedure(QString());
    if (!session.finish(&error)) {
        std::fprintf(stderr, "halvane: the settings could not be written: %s\n", qPrintable(error));
        // A settings failure turns a zero exit code into 1; an existing nonzero code is kept.
        if (code == 0)
            code = 1;
    }
    frame.reset();
    // Reset only after the frame is gone, so errors raised while its windows are destroyed still
    // reach the reporter.
    setGlobalErrors(nullptr);
    return code;
}
