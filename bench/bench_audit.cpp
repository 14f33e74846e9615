// Audit benchmark: "Historie změn" opens as fast on 1,000,000 audit entries as on 1,000. On
// each size: the first page the window reads when it opens (200 entries, newest first), the
// next 50 pages as the list scrolls on, and the first page narrowed by a table, by an operator
// and by a period (the last day). Each figure is the median of 9 runs, in ms.
//
//   build/bench/bench_audit [DIR]     (DIR defaults to a temporary directory)

#include "datacontext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int pageRows = 200;
const char *const tables[] = {"CARDS", "ADR_DAT", "LOG_POKOJE", "GCU_POK", "GCU_ALARM", "KALENDAR", "SETINGS"};

// `count` entries, one every 10 seconds up to now, by 20 operators over the seven tables.
bool fill(const QString &dir, int count)
{
    DataContext ctx(dir);
    if (!ctx.file(TableId::STATE).use())
        return false;
    Store &store = ctx.store();
    const QDateTime start = QDateTime::currentDateTime().addSecs(-10LL * count);
    std::vector<AuditEntry> batch;
    for (int i = 0; i < count;) {
        if (!store.beginRecorded({TableId::STATE}, 10000).ok())
            return false;
        batch.clear();
        for (int n = 0; n < 50000 && i < count; ++n, ++i) {
            AuditEntry e;
            e.when = start.addSecs(10LL * i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            e.operatorKod = 1 + i % 20;
            e.operatorName = QStringLiteral("Operátor %1").arg(e.operatorKod);
            e.table = QLatin1String(tables[i % 7]);
            e.window = QStringLiteral("Update") + e.table;
            e.action = AuditAction::Change;
            e.key = QStringLiteral("ID=%1").arg(i);
            e.field = QStringLiteral("POZNAMKA");
            e.before = QStringLiteral("před %1").arg(i);
            e.after = QStringLiteral("po %1").arg(i);
            batch.push_back(std::move(e));
        }
        if (!store.appendAudit(batch).ok() || !store.commit().ok())
            return false;
    }
    return true;
}

double median(const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void measure(const QString &dir, int count)
{
    DataContext ctx(dir);
    Store &store = ctx.store();
    auto firstPage = [&](AuditQuery q) {
        return median([&] {
            std::vector<AuditEntry> page;
            q.limit = pageRows;
            store.readAudit(q, &page);
        });
    };
    const double open = firstPage({});
    const double pages = median([&] {
        AuditQuery q;
        q.limit = pageRows;
        for (int i = 0; i < 50; ++i) {
            std::vector<AuditEntry> page;
            store.readAudit(q, &page);
            if (page.empty())
                break;
            q.afterId = page.back().id;
        }
    });
    AuditQuery byTable;
    byTable.table = QStringLiteral("GCU_ALARM");
    AuditQuery byOperator;
    byOperator.byOperator = true;
    byOperator.operatorKod = 13;
    AuditQuery lastDay;
    lastDay.from = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    std::printf("%9d entries: open %.2f ms, 50 pages on %.2f ms, by table %.2f ms, by operator %.2f ms, "
                "last day %.2f ms\n",
                count, open, pages, firstPage(byTable), firstPage(byOperator), firstPage(lastDay));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    for (const int count : {1000, 1000000}) {
        const QString dir = QDir(base).filePath(QStringLiteral("audit%1").arg(count));
        QDir().mkpath(dir);
        if (!QFile::exists(QDir(dir).filePath(QStringLiteral("audit.sqlite"))) && !fill(dir, count)) {
            std::fprintf(stderr, "bench_audit: the audit of %d entries could not be written\n", count);
            return 1;
        }
        measure(dir, count);
    }
    return 0;
}
