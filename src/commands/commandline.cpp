/*
 * Turns the program's argument list into a command, its option values and an error text, and
 * writes the usage from the same two tables: optionDefs names each option and says whether it
 * takes a value, and commandDefs lists for each command the options it accepts, those it requires
 * and those of which exactly one must be given. parse picks the command from the first argument,
 * lets QCommandLineParser read only that command's options and rewords the parser's failures. It
 * then checks duplicates, empty values, the demo form, required options and the one-of group.
 * refuse prints the error with the matching usage and returns the usage exit code.
 */
#include "commandline.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <vector>

namespace {

// Every option of the command line; a switch has no value name.
struct OptionDef
{
    const char *name;
    // Null makes the option a switch; text is the only one.
    const char *valueName;
    const char *text;        // its line in the usage
};
// Only data, server and demo have usage lines of their own; the other options are described in
// their commands' texts.
const OptionDef optionDefs[] = {
    {"data", "DIR",
     "  --data DIR     the data directory, which must exist (default: the current\n"
     "                 directory)\n"},
    {"server", "URI",
     "  --server URI   the tables on this PostgreSQL server (a connection URI such as\n"
     "                 postgresql://user@host:5432/db, or a libpq key=value string);\n"
     "                 without it, the server named in DIR/halvane.INI ([Store] Server=),\n"
     "                 else the table files in DIR. The password comes from libpq's\n"
     "                 password file or service file, or is asked for\n"},
    {"demo", "DIR",
     "  --demo DIR     create DIR and fill it with a demo installation (with --server:\n"
     "                 the demo's tables on a server that holds none yet)\n"},
    {"person", "KOD", nullptr},
    {"month", "M", nullptr},
    {"year", "YYYY", nullptr},
    {"pdf", "FILE", nullptr},
    {"text", nullptr, nullptr},
    {"csv", "FILE", nullptr},
    {"xlsx", "FILE", nullptr},
    {"from", "FROM", nullptr},
    {"to", "TO", nullptr},
};

const OptionDef *findOption(const QString &name)
{
    for (const OptionDef &o : optionDefs)
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

// An option the program has, by name.
const OptionDef &optionDef(const char *name)
{
    // Dereferences without a check, so the name must be in optionDefs; every name used in
    // commandDefs is.
    return *findOption(QLatin1String(name));
}

// A command: the options it takes, those it needs, and its lines in the usage.
struct CommandDef
{
    CommandLine::Command command;
    const char *name;                            // empty: the program (and the demo)
    std::vector<const char *> options;
    std::vector<const char *> required;
    std::vector<const char *> oneOf;             // exactly one of these, when not empty
    const char *synopsis;                        // after "halvane "
    const char *text;                            // its lines in the usage
};

const std::vector<CommandDef> &commandDefs()
{
    // Built once on first use. Two entries, Program and Demo, have no name, so parse never selects
    // them from the first argument; Demo is reached only through --demo, and its null text leaves
    // only its synopsis in the usage.
    static const std::vector<CommandDef> defs = {
        {CommandLine::Command::Program, "", {"data", "server", "demo"}, {}, {},
         "[--data DIR] [--server URI]\n",
         "  (no command)   run the program with its tables and halvane.INI in DIR\n"},
        {CommandLine::Command::Check, "check", {"data", "server"}, {}, {},
         "check [--data DIR] [--server URI]\n",
         "  check          check every table in DIR, print one line per table;\n"
         "                 exit 0 when all are sound, 1 otherwise\n"},
        {CommandLine::Command::Report, "report",
         {"person", "month", "year", "data", "server", "pdf", "text"}, {"person", "month", "year"}, {"pdf", "text"},
         "report --person KOD|all --month M --year YYYY [--data DIR] [--server URI]\n"
         "                      (--pdf FILE | --text)\n",
         "  report         the monthly attendance report of a person (or of everybody with\n"
         "                 records in the month) as a PDF file or as text on standard output;\n"
         "                 exit 1 when there is no record to report, 3 when a table, the file\n"
         "                 or standard output cannot be read or written\n"},
        {CommandLine::Command::Export, "export",
         {"month", "year", "data", "server", "csv", "xlsx", "person"}, {"month", "year"}, {"csv", "xlsx"},
         "export --month M --year YYYY [--data DIR] [--server URI]\n"
         "                      (--csv FILE | --xlsx FILE) [--person KOD]\n",
         "  export         the payroll export of a month: one row per person with attendance\n"
         "                 records (or the person KOD) as CSV for Czech Excel or as XLSX;\n"
         "                 exit 1 when there is no record in the month, 3 when a table cannot\n"
         "                 be read or the file cannot be written\n"},
        {CommandLine::Command::Audit, "audit", {"from", "to", "data", "server"}, {}, {},
         "audit [--from DATE] [--to DATE] [--data DIR] [--server URI]\n",
         "  audit          the changes made in the program (who, when, which window,\n"
         "                 the record and each field before and after), oldest first;\n"
         "                 --from and --to (2026-03-02 or 2.3.2026) narrow it to days;\n"
         "                 exit 3 when they cannot be read or printed\n"},
        {CommandLine::Command::Demo, "", {"demo", "server"}, {}, {},
         "--demo DIR\n"
         "       halvane --demo --server URI\n",
         nullptr},
        {CommandLine::Command::Copy, "copy", {"from", "to"}, {"from", "to"}, {},
         "copy --from DIR|URI --to DIR|URI\n",
         "  copy           copy the tables of an installation (a data directory or a\n"
         "                 server) whole, with the history of its changes, into a directory\n"
         "                 or onto a server that holds none yet; exit 0 when copied,\n"
         "                 1 otherwise\n"},
    };
    return defs;
}

const CommandDef &commandDef(CommandLine::Command command)
{
    for (const CommandDef &c : commandDefs())
        if (c.command == command)
            return c;
    // Every Command that parse can set has an entry here.
    Q_UNREACHABLE();
}

const char helpText[] = "  -h, --help     show this text\n";
const char usageExitText[] = "A wrong command line ends with exit code 2.\n";

QString dashed(const char *name)
{
    return QStringLiteral("--") + QLatin1String(name);
}

// "--a", "--a and --b", "--a, --b and --c"
QString listed(const std::vector<const char *> &names, const QString &last)
{
    // The names must not be empty; parse calls this only with missing options. With " and " as
    // last, {person, year} gives "--person and --year".
    QStringList words;
    for (const char *n : names)
        words << dashed(n);
    const QString end = words.takeLast();
    return words.isEmpty() ? end : words.join(QStringLiteral(", ")) + last + end;
}

// The name of an option as typed: "--data" of "--data=x".
QString typedName(const QString &argument)
{
    // With no '=', indexOf gives -1 and left returns the whole argument.
    return argument.left(argument.indexOf(QLatin1Char('=')));
}

// The name of an option without its dashes and value: "data" of "--data=x".
QString bareName(const QString &argument)
{
    // Every leading dash goes, so "-demo" and "--demo" both give "demo", matching the single-dash
    // long options that parse accepts.
    qsizetype start = 0;
    while (start < argument.size() && argument.at(start) == QLatin1Char('-'))
        ++start;
    return typedName(argument).mid(start);
}

bool isOption(const QString &argument)
{
    // A lone "-" is a positional argument, not an option.
    return argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    QStringList args = arguments;
    // A first argument that is not an option names the command; an unknown name is an error at
    // once, and the name is cleared so refuse prints only "halvane:".
    if (!args.isEmpty() && !isOption(args.first())) {
        line.m_commandName = args.takeFirst();
        line.m_command = Command::Program;
        for (const CommandDef &c : commandDefs())
            if (*c.name && line.m_commandName == QLatin1String(c.name))
                line.m_command = c.command;
        if (line.m_command == Command::Program) {
            line.m_error = QStringLiteral("unknown command: %1").arg(line.m_commandName);
            line.m_commandName.clear();
            return line;
        }
    }

    // The demo on a server has no directory ("--demo --server URI"): QCommandLineParser knows
    // no option whose value may be left out, so a bare --demo is taken out here.
    bool bareDemo = false;
    if (line.m_command == Command::Program) {
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString &a = args.at(i);
            if (a == QLatin1String("--")) // what follows are no options
                break;
            // A --demo or -demo followed by nothing or by another option is taken out and
            // remembered, while "--demo DIR" stays for the parser. Example: "--demo --server URI"
            // leaves "--server URI" and sets bareDemo. Only the first such --demo is removed.
            if ((a == QLatin1String("--demo") || a == QLatin1String("-demo"))
                && (i + 1 == args.size() || isOption(args.at(i + 1)))) {
                bareDemo = true;
                args.removeAt(i);
                break;
            }
        }
    }

    const CommandDef &def = commandDef(line.m_command);
    QCommandLineParser parser;
    // "-data x" is read as "--data x", not as the letters d, a, t, a.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    // Only the chosen command's options are declared, so any other option is reported as unknown.
    for (const char *name : def.options) {
        const OptionDef &o = optionDef(name);
        parser.addOption(o.valueName ? QCommandLineOption(QLatin1String(o.name), QString(), QLatin1String(o.valueName))
                                     : QCommandLineOption(QLatin1String(o.name)));
    }
    // QCommandLineParser takes its first element as the program name, so one is put in front.
    if (!parser.parse(QStringList{QStringLiteral("halvane")} + args)) {
        // The parser's own texts name no command and differ from the program's: say it here.
        if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
            // The message names the option as the user wrote it: "-foo=1" gives "unknown option:
            // -foo"; the double-dashed name is only a fallback.
            QString typed = QStringLiteral("--") + unknown.first();
            for (const QString &a : args)
                if (isOption(a) && bareName(a) == unknown.first()) {
                    typed = typedName(a);
                    break;
                }
            line.m_error = QStringLiteral("unknown option: %1").arg(typed);
            return line;
        }
        const QString last = args.isEmpty() ? QString() : args.last();
        const OptionDef *lastOption = isOption(last) ? findOption(bareName(last)) : nullptr;
        // A value option given last with no '=' has lost its value: "report --pdf" gives "--pdf
        // needs a value".
        if (lastOption && lastOption->valueName && !last.contains(QLatin1Char('='))) {
            line.m_error = QStringLiteral("%1 needs a value").arg(last);
            return line;
        }
        for (const QString &a : args) {
            const QString name = bareName(a);
            const OptionDef *o = findOption(name);
            // A switch or the help option written with a value, such as "--text=yes", gets its own
            // message.
            if (isOption(a) && a.contains(QLatin1Char('='))
                && (name == QLatin1String("h") || name == QLatin1String("help") || (o && !o->valueName))) {
                line.m_error = QStringLiteral("%1 takes no value").arg(typedName(a));
                return line;
            }
        }
        // Any other failure keeps the parser's own text.
        line.m_error = parser.errorText();
        return line;
    }
    line.m_help = parser.isSet(help);
    // Each command takes options only, so any positional argument is refused, and the message
    // names the first one.
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty()) {
        line.m_error = QStringLiteral("unexpected argument: %1").arg(extra.first());
        return line;
    }
    for (const char *name : def.options) {
        const OptionDef &o = optionDef(name);
        if (!parser.isSet(QLatin1String(name)))
            continue;
        // A switch is stored with an empty value, so it counts as set in the checks below.
        if (!o.valueName) {
            line.m_values.insert(QLatin1String(name), QString());
            continue;
        }
        const QStringList values = parser.values(QLatin1String(name));
        // An option given twice is an error; the last one does not win.
        if (values.size() > 1) {
            line.m_error = QStringLiteral("%1 is given more than once").arg(dashed(name));
            return line;
        }
        // "--data=" is no current directory: an empty value is a mistake, as a missing one is.
        if (values.first().isEmpty()) {
            line.m_error = QStringLiteral("%1 needs a value").arg(dashed(name));
            return line;
        }
        line.m_values.insert(QLatin1String(name), values.first());
    }
    // With help, the required options and the one-of group are not checked, so "report --help"
    // succeeds.
    if (line.m_help)
        return line;

    // Any --demo turns the program into the demo command, which returns here without the required
    // checks.
    if (line.m_command == Command::Program && (bareDemo || line.isSet(QStringLiteral("demo")))) {
        line.m_command = Command::Demo;
        // Exactly one of --demo DIR and --server is needed, and --data is not allowed: "--demo
        // DIR" and a bare "--demo --server URI" pass, while a bare --demo alone, or --demo DIR
        // with --server, fails.
        if (line.isSet(QStringLiteral("demo")) == line.isSet(QStringLiteral("server"))
            || line.isSet(QStringLiteral("data")))
            line.m_error = QStringLiteral("give --demo DIR, or --demo --server URI");
        return line;
    }
    std::vector<const char *> missing;
    for (const char *name : def.required)
        if (!line.isSet(QLatin1String(name)))
            missing.push_back(name);
    // All missing required options are named in one message: "--person and --year are required",
    // or "--month is required" when only one is missing.
    if (!missing.empty()) {
        line.m_error = missing.size() == 1 ? QStringLiteral("%1 is required").arg(listed(missing, QString()))
                                           : QStringLiteral("%1 are required").arg(listed(missing, QStringLiteral(" and ")));
        return line;
    }
    if (!def.oneOf.empty()) {
        int given = 0;
        QStringList choices;
        for (const char *name : def.oneOf) {
            given += line.isSet(QLatin1String(name)) ? 1 : 0;
            const OptionDef &o = optionDef(name);
            choices << (o.valueName ? dashed(name) + QLatin1Char(' ') + QLatin1String(o.valueName) : dashed(name));
        }
        // Zero of the group fails, and so does more than one: with neither, report says "give one
        // of --pdf FILE and --text".
        if (given != 1)
            line.m_error = QStringLiteral("give one of %1").arg(choices.join(QStringLiteral(" and ")));
    }
    return line;
}

QString CommandLine::dataDir() const
{
    // Without --data the data directory is the current one.
    return isSet(QStringLiteral("data")) ? value(QStringLiteral("data")) : QStringLiteral(".");
}

bool CommandLine::number(const QString &option, qint64 low, qint64 high, qint64 *result, QString *error) const
{
    bool ok = false;
    const QString text = value(option);
    // Spaces around the number are ignored, but the message quotes the value as typed.
    const qint64 v = text.trimmed().toLongLong(&ok);
    // The range is inclusive: with low 1 and high 12, "12" passes and "13" fails. result is
    // written only on success.
    if (!ok || v < low || v > high) {
        *error = QStringLiteral("--%1 must be %2 to %3, not \"%4\"").arg(option).arg(low).arg(high).arg(text);
        return false;
    }
    *result = v;
    return true;
}

QString CommandLine::programUsage()
{
    QString synopses;
    QString texts;
    // The first synopsis starts with "usage: halvane ", and each later one with spaces and the
    // program name so the lines align.
    for (const CommandDef &c : commandDefs()) {
        synopses += (synopses.isEmpty() ? QStringLiteral("usage: halvane ") : QStringLiteral("       halvane "))
                    + QLatin1String(c.synopsis);
        if (c.text)
            texts += QLatin1String(c.text);
    }
    // The shared options follow the command texts, in this fixed order.
    for (const char *name : {"data", "server", "demo"})
        texts += QLatin1String(optionDef(name).text);
    return synopses + QLatin1Char('\n') + texts + QLatin1String(helpText) + QLatin1Char('\n')
           + QLatin1String(usageExitText);
}

QString CommandLine::usage() const
{
    // The program and the demo share the full usage, which lists every command.
    if (m_command == Command::Program || m_command == Command::Demo)
        return programUsage();
    const CommandDef &def = commandDef(m_command);
    QString text = QStringLiteral("usage: halvane ") + QLatin1String(def.synopsis) + QLatin1Char('\n')
                   + QLatin1String(def.text);
    // Of a command's options, only those with a usage line of their own add one; the rest are
    // explained in the command's text.
    for (const char *name : def.options)
        if (const char *line = optionDef(name).text)
            text += QLatin1String(line);
    return text + QLatin1String(helpText) + QLatin1Char('\n') + QLatin1String(usageExitText);
}

int CommandLine::refuse(QTextStream &err, const QString &error) const
{
    // The prefix carries the command name when one was recognised, as in "halvane report: "; a
    // non-empty error passed here replaces the one parse recorded.
    err << QStringLiteral("halvane") << (m_commandName.isEmpty() ? QString() : QLatin1Char(' ') + m_commandName)
        << QStringLiteral(": ") << (error.isEmpty() ? m_error : error) << '\n'
        << usage();
    err.flush();
    return UsageExitCode;
}
