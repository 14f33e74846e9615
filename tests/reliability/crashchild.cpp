// The child process of tst_crashsafety and tst_stationcrash: renumbers a door unit and a person
// back and forth through their relation managers, on and on, until it is killed; or checks the
// tables.
//
//   crashchild DIR UNIT_A UNIT_B PERSON_A PERSON_B [--once] [--die-at KIND:N]
//   crashchild --check DIR [--die-at KIND:N]
//
// The unit is GCP:ID_GCU UNIT_A or UNIT_B, whichever GCU_POK holds; each change gives it the
// other number and carries the number into LPO:CTECKA of its log entries. The person is ADR:KOD
// PERSON_A or PERSON_B, carried into CAR:DRZITEL of the person's cards. On stdout, flushed at
// once: "ready" when the tables are open, "begin unit N" before a change to N is written and
// "done unit N" when it is committed (the same with "person"). With --once the unit is renumbered
// once and the child ends. A change that fails ends the child with exit code 1 and the reason on
// stderr; wrong arguments give exit code 2.
//
// DIR may also name a PostgreSQL server (a connection URI or libpq key=value string): the
// station then works on the tables there (--die-at is for files only).
//
// --check runs `halvane check` on DIR (checkTables), printing its lines.
//
// --die-at KIND:N (KIND read, write, sync, truncate or delete): the N-th such call on a file of
// DIR ends the child at once, before it reaches the file, with FaultyVfs::DeathExitCode. A run
// that ends without dying prints the calls it made: "calls: read R write W sync S truncate T
// delete D".

#include "consolereporter.h"
#include "datacontext.h"
#include "faultyvfs.h"
#include "tablecheck.h"
#include "tablecopy.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

bool renumber(RelationManager &relation, int key, int field, qint64 a, qint64 b, const char *what)
{
    FileManager &fm = relation.file();
    qint64 to = b;
    if (!fm.fetch(key, {a})) {
        if (!fm.fetch(key, {b})) {
            std::fprintf(stderr, "crashchild: neither %s %lld nor %lld\n", what, static_cast<long long>(a),
                         static_cast<long long>(b));
            return false;
        }
        to = a;
    }
    fm.record().setInteger(field, to);
    std::printf("begin %s %lld\n", what, static_cast<long long>(to));
    std::fflush(stdout);
    const StoreResult r = relation.update();
    if (!r.ok()) {
        std::fprintf(stderr, "crashchild: %s %lld not written: %s\n", what, static_cast<long long>(to),
                     qPrintable(r.text));
        return false;
    }
    std::printf("done %s %lld\n", what, static_cast<long long>(to));
    std::fflush(stdout);
    return true;
}

// Arms the death given by "--die-at KIND:N" among the arguments (and takes them out).
bool armDeath(QStringList *args, const QString &dir)
{
    const qsizetype at = args->indexOf(QStringLiteral("--die-at"));
    if (at < 0)
        return true;
    if (at + 1 >= args->size())
        return false;
    const QString kind = args->at(at + 1).section(QLatin1Char(':'), 0, 0);
    bool ok = false;
    const int n = args->at(at + 1).section(QLatin1Char(':'), 1, 1).toInt(&ok);
    args->remove(at, 2);
    for (int k = 0; ok && k < FaultyVfs::KindCount; ++k) {
        if (kind == QLatin1String(FaultyVfs::kindName(FaultyVfs::Kind(k)))) {
            FaultyVfs &vfs = FaultyVfs::install();
            vfs.setDeviceSyncs(false);  // only the process dies: what the system took stays
            vfs.watch(dir);
            vfs.dieAt(FaultyVfs::Kind(k), n);
            return true;
        }
    }
    return false;
}

void printCalls()
{
    FaultyVfs &vfs = FaultyVfs::install();
    std::printf("calls: read %d write %d sync %d truncate %d delete %d\n", vfs.calls(FaultyVfs::Read),
                vfs.calls(FaultyVfs::Write), vfs.calls(FaultyVfs::Sync), vfs.calls(FaultyVfs::Truncate),
                vfs.calls(FaultyVfs::Delete));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool check = args.size() > 2 && args[1] == QLatin1String("--check");
    const QString dir = check ? args.value(2) : args.value(1);
    const bool dies = args.contains(QStringLiteral("--die-at"));
    const bool once = args.removeAll(QStringLiteral("--once")) > 0;
    qint64 n[4] = {};
    bool ok = armDeath(&args, dir);
    if (check) {
        ok = ok && args.size() == 3;
    } else {
        ok = ok && args.size() == 6;
        for (int i = 0; ok && i < 4; ++i)
            n[i] = args[i + 2].toLongLong(&ok);
    }
    if (!ok) {
        std::fprintf(stderr, "usage: crashchild DIR UNIT_A UNIT_B PERSON_A PERSON_B [--once] [--die-at KIND:N]\n"
                             "       crashchild --check DIR [--die-at KIND:N]\n");
        return 2;
    }
    ConsoleReporter reporter;
    setGlobalErrors(&reporter);

    if (check) {
        for (const TableCheckLine &line : checkTables(dir).lines)
            std::printf("%s\n", line.text().toUtf8().constData());
        if (dies)
            printCalls();
        setGlobalErrors(nullptr);
        return 0;
    }
    if (TableCopy::isServer(dir))
        DataContext::setServer(dir);
    DataContext context(dir);
    RelationManager &units = context.relation(TableId::GCU_POK);
    RelationManager &people = context.relation(TableId::ADR_DAT);
    units.open();
    people.open();
    std::printf("ready\n");
    std::fflush(stdout);
    int code = 1;
    if (once) {
        if (renumber(units, GCP::PRIMARY, GCP::ID_GCU, n[0], n[1], "unit"))
            code = 0;
        if (dies)
            printCalls();
    } else {
        while (renumber(units, GCP::PRIMARY, GCP::ID_GCU, n[0], n[1], "unit") &&
               renumber(people, ADR::KeyKod, ADR::KOD, n[2], n[3], "person")) {
        }
    }
    units.close();
    people.close();
    setGlobalErrors(nullptr);
    return code;
}
