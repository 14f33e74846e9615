// halvane: the executable users and scripts call. Reads the command line, runs the commands
// (see commands.h) without any window, and hands the program with its windows over to
// halvane-gui (see guiprogram.h); nothing else lives here.
//
// This executable does not link the widgets: `halvane report`, `export`, `audit` and the others
// start without them, also where no window system is installed.

#include "commandline.h"
#include "commands.h"
#include "guiprogram.h"

#include <QStringList>
#include <QTextStream>

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::parse(args);
    if (!line.error().isEmpty()) {
        QTextStream err(stderr);
        return line.refuse(err);
    }
    if (line.help()) {
        QTextStream(stdout) << line.usage();
        return 0;
    }
    if (line.command() == CommandLine::Command::Program)
        return GuiProgram::start(argc, argv);
    return Commands::run(argc, argv, line);
}
