/*
 * Runs a program to its end, with an optional working directory, output file, environment and time
 * limit, and gathers its exit code and output into a ProcessOutcome.
 */
#include "programprocess.h"

#include <QProcess>

QString ProcessOutcome::describe() const
{
    return QStringLiteral("exit %1\n%2\n%3").arg(code).arg(out, err);
}

ProcessOutcome runProcess(const QString &program, const QStringList &args, const ProcessOptions &options)
{
    QProcess p;
    if (!options.workDir.isEmpty())
        p.setWorkingDirectory(options.workDir);
    if (!options.outputFile.isEmpty())
        p.setStandardOutputFile(options.outputFile);
    if (!options.env.isEmpty())
        p.setProcessEnvironment(options.env);
    p.start(program, args);
    ProcessOutcome o;
    if (!p.waitForStarted()) {
        o.err = p.errorString();
        return o;
    }
    const bool ended = p.waitForFinished(options.timeoutMs);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    } else {
        // A crash gives -1, and a timeout keeps the default -1; what was written before the kill
        // is still read.
        o.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    o.out = QString::fromUtf8(p.readAllStandardOutput());
    o.err = QString::fromUtf8(p.readAllStandardError());
    return o;
}
