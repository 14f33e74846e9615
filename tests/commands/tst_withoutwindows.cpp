#include "programprocess.h"
#include "scratchdir.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// halvane on its own, as on a machine where the program's windows are not installed (a server
// that runs the month-end scripts): every command runs, the command line is refused as ever, and
// the program without a command says what is missing. The widgets' libraries on the library path
// are broken files, so a command that loads them, linked or at run time, fails.
class TstWithoutWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandsRun_data();
    void commandsRun();
    void wrongLinesAreRefusedAsEver_data();
    void wrongLinesAreRefusedAsEver();
    void theProgramTellsItsWindowsAreMissing();

private:
    ProcessOutcome run(const QStringList &args) const;

    ScratchDir m_scratch;
    QString m_halvane;  // a copy of halvane alone in a directory of its own
    QString m_demo;     // a demo installation made by that copy
    QProcessEnvironment m_env;
};

ProcessOutcome TstWithoutWindows::run(const QStringList &args) const
{
    return runProcess(m_halvane, args, {QString(), QString(), m_env, 120000});
}

void TstWithoutWindows::initTestCase()
{
    const QString bin = m_scratch.file(QStringLiteral("bin"));
    const QString broken = m_scratch.file(QStringLiteral("broken"));
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(broken));
    m_halvane = bin + QStringLiteral("/halvane");
    QVERIFY(QFile::copy(QStringLiteral(HALVANE_PROGRAM), m_halvane));
    for (const char *library : {"libQt6Widgets.so.6", "libQt6PrintSupport.so.6"}) {
        QFile f(broken + QLatin1Char('/') + QLatin1String(library));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("LD_LIBRARY_PATH"), broken);

    // The broken libraries do stop what loads the widgets: the program's windows do not start.
    const ProcessOutcome gui = runProcess(QStringLiteral(HALVANE_GUI), {QStringLiteral("--help")},
                                          {QString(), QString(), m_env, 60000});
    QVERIFY2(gui.code != 0 && gui.err.contains(broken + QStringLiteral("/libQt6")), qPrintable(gui.describe()));

    m_demo = m_scratch.file(QStringLiteral("demo"));
    const ProcessOutcome made = run({QStringLiteral("--demo"), m_demo});
    QVERIFY2(made.code == 0, qPrintable(made.describe()));
}

void TstWithoutWindows::commandsRun_data()
{
    // The month before this one always has the demo's records.
    const QDate last = QDate::currentDate().addMonths(-1);
    const QStringList month{QStringLiteral("--month"), QString::number(last.month()), QStringLiteral("--year"),
                            QString::number(last.year())};
    const QString data = QStringLiteral("DEMO");
    const QString file = QStringLiteral("FILE");

    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("written");  // a text the command writes to standard output or FILE
    QTest::newRow("check") << QStringList{QStringLiteral("check"), QStringLiteral("--data"), data}
                           << QStringLiteral("sound");
    QTest::newRow("report --text")
        << QStringList{QStringLiteral("report"), QStringLiteral("--person"), QStringLiteral("all")} + month +
               QStringList{QStringLiteral("--text"), QStringLiteral("--data"), data}
        << QStringLiteral("Odpracováno hodin");
    QTest::newRow("report --pdf")
        << QStringList{QStringLiteral("report"), QStringLiteral("--person"), QStringLiteral("all")} + month +
               QStringList{QStringLiteral("--pdf"), file, QStringLiteral("--data"), data}
        << QStringLiteral("%PDF");
    QTest::newRow("export --csv") << QStringList{QStringLiteral("export")} + month +
                                         QStringList{QStringLiteral("--csv"), file, QStringLiteral("--data"), data}
                                  << QStringLiteral("Konečný výsledek");
    QTest::newRow("audit") << QStringList{QStringLiteral("audit"), QStringLiteral("--data"), data} << QString();
    QTest::newRow("copy") << QStringList{QStringLiteral("copy"), QStringLiteral("--from"), data, QStringLiteral("--to"),
                                         file}
                          << QStringLiteral("copied 9 tables");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QStringLiteral("halvane export");
}

void TstWithoutWindows::commandsRun()
{
    QFETCH(QStringList, args);
    QFETCH(QString, written);
    ScratchDir out;
    const QString file = out.file(QStringLiteral("out"));
    args.replaceInStrings(QStringLiteral("DEMO"), m_demo);
    args.replaceInStrings(QStringLiteral("FILE"), file);
    const ProcessOutcome o = run(args);
    QVERIFY2(o.code == 0, qPrintable(o.describe()));
    QFile f(file);
    const QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : o.out;
    QVERIFY2(text.contains(written), qPrintable(o.describe()));
}

void TstWithoutWindows::wrongLinesAreRefusedAsEver_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("told");
    QTest::newRow("an unknown option") << QStringList{QStringLiteral("--dta"), QStringLiteral("x")}
                                       << QStringLiteral("--dta");
    QTest::newRow("an empty data directory") << QStringList{QStringLiteral("--data=")}
                                             << QStringLiteral("--data needs a value");
    QTest::newRow("a command's option without it")
        << QStringList{QStringLiteral("--month"), QStringLiteral("3")} << QStringLiteral("--month");
}

// The program's own command line is judged by halvane before it hands over to the windows:
// the same refusal and exit code without them.
void TstWithoutWindows::wrongLinesAreRefusedAsEver()
{
    QFETCH(QStringList, args);
    QFETCH(QString, told);
    const ProcessOutcome o = run(args);
    QCOMPARE(o.code, 2);
    QVERIFY2(o.err.contains(told) && o.err.contains(QLatin1String("halvane check")), qPrintable(o.describe()));
}

// A broken installation is told on the terminal with the place the windows were looked for, and
// nothing is done to the data.
void TstWithoutWindows::theProgramTellsItsWindowsAreMissing()
{
    const QStringList before = QDir(m_demo).entryList(QDir::Files, QDir::Name);
    const ProcessOutcome o = run({QStringLiteral("--data"), m_demo});
    QCOMPARE(o.code, 127);
    QVERIFY2(o.err.contains(QFileInfo(m_halvane).canonicalPath() + QStringLiteral("/halvane-gui")), qPrintable(o.describe()));
    QVERIFY2(o.err.contains(QLatin1String("libexec/halvane/halvane-gui")), qPrintable(o.describe()));
    QCOMPARE(QDir(m_demo).entryList(QDir::Files, QDir::Name), before);
}

QTEST_GUILESS_MAIN(TstWithoutWindows)
#include "tst_withoutwindows.moc"
