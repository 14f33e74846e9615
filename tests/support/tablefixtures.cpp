/*
 * Writes and reads test rows through DataContext, opening a fresh context on the directory for
 * each call. Rows are written either as given, through insertRecord(), or after primeRecord(),
 * through addPrimed(). A failed write fails the running test through written(), and the helper
 * returns an empty record of the table or -1. The read helpers fetch a row by key, read all rows
 * in a key's order, or count rows. setSignalFlag() works on the STATE row whose id is 1.
 */
#include "tablefixtures.h"

#include "datacontext.h"

#include <QtTest>

namespace TableFixtures {

namespace {

// A fixture row that does not reach its table makes every check after it meaningless: the
// test fails here, with what the store said.
bool written(const StoreResult &result, TableId table, const char *file, int line)
{
    if (result.ok())
        return true;
    const QString text = QStringLiteral("a row of %1 could not be written: %2")
                             .arg(QString::fromLatin1(tableDef(table).label), result.text);
    // qFail marks the test failed at the given file and line; the caller still gets false, so it
    // can return its empty result.
    QTest::qFail(qPrintable(text), file, line);
    return false;
}

// Writes `record` as it is; on success it then holds the record as stored.
bool insertRecord(const QString &dir, Record &record)
{
    DataContext c(dir);
    FileManager &fm = c.file(record.table());
    // The record is copied into the manager's buffer, which insert() writes.
    fm.record() = record;
    if (!written(fm.insert(), record.table(), __FILE__, __LINE__))
        return false;
    // Copied back so that fields the store set on insert, such as an id, reach the caller.
    record = fm.record();
    return true;
}

} // namespace

Record addRecord(const QString &dir, const Record &record)
{
    Record r = record;
    // The copy leaves the caller's record untouched; a failure gives an empty record of the same
    // table.
    return insertRecord(dir, r) ? r : Record(record.table());
}

Record addPrimed(const QString &dir, TableId table, const std::function<void(Record &)> &fill)
{
    DataContext c(dir);
    FileManager &fm = c.file(table);
    // primeRecord() prepares the manager's record before fill() changes it; when it fails, the
    // test fails and an empty record is returned.
    if (!fm.primeRecord()) {
        QTest::qFail("the record could not be primed", __FILE__, __LINE__);
        return Record(table);
    }
    fill(fm.record());
    return written(fm.insert(), table, __FILE__, __LINE__) ? fm.record() : Record(table);
}

qint64 addPerson(const QString &dir, const QString &name)
{
    const Record r = addPrimed(dir, TableId::ADR_DAT, [&](Record &p) { p.setText(ADR::NAZEV, name); });
    // A kod that is not positive, including the one in the empty record of a failed write, gives
    // -1.
    return r.integer(ADR::KOD) > 0 ? r.integer(ADR::KOD) : -1;
}

qint64 addPerson(const QString &dir, qint64 kod, const QString &name)
{
    Record r(TableId::ADR_DAT);
    r.setInteger(ADR::KOD, kod);
    r.setText(ADR::NAZEV, name);
    // Returns the kod the record was written with, or -1 when the write failed.
    return insertRecord(dir, r) ? kod : -1;
}

void addUnit(const QString &dir, int id, const QString &name, int usage)
{
    addPrimed(dir, TableId::GCU_POK, [&](Record &u) {
        u.setInteger(GCP::ID_GCU, id);
        u.setText(GCP::NAZEV, name);
        u.setInteger(GCP::POUZITI, usage);
    });
}

void addMonth(const QString &dir, qint64 rok, qint64 mesic, qint64 dnu, qint64 hodin, const QString &nazev)
{
    addPrimed(dir, TableId::KALENDAR, [&](Record &m) {
        m.setInteger(KAL::ROK, rok);
        m.setInteger(KAL::MESIC, mesic);
        m.setInteger(KAL::PRACOVNICH_DNU, dnu);
        m.setInteger(KAL::PRACOVNICH_HODIN, hodin);
        m.setText(KAL::NAZEV, nazev);
    });
}

qint64 addLog(const QString &dir, const LogRow &row)
{
    Record r(TableId::LOG_POKOJE);
    r.setInteger(LPO::DATA, row.data);
    r.setInteger(LPO::DATUM, row.datum);
    r.setInteger(LPO::CAS, row.cas);
    r.setText(LPO::KARTA, row.karta);
    r.setText(LPO::POZNAMKA, row.poznamka);
    r.setInteger(LPO::DRZITEL, row.drzitel);
    r.setInteger(LPO::CTECKA, row.ctecka);
    r.setInteger(LPO::KATEGORIE_KARTY, row.kategorie);
    // The id comes from the stored record that insertRecord() copied back.
    return insertRecord(dir, r) ? r.integer(LPO::ID) : -1;
}

qint64 addCard(const QString &dir, const CardRow &card)
{
    Record r(TableId::CARDS);
    r.setText(CAR::KOD_RFID, card.rfid);
    r.setInteger(CAR::DRZITEL, card.drzitel);
    r.setText(CAR::KOD, card.kod);
    r.setInteger(CAR::DRUH, card.druh);
    r.setInteger(CAR::KATEGORIE, card.kategorie);
    r.setInteger(CAR::STAV_KARTY, card.stav);
    return insertRecord(dir, r) ? r.integer(CAR::ID) : -1;
}

Record stored(const QString &dir, TableId table, int key, qint64 value, bool *found)
{
    DataContext c(dir);
    FileManager &fm = c.file(table);
    // Fetches by the key's single value; found reports whether a row matched, and no match gives
    // an empty record.
    const bool ok = fm.fetch(key, {QVariant(value)});
    if (found)
        *found = ok;
    return ok ? fm.record() : Record(table);
}

Record storedCard(const QString &dir, qint64 id, bool *found)
{
    return stored(dir, TableId::CARDS, CAR::Primary, id, found);
}

Record storedPerson(const QString &dir, qint64 kod, bool *found)
{
    return stored(dir, TableId::ADR_DAT, ADR::KeyKod, kod, found);
}

Record storedLog(const QString &dir, qint64 id, bool *found)
{
    return stored(dir, TableId::LOG_POKOJE, LPO::KeyId, id, found);
}

std::vector<Record> allRows(const QString &dir, TableId table, int key)
{
    DataContext c(dir);
    std::vector<Record> rows;
    PageRequest all = PageRequest::forKey(tableDef(table), key);
    all.limit = 0;
    c.file(table).readPage(all, &rows);
    return rows;
}

QList<QList<qint64>> storedIntegers(const QString &dir, TableId table, int key, const QList<int> &fields)
{
    QList<QList<qint64>> out;
    // Each row becomes one list of the given fields' integers, in field order: fields {a, b} over
    // two rows give {{a1, b1}, {a2, b2}}.
    for (const Record &r : allRows(dir, table, key)) {
        QList<qint64> values;
        for (int f : fields)
            values.append(r.integer(f));
        out.append(values);
    }
    return out;
}

qint64 rowsOf(const QString &dir, TableId table)
{
    DataContext c(dir);
    qint64 n = -1;
    // Counts with an empty filter; -1 comes back unless count() sets n.
    c.file(table).count({}, &n);
    return n;
}

void putState(const QString &dir, qint64 id, qint64 ready, qint64 time, qint64 date)
{
    Record r(TableId::STATE);
    r.setInteger(STA::ID, id);
    r.setInteger(STA::READY2UPDATE, ready);
    r.setInteger(STA::UPDATETIMESTAMP, time);
    r.setInteger(STA::UPDATEDATESTAMP, date);
    // A failed insert fails the test through written(); nothing is returned to the caller.
    insertRecord(dir, r);
}

QList<qint64> stateOf(const QString &dir, qint64 id)
{
    bool found = false;
    const Record r = stored(dir, TableId::STATE, STA::PRIMARY, id, &found);
    if (!found)
        return {-1};
    return {r.integer(STA::READY2UPDATE), r.integer(STA::UPDATETIMESTAMP), r.integer(STA::UPDATEDATESTAMP)};
}

qint64 signalFlag(const QString &dir)
{
    return stateOf(dir).front();
}

void setSignalFlag(const QString &dir, qint64 ready)
{
    DataContext c(dir);
    FileManager &fm = c.file(TableId::STATE);
    // On failure QVERIFY returns from this function, so a missing row 1 fails the test and nothing
    // is updated.
    QVERIFY(fm.fetch(STA::PRIMARY, {QVariant(qint64(1))}));
    fm.record().setInteger(STA::READY2UPDATE, ready);
    // Only READY2UPDATE changes; the other fields keep what was fetched.
    written(fm.update(), TableId::STATE, __FILE__, __LINE__);
}

} // namespace TableFixtures
