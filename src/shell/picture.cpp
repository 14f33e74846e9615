/*
 * Turns picture strings into a Picture and uses it in both directions: format turns a stored value
 * into text, and parseInput reads typed text back into a value. Both dispatch on the kind that
 * parse set to a per-kind pair of formatX and readX methods. Numbers are whole counts of their
 * last decimal, dates are StdDateTime day numbers, and times are hundredths of a second plus one.
 * Number limits are found at parse time by formatting all-nines values, so formatNumber must
 * already work on the partly built picture. The Czech error texts are built from rangeText and
 * sizeText.
 */
#include "picture.h"

#include "stddatetime.h"

#include <limits>

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <utility>

namespace {

QDate dateOfDayNumber(qint64 days)
{
    // A day number outside 1 to the qint32 maximum gives an invalid QDate instead of being
    // narrowed and wrapped, and callers show an invalid date as hashes.
    return days > 0 && days <= std::numeric_limits<qint32>::max() ? StdDateTime::toQDate(qint32(days)) : QDate();
}

qint64 dayNumberOf(const QDate &date)
{
    return StdDateTime::fromQDate(date);
}

constexpr qint64 LastTime = 8640000;     // 23:59:59.99
constexpr qint64 HundredthsPerHour = 360000;
constexpr qint64 HundredthsPerMinute = 6000;
constexpr int MostPatternDigits = 18;    // so that a pattern's value always fits a qint64
// The largest size a number picture accepts. The digits stay within 18 because the parse-time
// search stops there and readNumber refuses more.
constexpr int MostNumberSize = 32;

const QChar Blank = QLatin1Char(' ');
// Accepted on input as a group separator next to the plain blank; output always groups with Blank.
const QChar NoBreakBlank = QChar(0x00A0);

bool isDigit(QChar c)
{
    // ASCII digits only, because the arithmetic below turns a digit into its value with unicode()
    // - '0'.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(const QString &text)
{
    // An empty text passes, so callers check length or emptiness themselves.
    for (const QChar c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

// A null value (a blank field, a NULL column) counts as 0; a value that is no number fails.
bool integerOf(const QVariant &value, qint64 *out)
{
    if (!value.isValid() || value.isNull()) {
        *out = 0;
        return true;
    }
    bool ok = false;
    const qint64 v = value.toLongLong(&ok);
    if (ok)
        *out = v;
    return ok;
}

QString twoDigits(qint64 value)
{
    // Pads to at least two digits, so 5 gives "05"; a larger value keeps all of its digits.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

bool isGroupBlank(QChar c)
{
    return c == Blank || c == NoBreakBlank;
}

// Czech counts: "1 číslice", "3 číslice", "5 číslic".
QString counted(qint64 n, const char *one, const char *few, const char *many)
{
    // Zero and anything from 5 up take the many form: "0 znaků", "5 znaků".
    const char *word = n == 1 ? one : (n >= 2 && n <= 4) ? few : many;
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(word);
}

int digitCount(quint64 magnitude)
{
    // Zero counts as one digit; 999 gives 3 and 1000 gives 4.
    int digits = 1;
    for (; magnitude >= 10; magnitude /= 10)
        ++digits;
    return digits;
}

// The digits of a magnitude with `decimals` of them after a decimal comma, the whole part
// grouped by thousands the Czech way when asked: a number of up to four digits stays whole.
QString numberText(quint64 magnitude, int decimals, bool grouped)
{
    QString digits = QString::number(magnitude);
    // Pads so that one digit stands before the comma: magnitude 5 with 2 decimals becomes "005",
    // shown as "0,05".
    if (digits.size() <= decimals)
        digits.prepend(QString(decimals + 1 - digits.size(), QLatin1Char('0')));
    QString text = digits.left(digits.size() - decimals);
    if (grouped && text.size() > 4) {
        // Inserts a blank every three digits from the right: "1234567" takes one at 4 and then at
        // 1, giving "1 234 567".
        for (qsizetype at = text.size() - 3; at > 0; at -= 3)
            text.insert(at, Blank);
    }
    if (decimals > 0)
        text += QLatin1Char(',') + digits.right(decimals);
    return text;
}

quint64 magnitudeOf(qint64 value)
{
    // Negates in unsigned arithmetic, so the qint64 minimum gives 2^63 instead of overflowing.
    return value < 0 ? quint64(0) - quint64(value) : quint64(value);
}

// A two-digit year: the year of the hundred from 79 years back to 20 ahead that ends in it.
int fullYear(int twoDigits)
{
    const int first = QDate::currentDate().year() - 79;
    // The double modulo keeps the offset in 0..99 even when the difference is negative. With first
    // = 1947, 26 gives 1947 + 79 = 2026 and 50 gives 1947 + 3 = 1950.
    return first + ((twoDigits - first) % 100 + 100) % 100;
}

} // namespace

Picture Picture::parse(const QString &text)
{
    Picture picture;
    QString body = text.trimmed();
    if (body.startsWith(QLatin1Char('@')))
        body.remove(0, 1);
    picture.m_text = body;
    if (body.isEmpty())
        return picture;

    // Lowercasing makes the picture letter case-free. For patterns, the delimiters are compared on
    // body itself, so they must match each other exactly.
    const QChar letter = body.at(0).toLower();
    const QString rest = body.mid(1);

    if (letter == QLatin1Char('s')) {
        bool ok = false;
        const int size = rest.toInt(&ok);
        // allDigits refuses forms that toInt accepts, such as "+5".
        if (ok && allDigits(rest) && size >= 1 && size <= 65535) {
            picture.m_kind = Kind::Text;
            picture.m_width = size;
        }
    } else if (letter == QLatin1Char('n')) {
        // The captures are the sign, the fill, the size, the decimals and the blank-zero flag:
        // "-_14" is signed, ungrouped and 14 wide.
        static const QRegularExpression grammar(
            QStringLiteral("^(-)?([0_])?([0-9]+)(?:\\.([0-9]+))?([bB])?$"));
        const QRegularExpressionMatch match = grammar.match(rest);
        if (!match.hasMatch())
            return picture;
        // A digit run too long for int gives 0, which the size check below refuses.
        const int size = match.captured(3).toInt();
        const int decimals = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt();
        // Room at least for "0," and the decimals, and never more digits than a qint64 holds.
        if (size < 1 || size > MostNumberSize || decimals > 17
            || (decimals > 0 && size < decimals + 2))
            return picture;
        // These fields must be set before largest() runs, because it formats through this very
        // picture.
        picture.m_kind = Kind::Number;
        picture.m_width = size;
        picture.m_signed = !match.captured(1).isEmpty();
        const QString fill = match.captured(2);
        picture.m_fill = fill.isEmpty() ? Fill::Grouped
                         : fill == QLatin1String("0") ? Fill::Zeros
                                                      : Fill::NoGrouping;
        picture.m_decimals = decimals;
        picture.m_blankZero = !match.captured(5).isEmpty();
        // What an entry takes: the numbers of all nines that the picture can still show.
        auto largest = [&picture](bool negative) {
            qint64 best = 0;
            qint64 nines = 0;
            QString shown;
            // Tries 9, 99, and so on up to 18 nines, and keeps the last one that fits. For n5,
            // "9999" fits but "99 999" takes six characters, so the maximum is 9999; for n5.2 the
            // maximum is also 9999, meaning 99,99.
            for (int k = 1; k <= 18; ++k) {
                nines = nines * 10 + 9;
                if (!picture.formatNumber(negative ? -nines : nines, &shown))
                    break;
                best = nines;
            }
            return best;
        };
        picture.m_maximum = largest(false);
        // The negative side is searched on its own because the minus takes a position: n-5 gives
        // 9999 and -9999, since "-9999" is five characters long.
        picture.m_minimum = picture.m_signed ? -largest(true) : 0;
    } else if (letter == QLatin1Char('d')) {
        if (rest == QLatin1String("17") || rest == QLatin1String("6")) {
            picture.m_kind = Kind::Date;
            picture.m_code = rest.toInt();
            // Ten characters fit "dd/MM/yyyy" and the longest D17 text.
            picture.m_width = 10;
        }
    } else if (letter == QLatin1Char('t')) {
        if (rest == QLatin1String("7") || rest == QLatin1String("1") || rest == QLatin1String("8")) {
            picture.m_kind = Kind::Time;
            picture.m_code = rest.toInt();
            // T8 needs up to eight characters ("23:59:59"); T7 and T1 need up to five.
            picture.m_width = picture.m_code == 8 ? 8 : 5;
        }
    } else if (letter == QLatin1Char('p')) {
        // body still holds the picture letter, so the last character must equal it: "P##P" leaves
        // the pattern "##". At least three characters leave one character between the delimiters.
        if (body.size() >= 3 && body.back() == body.front()) {
            const QString pattern = body.mid(1, body.size() - 2);
            const qsizetype positions = pattern.count(QLatin1Char('#')) + pattern.count(QLatin1Char('<'));
            if (positions >= 1 && positions <= MostPatternDigits) {
                picture.m_kind = Kind::Pattern;
                picture.m_pattern = pattern;
                picture.m_width = int(pattern.size());
            }
        }
    }
    return picture;
}

QString Picture::format(const QVariant &value) const
{
    if (m_kind == Kind::Invalid)
        return {};
    if (m_kind == Kind::Text) {
        // Cuts before trimming, so blanks that end up last after the cut are removed too.
        QString text = value.toString().left(m_width);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        return text;
    }

    qint64 number = 0;
    // A null value counts as 0, so a blank field shows as 0, or blank with 'b', or no date.
    const bool isNumber = integerOf(value, &number);
    QString out;
    switch (m_kind) {
    case Kind::Number:
        return isNumber && formatNumber(number, &out) ? out : hashes();
    case Kind::Date:
        return isNumber ? formatDate(number) : hashes();
    case Kind::Time:
        // A value that is no number becomes 0 here, shown as blank or as T1's "00:00" and never as
        // hashes.
        return formatTime(isNumber ? number : 0);
    case Kind::Pattern:
        return isNumber && formatPattern(number, &out) ? out : hashes();
    default:
        return {};
    }
}

int Picture::mostDigits() const
{
    if (m_kind != Kind::Number)
        return 0;
    // Counted on the stored integer, so decimals are included: n5.2 has a maximum of 9999 and
    // therefore 4 digits.
    return digitCount(qMax(magnitudeOf(m_minimum), magnitudeOf(m_maximum)));
}

Picture Picture::limitedTo(qint64 minimum, qint64 maximum) const
{
    Picture picture = *this;
    if (m_kind == Kind::Number) {
        // Only narrows: the result never goes beyond what the picture can show.
        picture.m_minimum = qMax(m_minimum, minimum);
        picture.m_maximum = qMin(m_maximum, maximum);
    }
    return picture;
}

Picture Picture::limitedToLength(int length) const
{
    Picture picture = *this;
    // A length below 1 leaves the width as it is.
    if (m_kind == Kind::Text && length >= 1)
        picture.m_width = qMin(m_width, length);
    return picture;
}

QString Picture::rangeText() const
{
    if (m_kind != Kind::Number)
        return {};
    // True only for 9, 99, 999 and so on.
    const bool allNines = m_maximum > 0 && QString::number(m_maximum).count(QLatin1Char('9')) == digitCount(quint64(m_maximum));
    // n-5 (from -9999 to 9999) gives "nejvýše 4 číslice". Unsigned pictures always list a range
    // such as "0 až 999", since their minimum 0 equals the negated maximum only when the maximum
    // is 0.
    if (m_decimals == 0 && m_minimum == -m_maximum && allNines)
        return sizeText();
    // Range texts are always grouped the Czech way, whatever the picture's fill.
    const QString low = (m_minimum < 0 ? QStringLiteral("-") : QString()) + numberText(magnitudeOf(m_minimum), m_decimals, true);
    return low + QStringLiteral(" až ") + numberText(magnitudeOf(m_maximum), m_decimals, true);
}

QString Picture::sizeText() const
{
    switch (m_kind) {
    case Kind::Text:
        return QStringLiteral("nejvýše ") + counted(m_width, "znak", "znaky", "znaků");
    case Kind::Number:
        return QStringLiteral("nejvýše ") + counted(mostDigits(), "číslice", "číslice", "číslic");
    default:
        return {};
    }
}

bool Picture::withinSize(const QString &text) const
{
    switch (m_kind) {
    case Kind::Text:
        return text.size() <= m_width;
    case Kind::Number: {
        // Leading zeros do not count, as they do not count in the value.
        qsizetype digits = 0;
        bool leading = true;
        for (const QChar c : text) {
            // Once the decimal mark is passed, zeros count as decimal places: "0,05" counts 2
            // digits and "007" counts 1.
            if (c == QLatin1Char(',') || c == QLatin1Char('.'))
                leading = false;
            if (!isDigit(c) || (leading && c == QLatin1Char('0')))
                continue;
            leading = false;
            ++digits;
        }
        return digits <= mostDigits();
    }
    case Kind::Invalid:
        return false;
    default:
        // Dates, times and patterns always pass while typing; the matching readX judges them when
        // the value is taken.
        return true;
    }
}

bool Picture::parseInput(const QString &text, QVariant *value, QString *problem) const
{
    if (!value)
        return false;
    QString why;
    qint64 number = 0;
    bool ok = false;
    switch (m_kind) {
    case Kind::Text:
        // Text is measured as typed, without trimming.
        ok = text.size() <= m_width;
        if (ok) {
            *value = text;
            return true;
        }
        why = sizeText();
        break;
    case Kind::Number:
        ok = readNumber(text, &number, &why);
        break;
    case Kind::Date:
        ok = readDate(text, &number, &why);
        break;
    case Kind::Time:
        ok = readTime(text, &number, &why);
        break;
    case Kind::Pattern:
        ok = readPattern(text, &number, &why);
        break;
    case Kind::Invalid:
        break;
    }
    // *value is written only on success, and the problem text only on failure.
    if (ok)
        *value = QVariant::fromValue<qint64>(number);
    else if (problem)
        *problem = why;
    return ok;
}

// ---- numbers ----

bool Picture::formatNumber(qint64 value, QString *out) const
{
    // Blank zero is checked before anything else, so a 'b' picture shows 0 as blank even if
    // nothing else would fit.
    if (value == 0 && m_blankZero) {
        out->clear();
        return true;
    }
    // Returning false makes format show hashes; during parse it ends the search for limits.
    if (value < 0 && !m_signed)
        return false;
    const bool negative = value < 0;
    QString text = numberText(magnitudeOf(value), m_decimals, m_fill == Fill::Grouped);
    const int signWidth = negative ? 1 : 0;
    // The zeros leave room for the sign: n05 shows -42 as "-0042".
    if (m_fill == Fill::Zeros && signWidth + text.size() < m_width)
        text.prepend(QString(m_width - signWidth - text.size(), QLatin1Char('0')));
    if (negative)
        text.prepend(QLatin1Char('-'));
    if (text.size() > m_width)
        return false;
    *out = text;
    return true;
}

bool Picture::readNumber(const QString &input, qint64 *value, QString *problem) const
{
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        *value = 0;
        return true;
    }
    const QString range = rangeText();
    // Only the digit-count form of rangeText starts with "nejvýše", which selects the wording of
    // the message.
    const bool digitsOnly = range.startsWith(QStringLiteral("nejvýše"));
    const QString outOfRange = digitsOnly ? QStringLiteral("číslo smí mít ") + range
                                          : QStringLiteral("povolené hodnoty jsou ") + range;
    const QString notANumber =
        (m_decimals == 0 ? QStringLiteral("zadejte celé číslo")
                         : QStringLiteral("zadejte číslo s nejvýše ")
                               + (m_decimals == 1 ? QStringLiteral("1 desetinným místem")
                                                  : QStringLiteral("%1 desetinnými místy").arg(m_decimals)))
        + QStringLiteral(" (") + range + QLatin1Char(')');

    QString whole;
    QString fraction;
    QList<int> groups;   // the digit counts of the whole part's groups, when it is grouped
    int group = 0;
    bool decimalMark = false;
    qsizetype i = 0;
    // A minus is always read here; an unsigned picture then refuses the value through its minimum
    // of 0.
    const bool negative = text.at(0) == QLatin1Char('-');
    if (negative)
        i = 1;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isDigit(c)) {
            if (decimalMark) {
                fraction.append(c);
            } else {
                whole.append(c);
                ++group;
            }
        } else if (isGroupBlank(c) && isGrouped() && !decimalMark && group > 0) {
            // Reached only in grouped pictures, before the decimal mark, and after at least one
            // digit, so a leading blank or two blanks in a row are refused.
            groups.append(group);
            group = 0;
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && m_decimals > 0 && !decimalMark
                   && (groups.isEmpty() || group > 0)) {
            // One mark only, and never right after a group blank: "12 ,5" is refused, while ",5"
            // reads as 0,5.
            decimalMark = true;
        } else {
            *problem = notANumber;
            return false;
        }
    }
    if (!groups.isEmpty()) {
        // "12 345", never "1 2": the groups after the first have three digits each.
        groups.append(group);
        // The first group takes 1 to 3 digits and every later group exactly 3: "1 234 567" passes,
        // "1 2" and "1234 567" fail.
        bool thousands = groups.first() >= 1 && groups.first() <= 3;
        for (qsizetype g = 1; g < groups.size(); ++g)
            thousands = thousands && groups.at(g) == 3;
        if (!thousands) {
            *problem = notANumber;
            return false;
        }
    }
    // Refuses a text with no digits at all, such as "-" or ",", and refuses more decimals than the
    // picture has.
    if ((whole.isEmpty() && fraction.isEmpty()) || fraction.size() > m_decimals) {
        *problem = notANumber;
        return false;
    }
    // Leading zeros do not count.
    while (whole.size() > 1 && whole.at(0) == QLatin1Char('0'))
        whole.remove(0, 1);
    // At most 18 digits, counting the padded decimals, keep v within qint64 during the loops
    // below.
    if (whole.size() + m_decimals > 18) {
        *problem = outOfRange;
        return false;
    }
    qint64 v = 0;
    for (const QChar c : std::as_const(whole))
        v = v * 10 + (c.unicode() - '0');
    // Missing decimals are padded with zeros: "12,5" in a .2 picture gives 1250.
    for (int k = 0; k < m_decimals; ++k)
        v = v * 10 + (k < fraction.size() ? fraction.at(k).unicode() - '0' : 0);
    if (negative)
        v = -v;
    if (v < m_minimum || v > m_maximum) {
        *problem = outOfRange;
        return false;
    }
    *value = v;
    return true;
}

// ---- dates ----

QString Picture::formatDate(qint64 value) const
{
    if (value == 0)
        return {};
    // A value outside this range gives an invalid date without calling the conversion.
    const QDate date = value > 0 && value < 4000000 ? dateOfDayNumber(value) : QDate();
    if (!date.isValid() || date.year() > 9999)
        return hashes();
    // D6 pads the day and the month to two digits; D17 does not.
    if (m_code == 6)
        return QStringLiteral("%1/%2/%3").arg(twoDigits(date.day()), twoDigits(date.month()))
            .arg(date.year());
    return QStringLiteral("%1.%2.%3").arg(date.day()).arg(date.month()).arg(date.year());
}

bool Picture::readDate(const QString &input, qint64 *value, QString *problem) const
{
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        *value = 0;
        return true;
    }
    const bool slashes = m_code == 6;
    const QChar separator = slashes ? QLatin1Char('/') : QLatin1Char('.');
    const QStringList parts = text.split(separator);
    bool wellFormed = parts.size() == 3;
    for (qsizetype i = 0; wellFormed && i < parts.size(); ++i) {
        // Blanks after a separator ("1. 1. 2000") are how many of our users write a date.
        const QString part = parts.at(i).trimmed();
        // The day and the month take 1 or 2 digits, the year 2 or 4; a year of three digits is
        // refused.
        const bool lengthOk = i < 2 ? part.size() == 1 || part.size() == 2 : part.size() == 2 || part.size() == 4;
        wellFormed = lengthOk && allDigits(part);
    }
    if (!wellFormed) {
        *problem = slashes ? QStringLiteral("zadejte datum ve tvaru den/měsíc/rok, například 01/02/2026 nebo 1/2/26")
                           : QStringLiteral("zadejte datum ve tvaru den.měsíc.rok, například 1.2.2026 nebo 1.2.26");
        return false;
    }
    const int day = parts.at(0).trimmed().toInt();
    const int month = parts.at(1).trimmed().toInt();
    const QString yearText = parts.at(2).trimmed();
    const int year = yearText.size() == 2 ? fullYear(yearText.toInt()) : yearText.toInt();
    // Formats day 1 with this picture, so the message shows the earliest date in the entry's own
    // form.
    const QString earliest = QStringLiteral("nejstarší datum je ") + formatDate(1);
    if (month < 1 || month > 12) {
        *problem = QStringLiteral("měsíc musí být od 1 do 12");
        return false;
    }
    // Checked before building a QDate; the later check on dayNumberOf catches the days of 1800
    // that lie before day 1.
    if (year < 1800) {
        *problem = earliest;
        return false;
    }
    // The first of the month gives the month's length with leap years included, so a day 29 in a
    // February of a common year gets the "má jen 28 dní" message.
    const int days = QDate(year, month, 1).daysInMonth();
    // A day of 1 to 31 that the month lacks gets the month's length; 0 or a day above 31 gets the
    // plain range.
    if (day < 1 || day > days) {
        *problem = day >= 1 && day <= 31
            ? QStringLiteral("měsíc %1/%2 má jen %3 dní").arg(month).arg(year).arg(days)
            : QStringLiteral("den musí být od 1 do %1").arg(days);
        return false;
    }
    const QDate date(year, month, day);
    if (!date.isValid() || dayNumberOf(date) < 1) {
        *problem = earliest;
        return false;
    }
    *value = dayNumberOf(date);
    return true;
}

// ---- times ----

QString Picture::formatTime(qint64 value) const
{
    if (value < 1 || value > LastTime)
        return m_code == 1 ? QStringLiteral("00:00") : QString();
    // Removes the offset of one: 2,880,001 gives 2,880,000 hundredths, which is 8 hours and 0
    // minutes.
    const qint64 hundredths = value - 1;
    const qint64 hours = hundredths / HundredthsPerHour;
    const qint64 minutes = hundredths / HundredthsPerMinute % 60;
    const qint64 seconds = hundredths / 100 % 60;
    switch (m_code) {
    case 1:
        return twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes);
    case 8:
        return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':')
            + twoDigits(seconds);
    default:
        return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes);
    }
}

bool Picture::readTime(const QString &input, qint64 *value, QString *problem) const
{
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        *value = 0;
        return true;
    }
    const QString wanted = m_code == 8
        ? QStringLiteral("zadejte čas ve tvaru hodiny:minuty:sekundy, například 7:05:30, 7:05, 7.05 nebo 705")
        : QStringLiteral("zadejte čas ve tvaru hodiny:minuty, například 7:05, 7.05 nebo 705");
    QStringList parts;
    if (allDigits(text)) {
        // "7", "705", "1230", "123045": hours, then two digits for the minutes and the seconds.
        if (text.size() > 6) {
            *problem = wanted;
            return false;
        }
        // The hours take whatever digits the pairs leave: 3 digits split as 1+2 ("7","05"), 4 as
        // 2+2, 5 as 1+2+2, 6 as 2+2+2.
        const qsizetype hours = text.size() - (text.size() - 1) / 2 * 2;
        parts.append(text.left(hours));
        for (qsizetype at = hours; at < text.size(); at += 2)
            parts.append(text.mid(at, 2));
    } else {
        static const QRegularExpression separators(QStringLiteral("[:.]"));
        parts = text.split(separators);
        // At most three parts, and the hours take one or two digits. An empty part, as in "7:",
        // passes allDigits but fails the length check below.
        bool wellFormed = parts.size() <= 3 && !parts.first().isEmpty() && parts.first().size() <= 2;
        for (const QString &part : std::as_const(parts))
            wellFormed = wellFormed && allDigits(part);
        for (qsizetype i = 1; wellFormed && i < parts.size(); ++i) {
            // A one-digit minute or second gets its own hint instead of the general form.
            if (parts.at(i).size() == 1) {
                *problem = QStringLiteral("minuty a sekundy se píší dvěma číslicemi, například 7:05");
                return false;
            }
            wellFormed = parts.at(i).size() == 2;
        }
        if (!wellFormed) {
            *problem = wanted;
            return false;
        }
    }
    // Parts that were not given stay 0: "7" means 7:00:00.
    int numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i)
        numbers[i] = parts.at(i).toInt();
    if (numbers[0] > 23) {
        *problem = QStringLiteral("hodiny musí být od 0 do 23");
        return false;
    }
    // Reports the minutes first when both the minutes and the seconds are out of range.
    if (numbers[1] > 59 || numbers[2] > 59) {
        *problem = numbers[1] > 59 ? QStringLiteral("minuty musí být od 00 do 59")
                                   : QStringLiteral("sekundy musí být od 00 do 59");
        return false;
    }
    *value = numbers[0] * HundredthsPerHour + numbers[1] * HundredthsPerMinute + numbers[2] * 100 + 1;
    // "7:05" gives 7 × 360000 + 5 × 6000 + 1 = 2,550,001.
    return true;
}

// ---- patterns ----

bool Picture::formatPattern(qint64 value, QString *out) const
{
    const qsizetype positions = m_pattern.count(QLatin1Char('#')) + m_pattern.count(QLatin1Char('<'));
    if (value < 0)
        return false;
    QString digits = QString::number(value);
    // Too many digits returns false, so format shows hashes.
    if (digits.size() > positions)
        return false;
    digits.prepend(QString(positions - digits.size(), QLatin1Char('0')));
    QString text;
    qsizetype next = 0;
    bool leading = true;
    for (const QChar c : m_pattern) {
        if (c == QLatin1Char('#') || c == QLatin1Char('<')) {
            const QChar digit = digits.at(next++);
            // leading stays true until the first nonzero digit, so '<' hides only leading zeros
            // and '#' always shows. "<<#" with 3 gives "3", and with 0 gives "0".
            leading = leading && digit == QLatin1Char('0');
            if (!(c == QLatin1Char('<') && leading))
                text += digit;
        } else {
            text += c;
        }
    }
    *out = text;
    return true;
}

bool Picture::readPattern(const QString &text, qint64 *value, QString *problem) const
{
    if (text.trimmed().isEmpty()) {
        *value = 0;
        return true;
    }
    // Each run of digit positions becomes one group; its '<' positions may be left out.
    QString expression;
    QList<int> runLengths;
    for (qsizetype i = 0; i < m_pattern.size();) {
        const QChar c = m_pattern.at(i);
        if (c == QLatin1Char('#') || c == QLatin1Char('<')) {
            int required = 0;
            int length = 0;
            for (; i < m_pattern.size()
                   && (m_pattern.at(i) == QLatin1Char('#') || m_pattern.at(i) == QLatin1Char('<'));
                 ++i, ++length) {
                if (m_pattern.at(i) == QLatin1Char('#'))
                    ++required;
            }
            // A run of '#' and '<' accepts from its '#' count up to its full length: "<<#" becomes
            // ([0-9]{1,3}).
            expression += QStringLiteral("([0-9]{%1,%2})").arg(required).arg(length);
            runLengths.append(length);
        } else {
            // The fixed text up to the next digit position, escaped whole: a character outside
            // the BMP is two QChars that must stay together.
            const qsizetype start = i;
            while (i < m_pattern.size() && m_pattern.at(i) != QLatin1Char('#') && m_pattern.at(i) != QLatin1Char('<'))
                ++i;
            expression += QRegularExpression::escape(m_pattern.mid(start, i - start));
        }
    }
    // Anchored, so the whole untrimmed text must match, and fixed text matches exactly.
    const QRegularExpression re(QRegularExpression::anchoredPattern(expression));
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch()) {
        QString shape = m_pattern;
        shape.replace(QLatin1Char('<'), QLatin1Char('#'));
        *problem = QStringLiteral("zadejte hodnotu ve tvaru %1, kde # je číslice").arg(shape);
        return false;
    }
    QString digits;
    for (qsizetype run = 0; run < runLengths.size(); ++run) {
        const QString group = match.captured(int(run) + 1);
        // Left-pads each group to its run length so that the digits line up with the positions
        // formatPattern fills: "Page 3" against "Page <<#" gives "003", which is 3.
        digits += QString(runLengths.at(run) - group.size(), QLatin1Char('0')) + group;
    }
    *value = digits.toLongLong();
    return true;
}
