#include "changesignal.h"
#include "datacontext.h"
#include "demogenerator.h"
#include "onserver.h"
#include "pgstore.h"
#include "programprocess.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "servicerun.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <libpq-fe.h>

// A server installation set up as the README says, its statements taken from the README itself:
// a database owned by the owner role, the tables copied into it by `halvane copy` as the owner,
// the rights the README grants. A station's role then does everything the program does (every
// table written, numbered, changed with its cascades and deleted, the change signal raised, a
// check and a report run), the service's role what the service does and no more, and a station
// reaches the server through a libpq service file.
class TstServerRoles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installationAsTheReadmeSays();
    void newInstallationMadeByCheck();
};

namespace {

ProcessOutcome runProgram(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment())
{
    return runProcess(QStringLiteral(HALVANE_PROGRAM), args, {QString(), QString(), env, 240000});
}

// The README's SQL blocks, in order.
QStringList readmeSql()
{
    QFile readme(QStringLiteral(HALVANE_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    QStringList blocks;
    static const QRegularExpression block(QStringLiteral("```sql\\n(.*?)```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (const QRegularExpressionMatch &m : block.globalMatch(QString::fromUtf8(readme.readAll())))
        blocks << m.captured(1);
    return blocks;
}

// Runs SQL as `role` in the test's database; empty on success, else the server's message.
QString runAs(const ServerDatabase &db, const QString &role, const QString &sql)
{
    pg_conn *conn = PQconnectdb(db.connectionAs(role).toUtf8().constData());
    QString error;
    if (PQstatus(conn) != CONNECTION_OK) {
        error = QString::fromUtf8(PQerrorMessage(conn));
    } else {
        PGresult *res = PQexec(conn, sql.toUtf8().constData());
        if (PQresultStatus(res) != PGRES_COMMAND_OK && PQresultStatus(res) != PGRES_TUPLES_OK)
            error = QString::fromUtf8(PQresultErrorMessage(res));
        PQclear(res);
    }
    PQfinish(conn);
    return error.trimmed();
}

// What a station does to a table: a record added as a form adds it (its number reserved first
// where the table numbers itself), changed and deleted through the relation manager. `typed`:
// the value of the key field a user types (the units and the shift records), -1 for none.
QString writeEveryWay(DataContext &ctx, TableId table, int typedField, qint64 typed)
{
    FileManager &fm = ctx.file(table);
    RelationManager &rm = ctx.relation(table);
    const QString label = QString::fromLatin1(tableDef(table).label);
    if (fm.isReadOnly())
        return label + QStringLiteral(": read-only");
    if (!fm.primeRecord())
        return label + QStringLiteral(": no number reserved");
    if (typedField >= 0)
        fm.record().setInteger(typedField, typed);
    StoreResult r = fm.insert();
    if (!r.ok())
        return label + QStringLiteral(": insert: ") + r.text;
    fm.markAsRead();
    for (int f = 0; f < int(fm.def().fields.size()); ++f) {
        if (fm.def().fields[size_t(f)].isText()) {
            fm.record().setText(f, QStringLiteral("změněno"));
            break;
        }
    }
    r = rm.update();
    if (!r.ok())
        return label + QStringLiteral(": change: ") + r.text;
    fm.markAsRead();
    r = rm.remove();
    if (!r.ok())
        return label + QStringLiteral(": delete: ") + r.text;
    return QString();
}

// Changes the first record whose `field` is `from` to `to` through the relation manager.
QString renumber(DataContext &ctx, TableId table, int key, int field, qint64 from, qint64 to)
{
    FileManager &fm = ctx.file(table);
    if (!fm.fetch(key, {from}))
        return QStringLiteral("%1 %2 not found").arg(QLatin1String(tableDef(table).label)).arg(from);
    fm.record().setInteger(field, to);
    const StoreResult r = ctx.relation(table).update();
    return r.ok() ? QString() : r.text;
}

qint64 countWhere(DataContext &ctx, TableId table, int field, qint64 value)
{
    qint64 n = -1;
    ctx.file(table).count({{field, Condition::Eq, value}}, &n);
    return n;
}

} // namespace

void TstServerRoles::initTestCase()
{
    if (QStringLiteral(HALVANE_SERVICESIM).isEmpty())
        QSKIP("halvane-servicesim is not part of this build");
}

void TstServerRoles::installationAsTheReadmeSays()
{
    HALVANE_SERVER_DATABASE(db);
    ScriptedReporter reporter;
    const QStringList sql = readmeSql();
    QCOMPARE(sql.size(), 2);
    QVERIFY(sql[0].contains(QLatin1String("CREATE DATABASE halvane OWNER halvane_owner")));
    // The roles of this test, the database its own: the first block as it applies here.
    QString roles[3];
    const char *const readmeRoles[3] = {"halvane_owner", "halvane_station", "halvane_service"};
    for (int i = 0; i < 3; ++i) {
        roles[i] = db.createRole(QString::fromLatin1(readmeRoles[i]).section(QLatin1Char('_'), 1));
        QVERIFY2(!roles[i].isEmpty(), qPrintable(db.error()));
    }
    const QString &owner = roles[0], &station = roles[1], &service = roles[2];
    QVERIFY(db.exec(QStringLiteral("ALTER DATABASE \"%1\" OWNER TO \"%2\"").arg(db.name(), owner)));

    // An installation on files copied in by the owner.
    ScratchDir files;
    DemoGenerator::DemoOptions demo;
    demo.today = QDate::currentDate();  // the cards are valid today
    QString error;
    QVERIFY2(DemoGenerator::createDemo(files.path(), demo, &error), qPrintable(error));
    const ProcessOutcome copied = runProgram({QStringLiteral("copy"), QStringLiteral("--from"), files.path(),
                                       QStringLiteral("--to"), db.connectionAs(owner)});
    QVERIFY2(copied.code == 0, qPrintable(copied.describe()));

    // The rights, as the README grants them, granted by the owner.
    QString grants = sql[1];
    for (int i = 0; i < 3; ++i)
        grants.replace(QString::fromLatin1(readmeRoles[i]), QLatin1Char('"') + roles[i] + QLatin1Char('"'));
    error = runAs(db, owner, grants);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    {
        // A station: every table written every way, the cascades, the change signal.
        OnServer server(db.connectionAs(station));
        DataContext ctx{QString()};
        for (const TableDef *def : allTables())
            ctx.relation(def->id).open();
        QStringList failures;
        for (const TableDef *def : allTables()) {
            const int typedField = def->id == TableId::GCU_POK ? int(GCP::ID_GCU)
                                   : def->id == TableId::SETINGS ? int(SET::ID)
                                                                 : -1;
            const QString failure = writeEveryWay(ctx, def->id, typedField, 99);
            if (!failure.isEmpty())
                failures << failure;
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        // The attendance terminal renumbered with its log, the administrator with his cards.
        const qint64 unitLog = countWhere(ctx, TableId::LOG_POKOJE, LPO::CTECKA, 1);
        const qint64 cards = countWhere(ctx, TableId::CARDS, CAR::DRZITEL, 1);
        QVERIFY(unitLog > 0 && cards > 0);
        error = renumber(ctx, TableId::GCU_POK, GCP::PRIMARY, GCP::ID_GCU, 1, 250);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = renumber(ctx, TableId::ADR_DAT, ADR::KeyKod, ADR::KOD, 1, 900);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(countWhere(ctx, TableId::LOG_POKOJE, LPO::CTECKA, 250), unitLog);
        QCOMPARE(countWhere(ctx, TableId::CARDS, CAR::DRZITEL, 900), cards);
        QVERIFY2(raiseChangeSignal(ctx, &error), qPrintable(error));
        for (const TableDef *def : allTables())
            ctx.relation(def->id).close();
        QVERIFY2(reporter.entries().isEmpty(), qPrintable(reporter.entries().value(0).text));
    }
    const QDate month = QDate::currentDate().addMonths(-1);
    const QStringList report = {QStringLiteral("report"), QStringLiteral("--person"), QStringLiteral("all"),
                                QStringLiteral("--month"), QString::number(month.month()), QStringLiteral("--year"),
                                QString::number(month.year()), QStringLiteral("--text"), QStringLiteral("--server")};
    const ProcessOutcome asStation = runProgram(report + QStringList{db.connectionAs(station)});
    QVERIFY2(asStation.code == 0 && asStation.out.size() > 200, qPrintable(asStation.describe()));
    const ProcessOutcome checked = runProgram({QStringLiteral("check"), QStringLiteral("--server"), db.connectionAs(station)});
    QVERIFY2(checked.code == 0, qPrintable(checked.describe()));

    // The same station through a libpq service file, as `Server=service=halvane`.
    ScratchDir home;
    const QString serviceFile = home.file(QStringLiteral("pg_service.conf"));
    {
        QFile f(serviceFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QString section = QStringLiteral("[halvane]\n");
        for (const QString &setting : db.connectionAs(station).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            section += setting.section(QLatin1Char('='), 0, 0) + QLatin1Char('=') +
                       setting.section(QLatin1Char('='), 1).remove(QLatin1Char('\'')) + QLatin1Char('\n');
        f.write(section.toUtf8());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGSERVICEFILE"), serviceFile);
    const ProcessOutcome throughService = runProgram(report + QStringList{QStringLiteral("service=halvane")}, env);
    QVERIFY2(throughService.code == 0, qPrintable(throughService.describe()));
    QCOMPARE(throughService.out, asStation.out);

    // The service: door events written, the change signal taken; the cards are not its to change.
    ScratchDir journalDir;
    ServiceRun sim(QStringLiteral(HALVANE_SERVICESIM),
                   {QStringLiteral("--server"), db.connectionAs(service), QStringLiteral("--count"),
                    QStringLiteral("50"), QStringLiteral("--rate"), QStringLiteral("100")},
                   journalDir.file(QStringLiteral("journal")));
    QVERIFY2(sim.finish(), qPrintable(sim.problem()));
    QCOMPARE(sim.written(), 50);
    QVERIFY2(sim.output().contains(QLatin1String("change signals taken: 1")), qPrintable(sim.output()));
    PgStore asService(db.connectionAs(service));
    QCOMPARE(asService.open(TableId::LOG_POKOJE, &error), OpenState::ReadOnly);
    QCOMPARE(asService.open(TableId::CARDS, &error), OpenState::ReadOnly);
    QVERIFY(!runAs(db, service, QStringLiteral("UPDATE \"CARDS\" SET \"STAV_KARTY\" = 0")).isEmpty());
    QVERIFY(!runAs(db, service, QStringLiteral("DELETE FROM \"LOG_POKOJE\"")).isEmpty());
    QVERIFY(!runAs(db, service, QStringLiteral("SELECT \"PASS\" FROM \"ADR_DAT\"")).isEmpty());
}

// A new installation without files: check, run by the owner on the empty database, makes the
// nine tables empty and calls them sound.
void TstServerRoles::newInstallationMadeByCheck()
{
    HALVANE_SERVER_DATABASE(db);
    const QString owner = db.createRole(QStringLiteral("owner"));
    QVERIFY2(!owner.isEmpty(), qPrintable(db.error()));
    QVERIFY(db.exec(QStringLiteral("ALTER DATABASE \"%1\" OWNER TO \"%2\"").arg(db.name(), owner)));
    const ProcessOutcome checked = runProgram({QStringLiteral("check"), QStringLiteral("--server"), db.connectionAs(owner)});
    QVERIFY2(checked.code == 0, qPrintable(checked.describe()));
    const QStringList lines = checked.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines.last(), QStringLiteral("audit\t0\tsound"));
    PgStore store(db.connectionAs(owner));
    std::vector<TableId> present;
    QVERIFY(store.tablesPresent(&present).ok());
    QCOMPARE(present.size(), allTables().size());
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM \"ADR_DAT\"")), (QList<QStringList>{{QStringLiteral("0")}}));
    QCOMPARE(db.rows(QStringLiteral("SELECT tableowner FROM pg_tables WHERE tablename = 'LOG_POKOJE'")),
             (QList<QStringList>{{owner}}));
}

QTEST_GUILESS_MAIN(TstServerRoles)
#include "tst_serverroles.moc"
