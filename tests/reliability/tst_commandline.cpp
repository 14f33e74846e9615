#include "audit.h"
#include "datacontext.h"
#include "errorreporter.h"
#include "programprocess.h"
#include "schema.h"
#include "scratchdir.h"
#include "settingsfile.h"
#include "smallfilesystem.h"
#include "tablefixtures.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

// The program's command line as an administrator's script or a careless hand uses it, run as
// the real executable: a mistyped or empty data directory, output to a full device or a full
// disk, a demo installation killed while it is made. Nothing is made where it was not asked
// for, a failure never looks like success, and nothing half written is left behind.
class TstCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingDataDirectoryIsRefused_data();
    void missingDataDirectoryIsRefused();
    void emptyDataDirectoryValueIsRefused_data();
    void emptyDataDirectoryValueIsRefused();
    void reportToAFullDeviceFails();
    void pdfOnAFullDiskLeavesNothingHalfWritten_data();
    void pdfOnAFullDiskLeavesNothingHalfWritten();
    void killedDemoIsCompletedByTheNextOne();
    void auditPrintsTheHistory();

private:
    ScratchDir m_demo;            // a demo installation, made once
    QStringList m_reportMonth;    // --month M --year Y of a month the demo has records in
};

namespace {

// Runs the program with `args` in `workDir`; standard output to `outputFile` when given.
ProcessOutcome run(const QStringList &args, const QString &workDir = QString(), const QString &outputFile = QString(),
                   int timeoutMs = 60000)
{
    return runProcess(QStringLiteral(HALVANE_PROGRAM), args, {workDir, outputFile, {}, timeoutMs});
}

QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The table files and the settings file of a complete installation.
QStringList installationFiles()
{
    QStringList names;
    for (const TableDef *def : allTables())
        names << def->fileName();
    names << SettingsFile::fileName();
    names.sort();
    return names;
}

// The names of the program's own files found in `dir` (tables, journals, settings).
QStringList programFilesIn(const QString &dir)
{
    QStringList found;
    for (const QString &entry : entriesOf(dir))
        for (const QString &name : installationFiles())
            if (entry.startsWith(name, Qt::CaseInsensitive))
                found << entry;
    return found;
}

} // namespace

void TstCommandLine::initTestCase()
{
    const QString demo = m_demo.file(QStringLiteral("demo"));
    const ProcessOutcome made = run({QStringLiteral("--demo"), demo});
    QVERIFY2(made.code == 0, qPrintable(made.err));
    // The month before this one always has the demo's records.
    const QDate last = QDate::currentDate().addMonths(-1);
    m_reportMonth = {QStringLiteral("--month"), QString::number(last.month()), QStringLiteral("--year"),
                     QString::number(last.year())};
}

void TstCommandLine::missingDataDirectoryIsRefused_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("check") << QStringList{QStringLiteral("check")};
    QTest::newRow("the program") << QStringList{};
    QTest::newRow("report") << QStringList{QStringLiteral("report"), QStringLiteral("--person"), QStringLiteral("all"),
                                           QStringLiteral("--month"), QStringLiteral("1"), QStringLiteral("--year"),
                                           QStringLiteral("2024"), QStringLiteral("--text")};
}

// A mistyped directory is no new installation: refused, and nothing is made there.
void TstCommandLine::missingDataDirectoryIsRefused()
{
    QFETCH(QStringList, command);
    ScratchDir dir;
    const QString typo = dir.file(QStringLiteral("srv/halvnae"));
    const ProcessOutcome o = run(command + QStringList{QStringLiteral("--data"), typo}, dir.path(), QString(), 5000);
    QVERIFY2(!QFileInfo::exists(typo), "the mistyped directory was made");
    // The program (no command) shows the refusal in a box as well, which nobody here closes.
    if (!command.isEmpty())
        QCOMPARE(o.code, 2);
    QVERIFY2(o.err.contains(QStringLiteral("does not exist")), qPrintable(o.err));
    QVERIFY2(o.err.contains(typo), qPrintable(o.err));
    QCOMPARE(entriesOf(dir.path()), QStringList());
}

void TstCommandLine::emptyDataDirectoryValueIsRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("check --data=") << QStringList{QStringLiteral("check"), QStringLiteral("--data=")};
    QTest::newRow("the program, --data=") << QStringList{QStringLiteral("--data=")};
    QTest::newRow("check --data ''") << QStringList{QStringLiteral("check"), QStringLiteral("--data"), QString()};
    QTest::newRow("report --data=") << QStringList{QStringLiteral("report"), QStringLiteral("--person"),
                                                   QStringLiteral("all"), QStringLiteral("--month"), QStringLiteral("1"),
                                                   QStringLiteral("--year"), QStringLiteral("2024"),
                                                   QStringLiteral("--text"), QStringLiteral("--data=")};
}

// An empty value is no "current directory": refused, and nothing is made in the directory the
// command ran in.
void TstCommandLine::emptyDataDirectoryValueIsRefused()
{
    QFETCH(QStringList, args);
    ScratchDir dir;
    const ProcessOutcome o = run(args, dir.path(), QString(), 10000);
    QCOMPARE(entriesOf(dir.path()), QStringList());
    QCOMPARE(o.code, 2);
    QVERIFY2(o.err.contains(QStringLiteral("--data needs a value")), qPrintable(o.err));
}

// `report --text` into a device that takes nothing: told, and the exit code says it failed.
void TstCommandLine::reportToAFullDeviceFails()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("this system has no /dev/full");
    const QStringList args = QStringList{QStringLiteral("report"), QStringLiteral("--person"), QStringLiteral("all")} +
                             m_reportMonth +
                             QStringList{QStringLiteral("--text"), QStringLiteral("--data"), m_demo.file(QStringLiteral("demo"))};
    const ProcessOutcome sound = run(args);
    QVERIFY2(sound.code == 0 && sound.out.size() > 1000, qPrintable(sound.err));
    const ProcessOutcome full = run(args, QString(), QStringLiteral("/dev/full"));
    QCOMPARE(full.code, 3);
    QVERIFY2(full.err.contains(QStringLiteral("standard output")), qPrintable(full.err));
    QVERIFY2(full.err.contains(QStringLiteral("No space left on device")), qPrintable(full.err));
}

void TstCommandLine::pdfOnAFullDiskLeavesNothingHalfWritten_data()
{
    QTest::addColumn<bool>("earlierReport");
    QTest::newRow("a new file") << false;
    QTest::newRow("over an earlier report") << true;
}

// A PDF that does not fit is not left behind cut short, and an earlier report of the same name
// stays whole.
void TstCommandLine::pdfOnAFullDiskLeavesNothingHalfWritten()
{
    QFETCH(bool, earlierReport);
    SmallFileSystem fs(256 * 1024);
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.skipReason()));
    const QString pdf = fs.file(QStringLiteral("dochazka.pdf"));
    const QByteArray earlier = "%PDF-1.4 an earlier report\n";
    if (earlierReport) {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    // Room for a few KB: less than the report of everybody needs.
    QVERIFY(fs.fill(8 * 1024));
    const QStringList before = entriesOf(fs.path());
    const ProcessOutcome o = run(QStringList{QStringLiteral("report"), QStringLiteral("--person"), QStringLiteral("all")} +
                          m_reportMonth +
                          QStringList{QStringLiteral("--pdf"), pdf, QStringLiteral("--data"), m_demo.file(QStringLiteral("demo"))});
    QCOMPARE(o.code, 3);
    QVERIFY2(o.err.contains(QStringLiteral("No space left on device")), qPrintable(o.err));
    QCOMPARE(entriesOf(fs.path()), before);
    QCOMPARE(bytesOf(pdf), earlierReport ? earlier : QByteArray());
}

// `--demo` killed at random moments: the directory never looks like an installation that is
// not whole, and the next `--demo` makes it whole.
void TstCommandLine::killedDemoIsCompletedByTheNextOne()
{
    ScratchDir base;
    // How long a whole demo takes here, so that the kills fall all over it.
    QElapsedTimer whole;
    whole.start();
    QCOMPARE(run({QStringLiteral("--demo"), base.file(QStringLiteral("timed"))}).code, 0);
    const int span = int(whole.elapsed());
    QRandomGenerator random(15);
    const int kills = 8;
    int killedWhileMaking = 0;
    QStringList wrong;  // what was found wrong after each kill
    for (int k = 0; k < kills; ++k) {
        const QString dir = base.file(QStringLiteral("demo%1").arg(k));
        QProcess p;
        p.start(QStringLiteral(HALVANE_PROGRAM), {QStringLiteral("--demo"), dir});
        QVERIFY(p.waitForStarted());
        const int at = int(random.bounded(span));
        if (!p.waitForFinished(at)) {
            p.kill();
            p.waitForFinished();
            ++killedWhileMaking;
        }
        // Killed or not: either none of the program's files are there, or all of them are, or
        // (for the instant it takes) a whole installation is being moved into place.
        const QStringList found = programFilesIn(dir);
        const bool moving = QFileInfo::exists(QDir(dir).filePath(QStringLiteral(".halvane-demo/.whole")));
        if (!found.isEmpty() && found != installationFiles() && !moving)
            wrong << QStringLiteral("killed after %1 ms, left %2").arg(at).arg(found.join(QStringLiteral(", ")));
        // A whole installation is refused, as any installation is; anything else is made whole.
        const bool whole = found == installationFiles() && !moving;
        const ProcessOutcome again = run({QStringLiteral("--demo"), dir});
        if (again.code != (whole ? 1 : 0))
            wrong << QStringLiteral("killed after %1 ms, the next --demo: %2").arg(at).arg(again.err.trimmed());
        else if (programFilesIn(dir) != installationFiles())
            wrong << QStringLiteral("killed after %1 ms, the next --demo left %2").arg(at).arg(programFilesIn(dir).join(QStringLiteral(", ")));
        else if (const ProcessOutcome checked = run({QStringLiteral("check"), QStringLiteral("--data"), dir}); checked.code != 0)
            wrong << QStringLiteral("killed after %1 ms, check: %2").arg(at).arg(checked.out + checked.err);
    }
    qInfo("--demo killed %d times of %d while making the installation (a whole demo takes %d ms)",
          killedWhileMaking, kills, span);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// halvane audit: the history of the changes as text, oldest first, narrowed to days; a wrong
// date and an output that cannot be written are told with their exit codes.
void TstCommandLine::auditPrintsTheHistory()
{
    ScratchDir dir;
    Audit::setOperator(7, QStringLiteral("Jana Nováková"));
    setCurrentProcedure(QStringLiteral("UpdateGCU_POK"));
    TableFixtures::addUnit(dir.path(), 3, QStringLiteral("Recepce"));
    {
        DataContext ctx(dir.path());
        RelationManager &units = ctx.relation(TableId::GCU_POK);
        QVERIFY(units.file().fetch(GCP::PRIMARY, {3}));
        units.file().record().setText(GCP::NAZEV, QStringLiteral("Vstup; hlavní"));
        QVERIFY(units.update().ok());
    }
    setCurrentProcedure(QString());
    Audit::clearOperator();

    const ProcessOutcome all = run({QStringLiteral("audit"), QStringLiteral("--data"), dir.path()});
    QCOMPARE(all.code, 0);
    const QStringList lines = all.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 2, qPrintable(all.out));
    const QString today = QDate::currentDate().toString(QStringLiteral("d.M.yyyy"));
    QVERIFY2(lines.first().startsWith(today + QLatin1Char(' ')), qPrintable(lines.first()));
    QVERIFY2(lines.first().contains(QStringLiteral("  Jana Nováková (7)  UpdateGCU_POK  GCU_POK  Vložení  GCP:ID_GCU=3  "
                                                    "GCP:ID_GCU: \"0\" -> \"3\"")),
             qPrintable(lines.first()));
    QVERIFY2(lines.last().endsWith(QStringLiteral("  Změna  GCP:ID_GCU=3  GCP:NAZEV: \"Recepce\" -> \"Vstup; hlavní\"")),
             qPrintable(lines.last()));

    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const ProcessOutcome none = run({QStringLiteral("audit"), QStringLiteral("--from"), tomorrow, QStringLiteral("--data"), dir.path()});
    QCOMPARE(none.code, 0);
    QCOMPARE(none.out, QString());
    QVERIFY2(none.err.contains(QStringLiteral("no changes recorded in that period")), qPrintable(none.err));
    const ProcessOutcome sameDay = run({QStringLiteral("audit"), QStringLiteral("--from"), today, QStringLiteral("--to"), today,
                                QStringLiteral("--data"), dir.path()});
    QCOMPARE(sameDay.out, all.out);

    const ProcessOutcome wrong = run({QStringLiteral("audit"), QStringLiteral("--from"), QStringLiteral("31.2.2026"),
                               QStringLiteral("--data"), dir.path()});
    QCOMPARE(wrong.code, 2);
    QVERIFY2(wrong.err.contains(QStringLiteral("not a date: 31.2.2026")), qPrintable(wrong.err));
    const ProcessOutcome backwards = run({QStringLiteral("audit"), QStringLiteral("--from"), tomorrow, QStringLiteral("--to"), today,
                                   QStringLiteral("--data"), dir.path()});
    QCOMPARE(backwards.code, 2);
    const ProcessOutcome misplaced = run({QStringLiteral("check"), QStringLiteral("--from"), today, QStringLiteral("--data"), dir.path()});
    QCOMPARE(misplaced.code, 2);

    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        const ProcessOutcome full = run({QStringLiteral("audit"), QStringLiteral("--data"), dir.path()}, QString(),
                                 QStringLiteral("/dev/full"));
        QCOMPARE(full.code, 3);
    }
}

QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_commandline.moc"
