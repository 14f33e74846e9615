// `halvane check` beside the communication service: a demo installation whose log is filled to
// 1,000,000 rows, the service simulator writing 100 events a second into the log (with the
// service's busy timeout of 10 s), and check run on the installation meanwhile: once on sound
// files, once with a key of the log damaged (check then rebuilds the log's keys). The figures
// are how long check took and the service's longest wait for one write meanwhile (goal: under
// 1 s while check verifies; a repair holds the log while it writes it back and says so).
//
//   build/bench/bench_checkservice [DIR [ROWS]]   (DIR defaults to a temporary directory; an
//                                                 installation found in DIR is used again)

#include "datacontext.h"
#include "demogenerator.h"
#include "servicesimulator.h"
#include "tablecheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <sqlite3.h>
#include <thread>

namespace {

struct Figures {
    double checkSeconds = 0;
    double longestWaitMs = 0;
    qint64 written = 0;
    QString logLine;
    QString error;
};

// Check on `dir` while the simulator writes into its log: the simulator starts a second before
// check and stops when check has ended.
Figures checkBesideService(const QString &dir)
{
    Figures f;
    std::atomic<bool> stop{false};
    SimulatorOptions options;
    options.dataDir = dir;
    options.rate = 100;
    options.seconds = 24 * 3600;
    options.busyTimeoutMs = 10000;
    options.stop = &stop;
    ServiceSimulator simulator(options);
    SimulatorReport report;
    bool ran = false;
    std::thread service([&] { ran = simulator.run(&report, &f.error); });
    QThread::msleep(1000);
    QElapsedTimer t;
    t.start();
    const TableCheckReport check = checkTables(dir);
    f.checkSeconds = double(t.nsecsElapsed()) / 1e9;
    stop = true;
    service.join();
    for (const TableCheckLine &l : check.lines)
        if (l.table == TableId::LOG_POKOJE)
            f.logLine = l.text();
    f.longestWaitMs = report.longestWaitMs;
    f.written = report.written;
    if (ran)
        f.error.clear();
    return f;
}

// Zeroes the first page of the log's key by card: the device lost it.
bool damageKey(const QString &dir)
{
    const QString path = QDir(dir).filePath(tableDef(TableId::LOG_POKOJE).fileName());
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    qint64 root = 0, pageSize = 0;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name='LOG_POKOJE_KeyKarta'", -1, &st,
                           nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        root = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        pageSize = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    QFile f(path);
    return root > 1 && pageSize > 0 && f.open(QIODevice::ReadWrite) && f.seek((root - 1) * pageSize) &&
           f.write(QByteArray(int(pageSize), '\0')) == pageSize;
}

void print(const char *what, const Figures &f)
{
    std::printf("%s: check took %.1f s; the service wrote %lld events meanwhile, its longest wait %.0f ms%s%s\n",
                what, f.checkSeconds, static_cast<long long>(f.written), f.longestWaitMs,
                f.error.isEmpty() ? "" : "; the service failed: ", qPrintable(f.error));
    std::printf("  %s\n", qPrintable(f.logLine));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const qint64 rows = argc > 2 ? QByteArray(argv[2]).toLongLong() : 1000000;
    if (!QFile::exists(QDir(dir).filePath(tableDef(TableId::LOG_POKOJE).fileName()))) {
        QString error;
        DemoGenerator::DemoOptions demo;
        demo.months = 1;
        if (!DemoGenerator::createDemo(dir, demo, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        DataContext ctx(dir);
        qint64 have = 0;
        ctx.file(TableId::LOG_POKOJE).count({}, &have);
        DemoGenerator::LogOptions log;
        log.rows = std::max<qint64>(0, rows - have);
        log.firstYear = 2019;
        if (log.rows > 0 && !DemoGenerator::generateLog(ctx, log, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("log of %lld rows in %s\n", static_cast<long long>(rows), qPrintable(dir));
    print("check of sound files", checkBesideService(dir));
    if (!damageKey(dir)) {
        std::fprintf(stderr, "the log's key could not be damaged\n");
        return 1;
    }
    print("check with a damaged key of the log (repaired)", checkBesideService(dir));
    print("check after the repair", checkBesideService(dir));
    return 0;
}
