/*
 * These tests check that the table files the program writes stay usable by the stand-alone
 * `sqlite3` program. initTestCase finds that program and builds a one-month demo directory, which
 * every row of the per-table maintenance test then works on in turn; the other two tests each
 * build their own scratch directory. Each test runs `sqlite3` through runSqlite3, which passes the
 * file and one SQL string as arguments. It then reads the rows back through the program's own
 * store with namesInOrder and checks their order with inCzechOrder.
 */
#include "datacontext.h"
#include "demogenerator.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "sqlitestore.h"
#include "tablecheck.h"
#include "czechcollation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <sqlite3.h>

// The table files as a plain client sees them: the `sqlite3` program (or any tool or script
// with SQLite alone) can check, rebuild and compact every file and add a person, a calendar
// month or a category, and the program lists what it added in Czech order.
class TstPlainClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void plainClientMaintainsEveryTableFile_data();
    void plainClientMaintainsEveryTableFile();
    void rowsAddedByAPlainClientListInCzechOrder();
    void keysOfAnEarlierVersionAreMadeAnew();

private:
    // Path of the `sqlite3` executable; when it is empty, initTestCase skips every test.
    QString m_sqlite3;
    // Shared by all rows of plainClientMaintainsEveryTableFile, so REINDEX and VACUUM of one row
    // leave their changes for the tests that follow.
    ScratchDir m_demo;
};

namespace {

struct Outcome {
    // Stays -1 when the process times out or never starts, so any check for `code == 0` fails.
    int code = -1;
    QString out;
};

Outcome runSqlite3(const QString &program, const QString &file, const QString &sql)
{
    QProcess p;
    // Merged channels put the error text of `sqlite3` into `out`, and so into the failure
    // messages.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {file, sql});
    Outcome o;
    // Waits up to 60 seconds; on failure `o` is returned with code -1 and empty output.
    if (!p.waitForFinished(60000))
        return o;
    o.code = p.exitCode();
    // Trimmed so that the "ok" of an integrity check compares exactly.
    o.out = QString::fromUtf8(p.readAll()).trimmed();
    return o;
}

QString tablePath(const QString &dir, TableId table)
{
    return QDir(dir).filePath(tableDef(table).fileName());
}

QStringList namesInOrder(const QString &dir, TableId table, int key, int field)
{
    // A fresh DataContext on each call opens the table files anew, which is the moment
    // keysOfAnEarlierVersionAreMadeAnew relies on.
    DataContext ctx(dir);
    FileManager &fm = ctx.file(table);
    PageRequest all = PageRequest::forKey(fm.def(), key);
    // A limit of 0 reads the whole order of `key`, not one page.
    all.limit = 0;
    std::vector<Record> rows;
    if (!fm.readPage(all, &rows).ok())
        return {QStringLiteral("<not read>")};
    QStringList names;
    for (const Record &r : rows)
        names << r.text(field);
    return names;
}

bool inCzechOrder(const QStringList &names)
{
    // Each neighbouring pair must compare at most 0, so an empty or one-name list counts as
    // ordered. For example, Adámek, Čáp, Šťastný passes when each earlier name compares at or
    // below the next.
    for (qsizetype i = 1; i < names.size(); ++i)
        if (CzechCollation::compare(names[i - 1], names[i]) > 0)
            return false;
    return true;
}

} // namespace

void TstPlainClient::initTestCase()
{
    m_sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (m_sqlite3.isEmpty())
        QSKIP("the sqlite3 program is not installed (scripts/deps.sh installs it)");
    ScriptedReporter reporter;
    QString error;
    DemoGenerator::DemoOptions options;
    // One month keeps the demo files small.
    options.months = 1;
    QVERIFY2(DemoGenerator::createDemo(m_demo.path(), options, &error), qPrintable(error));
}

void TstPlainClient::plainClientMaintainsEveryTableFile_data()
{
    QTest::addColumn<int>("table");
    for (const TableDef *def : allTables())
        QTest::newRow(def->label) << int(def->id);
}

void TstPlainClient::plainClientMaintainsEveryTableFile()
{
    QFETCH(int, table);
    const QString path = tablePath(m_demo.path(), TableId(table));
    // The first integrity check shows the demo file is sound, and the last shows that rebuilding
    // the indexes and compacting left it sound. REINDEX and VACUUM must run with only the
    // collations that `sqlite3` itself knows.
    for (const char *sql : {"PRAGMA integrity_check", "REINDEX", "VACUUM", "PRAGMA integrity_check"}) {
        const Outcome o = runSqlite3(m_sqlite3, path, QLatin1String(sql));
        QVERIFY2(o.code == 0, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(sql), o.out)));
        // Only the integrity check prints anything; the other statements are judged by their exit
        // code alone.
        if (QLatin1String(sql) == QLatin1String("PRAGMA integrity_check"))
            QCOMPARE(o.out, QStringLiteral("ok"));
    }
}

// A person, a month and a category added by `sqlite3` take their places in the program's name
// orders at once; `halvane check` finds the files sound.
void TstPlainClient::rowsAddedByAPlainClientListInCzechOrder()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    QString error;
    DemoGenerator::DemoOptions options;
    options.months = 1;
    QVERIFY2(DemoGenerator::createDemo(dir.path(), options, &error), qPrintable(error));
    // Each entry gives the table and the SQL to run, plus the key whose order is read, the field
    // holding the name and the name that must appear.
    const struct {
        TableId table;
        const char *sql;
        int key, field;
        QString name;
    } added[] = {
        {TableId::ADR_DAT, "INSERT INTO ADR_DAT (KOD, OSOBNI_CISLO, NAZEV) VALUES (900, 900, 'Čermák Aleš')",
         ADR::KeyNazev, ADR::NAZEV, QStringLiteral("Čermák Aleš")},
        {TableId::ADR_DAT, "INSERT INTO ADR_DAT (KOD, OSOBNI_CISLO, NAZEV) VALUES (901, 901, 'chalupa jan')",
         ADR::KeyNazev, ADR::NAZEV, QStringLiteral("chalupa jan")},
        {TableId::KALENDAR, "INSERT INTO KALENDAR (KOD, MESIC, ROK, NAZEV) VALUES (900, 2, 2031, 'Únor 2031')",
         KAL::KeyNazev, KAL::NAZEV, QStringLiteral("Únor 2031")},
        {TableId::KAT_DAT, "INSERT INTO KAT_DAT (KOD, KATEGORIE, CENA) VALUES (900, 'Čištění', '12.50')",
         DAT::KeyNazev, DAT::KATEGORIE, QStringLiteral("Čištění")},
    };
    for (const auto &a : added) {
        const Outcome o = runSqlite3(m_sqlite3, tablePath(dir.path(), a.table), QString::fromUtf8(a.sql));
        QVERIFY2(o.code == 0, qPrintable(o.out));
    }
    for (const auto &a : added) {
        const QStringList names = namesInOrder(dir.path(), a.table, a.key, a.field);
        QVERIFY2(names.contains(a.name), qPrintable(names.join(QStringLiteral(", "))));
        QVERIFY2(inCzechOrder(names), qPrintable(names.join(QStringLiteral(", "))));
    }
    // The whole directory is checked after the plain client's writes, not just the three tables
    // written.
    const TableCheckReport report = checkTables(dir.path());
    QStringList lines;
    for (const TableCheckLine &l : report.lines)
        lines << l.text();
    QVERIFY2(report.sound(), qPrintable(lines.join(QLatin1Char('\n'))));
    // Every line must be Sound on its own, beyond the report's overall verdict.
    for (const TableCheckLine &l : report.lines)
        QCOMPARE(l.state, TableCheckLine::Sound);
}

// A file whose name keys an earlier version of the program made in a collation of its own:
// the program makes them anew in SQLite's own as it opens the table, rows untouched, and a
// plain client can then write and check the file.
void TstPlainClient::keysOfAnEarlierVersionAreMadeAnew()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    const QString path = tablePath(dir.path(), TableId::ADR_DAT);
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // The CZ collation exists only on this connection, so the changed schema can be created
        // and the rows inserted here.
        CzechCollation::install(db);
        const QStringList schema = SqliteStore::schemaSql(tableDef(TableId::ADR_DAT));
        for (QString sql : schema) {
            // Turns the program's NOCASE keys into CZ keys, so the file looks as an earlier
            // version left it.
            sql.replace(QStringLiteral("COLLATE NOCASE"), QStringLiteral("COLLATE CZ"));
            QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        QCOMPARE(sqlite3_exec(db, "INSERT INTO ADR_DAT (KOD, OSOBNI_CISLO, NAZEV) VALUES (1, 1, 'Šťastný'), (2, 2, 'Adámek')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    }
    // `sqlite3` does not know CZ, so its integrity check fails; this shows that the file really
    // needs its keys rebuilt.
    QVERIFY(runSqlite3(m_sqlite3, path, QStringLiteral("PRAGMA integrity_check")).code != 0);

    // Opening the table through the program rebuilds the keys, and both rows come back in name
    // order.
    QCOMPARE(namesInOrder(dir.path(), TableId::ADR_DAT, ADR::KeyNazev, ADR::NAZEV),
             (QStringList{QStringLiteral("Adámek"), QStringLiteral("Šťastný")}));
    const Outcome check = runSqlite3(m_sqlite3, path, QStringLiteral("PRAGMA integrity_check"));
    QVERIFY2(check.code == 0 && check.out == QLatin1String("ok"), qPrintable(check.out));
    // With the keys now in SQLite's own collation, the plain client can insert, and Čáp must land
    // between the two names already there.
    const Outcome insert =
        runSqlite3(m_sqlite3, path, QStringLiteral("INSERT INTO ADR_DAT (KOD, OSOBNI_CISLO, NAZEV) VALUES (3, 3, 'Čáp')"));
    QVERIFY2(insert.code == 0, qPrintable(insert.out));
    QCOMPARE(namesInOrder(dir.path(), TableId::ADR_DAT, ADR::KeyNazev, ADR::NAZEV),
             (QStringList{QStringLiteral("Adámek"), QStringLiteral("Čáp"), QStringLiteral("Šťastný")}));
}

QTEST_GUILESS_MAIN(TstPlainClient)
#include "tst_plainclient.moc"
