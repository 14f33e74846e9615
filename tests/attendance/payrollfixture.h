#pragma once

#include "reportfixture.h"

#include <QtTest>

// The month of the payroll export's tests, March 2011, in the tables of `dir`:
//   3 "Novák Jan"        a Monday morning pair and a Friday night into Saturday, January's
//                        initial balance +5:00, a night from New Year's Eve 2010 into 2011;
//   4 "Dvojí Příchod"    two arrivals and one departure: a missing punch ("CHYBA !!!"); a
//                        night from 31 March into April;
//   5 "Bez Záznamů"      records in February only: no row;
//   8 "Malá Eva"         a night from the last day of February into March, a day of vacation.
// Shift record 1 sets the boundaries 04:00, 12:00, 20:00; the calendar has January to March.
namespace PayrollFixture {

using namespace ReportFixture;

inline void fill(const QString &dir)
{
    DataContext ctx(dir);
    QVERIFY(addPerson(ctx, 8, QStringLiteral("Malá Eva")));
    QVERIFY(addPerson(ctx, 3, QStringLiteral("Novák Jan")));
    QVERIFY(addPerson(ctx, 5, QStringLiteral("Bez Záznamů")));
    QVERIFY(addPerson(ctx, 4, QStringLiteral("Dvojí Příchod")));
    QVERIFY(setShifts(ctx, at(12, 0), at(20, 0), at(4, 0)));
    QVERIFY(addMonth(ctx, 2011, 1, 21, QStringLiteral("Leden 2011")));
    QVERIFY(addMonth(ctx, 2011, 2, 20, QStringLiteral("Únor 2011")));
    QVERIFY(addMonth(ctx, 2011, 3, 23, QStringLiteral("Březen 2011")));
    QVERIFY(addPair(ctx, 3, day(2011, 3, 7), at(6, 0), at(14, 0)));
    QVERIFY(addLog(ctx, 3, 41, day(2011, 3, 11), at(22, 0)));
    QVERIFY(addLog(ctx, 3, 43, day(2011, 3, 12), at(6, 0)));
    QVERIFY(addLog(ctx, 3, 11, day(2011, 1, 3), at(5, 0)));
    QVERIFY(addLog(ctx, 3, 41, day(2010, 12, 31), at(22, 0)));
    QVERIFY(addLog(ctx, 3, 43, day(2011, 1, 1), at(6, 0)));
    QVERIFY(addLog(ctx, 4, 41, day(2011, 3, 9), at(7, 0)));
    QVERIFY(addLog(ctx, 4, 41, day(2011, 3, 9), at(7, 5)));
    QVERIFY(addLog(ctx, 4, 43, day(2011, 3, 9), at(15, 0)));
    QVERIFY(addLog(ctx, 4, 41, day(2011, 3, 31), at(22, 0)));
    QVERIFY(addLog(ctx, 4, 43, day(2011, 4, 1), at(6, 0)));
    QVERIFY(addPair(ctx, 5, day(2011, 2, 7), at(6, 0), at(14, 0)));
    QVERIFY(addLog(ctx, 8, 41, day(2011, 2, 28), at(22, 0)));
    QVERIFY(addLog(ctx, 8, 43, day(2011, 3, 1), at(6, 0)));
    QVERIFY(addLog(ctx, 8, 15, day(2011, 3, 8), 0));
}

// The export's heading row as the files carry it.
inline QStringList headings()
{
    return {QStringLiteral("Kód"), QStringLiteral("Osobní číslo"), QStringLiteral("Jméno"),
            QStringLiteral("Pracovních dnů"), QStringLiteral("Odpracováno hodin"), QStringLiteral("Dovolená"),
            QStringLiteral("Nemoc"), QStringLiteral("Celkem odpracováno za měsíc"),
            QStringLiteral("Stav hodin tento měsíc"), QStringLiteral("Celkem proplaceno hodin"),
            QStringLiteral("Výsledek po proplacení"), QStringLiteral("Konečný výsledek"),
            QStringLiteral("Ranní směna"), QStringLiteral("Ranní směna / víkend"),
            QStringLiteral("Odpolední směnna"), QStringLiteral("Odpolední směnna / víkend"),
            QStringLiteral("Noční směnna"), QStringLiteral("Noční směnna / víkend")};
}

} // namespace PayrollFixture
