#pragma once

#include "record.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

// Rows put into the tables of a scratch data directory and read back from them, each through a
// context of its own, as another station would: what a test sets up before it starts the
// program's code and looks at when it is done. A row that cannot be written fails the test.
namespace TableFixtures {

// Writes `record` into its table as it is: no defaults and no number reserved first (CARDS and
// LOG_POKOJE number a record on insert). Returns the record as stored, its number included; a
// blank record of the table when it could not be written.
Record addRecord(const QString &dir, const Record &record);

// Writes a record of `table` as a form does: primed (the table's defaults and its next automatic
// number), filled by `fill`, inserted. Returns it as stored; a blank record when it could not be.
Record addPrimed(const QString &dir, TableId table, const std::function<void(Record &)> &fill);

// A person with the next free code; returns the code (-1 when it could not be written).
qint64 addPerson(const QString &dir, const QString &name);
// A person with the code given, no defaults; returns the code (-1 when it could not be written).
qint64 addPerson(const QString &dir, qint64 kod, const QString &name);

// A door unit with the table's defaults, its unit number, name and use.
void addUnit(const QString &dir, int id, const QString &name, int usage = 0);

// A month of the work calendar under the next code.
void addMonth(const QString &dir, qint64 rok, qint64 mesic, qint64 dnu, qint64 hodin, const QString &nazev);

// The fields of a room log row a test gives; the rest stay blank. LPO:ID is the table's next.
struct LogRow {
    qint64 data = 0;  // the event code
    qint32 datum = 0;
    qint32 cas = 0;
    QString karta = {};
    QString poznamka = {};
    qint64 drzitel = 0;
    qint64 ctecka = 0;
    qint64 kategorie = 0;
};
// Returns the row's entry number (-1 when it could not be written).
qint64 addLog(const QString &dir, const LogRow &row);

// The fields of a card a test gives; the rest stay blank. CAR:ID is the table's next.
struct CardRow {
    QString rfid = {};
    qint64 drzitel = 0;
    QString kod = {};
    qint64 druh = 0;
    qint64 kategorie = 0;
    qint64 stav = 0;
};
// Returns the card's number (-1 when it could not be written).
qint64 addCard(const QString &dir, const CardRow &card);

// The first record whose leading `key` field holds `value`, as the table holds it now; a blank
// record of the table (and *found false) when there is none.
Record stored(const QString &dir, TableId table, int key, qint64 value, bool *found = nullptr);
Record storedCard(const QString &dir, qint64 id, bool *found = nullptr);
Record storedPerson(const QString &dir, qint64 kod, bool *found = nullptr);
Record storedLog(const QString &dir, qint64 id, bool *found = nullptr);

// Every record of `table` in the order of `key`.
std::vector<Record> allRows(const QString &dir, TableId table, int key);
// The integer `fields` of every record of `table` in the order of `key`, a list per record.
QList<QList<qint64>> storedIntegers(const QString &dir, TableId table, int key, const QList<int> &fields);
// -1 when the table cannot be counted.
qint64 rowsOf(const QString &dir, TableId table);

// STATE record `id` with the change flag and the two stamps.
void putState(const QString &dir, qint64 id, qint64 ready, qint64 time = 0, qint64 date = 0);
// {READY2UPDATE, UPDATETIMESTAMP, UPDATEDATESTAMP} of STATE record `id`, or {-1} when there is none.
QList<qint64> stateOf(const QString &dir, qint64 id = 1);
// STA:READY2UPDATE of STATE record 1, or -1 when there is none.
qint64 signalFlag(const QString &dir);
// Sets the flag of the STATE record 1 there is, as the communication service does once it took
// the signal.
void setSignalFlag(const QString &dir, qint64 ready);

} // namespace TableFixtures
