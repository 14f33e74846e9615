#include "audit.h"
#include "datacontext.h"
#include "errorreporter.h"
#include "pgstore.h"
#include "programprocess.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "settingsfile.h"
#include "sqlitestore.h"
#include "testserver.h"

#include <QDir>
#include <QtTest>
#include <sqlite3.h>

// The program's commands on a PostgreSQL server, run as the real executable: a demo made on the
// server, checked and reported on as on the files; the tables copied from files to a server and
// back unchanged, with the audit of the changes; a station's halvane.INI naming its server, but
// never its password.
class TstServerCommands : public QObject
{
    Q_OBJECT

private slots:
    void demoOnServerCheckedAndReported();
    void checkTellsHowTheAuditStands_data();
    void checkTellsHowTheAuditStands();
    void copyFilesToServerAndBack();
    void copyCarriesTheAuditThereAndBack();
    void copyRefusesAnAuditItCannotCarry_data();
    void copyRefusesAnAuditItCannotCarry();
    void copyRefusesATargetWithAnAudit_data();
    void copyRefusesATargetWithAnAudit();
    void stationIniNamesTheServer();
};

namespace {

ProcessOutcome run(const QStringList &args)
{
    return runProcess(QStringLiteral(HALVANE_PROGRAM), args);
}

// Every row of every table of a data directory, its row number included, as text.
QStringList tablesOf(const QString &dir)
{
    QStringList out;
    SqliteStore store(dir);
    for (const TableDef *def : allTables()) {
        QString error;
        if (store.open(def->id, &error) == OpenState::Created)
            out << QStringLiteral("%1 made empty").arg(QLatin1String(def->label));
        PageRequest all;
        all.limit = 0;
        std::vector<Record> rows;
        if (!store.readPage(def->id, all, &rows).ok())
            out << QStringLiteral("%1 unreadable").arg(QLatin1String(def->label));
        for (const Record &r : rows) {
            QStringList values{QLatin1String(def->label), QString::number(r.rowId())};
            for (int i = 0; i < r.fieldCount(); ++i)
                values << r.value(i).toString();
            out << values.join(QLatin1Char('|'));
        }
    }
    return out;
}


// Every entry of an audit, its number included, as text, in the order the entries were written.
QStringList auditOf(Store &&store)
{
    AuditQuery all;
    all.oldestFirst = true;
    all.limit = 0;
    std::vector<AuditEntry> entries;
    const StoreResult r = store.readAudit(all, &entries);
    if (!r.ok())
        return {QStringLiteral("unreadable: ") + r.text};
    QStringList out;
    for (const AuditEntry &e : entries)
        out << QStringList{QString::number(e.id), e.when, QString::number(e.operatorKod), e.operatorName, e.window,
                           e.table, QString::number(int(e.action)), e.key, e.field, e.before, e.after}
                   .join(QLatin1Char('|'));
    return out;
}

qint64 numberOf(const QString &entry)
{
    return entry.section(QLatin1Char('|'), 0, 0).toLongLong();
}

bool sqlite(sqlite3 *db, const QString &sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Years of changes in the audit's file beside the tables of `dir`, as the program keeps it:
// numbered with gaps (a server leaves out the numbers of the transactions it rolled back), with
// Czech letters, quotes, line breaks and empty values. Its keys are made after the entries, so
// that the entries' pages lie together in the file. Returns the number of its pages of entries.
int writeHistory(const QString &dir, int entries)
{
    sqlite3 *db = nullptr;
    const QByteArray path = QDir(dir).filePath(QLatin1String(SqliteStore::auditFileName)).toUtf8();
    if (sqlite3_open(path.constData(), &db) != SQLITE_OK)
        return 0;
    const QStringList schema = SqliteStore::auditSchemaSql();
    bool ok = sqlite(db, QStringLiteral("BEGIN")) && sqlite(db, schema.first());
    sqlite3_stmt *st = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO \"AUDIT\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)", -1,
                                  &st, nullptr) == SQLITE_OK;
    for (int i = 1; ok && i <= entries; ++i) {
        const QDateTime when = QDateTime(QDate(2019, 1, 2), QTime(7, 30)).addSecs(qint64(i) * 1800);
        const bool nobody = i % 97 == 0;
        auto text = [st](int column, const QString &t) {
            const QByteArray b = t.toUtf8();
            sqlite3_bind_text(st, column, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        };
        sqlite3_bind_int64(st, 1, qint64(i) * 3 - i % 2);
        text(2, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        sqlite3_bind_int64(st, 3, nobody ? 0 : 23);
        text(4, nobody ? Audit::nobody() : QStringLiteral("Jiří Šťastný"));
        text(5, i % 3 ? QStringLiteral("UpdateCARDS") : QStringLiteral("UpdateADR_DAT"));
        text(6, i % 3 ? QStringLiteral("CARDS") : QStringLiteral("ADR_DAT"));
        sqlite3_bind_int(st, 7, 1 + i % 3);
        text(8, QStringLiteral("CAR:ID=%1").arg(i));
        text(9, i % 11 ? QStringLiteral("CAR:KOD_RFID") : QString());
        text(10, i % 5 ? QStringLiteral("Řečiště \"%1\"").arg(i) : QString());
        text(11, QStringLiteral("Žluťoučký kůň %1\r\ndruhý řádek; a \"uvozovky\"").arg(i));
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    int pages = 0;
    if (ok) {
        sqlite3_stmt *count = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &count, nullptr);
        if (sqlite3_step(count) == SQLITE_ROW)
            pages = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
    }
    for (const QString &sql : schema.mid(1))
        ok = ok && sqlite(db, sql);
    ok = ok && sqlite(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    return ok ? pages : 0;
}

// A file or table of the audit's name that is another program's: the statements that make it.
QStringList foreignAudit()
{
    return {QStringLiteral("CREATE TABLE \"AUDIT\" (who text)"), QStringLiteral("INSERT INTO \"AUDIT\" VALUES ('theirs')")};
}

bool sqliteFile(const QString &path, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK;
    for (const QString &sql : statements)
        ok = ok && sqlite(db, sql);
    sqlite3_close(db);
    return ok;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A card issued at an installation by a person logged in, in the card window; false when the
// save failed.
bool issueCard(DataContext &context, const QString &code)
{
    ScriptedReporter reporter;
    Audit::setOperator(7, QStringLiteral("Jana Nováková"));
    setCurrentProcedure(QStringLiteral("UpdateCARDS"));
    FileManager &cards = context.file(TableId::CARDS);
    cards.primeRecord();
    cards.record().setText(CAR::KOD_RFID, code);
    const bool saved = cards.insert().ok();
    Audit::clearOperator();
    setCurrentProcedure(QString());
    return saved;
}

// What the database holds of its own in its schema: tables, keys, sequences, functions.
int objectsOn(ServerDatabase &db)
{
    return db.rows(QStringLiteral("SELECT (SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                  "WHERE n.nspname = 'public') + (SELECT count(*) FROM pg_proc p JOIN pg_namespace n "
                                  "ON n.oid = p.pronamespace WHERE n.nspname = 'public')"))
        .value(0)
        .value(0, QStringLiteral("-1"))
        .toInt();
}

} // namespace

void TstServerCommands::demoOnServerCheckedAndReported()
{
    HALVANE_SERVER_DATABASE(db);
    ScratchDir files;
    const ProcessOutcome demo = run({QStringLiteral("--demo"), QStringLiteral("--server"), db.connection()});
    QVERIFY2(demo.code == 0, qPrintable(demo.describe()));
    QVERIFY2(run({QStringLiteral("--demo"), files.path()}).code == 0, "demo on files");
    // A server that holds the program's tables is never written over.
    const ProcessOutcome again = run({QStringLiteral("--demo"), QStringLiteral("--server"), db.connection()});
    QCOMPARE(again.code, 1);
    QVERIFY2(again.err.contains(QLatin1String("ADR_DAT")), qPrintable(again.describe()));

    const ProcessOutcome check = run({QStringLiteral("check"), QStringLiteral("--server"), db.connection()});
    QVERIFY2(check.code == 0, qPrintable(check.describe()));
    const QStringList lines = check.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 10);
    const ProcessOutcome checkFiles = run({QStringLiteral("check"), QStringLiteral("--data"), files.path()});
    const QStringList fileLines = checkFiles.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.mid(0, 9), fileLines.mid(0, 9));  // the same records, all sound
    // The audit: made on the server with the tables, none yet beside the files.
    QCOMPARE(lines.last(), QStringLiteral("audit\t0\tsound"));
    QCOMPARE(fileLines.last(), QStringLiteral("audit\t0\tnone yet"));

    // The same month reported from the server and from the files, to the letter.
    const QDate month = QDate::currentDate().addMonths(-1);
    const QStringList report = {QStringLiteral("report"), QStringLiteral("--person"), QStringLiteral("all"),
                                QStringLiteral("--month"), QString::number(month.month()), QStringLiteral("--year"),
                                QString::number(month.year()), QStringLiteral("--text")};
    const ProcessOutcome onServer = run(report + QStringList{QStringLiteral("--server"), db.connection()});
    const ProcessOutcome onFiles = run(report + QStringList{QStringLiteral("--data"), files.path()});
    QVERIFY2(onServer.code == 0, qPrintable(onServer.describe()));
    QVERIFY(onServer.out.size() > 200);
    QCOMPARE(onServer.out, onFiles.out);

    // The payroll export of that month from the server and from the files: the same file.
    ScratchDir out;
    const QStringList exportLine = {QStringLiteral("export"), QStringLiteral("--month"), QString::number(month.month()),
                                    QStringLiteral("--year"), QString::number(month.year()), QStringLiteral("--csv")};
    const QString fromServer = QDir(out.path()).filePath(QStringLiteral("server.csv"));
    const QString fromFiles = QDir(out.path()).filePath(QStringLiteral("files.csv"));
    const ProcessOutcome exported = run(exportLine + QStringList{fromServer, QStringLiteral("--server"), db.connection()});
    QVERIFY2(exported.code == 0 && exported.out.contains(QLatin1String(" people of ")), qPrintable(exported.describe()));
    QCOMPARE(run(exportLine + QStringList{fromFiles, QStringLiteral("--data"), files.path()}).code, 0);
    QFile a(fromServer), b(fromFiles);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray csv = a.readAll();
    QVERIFY(csv.count('\n') > 10);
    QCOMPARE(csv, b.readAll());
    // A server out of reach: nothing written, the reason told.
    const QString nowhere = QDir(out.path()).filePath(QStringLiteral("nowhere.csv"));
    const ProcessOutcome unreachable =
        run(exportLine + QStringList{nowhere, QStringLiteral("--server"), QStringLiteral("postgresql://127.0.0.1:1/none")});
    QVERIFY2(unreachable.code == 3 && !unreachable.err.isEmpty(), qPrintable(unreachable.describe()));
    QVERIFY(!QFile::exists(nowhere));
}

void TstServerCommands::checkTellsHowTheAuditStands_data()
{
    QTest::addColumn<QStringList>("damage");  // statements run on the server by hand
    QTest::addColumn<QString>("told");        // the state the audit's line gives
    const auto row = [](const char *name, std::initializer_list<const char *> damage, const char *told) {
        QStringList statements;
        for (const char *sql : damage)
            statements << QString::fromUtf8(sql);
        QTest::newRow(name) << statements << QString::fromLatin1(told);
    };
    row("sound", {}, "sound");
    // The entries' pages and the keys' read through amcheck as well.
    row("sound, the server checking pages", {"CREATE EXTENSION IF NOT EXISTS amcheck"}, "sound");
    row("a key dropped", {"DROP INDEX \"AUDIT_KDY\""}, "keys rebuilt");
    row("a key made on another column",
        {"DROP INDEX \"AUDIT_TABULKA\"", "CREATE INDEX \"AUDIT_TABULKA\" ON \"AUDIT\" (\"PO\")"}, "keys rebuilt");
    row("a key left invalid",
        {"UPDATE pg_index SET indisvalid = false WHERE indexrelid = '\"AUDIT_OPERATOR\"'::regclass"}, "keys rebuilt");
    row("a trigger dropped by hand", {"DROP TRIGGER \"AUDIT_NO_CHANGE\" ON \"AUDIT\""}, "triggers restored");
    row("the triggers switched off", {"ALTER TABLE \"AUDIT\" DISABLE TRIGGER USER"}, "triggers restored");
    row("the triggers' function made to let changes through",
        {"CREATE OR REPLACE FUNCTION \"AUDIT_only_added\"() RETURNS trigger LANGUAGE plpgsql AS "
         "$$BEGIN RETURN NEW; END$$"},
        "triggers restored");
    row("the function dropped with the triggers", {"DROP FUNCTION \"AUDIT_only_added\"() CASCADE"}, "triggers restored");
    row("a trigger of someone else's",
        {"CREATE FUNCTION quiet() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$",
         "CREATE TRIGGER quiet BEFORE INSERT ON \"AUDIT\" FOR EACH ROW EXECUTE FUNCTION quiet()"},
        "triggers restored");
    row("a key and a trigger dropped", {"DROP INDEX \"AUDIT_KDY\"", "DROP TRIGGER \"AUDIT_NO_TRUNCATE\" ON \"AUDIT\""},
        "keys rebuilt, triggers restored");
    row("another program's table AUDIT",
        {"DROP TABLE \"AUDIT\"", "CREATE TABLE \"AUDIT\" (who text)", "INSERT INTO \"AUDIT\" VALUES ('theirs')"},
        "not a database");
    row("a view named AUDIT", {"DROP TABLE \"AUDIT\"", "CREATE VIEW \"AUDIT\" AS SELECT 1 AS x"}, "not a database");
}

// `halvane check --server` tells how the server's audit stands in a line after the tables',
// as on the files, and puts back its keys and the triggers that keep it insert-only, leaving
// every entry as it was. A table or view of the audit's name that is not the program's is told
// and left alone. The check fails unless the audit was sound.
void TstServerCommands::checkTellsHowTheAuditStands()
{
    QFETCH(QStringList, damage);
    QFETCH(QString, told);
    HALVANE_SERVER_DATABASE(db);
    const QStringList check = {QStringLiteral("check"), QStringLiteral("--server"), db.connection()};
    const ProcessOutcome made = run(check);  // the tables and the audit of a new installation
    QVERIFY2(made.code == 0 && made.out.endsWith(QLatin1String("audit\t0\tsound\n")), qPrintable(made.describe()));
    QVERIFY(db.exec(QStringLiteral(
        "INSERT INTO \"AUDIT\" (\"KDY\", \"OPERATOR_KOD\", \"OPERATOR\", \"OKNO\", \"TABULKA\", \"AKCE\", \"KLIC\", "
        "\"POLE\", \"PRED\", \"PO\") SELECT '2026-12-13 10:' || lpad((i / 60)::text, 2, '0') || ':' || "
        "lpad((i % 60)::text, 2, '0'), 7, 'Jana Nováková', 'UpdateCARDS', 'CARDS', 2, 'CAR:ID=' || i, 'CAR:KOD_RFID', "
        "'', 'A' || i FROM generate_series(1, 500) AS i")));
    const QString entries = QStringLiteral("SELECT * FROM \"AUDIT\" ORDER BY \"ID\"");
    const QList<QStringList> before = db.rows(entries);
    QCOMPARE(before.size(), 500);
    for (const QString &sql : damage) {
        QString error;
        QVERIFY2(db.exec(sql, &error), qPrintable(error));
    }
    const QList<QStringList> damaged = db.rows(entries);

    const ProcessOutcome first = run(check);
    const QStringList lines = first.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() == 10, qPrintable(first.describe()));
    const QStringList audit = lines.last().split(QLatin1Char('\t'));
    QCOMPARE(audit.value(0), QStringLiteral("audit"));
    QCOMPARE(audit.value(2), told);
    const bool sound = told == QLatin1String("sound");
    QVERIFY2(first.code == (sound ? 0 : 1), qPrintable(first.describe()));
    QCOMPARE(audit.size(), sound ? 3 : 4);  // what was found wrong is named
    if (told == QLatin1String("not a database")) {
        // Told again, and left as it was.
        QCOMPARE(db.rows(entries), damaged);
        const ProcessOutcome again = run(check);
        QVERIFY2(again.code == 1 && again.out.contains(QLatin1String("audit\t0\tnot a database\t")), qPrintable(again.describe()));
        return;
    }
    QCOMPARE(audit.value(1), QStringLiteral("500"));
    QCOMPARE(db.rows(entries), before);
    const ProcessOutcome second = run(check);
    QVERIFY2(second.code == 0 && second.out.endsWith(QLatin1String("audit\t500\tsound\n")), qPrintable(second.describe()));
    // Only ever added to: a change, a deletion and emptying it are refused, an entry is added.
    for (const char *change : {"UPDATE \"AUDIT\" SET \"PO\" = 'x' WHERE \"ID\" = 1", "DELETE FROM \"AUDIT\" WHERE \"ID\" = 2",
                               "TRUNCATE \"AUDIT\""})
        QVERIFY2(!db.exec(QString::fromLatin1(change)), change);
    QVERIFY(db.exec(QStringLiteral("INSERT INTO \"AUDIT\" (\"KDY\", \"OPERATOR_KOD\", \"OPERATOR\", \"OKNO\", \"TABULKA\", "
                                   "\"AKCE\", \"KLIC\", \"POLE\", \"PRED\", \"PO\") "
                                   "VALUES ('2026-12-13 11:00:00', 0, '—', 'UpdateCARDS', 'CARDS', 1, 'CAR:ID=1', '', '', '')")));
    QCOMPARE(db.rows(entries).mid(0, 500), before);
    QCOMPARE(db.rows(entries).size(), 501);
}

void TstServerCommands::copyFilesToServerAndBack()
{
    HALVANE_SERVER_DATABASE(db);
    ScratchDir files, back;
    QVERIFY(run({QStringLiteral("--demo"), files.path()}).code == 0);
    const ProcessOutcome there = run({QStringLiteral("copy"), QStringLiteral("--from"), files.path(), QStringLiteral("--to"),
                               db.connection()});
    QVERIFY2(there.code == 0, qPrintable(there.describe()));
    QVERIFY2(there.out.contains(QLatin1String("adresar\t")) && there.out.contains(QLatin1String("copied 9 tables")),
             qPrintable(there.out));
    // A target that holds the program's tables already is refused, and left as it is.
    const ProcessOutcome twice = run({QStringLiteral("copy"), QStringLiteral("--from"), files.path(), QStringLiteral("--to"),
                               db.connection()});
    QCOMPARE(twice.code, 1);
    QVERIFY2(twice.err.contains(QLatin1String("already")), qPrintable(twice.describe()));
    const QString target = QDir(back.path()).filePath(QStringLiteral("zpet"));
    const ProcessOutcome home = run({QStringLiteral("copy"), QStringLiteral("--from"), db.connection(), QStringLiteral("--to"),
                              target});
    QVERIFY2(home.code == 0, qPrintable(home.describe()));
    // Without an audit at the source there is none to carry, and none is made beside the files.
    QVERIFY2(there.out.contains(QLatin1String("\naudit\t0\n")) && home.out.contains(QLatin1String("\naudit\t0\n")),
             qPrintable(there.out + home.out));
    QVERIFY(!QFileInfo::exists(QDir(target).filePath(QLatin1String(SqliteStore::auditFileName))));
    const QStringList original = tablesOf(files.path());
    QVERIFY(original.size() > 1000);
    QCOMPARE(tablesOf(target), original);
    // The identity goes on after the copied numbers: the service's next log row is a new one.
    QCOMPARE(db.rows(QStringLiteral("INSERT INTO \"LOG_POKOJE\" (\"KARTA\") VALUES ('x') RETURNING \"ID\" > "
                                    "(SELECT max(\"ID\") FROM \"LOG_POKOJE\")")),
             (QList<QStringList>{{QStringLiteral("t")}}));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO \"ADR_DAT\" (\"KOD\") VALUES (99999)")));
}

// The audit goes along with the tables, from the files to a server and back, every entry as it
// was: its number, time, operator, window, table, key and values. The copy records nothing of
// its own, the audit stays insert-only on the target, and a change made there afterwards is
// recorded after the copied entries, the history showing them all.
void TstServerCommands::copyCarriesTheAuditThereAndBack()
{
    HALVANE_SERVER_DATABASE(db);
    ScratchDir files, back;
    QVERIFY(run({QStringLiteral("--demo"), files.path()}).code == 0);
    QVERIFY(writeHistory(files.path(), 4500) > 0);  // more than a page of the copy
    {
        DataContext context(files.path());
        QVERIFY(issueCard(context, QStringLiteral("00C0FFEE")));  // the last change made on the files
    }
    const QStringList history = auditOf(SqliteStore(files.path()));
    QVERIFY2(history.size() > 4500 && history.last().contains(QLatin1String("00C0FFEE")), qPrintable(history.last()));
    const QString line = QStringLiteral("\naudit\t%1\n").arg(history.size());

    const ProcessOutcome there = run({QStringLiteral("copy"), QStringLiteral("--from"), files.path(), QStringLiteral("--to"),
                                      db.connection()});
    QVERIFY2(there.code == 0 && there.out.contains(line), qPrintable(there.describe()));
    QCOMPARE(auditOf(PgStore(db.connection())), history);
    const QString target = QDir(back.path()).filePath(QStringLiteral("zpet"));
    const ProcessOutcome home = run({QStringLiteral("copy"), QStringLiteral("--from"), db.connection(), QStringLiteral("--to"),
                                     target});
    QVERIFY2(home.code == 0 && home.out.contains(line), qPrintable(home.describe()));
    QCOMPARE(auditOf(SqliteStore(target)), history);
    QCOMPARE(tablesOf(target), tablesOf(files.path()));

    // Sound on both, its keys and insert-only triggers in place.
    const QString sound = QStringLiteral("\naudit\t%1\tsound\n").arg(history.size());
    for (const QStringList &where : {QStringList{QStringLiteral("--server"), db.connection()},
                                     QStringList{QStringLiteral("--data"), target}}) {
        const ProcessOutcome check = run(QStringList{QStringLiteral("check")} + where);
        QVERIFY2(check.code == 0 && check.out.contains(sound), qPrintable(check.describe()));
    }
    QVERIFY(!db.exec(QStringLiteral("UPDATE \"AUDIT\" SET \"PO\" = 'x' WHERE \"ID\" = 2")));

    // What the files' history prints, the server's prints first, then the change made there.
    const ProcessOutcome printed = run({QStringLiteral("audit"), QStringLiteral("--data"), files.path()});
    QVERIFY2(printed.code == 0 && printed.out.contains(QStringLiteral("Jiří Šťastný")), qPrintable(printed.describe()));
    const qint64 lastCopied = numberOf(history.last());
    for (const QString &where : {db.connection(), target}) {
        const bool onServer = where == db.connection();
        {
            DataContext context(onServer ? back.path() : where,
                                onServer ? std::unique_ptr<Store>(std::make_unique<PgStore>(where))
                                                    : std::unique_ptr<Store>(std::make_unique<SqliteStore>(where)));
            QVERIFY(issueCard(context, QStringLiteral("00D1")));
        }
        const QStringList now = onServer ? auditOf(PgStore(where)) : auditOf(SqliteStore(where));
        QCOMPARE(now.mid(0, history.size()), history);
        QVERIFY(now.size() > history.size());
        QVERIFY2(numberOf(now.value(history.size())) > lastCopied, qPrintable(now.value(history.size())));
        QVERIFY(now.last().contains(QLatin1String("00D1")));
        const ProcessOutcome all = run({QStringLiteral("audit"), onServer ? QStringLiteral("--server") : QStringLiteral("--data"),
                                        where});
        QVERIFY2(all.code == 0 && all.out.startsWith(printed.out), qPrintable(all.describe()));
        QVERIFY2(all.out.mid(printed.out.size()).contains(QLatin1String("00D1")), qPrintable(all.out.mid(printed.out.size())));
    }
}

void TstServerCommands::copyRefusesAnAuditItCannotCarry_data()
{
    QTest::addColumn<QString>("spoiled");
    QTest::addColumn<bool>("toServer");
    for (const char *spoiled : {"another program's database", "a table AUDIT of other columns", "not a database",
                                "damaged past its first pages"}) {
        QTest::addRow("%s, to a server", spoiled) << QString::fromLatin1(spoiled) << true;
        QTest::addRow("%s, to files", spoiled) << QString::fromLatin1(spoiled) << false;
    }
}

// An audit at the source that is another program's or damaged is not copied in part: the copy
// is refused with the reason, and the target is left without tables or audit, as it was (the
// damaged one after the tables and the first entries were copied).
void TstServerCommands::copyRefusesAnAuditItCannotCarry()
{
    QFETCH(QString, spoiled);
    QFETCH(bool, toServer);
    HALVANE_SERVER_DATABASE(db);
    ScratchDir files, back;
    QVERIFY(run({QStringLiteral("--demo"), files.path()}).code == 0);
    const QString audit = QDir(files.path()).filePath(QLatin1String(SqliteStore::auditFileName));
    if (spoiled == QLatin1String("another program's database")) {
        QVERIFY(sqliteFile(audit, {QStringLiteral("CREATE TABLE notes (t text)"), QStringLiteral("INSERT INTO notes VALUES ('x')")}));
    } else if (spoiled == QLatin1String("a table AUDIT of other columns")) {
        QVERIFY(sqliteFile(audit, foreignAudit()));
    } else if (spoiled == QLatin1String("not a database")) {
        QFile f(audit);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray("Kdo co kdy změnil\n").repeated(300)) > 0);
    } else {
        // A page of entries well after the first ones overwritten with zeros: the copy finds it
        // only when it gets there.
        const int pages = writeHistory(files.path(), 6000);
        QVERIFY(pages > 50);
        QFile f(audit);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(qint64(pages * 3 / 4 - 1) * 4096));
        QCOMPARE(f.write(QByteArray(4096, '\0')), 4096);
    }
    const QByteArray before = contents(audit);
    const QString target = toServer ? db.connection() : QDir(back.path()).filePath(QStringLiteral("zpet"));
    const ProcessOutcome copy = run({QStringLiteral("copy"), QStringLiteral("--from"), files.path(), QStringLiteral("--to"),
                                     target});
    QCOMPARE(copy.code, 1);
    QVERIFY2(copy.err.contains(QStringLiteral("the audit of the changes in %1 cannot be read").arg(files.path())) &&
                 copy.err.contains(QLatin1String("nothing was copied")),
             qPrintable(copy.describe()));
    QVERIFY(copy.out.isEmpty());
    if (toServer)
        QCOMPARE(objectsOn(db), 0);
    else
        QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(contents(audit), before);
}

void TstServerCommands::copyRefusesATargetWithAnAudit_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::addColumn<bool>("foreign");  // another program's table or file of the audit's name
    QTest::newRow("an entry on the server") << true << false;
    QTest::newRow("an entry beside the files") << false << false;
    QTest::newRow("another program's AUDIT on the server") << true << true;
    QTest::newRow("another program's audit file") << false << true;
}

// A target that holds an entry of an audit holds the program's data: the copy is refused as for
// its tables. One whose audit is another program's is refused too. Either is left as it was.
void TstServerCommands::copyRefusesATargetWithAnAudit()
{
    QFETCH(bool, onServer);
    QFETCH(bool, foreign);
    HALVANE_SERVER_DATABASE(db);
    ScratchDir files, other;
    QVERIFY(run({QStringLiteral("--demo"), files.path()}).code == 0);
    const QString audit = QDir(other.path()).filePath(QLatin1String(SqliteStore::auditFileName));
    const QString entries = QStringLiteral("SELECT * FROM \"AUDIT\"");
    if (onServer) {
        QStringList made = foreignAudit();
        if (!foreign)
            made = PgStore::auditSchemaSql()
                   << QStringLiteral("INSERT INTO \"AUDIT\" (\"KDY\", \"OPERATOR_KOD\", \"OPERATOR\", \"OKNO\", \"TABULKA\", "
                                     "\"AKCE\", \"KLIC\", \"POLE\", \"PRED\", \"PO\") VALUES ('2026-12-13 11:00:00', 0, '—', "
                                     "'UpdateCARDS', 'CARDS', 1, 'CAR:ID=1', '', '', '')");
        for (const QString &sql : made) {
            QString error;
            QVERIFY2(db.exec(sql, &error), qPrintable(error));
        }
    } else if (foreign) {
        QVERIFY(sqliteFile(audit, foreignAudit()));
    } else {
        QVERIFY(writeHistory(other.path(), 1) > 0);
    }
    const QList<QStringList> onServerBefore = db.rows(entries);
    const int objects = objectsOn(db);
    const QByteArray fileBefore = contents(audit);

    const ProcessOutcome copy = run({QStringLiteral("copy"), QStringLiteral("--from"), files.path(), QStringLiteral("--to"),
                                     onServer ? db.connection() : other.path()});
    QCOMPARE(copy.code, 1);
    QVERIFY2(copy.err.contains(foreign ? QLatin1String("holds an audit of the changes that cannot be used")
                                       : QLatin1String("holds tables of the program already (AUDIT)")),
             qPrintable(copy.describe()));
    QCOMPARE(db.rows(entries), onServerBefore);
    QCOMPARE(objectsOn(db), objects);
    QCOMPARE(contents(audit), fileBefore);
    QCOMPARE(QDir(other.path()).entryList(QDir::Files), fileBefore.isEmpty() ? QStringList{} : QStringList{QLatin1String(SqliteStore::auditFileName)});
}

void TstServerCommands::stationIniNamesTheServer()
{
    HALVANE_SERVER_DATABASE(db);
    QVERIFY(run({QStringLiteral("--demo"), QStringLiteral("--server"), db.connection()}).code == 0);
    ScratchDir station;
    SettingsFile ini(SettingsFile::pathIn(station.path()));
    QVERIFY(ini.setValue(QStringLiteral("Store"), QStringLiteral("Server"), db.connection()));
    QVERIFY(ini.save());
    const ProcessOutcome check = run({QStringLiteral("check"), QStringLiteral("--data"), station.path()});
    QVERIFY2(check.code == 0, qPrintable(check.describe()));
    QVERIFY2(check.out.contains(QLatin1String("adresar\t30\t")), qPrintable(check.out));
    QVERIFY(!QFileInfo::exists(QDir(station.path()).filePath(tableDef(TableId::ADR_DAT).fileName())));
    // The command line wins.
    const ProcessOutcome files = run({QStringLiteral("check"), QStringLiteral("--data"), station.path(),
                               QStringLiteral("--server"), QStringLiteral("host=/nonexistent connect_timeout=2")});
    QCOMPARE(files.code, 1);
    // A password in halvane.INI is refused, and nothing is opened.
    QVERIFY(ini.setValue(QStringLiteral("Store"), QStringLiteral("Server"),
                         db.connection() + QStringLiteral(" password=secret")));
    QVERIFY(ini.save());
    const ProcessOutcome refused = run({QStringLiteral("check"), QStringLiteral("--data"), station.path()});
    QCOMPARE(refused.code, 2);
    QVERIFY2(refused.err.contains(QLatin1String("password")), qPrintable(refused.describe()));
    QVERIFY(!refused.err.contains(QLatin1String("secret")));
}

QTEST_GUILESS_MAIN(TstServerCommands)
#include "tst_servercommands.moc"
