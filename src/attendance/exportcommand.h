#pragma once

class CommandLine;
class QTextStream;

// The command line of the payroll export, for month-end runs:
//
//   halvane export --month M --year YYYY [--data DIR] [--server URI] (--csv FILE | --xlsx FILE)
//                  [--person KOD]
//
// `line` is an export's command line, understood (CommandLine::parse); here its values are
// judged. The tables are on the server given, else on the server the station's halvane.INI in
// DIR names, else the files of DIR. One row per person with attendance records in the month
// (everybody, or the person KOD), as PayrollExport makes them; the file as PayrollFile writes
// it, whole or not at all. The shift boundaries are those of SETINGS record 1, as for the
// report; the settings file is neither read nor written. On success one line on `out` names
// the file and the number of people.
//
// Exit codes, as the report's: 0 done; 1 no attendance records in the month (nothing written);
// 2 a wrong value: a month outside 1..12, a year outside 1801..2099, an unknown person or a
// data directory or a server without the program's tables (nothing written); 3 the server could
// not be used, a table could not be read or the file could not be written (an earlier file of
// the name stays as it was).
//
// Needs a QCoreApplication only.
int runExportCommand(const CommandLine &line, QTextStream &out, QTextStream &err);
