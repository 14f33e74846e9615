/*
 * Runs the service simulator with a journal argument and keeps its standard output in a file named
 * after the journal. finish() waits for the run, loads that file, checks the exit and parses the
 * journal into events. reported() picks numbers out of the loaded output, so those getters mean
 * something only after finish(). The first problem found is kept, and the later checks are
 * skipped.
 */
#include "servicerun.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

ServiceRun::ServiceRun(const QString &program, const QStringList &args, const QString &journal)
    : m_journal(journal)
    , m_outputFile(journal + QStringLiteral(".output"))
{
    m_process.setStandardOutputFile(m_outputFile);
    m_process.start(program, args + QStringList{QStringLiteral("--journal"), journal});
}

ServiceRun::~ServiceRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool ServiceRun::isRunning()
{
    // A zero wait returns at once and is true once the process has ended, so an exit not yet
    // noticed counts as not running.
    return m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(0);
}

bool ServiceRun::finish(int timeoutMs)
{
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished();
        m_problem = QStringLiteral("the service simulator did not end within %1 s").arg(timeoutMs / 1000);
    }
    QFile output(m_outputFile);
    if (output.open(QIODevice::ReadOnly))
        m_output = QString::fromUtf8(output.readAll());
    const QString errors = QString::fromUtf8(m_process.readAllStandardError());
    // Skipped after a timeout, so the kill is not reported a second time as a failure.
    if (m_problem.isEmpty() && (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0))
        m_problem = QStringLiteral("the service simulator failed (exit %1): %2").arg(m_process.exitCode()).arg(errors);
    QString error;
    if (m_problem.isEmpty() && !readJournal(m_journal, &m_events, &error))
        m_problem = QStringLiteral("the service's journal: %1").arg(error);
    return m_problem.isEmpty();
}

qint64 ServiceRun::reported(const char *pattern) const
{
    const QRegularExpressionMatch m =
        QRegularExpression(QLatin1String(pattern), QRegularExpression::MultilineOption).match(m_output);
    // Group 1 is the number; with MultilineOption, ^ and $ match at each line, so "retries: 3" in
    // the output gives 3.
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

int ServiceRun::loadSeconds()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("HALVANE_LOAD_SECONDS", &ok);
    // Zero, negative or non-numeric values fall back to 15.
    return ok && s > 0 ? s : 15;
}

bool ServiceRun::readJournal(const QString &path, std::vector<ServiceEvent> *out, QString *error)
{
    out->clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList p = line.split(QLatin1Char('\t'));
        // ok stays all false unless the line has exactly seven tab-separated fields, so a wrong
        // field count fails the same check as a bad number; the card field is not checked.
        bool ok[6] = {};
        ServiceEvent e;
        if (p.size() == 7) {
            e.id = p[0].toLongLong(&ok[0]);
            e.datum = p[1].toInt(&ok[1]);
            e.cas = p[2].toInt(&ok[2]);
            e.data = p[3].toInt(&ok[3]);
            e.ctecka = p[4].toInt(&ok[4]);
            e.drzitel = p[5].toInt(&ok[5]);
            e.karta = p[6];
        }
        if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; })) {
            *error = QStringLiteral("not a journal line: %1").arg(line);
            return false;
        }
        out->push_back(e);
    }
    return true;
}
