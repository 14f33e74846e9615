// Server against files benchmark: the same installation (200 people, the work calendar and a log
// of 1,000,000 rows over four years) in table files and on a PostgreSQL server, and in one run
// on each, offscreen, what a user waits for:
//
//   - the room access log list (BrowseLOG_POKOJE) opened, and End pressed in it (the last of the
//     1,000,000 rows);
//   - a change of the highlighted person in the attendance window (BrowseAdresar), back and forth
//     between two people with 5,000 log rows each, on the tabs "Zobrazit vše" and "Tento měsíc";
//   - one person's monthly report (the yearly pass and the month's records), as the report
//     window computes it.
//
// Each figure is the median of several tries after one that warms the caches; beside it, the
// requests the server was sent for it (each a round trip). The files are made in DIR (a
// temporary directory when not given; a DIR that holds them already is used as it is) and
// copied to the server with `halvane copy`'s code unless the server holds them already.
//
//   bash scripts/pgserver run --durable build/bench/bench_server [DIR]
//   build/bench/bench_server [DIR] [SERVER]   (SERVER: a connection URI or libpq key=value
//                                              string; HALVANE_TEST_SERVER when not given)
//
// Exit code 0 when every figure on the server is within three times the one on the files; 1
// when one is not; 2 when the installation could not be made.

#include "browseadresar.h"
#include "browselist.h"
#include "browselog_pokoje.h"
#include "browsemodel.h"
#include "datacontext.h"
#include "demogenerator.h"
#include "monthlycomputation.h"
#include "pgstore.h"
#include "peoplepanel.h"
#include "shell.h"
#include "stddatetime.h"
#include "storeattendancesource.h"
#include "tablecopy.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kPeople = 200;
constexpr qint64 kRows = 1000000;
constexpr int kFirstYear = 2021;
constexpr int kYears = 4;
constexpr int kReportYear = 2023;
constexpr int kReportMonth = 6;
const ShiftBoundaries kBoundaries{StdDateTime::fromHms(12, 0), StdDateTime::fromHms(20, 0),
                                  StdDateTime::fromHms(4, 0)};

// The installation in the files of `dir`; true when it is there (made now or before).
bool makeFiles(const QString &dir)
{
    QDir().mkpath(dir);
    DataContext ctx(dir);
    FileManager &people = ctx.file(TableId::ADR_DAT);
    FileManager &log = ctx.file(TableId::LOG_POKOJE);
    FileManager &calendar = ctx.file(TableId::KALENDAR);
    if (!people.use() || !log.use() || !calendar.use())
        return false;
    qint64 existing = 0;
    log.count({}, &existing);
    if (existing == kRows)
        return true;
    if (existing != 0) {
        std::fprintf(stderr, "%s holds another log\n", qPrintable(dir));
        return false;
    }
    for (int i = 0; i < kPeople; ++i) {
        if (!people.primeRecord())
            return false;
        people.record().setText(ADR::NAZEV, QStringLiteral("Osoba %1").arg(i + 1));
        if (!people.insert().ok())
            return false;
    }
    for (int y = kFirstYear; y < kFirstYear + kYears; ++y) {
        for (int m = 1; m <= 12; ++m) {
            if (!calendar.primeRecord())
                return false;
            calendar.record().setInteger(KAL::MESIC, m);
            calendar.record().setInteger(KAL::ROK, y);
            calendar.record().setInteger(KAL::PRACOVNICH_DNU, DemoGenerator::workingDays(y, m));
            calendar.record().setText(KAL::NAZEV, QStringLiteral("%1/%2").arg(m).arg(y));
            if (!calendar.insert().ok())
                return false;
        }
    }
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

// The same installation on the server: copied from the files unless the server has it.
bool makeServer(const QString &dir, const QString &server)
{
    {
        PgStore store(server);
        std::vector<TableId> present;
        const StoreResult r = store.tablesPresent(&present);
        if (!r.ok()) {
            std::fprintf(stderr, "the server cannot be used: %s\n", qPrintable(r.text));
            return false;
        }
        if (!present.empty()) {
            qint64 rows = 0;
            QString error;
            store.open(TableId::LOG_POKOJE, &error);
            if (store.count(TableId::LOG_POKOJE, {}, &rows).ok() && rows == kRows)
                return true;
            std::fprintf(stderr, "the server holds another installation\n");
            return false;
        }
    }
    TableCopy::Summary copied;
    QString error;
    if (!TableCopy::copy(dir, server, &copied, &error)) {
        std::fprintf(stderr, "the copy to the server failed: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct Figures {
    double listOpen = 0;
    double listEnd = 0;
    double personAll = 0;    // "Zobrazit vše"
    double personMonth = 0;  // "Tento měsíc"
    double report = 0;
};

// The log list opened and End pressed, `tries` times after one more.
void measureList(Figures *f, Figures *trips)
{
    constexpr int tries = 7;
    std::vector<double> open, end;
    for (int i = -1; i < tries; ++i) {
        const qint64 before = PgStore::roundTrips();
        QElapsedTimer t;
        t.start();
        auto *w = static_cast<BrowseLOG_POKOJE *>(Shell::startProcedure(startBrowseLOG_POKOJE));
        QCoreApplication::processEvents();
        const double opened = msSince(t);
        const qint64 afterOpen = PgStore::roundTrips();
        t.restart();
        QTest::keyClick(w->list()->view(), Qt::Key_End);
        QCoreApplication::processEvents();
        const double ended = msSince(t);
        if (i >= 0) {
            open.push_back(opened);
            end.push_back(ended);
        }
        trips->listOpen = double(afterOpen - before);
        trips->listEnd = double(PgStore::roundTrips() - afterOpen);
        delete w;
    }
    f->listOpen = median(open);
    f->listEnd = median(end);
}

// The highlighted person changed back and forth between persons 1 and 2 on a period tab; the
// median ms and the requests to the server per change.
double personChanges(BrowseAdresar *w, int tab, double *trips)
{
    w->periodTabs()->setCurrentIndex(tab);
    BrowseList *people = w->people()->list();
    people->goFirst();
    std::vector<double> ms;
    qint64 before = 0;
    for (int i = -1; i < 60; ++i) {
        if (i == 0)
            before = PgStore::roundTrips();
        QElapsedTimer t;
        t.start();
        people->moveBy(i % 2 == 0 ? 1 : -1);
        if (i >= 0)
            ms.push_back(msSince(t));
    }
    *trips = double(PgStore::roundTrips() - before) / double(ms.size());
    return median(ms);
}

void measurePeople(Figures *f, Figures *trips)
{
    auto *w = static_cast<BrowseAdresar *>(Shell::startProcedure(startBrowseAdresar));
    f->personAll = personChanges(w, 0, &trips->personAll);
    f->personMonth = personChanges(w, 3, &trips->personMonth);
    delete w;
}

void measureReport(const QString &dir, Figures *f, Figures *trips)
{
    DataContext ctx(dir);
    StoreAttendanceSource source(ctx);
    std::vector<double> ms;
    for (int i = -1; i < 10; ++i) {
        const qint64 before = PgStore::roundTrips();
        QElapsedTimer t;
        t.start();
        MonthlyComputation c(&source, 1, kReportMonth, kReportYear, kBoundaries);
        QString error;
        if (!c.compute(&error)) {
            std::fprintf(stderr, "the report failed: %s\n", qPrintable(error));
            f->report = -1;
            return;
        }
        if (i >= 0)
            ms.push_back(msSince(t));
        trips->report = double(PgStore::roundTrips() - before);
    }
    f->report = median(ms);
}

// Every figure with the tables where DataContext::server() says, and the requests each sent to
// the server (none on the files).
Figures measure(const QString &dir, Figures *trips)
{
    Figures f;
    Shell::setDataDirectory(dir);
    measureList(&f, trips);
    measurePeople(&f, trips);
    measureReport(dir, &f, trips);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const QString server = argc > 2 ? QString::fromLocal8Bit(argv[2]) : qEnvironmentVariable("HALVANE_TEST_SERVER");
    if (server.isEmpty()) {
        std::fprintf(stderr, "usage: bench_server [DIR] [SERVER] (or HALVANE_TEST_SERVER; bash scripts/pgserver run "
                             "--durable build/bench/bench_server)\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    if (!makeFiles(dir))
        return 2;
    std::printf("files with a log of %lld rows ready in %.1f s\n", static_cast<long long>(kRows),
                double(clock.elapsed()) / 1000);
    clock.restart();
    if (!makeServer(dir, server))
        return 2;
    std::printf("the same on the server in %.1f s\n", double(clock.elapsed()) / 1000);
    std::fflush(stdout);

    // "Today" inside the log's years, so that "Tento měsíc" lists rows.
    PeoplePanel::setTodayForTests(QDate(kReportYear, kReportMonth, 15));
    DataContext::setServer(QString());
    Figures trips;
    const Figures files = measure(dir, &trips);
    DataContext::setServer(server);
    const Figures onServer = measure(dir, &trips);
    DataContext::setServer(QString());

    const struct {
        const char *what;
        double Figures::*figure;
    } rows[] = {
        {"log list opened (BrowseLOG_POKOJE)", &Figures::listOpen},
        {"End in the log list", &Figures::listEnd},
        {"person changed, \"Zobrazit vše\" (BrowseAdresar)", &Figures::personAll},
        {"person changed, \"Tento měsíc\" (BrowseAdresar)", &Figures::personMonth},
        {"monthly report of one person (6/2023)", &Figures::report},
    };
    bool within = true;
    std::printf("%-50s %10s %10s %7s %9s\n", "median ms, 1,000,000 log rows", "files", "server", "ratio",
                "requests");
    for (const auto &row : rows) {
        const double a = files.*row.figure, b = onServer.*row.figure;
        const double ratio = a > 0 ? b / a : 0;
        const bool ok = a >= 0 && b >= 0 && ratio <= 3;
        within = within && ok;
        std::printf("%-50s %10.2f %10.2f %6.2fx %9.1f%s\n", row.what, a, b, ratio, trips.*row.figure,
                    ok ? "" : "  (over 3x)");
    }
    return within ? 0 : 1;
}
