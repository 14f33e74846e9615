#include "datacontext.h"
#include "demogenerator.h"
#include "cascadecheck.h"
#include "faultyvfs.h"
#include "integritycheck.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "tablecheck.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <iterator>

// A process that renumbers a door unit (GCU_POK with its log LOG_POKOJE) and a person (ADR_DAT
// with the cards CARDS) through the relation managers is killed at random moments, again and
// again. After every kill the program opens the files, rolling back what the killed process
// left half done, and each pair of tables must be wholly before or wholly after the change that
// was under way, a change whose commit was reported must be there, and every file must pass
// SQLite's integrity check.
//
// HALVANE_CRASH_KILLS sets the number of kills (40 when unset); the long variant kills 400 times.
//
// And the super-journals such kills leave: check removes those no journal refers to any more, and
// only those.
class TstCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void everyKillLeavesWholeCascades();
    void checkRemovesOnlyStaleSuperJournals();
};

namespace {

constexpr qint64 unitA = Cascade::unitA, unitB = Cascade::unitB;
constexpr int longestDelayMs = 250;         // a kill comes at most this long after its mark
// The child's lines a kill is aimed after, one taken at random for each kill: its start, and
// the commit of either change, so that some kills come only after changes were committed
// whatever the machine's speed.
const char *const marks[] = {"ready\n", "done unit ", "done person "};

int kills()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("HALVANE_CRASH_KILLS", &ok);
    return ok && n > 0 ? n : 40;
}

// The rollback journals of the table files. A journal whose header carries SQLite's magic
// number is hot: the file was being changed, and the next connection to read it must roll it
// back (or, when the transaction's super-journal is gone, the commit was complete and the
// journal is only deleted). One with a zeroed header belongs to a transaction that had written nothing to its file
// yet; SQLite ignores it (and the next transaction on the file replaces it).
struct Journals {
    int hot = 0;
    int pending = 0;  // zeroed header, written since `since`
    QStringList hotFiles;
};

Journals journalsIn(const QString &dir, const QDateTime &since)
{
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    Journals j;
    const QDir d(dir);
    for (const QString &name : d.entryList({QStringLiteral("*-journal")}, QDir::Files)) {
        QFile f(d.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        if (f.read(magic.size()) == magic) {
            ++j.hot;
            j.hotFiles << name;
        } else if (QFileInfo(f).lastModified() >= since) {
            ++j.pending;
        }
    }
    return j;
}

} // namespace

void TstCrashSafety::everyKillLeavesWholeCascades()
{
    const int total = kills();
    ScratchDir dir;
    ScriptedReporter reporter;
    DemoGenerator::DemoOptions demo;
    demo.today = QDate::currentDate();
    QString error;
    QVERIFY2(DemoGenerator::createDemo(dir.path(), demo, &error), qPrintable(error));

    Cascade unit = Cascade::unit();
    Cascade person = [&] {
        DataContext ctx(dir.path());
        return Cascade::person(ctx);
    }();
    {
        DataContext ctx(dir.path());
        QVERIFY(person.a != 0);
        QVERIFY(unit.measure(ctx) && person.measure(ctx));
        QVERIFY(unit.linked > 1000);  // a cascade long enough to be killed inside
        QVERIFY(person.linked >= 2);
    }

    QRandomGenerator random(4242);
    int whileWriting = 0, beforeWriting = 0, violations = 0;
    QStringList details;
    QElapsedTimer clock;
    clock.start();
    for (int kill = 0; kill < total; ++kill) {
        const QDateTime started = QDateTime::currentDateTime();
        QProcess child;
        QByteArray out;
        QVERIFY2(startCrashChild(child, QStringLiteral(HALVANE_CRASHCHILD), dir.path(), unit, person,
                                 marks[random.bounded(int(std::size(marks)))], &out),
                 out.constData());
        QThread::msleep(ulong(random.bounded(longestDelayMs + 1)));
        QVERIFY2(child.state() == QProcess::Running, child.readAllStandardError().constData());
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        out += child.readAllStandardOutput();
        const QString err = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::CrashExit, qPrintable(err));

        const Journals left = journalsIn(dir.path(), started);
        if (left.hot > 0)
            ++whileWriting;
        else if (left.pending > 0)
            ++beforeWriting;
        QStringList problems;
        {
            // Opened as the program opens them: a hot journal is rolled back on the first read.
            DataContext ctx(dir.path());
            problems = checkCascades(ctx, {&unit, &person}, out);
            // And the audit of the changes, as "Historie změn" reads it.
            std::vector<AuditEntry> newest;
            AuditQuery q;
            q.limit = 1;
            const StoreResult read = ctx.store().readAudit(q, &newest);
            if (!read.ok())
                problems << QStringLiteral("audit not read: ") + read.text;
        }
        const Journals after = journalsIn(dir.path(), started);
        if (after.hot > 0)
            problems << QStringLiteral("not rolled back: ") + after.hotFiles.join(QStringLiteral(", "));
        problems << integrityProblems(dir.path());
        if (!reporter.entries().isEmpty()) {
            for (const ScriptedReporter::Entry &e : reporter.entries())
                problems << QStringLiteral("message %1: %2").arg(e.title, e.text);
            reporter.clear();
        }
        if (!problems.isEmpty()) {
            ++violations;
            if (details.size() < 20)
                details << QStringLiteral("kill %1: %2").arg(kill + 1).arg(problems.join(QStringLiteral("; ")));
        }
    }

    const int superJournals =
        int(QDir(dir.path()).entryList({QStringLiteral("*-mj*")}, QDir::Files).size());
    qInfo().noquote() << QStringLiteral("%1 kills in %2 s: %3 while a table file was being changed or its commit "
                                        "finished (a journal with a valid header, dealt with when the program "
                                        "opened the file), %4 inside a transaction before its first write to a "
                                        "file; %5 stale super-journals left in the directory")
                             .arg(total)
                             .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                             .arg(whileWriting)
                             .arg(beforeWriting)
                             .arg(superJournals);
    for (const Cascade *c : {&unit, &person})
        qInfo().noquote() << c->summary();
    qInfo().noquote() << QStringLiteral("violations: %1").arg(violations);
    QVERIFY2(violations == 0, qPrintable(details.join(QLatin1Char('\n'))));
    QVERIFY(unit.committed > 0 && person.committed > 0);
}

// The process dies at every sync of one renumbering of the unit (GCU_POK and its log LOG_POKOJE
// with the audit of the change, one transaction over three files, so with a super-journal):
// before the super-journal was synced, after the journals were told of it, while the files were
// written. Right after each death,
// before anything opened the files, the stale super-journals are removed: one that a journal
// still refers to must stay (without it SQLite would take the half-written change for
// committed), so the program then finds the unit renumbered in both files and recorded in the
// audit, or none of it. After all the deaths, check leaves no super-journal behind.
void TstCrashSafety::checkRemovesOnlyStaleSuperJournals()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DemoGenerator::DemoOptions demo;
    demo.months = 1;
    QString error;
    QVERIFY2(DemoGenerator::createDemo(dir.path(), demo, &error), qPrintable(error));
    qint64 logRows = 0, linked = 0;
    {
        DataContext ctx(dir.path());
        bool ok = true;
        logRows = countOf(ctx, TableId::LOG_POKOJE, {}, &ok);
        linked = countOf(ctx, TableId::LOG_POKOJE, {{LPO::CTECKA, Condition::Eq, unitA}}, &ok);
        QVERIFY(ok && linked > 0);
    }
    auto renumberOnce = [&](const QString &death) {
        QProcess child;
        child.start(QStringLiteral(HALVANE_CRASHCHILD),
                    {dir.path(), QString::number(unitA), QString::number(unitB), QStringLiteral("1"),
                     QString::number(Cascade::personB), QStringLiteral("--once"), QStringLiteral("--die-at"), death});
        child.waitForFinished(120000);
        return std::make_pair(child.exitCode(), QString::fromUtf8(child.readAllStandardOutput()));
    };
    auto superJournals = [&] { return QDir(dir.path()).entryList({QStringLiteral("*-mj*")}, QDir::Files); };

    // The first renumbering makes the audit's file as well: the syncs counted are the second's.
    QCOMPARE(renumberOnce(QStringLiteral("sync:2000000000")).first, 0);
    const auto whole = renumberOnce(QStringLiteral("sync:2000000000"));
    static const QRegularExpression syncsLine(QStringLiteral("calls: .* sync (\\d+) "));
    const QRegularExpressionMatch m = syncsLine.match(whole.second);
    QVERIFY2(whole.first == 0 && m.hasMatch(), qPrintable(whole.second));
    const int syncs = m.captured(1).toInt();
    // Every renumbering that landed is in the audit with all its rows (the unit and each log
    // entry it carried the number into), and one that did not land left no entry.
    auto auditEntries = [&](DataContext &ctx) {
        std::vector<AuditEntry> entries;
        AuditQuery q;
        q.limit = 0;
        return ctx.store().readAudit(q, &entries).ok() ? qint64(entries.size()) : -1;
    };
    qint64 renumberings = 2;
    bool onUnitB = false;
    int left = 0, kept = 0;
    QStringList wrong;
    for (int n = 1; n <= syncs; ++n) {
        const auto died = renumberOnce(QStringLiteral("sync:%1").arg(n));
        QVERIFY2(died.first == FaultyVfs::DeathExitCode, qPrintable(died.second));
        const QStringList before = superJournals();
        left += int(before.size());
        removeStaleSuperJournals(dir.path());
        kept += int(superJournals().size());
        DataContext ctx(dir.path());
        bool ok = true;
        const qint64 onA = countOf(ctx, TableId::LOG_POKOJE, {{LPO::CTECKA, Condition::Eq, unitA}}, &ok);
        const qint64 onB = countOf(ctx, TableId::LOG_POKOJE, {{LPO::CTECKA, Condition::Eq, unitB}}, &ok);
        const qint64 unitsA = countOf(ctx, TableId::GCU_POK, {{GCP::ID_GCU, Condition::Eq, unitA}}, &ok);
        const qint64 unitsB = countOf(ctx, TableId::GCU_POK, {{GCP::ID_GCU, Condition::Eq, unitB}}, &ok);
        const qint64 rows = countOf(ctx, TableId::LOG_POKOJE, {}, &ok);
        if (ok && (unitsB == 1) != onUnitB) {
            ++renumberings;
            onUnitB = unitsB == 1;
        }
        const qint64 recorded = auditEntries(ctx);
        const bool intact = ok && rows == logRows && unitsA + unitsB == 1 && (unitsA ? onA : onB) == linked &&
                           (unitsA ? onB : onA) == 0 && recorded == renumberings * (1 + linked);
        if (!intact)
            wrong << QStringLiteral("died at sync %1 (super-journals %2): units %3/%4, log %5/%6 of %7, audit %8 of %9")
                         .arg(n).arg(before.join(QLatin1Char(' '))).arg(unitsA).arg(unitsB).arg(onA).arg(onB).arg(rows)
                         .arg(recorded).arg(renumberings * (1 + linked));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    // Some deaths left a super-journal a journal still referred to, and it was kept.
    QVERIFY2(kept > 0 && left > kept, qPrintable(QStringLiteral("left %1, kept %2").arg(left).arg(kept)));
    const TableCheckReport check = checkTables(dir.path());
    QVERIFY(check.sound());
    QCOMPARE(superJournals(), QStringList());
    qInfo("%d deaths at the syncs of one renumbering: %d super-journals left in all, %d of them still referred to",
          syncs, left, kept);
}

QTEST_GUILESS_MAIN(TstCrashSafety)
#include "tst_crashsafety.moc"
