#include "datacontext.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "transaction.h"

#include <QtTest>

// A scoped transaction: what it wrote stays only when it was committed, however its scope was
// left, and it never ends a transaction that is not its own.
class TstTransaction : public QObject
{
    Q_OBJECT

private slots:
    void leftUncommittedLeavesNothing_data();
    void leftUncommittedLeavesNothing();
    void committedStays();
    void refusedBeginLeavesTheRunningTransaction();
};

namespace {

StoreResult addUnit(Store &store, qint64 number)
{
    Record r(TableId::GCU_POK);
    r.applyDefaults();
    r.setInteger(GCP::ID_GCU, number);
    return store.insert(r);
}

qint64 units(DataContext &ctx)
{
    qint64 n = -1;
    ctx.file(TableId::GCU_POK).count({}, &n);
    return n;
}

// Writes a unit in a transaction of its own and leaves without committing, the way `how` says.
StoreResult writeAndLeave(Store &store, const QString &how)
{
    Transaction tx(store);
    StoreResult r = tx.begin({TableId::GCU_POK}, 2000);
    if (!r.ok())
        return r;
    r = addUnit(store, 5);
    if (how == QLatin1String("failed step"))
        r = addUnit(store, 5);  // a duplicate number
    if (!r.ok() || how == QLatin1String("early return"))
        return r;
    tx.rollback();
    return {};
}

} // namespace

void TstTransaction::leftUncommittedLeavesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("early return") << QStringLiteral("early return");
    QTest::newRow("failed step") << QStringLiteral("failed step");
    QTest::newRow("rolled back") << QStringLiteral("rolled back");
}

void TstTransaction::leftUncommittedLeavesNothing()
{
    QFETCH(QString, how);
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    QVERIFY(ctx.file(TableId::GCU_POK).use());
    const StoreResult r = writeAndLeave(ctx.store(), how);
    QCOMPARE(r.status, how == QLatin1String("failed step") ? StoreStatus::Duplicate : StoreStatus::Ok);
    QVERIFY(!ctx.store().inTransaction());
    QCOMPARE(units(ctx), 0);
    // The table is free again: a write of its own goes through.
    QVERIFY(addUnit(ctx.store(), 6).ok());
    QCOMPARE(units(ctx), 1);
}

void TstTransaction::committedStays()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    QVERIFY(ctx.file(TableId::GCU_POK).use());
    {
        Transaction tx(ctx.store());
        QVERIFY(tx.begin({TableId::GCU_POK}, 2000).ok());
        QVERIFY(tx.isOpen());
        QVERIFY(addUnit(ctx.store(), 5).ok());
        QVERIFY(tx.commit().ok());
        QVERIFY(!tx.isOpen());
        QCOMPARE(tx.commit().status, StoreStatus::Error);  // nothing left to commit
        // The same object begins the next transaction, left uncommitted.
        QVERIFY(tx.begin({TableId::GCU_POK}, 2000).ok());
        QVERIFY(addUnit(ctx.store(), 6).ok());
    }
    QVERIFY(!ctx.store().inTransaction());
    QCOMPARE(units(ctx), 1);
}

void TstTransaction::refusedBeginLeavesTheRunningTransaction()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    Store &store = ctx.store();
    QVERIFY(ctx.file(TableId::GCU_POK).use());
    QVERIFY(store.begin({TableId::GCU_POK}, 2000).ok());
    QVERIFY(addUnit(store, 5).ok());
    {
        Transaction nested(store);
        QVERIFY(!nested.begin({TableId::GCU_POK}, 2000).ok());
        QVERIFY(!nested.isOpen());
    }
    // The caller's transaction is still running, with its write, and commits it.
    QVERIFY(store.inTransaction());
    QVERIFY(store.commit().ok());
    QCOMPARE(units(ctx), 1);
}

QTEST_GUILESS_MAIN(TstTransaction)
#include "tst_transaction.moc"
