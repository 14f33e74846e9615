// People windows benchmark: the time from a change of the highlighted person up to the refilled
// right-hand lists of BrowseAdresar and BrowsePristupy (offscreen), on every period tab, on a log
// of 1,000,000 rows against the same on 10,000 rows. The lists read a person's rows through the
// person keys, so the size of the log should barely count.
//
// What a list shows costs as much as how it finds it, so the comparison that decides keeps what
// is shown the same: the 1,000,000 rows are 200 people's of four years (5,000 rows each), the
// 10,000 rows are those of the first two of them alone (the same 5,000 rows each), and the
// highlight goes back and forth between these two, 100 times. For a second look, the highlight
// also goes down the people list (50 people) on a 10,000-row log of all 200 people: there a
// person's month holds a row or two against a full page on the large log, which the ratio shows
// too.
//
//   build/bench/bench_peoplewindows [DIR]   (DIR: a temporary directory; a DIR that already holds
//                                            the generated logs is used as it is)
//
// Exit code 0 when, going back and forth, the median change on 1,000,000 rows takes at most
// twice the one on 10,000 rows; 1 otherwise.

#include "browseadresar.h"
#include "browselist.h"
#include "browsepristupy.h"
#include "datacontext.h"
#include "demogenerator.h"
#include "filemanager.h"
#include "peoplepanel.h"
#include "shell.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kPeople = 200;

// The log of `rows` rows of persons 1..logPeople in DIR, beside the 200 people of ADR_DAT.
bool generate(const QString &dir, qint64 rows, int logPeople)
{
    QDir().mkpath(dir);
    DataContext ctx(dir);
    FileManager &people = ctx.file(TableId::ADR_DAT);
    FileManager &log = ctx.file(TableId::LOG_POKOJE);
    if (!people.use() || !log.use())
        return false;
    qint64 existing = 0;
    log.count({}, &existing);
    if (existing == rows)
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
    // The log of the demo's generator, four years; a person's rows depend on his share of them
    // only, not on how many others the log holds.
    DemoGenerator::LogOptions options;
    options.people = logPeople;
    options.firstYear = 2021;
    options.rows = rows;
    QString error;
    if (!DemoGenerator::generateLog(ctx, options, &error)) {
        std::fprintf(stderr, "the log cannot be written: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

enum class Walk { BackAndForth, DownTheList };

// Median milliseconds of one change of the highlighted person.
template<typename Window>
double timeChanges(Window *w, BrowseList *people, int tab, Walk walk)
{
    w->periodTabs()->setCurrentIndex(tab);
    people->goFirst();
    const int changes = walk == Walk::BackAndForth ? 100 : 50;
    std::vector<double> ms;
    for (int i = 0; i < changes; ++i) {
        const int step = walk == Walk::DownTheList || i % 2 == 0 ? 1 : -1;
        QElapsedTimer clock;
        clock.start();
        people->moveBy(step);
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

struct Figures {
    double adresar[5];
    double pristupy[5];
};

bool measure(const QString &dir, Walk walk, Figures *out)
{
    Shell::setDataDirectory(dir);
    auto *a = qobject_cast<BrowseAdresar *>(Shell::startProcedure(startBrowseAdresar));
    auto *p = qobject_cast<BrowsePristupy *>(Shell::startProcedure(startBrowsePristupy));
    if (!a || !p)
        return false;
    for (int tab = 0; tab < 5; ++tab) {
        out->adresar[tab] = timeChanges(a, a->people()->list(), tab, walk);
        out->pristupy[tab] = timeChanges(p, p->people()->list(), tab, walk);
    }
    delete p;
    delete a;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    // "Today" inside the generated years, so that every period tab lists rows.
    PeoplePanel::setTodayForTests(QDate(2023, 6, 15));
    const QString twoDir = base + QStringLiteral("/log10k-2");
    const QString smallDir = base + QStringLiteral("/log10k");
    const QString largeDir = base + QStringLiteral("/log1m");
    if (!generate(twoDir, 10000, 2) || !generate(smallDir, 10000, kPeople) || !generate(largeDir, 1000000, kPeople)) {
        std::fprintf(stderr, "could not write the logs\n");
        return 1;
    }
    Figures two{};
    Figures largeTwo{};
    Figures small{};
    Figures large{};
    if (!measure(twoDir, Walk::BackAndForth, &two) || !measure(largeDir, Walk::BackAndForth, &largeTwo)
        || !measure(smallDir, Walk::DownTheList, &small) || !measure(largeDir, Walk::DownTheList, &large)) {
        std::fprintf(stderr, "could not open the windows\n");
        return 1;
    }
    const char *tabs[] = {"Zobrazit vše", "Pouze dnešní", "Pouze včerejší", "Tento měsíc", "Minulý měsíc"};
    bool ok = true;
    std::printf("person change, median ms         back and forth: 10,000 1,000,000  ratio"
                "   down the list: 10,000 1,000,000  ratio\n");
    for (int tab = 0; tab < 5; ++tab) {
        for (int w = 0; w < 2; ++w) {
            const double s = w == 0 ? two.adresar[tab] : two.pristupy[tab];
            const double l = w == 0 ? largeTwo.adresar[tab] : largeTwo.pristupy[tab];
            const double ds = w == 0 ? small.adresar[tab] : small.pristupy[tab];
            const double dl = w == 0 ? large.adresar[tab] : large.pristupy[tab];
            const bool within = l <= 2 * s;
            ok = ok && within;
            std::printf("%-15s %-16s %22.2f %9.2f %6.2f%s %19.2f %9.2f %6.2f\n",
                        w == 0 ? "BrowseAdresar" : "BrowsePristupy", tabs[tab], s, l, s > 0 ? l / s : 0.0,
                        within ? "   " : " >2", ds, dl, ds > 0 ? dl / ds : 0.0);
        }
    }
    return ok ? 0 : 1;
}
