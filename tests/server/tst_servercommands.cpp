#include "scratchdir.h"
#include "settingsfile.h"
#include "sqlitestore.h"
#include "testserver.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

// The program's commands on a PostgreSQL server, run as the real executable: a demo made on the
// server, checked and reported on as on the files; the tables copied from files to a server and
// back unchanged; a station's halvane.INI naming its server, but never its password.
class TstServerCommands : public QObject
{
    Q_OBJECT

private slots:
    void demoOnServerCheckedAndReported();
    void copyFilesToServerAndBack();
    void stationIniNamesTheServer();
};

namespace {

struct Outcome {
    int code = -1;  // -1: did not end in time and was killed
    QString out;
    QString err;
};

Outcome run(const QStringList &args, int timeoutMs = 240000)
{
    QProcess p;
    p.start(QStringLiteral(HALVANE_PROGRAM), args);
    Outcome o;
    if (!p.waitForStarted())
        return o;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return o;
    }
    o.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.out = QString::fromUtf8(p.readAllStandardOutput());
    o.err = QString::fromUtf8(p.readAllStandardError());
    return o;
}

QString describe(const Outcome &o)
{
    return QStringLiteral("exit %1\n%2\n%3").arg(o.code).arg(o.out, o.err);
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
    const Outcome demo = run({QStringLiteral("--demo"), QStringLiteral("--server"), db.connection()});
    QVERIFY2(demo.code == 0, qPrintable(describe(demo)));
    QVERIFY2(run({QStringLiteral("--demo"), files.path()}).code == 0, "demo on files");
    // A server that holds the program's tables is never written over.
    const Outcome again = run({QStringLiteral("--demo"), QStringLiteral("--server"), db.connection()});
    QCOMPARE(again.code, 1);
    QVERIFY2(again.err.contains(QLatin1String("ADR_DAT")), qPrintable(describe(again)));

    const Outcome check = run({QStringLiteral("check"), QStringLiteral("--server"), db.connection()});
    QVERIFY2(check.code == 0, qPrintable(describe(check)));
    const QStringList lines = check.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 9);
    const Outcome checkFiles = run({QStringLiteral("check"), QStringLiteral("--data"), files.path()});
    QCOMPARE(check.out, checkFiles.out);  // the same records, all sound

    // The same month reported from the server and from the files, to the letter.
    const QDate month = QDate::currentDate().addMonths(-1);
    const QStringList report = {QStringLiteral("report"), QStringLiteral("--person"), QStringLiteral("all"),
                                QStringLiteral("--month"), QString::number(month.month()), QStringLiteral("--year"),
                                QString::number(month.year()), QStringLiteral("--text")};
    const Outcome onServer = run(report + QStringList{QStringLiteral("--server"), db.connection()});
    const Outcome onFiles = run(report + QStringList{QStringLiteral("--data"), files.path()});
    QVERIFY2(onServer.code == 0, qPrintable(describe(onServer)));
    QVERIFY(onServer.out.size() > 200);
    QCOMPARE(onServer.out, onFiles.out);

    // The payroll export of that month from the server and from the files: the same file.
    ScratchDir out;
    const QStringList exportLine = {QStringLiteral("export"), QStringLiteral("--month"), QString::number(month.month()),
                                    QStringLiteral("--year"), QString::number(month.year()), QStringLiteral("--csv")};
    const QString fromServer = QDir(out.path()).filePath(QStringLiteral("server.csv"));
    const QString fromFiles = QDir(out.path()).filePath(QStringLiteral("files.csv"));
    const Outcome exported = run(exportLine + QStringList{fromServer, QStringLiteral("--server"), db.connection()});
    QVERIFY2(exported.code == 0 && exported.out.contains(QLatin1String(" people of ")), qPrintable(describe(exported)));
    QCOMPARE(run(exportLine + QStringList{fromFiles, QStringLiteral("--data"), files.path()}).code, 0);
    QFile a(fromServer), b(fromFiles);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray csv = a.readAll();
    QVERIFY(csv.count('\n') > 10);
    QCOMPARE(csv, b.readAll());
    // A server out of reach: nothing written, the reason told.
    const QString nowhere = QDir(out.path()).filePath(QStringLiteral("nowhere.csv"));
    const Outcome unreachable =
        run(exportLine + QStringList{nowhere, QStringLiteral("--server"), QStringLiteral("postgresql://127.0.0.1:1/none")});
    QVERIFY2(unreachable.code == 3 && !unreachable.err.isEmpty(), qPrintable(describe(unreachable)));
    QVERIFY(!QFile::exists(nowhere));
}

void TstServerCommands::copyFilesToServerAndBack()
{
    HALVANE_SERVER_DATABASE(db);
    ScratchDir files, back;
    QVERIFY(run({QStringLiteral("--demo"), files.path()}).code == 0);
    const Outcome there = run({QStringLiteral("copy"), QStringLiteral("--from"), files.path(), QStringLiteral("--to"),
                               db.connection()});
    QVERIFY2(there.code == 0, qPrintable(describe(there)));
    QVERIFY2(there.out.contains(QLatin1String("adresar\t")) && there.out.contains(QLatin1String("copied 9 tables")),
             qPrintable(there.out));
    // A target that holds the program's tables already is refused, and left as it is.
    const Outcome twice = run({QStringLiteral("copy"), QStringLiteral("--from"), files.path(), QStringLiteral("--to"),
                               db.connection()});
    QCOMPARE(twice.code, 1);
    QVERIFY2(twice.err.contains(QLatin1String("already")), qPrintable(describe(twice)));
    const QString target = QDir(back.path()).filePath(QStringLiteral("zpet"));
    const Outcome home = run({QStringLiteral("copy"), QStringLiteral("--from"), db.connection(), QStringLiteral("--to"),
                              target});
    QVERIFY2(home.code == 0, qPrintable(describe(home)));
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
    const Outcome check = run({QStringLiteral("check"), QStringLiteral("--data"), station.path()});
    QVERIFY2(check.code == 0, qPrintable(describe(check)));
    QVERIFY2(check.out.contains(QLatin1String("adresar\t30\t")), qPrintable(check.out));
    QVERIFY(!QFileInfo::exists(QDir(station.path()).filePath(tableDef(TableId::ADR_DAT).fileName())));
    // The command line wins.
    const Outcome files = run({QStringLiteral("check"), QStringLiteral("--data"), station.path(),
                               QStringLiteral("--server"), QStringLiteral("host=/nonexistent connect_timeout=2")});
    QCOMPARE(files.code, 1);
    // A password in halvane.INI is refused, and nothing is opened.
    QVERIFY(ini.setValue(QStringLiteral("Store"), QStringLiteral("Server"),
                         db.connection() + QStringLiteral(" password=secret")));
    QVERIFY(ini.save());
    const Outcome refused = run({QStringLiteral("check"), QStringLiteral("--data"), station.path()});
    QCOMPARE(refused.code, 2);
    QVERIFY2(refused.err.contains(QLatin1String("password")), qPrintable(describe(refused)));
    QVERIFY(!refused.err.contains(QLatin1String("secret")));
}

QTEST_GUILESS_MAIN(TstServerCommands)
#include "tst_servercommands.moc"
