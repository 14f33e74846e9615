/*
 * Checks the table layer through DataContext and FileManager: the record length of each table
 * definition, creation of missing files, rows shared with a plain SQLite connection, optional
 * keys, automatic numbering and reservations, the Czech collation and its locator, keyed paging
 * from any row in either direction, field limits and how a refusal is reported, exact decimals,
 * unique keys, and updates that keep untouched fields. Each test that touches files builds its own
 * ScratchDir and DataContext, so no test sees another's rows. A ScriptedReporter collects the
 * messages a test raises, and several tests assert it stayed empty. Rows are written the way a
 * form writes them: primeRecord, then setters on record(), then insert or update.
 */
#include "czechcollation.h"
#include "datacontext.h"
#include "fieldlimits.h"
#include "messages.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "sqlitestore.h"
#include "tablefixtures.h"
#include "testbackend.h"

#include <QFile>
#include <QtTest>
#include <sqlite3.h>

// The tables as files: layouts, keys, orders, numbering and the limits of the fields.
class TstTables : public QObject
{
    Q_OBJECT

private slots:
    void recordLengths_data();
    void recordLengths();
    void missingFilesAreCreatedEmpty();
    void plainConnectionReadsAndInserts();
    void optKeyLeavesBlankRecordsOut();
    void autoNumbering();
    void czechNameOrder();
    void czechOrderIsIcus_data();
    void czechOrderIsIcus();
    void locatorComparesLikeTheOrder_data();
    void locatorComparesLikeTheOrder();
    void pagesInBothDirections();
    void pagesFromEveryPosition_data();
    void pagesFromEveryPosition();
    void fieldLimits_data();
    void fieldLimits();
    void decimalKeptExactly();
    void duplicateInUniqueKeyRefused();
    void hiddenFieldsSurviveAChange();
    void valueBeyondTheLayoutKeptThroughAChange();
};

namespace {

// Inserts a person through the file manager as a form would: prime, fill, insert.
qint64 addPerson(DataContext &ctx, const QString &name, qint64 personal = 0)
{
    // The person table's manager is shared by every call on the same context, so a second call
    // primes a fresh record over the previous one.
    FileManager &fm = ctx.file(TableId::ADR_DAT);
    // The return value -1 marks both a refused prime and a refused insert, so callers that compare
    // against a code see either one as a mismatch.
    if (!fm.primeRecord())
        return -1;
    fm.record().setText(ADR::NAZEV, name);
    fm.record().setInteger(ADR::OSOBNI_CISLO, personal);
    if (!fm.insert().ok())
        return -1;
    // The code is read back after the insert because numbering fills it in; the first person in an
    // empty directory gets 1.
    return fm.record().integer(ADR::KOD);
}

// Reads one text field of every row in page order, so a comparison checks the order of a key as
// well as its contents.
QStringList names(const std::vector<Record> &rows, int field)
{
    QStringList out;
    for (const Record &r : rows)
        out << r.text(field);
    return out;
}

} // namespace

void TstTables::recordLengths_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("length");
    // The lengths are indexed by the numeric TableId, so their order must follow the enum; each
    // row is named after the table's label.
    const int lengths[] = {7, 16, 47, 257, 28, 166, 44, 13, 396};
    for (int i = 0; i < TableCount; ++i)
        QTest::newRow(tableDef(TableId(i)).label) << i << lengths[i];
}

void TstTables::recordLengths()
{
    QFETCH(int, table);
    QFETCH(int, length);
    // Compares the record length computed from the table definition with the expected byte count;
    // no file is opened.
    QCOMPARE(tableDef(TableId(table)).recordLength(), length);
}

void TstTables::missingFilesAreCreatedEmpty()
{
    HALVANE_FILES_ONLY("the table files themselves");
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    for (int i = 0; i < TableCount; ++i) {
        FileManager &fm = ctx.file(TableId(i));
        // Opening a table whose file is absent must create it, and no message may reach the
        // reporter along the way.
        fm.open();
        QVERIFY(fm.use());
        QVERIFY(QFile::exists(dir.file(fm.def().fileName())));
        qint64 n = -1;
        // An empty condition list counts every row; n starts at -1 so a count that never wrote to
        // it fails.
        QVERIFY(fm.count({}, &n).ok());
        QCOMPARE(n, 0);
    }
    QVERIFY(reporter.entries().isEmpty());
    // These two files are checked by name as well as through each table's own file name.
    QVERIFY(QFile::exists(dir.file(QStringLiteral("databze_karet.sqlite"))));
    QVERIFY(QFile::exists(dir.file(QStringLiteral("GCU_ALAR.sqlite"))));
}

void TstTables::plainConnectionReadsAndInserts()
{
    HALVANE_FILES_ONLY("a plain SQLite connection to the table files");
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    QCOMPARE(addPerson(ctx, QStringLiteral("Žofie Nováková")), 1);
    FileManager &log = ctx.file(TableId::LOG_POKOJE);
    QVERIFY(log.primeRecord());
    log.record().setText(LPO::KARTA, QStringLiteral("00AB"));
    QVERIFY(log.insert().ok());

    // The communication service: a plain connection with nothing of ours registered.
    sqlite3 *db = nullptr;
    // Inserts with an explicit column list, as another program would, and leaves the other columns
    // to the schema; the rowid of 2 shows it follows the row written through the file manager.
    QCOMPARE(sqlite3_open(QFile::encodeName(dir.file(QStringLiteral("logy_pokoje.sqlite"))).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "INSERT INTO LOG_POKOJE (KARTA, DATA, DATUM, CAS, DRZITEL) VALUES ('00CD', 41, 80000, 100, 1)",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_last_insert_rowid(db), 2);
    sqlite3_close(db);
    QCOMPARE(sqlite3_open(QFile::encodeName(dir.file(QStringLiteral("adresar.sqlite"))).constData(), &db), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    // A plain connection must read the name as UTF-8 text, exactly as the file manager stored it.
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT NAZEV, STRAVA FROM ADR_DAT", -1, &st, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))), QStringLiteral("Žofie Nováková"));
    sqlite3_finalize(st);
    sqlite3_close(db);

    std::vector<Record> rows;
    // Reading by the key after the outside insert shows the file manager picks up rows it did not
    // write itself.
    QVERIFY(log.readPage(PageRequest::forKey(log.def(), LPO::KeyId), &rows).ok());
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[1].text(LPO::KARTA), QStringLiteral("00CD"));
    // POZNAMKA was left out of the outside insert, and it must read as both zero and an empty
    // string rather than fail.
    QCOMPARE(rows[1].integer(LPO::POZNAMKA), 0);  // a column the service left out reads as cleared
    QCOMPARE(rows[1].text(LPO::POZNAMKA), QString());
}

void TstTables::optKeyLeavesBlankRecordsOut()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    FileManager &cards = ctx.file(TableId::CARDS);
    // The middle card has a blank RFID. The RFID key leaves it out, so that order holds two rows
    // sorted A1, B1, while the primary key still holds all three.
    for (const char *rfid : {"B1", "", "A1"}) {
        cards.primeRecord();
        cards.record().setText(CAR::KOD_RFID, QString::fromLatin1(rfid));
        QVERIFY(cards.insert().ok());
    }
    std::vector<Record> rows;
    QVERIFY(cards.readPage(PageRequest::forKey(cards.def(), CAR::KeyRFID), &rows).ok());
    QCOMPARE(names(rows, CAR::KOD_RFID), (QStringList{QStringLiteral("A1"), QStringLiteral("B1")}));
    QVERIFY(cards.readPage(PageRequest::forKey(cards.def(), CAR::Primary), &rows).ok());
    QCOMPARE(rows.size(), size_t(3));
    // A person with a blank name is still in the name order: the key's person number is not blank.
    addPerson(ctx, QString());
    addPerson(ctx, QStringLiteral("Adam"));
    FileManager &people = ctx.file(TableId::ADR_DAT);
    QVERIFY(people.readPage(PageRequest::forKey(people.def(), ADR::KeyNazev), &rows).ok());
    QCOMPARE(rows.size(), size_t(2));
}

void TstTables::autoNumbering()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    QCOMPARE(addPerson(ctx, QStringLiteral("A")), 1);
    QCOMPARE(addPerson(ctx, QStringLiteral("B")), 2);
    QCOMPARE(addPerson(ctx, QStringLiteral("C")), 3);
    FileManager &fm = ctx.file(TableId::ADR_DAT);
    // Removing code 2 leaves a gap that is not reused: the next person gets 4, one above the
    // highest code.
    QVERIFY(fm.fetch(ADR::KeyKod, {2}));
    QVERIFY(fm.remove().ok());
    QCOMPARE(addPerson(ctx, QStringLiteral("D")), 4);
    QVERIFY(fm.fetch(ADR::KeyKod, {4}));
    // After the highest code, 4, is removed, the next number is 4 again, so numbering follows the
    // largest code still stored.
    QVERIFY(fm.remove().ok());
    QCOMPARE(addPerson(ctx, QStringLiteral("E")), 4);

    // The number is reserved while the form is open; giving the insert up deletes it again.
    QVERIFY(fm.primeRecord());
    // Priming already reserves 5 in the file. A second context in the same directory therefore
    // skips it and gets 6.
    QCOMPARE(fm.record().integer(ADR::KOD), 5);
    DataContext other(dir.path());
    QCOMPARE(addPerson(other, QStringLiteral("F")), 6);
    // Dropping the reservation deletes its row. A, C, E and F remain, which is the count of 4.
    fm.abandonReservation();
    qint64 n = 0;
    QVERIFY(fm.count({}, &n).ok());
    QCOMPARE(n, 4);

    // Cards take their number from the store.
    FileManager &cards = ctx.file(TableId::CARDS);
    QVERIFY(cards.primeRecord());
    // The card table has no reservation; its ID is set by the store only at insert, 1 and then 2.
    QVERIFY(!cards.hasReservation());
    QVERIFY(cards.insert().ok());
    QCOMPARE(cards.record().integer(CAR::ID), 1);
    QVERIFY(cards.primeRecord());
    QVERIFY(cards.insert().ok());
    QCOMPARE(cards.record().integer(CAR::ID), 2);
}

void TstTables::czechNameOrder()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    // Lowercase and capitalised forms of the same name are both present; case only breaks ties, so
    // the lowercase form sorts first among equals.
    for (const char *n : {"černý", "Cibulka", "Hora", "Chalupa", "Černý", "Dvořák", "Čáp", "Zelený", "Šťastný", "Adámek",
                          "adam"})
        addPerson(ctx, QString::fromUtf8(n));
    FileManager &fm = ctx.file(TableId::ADR_DAT);
    std::vector<Record> rows;
    QVERIFY(fm.readPage(PageRequest::forKey(fm.def(), ADR::KeyNazev), &rows).ok());
    // Č sorts after C, and Ch sorts after H as a letter of its own. Accented forms fall in with
    // their plain letters.
    const QStringList expected = QString::fromUtf8("adam|Adámek|Cibulka|Čáp|černý|Černý|Dvořák|Hora|Chalupa|Šťastný|Zelený")
                                     .split(QLatin1Char('|'));
    QCOMPARE(names(rows, ADR::NAZEV), expected);
}

void TstTables::czechOrderIsIcus_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");  // the sign of compare(a, b)
    // Each row gives a pair and the expected sign of compare(a, b). The row name shows both
    // strings.
    const auto row = [](const char *a, const char *b, int order) {
        QTest::addRow("%s | %s", a, b) << QString::fromUtf8(a) << QString::fromUtf8(b) << order;
    };
    // Letter case is no difference; accents only break ties; Ch, Č, Ř, Š, Ž are letters of their own.
    row("Novák", "novák", 0);
    row("Ádám", "Adam", 1);
    row("Chalupa", "Hora", 1);
    row("Čáp", "Cibulka", 1);
    row("Dvořák", "Dvorak", 1);
    // A digit sorts before any letter.
    row("3. patro", "A", -1);
    // The space sorts before the hyphen, so the first name comes earlier.
    row("Anna Nová", "Anna-Marie", -1);
    // Where ICU's order (CLDR) differs from a plain Czech alphabet: Æ as "ae", Ø as O with a
    // stroke, the hyphen before the comma, the acute before the caron.
    row("Æbelø", "Bárta", -1);
    row("Æbelø", "Aeneas", -1);
    row("Ørsted", "Oskar", -1);
    row("Nová-Malá", "Nová,Malá", -1);
    row("Pé", "Pě", -1);
}

// The program's Czech order is ICU's for Czech at the secondary strength, the order a
// PostgreSQL server gives with the ICU collation "cs-CZ-u-ks-level2".
void TstTables::czechOrderIsIcus()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    // Only the sign counts, since compare may return any magnitude.
    const auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    QCOMPARE(sign(CzechCollation::compare(a, b)), order);
    // Swapping the arguments must flip the sign, and 0 must stay 0, so the order cannot disagree
    // with itself.
    QCOMPARE(sign(CzechCollation::compare(b, a)), -order);
}

void TstTables::locatorComparesLikeTheOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("atOrAfter");
    // atOrAfter tells whether a stored text lies at or after what the user typed, in the same
    // order the key uses.
    QTest::newRow("same letter") << QStringLiteral("Cibulka") << QStringLiteral("c") << true;
    QTest::newRow("č after c") << QString::fromUtf8("Čáp") << QStringLiteral("C") << true;
    QTest::newRow("c before č") << QStringLiteral("Cibulka") << QString::fromUtf8("č") << false;
    QTest::newRow("ch after h") << QStringLiteral("Chalupa") << QStringLiteral("H") << true;
    // Ch sorts between H and I, so a name starting with Ch lies before the typed I.
    QTest::newRow("ch not at c") << QStringLiteral("Chalupa") << QStringLiteral("I") << false;
    QTest::newRow("á with a") << QString::fromUtf8("Ádám") << QStringLiteral("a") << true;
}

void TstTables::locatorComparesLikeTheOrder()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(bool, atOrAfter);
    QCOMPARE(CzechCollation::atOrAfter(text, typed), atOrAfter);
}

void TstTables::pagesInBothDirections()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    FileManager &log = ctx.file(TableId::LOG_POKOJE);
    // Five rows on two dates, inserted out of order.
    const int dates[] = {2, 1, 2, 1, 2};
    for (int d : dates) {
        log.primeRecord();
        log.record().setInteger(LPO::DATUM, d);
        log.record().setInteger(LPO::CAS, 100);
        QVERIFY(log.insert().ok());
    }
    PageRequest req = PageRequest::forKey(log.def(), LPO::KeyDatum_Cas);
    req.limit = 2;
    std::vector<Record> rows;
    QVERIFY(log.readPage(req, &rows).ok());
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].integer(LPO::ID), 2);
    QCOMPARE(rows[1].integer(LPO::ID), 4);
    // Next page from the last row, exclusive.
    req.from = {rows[1].value(LPO::DATUM), rows[1].value(LPO::CAS), rows[1].value(LPO::ID)};
    req.hasRowId = true;
    req.fromRowId = rows[1].rowId();
    req.inclusive = false;
    QVERIFY(log.readPage(req, &rows).ok());
    QCOMPARE(rows[0].integer(LPO::ID), 1);
    QCOMPARE(rows[1].integer(LPO::ID), 3);
    // Backwards from there.
    req.from = {rows[0].value(LPO::DATUM), rows[0].value(LPO::CAS), rows[0].value(LPO::ID)};
    req.fromRowId = rows[0].rowId();
    // Going backwards, exclusive, from row 1 returns the rows before it nearest first: 4, then 2.
    // The higher limit shows the page ends there and does not wrap around.
    req.backwards = true;
    req.limit = 10;
    QVERIFY(log.readPage(req, &rows).ok());
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].integer(LPO::ID), 4);
    QCOMPARE(rows[1].integer(LPO::ID), 2);
    // By leading key value only (a locator or the start of a range).
    PageRequest byDate = PageRequest::forKey(log.def(), LPO::KeyDatum_Cas);
    // A start holding only the first key field finds the first row with that date. Rows 1, 3 and 5
    // follow.
    byDate.from = {QVariant(2)};
    QVERIFY(log.readPage(byDate, &rows).ok());
    QCOMPARE(rows.size(), size_t(3));
}

void TstTables::pagesFromEveryPosition_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("narrowing");  // "", "range" (a fixed leading value), "list" (an In list)
    QTest::newRow("card code, case ignored") << int(LPO::KeyKarta) << QString();
    QTest::newRow("date, time") << int(LPO::KeyDatum_Cas) << QString();
    QTest::newRow("date, time within one date") << int(LPO::KeyDatum_Cas) << QStringLiteral("range");
    QTest::newRow("card code, rows of a list") << int(LPO::KeyKarta) << QStringLiteral("list");
}

void TstTables::pagesFromEveryPosition()
{
    // Many rows share each leading value, so a page starting amid them must go on within the
    // value, then with the next values, in either direction; every page agrees with the whole
    // order read at once.
    QFETCH(int, key);
    QFETCH(QString, narrowing);
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    FileManager &log = ctx.file(TableId::LOG_POKOJE);
    const QStringList cards = {QStringLiteral("04aa"), QStringLiteral("04AA"), QStringLiteral("04Ab"),
                               QStringLiteral("04b"), QString()};
    // The modulos spread the 30 rows so each key value repeats many times. For example, i = 1
    // gives card index 7 % 5 = 2 ("04Ab"), date 1 + 5 % 3 = 3 and time 101.
    for (int i = 0; i < 30; ++i) {
        QVERIFY(log.primeRecord());
        log.record().setText(LPO::KARTA, cards[(i * 7) % cards.size()]);
        log.record().setInteger(LPO::DATUM, 1 + (i * 5) % 3);
        log.record().setInteger(LPO::CAS, 100 + (i * 11) % 2);
        QVERIFY(log.insert().ok());
    }
    PageRequest whole = PageRequest::forKey(log.def(), key);
    // A limit of 0 reads the whole order in one go; it serves as the reference for every page.
    whole.limit = 0;
    if (narrowing == QLatin1String("range"))
        whole.where = {{LPO::DATUM, Condition::Eq, QVariant(2)}};
    if (narrowing == QLatin1String("list"))
        whole.where = {{LPO::ID, Condition::In, QVariantList{3, 4, 8, 9, 10, 15, 21, 22, 28, 30}}};
    std::vector<Record> all;
    QVERIFY(log.readPage(whole, &all).ok());
    QVERIFY(all.size() >= 10);
    const auto ids = [](const std::vector<Record> &rows, size_t from, size_t to, bool reversed) {
        QList<qint64> out;
        for (size_t i = from; i < to; ++i)
            out << rows[i].integer(LPO::ID);
        if (reversed)
            std::reverse(out.begin(), out.end());
        return out;
    };
    // The start position is filled from exactly the fields of the chosen key, in the key's order,
    // followed by the row id.
    const auto &fields = log.def().keys[size_t(key)].fields;
    for (size_t at = 0; at < all.size(); ++at) {
        for (const bool backwards : {false, true}) {
            for (const bool inclusive : {false, true}) {
                PageRequest req = whole;
                req.limit = 4;
                req.backwards = backwards;
                req.inclusive = inclusive;
                for (int f : fields)
                    req.from.push_back(all[at].value(f));
                req.hasRowId = true;
                req.fromRowId = all[at].rowId();
                std::vector<Record> page;
                QVERIFY(log.readPage(req, &page).ok());
                // For example, at = 5 forwards inclusive expects rows 5 to 8; backwards exclusive
                // expects rows 4, 3, 2, 1, reversed and cut to the page limit of 4.
                const size_t first = backwards ? 0 : (inclusive ? at : at + 1);
                const size_t end = backwards ? (inclusive ? at + 1 : at) : all.size();
                QList<qint64> expected = ids(all, first, end, backwards);
                expected = expected.mid(0, 4);
                QVERIFY2(ids(page, 0, page.size(), false) == expected,
                         qPrintable(QStringLiteral("from row %1, %2, %3")
                                        .arg(all[at].integer(LPO::ID))
                                        .arg(backwards ? QStringLiteral("backwards") : QStringLiteral("forwards"))
                                        .arg(inclusive ? QStringLiteral("inclusive") : QStringLiteral("exclusive"))));
            }
        }
    }
}

void TstTables::fieldLimits_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QVariant>("stored");
    const int adr = int(TableId::ADR_DAT), car = int(TableId::CARDS), kal = int(TableId::KALENDAR);
    // STRING is cut to the field's width without refusal: 24 characters keep their first 20.
    QTest::newRow("STRING cut") << adr << int(ADR::STAT) << QVariant(QStringLiteral("Česká republika a okolí!"))
                                << true << QVariant(QStringLiteral("Česká republika a ok"));
    QTest::newRow("CSTRING 127") << car << int(CAR::POZNAMKA) << QVariant(QString(130, QLatin1Char('x'))) << true
                                 << QVariant(QString(127, QLatin1Char('x')));
    // Cyrillic text cannot be stored in this field, so the insert is refused.
    QTest::newRow("outside code page") << adr << int(ADR::NAZEV) << QVariant(QStringLiteral("Ивана")) << false << QVariant();
    QTest::newRow("BYTE 255") << car << int(CAR::STAV_KARTY) << QVariant(255) << true << QVariant(255);
    QTest::newRow("BYTE 300") << car << int(CAR::STAV_KARTY) << QVariant(300) << false << QVariant();
    QTest::newRow("BYTE -1") << car << int(CAR::STAV_KARTY) << QVariant(-1) << false << QVariant();
    QTest::newRow("DECIMAL 3 bytes 5 digits") << car << int(CAR::CISLO_POKOJE) << QVariant(99999) << true << QVariant(99999);
    QTest::newRow("DECIMAL 3 bytes 6 digits") << car << int(CAR::CISLO_POKOJE) << QVariant(100000) << false << QVariant();
    QTest::newRow("DECIMAL 2 bytes 4 digits") << kal << int(KAL::MESIC) << QVariant(1000) << false << QVariant();
    // 2 to the power 31 is one above the largest signed 32-bit value.
    QTest::newRow("LONG beyond 32 bits") << car << int(CAR::DRUH) << QVariant(qlonglong(1) << 31) << false << QVariant();
}

void TstTables::fieldLimits()
{
    QFETCH(int, table);
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(bool, fits);
    QFETCH(QVariant, stored);
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    FileManager &fm = ctx.file(TableId(table));
    QVERIFY(fm.primeRecord());
    fm.record().setValue(field, value);
    const StoreResult r = fm.insert();
    QCOMPARE(r.ok(), fits);
    std::vector<Record> rows;
    // The read happens whether or not the insert was accepted, so the failure branch can check
    // that nothing of the refused value was stored.
    QVERIFY(fm.readPage(PageRequest::forKey(fm.def(), fm.def().primaryKey()), &rows).ok());
    if (fits) {
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].value(field).toString(), stored.toString());
    } else {
        // A refused value must name the field at fault. reportFailure turns that into a message
        // whose text holds the qualified field name.
        QCOMPARE(r.status, StoreStatus::OutOfRange);
        QCOMPARE(r.field, field);
        reportFailure(r, fm.def(), true);
        QCOMPARE(reporter.entries().last().title, QStringLiteral("Chybná hodnota"));
        QVERIFY(reporter.entries().last().text.contains(fm.def().qualifiedName(field)));
        // Nothing but the reservation (if the table numbers automatically) is there.
        for (const Record &row : rows)
            QVERIFY(row.isBlank(field) || row.value(field) != value);
    }
}

void TstTables::decimalKeptExactly()
{
    HALVANE_FILES_ONLY("the values as a plain SQLite connection reads them");
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    FileManager &fm = ctx.file(TableId::KAT_DAT);
    QVERIFY(fm.primeRecord());
    fm.record().setText(DAT::KATEGORIE, QStringLiteral("Wellness"));
    // The integer holds the price in hundredths. A plain reader sees it as the decimal text
    // 12345.67, with no float rounding.
    fm.record().setInteger(DAT::CENA, 1234567);  // 12 345,67
    QVERIFY(fm.insert().ok());
    QVERIFY(fm.fetch(DAT::KeyKod, {1}));
    QCOMPARE(fm.record().integer(DAT::CENA), 1234567);
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(dir.file(QStringLiteral("kategorie.sqlite"))).constData(), &db);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT CENA FROM KAT_DAT", -1, &st, nullptr);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))), QByteArray("12345.67"));
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void TstTables::duplicateInUniqueKeyRefused()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    FileManager &units = ctx.file(TableId::GCU_POK);
    QVERIFY(units.primeRecord());
    // A freshly primed unit carries the table's defaults; the unit number left at its default
    // makes the second insert a duplicate.
    QCOMPARE(units.record().integer(GCP::VERZE_GCU), 2);
    QCOMPARE(units.record().integer(GCP::DELKA_ZVUKU), 20);
    QVERIFY(units.insert().ok());
    QVERIFY(units.primeRecord());
    const StoreResult r = units.insert();  // a second unit number 0
    QVERIFY(!r.ok());
    QCOMPARE(r.status, StoreStatus::Duplicate);
    // messageFor maps the duplicate status to its own message id.
    QCOMPARE(messageFor(r, true), MessageId::DuplicateKey);
}

void TstTables::hiddenFieldsSurviveAChange()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    FileManager &cards = ctx.file(TableId::CARDS);
    QVERIFY(cards.primeRecord());
    // Every non-text field except the ID gets f % 7 + 1, so each starts nonzero and small; field
    // 9, for example, gets 3.
    for (int f = 0; f < int(cards.def().fields.size()); ++f)
        if (f != CAR::ID && !cards.def().fields[f].isText())
            cards.record().setInteger(f, f % 7 + 1);
    cards.record().setText(CAR::KOD, QStringLiteral("K-17"));
    QVERIFY(cards.insert().ok());
    // A copy taken after the insert holds the store-assigned ID and every value. After the update,
    // only the RFID may differ from it.
    const Record before = cards.record();
    cards.record().setText(CAR::KOD_RFID, QStringLiteral("FF00"));
    QVERIFY(cards.update().ok());
    QVERIFY(cards.fetch(CAR::Primary, {before.integer(CAR::ID)}));
    for (int f = 0; f < int(cards.def().fields.size()); ++f)
        if (f != CAR::KOD_RFID)
            QCOMPARE(cards.record().value(f), before.value(f));
}

QTEST_GUILESS_MAIN(TstTables)
// The communication service writes the card table through plain SQLite, which holds any value:
// a value beyond the layout in a field the card form does not show must not stop the user's
// changes to the card, and goes back as it was. Typed into a field, it is refused as ever.
void TstTables::valueBeyondTheLayoutKeptThroughAChange()
{
    HALVANE_FILES_ONLY("values a plain SQLite connection writes");
    ScratchDir dir;
    ScriptedReporter reporter;
    // Builds the card through a fixture, outside this context, and returns its ID.
    const qint64 id = TableFixtures::addCard(dir.path(), {.rfid = QStringLiteral("00A1")});
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(dir.file(QStringLiteral("databze_karet.sqlite"))).constData(), &db), SQLITE_OK);
    // Plain SQLite accepts values no field limit of the card layout would allow: 300 in
    // MASAZ_PROGRAM and a code longer than the text field.
    QCOMPARE(sqlite3_exec(db, "UPDATE CARDS SET MASAZ_PROGRAM = 300, KOD = 'Kód služby přes dvacet znaků'", nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);

    DataContext ctx(dir.path());
    FileManager &cards = ctx.file(TableId::CARDS);
    QVERIFY(cards.fetch(CAR::Primary, {QVariant(id)}));
    cards.record().setText(CAR::POZNAMKA, QStringLiteral("změněno"));
    // The update goes through the card relation rather than the file manager. The change to the
    // note is stored while the out-of-layout values come back unchanged.
    QVERIFY(ctx.relation(TableId::CARDS).update().ok());
    Record now = TableFixtures::storedCard(dir.path(), id);
    QCOMPARE(now.text(CAR::POZNAMKA), QStringLiteral("změněno"));
    QCOMPARE(now.integer(CAR::MASAZ_PROGRAM), 300);
    QCOMPARE(now.text(CAR::KOD), QStringLiteral("Kód služby přes dvacet znaků"));

    QVERIFY(cards.fetch(CAR::Primary, {QVariant(id)}));
    // Once the user sets the field, its value is checked again: 301 is refused, naming this field,
    // and the stored 300 stays.
    cards.record().setInteger(CAR::MASAZ_PROGRAM, 301);
    const StoreResult refused = ctx.relation(TableId::CARDS).update();
    QCOMPARE(refused.status, StoreStatus::OutOfRange);
    QCOMPARE(refused.field, int(CAR::MASAZ_PROGRAM));
    QCOMPARE(TableFixtures::storedCard(dir.path(), id).integer(CAR::MASAZ_PROGRAM), 300);
}

#include "tst_tables.moc"
