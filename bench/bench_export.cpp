// Payroll export benchmark. Writes an installation of 200 people (ADR_DAT), a log of 1,000,000
// rows over five years (the generator of the demo and of bench_report: arrivals, departures,
// door events, some vacation and forgotten departures), the calendar of those years and shift
// record 1, then times `halvane export` of December (the month whose yearly pass reads the
// most: the whole year of every person) to CSV and to XLSX, as the command runs it: the
// tables opened, every person's month computed, the file written aside and put in place.
//
//   build/bench/bench_export [DIR]   (DIR: a temporary directory; an installation that an
//                                      earlier run left in DIR is used again)
//
// Each export runs once to warm the caches, then 5 times; the slowest and the fastest of the 5
// and the processor time of one are printed (on a busy machine the processor time tells what
// the export itself costs).
// Exit code 0 when both stay under 1 s and export all 200 people; 1 otherwise.

#include "commandline.h"
#include "datacontext.h"
#include "demogenerator.h"
#include "exportcommand.h"
#include "stddatetime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kPeople = 200;
constexpr int kFirstYear = 2021;
constexpr int kYears = 5;
constexpr qint64 kRows = 1000000;
constexpr int kYear = 2023;
constexpr int kMonth = 12;
constexpr double kGoalMs = 1000.0;

bool generate(const QString &dir)
{
    DataContext ctx(dir);
    Store &store = ctx.store();
    for (TableId t : {TableId::ADR_DAT, TableId::KALENDAR, TableId::SETINGS, TableId::LOG_POKOJE})
        ctx.file(t).use();

    store.begin({TableId::ADR_DAT, TableId::KALENDAR, TableId::SETINGS}, 2000);
    Record person(TableId::ADR_DAT);
    for (int kod = 1; kod <= kPeople; ++kod) {
        person.clear();
        person.setInteger(ADR::KOD, kod);
        person.setInteger(ADR::OSOBNI_CISLO, 1000 + kod);
        person.setText(ADR::NAZEV, QStringLiteral("Zaměstnanec %1").arg(kod));
        store.insert(person);
    }
    Record month(TableId::KALENDAR);
    qint32 kod = 0;
    for (int y = kFirstYear; y < kFirstYear + kYears; ++y) {
        for (int m = 1; m <= 12; ++m) {
            month.clear();
            month.setInteger(KAL::KOD, ++kod);
            month.setInteger(KAL::MESIC, m);
            month.setInteger(KAL::ROK, y);
            month.setInteger(KAL::PRACOVNICH_DNU, DemoGenerator::workingDays(y, m));
            month.setText(KAL::NAZEV, DemoGenerator::monthName(m));
            store.insert(month);
        }
    }
    Record shifts(TableId::SETINGS);
    shifts.clear();
    shifts.setInteger(SET::ID, 1);
    shifts.setInteger(SET::NOCNI_DO, StdDateTime::fromHms(4, 0));
    shifts.setInteger(SET::RANNI_DO, StdDateTime::fromHms(12, 0));
    shifts.setInteger(SET::ODPOLEDNI_DO, StdDateTime::fromHms(20, 0));
    store.insert(shifts);
    if (!store.commit().ok())
        return false;

    DemoGenerator::LogOptions options;
    options.people = kPeople;
    options.firstYear = kFirstYear;
    options.years = kYears;
    options.rows = kRows;
    QString error;
    if (!DemoGenerator::generateLog(ctx, options, &error)) {
        std::fprintf(stderr, "the log cannot be written: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

struct Timed
{
    double slowestMs = 0;
    double fastestMs = 0;
    double cpuMs = 0;   // processor time of one export, on average (the machine's load aside)
    QString line;   // what the command printed
    bool ok = true;
};

Timed exportTimes(const QString &dir, const QString &option, const QString &file)
{
    Timed t;
    const CommandLine line =
        CommandLine::parse({QStringLiteral("export"), QStringLiteral("--month"), QString::number(kMonth),
                            QStringLiteral("--year"), QString::number(kYear), QStringLiteral("--data"), dir, option, file});
    std::vector<double> times;
    std::clock_t cpu = 0;
    for (int i = -1; i < 5; ++i) {
        const std::clock_t cpuBefore = std::clock();
        QString out, err;
        QTextStream o(&out), e(&err);
        QElapsedTimer clock;
        clock.start();
        const int code = runExportCommand(line, o, e);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (i >= 0)
            cpu += std::clock() - cpuBefore;
        o.flush();
        e.flush();
        if (code != 0) {
            std::fprintf(stderr, "export failed (%d): %s", code, qPrintable(err));
            t.ok = false;
            return t;
        }
        t.line = out.trimmed();
        if (i >= 0)
            times.push_back(ms);
    }
    t.slowestMs = *std::max_element(times.begin(), times.end());
    t.fastestMs = *std::min_element(times.begin(), times.end());
    t.cpuMs = double(cpu) * 1000.0 / CLOCKS_PER_SEC / double(times.size());
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString dir = (argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path()) + QStringLiteral("/data");
    QDir().mkpath(dir);

    // An installation written by an earlier run into the same DIR is used again.
    QElapsedTimer clock;
    clock.start();
    if (!QFileInfo::exists(dir + QStringLiteral("/.written"))) {
        if (!generate(dir) || !QFile(dir + QStringLiteral("/.written")).open(QIODevice::WriteOnly))
            return 1;
        std::printf("installation written: %d people, %lld log rows, in %.1f s\n", kPeople,
                    static_cast<long long>(kRows), double(clock.elapsed()) / 1000.0);
    }

    bool ok = true;
    for (const QString &option : {QStringLiteral("--csv"), QStringLiteral("--xlsx")}) {
        const QString file = dir + QStringLiteral("/mzdy.") + option.mid(2);
        const Timed t = exportTimes(dir, option, file);
        const bool all = t.line.contains(QStringLiteral(": %1 people").arg(kPeople));
        ok = ok && t.ok && all && t.slowestMs < kGoalMs;
        std::printf("export %s of %d/%d: slowest %.1f ms, fastest %.1f ms, processor %.1f ms, %lld bytes (%s) "
                    "(goal: under %.0f ms)\n",
                    qPrintable(option), kMonth, kYear, t.slowestMs, t.fastestMs, t.cpuMs,
                    static_cast<long long>(QFileInfo(file).size()), qPrintable(t.line), kGoalMs);
    }
    return ok ? 0 : 1;
}
