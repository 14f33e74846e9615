#pragma once

#include <QString>
#include <QStringList>

// The program with its windows is an executable of its own, halvane-gui, so that halvane and
// its commands never load the widgets. halvane hands over to it once it has read a command line
// without a command: on Unix it becomes halvane-gui in the same process (exec), so the pid, the
// standard streams, the exit code and the desktop's view of the program stay halvane's; the
// arguments, the program's name among them, are handed over as they came.
namespace GuiProgram {

// The file name of the executable (halvane-gui, halvane-gui.exe on Windows).
QString fileName();

// Where halvane-gui is looked for by the executable `ownPath` (halvane): beside it first (the
// build tree, or an installation that keeps both in one directory), then in the directory the
// installation puts it in (libexec/halvane under the prefix of bin/halvane).
QStringList candidates(const QString &ownPath);

// Starts the program with its windows for the halvane started with `argc`/`argv`. Returns only
// when halvane-gui could not be started (told on standard error): MissingExitCode when it is
// not found, NotStartedExitCode when it is there but could not be run. On Windows, where no exec
// keeps the process, the program runs as a child and its exit code is returned.
int start(int argc, char **argv);

// The codes of the shells for a command not found and one that cannot be run.
constexpr int MissingExitCode = 127;
constexpr int NotStartedExitCode = 126;

} // namespace GuiProgram
