/*
 * Drives a timed run that writes planned card events into LOG_POKOJE through a ServiceTables
 * connection while watching STATE record 1 for the change signal. run opens the tables, loads
 * cards, units and alarm outputs, fixes the people and readers once, and reads each person's last
 * attendance event. It then loops: it takes the signal if set, plans every event that has come
 * due, and writes them as one transaction. Each table step retries on Busy with short pauses and
 * gives up after giveUpMs. m_report collects the counts and is handed out on every exit, and each
 * committed batch is copied to the journal.
 */
#include "servicesimulator.h"
#include "servicetables.h"

#include "eventcodes.h"
#include "eventgenerator.h"
#include "schema.h"
#include "stddatetime.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A batch that cannot be written for this long ends the run.
constexpr int giveUpMs = 30000;

using Outcome = ServiceTables::Outcome;

// Sleeps at least 1 ms, so a zero or negative wait worked out by a caller still yields between
// retries instead of spinning.
void pause(int ms)
{
    QThread::msleep(ulong(std::max(1, ms)));
}

} // namespace

// m_gen is built from m_options.seed after the move because members are initialised in declaration
// order, and m_options comes first in the class; swapping those declarations would read m_options
// before it is filled.
ServiceSimulator::ServiceSimulator(SimulatorOptions options)
    : m_options(std::move(options))
    , m_gen(std::make_unique<EventGenerator>(m_options.seed))
{
}

// Defined here and not in the header because the unique_ptr members point to EventGenerator,
// ServiceTables and QFile, which are complete types only in this file.
ServiceSimulator::~ServiceSimulator() = default;

void ServiceSimulator::tell(const QString &line) const
{
    // Without a progress callback the lines are dropped.
    if (m_progress)
        m_progress(line);
}

// Each comma-separated part is one number or an inclusive range, so "1-3,8" gives 1, 2, 3, 8.
// Empty parts, as in "1,,2", are skipped and duplicates are kept. When false is returned, out may
// be left partly filled.
bool ServiceSimulator::parseNumbers(const QString &list, QList<int> *out)
{
    out->clear();
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        bool ok1 = false, ok2 = false;
        const int from = ends.value(0).trimmed().toInt(&ok1);
        const int to = ends.size() == 2 ? ends.value(1).trimmed().toInt(&ok2) : from;
        // Rejects "-3" (empty first end), "2-" (empty second end), "1-2-3", "5-2" and any part
        // that is not a number.
        if (!ok1 || (ends.size() == 2 && !ok2) || ends.size() > 2 || to < from || from < 0)
            return false;
        for (int n = from; n <= to; ++n)
            out->append(n);
    }
    // A list made only of commas, such as ",", yields no numbers and counts as wrong.
    return !out->isEmpty();
}

// Appends one tab-separated line per committed event, pairing events[i] with ids[i]. With no
// journal open it succeeds at once.
bool ServiceSimulator::writeJournal(const std::vector<PlannedEvent> &events, const std::vector<qint64> &ids,
                                    QString *error)
{
    if (!m_journal)
        return true;
    QByteArray text;
    // Stops at the shorter of the two vectors, so every line has both an event and its entry
    // number.
    for (size_t i = 0; i < ids.size() && i < events.size(); ++i) {
        const PlannedEvent &e = events[i];
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                    .arg(ids[i])
                    .arg(e.datum)
                    .arg(e.cas)
                    .arg(e.code)
                    .arg(e.reader)
                    .arg(e.person)
                    .arg(e.card)
                    .toUtf8();
    }
    // Flushed at once: whoever reads the journal while the run goes on sees whole batches.
    if (m_journal->write(text) != text.size() || !m_journal->flush()) {
        *error = QStringLiteral("journal %1: %2").arg(m_journal->fileName(), m_journal->errorString());
        return false;
    }
    return true;
}

// An empty server string chooses the SQLite files of dataDir, anything else the PostgreSQL
// connection. All five tables are opened here, and the file back end can serve only tables opened
// this way.
bool ServiceSimulator::openAll(QString *error)
{
    m_tables = m_options.server.isEmpty() ? ServiceTables::files(m_options.dataDir, m_options.busyTimeoutMs)
                                          : ServiceTables::server(m_options.server, m_options.busyTimeoutMs);
    return m_tables->open({TableId::LOG_POKOJE, TableId::CARDS, TableId::GCU_POK, TableId::GCU_ALARM, TableId::STATE},
                          error);
}

// Reads the three tables as one round. A Busy result on any read drops what was read and starts
// the round again after 10 ms, so m_cardOf and m_usage are rebuilt only from a complete round.
// Each retry counts in the report, and the whole attempt gives up on the first Failed result or
// after giveUpMs.
bool ServiceSimulator::loadTables(QString *error)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        std::vector<QStringList> cardRows, unitRows, alarmRows;
        Outcome done = m_tables->exec(TableId::CARDS,
                                      "SELECT \"KOD_RFID\", \"KATEGORIE\", \"DRZITEL\", \"STAV_KARTY\", "
                                      "\"DATUM_PLATNOSTI\" FROM \"CARDS\" ORDER BY \"ID\"",
                                      {}, &cardRows);
        if (done == Outcome::Done)
            done = m_tables->exec(TableId::GCU_POK, "SELECT \"ID_GCU\", \"POUZITI\" FROM \"GCU_POK\"", {}, &unitRows);
        // The service drives the alarm outputs; here they are only read.
        if (done == Outcome::Done)
            done = m_tables->exec(TableId::GCU_ALARM,
                                  "SELECT \"ID\", \"VERZE_GCU\", \"CISLO_GCU\", \"ALARM_VYSTUP\" FROM \"GCU_ALARM\"",
                                  {}, &alarmRows);
        if (done == Outcome::Done) {
            // today is a StdDateTime day number compared directly with DATUM_PLATNOSTI, so a card
            // is still valid on its last day.
            const qint32 today = StdDateTime::fromQDate(QDate::currentDate());
            m_cardOf.clear();
            for (const QStringList &row : cardRows) {
                const int holder = row[2].toInt();
                // Rows without a holder (DRZITEL 0 or empty) are left out of m_cardOf but are
                // still counted in m_report.cards below.
                if (holder == 0)
                    continue;
                const qint64 until = row[4].toLongLong();
                Card c;
                c.rfid = row[0];
                c.category = row[1].toLongLong();
                // Valid only when STAV_KARTY is 1 and the date is 0 (no end) or not yet past. Rows
                // come in ID order, so a holder's blocked card is replaced by a later valid one,
                // but a valid card is never replaced.
                c.valid = row[3].toInt() == 1 && (until == 0 || until >= today);
                // The holder presents a valid card when there is one, else the first.
                auto it = m_cardOf.find(holder);
                if (it == m_cardOf.end() || (!it->second.valid && c.valid))
                    m_cardOf[holder] = c;
            }
            m_usage.clear();
            for (const QStringList &row : unitRows)
                m_usage[row[0].toInt()] = row[1].toInt();
            m_report.cards = int(cardRows.size());
            m_report.units = int(m_usage.size());
            m_report.alarms = int(alarmRows.size());
            tell(QStringLiteral("loaded: %1 cards, %2 units, %3 alarm outputs")
                     .arg(m_report.cards)
                     .arg(m_report.units)
                     .arg(m_report.alarms));
            return true;
        }
        if (done == Outcome::Failed || waited.elapsed() > giveUpMs) {
            *error = QStringLiteral("reading the cards and units: %1").arg(m_tables->error());
            return false;
        }
        ++m_report.retries;
        pause(10);
    }
}

// Runs once per run, after the first load, and the lists fixed here are kept across later reloads,
// which plan has to cope with. Given lists are checked against the loaded cards and units. An
// empty option takes every holder or unit in ascending order, because std::map iterates by key.
bool ServiceSimulator::choosePeopleAndReaders(QString *error)
{
    m_people.clear();
    m_readers.clear();
    if (m_options.people.isEmpty()) {
        for (const auto &[holder, card] : m_cardOf)
            m_people.push_back(holder);
    } else {
        for (int p : m_options.people) {
            if (!m_cardOf.count(p)) {
                *error = QStringLiteral("person %1 has no card in CARDS").arg(p);
                return false;
            }
            m_people.push_back(p);
        }
    }
    if (m_options.readers.isEmpty()) {
        for (const auto &[unit, usage] : m_usage)
            m_readers.push_back(unit);
    } else {
        for (int r : m_options.readers) {
            if (!m_usage.count(r)) {
                *error = QStringLiteral("reader %1 is not a unit of GCU_POK").arg(r);
                return false;
            }
            m_readers.push_back(r);
        }
    }
    if (m_people.empty()) {
        *error = QStringLiteral("no card holders in CARDS");
        return false;
    }
    if (m_readers.empty()) {
        *error = QStringLiteral("no units in GCU_POK");
        return false;
    }
    return true;
}

// For each chosen person, finds the latest arrival or departure by date, then time, then entry
// number, so m_inside starts from what the log already holds. A person with no such event starts
// outside, so their first terminal event is an arrival. Each person gets a giveUpMs window of
// their own.
bool ServiceSimulator::loadAttendanceState(QString *error)
{
    for (int p : m_people) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            std::vector<QStringList> rows;
            const Outcome done = m_tables->exec(
                TableId::LOG_POKOJE,
                "SELECT \"DATA\" FROM \"LOG_POKOJE\" WHERE \"DRZITEL\" = ? AND \"DATA\" IN (41, 43) "
                "ORDER BY \"DATUM\" DESC, \"CAS\" DESC, \"ID\" DESC LIMIT 1",
                {p}, &rows);
            if (done == Outcome::Done) {
                m_inside[p] = !rows.empty() && rows[0][0].toInt() == EventCodes::Prichod;
                break;
            }
            if (done == Outcome::Failed || waited.elapsed() > giveUpMs) {
                *error = m_tables->error();
                return false;
            }
            ++m_report.retries;
            pause(10);
        }
    }
    return true;
}

// Called at the top of every round of run. A locked STATE table is not an error: the round goes on
// and the signal is looked at again next time.
bool ServiceSimulator::takeChangeSignal(QString *error)
{
    std::vector<QStringList> rows;
    Outcome done = m_tables->exec(TableId::STATE, "SELECT \"READY2UPDATE\" FROM \"STATE\" WHERE \"ID\" = 1", {}, &rows);
    if (done == Outcome::Busy) {
        ++m_report.retries;  // looked at again on the next round
        return true;
    }
    if (done == Outcome::Failed) {
        *error = m_tables->error();
        return false;
    }
    // A missing record 1 or a zero value means there is nothing to take.
    if (rows.empty() || rows[0][0].toInt() == 0)
        return true;
    // Take the change as the service does: read the cards and units again, then clear the signal.
    if (!loadTables(error))
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    qint64 changed = 0;
    // The extra READY2UPDATE <> 0 condition leaves changed at 0 when another connection cleared
    // the signal in between, so signalsTaken counts only clears made here.
    done = m_tables->exec(TableId::STATE,
                          "UPDATE \"STATE\" SET \"READY2UPDATE\" = 0, \"UPDATEDATESTAMP\" = ?, "
                          "\"UPDATETIMESTAMP\" = ? WHERE \"ID\" = 1 AND \"READY2UPDATE\" <> 0",
                          {StdDateTime::fromQDate(now.date()), StdDateTime::fromQTime(now.time())}, nullptr, &changed);
    // At this point the cards have already been reloaded. The next round finds the signal still
    // set and reloads once more before clearing it.
    if (done == Outcome::Busy) {
        ++m_report.retries;  // the signal is still set: taken again on the next round
        return true;
    }
    if (done == Outcome::Failed) {
        *error = m_tables->error();
        return false;
    }
    if (changed > 0) {
        ++m_report.signalsTaken;
        tell(QStringLiteral("change signal taken"));
    }
    return true;
}

// Builds event number index without touching the tables. Its time is index/rate seconds after
// m_startMs, rounded to the millisecond: at rate 10, event 25 is stamped 2500 ms after the start,
// and at rate 3, event 1 is stamped at 333 ms. The person and reader are drawn through m_gen from
// the lists fixed at the start.
ServiceSimulator::PlannedEvent ServiceSimulator::plan(qint64 index)
{
    PlannedEvent e;
    const QDateTime when =
        QDateTime::fromMSecsSinceEpoch(m_startMs + qint64(std::llround(double(index) * 1000.0 / m_options.rate)));
    e.datum = StdDateTime::fromQDate(when.date());
    e.cas = StdDateTime::fromQTime(when.time());
    e.person = m_people[size_t(m_gen->bounded(0, int(m_people.size()) - 1))];
    e.reader = m_readers[size_t(m_gen->bounded(0, int(m_readers.size()) - 1))];
    const auto card = m_cardOf.find(e.person);
    // A person whose holder entry vanished at a reload is still drawn, and gets a refusal with an
    // empty card and category 0.
    if (card == m_cardOf.end() || !card->second.valid) {
        // No card any more (after a reload), or one that is blocked or expired.
        if (card != m_cardOf.end()) {
            e.card = card->second.rfid;
            e.category = card->second.category;
        }
        e.code = EventCodes::ZamitnutPristup;
        return e;
    }
    e.card = card->second.rfid;
    e.category = card->second.category;
    // A reader that left GCU_POK at a reload is inserted here by operator[] with usage 0.
    switch (m_usage[e.reader]) {
    case EventGenerator::AttendanceTerminal: {
        // A reference into m_inside, so flipping it records the new state for the person's next
        // terminal event.
        bool &inside = m_inside[e.person];
        e.code = inside ? EventCodes::Odchod : EventCodes::Prichod;
        inside = !inside;
        break;
    }
    case EventGenerator::Gate:
        e.code = EventCodes::GsmBrana;
        break;
    default:
        // Valid card at any other kind of door; the share of refusals comes from refusedPercent
        // through m_gen.
        e.code = m_gen->doorCode(m_options.refusedPercent);
    }
    return e;
}

// Writes the whole batch in one transaction. It returns only once the batch is committed, when a
// step fails, or after giveUpMs of locks. A lock during begin or the inserts rolls everything back
// and starts the batch over, so a batch never lands partly in the log.
bool ServiceSimulator::writeBatch(const std::vector<PlannedEvent> &events, QString *error)
{
    QElapsedTimer waited;
    waited.start();
    // Each step that waits is told once per batch.
    bool toldBegin = false, toldWrite = false, toldCommit = false;
    // Counts one retry and tells the step once per batch. It returns true, with the error set,
    // once the batch has been trying for more than giveUpMs counted from its first begin.
    auto waitedTooLong = [&](bool *told, const char *step) {
        ++m_report.retries;
        if (!*told)
            tell(QStringLiteral("waiting: LOG_POKOJE is locked (%1)").arg(QLatin1String(step)));
        *told = true;
        if (waited.elapsed() <= giveUpMs)
            return false;
        *error = QStringLiteral("LOG_POKOJE stayed locked for %1 s (%2)").arg(giveUpMs / 1000).arg(m_tables->error());
        return true;
    };
    for (;;) {
        Outcome done = m_tables->begin(TableId::LOG_POKOJE);
        if (done == Outcome::Busy) {
            if (waitedTooLong(&toldBegin, "begin"))
                return false;
            pause(10);
            continue;
        }
        if (done == Outcome::Failed) {
            *error = m_tables->error();
            return false;
        }
        // The entry number comes from the table, as the service takes it.
        std::vector<qint64> ids;
        // ids is rebuilt on every attempt, so entry numbers from a rolled-back attempt are never
        // reported or journalled.
        for (const PlannedEvent &e : events) {
            std::vector<QStringList> rows;
            done = m_tables->exec(TableId::LOG_POKOJE,
                                  "INSERT INTO \"LOG_POKOJE\" (\"KARTA\", \"KATEGORIE_KARTY\", \"CTECKA\", \"DATA\", "
                                  "\"DATUM\", \"CAS\", \"POZNAMKA\", \"DRZITEL\") VALUES (?, ?, ?, ?, ?, ?, '', ?) "
                                  "RETURNING \"ID\"",
                                  {e.card, e.category, e.reader, e.code, e.datum, e.cas, e.person}, &rows);
            if (done != Outcome::Done)
                break;
            ids.push_back(rows.empty() ? 0 : rows[0][0].toLongLong());
        }
        if (done == Outcome::Busy) {
            // The inserts of this attempt are undone before waiting, so the retry starts from an
            // untouched table.
            m_tables->rollback(TableId::LOG_POKOJE);
            if (waitedTooLong(&toldWrite, "write"))
                return false;
            pause(10);
            continue;
        }
        if (done == Outcome::Failed) {
            *error = m_tables->error();
            m_tables->rollback(TableId::LOG_POKOJE);
            return false;
        }
        // A commit that finds readers still on the file waits and tries again; the
        // transaction stays open meanwhile, so nothing is written twice.
        while ((done = m_tables->commit(TableId::LOG_POKOJE)) == Outcome::Busy) {
            if (waitedTooLong(&toldCommit, "commit")) {
                m_tables->rollback(TableId::LOG_POKOJE);
                return false;
            }
            pause(10);
        }
        if (done == Outcome::Failed) {
            *error = m_tables->error();
            m_tables->rollback(TableId::LOG_POKOJE);
            return false;
        }
        // firstId and lastId are the smallest and largest numbers over all batches, so they
        // bracket the run's entries even if the table hands numbers out of order.
        for (qint64 id : ids) {
            if (m_report.firstId == 0 || id < m_report.firstId)
                m_report.firstId = id;
            m_report.lastId = std::max(m_report.lastId, id);
        }
        m_report.written += qint64(ids.size());
        // The wait covers the inserts themselves, not only the time spent locked.
        m_report.longestWaitMs = std::max(m_report.longestWaitMs, waited.elapsed());
        // The report already counts the batch, so a journal failure ends the run with these events
        // counted as written.
        return writeJournal(events, ids, error);
    }
}

bool ServiceSimulator::run(SimulatorReport *report, QString *error)
{
    QString reason;
    m_report = SimulatorReport{};
    auto finish = [&](bool ok) {
        *report = m_report;
        if (!ok && error)
            *error = reason;
        return ok;
    };
    if (!(m_options.rate > 0)) {
        reason = QStringLiteral("the rate must be above 0");
        return finish(false);
    }
    if (!m_options.journal.isEmpty()) {
        m_journal = std::make_unique<QFile>(m_options.journal);
        if (!m_journal->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            reason = QStringLiteral("journal %1: %2").arg(m_options.journal, m_journal->errorString());
            m_journal.reset();
            return finish(false);
        }
    }
    if (!openAll(&reason) || !loadTables(&reason) || !choosePeopleAndReaders(&reason) ||
        !loadAttendanceState(&reason))
        return finish(false);

    // Both the count and the time cap the number of events. With rate 10 and neither option,
    // seconds becomes 60 and limit 600. With --count 50 --seconds 2 the limit is 20.
    qint64 limit = m_options.count >= 0 ? m_options.count : std::numeric_limits<qint64>::max();
    const double seconds = m_options.seconds > 0 ? m_options.seconds : (m_options.count < 0 ? 60.0 : -1.0);
    if (seconds > 0)
        limit = std::min(limit, qint64(std::ceil(seconds * m_options.rate - 1e-9)));

    // Event k is due k / rate seconds after the start.
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer timer;
    timer.start();
    qint64 planned = 0;
    // Each round takes the change signal first, so a reload happens between batches and never
    // inside one.
    for (;;) {
        if (!takeChangeSignal(&reason))
            return finish(false);
        // Checked after the signal and before planning, so a set flag ends the run without writing
        // anything more.
        if (m_options.stop && m_options.stop->load())
            break;
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        const bool timeUp = seconds > 0 && elapsed >= seconds;
        // Events 0 to floor(elapsed*rate) are due. At rate 10 and 0.35 s that is floor(3.5)+1 = 4
        // events, and the first event is due at once. Once time is up, every event left up to
        // limit is planned into one last batch.
        const qint64 due = timeUp ? limit : std::min(limit, qint64(std::floor(elapsed * m_options.rate)) + 1);
        if (due > planned) {
            std::vector<PlannedEvent> batch;
            for (; planned < due; ++planned)
                batch.push_back(plan(planned));
            if (!writeBatch(batch, &reason))
                return finish(false);
        }
        if (planned >= limit || timeUp)
            break;
        const double nextDue = double(planned) / m_options.rate;
        const double now = double(timer.nsecsElapsed()) / 1e9;
        // Sleeps until the next event is due, but for at least 1 ms and at most 20 ms, so the
        // change signal and stop flag are looked at often between batches.
        pause(int(std::clamp((nextDue - now) * 1000.0, 1.0, 20.0)));
    }
    return finish(true);
}
