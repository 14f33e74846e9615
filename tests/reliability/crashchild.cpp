// The child process of tst_crashsafety: renumbers a door unit and a person back and forth
// through their relation managers, on and on, until it is killed.
//
//   crashchild DIR UNIT_A UNIT_B PERSON_A PERSON_B
//
// The unit is GCP:ID_GCU UNIT_A or UNIT_B, whichever GCU_POK holds; each change gives it the
// other number and carries the number into LPO:CTECKA of its log entries. The person is ADR:KOD
// PERSON_A or PERSON_B, carried into CAR:DRZITEL of the person's cards. On stdout, flushed at
// once: "ready" when the tables are open, "begin unit N" before a change to N is written and
// "done unit N" when it is committed (the same with "person"). A change that fails ends the
// child with exit code 1 and the reason on stderr; wrong arguments give exit code 2.

#include "consolereporter.h"
#include "datacontext.h"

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
    const OpResult r = relation.update();
    if (!r.ok()) {
        std::fprintf(stderr, "crashchild: %s %lld not written: %s\n", what, static_cast<long long>(to),
                     qPrintable(r.text));
        return false;
    }
    std::printf("done %s %lld\n", what, static_cast<long long>(to));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qint64 n[4] = {};
    bool ok = args.size() == 6;
    for (int i = 0; ok && i < 4; ++i)
        n[i] = args[i + 2].toLongLong(&ok);
    if (!ok) {
        std::fprintf(stderr, "usage: crashchild DIR UNIT_A UNIT_B PERSON_A PERSON_B\n");
        return 2;
    }
    ConsoleReporter reporter;
    setGlobalErrors(&reporter);

    DataContext context(args[1]);
    RelationManager &units = context.relation(TableId::GCU_POK);
    RelationManager &people = context.relation(TableId::ADR_DAT);
    units.open();
    people.open();
    std::printf("ready\n");
    std::fflush(stdout);
    while (renumber(units, GCP::PRIMARY, GCP::ID_GCU, n[0], n[1], "unit") &&
           renumber(people, ADR::KeyKod, ADR::KOD, n[2], n[3], "person")) {
    }
    units.close();
    people.close();
    setGlobalErrors(nullptr);
    return 1;
}
