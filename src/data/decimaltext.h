#pragma once

#include <QString>

// A DECIMAL field with decimals is kept in the stores as exact decimal text ("12.50"), never as
// a binary float; the record holds it in units of its last decimal (1250).
namespace DecimalText {

// 10 to the power of `decimals`: the units of one whole.
qint64 scale(int decimals);
QString fromUnits(qint64 units, int decimals);
// Reads "12.5", "12,50", "-3" or "+3"; decimals beyond the field's are cut off.
qint64 toUnits(const QString &text, int decimals);

} // namespace DecimalText
