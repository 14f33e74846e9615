#include "datacontext.h"
#include "demogenerator.h"
#include "globals.h"
#include "monthlycomputation.h"
#include "onserver.h"
#include "programsession.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "servicerun.h"
#include "storeattendancesource.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <map>
#include <set>

// The communication service writes 100 door events a second into the log on the server while
// two stations work: HR computes monthly reports person after person, the administrator
// renumbers the attendance terminal back and forth, which carries its number into its whole
// log. Afterwards every event the service committed is in the log once and unchanged, no write
// of the service waited 2 seconds, every renumbering and report completed or was refused with a
// message, and the reports of a closed month never changed.
//
// The load lasts HALVANE_LOAD_SECONDS seconds (15 when unset).
class TstStationLoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void serviceWritesWhileStationsReportAndRenumber();
};

namespace {

constexpr int eventsPerSecond = 100;
// The attendance terminal, which has the longest log, and a number no unit has.
constexpr qint64 unitFrom = 1;
constexpr qint64 unitTo = 250;

// What a month's report comes to, in the figures nothing written today can change.
struct Figures {
    qint64 itemTotal = 0;
    qint64 prescasRok = 0;
    size_t lines = 0;
    bool operator==(const Figures &o) const
    {
        return itemTotal == o.itemTotal && prescasRok == o.prescasRok && lines == o.lines;
    }
};

// HR's station: the monthly report of one person after another, as the report window computes it.
class ReportStation
{
public:
    ReportStation()
    {
        for (TableId t : {TableId::ADR_DAT, TableId::LOG_POKOJE, TableId::KALENDAR, TableId::SETINGS})
            m_ctx.file(t).open();
        loadShiftBoundaries(m_ctx);
        m_boundaries = {GLO::RANNI_DO.get(), GLO::ODPOLEDNI_DO.get(), GLO::NOCNI_DO.get()};
    }

    // False with the reason, reported as the report window reports it.
    bool compute(qint32 person, const QDate &month, Figures *out, QString *error)
    {
        StoreAttendanceSource source(m_ctx);
        MonthlyComputation computation(&source, person, month.month(), month.year(), m_boundaries);
        if (!computation.compute(error)) {
            MessageArgs args;
            args.file = QString::fromLatin1(tableDef(source.failedTable()).externalName);
            args.errorText = *error;
            reportMessage(MessageId::ReadFailed, args);
            return false;
        }
        const MonthlyResult &r = computation.result();
        *out = {r.ITEMTOTAL, r.PRESCAS_ROK, r.lines.size()};
        return true;
    }

private:
    DataContext m_ctx{QString()};
    ShiftBoundaries m_boundaries;
};

// The administrator's station: the unit form saving the unit under the other number.
class UnitStation
{
public:
    UnitStation() { m_ctx.relation(TableId::GCU_POK).open(); }
    ~UnitStation() { m_ctx.relation(TableId::GCU_POK).close(); }

    qint64 number = unitFrom;

    bool renumber()
    {
        FileManager &fm = m_ctx.file(TableId::GCU_POK);
        if (!fm.fetch(GCP::PRIMARY, {number}))
            return false;
        const qint64 to = number == unitFrom ? unitTo : unitFrom;
        fm.record().setInteger(GCP::ID_GCU, to);
        const StoreResult r = m_ctx.relation(TableId::GCU_POK).update();
        if (!r.ok()) {
            reportFailure(r, fm.def(), true);
            return false;
        }
        number = to;
        return true;
    }

private:
    DataContext m_ctx{QString()};
};

qint64 countLog(DataContext &ctx, const std::vector<Condition> &where)
{
    qint64 n = -1;
    if (!ctx.file(TableId::LOG_POKOJE).count(where, &n).ok())
        return -1;
    return n;
}

} // namespace

void TstStationLoad::init()
{
    if (QStringLiteral(HALVANE_SERVICESIM).isEmpty())
        QSKIP("halvane-servicesim is not part of this build");
}

void TstStationLoad::serviceWritesWhileStationsReportAndRenumber()
{
    HALVANE_SERVER_DATABASE(db);
    const int seconds = ServiceRun::loadSeconds();
    ScriptedReporter reporter;
    DemoGenerator::DemoOptions demo;
    demo.today = QDate::currentDate();  // the cards are valid today
    QString error;
    QVERIFY2(DemoGenerator::createServerDemo(db.connection(), demo, &error), qPrintable(error));
    OnServer server(db.connection());

    qint64 logRowsBefore = 0, lastIdBefore = 0, unitRowsBefore = 0;
    std::vector<qint64> people;
    {
        DataContext ctx{QString()};
        logRowsBefore = countLog(ctx, {});
        unitRowsBefore = countLog(ctx, {{LPO::CTECKA, Condition::Eq, unitFrom}});
        QVERIFY(ctx.store().maxValue(TableId::LOG_POKOJE, LPO::ID, &lastIdBefore).ok());
        QVERIFY(unitRowsBefore > 0);
        PageRequest all = PageRequest::forKey(tableDef(TableId::ADR_DAT), ADR::KeyKod);
        all.limit = 0;
        std::vector<Record> rows;
        QVERIFY(ctx.file(TableId::ADR_DAT).readPage(all, &rows).ok());
        for (const Record &p : rows)
            people.push_back(p.integer(ADR::KOD));
        QVERIFY(!people.empty());
    }

    // A closed month, which no event of today reaches (its computation looks a day past its end).
    ReportStation hr;
    UnitStation administrator;
    const QDate closed = QDate::currentDate().day() > 2 ? QDate::currentDate().addMonths(-1) : QDate();
    std::map<qint64, Figures> baseline;
    if (closed.isValid()) {
        for (qint64 p : people)
            QVERIFY2(hr.compute(qint32(p), closed, &baseline[p], &error), qPrintable(error));
    }
    QVERIFY(reporter.entries().isEmpty());

    ScratchDir journalDir;
    ServiceRun sim(QStringLiteral(HALVANE_SERVICESIM),
                   {QStringLiteral("--server"), db.connection(), QStringLiteral("--rate"),
                    QString::number(eventsPerSecond), QStringLiteral("--seconds"), QString::number(seconds),
                    QStringLiteral("--seed"), QStringLiteral("7")},
                   journalDir.file(QStringLiteral("journal")));
    int renumbered = 0, renumberRefused = 0, reports = 0, reportsRefused = 0, closedReports = 0;
    qint64 slowestRenumberMs = 0;
    QStringList changedReports;
    size_t next = 0;
    QElapsedTimer clock;
    clock.start();
    while (sim.isRunning() && clock.elapsed() < (seconds + 120) * 1000LL) {
        QElapsedTimer t;
        t.start();
        const qsizetype told = reporter.entries().size();
        if (administrator.renumber())
            ++renumbered;
        else if (reporter.entries().size() > told)
            ++renumberRefused;
        else
            QFAIL("a renumbering failed without a message");
        slowestRenumberMs = std::max(slowestRenumberMs, t.elapsed());

        const qint64 person = people[next++ % people.size()];
        for (const QDate &month : {QDate::currentDate(), closed}) {
            if (!month.isValid())
                continue;
            Figures figures;
            if (!hr.compute(qint32(person), month, &figures, &error)) {
                ++reportsRefused;
                continue;
            }
            ++reports;
            if (month == closed) {
                ++closedReports;
                if (!(figures == baseline[person]))
                    changedReports << QString::number(person);
            }
        }
    }
    QVERIFY2(sim.finish(), qPrintable(sim.problem()));
    while (administrator.number != unitFrom)
        QVERIFY2(administrator.renumber(), "the unit's own number could not be given back");

    const std::vector<ServiceEvent> &events = sim.events();
    qInfo("load: %d s at %d events/s; service: %lld events written, %lld retries, longest wait %lld ms", seconds,
          eventsPerSecond, sim.written(), sim.retries(), sim.longestWaitMs());
    qInfo("stations: unit renumbered %d times (%d refused, slowest %lld ms), %d reports computed (%d refused), "
          "%d of a closed month",
          renumbered, renumberRefused, slowestRenumberMs, reports, reportsRefused, closedReports);
    QCOMPARE(qint64(events.size()), sim.written());
    QVERIFY2(sim.written() >= qint64(seconds) * eventsPerSecond * 9 / 10, qPrintable(sim.output()));
    QVERIFY2(sim.longestWaitMs() >= 0 && sim.longestWaitMs() < 2000, qPrintable(sim.output()));

    // The log: the rows it had, and the service's events once each, as the service wrote them.
    DataContext check{QString()};
    PageRequest newer = PageRequest::forKey(tableDef(TableId::LOG_POKOJE), LPO::KeyId);
    newer.where = {{LPO::ID, Condition::Gt, lastIdBefore}};
    newer.limit = 0;
    std::vector<Record> rows;
    QVERIFY(check.file(TableId::LOG_POKOJE).readPage(newer, &rows).ok());
    std::map<qint64, const Record *> byId;
    for (const Record &r : rows)
        byId[r.integer(LPO::ID)] = &r;
    QStringList lost, altered, twice;
    std::set<qint64> seen;
    for (const ServiceEvent &e : events) {
        if (!seen.insert(e.id).second)
            twice << QString::number(e.id);
        const auto it = byId.find(e.id);
        if (it == byId.end()) {
            lost << QString::number(e.id);
            continue;
        }
        const Record &r = *it->second;
        if (r.integer(LPO::DATUM) != e.datum || r.integer(LPO::CAS) != e.cas || r.integer(LPO::DATA) != e.data ||
            r.integer(LPO::CTECKA) != e.ctecka || r.integer(LPO::DRZITEL) != e.drzitel ||
            r.text(LPO::KARTA) != e.karta || !r.text(LPO::POZNAMKA).isEmpty())
            altered << QString::number(e.id);
        byId.erase(it);
    }
    QStringList strangers;
    for (const auto &[id, r] : byId)
        strangers << QString::number(id);
    qInfo("log: %lld events lost, %lld altered, %lld twice, %lld rows nobody wrote", qint64(lost.size()),
          qint64(altered.size()), qint64(twice.size()), qint64(strangers.size()));
    QVERIFY2(lost.isEmpty(), qPrintable(lost.mid(0, 20).join(QLatin1Char(' '))));
    QVERIFY2(altered.isEmpty(), qPrintable(altered.mid(0, 20).join(QLatin1Char(' '))));
    QVERIFY2(twice.isEmpty(), qPrintable(twice.mid(0, 20).join(QLatin1Char(' '))));
    QVERIFY2(strangers.isEmpty(), qPrintable(strangers.mid(0, 20).join(QLatin1Char(' '))));
    QCOMPARE(countLog(check, {}), logRowsBefore + qint64(events.size()));
    // The unit took every row of its log with it and brought every one back, the service's new
    // events at it included.
    const qint64 unitEvents =
        std::count_if(events.begin(), events.end(), [](const ServiceEvent &e) { return e.ctecka == unitFrom; });
    QCOMPARE(countLog(check, {{LPO::CTECKA, Condition::Eq, unitTo}}), 0);
    QCOMPARE(countLog(check, {{LPO::CTECKA, Condition::Eq, unitFrom}}), unitRowsBefore + unitEvents);

    // The stations got their work done; whatever was refused was told.
    QVERIFY(renumbered >= 2);
    QVERIFY(reports > 0);
    QVERIFY2(reportsRefused == 0 && renumberRefused == 0,
             qPrintable(QStringLiteral("%1 messages, the first: %2")
                            .arg(reporter.entries().size())
                            .arg(reporter.entries().isEmpty() ? QString() : reporter.entries().first().text)));
    QVERIFY2(changedReports.isEmpty(), qPrintable(changedReports.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(TstStationLoad)
#include "tst_stationload.moc"
