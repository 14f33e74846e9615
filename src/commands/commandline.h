#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QTextStream;

// The program's command line, read in this one place for the program and every command:
//
//   halvane [--data DIR] [--server URI]                  the program with its windows
//   halvane check|report|export|audit|copy OPTIONS...    a command
//   halvane --demo DIR | halvane --demo --server URI     a demo installation
//
// Each command takes only its own options (see usage()), as `--name value` or `--name=value`;
// -h or --help shows the usage. A line that cannot be understood (an unknown command or option,
// a value missing, empty or given twice, a required option left out, two options that exclude
// each other) gives error(): the caller tells it with refuse() and ends with exit code 2.
// What the values mean (a month, a date, a directory) is for the command to judge.
class CommandLine
{
public:
    enum class Command { Program, Demo, Check, Report, Export, Audit, Copy };

    // `arguments` are those after the program's name.
    static CommandLine parse(const QStringList &arguments);

    Command command() const { return m_command; }
    // "report", "export", ...; empty for the program and the demo.
    QString commandName() const { return m_commandName; }
    bool help() const { return m_help; }
    // Empty when the line was understood.
    QString error() const { return m_error; }

    // The value of an option given with one ("month", "data", ...); empty when not given.
    QString value(const QString &option) const { return m_values.value(option); }
    bool isSet(const QString &option) const { return m_values.contains(option); }
    // --data DIR as given; the current directory when not given.
    QString dataDir() const;

    // The value of `option` as a whole number from `low` to `high`; false with a message in
    // `error` ("--month must be 1 to 12, not "13"") when it is not one.
    bool number(const QString &option, qint64 low, qint64 high, qint64 *result, QString *error) const;

    // The usage of the command given (of the whole program for the program and the demo).
    QString usage() const;
    // The usage of the whole program, every command.
    static QString programUsage();

    // Writes error() (or `error`, when given) and the command's usage to `err`, as
    // "halvane report: <error>"; returns the exit code of a wrong command line, 2.
    int refuse(QTextStream &err, const QString &error = QString()) const;

    static constexpr int UsageExitCode = 2;

private:
    Command m_command = Command::Program;
    QString m_commandName;
    bool m_help = false;
    QString m_error;
    QHash<QString, QString> m_values;
};
