/*
 * Drives the access window over a per-test data directory. Each test writes people, units and log
 * rows with the fixture helpers, opens the window the way the menu does, and reads what its list
 * shows. The people panel picks whose rows are listed. The period tabs narrow those rows by date,
 * counted from a day the tests can fix with setTodayForTests; cleanup clears that day after every
 * test. The last test opens the entry form from the window's buttons and checks the person booked
 * on it, the row saved and a confirmed deletion.
 */
#include "browselist.h"
#include "browsepristupy.h"
#include "globals.h"
#include "peoplefixture.h"
#include "peoplepanel.h"
#include "shell.h"
#include "updatelog_pokoje.h"
#include "windowfixture.h"

#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

using namespace PeopleFixture;
using namespace WidgetTest;

namespace {

// Opens the window as the frame does, over the test's data directory.
BrowsePristupy *open(WindowFixture &t)
{
    // The started window goes through t.windows().keep so the fixture tracks it. Callers check the
    // returned pointer with QVERIFY before using it.
    return t.windows().keep(startFromMenu<BrowsePristupy>(t.path(), startBrowsePristupy));
}

} // namespace

// The access window: every log row of the person, with the access texts, by date and entry
// number, narrowed by period.
class TstBrowsePristupy : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs cleanup after each test function and after each data row of periodTabs. Clearing
    // the fixed day there keeps one row's "today" from reaching the next row's tabs.
    void cleanup() { BrowsePristupy::setTodayForTests(QDate()); }
    void emptyAddressBook();
    void everyCodeWithAccessTexts();
    void entryNumberOrderWithinADay();
    void periodTabs_data();
    void periodTabs();
    void followsThePersonAndBooksEntriesToIt();
    void entrySavedKeepsAPersonOutOfSight();
};

void TstBrowsePristupy::emptyAddressBook()
{
    WindowFixture t;
    addLog(t.path(), 0, QDate(2024, 5, 2), 8, 0, 51);
    BrowsePristupy *w = open(t);
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Browse the ADR_DAT file"));
    QVERIFY(w->people()->list()->isEmpty());
    // Rows without a holder are nobody's: nothing shows without a person.
    QVERIFY(w->list()->isEmpty());
}

void TstBrowsePristupy::everyCodeWithAccessTexts()
{
    WindowFixture t;
    addUnit(t.path(), 2, QStringLiteral("Bazén"));
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    const QDate day(2024, 5, 2);
    // The last argument is the unit. Unit 2 was added as "Bazén" and shows in column 3 of row 0.
    // Unit 7 names no unit, so row 2's column 3 stays blank.
    addLog(t.path(), anna, day, 7, 0, 15, 2);
    addLog(t.path(), anna, day, 8, 0, 41, 2);
    addLog(t.path(), anna, day, 9, 0, 51, 7);
    addLog(t.path(), anna, day, 10, 0, 53);
    addLog(t.path(), anna, day, 11, 0, 66);
    addLog(t.path(), anna, day, 12, 0, 0);
    BrowsePristupy *w = open(t);
    QVERIFY(w);
    BrowseList *list = w->list();
    // All six rows fall on one day at hours 7 to 12, so they list in that order, each code once,
    // code 0 included.
    QCOMPARE(listed(list, LPO::DATA), (QList<qint64>{15, 41, 51, 53, 66, 0}));
    const QStringList texts{QString(), QStringLiteral("Příchod"), QStringLiteral("Otevírám dveře"),
                            QStringLiteral("Zamítnut přístup"), QStringLiteral("GSM - otevřena brána"), QString()};
    // Row by row, column 2 must match the expected text, blank for the first and last codes.
    // Column 0 must carry no foreground colour on any of the six rows.
    for (int row = 0; row < texts.size(); ++row) {
        QCOMPARE(cell(list, row, 2), texts[row]);
        QVERIFY(!list->view()->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>().isValid());
    }
    QCOMPARE(cell(list, 0, 3), QStringLiteral("Bazén"));
    QCOMPARE(cell(list, 2, 3), QString());
    // The last row's column 9 reads "0" rather than blank, so a zero there is printed.
    QCOMPARE(cell(list, 5, 9), QStringLiteral("0"));
}

void TstBrowsePristupy::entryNumberOrderWithinADay()
{
    WindowFixture t;
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    const qint64 late = addLog(t.path(), anna, QDate(2024, 5, 2), 17, 0, 43);
    const qint64 early = addLog(t.path(), anna, QDate(2024, 5, 2), 7, 0, 41);
    const qint64 before = addLog(t.path(), anna, QDate(2024, 5, 1), 23, 0, 51);
    BrowsePristupy *w = open(t);
    QVERIFY(w);
    // The rows are added late first, yet the earlier day comes first. Within 2 May the 17:00 row,
    // added first, precedes the 07:00 row, so the order within a day is by entry number, not hour.
    QCOMPARE(listed(w->list(), LPO::ID), (QList<qint64>{before, late, early}));
}

void TstBrowsePristupy::periodTabs_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("rows");

    // Against the six dates logged below: 1 March 2024 follows 29 February in a leap year, so one
    // row. May 2024 holds the 3rd and 20th but not May 2023, so two. January 2025's last month is
    // December 2024, not December 2023, so one. 1 June has none.
    QTest::newRow("yesterday on 1 March") << QDate(2024, 3, 1) << int(PeoplePanel::Yesterday) << 1;
    QTest::newRow("this month in May") << QDate(2024, 5, 20) << int(PeoplePanel::ThisMonth) << 2;
    QTest::newRow("last month in January") << QDate(2025, 1, 10) << int(PeoplePanel::LastMonth) << 1;
    QTest::newRow("today, nothing") << QDate(2024, 6, 1) << int(PeoplePanel::Today) << 0;
}

void TstBrowsePristupy::periodTabs()
{
    QFETCH(QDate, today);
    QFETCH(int, tab);
    QFETCH(int, rows);
    WindowFixture t;
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    // May and December of two years: the month alone does not decide.
    for (const QDate &d : {QDate(2023, 5, 10), QDate(2023, 12, 15), QDate(2024, 2, 29), QDate(2024, 5, 3),
                           QDate(2024, 5, 20), QDate(2024, 12, 31)})
        addLog(t.path(), anna, d, 8, 0, 51);
    BrowsePristupy::setTodayForTests(today);
    BrowsePristupy *w = open(t);
    QVERIFY(w);
    // The tab is switched after the window has opened, so the already-shown list must narrow
    // itself.
    w->periodTabs()->setCurrentIndex(tab);
    QCOMPARE(listed(w->list(), LPO::ID).size(), rows);
}

void TstBrowsePristupy::followsThePersonAndBooksEntriesToIt()
{
    WindowFixture t;
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    const qint32 petr = addPerson(t.path(), QStringLiteral("Petr"));
    addLog(t.path(), anna, QDate(2024, 5, 2), 8, 0, 51);
    addLog(t.path(), petr, QDate(2024, 5, 2), 9, 0, 53);
    BrowsePristupy *w = open(t);
    QVERIFY(w);
    // The window starts on Anna, the first person added. Whoever is highlighted appears in
    // GLO::TiskDrzitel, and the list holds only that person's rows.
    QCOMPARE(GLO::TiskDrzitel.get(), anna);
    QCOMPARE(listed(w->list(), LPO::DATA), (QList<qint64>{51}));
    highlight(w->people()->list(), petr);
    QCOMPARE(GLO::TiskDrzitel.get(), petr);
    QCOMPARE(listed(w->list(), LPO::DATA), (QList<qint64>{53}));

    // Changing a door event opens the entry form on it; it keeps its person.
    QTest::mouseClick(w->changeButton(), Qt::LeftButton);
    auto *form = qobject_cast<UpdateLOG_POKOJE *>(w->runningChild());
    QVERIFY(form);
    QCOMPARE(form->bookedPerson(), petr);
    form->reject();
    QVERIFY(!w->hasRunningChild());

    // Insert opens the form already set to Petr. Saving appends a row held by him, so his list
    // grows to two.
    QTest::mouseClick(w->insertButton(), Qt::LeftButton);
    form = qobject_cast<UpdateLOG_POKOJE *>(w->runningChild());
    QVERIFY(form);
    QCOMPARE(form->personKod(), petr);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(!w->hasRunningChild());
    QCOMPARE(logRows(t.path()).back().integer(LPO::DRZITEL), petr);
    QCOMPARE(listed(w->list(), LPO::DRZITEL).size(), 2);

    // "Smazat záznam" deletes the highlighted row once confirmed.
    const qint64 gone = w->list()->currentRecord().integer(LPO::ID);
    // Yes is set before the click so the confirmation asked by the delete is accepted.
    t.reporter().answer(ErrorReporter::Answer::Yes);
    QTest::mouseClick(w->deleteButton(), Qt::LeftButton);
    QVERIFY(!w->hasRunningChild());
    // Three rows existed (Anna's one and Petr's two), so two remain in the file and one in Petr's
    // list.
    QCOMPARE(logRows(t.path()).size(), size_t(2));
    QVERIFY(!listed(w->list(), LPO::ID).contains(gone));
    QCOMPARE(listed(w->list(), LPO::ID).size(), 1);
}

void TstBrowsePristupy::entrySavedKeepsAPersonOutOfSight()
{
    WindowFixture t;
    // The shared check in PeopleFixture runs over an address book of 80 people, written before the
    // window opens.
    addManyPeople(t.path(), 80);
    auto *w = open(t);
    QVERIFY(w);
    PeopleFixture::entrySavedKeepsAPersonOutOfSight(t, w);
}

QTEST_MAIN(TstBrowsePristupy)
#include "tst_browsepristupy.moc"
