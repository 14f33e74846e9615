/*
 * Tests the Picture type: parsing picture strings such as n-14 or D17, formatting stored values to
 * fit the picture's width, reading typed text back into a value, and judging whether partly typed
 * text still fits. Each test builds a Picture with Picture::parse, and most tests are data-driven:
 * a _data slot fills named columns row by row, and its paired slot fetches the columns and checks
 * them. Numbers, dates and times travel as qint64 variants and texts as QString variants.
 * limitedTo narrows a picture to a field's limits, and PictureValidator is built from a Picture
 * and checked against its withinSize.
 */
#include "picture.h"
#include "picturevalidator.h"
#include "stddatetime.h"

#include <QtTest>

// The display pictures of every list, entry and report field: how values are shown, what an
// entry reads back, and what it lets a user type.
class tst_Picture : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each slot once for every row its _data slot adds, and runs slots without a _data
    // partner once.
    void readsPictures_data();
    void readsPictures();
    void formatsValues_data();
    void formatsValues();
    void readsInput_data();
    void readsInput();
    void refusedInputLeavesValue();
    void shownValueReadsBack_data();
    void shownValueReadsBack();
    void validatesTyping_data();
    void validatesTyping();
    void saysWhatAnEntryTakes_data();
    void saysWhatAnEntryTakes();
    void limitsNarrowWhatAnEntryTakes_data();
    void limitsNarrowWhatAnEntryTakes();
    void everyPrefixOfAValidInputCanBeTyped_data();
    void everyPrefixOfAValidInputCanBeTyped();
    void invalidPictureAcceptsNothing();
};

namespace {

// Puts a number in a qint64 variant, the type the read-back rows expect parseInput to produce; one
// formatting row checks a plain int variant separately.
QVariant L(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}

// Decodes UTF-8 so that row texts with diacritics count as characters; the s5 row cutting Příliš
// to Příli depends on that.
QVariant S(const char *text)
{
    return QString::fromUtf8(text);
}

// 12:34:56 as a standard time.
constexpr qint64 TwelveThirtyFour = (12 * 3600 + 34 * 60 + 56) * 100 + 1;

} // namespace

// Each row gives a picture string and the fields parse should find in it; every invalid row
// expects all fields at zero or false.
void tst_Picture::readsPictures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Picture::Kind>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("grouped");

    using K = Picture::Kind;
    // Every picture the windows and the report use, with and without '@'.
    QTest::newRow("@s52") << "@s52" << K::Text << 52 << false << 0 << false;
    // Letter case does not matter: S45 parses like s45, and N4 is grouped like n3.
    QTest::newRow("S45") << "S45" << K::Text << 45 << false << 0 << false;
    QTest::newRow("s1") << "s1" << K::Text << 1 << false << 0 << false;
    // Unsigned numbers are grouped unless '_' is given; '-' makes a picture signed, and N-_14
    // combines both.
    QTest::newRow("n3") << "n3" << K::Number << 3 << false << 0 << true;
    QTest::newRow("n1") << "@n1" << K::Number << 1 << false << 0 << true;
    QTest::newRow("n-14") << "n-14" << K::Number << 14 << true << 0 << true;
    // A .0 suffix means zero decimals, so n-7.0 ends up with the same fields as an n-7 would.
    QTest::newRow("n-7.0") << "@n-7.0" << K::Number << 7 << true << 0 << true;
    QTest::newRow("n-4.0") << "n-4.0" << K::Number << 4 << true << 0 << true;
    QTest::newRow("n-6.0") << "n-6.0" << K::Number << 6 << true << 0 << true;
    QTest::newRow("n-3.0") << "n-3.0" << K::Number << 3 << true << 0 << true;
    QTest::newRow("N4") << "@N4" << K::Number << 4 << false << 0 << true;
    QTest::newRow("N-3") << "N-3" << K::Number << 3 << true << 0 << true;
    QTest::newRow("N_16") << "N_16" << K::Number << 16 << false << 0 << false;
    QTest::newRow("N-_14") << "N-_14" << K::Number << 14 << true << 0 << false;
    // Width counts every shown character, so the comma and group blanks of n10.2 use up its ten
    // positions.
    QTest::newRow("n10.2") << "n10.2" << K::Number << 10 << false << 2 << true;
    // A leading 0 before the size asks for zero filling, and the row expects grouping to be off
    // with it.
    QTest::newRow("n05") << "n05" << K::Number << 5 << false << 0 << false;
    // Date and time widths come from the shown form, not from the number after the letter: D17 and
    // D6 both need ten positions (31.12.2000, 31/12/2000), T7 and T1 five, T8 eight.
    QTest::newRow("D17") << "@D17" << K::Date << 10 << false << 0 << false;
    QTest::newRow("D6") << "D6" << K::Date << 10 << false << 0 << false;
    QTest::newRow("T7") << "@T7" << K::Time << 5 << false << 0 << false;
    QTest::newRow("T8") << "T8" << K::Time << 8 << false << 0 << false;
    QTest::newRow("T1") << "T1" << K::Time << 5 << false << 0 << false;
    // A pattern's width is its literal characters plus its digit positions between the delimiters:
    // P20##P has 2 + 2 = 4, and pPage <<#p has the five characters of Page and a blank plus three
    // positions, 8.
    QTest::newRow("P##P") << "@P##P" << K::Pattern << 2 << false << 0 << false;
    QTest::newRow("P20##P") << "P20##P" << K::Pattern << 4 << false << 0 << false;
    QTest::newRow("pPage <<#p") << "@pPage <<#p" << K::Pattern << 8 << false << 0 << false;

    QTest::newRow("empty") << "" << K::Invalid << 0 << false << 0 << false;
    QTest::newRow("only @") << "@" << K::Invalid << 0 << false << 0 << false;
    QTest::newRow("unknown letter") << "x5" << K::Invalid << 0 << false << 0 << false;
    QTest::newRow("text without size") << "s" << K::Invalid << 0 << false << 0 << false;
    QTest::newRow("text size 0") << "s0" << K::Invalid << 0 << false << 0 << false;
    QTest::newRow("number without size") << "n-" << K::Invalid << 0 << false << 0 << false;
    // Two decimals leave no room in a width of 3: even 0,00 takes four positions, so the picture
    // is refused.
    QTest::newRow("decimals fill the size") << "n3.2" << K::Invalid << 0 << false << 0 << false;
    // Only known date and time codes parse; 99 and 3 are not among them.
    QTest::newRow("unknown date") << "D99" << K::Invalid << 0 << false << 0 << false;
    QTest::newRow("unknown time") << "T3" << K::Invalid << 0 << false << 0 << false;
    QTest::newRow("pattern unclosed") << "P##" << K::Invalid << 0 << false << 0 << false;
    QTest::newRow("pattern without digits") << "PabcP" << K::Invalid << 0 << false << 0 << false;
}

void tst_Picture::readsPictures()
{
    QFETCH(QString, text);
    QFETCH(Picture::Kind, kind);
    QFETCH(int, width);
    QFETCH(bool, isSigned);
    QFETCH(int, decimals);
    QFETCH(bool, grouped);

    const Picture picture = Picture::parse(text);
    QCOMPARE(picture.kind(), kind);
    // Validity must agree with kind, so no Invalid-kind picture may report valid and no other kind
    // may report invalid.
    QCOMPARE(picture.isValid(), kind != Picture::Kind::Invalid);
    QCOMPARE(picture.width(), width);
    QCOMPARE(picture.isSigned(), isSigned);
    QCOMPARE(picture.decimals(), decimals);
    QCOMPARE(picture.isGrouped(), grouped);
}

void tst_Picture::formatsValues_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");

    // texts
    QTest::newRow("s52 name") << "@s52" << S("Novák Jan") << QString::fromUtf8("Novák Jan");
    // Text longer than the width is cut when shown, counting characters, while readsInput refuses
    // the same overlength when typed.
    QTest::newRow("s5 cut") << "s5" << S("Příliš dlouhé") << QString::fromUtf8("Příli");
    // Trailing blanks of a padded field value are dropped from the shown text.
    QTest::newRow("s16 padded field") << "s16" << S("AB12     ") << "AB12";
    QTest::newRow("s1 first character") << "@s1" << S("heslo") << "h";
    QTest::newRow("S45 same as s45") << "S45" << S("Dlouhá 12") << QString::fromUtf8("Dlouhá 12");
    QTest::newRow("s20 null") << "s20" << QVariant() << "";

    // numbers: zero shows as 0 (a new card shows 0 in its number columns)
    QTest::newRow("n3 zero") << "n3" << L(0) << "0";
    QTest::newRow("n3 255") << "n3" << L(255) << "255";
    QTest::newRow("n3 999") << "n3" << L(999) << "999";
    // A value that does not fit shows as width '#' characters, never as cut digits; a negative
    // value in an unsigned picture counts as not fitting.
    QTest::newRow("n3 too big") << "n3" << L(1000) << "###";
    QTest::newRow("n3 negative") << "n3" << L(-1) << "###";
    QTest::newRow("n1 3") << "n1" << L(3) << "3";
    QTest::newRow("n1 too big") << "n1" << L(10) << "#";
    QTest::newRow("n-14 zero") << "n-14" << L(0) << "0";
    // Four-digit whole numbers are not grouped (1234, 2010); grouping starts at five digits, as 12
    // 345 shows.
    QTest::newRow("n-14 four digits whole") << "n-14" << L(1234) << "1234";
    QTest::newRow("n-14 grouped") << "n-14" << L(12345) << "12 345";
    QTest::newRow("n-14 day number") << "n-14" << L(72687) << "72 687";
    QTest::newRow("n-14 negative") << "n-14" << L(-5) << "-5";
    QTest::newRow("n-14 negative grouped") << "n-14" << L(-1234567) << "-1 234 567";
    // The 32-bit limits just fit: -2 147 483 648 is exactly fourteen characters, sign included.
    QTest::newRow("n-14 LONG max") << "n-14" << L(2147483647) << "2 147 483 647";
    QTest::newRow("n-14 LONG min") << "n-14" << L(-2147483648LL) << "-2 147 483 648";
    // Grouped, 123456789012345 becomes 123 456 789 012 345, nineteen characters against a width of
    // 14.
    QTest::newRow("n-14 too big") << "n-14" << L(123456789012345LL) << "##############";
    QTest::newRow("n-14 int variant") << "n-14" << QVariant(int(42)) << "42";
    // Text that is not a number is treated like an overflow and fills the width with '#'.
    QTest::newRow("n-14 not a number") << "n-14" << S("abc") << "##############";
    QTest::newRow("n-7.0 room") << "@n-7.0" << L(-42) << "-42";
    QTest::newRow("n-7.0 six digits") << "n-7.0" << L(123456) << "123 456";
    // 1234567 grouped is 1 234 567, nine characters in a width of 7.
    QTest::newRow("n-7.0 too big") << "n-7.0" << L(1234567) << "#######";
    QTest::newRow("n-6.0 year") << "n-6.0" << L(2010) << "2010";
    QTest::newRow("n-3.0 month") << "n-3.0" << L(12) << "12";
    QTest::newRow("n-3.0 most negative") << "n-3.0" << L(-99) << "-99";
    // The sign takes one of the three positions, so -99 fits and -100 needs four.
    QTest::newRow("n-3.0 sign takes a position") << "n-3.0" << L(-100) << "###";
    QTest::newRow("n-4.0 sound length") << "n-4.0" << L(20) << "20";
    QTest::newRow("n5 four digits") << "n5" << L(9999) << "9999";
    // Grouping alone can overflow: 10000 shows as 10 000, six characters in a width of 5, while
    // n_5 shows 99999 in five.
    QTest::newRow("n5 grouped does not fit") << "n5" << L(10000) << "#####";
    QTest::newRow("n_5 no grouping fits") << "n_5" << L(99999) << "99999";
    QTest::newRow("N4 person code") << "@N4" << L(7) << "7";
    QTest::newRow("N4 9999") << "N4" << L(9999) << "9999";
    QTest::newRow("N4 too big") << "N4" << L(10000) << "####";
    QTest::newRow("N-3 line number") << "N-3" << L(-12) << "-12";
    QTest::newRow("N_16 no grouping") << "N_16" << L(1234567) << "1234567";
    QTest::newRow("N-_14 no grouping") << "N-_14" << L(-1234567) << "-1234567";
    // Zero filling pads to the full width, and the sign counts towards it: -0042 is five
    // characters.
    QTest::newRow("n05 leading zeros") << "n05" << L(42) << "00042";
    QTest::newRow("n-05 zeros after sign") << "n-05" << L(-42) << "-0042";
    // The stored value is in hundredths when there are two decimals, so 123456 shows as 1234,56
    // and 5 as 0,05.
    QTest::newRow("n10.2 four digits whole") << "n10.2" << L(123456) << "1234,56";
    QTest::newRow("n10.2 grouped decimals") << "n10.2" << L(12345678) << "123 456,78";
    // 123456789 would show as 1 234 567,89, twelve characters against a width of 10.
    QTest::newRow("n10.2 too big") << "n10.2" << L(123456789) << "##########";
    QTest::newRow("n10.2 below one") << "n10.2" << L(5) << "0,05";
    QTest::newRow("n10.2 zero") << "n10.2" << L(0) << "0,00";
    QTest::newRow("n-10.2 negative") << "n-10.2" << L(-5) << "-0,05";
    // The b suffix shows zero as an empty field instead of 0.
    QTest::newRow("n3b blank zero") << "n3b" << L(0) << "";
    QTest::newRow("n3b non-zero") << "n3b" << L(7) << "7";

    // dates
    QTest::newRow("D17 first 1801") << "@D17" << L(4) << "1.1.1801";
    QTest::newRow("D17 2000") << "D17" << L(72687) << "1.1.2000";
    QTest::newRow("D17 end of 2000") << "D17" << L(73052) << "31.12.2000";
    // Both 0 and a null variant mean no date and show empty.
    QTest::newRow("D17 no date") << "D17" << L(0) << "";
    QTest::newRow("D17 null") << "D17" << QVariant() << "";
    // Negative day numbers and day numbers too large for the picture fill its ten positions with
    // '#'.
    QTest::newRow("D17 negative") << "D17" << L(-1) << "##########";
    QTest::newRow("D17 beyond 9999") << "D17" << L(3000000) << "##########";
    QTest::newRow("D6 2000") << "D6" << L(72687) << "01/01/2000";
    QTest::newRow("D6 end of 2000") << "D6" << L(73052) << "31/12/2000";
    QTest::newRow("D6 no date") << "D6" << L(0) << "";

    // times
    QTest::newRow("T7 8:00") << "@T7" << L(2880001) << "8:00";
    QTest::newRow("T7 midnight") << "T7" << L(1) << "0:00";
    // 8640000 is one below what 24:00 would be and still shows 23:59; 8640001 is past the day and
    // T7 shows it empty.
    QTest::newRow("T7 last") << "T7" << L(8640000) << "23:59";
    QTest::newRow("T7 cuts seconds") << "T7" << L(TwelveThirtyFour) << "12:34";
    QTest::newRow("T7 no time") << "T7" << L(0) << "";
    QTest::newRow("T7 beyond a day") << "T7" << L(8640001) << "";
    QTest::newRow("T8 8:00") << "T8" << L(2880001) << "8:00:00";
    QTest::newRow("T8 seconds") << "T8" << L(TwelveThirtyFour) << "12:34:56";
    QTest::newRow("T8 no time") << "T8" << L(0) << "";
    // T1 pads hours to two digits and, unlike T7, shows 00:00 both for zero and for a value past
    // the day.
    QTest::newRow("T1 8:00") << "T1" << L(2880001) << "08:00";
    // 2880000 is one below 8:00's 2880001, so it falls in 7:59:59.99 and shows 07:59; the offset
    // of one matters.
    QTest::newRow("T1 length of 8 hours") << "T1" << L(2880000) << "07:59";
    QTest::newRow("T1 last") << "T1" << L(8640000) << "23:59";
    QTest::newRow("T1 zero is midnight") << "T1" << L(0) << "00:00";
    QTest::newRow("T1 beyond a day is midnight") << "T1" << L(8640001) << "00:00";

    // patterns
    QTest::newRow("P##P 7") << "@P##P" << L(7) << "07";
    QTest::newRow("P##P 0") << "P##P" << L(0) << "00";
    QTest::newRow("P##P 60") << "P##P" << L(60) << "60";
    QTest::newRow("P##P too big") << "P##P" << L(100) << "##";
    QTest::newRow("P##P negative") << "P##P" << L(-1) << "##";
    // Literal characters are copied as they stand around the digits, so 15 under P20##P shows as
    // 2015.
    QTest::newRow("P20##P 15") << "P20##P" << L(15) << "2015";
    QTest::newRow("P20##P 5") << "P20##P" << L(5) << "2005";
    QTest::newRow("P20##P 0") << "P20##P" << L(0) << "2000";
    QTest::newRow("P20##P too big") << "P20##P" << L(123) << "####";
    // The rows show no padding for unused '<' positions: 1 is shown as Page 1, not with blanks in
    // front.
    QTest::newRow("page 1") << "@pPage <<#p" << L(1) << "Page 1";
    QTest::newRow("page 12") << "pPage <<#p" << L(12) << "Page 12";
    QTest::newRow("page 123") << "pPage <<#p" << L(123) << "Page 123";
    QTest::newRow("page 0") << "pPage <<#p" << L(0) << "Page 0";
    // 1000 needs four digits against three positions, so all eight positions become '#'.
    QTest::newRow("page too big") << "pPage <<#p" << L(1000) << "########";
}

void tst_Picture::formatsValues()
{
    QFETCH(QString, picture);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);

    const Picture p = Picture::parse(picture);
    QVERIFY(p.isValid());
    QCOMPARE(p.format(value), shown);
    // Whatever format returns, including '#' fills and empty results, must fit within the
    // picture's width.
    QVERIFY(shown.size() <= p.width());
}

void tst_Picture::readsInput_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("value");

    // Refused rows carry an empty variant; readsInput compares the value only when the input is
    // accepted.
    const QVariant none;
    // texts
    QTest::newRow("s5 full") << "s5" << "abcde" << true << S("abcde");
    QTest::newRow("s5 too long") << "s5" << "abcdef" << false << none;
    QTest::newRow("s5 blank") << "s5" << "" << true << S("");
    QTest::newRow("s52 diacritics") << "s52" << QString::fromUtf8("Žluťoučký kůň") << true
                                    << S("Žluťoučký kůň");

    // numbers
    QTest::newRow("n3 255") << "n3" << "255" << true << L(255);
    // Blank input reads as 0, and blanks around the digits are ignored.
    QTest::newRow("n3 blank") << "n3" << "" << true << L(0);
    QTest::newRow("n3 blanks around") << "n3" << " 42 " << true << L(42);
    QTest::newRow("n3 too big") << "n3" << "1000" << false << none;
    QTest::newRow("n3 negative") << "n3" << "-1" << false << none;
    QTest::newRow("n3 letter") << "n3" << "12a" << false << none;
    // n3 is grouped yet refuses a blank inside its digits, while n-14 accepts group blanks such as
    // 72 687.
    QTest::newRow("n3 group blank") << "n3" << "1 2" << false << none;
    QTest::newRow("n-14 negative") << "n-14" << "-5" << true << L(-5);
    QTest::newRow("n-14 grouped") << "n-14" << "72 687" << true << L(72687);
    // A no-break space is accepted as a group separator just like a blank.
    QTest::newRow("n-14 no-break blank") << "n-14" << QString::fromUtf8("72\u00a0687") << true
                                         << L(72687);
    QTest::newRow("n-14 ungrouped") << "n-14" << "72687" << true << L(72687);
    QTest::newRow("n-14 leading zeros") << "n-14" << "007" << true << L(7);
    QTest::newRow("n-14 LONG min") << "n-14" << "-2147483648" << true << L(-2147483648LL);
    // Eleven digits is the widest n-14 takes: grouped, 99 999 999 999 is fourteen characters, and
    // a twelfth digit would need fifteen.
    QTest::newRow("n-14 widest") << "n-14" << "99999999999" << true << L(99999999999LL);
    QTest::newRow("n-14 too wide") << "n-14" << "999999999999" << false << none;
    QTest::newRow("n-14 sign only") << "n-14" << "-" << false << none;
    QTest::newRow("n-14 two blanks") << "n-14" << "1  2" << false << none;
    QTest::newRow("n-14 sign behind") << "n-14" << "12-" << false << none;
    // With grouping off, group blanks are refused.
    QTest::newRow("N_16 no group blanks") << "N_16" << "12 345" << false << none;
    // With zero decimals, neither a decimal comma nor a decimal point is accepted.
    QTest::newRow("n-7.0 no decimals") << "n-7.0" << "12,5" << false << none;
    QTest::newRow("n-7.0 no decimal point") << "n-7.0" << "12.5" << false << none;
    // Groups are checked: after a first group of one to three digits, each further group needs
    // exactly three digits after a single blank.
    QTest::newRow("n-14 group of two") << "n-14" << "12 34" << false << none;
    QTest::newRow("n-14 first group of four") << "n-14" << "1234 567" << false << none;
    QTest::newRow("n-14 two groups") << "n-14" << "1 234 567" << true << L(1234567);
    QTest::newRow("n-14 blank before sign") << "n-14" << "- 5" << false << none;
    QTest::newRow("n10.2 blank before comma") << "n10.2" << "1 234 ,5" << false << none;
    QTest::newRow("n-7.0 room") << "n-7.0" << "-42" << true << L(-42);
    QTest::newRow("n5 four digits") << "n5" << "9999" << true << L(9999);
    QTest::newRow("n5 five digits") << "n5" << "10000" << false << none;
    // A decimal comma or point is accepted, and the value is stored in hundredths: 12,5 becomes
    // 1250 and ,5 becomes 50.
    QTest::newRow("n10.2 comma") << "n10.2" << "12,5" << true << L(1250);
    QTest::newRow("n10.2 point") << "n10.2" << "12.50" << true << L(1250);
    QTest::newRow("n10.2 fraction only") << "n10.2" << ",5" << true << L(50);
    QTest::newRow("n10.2 grouped") << "n10.2" << "1 234,56" << true << L(123456);
    // A decimal beyond the picture's two is refused rather than rounded.
    QTest::newRow("n10.2 third decimal") << "n10.2" << "0,125" << false << none;

    // dates
    QTest::newRow("D17 short") << "D17" << "1.1.2000" << true << L(72687);
    QTest::newRow("D17 leading zeros") << "D17" << "01.01.2000" << true << L(72687);
    QTest::newRow("D17 blanks after dots") << "D17" << "1. 1. 2000" << true << L(72687);
    QTest::newRow("D17 first 1801") << "D17" << "1.1.1801" << true << L(4);
    // 29.2.2000 is 72687 + 59, since January's 31 days and 28 more lie between 1 January and the
    // leap day.
    QTest::newRow("D17 leap day") << "D17" << "29.2.2000" << true << L(72687 + 59);
    QTest::newRow("D17 blank") << "D17" << "" << true << L(0);
    // Two-digit years 00 and 26 land in the 2000s and 99 in the 1900s; a three-digit year is
    // refused.
    QTest::newRow("D17 two-digit year") << "D17" << "1.1.00" << true << L(72687);
    QTest::newRow("D17 two-digit year 26") << "D17" << "1.2.26" << true << L(StdDateTime::fromYmd(2026, 2, 1));
    QTest::newRow("D17 two-digit year 99") << "D17" << "31.12.99" << true << L(StdDateTime::fromYmd(1999, 12, 31));
    QTest::newRow("D17 leading zeros 2026") << "D17" << "01.02.2026" << true << L(StdDateTime::fromYmd(2026, 2, 1));
    QTest::newRow("D17 three-digit year") << "D17" << "1.2.202" << false << none;
    // Each day is checked against its own month and year, so 31 February, 31 April and 29 February
    // 2001 are refused.
    QTest::newRow("D17 31 February") << "D17" << "31.2.2026" << false << none;
    QTest::newRow("D17 year before the first date") << "D17" << "1.1.1799" << false << none;
    // 29.12.1800 is day 1, the earliest date; 28.12.1800 would be day 0, the no-date value, and is
    // refused.
    QTest::newRow("D17 last day before the first date") << "D17" << "29.12.1800" << true << L(1);
    QTest::newRow("D17 31 April") << "D17" << "31.4.2000" << false << none;
    QTest::newRow("D17 29 February 2001") << "D17" << "29.2.2001" << false << none;
    QTest::newRow("D17 day 32") << "D17" << "32.1.2000" << false << none;
    QTest::newRow("D17 month 13") << "D17" << "1.13.2000" << false << none;
    // D17 takes only dots and D6 only slashes.
    QTest::newRow("D17 slashes") << "D17" << "1/1/2000" << false << none;
    QTest::newRow("D17 trailing letter") << "D17" << "1.1.2000x" << false << none;
    QTest::newRow("D17 day zero of the count") << "D17" << "28.12.1800" << false << none;
    QTest::newRow("D17 no year") << "D17" << "1.1" << false << none;
    QTest::newRow("D6 full") << "D6" << "01/01/2000" << true << L(72687);
    QTest::newRow("D6 short") << "D6" << "1/1/2000" << true << L(72687);
    QTest::newRow("D6 dots") << "D6" << "01.01.2000" << false << none;

    // times
    QTest::newRow("T7 8:00") << "T7" << "8:00" << true << L(2880001);
    QTest::newRow("T7 08:00") << "T7" << "08:00" << true << L(2880001);
    QTest::newRow("T7 8:00:00") << "T7" << "8:00:00" << true << L(2880001);
    QTest::newRow("T7 hours only") << "T7" << "8" << true << L(2880001);
    QTest::newRow("T7 midnight") << "T7" << "0:00" << true << L(1);
    QTest::newRow("T7 23:59") << "T7" << "23:59" << true << L(8634001);
    QTest::newRow("T7 blank") << "T7" << "" << true << L(0);
    QTest::newRow("T7 hour 24") << "T7" << "24:00" << false << none;
    QTest::newRow("T7 minute 60") << "T7" << "8:60" << false << none;
    QTest::newRow("T7 one minute digit") << "T7" << "8:5" << false << none;
    QTest::newRow("T7 second 61") << "T7" << "8:00:61" << false << none;
    // A point may separate hours and minutes in place of a colon.
    QTest::newRow("T7 point") << "T7" << "8.00" << true << L(2880001);
    QTest::newRow("T7 12.30") << "T7" << "12.30" << true << L(StdDateTime::fromHms(12, 30));
    // Digits alone are split from the right: with three or four digits the last two are minutes
    // (705 is 7:05, 1230 is 12:30), and one or two digits are hours.
    QTest::newRow("T7 digits 705") << "T7" << "705" << true << L(StdDateTime::fromHms(7, 5));
    QTest::newRow("T7 digits 1230") << "T7" << "1230" << true << L(StdDateTime::fromHms(12, 30));
    QTest::newRow("T7 digits 0705") << "T7" << "0705" << true << L(StdDateTime::fromHms(7, 5));
    QTest::newRow("T7 digits 12") << "T7" << "12" << true << L(StdDateTime::fromHms(12, 0));
    // The split digits are range-checked like separated input: 2530 has hour 25, and 1260 has
    // minute 60.
    QTest::newRow("T7 digits 2530") << "T7" << "2530" << false << none;
    QTest::newRow("T7 digits 1260") << "T7" << "1260" << false << none;
    QTest::newRow("T7 25:30") << "T7" << "25:30" << false << none;
    QTest::newRow("T7 hour 25") << "T7" << "25" << false << none;
    QTest::newRow("T7 colon without minutes") << "T7" << "8:" << false << none;
    QTest::newRow("T7 minus") << "T7" << "-8:00" << false << none;
    // Six digits under T8 are hours, minutes and seconds: 123456 reads as 12:34:56.
    QTest::newRow("T8 digits with seconds") << "T8" << "123456" << true << L(TwelveThirtyFour);
    QTest::newRow("T8 points") << "T8" << "12.34.56" << true << L(TwelveThirtyFour);
    QTest::newRow("T8 seven digits") << "T8" << "1234567" << false << none;
    QTest::newRow("T7 four parts") << "T7" << "8:00:00:00" << false << none;
    QTest::newRow("T8 seconds") << "T8" << "12:34:56" << true << L(TwelveThirtyFour);
    QTest::newRow("T1 08:00") << "T1" << "08:00" << true << L(2880001);

    // patterns
    QTest::newRow("P##P 07") << "P##P" << "07" << true << L(7);
    QTest::newRow("P##P one digit") << "P##P" << "7" << false << none;
    QTest::newRow("P##P blank") << "P##P" << "" << true << L(0);
    // The literal 20 must match and is not part of the value: 2015 reads as 15, 1915 is refused.
    QTest::newRow("P20##P 2015") << "P20##P" << "2015" << true << L(15);
    QTest::newRow("P20##P other century") << "P20##P" << "1915" << false << none;
    QTest::newRow("P20##P two digits") << "P20##P" << "15" << false << none;
    QTest::newRow("page 3") << "pPage <<#p" << "Page 3" << true << L(3);
    QTest::newRow("page 123") << "pPage <<#p" << "Page 123" << true << L(123);
    // The page pattern takes one to three digits, and at least one.
    QTest::newRow("page 1234") << "pPage <<#p" << "Page 1234" << false << none;
    QTest::newRow("page without number") << "pPage <<#p" << "Page " << false << none;
}

void tst_Picture::readsInput()
{
    QFETCH(QString, picture);
    QFETCH(QString, input);
    QFETCH(bool, ok);
    QFETCH(QVariant, value);

    const Picture p = Picture::parse(picture);
    QVERIFY(p.isValid());
    QVariant read;
    QCOMPARE(p.parseInput(input, &read), ok);
    // Refused rows check only the result, not the variant.
    if (ok)
        QCOMPARE(read, value);
}

// A refused input must leave the caller's variant untouched, for every kind of picture.
void tst_Picture::refusedInputLeavesValue()
{
    const QVariant before = L(1234);
    for (const auto &[picture, input] : {std::pair{"n3", "1000"}, std::pair{"D17", "1.13.2000"},
                                         std::pair{"T7", "25:00"}, std::pair{"s2", "abc"},
                                         std::pair{"P##P", "x"}}) {
        QVariant value = before;
        QVERIFY2(!Picture::parse(QString::fromLatin1(picture)).parseInput(QString::fromLatin1(input), &value),
                 picture);
        QCOMPARE(value, before);
    }
    // Without a place to put the value, parseInput returns false even for 1, which n3 otherwise
    // accepts.
    QVERIFY(!Picture::parse(QStringLiteral("n3")).parseInput(QStringLiteral("1"), nullptr));
}

// The rows avoid values format cannot show exactly: T7 rows use whole minutes, because T7 cuts
// 12:34:56 to 12:34, which would read back as a different number.
void tst_Picture::shownValueReadsBack_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("s52") << "s52" << S("Novák Jan");
    QTest::newRow("n3 0") << "n3" << L(0);
    QTest::newRow("n3 255") << "n3" << L(255);
    // n3b shows zero as blank, and blank input reads back as 0.
    QTest::newRow("n3b 0") << "n3b" << L(0);
    QTest::newRow("n-14 LONG min") << "n-14" << L(-2147483648LL);
    QTest::newRow("n-14 day number") << "n-14" << L(72687);
    QTest::newRow("n-7.0") << "n-7.0" << L(-42);
    // 1234567890123456 has sixteen digits and fills N_16 exactly.
    QTest::newRow("N_16 sixteen digits") << "N_16" << L(1234567890123456LL);
    QTest::newRow("N-_14") << "N-_14" << L(-1234567);
    QTest::newRow("n10.2") << "n10.2" << L(123456);
    QTest::newRow("n-10.2") << "n-10.2" << L(-5);
    QTest::newRow("n05") << "n05" << L(42);
    QTest::newRow("D17 1801") << "D17" << L(4);
    QTest::newRow("D17 2000") << "D17" << L(72687);
    QTest::newRow("D17 no date") << "D17" << L(0);
    // 72746 is 72687 + 59, 29.2.2000, which D6 shows as 29/02/2000.
    QTest::newRow("D6 leap day") << "D6" << L(72746);
    QTest::newRow("T7 8:00") << "T7" << L(2880001);
    QTest::newRow("T7 no time") << "T7" << L(0);
    QTest::newRow("T8 seconds") << "T8" << L(TwelveThirtyFour);
    QTest::newRow("T8 midnight") << "T8" << L(1);
    // 8639901 is 86399 × 100 + 1, which is 23:59:59.
    QTest::newRow("T8 last second") << "T8" << L(8639901);
    QTest::newRow("T1 8:00") << "T1" << L(2880001);
    QTest::newRow("P##P") << "P##P" << L(7);
    QTest::newRow("P20##P") << "P20##P" << L(15);
    QTest::newRow("page") << "pPage <<#p" << L(12);
}

void tst_Picture::shownValueReadsBack()
{
    QFETCH(QString, picture);
    QFETCH(QVariant, value);

    const Picture p = Picture::parse(picture);
    const QString shown = p.format(value);
    // The row must fit, otherwise the '#' text could never read back.
    QVERIFY(!shown.contains(QLatin1Char('#')));
    QVariant read;
    QVERIFY2(p.parseInput(shown, &read), qPrintable(shown));
    QCOMPARE(read, value);
}

void tst_Picture::validatesTyping_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QValidator::State>("state");

    // Short names keep the rows to one line each.
    const auto A = QValidator::Acceptable;
    const auto I = QValidator::Intermediate;
    const auto X = QValidator::Invalid;

    // Refused while typing: only what outgrows the entry.
    QTest::newRow("s5 full") << "s5" << "abcde" << A;
    QTest::newRow("s5 sixth character") << "s5" << "abcdef" << X;
    QTest::newRow("n3 third digit") << "n3" << "255" << A;
    QTest::newRow("n3 fourth digit") << "n3" << "2555" << X;
    QTest::newRow("n_5 fifth digit") << "n_5" << "99999" << A;
    QTest::newRow("n_5 sixth digit") << "n_5" << "999999" << X;
    QTest::newRow("n-14 twelfth digit") << "n-14" << "999999999999" << X;
    // A third decimal is not refused while typing; it is only refused when the value is taken.
    QTest::newRow("n10.2 third decimal") << "n10.2" << "12,345" << I;
    // n10.2 holds at most eight digits (123 456,78), so nine digits are refused although
    // 1234567,89 has exactly ten characters, the picture's width.
    QTest::newRow("n10.2 ninth digit") << "n10.2" << "1234567,89" << X;

    // Anything else stays as typed, so that nothing is dropped from the middle of a value, and
    // is judged as a whole when it is taken.
    QTest::newRow("n3 blank") << "n3" << "" << A;
    QTest::newRow("n3 too big") << "n3" << "999" << A;
    // Letters, a lone minus and misplaced blanks stay Intermediate instead of Invalid, so typing
    // is never blocked half way.
    QTest::newRow("n3 letter") << "n3" << "a" << I;
    QTest::newRow("n3 minus") << "n3" << "-" << I;
    QTest::newRow("n3 group blank") << "n3" << "1 2" << I;
    QTest::newRow("n-7.0 decimal point") << "n-7.0" << "12.5" << I;
    QTest::newRow("n-14 minus") << "n-14" << "-" << I;
    QTest::newRow("n-14 grouped") << "n-14" << "12 345" << A;
    // Impossible dates are Intermediate while typing; the calendar check happens when the value is
    // taken.
    QTest::newRow("D17 day 32") << "D17" << "32" << I;
    QTest::newRow("D17 month 13") << "D17" << "1.13" << I;
    QTest::newRow("D17 month 13 with year") << "D17" << "1.13.2026" << I;
    QTest::newRow("D17 31 February") << "D17" << "31.2.2026" << I;
    QTest::newRow("D17 full") << "D17" << "1.1.2000" << A;
    QTest::newRow("D17 two-digit year") << "D17" << "1.2.26" << A;
    QTest::newRow("D17 letter") << "D17" << "a" << I;
    QTest::newRow("T7 hour 25") << "T7" << "25:30" << I;
    QTest::newRow("T7 point") << "T7" << "7.05" << A;
    QTest::newRow("T7 digits") << "T7" << "705" << A;
    QTest::newRow("T7 colon") << "T7" << "8:" << I;
    // An extra pattern digit is Intermediate, not Invalid, unlike an extra character of text or an
    // extra digit of a number.
    QTest::newRow("P##P third digit") << "P##P" << "070" << I;
    QTest::newRow("P##P two digits") << "P##P" << "07" << A;
}

void tst_Picture::validatesTyping()
{
    QFETCH(QString, picture);
    QFETCH(QString, input);
    QFETCH(QValidator::State, state);

    const PictureValidator validator(Picture::parse(picture));
    QString text = input;
    // The cursor is placed at the end, as after typing the last character.
    int pos = int(text.size());
    QCOMPARE(validator.validate(text, pos), state);
    // validate must never edit the text, so nothing the user typed disappears.
    QCOMPARE(text, input);
    // withinSize must agree with the validator: it is false exactly when validate returns Invalid.
    QCOMPARE(validator.picture().withinSize(input), state != QValidator::Invalid);
}

void tst_Picture::saysWhatAnEntryTakes_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("problem");

    // The messages are in Czech: values out of range name the allowed range, and wrongly shaped
    // input names the expected form with the range in parentheses.
    QTest::newRow("n3 too big") << "n3" << "1000" << "povolené hodnoty jsou 0 až 999";
    QTest::newRow("n3 negative") << "n3" << "-1" << "povolené hodnoty jsou 0 až 999";
    QTest::newRow("n3 letter") << "n3" << "1a" << "zadejte celé číslo (0 až 999)";
    // The range of n-7.0 comes from its width: -99 999 and 999 999 each take exactly seven
    // characters.
    QTest::newRow("n-7.0 decimal point") << "n-7.0" << "12.5" << "zadejte celé číslo (-99 999 až 999 999)";
    // Four-digit values are not grouped, so n-4.0 runs from -999 to 9999, both four characters.
    QTest::newRow("n-4.0 digits") << "n-4.0" << "1 2" << "zadejte celé číslo (-999 až 9999)";
    // 999 999,99 is exactly the ten characters of n10.2.
    QTest::newRow("n10.2 decimals") << "n10.2" << "1,234"
                                    << "zadejte číslo s nejvýše 2 desetinnými místy (0,00 až 999 999,99)";
    QTest::newRow("s5") << "s5" << "abcdef" << "nejvýše 5 znaků";
    // A width of 1 uses the singular word in the message.
    QTest::newRow("s1") << "s1" << "ab" << "nejvýše 1 znak";
    QTest::newRow("D17 month") << "D17" << "1.13.2026" << "měsíc musí být od 1 do 12";
    QTest::newRow("D17 day 32") << "D17" << "32.1.2026" << "den musí být od 1 do 31";
    QTest::newRow("D17 31 February") << "D17" << "31.2.2026" << "měsíc 2/2026 má jen 28 dní";
    // 2100 is not a leap year, so February has 28 days.
    QTest::newRow("D17 29 February 2100") << "D17" << "29.2.2100" << "měsíc 2/2100 má jen 28 dní";
    QTest::newRow("D17 shape") << "D17" << "1.2"
                               << "zadejte datum ve tvaru den.měsíc.rok, například 1.2.2026 nebo 1.2.26";
    // The earliest date named in the message is day 1, as readsInput shows.
    QTest::newRow("D17 early") << "D17" << "1.1.1700" << "nejstarší datum je 29.12.1800";
    QTest::newRow("D6 shape") << "D6" << "1.2.2026"
                              << "zadejte datum ve tvaru den/měsíc/rok, například 01/02/2026 nebo 1/2/26";
    QTest::newRow("T7 hours") << "T7" << "25:30" << "hodiny musí být od 0 do 23";
    // Digit-only input gives the same hours message as separated input.
    QTest::newRow("T7 hours as digits") << "T7" << "2500" << "hodiny musí být od 0 do 23";
    QTest::newRow("T7 minutes") << "T7" << "12:75" << "minuty musí být od 00 do 59";
    QTest::newRow("T8 seconds") << "T8" << "12:30:75" << "sekundy musí být od 00 do 59";
    QTest::newRow("T7 one minute digit") << "T7" << "7:5" << "minuty a sekundy se píší dvěma číslicemi, například 7:05";
    QTest::newRow("T7 shape") << "T7" << "7h" << "zadejte čas ve tvaru hodiny:minuty, například 7:05, 7.05 nebo 705";
    QTest::newRow("P##P") << "P##P" << "7x" << "zadejte hodnotu ve tvaru ##, kde # je číslice";
}

void tst_Picture::saysWhatAnEntryTakes()
{
    QFETCH(QString, picture);
    QFETCH(QString, input);
    QFETCH(QString, problem);

    const Picture p = Picture::parse(picture);
    // The three-argument parseInput also fills in a message; on refusal the value must keep its 5.
    QVariant value = L(5);
    QString said;
    QVERIFY(!p.parseInput(input, &value, &said));
    QCOMPARE(said, problem);
    QCOMPARE(value, L(5));
}

// An entry bound to a field takes only what the field holds; the picture says so.
void tst_Picture::limitsNarrowWhatAnEntryTakes_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("outside");

    // Limits inside the picture's range replace it: 0 to 255 becomes the range text, three digits
    // stay the most, and 256 is refused.
    QTest::newRow("n3 of a BYTE") << "n3" << qint64(0) << qint64(255) << "0 až 255" << 3 << "256";
    // Limits wider than the picture do not widen it: n1 stays 0 to 9 with one digit, and no typed
    // value lies outside to test.
    QTest::newRow("n1 of a BYTE") << "n1" << qint64(0) << qint64(255) << "0 až 9" << 1 << "";
    // Here the range text becomes a digit count instead of two numbers, meaning at most 5 digits.
    QTest::newRow("n-7.0 of DECIMAL(3)") << "n-7.0" << qint64(-99999) << qint64(99999) << "nejvýše 5 číslic" << 5
                                         << "";
    QTest::newRow("n-4.0 of DECIMAL(2)") << "n-4.0" << qint64(-999) << qint64(999) << "nejvýše 3 číslice" << 3 << "";
    // A 32-bit field under n-14 takes at most ten digits, and 2147483648, one above the maximum,
    // is refused.
    QTest::newRow("n-14 of a LONG") << "n-14" << qint64(-2147483648LL) << qint64(2147483647LL)
                                    << "-2 147 483 648 až 2 147 483 647" << 10 << "2147483648";
}

void tst_Picture::limitsNarrowWhatAnEntryTakes()
{
    QFETCH(QString, picture);
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);
    QFETCH(QString, range);
    QFETCH(int, digits);
    QFETCH(QString, outside);

    // limitedTo returns a new picture and leaves the parsed one as it was.
    const Picture p = Picture::parse(picture).limitedTo(minimum, maximum);
    QCOMPARE(p.rangeText(), range);
    QCOMPARE(p.mostDigits(), digits);
    // The size check follows mostDigits: that many 9s fit, and one more 9 does not.
    QVERIFY(p.withinSize(QString(digits, QLatin1Char('9'))));
    QVERIFY(!p.withinSize(QString(digits + 1, QLatin1Char('9'))));
    QVariant value;
    QVERIFY(p.parseInput(QString::number(p.maximum()), &value));
    // Both bounds must be accepted; the second call overwrites the value, so it must now hold the
    // minimum.
    QVERIFY(p.parseInput(QString::number(p.minimum()), &value));
    QCOMPARE(value, L(p.minimum()));
    if (!outside.isEmpty()) {
        QString problem;
        QVERIFY(!p.parseInput(outside, &value, &problem));
        // The out-of-range message is a fixed prefix followed by rangeText.
        QCOMPARE(problem, QStringLiteral("povolené hodnoty jsou ") + range);
    }
    // Formatting is the picture's own still.
    QCOMPARE(p.width(), Picture::parse(picture).width());
}

void tst_Picture::everyPrefixOfAValidInputCanBeTyped_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("input");

    QTest::newRow("D17") << "D17" << "31.12.2000";
    QTest::newRow("D17 with blanks") << "D17" << "1. 1. 2000";
    QTest::newRow("D6 leap day") << "D6" << "29/02/2000";
    QTest::newRow("T8") << "T8" << "23:59:59";
    QTest::newRow("n-14 grouped") << "n-14" << "-2 147 483 648";
    QTest::newRow("n10.2") << "n10.2" << "1 234,56";
    QTest::newRow("P20##P") << "P20##P" << "2015";
    QTest::newRow("page") << "pPage <<#p" << "Page 123";
    QTest::newRow("s5") << "s5" << "abcde";
}

void tst_Picture::everyPrefixOfAValidInputCanBeTyped()
{
    QFETCH(QString, picture);
    QFETCH(QString, input);

    const Picture p = Picture::parse(picture);
    QVariant value;
    // The whole input must be accepted first, so each row is known to be a valid value.
    QVERIFY(p.parseInput(input, &value));
    for (qsizetype n = 0; n <= input.size(); ++n)
        QVERIFY2(p.withinSize(input.left(n)), qPrintable(input.left(n)));
}

void tst_Picture::invalidPictureAcceptsNothing()
{
    // x5 has an unknown letter, so it parses to an invalid picture.
    const Picture p = Picture::parse(QStringLiteral("x5"));
    QVERIFY(!p.isValid());
    QCOMPARE(p.format(L(5)), QString());
    QVariant value;
    // Even blank input, which valid pictures read as 0 or empty text, is refused.
    QVERIFY(!p.parseInput(QString(), &value));
    QVERIFY(!p.withinSize(QString()));
    // A default-constructed Picture is invalid as well.
    QVERIFY(!Picture().isValid());
}

// The Q_OBJECT class is declared in this .cpp file, so its moc output is included after the main
// macro.
QTEST_GUILESS_MAIN(tst_Picture)
#include "tst_picture.moc"
