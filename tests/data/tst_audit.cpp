/*
 * Tests the audit of operator changes by building tables in a scratch directory, changing them
 * through DataContext, FileManager and RelationManager, and reading the audit back with
 * allEntries. Entries are compared as text made by describe. init sets the operator (kod 7) and
 * the current procedure that each entry records as its operator and window; cleanup clears both so
 * no test inherits them. Failures are injected at a chosen write through FaultyContexts and
 * FaultyStore. The tests that open audit.sqlite with plain SQLite run only on the file backend,
 * through HALVANE_FILES_ONLY.
 */
#include "audit.h"
#include "datacontext.h"
#include "errorreporter.h"
#include "faultycontexts.h"
#include "faultystore.h"
#include "passwordhash.h"
#include "scratchdir.h"
#include "stddatetime.h"
#include "scriptedreporter.h"
#include "tablefixtures.h"
#include "testbackend.h"

#include <QFile>
#include <QtTest>
#include <sqlite3.h>

// The audit of operator changes: what a write records, that a write and its entries land
// together or not at all, and that the audit is only ever added to.
class TstAudit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cardSavedRecordsItsChangedFieldsOnly();
    void insertAndDeletionRecordTheirValues();
    void datesAndTimesAsTheWindowsShowThem_data();
    void datesAndTimesAsTheWindowsShowThem();
    void cascadeRecordsEveryRowItChanged();
    void failedSaveRecordsNothing_data();
    void failedSaveRecordsNothing();
    void passwordRecordsOnlyThatItChanged();
    void nobodyLoggedInIsADash();
    void auditIsOnlyAddedTo();
    void pagesAndFilters();
    void foreignAuditFileIsNeverWritten_data();
    void foreignAuditFileIsNeverWritten();
};

namespace {

// The integer date StdDateTime::fromYmd gives, used as a stored value in the data rows below.
qint32 intDate(int y, int m, int d)
{
    return StdDateTime::fromYmd(y, m, d);
}

// Opens a DataContext of its own, so it reads what reached the store rather than any caller's
// buffers. It forces limit 0 and oldest first over the caller's query and keeps the caller's other
// filters, so the results come in the order they were written and can be sliced by counts taken
// earlier. On a failed read it warns and returns whatever was filled, so the comparison that
// follows fails instead.
std::vector<AuditEntry> allEntries(const QString &dir, AuditQuery q = {})
{
    DataContext ctx(dir);
    q.limit = 0;
    q.oldestFirst = true;
    std::vector<AuditEntry> out;
    const StoreResult r = ctx.store().readAudit(q, &out);
    if (!r.ok())
        qWarning("readAudit: %s", qPrintable(r.text));
    return out;
}

// Each entry becomes "action table key field: before -> after", for example "Změna CARDS CAR:ID=1
// CAR:KOD_RFID: 00A1 -> 00B2"; an empty before gives two blanks after the colon.
QStringList describe(const std::vector<AuditEntry> &entries)
{
    QStringList out;
    for (const AuditEntry &e : entries)
        out << QStringLiteral("%1 %2 %3 %4: %5 -> %6")
                   .arg(Audit::actionText(e.action), e.table, e.key, e.field, e.before, e.after);
    return out;
}

// Adds count LOG_POKOJE rows whose reader is the given unit and returns their ids in the order
// added; the cascade test expects LPO:CTECKA of these rows to follow the unit's number.
std::vector<qint64> addLog(const QString &dir, int reader, int count)
{
    std::vector<qint64> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(TableFixtures::addLog(dir, {41, 0, 0, {}, {}, 0, reader}));
    return ids;
}

// n starts at -1 and count's result is not checked, so a count that leaves n unset comes back as
// -1.
qint64 countWhere(DataContext &ctx, TableId t, int field, qint64 value)
{
    qint64 n = -1;
    ctx.file(t).count({{field, Condition::Eq, value}}, &n);
    return n;
}

} // namespace

// Every test starts with this operator and window; cardSavedRecordsItsChangedFieldsOnly checks
// both on each entry.
void TstAudit::init()
{
    Audit::setOperator(7, QStringLiteral("Jana Nováková"));
    setCurrentProcedure(QStringLiteral("UpdateCARDS"));
}

void TstAudit::cleanup()
{
    Audit::clearOperator();
    setCurrentProcedure(QString());
}

// Only fields whose value differs between the fetched record and the saved one are recorded;
// VJEZD_HOTEL_POCET is set once on insert and must not appear in the change.
void TstAudit::cardSavedRecordsItsChangedFieldsOnly()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    FileManager &fm = ctx.file(TableId::CARDS);
    fm.primeRecord();
    fm.record().setText(CAR::KOD_RFID, QStringLiteral("00A1"));
    fm.record().setInteger(CAR::STAV_KARTY, 1);
    fm.record().setInteger(CAR::VJEZD_HOTEL_POCET, 3);  // a field no window shows
    QVERIFY(fm.insert().ok());
    const qint64 id = fm.record().integer(CAR::ID);
    // The insert's own entries are counted here so that only the update's entries are compared
    // below.
    const qsizetype inserted = qsizetype(allEntries(dir.path()).size());

    QVERIFY(fm.fetch(CAR::Primary, {id}));
    fm.record().setText(CAR::KOD_RFID, QStringLiteral("00B2"));
    fm.record().setInteger(CAR::VSECHNY_POKOJE, 1);
    // The update goes through the relation manager, which saves the buffer the file manager
    // fetched and edited.
    QVERIFY(ctx.relation(TableId::CARDS).update().ok());

    std::vector<AuditEntry> all = allEntries(dir.path());
    const std::vector<AuditEntry> change(all.begin() + inserted, all.end());
    const QString key = QStringLiteral("CAR:ID=%1").arg(id);
    QCOMPARE(describe(change), QStringList({QStringLiteral("Změna CARDS %1 CAR:KOD_RFID: 00A1 -> 00B2").arg(key),
                                            QStringLiteral("Změna CARDS %1 CAR:VSECHNY_POKOJE: 0 -> 1").arg(key)}));
    for (const AuditEntry &e : change) {
        QCOMPARE(e.operatorKod, 7);
        QCOMPARE(e.operatorName, QStringLiteral("Jana Nováková"));
        QCOMPARE(e.window, QStringLiteral("UpdateCARDS"));
        // when is text in "yyyy-MM-dd HH:mm:ss"; only its date is compared, since the time of day
        // moves on.
        QCOMPARE(QDateTime::fromString(e.when, QStringLiteral("yyyy-MM-dd HH:mm:ss")).date(), QDate::currentDate());
    }

    // Saved again without a difference: nothing more is recorded.
    QVERIFY(fm.fetch(CAR::Primary, {id}));
    QVERIFY(ctx.relation(TableId::CARDS).update().ok());
    QCOMPARE(allEntries(dir.path()).size(), all.size());
}

void TstAudit::insertAndDeletionRecordTheirValues()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    // The unit fixture writes under this window; the window is switched to UpdateADR_DAT before
    // the deletion, which must record the later one.
    setCurrentProcedure(QStringLiteral("UpdateGCU_POK"));
    DataContext ctx(dir.path());
    TableFixtures::addUnit(dir.path(), 3, QStringLiteral("Recepce"));
    // Priming reserves nothing in GCU_POK (typed number): one insert with the values it has.
    const QStringList inserted = describe(allEntries(dir.path()));
    // An insert records each value against 0: the unit's number goes 0 -> 3 and its relay delay 0
    // -> 5. QVERIFY2 prints every entry if the line is missing.
    QVERIFY2(inserted.contains(QStringLiteral("Vložení GCU_POK GCP:ID_GCU=3 GCP:ID_GCU: 0 -> 3")),
             qPrintable(inserted.join(QLatin1Char('\n'))));
    QVERIFY(inserted.contains(QStringLiteral("Vložení GCU_POK GCP:ID_GCU=3 GCP:ZPOZDENI_RELE: 0 -> 5")));

    // A person's number is reserved when the form opens: the reservation and the save over it
    // are both inserts; a reservation given up is deleted, and recorded so.
    setCurrentProcedure(QStringLiteral("UpdateADR_DAT"));
    FileManager &people = ctx.file(TableId::ADR_DAT);
    QVERIFY(people.primeRecord());
    people.record().setText(ADR::NAZEV, QStringLiteral("Petr Dvořák"));
    QVERIFY(people.insert().ok());
    QVERIFY(people.primeRecord());
    // primeRecord reserves KOD 2 as an insert; giving it up deletes it and records 2 -> 0.
    people.abandonReservation();
    AuditQuery q;
    // Filtering by table keeps out the GCU_POK entries written above.
    q.table = QStringLiteral("ADR_DAT");
    QCOMPARE(describe(allEntries(dir.path(), q)),
             QStringList({QStringLiteral("Vložení ADR_DAT ADR:KOD=1 ADR:KOD: 0 -> 1"),
                          QStringLiteral("Vložení ADR_DAT ADR:KOD=1 ADR:NAZEV:  -> Petr Dvořák"),
                          QStringLiteral("Vložení ADR_DAT ADR:KOD=2 ADR:KOD: 0 -> 2"),
                          QStringLiteral("Smazání ADR_DAT ADR:KOD=2 ADR:KOD: 2 -> 0")}));

    RelationManager &units = ctx.relation(TableId::GCU_POK);
    QVERIFY(units.file().fetch(GCP::PRIMARY, {3}));
    QVERIFY(units.remove().ok());
    q.table = QStringLiteral("GCU_POK");
    const std::vector<AuditEntry> unit = allEntries(dir.path(), q);
    QVERIFY(describe(unit).contains(QStringLiteral("Smazání GCU_POK GCP:ID_GCU=3 GCP:ID_GCU: 3 -> 0")));
    // With oldest first, back() is the newest entry, the deletion, made while UpdateADR_DAT was
    // current.
    QCOMPARE(unit.back().window, QStringLiteral("UpdateADR_DAT"));
}

void TstAudit::datesAndTimesAsTheWindowsShowThem_data()
{
    // Table and field travel as int because QFETCH takes them that way; they are cast back to
    // TableId and the field in the test.
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("field");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("shown");
    const int cards = int(TableId::CARDS), log = int(TableId::LOG_POKOJE), set = int(TableId::SETINGS);
    QTest::newRow("validity date") << cards << int(CAR::DATUM_PLATNOSTI) << qint64(intDate(2026, 3, 4)) << "4.3.2026";
    // 0 stands for no date or no time and is shown empty.
    QTest::newRow("no date") << cards << int(CAR::DATUM_PLATNOSTI) << qint64(0) << "";
    QTest::newRow("validity time") << cards << int(CAR::CAS_PLATNOSTI) << qint64(4320001) << "12:00";
    QTest::newRow("midnight") << set << int(SET::NOCNI_DO) << qint64(1) << "0:00";
    QTest::newRow("no time") << set << int(SET::RANNI_DO) << qint64(0) << "";
    QTest::newRow("seconds") << log << int(LPO::CAS) << qint64(2880001 + 4500) << "8:00:45";
    QTest::newRow("hundredths") << log << int(LPO::CAS) << qint64(2880001 + 4507) << "8:00:45.07";
    QTest::newRow("log date") << log << int(LPO::DATUM) << qint64(intDate(2000, 1, 1)) << "1.1.2000";
    // Numbers no date or time can be are kept as numbers, never hidden.
    QTest::newRow("time past the day") << log << int(LPO::CAS) << qint64(8640001) << "8640001";
    QTest::newRow("negative date") << cards << int(CAR::DATUM_PLATNOSTI) << qint64(-5) << "-5";
    // The same number as "validity time" is shown as a plain number here, so the display depends
    // on the field, not on the value.
    QTest::newRow("a plain number") << cards << int(CAR::KATEGORIE) << qint64(4320001) << "4320001";
}

void TstAudit::datesAndTimesAsTheWindowsShowThem()
{
    QFETCH(int, table);
    QFETCH(int, field);
    QFETCH(qint64, stored);
    QFETCH(QString, shown);
    // A bare Record with no store: valueText needs only the record and the field.
    Record record{TableId(table)};
    record.setInteger(field, stored);
    QCOMPARE(Audit::valueText(record, field), shown);
}

void TstAudit::cascadeRecordsEveryRowItChanged()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    TableFixtures::addUnit(dir.path(), 3, QStringLiteral("Recepce"));
    TableFixtures::addUnit(dir.path(), 5, QStringLiteral("Bazén"));
    const std::vector<qint64> ofThree = addLog(dir.path(), 3, 40);
    // Two log rows of unit 5 that the change of unit 3 must leave alone.
    addLog(dir.path(), 5, 2);
    const qint64 before = qint64(allEntries(dir.path()).size());

    setCurrentProcedure(QStringLiteral("UpdateGCU_POK"));
    RelationManager &units = ctx.relation(TableId::GCU_POK);
    QVERIFY(units.file().fetch(GCP::PRIMARY, {3}));
    // Renumbering unit 3 to 7 cascades to every log row whose reader is 3.
    units.file().record().setInteger(GCP::ID_GCU, 7);
    QVERIFY(units.update().ok());

    std::vector<AuditEntry> all = allEntries(dir.path());
    // One entry for the unit and one for each of its 40 log rows; unit 5's rows add none.
    QCOMPARE(qint64(all.size()), before + 1 + 40);
    QStringList expected{QStringLiteral("Změna GCU_POK GCP:ID_GCU=3 GCP:ID_GCU: 3 -> 7")};
    for (qint64 id : ofThree)
        expected << QStringLiteral("Změna LOG_POKOJE LPO:ID=%1 LPO:CTECKA: 3 -> 7").arg(id);
    QStringList got = describe({all.begin() + before, all.end()});
    // The unit's entry comes first; the cascade's order is not fixed, so both lists are sorted
    // from index 1 on.
    std::sort(got.begin() + 1, got.end());
    std::sort(expected.begin() + 1, expected.end());
    QCOMPARE(got, expected);

    // The unit deleted: its log entries are cleared, each recorded, then the unit.
    QVERIFY(units.file().fetch(GCP::PRIMARY, {7}));
    QVERIFY(units.remove().ok());
    AuditQuery q;
    q.table = QStringLiteral("LOG_POKOJE");
    // Oldest first, afterId keeps only entries written after the renumbering just checked; the
    // table filter leaves out the unit's own deletion.
    q.afterId = all.back().id;
    const std::vector<AuditEntry> cleared = allEntries(dir.path(), q);
    QCOMPARE(qint64(cleared.size()), 40);
    for (const AuditEntry &e : cleared) {
        QCOMPARE(e.field, QStringLiteral("LPO:CTECKA"));
        QCOMPARE(e.before, QStringLiteral("7"));
        QCOMPARE(e.after, QStringLiteral("0"));
        QCOMPARE(e.window, QStringLiteral("UpdateGCU_POK"));
    }
    // The deletion cleared the log rows' reader to 0 rather than deleting them: all 40 remain.
    QCOMPARE(countWhere(ctx, TableId::LOG_POKOJE, LPO::CTECKA, 0), 40);
}

void TstAudit::failedSaveRecordsNothing_data()
{
    // failAt is the index of the update's write that fails, counted from the writes reset below:
    // the unit's row, the log cascade, the audit entries, the commit.
    QTest::addColumn<int>("failAt");
    QTest::newRow("the unit's write") << 0;
    QTest::newRow("the log's cascade") << 1;
    QTest::newRow("the audit's entries") << 2;
    QTest::newRow("the commit") << 3;
}

// A change that fails at any step leaves the tables and the audit as they were; a refusal
// (a duplicate key, a restrict rule) records nothing either.
void TstAudit::failedSaveRecordsNothing()
{
    QFETCH(int, failAt);
    ScratchDir dir;
    ScriptedReporter reporter;
    {
        DataContext setup(dir.path());
        TableFixtures::addUnit(dir.path(), 3, QStringLiteral("Recepce"));
        TableFixtures::addUnit(dir.path(), 4, QStringLiteral("Sauna"));
        addLog(dir.path(), 3, 3);
        FileManager &people = setup.file(TableId::ADR_DAT);
        QVERIFY(people.primeRecord());
        QVERIFY(people.insert().ok());
        FileManager &cards = setup.file(TableId::CARDS);
        cards.primeRecord();
        // The card's holder is the person, so removing that person later is refused by the
        // restrict rule.
        cards.record().setInteger(CAR::DRZITEL, people.record().integer(ADR::KOD));
        QVERIFY(cards.insert().ok());
    }
    const size_t before = allEntries(dir.path()).size();
    {
        FaultyContexts faultyContexts;
        DataContext ctx(dir.path());
        // The faulty store the test drives is the last one made, the one behind ctx.
        FaultyStore *faulty = faultyContexts.last();
        RelationManager &units = ctx.relation(TableId::GCU_POK);
        QVERIFY(units.file().fetch(GCP::PRIMARY, {3}));
        units.file().record().setInteger(GCP::ID_GCU, 7);
        // Reset after the fetch, so only the update's writes are counted toward failAt.
        faulty->writes = 0;
        faulty->failAt = failAt;
        QCOMPARE(units.update().status, StoreStatus::IoError);
        // After the failure no transaction stays open, the cascade is undone (all three log rows
        // still have reader 3) and no entry is left.
        QVERIFY(!ctx.store().inTransaction());
        QCOMPARE(countWhere(ctx, TableId::LOG_POKOJE, LPO::CTECKA, 3), 3);
        QCOMPARE(allEntries(dir.path()).size(), before);

        // Refusals.
        faulty->failAt = -1;
        // Unit 4 exists, so renumbering 3 to 4 is refused as a duplicate.
        units.file().record().setInteger(GCP::ID_GCU, 4);
        QCOMPARE(units.update().status, StoreStatus::Duplicate);
        FileManager &fm = ctx.file(TableId::GCU_POK);
        fm.primeRecord();
        fm.record().setInteger(GCP::ID_GCU, 3);
        QCOMPARE(fm.insert().status, StoreStatus::Duplicate);
        RelationManager &people = ctx.relation(TableId::ADR_DAT);
        QVERIFY(people.file().fetch(ADR::KeyKod, {1}));
        QVERIFY(isRestrictRefusal(people.remove()));
    }
    // Checked again after ctx is gone, so closing it wrote nothing either.
    QCOMPARE(allEntries(dir.path()).size(), before);
}

void TstAudit::passwordRecordsOnlyThatItChanged()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    const QString typed = QStringLiteral("tajne-heslo-42");
    QString hash;
    {
        DataContext ctx(dir.path());
        FileManager &fm = ctx.file(TableId::ADR_DAT);
        QVERIFY(fm.primeRecord());
        fm.record().setText(ADR::NAZEV, QStringLiteral("Eva"));
        hash = PasswordHash::hash(typed);
        fm.record().setText(ADR::PASS, hash);
        QVERIFY(fm.insert().ok());
        // Saved again without a fetch: the buffer still holds the inserted row, so the update sees
        // the new hash as a change.
        fm.record().setText(ADR::PASS, PasswordHash::hash(QStringLiteral("jine")));
        QVERIFY(ctx.relation(TableId::ADR_DAT).update().ok());
    }
    AuditQuery q;
    q.table = QStringLiteral("ADR_DAT");
    QStringList pass;
    for (const AuditEntry &e : allEntries(dir.path(), q))
        if (e.field == QStringLiteral("ADR:PASS"))
            pass << QStringLiteral("%1: %2 -> %3").arg(Audit::actionText(e.action), e.before, e.after);
    // The password field is recorded only as changed: its before is empty and its after is
    // "(změněno)", on insert and change alike.
    QCOMPARE(pass, QStringList({QStringLiteral("Vložení:  -> (změněno)"), QStringLiteral("Změna:  -> (změněno)")}));
    // Neither the password nor any part of its hash is anywhere in the audit's file.
    if (TestBackend::isServer())
        return;
    QFile file(dir.file(QStringLiteral("audit.sqlite")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.contains(typed.toUtf8()));
    // The hash's first eight characters are skipped and the rest of it is searched for.
    QVERIFY(!bytes.contains(hash.mid(8).toUtf8()));
}

void TstAudit::nobodyLoggedInIsADash()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    // Cleared inside the test after init set operator 7; the fixture's entries must then carry kod
    // 0 and the dash.
    Audit::clearOperator();
    TableFixtures::addUnit(dir.path(), 1, QStringLiteral("Recepce"));
    const std::vector<AuditEntry> all = allEntries(dir.path());
    QVERIFY(!all.empty());
    QCOMPARE(all.front().operatorKod, 0);
    QCOMPARE(all.front().operatorName, QStringLiteral("—"));
}

void TstAudit::auditIsOnlyAddedTo()
{
    HALVANE_FILES_ONLY("a plain SQLite connection to the audit's file");
    ScratchDir dir;
    ScriptedReporter reporter;
    TableFixtures::addUnit(dir.path(), 1, QStringLiteral("Recepce"));
    const qsizetype n = qsizetype(allEntries(dir.path()).size());
    sqlite3 *db = nullptr;
    // A connection that bypasses the program, so the refusals below come from the audit file
    // itself.
    QCOMPARE(sqlite3_open(QFile::encodeName(dir.file(QStringLiteral("audit.sqlite"))).constData(), &db), SQLITE_OK);
    QVERIFY(sqlite3_exec(db, "UPDATE AUDIT SET PO = 'x'", nullptr, nullptr, nullptr) != SQLITE_OK);
    QVERIFY(sqlite3_exec(db, "DELETE FROM AUDIT", nullptr, nullptr, nullptr) != SQLITE_OK);
    sqlite3_close(db);
    // Both statements failed, so the entry count is unchanged.
    QCOMPARE(qsizetype(allEntries(dir.path()).size()), n);
    // The nine tables never mention it: the communication service's files are as before.
    QFile units(dir.file(QStringLiteral("gcu_settings_pokoje.sqlite")));
    QVERIFY(units.open(QIODevice::ReadOnly));
    QVERIFY(!units.readAll().contains("AUDIT"));
}

void TstAudit::pagesAndFilters()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    {
        DataContext ctx(dir.path());
        for (int i = 1; i <= 5; ++i)
            TableFixtures::addUnit(dir.path(), i, QStringLiteral("Dveře %1").arg(i));
        // The five units were written under operator 7 from init; the three calendar rows below
        // come under operator 9.
        Audit::setOperator(9, QStringLiteral("Petr"));
        FileManager &fm = ctx.file(TableId::KALENDAR);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(fm.primeRecord());
            fm.record().setInteger(KAL::MESIC, i + 1);
            QVERIFY(fm.insert().ok());
        }
    }
    const std::vector<AuditEntry> all = allEntries(dir.path());
    // Newest first, a page at a time, each page going on after the last entry of the one before.
    DataContext ctx(dir.path());
    AuditQuery q;
    // Pages of at most four, newest first by default; each page goes on after the last id of the
    // one before, and an empty page ends the loop.
    q.limit = 4;
    std::vector<qint64> ids;
    for (;;) {
        std::vector<AuditEntry> page;
        QVERIFY(ctx.store().readAudit(q, &page).ok());
        if (page.empty())
            break;
        QVERIFY(page.size() <= 4);
        for (const AuditEntry &e : page)
            ids.push_back(e.id);
        q.afterId = page.back().id;
    }
    QCOMPARE(ids.size(), all.size());
    // Newest first means falling ids, so read backwards they must be sorted.
    QVERIFY(std::is_sorted(ids.rbegin(), ids.rend()));

    AuditQuery byTable;
    byTable.table = QStringLiteral("KALENDAR");
    for (const AuditEntry &e : allEntries(dir.path(), byTable))
        QCOMPARE(e.table, QStringLiteral("KALENDAR"));
    AuditQuery byOperator;
    byOperator.byOperator = true;
    byOperator.operatorKod = 9;
    const std::vector<AuditEntry> petr = allEntries(dir.path(), byOperator);
    QVERIFY(!petr.empty());
    for (const AuditEntry &e : petr)
        QCOMPARE(e.operatorName, QStringLiteral("Petr"));
    byOperator.operatorKod = 7;
    // Every entry belongs to operator 7 or 9, so the two filters together account for all of them.
    QCOMPARE(allEntries(dir.path(), byOperator).size() + petr.size(), all.size());

    AuditQuery period;
    // from and to are compared with when in the same text form; a period from tomorrow must hold
    // nothing.
    period.from = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    QVERIFY(allEntries(dir.path(), period).empty());
    period.from = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    period.to = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
    QCOMPARE(allEntries(dir.path(), period).size(), all.size());
}

void TstAudit::foreignAuditFileIsNeverWritten_data()
{
    QTest::addColumn<QByteArray>("made");
    // A foreign SQLite file: either an AUDIT table of another shape, or tables of its own with no
    // AUDIT.
    QTest::newRow("a table AUDIT of its own") << QByteArray("CREATE TABLE AUDIT (x TEXT); INSERT INTO AUDIT VALUES ('theirs')");
    QTest::newRow("tables of its own, none AUDIT")
        << QByteArray("CREATE TABLE invoices (id INTEGER, total TEXT); INSERT INTO invoices VALUES (1, '9.90')");
}

// A file of the audit's name that another program made is never written: the change it would
// record is refused and the tables stay as they were.
void TstAudit::foreignAuditFileIsNeverWritten()
{
    HALVANE_FILES_ONLY("a file of the audit's name written by another program");
    QFETCH(QByteArray, made);
    ScratchDir dir;
    ScriptedReporter reporter;
    sqlite3 *db = nullptr;
    // The file is made before any DataContext, so the program finds it already there.
    QCOMPARE(sqlite3_open(QFile::encodeName(dir.file(QStringLiteral("audit.sqlite"))).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, made.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    QFile file(dir.file(QStringLiteral("audit.sqlite")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file's bytes are kept to show afterwards that the program never wrote to it.
    const QByteArray bytes = file.readAll();
    file.close();

    DataContext ctx(dir.path());
    FileManager &fm = ctx.file(TableId::GCU_POK);
    fm.primeRecord();
    fm.record().setInteger(GCP::ID_GCU, 1);
    const StoreResult r = fm.insert();
    // The insert is refused as NotADatabase, its row never lands, and the file is left byte for
    // byte as it was.
    QCOMPARE(r.status, StoreStatus::NotADatabase);
    QCOMPARE(countWhere(ctx, TableId::GCU_POK, GCP::ID_GCU, 1), 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

QTEST_GUILESS_MAIN(TstAudit)
#include "tst_audit.moc"
