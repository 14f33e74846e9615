// Fuzzes the monthly attendance computation with any log records: any codes, persons, dates
// and times, any calendar and shift boundaries, a source that may fail, and a report driven
// at once or record by record.
//
// Input, read from the front (what is missing reads as 0):
//   u8  run flags: 1 year as a raw LONG, 2 record by record, 4 the log fails, 8 the calendar
//       fails, 16 the source ignores the person and the dates it is asked for
//   i8  month (1..12 are the real ones)
//   i16 year (i32 with flag 1)
//   i8  person
//   3 x time: the shift boundaries RANNI_DO, ODPOLEDNI_DO, NOCNI_DO
//   u8  number of calendar records (at most 31), each: i8 month, i8 year from the report
//       year, i32 working days, u8 KAL:KOD
//   then log records until the input ends (at most 600), each:
//       u8 code: below 0x80 one of 41 43 15 13 10 11 12 51 53 66 (by the value mod 10),
//          otherwise the value less 0x80
//       u8 flags: 1 the date as a raw LONG, 2 the person as a raw LONG
//       person: i8, or i32 with flag 2
//       date: i16 days from 1 January of the report year, or i32 with flag 1
//       time
//   A time is a u8 form and its value: form mod 4 = 0 whole minutes of the day (u16 mod
//   1440), 1 a raw LONG, 2 one of the values at the edges (u8), 3 hundredths of the day (u32).
//
// Rules checked, besides running clean under the sanitizers (any overflow aborts):
//   - a month outside 1 to 12 or a failing source fails the preparation, and nothing else does;
//   - one detail line per record, numbered from 1, descriptions and remarks within their
//     lengths;
//   - the worked time is the sum of the six shift totals, never negative, and no pair counts
//     more than a day; vacation, sickness and time paid out are never negative;
//   - every total text is set.

#include "fuzzreader.h"
#include "monthlycomputation.h"
#include "stddatetime.h"

#include <algorithm>
#include <limits>

namespace {

using namespace StdDateTime;

constexpr int MostRecords = 600;
constexpr int MostCalendarRecords = 31;

const int Codes[] = {41, 43, 15, 13, 10, 11, 12, 51, 53, 66};
const qint32 EdgeTimes[] = {
    0, 1, 2, 6000, 6001, 360001, 2880000, 2880001, 4320001, 7200001, 8639999, 8640000,
    8640001, 8640002, -1, -2880001, std::numeric_limits<qint32>::min(),
    std::numeric_limits<qint32>::max(),
};

qint32 readTime(FuzzReader &in)
{
    const quint8 form = in.u8();
    switch (form % 4) {
    case 0:
        return 1 + qint32(in.u16() % 1440) * qint32(HundredthsPerMinute);
    case 1:
        return in.i32();
    case 2:
        return EdgeTimes[in.u8() % (sizeof(EdgeTimes) / sizeof(EdgeTimes[0]))];
    default:
        return 1 + qint32(in.u32() % quint32(HundredthsPerDay));
    }
}

struct FuzzSource : AttendanceSource
{
    std::vector<LogEntry> log;
    std::vector<CalendarMonth> calendar;
    bool logFails = false;
    bool calendarFails = false;
    bool careless = false;
    int logReads = 0;
    int calendarReads = 0;

    bool personEntries(qint32 person, qint32 fromDate, qint32 toDate, std::vector<LogEntry> *out,
                       QString *error) override
    {
        ++logReads;
        if (logFails) {
            *error = QStringLiteral("log unreadable");
            return false;
        }
        out->clear();
        for (const LogEntry &e : log) {
            if (careless || (e.drzitel == person && e.datum >= fromDate && e.datum <= toDate))
                out->push_back(e);
        }
        if (!careless) {
            std::stable_sort(out->begin(), out->end(), [](const LogEntry &a, const LogEntry &b) {
                if (a.datum != b.datum)
                    return a.datum < b.datum;
                if (a.cas != b.cas)
                    return a.cas < b.cas;
                return a.id < b.id;
            });
        }
        return true;
    }

    bool calendarMonths(int month, int year, std::vector<CalendarMonth> *out,
                        QString *error) override
    {
        ++calendarReads;
        if (calendarFails) {
            *error = QStringLiteral("calendar unreadable");
            return false;
        }
        out->clear();
        for (const CalendarMonth &m : calendar) {
            if (careless || (m.mesic == month && m.rok == year))
                out->push_back(m);
        }
        return true;
    }
};

QString runText(int month, int year, qint32 person)
{
    return QStringLiteral("month %1, year %2, person %3").arg(month).arg(year).arg(person);
}

void checkResult(const MonthlyComputation &computation, const QString &run)
{
    const MonthlyResult &r = computation.result();
    FUZZ_CHECK(int(r.lines.size()) == computation.recordCount()
                   && computation.processedCount() == computation.recordCount(),
               run);
    for (size_t i = 0; i < r.lines.size(); ++i) {
        const DetailLine &line = r.lines[i];
        FUZZ_CHECK(line.POL == qint32(i) + 1, run);
        FUZZ_CHECK(line.DATA1.size() <= 48 && line.DATA2.size() <= 25, line.DATA1 + line.DATA2);
    }
    const qint64 records = qint64(r.lines.size());
    const qint64 shifts = r.RANNI + r.ODPOLEDNI + r.NOCNI + r.RANNI_VIKEND + r.ODPOLEDNI_VIKEND
        + r.NOCNI_VIKEND;
    FUZZ_CHECK(r.ITEMTOTAL == shifts, run + QStringLiteral(": worked ") + QString::number(r.ITEMTOTAL)
                                         + QStringLiteral(", shifts ") + QString::number(shifts));
    FUZZ_CHECK(r.ITEMTOTAL >= 0 && r.ITEMTOTAL <= records * HundredthsPerDay, run);
    for (const qint64 amount : {r.DOVOLENA, r.NEMOC, r.PROPLACENO})
        FUZZ_CHECK(amount >= 0 && amount <= records * HundredthsPerDay, run);
    FUZZ_CHECK(r.VYCHOZI >= -records * HundredthsPerDay && r.VYCHOZI <= records * HundredthsPerDay,
               run);
    for (const QString *text :
         {&r.VYSLEDEK_SKUT, &r.VYSLEDEK_DOV, &r.VYSLEDEK_NEM, &r.VYSLEDEK_PROP, &r.VYSLEDEK_CELKEM,
          &r.KONECNY_VYSLEDEK, &r.VYSLEDEK_PRESC, &r.VYSLEDEK_PRESC_ROK, &r.VYSLEDEK_RANNI,
          &r.VYSLEDEK_ODPO, &r.VYSLEDEK_NOCNI, &r.VYSLEDEK_RANNI_V, &r.VYSLEDEK_ODPO_V,
          &r.VYSLEDEK_NOCNI_V})
        FUZZ_CHECK(!text->isEmpty(), run);
    FUZZ_CHECK(r.PRACOVNICH_DNU > 0, run);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16 * 1024)
        return -1;
    FuzzReader in(data, size);
    const quint8 flags = in.u8();
    const int month = qint8(in.u8());
    const int year = (flags & 1) ? in.i32() : in.i16();
    const qint32 person = qint8(in.u8());
    ShiftBoundaries boundaries;
    boundaries.ranniDo = readTime(in);
    boundaries.odpoledniDo = readTime(in);
    boundaries.nocniDo = readTime(in);

    FuzzSource source;
    source.logFails = flags & 4;
    source.calendarFails = flags & 8;
    source.careless = flags & 16;
    const int calendarCount = in.u8() % (MostCalendarRecords + 1);
    for (int i = 0; i < calendarCount; ++i) {
        CalendarMonth m;
        m.mesic = qint8(in.u8());
        const qint64 rok = qint64(year) + qint8(in.u8());
        m.rok = int(std::clamp<qint64>(rok, std::numeric_limits<int>::min(),
                                       std::numeric_limits<int>::max()));
        m.pracovnichDnu = in.i32();
        m.kod = in.u8();
        m.nazev = QStringLiteral("Měsíc %1").arg(i);
        source.calendar.push_back(m);
    }

    const qint64 january = firstDayOfMonth(year, 1);
    while (!in.atEnd() && int(source.log.size()) < MostRecords) {
        LogEntry e;
        e.id = qint32(source.log.size()) + 1;
        const quint8 code = in.u8();
        e.data = code < 0x80 ? Codes[code % 10] : code - 0x80;
        const quint8 recordFlags = in.u8();
        e.drzitel = (recordFlags & 2) ? in.i32() : qint8(in.u8());
        if (recordFlags & 1) {
            e.datum = in.i32();
        } else {
            const qint64 date = january + in.i16();
            e.datum = qint32(std::clamp<qint64>(date, std::numeric_limits<qint32>::min(),
                                                std::numeric_limits<qint32>::max()));
        }
        e.cas = readTime(in);
        source.log.push_back(e);
    }

    const QString run = runText(month, year, person);
    MonthlyComputation computation(&source, person, month, year, boundaries);
    QString error;
    bool ok = false;
    if (flags & 2) {
        ok = computation.prepare(&error);
        // The report's timer may run the steps in any slices; a second prepare() changes nothing.
        QString again;
        FUZZ_CHECK(computation.prepare(&again) == ok && again == (ok ? QString() : error), run);
        while (computation.step()) {
        }
        computation.finish();
    } else {
        ok = computation.compute(&error);
    }

    const bool monthValid = month >= 1 && month <= 12;
    const bool sourceFails = source.logFails || (source.calendarFails && monthValid);
    FUZZ_CHECK(ok == (monthValid && !sourceFails), run + QStringLiteral(": ") + error);
    FUZZ_CHECK(ok || !error.isEmpty(), run);
    FUZZ_CHECK(!computation.step(), run);
    if (ok) {
        FUZZ_CHECK(computation.isFinished() && computation.atEnd(), run);
        checkResult(computation, run);
        FUZZ_CHECK(source.logReads == 1 && source.calendarReads <= 12, run);
    }
    return 0;
}
