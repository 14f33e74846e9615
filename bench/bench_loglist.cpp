// Room access log list benchmark. Writes a log of 1,000,000 rows, opens the list BrowseLOG_POKOJE
// on it (offscreen) and times what the user does with the tags and the sort headers:
//
//   - opening the window;
//   - "tag &All", "&Rev tags", "&Untag all" and each step of the display mode after them;
//   - Ctrl+O on rows spread over the log and the display modes with those few tags;
//   - re-sorting by each column header, and scrolling after the re-sort (100 rows down one by
//     one, 20 pages down, to the last row and back to the first; then from a row amid many rows
//     of the same value, down and up);
//   - the first open of a copy of the log without the program's own indexes (as a log the
//     communication service created, or one of an earlier version, stands): the indexes are
//     built then, while a plain SQLite writer inserts an event every 20 ms, as the service does;
//     its longest wait for the file is reported.
//
//   build/bench/bench_loglist [DIR]   (DIR: a temporary directory; a DIR that already holds the
//                                      generated log is used as it is)
//
// Exit code 0 when every operation took less than a second (the first open that builds the
// indexes, once per log file, aside); 1 otherwise.

#include "browselist.h"
#include "browselog_pokoje.h"
#include "browsemodel.h"
#include "datacontext.h"
#include "demogenerator.h"
#include "shell.h"
#include "sqlitestore.h"
#include "taglist.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

constexpr qint64 kRows = 1000000;
constexpr double kLimitMs = 1000;

// The log of the demo's generator, as the communication service writes it: four years of door and
// attendance events of 200 people.
bool generate(const QString &dir)
{
    DataContext ctx(dir);
    FileManager &log = ctx.file(TableId::LOG_POKOJE);
    if (!log.use())
        return false;
    qint64 existing = 0;
    log.count({}, &existing);
    if (existing == kRows)
        return true;
    if (existing != 0) {
        std::fprintf(stderr, "%s holds another log\n", qPrintable(dir));
        return false;
    }
    DemoGenerator::LogOptions options;
    options.rows = kRows;
    QString error;
    if (!DemoGenerator::generateLog(ctx, options, &error)) {
        std::fprintf(stderr, "the log cannot be written: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

struct Timing {
    QString what;
    double ms;
    int rows;  // rows on the page afterwards
};

std::vector<Timing> timings;

void timed(BrowseLOG_POKOJE *w, const QString &what, const std::function<void()> &step)
{
    QElapsedTimer t;
    t.start();
    step();
    QCoreApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const int rows = int(w->list()->model()->rows().size());
    timings.push_back({what, ms, rows});
    std::printf("%-52s %9.1f ms  (%d rows on the page)\n", qPrintable(what), ms, rows);
    std::fflush(stdout);
}

// Opens the list on a copy of the log in `dir` whose indexes of the program's own (beside the
// keys) were dropped; prints the time of the open and the longest wait of a writer meanwhile.
bool firstOpenWithoutOwnIndexes(const QString &dir)
{
    QTemporaryDir copyDir;
    const QString name = tableDef(TableId::LOG_POKOJE).fileName();
    const QString copy = QDir(copyDir.path()).filePath(name);
    if (!QFile::copy(QDir(dir).filePath(name), copy))
        return false;
    // The program's own indexes are the last statements of the table's schema.
    const TableDef &def = tableDef(TableId::LOG_POKOJE);
    const QStringList schema = SqliteStore::schemaSql(def);
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(copy).constData(), &db) != SQLITE_OK)
        return false;
    for (qsizetype i = schema.size() - qsizetype(def.extraKeys.size()); i < schema.size(); ++i) {
        const QString index = schema[i].section(QLatin1Char('"'), 1, 1);
        sqlite3_exec(db, QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(index).toUtf8().constData(), nullptr,
                     nullptr, nullptr);
    }
    sqlite3_close(db);

    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    double worstMs = 0;
    int written = 0;
    int failed = 0;
    std::thread writer([&] {
        sqlite3 *w = nullptr;
        sqlite3_open_v2(QFile::encodeName(copy).constData(), &w, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(w, 30000);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(w, "INSERT INTO \"LOG_POKOJE\" (\"KARTA\", \"DATA\", \"DATUM\", \"CAS\") "
                              "VALUES ('04FFFF', 51, 81000, 3600001)",
                           -1, &st, nullptr);
        started = true;
        while (!stop) {
            const auto t0 = std::chrono::steady_clock::now();
            if (sqlite3_step(st) == SQLITE_DONE)
                ++written;
            else
                ++failed;
            sqlite3_reset(st);
            worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        sqlite3_finalize(st);
        sqlite3_close(w);
    });
    while (!started)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    Shell::setDataDirectory(copyDir.path());
    QElapsedTimer open;
    open.start();
    auto *w = static_cast<BrowseLOG_POKOJE *>(Shell::startProcedure(startBrowseLOG_POKOJE));
    QCoreApplication::processEvents();
    const double ms = double(open.nsecsElapsed()) / 1e6;
    const int rows = int(w->list()->model()->rows().size());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
    writer.join();
    w->close();
    QCoreApplication::processEvents();
    // Once per log file: not one of the operations the goal below is about.
    std::printf("%-52s %9.1f ms  (%d rows on the page; once per log file)\n",
                "first open without the program's own indexes", ms, rows);
    std::printf("  meanwhile a plain SQLite writer: %d events written, %d failed, longest wait %.1f ms\n", written,
                failed, worstMs);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(dir);
    QElapsedTimer t;
    t.start();
    if (!generate(dir))
        return 2;
    std::printf("log of %lld rows ready in %.1f s\n", static_cast<long long>(kRows), double(t.elapsed()) / 1000);

    Shell::setDataDirectory(dir);
    BrowseLOG_POKOJE *w = nullptr;
    QElapsedTimer open;
    open.start();
    w = static_cast<BrowseLOG_POKOJE *>(Shell::startProcedure(startBrowseLOG_POKOJE));
    QCoreApplication::processEvents();
    timings.push_back({QStringLiteral("open the window"), double(open.nsecsElapsed()) / 1e6,
                       int(w->list()->model()->rows().size())});
    std::printf("%-52s %9.1f ms  (%d rows on the page)\n", "open the window", timings.back().ms, timings.back().rows);
    BrowseList *list = w->list();

    timed(w, QStringLiteral("tag &All"), [&] { w->tagAll(); });
    timed(w, QStringLiteral("mode 0 -> 1 (every row tagged)"), [&] { w->stepTagMode(); });
    timed(w, QStringLiteral("mode 1 -> 2 (no row untagged)"), [&] { w->stepTagMode(); });
    timed(w, QStringLiteral("&Rev tags in mode 2"), [&] { w->reverseTags(); });
    timed(w, QStringLiteral("mode 2 -> 0"), [&] { w->stepTagMode(); });
    timed(w, QStringLiteral("mode 0 -> 1 (no row tagged)"), [&] { w->stepTagMode(); });
    timed(w, QStringLiteral("mode 1 -> 2 (every row untagged)"), [&] { w->stepTagMode(); });
    timed(w, QStringLiteral("&Rev tags in mode 2 (every row tagged)"), [&] { w->reverseTags(); });
    timed(w, QStringLiteral("&Untag all in mode 2"), [&] { w->untagAll(); });
    timed(w, QStringLiteral("mode 2 -> 0"), [&] { w->stepTagMode(); });

    // A few tags by hand: five at the start, five in the middle, five at the end.
    timed(w, QStringLiteral("Ctrl+O five times at the first row"), [&] {
        list->goFirst();
        for (int i = 0; i < 5; ++i)
            w->toggleTag();
    });
    list->selectRowId(kRows / 2);
    for (int i = 0; i < 5; ++i)
        w->toggleTag();
    list->goLast();
    for (int i = 0; i < 5; ++i)
        w->toggleTag();
    list->goFirst();
    timed(w, QStringLiteral("mode 0 -> 1 (15 rows tagged, far apart)"), [&] { w->stepTagMode(); });
    timed(w, QStringLiteral("to the last tagged row (End)"), [&] { list->goLast(); });
    timed(w, QStringLiteral("mode 1 -> 2 (15 rows tagged)"), [&] { w->stepTagMode(); });
    timed(w, QStringLiteral("mode 2 -> 0"), [&] { w->stepTagMode(); });

    // The sort headers, and scrolling in the new order.
    QHeaderView *header = list->view()->horizontalHeader();
    const auto &columns = list->model()->columns();
    for (int c = 1; c < int(columns.size()); ++c) {
        const QString name = columns[size_t(c)].header;
        timed(w, QStringLiteral("re-sort by \"%1\"").arg(name), [&] { emit header->sectionClicked(c); });
        timed(w, QStringLiteral("  100 rows down, one by one"), [&] {
            for (int i = 0; i < 100; ++i)
                list->moveBy(1);
        });
        timed(w, QStringLiteral("  20 pages down"), [&] {
            for (int i = 0; i < 20; ++i)
                list->pageDown();
        });
        timed(w, QStringLiteral("  to the last row and back to the first"), [&] {
            list->goLast();
            list->goFirst();
        });
        // Deep in the order: the row with the middle entry number stands amid the rows that
        // share its value, so each page read seeks past many equal values.
        timed(w, QStringLiteral("  to entry %1 (in the middle of its value)").arg(kRows / 2),
              [&] { list->selectRowId(kRows / 2); });
        timed(w, QStringLiteral("  from there 100 rows down, one by one"), [&] {
            for (int i = 0; i < 100; ++i)
                list->moveBy(1);
        });
        timed(w, QStringLiteral("  200 rows up, one by one"), [&] {
            for (int i = 0; i < 200; ++i)
                list->moveBy(-1);
        });
        timed(w, QStringLiteral("  10 pages down, 10 pages up"), [&] {
            for (int i = 0; i < 10; ++i)
                list->pageDown();
            for (int i = 0; i < 10; ++i)
                list->pageUp();
        });
        timed(w, QStringLiteral("  Ctrl+O five times there, mode 0 -> 1 -> 2 -> 0"), [&] {
            for (int i = 0; i < 5; ++i)
                w->toggleTag();
            w->stepTagMode();
            w->stepTagMode();
            w->stepTagMode();
            w->untagAll();
        });
        list->goFirst();
        timed(w, QStringLiteral("  tag &All and mode 0 -> 1 -> 2 -> 0 in this order"), [&] {
            w->tagAll();
            w->stepTagMode();
            w->stepTagMode();
            w->stepTagMode();
            w->untagAll();
        });
    }
    timed(w, QStringLiteral("back to the entry-number order"), [&] { list->clearSort(); });

    w->close();
    QCoreApplication::processEvents();

    if (!firstOpenWithoutOwnIndexes(dir))
        std::printf("the copy of the log for the first open could not be made\n");

    double worst = 0;
    QString worstWhat;
    for (const Timing &tm : timings) {
        if (tm.ms > worst) {
            worst = tm.ms;
            worstWhat = tm.what;
        }
    }
    std::printf("slowest: %s, %.1f ms (goal: every operation under %.0f ms)\n", qPrintable(worstWhat.trimmed()), worst,
                kLimitMs);
    return worst < kLimitMs ? 0 : 1;
}
