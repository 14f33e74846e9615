/*
 * Checks how RelationManager carries a change into related tables. A person cannot be deleted
 * while a card names them. Deleting a unit clears the reader in its log rows, and renumbering a
 * unit or person carries the new number along. The tests also check that a write based on an
 * outdated read is refused with StoreStatus::Changed, and that an injected fault leaves both
 * tables as they were. Other tests run against a raw SQLite connection that writes, locks or
 * reorders the same files, and against files that are read-only or are not databases. Each test
 * builds its own DataContext objects on a ScratchDir and checks the outcome through counts.
 */
#include "datacontext.h"
#include "faultycontexts.h"
#include "faultystore.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "testbackend.h"

#include <QFile>
#include <QtTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>

// The relation rules, the refusal of stale writes, and what is left after a failure.
class TstRelations : public QObject
{
    Q_OBJECT

private slots:
    void restrictThenSucceedsWithAnotherHolder();
    void clearOnUnitDeletion();
    void cascadeOnRenumbering();
    void staleWriteRefused();
    void failureAnywhereInACascadeLeavesBothTables_data();
    void failureAnywhereInACascadeLeavesBothTables();
    void plainConnectionWritesDuringCascades();
    void lockedFileGivesTransactionFailed();
    void readOnlyFileOpensWithNotice();
    void damagedKeyIsRebuilt();
    void notADatabaseIsNeverWritten();
};

namespace {

// Inserts a person and returns the KOD the insert assigned, or -1 when the insert fails.
qint64 addPerson(DataContext &ctx, const QString &name)
{
    FileManager &fm = ctx.file(TableId::ADR_DAT);
    fm.primeRecord();
    fm.record().setText(ADR::NAZEV, name);
    return fm.insert().ok() ? fm.record().integer(ADR::KOD) : -1;
}

// Inserts a card for the given holder and returns the card ID from the record after the insert, or
// -1 on failure.
qint64 addCard(DataContext &ctx, qint64 holder)
{
    FileManager &fm = ctx.file(TableId::CARDS);
    fm.primeRecord();
    fm.record().setInteger(CAR::DRZITEL, holder);
    return fm.insert().ok() ? fm.record().integer(CAR::ID) : -1;
}

void addUnit(DataContext &ctx, int id)
{
    FileManager &fm = ctx.file(TableId::GCU_POK);
    fm.primeRecord();
    fm.record().setInteger(GCP::ID_GCU, id);
    // QVERIFY here only returns from the helper, but the failure is still recorded against the
    // running test.
    QVERIFY(fm.insert().ok());
}

void addLog(DataContext &ctx, int reader, int count)
{
    FileManager &fm = ctx.file(TableId::LOG_POKOJE);
    for (int i = 0; i < count; ++i) {
        fm.primeRecord();
        fm.record().setInteger(LPO::CTECKA, reader);
        fm.record().setInteger(LPO::DATA, 41);
        QVERIFY(fm.insert().ok());
    }
}

qint64 countWhere(DataContext &ctx, TableId t, int field, qint64 value)
{
    // Starts at -1 so that a failed count shows as -1 rather than as a plausible 0. The status of
    // count() itself is ignored.
    qint64 n = -1;
    ctx.file(t).count({{field, Condition::Eq, value}}, &n);
    return n;
}

} // namespace

void TstRelations::restrictThenSucceedsWithAnotherHolder()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    const qint64 anna = addPerson(ctx, QStringLiteral("Anna"));
    const qint64 petr = addPerson(ctx, QStringLiteral("Petr"));
    const qint64 card = addCard(ctx, anna);
    RelationManager &people = ctx.relation(TableId::ADR_DAT);
    people.open();
    QVERIFY(people.file().fetch(ADR::KeyKod, {anna}));
    const StoreResult refused = people.remove();
    // The card still names this person as holder, so the delete is refused and the row stays.
    QVERIFY(isRestrictRefusal(refused));
    QCOMPARE(countWhere(ctx, TableId::ADR_DAT, ADR::KOD, anna), 1);

    FileManager &cards = ctx.file(TableId::CARDS);
    QVERIFY(cards.fetch(CAR::Primary, {card}));
    cards.record().setInteger(CAR::DRZITEL, petr);
    // The card moves to the other holder through its relation manager, so the person is no longer
    // referenced.
    QVERIFY(ctx.relation(TableId::CARDS).update().ok());
    // Fetch again so that remove() acts on the current row.
    QVERIFY(people.file().fetch(ADR::KeyKod, {anna}));
    QVERIFY(people.remove().ok());
    QCOMPARE(countWhere(ctx, TableId::ADR_DAT, ADR::KOD, anna), 0);
    people.close();
}

void TstRelations::clearOnUnitDeletion()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    addUnit(ctx, 3);
    addUnit(ctx, 4);
    addLog(ctx, 3, 5);
    addLog(ctx, 4, 2);
    RelationManager &units = ctx.relation(TableId::GCU_POK);
    QVERIFY(units.file().fetch(GCP::PRIMARY, {3}));
    QVERIFY(units.remove().ok());
    // The 5 log rows of the deleted unit remain, with their reader set to 0. The 2 rows of unit 4
    // are untouched.
    QCOMPARE(countWhere(ctx, TableId::LOG_POKOJE, LPO::CTECKA, 0), 5);
    QCOMPARE(countWhere(ctx, TableId::LOG_POKOJE, LPO::CTECKA, 4), 2);
    QCOMPARE(countWhere(ctx, TableId::GCU_POK, GCP::ID_GCU, 3), 0);
}

void TstRelations::cascadeOnRenumbering()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    addUnit(ctx, 3);
    addLog(ctx, 3, 4);
    addLog(ctx, 5, 1);
    RelationManager &units = ctx.relation(TableId::GCU_POK);
    QVERIFY(units.file().fetch(GCP::PRIMARY, {3}));
    units.file().record().setInteger(GCP::ID_GCU, 7);
    QVERIFY(units.update().ok());
    // Renumbering 3 to 7 moves all 4 log rows. The row for reader 5, which has no unit, stays as
    // it was.
    QCOMPARE(countWhere(ctx, TableId::LOG_POKOJE, LPO::CTECKA, 7), 4);
    QCOMPARE(countWhere(ctx, TableId::LOG_POKOJE, LPO::CTECKA, 3), 0);
    QCOMPARE(countWhere(ctx, TableId::LOG_POKOJE, LPO::CTECKA, 5), 1);

    // A person renumbered carries the number into the cards.
    const qint64 p = addPerson(ctx, QStringLiteral("Eva"));
    addCard(ctx, p);
    RelationManager &people = ctx.relation(TableId::ADR_DAT);
    QVERIFY(people.file().fetch(ADR::KeyKod, {p}));
    people.file().record().setInteger(ADR::KOD, 40);
    QVERIFY(people.update().ok());
    QCOMPARE(countWhere(ctx, TableId::CARDS, CAR::DRZITEL, 40), 1);
}

void TstRelations::staleWriteRefused()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    // Two contexts on the same directory act as two stations that read the same card.
    DataContext first(dir.path());
    DataContext second(dir.path());
    const qint64 card = addCard(first, 0);
    FileManager &a = first.file(TableId::CARDS);
    FileManager &b = second.file(TableId::CARDS);
    QVERIFY(a.fetch(CAR::Primary, {card}));
    QVERIFY(b.fetch(CAR::Primary, {card}));
    a.record().setText(CAR::KOD_RFID, QStringLiteral("AAAA"));
    QVERIFY(first.relation(TableId::CARDS).update().ok());
    b.record().setText(CAR::KOD_RFID, QStringLiteral("BBBB"));
    const StoreResult r = second.relation(TableId::CARDS).update();
    // The second station read the card before the first one's update, so its write is refused as
    // Changed.
    QCOMPARE(r.status, StoreStatus::Changed);
    reportFailure(r, b.def(), true);
    QCOMPARE(reporter.entries().last().title, QStringLiteral("Změna nebyla provedena"));
    QVERIFY(reporter.entries().last().text.contains(QStringLiteral("Ctrl+H")));
    QVERIFY(b.fetch(CAR::Primary, {card}));
    // A fresh fetch shows that the first station's value stayed.
    QCOMPARE(b.record().text(CAR::KOD_RFID), QStringLiteral("AAAA"));

    // A deletion of a record another station deleted meanwhile is refused as well.
    QVERIFY(a.fetch(CAR::Primary, {card}));
    QVERIFY(first.relation(TableId::CARDS).remove().ok());
    QCOMPARE(second.relation(TableId::CARDS).remove().status, StoreStatus::Changed);
}

void TstRelations::failureAnywhereInACascadeLeavesBothTables_data()
{
    // The index of the store write at which FaultyStore fails. The row names say which step of the
    // renumbering that write is.
    QTest::addColumn<int>("failAt");
    QTest::newRow("unit write") << 0;
    QTest::newRow("log cascade") << 1;
    QTest::newRow("audit") << 2;
    QTest::newRow("commit") << 3;
}

void TstRelations::failureAnywhereInACascadeLeavesBothTables()
{
    QFETCH(int, failAt);
    ScratchDir dir;
    ScriptedReporter reporter;
    {
        DataContext setup(dir.path());
        addUnit(setup, 3);
        addLog(setup, 3, 3);
    }
    FaultyContexts faultyContexts;
    DataContext ctx(dir.path());
    // Taken right after ctx is built, so it is the faulty store used by ctx.
    FaultyStore *faulty = faultyContexts.last();
    RelationManager &units = ctx.relation(TableId::GCU_POK);
    QVERIFY(units.file().fetch(GCP::PRIMARY, {3}));
    units.file().record().setInteger(GCP::ID_GCU, 7);
    // The counter restarts here, so the fetch above does not use up writes and failAt counts only
    // the writes of the update.
    faulty->writes = 0;
    faulty->failAt = failAt;
    const StoreResult r = units.update();
    QCOMPARE(r.status, StoreStatus::IoError);
    // No transaction is left open, whichever write failed.
    QVERIFY(!ctx.store().inTransaction());
    // A separate context reads what is actually on disk.
    DataContext check(dir.path());
    QCOMPARE(countWhere(check, TableId::GCU_POK, GCP::ID_GCU, 3), 1);
    QCOMPARE(countWhere(check, TableId::GCU_POK, GCP::ID_GCU, 7), 0);
    QCOMPARE(countWhere(check, TableId::LOG_POKOJE, LPO::CTECKA, 3), 3);
    // The same change succeeds once the fault is gone: nothing was left half done.
    faulty->failAt = -1;
    QVERIFY(units.update().ok());
    QCOMPARE(countWhere(check, TableId::LOG_POKOJE, LPO::CTECKA, 7), 3);
}

void TstRelations::plainConnectionWritesDuringCascades()
{
    HALVANE_FILES_ONLY("a plain SQLite connection to the table files");
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    addUnit(ctx, 1);
    addLog(ctx, 1, 50);
    const QByteArray logPath = QFile::encodeName(dir.file(QStringLiteral("logy_pokoje.sqlite")));
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // Plays a service that keeps inserting log rows with reader 9 every 500 µs through its own
    // connection. It waits up to 10 s on a busy file, so an insert fails only if a cascade holds
    // the file for longer.
    std::thread service([&] {
        sqlite3 *db = nullptr;
        sqlite3_open(logPath.constData(), &db);
        sqlite3_busy_timeout(db, 10000);
        while (!stop) {
            if (sqlite3_exec(db, "INSERT INTO LOG_POKOJE (KARTA, CTECKA, DATA) VALUES ('SVC', 9, 51)", nullptr, nullptr,
                             nullptr) == SQLITE_OK)
                ++written;
            // Far busier than a real service (some hundred events a second), but not a lock held forever.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        sqlite3_close(db);
    });
    // Sets stop and joins the thread when the test leaves early through a failed QVERIFY.
    // Otherwise the joinable std::thread would be destroyed and std::terminate called.
    struct Joiner {
        std::atomic<bool> &stop;
        std::thread &t;
        ~Joiner()
        {
            stop = true;
            if (t.joinable())
                t.join();
        }
    } joiner{stop, service};
    RelationManager &units = ctx.relation(TableId::GCU_POK);
    int done = 0;
    QStringList failures;
    // Even rounds renumber unit 1 to 2 and odd rounds 2 back to 1. After 40 rounds the unit is 1
    // again, so its 50 log rows should name reader 1.
    for (int i = 0; i < 40; ++i) {
        QVERIFY(units.file().fetch(GCP::PRIMARY, {i % 2 ? 2 : 1}));
        units.file().record().setInteger(GCP::ID_GCU, i % 2 ? 1 : 2);
        const StoreResult r = units.update();
        if (r.ok())
            ++done;
        else
            failures << r.text;
    }
    // The thread is stopped and joined before counting, so written is final. The Joiner then finds
    // nothing left to join.
    stop = true;
    service.join();
    QVERIFY(written.load() > 0);
    QVERIFY2(done == 40, qPrintable(failures.join(QLatin1Char('\n'))));
    // Every insert the service made survives the cascades, and none of its reader 9 rows was
    // renumbered.
    QCOMPARE(countWhere(ctx, TableId::LOG_POKOJE, LPO::CTECKA, 9), written.load());
    QCOMPARE(countWhere(ctx, TableId::LOG_POKOJE, LPO::CTECKA, 1), 50);
}

void TstRelations::lockedFileGivesTransactionFailed()
{
    HALVANE_FILES_ONLY("a table file locked by another connection");
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    addUnit(ctx, 3);
    addLog(ctx, 3, 1);
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(dir.file(QStringLiteral("logy_pokoje.sqlite"))).constData(), &db);
    // BEGIN IMMEDIATE takes the write lock on the log file and holds it until ROLLBACK, so the
    // cascade into that file cannot write.
    QCOMPARE(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    RelationManager &units = ctx.relation(TableId::GCU_POK);
    QVERIFY(units.file().fetch(GCP::PRIMARY, {3}));
    units.file().record().setInteger(GCP::ID_GCU, 7);
    QElapsedTimer t;
    t.start();
    const StoreResult r = units.update();
    QCOMPARE(r.status, StoreStatus::Busy);
    QCOMPARE(messageFor(r, true), MessageId::TransactionFailed);
    // The store waits at least 1.5 s on the lock before giving up with Busy.
    QVERIFY(t.elapsed() >= 1500);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // After the lock is released the unit still has its old number.
    QCOMPARE(countWhere(ctx, TableId::GCU_POK, GCP::ID_GCU, 3), 1);
}

void TstRelations::readOnlyFileOpensWithNotice()
{
    HALVANE_FILES_ONLY("a read-only table file");
    ScratchDir dir;
    ScriptedReporter reporter;
    {
        DataContext setup(dir.path());
        addPerson(setup, QStringLiteral("Anna"));
    }
    const QString path = dir.file(QStringLiteral("adresar.sqlite"));
    // Removes all write permission, so the file can only be opened for reading.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    DataContext ctx(dir.path());
    FileManager &fm = ctx.file(TableId::ADR_DAT);
    QVERIFY(fm.fetch(ADR::KeyKod, {1}));
    // Exactly one message is reported, and it names the table file.
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::AccessDenied});
    QVERIFY(reporter.entries().first().text.contains(QStringLiteral("adresar")));
    fm.record().setText(ADR::NAZEV, QStringLiteral("Hana"));
    QVERIFY(!fm.update().ok());
    // Write permission is given back before the directory goes away.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

namespace {
// Another program's idea of the name order: the reverse of ours.
int reverseOrder(void *, int la, const void *a, int lb, const void *b)
{
    const int r = memcmp(a, b, size_t(qMin(la, lb)));
    return r != 0 ? -r : lb - la;
}
} // namespace

void TstRelations::damagedKeyIsRebuilt()
{
    HALVANE_FILES_ONLY("a damaged key in a table file");
    ScratchDir dir;
    ScriptedReporter reporter;
    {
        DataContext setup(dir.path());
        FileManager &fm = setup.file(TableId::KALENDAR);
        for (int i = 0; i < 30; ++i) {
            fm.primeRecord();
            fm.record().setText(KAL::NAZEV, QStringLiteral("Měsíc %1").arg(i, 2, 10, QLatin1Char('0')));
            QVERIFY(fm.insert().ok());
        }
    }
    // A program with another order writes rows: the name key's entries are now out of place.
    const QByteArray path = QFile::encodeName(dir.file(QStringLiteral("Kalendar.sqlite")));
    sqlite3 *db = nullptr;
    sqlite3_open(path.constData(), &db);
    // Registering the reverse order under the name NOCASE makes this connection place the new rows
    // in reverse order in any index that uses that collation.
    sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, reverseOrder);
    for (int i = 31; i <= 60; ++i)
        sqlite3_exec(db, QStringLiteral("INSERT INTO KALENDAR (KOD, NAZEV) VALUES (%1, 'Měsíc %1')").arg(i).toUtf8(), nullptr,
                     nullptr, nullptr);
    sqlite3_close(db);

    DataContext ctx(dir.path());
    FileManager &fm = ctx.file(TableId::KALENDAR);
    QVERIFY(fm.use());
    QString problems;
    // verify() itself succeeds, and the damage shows up only in the problems text.
    QVERIFY(ctx.store().verify(TableId::KALENDAR, &problems).ok());
    QVERIFY2(!problems.isEmpty(), "the check finds the damaged key");
    // In use: deleting a row whose key entry is out of place makes the store report the key.
    QVERIFY(fm.fetch(KAL::KeyKod, {45}));
    QVERIFY(fm.remove().ok());
    // Deleting row 45 needs its misplaced key entry, and the store reports BadKey.
    QVERIFY(reporter.saw(MessageId::BadKey));
    QVERIFY(ctx.store().verify(TableId::KALENDAR, &problems).ok());
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    qint64 n = 0;
    QVERIFY(fm.count({}, &n).ok());
    // 30 rows from the setup plus 30 raw inserts, minus the one deleted, gives 59.
    QCOMPARE(n, 59);
}

void TstRelations::notADatabaseIsNeverWritten()
{
    HALVANE_FILES_ONLY("a file that is no table");
    ScratchDir dir;
    ScriptedReporter reporter;
    const QString path = dir.file(QStringLiteral("status.sqlite"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 100 copies of a text line, so the file is not empty and clearly not a database.
    const QByteArray junk = QByteArray("This is the installer's notes file, not a table.\n").repeated(100);
    f.write(junk);
    f.close();
    DataContext ctx(dir.path());
    FileManager &fm = ctx.file(TableId::STATE);
    fm.open();
    // use() refuses the file and reports NotADatabase. primeRecord() and insert() are refused
    // after that.
    QVERIFY(!fm.use());
    QVERIFY(reporter.saw(MessageId::NotADatabase));
    QVERIFY(!fm.primeRecord());
    QVERIFY(!fm.insert().ok());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file still holds exactly the bytes written above.
    QCOMPARE(f.readAll(), junk);
    // The other tables are not affected.
    QVERIFY(ctx.file(TableId::CARDS).use());
}

QTEST_GUILESS_MAIN(TstRelations)
#include "tst_relations.moc"
