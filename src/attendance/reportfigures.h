#pragma once

#include "monthlycomputation.h"

#include <QString>

#include <array>

// The figures of the report's group footer, each with the report's own caption, the text the
// report prints and the amount behind it (hundredths of a second). The printed report, its text
// form and the payroll export all take their captions and values from here, so a figure is
// named and read in one place.
namespace ReportFigures {

// One of the eight captioned boxes.
struct Box
{
    const char *caption;                       // UTF-8, with the report's blanks
    QString MonthlyResult::*text;              // as the report prints it
    qint64 (*amount)(const MonthlyResult &);   // the amount the text shows

    QString captionText() const { return QString::fromUtf8(caption).trimmed(); }
};

// One of the three shift lines: its label and the weekday and weekend totals.
struct Shift
{
    const char *label;                         // UTF-8, with its colon ("Ranní směna:")
    QString MonthlyResult::*weekdayText;
    QString MonthlyResult::*weekendText;
    qint64 MonthlyResult::*weekday;
    qint64 MonthlyResult::*weekend;

    QString labelText() const { return QString::fromUtf8(label); }
};

// The boxes in the report's order: " Odpracováno hodin ", " Dovolená ", " Nemoc ",
// " Celkem odpracováno za měsíc ", " Stav hodin tento měsíc ", " Celkem proplaceno hodin ",
// " Výsledek po proplacení", " Konečný výsledek ".
const std::array<Box, 8> &boxes();
// The shift lines from the top: morning, afternoon, night.
const std::array<Shift, 3> &shifts();
// The label in front of each weekend total: "/ víkend:".
QString weekendLabel();
// The label of the heading's working days: "Pracovních dnů:".
QString workingDaysLabel();

} // namespace ReportFigures
