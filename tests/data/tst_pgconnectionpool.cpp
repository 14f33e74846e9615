#include "datacontext.h"
#include "onserver.h"
#include "pgstore.h"
#include "privateserver.h"
#include "scriptedreporter.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <libpq-fe.h>

// The server connections the windows of one program share: a store that goes leaves its idle
// connection, with the statements prepared on it, to the next store of the server; never one
// inside a transaction, never with what a transaction changed of the session; a kept connection
// that died meanwhile (the server restarted) is replaced without the user seeing a fault; an
// unused one is closed after a while. The program's settings of its sessions hold over what the
// server's description gives.
class TstPgConnectionPool : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void connectionServesTheNextStore();
    void nextStoreAfterATransaction_data();
    void nextStoreAfterATransaction();
    void descriptionOptionsKeptProgramSettingsWin();
    void serverRestartedWhileIdle_data();
    void serverRestartedWhileIdle();
    void unusedConnectionsClosed();
};

namespace {

// The backends of the program's connections to the test's database (the test's own
// connections have another application name).
QStringList programBackends(ServerDatabase &db)
{
    QStringList pids;
    for (const QStringList &row : db.rows(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = "
                                                         "current_database() AND application_name = 'halvane' ORDER BY pid")))
        pids << row.value(0);
    return pids;
}

// Waits until the program has no connection to the database left (a closed connection's
// backend ends a moment after its client said goodbye).
bool noProgramBackends(ServerDatabase &db)
{
    QElapsedTimer clock;
    clock.start();
    while (!programBackends(db).isEmpty()) {
        if (clock.elapsed() > 10000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

Record person(qint64 kod, const QString &name)
{
    Record r(TableId::ADR_DAT);
    r.setInteger(ADR::KOD, kod);
    r.setText(ADR::NAZEV, name);
    return r;
}

PageRequest byName()
{
    return PageRequest::forKey(tableDef(TableId::ADR_DAT), ADR::KeyNazev);
}

QStringList names(const std::vector<Record> &rows)
{
    QStringList out;
    for (const Record &r : rows)
        out << r.text(ADR::NAZEV);
    return out;
}

// A connection of its own to the database, as another station has.
class Station
{
public:
    explicit Station(const QString &conninfo)
        : m_conn(PQconnectdb(conninfo.toUtf8().constData()))
    {
    }
    ~Station() { PQfinish(m_conn); }
    // Empty on success, else the server's message.
    QString exec(const QString &sql)
    {
        PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
        const ExecStatusType s = PQresultStatus(r);
        const QString error = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK ? QString() : QString::fromUtf8(PQerrorMessage(m_conn));
        PQclear(r);
        return error;
    }

private:
    PGconn *m_conn;
};

// Changes a person while another station holds the table's rows for `heldMs`: the store's
// answer once the other station lets go (or once the store gave up waiting).
StoreResult updateWhileHeld(PgStore &store, const QString &connection, int heldMs)
{
    Station other(connection);
    if (!other.exec(QStringLiteral("BEGIN; LOCK TABLE \"ADR_DAT\" IN ROW EXCLUSIVE MODE; "
                                   "UPDATE \"ADR_DAT\" SET \"MESTO\" = 'Brno'"))
             .isEmpty())
        return {StoreStatus::Error, QStringLiteral("the other station could not hold the rows")};
    std::vector<Record> rows;
    PageRequest all = byName();
    all.limit = 1;
    StoreResult r = store.readPage(TableId::ADR_DAT, all, &rows);
    if (!r.ok() || rows.empty())
        return r;
    Record now = rows[0];
    now.setText(ADR::ULICE, QStringLiteral("Dlouhá"));
    bool released = false;
    PgStore::setWaitHook([&](qint64 waitedMs) {
        if (waitedMs >= heldMs && !released) {
            released = true;
            other.exec(QStringLiteral("ROLLBACK"));
        }
    });
    r = store.update(rows[0], now);
    PgStore::setWaitHook({});
    if (!released)
        other.exec(QStringLiteral("ROLLBACK"));
    return r;
}

} // namespace

void TstPgConnectionPool::cleanup()
{
    PgStore::setIdleConnectionLifetime(60000);
    PgStore::closeIdleConnections();
}

void TstPgConnectionPool::connectionServesTheNextStore()
{
    HALVANE_SERVER_DATABASE(db);
    QStringList first;
    {
        PgStore store(db.connection());
        QString error;
        QCOMPARE(store.open(TableId::ADR_DAT, &error), OpenState::Created);
        Record a = person(1, QStringLiteral("Novák")), b = person(2, QStringLiteral("Dvořák"));
        QVERIFY(store.insert(a).ok() && store.insert(b).ok());
        std::vector<Record> rows;
        QVERIFY(store.readPage(TableId::ADR_DAT, byName(), &rows).ok());
        first = programBackends(db);
        QCOMPARE(first.size(), 1);
    }
    // The store went; its connection waits, idle, for the next.
    QCOMPARE(programBackends(db), first);
    {
        PgStore next(db.connection());
        QString error;
        QCOMPARE(next.open(TableId::ADR_DAT, &error), OpenState::Opened);
        // A statement the first store prepared runs as it is: no connection, no preparation.
        const qint64 before = PgStore::roundTrips();
        std::vector<Record> rows;
        QVERIFY(next.readPage(TableId::ADR_DAT, byName(), &rows).ok());
        QCOMPARE(PgStore::roundTrips() - before, qint64(1));
        QCOMPARE(names(rows), (QStringList{QStringLiteral("Dvořák"), QStringLiteral("Novák")}));
        // ...and one it did not is prepared beside those.
        qint64 n = 0;
        QVERIFY(next.count(TableId::ADR_DAT, {{ADR::KOD, Condition::Eq, QVariant(2)}}, &n).ok());
        QCOMPARE(n, qint64(1));
        QCOMPARE(programBackends(db), first);

        // A store at the same time has a connection of its own.
        PgStore beside(db.connection());
        QCOMPARE(beside.open(TableId::ADR_DAT, &error), OpenState::Opened);
        QVERIFY(beside.count(TableId::ADR_DAT, {}, &n).ok());
        QCOMPARE(programBackends(db).size(), 2);
    }
    // Both wait now; closed on demand (and the database can go).
    QCOMPARE(programBackends(db).size(), 2);
    PgStore::closeIdleConnections(db.connection());
    QVERIFY(noProgramBackends(db));
}

void TstPgConnectionPool::nextStoreAfterATransaction_data()
{
    QTest::addColumn<bool>("committed");
    QTest::newRow("committed") << true;
    QTest::newRow("store gone amid it") << false;
}

void TstPgConnectionPool::nextStoreAfterATransaction()
{
    QFETCH(bool, committed);
    HALVANE_SERVER_DATABASE(db);
    {
        PgStore store(db.connection());
        QString error;
        QCOMPARE(store.open(TableId::ADR_DAT, &error), OpenState::Created);
        Record a = person(1, QStringLiteral("Novák")), b = person(2, QStringLiteral("Dvořák"));
        QVERIFY(store.insert(a).ok());
        // The transaction waits 2 s for its tables.
        QVERIFY(store.begin({TableId::ADR_DAT}, 2000).ok());
        QVERIFY(store.insert(b).ok());
        if (committed)
            QVERIFY(store.commit().ok());
        QCOMPARE(programBackends(db).size(), 1);
    }
    // Committed, the connection waits for the next store; gone amid the transaction, the store's
    // connection is closed, never handed on, and nothing of the transaction stays.
    const QStringList kept = programBackends(db);
    if (committed)
        QCOMPARE(kept.size(), 1);
    else
        QVERIFY(noProgramBackends(db));
    PgStore next(db.connection());
    QString error;
    QCOMPARE(next.open(TableId::ADR_DAT, &error), OpenState::Opened);
    QVERIFY(!next.inTransaction());
    qint64 n = -1;
    QVERIFY(next.count(TableId::ADR_DAT, {}, &n).ok());
    QCOMPARE(n, qint64(committed ? 2 : 1));
    // The next store waits the ordinary 10 s for a row another station holds (here 3 s, then
    // let go), not the transaction's 2 s.
    const StoreResult r = updateWhileHeld(next, db.connection(), 3000);
    QVERIFY2(r.ok(), qPrintable(r.text));
    if (committed)
        QCOMPARE(programBackends(db), kept);
}

void TstPgConnectionPool::descriptionOptionsKeptProgramSettingsWin()
{
    // The server's description sets options of its own: the search path it names holds, its
    // shorter lock wait does not (the program waits 10 s for another station, as ever).
    HALVANE_SERVER_DATABASE(db);
    QVERIFY(db.exec(QStringLiteral("CREATE SCHEMA elsewhere")));
    const QString server = db.connection() + QStringLiteral(" options='-c search_path=elsewhere -c lock_timeout=100'");
    PgStore store(server);
    QString error;
    QCOMPARE(store.open(TableId::ADR_DAT, &error), OpenState::Created);
    QCOMPARE(db.rows(QStringLiteral("SELECT schemaname FROM pg_tables WHERE tablename = 'ADR_DAT'")),
             (QList<QStringList>{{QStringLiteral("elsewhere")}}));
    Record a = person(1, QStringLiteral("Novák"));
    QVERIFY(store.insert(a).ok());
    const StoreResult r = updateWhileHeld(store, db.connection() + QStringLiteral(" options='-c search_path=elsewhere'"), 1000);
    QVERIFY2(r.ok(), qPrintable(r.text));
}

void TstPgConnectionPool::serverRestartedWhileIdle_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("stopped and started") << QStringLiteral("fast");
    QTest::newRow("power cut") << QStringLiteral("immediate");
}

void TstPgConnectionPool::serverRestartedWhileIdle()
{
    // A window closed, the server restarted while its connection lay idle, the next window
    // opened: it reads and writes without a word of the lost connection.
    QFETCH(QString, mode);
    HALVANE_PRIVATE_SERVER(server);
    ScriptedReporter reporter;
    OnServer stations(server.connection());
    auto programConnections = [&] {
        pg_conn *admin = PQconnectdb(server.connection().toUtf8().constData());
        PGresult *res = PQexec(admin, "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'halvane'");
        const int n = PQresultStatus(res) == PGRES_TUPLES_OK ? QByteArray(PQgetvalue(res, 0, 0)).toInt() : -1;
        PQclear(res);
        PQfinish(admin);
        return n;
    };
    {
        DataContext ctx{QString()};
        FileManager &people = ctx.file(TableId::ADR_DAT);
        QVERIFY(people.use());
        QVERIFY(people.primeRecord());
        people.record().setText(ADR::NAZEV, QStringLiteral("Novák"));
        QVERIFY(people.insert().ok());
    }
    QCOMPARE(programConnections(), 1);  // kept for the next window
    QVERIFY2(server.stop(mode), qPrintable(server.error()));
    QVERIFY2(server.start(), qPrintable(server.error()));
    {
        DataContext ctx{QString()};
        FileManager &people = ctx.file(TableId::ADR_DAT);
        QVERIFY(people.use());
        qint64 n = 0;
        QVERIFY(people.count({}, &n).ok());
        QCOMPARE(n, qint64(1));
        QVERIFY(people.primeRecord());
        people.record().setText(ADR::NAZEV, QStringLiteral("Dvořák"));
        QVERIFY(people.insert().ok());
    }
    QStringList shown;
    for (const ScriptedReporter::Entry &e : reporter.entries())
        shown << e.title + QStringLiteral(": ") + e.text;
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
}

void TstPgConnectionPool::unusedConnectionsClosed()
{
    HALVANE_SERVER_DATABASE(db);
    PgStore::setIdleConnectionLifetime(1000);
    for (int i = 0; i < 3; ++i) {
        PgStore store(db.connection());
        QString error;
        QVERIFY(store.open(TableId::ADR_DAT, &error) != OpenState::Failed);
    }
    QCOMPARE(programBackends(db).size(), 1);
    QVERIFY(noProgramBackends(db));
}

QTEST_GUILESS_MAIN(TstPgConnectionPool)
#include "tst_pgconnectionpool.moc"
