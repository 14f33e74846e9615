#include "programprocess.h"
#include "programrun.h"
#include "scratchdir.h"
#include "settingsfile.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>

// The program as the desktop entry and a user's shell start it: the executable halvane on a data
// directory, in a process of its own. Its windows are those of the same process, named as the
// desktop knows the program; a user logs in and leaves through "File" > "E&xit", and the program
// ends with its exit code and its settings written. The keys and the mouse come from xdotool,
// as from the X server's own devices.
class TstE2EStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theProgramStartsThroughHalvane();
};

namespace {

// Runs xdotool with `args`: false when it failed; its output's lines in `lines`.
bool xdotool(const QStringList &args, QStringList *lines = nullptr)
{
    const ProcessOutcome o = runProcess(QStringLiteral("xdotool"), args, {QString(), QString(), {}, 20000});
    if (lines)
        *lines = o.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return o.code == 0;
}

QStringList linesOf(const QStringList &args)
{
    QStringList lines;
    return xdotool(args, &lines) ? lines : QStringList();
}

// The shown windows of the process `pid` whose resource name and class are `name` and
// `className`; waits for one up to 60 s.
QStringList windowsOf(qint64 pid, const QString &name, const QString &className)
{
    const QStringList byPid{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--pid"), QString::number(pid)};
    QDeadlineTimer deadline(60000);
    for (;;) {
        const QStringList named = linesOf(byPid + QStringList{QStringLiteral("--classname"), name});
        const QStringList classed = linesOf(byPid + QStringList{QStringLiteral("--class"), className});
        if (!named.isEmpty() && named == classed)
            return named;
        if (deadline.hasExpired())
            return {};
        QThread::msleep(100);
    }
}

} // namespace

void TstE2EStart::initTestCase()
{
    if (!xdotool({QStringLiteral("version")}))
        QFAIL("xdotool is not installed (scripts/deps.sh installs it)");
}

void TstE2EStart::theProgramStartsThroughHalvane()
{
    ScratchDir scratch;
    const QString dir = scratch.file(QStringLiteral("demo"));
    const ProcessOutcome made = runProcess(QStringLiteral(HALVANE_PROGRAM), {QStringLiteral("--demo"), dir});
    QVERIFY2(made.code == 0, qPrintable(made.describe()));

    QProcess program;
    program.start(QStringLiteral(HALVANE_PROGRAM), {QStringLiteral("--data"), dir});
    QVERIFY(program.waitForStarted());
    const auto end = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    });

    // The frame with the login, in the process halvane started, under the program's name.
    const QStringList frames = windowsOf(program.processId(), QStringLiteral("^halvane$"), QStringLiteral("^halvane$"));
    QVERIFY2(frames.size() == 1, program.readAllStandardError().constData());
    const QString frame = frames.first();
    QCOMPARE(linesOf({QStringLiteral("getwindowname"), frame}), QStringList{QStringLiteral("Application")});

    // The login has the keyboard: the person chosen by typing the start of the name, the password,
    // Enter.
    QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frame}));
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("Spr")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("demo")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));

    // "File" (the first item of the menu bar, at the frame's top left), then "E&xit" by its key.
    QThread::msleep(1000);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), frame, QStringLiteral("17"),
                     QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("1")}));
    QThread::msleep(500);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("x")}));

    QVERIFY2(program.waitForFinished(60000), "the program did not end through File > Exit");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The login passed (a refused one writes nothing) and the program's end wrote the placements.
    SettingsFile settings(SettingsFile::pathIn(dir));
    QVERIFY(settings.load());
    QVERIFY2(settings.sections().contains(QStringLiteral("Login")) && settings.sections().contains(QStringLiteral("Main")),
             qPrintable(settings.sections().join(QLatin1Char(' '))));
}

HALVANE_E2E_MAIN(TstE2EStart)
#include "tst_e2e_start.moc"
