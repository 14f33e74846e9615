/*
 * Checks CommandLine::parse against one table of argument lists it must accept and one it must
 * refuse. understood() reads back all twelve known options for each row, so any option a row
 * leaves out must come back unset and empty. refused() compares only the error text. The last two
 * tests cover refuse(), which writes the message and usage to a stream and returns the exit code,
 * and number(), which checks an option's whole-number value against a range.
 */
#include "commandline.h"

#include <QTextStream>
#include <QtTest>

// Registering the enum as a metatype lets it be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(CommandLine::Command)

// The command line as every form the usage and the README show it, and as a careless hand
// types it: each form understood with its values, each mistake told in words of the program
// (never the parser library's own) and refused with exit code 2.
class TstCommandLineParse : public QObject
{
    Q_OBJECT

private slots:
    void understood_data();
    void understood();
    void refused_data();
    void refused();
    void refusalShowsTheCommandsUsage();
    void numbers();
};

using Values = QMap<QString, QString>;

void TstCommandLineParse::understood_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<CommandLine::Command>("command");
    QTest::addColumn<Values>("values");
    QTest::addColumn<bool>("help");
    using C = CommandLine::Command;
    // Splitting with SkipEmptyParts turns the null QString of the first row into an empty argument
    // list, the program run with no arguments; help defaults to false.
    const auto row = [](const char *name, const QString &line, C command, Values values, bool help = false) {
        QTest::newRow(name) << line.split(QLatin1Char(' '), Qt::SkipEmptyParts) << command << values << help;
    };
    row("the program", QString(), C::Program, {});
    row("the program, a directory", QStringLiteral("--data /srv/h"), C::Program, {{"data", "/srv/h"}});
    row("the program on a server", QStringLiteral("--data=/srv/h --server postgresql://h@db/h"), C::Program,
        {{"data", "/srv/h"}, {"server", "postgresql://h@db/h"}});
    row("check", QStringLiteral("check --server s --data d"), C::Check, {{"server", "s"}, {"data", "d"}});
    // A switch such as --text is expected as set with an empty value, so isSet and value are
    // checked separately.
    row("report", QStringLiteral("report --person all --month 3 --year 2011 --data d --text"), C::Report,
        {{"person", "all"}, {"month", "3"}, {"year", "2011"}, {"data", "d"}, {"text", ""}});
    row("report to a PDF", QStringLiteral("report --pdf=b.pdf --year=2011 --month=3 --person=7 --server=s"), C::Report,
        {{"person", "7"}, {"month", "3"}, {"year", "2011"}, {"pdf", "b.pdf"}, {"server", "s"}});
    row("export", QStringLiteral("export --month 3 --year 2011 --xlsx m.xlsx --person 7"), C::Export,
        {{"month", "3"}, {"year", "2011"}, {"xlsx", "m.xlsx"}, {"person", "7"}});
    row("audit", QStringLiteral("audit --from 2026-03-02 --to 3.3.2026 --data d"), C::Audit,
        {{"from", "2026-03-02"}, {"to", "3.3.2026"}, {"data", "d"}});
    row("audit of everything", QStringLiteral("audit"), C::Audit, {});
    row("copy", QStringLiteral("copy --from /srv/h --to postgresql://o@db/h"), C::Copy,
        {{"from", "/srv/h"}, {"to", "postgresql://o@db/h"}});
    row("demo", QStringLiteral("--demo /tmp/demo"), C::Demo, {{"demo", "/tmp/demo"}});
    // When --demo is a switch beside --server, the command is Demo but "demo" itself must read as
    // unset, because the row's values hold only "server".
    row("demo on a server", QStringLiteral("--demo --server s"), C::Demo, {{"server", "s"}});
    row("demo on a server, the other way round", QStringLiteral("--server s --demo"), C::Demo, {{"server", "s"}});
    // The word after an option that takes a value is its value even when it begins with a dash.
    row("a value that starts with a dash", QStringLiteral("check --data -d"), C::Check, {{"data", "-d"}});
    row("a long option with one dash", QStringLiteral("check -data d"), C::Check, {{"data", "d"}});
    // Help gives no error, keeps the command it belongs to (here Program) and sets help().
    row("help", QStringLiteral("-h"), C::Program, {}, true);
    row("a command's help", QStringLiteral("report --help"), C::Report, {}, true);
}

void TstCommandLineParse::understood()
{
    QFETCH(QStringList, args);
    QFETCH(CommandLine::Command, command);
    QFETCH(Values, values);
    QFETCH(bool, help);
    const CommandLine line = CommandLine::parse(args);
    QCOMPARE(line.error(), QString());
    QCOMPARE(line.command(), command);
    QCOMPARE(line.help(), help);
    // The same names for every row: a parser that set an extra option, or gave a value to an unset
    // one, fails here.
    for (const char *name : {"data", "server", "demo", "person", "month", "year", "pdf", "text", "csv", "xlsx",
                             "from", "to"}) {
        const QString option = QLatin1String(name);
        QCOMPARE(line.isSet(option), values.contains(option));
        QCOMPARE(line.value(option), values.value(option));
    }
    // Without --data the data directory falls back to ".".
    QCOMPARE(line.dataDir(), values.value(QStringLiteral("data"), QStringLiteral(".")));
}

void TstCommandLineParse::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    const auto row = [](const char *name, const QString &line, const char *error) {
        // No SkipEmptyParts here, so a trailing space leaves an empty last word, which the rows
        // below rely on.
        QTest::newRow(name) << line.split(QLatin1Char(' ')) << QString::fromUtf8(error);
    };
    // The trailing space keeps the appended options as separate words, and the three required
    // report options are already met.
    const QString report = QStringLiteral("report --person 3 --month 3 --year 2011 ");
    row("unknown command", QStringLiteral("chekc"), "unknown command: chekc");
    row("unknown option", QStringLiteral("--colour red"), "unknown option: --colour");
    row("unknown option with a value", report + QStringLiteral("--text --colour=red"), "unknown option: --colour");
    row("another command's option", QStringLiteral("check --from 2026-01-01"), "unknown option: --from");
    row("the demo's option on a command", QStringLiteral("check --demo d"), "unknown option: --demo");
    row("copy on the files of a directory", QStringLiteral("copy --from a --to b --data d"), "unknown option: --data");
    row("value missing", report + QStringLiteral("--text --data"), "--data needs a value");
    row("empty value", QStringLiteral("check --data="), "--data needs a value");
    // "--data " splits into "--data" and an empty word, and that empty word must count as no value
    // at all.
    row("empty value as its own word", QStringLiteral("--data "), "--data needs a value");
    row("empty demo directory", QStringLiteral("--demo="), "--demo needs a value");
    row("given twice", QStringLiteral("export --month 3 --month 4 --year 2011 --csv f"), "--month is given more than once");
    row("a switch with a value", report + QStringLiteral("--text=yes"), "--text takes no value");
    row("help with a value", QStringLiteral("--help=yes"), "--help takes no value");
    row("a stray word", QStringLiteral("export --month 3 --year 2011 --csv f extra"), "unexpected argument: extra");
    row("a required option left out", QStringLiteral("report --person 3 --year 2011 --text"), "--month is required");
    // Several missing required options are named in one message, joined with commas and a final
    // "and".
    row("required options left out", QStringLiteral("report --text"), "--person, --month and --year are required");
    row("copy without its target", QStringLiteral("copy --from a"), "--to is required");
    // Report needs exactly one output, and export needs exactly one of its two files, as the next
    // row shows.
    row("neither output", QStringLiteral("report --person 3 --month 3 --year 2011"), "give one of --pdf FILE and --text");
    row("both outputs", QStringLiteral("export --month 3 --year 2011 --csv a --xlsx b"),
        "give one of --csv FILE and --xlsx FILE");
    // The demo takes exactly one place, a directory or a server, and never --data; all three wrong
    // forms share one message.
    row("demo nowhere", QStringLiteral("--demo"), "give --demo DIR, or --demo --server URI");
    row("demo in a directory and on a server", QStringLiteral("--demo d --server s"),
        "give --demo DIR, or --demo --server URI");
    row("demo with a data directory", QStringLiteral("--demo d --data e"), "give --demo DIR, or --demo --server URI");
}

void TstCommandLineParse::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    QCOMPARE(CommandLine::parse(args).error(), error);
}

// A refusal names the command and shows its own usage; the program's shows every command.
void TstCommandLineParse::refusalShowsTheCommandsUsage()
{
    QString text;
    QTextStream err(&text);
    // refuse() returns exit code 2 and starts its text with the program and command name, then the
    // error, then that command's usage alone.
    QCOMPARE(CommandLine::parse({QStringLiteral("export"), QStringLiteral("--month=3")}).refuse(err), 2);
    QVERIFY2(text.startsWith(QStringLiteral("halvane export: --year is required\nusage: halvane export --month M")),
             qPrintable(text));
    // The report form missing from the text shows that only export's usage was printed.
    QVERIFY2(!text.contains(QStringLiteral("halvane report")), qPrintable(text));

    text.clear();
    // A refusal with no command is prefixed "halvane:" and followed by the whole usage.
    QCOMPARE(CommandLine::parse({QStringLiteral("--bogus")}).refuse(err), 2);
    QVERIFY2(text.startsWith(QStringLiteral("halvane: unknown option: --bogus\nusage: halvane [--data DIR]")),
             qPrintable(text));
    for (const char *form : {"halvane check [--data DIR] [--server URI]", "halvane report --person KOD|all",
                             "halvane export --month M --year YYYY", "halvane audit [--from DATE] [--to DATE]",
                             "halvane --demo DIR\n", "halvane --demo --server URI\n",
                             "halvane copy --from DIR|URI --to DIR|URI"})
        QVERIFY2(text.contains(QLatin1String(form)), form);
    // The usage of a line parsed from no arguments is the program's full usage.
    QCOMPARE(CommandLine::programUsage(), CommandLine::parse({}).usage());
}

// The values a command judges: whole numbers in a range, told in the option's words.
void TstCommandLineParse::numbers()
{
    // "--month= 12" keeps its leading space in the value, and number() must still read it as 12.
    const CommandLine line = CommandLine::parse({QStringLiteral("export"), QStringLiteral("--month= 12"),
                                                 QStringLiteral("--year=MMXI"), QStringLiteral("--csv=f")});
    qint64 value = 0;
    QString error;
    QVERIFY(line.number(QStringLiteral("month"), 1, 12, &value, &error));
    QCOMPARE(value, 12);
    // On an out-of-range value number() returns false and quotes the raw value, space included, in
    // the option's words.
    QVERIFY(!line.number(QStringLiteral("month"), 1, 11, &value, &error));
    QCOMPARE(error, QStringLiteral("--month must be 1 to 11, not \" 12\""));
    // A value that is not a whole number fails with the same range message.
    QVERIFY(!line.number(QStringLiteral("year"), 1801, 2099, &value, &error));
    QCOMPARE(error, QStringLiteral("--year must be 1801 to 2099, not \"MMXI\""));
}

// Runs on QCoreApplication, so the parse tests need no display.
QTEST_GUILESS_MAIN(TstCommandLineParse)
#include "tst_commandlineparse.moc"
