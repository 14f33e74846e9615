// Name order benchmark: page reads of the address book in the order of ADR:KeyNazev (Czech, as
// the people lists, the login and the calendar list read their names), on 1,000 and on 10,000
// people: the first page, the last page (End), 50 pages down from the top one after another,
// and a locator's jump (the first name at or after "Č"). Each read is the store's keyset read of
// 25 rows, as a list asks for them. The names are Czech, with accents and "Ch".
//
//   build/bench/bench_nameorder [DIR]     (DIR defaults to a temporary directory)

#include "datacontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int pageRows = 25;

const char *const surnames[] = {"Novák", "Svoboda", "Dvořák", "Černý", "Procházka", "Kučera", "Veselý", "Horák",
                                "Němec", "Pokorný", "Chalupa", "Šťastný", "Čermák", "Růžička", "Žák", "Adámek",
                                "Hájek", "Chmelař", "Říha", "Úlehla"};
const char *const firstNames[] = {"Jan", "Jiří", "Petr", "Josef", "Pavel", "Martin", "Tomáš", "Jana", "Marie",
                                  "Eva", "Hana", "Anna", "Lenka", "Kateřina", "Lucie", "Věra", "Alena", "Ivana",
                                  "Šárka", "Zdeněk"};

bool fill(const QString &dir, int people)
{
    DataContext ctx(dir);
    FileManager &fm = ctx.file(TableId::ADR_DAT);
    Store &store = ctx.store();
    if (!fm.use() || !store.begin({TableId::ADR_DAT}, 10000).ok())
        return false;
    QRandomGenerator random{quint32(people)};
    for (int i = 1; i <= people; ++i) {
        Record r(TableId::ADR_DAT);
        r.setInteger(ADR::KOD, i);
        r.setInteger(ADR::OSOBNI_CISLO, i);
        r.setText(ADR::NAZEV, QStringLiteral("%1 %2 %3")
                                  .arg(QString::fromUtf8(surnames[random.bounded(20)]),
                                       QString::fromUtf8(firstNames[random.bounded(20)]))
                                  .arg(random.bounded(1000)));
        if (!store.insert(r).ok())
            return false;
    }
    return store.commit().ok();
}

struct Figures {
    double firstMs = 0, lastMs = 0, pageDownMs = 0, locateMs = 0;
};

Figures measure(const QString &dir)
{
    Figures f;
    DataContext ctx(dir);
    FileManager &fm = ctx.file(TableId::ADR_DAT);
    const PageRequest base = PageRequest::forKey(fm.def(), ADR::KeyNazev);
    std::vector<Record> rows;
    QElapsedTimer t;
    const int repeats = 20;

    PageRequest first = base;
    first.limit = pageRows;
    fm.readPage(first, &rows);  // the file opened, its pages read once
    t.start();
    for (int i = 0; i < repeats; ++i)
        fm.readPage(first, &rows);
    f.firstMs = double(t.nsecsElapsed()) / 1e6 / repeats;

    PageRequest last = first;
    last.backwards = true;
    t.restart();
    for (int i = 0; i < repeats; ++i)
        fm.readPage(last, &rows);
    f.lastMs = double(t.nsecsElapsed()) / 1e6 / repeats;

    // Page down: each page starts after the last row of the one before.
    fm.readPage(first, &rows);
    t.restart();
    const int pages = 50;
    for (int i = 0; i < pages && !rows.empty(); ++i) {
        PageRequest next = first;
        const Record &lastRow = rows.back();
        next.from = {lastRow.value(ADR::NAZEV), lastRow.value(ADR::KOD)};
        next.hasRowId = true;
        next.fromRowId = lastRow.rowId();
        next.inclusive = false;
        fm.readPage(next, &rows);
    }
    f.pageDownMs = double(t.nsecsElapsed()) / 1e6 / pages;

    PageRequest locate = first;
    locate.from = {QStringLiteral("Č")};
    t.restart();
    for (int i = 0; i < repeats; ++i)
        fm.readPage(locate, &rows);
    f.locateMs = double(t.nsecsElapsed()) / 1e6 / repeats;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    for (int people : {1000, 10000}) {
        const QString dir = QStringLiteral("%1/people%2").arg(base).arg(people);
        QDir().mkpath(dir);
        if (!QFile::exists(QDir(dir).filePath(tableDef(TableId::ADR_DAT).fileName())) && !fill(dir, people)) {
            std::fprintf(stderr, "the address book could not be filled\n");
            return 1;
        }
        const Figures f = measure(dir);
        std::printf("%6d people, pages of %d in Czech name order: first %.2f ms, last (End) %.2f ms, "
                    "page down %.2f ms, locator %.2f ms\n",
                    people, pageRows, f.firstMs, f.lastMs, f.pageDownMs, f.locateMs);
    }
    return 0;
}
