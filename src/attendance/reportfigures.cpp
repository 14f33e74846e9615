/*
 * Holds the two fixed tables that name and read the report's footer figures. boxes() pairs each
 * caption with a MonthlyResult text member and a function for its amount. shifts() pairs each
 * shift label with the weekday and weekend text and amount members. Both are function-local
 * statics, built on the first call and returned by reference, so every caller walks the same
 * order, and the printed boxes and the payroll columns depend on it.
 */
#include "reportfigures.h"

namespace ReportFigures {

const std::array<Box, 8> &boxes()
{
    // The captions keep their surrounding blanks for the printed frame; captionText() trims them
    // for headings and text lines.
    static const std::array<Box, 8> list = {{
        {" Odpracováno hodin ", &MonthlyResult::VYSLEDEK_SKUT,
         [](const MonthlyResult &r) { return r.ITEMTOTAL; }},
        {" Dovolená ", &MonthlyResult::VYSLEDEK_DOV, [](const MonthlyResult &r) { return r.DOVOLENA; }},
        {" Nemoc ", &MonthlyResult::VYSLEDEK_NEM, [](const MonthlyResult &r) { return r.NEMOC; }},
        {" Celkem odpracováno za měsíc ", &MonthlyResult::VYSLEDEK_CELKEM,
         [](const MonthlyResult &r) { return r.celkem(); }},
        {" Stav hodin tento měsíc ", &MonthlyResult::VYSLEDEK_PRESC,
         [](const MonthlyResult &r) { return r.PRESCAS; }},
        {" Celkem proplaceno hodin ", &MonthlyResult::VYSLEDEK_PROP,
         [](const MonthlyResult &r) { return r.PROPLACENO; }},
        {" Výsledek po proplacení", &MonthlyResult::KONECNY_VYSLEDEK,
         [](const MonthlyResult &r) { return r.konecny(); }},
        {" Konečný výsledek ", &MonthlyResult::VYSLEDEK_PRESC_ROK,
         [](const MonthlyResult &r) { return r.PRESCAS_ROK; }},
    }};
    return list;
}

const std::array<Shift, 3> &shifts()
{
    static const std::array<Shift, 3> list = {{
        {"Ranní směna:", &MonthlyResult::VYSLEDEK_RANNI, &MonthlyResult::VYSLEDEK_RANNI_V,
         &MonthlyResult::RANNI, &MonthlyResult::RANNI_VIKEND},
        {"Odpolední směnna:", &MonthlyResult::VYSLEDEK_ODPO, &MonthlyResult::VYSLEDEK_ODPO_V,
         &MonthlyResult::ODPOLEDNI, &MonthlyResult::ODPOLEDNI_VIKEND},
        {"Noční směnna:", &MonthlyResult::VYSLEDEK_NOCNI, &MonthlyResult::VYSLEDEK_NOCNI_V,
         &MonthlyResult::NOCNI, &MonthlyResult::NOCNI_VIKEND},
    }};
    return list;
}

QString weekendLabel() { return QStringLiteral("/ víkend:"); }
QString workingDaysLabel() { return QStringLiteral("Pracovních dnů:"); }

} // namespace ReportFigures
