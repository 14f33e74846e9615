/*
 * Drives the GCU_POK list window BrowseGCU_POK through a WindowFixture on a scratch data
 * directory. Each test seeds rows with the TableFixtures helpers, opens the list from the menu or
 * directly, and clicks its buttons. It then reads the tables back with allRows. The change form
 * UpdateGCU_POK is started from the list with runFrom, and the fixture's reporter collects every
 * message, so a test can check that none appeared or answer a confirmation in advance.
 */
#include "browsegcu_pok.h"
#include "browselist.h"
#include "datacontext.h"
#include "fieldedit.h"
#include "shell.h"
#include "tablefixtures.h"
#include "updategcu_pok.h"
#include "windowfixture.h"

#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace TableFixtures;
using namespace WidgetTest;

namespace {

// The units 3 and 5 with log rows at the readers 3, 5 and 3, and the unit list over them.
BrowseGCU_POK *openTwoUnitsWithLog(WindowFixture &t)
{
    addUnit(t.path(), 3, QStringLiteral("Pokoj 103"));
    addUnit(t.path(), 5, QStringLiteral("Pokoj 105"));
    // The cards are K3, K5 and K3, so unit 3 has two log rows and unit 5 has one; the tests below
    // check that both of unit 3's rows follow it and that unit 5's row stays.
    for (int reader : {3, 5, 3})
        addLog(t.path(), {.karta = QStringLiteral("K%1").arg(reader), .ctecka = reader});
    return t.open<BrowseGCU_POK>();
}

// LPO:CTECKA of every log entry, in entry order.
QList<qint64> readersInLog(const QString &dir)
{
    QList<qint64> out;
    // The comparisons below expect this key order to match the order in which openTwoUnitsWithLog
    // added the rows.
    for (const Record &r : allRows(dir, TableId::LOG_POKOJE, LPO::KeyId))
        out.append(r.integer(LPO::CTECKA));
    return out;
}

} // namespace

// The door unit list: its order and the unit form's changes carried into the log.
class TstBrowseGCU_POK : public QObject
{
    Q_OBJECT

private slots:
    void opensFromTheMenuInUnitOrder();
    void renumberingCarriesIntoTheLog();
    void deletingSetsTheLogToZero();
};

void TstBrowseGCU_POK::opensFromTheMenuInUnitOrder()
{
    WindowFixture t;
    // The units are added as 12, 3, 7, so the expected 3, 7, 12 shows the list sorting by unit
    // number rather than by insertion.
    addUnit(t.path(), 12, QStringLiteral("Bazén"));
    addUnit(t.path(), 3, QStringLiteral("Pokoj 103"));
    addUnit(t.path(), 7, QStringLiteral("Recepce"));
    // The QPointer turns null once the window is destroyed, which the deletedLater check after
    // closing relies on.
    QPointer<BrowseGCU_POK> list = startFromMenu<BrowseGCU_POK>(t.path(), startBrowseGCU_POK);
    QVERIFY(list);
    QVERIFY(list->isVisible());
    QCOMPARE(list->windowTitle(), QStringLiteral("Browse the GCU_POK file"));
    QCOMPARE(list->sheet()->tabText(0), QStringLiteral("Nastavení GCU"));
    QCOMPARE(listed(list->list(), GCP::ID_GCU), (QList<qint64>{3, 7, 12}));
    QCOMPARE(list->list()->currentRecord().integer(GCP::ID_GCU), 3);
    QCOMPARE(list->list()->view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Č. GCU"));

    // Selected by typing its number into the list, as a user would.
    QTest::keyClicks(list->list()->view(), QStringLiteral("7"));
    // Typing 7 into the view finds the unit numbered 7, so the keyboard search works on the number
    // column.
    QCOMPARE(list->list()->currentRecord().text(GCP::NAZEV), QStringLiteral("Recepce"));

    QTest::mouseClick(list->closeButton(), Qt::LeftButton);
    // Closing must both finish the window and schedule its deletion.
    QVERIFY(list->isFinished());
    QVERIFY(deletedLater(list));
    QVERIFY(t.reporter().entries().isEmpty());
}

void TstBrowseGCU_POK::renumberingCarriesIntoTheLog()
{
    WindowFixture t;
    auto *list = openTwoUnitsWithLog(t);
    QCOMPARE(list->list()->currentRecord().integer(GCP::ID_GCU), 3);

    // The change button opens the form on the current row, unit 3, which its ID_GCU entry shows.
    auto *form = t.runFrom<UpdateGCU_POK>(list, list->changeButton());
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Změna úlohy"));
    QCOMPARE(form->entry(GCP::ID_GCU)->text(), QStringLiteral("3"));
    retype(form->entry(GCP::ID_GCU), QStringLiteral("7"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QVERIFY(t.reporter().entries().isEmpty());

    // Renumbering unit 3 to 7 rewrites every log row whose reader was 3, so {3, 5, 3} becomes {7,
    // 5, 7}, and unit 5's row is untouched.
    QCOMPARE(readersInLog(t.path()), (QList<qint64>{7, 5, 7}));
    // The list re-sorts to 5, 7 and keeps the changed unit selected under its new number, still
    // named Pokoj 103.
    QCOMPARE(listed(list->list(), GCP::ID_GCU), (QList<qint64>{5, 7}));
    QCOMPARE(list->list()->currentRecord().integer(GCP::ID_GCU), 7);
    QCOMPARE(list->list()->currentRecord().text(GCP::NAZEV), QStringLiteral("Pokoj 103"));
}

void TstBrowseGCU_POK::deletingSetsTheLogToZero()
{
    WindowFixture t;
    auto *list = openTwoUnitsWithLog(t);

    // Answered No first: nothing changes.
    QTest::mouseClick(list->deleteButton(), Qt::LeftButton);
    // Exactly one message was reported, the delete confirmation.
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::ConfirmDelete});
    QCOMPARE(readersInLog(t.path()), (QList<qint64>{3, 5, 3}));
    QCOMPARE(listed(list->list(), GCP::ID_GCU), (QList<qint64>{3, 5}));

    // Clearing drops the first confirmation, so the next ids() check sees only the second one; the
    // Yes answer has to be set before the click that asks.
    t.reporter().clear();
    t.reporter().answer(ErrorReporter::Answer::Yes);
    QVERIFY(!list->hasRunningChild());
    QTest::mouseClick(list->deleteButton(), Qt::LeftButton);
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::ConfirmDelete});
    // Deleting unit 3 keeps its log rows and sets their reader to 0, so {3, 5, 3} becomes {0, 5,
    // 0}, and only unit 5 is still listed.
    QCOMPARE(readersInLog(t.path()), (QList<qint64>{0, 5, 0}));
    QCOMPARE(listed(list->list(), GCP::ID_GCU), (QList<qint64>{5}));
}

QTEST_MAIN(TstBrowseGCU_POK)
#include "tst_browsegcu_pok.moc"
