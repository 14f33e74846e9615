#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One of the project's executables run as a process, as a shell or a script runs it: its exit
// code and what it wrote.
struct ProcessOutcome {
    int code = -1;  // -1: did not start, crashed, or did not end in time and was killed
    QString out;
    QString err;

    // "exit <code>", then what it wrote: for the message of a failed check.
    QString describe() const;
};

struct ProcessOptions {
    QString workDir;          // empty: the test's own
    QString outputFile;       // standard output into this file instead of `out`
    QProcessEnvironment env;  // empty: the test's own
    int timeoutMs = 240000;
};

// Runs `program` with `args` until it ends, or kills it after options.timeoutMs; what it wrote
// to standard error is kept in either case.
ProcessOutcome runProcess(const QString &program, const QStringList &args, const ProcessOptions &options = {});
