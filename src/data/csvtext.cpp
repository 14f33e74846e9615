/*
 * Joins fields into one ';'-separated UTF-8 line ending in CRLF, quoting any field that needs it,
 * and puts an apostrophe before a typed text that a spreadsheet would treat as a formula.
 */
#include "csvtext.h"

#include <QRegularExpression>

namespace CsvText {

namespace {
QByteArray field(QString text)
{
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the field is wrapped, so a"b becomes "a""b".
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text.toUtf8();
}
} // namespace

QByteArray line(const QStringList &fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            out += ';';
        out += field(fields.at(i));
    }
    return out + "\r\n";
}

QString guarded(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@");
    // A negative number such as "-3" or "-12,5" stays as it is, while "-x" or "=1+1" gets the
    // leading apostrophe.
    static const QRegularExpression number(QStringLiteral("^-\\d+([.,]\\d+)?$"));
    if (!text.isEmpty() && formulaStarts.contains(text.front()) && !number.match(text).hasMatch())
        return QLatin1Char('\'') + text;
    return text;
}

} // namespace CsvText
