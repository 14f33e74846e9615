#pragma once

#include "commandline.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace CommandFixture {

// What a command of the command line (report, export) did: its exit code and what it wrote.
struct CommandOutcome
{
    int code = -1;
    QString out;
    QString err;
};

// The command line `args` (after the program's name) read as the program reads it, and refused
// as it refuses it, or run by `command`.
inline CommandOutcome runCommand(int (*command)(const CommandLine &, QTextStream &, QTextStream &),
                                 const QStringList &args)
{
    CommandOutcome r;
    QTextStream o(&r.out), e(&r.err);
    const CommandLine line = CommandLine::parse(args);
    r.code = line.error().isEmpty() ? command(line, o, e) : line.refuse(e);
    o.flush();
    e.flush();
    return r;
}

} // namespace CommandFixture
