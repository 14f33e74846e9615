/*
 * Converts between text and code page 1250 using one 128-entry table for the bytes from 0x80 up:
 * fromCp1250 indexes it by byte, and toCp1250 searches it for each character. Also checks record
 * values against the limits of the layout and cuts texts to fit. fitRecord goes through the fields
 * in order, cuts each text to its capacity, then asks fits() about the value, stopping at the
 * first field that fails.
 */
#include "fieldlimits.h"

namespace {

// Code page 1250, bytes 0x80..0xFF. The five bytes the code page leaves unassigned (0x81, 0x83,
// 0x88, 0x90, 0x98) map to the control characters of the same number, so that any byte of a
// file read in this code page is written back as it was; no field accepts them as text.
constexpr char16_t high[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

bool isUnassigned(char16_t c)
{
    // Checked in isCp1250 before highByte, because these five are in the table and would otherwise
    // be found.
    return c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98;
}

int highByte(QChar c)
{
    // A linear search of the 128 entries for each character. It returns 0x80 plus the index of the
    // first match, or -1 when the character is absent.
    for (int i = 0; i < 128; ++i)
        if (high[i] == c.unicode())
            return 0x80 + i;
    return -1;
}

} // namespace

namespace FieldLimits {

bool isCp1250(QChar c)
{
    // Every ASCII character passes. A character that maps to an unassigned byte is refused here,
    // although toCp1250 still writes its byte.
    return c.unicode() < 0x80 || (!isUnassigned(c.unicode()) && highByte(c) >= 0);
}

QByteArray toCp1250(const QString &text, char replacement)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone surrogate is not in the table, so it gets its own replacement in the last branch.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += replacement;  // one character outside the code page, one replacement
            ++i;
        } else if (c.unicode() < 0x80)
            out += char(c.unicode());
        else if (int b = highByte(c); b >= 0)
            out += char(b);
        else
            out += replacement;
    }
    return out;
}

QString fromCp1250(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Each byte gives exactly one character, so the text is as long as the bytes are.
        out += QChar(b < 0x80 ? char16_t(b) : high[b - 0x80]);
    }
    return out;
}

qint64 maxMagnitude(const FieldDef &field)
{
    switch (field.type) {
    case FieldType::Byte:
        return 255;
    case FieldType::Long:
        return 2147483647LL;
    case FieldType::Decimal: {
        qint64 m = 1;
        // A DECIMAL of size 3 holds 2*3-1 = 5 digits, so its largest magnitude is 99999.
        for (int i = 0; i < 2 * field.size - 1; ++i)
            m *= 10;
        return m - 1;
    }
    default:
        // Text fields give 0, so their minimum and maximum are both 0.
        return 0;
    }
}

qint64 minimum(const FieldDef &field)
{
    switch (field.type) {
    case FieldType::Long:
        // LONG reaches one further below zero than above it. DECIMAL is symmetric, and BYTE starts
        // at 0.
        return -2147483648LL;
    case FieldType::Decimal:
        return -maxMagnitude(field);
    default:
        return 0;
    }
}

qint64 maximum(const FieldDef &field)
{
    return maxMagnitude(field);
}

int textCapacity(const FieldDef &field)
{
    switch (field.type) {
    case FieldType::String:
        return field.size;
    case FieldType::CString:
        // CSTRING(21) keeps 20 characters.
        return field.size - 1;
    default:
        return 0;
    }
}

bool fits(const FieldDef &field, const QVariant &value)
{
    if (field.isText()) {
        const QString t = value.toString();
        // Only the characters within the capacity are checked, since fitRecord cuts the rest off.
        // A 30-character text in STRING(20) fails only for a bad character among its first 20.
        for (int i = 0; i < qMin(textCapacity(field), int(t.size())); ++i)
            if (!isCp1250(t.at(i)))
                return false;
        return true;
    }
    // A value that does not convert to a number is judged as 0.
    const qint64 v = value.toLongLong();
    return v >= minimum(field) && v <= maximum(field);
}

int fitRecord(Record &record, const Record *asRead)
{
    const TableDef &def = record.def();
    for (int i = 0; i < int(def.fields.size()); ++i) {
        // Compared by value with the record as read. An unchanged field skips both the cut and the
        // check.
        if (asRead && record.value(i) == asRead->value(i))
            continue;
        const FieldDef &f = def.fields[size_t(i)];
        if (f.isText()) {
            const int limit = textCapacity(f);
            const QString t = record.text(i);
            // Cuts made to earlier fields remain in the record when a later field fails.
            if (t.size() > limit)
                record.setText(i, t.left(limit));
        }
        // A cut text can still fail because of a character outside the code page. The index
        // returned is that field's.
        if (!fits(f, record.value(i)))
            return i;
    }
    return -1;
}

} // namespace FieldLimits
