// halvane-servicesim: behaves towards the program's tables as the communication service does
// (see servicesimulator.h), for trying the program and its tables under a writing service.
//
//   halvane-servicesim (--data DIR | --server URI) [--rate N] [--count N] [--seconds S] [--people 1-5,8]
//                      [--readers 1,3] [--seed N] [--busy-timeout MS] [--journal FILE]
//
// With --journal, every committed event is written to FILE as it is committed, one line each
// (LPO:ID, DATUM, CAS, DATA, CTECKA, DRZITEL, KARTA, tab-separated), for tests that check the
// log holds exactly what the service wrote.
//
// Prints as it goes when it (re)loads the cards and units, when a batch waits for the log's lock
// and when it takes the change signal (one line each, flushed at once), and at the end how many
// events it wrote and their entry numbers, how often it retried because the tables were locked,
// how often it took the change signal, and the longest a batch waited for its commit. Exit code 0
// when done, 1 when the tables could not be used or written, 2 for wrong options.

#include "servicesimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("halvane-servicesim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes door and attendance events into LOG_POKOJE as the communication service does, reads CARDS, "
        "GCU_POK and GCU_ALARM and takes the change signal of STATE record 1."));
    parser.addHelpOption();
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("The data directory."), QStringLiteral("DIR"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("The PostgreSQL server of the installation: a connection URI "
                                                   "(postgresql://user@host:port/db) or a libpq key=value string."),
                                    QStringLiteral("URI"));
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Events a second (10)."), QStringLiteral("N"),
                                  QStringLiteral("10"));
    const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("Stop after N events."), QStringLiteral("N"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Stop after S seconds (60 when neither --count nor --seconds)."),
                                     QStringLiteral("S"));
    const QCommandLineOption people(QStringLiteral("people"),
                                    QStringLiteral("ADR:KOD of the people, e.g. 1,4,7 or 1-5 (every card holder)."),
                                    QStringLiteral("LIST"));
    const QCommandLineOption readers(QStringLiteral("readers"),
                                     QStringLiteral("GCP:ID_GCU of the readers, e.g. 1-3,13 (every unit)."),
                                     QStringLiteral("LIST"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the events (1)."), QStringLiteral("N"),
                                  QStringLiteral("1"));
    const QCommandLineOption busy(QStringLiteral("busy-timeout"),
                                  QStringLiteral("How long a statement waits for a lock, in ms (2000)."),
                                  QStringLiteral("MS"), QStringLiteral("2000"));
    const QCommandLineOption journal(QStringLiteral("journal"),
                                     QStringLiteral("Write every committed event to FILE, one line each."),
                                     QStringLiteral("FILE"));
    parser.addOptions({data, server, rate, count, seconds, people, readers, seed, busy, journal});
    parser.process(app);

    auto usage = [](const QString &text) {
        std::fprintf(stderr, "halvane-servicesim: %s\n", qPrintable(text));
        return 2;
    };
    SimulatorOptions o;
    o.dataDir = parser.value(data);
    o.server = parser.value(server);
    if (o.dataDir.isEmpty() == o.server.isEmpty())
        return usage(QStringLiteral("either --data DIR or --server URI is required"));
    bool ok = false;
    o.rate = parser.value(rate).toDouble(&ok);
    if (!ok || !(o.rate > 0))
        return usage(QStringLiteral("--rate must be a number above 0"));
    if (parser.isSet(count)) {
        o.count = parser.value(count).toLongLong(&ok);
        if (!ok || o.count < 0)
            return usage(QStringLiteral("--count must be a whole number, 0 or more"));
    }
    if (parser.isSet(seconds)) {
        o.seconds = parser.value(seconds).toDouble(&ok);
        if (!ok || !(o.seconds > 0))
            return usage(QStringLiteral("--seconds must be a number above 0"));
    }
    if (parser.isSet(people) && !ServiceSimulator::parseNumbers(parser.value(people), &o.people))
        return usage(QStringLiteral("--people must be a list such as 1,4,7 or 1-5"));
    if (parser.isSet(readers) && !ServiceSimulator::parseNumbers(parser.value(readers), &o.readers))
        return usage(QStringLiteral("--readers must be a list such as 1,3 or 1-13"));
    o.seed = parser.value(seed).toUInt(&ok);
    if (!ok)
        return usage(QStringLiteral("--seed must be a whole number"));
    o.busyTimeoutMs = parser.value(busy).toInt(&ok);
    if (!ok || o.busyTimeoutMs < 0)
        return usage(QStringLiteral("--busy-timeout must be a whole number of ms"));

    o.journal = parser.value(journal);

    ServiceSimulator simulator(o);
    simulator.setProgress([](const QString &line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    });
    SimulatorReport report;
    QString error;
    const bool done = simulator.run(&report, &error);
    std::printf("cards: %d, units: %d, alarm outputs: %d\n", report.cards, report.units, report.alarms);
    std::printf("events written: %lld\n", static_cast<long long>(report.written));
    if (report.written > 0)
        std::printf("entries: %lld..%lld\n", static_cast<long long>(report.firstId),
                    static_cast<long long>(report.lastId));
    else
        std::printf("entries: none\n");
    std::printf("retries: %d\n", report.retries);
    std::printf("longest wait: %lld ms\n", static_cast<long long>(report.longestWaitMs));
    std::printf("change signals taken: %d\n", report.signalsTaken);
    if (!done) {
        std::fprintf(stderr, "halvane-servicesim: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
