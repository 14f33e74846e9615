#include "guiprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "halvane: %s\n", text.toUtf8().constData());
}

// The path of this executable, as the system knows it (links resolved), and its arguments.
// A short-lived application object finds them the same way on every system; it is gone again
// before the exec, so nothing of it outlives the hand-over.
struct OwnStart {
    QString path;
    QStringList arguments;
};

OwnStart ownStart(int argc, char **argv)
{
    // The application object may take arguments out of the array it is given: it gets a copy.
    std::vector<char *> copy(argv, argv + argc);
    copy.push_back(nullptr);
    int count = argc;
    QCoreApplication app(count, copy.data());
    return {QCoreApplication::applicationFilePath(), QCoreApplication::arguments()};
}

} // namespace

namespace GuiProgram {

QString fileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("halvane-gui.exe");
#else
    return QStringLiteral("halvane-gui");
#endif
}

QStringList candidates(const QString &ownPath)
{
    const QDir own = QFileInfo(ownPath).absoluteDir();
    QStringList paths{own.filePath(fileName())};
    const QString installed = QDir::cleanPath(own.filePath(QStringLiteral(HALVANE_GUI_FROM_BINDIR "/") + fileName()));
    if (!paths.contains(installed))
        paths << installed;
    return paths;
}

int start(int argc, char **argv)
{
    const OwnStart own = ownStart(argc, argv);
    const QStringList paths = candidates(own.path);
    QString gui;
    for (const QString &path : paths) {
        if (QFileInfo(path).isFile()) {
            gui = path;
            break;
        }
    }
    if (gui.isEmpty()) {
        printError(QStringLiteral("the program's windows (%1) are not installed: looked for %2; the commands "
                                  "check, report, export, audit, copy and --demo run without them")
                       .arg(fileName(), paths.join(QStringLiteral(" and "))));
        return MissingExitCode;
    }
#ifdef Q_OS_WIN
    const int code = QProcess::execute(gui, own.arguments.mid(1));
    if (code < 0) {
        printError(QStringLiteral("the program's windows (%1) could not be started").arg(gui));
        return NotStartedExitCode;
    }
    return code;
#else
    std::fflush(stdout);
    std::fflush(stderr);
    execv(QFile::encodeName(gui).constData(), argv);
    const int error = errno;
    printError(QStringLiteral("the program's windows (%1) could not be started: %2")
                   .arg(gui, QString::fromLocal8Bit(std::strerror(error))));
    return NotStartedExitCode;
#endif
}

} // namespace GuiProgram
