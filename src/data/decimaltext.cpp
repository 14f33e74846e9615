/*
 * Converts between a count of units of the last decimal and exact decimal text, for example 1250
 * units at 2 decimals and "12.50".
 */
#include "decimaltext.h"

namespace DecimalText {

qint64 scale(int decimals)
{
    qint64 v = 1;
    // A decimals value of 0 or less gives 1.
    while (decimals-- > 0)
        v *= 10;
    return v;
}

QString fromUnits(qint64 units, int decimals)
{
    const qint64 whole = scale(decimals);
    const bool negative = units < 0;
    const qint64 a = negative ? -units : units;
    QString s = QString::number(a / whole);
    if (decimals > 0)
        s += QLatin1Char('.') + QStringLiteral("%1").arg(a % whole, decimals, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + s : s;
}

qint64 toUnits(const QString &text, int decimals)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t = t.mid(1);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    // Extra decimals are dropped and missing ones padded: "12.5" at 2 gives frac "50", so
    // 12*100+50 = 1250, and "1.239" gives 123.
    frac = frac.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    // toLongLong gives 0 for an empty whole part, so ".5" reads as 0.5.
    const qint64 v = whole.toLongLong() * scale(decimals) + frac.toLongLong();
    return negative ? -v : v;
}

} // namespace DecimalText
