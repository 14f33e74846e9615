#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

// One event the service simulator committed, as its journal lists it.
struct ServiceEvent {
    qint64 id = 0;
    qint32 datum = 0;
    qint32 cas = 0;
    int data = 0;
    int ctecka = 0;
    int drzitel = 0;
    QString karta;
};

// The communication service simulator (tools/servicesim) run as a process of its own beside the
// program, as the service runs, with a journal of every event it committed; once it has ended,
// what it reported and what it journalled. What it prints as it goes goes to a file beside the
// journal: an unread pipe would fill up and hold the service in the middle of its run.
class ServiceRun
{
public:
    // Starts `program` with `args` and "--journal `journal`".
    ServiceRun(const QString &program, const QStringList &args, const QString &journal);
    ~ServiceRun();

    ServiceRun(const ServiceRun &) = delete;
    ServiceRun &operator=(const ServiceRun &) = delete;

    bool isRunning();
    // Waits for the end (killing it after `timeoutMs`) and reads its report and journal; false
    // when it did not end by itself with exit code 0 or its journal cannot be read (why: problem()).
    bool finish(int timeoutMs = 120000);
    QString problem() const { return m_problem; }

    QString output() const { return m_output; }
    qint64 written() const { return reported("^events written: (\\d+)$"); }
    qint64 retries() const { return reported("^retries: (\\d+)$"); }
    qint64 longestWaitMs() const { return reported("^longest wait: (\\d+) ms$"); }
    // The events committed, in the order of their commits.
    const std::vector<ServiceEvent> &events() const { return m_events; }

    // How long a load test lets the service write, in seconds: HALVANE_LOAD_SECONDS, 15 when
    // unset (the long variants of the tests set minutes).
    static int loadSeconds();
    // Parses a journal file; false with the reason for a line that is none of its lines.
    static bool readJournal(const QString &path, std::vector<ServiceEvent> *out, QString *error);

private:
    // The number a line of the report gives (the pattern's first group), -1 when none does.
    qint64 reported(const char *pattern) const;

    QProcess m_process;
    QString m_journal;
    QString m_outputFile;
    QString m_output;
    QString m_problem;
    std::vector<ServiceEvent> m_events;
};
