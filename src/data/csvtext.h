#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// CSV as a Czech spreadsheet opens it right: ';' between the fields, UTF-8 with a byte order
// mark at the start of the file, CRLF at the end of every line; a field with ';', '"' or a line
// break is quoted.
namespace CsvText {

constexpr const char byteOrderMark[] = "\xEF\xBB\xBF";

// One line of the file, its fields as given (guard the texts a user typed first).
QByteArray line(const QStringList &fields);

// A text a user typed that a spreadsheet would run as a formula ("=...", "+...", "@...",
// "-..." that is no number) is kept as text.
QString guarded(const QString &text);

} // namespace CsvText
