/*
 * Dispatches an understood command line to one handler per command, each building the Qt
 * application object it needs before anything else, printing results to standard output and
 * failures to standard error. Commands that work on an installation first resolve the data
 * directory and the server through dataDirectory() and serverOf(), then set that server for every
 * DataContext. Only after that do they open a ConsoleSession, which sends table errors to the
 * console and asks the password on the terminal for as long as it lives. Exit codes are 0 for
 * success, 1 for an unsound check or a failed copy or demo, 2 for a refused line or installation,
 * and 3 for an audit that could not be read or printed.
 */
#include "commands.h"

#include "audit.h"
#include "consolereporter.h"
#include "datacontext.h"
#include "demogenerator.h"
#include "errorreporter.h"
#include "exportcommand.h"
#include "pgstore.h"
#include "programsession.h"
#include "reportcommand.h"
#include "tablecheck.h"
#include "tablecopy.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <tuple>

namespace {

// Prints one line to standard error as UTF-8 after the program's name: printError("x") prints
// "halvane: x".
void printError(const QString &text)
{
    std::fprintf(stderr, "halvane: %s\n", text.toUtf8().constData());
}

// Table errors on the console and a server's password asked on the terminal, while a command
// runs.
class ConsoleSession
{
public:
    // Installs the terminal prompt and makes m_reporter the global error reporter; the destructor
    // clears that global pointer again, so it is cleared before m_reporter is destroyed.
    ConsoleSession()
    {
        PgStore::setPasswordPrompt(askPasswordOnTerminal);
        setGlobalErrors(&m_reporter);
    }
    ~ConsoleSession() { setGlobalErrors(nullptr); }
    // Not copyable: a copy's destructor would clear the global reporter while the original still
    // relies on it.
    ConsoleSession(const ConsoleSession &) = delete;
    ConsoleSession &operator=(const ConsoleSession &) = delete;

private:
    ConsoleReporter m_reporter;
};

// The installation a command works on: its data directory and its server (none for the
// files), the server set for every DataContext. False when the command cannot run (told).
bool openInstallation(const CommandLine &line, QString *dir, QString *server)
{
    QString problem;
    // The server is looked up only for a directory that passed, since serverOf() reads the
    // station's settings in it; either failure leaves its reason in the one `problem`.
    if (!Commands::dataDirectory(line, dir, &problem) || !Commands::serverOf(line, *dir, server, &problem)) {
        printError(problem);
        return false;
    }
    // Set before the command makes any DataContext, so each context it opens uses this server; an
    // empty server means the files.
    DataContext::setServer(*server);
    return true;
}

int runCheck(int argc, char **argv, const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    QString dir;
    QString server;
    if (!openInstallation(line, &dir, &server))
        return CommandLine::UsageExitCode;
    // Opened only after the installation was accepted: from here on, table errors go to the
    // console and a server's password is asked on the terminal.
    ConsoleSession session;
    const TableCheckReport report = checkTables(dir);
    for (const TableCheckLine &l : report.lines)
        std::printf("%s\n", l.text().toUtf8().constData());
    std::printf("%s\n", auditCheckText(report.audit).toUtf8().constData());
    for (const QString &name : report.removedSuperJournals)
        std::printf("%s\tstale super-journal removed\n", name.toUtf8().constData());
    std::fflush(stdout);
    // A line that was understood but found unsound tables exits with 1, not 2; the message names
    // the directory, or the server when one is set.
    if (report.sound())
        return 0;
    printError(QStringLiteral("the tables and the audit %1 are not all sound: see the lines above")
                   .arg(server.isEmpty() ? QStringLiteral("in ") + dir : QStringLiteral("on the server")));
    return 1;
}

int runAudit(int argc, char **argv, const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    AuditQuery query;
    query.oldestFirst = true;
    const QString from = line.value(QStringLiteral("from"));
    const QString to = line.value(QStringLiteral("to"));
    // Both bounds take the same steps: a day widens to the whole day, so --from becomes
    // "yyyy-MM-dd 00:00:00" and --to becomes "yyyy-MM-dd 23:59:59", and one day given as both
    // selects exactly that day.
    for (const auto &[text, bound, time] : {std::tuple{from, &query.from, "00:00:00"},
                                            std::tuple{to, &query.to, "23:59:59"}}) {
        if (text.isEmpty())
            continue;
        const QDate day = Audit::parseDay(text);
        if (!day.isValid()) {
            printError(QStringLiteral("not a date: %1 (write 2026-03-02 or 2.3.2026)").arg(text));
            return CommandLine::UsageExitCode;
        }
        *bound = day.toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
    }
    // The bounds are compared as text, which orders them by time because both have the fixed
    // "yyyy-MM-dd HH:mm:ss" form; dates are checked before the installation is opened.
    if (!query.from.isEmpty() && !query.to.isEmpty() && query.from > query.to) {
        printError(QStringLiteral("--from %1 is after --to %2").arg(from, to));
        return CommandLine::UsageExitCode;
    }
    QString dir;
    QString server;
    if (!openInstallation(line, &dir, &server))
        return CommandLine::UsageExitCode;
    ConsoleSession session;
    DataContext context(dir);
    QTextStream out(stdout);
    QString error;
    qint64 written = 0;
    // Exit code 3 sets a failed read or print apart from the 2 of a wrong line.
    if (!Audit::writeText(context.store(), query, out, &written, &error)) {
        printError(QStringLiteral("the audit in %1 could not be read or printed: %2")
                       .arg(server.isEmpty() ? dir : QStringLiteral("the server"), error));
        return 3;
    }
    // An empty result still exits with 0; the note goes to standard error, so standard output
    // holds only entries.
    if (written == 0)
        std::fprintf(stderr, "halvane: no changes recorded%s\n",
                     query.from.isEmpty() && query.to.isEmpty() ? "" : " in that period");
    return 0;
}

// Runs a command that writes to standard output and standard error (report, export).
int runConsoleCommand(int (*command)(const CommandLine &, QTextStream &, QTextStream &), const CommandLine &line)
{
    // The session spans the whole command, and both streams are flushed before the code is
    // returned.
    ConsoleSession session;
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = command(line, out, err);
    out.flush();
    err.flush();
    return code;
}

int runReport(int argc, char **argv, const CommandLine &line)
{
    // The report draws its pages with fonts, so it needs a GUI application, but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made after the variable is set, because the platform is chosen when the application object
    // is built; a QT_QPA_PLATFORM the user set is left as it is.
    QGuiApplication app(argc, argv);
    return runConsoleCommand(runReportCommand, line);
}

// The export needs no GUI: the figures and the files are plain data.
int runExport(int argc, char **argv, const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    return runConsoleCommand(runExportCommand, line);
}

int runDemo(int argc, char **argv, const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    ConsoleSession session;
    QString error;
    const QString server = line.value(QStringLiteral("server"));
    // The demo skips dataDirectory(), because it creates the installation, so a missing directory
    // is not refused; the directory is used only when no --server is given.
    const QString dir = QDir(line.value(QStringLiteral("demo"))).absolutePath();
    const bool made = server.isEmpty() ? DemoGenerator::createDemo(dir, DemoGenerator::DemoOptions{}, &error)
                                       : DemoGenerator::createServerDemo(server, DemoGenerator::DemoOptions{}, &error);
    if (!made) {
        printError(error);
        return 1;
    }
    if (server.isEmpty())
        std::printf("demo installation created in %s\n", dir.toUtf8().constData());
    else
        std::printf("demo installation created on the server\n");
    return 0;
}

int runCopy(int argc, char **argv, const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    ConsoleSession session;
    TableCopy::Summary copied;
    QString error;
    // --from and --to are passed on as given; TableCopy::copy judges what they name.
    if (!TableCopy::copy(line.value(QStringLiteral("from")), line.value(QStringLiteral("to")), &copied, &error)) {
        printError(error);
        return 1;
    }
    qint64 rows = 0;
    // One tab-separated line per table, then the totals; rows sums the tables' counts, so tables
    // of 3 and 5 rows give "copied 2 tables, 8 records, ...".
    for (const TableCopy::Copied &c : copied.tables) {
        std::printf("%s\t%lld\n", tableDef(c.table).externalName, static_cast<long long>(c.rows));
        rows += c.rows;
    }
    // The audit under the name `check` gives it.
    std::printf("audit\t%lld\n", static_cast<long long>(copied.auditEntries));
    std::printf("copied %d tables, %lld records, %lld audit entries\n", int(copied.tables.size()),
                static_cast<long long>(rows), static_cast<long long>(copied.auditEntries));
    return 0;
}

} // namespace

namespace Commands {

// Program is never dispatched here because the caller runs the windows for it, so falling out of
// the switch is marked unreachable; the return follows for builds where Q_UNREACHABLE does not
// stop.
int run(int argc, char **argv, const CommandLine &line)
{
    switch (line.command()) {
    case CommandLine::Command::Check:
        return runCheck(argc, argv, line);
    case CommandLine::Command::Report:
        return runReport(argc, argv, line);
    case CommandLine::Command::Export:
        return runExport(argc, argv, line);
    case CommandLine::Command::Audit:
        return runAudit(argc, argv, line);
    case CommandLine::Command::Copy:
        return runCopy(argc, argv, line);
    case CommandLine::Command::Demo:
        return runDemo(argc, argv, line);
    case CommandLine::Command::Program:
        break;
    }
    Q_UNREACHABLE();
    return CommandLine::UsageExitCode;
}

bool dataDirectory(const CommandLine &line, QString *dir, QString *problem)
{
    *dir = QDir::cleanPath(QDir(line.dataDir()).absolutePath());
    const QFileInfo info(*dir);
    // A missing path and a path that is not a directory are both refused; the result is true only
    // when `problem` is still empty, so it must come in empty.
    if (!info.exists())
        *problem = QStringLiteral("the data directory %1 does not exist (only --demo creates one)").arg(*dir);
    else if (!info.isDir())
        *problem = QStringLiteral("the data directory %1 is not a directory").arg(*dir);
    return problem->isEmpty();
}

bool serverOf(const CommandLine &line, const QString &dir, QString *server, QString *problem)
{
    // The command line wins over the station's halvane.INI.
    *server = line.value(QStringLiteral("server"));
    // An empty --server falls back to the station's settings in `dir`; a problem that
    // serverOfStation leaves makes the result false.
    if (server->isEmpty())
        *server = serverOfStation(dir, problem);
    return problem->isEmpty();
}

} // namespace Commands
