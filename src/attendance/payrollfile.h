#pragma once

#include "payrollexport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The files of the payroll export. Both have one heading row and one row per person, with the
// columns "Kód", "Osobní číslo", "Jméno", "Pracovních dnů", the report's eight footer figures
// under its captions and the six shift totals under the report's shift labels ("Ranní směna",
// "Ranní směna / víkend", ...).
//
// Both are written whole or not at all: the content is made aside and put in the file's place
// when complete, so a file that cannot be written leaves nothing half written and an earlier
// file of the name stays as it was.
namespace PayrollFile {

// The column headings shared by both files.
QStringList headings();

// The CSV for Czech Excel: UTF-8 with a byte order mark, ";" between the fields, CRLF line
// ends, every figure as the report prints it (h:mm texts, "CHYBA !!!"). A field with ";", a
// quote or a line break is quoted; a name that a spreadsheet would take for a formula (it
// begins with "=", "+", "-" or "@") is written with a leading "'".
QByteArray csv(const std::vector<PayrollRow> &rows);
bool writeCsv(const QString &fileName, const std::vector<PayrollRow> &rows, QString *error);

// The heading of the XLSX column that flags a missing arrival or departure, and its values:
// in the chosen month (the report then reads "CHYBA !!!" in both results), or only in a month
// before it (the report's " Konečný výsledek " reads "CHYBA !!!").
QString missingPunchHeading();
QString missingPunchText(const MonthlyResult &result);

// The sheet's name: the Czech month and the year ("Březen 2026").
QString sheetName(int month, int year);

// The XLSX workbook of one sheet: the same columns, the figures as numbers of hours in cells
// formatted [h]:mm (an amount of time as a fraction of a day, to the nearest minute, so the
// cells add up), and the
// column missingPunchHeading() last. False with the reason when it cannot be written.
bool writeXlsx(const QString &fileName, const std::vector<PayrollRow> &rows, int month, int year,
               QString *error);

} // namespace PayrollFile
