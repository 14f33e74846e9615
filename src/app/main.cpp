// halvane: the program's entry. Reads the command line and hands over to the program or to one
// of its tools; nothing else lives here.
//
//   halvane [--data DIR]          the program, with its tables and halvane.INI in DIR
//   halvane check [--data DIR]    checks every table and prints one line for each
//   halvane report ...            the monthly attendance report as PDF or text
//   halvane export ...            the payroll export of a month as CSV or XLSX
//   halvane audit ...             the changes made in the program, as text
//   halvane --demo DIR            creates DIR with a demo installation
//   halvane copy --from A --to B  copies the tables of one installation into another
//
// DIR is the current directory when not given. With --server URI (or a server named in the
// station's halvane.INI, [Store] Server=) the tables are on that PostgreSQL server instead.

#include "audit.h"
#include "consolereporter.h"
#include "datacontext.h"
#include "demogenerator.h"
#include "errorreporter.h"
#include "exportcommand.h"
#include "mainframe.h"
#include "messageboxreporter.h"
#include "pgstore.h"
#include "programsession.h"
#include "programwindows.h"
#include "reportcommand.h"
#include "tablecheck.h"
#include "tablecopy.h"
#include "translations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <tuple>

namespace {

constexpr int UsageExitCode = 2;

const char usageText[] =
    "usage: halvane [--data DIR] [--server URI]\n"
    "       halvane check [--data DIR] [--server URI]\n"
    "       halvane report --person KOD|all --month M --year YYYY [--data DIR] [--server URI]\n"
    "                      (--pdf FILE | --text)\n"
    "       halvane export --month M --year YYYY [--data DIR] [--server URI]\n"
    "                      (--csv FILE | --xlsx FILE) [--person KOD]\n"
    "       halvane audit [--from DATE] [--to DATE] [--data DIR] [--server URI]\n"
    "       halvane --demo DIR\n"
    "       halvane --demo --server URI\n"
    "       halvane copy --from DIR|URI --to DIR|URI\n"
    "\n"
    "  (no command)   run the program with its tables and halvane.INI in DIR\n"
    "  check          check every table in DIR, print one line per table;\n"
    "                 exit 0 when all are sound, 1 otherwise\n"
    "  report         the monthly attendance report of a person or of everyone\n"
    "  export         the payroll export of a month: one row per person, CSV or XLSX\n"
    "  copy           copy the tables of an installation (a data directory or a\n"
    "                 server) whole into a directory or onto a server that holds none\n"
    "                 yet; exit 0 when copied, 1 otherwise\n"
    "  audit          the changes made in the program (who, when, which window,\n"
    "                 the record and each field before and after), oldest first;\n"
    "                 --from and --to (2026-03-02 or 2.3.2026) narrow it to days\n"
    "  --data DIR     the data directory, which must exist (default: the current\n"
    "                 directory)\n"
    "  --server URI   the tables on this PostgreSQL server (a connection URI such as\n"
    "                 postgresql://user@host:5432/db, or a libpq key=value string);\n"
    "                 without it, the server named in DIR/halvane.INI ([Store] Server=),\n"
    "                 else the table files in DIR. The password comes from libpq's\n"
    "                 password file or service file, or is asked for\n"
    "  --demo DIR     create DIR and fill it with a demo installation (with --server:\n"
    "                 the demo's tables on a server that holds none yet)\n"
    "  -h, --help     show this text\n";

struct CommandLine {
    QString command;                   // empty: the program with its windows
    QString dataDir = QStringLiteral(".");
    QString demoDir;                   // --demo DIR
    bool demo = false;                 // --demo, with a directory or with --server
    QString server;                    // --server URI
    QString from;                      // copy --from DIR|URI, audit --from DATE
    QString to;                        // copy --to DIR|URI, audit --to DATE
    bool help = false;
    QString error;                     // set when the line cannot be understood
};

// The options every command takes. A new option is one more row here.
struct Option {
    const char *name;
    QString CommandLine::*value;       // null for a switch
    bool CommandLine::*flag;           // null for an option with a value
};
const Option options[] = {
    {"--data", &CommandLine::dataDir, nullptr},
    {"--demo", &CommandLine::demoDir, nullptr},
    {"--server", &CommandLine::server, nullptr},
    {"--from", &CommandLine::from, nullptr},
    {"--to", &CommandLine::to, nullptr},
    {"--help", nullptr, &CommandLine::help},
    {"-h", nullptr, &CommandLine::help},
};

const QStringList commands = {QStringLiteral("check"), QStringLiteral("copy"), QStringLiteral("audit")};

CommandLine parse(const QStringList &args)
{
    CommandLine line;
    qsizetype i = 0;
    if (i < args.size() && !args.at(i).startsWith(QLatin1Char('-'))) {
        line.command = args.at(i++);
        if (!commands.contains(line.command)) {
            line.error = QStringLiteral("unknown command: %1").arg(line.command);
            return line;
        }
    }
    for (; i < args.size(); ++i) {
        QString arg = args.at(i);
        QString inlineValue;
        bool hasInline = false;
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); arg.startsWith(QLatin1String("--")) && eq > 0) {
            inlineValue = arg.mid(eq + 1);
            arg.truncate(eq);
            hasInline = true;
        }
        const Option *option = nullptr;
        for (const Option &o : options)
            if (arg == QLatin1String(o.name))
                option = &o;
        if (!option) {
            line.error = QStringLiteral("unknown option: %1").arg(args.at(i));
            return line;
        }
        if (option->flag) {
            if (hasInline) {
                line.error = QStringLiteral("%1 takes no value").arg(arg);
                return line;
            }
            line.*(option->flag) = true;
            continue;
        }
        // The demo on a server has no directory: "--demo --server URI".
        if (option->value == &CommandLine::demoDir)
            line.demo = true;
        if (option->value == &CommandLine::demoDir && !hasInline &&
            (i + 1 >= args.size() || args.at(i + 1).startsWith(QLatin1String("--"))))
            continue;
        if (!hasInline)
            inlineValue = ++i < args.size() ? args.at(i) : QString();
        // "--data=" is no current directory: an empty value is a mistake, as a missing one is.
        if (inlineValue.isEmpty()) {
            line.error = QStringLiteral("%1 needs a value").arg(arg);
            return line;
        }
        line.*(option->value) = inlineValue;
    }
    if ((!line.from.isEmpty() || !line.to.isEmpty()) && line.command != QLatin1String("audit") &&
        line.command != QLatin1String("copy"))
        line.error = QStringLiteral("--from and --to belong to the audit and copy commands");
    return line;
}

void printError(const QString &text)
{
    std::fprintf(stderr, "halvane: %s\n", text.toUtf8().constData());
}

// The data directory as an absolute path. A directory that does not exist is refused: a
// mistyped name must not become a new, empty installation (only --demo makes a directory).
// False with what is wrong in `problem`.
bool prepareDataDir(QString *dir, QString *problem)
{
    *dir = QDir::cleanPath(QDir(*dir).absolutePath());
    const QFileInfo info(*dir);
    if (!info.exists())
        *problem = QStringLiteral("the data directory %1 does not exist (only --demo creates one)").arg(*dir);
    else if (!info.isDir())
        *problem = QStringLiteral("the data directory %1 is not a directory").arg(*dir);
    return problem->isEmpty();
}

// The program started from the desktop has no terminal: the refusal is shown in a box as well.
void showMissingDataDir(int argc, char **argv, const QString &dir)
{
    QApplication app(argc, argv);
    Translations::install(nullptr);
    MessageArgs args;
    args.file = dir;
    MessageBoxReporter().report(MessageId::NoDataDirectory, args);
}

int runCheck(int argc, char **argv, const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    PgStore::setPasswordPrompt(askPasswordOnTerminal);
    ConsoleReporter reporter;
    setGlobalErrors(&reporter);
    const TableCheckReport report = checkTables(line.dataDir);
    for (const TableCheckLine &l : report.lines)
        std::printf("%s\n", l.text().toUtf8().constData());
    for (const QString &name : report.removedSuperJournals)
        std::printf("%s\tstale super-journal removed\n", name.toUtf8().constData());
    std::fflush(stdout);
    setGlobalErrors(nullptr);
    if (report.sound())
        return 0;
    printError(QStringLiteral("the tables %1 are not sound: see the lines above")
                   .arg(line.server.isEmpty() ? QStringLiteral("in ") + line.dataDir : QStringLiteral("on the server")));
    return 1;
}

// Runs a command that writes to standard output and standard error (report, export), its
// table errors reported on the console.
int runConsoleCommand(int (*command)(const QStringList &, QTextStream &, QTextStream &),
                      const QStringList &args)
{
    PgStore::setPasswordPrompt(askPasswordOnTerminal);
    ConsoleReporter reporter;
    setGlobalErrors(&reporter);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = command(args, out, err);
    out.flush();
    err.flush();
    setGlobalErrors(nullptr);
    return code;
}

int runAudit(int argc, char **argv, const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    AuditQuery query;
    query.oldestFirst = true;
    for (const auto &[text, bound, time] : {std::tuple{line.from, &query.from, "00:00:00"},
                                            std::tuple{line.to, &query.to, "23:59:59"}}) {
        if (text.isEmpty())
            continue;
        const QDate day = Audit::parseDay(text);
        if (!day.isValid()) {
            printError(QStringLiteral("not a date: %1 (write 2026-03-02 or 2.3.2026)").arg(text));
            return UsageExitCode;
        }
        *bound = day.toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
    }
    if (!query.from.isEmpty() && !query.to.isEmpty() && query.from > query.to) {
        printError(QStringLiteral("--from %1 is after --to %2").arg(line.from, line.to));
        return UsageExitCode;
    }
    PgStore::setPasswordPrompt(askPasswordOnTerminal);
    ConsoleReporter reporter;
    setGlobalErrors(&reporter);
    DataContext context(line.dataDir);
    QTextStream out(stdout);
    QString error;
    qint64 written = 0;
    const bool ok = Audit::writeText(context.store(), query, out, &written, &error);
    setGlobalErrors(nullptr);
    if (!ok) {
        printError(QStringLiteral("the audit in %1 could not be read or printed: %2")
                       .arg(line.server.isEmpty() ? line.dataDir : QStringLiteral("the server"), error));
        return 3;
    }
    if (written == 0)
        std::fprintf(stderr, "halvane: no changes recorded%s\n",
                     query.from.isEmpty() && query.to.isEmpty() ? "" : " in that period");
    return 0;
}

int runReport(int argc, char **argv, const QStringList &args)
{
    // The report draws its pages with fonts, so it needs a GUI application, but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runConsoleCommand(runReportCommand, args);
}

// The export needs no GUI: the figures and the files are plain data.
int runExport(int argc, char **argv, const QStringList &args)
{
    QCoreApplication app(argc, argv);
    return runConsoleCommand(runExportCommand, args);
}

int runDemo(int argc, char **argv, const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    PgStore::setPasswordPrompt(askPasswordOnTerminal);
    ConsoleReporter reporter;
    setGlobalErrors(&reporter);
    QString error;
    const QString dir = QDir(line.demoDir).absolutePath();
    const bool made = line.server.isEmpty()
                          ? DemoGenerator::createDemo(dir, DemoGenerator::DemoOptions{}, &error)
                          : DemoGenerator::createServerDemo(line.server, DemoGenerator::DemoOptions{}, &error);
    setGlobalErrors(nullptr);
    if (!made) {
        printError(error);
        return 1;
    }
    if (line.server.isEmpty())
        std::printf("demo installation created in %s\n", dir.toUtf8().constData());
    else
        std::printf("demo installation created on the server\n");
    return 0;
}

int runCopy(int argc, char **argv, const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    PgStore::setPasswordPrompt(askPasswordOnTerminal);
    ConsoleReporter reporter;
    setGlobalErrors(&reporter);
    std::vector<TableCopy::Copied> copied;
    QString error;
    const bool done = TableCopy::copy(line.from, line.to, &copied, &error);
    setGlobalErrors(nullptr);
    if (!done) {
        printError(error);
        return 1;
    }
    qint64 rows = 0;
    for (const TableCopy::Copied &c : copied) {
        std::printf("%s\t%lld\n", tableDef(c.table).externalName, static_cast<long long>(c.rows));
        rows += c.rows;
    }
    std::printf("copied %d tables, %lld records\n", int(copied.size()), static_cast<long long>(rows));
    return 0;
}

int runProgram(int argc, char **argv, const CommandLine &line)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("halvane"));
    PgStore::setPasswordPrompt([](const QString &server) {
        return QInputDialog::getText(nullptr, QStringLiteral("Heslo"),
                                     QStringLiteral("Heslo k serveru %1:").arg(server), QLineEdit::Password);
    });
    return MainFrame::runProgram(line.dataDir, programWindows());
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The report and the export have options of their own and parse them themselves.
    if (!args.isEmpty() && args.first() == QLatin1String("report"))
        return runReport(argc, argv, args.mid(1));
    if (!args.isEmpty() && args.first() == QLatin1String("export"))
        return runExport(argc, argv, args);
    CommandLine line = parse(args);
    if (!line.error.isEmpty()) {
        printError(line.error);
        std::fputs(usageText, stderr);
        return UsageExitCode;
    }
    if (line.help) {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (line.command == QLatin1String("copy")) {
        if (line.from.isEmpty() || line.to.isEmpty()) {
            printError(QStringLiteral("copy needs --from and --to"));
            return UsageExitCode;
        }
        return runCopy(argc, argv, line);
    }
    if (line.demo) {
        if (line.demoDir.isEmpty() == line.server.isEmpty()) {
            printError(QStringLiteral("give --demo DIR, or --demo --server URI"));
            return UsageExitCode;
        }
        return runDemo(argc, argv, line);
    }
    if (QString problem; !prepareDataDir(&line.dataDir, &problem)) {
        printError(problem);
        if (line.command.isEmpty())
            showMissingDataDir(argc, argv, line.dataDir);
        return UsageExitCode;
    }
    // The command line wins over the station's halvane.INI.
    if (QString problem; line.server.isEmpty() && (line.server = serverOfStation(line.dataDir, &problem)).isEmpty() &&
                         !problem.isEmpty()) {
        printError(problem);
        return UsageExitCode;
    }
    DataContext::setServer(line.server);
    if (line.command == QLatin1String("check"))
        return runCheck(argc, argv, line);
    if (line.command == QLatin1String("audit"))
        return runAudit(argc, argv, line);
    return runProgram(argc, argv, line);
}
