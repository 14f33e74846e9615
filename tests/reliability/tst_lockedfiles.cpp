#include "browsecards.h"
#include "browselist.h"
#include "browsemodel.h"
#include "datacontext.h"
#include "fieldedit.h"
#include "integritycheck.h"
#include "lockholderprocess.h"
#include "scriptedreporter.h"
#include "storewait.h"
#include "tablefixtures.h"
#include "updatecards.h"
#include "updategcu_pok.h"
#include "waitprobe.h"
#include "windowfixture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>


using namespace TableFixtures;
using namespace WidgetTest;

// Tables held by another station for longer than the program waits: another process
// (lockholder) keeps the table files in a transaction it never ends, with every row deleted in
// it, uncommitted, until it is killed as a machine that loses power. The program tells the user
// ("Záznam nebyl přečten" when it cannot read, "Transakce přerušena" when it cannot write),
// changes nothing, and works once the station is gone; the dead station's deletion is not seen.
class TstLockedFiles : public QObject
{
    Q_OBJECT

private slots:
    void listOpenedOnALockedTable();
    void saveIntoATableBeingWritten();
    void cascadeIntoATableBeingWritten();
    void windowsPaintButTakeNothingWhileASaveWaits();
};

namespace {

// Another station holding `files` in `mode`.
struct Held : LockHolder {
    Held(const QString &mode, const QStringList &files)
        : LockHolder(QStringLiteral(HALVANE_LOCKHOLDER), mode, files)
    {
    }
};

QString tablePath(const QString &dir, TableId table)
{
    return QDir(dir).filePath(tableDef(table).fileName());
}

// Every row of a table with every field, read afresh by a context of its own.
QStringList dump(const QString &dir, TableId table)
{
    DataContext c(dir);
    PageRequest all;
    all.limit = 0;
    std::vector<Record> rows;
    const StoreResult r = c.file(table).readPage(all, &rows);
    if (!r.ok())
        return {QStringLiteral("<not read: %1>").arg(r.text)};
    QStringList out;
    for (const Record &rec : rows) {
        QStringList values{QString::number(rec.rowId())};
        for (int f = 0; f < rec.fieldCount(); ++f)
            values << rec.value(f).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

QStringList titles(const ScriptedReporter &reporter)
{
    QStringList out;
    for (const ScriptedReporter::Entry &e : reporter.entries())
        out << e.title + QStringLiteral(" (") + e.args.file + QLatin1Char(')');
    return out;
}

void addCards(const QString &dir)
{
    QVERIFY(addPerson(dir, QStringLiteral("Nováková Jana")) == 1);
    for (const char *rfid : {"00A1", "00B2", "00C3"})
        QVERIFY(addCard(dir, {.rfid = QString::fromLatin1(rfid), .drzitel = 1, .stav = 1}) > 0);
}

// A card form changing card 2 of addCards(), its note retyped.
UpdateCARDS *cardFormWithNewNote(WindowFixture &t)
{
    t.ctx().relation(TableId::CARDS).open();
    if (!t.ctx().file(TableId::CARDS).fetch(CAR::Primary, {2}))
        return nullptr;
    auto *form = t.openForm<UpdateCARDS>(Request::Change);
    retype(form->note(), QStringLiteral("nová poznámka"));
    return form;
}

// The station is gone: the next press of "Uložit" saves the note, and nothing is told.
void savesAgain(WindowFixture &t, UpdateCARDS *form)
{
    t.reporter().clear();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QCOMPARE(form->response(), Response::Completed);
    QVERIFY(t.reporter().entries().isEmpty());
    QCOMPARE(storedCard(t.path(), 2).text(CAR::POZNAMKA), QStringLiteral("nová poznámka"));
    QCOMPARE(integrityProblems(t.path()), QStringList());
}

} // namespace

// The card list opened while another station holds the card table exclusively: the program
// waits the lock-recover time, handling its windows meanwhile.
void TstLockedFiles::listOpenedOnALockedTable()
{
    WindowFixture t;
    StoreWait storeWait;
    addCards(t.path());
    const QStringList before = dump(t.path(), TableId::CARDS);
    Held holder(QStringLiteral("exclusive"), {tablePath(t.path(), TableId::CARDS)});
    QVERIFY2(holder.locked(), qPrintable(holder.error()));
    WaitProbe probe;
    probe.show();
    probe.startPoking();
    QPointer<BrowseCARDS> list = t.windows().keep(startFromMenu<BrowseCARDS>(t.path(), startBrowseCARDS));
    probe.stopPoking();
    QCoreApplication::processEvents();
    const qint64 waited = probe.elapsed();
    qInfo("card list on a locked table: told after %lld ms: %s; %d pokes handled meanwhile", waited,
          qPrintable(titles(t.reporter()).join(QStringLiteral("; "))), probe.pokes());
    QVERIFY2(probe.pokes() >= 100, qPrintable(QString::number(probe.pokes())));
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::RecordLocked});
    const ScriptedReporter::Entry told = t.reporter().entries().first();
    QCOMPARE(told.title, QStringLiteral("Záznam nebyl přečten"));
    QCOMPARE(told.text, QStringLiteral("Záznam z databáze databze_karet je blokován jinou stanicí v síti."));
    QVERIFY2(waited >= 9500, "told before the lock-recover time of 10 seconds");
    // A list whose table cannot be read closes.
    QTRY_VERIFY_WITH_TIMEOUT(!list || list->isFinished(), 60000);

    // The station dies: its deletion is rolled back, the cards are all there.
    holder.kill();
    QCOMPARE(dump(t.path(), TableId::CARDS), before);
    QCOMPARE(integrityProblems(t.path()), QStringList());
    t.reporter().clear();
    BrowseCARDS *again = t.windows().keep(startFromMenu<BrowseCARDS>(t.path(), startBrowseCARDS));
    QVERIFY(again && !again->isFinished());
    QCOMPARE(listed(again->list(), CAR::ID), (QList<qint64>{1, 2, 3}));
    QVERIFY(t.reporter().entries().isEmpty());

    // The list is open when a station takes the table: the next order chosen cannot be read.
    Held second(QStringLiteral("exclusive"), {tablePath(t.path(), TableId::CARDS)});
    QVERIFY2(second.locked(), qPrintable(second.error()));
    QElapsedTimer clock;
    clock.start();
    QPointer<BrowseCARDS> shown = again;
    again->orderTabs()->setCurrentIndex(2);
    const qint64 readWait = clock.elapsed();
    QCoreApplication::processEvents();
    qInfo("card list reading its table once a station took it: told after %lld ms: %s", readWait,
          qPrintable(titles(t.reporter()).join(QStringLiteral("; "))));
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::RecordLocked});
    QCOMPARE(t.reporter().entries().first().args.file, QStringLiteral("databze_karet"));
    QVERIFY(readWait >= 9500);
    // A list that cannot read closes, as after any failed read.
    QTRY_VERIFY_WITH_TIMEOUT(!shown || shown->isFinished(), 60000);
    second.kill();
    QCOMPARE(dump(t.path(), TableId::CARDS), before);
}

// A card form saves while another station writes the card table and does not finish.
void TstLockedFiles::saveIntoATableBeingWritten()
{
    WindowFixture t;
    addCards(t.path());
    const QStringList before = dump(t.path(), TableId::CARDS);
    UpdateCARDS *form = cardFormWithNewNote(t);
    QVERIFY(form && !form->isFinished());
    Held holder(QStringLiteral("reserved"), {tablePath(t.path(), TableId::CARDS)});
    QVERIFY2(holder.locked(), qPrintable(holder.error()));
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    const qint64 waited = clock.elapsed();
    qInfo("card save into a table being written: told after %lld ms: %s", waited,
          qPrintable(titles(t.reporter()).join(QStringLiteral("; "))));
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::TransactionFailed});
    QCOMPARE(t.reporter().entries().first().title, QStringLiteral("Transakce přerušena"));
    QVERIFY(!t.reporter().entries().first().args.errorText.isEmpty());
    // A change is a transaction: refused once it could not begin within its 2 seconds.
    QVERIFY2(waited >= 1900 && waited < 9000, qPrintable(QString::number(waited)));
    // The form stays open with what was typed.
    QVERIFY(!form->isFinished());
    QCOMPARE(form->note()->text(), QStringLiteral("nová poznámka"));

    holder.kill();
    QCOMPARE(dump(t.path(), TableId::CARDS), before);
    savesAgain(t, form);
    QCOMPARE(rowsOf(t.path(), TableId::CARDS), 3);
}

// A unit renumbered while another station writes its log and does not finish: the cascade's
// transaction cannot start within its 2 seconds.
void TstLockedFiles::cascadeIntoATableBeingWritten()
{
    WindowFixture t;
    addUnit(t.path(), 3, QStringLiteral("Pokoj 3"));
    for (int i = 0; i < 10; ++i)
        QVERIFY(addLog(t.path(), {.data = 41, .karta = QStringLiteral("00B2"), .ctecka = 3}) > 0);
    const QStringList units = dump(t.path(), TableId::GCU_POK);
    const QStringList log = dump(t.path(), TableId::LOG_POKOJE);
    t.ctx().relation(TableId::GCU_POK).open();
    QVERIFY(t.ctx().file(TableId::GCU_POK).fetch(GCP::PRIMARY, {3}));
    auto *form = t.openForm<UpdateGCU_POK>(Request::Change);
    QVERIFY(!form->isFinished());
    retype(form->entry(GCP::ID_GCU), QStringLiteral("7"));
    Held holder(QStringLiteral("reserved"), {tablePath(t.path(), TableId::LOG_POKOJE)});
    QVERIFY2(holder.locked(), qPrintable(holder.error()));
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    const qint64 waited = clock.elapsed();
    qInfo("unit renumbering into a log being written: told after %lld ms: %s", waited,
          qPrintable(titles(t.reporter()).join(QStringLiteral("; "))));
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::TransactionFailed});
    QCOMPARE(t.reporter().entries().first().title, QStringLiteral("Transakce přerušena"));
    QVERIFY(waited >= 1900 && waited < 9000);
    QVERIFY(!form->isFinished());

    holder.kill();
    QCOMPARE(dump(t.path(), TableId::GCU_POK), units);
    QCOMPARE(dump(t.path(), TableId::LOG_POKOJE), log);
    t.reporter().clear();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QCOMPARE(form->response(), Response::Completed);
    QVERIFY(t.reporter().entries().isEmpty());
    QCOMPARE(storedIntegers(t.path(), TableId::LOG_POKOJE, LPO::KeyId, {LPO::CTECKA}),
             QList<QList<qint64>>(10, QList<qint64>{7}));
    QCOMPARE(integrityProblems(t.path()), QStringList());
}

// While "Uložit" waits for a table another station writes, the windows keep painting under the
// wait cursor; clicks, keys and a close box reach no window; no timer fires, and the form's
// store refuses whatever else would use it in the middle of its wait. The message comes after
// the transaction's 2 seconds, and everything works once the station is gone.
void TstLockedFiles::windowsPaintButTakeNothingWhileASaveWaits()
{
    WindowFixture t;
    StoreWait storeWait;
    addCards(t.path());
    UpdateCARDS *form = cardFormWithNewNote(t);
    QVERIFY(form);
    QPushButton other(QStringLiteral("Jiné okno"));
    int clicks = 0;
    connect(&other, &QPushButton::clicked, this, [&] { ++clicks; });
    other.show();

    bool saving = false;
    int waitCursors = 0;
    QList<StoreStatus> refusals;
    int ticksWhileSaving = 0;
    QTimer ticking;
    ticking.setInterval(30);
    connect(&ticking, &QTimer::timeout, this, [&] { ticksWhileSaving += saving ? 1 : 0; });
    WaitProbe probe([&] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        waitCursors += cursor && cursor->shape() == Qt::WaitCursor ? 1 : 0;
        // A user clicks another window, presses Escape in the form and its close box.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), other.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), other.mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&other, &press);
        QCoreApplication::sendEvent(&other, &release);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(form->note(), &escape);
        form->placedWindow()->close();
        // Something reads through the store that waits.
        std::vector<Record> rows;
        refusals << t.ctx().file(TableId::CARDS).readPage(PageRequest::forKey(tableDef(TableId::CARDS), CAR::Primary),
                                                          &rows).status;
    });
    probe.show();
    QTest::qWait(50);

    Held holder(QStringLiteral("reserved"), {tablePath(t.path(), TableId::CARDS)});
    QVERIFY2(holder.locked(), qPrintable(holder.error()));
    ticking.start();
    probe.startPoking();
    saving = true;
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    saving = false;
    probe.stopPoking();
    const qint64 waited = probe.elapsed();
    const int pokes = probe.pokes();
    qInfo("card save waiting for a held table: told after %lld ms, %d pokes, %d paints during the wait", waited,
          pokes, probe.paintsBefore(waited));
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::TransactionFailed});
    QVERIFY2(waited >= 1900 && waited < 6000, qPrintable(QString::number(waited)));
    // The windows were handled all along the wait, and painted.
    QVERIFY2(pokes >= 10, qPrintable(QString::number(pokes)));
    QVERIFY(probe.paintsBefore(waited) >= 5);
    QCOMPARE(waitCursors, pokes);
    // Nothing the user did reached a window, no timer fired, the store served nobody else.
    QCOMPARE(clicks, 0);
    QCOMPARE(ticksWhileSaving, 0);
    QVERIFY(!form->isFinished() && form->isVisible());
    QCOMPARE(form->note()->text(), QStringLiteral("nová poznámka"));
    QCOMPARE(refusals, QList<StoreStatus>(pokes, StoreStatus::Busy));
    // Once the program's own loop runs again, the cursor is the user's and timers run.
    QTRY_VERIFY(!QGuiApplication::overrideCursor());
    QTRY_VERIFY(!storeWait.isShowing());
    QTest::mouseClick(&other, Qt::LeftButton);
    QCOMPARE(clicks, 1);

    holder.kill();
    savesAgain(t, form);
}

QTEST_MAIN(TstLockedFiles)
#include "tst_lockedfiles.moc"
