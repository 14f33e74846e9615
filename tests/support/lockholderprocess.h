#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Another station that holds table files and does not let go: the test program `lockholder`
// (tests/reliability/lockholder.cpp) run as a child process, which keeps each file in a
// transaction it never ends, with every row deleted in it, uncommitted, until it is killed as a
// machine that loses power.
class LockHolder
{
public:
    // `program`: the lockholder executable. "exclusive": nobody else may read the files;
    // "reserved": others read, nobody else writes. Returns once the files are held (locked()),
    // or the child failed.
    LockHolder(const QString &program, const QString &mode, const QStringList &files);
    ~LockHolder();

    bool locked() const { return m_locked; }
    // What the child said on its standard error (why it could not hold a file).
    QString error();
    void kill();

private:
    QProcess m_process;
    bool m_locked = false;
};
