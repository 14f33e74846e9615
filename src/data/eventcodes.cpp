/*
 * Keeps the known codes in one constant table, which find() searches in order. Every text and
 * group query goes through find(), so a code not in the table has no text and belongs to no group.
 * The attendance bounds are computed from the attendance flags rather than written down, so they
 * follow the table.
 */
#include "eventcodes.h"

#include <algorithm>
#include <array>

namespace EventCodes {

namespace {

// Kept in code order, as table() promises. Příchod and Odchod are flagged for both groups, so
// their text appears in both lists.
constexpr std::array<Entry, 10> kTable = {{
    {Proplaceno, u"Proplaceno", true, false},
    {VychoziKladny, u"Výchozí kladný", true, false},
    {VychoziZaporny, u"Výchozí záporný", true, false},
    {Nemoc, u"Nemoc", true, false},
    {Dovolena, u"Dovolená", true, false},
    {Prichod, u"Příchod", true, true},
    {Odchod, u"Odchod", true, true},
    {OteviramDvere, u"Otevírám dveře", false, true},
    {ZamitnutPristup, u"Zamítnut přístup", false, true},
    {GsmBrana, u"GSM - otevřena brána", false, true},
}};

// The seven codes flagged attendance, in the order of the entry form rather than code order.
constexpr std::array<int, 7> kEntryOrder = {
    Prichod, Odchod, Dovolena, Nemoc, Proplaceno, VychoziKladny, VychoziZaporny,
};

} // namespace

std::span<const Entry> table()
{
    return kTable;
}

const Entry *find(int code)
{
    for (const Entry &e : kTable) {
        if (e.code == code)
            return &e;
    }
    return nullptr;
}

QString attendanceText(int code)
{
    const Entry *e = find(code);
    // fromUtf16 reads each text up to its terminating null.
    return (e && e->attendance) ? QString::fromUtf16(e->text) : QString();
}

QString accessText(int code)
{
    const Entry *e = find(code);
    return (e && e->access) ? QString::fromUtf16(e->text) : QString();
}

bool isAttendanceCode(int code)
{
    const Entry *e = find(code);
    return e && e->attendance;
}

std::pair<int, int> attendanceCodeBounds()
{
    int low = 0, high = 0;
    bool any = false;
    for (const Entry &e : kTable) {
        if (!e.attendance)
            continue;
        // The first attendance entry sets both bounds, so no starting value affects the result.
        // With this table they are 10 and 43; if no entry were flagged, both would stay 0.
        low = any ? std::min(low, e.code) : e.code;
        high = any ? std::max(high, e.code) : e.code;
        any = true;
    }
    return {low, high};
}

std::optional<quint32> attendanceRowColour(int code)
{
    switch (code) {
    case Prichod:
        return 0x008040u;
    case Odchod:
        return 0xFF0000u;
    default:
        return std::nullopt;
    }
}

std::span<const int> attendanceEntryOrder()
{
    return kEntryOrder;
}

} // namespace EventCodes
