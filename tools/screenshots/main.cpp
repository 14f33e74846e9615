// halvane-screenshots: the pictures of the README's walkthrough, made from a demo installation
// without a screen, so that anyone can make them again after the windows changed.
//
//   halvane-screenshots OUTDIR [--today YYYY-MM-DD]
//
// Creates a demo installation in a scratch directory, runs the program's frame on it as after
// a login ("Správce Systému" / "demo"), and writes into OUTDIR:
//   login.png       the login over the empty frame
//   frame.png       the frame after the login, its menu "Browse" open
//   cards.png       the card list (BrowseCARDS) in the frame
//   attendance.png  the attendance window (BrowseAdresar) with a person's entries of the month
//   report.png      that person's monthly report of the month before (TiskDochazky): its
//                   first and last page as the print preview shows them
//
// The demo is made for a fixed day (--today, by default the one below) and the report is
// stamped with that day, so the same program gives the same pictures. The screen is a 1280 ×
// 800 offscreen one unless QT_QPA_PLATFORM says otherwise.

#include "browseadresar.h"
#include "browsecards.h"
#include "browselist.h"
#include "consolereporter.h"
#include "datacontext.h"
#include "demogenerator.h"
#include "errorreporter.h"
#include "images.h"
#include "login.h"
#include "mainframe.h"
#include "peoplepanel.h"
#include "platform.h"
#include "programwindows.h"
#include "programsession.h"
#include "reportrenderer.h"
#include "schema.h"
#include "shell.h"
#include "tiskdochazky.h"
#include "translations.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// The day the pictures are made for: a weekday late in a month, so that the month's list has
// entries and the month before is complete.
const QDate DefaultToday(2026, 11, 20);
// The person whose attendance and report the pictures show.
const QString ShownPerson = QStringLiteral("Jana Nováková");
// The frame's size in the pictures: room for a list window beside the wallpaper.
const QSize FrameSize(1200, 770);

void printError(const QString &text)
{
    std::fprintf(stderr, "halvane-screenshots: %s\n", text.toUtf8().constData());
}

// Lets the event loop run until `done` holds or `ms` have passed.
bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// A few rounds of the event loop: layouts, refills and repaints that were queued.
void settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

class Shots
{
public:
    explicit Shots(const QDir &out) : m_out(out) {}

    bool save(const QString &name, const QImage &image)
    {
        const QString file = m_out.filePath(name + QStringLiteral(".png"));
        // Without an alpha channel: the windows are opaque, and the files smaller.
        const QImage saved = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image;
        if (saved.isNull() || !saved.save(file, "PNG", 9)) {
            printError(QStringLiteral("%1 cannot be written").arg(file));
            m_failed = true;
            return false;
        }
        std::printf("%s\n", file.toUtf8().constData());
        return true;
    }

    bool grab(const QString &name, QWidget *widget)
    {
        settle();
        return save(name, widget->grab().toImage());
    }

    bool failed() const { return m_failed; }

private:
    QDir m_out;
    bool m_failed = false;
};

// The offscreen platform with a screen of a desktop's size; left alone when a platform is set.
void chooseOffscreenScreen(const QString &scratch)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    const QString config = QDir(scratch).filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280, "height": 800,)"
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

// Selects the person called `name` in a people list (the first person when nobody is).
void selectPerson(BrowseList *list, const QString &name)
{
    qint64 found = 0;
    list->forEachRecord([&](const Record &r) {
        if (r.text(ADR::NAZEV).trimmed() == name) {
            found = r.rowId();
            return false;
        }
        return true;
    });
    if (found)
        list->selectRowId(found);
    else
        list->goFirst();
}

// The pages of a report as the preview shows them side by side: white paper at 90 dots per
// inch on the grey of the preview, the first page and the last (where the totals are).
QImage reportPages(const ReportRenderer &renderer)
{
    constexpr double Dpi = 90.0;
    constexpr int Gap = 24;
    const QSize paper(qRound(ReportRenderer::PaperWidthMm / 25.4 * Dpi),
                      qRound(ReportRenderer::PaperHeightMm / 25.4 * Dpi));
    QList<int> pages = {0};
    if (renderer.pageCount() > 1)
        pages << renderer.pageCount() - 1;
    QImage sheet(QSize(Gap + int(pages.size()) * (paper.width() + Gap), paper.height() + 2 * Gap),
                 QImage::Format_RGB32);
    sheet.fill(QColor(160, 160, 160));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        QImage page(paper, QImage::Format_RGB32);
        // The renderer turns millimetres into device units by the device's resolution.
        page.setDotsPerMeterX(qRound(Dpi / 0.0254));
        page.setDotsPerMeterY(qRound(Dpi / 0.0254));
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            renderer.paintPage(painter, pages.at(i));
        }
        QPainter painter(&sheet);
        const QPoint at(Gap + int(i) * (paper.width() + Gap), Gap);
        painter.fillRect(QRect(at + QPoint(4, 4), paper), QColor(110, 110, 110));
        painter.drawImage(at, page);
    }
    // Grey paper and black print: grey levels keep the file small.
    return sheet.convertToFormat(QImage::Format_Grayscale8);
}

// The frame with one of its menus open, as the user sees it: the menu is a window of its own,
// so its picture is laid over the frame's.
QImage frameWithMenu(MainFrame &frame, const QString &title)
{
    QMenu *menu = nullptr;
    QAction *item = nullptr;
    for (QAction *a : frame.menuBar()->actions()) {
        if (a->menu() && a->text() == title) {
            menu = a->menu();
            item = a;
        }
    }
    if (!menu)
        return frame.grab().toImage();
    frame.menuBar()->setActiveAction(item);
    settle();
    if (!menu->actions().isEmpty())
        menu->setActiveAction(menu->actions().at(1 < menu->actions().size() ? 1 : 0));
    settle();
    QImage image = frame.grab().toImage();
    const QImage popup = menu->grab().toImage();
    const QPoint at = menu->mapToGlobal(QPoint(0, 0)) - frame.mapToGlobal(QPoint(0, 0));
    {
        QPainter painter(&image);
        painter.fillRect(QRect(at + QPoint(3, 3), popup.size()), QColor(0, 0, 0, 50));
        painter.drawImage(at, popup);
    }
    menu->hide();
    frame.menuBar()->setActiveAction(nullptr);
    settle();
    return image;
}

int makeShots(const QString &dataDir, const QDate &today, Shots &shots)
{
    QString error;
    if (!Translations::install(&error))
        printError(error);
    QApplication::setWindowIcon(Images::icon(Images::Program));
    PeoplePanel::setTodayForTests(today);
    BrowseAdresar::setTodayForTests(today);

    // Messages go to the terminal: no message box may wait for a click here.
    ConsoleReporter reporter;
    setGlobalErrors(&reporter);
    ProgramSession session(dataDir, systemPlatform());
    session.start();
    Shell::setDataDirectory(dataDir);
    Shell::setSettings(&session.settings());
    setCurrentProcedure(QStringLiteral("Main"));
    session.openMain();

    int code = 0;
    {
        MainFrame frame(session.context());
        for (const auto &[procedure, factory] : programWindows())
            frame.setCommand(procedure, factory);
        frame.openFrame();
        frame.resize(FrameSize);
        frame.move(20, 10);

        // The login, as the administrator of the demo.
        if (!waitFor([&] { return frame.login() != nullptr; })) {
            printError(QStringLiteral("the login did not open"));
            return 1;
        }
        Login *login = frame.login();
        const int admin = login->personList()->findText(QStringLiteral("Správce Systému"));
        login->personList()->setCurrentIndex(qMax(0, admin));
        login->passwordEntry()->setText(QStringLiteral("demo"));
        shots.grab(QStringLiteral("login"), &frame);
        login->okButton()->click();
        if (!waitFor([&] { return frame.acceptsCommands(); })) {
            printError(QStringLiteral("the login did not pass"));
            return 1;
        }
        settle();
        shots.save(QStringLiteral("frame"), frameWithMenu(frame, QStringLiteral("Browse")));

        // The card list, in the frame as the menu opens it.
        if (ProcedureWindow *cards = frame.startCommand(QStringLiteral("BrowseCARDS"))) {
            cards->placedWindow()->setGeometry(16, 12, 900, 600);
            shots.grab(QStringLiteral("cards"), &frame);
            cards->placedWindow()->close();
            settle();
        } else {
            printError(QStringLiteral("the card list did not open"));
            code = 1;
        }

        // The attendance window with the person's entries of this month.
        auto *attendance = qobject_cast<BrowseAdresar *>(frame.startCommand(QStringLiteral("BrowseAdresar")));
        if (!attendance) {
            printError(QStringLiteral("the attendance window did not open"));
            return 1;
        }
        attendance->placedWindow()->setGeometry(8, 8, 1120, 640);
        settle();
        selectPerson(attendance->people()->list(), ShownPerson);
        attendance->periodTabs()->setCurrentIndex(PeoplePanel::ThisMonth);
        settle();
        shots.grab(QStringLiteral("attendance"), &frame);

        // "Tisk": the monthly report of the month before, run to its end.
        attendance->printButton()->click();
        auto *report = qobject_cast<TiskDochazky *>(attendance->runningChild());
        if (!report) {
            printError(QStringLiteral("the report window did not open"));
            return 1;
        }
        const QDate month = today.addMonths(-1);
        report->setRecordsPerCycle(1000);
        if (auto *m = report->findChild<QComboBox *>(QStringLiteral("month")))
            m->setCurrentIndex(month.month() - 1);
        if (auto *y = report->findChild<QSpinBox *>(QStringLiteral("year")))
            y->setValue(month.year());
        if (auto *start = report->findChild<QPushButton *>(QStringLiteral("start")))
            start->click();
        if (!waitFor([&] { return report->runState() == TiskDochazky::RunState::Ended; }, 30000)
            || !report->renderer()) {
            printError(QStringLiteral("the report did not end"));
            return 1;
        }
        // The same pages, stamped with the day of the demo.
        const ReportRenderer &shown = *report->renderer();
        const ReportRenderer stamped(shown.person(), shown.result(), QDateTime(today, QTime(10, 30)));
        shots.save(QStringLiteral("report"), reportPages(stamped));
        if (QPrintPreviewDialog *preview = report->preview())
            preview->reject();
        settle();

        frame.close();
        settle();
    }

    session.closeMain();
    Shell::setSettings(nullptr);
    setCurrentProcedure(QString());
    if (!session.finish(&error)) {
        printError(error);
        code = 1;
    }
    setGlobalErrors(nullptr);
    return shots.failed() ? 1 : code;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString outDir;
    QDate today = DefaultToday;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--today") && i + 1 < args.size()) {
            today = QDate::fromString(args.at(++i), Qt::ISODate);
            if (!today.isValid()) {
                printError(QStringLiteral("--today takes a date as YYYY-MM-DD"));
                return 2;
            }
        } else if (outDir.isEmpty() && !args.at(i).startsWith(QLatin1Char('-'))) {
            outDir = args.at(i);
        } else {
            std::fputs("usage: halvane-screenshots OUTDIR [--today YYYY-MM-DD]\n", stderr);
            return 2;
        }
    }
    if (outDir.isEmpty()) {
        std::fputs("usage: halvane-screenshots OUTDIR [--today YYYY-MM-DD]\n", stderr);
        return 2;
    }

    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        printError(QStringLiteral("no scratch directory: %1").arg(scratch.errorString()));
        return 1;
    }
    chooseOffscreenScreen(scratch.path());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("halvane"));
    // The same look on every machine, whatever desktop style the platform would pick.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const QString dataDir = QDir(scratch.path()).filePath(QStringLiteral("demo"));
    DemoGenerator::DemoOptions options;
    options.today = today;
    QString error;
    {
        ConsoleReporter reporter;
        setGlobalErrors(&reporter);
        const bool made = DemoGenerator::createDemo(dataDir, options, &error);
        setGlobalErrors(nullptr);
        if (!made) {
            printError(error);
            return 1;
        }
    }

    const QDir out(QDir(outDir).absolutePath());
    if (!QDir().mkpath(out.path())) {
        printError(QStringLiteral("%1 cannot be made").arg(out.path()));
        return 1;
    }
    Shots shots(out);
    return makeShots(dataDir, today, shots);
}
