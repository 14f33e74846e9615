#pragma once

#include "datacontext.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

// One relation whose parent a station renumbers back and forth between two numbers, carrying
// the number into the children (the crash child: tests/reliability/crashchild.cpp), as the
// tests of killed stations see it: after a kill, the parent and all of its children must be
// wholly under one number, and a change whose commit the station reported must be there.
struct Cascade {
    const char *name;      // "unit" or "person", as the crash child prints it
    TableId parent;
    int parentField;
    TableId child;
    int childField;
    qint64 a, b;           // the two numbers
    qint64 parents = 0;    // records of the parent table
    qint64 children = 0;   // records of the child table
    qint64 linked = 0;     // children carrying the parent's number
    qint64 state = 0;      // the number the parent had after the last check
    // Figures.
    int killedInside = 0;  // kills between "begin" and "done"
    int landedBefore = 0;  // ... that left the change out
    int landedAfter = 0;   // ... that left it in
    int committed = 0;     // "done" lines in all

    // Counts the tables before the first kill, the parent under `a`; false when they cannot be read.
    bool measure(DataContext &ctx);
    // Checks the tables after a kill; the crash child's last line about this relation in `out`
    // says what may be found. Empty when all is well, else what is wrong.
    QString check(DataContext &ctx, const QStringList &out);
    // What the kills came to, in one line.
    QString summary() const;

    static constexpr qint64 unitA = 1, unitB = 250;  // the attendance terminal and a number no unit has
    static constexpr qint64 personB = 900;           // a number nobody has
    // The door unit with its log and the person with the most cards (a lost card and its
    // successor) with the cards, in a demo installation.
    static Cascade unit();
    static Cascade person(DataContext &ctx);
};

// The rows of `table` that meet `where`; *ok set to false when they cannot be counted.
qint64 countOf(DataContext &ctx, TableId table, const std::vector<Condition> &where, bool *ok);

// Starts the crash child `program` on `location` (a data directory or a server) renumbering
// `unit` and `person`, and reads what it prints into *out until `mark` comes; false, with what it
// said on its standard error in *out, when it ends before.
bool startCrashChild(QProcess &child, const QString &program, const QString &location, const Cascade &unit,
                     const Cascade &person, const QByteArray &mark, QByteArray *out);
// Checks every cascade after a kill against all the crash child printed; the problems found.
QStringList checkCascades(DataContext &ctx, const std::vector<Cascade *> &cascades, const QByteArray &out);
