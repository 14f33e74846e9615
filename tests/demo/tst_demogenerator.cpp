/*
 * Checks DemoGenerator: creating a demo installation, its holiday and working-day calculations,
 * and the benchmark log generator. createDemo must refuse a directory that already holds any file
 * of the program, must create missing directories, and must fill every table with consistent
 * people, cards, units, alarms, shift limits, state and a three-month log. The same seed and
 * "today" must give the same installation row for row. generateLog must produce exactly the rows
 * requested in time order, and each person's rows must not depend on how many people there are.
 * readAll reads a whole table in key order, and dump turns every table into comparable text.
 */
#include "datacontext.h"
#include "demogenerator.h"
#include "eventcodes.h"
#include "globals.h"
#include "passwordhash.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "settingsfile.h"
#include "stddatetime.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <map>
#include <set>

// The demo installation and the generated logs of the benchmarks.
class TstDemoGenerator : public QObject
{
    Q_OBJECT

private slots:
    void refusesDirectoryWithOurFiles_data();
    void refusesDirectoryWithOurFiles();
    void createsMissingDirectoryBesideOtherFiles();
    void czechHolidays_data();
    void czechHolidays();
    void calendarHasRealWorkingDays_data();
    void calendarHasRealWorkingDays();
    void demoCalendarCoversBothYears();
    void peopleCardsAndLogins();
    void unitsAlarmsShiftsAndStatus();
    void logHasEveryCodeAndRealShifts();
    void sameSeedAndDateGiveTheSameInstallation();
    void generatedLogHasExactRowsInTimeOrder();
    void personsRowsDoNotDependOnTheOthers();
};

namespace {

// A fixed "today" keeps the calendar years, the log range and the settings year the same on every
// run.
const QDate demoToday(2026, 3, 18);

// Only the seed varies between installations; everything else comes from the default options.
DemoGenerator::DemoOptions demoOptions(quint32 seed = 1)
{
    DemoGenerator::DemoOptions o;
    o.today = demoToday;
    o.seed = seed;
    return o;
}

std::vector<Record> readAll(DataContext &ctx, TableId table, int key)
{
    PageRequest req = PageRequest::forKey(ctx.file(table).def(), key);
    // Keys that leave blank records out are read with that turned off here, so every row counts. A
    // limit of 0 reads the table in one page.
    req.optKey = false;
    req.limit = 0;
    std::vector<Record> rows;
    const StoreResult r = ctx.file(table).readPage(req, &rows);
    // A failed read only logs a warning and returns what was read, so the caller's counts fail
    // instead of the test stopping.
    if (!r.ok())
        qWarning() << "read failed" << r.text;
    return rows;
}

// Every row of every table, as text, in primary-key order.
QStringList dump(const QString &dir)
{
    QStringList out;
    DataContext ctx(dir);
    for (const TableDef *def : allTables()) {
        for (const Record &r : readAll(ctx, def->id, def->primaryKey())) {
            QStringList values;
            for (int f = 0; f < r.fieldCount(); ++f)
                values << r.value(f).toString();
            out << QString::fromLatin1(def->label) + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return out;
}

QStringList filesIn(const QString &dir)
{
    // Hidden files count too, and names are sorted so the list compares directly.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

void TstDemoGenerator::refusesDirectoryWithOurFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("address book") << QStringLiteral("adresar.sqlite");
    QTest::newRow("log") << QStringLiteral("logy_pokoje.sqlite");
    // Names are matched regardless of case, and a leftover journal or settings file is enough to
    // refuse.
    QTest::newRow("cards, other case") << QStringLiteral("DATABZE_KARET.SQLITE");
    QTest::newRow("a journal left over") << QStringLiteral("status.sqlite-journal");
    QTest::newRow("settings file") << QStringLiteral("halvane.INI");
}

void TstDemoGenerator::refusesDirectoryWithOurFiles()
{
    QFETCH(QString, file);
    ScratchDir dir;
    ScriptedReporter reporter;
    QFile f(dir.file(file));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("something of the user's");
    f.close();

    QString error;
    // The refusal must name the file found, create nothing, leave the user's file with its content
    // unchanged and raise no message.
    QVERIFY(!DemoGenerator::createDemo(dir.path(), demoOptions(), &error));
    QVERIFY2(error.contains(file), qPrintable(error));
    QCOMPARE(filesIn(dir.path()), QStringList{file});
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("something of the user's"));
    QVERIFY(reporter.entries().isEmpty());
}

void TstDemoGenerator::createsMissingDirectoryBesideOtherFiles()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    QFile note(dir.file(QStringLiteral("poznamky.txt")));
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.close();
    QString error;
    // A file that belongs to another program does not stop the demo.
    QVERIFY2(DemoGenerator::createDemo(dir.path(), demoOptions(), &error), qPrintable(error));

    const QString nested = dir.file(QStringLiteral("hotel/demo"));
    // The nested directory does not exist yet, so createDemo must create every missing level.
    QVERIFY2(DemoGenerator::createDemo(nested, demoOptions(), &error), qPrintable(error));
    QStringList expected;
    for (const TableDef *def : allTables())
        expected << def->fileName();
    expected << SettingsFile::fileName();
    expected.sort();
    // The new directory must hold exactly one file per table plus the settings file.
    QStringList got = filesIn(nested);
    got.sort();
    QCOMPARE(got, expected);
    // A second demo into the same directory is refused.
    QVERIFY(!DemoGenerator::createDemo(nested, demoOptions(), &error));
    QVERIFY(reporter.entries().isEmpty());
}

void TstDemoGenerator::czechHolidays_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("easter");
    QTest::addColumn<int>("holidays");
    // This is the only year with 12 holidays, the year before the Good Friday check below applies.
    QTest::newRow("2015, before Good Friday") << 2015 << QDate(2015, 4, 5) << 12;
    QTest::newRow("2019") << 2019 << QDate(2019, 4, 21) << 13;
    QTest::newRow("2024, Easter in March") << 2024 << QDate(2024, 3, 31) << 13;
    QTest::newRow("2025") << 2025 << QDate(2025, 4, 20) << 13;
    QTest::newRow("2026") << 2026 << QDate(2026, 4, 5) << 13;
    QTest::newRow("2038, latest Easter") << 2038 << QDate(2038, 4, 25) << 13;
}

void TstDemoGenerator::czechHolidays()
{
    QFETCH(int, year);
    QFETCH(QDate, easter);
    QFETCH(int, holidays);
    QCOMPARE(DemoGenerator::easterSunday(year), easter);
    const QList<QDate> days = DemoGenerator::publicHolidays(year);
    QCOMPARE(days.size(), holidays);
    // Easter Monday is a holiday every year, while Good Friday is one only from the year the check
    // names.
    QVERIFY(days.contains(easter.addDays(1)));
    QCOMPARE(days.contains(easter.addDays(-2)), year >= 2016);
    QVERIFY(days.contains(QDate(year, 5, 8)));
    QVERIFY(days.contains(QDate(year, 7, 6)));
    QVERIFY(days.contains(QDate(year, 11, 17)));
    // The list must come sorted, so callers can walk it in date order.
    QVERIFY(std::is_sorted(days.begin(), days.end()));
}

void TstDemoGenerator::calendarHasRealWorkingDays_data()
{
    // Counted by hand from a calendar: weekdays less the holidays that fall on them.
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    // The row names give the reason for each count, such as holidays falling on weekdays or
    // weekends.
    QTest::newRow("2026-01, New Year on Thursday") << 2026 << 1 << 21;
    QTest::newRow("2026-03, no holiday") << 2026 << 3 << 22;
    QTest::newRow("2026-04, Good Friday and Easter Monday") << 2026 << 4 << 20;
    QTest::newRow("2026-05, two Fridays") << 2026 << 5 << 19;
    QTest::newRow("2026-07, 5 July on Sunday") << 2026 << 7 << 22;
    QTest::newRow("2026-10") << 2026 << 10 << 21;
    QTest::newRow("2026-12, 26 December on Saturday") << 2026 << 12 << 21;
    QTest::newRow("2025-04") << 2025 << 4 << 20;
    QTest::newRow("2025-05, two Thursdays") << 2025 << 5 << 20;
    QTest::newRow("2025-07, both on the weekend") << 2025 << 7 << 23;
    QTest::newRow("2025-12, three weekdays") << 2025 << 12 << 20;
}

void TstDemoGenerator::calendarHasRealWorkingDays()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    QCOMPARE(DemoGenerator::workingDays(year, month), days);
}

void TstDemoGenerator::demoCalendarCoversBothYears()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    QString error;
    QVERIFY2(DemoGenerator::createDemo(dir.path(), demoOptions(), &error), qPrintable(error));
    DataContext ctx(dir.path());
    const std::vector<Record> calendar = readAll(ctx, TableId::KALENDAR, KAL::KeyKod);
    // Two years of months, one row each; the set below confirms the 24 year-month pairs are all
    // different.
    QCOMPARE(int(calendar.size()), 24);
    std::set<std::pair<qint64, qint64>> months;
    for (const Record &r : calendar) {
        const int year = int(r.integer(KAL::ROK));
        const int month = int(r.integer(KAL::MESIC));
        QVERIFY(year == 2025 || year == 2026);
        months.insert({year, month});
        const int days = DemoGenerator::workingDays(year, month);
        QCOMPARE(r.integer(KAL::PRACOVNICH_DNU), days);
        // Hours are 8 per working day; for example, 21 days give 168.
        QCOMPARE(r.integer(KAL::PRACOVNICH_HODIN), 8 * days);
        // The name is the month's name from monthName, a space and the year.
        QCOMPARE(r.text(KAL::NAZEV), DemoGenerator::monthName(month) + QLatin1Char(' ') + QString::number(year));
    }
    QCOMPARE(int(months.size()), 24);
    QVERIFY(reporter.entries().isEmpty());
}

void TstDemoGenerator::peopleCardsAndLogins()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    QString error;
    QVERIFY2(DemoGenerator::createDemo(dir.path(), demoOptions(), &error), qPrintable(error));
    DataContext ctx(dir.path());

    const std::vector<Record> people = readAll(ctx, TableId::ADR_DAT, ADR::KeyKod);
    QCOMPARE(int(people.size()), 30);
    std::map<qint64, QString> passwords;
    std::set<QString> names;
    for (const Record &p : people) {
        QVERIFY(!p.text(ADR::NAZEV).isEmpty());
        QVERIFY(!p.text(ADR::ULICE).isEmpty());
        QVERIFY(!p.text(ADR::MESTO).isEmpty());
        // The postal code must be exactly six characters.
        QCOMPARE(p.text(ADR::PSC).size(), 6);
        QVERIFY(!p.text(ADR::PASS).isEmpty());
        passwords[p.integer(ADR::KOD)] = p.text(ADR::PASS);
        names.insert(p.text(ADR::NAZEV));
    }
    QCOMPARE(int(names.size()), 30);
    // The logins the header documents.
    QCOMPARE(people[0].text(ADR::NAZEV), QStringLiteral("Správce Systému"));
    QVERIFY(PasswordHash::matches(QStringLiteral("demo"), people[0].text(ADR::PASS)));
    QCOMPARE(people[1].text(ADR::NAZEV), QStringLiteral("Jana Nováková"));
    QVERIFY(PasswordHash::matches(QStringLiteral("101"), people[1].text(ADR::PASS)));
    // Every password stored hashed, each with a salt of its own.
    std::set<QString> salts;
    for (const Record &p : people) {
        QVERIFY(PasswordHash::isHashed(p.text(ADR::PASS)));
        // The salt sits right after the first character of the stored hash. Thirty different salts
        // mean no two people share one.
        salts.insert(p.text(ADR::PASS).mid(1, PasswordHash::SaltLength));
        if (p.integer(ADR::KOD) != 1)
            QVERIFY(PasswordHash::matches(QString::number(p.integer(ADR::OSOBNI_CISLO)), p.text(ADR::PASS)));
    }
    QCOMPARE(int(salts.size()), 30);

    std::set<qint64> categories;
    for (const Record &c : readAll(ctx, TableId::KAT_DAT, DAT::KeyKod))
        categories.insert(c.integer(DAT::KOD));
    QVERIFY(categories.size() >= 1 && categories.size() <= 2);

    std::map<qint64, int> activeCards;
    std::set<QString> rfids;
    int blocked = 0;
    for (const Record &c : readAll(ctx, TableId::CARDS, CAR::Primary)) {
        QVERIFY(passwords.count(c.integer(CAR::DRZITEL)));
        QVERIFY(categories.count(c.integer(CAR::KATEGORIE)));
        QVERIFY(!c.text(CAR::KOD_RFID).isEmpty());
        QVERIFY(!c.text(CAR::KOD).isEmpty());
        rfids.insert(c.text(CAR::KOD_RFID));
        // STAV_KARTY 1 counts as an active card. Each of the 30 people must have exactly one, and
        // every other card counts as blocked.
        if (c.integer(CAR::STAV_KARTY) == 1)
            ++activeCards[c.integer(CAR::DRZITEL)];
        else
            ++blocked;
    }
    QCOMPARE(int(activeCards.size()), 30);
    for (const auto &[person, n] : activeCards)
        QCOMPARE(n, 1);
    QVERIFY(blocked >= 1);
    // Every card, active or blocked, has its own RFID.
    QCOMPARE(int(rfids.size()), 30 + blocked);
    QVERIFY(reporter.entries().isEmpty());
}

void TstDemoGenerator::unitsAlarmsShiftsAndStatus()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    QString error;
    QVERIFY2(DemoGenerator::createDemo(dir.path(), demoOptions(), &error), qPrintable(error));
    DataContext ctx(dir.path());

    const std::vector<Record> units = readAll(ctx, TableId::GCU_POK, GCP::PRIMARY);
    QVERIFY(units.size() >= 10);
    std::set<qint64> unitIds;
    std::set<QString> unitNames;
    for (const Record &u : units) {
        QVERIFY(!u.text(GCP::NAZEV).isEmpty());
        unitIds.insert(u.integer(GCP::ID_GCU));
        unitNames.insert(u.text(GCP::NAZEV));
        // The table's defaults for what the demo does not set.
        QCOMPARE(u.integer(GCP::POUZIVAT_ZVUK_OK), 2);
        QCOMPARE(u.integer(GCP::POUZIVAT_ZVUK_ERROR), 3);
        QCOMPARE(u.integer(GCP::DELKA_ZVUKU), 20);
    }
    QCOMPARE(unitNames.size(), units.size());
    QVERIFY(unitIds.count(1));

    const std::vector<Record> alarms = readAll(ctx, TableId::GCU_ALARM, ALR::Keyid);
    QCOMPARE(int(alarms.size()), 2);
    for (const Record &a : alarms) {
        QVERIFY(unitIds.count(a.integer(ALR::CISLO_GCU)));
        QVERIFY(a.integer(ALR::ALARM_VYSTUP) > 0);
    }

    FileManager &settings = ctx.file(TableId::SETINGS);
    QVERIFY(settings.fetch(SET::PRIMARY, {1}));
    // The shift limits are night until 4:00, morning until 12:00 and afternoon until 20:00, as the
    // generated log relies on.
    QCOMPARE(settings.record().integer(SET::NOCNI_DO), StdDateTime::fromHms(4, 0));
    QCOMPARE(settings.record().integer(SET::RANNI_DO), StdDateTime::fromHms(12, 0));
    QCOMPARE(settings.record().integer(SET::ODPOLEDNI_DO), StdDateTime::fromHms(20, 0));

    FileManager &state = ctx.file(TableId::STATE);
    QVERIFY(state.fetch(STA::PRIMARY, {1}));
    QCOMPARE(state.record().integer(STA::READY2UPDATE), 0);

    // The report year of the settings file is that of "today".
    SettingsFile ini(SettingsFile::pathIn(dir.path()));
    QVERIFY(ini.load());
    // The year is stored as two digits of the fixed "today".
    QCOMPARE(ini.value(GLO::preservedSection(), QStringLiteral("GLO:Rok")), QStringLiteral("26"));
    QVERIFY(reporter.entries().isEmpty());
}

void TstDemoGenerator::logHasEveryCodeAndRealShifts()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    QString error;
    QVERIFY2(DemoGenerator::createDemo(dir.path(), demoOptions(), &error), qPrintable(error));
    DataContext ctx(dir.path());

    // Maps each holder to the RFIDs of all their cards, active and blocked, so every log row can
    // be matched to a card of its own holder.
    std::map<qint64, std::set<QString>> cardsOf;
    for (const Record &c : readAll(ctx, TableId::CARDS, CAR::Primary))
        cardsOf[c.integer(CAR::DRZITEL)].insert(c.text(CAR::KOD_RFID));
    std::set<qint64> unitIds;
    for (const Record &u : readAll(ctx, TableId::GCU_POK, GCP::PRIMARY))
        unitIds.insert(u.integer(GCP::ID_GCU));

    const qint32 first = StdDateTime::fromYmd(2026, 1, 1);
    const qint32 today = StdDateTime::fromQDate(demoToday);
    const std::vector<Record> log = readAll(ctx, TableId::LOG_POKOJE, LPO::KeyId);
    QVERIFY(log.size() > 5000);
    // Three months: from the first day of January, the month before the one before "today".
    QCOMPARE(qint32(log.front().integer(LPO::DATUM)), first);

    std::set<int> codes;
    bool halfDay = false;
    qint32 lastDate = 0;
    qint64 lastCas = 0;
    for (const Record &r : log) {
        const int code = int(r.integer(LPO::DATA));
        const qint32 date = qint32(r.integer(LPO::DATUM));
        codes.insert(code);
        QVERIFY(date >= first && date < today);
        // Written in time order, as the service writes.
        QVERIFY(date > lastDate || (date == lastDate && r.integer(LPO::CAS) >= lastCas));
        lastDate = date;
        lastCas = r.integer(LPO::CAS);
        QVERIFY(cardsOf.count(r.integer(LPO::DRZITEL)));
        // Arrival and departure come from readers. Other attendance codes are entered by hand and
        // must have reader 0.
        if (EventCodes::isAttendanceCode(code) && code != EventCodes::Prichod && code != EventCodes::Odchod) {
            // Entered by hand: no reader, no card.
            QCOMPARE(r.integer(LPO::CTECKA), 0);
            // A vacation row at 4:00 is the half-day form. At least one must appear in the log.
            if (code == EventCodes::Dovolena && r.integer(LPO::CAS) == StdDateTime::fromHms(4, 0))
                halfDay = true;
        } else {
            QVERIFY(unitIds.count(r.integer(LPO::CTECKA)));
            QVERIFY(cardsOf[r.integer(LPO::DRZITEL)].count(r.text(LPO::KARTA)));
        }
    }
    // Every code the event table knows must appear at least once.
    for (const EventCodes::Entry &e : EventCodes::table())
        QVERIFY2(codes.count(e.code), qPrintable(QString::number(e.code)));
    QVERIFY(halfDay);

    // Each person's arrivals and departures in the order the report reads them.
    int acrossMidnight = 0, acrossMonth = 0, missingDepartures = 0;
    std::set<qint64> withAttendance;
    for (const Record &person : readAll(ctx, TableId::ADR_DAT, ADR::KeyKod)) {
        const qint64 kod = person.integer(ADR::KOD);
        PageRequest req = PageRequest::forKey(ctx.file(TableId::LOG_POKOJE).def(), LPO::KeyOsoba_Dat_Cas);
        req.where = {{LPO::DRZITEL, Condition::Eq, kod}};
        req.limit = 0;
        std::vector<Record> rows;
        QVERIFY(ctx.file(TableId::LOG_POKOJE).readPage(req, &rows).ok());
        // Points at the arrival still waiting for its departure. A second arrival while one is
        // open counts as a missing departure.
        const Record *open = nullptr;
        for (const Record &r : rows) {
            const int code = int(r.integer(LPO::DATA));
            if (code == EventCodes::Prichod) {
                withAttendance.insert(kod);
                if (open)
                    ++missingDepartures;
                open = &r;
            } else if (code == EventCodes::Odchod) {
                QVERIFY2(open, "a departure without an arrival");
                const qint32 from = qint32(open->integer(LPO::DATUM));
                const qint32 to = qint32(r.integer(LPO::DATUM));
                // A departure is at most one day after its arrival. A next-day departure counts as
                // a night shift, and as crossing a month when the months differ.
                QVERIFY(to - from <= 1);
                if (to == from + 1) {
                    ++acrossMidnight;
                    if (StdDateTime::month(from) != StdDateTime::month(to))
                        ++acrossMonth;
                    // Night shifts start late in the evening.
                    QVERIFY(open->integer(LPO::CAS) > StdDateTime::fromHms(20, 0));
                }
                open = nullptr;
            }
        }
    }
    QCOMPARE(int(withAttendance.size()), 30);
    QVERIFY(acrossMidnight > 10);
    QVERIFY(acrossMonth >= 1);
    // The demo leaves a few departures out on purpose, between 2 and 6.
    QVERIFY(missingDepartures >= 2 && missingDepartures <= 6);
    QVERIFY(reporter.entries().isEmpty());
}

void TstDemoGenerator::sameSeedAndDateGiveTheSameInstallation()
{
    ScratchDir a, b, c;
    ScriptedReporter reporter;
    QString error;
    QVERIFY2(DemoGenerator::createDemo(a.path(), demoOptions(7), &error), qPrintable(error));
    QVERIFY2(DemoGenerator::createDemo(b.path(), demoOptions(7), &error), qPrintable(error));
    // Seed 8 must give a different installation, which shows the seed really drives the data.
    QVERIFY2(DemoGenerator::createDemo(c.path(), demoOptions(8), &error), qPrintable(error));
    const QStringList first = dump(a.path());
    QVERIFY(first.size() > 5000);
    QCOMPARE(dump(b.path()), first);
    QVERIFY(dump(c.path()) != first);
}

void TstDemoGenerator::generatedLogHasExactRowsInTimeOrder()
{
    ScratchDir a, b;
    ScriptedReporter reporter;
    DemoGenerator::LogOptions o;
    o.people = 7;
    o.firstYear = 2024;
    o.years = 2;
    // 20003 is not a multiple of the batch size, so the last batch holds only 3 rows.
    o.rows = 20003;
    o.batch = 1000;
    o.seed = 3;
    QString error;
    {
        DataContext ctx(a.path());
        QVERIFY2(DemoGenerator::generateLog(ctx, o, &error), qPrintable(error));
    }
    {
        DataContext ctx(b.path());
        QVERIFY2(DemoGenerator::generateLog(ctx, o, &error), qPrintable(error));
    }
    DataContext ctx(a.path());
    const std::vector<Record> log = readAll(ctx, TableId::LOG_POKOJE, LPO::KeyId);
    QCOMPARE(int(log.size()), 20003);
    std::map<qint64, int> perPerson;
    std::set<int> codes;
    qint32 lastDate = 0;
    qint64 lastCas = 0;
    for (const Record &r : log) {
        ++perPerson[r.integer(LPO::DRZITEL)];
        codes.insert(int(r.integer(LPO::DATA)));
        const qint32 date = qint32(r.integer(LPO::DATUM));
        // The two years start at firstYear, and every date must fall inside them.
        QVERIFY(date >= StdDateTime::fromYmd(2024, 1, 1) && date <= StdDateTime::fromYmd(2025, 12, 31));
        QVERIFY(date > lastDate || (date == lastDate && r.integer(LPO::CAS) >= lastCas));
        lastDate = date;
        lastCas = r.integer(LPO::CAS);
        if (r.integer(LPO::DATA) == EventCodes::Dovolena) {
            // Entered by hand: no reader, no card.
            QCOMPARE(r.integer(LPO::CTECKA), 0);
            QVERIFY(r.text(LPO::KARTA).isEmpty());
        } else {
            // Reader rows use unit numbers 1 to 20.
            QVERIFY(r.integer(LPO::CTECKA) >= 1 && r.integer(LPO::CTECKA) <= 20);
        }
    }
    QCOMPARE(int(perPerson.size()), 7);
    for (const auto &[person, n] : perPerson)
        QVERIFY(n == 2857 || n == 2858);
    for (int code : {EventCodes::Prichod, EventCodes::Odchod, EventCodes::OteviramDvere, EventCodes::ZamitnutPristup,
                     EventCodes::Dovolena})
        QVERIFY2(codes.count(code), qPrintable(QString::number(code)));
    // Two runs with the same options in separate directories must write identical tables.
    QCOMPARE(dump(b.path()), dump(a.path()));
    QVERIFY(reporter.entries().isEmpty());
}

void TstDemoGenerator::personsRowsDoNotDependOnTheOthers()
{
    // The report benchmark compares a person's report in a large log with the same person's in
    // a small one: his rows must be the same whatever the number of people.
    auto personRows = [](int people, qint64 rowsEach) {
        ScratchDir dir;
        DemoGenerator::LogOptions o;
        o.people = people;
        o.firstYear = 2024;
        o.years = 1;
        o.rows = people * rowsEach;
        o.seed = 5;
        QString error;
        DataContext ctx(dir.path());
        if (!DemoGenerator::generateLog(ctx, o, &error))
            qWarning() << error;
        QStringList out;
        // Person 1's rows are read by person, date and time, and each is reduced to the fields
        // that describe the event.
        for (const Record &r : readAll(ctx, TableId::LOG_POKOJE, LPO::KeyOsoba_Dat_Cas)) {
            if (r.integer(LPO::DRZITEL) != 1)
                continue;
            QStringList values;
            for (int f : {LPO::KARTA, LPO::KATEGORIE_KARTY, LPO::CTECKA, LPO::DATA, LPO::DATUM, LPO::CAS, LPO::POZNAMKA})
                values << r.value(f).toString();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    };
    ScriptedReporter reporter;
    const QStringList alone = personRows(2, 1500);
    QCOMPARE(alone.size(), 1500);
    // With 9 people at 1500 rows each, person 1's rows must be the same as with 2 people.
    QCOMPARE(personRows(9, 1500), alone);
    // Changing rows per person to 1600 must change them, so the comparison is not empty.
    QVERIFY(personRows(2, 1600) != alone);
    QVERIFY(reporter.entries().isEmpty());
}

QTEST_GUILESS_MAIN(TstDemoGenerator)
#include "tst_demogenerator.moc"
