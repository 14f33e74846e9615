#include "changesignal.h"
#include "datacontext.h"
#include "demogenerator.h"
#include "eventcodes.h"
#include "globals.h"
#include "integritycheck.h"
#include "monthlycomputation.h"
#include "programsession.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "servicerun.h"
#include "sqlitestore.h"
#include "stddatetime.h"
#include "storeattendancesource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <map>
#include <set>

// The program's own work while the communication service writes door events at 100 a second:
// card and person saves with the change signal, attendance entries added and corrected, a door
// unit renumbered across its log, monthly reports computed. Afterwards every event the service
// committed is in the log once and unchanged, every operation either completed or was refused
// with a message of the program's table (a lock only after the wait the program documents),
// what completed is in the tables, and every file passes SQLite's integrity check.
//
// The load lasts HALVANE_LOAD_SECONDS seconds (15 when unset); the long variant of the test
// runs it for five minutes.
class TstConcurrentLoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void nothingIsLostUnderTheServicesLoad();
};

namespace {

constexpr int eventsPerSecond = 100;
// The door unit renumbered back and forth: the attendance terminal, which has the longest log.
constexpr int unitFrom = 1;
constexpr int unitTo = 250;
// A refusal for a lock counts as coming after the documented wait with this much slack for
// the clock.
constexpr qint64 waitSlackMs = 100;

qint64 number(const QString &text, const QString &pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

enum class Op { CardSave, CardInsert, CardDelete, PersonSave, LogInsert, LogChange, UnitRenumber, Report };

QString opName(Op op)
{
    switch (op) {
    case Op::CardSave:
        return QStringLiteral("card changed (UpdateCARDS)");
    case Op::CardInsert:
        return QStringLiteral("card added (UpdateCARDS)");
    case Op::CardDelete:
        return QStringLiteral("card deleted (UpdateCARDS)");
    case Op::PersonSave:
        return QStringLiteral("person changed (UpdateADR_DAT)");
    case Op::LogInsert:
        return QStringLiteral("attendance entry added (UpdateLOG_POKOJE)");
    case Op::LogChange:
        return QStringLiteral("log entry changed (UpdateLOG_POKOJE)");
    case Op::UnitRenumber:
        return QStringLiteral("door unit renumbered (UpdateGCU_POK)");
    case Op::Report:
        return QStringLiteral("monthly report computed (TiskDochazky)");
    }
    return QString();
}

QString messageName(MessageId id)
{
    return QStringLiteral("\"%1\" / \"%2\"")
        .arg(messageTitle(id), messageText(id, {}).section(QLatin1Char('\n'), 0, 0));
}

// The wait the program documents before a locked table refuses an operation: the start of the
// transaction of a change or a deletion, or any other read or write.
qint64 documentedWaitMs(Op op)
{
    switch (op) {
    case Op::CardSave:
    case Op::CardDelete:
    case Op::PersonSave:
    case Op::LogChange:
    case Op::UnitRenumber:
        return RelationManager::transactionWaitMs;
    case Op::CardInsert:
    case Op::LogInsert:
    case Op::Report:
        break;
    }
    return SqliteStore::lockWaitMs;
}

// What the operations came to.
struct Tally {
    struct PerOp {
        int done = 0;
        int refused = 0;
        std::map<MessageId, int> messages;
        qint64 slowestMs = 0;
    };
    std::map<Op, PerOp> ops;
    QStringList violations;
    int signalsWritten = 0;
    int signalsNotWritten = 0;
    std::set<QString> signalErrors;

    int done() const
    {
        int n = 0;
        for (const auto &entry : ops)
            n += entry.second.done;
        return n;
    }
    int refused() const
    {
        int n = 0;
        for (const auto &entry : ops)
            n += entry.second.refused;
        return n;
    }
};

// The figures of a month's report that no event of today can change.
struct ReportFigures {
    qint64 itemTotal = 0;
    qint64 dovolena = 0;
    qint64 nemoc = 0;
    qint64 prescas = 0;
    qint64 prescasRok = 0;
    size_t lines = 0;
    bool operator==(const ReportFigures &o) const
    {
        return itemTotal == o.itemTotal && dovolena == o.dovolena && nemoc == o.nemoc && prescas == o.prescas &&
               prescasRok == o.prescasRok && lines == o.lines;
    }
};

ReportFigures figuresOf(const MonthlyResult &r)
{
    return {r.ITEMTOTAL, r.DOVOLENA, r.NEMOC, r.PRESCAS, r.PRESCAS_ROK, r.lines.size()};
}

// The program's windows during the load: one context each, with its tables open all the time
// as open windows keep them, driven one operation after another as fast as they go.
class LoadRun
{
public:
    LoadRun(const QString &dir, ScriptedReporter &reporter)
        : m_reporter(reporter)
        , m_cards(dir)
        , m_spareCards(dir)
        , m_people(dir)
        , m_log(dir)
        , m_entries(dir)
        , m_units(dir)
        , m_report(dir)
    {
        for (DataContext *c : {&m_cards, &m_spareCards}) {
            c->relation(TableId::CARDS).open();
            c->file(TableId::STATE).open();
        }
        m_people.relation(TableId::ADR_DAT).open();
        m_people.file(TableId::STATE).open();
        m_log.relation(TableId::LOG_POKOJE).open();
        m_entries.relation(TableId::LOG_POKOJE).open();
        m_units.relation(TableId::GCU_POK).open();
        for (TableId t : {TableId::ADR_DAT, TableId::LOG_POKOJE, TableId::KALENDAR})
            m_report.file(t).open();
    }

    ~LoadRun()
    {
        for (DataContext *c : {&m_cards, &m_spareCards}) {
            c->relation(TableId::CARDS).close();
            c->file(TableId::STATE).close();
        }
        m_people.relation(TableId::ADR_DAT).close();
        m_people.file(TableId::STATE).close();
        m_log.relation(TableId::LOG_POKOJE).close();
        m_entries.relation(TableId::LOG_POKOJE).close();
        m_units.relation(TableId::GCU_POK).close();
        for (TableId t : {TableId::ADR_DAT, TableId::LOG_POKOJE, TableId::KALENDAR})
            m_report.file(t).close();
    }

    // Reads what the operations pick from, and the reports of a closed month before the load.
    bool prepare(QString *error);
    // Every kind of operation once. The card and log forms save what they read the round
    // before, so that other work (a renumbered unit above all) comes in between, as it does
    // while a form stands open.
    void round();
    // Gives the renumbered unit its own number back.
    void restoreUnit();

    Tally tally;
    int unitNumber = unitFrom;
    std::map<qint64, QString> cardNotes;      // CAR:ID -> CAR:POZNAMKA last saved
    std::map<qint64, QString> phones;         // ADR:KOD -> ADR:TELEFON1 last saved
    std::set<qint64> cardsAdded;              // CAR:ID of cards added and not deleted since
    std::set<qint64> cardsDeleted;
    std::map<qint64, Record> entriesAdded;    // LPO:ID -> the attendance entry as last saved
    std::map<qint64, QString> notesChanged;   // LPO:ID of a service event -> LPO:POZNAMKA saved
    std::set<qint64> reservationsLeft;        // numbers reserved for entries that were given up
    int closedMonthReports = 0;
    QDate closedMonth;                        // invalid: today's events might reach it

private:
    void account(Op op, bool ok, const StoreResult &r, qint64 elapsedMs, qsizetype messagesBefore);
    StoreResult readOne(FileManager &fm, int key, qint64 value);
    StoreResult saveLikeForm(DataContext &ctx, TableId table, bool inserting);
    void raiseSignal(DataContext &ctx);
    bool computeReport(qint32 person, const QDate &month, MonthlyResult *out, QString *error);
    QString nextText(const char *what) { return QStringLiteral("%1 %2").arg(QString::fromUtf8(what)).arg(++m_counter); }

    void saveCard();
    void addCard();
    void deleteCard();
    void savePerson();
    void addEntry();
    void changeEntry();
    void renumberUnit();
    void computeReports();

    ScriptedReporter &m_reporter;
    // A window each: the card list with the card form, the people window's card list (spare
    // cards added and deleted), the person form, the room log list with the entry form that
    // changes, the attendance entry form that adds, the units, the report.
    DataContext m_cards, m_spareCards, m_people, m_log, m_entries, m_units, m_report;
    ShiftBoundaries m_boundaries;
    QRandomGenerator m_random{20240611};
    std::vector<qint64> m_cardIds;
    std::vector<qint64> m_personIds;
    std::map<qint64, ReportFigures> m_baseline;
    bool m_cardFormOpen = false;
    bool m_entryFormOpen = false;
    bool m_entryIsOurs = false;
    int m_counter = 0;
    int m_rounds = 0;
    size_t m_nextPerson = 0;
};

bool LoadRun::prepare(QString *error)
{
    loadShiftBoundaries(m_report);
    m_boundaries = {GLO::RANNI_DO.get(), GLO::ODPOLEDNI_DO.get(), GLO::NOCNI_DO.get()};
    std::vector<Record> rows;
    PageRequest cards = PageRequest::forKey(tableDef(TableId::CARDS), CAR::Primary);
    cards.limit = 0;
    StoreResult r = m_cards.file(TableId::CARDS).readPage(cards, &rows);
    for (const Record &c : rows)
        m_cardIds.push_back(c.integer(CAR::ID));
    PageRequest people = PageRequest::forKey(tableDef(TableId::ADR_DAT), ADR::KeyKod);
    people.limit = 0;
    if (r.ok())
        r = m_people.file(TableId::ADR_DAT).readPage(people, &rows);
    for (const Record &p : rows)
        m_personIds.push_back(p.integer(ADR::KOD));
    if (!r.ok() || m_cardIds.empty() || m_personIds.empty()) {
        *error = QStringLiteral("reading the cards and people: %1").arg(r.text);
        return false;
    }
    // The month before this one is closed: the service writes only today's events and the
    // entries added here are dated today, so its report must come out the same all the time.
    // (Its computation looks one day past the month's end, hence not on the first days.)
    const QDate today = QDate::currentDate();
    if (today.day() > 2)
        closedMonth = today.addMonths(-1);
    if (closedMonth.isValid()) {
        for (qint64 p : m_personIds) {
            MonthlyResult result;
            if (!computeReport(qint32(p), closedMonth, &result, error))
                return false;
            m_baseline[p] = figuresOf(result);
        }
    }
    return true;
}

void LoadRun::account(Op op, bool ok, const StoreResult &r, qint64 elapsedMs, qsizetype messagesBefore)
{
    Tally::PerOp &t = tally.ops[op];
    t.slowestMs = std::max(t.slowestMs, elapsedMs);
    const QList<ScriptedReporter::Entry> messages = m_reporter.entries().mid(messagesBefore);
    if (ok) {
        ++t.done;
        for (const ScriptedReporter::Entry &m : messages)
            tally.violations << QStringLiteral("%1 completed, but with the message %2")
                                    .arg(opName(op), messageName(m.id));
        return;
    }
    ++t.refused;
    if (messages.isEmpty())
        tally.violations << QStringLiteral("%1 failed without a message: %2").arg(opName(op), r.text);
    for (const ScriptedReporter::Entry &m : messages)
        ++t.messages[m.id];
    if (r.status == StoreStatus::Busy && elapsedMs + waitSlackMs < documentedWaitMs(op))
        tally.violations << QStringLiteral("%1 refused for a lock after %2 ms, before the wait of %3 ms")
                                .arg(opName(op))
                                .arg(elapsedMs)
                                .arg(documentedWaitMs(op));
}

// Reads one record into the buffer, as a list hands its highlighted record to a form.
StoreResult LoadRun::readOne(FileManager &fm, int key, qint64 value)
{
    PageRequest req = PageRequest::forKey(fm.def(), key);
    req.where = {{req.order.front(), Condition::Eq, QVariant(value)}};
    req.limit = 1;
    std::vector<Record> rows;
    StoreResult r = fm.readPage(req, &rows);
    if (r.ok() && rows.empty())
        r = StoreResult{StoreStatus::NotFound, QStringLiteral("record not found")};
    if (!r.ok()) {
        reportFailure(r, fm.def(), false);
        return r;
    }
    fm.record() = rows.front();
    fm.markAsRead();
    return r;
}

// What the save button of a form does once the record holds what was typed: the write
// through the file manager (insert) or the relation manager (change), the message of a
// failure, the re-read of a record another station changed, and the question whether to try
// an unknown failure again (the scripted user says no).
StoreResult LoadRun::saveLikeForm(DataContext &ctx, TableId table, bool inserting)
{
    FileManager &fm = ctx.file(table);
    const StoreResult r = inserting ? fm.insert() : ctx.relation(table).update();
    if (r.ok())
        return r;
    reportFailure(r, fm.def(), true);
    if (!isUnknownFailure(r)) {
        if (!inserting && (r.status == StoreStatus::Changed || r.status == StoreStatus::NotFound))
            fm.fetchRow(fm.asRead().rowId());
        return r;
    }
    MessageArgs args;
    args.file = QString::fromLatin1(fm.def().externalName);
    args.errorText = r.text;
    askYes(MessageId::RetrySave, args);
    return r;
}

// The change signal as the card and person forms raise it: not checked, never reported.
void LoadRun::raiseSignal(DataContext &ctx)
{
    QString error;
    if (raiseChangeSignal(ctx, &error)) {
        ++tally.signalsWritten;
    } else {
        ++tally.signalsNotWritten;
        tally.signalErrors.insert(error);
    }
}

bool LoadRun::computeReport(qint32 person, const QDate &month, MonthlyResult *out, QString *error)
{
    StoreAttendanceSource source(m_report);
    MonthlyComputation computation(&source, person, month.month(), month.year(), m_boundaries);
    if (!computation.compute(error)) {
        // As the report window does.
        MessageArgs args;
        args.file = QString::fromLatin1(tableDef(source.failedTable()).externalName);
        args.errorText = *error;
        reportMessage(MessageId::ReadFailed, args);
        return false;
    }
    *out = computation.result();
    return true;
}

void LoadRun::saveCard()
{
    FileManager &fm = m_cards.file(TableId::CARDS);
    const qsizetype before = m_reporter.entries().size();
    QElapsedTimer t;
    t.start();
    if (!m_cardFormOpen) {
        // The card list hands the highlighted card to its form; it is saved next round.
        const StoreResult r = readOne(fm, CAR::Primary, m_cardIds[size_t(m_random.bounded(int(m_cardIds.size())))]);
        if (!r.ok())
            account(Op::CardSave, false, r, t.elapsed(), before);
        m_cardFormOpen = r.ok();
        return;
    }
    m_cardFormOpen = false;
    const QString note = nextText("poznámka");
    fm.record().setText(CAR::POZNAMKA, note);
    raiseSignal(m_cards);
    const StoreResult r = saveLikeForm(m_cards, TableId::CARDS, false);
    if (r.ok())
        cardNotes[fm.record().integer(CAR::ID)] = note;
    account(Op::CardSave, r.ok(), r, t.elapsed(), before);
}

void LoadRun::addCard()
{
    FileManager &fm = m_spareCards.file(TableId::CARDS);
    const qsizetype before = m_reporter.entries().size();
    QElapsedTimer t;
    t.start();
    if (!fm.primeRecord()) {
        account(Op::CardInsert, false, StoreResult{StoreStatus::Error, QStringLiteral("not primed")},
                t.elapsed(), before);
        return;
    }
    // A spare card nobody holds yet: the service loads it and presents it for nobody.
    fm.record().setText(CAR::KOD_RFID, QStringLiteral("LOAD%1").arg(m_counter, 6, 10, QLatin1Char('0')));
    fm.record().setText(CAR::POZNAMKA, nextText("rezerva"));
    fm.record().setInteger(CAR::STAV_KARTY, 1);
    raiseSignal(m_spareCards);
    const StoreResult r = saveLikeForm(m_spareCards, TableId::CARDS, true);
    if (r.ok()) {
        // The store numbers a new card after the highest one: a number deleted last comes back.
        cardsAdded.insert(fm.record().integer(CAR::ID));
        cardsDeleted.erase(fm.record().integer(CAR::ID));
    }
    account(Op::CardInsert, r.ok(), r, t.elapsed(), before);
}

void LoadRun::deleteCard()
{
    if (cardsAdded.empty())
        return;
    FileManager &fm = m_spareCards.file(TableId::CARDS);
    const qint64 id = *cardsAdded.begin();
    const qsizetype before = m_reporter.entries().size();
    QElapsedTimer t;
    t.start();
    StoreResult r = readOne(fm, CAR::Primary, id);
    if (r.ok()) {
        // The user has confirmed "Potvrzení vymazání"; then the form deletes through the
        // relation manager, and a deletion that failed says why and offers to try again.
        r = m_spareCards.relation(TableId::CARDS).remove();
        if (!r.ok()) {
            MessageArgs args;
            args.file = QString::fromLatin1(fm.def().externalName);
            if (isRestrictRefusal(r)) {
                reportMessage(MessageId::RestrictDelete, args);
            } else {
                reportFailure(r, fm.def(), false);
                if (isUnknownFailure(r)) {
                    args.errorText = r.text;
                    askYes(MessageId::RetryDelete, args);
                }
            }
        }
    }
    if (r.ok()) {
        cardsAdded.erase(id);
        cardsDeleted.insert(id);
    }
    account(Op::CardDelete, r.ok(), r, t.elapsed(), before);
}

void LoadRun::savePerson()
{
    FileManager &fm = m_people.file(TableId::ADR_DAT);
    const qint64 kod = m_personIds[size_t(m_random.bounded(int(m_personIds.size())))];
    const qsizetype before = m_reporter.entries().size();
    QElapsedTimer t;
    t.start();
    StoreResult r = readOne(fm, ADR::KeyKod, kod);
    const QString phone = QStringLiteral("+420 %1").arg(++m_counter, 9, 10, QLatin1Char('0'));
    if (r.ok()) {
        fm.record().setText(ADR::TELEFON1, phone);
        raiseSignal(m_people);
        r = saveLikeForm(m_people, TableId::ADR_DAT, false);
    }
    if (r.ok())
        phones[kod] = phone;
    account(Op::PersonSave, r.ok(), r, t.elapsed(), before);
}

void LoadRun::addEntry()
{
    FileManager &fm = m_entries.file(TableId::LOG_POKOJE);
    const qsizetype before = m_reporter.entries().size();
    QElapsedTimer t;
    t.start();
    // The attendance entry form reserves the entry's number when it opens.
    if (!fm.primeRecord()) {
        account(Op::LogInsert, false,
                StoreResult{StoreStatus::Error, QStringLiteral("numbering given up")}, t.elapsed(),
                before);
        return;
    }
    const qint64 reserved = fm.record().integer(LPO::ID);
    fm.record().setInteger(LPO::DATA, EventCodes::Dovolena);
    fm.record().setInteger(LPO::DATUM, StdDateTime::fromQDate(QDate::currentDate()));
    fm.record().setInteger(LPO::CAS, 4 * 360000 + 1);
    fm.record().setInteger(LPO::DRZITEL, m_personIds[size_t(m_random.bounded(int(m_personIds.size())))]);
    fm.record().setText(LPO::POZNAMKA, nextText("půl dne dovolené"));
    const StoreResult r = saveLikeForm(m_entries, TableId::LOG_POKOJE, true);
    if (r.ok()) {
        entriesAdded[reserved] = fm.record();
    } else {
        // The user gives the entry up: the reserved number is deleted again.
        fm.abandonReservation();
        reservationsLeft.insert(reserved);
    }
    account(Op::LogInsert, r.ok(), r, t.elapsed(), before);
}

void LoadRun::changeEntry()
{
    FileManager &fm = m_log.file(TableId::LOG_POKOJE);
    const qsizetype before = m_reporter.entries().size();
    QElapsedTimer t;
    t.start();
    if (!m_entryFormOpen) {
        // By turns one of the service's newest events and one of the entries added here.
        StoreResult r;
        m_entryIsOurs = !m_entryIsOurs && !entriesAdded.empty();
        if (m_entryIsOurs) {
            auto it = entriesAdded.begin();
            std::advance(it, m_random.bounded(int(entriesAdded.size())));
            r = readOne(fm, LPO::KeyId, it->first);
        } else {
            PageRequest req = PageRequest::forKey(fm.def(), LPO::KeyId);
            req.backwards = true;
            req.limit = 20;
            std::vector<Record> rows;
            r = fm.readPage(req, &rows);
            if (!r.ok())
                reportFailure(r, fm.def(), false);
            const auto service = std::find_if(rows.begin(), rows.end(), [this](const Record &row) {
                return !entriesAdded.count(row.integer(LPO::ID)) && !reservationsLeft.count(row.integer(LPO::ID));
            });
            if (r.ok() && service == rows.end())
                return;  // nothing of the service's among the newest: nothing to open this round
            if (r.ok()) {
                fm.record() = *service;
                fm.markAsRead();
            }
        }
        if (!r.ok())
            account(Op::LogChange, false, r, t.elapsed(), before);
        m_entryFormOpen = r.ok();
        return;
    }
    m_entryFormOpen = false;
    const QString note = nextText("opraveno");
    fm.record().setText(LPO::POZNAMKA, note);
    if (m_entryIsOurs)
        fm.record().setInteger(LPO::CAS, (1 + m_counter % 8) * 360000 + 1);
    const StoreResult r = saveLikeForm(m_log, TableId::LOG_POKOJE, false);
    if (r.ok()) {
        const qint64 id = fm.record().integer(LPO::ID);
        if (m_entryIsOurs)
            entriesAdded[id] = fm.record();
        else
            notesChanged[id] = note;
    }
    account(Op::LogChange, r.ok(), r, t.elapsed(), before);
}

void LoadRun::renumberUnit()
{
    FileManager &fm = m_units.file(TableId::GCU_POK);
    const qsizetype before = m_reporter.entries().size();
    QElapsedTimer t;
    t.start();
    StoreResult r = readOne(fm, GCP::PRIMARY, unitNumber);
    const int to = unitNumber == unitFrom ? unitTo : unitFrom;
    if (r.ok()) {
        fm.record().setInteger(GCP::ID_GCU, to);
        r = saveLikeForm(m_units, TableId::GCU_POK, false);
    }
    if (r.ok())
        unitNumber = to;
    account(Op::UnitRenumber, r.ok(), r, t.elapsed(), before);
}

void LoadRun::restoreUnit()
{
    if (unitNumber != unitFrom)
        renumberUnit();
}

void LoadRun::computeReports()
{
    const qint64 person = m_personIds[m_nextPerson++ % m_personIds.size()];
    for (bool closed : {false, true}) {
        if (closed && !closedMonth.isValid())
            continue;
        const qsizetype before = m_reporter.entries().size();
        QElapsedTimer t;
        t.start();
        MonthlyResult result;
        QString error;
        const bool ok = computeReport(qint32(person), closed ? closedMonth : QDate::currentDate(), &result, &error);
        account(Op::Report, ok, StoreResult{StoreStatus::Error, error}, t.elapsed(), before);
        if (ok && closed) {
            ++closedMonthReports;
            if (!(figuresOf(result) == m_baseline[person]))
                tally.violations << QStringLiteral("the report of %1/%2 for person %3 changed under the load")
                                        .arg(closedMonth.month())
                                        .arg(closedMonth.year())
                                        .arg(person);
        }
    }
}

void LoadRun::round()
{
    saveCard();
    savePerson();
    addEntry();
    changeEntry();
    renumberUnit();
    computeReports();
    // Spare cards by turns: one added in a round, deleted in the next.
    if (m_rounds++ % 2 == 0)
        addCard();
    else
        deleteCard();
}

} // namespace

void TstConcurrentLoad::init()
{
    if (QStringLiteral(HALVANE_SERVICESIM).isEmpty())
        QSKIP("halvane-servicesim is not part of this build");
}

void TstConcurrentLoad::nothingIsLostUnderTheServicesLoad()
{
    const int seconds = ServiceRun::loadSeconds();
    ScratchDir dir;
    ScriptedReporter reporter;
    DemoGenerator::DemoOptions demo;
    demo.today = QDate::currentDate();  // the cards are valid today
    QString error;
    QVERIFY2(DemoGenerator::createDemo(dir.path(), demo, &error), qPrintable(error));

    qint64 logRowsBefore = 0, lastIdBefore = 0, unitRowsBefore = 0;
    {
        DataContext ctx(dir.path());
        FileManager &log = ctx.file(TableId::LOG_POKOJE);
        QVERIFY(log.count({}, &logRowsBefore).ok());
        QVERIFY(log.count({{LPO::CTECKA, Condition::Eq, unitFrom}}, &unitRowsBefore).ok());
        QVERIFY(ctx.store().maxValue(TableId::LOG_POKOJE, LPO::ID, &lastIdBefore).ok());
        QVERIFY(unitRowsBefore > 0);
    }

    const QString journal = dir.file(QStringLiteral("service-journal.txt"));
    Tally tally;
    std::vector<ServiceEvent> events;
    QString simOut, simErr;
    int rounds = 0;
    {
        LoadRun run(dir.path(), reporter);
        QVERIFY2(run.prepare(&error), qPrintable(error));
        QVERIFY(reporter.entries().isEmpty());

        QProcess sim;
        // What it prints as it goes (a line at each change signal taken) goes to a file: an
        // unread pipe would fill up and hold the service in the middle of its run.
        const QString simOutput = dir.file(QStringLiteral("service-output.txt"));
        sim.setStandardOutputFile(simOutput);
        sim.start(QStringLiteral(HALVANE_SERVICESIM),
                  {QStringLiteral("--data"), dir.path(), QStringLiteral("--rate"), QString::number(eventsPerSecond),
                   QStringLiteral("--seconds"), QString::number(seconds), QStringLiteral("--journal"), journal,
                   QStringLiteral("--seed"), QStringLiteral("7")});
        QVERIFY(sim.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (!sim.waitForFinished(0)) {
            run.round();
            ++rounds;
            if (clock.elapsed() > (seconds + 120) * 1000LL) {
                sim.kill();
                sim.waitForFinished();
                QFAIL("the service did not end");
            }
        }
        QFile outputFile(simOutput);
        QVERIFY(outputFile.open(QIODevice::ReadOnly));
        simOut = QString::fromUtf8(outputFile.readAll());
        simErr = QString::fromUtf8(sim.readAllStandardError());
        QVERIFY2(sim.exitStatus() == QProcess::NormalExit && sim.exitCode() == 0, qPrintable(simErr));
        run.restoreUnit();
        QCOMPARE(run.unitNumber, unitFrom);
        tally = run.tally;

        QVERIFY2(ServiceRun::readJournal(journal, &events, &error), qPrintable(error));
        const qint64 written = number(simOut, QStringLiteral("^events written: (\\d+)$"));
        QCOMPARE(qint64(events.size()), written);
        // At 100 events a second nearly all that were due.
        QVERIFY2(written >= qint64(seconds) * eventsPerSecond * 9 / 10, qPrintable(simOut));

        DataContext check(dir.path());
        // The log: exactly the rows it had, the service's events and the entries added here.
        FileManager &log = check.file(TableId::LOG_POKOJE);
        qint64 logRowsAfter = 0;
        QVERIFY(log.count({}, &logRowsAfter).ok());
        PageRequest newer = PageRequest::forKey(log.def(), LPO::KeyId);
        newer.where = {{LPO::ID, Condition::Gt, lastIdBefore}};
        newer.limit = 0;
        std::vector<Record> rows;
        QVERIFY(log.readPage(newer, &rows).ok());
        std::map<qint64, const Record *> byId;
        for (const Record &r : rows)
            byId[r.integer(LPO::ID)] = &r;
        // The service reads the units again when it takes a change signal, so it may write an
        // event at the unit's other number while the unit has it; giving the unit its own number
        // back carries such an event along with the rest of the unit's log.
        auto unitAfterwards = [](int ctecka) { return ctecka == unitTo ? unitFrom : ctecka; };
        std::set<std::pair<qint32, qint32>> moments;
        int lost = 0, altered = 0, twice = 0;
        for (const ServiceEvent &e : events) {
            const auto it = byId.find(e.id);
            if (it == byId.end()) {
                ++lost;
                continue;
            }
            const Record &r = *it->second;
            const QString note = run.notesChanged.count(e.id) ? run.notesChanged.at(e.id) : QString();
            if (r.integer(LPO::DATUM) != e.datum || r.integer(LPO::CAS) != e.cas || r.integer(LPO::DATA) != e.data ||
                r.integer(LPO::CTECKA) != unitAfterwards(e.ctecka) || r.integer(LPO::DRZITEL) != e.drzitel ||
                r.text(LPO::KARTA) != e.karta || r.text(LPO::POZNAMKA) != note)
                ++altered;
            // Events are 10 ms apart, one hundredth each: a moment seen twice is an event twice.
            if (!moments.insert({e.datum, e.cas}).second)
                ++twice;
            byId.erase(it);
        }
        QStringList entriesWrong;  // entries added here that are missing or not as saved
        for (const auto &[id, added] : run.entriesAdded) {
            const auto it = byId.find(id);
            if (it == byId.end() || !it->second->sameValues(added))
                entriesWrong << QString::number(id);
            if (it != byId.end())
                byId.erase(it);
        }
        QStringList strangers;
        for (const auto &[id, r] : byId)
            strangers << QString::number(id);
        qint64 unitRowsAfter = 0, strayRows = 0;
        QVERIFY(log.count({{LPO::CTECKA, Condition::Eq, unitFrom}}, &unitRowsAfter).ok());
        QVERIFY(log.count({{LPO::CTECKA, Condition::Eq, unitTo}}, &strayRows).ok());
        const qint64 unitEvents =
            std::count_if(events.begin(), events.end(),
                          [&](const ServiceEvent &e) { return unitAfterwards(e.ctecka) == unitFrom; });

        qInfo().noquote() << QStringLiteral("load: %1 s at %2 events/s, %3 rounds of the program's operations")
                                 .arg(seconds)
                                 .arg(eventsPerSecond)
                                 .arg(rounds);
        qInfo().noquote() << QStringLiteral("service: %1 events written (entries %2..%3), %4 retries for locks, "
                                            "%5 change signals taken")
                                 .arg(written)
                                 .arg(number(simOut, QStringLiteral("^entries: (\\d+)\\.\\.")))
                                 .arg(number(simOut, QStringLiteral("^entries: \\d+\\.\\.(\\d+)$")))
                                 .arg(number(simOut, QStringLiteral("^retries: (\\d+)$")))
                                 .arg(number(simOut, QStringLiteral("^change signals taken: (\\d+)$")));
        qInfo().noquote() << QStringLiteral("log: %1 events lost, %2 altered, %3 twice, %4 rows nobody wrote; "
                                            "%5 attendance entries added and %6 service events annotated")
                                 .arg(lost)
                                 .arg(altered)
                                 .arg(twice)
                                 .arg(strangers.size())
                                 .arg(run.entriesAdded.size())
                                 .arg(run.notesChanged.size());
        qInfo().noquote() << QStringLiteral("operations: %1 completed, %2 refused").arg(tally.done()).arg(tally.refused());
        for (const auto &[op, t] : tally.ops) {
            QStringList why;
            for (const auto &[id, n] : t.messages)
                why << QStringLiteral("%1x %2").arg(n).arg(messageName(id));
            qInfo().noquote() << QStringLiteral("  %1: %2 completed, %3 refused, slowest %4 ms%5")
                                     .arg(opName(op))
                                     .arg(t.done)
                                     .arg(t.refused)
                                     .arg(t.slowestMs)
                                     .arg(why.isEmpty() ? QString() : QStringLiteral("; ") + why.join(QStringLiteral(", ")));
        }
        qInfo().noquote() << QStringLiteral("change signal: written %1 times, not written %2 times%3")
                                 .arg(tally.signalsWritten)
                                 .arg(tally.signalsNotWritten)
                                 .arg(tally.signalErrors.empty()
                                          ? QString()
                                          : QStringLiteral(" (") +
                                                QStringList(tally.signalErrors.begin(), tally.signalErrors.end())
                                                    .join(QStringLiteral("; ")) +
                                                QLatin1Char(')'));
        qInfo().noquote() << QStringLiteral("closed month %1/%2: %3 reports, all equal to the one before the load: %4")
                                 .arg(run.closedMonth.month())
                                 .arg(run.closedMonth.year())
                                 .arg(run.closedMonthReports)
                                 .arg(tally.violations.filter(QStringLiteral("changed under the load")).isEmpty()
                                          ? QStringLiteral("yes")
                                          : QStringLiteral("no"));

        // What the program completed is in its tables.
        FileManager &cards = check.file(TableId::CARDS);
        for (const auto &[id, note] : run.cardNotes) {
            if (run.cardsDeleted.count(id))
                continue;
            QVERIFY2(cards.fetch(CAR::Primary, {id}), qPrintable(QString::number(id)));
            QCOMPARE(cards.record().text(CAR::POZNAMKA), note);
        }
        for (qint64 id : run.cardsAdded)
            QVERIFY2(cards.fetch(CAR::Primary, {id}), qPrintable(QString::number(id)));
        for (qint64 id : run.cardsDeleted)
            QVERIFY2(!cards.fetch(CAR::Primary, {id}), qPrintable(QString::number(id)));
        FileManager &people = check.file(TableId::ADR_DAT);
        for (const auto &[kod, phone] : run.phones) {
            QVERIFY(people.fetch(ADR::KeyKod, {kod}));
            QCOMPARE(people.record().text(ADR::TELEFON1), phone);
        }

        QCOMPARE(logRowsAfter, logRowsBefore + qint64(events.size()) + qint64(run.entriesAdded.size()));
        QCOMPARE(lost, 0);
        QCOMPARE(altered, 0);
        QCOMPARE(twice, 0);
        QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(QLatin1Char(' '))));
        QVERIFY2(entriesWrong.isEmpty(), qPrintable(entriesWrong.join(QLatin1Char(' '))));
        // The renumbered unit took every row with it and brought every one back, the service's
        // new events at it included.
        QCOMPARE(strayRows, 0);
        QCOMPARE(unitRowsAfter, unitRowsBefore + unitEvents);
        QVERIFY(tally.ops[Op::UnitRenumber].done >= 2);
    }

    const QStringList problems = integrityProblems(dir.path());
    qInfo().noquote() << QStringLiteral("integrity check: %1 of %2 files ok")
                             .arg(int(allTables().size()) - problems.size())
                             .arg(allTables().size());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY2(tally.violations.isEmpty(), qPrintable(tally.violations.mid(0, 20).join(QLatin1Char('\n'))));
    // A kind of operation that never gets through is a fault too, whatever its messages say.
    for (Op op : {Op::CardSave, Op::CardInsert, Op::CardDelete, Op::PersonSave, Op::LogInsert, Op::LogChange,
                  Op::UnitRenumber, Op::Report})
        QVERIFY2(tally.ops[op].done > 0, qPrintable(opName(op)));
}

QTEST_GUILESS_MAIN(TstConcurrentLoad)
#include "tst_concurrentload.moc"
