// halvane-gui: the program with its windows (the frame, the login and the windows of its
// commands). Users start it through halvane, which reads the command line and hands over to
// this executable in the same process when no command is given (see guiprogram.h); the
// commands never load the widgets this one links.

#include "commandline.h"
#include "commands.h"
#include "datacontext.h"
#include "mainframe.h"
#include "messageboxreporter.h"
#include "pgstore.h"
#include "programwindows.h"
#include "translations.h"

#include <QApplication>
#include <QInputDialog>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// The program started from the desktop has no terminal: the refusal is shown in a box as well.
void showMissingDataDir(int argc, char **argv, const QString &dir)
{
    QApplication app(argc, argv);
    Translations::install(nullptr);
    MessageArgs args;
    args.file = dir;
    MessageBoxReporter().report(MessageId::NoDataDirectory, args);
}

int runProgram(int argc, char **argv, const CommandLine &line)
{
    QString dir;
    QString problem;
    if (!Commands::dataDirectory(line, &dir, &problem)) {
        std::fprintf(stderr, "halvane: %s\n", problem.toUtf8().constData());
        showMissingDataDir(argc, argv, dir);
        return CommandLine::UsageExitCode;
    }
    QString server;
    if (!Commands::serverOf(line, dir, &server, &problem)) {
        std::fprintf(stderr, "halvane: %s\n", problem.toUtf8().constData());
        return CommandLine::UsageExitCode;
    }
    DataContext::setServer(server);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("halvane"));
    PgStore::setPasswordPrompt([](const QString &server) {
        return QInputDialog::getText(nullptr, QStringLiteral("Heslo"),
                                     QStringLiteral("Heslo k serveru %1:").arg(server), QLineEdit::Password);
    });
    return MainFrame::runProgram(dir, programWindows());
}

} // namespace

int main(int argc, char **argv)
{
    // halvane has read this line already; it is read again here for its values, and refused the
    // same way when this executable is started by hand with a line halvane would refuse.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::parse(args);
    QTextStream err(stderr);
    if (!line.error().isEmpty())
        return line.refuse(err);
    if (line.help()) {
        QTextStream(stdout) << line.usage();
        return 0;
    }
    if (line.command() != CommandLine::Command::Program)
        return line.refuse(err, QStringLiteral("the commands run through halvane, not halvane-gui"));
    return runProgram(argc, argv, line);
}
