#include "programprocess.h"
#include "scratchdir.h"
#include "settingsfile.h"
#include "sqlitestore.h"
#include "testserver.h"

#include <QDir>
#include <QtTest>

// The program's commands on a PostgreSQL server, run as the real executable: a demo made on the
// server, checked and reported on as on the files; the tables copied from files to a server and
// back unchanged; a station's halvane.INI naming its server, but never its password.
class TstServerCommands : public QObject
{
    Q_OBJECT

private slots:
    void demoOnServerCheckedAndReported();
    void checkTellsHowTheAuditStands_data();
    void checkTellsHowTheAuditStands();
    void copyFilesToServerAndBack();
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
    const QStringList original = tablesOf(files.path());
    QVERIFY(original.size() > 1000);
    QCOMPARE(tablesOf(target), original);
    // The identity goes on after the copied numbers: the service's next log row is a new one.
    QCOMPARE(db.rows(QStringLiteral("INSERT INTO \"LOG_POKOJE\" (\"KARTA\") VALUES ('x') RETURNING \"ID\" > "
                                    "(SELECT max(\"ID\") FROM \"LOG_POKOJE\")")),
             (QList<QStringList>{{QStringLiteral("t")}}));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO \"ADR_DAT\" (\"KOD\") VALUES (99999)")));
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
