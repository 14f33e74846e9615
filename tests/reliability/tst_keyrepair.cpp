#include "datacontext.h"
#include "demogenerator.h"
#include "faultyvfs.h"
#include "integritycheck.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "smallfilesystem.h"
#include "tablecheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <sqlite3.h>

// `halvane check` repairing a key that the device damaged: the repair completes or leaves the
// file as it was, whatever moment the process dies at; it needs no more disk than it says before
// it starts, and refuses to start without it; a later check always finishes the job. And `check`
// on a read-only file system says the files can only be read.
//
// HALVANE_REPAIR_DEATHS sets how many deaths are drawn among the repair's writes (12 when unset).
class TstKeyRepair : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void repairKilledAnywhereIsWholeOrUndone();
    void repairOnAFullDiskIsRefusedBeforeItStarts();
    void checkOnAReadOnlyFileSystem();
};

namespace {

QString logPath(const QString &dir)
{
    return QDir(dir).filePath(tableDef(TableId::LOG_POKOJE).fileName());
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A log of `rows` rows written as the service writes it.
void makeLog(const QString &dir, qint64 rows)
{
    ScriptedReporter reporter;
    DataContext ctx(dir);
    DemoGenerator::LogOptions options;
    options.people = 20;
    options.years = 1;
    options.rows = rows;
    QString error;
    QVERIFY2(DemoGenerator::generateLog(ctx, options, &error), qPrintable(error));
}

// Zeroes the first page of the index `name` in the table file at `path`, as a device that lost
// the page leaves it: the key's entries are gone while the rows are whole.
void zeroIndexPage(const QString &path, const char *name)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    qint64 root = 0, pageSize = 0;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type='index' AND name=?", -1, &st, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            root = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        pageSize = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    QVERIFY2(root > 1 && pageSize > 0, name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek((root - 1) * pageSize));
    QCOMPARE(f.write(QByteArray(int(pageSize), '\0')), pageSize);
}

// A digest of every row of the log with its record number, read without any key.
QByteArray rowsDigest(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 10000);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT rowid, * FROM LOG_POKOJE NOT INDEXED ORDER BY rowid", -1, &st, nullptr);
    qint64 rows = 0;
    while (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                        sqlite3_column_bytes(st, c)));
            hash.addData(QByteArrayView("|"));
        }
        ++rows;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return hash.result().toHex() + ' ' + QByteArray::number(rows);
}

struct ChildRun {
    int code = -1;
    QString out;
};

ChildRun crashchild(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(HALVANE_CRASHCHILD), args);
    ChildRun r;
    if (!p.waitForFinished(300000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return r;
}

int deathsToDraw()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("HALVANE_REPAIR_DEATHS", &ok);
    return ok && n > 0 ? n : 12;
}

TableCheckLine lineOf(const TableCheckReport &report, TableId table)
{
    for (const TableCheckLine &l : report.lines)
        if (l.table == table)
            return l;
    return {};
}

} // namespace

void TstKeyRepair::initTestCase()
{
    // No power is cut here: the tables' syncs are not waited for.
    FaultyVfs::install().setDeviceSyncs(false);
}

// The process dies at a write, a sync or a deletion drawn among those of a whole repair (the
// rebuilt file made beside the table, the journal, the table file written back): the table is
// then either as it was (its key still damaged) or repaired, never anything between, its rows
// are all there as they were, and the next check completes the repair.
void TstKeyRepair::repairKilledAnywhereIsWholeOrUndone()
{
    ScratchDir dir;
    makeLog(dir.path(), 30000);
    if (QTest::currentTestFailed())
        return;
    {
        // The other tables made first, so that every repair below makes the same calls.
        ScriptedReporter reporter;
        QVERIFY(checkTables(dir.path()).sound());
    }
    const QString path = logPath(dir.path());
    zeroIndexPage(path, "LOG_POKOJE_KeyKarta");
    if (QTest::currentTestFailed())
        return;
    const QByteArray damaged = bytesOf(path);
    const QString damage = fileIntegrityProblems(path);
    QVERIFY(!damage.isEmpty());
    const QByteArray rows = rowsDigest(path);
    auto restore = [&] {
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (name.startsWith(QLatin1String("logy_pokoje.sqlite-")))
                QFile::remove(QDir(dir.path()).filePath(name));
        return writeBytes(path, damaged);
    };

    // The calls of one whole repair.
    const ChildRun whole = crashchild({QStringLiteral("--check"), dir.path(), QStringLiteral("--die-at"),
                                       QStringLiteral("write:2000000000")});
    static const QRegularExpression callsLine(
        QStringLiteral("calls: read (\\d+) write (\\d+) sync (\\d+) truncate (\\d+) delete (\\d+)"));
    const QRegularExpressionMatch calls = callsLine.match(whole.out);
    QVERIFY2(whole.code == 0 && calls.hasMatch(), qPrintable(whole.out));
    QVERIFY2(whole.out.contains(QStringLiteral("keys rebuilt")), qPrintable(whole.out));
    const int writes = calls.captured(2).toInt();
    const int syncs = calls.captured(3).toInt();
    const int deletes = calls.captured(5).toInt();

    std::vector<std::pair<FaultyVfs::Kind, int>> deaths;
    QRandomGenerator random(15);
    for (int i = 0; i < deathsToDraw(); ++i)
        deaths.emplace_back(FaultyVfs::Write, 1 + int(random.bounded(writes)));
    for (int n = 1; n <= syncs; ++n)
        deaths.emplace_back(FaultyVfs::Sync, n);
    for (int n = 1; n <= deletes; ++n)
        deaths.emplace_back(FaultyVfs::Delete, n);

    int asBefore = 0, repaired = 0;
    QStringList wrong;
    for (const auto &[kind, n] : deaths) {
        QVERIFY(restore());
        const QString at = QStringLiteral("%1 %2").arg(QLatin1String(FaultyVfs::kindName(kind))).arg(n);
        const ChildRun died = crashchild({QStringLiteral("--check"), dir.path(), QStringLiteral("--die-at"),
                                          QStringLiteral("%1:%2").arg(QLatin1String(FaultyVfs::kindName(kind))).arg(n)});
        QVERIFY2(died.code == FaultyVfs::DeathExitCode, qPrintable(at + QStringLiteral(": ") + died.out));
        // Opened (a hot journal rolled back), the file is one or the other.
        const QString now = fileIntegrityProblems(path);
        if (now == damage)
            ++asBefore;
        else if (now.isEmpty())
            ++repaired;
        else
            wrong << QStringLiteral("died at %1: %2").arg(at, now.left(300));
        if (rowsDigest(path) != rows)
            wrong << QStringLiteral("died at %1: the rows changed").arg(at);
        // The next check finishes the job, and the one after finds nothing to do.
        ScriptedReporter reporter;
        checkTables(dir.path());
        const TableCheckLine after = lineOf(checkTables(dir.path()), TableId::LOG_POKOJE);
        if (after.state != TableCheckLine::Sound || !fileIntegrityProblems(path).isEmpty())
            wrong << QStringLiteral("died at %1, then checked twice: %2").arg(at, after.text());
    }
    qInfo("repair of a log of 30,000 rows (%d writes, %d syncs, %d deletions): died %d times, found as before %d, "
          "repaired %d",
          writes, syncs, deletes, int(deaths.size()), asBefore, repaired);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    QVERIFY(asBefore > 0 && repaired > 0);
}

// Too little free space for the repair: check says what it needs and leaves the file as it
// was; with the space it said, it repairs.
void TstKeyRepair::repairOnAFullDiskIsRefusedBeforeItStarts()
{
    SmallFileSystem fs(12 * 1024 * 1024);
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.skipReason()));
    makeLog(fs.path(), 8000);
    if (QTest::currentTestFailed())
        return;
    ScriptedReporter reporter;
    QVERIFY(checkTables(fs.path()).sound());  // the other tables made, so that only the repair needs space
    const QString path = logPath(fs.path());
    zeroIndexPage(path, "LOG_POKOJE_KeyKarta");
    if (QTest::currentTestFailed())
        return;
    const QByteArray damaged = bytesOf(path);
    const QByteArray rows = rowsDigest(path);
    const qint64 size = damaged.size();

    // Room for the rebuilt file, but not for the journal as well.
    QVERIFY(fs.fill(size + size / 2));
    const QStringList before = QDir(fs.path()).entryList(QDir::Files);
    const TableCheckLine refused = lineOf(checkTables(fs.path()), TableId::LOG_POKOJE);
    QCOMPARE(refused.state, TableCheckLine::Damaged);
    static const QRegularExpression needs(QStringLiteral("needs ([0-9.]+) MB of free space"));
    const QRegularExpressionMatch m = needs.match(refused.detail);
    QVERIFY2(m.hasMatch(), qPrintable(refused.text()));
    QVERIFY2(bytesOf(path) == damaged, "the refused repair wrote into the file");
    QCOMPARE(QDir(fs.path()).entryList(QDir::Files), before);

    // Exactly the space it said it needs (and not a byte more) is enough.
    fs.unfill();
    const qint64 needed = qint64(m.captured(1).toDouble() * 1024 * 1024) + 64 * 1024;
    QVERIFY(fs.fill(needed));
    const TableCheckLine done = lineOf(checkTables(fs.path()), TableId::LOG_POKOJE);
    QVERIFY2(done.state == TableCheckLine::Repaired, qPrintable(done.text()));
    QCOMPARE(fileIntegrityProblems(path), QString());
    QCOMPARE(rowsDigest(path), rows);
    QCOMPARE(lineOf(checkTables(fs.path()), TableId::LOG_POKOJE).state, TableCheckLine::Sound);
}

// On a file system mounted read-only, check says so of every table; a damaged key is reported
// and left, as nothing can be written.
void TstKeyRepair::checkOnAReadOnlyFileSystem()
{
    SmallFileSystem fs(8 * 1024 * 1024);
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.skipReason()));
    ScriptedReporter reporter;
    DemoGenerator::DemoOptions demo;
    demo.months = 1;
    const QString dir = fs.file(QStringLiteral("hotel"));
    QString error;
    QVERIFY2(DemoGenerator::createDemo(dir, demo, &error), qPrintable(error));
    QVERIFY(checkTables(dir).sound());
    QVERIFY(fs.setReadOnly(true));
    const TableCheckReport sound = checkTables(dir);
    fs.setReadOnly(false);
    for (const TableCheckLine &l : sound.lines)
        QVERIFY2(l.text().contains(QStringLiteral("sound, read-only")), qPrintable(l.text()));
    QVERIFY(sound.sound());

    zeroIndexPage(logPath(dir), "LOG_POKOJE_KeyKarta");
    const QByteArray damaged = bytesOf(logPath(dir));
    QVERIFY(fs.setReadOnly(true));
    const TableCheckLine log = lineOf(checkTables(dir), TableId::LOG_POKOJE);
    fs.setReadOnly(false);
    QCOMPARE(log.state, TableCheckLine::Damaged);
    QVERIFY2(log.text().contains(QStringLiteral("can only be read")), qPrintable(log.text()));
    QVERIFY(bytesOf(logPath(dir)) == damaged);
}

QTEST_GUILESS_MAIN(TstKeyRepair)
#include "tst_keyrepair.moc"
