/*
 * Starts the lockholder child and waits for its first line; locked() is true only when that line
 * is "locked", and kill(), also run on destruction, ends the child.
 */
#include "lockholderprocess.h"

#include <QElapsedTimer>

LockHolder::LockHolder(const QString &program, const QString &mode, const QStringList &files)
{
    m_process.setProgram(program);
    m_process.setArguments(QStringList{mode} + files);
    m_process.start();
    // Its line says the files are held; however long a loaded machine takes to get there.
    QElapsedTimer clock;
    clock.start();
    const bool started = m_process.waitForStarted(60000);
    while (started && !m_process.canReadLine() && m_process.state() == QProcess::Running && clock.elapsed() < 60000)
        m_process.waitForReadyRead(1000);
    // Any other first line, an exit before writing, or the 60 s limit leaves it false.
    m_locked = started && m_process.canReadLine() && m_process.readLine().trimmed() == "locked";
}

LockHolder::~LockHolder()
{
    kill();
}

QString LockHolder::error()
{
    return QString::fromLocal8Bit(m_process.readAllStandardError());
}

void LockHolder::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}
