/*
 * Runs the service simulator as a separate process against a demo installation made in a scratch
 * directory, and checks both what it prints and what it leaves in the log table. start launches
 * the program, Sim::waitForLine lets a test act at a point the simulator has reported, and finish
 * waits for the end and parses the summary lines into a Run. Tests open their own DataContext
 * before and after a run to read the log's last id, the signal in the state record and the cards.
 * While the log is held in a transaction, either by another context or by a raw sqlite connection,
 * the simulator must report that it waits and then go on.
 */
#include "changesignal.h"
#include "datacontext.h"
#include "demogenerator.h"
#include "eventcodes.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "stddatetime.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <memory>
#include <set>
#include <sqlite3.h>

// The communication-service simulator run as its own process against a demo installation.
class TstServiceSim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writesEveryEventOnceAndTakesTheSignal();
    void reloadsTheCardsBeforeClearingTheSignal();
    void retriesWhileTheLogIsHeld_data();
    void retriesWhileTheLogIsHeld();
    void stopsAfterTheGivenTime();
    void refusesWhatItCannotUse_data();
    void refusesWhatItCannotUse();
    void refusesAServerItCannotUse_data();
    void refusesAServerItCannotUse();
};

namespace {

// The figures of one finished run, each set by finish. A summary line that is missing from the
// output gives -1, so a comparison against a real count fails instead of matching a default.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    qint64 written = -1;
    qint64 firstId = 0;
    qint64 lastId = 0;
    int retries = -1;
    int signalsTaken = -1;
};

// Returns the group'th capture of the first match, read as a number, or -1 when nothing matches.
// MultilineOption makes ^ and $ match at every line, so "^retries: (\d+)$" finds that line
// anywhere in the output. For example, "entries: 101..160" gives 101 with group 1 and 160 with
// group 2.
qint64 number(const QString &text, const QString &pattern, int group = 1)
{
    const QRegularExpressionMatch m = QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text);
    return m.hasMatch() ? m.captured(group).toLongLong() : -1;
}

// The simulator running, with what it printed so far.
struct Sim {
    QProcess process;
    QString out;

    // Reads what it prints until a line beginning with `start` comes (true) or it ends (false).
    // No time is assumed: the line says the simulator has got that far.
    bool waitForLine(const QString &start)
    {
        QElapsedTimer clock;
        clock.start();
        // The two-minute bound stops a stuck simulator from hanging the test. Lines already read
        // stay in out, so a failed check can print them.
        while (clock.elapsed() < 120000) {
            // canReadLine reports only complete lines, so a partly written line is left for a
            // later round and startsWith never tests half a line.
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine());
                out += line;
                if (line.startsWith(start))
                    return true;
            }
            // This is checked only after the buffer is drained, so the last lines of a process
            // that has just ended are still searched before giving up.
            if (process.state() == QProcess::NotRunning)
                return false;
            // Waits at most a second for more output, then loops to check the state and the clock
            // again.
            process.waitForReadyRead(1000);
        }
        return false;
    }
};

// Starts the simulator with args and returns at once. Callers that must act while it runs call
// waitForStarted themselves.
std::unique_ptr<Sim> start(const QStringList &args)
{
    auto sim = std::make_unique<Sim>();
    sim->process.start(QStringLiteral(HALVANE_SERVICESIM), args);
    return sim;
}

// Waits up to two minutes and kills the process on timeout. exitCode is taken only on a normal
// exit, so a crash or a kill gives -1 and cannot match an expected code. Output already consumed
// by waitForLine is put before the rest, so the summary is searched in the whole text.
Run finish(std::unique_ptr<Sim> sim)
{
    Run r;
    QProcess *p = &sim->process;
    if (!p->waitForFinished(120000))
        p->kill();
    r.exitCode = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    r.out = sim->out + QString::fromUtf8(p->readAllStandardOutput());
    r.err = QString::fromUtf8(p->readAllStandardError());
    r.written = number(r.out, QStringLiteral("^events written: (\\d+)$"));
    // Both ids come from the same "entries: first..last" line, the first from group 1 and the last
    // from group 2.
    r.firstId = number(r.out, QStringLiteral("^entries: (\\d+)\\.\\.(\\d+)$"), 1);
    r.lastId = number(r.out, QStringLiteral("^entries: (\\d+)\\.\\.(\\d+)$"), 2);
    r.retries = int(number(r.out, QStringLiteral("^retries: (\\d+)$")));
    r.signalsTaken = int(number(r.out, QStringLiteral("^change signals taken: (\\d+)$")));
    return r;
}

// For tests that need not act while the simulator runs.
Run runSim(const QStringList &args)
{
    return finish(start(args));
}

// Dates the demo today, so that its cards are valid on the day the simulator writes its events.
void makeDemo(const QString &dir)
{
    DemoGenerator::DemoOptions o;
    o.today = QDate::currentDate();  // the cards are valid today
    QString error;
    QVERIFY2(DemoGenerator::createDemo(dir, o, &error), qPrintable(error));
}

// Every log row with an ID above id, read by the id key with limit 0, which these tests use to get
// all rows, as the counts of 60 and 30 checked later show.
std::vector<Record> logAfter(DataContext &ctx, qint64 id)
{
    PageRequest req = PageRequest::forKey(ctx.file(TableId::LOG_POKOJE).def(), LPO::KeyId);
    req.where = {{LPO::ID, Condition::Gt, id}};
    req.limit = 0;
    std::vector<Record> rows;
    ctx.file(TableId::LOG_POKOJE).readPage(req, &rows);
    return rows;
}

// The highest log ID, or -1 when the log table cannot be opened. Tests expect the simulator's
// first entry to be this value plus one.
qint64 lastId(DataContext &ctx)
{
    qint64 id = 0;
    if (!ctx.file(TableId::LOG_POKOJE).use())
        return -1;
    ctx.store().maxValue(TableId::LOG_POKOJE, LPO::ID, &id);
    return id;
}

// Sets READY2UPDATE in the state record with primary key 1. The simulator takes a raised signal
// and leaves 0 behind, which signal() reads back.
void setSignal(DataContext &ctx, int value)
{
    FileManager &state = ctx.file(TableId::STATE);
    QVERIFY(state.fetch(STA::PRIMARY, {1}));
    state.record().setInteger(STA::READY2UPDATE, value);
    QVERIFY(state.update().ok());
}

// Gives -1 when the state record is missing, so a missing record can never pass for 0 or 1.
int signal(DataContext &ctx)
{
    FileManager &state = ctx.file(TableId::STATE);
    return state.fetch(STA::PRIMARY, {1}) ? int(state.record().integer(STA::READY2UPDATE)) : -1;
}

} // namespace

// Runs before each test. The whole test case is skipped when the build gave no simulator path,
// since start would have nothing to launch.
void TstServiceSim::init()
{
    if (QStringLiteral(HALVANE_SERVICESIM).isEmpty())
        QSKIP("halvane-servicesim is not part of this build");
}

// The inner block gathers each person's card codes and their last Prichod or Odchod from the log,
// then closes its context before the run.
void TstServiceSim::writesEveryEventOnceAndTakesTheSignal()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    makeDemo(dir.path());
    qint64 before = 0;
    // Person id to the RFID codes of that person's cards; each logged KARTA must be one of them.
    std::map<qint64, std::set<QString>> cardsOf;
    std::map<qint64, int> lastAttendance;
    {
        DataContext ctx(dir.path());
        before = lastId(ctx);
        setSignal(ctx, 1);
        PageRequest cards = PageRequest::forKey(ctx.file(TableId::CARDS).def(), CAR::Primary);
        cards.limit = 0;
        std::vector<Record> rows;
        QVERIFY(ctx.file(TableId::CARDS).readPage(cards, &rows).ok());
        for (const Record &c : rows)
            cardsOf[c.integer(CAR::DRZITEL)].insert(c.text(CAR::KOD_RFID));
        // Each person's last arrival or departure, in the order the service reads it.
        PageRequest log = PageRequest::forKey(ctx.file(TableId::LOG_POKOJE).def(), LPO::KeyOsoba_Dat_Cas);
        log.limit = 0;
        QVERIFY(ctx.file(TableId::LOG_POKOJE).readPage(log, &rows).ok());
        for (const Record &r : rows)
            if (r.integer(LPO::DATA) == EventCodes::Prichod || r.integer(LPO::DATA) == EventCodes::Odchod)
                lastAttendance[r.integer(LPO::DRZITEL)] = int(r.integer(LPO::DATA));
    }
    // dayBefore is taken before the run and dayAfter after it, so the check accepts a run that
    // crosses midnight.
    const qint32 dayBefore = StdDateTime::fromQDate(QDate::currentDate());

    // 60 events at rate 600 for people 1 to 5 on readers 1, 2 and 13, with a fixed seed. The ids
    // must follow on from the log's last id without gaps, from before + 1 to before + 60.
    const Run run = runSim({QStringLiteral("--data"), dir.path(), QStringLiteral("--count"), QStringLiteral("60"),
                            QStringLiteral("--rate"), QStringLiteral("600"), QStringLiteral("--people"),
                            QStringLiteral("1-5"), QStringLiteral("--readers"), QStringLiteral("1,2,13"),
                            QStringLiteral("--seed"), QStringLiteral("5")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.written, 60);
    QCOMPARE(run.firstId, before + 1);
    QCOMPARE(run.lastId, before + 60);
    // The signal raised by setSignal is taken exactly once, and signal() then reads 0.
    QCOMPARE(run.signalsTaken, 1);

    DataContext ctx(dir.path());
    QCOMPARE(signal(ctx), 0);
    const std::vector<Record> rows = logAfter(ctx, before);
    QCOMPARE(int(rows.size()), 60);
    const qint32 dayAfter = StdDateTime::fromQDate(QDate::currentDate());
    std::set<int> codes;
    std::map<qint64, int> expected;  // the next attendance code of each person
    // The terminal must continue each person's sequence from the log: a person last logged with
    // Prichod must next get Odchod at reader 1, and the reverse.
    for (const auto &[person, code] : lastAttendance)
        expected[person] = code == EventCodes::Prichod ? EventCodes::Odchod : EventCodes::Prichod;
    for (const Record &r : rows) {
        const qint64 person = r.integer(LPO::DRZITEL);
        const int code = int(r.integer(LPO::DATA));
        codes.insert(code);
        QVERIFY(person >= 1 && person <= 5);
        QVERIFY(cardsOf[person].count(r.text(LPO::KARTA)));
        QVERIFY(r.integer(LPO::DATUM) >= dayBefore && r.integer(LPO::DATUM) <= dayAfter);
        QVERIFY(r.integer(LPO::CAS) > 0);
        // The reader numbers are those given to --readers; any other reader fails the test.
        switch (r.integer(LPO::CTECKA)) {
        case 1:  // the attendance terminal: arrival and departure by turns, on from the log
            QCOMPARE(code, expected[person]);
            expected[person] = code == EventCodes::Prichod ? EventCodes::Odchod : EventCodes::Prichod;
            break;
        case 13:  // the gate
            QCOMPARE(code, int(EventCodes::GsmBrana));
            break;
        case 2:
            QVERIFY(code == EventCodes::OteviramDvere || code == EventCodes::ZamitnutPristup);
            break;
        default:
            QFAIL("a reader that was not asked for");
        }
    }
    // With 60 seeded events, each kind of reader must appear at least once: Prichod at 1,
    // OteviramDvere at 2 and GsmBrana at 13.
    QVERIFY(codes.count(EventCodes::Prichod) && codes.count(EventCodes::OteviramDvere) &&
            codes.count(EventCodes::GsmBrana));
    // The test's own table reads and writes reported nothing through the reporter.
    QVERIFY(reporter.entries().isEmpty());
}

// The service takes a change only once it has read the cards again: a card blocked before the
// signal is refused at the very next event after the signal was taken.
void TstServiceSim::reloadsTheCardsBeforeClearingTheSignal()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    makeDemo(dir.path());
    constexpr int person = 1;
    constexpr int terminal = 1;  // arrivals and departures only, never refused for a valid card
    DataContext ctx(dir.path());
    // A second context, so that the log can be held in a transaction while ctx changes the cards
    // and the signal.
    DataContext logHolder(dir.path());
    const qint64 before = lastId(ctx);
    QCOMPARE(signal(ctx), 0);

    // The log is held while the simulator starts: it loads the cards, plans its first events
    // and waits, so that the card is blocked only after the service has read it as valid.
    QVERIFY(logHolder.file(TableId::LOG_POKOJE).use());
    // While this transaction is open the simulator cannot write the log. With --busy-timeout 50
    // each of its attempts gives up quickly, and it prints the waiting line.
    QVERIFY(logHolder.store().begin({TableId::LOG_POKOJE}, 2000).ok());
    std::unique_ptr<Sim> sim = start({QStringLiteral("--data"), dir.path(), QStringLiteral("--count"),
                                      QStringLiteral("20"), QStringLiteral("--rate"), QStringLiteral("10"),
                                      QStringLiteral("--people"), QString::number(person), QStringLiteral("--readers"),
                                      QString::number(terminal), QStringLiteral("--busy-timeout"), QStringLiteral("50")});
    QVERIFY(sim->process.waitForStarted());
    // Once this line appears, the simulator has loaded the cards as valid and is stopped at the
    // log, so the blocking below comes after its first load.
    QVERIFY2(sim->waitForLine(QStringLiteral("waiting: LOG_POKOJE is locked")), qPrintable(sim->out));

    // The card form blocks the person's cards and raises the signal.
    FileManager &cards = ctx.file(TableId::CARDS);
    // Reads all of the person's cards by the holder key. Each one is then fetched again by its
    // primary key, has STAV_KARTY set to 0 and is updated, and its code is kept to check KARTA in
    // the log.
    PageRequest held = PageRequest::forKey(cards.def(), CAR::KeyDrzitel);
    held.where = {{CAR::DRZITEL, Condition::Eq, person}};
    held.limit = 0;
    std::vector<Record> rows;
    QVERIFY(cards.readPage(held, &rows).ok());
    QVERIFY(!rows.empty());
    std::set<QString> codes;
    for (const Record &card : rows) {
        QVERIFY(cards.fetch(CAR::Primary, {card.integer(CAR::ID)}));
        cards.record().setInteger(CAR::STAV_KARTY, 0);
        QVERIFY(cards.update().ok());
        codes.insert(card.text(CAR::KOD_RFID));
    }
    QString error;
    // The signal is raised while the log is still held. Rolling back only after this means that,
    // when the simulator resumes, the cards are already blocked and the signal is already up.
    QVERIFY2(raiseChangeSignal(ctx, &error), qPrintable(error));
    logHolder.store().rollback();

    const Run run = finish(std::move(sim));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.written, 20);
    QCOMPARE(run.signalsTaken, 1);
    QCOMPARE(signal(ctx), 0);
    // Loaded at the start, waited, loaded again and only then cleared the signal.
    const QStringList said = run.out.split(QLatin1Char('\n')).filter(
        QRegularExpression(QStringLiteral("^(loaded: |waiting: |change signal taken$)")));
    QVERIFY2(said.size() == 4, qPrintable(said.join(QLatin1Char('\n'))));
    QVERIFY2(said[0].startsWith(QStringLiteral("loaded: ")) && said[1].startsWith(QStringLiteral("waiting: ")) &&
                 said[2].startsWith(QStringLiteral("loaded: ")) && said[3] == QStringLiteral("change signal taken"),
             qPrintable(said.join(QLatin1Char('\n'))));

    // In the log: the events planned before the change as arrivals and departures, then
    // refusals only, each with the card presented.
    int admitted = 0, refused = 0;
    // Events planned with the card still valid come out as Prichod or Odchod. Once a
    // ZamitnutPristup appears, any later admission fails the check. Of the 20 events, at least one
    // must be of each kind.
    for (const Record &r : logAfter(ctx, before)) {
        QCOMPARE(r.integer(LPO::DRZITEL), qint64(person));
        QVERIFY(codes.count(r.text(LPO::KARTA)));
        const int code = int(r.integer(LPO::DATA));
        if (code == EventCodes::ZamitnutPristup) {
            ++refused;
            continue;
        }
        QVERIFY2(refused == 0, "a blocked card admitted after the signal was taken");
        QVERIFY(code == EventCodes::Prichod || code == EventCodes::Odchod);
        ++admitted;
    }
    QVERIFY(admitted >= 1);
    QVERIFY(refused >= 1);
    QCOMPARE(admitted + refused, 20);
    QVERIFY(reporter.entries().isEmpty());
}

void TstServiceSim::retriesWhileTheLogIsHeld_data()
{
    // step is the word in parentheses that ends the simulator's waiting line, checked at the
    // endsWith below.
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QString>("step");
    // The program writes entries of its own in a transaction: the service cannot begin.
    QTest::newRow("the program writes the log") << true << QStringLiteral("begin");
    // Another station reads the log in a transaction: the service writes, but cannot commit.
    QTest::newRow("a station reads the log") << false << QStringLiteral("commit");
}

// The service waits for a log another station holds, and writes every event once after it.
void TstServiceSim::retriesWhileTheLogIsHeld()
{
    QFETCH(bool, writing);
    QFETCH(QString, step);
    ScratchDir dir;
    ScriptedReporter reporter;
    makeDemo(dir.path());
    DataContext ctx(dir.path());
    const qint64 before = lastId(ctx);
    QVERIFY(ctx.file(TableId::LOG_POKOJE).use());

    // Stays null in the writing case; sqlite3_close on a null handle does nothing.
    sqlite3 *reader = nullptr;
    if (writing) {
        // The program's own context opens a transaction and inserts three Dovolena rows, marked by
        // their POZNAMKA text, so the log is locked for writing until the commit.
        QVERIFY(ctx.store().begin({TableId::LOG_POKOJE}, 2000).ok());
        for (int i = 0; i < 3; ++i) {
            Record r(TableId::LOG_POKOJE);
            r.setInteger(LPO::DATA, EventCodes::Dovolena);
            r.setInteger(LPO::DATUM, StdDateTime::fromQDate(QDate::currentDate()));
            r.setInteger(LPO::DRZITEL, 1);
            r.setText(LPO::POZNAMKA, QStringLiteral("zapsáno programem"));
            QVERIFY(ctx.store().insert(r).ok());
        }
    } else {
        // The log's own database file in the data directory, named by the table definition.
        const QString path = QDir(dir.path()).filePath(tableDef(TableId::LOG_POKOJE).fileName());
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &reader, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        // SQLite's BEGIN is deferred, so the SELECT is what takes the read lock that then blocks
        // the simulator's commit.
        QCOMPARE(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM \"LOG_POKOJE\"", nullptr, nullptr, nullptr),
                 SQLITE_OK);
    }
    std::unique_ptr<Sim> sim = start({QStringLiteral("--data"), dir.path(), QStringLiteral("--count"),
                                      QStringLiteral("30"), QStringLiteral("--rate"), QStringLiteral("100"),
                                      QStringLiteral("--busy-timeout"), QStringLiteral("50")});
    QVERIFY(sim->process.waitForStarted());
    // Held until the service says it waits, then let go.
    const bool waited = sim->waitForLine(QStringLiteral("waiting: LOG_POKOJE is locked"));
    if (writing)
        QVERIFY(ctx.store().commit().ok());
    else
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    QVERIFY2(waited, qPrintable(sim->out));
    // The output so far ends with the waiting line naming the blocked step: begin when the program
    // writes, commit when a station reads.
    QVERIFY2(sim->out.trimmed().endsWith(QStringLiteral("(%1)").arg(step)), qPrintable(sim->out));
    const Run run = finish(std::move(sim));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.written, 30);
    QVERIFY(run.retries >= 1);

    // The three rows of the program count alongside the simulator's 30. Every other row must lie
    // in the simulator's reported id range, and all ids must be distinct, so no event was written
    // twice.
    const int ours = writing ? 3 : 0;
    const std::vector<Record> rows = logAfter(ctx, before);
    QCOMPARE(int(rows.size()), 30 + ours);
    std::set<qint64> ids;
    int found = 0;
    for (const Record &r : rows) {
        ids.insert(r.integer(LPO::ID));
        if (r.text(LPO::POZNAMKA) == QStringLiteral("zapsáno programem"))
            ++found;
        else
            QVERIFY(r.integer(LPO::ID) >= run.firstId && r.integer(LPO::ID) <= run.lastId);
    }
    QCOMPARE(found, ours);
    QCOMPARE(int(ids.size()), 30 + ours);
    QVERIFY(reporter.entries().isEmpty());
}

void TstServiceSim::stopsAfterTheGivenTime()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    makeDemo(dir.path());
    // Given a time instead of a count: one second at 20 events a second.
    const Run run = runSim({QStringLiteral("--data"), dir.path(), QStringLiteral("--seconds"), QStringLiteral("1"),
                            QStringLiteral("--rate"), QStringLiteral("20")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Events are due every 1/20 s from the start: those due within the second.
    QCOMPARE(run.written, 20);
    QCOMPARE(run.signalsTaken, 0);
    DataContext ctx(dir.path());
    // Starting one below firstId, logAfter returns exactly the simulator's rows.
    const std::vector<Record> rows = logAfter(ctx, run.firstId - 1);
    QCOMPARE(qint64(rows.size()), 20);
    // At the given rate: each event's moment 1/20 s (5 hundredths) after the one before.
    for (size_t i = 1; i < rows.size(); ++i) {
        // The gap in hundredths counts whole days, so a pair across midnight still measures right.
        // For example, a row at day d with CAS HundredthsPerDay - 2, followed by a row at day d +
        // 1 with CAS 3, gives HundredthsPerDay + 3 - (HundredthsPerDay - 2) = 5.
        const qint64 apart = (rows[i].integer(LPO::DATUM) - rows[i - 1].integer(LPO::DATUM)) * StdDateTime::HundredthsPerDay +
                             rows[i].integer(LPO::CAS) - rows[i - 1].integer(LPO::CAS);
        QCOMPARE(apart, 5);
    }
}

void TstServiceSim::refusesWhatItCannotUse_data()
{
    // demo chooses whether the scratch directory gets an installation. message must appear in what
    // the simulator prints to stderr.
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Exit code 1 is expected where the arguments parse but the installation lacks what they name,
    // and 2 where the arguments themselves are refused.
    QTest::newRow("no tables") << false << QStringList{QStringLiteral("--count"), QStringLiteral("1")} << 1
                               << QStringLiteral("no table file");
    QTest::newRow("unknown reader") << true
                                    << QStringList{QStringLiteral("--count"), QStringLiteral("1"),
                                                   QStringLiteral("--readers"), QStringLiteral("200")}
                                    << 1 << QStringLiteral("reader 200");
    QTest::newRow("person without a card") << true
                                           << QStringList{QStringLiteral("--count"), QStringLiteral("1"),
                                                          QStringLiteral("--people"), QStringLiteral("1,999")}
                                           << 1 << QStringLiteral("person 999");
    QTest::newRow("rate 0") << true << QStringList{QStringLiteral("--rate"), QStringLiteral("0")} << 2
                            << QStringLiteral("--rate");
    QTest::newRow("bad list") << true << QStringList{QStringLiteral("--people"), QStringLiteral("5-1")} << 2
                              << QStringLiteral("--people");
    // --data is always passed as well, so adding --server gives both.
    QTest::newRow("a directory and a server") << true
                                              << QStringList{QStringLiteral("--server"),
                                                             QStringLiteral("postgresql://localhost/x")}
                                              << 2 << QStringLiteral("either --data DIR or --server URI");
}

void TstServiceSim::refusesWhatItCannotUse()
{
    QFETCH(bool, demo);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    ScratchDir dir;
    ScriptedReporter reporter;
    qint64 rowsBefore = 0;
    // The number of log rows before the run. After a refusal the count must be the same, so
    // nothing was written. With no demo there is nothing to compare.
    if (demo) {
        makeDemo(dir.path());
        DataContext ctx(dir.path());
        rowsBefore = qint64(logAfter(ctx, 0).size());
    }
    const Run run = runSim(QStringList{QStringLiteral("--data"), dir.path()} + args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    if (demo) {
        DataContext ctx(dir.path());
        QCOMPARE(qint64(logAfter(ctx, 0).size()), rowsBefore);
    }
}

void TstServiceSim::refusesAServerItCannotUse_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("message");
    QTest::newRow("no tables on it") << true << QStringLiteral("no table LOG_POKOJE on the server");
    // A port of this machine where nothing listens.
    QTest::newRow("unreachable") << false << QStringLiteral("the server cannot be reached");
}

void TstServiceSim::refusesAServerItCannotUse()
{
    QFETCH(bool, reachable);
    QFETCH(QString, message);
    // Provides `empty`, a server database with no installation, with its connection string and a
    // way to run queries on it.
    HALVANE_SERVER_DATABASE(empty);
    const QString server =
        reachable ? empty.connection() : QStringLiteral("postgresql://postgres@127.0.0.1:1/postgres?connect_timeout=5");
    const Run run = runSim({QStringLiteral("--server"), server, QStringLiteral("--count"), QStringLiteral("1")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Nothing made on a server that holds no installation.
    QCOMPARE(empty.rows(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'")),
             QList<QStringList>{{QStringLiteral("0")}});
}

QTEST_GUILESS_MAIN(TstServiceSim)
#include "tst_servicesim.moc"
