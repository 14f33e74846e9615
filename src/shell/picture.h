#pragma once

#include <QString>
#include <QVariant>

// A display picture: how a list column, an entry or a report field shows a value, and what an
// entry accepts back. Plain Qt Core, so the lists, the forms and the report share one formatter
// and the rules can be tested without a window.
//
// A picture is written with or without a leading '@' ("@s52" and "s52" are the same). Letter
// case of the picture letter makes no difference ("N4" is "n4", "S45" is "s45").
//
// Text, `sN`: a text of N characters. Shown cut to N characters, without trailing blanks (the
// tables pad their texts with blanks); an entry takes at most N characters.
//
// Number, `n[-][fill]size[.decimals][b]`:
//   - `-`        the number may be negative; it is shown with a leading "-". Without it a
//                negative value cannot be shown and an entry refuses the minus sign.
//   - fill       none: the digits are grouped by thousands with a space ("12 345"; our users
//                are Czech), except that a number of at most four digits stays whole ("2010",
//                so that years and person codes read naturally);
//                `_`: no grouping ("12345"); `0`: no grouping and leading zeros up to the size
//                ("n05" shows 42 as "00042").
//   - size       the number of positions the whole text may take: sign, digits, group blanks,
//                decimal comma and decimals. A value whose text would be longer is shown as
//                `size` characters '#'. So `n3` shows 0 to 999, `n5` 0 to 9999 ("10 000" takes
//                six), `n_5` 0 to 99999, `n-14` every LONG.
//   - .decimals  digits after the decimal comma; ".0" means none. The value is then a whole
//                count of the last decimal (hundredths for ".2": 1250 shows as "12,50").
//   - `b`        blank when zero; without it zero shows as "0".
//   An entry takes an optional "-" (signed pictures only), the digits, grouped by thousands with
//   blanks or not ("12 345" or "12345"; in grouped pictures only, and then every group but the
//   first has exactly three digits, so "1 2" is no number) and, in pictures with decimals, one
//   decimal mark, "," or ".", with at most that many decimals; blank means 0. The value must lie
//   within what the picture can show (and within the narrower range limitedTo() gives).
//
// Date (the value is a standard date: days since 28 December 1800, 1 January 2000 = 72,687;
// 0 = no date, shown blank; a negative value or one beyond 31 December 9999 shows as '#'):
//   - `D17`  the short date of our users, "d.M.yyyy" ("1.1.2000"), whatever the machine's locale;
//   - `D6`   "dd/MM/yyyy" ("01/01/2000").
//   An entry takes day, month and year with the picture's separator (blanks may follow it,
//   "1. 2. 2026"), day and month with one or two digits, the year with four digits or with two
//   ("1.2.26"): a two-digit year is the one of the hundred years from 79 years back to 20 years
//   ahead of the current year that ends in them. The day must exist in that month. A blank entry
//   means no date (0).
//
// Time (the value is a standard time: hundredths of a second since midnight plus one,
// 1 = 00:00:00.00, 2,880,001 = 08:00, 8,640,000 = 23:59:59.99):
//   - `T7`  the short time, "H:mm" ("8:05");
//   - `T8`  the long time, "H:mm:ss" ("8:05:00");
//   - `T1`  hours and minutes with two digits each, "HH:mm" ("08:05").
//   Seconds and hundredths that the picture does not show are cut, not rounded. T7 and T8 show
//   0 (no time), negative values and values beyond 8,640,000 as blank; T1 shows them as
//   midnight, "00:00" (the attendance report relies on this for its subtotals).
//   An entry takes "H", "H:mm" or "H:mm:ss" with ":" or "." between the parts ("7:05", "7.05";
//   hours 0..23 with one or two digits, minutes and seconds with two), or the digits alone:
//   one or two are the hours, three or four hours and minutes ("705", "1230"), five or six hours,
//   minutes and seconds. A blank entry means no time (0).
//
// Pattern, `P...P` (or `p...p`): the text between the delimiters is shown as written, except
//   that each '#' is a digit and each '<' a digit that is left out while it is a leading zero.
//   The value fills the digit positions from the right: "P##P" shows 7 as "07", "P20##P" shows
//   15 as "2015", "pPage <<#p" shows 3 as "Page 3". A negative value or one with more digits
//   than positions shows as '#' of the picture's width. An entry must give the text of the
//   pattern with its digits ('<' positions may be left out); a blank entry means 0.
//
// What an entry does not take is refused as a whole, never read as another value: "1.13.2026"
// is no date (not 1 January), "25:30" no time, "12.5" no whole number. The entry's validator
// refuses a keystroke only where the text outgrows the entry (withinSize()); everything else is
// judged when the value is taken, and parseInput() then says what the entry allows.
//
// Values: qint64 (any QVariant that converts to a number) for numbers, dates, times and
// patterns; QString for texts. parseInput() gives the same types back.
class Picture
{
public:
    enum class Kind { Text, Number, Date, Time, Pattern, Invalid };

    // An invalid picture: formats everything as blank and accepts nothing.
    Picture() = default;

    // Reads a picture such as "@s52", "s52", "@n-7.0", "N-_14", "@D17", "@T8", "@P##P" or
    // "@pPage <<#p"; an unknown or malformed picture gives an invalid one (isValid() false).
    static Picture parse(const QString &text);

    bool isValid() const { return m_kind != Kind::Invalid; }
    Kind kind() const { return m_kind; }
    // The picture as it was given to parse(), without the leading '@'.
    QString text() const { return m_text; }

    // The most characters a formatted value takes (the width of a column or entry in
    // characters): the size of texts and numbers, 10 for dates, 5 for T7 and T1, 8 for T8, the
    // length between the delimiters for patterns; 0 for an invalid picture.
    int width() const { return m_width; }

    // Numbers: whether negative values are allowed, the count of decimals, whether thousands are
    // grouped. False / 0 for the other kinds.
    bool isSigned() const { return m_signed; }
    int decimals() const { return m_decimals; }
    bool isGrouped() const { return m_kind == Kind::Number && m_fill == Fill::Grouped; }

    // The text the picture shows for `value`.
    QString format(const QVariant &value) const;

    // Numbers: the smallest and the largest value an entry takes: what the picture can show, or
    // the narrower range given by limitedTo(). 0 for the other kinds.
    qint64 minimum() const { return m_minimum; }
    qint64 maximum() const { return m_maximum; }
    // The most digits a number of the picture has (decimals included); 0 for the other kinds.
    int mostDigits() const;
    // A copy that takes numbers within [minimum, maximum] only, as far as the picture itself
    // allows (an entry of a BYTE field: "n3" then takes 0 to 255); other kinds unchanged.
    Picture limitedTo(qint64 minimum, qint64 maximum) const;
    // A copy of a text picture that takes and shows at most `length` characters (an entry of a
    // field that keeps fewer characters than its picture); other kinds unchanged.
    Picture limitedToLength(int length) const;

    // Reads what a user typed back into a value of the picture's type. Returns false, leaving
    // `*value` untouched, when the text is not a value of the picture (or `value` is null); then
    // `*problem`, when given, says in Czech what the entry takes, as the end of a sentence that
    // names the field ("povolené hodnoty jsou 0 až 255", "měsíc musí být od 1 do 12").
    bool parseInput(const QString &text, QVariant *value, QString *problem = nullptr) const;

    // Whether `text`, typed so far, still fits the entry: no more characters than a text picture
    // holds, no more digits than its numbers have. What does not fit is refused while typing;
    // any other text may still be corrected, and parseInput() judges it when it is taken.
    bool withinSize(const QString &text) const;

    // The size withinSize() keeps to, in Czech: "nejvýše 3 číslice", "nejvýše 20 znaků"; empty
    // for the kinds whose size is not limited while typing.
    QString sizeText() const;

    // What a number entry takes, in Czech: "0 až 255", or "nejvýše 5 číslic" for a range of as
    // many digits either side of 0. Empty for the other kinds.
    QString rangeText() const;

private:
    enum class Fill { Grouped, NoGrouping, Zeros };

    QString hashes() const { return QString(m_width, QLatin1Char('#')); }
    bool formatNumber(qint64 value, QString *out) const;
    bool readNumber(const QString &text, qint64 *value, QString *problem) const;
    QString formatDate(qint64 value) const;
    bool readDate(const QString &text, qint64 *value, QString *problem) const;
    QString formatTime(qint64 value) const;
    bool readTime(const QString &text, qint64 *value, QString *problem) const;
    bool formatPattern(qint64 value, QString *out) const;
    bool readPattern(const QString &text, qint64 *value, QString *problem) const;

    Kind m_kind = Kind::Invalid;
    QString m_text;
    int m_width = 0;
    // numbers
    bool m_signed = false;
    Fill m_fill = Fill::Grouped;
    int m_decimals = 0;
    bool m_blankZero = false;
    qint64 m_minimum = 0;
    qint64 m_maximum = 0;
    // dates and times: the picture's number (17, 6; 7, 8, 1)
    int m_code = 0;
    // patterns: the text between the delimiters
    QString m_pattern;
};
