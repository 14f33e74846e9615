// halvane: the program's entry. Reads the command line and hands over to the program with its
// windows or to one of the commands, which run without any (see commandline.h and commands.h);
// nothing else lives here.
//
// The command is chosen before any application object is made: the program makes a
// QApplication, a command the QCoreApplication or QGuiApplication it needs.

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
        return runProgram(argc, argv, line);
    return Commands::run(argc, argv, line);
}
