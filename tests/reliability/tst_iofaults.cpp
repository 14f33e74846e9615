#include "datacontext.h"
#include "faultyvfs.h"
#include "fieldedit.h"
#include "messages.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "updatecards.h"
#include "updategcu_pok.h"
#include "widgettest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>

// The device failing under the program: every read, write, sync, truncation and deletion that a
// card save, a renumbering with its cascade and a deletion make on the table files and their
// journals is failed in turn. Each time the user is told with a message of the program's table,
// the tables are exactly as they were (read afresh by a new connection once the fault is gone),
// and the same operation then succeeds in the same window context. A full disk during an
// insert is told the same way.
class TstIoFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyFailedCallIsToldAndChangesNothing_data();
    void everyFailedCallIsToldAndChangesNothing();
    void fullDiskDuringAnInsert();
};

namespace {

using Kind = FaultyVfs::Kind;
using WidgetTest::retype;
using WidgetTest::Windows;
const Kind allKinds[] = {FaultyVfs::Read, FaultyVfs::Write, FaultyVfs::Sync, FaultyVfs::Truncate,
                         FaultyVfs::Delete};

// Every row of a table in row order, one text per row with the row id and every field.
QStringList rowsOf(const QString &dir, TableId table)
{
    DataContext c(dir);
    PageRequest all;
    all.limit = 0;
    std::vector<Record> rows;
    const StoreResult r = c.file(table).readPage(all, &rows);
    if (!r.ok())
        return {QStringLiteral("<read failed: %1>").arg(r.text)};
    QStringList out;
    for (const Record &rec : rows) {
        QStringList values{QString::number(rec.rowId())};
        for (int f = 0; f < rec.fieldCount(); ++f)
            values << rec.value(f).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

using Snapshot = std::map<TableId, QStringList>;

Snapshot snapshot(const QString &dir, const std::vector<TableId> &tables)
{
    Snapshot s;
    for (TableId t : tables)
        s[t] = rowsOf(dir, t);
    return s;
}

// What differs, for the failure text; empty when nothing does. STATE may instead be as in
// `signalOther` when that is given.
QString difference(const Snapshot &got, const Snapshot &want, const Snapshot *signalOther = nullptr)
{
    QStringList out;
    for (const auto &[table, rows] : want) {
        const QStringList &other = got.at(table);
        if (other == rows || (signalOther && table == TableId::STATE && other == signalOther->at(table)))
            continue;
        out << QStringLiteral("%1:").arg(QLatin1String(tableDef(table).label));
        for (const QString &r : rows)
            if (!other.contains(r))
                out << QStringLiteral("  missing %1").arg(r);
        for (const QString &r : other)
            if (!rows.contains(r))
                out << QStringLiteral("  extra   %1").arg(r);
    }
    return out.join(QLatin1Char('\n'));
}

// The messages that tell of a failure: all but the questions every deletion and cancel asks.
QList<ScriptedReporter::Entry> failureMessages(const ScriptedReporter &reporter)
{
    QList<ScriptedReporter::Entry> out;
    for (const ScriptedReporter::Entry &e : reporter.entries())
        if (e.id != MessageId::ConfirmDelete && e.id != MessageId::CancelChanges)
            out << e;
    return out;
}

void copyFiles(const QString &from, const QString &to)
{
    QDir target(to);
    for (const QString &f : target.entryList(QDir::Files))
        target.remove(f);
    // Read and written plainly: QFile::copy syncs every copy to the device.
    for (const QString &f : QDir(from).entryList(QDir::Files)) {
        QFile in(QDir(from).filePath(f));
        QFile out(target.filePath(f));
        QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(in.readAll()) == in.size());
    }
}

// A form still open after its save: given up the way a user does, the cancel question answered Yes.
bool completedOrGivenUp(ProcedureWindow *form, ScriptedReporter &reporter)
{
    if (!form->isFinished()) {
        reporter.answer(ErrorReporter::Answer::Yes);
        form->placedWindow()->close();
    }
    return form->isFinished() && form->response() == Response::Completed;
}

// The tables every operation starts from: two people, three cards, two door units with their
// log entries, the change signal down.
void baseTables(const QString &dir)
{
    DataContext c(dir);
    FileManager &people = c.file(TableId::ADR_DAT);
    for (const char *name : {"Nováková Jana", "Dvořák Petr"}) {
        QVERIFY(people.primeRecord());
        people.record().setText(ADR::NAZEV, QString::fromUtf8(name));
        people.record().setText(ADR::PASS, QStringLiteral("heslo"));
        QVERIFY(people.insert().ok());
    }
    FileManager &cards = c.file(TableId::CARDS);
    const std::pair<const char *, int> cardRows[] = {{"00A1", 1}, {"00B2", 2}, {"00C3", 2}};
    for (const auto &[rfid, holder] : cardRows) {
        QVERIFY(cards.primeRecord());
        cards.record().setText(CAR::KOD_RFID, QString::fromLatin1(rfid));
        cards.record().setInteger(CAR::DRZITEL, holder);
        cards.record().setInteger(CAR::STAV_KARTY, 1);
        QVERIFY(cards.insert().ok());
    }
    FileManager &units = c.file(TableId::GCU_POK);
    for (int id : {3, 4}) {
        QVERIFY(units.primeRecord());
        units.record().setInteger(GCP::ID_GCU, id);
        units.record().setText(GCP::NAZEV, QStringLiteral("Pokoj %1").arg(id));
        QVERIFY(units.insert().ok());
    }
    FileManager &log = c.file(TableId::LOG_POKOJE);
    for (int i = 0; i < 15; ++i) {
        QVERIFY(log.primeRecord());
        log.record().setInteger(LPO::CTECKA, i < 10 ? 3 : 4);
        log.record().setInteger(LPO::DATA, 41);
        log.record().setText(LPO::KARTA, QStringLiteral("00B2"));
        QVERIFY(log.insert().ok());
    }
    FileManager &state = c.file(TableId::STATE);
    state.record().clear();
    state.record().setInteger(STA::ID, 1);
    QVERIFY(state.insert().ok());
}

// One operation of a user: `prepare` is what the list does before it (reading the record into
// the buffer), `act` the operation itself, true when it completed. An operation that raises the
// change signal commits it on its own before its save, so STATE may hold it whatever the save
// ends in. The forms do not check that write: a save whose signal was not written completes all
// the same, STATE as it was.
struct UserOperation {
    std::vector<TableId> tables;
    bool raisesSignal = false;
    std::function<void(DataContext &)> prepare;
    std::function<bool(DataContext &, ScriptedReporter &)> act;
};

bool cardForm(DataContext &ctx, ScriptedReporter &reporter, Request request)
{
    Windows windows;
    auto *form = windows.keep(new UpdateCARDS(ctx, request));
    form->openWindow();
    if (!form->isFinished()) {
        if (request == Request::Insert)
            retype(form->rfid(), QStringLiteral("00D4"));
        retype(form->note(), QStringLiteral("nova karta"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    }
    return completedOrGivenUp(form, reporter);
}

bool unitRenumbering(DataContext &ctx, ScriptedReporter &reporter)
{
    Windows windows;
    auto *form = windows.keep(new UpdateGCU_POK(ctx, Request::Change));
    form->openWindow();
    if (!form->isFinished()) {
        retype(form->entry(GCP::ID_GCU), QStringLiteral("7"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    }
    return completedOrGivenUp(form, reporter);
}

bool unitDeletion(DataContext &ctx, ScriptedReporter &reporter)
{
    Windows windows;
    reporter.answer(ErrorReporter::Answer::Yes);  // "Potvrzení vymazání"
    auto *form = windows.keep(new UpdateGCU_POK(ctx, Request::Delete));
    form->openWindow();
    return form->isFinished() && form->response() == Response::Completed;
}

bool cardDeletion(DataContext &ctx, ScriptedReporter &reporter)
{
    Windows windows;
    reporter.answer(ErrorReporter::Answer::Yes);  // "Potvrzení vymazání"
    auto *form = windows.keep(new UpdateCARDS(ctx, Request::Delete));
    form->openWindow();
    return form->isFinished() && form->response() == Response::Completed;
}

// No form renumbers a person: the people windows' relation manager does it, and its caller
// tells a failure as every form does.
bool personRenumbering(DataContext &ctx, ScriptedReporter &)
{
    RelationManager &people = ctx.relation(TableId::ADR_DAT);
    people.file().record().setInteger(ADR::KOD, 40);
    const StoreResult r = people.update();
    if (!r.ok())
        reportFailure(r, people.file().def(), true);
    return r.ok();
}

UserOperation operation(const QString &name)
{
    auto fetch = [](TableId t, int key, qint64 value) {
        return [=](DataContext &ctx) {
            ctx.relation(t).open();
            QVERIFY(ctx.file(t).fetch(key, {QVariant(value)}));
        };
    };
    const std::vector<TableId> cardTables{TableId::CARDS, TableId::STATE, TableId::ADR_DAT};
    const std::vector<TableId> unitTables{TableId::GCU_POK, TableId::LOG_POKOJE};
    if (name == QStringLiteral("card insert"))
        return {cardTables, true, [](DataContext &) {},
                [](DataContext &c, ScriptedReporter &r) { return cardForm(c, r, Request::Insert); }};
    if (name == QStringLiteral("card change"))
        return {cardTables, true, fetch(TableId::CARDS, CAR::Primary, 2),
                [](DataContext &c, ScriptedReporter &r) { return cardForm(c, r, Request::Change); }};
    if (name == QStringLiteral("unit renumbering"))
        return {unitTables, false, fetch(TableId::GCU_POK, GCP::PRIMARY, 3), unitRenumbering};
    if (name == QStringLiteral("person renumbering"))
        return {{TableId::ADR_DAT, TableId::CARDS}, false, fetch(TableId::ADR_DAT, ADR::KeyKod, 2), personRenumbering};
    if (name == QStringLiteral("unit deletion"))
        return {unitTables, false, fetch(TableId::GCU_POK, GCP::PRIMARY, 3), unitDeletion};
    if (name == QStringLiteral("card deletion"))
        return {cardTables, false, fetch(TableId::CARDS, CAR::Primary, 3), cardDeletion};
    return {};
}

} // namespace

void TstIoFaults::initTestCase()
{
    // No power is cut here: the syncs are counted and failed, not waited for.
    FaultyVfs::install().setDeviceSyncs(false);
}

void TstIoFaults::everyFailedCallIsToldAndChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"card insert", "card change", "unit renumbering", "person renumbering", "unit deletion",
                             "card deletion"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstIoFaults::everyFailedCallIsToldAndChangesNothing()
{
    QFETCH(QString, name);
    const UserOperation op = operation(name);
    FaultyVfs &vfs = FaultyVfs::install();
    ScratchDir pristine, expected, work;
    baseTables(pristine.path());
    if (QTest::currentTestFailed())
        return;
    const Snapshot before = snapshot(pristine.path(), op.tables);

    // The operation without faults: what it calls, and what the tables are afterwards.
    copyFiles(pristine.path(), expected.path());
    vfs.watch(expected.path());
    int counted[FaultyVfs::KindCount] = {};
    {
        ScriptedReporter reporter;
        DataContext ctx(expected.path());
        op.prepare(ctx);
        vfs.reset();
        QVERIFY(op.act(ctx, reporter));
        for (Kind k : allKinds)
            counted[k] = vfs.calls(k);
        QCOMPARE(failureMessages(reporter).size(), 0);
    }
    const Snapshot after = snapshot(expected.path(), op.tables);
    QVERIFY(after != before);

    vfs.watch(work.path());
    int tried = 0, told = 0, completed = 0, signalMissed = 0;
    QElapsedTimer clock;
    clock.start();
    QStringList perKind;
    for (Kind kind : allKinds) {
        perKind << QStringLiteral("%1 %2").arg(counted[kind]).arg(QLatin1String(FaultyVfs::kindName(kind)));
        for (int n = 1; n <= counted[kind]; ++n) {
            const QString where = QStringLiteral("%1 %2 of %3").arg(QLatin1String(FaultyVfs::kindName(kind))).arg(n)
                                      .arg(counted[kind]);
            copyFiles(pristine.path(), work.path());
            ScriptedReporter reporter;
            DataContext ctx(work.path());
            op.prepare(ctx);
            vfs.reset();
            vfs.failAt(kind, n);
            const bool done = op.act(ctx, reporter);
            vfs.disarm();
            QVERIFY2(vfs.fired(), qPrintable(where + QStringLiteral(": the call was never made")));
            ++tried;
            const QList<ScriptedReporter::Entry> messages = failureMessages(reporter);
            if (qEnvironmentVariableIsSet("HALVANE_FAULT_TRACE")) {
                QStringList seen;
                for (const ScriptedReporter::Entry &m : reporter.entries())
                    seen << m.title + QStringLiteral(" / ") + m.args.errorText;
                qInfo("%s: %s -> %s", qPrintable(where), done ? "completed" : "failed", qPrintable(seen.join(QStringLiteral("; "))));
            }
            const Snapshot now = snapshot(work.path(), op.tables);
            const Snapshot *signalOther = nullptr;
            if (op.raisesSignal)
                signalOther = done ? &before : &after;
            if (done) {
                // The failed call did not matter (SQLite had committed already), or the program
                // told of it and went on: the result must then be the whole of the operation.
                ++completed;
                const QString diff = difference(now, after, signalOther);
                QVERIFY2(diff.isEmpty(), qPrintable(where + QStringLiteral(": completed, but\n") + diff));
                if (op.raisesSignal && now.at(TableId::STATE) != after.at(TableId::STATE))
                    ++signalMissed;
                continue;
            }
            QVERIFY2(!messages.isEmpty(), qPrintable(where + QStringLiteral(": failed without a message")));
            for (const ScriptedReporter::Entry &m : messages) {
                QVERIFY2(!m.title.isEmpty() && !m.text.isEmpty(), qPrintable(where));
                if (QString::fromUtf8(messageDef(m.id).text).contains(QStringLiteral("%ErrorText")))
                    QVERIFY2(!m.args.errorText.isEmpty(), qPrintable(where + QStringLiteral(": ") + m.title));
            }
            const QString diff = difference(now, before, signalOther);
            QVERIFY2(diff.isEmpty(), qPrintable(where + QStringLiteral(": failed, but\n") + diff));
            ++told;
            // The program goes on: the same operation in the same context now succeeds.
            reporter.clear();
            op.prepare(ctx);
            const bool next = op.act(ctx, reporter);
            QStringList seen;
            for (const ScriptedReporter::Entry &m : reporter.entries())
                seen << m.title + QStringLiteral(" / ") + m.args.errorText;
            QVERIFY2(next, qPrintable(where + QStringLiteral(": the operation after it failed: ") + seen.join(QStringLiteral("; "))));
            const QString nextDiff = difference(snapshot(work.path(), op.tables), after);
            QVERIFY2(nextDiff.isEmpty(), qPrintable(where + QStringLiteral(": the operation after it\n") + nextDiff));
        }
    }
    qInfo("%s: %s calls; %d faults tried: %d failed, told, tables unchanged, next try completed; %d completed in "
          "full (%d of them with the change signal not written, which the forms do not check); 0 wrong; %.1f s",
          qPrintable(name), qPrintable(perKind.join(QStringLiteral(", "))), tried, told, completed, signalMissed,
          double(clock.elapsed()) / 1000.0);
}

void TstIoFaults::fullDiskDuringAnInsert()
{
    FaultyVfs &vfs = FaultyVfs::install();
    ScratchDir dir;
    baseTables(dir.path());
    vfs.watch(dir.path());
    vfs.reset();
    // The disk has room for four more pages of the card table, and then none.
    const qint64 limit = QFileInfo(dir.file(tableDef(TableId::CARDS).fileName())).size() + 4 * 4096;
    vfs.setSizeLimit(limit);
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    Windows windows;
    int saved = 0;
    QPointer<UpdateCARDS> refused;
    Snapshot before;
    while (!refused && saved < 500) {
        before = snapshot(dir.path(), {TableId::CARDS});
        reporter.clear();
        auto *form = windows.keep(new UpdateCARDS(ctx, Request::Insert));
        form->openWindow();
        QVERIFY(!form->isFinished());
        retype(form->rfid(), QStringLiteral("F%1").arg(saved, 4, 10, QLatin1Char('0')));
        retype(form->note(), QString(120, QLatin1Char('x')));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        if (form->isFinished()) {
            QCOMPARE(form->response(), Response::Completed);
            QCOMPARE(reporter.entries().size(), 0);
            ++saved;
        } else {
            refused = form;
        }
    }
    QVERIFY2(refused, "the card table never filled the disk");
    QVERIFY(saved > 0);
    QVERIFY(vfs.fullAnswers() > 0);
    // Told as a failed insert with the store's own words, then asked whether to try again (No:
    // the insert form stays open with what was typed); the card table is as before the save.
    QCOMPARE(reporter.ids(), (QList<MessageId>{MessageId::InsertFailed, MessageId::RetrySave}));
    const ScriptedReporter::Entry told = reporter.entries().first();
    QCOMPARE(told.title, QStringLiteral("Vložení záznamu"));
    QVERIFY2(told.args.errorText.contains(QStringLiteral("full")), qPrintable(told.args.errorText));
    const Snapshot untouched = snapshot(dir.path(), {TableId::CARDS});
    QVERIFY2(difference(untouched, before).isEmpty(), qPrintable(difference(untouched, before)));
    QCOMPARE(refused->rfid()->text(), QStringLiteral("F%1").arg(saved, 4, 10, QLatin1Char('0')));
    // Room again: the same form saves at the next press.
    vfs.setSizeLimit(0);
    reporter.clear();
    QTest::mouseClick(refused->saveButton(), Qt::LeftButton);
    QVERIFY(refused->isFinished());
    QCOMPARE(refused->response(), Response::Completed);
    QCOMPARE(rowsOf(dir.path(), TableId::CARDS).size(), before.at(TableId::CARDS).size() + 1);
    qInfo("full disk: %d cards saved into the room left (%lld bytes), the next insert told as \"Vložení "
          "záznamu\" (%s) with the card table unchanged, saved at the next press once there was room",
          saved, limit, qPrintable(told.args.errorText));
}

QTEST_MAIN(TstIoFaults)
#include "tst_iofaults.moc"
