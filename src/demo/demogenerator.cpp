/*
 * Builds a demo installation of a hotel and can also fill a log with generated rows. `Demo::run`
 * opens every table, then `writeMasterData` writes the master tables (card categories, door units,
 * alarm outputs, work calendar, shift and status records, people with their cards) in one
 * transaction. `writeLog` then plans absences, has `EventGenerator` make each person's shifts,
 * sorts all rows by time and writes them through `LogWriter` in batches. `Demo` shares its state
 * among these steps: `m_people`, `m_absences`, `m_rows` and one generator `m_gen`, whose draws
 * follow in call order. `createDemo` builds the installation in a staging directory and moves it
 * into place, `createServerDemo` builds it on an empty PostgreSQL server, and `generateLog` writes
 * a log of a chosen size into an existing context.
 */
#include "demogenerator.h"

#include "atomicfile.h"
#include "datacontext.h"
#include "eventcodes.h"
#include "eventgenerator.h"
#include "globals.h"
#include "pgstore.h"
#include "passwordhash.h"
#include "settingsfile.h"
#include "stddatetime.h"
#include "transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <map>
#include <set>

namespace DemoGenerator {

// Worked example for 2024: a=10, b=20, c=24, h=4, l=5, m=0, so month = 123/31 = 3 and day =
// 123%31+1 = 31, which gives March 31.
QDate easterSunday(int year)
{
    // The anonymous Gregorian algorithm (Meeus/Jones/Butcher).
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

// Returns the holiday dates of one year in ascending order: twelve dates before 2016 and thirteen
// from 2016 on, since the day two before Easter Sunday is added only from then.
QList<QDate> publicHolidays(int year)
{
    const QDate easter = easterSunday(year);
    QList<QDate> days{QDate(year, 1, 1)};
    if (year >= 2016)
        days << easter.addDays(-2);
    days << easter.addDays(1) << QDate(year, 5, 1) << QDate(year, 5, 8) << QDate(year, 7, 5) << QDate(year, 7, 6)
         << QDate(year, 9, 28) << QDate(year, 10, 28) << QDate(year, 11, 17) << QDate(year, 12, 24)
         << QDate(year, 12, 25) << QDate(year, 12, 26);
    // The Easter-based dates go in among the fixed ones, so the sort is what puts the list in
    // order; `workingDays` only needs `contains`, and sorting costs nothing there.
    std::sort(days.begin(), days.end());
    return days;
}

int workingDays(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    const QList<QDate> holidays = publicHolidays(year);
    int n = 0;
    // The loop steps a day at a time and stops once `addDays` crosses into the next month, so the
    // month's length never has to be known.
    for (QDate d(year, month, 1); d.month() == month; d = d.addDays(1))
        if (d.dayOfWeek() <= 5 && !holidays.contains(d))
            ++n;
    return n;
}

// Returns the name for month 1..12 and an empty string for any other value; `names[month - 1]`
// depends on the range check before it.
QString monthName(int month)
{
    static const char16_t *const names[] = {u"Leden", u"Únor",  u"Březen", u"Duben",  u"Květen",   u"Červen",
                                            u"Červenec", u"Srpen", u"Září",  u"Říjen", u"Listopad", u"Prosinec"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf16(names[month - 1]);
}

} // namespace DemoGenerator

namespace {

using DemoGenerator::DemoOptions;
using DemoGenerator::LogOptions;
using Event = EventGenerator::Event;
using Hours = EventGenerator::Hours;

// Writes log rows in batches, each batch one transaction of the log alone.
class LogWriter
{
public:
    // The batch size is raised to at least 1. No transaction is opened here; `add` opens one on
    // the first row of each batch.
    LogWriter(Store &store, int batch)
        : m_store(store)
        , m_tx(store)
        , m_batch(std::max(1, batch))
    {
    }

    // Opens a transaction on `LOG_POKOJE` alone (waiting up to 2000 ms) when none is open, inserts
    // the row, and commits once `m_batch` rows are in. A failure rolls back only the open batch;
    // batches committed earlier stay in the table.
    bool add(Record &row, QString *error)
    {
        if (!m_tx.isOpen()) {
            if (!check(m_tx.begin({TableId::LOG_POKOJE}, 2000), error))
                return false;
            m_inBatch = 0;
        }
        if (!check(m_store.insert(row), error))
            return false;
        // Example with a batch of 3: the rows 1–3 go in one transaction, and the fourth row opens
        // the next one.
        if (++m_inBatch >= m_batch)
            return check(m_tx.commit(), error);
        return true;
    }

    // Commits the last, partial batch. With no open transaction there is nothing left to write, so
    // the result is true.
    bool finish(QString *error) { return !m_tx.isOpen() || check(m_tx.commit(), error); }

private:
    // Rolls back the open batch before it reports, so the writer never leaves a transaction open
    // after a failure. After a failed commit, `m_tx` is already closed and the rollback does
    // nothing.
    bool check(const StoreResult &r, QString *error)
    {
        if (r.ok())
            return true;
        m_tx.rollback();
        if (error)
            *error = r.text;
        return false;
    }

    Store &m_store;
    Transaction m_tx;
    int m_batch;
    int m_inBatch = 0;
};

// One row of the log before it is written.
struct LogRow {
    Event event;
    qint32 person = 0;
    QString card;
    int category = 0;
    QString note;
    int sequence = 0;  // order of making, the last tie-break
};

// A strict ordering by date, time, person and then `sequence`. Each row gets its own `sequence`,
// so no two rows compare equal, and `std::sort` (which is not stable) still gives the same order
// on every run.
bool inTimeOrder(const LogRow &a, const LogRow &b)
{
    if (a.event.datum != b.event.datum)
        return a.event.datum < b.event.datum;
    if (a.event.cas != b.event.cas)
        return a.event.cas < b.event.cas;
    if (a.person != b.person)
        return a.person < b.person;
    return a.sequence < b.sequence;
}

// The same `Record` is reused for every row. Clearing it first keeps a field set by an earlier row
// (a note, a card) from carrying over to a row that leaves it empty.
void fillLogRecord(Record &r, const LogRow &row)
{
    r.clear();
    r.setText(LPO::KARTA, row.card);
    r.setInteger(LPO::KATEGORIE_KARTY, row.category);
    r.setInteger(LPO::CTECKA, row.event.reader);
    r.setInteger(LPO::DATA, row.event.code);
    r.setInteger(LPO::DATUM, row.event.datum);
    r.setInteger(LPO::CAS, row.event.cas);
    r.setText(LPO::POZNAMKA, row.note);
    r.setInteger(LPO::DRZITEL, row.person);
}

// ---- the hotel ----

// The door units, numbered from 1 in this order.
struct UnitSpec {
    const char16_t *name;
    int room;   // GCP:ID_POKOJE
    int usage;  // GCP:POUZITI
    int version;
    int loop;
};

// These numbers must match the positions in `units()`: the 13 common units take 1..13, and the 16
// rooms take 14..29. Reordering the list without changing them would send routes and alarms to the
// wrong doors.
constexpr int Terminal = 1, StaffDoor = 2, MainEntrance = 3, Reception = 4, Office = 5, ServerRoom = 6, Kitchen = 7,
              FoodStore = 8, Laundry = 9, Wellness = 10, Pool = 11, Sauna = 12, Gate = 13, FirstRoom = 14, LastRoom = 29;

// The unit's `GCP:ID_GCU` is its index in this vector plus one.
std::vector<UnitSpec> units()
{
    std::vector<UnitSpec> u = {
        {u"Docházkový terminál", 0, EventGenerator::AttendanceTerminal, 2, 1},
        {u"Služební vchod", 0, EventGenerator::CommonDoor, 2, 1},
        {u"Hlavní vchod", 0, EventGenerator::CommonDoor, 2, 1},
        {u"Recepce", 0, EventGenerator::CommonDoor, 2, 1},
        {u"Kancelář", 0, EventGenerator::CommonDoor, 2, 1},
        {u"Serverovna", 0, EventGenerator::CommonDoor, 2, 1},
        {u"Kuchyně", 0, EventGenerator::CommonDoor, 2, 1},
        {u"Sklad potravin", 0, EventGenerator::CommonDoor, 2, 1},
        {u"Prádelna", 0, EventGenerator::CommonDoor, 2, 1},
        {u"Wellness - vstup", 0, EventGenerator::CommonDoor, 2, 1},
        {u"Bazén", 0, EventGenerator::CommonDoor, 2, 1},
        {u"Sauna", 0, EventGenerator::CommonDoor, 2, 1},
        {u"Brána parkoviště (GSM)", 0, EventGenerator::Gate, 2, 1},
    };
    static const char16_t *const rooms[] = {u"Pokoj 101", u"Pokoj 102", u"Pokoj 103", u"Pokoj 104", u"Pokoj 105",
                                            u"Pokoj 106", u"Pokoj 107", u"Pokoj 108", u"Pokoj 201", u"Pokoj 202",
                                            u"Pokoj 203", u"Pokoj 204", u"Pokoj 205", u"Pokoj 206", u"Pokoj 207",
                                            u"Pokoj 208"};
    for (int i = 0; i < 16; ++i) {
        // The first eight rooms get 101..108 (101+i). For i = 8..15, 193+i gives 201..208.
        const int room = (i < 8 ? 101 : 193) + i;
        // The first floor still has the older units.
        u.push_back({rooms[i], room, EventGenerator::RoomDoor, i < 8 ? 1 : 2, i < 8 ? 2 : 3});
    }
    return u;
}

enum class Schedule { OfficeHours, Rotation, KitchenWeeks, FiveOfSeven };
enum class Department { Admin, Management, Reception, Kitchen, Housekeeping, Maintenance };

struct PersonProfile {
    const char16_t *name;
    const char16_t *job;
    int group;  // ADR:SKUPINA
    Schedule schedule;
    Department department;
    bool gsm;   // may open the gate by telephone, and comes by car
};

// A person's place in this array is their index: `ADR:KOD` is that index plus one and
// `OSOBNI_CISLO` is 100 plus it. The sets below name people by this index, so reordering the array
// changes who gets vacations, lost cards and balances. The reception's eight `Rotation` entries
// fill the eight places of its cycle.
const PersonProfile staff[] = {
    {u"Správce Systému", u"Správce systému", 1, Schedule::OfficeHours, Department::Admin, true},
    {u"Jana Nováková", u"Ředitelka hotelu", 1, Schedule::OfficeHours, Department::Management, true},
    {u"Petr Svoboda", u"Provozní ředitel", 1, Schedule::OfficeHours, Department::Management, true},
    {u"Marie Dvořáková", u"Účetní", 1, Schedule::OfficeHours, Department::Management, false},
    {u"Tomáš Černý", u"Obchodní manažer", 1, Schedule::OfficeHours, Department::Management, true},
    {u"Lenka Procházková", u"Personalistka", 1, Schedule::OfficeHours, Department::Management, false},
    {u"Martin Kučera", u"Vedoucí recepce", 2, Schedule::Rotation, Department::Reception, false},
    {u"Eva Veselá", u"Recepční", 2, Schedule::Rotation, Department::Reception, false},
    {u"Jiří Horák", u"Recepční", 2, Schedule::Rotation, Department::Reception, false},
    {u"Kateřina Němcová", u"Recepční", 2, Schedule::Rotation, Department::Reception, false},
    {u"Lukáš Marek", u"Recepční", 2, Schedule::Rotation, Department::Reception, false},
    {u"Veronika Pokorná", u"Recepční", 2, Schedule::Rotation, Department::Reception, false},
    {u"Jan Pospíšil", u"Recepční", 2, Schedule::Rotation, Department::Reception, false},
    {u"Tereza Hájková", u"Recepční", 2, Schedule::Rotation, Department::Reception, false},
    {u"Pavel Jelínek", u"Šéfkuchař", 3, Schedule::KitchenWeeks, Department::Kitchen, false},
    {u"Michal Král", u"Kuchař", 3, Schedule::KitchenWeeks, Department::Kitchen, false},
    {u"Hana Růžičková", u"Kuchařka", 3, Schedule::KitchenWeeks, Department::Kitchen, false},
    {u"David Beneš", u"Kuchař", 3, Schedule::KitchenWeeks, Department::Kitchen, false},
    {u"Lucie Fialová", u"Pomocná kuchařka", 3, Schedule::KitchenWeeks, Department::Kitchen, false},
    {u"Ondřej Sedláček", u"Číšník", 3, Schedule::KitchenWeeks, Department::Kitchen, false},
    {u"Alena Doležalová", u"Servírka", 3, Schedule::KitchenWeeks, Department::Kitchen, false},
    {u"Jakub Zeman", u"Číšník", 3, Schedule::KitchenWeeks, Department::Kitchen, false},
    {u"Zdeňka Kolářová", u"Vedoucí úklidu", 4, Schedule::FiveOfSeven, Department::Housekeeping, false},
    {u"Jaroslava Navrátilová", u"Pokojská", 4, Schedule::FiveOfSeven, Department::Housekeeping, false},
    {u"Ivana Čermáková", u"Pokojská", 4, Schedule::FiveOfSeven, Department::Housekeeping, false},
    {u"Miroslav Vaněk", u"Údržbář", 4, Schedule::OfficeHours, Department::Maintenance, true},
    {u"Helena Urbanová", u"Pokojská", 4, Schedule::FiveOfSeven, Department::Housekeeping, false},
    {u"Josef Blažek", u"Údržbář", 4, Schedule::OfficeHours, Department::Maintenance, true},
    {u"Monika Kratochvílová", u"Pokojská", 4, Schedule::FiveOfSeven, Department::Housekeeping, false},
    {u"Karel Šimek", u"Technik wellness", 4, Schedule::FiveOfSeven, Department::Maintenance, false},
};
// People beyond this count get a profile from `profileFor` and a name from `nameFor` in place of
// an entry of `staff`.
constexpr int staffCount = int(sizeof(staff) / sizeof(staff[0]));

// Who does what in the log, by the person's place in the address book (0 = the administrator).
const std::set<int> wholeDayVacation = {1, 4, 7, 10, 13, 16, 19, 22, 25, 28};
const std::set<int> halfDayVacation = {3, 5};
const std::set<int> sickness = {11, 17, 24};
const std::set<int> paidOut = {6, 14, 25};
// The pairs are hours and minutes; `planAbsences` enters them as an opening balance on the first
// day of the log.
const std::map<int, std::pair<int, int>> positiveBalance = {{1, {12, 30}}, {6, {6, 0}}, {9, {3, 45}}, {15, {8, 15}}, {22, {1, 30}}};
const std::map<int, std::pair<int, int>> negativeBalance = {{3, {4, 30}}, {19, {2, 15}}};
// Each person listed here gets a second, blocked card, written before the one in use and tried
// once at the staff door on their first shift.
const std::set<int> lostCard = {8, 20};

// These four arrays are only used by `nameFor` for people past the end of `staff`.
const char16_t *const maleFirst[] = {u"Adam", u"Filip", u"Vojtěch", u"Matěj", u"Radek", u"Roman", u"Stanislav", u"Zdeněk"};
const char16_t *const maleLast[] = {u"Novotný", u"Malý", u"Krejčí", u"Hrubý", u"Kopecký", u"Toman", u"Bartoš", u"Říha"};
const char16_t *const femaleFirst[] = {u"Petra", u"Martina", u"Barbora", u"Simona", u"Klára", u"Irena", u"Dana", u"Šárka"};
const char16_t *const femaleLast[] = {u"Novotná", u"Malá", u"Krejčí", u"Hrubá", u"Kopecká", u"Tomanová", u"Bartošová", u"Říhová"};

struct Town {
    const char16_t *name;
    const char16_t *psc;
};
const Town towns[] = {
    {u"Vrchlabí", u"543 01"},  {u"Špindlerův Mlýn", u"543 51"}, {u"Trutnov", u"541 01"},
    {u"Hostinné", u"543 71"},  {u"Dolní Branná", u"543 62"},    {u"Lánov", u"543 41"},
    {u"Strážné", u"543 52"},   {u"Kunčice nad Labem", u"543 61"},
};
const char16_t *const streets[] = {u"Krkonošská", u"Komenského", u"Husova", u"Nádražní", u"Palackého",
                                   u"Horská", u"Lesní", u"Zahradní", u"Školní", u"Žižkova", u"Luční"};

// `kod` is `index` + 1. `offset` counts the person's place among earlier people of the same
// department, and `scheduled` uses it to spread the shifts.
struct Person {
    qint32 kod = 0;
    int index = 0;
    PersonProfile profile{};
    QString name;
    int offset = 0;  // place in the rotation of the department
    QString card;    // RFID of the card in use
    int category = 0;
    QString lostCard;  // RFID of the blocked card, if any
    EventGenerator::Route route;
};

// Past `staff`, the four extra profiles repeat in turn; example: index 30 gets the reception
// profile, 33 the assistant and 34 the reception again. Their `name` is null, so the name must
// come from `nameFor`.
PersonProfile profileFor(int index)
{
    if (index < staffCount)
        return staff[index];
    static const PersonProfile more[] = {
        {nullptr, u"Recepční", 2, Schedule::Rotation, Department::Reception, false},
        {nullptr, u"Kuchař", 3, Schedule::KitchenWeeks, Department::Kitchen, false},
        {nullptr, u"Pokojská", 4, Schedule::FiveOfSeven, Department::Housekeeping, false},
        {nullptr, u"Asistent", 1, Schedule::OfficeHours, Department::Management, false},
    };
    return more[(index - staffCount) % 4];
}

// The people past `staff` alternate between male (even n) and female (odd n) names. With k = n/2,
// the first name is k%8 and the surname shifts by one more every 8 values of k, so no pair repeats
// among the first 128 of them. Example: n = 16 gives first name 0 and surname 1.
QString nameFor(int index)
{
    if (index < staffCount)
        return QString::fromUtf16(staff[index].name);
    const int n = index - staffCount;
    if (n % 2 == 0)
        return QString::fromUtf16(maleFirst[(n / 2) % 8]) + QLatin1Char(' ') +
               QString::fromUtf16(maleLast[(n / 16 + n / 2) % 8]);
    return QString::fromUtf16(femaleFirst[(n / 2) % 8]) + QLatin1Char(' ') +
           QString::fromUtf16(femaleLast[(n / 16 + n / 2 + 3) % 8]);
}

// Every route shares the terminal, the staff door and the gate; only the doors passed during the
// day depend on the department.
EventGenerator::Route routeFor(Department d)
{
    EventGenerator::Route r;
    r.terminal = Terminal;
    r.staffDoor = StaffDoor;
    r.gate = Gate;
    switch (d) {
    case Department::Admin:
        r.doors = {Office, ServerRoom, Reception};
        break;
    case Department::Management:
        r.doors = {MainEntrance, Reception, Office};
        break;
    case Department::Reception:
        r.doors = {MainEntrance, Reception, Wellness, Pool, Sauna};
        break;
    case Department::Kitchen:
        r.doors = {Kitchen, FoodStore, MainEntrance};
        break;
    case Department::Housekeeping:
        r.doors = {Laundry};
        // Housekeeping passes every room unit, 14 through 29.
        for (int u = FirstRoom; u <= LastRoom; ++u)
            r.doors.push_back(u);
        break;
    case Department::Maintenance:
        // `FirstRoom + 8` is unit 22, the first room of the second floor (201).
        r.doors = {ServerRoom, FoodStore, Laundry, Wellness, Pool, Sauna, FirstRoom, FirstRoom + 8};
        break;
    }
    return r;
}

// Builds one installation in the tables of a `DataContext`. `run` must come first: it opens the
// tables, then `writeMasterData` fills `m_people`, and only after that may `writeLog` plan
// absences and make the log.
class Demo
{
public:
    Demo(DataContext &context, const DemoOptions &options)
        : m_ctx(context)
        , m_options(options)
        , m_gen(options.seed)
    {
        m_today = options.today.isValid() ? options.today : QDate::currentDate();
        m_year = m_today.year();
        // Example: today 2024-03-15 with 3 months gives the first of March moved back two months,
        // 2024-01-01. The month count is clamped to 1..12.
        m_periodStart = QDate(m_year, m_today.month(), 1).addMonths(-(std::clamp(options.months, 1, 12) - 1));
        m_first = StdDateTime::fromQDate(m_periodStart);
        // The log ends the day before today, so no shift of today (which may still be running)
        // appears.
        m_last = StdDateTime::fromQDate(m_today) - 1;
        // Holidays of every year the period touches are loaded, so a period that starts in
        // December of last year still skips that year's holidays.
        for (int y = m_periodStart.year(); y <= m_year; ++y)
            for (const QDate &d : DemoGenerator::publicHolidays(y))
                m_holidays.insert(StdDateTime::fromQDate(d));
    }

    bool run(QString *error);

private:
    bool insert(TableId table, const Record &r, QString *error);
    bool writeMasterData(QString *error);
    bool writeLog(QString *error);

    // Says whether the person works on `date` and, if so, writes the shift into `*hours`. On a day
    // off, `*hours` is left unchanged.
    bool scheduled(const Person &p, qint32 date, Hours *hours) const;
    // The first `count` days of the person's schedule in month `monthIndex` of the log
    // (0 = the first), from day `fromDay` on, before today and free of other absences.
    std::vector<qint32> freeDays(const Person &p, int monthIndex, int fromDay, int count) const;
    // Returns the date of `day` in the month `monthIndex` of the log; a day past the month's end
    // is clamped to its last day.
    qint32 monthDay(int monthIndex, int day) const;
    // Fills `m_absences` and adds the hand-entered rows (vacation, sickness, paid-out overtime,
    // opening balances) to `m_rows`.
    void planAbsences();
    // Makes a hand-entered row: it has no card, category and reader, only the person, date, code,
    // time and note.
    void addManual(const Person &p, qint32 date, int code, qint32 cas, const QString &note);

    DataContext &m_ctx;
    DemoOptions m_options;
    EventGenerator m_gen;
    QDate m_today;
    int m_year = 0;
    QDate m_periodStart;
    qint32 m_first = 0;
    qint32 m_last = 0;
    std::set<qint32> m_holidays;
    std::vector<Person> m_people;
    // Whole-day (time 0) and half-day absences by person and date.
    std::map<std::pair<qint32, qint32>, qint32> m_absences;
    // The hand-entered rows come first, then the shift rows are appended; all of them are sorted
    // by time before writing.
    std::vector<LogRow> m_rows;
};

// Copies the record into the table's own record buffer and inserts it from there. An out-of-range
// value is reported with the qualified name of the field, and any other failure with the store's
// text.
bool Demo::insert(TableId table, const Record &r, QString *error)
{
    FileManager &fm = m_ctx.file(table);
    fm.record() = r;
    const StoreResult result = fm.insert();
    if (!result.ok()) {
        if (error)
            *error = result.status == StoreStatus::OutOfRange
                         ? QStringLiteral("%1: hodnota mimo rozsah").arg(fm.def().qualifiedName(result.field))
                         : result.text;
        return false;
    }
    return true;
}

bool Demo::run(QString *error)
{
    // Every table is opened before anything is written, so a table that cannot be made stops the
    // run with nothing inserted.
    for (const TableDef *def : allTables()) {
        if (!m_ctx.file(def->id).use()) {
            if (error)
                *error = QStringLiteral("the table %1 cannot be created").arg(QString::fromLatin1(def->externalName));
            return false;
        }
    }
    // The log is only written once the master data is committed, and it is written in transactions
    // of its own.
    return writeMasterData(error) && writeLog(error);
}

bool Demo::writeMasterData(QString *error)
{
    Store &store = m_ctx.store();
    const std::vector<TableId> tables = {TableId::ADR_DAT, TableId::CARDS, TableId::KAT_DAT, TableId::GCU_POK,
                                         TableId::GCU_ALARM, TableId::KALENDAR, TableId::SETINGS, TableId::STATE};
    // If any insert below fails, the early return destroys `tx`, which rolls back everything this
    // function wrote. Either all eight tables are filled or none are.
    Transaction tx(store);
    const StoreResult begun = tx.begin(tables, 2000);
    if (!begun.ok()) {
        if (error)
            *error = begun.text;
        return false;
    }

    // Card categories.
    {
        Record r(TableId::KAT_DAT);
        r.setInteger(DAT::KOD, 1);
        r.setText(DAT::KATEGORIE, QStringLiteral("Zaměstnanci"));
        r.setInteger(DAT::CENA, 15000);  // the deposit for a card, 150.00
        if (!insert(TableId::KAT_DAT, r, error))
            return false;
        r.clear();
        r.setInteger(DAT::KOD, 2);
        r.setText(DAT::KATEGORIE, QStringLiteral("Vedení"));
        r.setInteger(DAT::CENA, 0);
        if (!insert(TableId::KAT_DAT, r, error))
            return false;
    }

    // Door units.
    const std::vector<UnitSpec> unitList = units();
    // IDs run from 1 in the order of `units()`, so they agree with the constants `Terminal` ..
    // `LastRoom`.
    for (int i = 0; i < int(unitList.size()); ++i) {
        const UnitSpec &u = unitList[size_t(i)];
        Record r(TableId::GCU_POK);
        r.applyDefaults();
        r.setInteger(GCP::ID_GCU, i + 1);
        r.setText(GCP::NAZEV, QString::fromUtf16(u.name));
        r.setInteger(GCP::ID_POKOJE, u.room);
        r.setInteger(GCP::POUZITI, u.usage);
        r.setInteger(GCP::VERZE_GCU, u.version);
        r.setInteger(GCP::SMYCKA, u.loop);
        // Only the gate unit gets these two settings; every other unit keeps what `applyDefaults`
        // gave it.
        if (u.usage == EventGenerator::Gate) {
            r.setInteger(GCP::ZAMEK_NA_VYSTUPU, 2);
            r.setInteger(GCP::ZPOZDENI_RELE, 10);
        }
        if (!insert(TableId::GCU_POK, r, error))
            return false;
    }

    // Alarm outputs: the main entrance and the server room.
    {
        // Each row is {`VERZE_GCU`, `CISLO_GCU`, `ALARM_VYSTUP`}, and the second column names
        // units by the constants above.
        const int alarms[][3] = {{2, MainEntrance, 2}, {2, ServerRoom, 3}};
        for (int i = 0; i < 2; ++i) {
            Record r(TableId::GCU_ALARM);
            r.setInteger(ALR::ID, i + 1);
            r.setInteger(ALR::VERZE_GCU, alarms[i][0]);
            r.setInteger(ALR::CISLO_GCU, alarms[i][1]);
            r.setInteger(ALR::ALARM_VYSTUP, alarms[i][2]);
            if (!insert(TableId::GCU_ALARM, r, error))
                return false;
        }
    }

    // Work calendar of the previous and the current year.
    {
        // 24 rows with `KOD` 1..24: January of the previous year is 1 and December of the current
        // year is 24.
        int kod = 0;
        for (int year = m_year - 1; year <= m_year; ++year) {
            for (int month = 1; month <= 12; ++month) {
                const int days = DemoGenerator::workingDays(year, month);
                Record r(TableId::KALENDAR);
                r.setInteger(KAL::KOD, ++kod);
                r.setInteger(KAL::MESIC, month);
                r.setInteger(KAL::ROK, year);
                r.setInteger(KAL::PRACOVNICH_DNU, days);
                // Eight hours per working day; example: January 2024 has 22 working days, so 176
                // hours.
                r.setInteger(KAL::PRACOVNICH_HODIN, days * 8);
                r.setText(KAL::NAZEV, DemoGenerator::monthName(month) + QLatin1Char(' ') + QString::number(year));
                if (!insert(TableId::KALENDAR, r, error))
                    return false;
            }
        }
    }

    // Shift record 1 and status record 1.
    {
        Record r(TableId::SETINGS);
        r.setInteger(SET::ID, 1);
        r.setInteger(SET::RANNI_DO, StdDateTime::fromHms(12, 0));
        r.setInteger(SET::ODPOLEDNI_DO, StdDateTime::fromHms(20, 0));
        r.setInteger(SET::NOCNI_DO, StdDateTime::fromHms(4, 0));
        if (!insert(TableId::SETINGS, r, error))
            return false;
        Record s(TableId::STATE);
        s.setInteger(STA::ID, 1);
        s.setInteger(STA::READY2UPDATE, 0);
        s.setInteger(STA::UPDATEDATESTAMP, StdDateTime::fromQDate(m_today));
        s.setInteger(STA::UPDATETIMESTAMP, StdDateTime::fromHms(6, 0));
        if (!insert(TableId::STATE, s, error))
            return false;
    }

    // People and their cards.
    const int count = std::clamp(m_options.people, 1, 1000);
    // Every card is valid until the end of next year, so the cards of a fresh demo do not expire
    // during the period of the log.
    const qint32 validUntil = StdDateTime::fromYmd(m_year + 1, 12, 31);
    std::map<Department, int> placeInDepartment;
    int cardNumber = 0;
    // Writes one card of `p` and returns the insert's result. `cardNumber` counts across all
    // people, so the `KOD` values K0001, K0002, … follow the order of writing. Example: indices
    // 0–7 hold one card each (K0001–K0008); index 8, who has a lost card, gets K0009 for the
    // blocked one and K0010 for the one in use.
    auto addCard = [&](const Person &p, const QString &rfid, bool active) {
        Record c(TableId::CARDS);
        ++cardNumber;
        c.setText(CAR::KOD, QStringLiteral("K%1").arg(cardNumber, 4, 10, QLatin1Char('0')));
        c.setText(CAR::KOD_RFID, rfid);
        c.setInteger(CAR::KATEGORIE, p.category);
        c.setInteger(CAR::DRUH, 1);
        c.setInteger(CAR::DRZITEL, p.kod);
        c.setInteger(CAR::STAV_KARTY, active ? 1 : 0);
        c.setInteger(CAR::DATUM_PLATNOSTI, validUntil);
        c.setInteger(CAR::VJEZD_OBJEKT, 1);
        c.setInteger(CAR::VYJEZD_OBJEKT, 1);
        c.setInteger(CAR::VJEZD_HOTEL, 1);
        c.setInteger(CAR::POSUVNE_DVERE, 1);
        c.setInteger(CAR::VJEZD_PARKOVISTE, p.profile.gsm ? 1 : 0);
        // Only management and kitchen staff are left without the right to all rooms.
        const bool allRooms = p.profile.department == Department::Admin ||
                              p.profile.department == Department::Reception ||
                              p.profile.department == Department::Housekeeping ||
                              p.profile.department == Department::Maintenance;
        c.setInteger(CAR::VSECHNY_POKOJE, allRooms ? 1 : 0);
        c.setText(CAR::POZNAMKA, active ? QStringLiteral("Služební karta")
                                        : QStringLiteral("Ztracená karta - zablokována"));
        return insert(TableId::CARDS, c, error);
    };

    // The passwords' salts, from a generator of their own: the same seed gives the same
    // installation, and the rest of it does not depend on the hashing.
    QRandomGenerator salts(m_options.seed);
    // People are made in index order, and that order is what gives each one the `offset` in their
    // department and the numbers of their cards.
    for (int i = 0; i < count; ++i) {
        Person p;
        p.kod = i + 1;
        p.index = i;
        p.profile = profileFor(i);
        p.name = nameFor(i);
        // Example: the reception people at indices 6..13 get offsets 0..7, one for each place of
        // the rotation.
        p.offset = placeInDepartment[p.profile.department]++;
        // Group 1 gets category 2 and everyone else category 1, matching the two rows of `KAT_DAT`
        // written above.
        p.category = p.profile.group == 1 ? 2 : 1;
        p.route = routeFor(p.profile.department);
        // Cards in use take even arguments (2i) and blocked cards odd ones (2i+1), so no two calls
        // to `cardCode` share an argument.
        p.card = EventGenerator::cardCode(m_options.seed, 2 * i);
        if (lostCard.count(i))
            p.lostCard = EventGenerator::cardCode(m_options.seed, 2 * i + 1);

        // 5 has no common factor with 8 and 7 none with 11, so consecutive people go through every
        // town and street before one repeats.
        const Town &town = towns[(i * 5) % 8];
        Record r(TableId::ADR_DAT);
        r.applyDefaults();
        r.setInteger(ADR::KOD, p.kod);
        r.setInteger(ADR::OSOBNI_CISLO, 100 + i);
        r.setText(ADR::NAZEV, p.name);
        r.setText(ADR::ULICE, QString::fromUtf16(streets[(i * 7) % 11]) + QLatin1Char(' ') +
                                  QString::number((i * 37) % 180 + 1));
        r.setText(ADR::MESTO, QString::fromUtf16(town.name));
        r.setText(ADR::PSC, QString::fromUtf16(town.psc));
        r.setText(ADR::STAT, QStringLiteral("Česká republika"));
        if (p.profile.group == 1)
            r.setText(ADR::TELEFON1, QStringLiteral("499 433 %1").arg(100 + i, 3, 10, QLatin1Char('0')));
        // The first group of digits cycles through five values (602, 672, 742, 812, 882) with i %
        // 5.
        r.setText(ADR::MOBIL, QStringLiteral("+420 %1 %2 %3")
                                  .arg(602 + (i % 5) * 70)
                                  .arg((i * 271) % 900 + 100)
                                  .arg((i * 613) % 900 + 100));
        r.setText(ADR::POZNAMKA2, QString::fromUtf16(p.profile.job));
        r.setInteger(ADR::STRAVA, p.profile.group == 1 ? 0 : 1);
        r.setInteger(ADR::DOCHAZKA, 1);
        r.setInteger(ADR::SKUPINA, p.profile.group);
        // The administrator (index 0) has a fixed password; everyone else's password is their
        // `OSOBNI_CISLO` as text. The hashes draw their salts from `salts` in person order.
        r.setText(ADR::PASS, PasswordHash::hash(i == 0 ? QStringLiteral("demo") : QString::number(100 + i), salts));
        r.setInteger(ADR::GSM, p.profile.gsm ? 1 : 0);
        if (!insert(TableId::ADR_DAT, r, error))
            return false;
        // The blocked card is written before the one in use, so it takes the lower card number.
        if (!p.lostCard.isEmpty() && !addCard(p, p.lostCard, false))
            return false;
        if (!addCard(p, p.card, true))
            return false;
        // A person is kept only once their address row and cards are in, so `m_people` matches
        // what the transaction holds.
        m_people.push_back(p);
    }

    // If the commit fails, nothing of the master data stays, and `run` does not go on to the log.
    const StoreResult committed = tx.commit();
    if (!committed.ok()) {
        if (error)
            *error = committed.text;
        return false;
    }
    return true;
}

bool Demo::scheduled(const Person &p, qint32 date, Hours *hours) const
{
    const int weekday = StdDateTime::weekday(date);
    const int week = (date - 1) / 7;  // weeks from Monday to Sunday
    switch (p.profile.schedule) {
    case Schedule::OfficeHours:
        // Only office hours skip public holidays. The rotation and the weekly schedules below work
        // on holidays and weekends alike.
        if (weekday == 0 || weekday == 6 || m_holidays.count(date))
            return false;
        *hours = EventGenerator::Office;
        return true;
    case Schedule::Rotation: {
        // Two mornings, two afternoons, two nights, two days off; the reception's eight
        // people take every place of the cycle, so every shift is covered every day.
        const int place = (date + p.offset) % 8;
        if (place >= 6)
            return false;
        *hours = place < 2 ? EventGenerator::Morning : place < 4 ? EventGenerator::Afternoon : EventGenerator::Night;
        return true;
    }
    case Schedule::KitchenWeeks:
    case Schedule::FiveOfSeven: {
        // Each person has two consecutive days off a week, moved by their offset. Example: offset
        // 0 is off on weekdays 0 and 1, while offset 1 is off on weekdays 6 and 0.
        const int off = (weekday + p.offset) % 7;
        if (off == 0 || off == 1)
            return false;
        if (p.profile.schedule == Schedule::FiveOfSeven)
            *hours = EventGenerator::Morning;
        else
            *hours = (week + p.offset) % 2 ? EventGenerator::KitchenAfternoon : EventGenerator::Morning;
        return true;
    }
    }
    return false;
}

qint32 Demo::monthDay(int monthIndex, int day) const
{
    const QDate first = m_periodStart.addMonths(monthIndex);
    // Example: `monthDay(0, 31)` in a February 2024 period gives February 29.
    return StdDateTime::fromYmd(first.year(), first.month(), std::min(day, first.daysInMonth()));
}

std::vector<qint32> Demo::freeDays(const Person &p, int monthIndex, int fromDay, int count) const
{
    std::vector<qint32> out;
    const QDate first = m_periodStart.addMonths(monthIndex);
    // Stops at `count` days or at the month's end, so the result may be shorter than asked, or
    // empty.
    for (int day = fromDay; day <= first.daysInMonth() && int(out.size()) < count; ++day) {
        const qint32 date = StdDateTime::fromYmd(first.year(), first.month(), day);
        Hours h;
        // Days outside the log, days off and days already taken by another absence are skipped.
        // That is why the order of absences in `planAbsences` matters.
        if (date < m_first || date > m_last || !scheduled(p, date, &h) || m_absences.count({p.kod, date}))
            continue;
        out.push_back(date);
    }
    return out;
}

void Demo::addManual(const Person &p, qint32 date, int code, qint32 cas, const QString &note)
{
    LogRow row;
    row.event.datum = date;
    row.event.cas = cas;
    row.event.code = code;
    row.person = p.kod;
    row.note = note;
    // A unique `sequence` is the last tie-break in `inTimeOrder`.
    row.sequence = int(m_rows.size());
    m_rows.push_back(row);
}

void Demo::planAbsences()
{
    const int months = std::clamp(m_options.months, 1, 12);
    // The whole-day vacation goes in the second month of the log, or in the first when the log has
    // only one month.
    const int middle = std::min(1, months - 1);
    for (const Person &p : m_people) {
        const int i = p.index;
        // Every `bounded` call draws from the one `m_gen`, and so do the shifts later. Changing
        // the order or the number of the draws here changes the whole log made from a given seed.
        if (wholeDayVacation.count(i)) {
            const int length = m_gen.bounded(3, 5);
            for (qint32 d : freeDays(p, middle, m_gen.bounded(3, 12), length)) {
                m_absences[{p.kod, d}] = 0;
                addManual(p, d, EventCodes::Dovolena, 0, QStringLiteral("Dovolená"));
            }
        }
        if (sickness.count(i)) {
            const int length = m_gen.bounded(2, 4);
            // Sickness is planned after the vacation, so when both fall in the same month it skips
            // the vacation's days.
            for (qint32 d : freeDays(p, 0, m_gen.bounded(5, 15), length)) {
                m_absences[{p.kod, d}] = 0;
                addManual(p, d, EventCodes::Nemoc, 0, QStringLiteral("Nemocenská"));
            }
        }
        if (halfDayVacation.count(i)) {
            // Half a day off: the person works four hours and takes four hours of vacation.
            for (int m = months - 1; m >= 0; --m) {
                const std::vector<qint32> days = freeDays(p, m, m_gen.bounded(2, 10), 1);
                if (days.empty())
                    continue;
                const qint32 four = StdDateTime::fromHms(4, 0);
                // A value other than 0 marks a half day; `writeLog` then shortens that day's shift
                // to four hours.
                m_absences[{p.kod, days.front()}] = four;
                addManual(p, days.front(), EventCodes::Dovolena, four, QStringLiteral("Dovolená - půl dne"));
                break;
            }
        }
        if (paidOut.count(i)) {
            // The payout falls on the last day of the first month, or on yesterday if that day is
            // not over yet. Example: months = 1 and today is the first of the month gives `m_last`
            // < `m_first`, so no row is added.
            const qint32 date = std::min(monthDay(0, 31), m_last);
            if (date >= m_first)
                addManual(p, date, EventCodes::Proplaceno, StdDateTime::fromHms(m_gen.bounded(4, 10), 0),
                          QStringLiteral("Proplacení přesčasů"));
        }
        // The opening balances are dated on the log's first day and are only added when the log
        // covers at least one day.
        if (positiveBalance.count(i) && m_first <= m_last) {
            const auto [h, m] = positiveBalance.at(i);
            addManual(p, m_first, EventCodes::VychoziKladny, StdDateTime::fromHms(h, m),
                      QStringLiteral("Počáteční stav"));
        }
        if (negativeBalance.count(i) && m_first <= m_last) {
            const auto [h, m] = negativeBalance.at(i);
            addManual(p, m_first, EventCodes::VychoziZaporny, StdDateTime::fromHms(h, m),
                      QStringLiteral("Počáteční stav"));
        }
    }
}

bool Demo::writeLog(QString *error)
{
    // Absences must be known before the shifts are made, and the hand-entered rows take the first
    // sequence numbers.
    planAbsences();

    // The shifts, person by person.
    struct ShiftRows {
        std::vector<LogRow> rows;
    };
    std::vector<ShiftRows> shifts;
    for (const Person &p : m_people) {
        bool first = true;
        for (qint32 date = m_first; date <= m_last; ++date) {
            Hours hours;
            if (!scheduled(p, date, &hours))
                continue;
            const auto absence = m_absences.find({p.kod, date});
            if (absence != m_absences.end()) {
                // A whole-day absence means no shift at all, and no draws are made from `m_gen`
                // for that day.
                if (absence->second == 0)
                    continue;
                hours.lengthMinutes = 4 * 60;
            }
            // Housekeeping passes more doors a day than the other departments.
            const int doors = p.profile.department == Department::Housekeeping ? m_gen.bounded(4, 8) : m_gen.bounded(2, 5);
            // The administrator's first day comes through the gate, so the log always has one.
            const bool byCar = p.profile.gsm && ((first && p.index == 0) || m_gen.chance(25));
            const std::vector<Event> events = m_gen.workingDay(hours, date, p.route, doors, byCar, 3);
            // A shift that ends today or later is not over yet.
            if (events.back().datum > m_last)
                continue;
            ShiftRows s;
            if (first && !p.lostCard.isEmpty()) {
                // The blocked card, tried once at the staff entrance before the new one.
                LogRow refused;
                refused.event = events.front();
                refused.event.code = EventCodes::ZamitnutPristup;
                refused.event.reader = StaffDoor;
                // The refused try is set 6000 units of `cas` before the first event, and never
                // earlier than 1.
                refused.event.cas = std::max<qint32>(1, refused.event.cas - 6000);
                refused.person = p.kod;
                refused.card = p.lostCard;
                refused.category = p.category;
                s.rows.push_back(refused);
            }
            for (const Event &e : events) {
                LogRow row;
                row.event = e;
                row.person = p.kod;
                row.card = p.card;
                row.category = p.category;
                s.rows.push_back(row);
            }
            shifts.push_back(std::move(s));
            // `first` only turns false once a shift is kept, so a shift dropped because it ends
            // today does not use up the administrator's gate arrival or the refused card.
            first = false;
        }
    }

    // A few forgotten departures: the departure and what follows it are not in the log.
    if (!shifts.empty()) {
        std::set<size_t> chosen;
        // At most four shifts are chosen, and never more than there are, so the loop below always
        // ends.
        const int wanted = std::min<int>(4, int(shifts.size()));
        // Draws are repeated until enough different shifts are chosen; a duplicate index adds
        // nothing to the set.
        while (int(chosen.size()) < wanted)
            chosen.insert(size_t(m_gen.bounded(0, int(shifts.size()) - 1)));
        for (size_t k : chosen) {
            std::vector<LogRow> &rows = shifts[k].rows;
            auto dep = std::find_if(rows.begin(), rows.end(),
                                    [](const LogRow &r) { return r.event.code == EventCodes::Odchod; });
            // Removes the departure and every row after it in that shift. A shift with no `Odchod`
            // is left whole, because `find_if` returns `end()` and the erase covers nothing.
            rows.erase(dep, rows.end());
        }
    }

    // The shift rows are numbered after the hand-entered ones. Rows removed above take no number,
    // so the numbers have no gaps.
    for (ShiftRows &s : shifts) {
        for (LogRow &row : s.rows) {
            row.sequence = int(m_rows.size());
            m_rows.push_back(std::move(row));
        }
    }
    // All rows are put in time order here, so the log table holds them in the order of their
    // events, whatever order they were made in.
    std::sort(m_rows.begin(), m_rows.end(), inTimeOrder);

    // Batches of 20000 rows, each committed on its own. A failure part way leaves the batches
    // already committed in the table.
    LogWriter writer(m_ctx.store(), 20000);
    Record r(TableId::LOG_POKOJE);
    for (const LogRow &row : m_rows) {
        fillLogRecord(r, row);
        if (!writer.add(r, error))
            return false;
    }
    return writer.finish(error);
}

// The files of ours a directory may already hold: the tables (with their journals) and the
// settings file.
QStringList ourFilesIn(const QString &directory)
{
    // Returns the entries of `directory` that belong to the program, hidden and system files
    // included.
    QStringList names;
    for (const TableDef *def : allTables())
        names << def->fileName();
    names << SettingsFile::fileName();
    QStringList found;
    const QStringList entries = QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
        for (const QString &name : names)
            if (entry.startsWith(name, Qt::CaseInsensitive)) {
                found << entry;
                break;
            }
    return found;
}

} // namespace

namespace DemoGenerator {

// Returns true once every file of the installation is in `directory`. The directory may not exist
// yet, but it must not already hold tables or a settings file, unless an earlier, interrupted run
// left a complete staging directory, in which case only the move is finished.
bool createDemo(const QString &directory, const DemoOptions &options, QString *error)
{
    auto failWith = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QFileInfo info(directory);
    if (info.exists() && !info.isDir())
        return failWith(QStringLiteral("%1 is not a directory").arg(directory));
    // The installation is made aside, in a hidden directory of its own, and moved into place only
    // when whole. An earlier run killed while moving it is finished here; one killed while making
    // it is thrown away and made again.
    const QDir target(directory);
    const QString staging = target.filePath(QStringLiteral(".halvane-demo"));
    const QString wholeMark = QDir(staging).filePath(QStringLiteral(".whole"));
    // With the mark present, the staging directory is complete and the check for existing files is
    // skipped, because the tables it finds may be ones this installation already moved.
    if (!QFileInfo::exists(wholeMark)) {
        // A staging directory without the mark is left from a run that did not finish, and it is
        // made again from nothing.
        if (QFileInfo::exists(staging) && !QDir(staging).removeRecursively())
            return failWith(QStringLiteral("the directory %1 cannot be removed").arg(staging));
        if (info.exists()) {
            const QStringList found = ourFilesIn(directory);
            if (!found.isEmpty())
                return failWith(QStringLiteral("%1 already holds data of the program (%2); a demo installation is "
                                               "made only in a directory without tables")
                                    .arg(directory, found.join(QStringLiteral(", "))));
        }
        // `mkpath` makes the target directory as well when it does not exist.
        if (!QDir().mkpath(staging))
            return failWith(QStringLiteral("the directory %1 cannot be made").arg(directory));

        QString reason;
        bool ok;
        {
            // The scope closes `demo` and `ctx` before the settings file is written and before
            // anything is moved.
            DataContext ctx(staging);
            Demo demo(ctx, options);
            ok = demo.run(&reason);
        }
        if (ok) {
            SettingsFile settings(SettingsFile::pathIn(staging));
            const int year = (options.today.isValid() ? options.today : QDate::currentDate()).year();
            // The year is stored with two digits: 2024 gives "24" and 2005 gives "05".
            settings.setValue(GLO::preservedSection(), QStringLiteral("GLO:Rok"),
                              QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')));
            ok = settings.save(&reason);
        }
        if (ok)
            ok = AtomicFile::write(wholeMark, QByteArray(), &reason);
        if (!ok) {
            // Nothing was there before: take away what was written, so the directory can be used again.
            QDir(staging).removeRecursively();
            // The target directory is removed only if this call made it; `rmdir` removes nothing
            // from a directory that is not empty.
            if (!info.exists())
                QDir().rmdir(directory);
            return failWith(QStringLiteral("the demo installation could not be written into %1: %2").arg(directory, reason));
        }
    }
    // Into place: the tables first, the settings file last.
    QStringList names;
    for (const TableDef *def : allTables())
        names << def->fileName();
    names << SettingsFile::fileName();
    // A file already moved by an interrupted run is no longer in the staging directory and is
    // skipped. `QFile::rename` does not replace an existing file, so a file of the same name in
    // the target stops the move with an error.
    for (const QString &name : names) {
        const QString from = QDir(staging).filePath(name);
        if (QFileInfo::exists(from) && !QFile::rename(from, target.filePath(name)))
            return failWith(QStringLiteral("the file %1 cannot be moved into %2").arg(from, directory));
    }
    // The mark is removed before the staging directory, so a staging directory left behind by this
    // step no longer counts as complete.
    QFile::remove(wholeMark);
    QDir(staging).removeRecursively();
    return true;
}

// Fills an empty PostgreSQL server with the same installation that `createDemo` makes. The server
// is refused if it already holds any table of the program.
bool createServerDemo(const QString &server, const DemoOptions &options, QString *error)
{
    auto failWith = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    auto store = std::make_unique<PgStore>(server);
    // `tables` points to the `PgStore` itself, so it stays usable after `store` is moved into
    // `ctx`, for as long as `ctx` lives.
    PgStore &tables = *store;
    std::vector<TableId> present;
    if (const StoreResult r = tables.tablesPresent(&present); !r.ok())
        return failWith(QStringLiteral("Server nelze použít: %1").arg(r.text));
    if (!present.empty()) {
        QStringList names;
        for (TableId t : present)
            names << QString::fromLatin1(tableDef(t).label);
        return failWith(QStringLiteral("Server již obsahuje data programu (%1): ukázková instalace se vytváří jen na "
                                       "serveru bez tabulek.")
                            .arg(names.join(QStringLiteral(", "))));
    }
    // The context takes ownership of the store, and an empty path is passed for it.
    DataContext ctx(QString(), std::move(store));
    QString reason;
    if (Demo(ctx, options).run(&reason))
        return true;
    // The master data and the log batches are committed separately, so a failed run may already
    // have written tables; `removeTables` is called on them before the error is returned.
    tables.removeTables();
    return failWith(QStringLiteral("Ukázkovou instalaci se nepodařilo zapsat na server: %1").arg(reason));
}

// Appends generated rows to `LOG_POKOJE` of an existing context, day by day over whole calendar
// years from `firstYear`. The rows are spread over the people and the days so that about
// `options.rows` are asked of the generators in total.
bool generateLog(DataContext &context, const LogOptions &options, QString *error)
{
    FileManager &log = context.file(TableId::LOG_POKOJE);
    if (!log.use()) {
        if (error)
            *error = QStringLiteral("table LOG_POKOJE cannot be opened");
        return false;
    }
    const int people = std::max(1, options.people);
    const qint32 start = StdDateTime::fromYmd(options.firstYear, 1, 1);
    // Example: `firstYear` 2020 with one year gives the days from 2020-01-01 up to, but not
    // including, 2021-01-01, which is 366 days.
    const qint32 end = StdDateTime::fromYmd(options.firstYear + std::max(1, options.years), 1, 1);
    const qint64 days = end - start;
    const qint64 rows = std::max<qint64>(0, options.rows);

    EventGenerator::Route route;
    route.terminal = 1;
    // With fewer than two readers there is no staff door (0), and the doors run from reader 3 to
    // `readers`.
    route.staffDoor = options.readers >= 2 ? 2 : 0;
    for (int u = 3; u <= options.readers; ++u)
        route.doors.push_back(u);
    std::vector<QString> cards;
    for (int p = 1; p <= people; ++p)
        cards.push_back(EventGenerator::cardCode(options.seed, p));

    // Every person has a generator of his own, so that his rows are the same in logs of more or
    // fewer people.
    std::vector<EventGenerator> generators;
    generators.reserve(size_t(people));
    for (int p = 1; p <= people; ++p)
        generators.emplace_back(options.seed * 2654435761u + quint32(p));
    LogWriter writer(context.store(), options.batch);
    Record r(TableId::LOG_POKOJE);
    std::vector<LogRow> pending;
    // Sorts the pending rows and writes those dated up to `upTo`. Rows of a later date, such as
    // the end of a night shift, wait for a later flush, so the table still gets them in time
    // order.
    auto flush = [&](qint32 upTo) {
        std::sort(pending.begin(), pending.end(), inTimeOrder);
        size_t n = 0;
        for (; n < pending.size() && pending[n].event.datum <= upTo; ++n) {
            fillLogRecord(r, pending[n]);
            if (!writer.add(r, error))
                return false;
        }
        pending.erase(pending.begin(), pending.begin() + qsizetype(n));
        return true;
    };

    int sequence = 0;
    for (qint64 d = 0; d < days; ++d) {
        const qint32 date = qint32(start + d);
        for (int p = 1; p <= people; ++p) {
            // Person p's share of the rows, spread evenly over the days.
            const qint64 share = rows / people + (p - 1 < rows % people ? 1 : 0);
            // Over all days, these counts add up to exactly `share`. Example: share 3 over 2 days
            // gives 1 on the first day (3/2 − 0) and 2 on the second (6/2 − 3/2).
            int count = int((d + 1) * share / days - d * share / days);
            if (count == 0)
                continue;
            EventGenerator &gen = generators[size_t(p - 1)];
            // A weekly rotation; the last day has no night shift, which would end after it.
            const int kind = int(((date - 1) / 7 + p) % 3);
            // The shift kind changes each week and is offset by the person's number, so people
            // work different shifts in the same week.
            Hours hours = kind == 0 ? EventGenerator::Morning : kind == 1 ? EventGenerator::Afternoon
                                                                          : EventGenerator::Night;
            if (d == days - 1 && kind == 2)
                hours = EventGenerator::Afternoon;
            // Now and then a day of vacation, entered by hand, on which the person only comes by,
            // or a departure that was never registered.
            const int roll = gen.bounded(0, 99);
            EventGenerator::DayKind day = EventGenerator::DayKind::Shift;
            // About 2 in 100 person-days become a vacation and about 1 in 100 a forgotten
            // departure. The roll is drawn only on days with rows, from that person's own
            // generator.
            if (roll < 2) {
                LogRow vacation;
                vacation.event.datum = date;
                vacation.event.code = EventCodes::Dovolena;
                vacation.person = p;
                vacation.note = QStringLiteral("Dovolená");
                vacation.sequence = sequence++;
                pending.push_back(std::move(vacation));
                day = EventGenerator::DayKind::DoorsOnly;
                // The vacation row counts as one of the day's rows, so the total still matches the
                // share.
                --count;
            } else if (roll < 3) {
                day = EventGenerator::DayKind::ForgottenDeparture;
            }
            for (const Event &e : gen.dayOfEvents(hours, date, route, count, day)) {
                LogRow row;
                row.event = e;
                row.person = p;
                row.card = cards[size_t(p - 1)];
                row.category = 1;
                row.sequence = sequence++;
                pending.push_back(std::move(row));
            }
        }
        // Writes each day's rows once the day is made, so `pending` holds little more than one day
        // of rows.
        if (!flush(date))
            return false;
    }
    // Every date made is before `end`, so this flush writes all the rows that are left.
    if (!flush(end))
        return false;
    // Commits the last batch; each earlier batch was committed as it filled.
    return writer.finish(error);
}

} // namespace DemoGenerator
