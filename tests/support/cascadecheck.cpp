/*
 * Counts a renumbered relation's parent and child tables after each kill of the crash child, and
 * compares the counts with those taken by measure() before the first kill and with the child's
 * last printed line about the relation. measure() must come first, since it sets the totals, the
 * linked count and state. check() then moves state to the number it finds and adds to the figures
 * that summary() reports. startCrashChild() collects the child's output up to a mark, and
 * checkCascades() hands that output, as lines, to each cascade.
 */
#include "cascadecheck.h"

#include <map>

qint64 countOf(DataContext &ctx, TableId table, const std::vector<Condition> &where, bool *ok)
{
    qint64 n = 0;
    // Nothing here sets *ok back to true, so one failed count stays visible and the caller can
    // test once after several counts.
    if (!ctx.file(table).count(where, &n).ok())
        *ok = false;
    return n;
}

bool Cascade::measure(DataContext &ctx)
{
    bool ok = true;
    parents = countOf(ctx, parent, {}, &ok);
    children = countOf(ctx, child, {}, &ok);
    linked = countOf(ctx, child, {{childField, Condition::Eq, a}}, &ok);
    state = a;
    return ok;
}

QString Cascade::check(DataContext &ctx, const QStringList &out)
{
    Cascade &c = *this;
    bool ok = true;
    const qint64 parentsA = countOf(ctx, c.parent, {{c.parentField, Condition::Eq, c.a}}, &ok);
    const qint64 parentsB = countOf(ctx, c.parent, {{c.parentField, Condition::Eq, c.b}}, &ok);
    const qint64 parents = countOf(ctx, c.parent, {}, &ok);
    const qint64 childrenA = countOf(ctx, c.child, {{c.childField, Condition::Eq, c.a}}, &ok);
    const qint64 childrenB = countOf(ctx, c.child, {{c.childField, Condition::Eq, c.b}}, &ok);
    const qint64 children = countOf(ctx, c.child, {}, &ok);
    if (!ok)
        return QStringLiteral("%1: the tables could not be read").arg(QLatin1String(c.name));
    const QString counts = QStringLiteral("%1: parents %2/%3 (%4 in all), children %5/%6 (%7 in all)")
                               .arg(QLatin1String(c.name))
                               .arg(parentsA)
                               .arg(parentsB)
                               .arg(parents)
                               .arg(childrenA)
                               .arg(childrenB)
                               .arg(children);
    // The totals must not change, and exactly one parent must carry either number; parentsA 1 with
    // parentsB 1, for example, is torn.
    if (parents != c.parents || children != c.children || parentsA + parentsB != 1)
        return QStringLiteral("torn: ") + counts;
    const qint64 now = parentsA == 1 ? c.a : c.b;
    // Every linked child must follow the parent and none may stay behind: with linked 3 and now b,
    // childrenB must be 3 and childrenA 0.
    if ((now == c.a ? childrenA : childrenB) != c.linked || (now == c.a ? childrenB : childrenA) != 0)
        return QStringLiteral("torn: ") + counts;

    // What the child said last about this relation.
    QString last;
    for (const QString &line : out) {
        // The second word names the relation and the third gives the number being written.
        if (line.section(QLatin1Char(' '), 1, 1) != QLatin1String(c.name))
            continue;
        last = line;
        if (line.startsWith(QStringLiteral("done ")))
            ++c.committed;
    }
    const qint64 said = last.section(QLatin1Char(' '), 2, 2).toLongLong();
    const qint64 before = c.state;
    c.state = now;
    // With no line about this relation, the parent must be where the last check left it.
    if (last.isEmpty())
        return now == before ? QString() : QStringLiteral("changed without a write: ") + counts;
    if (last.startsWith(QStringLiteral("done ")))
        return now == said ? QString() : QStringLiteral("a committed change is missing: ") + counts;
    // A last line that is not "done" means the kill came mid-change, so either number is
    // acceptable; only which one is counted.
    ++c.killedInside;
    if (now == said)
        ++c.landedAfter;
    else
        ++c.landedBefore;
    return QString();
}

QString Cascade::summary() const
{
    return QStringLiteral("%1 renumbering (%2 -> %3, %4 rows follow): %5 committed; killed inside %6 times, found "
                          "wholly before %7, wholly after %8")
        .arg(QLatin1String(name))
        .arg(a)
        .arg(b)
        .arg(linked)
        .arg(committed)
        .arg(killedInside)
        .arg(landedBefore)
        .arg(landedAfter);
}

Cascade Cascade::unit()
{
    return {"unit", TableId::GCU_POK, GCP::ID_GCU, TableId::LOG_POKOJE, LPO::CTECKA, unitA, unitB};
}

Cascade Cascade::person(DataContext &ctx)
{
    // `a` starts at 0, and if the read fails it is returned as 0.
    Cascade c{"person", TableId::ADR_DAT, ADR::KOD, TableId::CARDS, CAR::DRZITEL, 0, personB};
    PageRequest req = PageRequest::forKey(tableDef(TableId::CARDS), CAR::KeyDrzitel);
    req.limit = 0;
    std::vector<Record> cards;
    if (!ctx.file(TableId::CARDS).readPage(req, &cards).ok())
        return c;
    std::map<qint64, int> held;
    for (const Record &card : cards)
        if (card.integer(CAR::DRZITEL) != 0 && ++held[card.integer(CAR::DRZITEL)] > held[c.a])
            c.a = card.integer(CAR::DRZITEL);
    return c;
}

bool startCrashChild(QProcess &child, const QString &program, const QString &location, const Cascade &unit,
                     const Cascade &person, const QByteArray &mark, QByteArray *out)
{
    out->clear();
    child.start(program, {location, QString::number(unit.a), QString::number(unit.b), QString::number(person.a),
                          QString::number(person.b)});
    if (!child.waitForStarted())
        return false;
    // The whole buffer is searched each time because the mark may arrive split across reads; the
    // loop stops when 60 s pass with no output.
    while (!out->contains(mark) && child.waitForReadyRead(60000))
        *out += child.readAllStandardOutput();
    if (out->contains(mark))
        return true;
    *out = child.readAllStandardError();
    return false;
}

QStringList checkCascades(DataContext &ctx, const std::vector<Cascade *> &cascades, const QByteArray &out)
{
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList problems;
    for (Cascade *c : cascades) {
        const QString problem = c->check(ctx, lines);
        if (!problem.isEmpty())
            problems << problem;
    }
    return problems;
}
