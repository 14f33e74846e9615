// Fuzzes the pictures: Picture::parse() of any picture text, then format() of any value and
// parseInput() / withinSize() of any typed text for the picture that came out.
//
// Input: the picture text (UTF-8) up to the first line feed; after it 8 bytes of a value
// (little-endian qint64) and then the typed text (UTF-8). The corpus seeds every picture the
// program's lists, forms and report use.
//
// Rules checked, besides running clean under the sanitizers:
//   - nothing that format() gives is wider than width();
//   - what parseInput() takes is withinSize(), and every beginning of it as well (the entry's
//     validator must let the user type it character by character);
//   - what parseInput() refuses comes with a text saying what the entry takes;
//   - a value read from an entry shows as a text that reads back as a value showing the same;
//   - a number or a date that the picture can show reads back as itself.

#include "fuzzreader.h"
#include "picture.h"

#include <QVariant>

namespace {

constexpr qsizetype MostTypedCharacters = 64;

QString describe(const Picture &picture, const QString &text)
{
    return QStringLiteral("picture \"%1\", text \"%2\"").arg(picture.text(), text);
}

qint64 integer(const QVariant &value)
{
    return value.toLongLong();
}

// Whether a pattern's fixed text is free of digits: only then do its digit positions read back
// unambiguously ("p<1<p" shows both 1 and 10 with a "1" in front of the digits).
bool patternReadsBack(const Picture &picture)
{
    const QString body = picture.text().mid(1, picture.text().size() - 2);
    for (const QChar c : body) {
        if (c != QLatin1Char('#') && c != QLatin1Char('<') && c.isDigit())
            return false;
    }
    return true;
}

void checkShown(const Picture &picture, const QString &shown, const QString &context)
{
    FUZZ_CHECK(shown.size() <= picture.width(),
               describe(picture, shown) + QStringLiteral(" wider than ")
                   + QString::number(picture.width()) + QStringLiteral(" for ") + context);
}

void checkTyped(const Picture &picture, const QString &typed)
{
    QVariant value;
    QString problem;
    const bool accepted = picture.parseInput(typed, &value, &problem);
    if (!accepted) {
        FUZZ_CHECK(!picture.isValid() || !problem.isEmpty(), describe(picture, typed));
        return;
    }
    for (qsizetype n = 0; n <= typed.size(); ++n) {
        FUZZ_CHECK(picture.withinSize(typed.left(n)),
                   describe(picture, typed) + QStringLiteral(", refused after ")
                       + QString::number(n) + QStringLiteral(" characters"));
    }

    const QString shown = picture.format(value);
    checkShown(picture, shown, typed);
    if (picture.kind() == Picture::Kind::Pattern && !patternReadsBack(picture))
        return;
    QVariant again;
    FUZZ_CHECK(picture.parseInput(shown, &again),
               describe(picture, typed) + QStringLiteral(" shows as \"") + shown
                   + QStringLiteral("\", which is refused"));
    FUZZ_CHECK(picture.format(again) == shown,
               describe(picture, typed) + QStringLiteral(" shows as \"") + shown
                   + QStringLiteral("\", which shows as \"") + picture.format(again)
                   + QLatin1Char('"'));
}

void checkValue(const Picture &picture, qint64 v)
{
    const QString shown = picture.format(QVariant::fromValue<qint64>(v));
    checkShown(picture, shown, QString::number(v));
    // The same value as a text, as a text column of the store may hand it over.
    checkShown(picture, picture.format(QString::number(v)), QString::number(v));

    const bool hashes = !shown.isEmpty() && shown.count(QLatin1Char('#')) == shown.size();
    if (hashes || shown.isEmpty())
        return;
    QVariant back;
    switch (picture.kind()) {
    case Picture::Kind::Number:
        // An entry takes at most 18 digits, so that what is typed always fits a qint64.
        if (v <= -1000000000000000000LL || v >= 1000000000000000000LL)
            return;
        FUZZ_CHECK(picture.parseInput(shown, &back) && integer(back) == v,
                   describe(picture, shown) + QStringLiteral(" for ") + QString::number(v));
        break;
    case Picture::Kind::Date:
        FUZZ_CHECK(picture.parseInput(shown, &back) && integer(back) == v,
                   describe(picture, shown) + QStringLiteral(" for ") + QString::number(v));
        break;
    case Picture::Kind::Pattern:
        if (!patternReadsBack(picture))
            return;
        FUZZ_CHECK(picture.parseInput(shown, &back) && integer(back) == v,
                   describe(picture, shown) + QStringLiteral(" for ") + QString::number(v));
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return -1;
    const QByteArray all(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineEnd = all.indexOf('\n');
    const Picture picture = Picture::parse(QString::fromUtf8(all.left(lineEnd < 0 ? all.size() : lineEnd)));
    if (lineEnd < 0)
        return 0;
    const QByteArray tail = all.mid(lineEnd + 1);
    FuzzReader in(reinterpret_cast<const uint8_t *>(tail.constData()), size_t(tail.size()));
    const qint64 value = in.i64();
    const QString typed = QString::fromUtf8(in.rest()).left(MostTypedCharacters);

    checkValue(picture, value);
    checkTyped(picture, typed);
    if (!picture.isValid()) {
        QVariant ignored;
        FUZZ_CHECK(!picture.parseInput(typed, &ignored), describe(picture, typed));
        FUZZ_CHECK(picture.format(QVariant::fromValue<qint64>(value)).isEmpty(),
                   describe(picture, typed));
    }
    return 0;
}
