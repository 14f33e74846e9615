#pragma once

#include <QList>
#include <QString>

#include <atomic>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class EventGenerator;
class ServiceTables;
class QFile;

// What the simulator is asked to do.
struct SimulatorOptions {
    QString dataDir;           // the program's data directory
    QString server;            // or its PostgreSQL server (a connection URI or key=value string)
    double rate = 10;          // events a second
    qint64 count = -1;         // stop after this many events; -1: no such limit
    double seconds = -1;       // stop after this many seconds; -1: no such limit (60 when neither is given)
    QList<int> people;         // ADR:KOD of the people who present their cards; empty: every card holder
    QList<int> readers;        // GCP:ID_GCU of the readers used; empty: every unit of GCU_POK
    quint32 seed = 1;
    int busyTimeoutMs = 2000;  // how long one statement waits for a lock before it is retried
    int refusedPercent = 3;    // door events refused although the card is valid
    QString journal;           // file that gets one line per committed event; empty: none
    const std::atomic<bool> *stop = nullptr;  // when given, the run also ends once it is set
};

// What a run did.
struct SimulatorReport {
    qint64 written = 0;     // events written to LOG_POKOJE
    qint64 firstId = 0;     // LPO:ID of the first and the last of them (0 when none)
    qint64 lastId = 0;
    int retries = 0;        // statements or commits repeated because the tables were locked
    qint64 longestWaitMs = 0;  // the longest a batch took from its first try to its commit
    int signalsTaken = 0;   // times STA:READY2UPDATE was found set and cleared
    int cards = 0;          // cards, units and alarm outputs read at the last (re)load
    int units = 0;
    int alarms = 0;
};

// Behaves towards the program's tables as the communication service does, through connections
// of its own (ServiceTables: plain SQLite on the files, or libpq on the program's PostgreSQL
// server; no code of the program's store is used, nor its collation): it reads CARDS, GCU_POK and GCU_ALARM, writes the door and attendance events of
// the given people at the given readers into LOG_POKOJE at a given rate, and when it finds the
// change signal STA:READY2UPDATE of STATE record 1 set, it reads the cards and units again and
// clears the signal. Every statement waits for locks for the busy timeout; a transaction or a
// commit that still found the tables locked is retried (on the server also one whose
// connection was lost; the log's entry numbers come from the table). It stops after the given count or time.
//
// The events: at the attendance terminal (GCP:POUZITI 3) an arrival (41) or a departure (43),
// by whether the person's last attendance event was a departure; at the gate (POUZITI 4)
// "GSM - otevřena brána" (66); at any other door "Otevírám dveře" (51), or now and then
// "Zamítnut přístup" (53). A person whose card is blocked (CAR:STAV_KARTY 0) or past its
// validity date is refused (53) everywhere. LPO:KARTA is the card's RFID code.
//
// With a journal file, every event is written there once its batch is committed, one line
// each: LPO:ID, LPO:DATUM, LPO:CAS, LPO:DATA, LPO:CTECKA, LPO:DRZITEL and LPO:KARTA, separated
// by tabs ("4711\t73950\t3600001\t41\t1\t7\t0004A3F2"). A batch that was rolled back never
// reaches the journal, so the journal lists exactly the events the log must hold.
class ServiceSimulator
{
public:
    explicit ServiceSimulator(SimulatorOptions options);
    ~ServiceSimulator();

    ServiceSimulator(const ServiceSimulator &) = delete;
    ServiceSimulator &operator=(const ServiceSimulator &) = delete;

    // Runs to the end; false with a reason when the tables cannot be used or a batch could
    // not be written for half a minute. The report holds what was done either way.
    bool run(SimulatorReport *report, QString *error);

    // Called with one line whenever the run reaches a point worth telling, as it happens:
    //   "loaded: 12 cards, 14 units, 3 alarm outputs"   (at the start and at every reload)
    //   "waiting: LOG_POKOJE is locked (begin)"         (once per batch and step that waits:
    //                                                    begin, write or commit)
    //   "change signal taken"                           (the signal was cleared)
    void setProgress(std::function<void(const QString &)> progress) { m_progress = std::move(progress); }

    // Parses "3", "1,4,7", "1-5,8" into numbers; false for anything else.
    static bool parseNumbers(const QString &text, QList<int> *out);

private:
    struct Card {
        QString rfid;
        qint64 category = 0;
        bool valid = false;
    };
    struct PlannedEvent {
        QString card;
        qint64 category = 0;
        int reader = 0;
        int code = 0;
        qint32 datum = 0;
        qint32 cas = 0;
        int person = 0;
    };

    bool openAll(QString *error);
    bool loadTables(QString *error);
    bool choosePeopleAndReaders(QString *error);
    bool loadAttendanceState(QString *error);
    bool takeChangeSignal(QString *error);
    PlannedEvent plan(qint64 index);
    bool writeBatch(const std::vector<PlannedEvent> &events, QString *error);
    bool writeJournal(const std::vector<PlannedEvent> &events, const std::vector<qint64> &ids, QString *error);
    void tell(const QString &line) const;

    SimulatorOptions m_options;
    SimulatorReport m_report;
    std::unique_ptr<EventGenerator> m_gen;
    std::unique_ptr<QFile> m_journal;
    std::function<void(const QString &)> m_progress;
    std::unique_ptr<ServiceTables> m_tables;

    std::map<int, Card> m_cardOf;   // the card each holder presents
    std::map<int, int> m_usage;     // GCP:POUZITI of each unit
    std::map<int, bool> m_inside;   // whose last attendance event was an arrival
    std::vector<int> m_people;
    std::vector<int> m_readers;
    qint64 m_startMs = 0;           // the first event's time, ms since the epoch
};
