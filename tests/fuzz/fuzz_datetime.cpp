// Fuzzes the date and time entries of the forms and the standard date and time conversions
// behind them: the date entry (@D17, with the date picker's button beside it), the @D6 date of
// the report, the time entries @T7 and @T8 and the report's @T1; typed character by character,
// as the entry's validator sees it, and read back as the entry does when the form is saved.
//
// Input: one byte choosing the picture, three LONG values (little-endian qint32) for the
// conversions, one qint64 amount, then the typed text (UTF-8).
//
// Rules checked, besides running clean under the sanitizers:
//   - the validator lets through every beginning of a text that the entry takes, and what the
//     entry refuses comes with a text saying what it takes;
//   - a date the entry takes is a real standard date that shows as the same day;
//   - a time the entry takes is a standard time of the day, shown as typed to the minute;
//   - standard dates and times convert to calendar dates and times of day and back unchanged;
//   - an amount's h:mm text has minutes 00 to 59.

#include "fuzzreader.h"
#include "picture.h"
#include "stddatetime.h"

#include <QDate>
#include <QTime>
#include <QVariant>

#include <limits>

namespace {

using namespace StdDateTime;

constexpr qsizetype MostTypedCharacters = 48;

const char *const EntryPictures[] = {"@D17", "@D6", "@T7", "@T8", "@T1"};

const Picture &entryPicture(quint8 choice)
{
    static const Picture pictures[] = {
        Picture::parse(QLatin1String(EntryPictures[0])), Picture::parse(QLatin1String(EntryPictures[1])),
        Picture::parse(QLatin1String(EntryPictures[2])), Picture::parse(QLatin1String(EntryPictures[3])),
        Picture::parse(QLatin1String(EntryPictures[4])),
    };
    return pictures[choice % (sizeof(pictures) / sizeof(pictures[0]))];
}

QString describe(const Picture &picture, const QString &text)
{
    return QStringLiteral("picture \"%1\", text \"%2\"").arg(picture.text(), text);
}

void checkTyped(const Picture &picture, const QString &typed)
{
    for (qsizetype n = 0; n <= typed.size(); ++n) {
        const QString sofar = typed.left(n);
        QVariant value;
        QString problem;
        if (!picture.parseInput(sofar, &value, &problem)) {
            FUZZ_CHECK(!problem.isEmpty(), describe(picture, sofar));
            continue;
        }
        for (qsizetype k = 0; k <= n; ++k)
            FUZZ_CHECK(picture.withinSize(sofar.left(k)),
                       describe(picture, sofar) + QStringLiteral(", refused after ")
                           + QString::number(k) + QStringLiteral(" characters"));

        const qint64 v = value.toLongLong();
        const QString shown = picture.format(value);
        if (picture.kind() == Picture::Kind::Date) {
            if (sofar.trimmed().isEmpty()) {
                FUZZ_CHECK(v == NoDate, describe(picture, sofar));
                continue;
            }
            FUZZ_CHECK(v > 0 && v <= std::numeric_limits<qint32>::max(), describe(picture, sofar));
            const QDate date = toQDate(qint32(v));
            FUZZ_CHECK(date.isValid() && fromQDate(date) == v, describe(picture, sofar));
            QVariant again;
            FUZZ_CHECK(picture.parseInput(shown, &again) && again.toLongLong() == v,
                       describe(picture, sofar) + QStringLiteral(" shows as ") + shown);
        } else {
            if (sofar.trimmed().isEmpty()) {
                FUZZ_CHECK(v == NoTime, describe(picture, sofar));
                continue;
            }
            FUZZ_CHECK(v >= Midnight && v <= LastTime, describe(picture, sofar));
            const QTime time = toQTime(qint32(v));
            FUZZ_CHECK(time.isValid() && fromQTime(time) == v, describe(picture, sofar));
            // Shown to the minute (T8: the second), and that reads back to the same text.
            QVariant again;
            FUZZ_CHECK(picture.parseInput(shown, &again) && picture.format(again) == shown,
                       describe(picture, sofar) + QStringLiteral(" shows as ") + shown);
            const qint64 unit = picture.text() == QLatin1String("T8") ? 100 : HundredthsPerMinute;
            FUZZ_CHECK(again.toLongLong() == 1 + (v - 1) / unit * unit,
                       describe(picture, sofar) + QStringLiteral(" shows as ") + shown);
        }
    }
}

void checkDate(qint32 date)
{
    const QDate d = toQDate(date);
    FUZZ_CHECK(d.isValid() == (date > 0), QString::number(date));
    const int w = weekday(date);
    FUZZ_CHECK(w >= -1 && w <= 6, QString::number(date));
    if (!d.isValid())
        return;
    FUZZ_CHECK(fromQDate(d) == date, QString::number(date));
    int y = 0;
    int m = 0;
    int dd = 0;
    FUZZ_CHECK(toYmd(date, &y, &m, &dd), QString::number(date));
    FUZZ_CHECK(y == year(date) && m == month(date) && dd == day(date), QString::number(date));
    FUZZ_CHECK(fromYmd(y, m, dd) == date, QString::number(date));
    // December 1800 begins before the first standard date and the last month of the LONG range
    // ends after the last one: those have no first or no last day.
    const qint32 first = firstDayOfMonth(y, m);
    const qint32 last = lastDayOfMonth(y, m);
    FUZZ_CHECK(first <= date && (last == NoDate || date <= last), QString::number(date));
    if (first != NoDate && last != NoDate)
        FUZZ_CHECK(last - first + 1 == daysInMonth(y, m), QString::number(date));
    else
        FUZZ_CHECK((y == 1800 && m == 12) || last == NoDate, QString::number(date));
    FUZZ_CHECK(isWeekend(date) == (d.dayOfWeek() >= 6), QString::number(date));
    for (const char *const picture : {EntryPictures[0], EntryPictures[1]}) {
        const Picture p = Picture::parse(QLatin1String(picture));
        const QString shown = p.format(qlonglong(date));
        if (shown.startsWith(QLatin1Char('#')))
            continue; // beyond the year 9999
        QVariant back;
        FUZZ_CHECK(p.parseInput(shown, &back) && back.toLongLong() == date,
                   QString::number(date) + QStringLiteral(" shows as ") + shown);
    }
}

void checkTime(qint32 time)
{
    const QTime t = toQTime(time);
    FUZZ_CHECK(t.isValid() == (time >= Midnight && time <= LastTime), QString::number(time));
    if (t.isValid())
        FUZZ_CHECK(fromQTime(t) == time, QString::number(time));
    const qint32 ofDay = timeOfDay(time);
    FUZZ_CHECK(ofDay == NoTime || (ofDay > Midnight && ofDay <= LastTime && ofDay == time),
               QString::number(time));
}

void checkParts(qint32 a, qint32 b, qint32 c)
{
    // Whatever the parts, a date or time made of them is none or a real one.
    const qint32 date = fromYmd(a, b, c);
    FUZZ_CHECK(date == NoDate || (year(date) == a && month(date) == b && day(date) == c),
               QStringLiteral("%1-%2-%3").arg(a).arg(b).arg(c));
    const qint32 time = fromHms(a, b, c, int(quint32(c) % 128));
    FUZZ_CHECK(time == NoTime || (time >= Midnight && time <= LastTime),
               QStringLiteral("%1:%2:%3").arg(a).arg(b).arg(c));
    FUZZ_CHECK(daysInMonth(a, b) >= 0 && daysInMonth(a, b) <= 31, QString::number(b));
}

void checkAmount(qint64 amount)
{
    for (const QString &text : {amountText(amount), signedAmountText(amount)}) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        FUZZ_CHECK(colon > 0 && text.size() - colon == 3, text);
        FUZZ_CHECK(text.mid(colon + 1).toInt() < 60, text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024)
        return -1;
    FuzzReader in(data, size);
    const Picture &picture = entryPicture(in.u8());
    const qint32 a = in.i32();
    const qint32 b = in.i32();
    const qint32 c = in.i32();
    const qint64 amount = in.i64();
    const QString typed = QString::fromUtf8(in.rest()).left(MostTypedCharacters);

    checkTyped(picture, typed);
    for (const qint32 v : {a, b, c}) {
        checkDate(v);
        checkTime(v);
    }
    checkParts(a, b, c);
    checkAmount(amount);
    return 0;
}
