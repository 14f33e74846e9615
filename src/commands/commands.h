#pragma once

#include "commandline.h"

#include <QString>

// The commands of the command line (check, report, export, audit, copy, the demo), run without
// any window: each makes the application object it needs (QGuiApplication for the report's
// fonts, QCoreApplication for the others), reports table errors on the console and asks a
// server's password on the terminal.
namespace Commands {

// Runs the command of `line`, a line understood (no error, no help) for anything but the
// program itself; returns the exit code.
int run(int argc, char **argv, const CommandLine &line);

// The data directory of `line` as an absolute path in `dir`. A directory that does not exist is
// refused: a mistyped name must not become a new, empty installation (only --demo makes a
// directory). False with what is wrong in `problem`.
bool dataDirectory(const CommandLine &line, QString *dir, QString *problem);

// The server of the tables: --server, else the one the station's halvane.INI in `dir` names,
// else none (the files). False with what is wrong in `problem`.
bool serverOf(const CommandLine &line, const QString &dir, QString *server, QString *problem);

} // namespace Commands
