/*
 * Tests the attendance window that lists a person's log entries by period, with a second page for
 * the person's cards. Each test makes a fresh WindowFixture data directory and writes people, log
 * rows, units and cards into it through the PeopleFixture helpers. It then opens the window
 * through the menu's start function and works it with simulated keys, clicks and mouse presses. It
 * checks what the lists show, the value of GLO::TiskDrzitel and the rows stored in the tables. The
 * period tests fix "today" with BrowseAdresar::setTodayForTests() before the window opens, and
 * cleanup() clears it again after each test.
 */
#include "browseadresar.h"
#include "browselist.h"
#include "browsemodel.h"
#include "browsegcu_pok.h"
#include "browsepristupy.h"
#include "cardholdercombo.h"
#include "fieldcombo.h"
#include "fieldedit.h"
#include "globals.h"
#include "peoplefixture.h"
#include "peoplepanel.h"
#include "relationmanager.h"
#include "shell.h"
#include "tiskdochazky.h"
#include "updatecards.h"
#include "updategcu_pok.h"
#include "updatelog_pokoje.h"
#include "windowfixture.h"

#include <QAction>
#include <QImage>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

using namespace PeopleFixture;
using namespace WidgetTest;

namespace {

// Opens the window as the frame does, over the test's data directory.
BrowseAdresar *open(WindowFixture &t)
{
    // startFromMenu() runs the same start function the menu uses, and keep() registers the window
    // with the fixture's windows; every test in this file opens its windows this way.
    return t.windows().keep(startFromMenu<BrowseAdresar>(t.path(), startBrowseAdresar));
}

UpdateLOG_POKOJE *entryForm(BrowseAdresar *w)
{
    // qobject_cast yields null both when nothing runs and when the running child is some other
    // form, so a failed QVERIFY(entryForm(w)) covers either case.
    return qobject_cast<UpdateLOG_POKOJE *>(w->runningChild());
}

// Whether some pixel of the row's first column is drawn on the screen in `colour` (or near it:
// the edges of the letters are blended with the background).
bool drawnIn(BrowseList *list, int row, const QColor &colour)
{
    // grab() renders the viewport as it currently looks, so the check sees the selection's colours
    // and not only the model's ForegroundRole.
    const QImage image = list->view()->viewport()->grab().toImage();
    // Intersecting with the image keeps the pixel loop inside the grabbed picture when the cell
    // reaches past the viewport's edge.
    const QRect cell = cellRect(list, row).intersected(image.rect());
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
        {
            const QColor p = image.pixelColor(x, y);
            // A pixel counts when no channel differs by more than 60; for example (40,150,90)
            // against green (0,128,64) differs by 40, 22 and 26, so it matches.
            if (std::max({std::abs(p.red() - colour.red()), std::abs(p.green() - colour.green()),
                          std::abs(p.blue() - colour.blue())}) <= 60)
                return true;
        }
    return false;
}

// Presses the row of the people list on the screen, as a user does with the mouse.
void press(BrowseList *list, int row)
{
    // The press goes to the centre of the row's first cell, through the viewport, so the view
    // handles it as a real mouse press.
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, cellRect(list, row).center());
}

} // namespace

// The attendance window: the person's entries by period, their colours, copying, the report and
// the card page.
class TstBrowseAdresar : public QObject
{
    Q_OBJECT

private slots:
    // The test day is static, so clearing it here stops a fixed day set by one test from carrying
    // over into the next.
    void cleanup() { BrowseAdresar::setTodayForTests(QDate()); }
    void emptyAddressBook();
    void newEntryGoesToThePersonWithoutEntries();
    void periodTabs_data();
    void periodTabs();
    void attendanceCodesOnlyWithColours();
    void selectedRowsInTheListsColours();
    void unknownReaderHasNoPlace();
    void placeFollowsTheUnitsName();
    void copySavedAddsASecondEntry();
    void copyCancelledAddsNothing();
    void printActsForThisWindowsPerson();
    void pressOnThePersonActsForItAgain();
    void cardTabs();
    void cardButtonsRunTheCardForm();
    void entrySavedKeepsAPersonOutOfSight();
};

void TstBrowseAdresar::emptyAddressBook()
{
    WindowFixture t;
    // The only card has holder 0, so it belongs to nobody and must not appear on the cards page.
    addCard(t.path(), 0, QStringLiteral("NOBODY"), 1);
    BrowseAdresar *w = open(t);
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Browse the ADR_DAT file"));
    QVERIFY(w->people()->list()->isEmpty());
    QVERIFY(w->attendanceList()->isEmpty());
    QVERIFY(w->cardList()->isEmpty());
    QVERIFY(!w->copyButton()->isEnabled());
    QVERIFY(!w->copyItem()->isEnabled());
    QCOMPARE(w->personName()->text(), QString());
    // With nobody to show, the window still opens on the attendance page.
    QCOMPARE(w->pages()->currentIndex(), int(BrowseAdresar::AttendancePage));
    // Without a person there is nobody to book an entry to.
    QTest::mouseClick(w->insertButton(), Qt::LeftButton);
    QVERIFY(!w->hasRunningChild());
    // A card form run from the empty page leaves it empty: nobody's cards are nobody's to show.
    QTest::mouseClick(w->cardsButton(), Qt::LeftButton);
    // clickForChild() clicks the button and returns the form it started; on the empty page the
    // card form still opens.
    auto *cardForm = qobject_cast<UpdateCARDS *>(clickForChild(w, w->insertCardButton()));
    QVERIFY(cardForm);
    cardForm->reject();
    QVERIFY(!w->hasRunningChild());
    QVERIFY(w->cardList()->isEmpty());
    // The QPointer becomes null once the window is deleted, which deletedLater() then waits for.
    QPointer<BrowseAdresar> alive(w);
    QTest::mouseClick(w->people()->closeButton(), Qt::LeftButton);
    QVERIFY(!w->placedWindow()->isVisible());
    QVERIFY(deletedLater(alive));
}

void TstBrowseAdresar::newEntryGoesToThePersonWithoutEntries()
{
    WindowFixture t;
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna Nováková"));
    const qint32 petr = addPerson(t.path(), QStringLiteral("Petr Svoboda"));
    addLog(t.path(), anna, QDate(2024, 5, 2), 8, 0, 41);
    BrowseAdresar *w = open(t);
    QVERIFY(w);
    // Anna is first in the list and already has an entry, so she is shown and copying is enabled
    // at the start.
    QCOMPARE(w->personName()->text(), QStringLiteral("Anna Nováková"));
    QVERIFY(w->copyButton()->isEnabled());
    highlight(w->people()->list(), petr);
    QCOMPARE(w->personName()->text(), QStringLiteral("Petr Svoboda"));
    QCOMPARE(GLO::TiskDrzitel.get(), petr);
    QVERIFY(w->attendanceList()->isEmpty());
    // Petr has no entries, so there is nothing to copy.
    QVERIFY(!w->copyButton()->isEnabled());
    // Another window highlighted Anna since: the entry still goes to this window's person.
    GLO::TiskDrzitel.set(anna);
    QTest::mouseClick(w->insertButton(), Qt::LeftButton);
    UpdateLOG_POKOJE *form = entryForm(w);
    QVERIFY(form);
    QCOMPARE(form->personKod(), petr);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(!w->hasRunningChild());
    const std::vector<Record> rows = logRows(t.path());
    // Anna's original row plus the one just saved for Petr.
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows.back().integer(LPO::DRZITEL), petr);
}

void TstBrowseAdresar::periodTabs_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("tab");
    // Each listed date is encoded as month*100+day, so 229 is 29 February and 1231 is 31 December.
    QTest::addColumn<QList<int>>("days");  // day numbers of the listed entries (month*100+day)

    // 2024 is a leap year, so the day before 1 March is 29 February; the 2023 row below gets 28
    // February.
    QTest::newRow("yesterday on 1 March is 29 February") << QDate(2024, 3, 1) << int(PeoplePanel::Yesterday)
                                                         << QList<int>{229};
    QTest::newRow("yesterday on 1 March 2023 is 28 February") << QDate(2023, 3, 1) << int(PeoplePanel::Yesterday)
                                                              << QList<int>{228};
    QTest::newRow("today") << QDate(2024, 3, 1) << int(PeoplePanel::Today) << QList<int>{301};
    // The log also holds 10 May 2023, which must stay out: "this month" depends on the year as
    // well as the month.
    QTest::newRow("this month in May: this year only") << QDate(2024, 5, 20) << int(PeoplePanel::ThisMonth)
                                                       << QList<int>{503, 520};
    QTest::newRow("last month in May: April") << QDate(2024, 5, 20) << int(PeoplePanel::LastMonth)
                                              << QList<int>{430};
    QTest::newRow("last month in January: December before") << QDate(2025, 1, 10) << int(PeoplePanel::LastMonth)
                                                            << QList<int>{1231};
    QTest::newRow("this month in January") << QDate(2025, 1, 10) << int(PeoplePanel::ThisMonth)
                                           << QList<int>{101};
}

void TstBrowseAdresar::periodTabs()
{
    QFETCH(QDate, today);
    QFETCH(int, tab);
    QFETCH(QList<int>, days);
    WindowFixture t;
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    // Other's entry is dated on the test's "today", so it would turn up in every period that
    // includes today if the list were not limited to the shown person.
    const qint32 other = addPerson(t.path(), QStringLiteral("Other"));
    // May, December and January of more than one year: the month alone does not decide.
    const QList<QDate> dates{QDate(2023, 2, 28), QDate(2023, 5, 10), QDate(2023, 12, 15), QDate(2024, 1, 5),
                             QDate(2024, 2, 28), QDate(2024, 2, 29), QDate(2024, 3, 1),   QDate(2024, 4, 30),
                             QDate(2024, 5, 3),  QDate(2024, 5, 20), QDate(2024, 12, 31), QDate(2025, 1, 1)};
    for (const QDate &d : dates)
        addLog(t.path(), anna, d, 8, 0, 41);
    addLog(t.path(), other, today, 9, 0, 41);
    BrowseAdresar::setTodayForTests(today);
    BrowseAdresar *w = open(t);
    QVERIFY(w);
    // Before a tab is chosen, the list holds all twelve of Anna's entries and none of Other's.
    QCOMPARE(listed(w->attendanceList(), LPO::DATUM).size(), dates.size());
    w->periodTabs()->setCurrentIndex(tab);
    QList<int> got;
    // listed() returns the stored day numbers, turned back into dates here for the comparison.
    for (qint64 d : listed(w->attendanceList(), LPO::DATUM)) {
        const QDate date = StdDateTime::toQDate(qint32(d));
        got.append(date.month() * 100 + date.day());
    }
    QCOMPARE(got, days);
}

void TstBrowseAdresar::attendanceCodesOnlyWithColours()
{
    WindowFixture t;
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    const QDate day(2024, 5, 2);
    // Six rows are written, but only the codes 41, 15 and 43 are expected in any list below.
    addLog(t.path(), anna, day, 8, 0, 41);
    addLog(t.path(), anna, day, 9, 0, 51);
    addLog(t.path(), anna, day, 10, 0, 15);
    addLog(t.path(), anna, day, 11, 0, 14);
    addLog(t.path(), anna, day, 12, 0, 0);
    addLog(t.path(), anna, day, 16, 0, 43);
    BrowseAdresar::setTodayForTests(day);
    BrowseAdresar *w = open(t);
    QVERIFY(w);
    BrowseList *list = w->attendanceList();
    // The door event and the unknown codes are in none of the period tabs.
    for (int tab : {PeoplePanel::All, PeoplePanel::Today, PeoplePanel::ThisMonth}) {
        w->periodTabs()->setCurrentIndex(tab);
        QCOMPARE(listed(list, LPO::DATA), (QList<qint64>{41, 15, 43}));
    }
    // Moving today one day on puts the entries into the Yesterday tab.
    BrowseAdresar::setTodayForTests(day.addDays(1));
    w->periodTabs()->setCurrentIndex(PeoplePanel::Yesterday);
    QCOMPARE(listed(list, LPO::DATA), (QList<qint64>{41, 15, 43}));
    // Moving today one month on puts them into the LastMonth tab, so every period tab sees the
    // same filtering.
    BrowseAdresar::setTodayForTests(day.addMonths(1));
    w->periodTabs()->setCurrentIndex(PeoplePanel::LastMonth);
    QCOMPARE(listed(list, LPO::DATA), (QList<qint64>{41, 15, 43}));

    // Column 2 shows the event's name, not its code.
    QCOMPARE(cell(list, 0, 2), QStringLiteral("Příchod"));
    QCOMPARE(cell(list, 1, 2), QStringLiteral("Dovolená"));
    QCOMPARE(cell(list, 2, 2), QStringLiteral("Odchod"));
    QAbstractItemModel *model = list->view()->model();
    // All ten columns of a row share its colour: 41 green and 43 red, 15 with no foreground at
    // all, and no row with a background.
    for (int column = 0; column < 10; ++column) {
        QCOMPARE(model->index(0, column).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 64));
        QCOMPARE(model->index(2, column).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QVERIFY(!model->index(1, column).data(Qt::ForegroundRole).value<QColor>().isValid());
        for (int row = 0; row < 3; ++row)
            QVERIFY(!model->index(row, column).data(Qt::BackgroundRole).isValid());
    }
}

void TstBrowseAdresar::selectedRowsInTheListsColours()
{
    WindowFixture t;
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    addLog(t.path(), anna, QDate(2024, 5, 2), 8, 0, 41);
    addLog(t.path(), anna, QDate(2024, 5, 2), 16, 0, 43);
    BrowseAdresar *w = open(t);
    QVERIFY(w);
    BrowseList *list = w->attendanceList();
    const QColor green(0, 128, 64);
    const QColor red(255, 0, 0);
    // The arrival is selected: drawn in the selection's colours, the departure in red.
    QVERIFY(!drawnIn(list, 0, green));
    QVERIFY(drawnIn(list, 1, red));
    press(list, 1);
    // The press made the departure (code 43) current, so the colours swap: the arrival shows its
    // green again and the departure loses its red.
    QCOMPARE(list->currentRecord().integer(LPO::DATA), 43);
    QVERIFY(drawnIn(list, 0, green));
    QVERIFY(!drawnIn(list, 1, red));
}

void TstBrowseAdresar::unknownReaderHasNoPlace()
{
    WindowFixture t;
    addUnit(t.path(), 3, QStringLiteral("Recepce"));
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    // Reader 3 has a unit named "Recepce"; reader 9, used on the next line, has none.
    addLog(t.path(), anna, QDate(2024, 5, 2), 8, 0, 41, 3);
    addLog(t.path(), anna, QDate(2024, 5, 2), 9, 0, 43, 9);
    BrowseAdresar *w = open(t);
    QVERIFY(w);
    QCOMPARE(listed(w->attendanceList(), LPO::CTECKA), (QList<qint64>{3, 9}));
    QCOMPARE(cell(w->attendanceList(), 0, 3), QStringLiteral("Recepce"));
    // An entry whose reader has no unit shows an empty place rather than failing.
    QCOMPARE(cell(w->attendanceList(), 1, 3), QString());
}

void TstBrowseAdresar::placeFollowsTheUnitsName()
{
    WindowFixture t;
    addUnit(t.path(), 3, QStringLiteral("Recepce"));
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    const qint32 petr = addPerson(t.path(), QStringLiteral("Petr"));
    addLog(t.path(), anna, QDate(2024, 5, 2), 8, 0, 41, 3);
    addLog(t.path(), petr, QDate(2024, 5, 2), 9, 0, 41, 3);
    BrowseAdresar *w = open(t);
    QVERIFY(w);
    QCOMPARE(cell(w->attendanceList(), 0, 3), QStringLiteral("Recepce"));

    // Renamed in the units window: the next person's entries show the new name.
    auto *units = t.windows().keep(startFromMenu<BrowseGCU_POK>(t.path(), startBrowseGCU_POK));
    QVERIFY(units);
    auto *form = t.runFrom<UpdateGCU_POK>(units, units->changeButton());
    QVERIFY(form);
    retype(form->entry(GCP::NAZEV), QStringLiteral("Vrátnice"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    // Highlighting Petr reads the entries again, and with them the unit's new name.
    highlight(w->people()->list(), petr);
    QCOMPARE(listed(w->attendanceList(), LPO::DRZITEL), (QList<qint64>{petr}));
    QCOMPARE(cell(w->attendanceList(), 0, 3), QStringLiteral("Vrátnice"));

    // Renamed by another station: a press on the person reads the names again.
    {
        // A DataContext of its own writes the rename as another station would, without this window
        // being told.
        DataContext other(t.path());
        RelationManager &unit = other.relation(TableId::GCU_POK);
        unit.open();
        // Fetches the unit's only row by its row id, taken from a fresh read of the table, before
        // changing its name.
        QVERIFY(other.file(TableId::GCU_POK).fetchRow(
            TableFixtures::allRows(t.path(), TableId::GCU_POK, GCP::PRIMARY).front().rowId()));
        other.file(TableId::GCU_POK).record().setText(GCP::NAZEV, QStringLiteral("Brána"));
        QVERIFY(unit.update().ok());
        unit.close();
    }
    // Row 1 is Petr; the press makes the window read the unit names again.
    press(w->people()->list(), 1);
    QCOMPARE(w->people()->personKod(), petr);
    QCOMPARE(cell(w->attendanceList(), 0, 3), QStringLiteral("Brána"));
}

void TstBrowseAdresar::copySavedAddsASecondEntry()
{
    WindowFixture t;
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    const qint32 petr = addPerson(t.path(), QStringLiteral("Petr"));
    // Every field of the entry is filled, so the copy's field-by-field comparison below covers
    // them all.
    const qint64 first = TableFixtures::addLog(t.path(), {.data = 41,
                                                          .datum = StdDateTime::fromYmd(2024, 5, 2),
                                                          .cas = StdDateTime::fromHms(8, 0),
                                                          .karta = QStringLiteral("04A1B2"),
                                                          .poznamka = QStringLiteral("zapomněl kartu"),
                                                          .drzitel = anna,
                                                          .ctecka = 4,
                                                          .kategorie = 7});
    const Record original = TableFixtures::storedLog(t.path(), first);
    BrowseAdresar *w = open(t);
    QVERIFY(w);
    // Another people window highlighted Petr since: the copy stays Anna's.
    GLO::TiskDrzitel.set(petr);
    QTest::mouseClick(w->copyButton(), Qt::LeftButton);
    UpdateLOG_POKOJE *form = entryForm(w);
    QVERIFY(form);
    QCOMPARE(form->request(), Request::Insert);
    QCOMPARE(form->actionList()->currentText(), QStringLiteral("Příchod"));
    // The time text may carry padding, hence trimmed() and endsWith().
    QVERIFY(form->timeEntry()->text().trimmed().endsWith(QStringLiteral("8:00")));
    QCOMPARE(form->record().integer(LPO::DATUM), StdDateTime::fromYmd(2024, 5, 2));
    QCOMPARE(form->userName()->text(), QStringLiteral("Anna"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(!w->hasRunningChild());
    const std::vector<Record> rows = logRows(t.path());
    QCOMPARE(rows.size(), size_t(2));
    // The original row must be left untouched by the copy.
    QVERIFY(rows[0].sameValues(original));
    QVERIFY(rows[1].integer(LPO::ID) != first);
    // The copy matches the original in every field except its new entry number.
    for (int f = 0; f < original.fieldCount(); ++f)
        if (f != LPO::ID)
            QCOMPARE(rows[1].value(f), original.value(f));
    QCOMPARE(listed(w->attendanceList(), LPO::ID), (QList<qint64>{first, rows[1].integer(LPO::ID)}));
    // The next "Nový záznam" starts blank again.
    QTest::mouseClick(w->insertButton(), Qt::LeftButton);
    QVERIFY(entryForm(w));
    QCOMPARE(entryForm(w)->actionList()->currentText(), QString());
    QCOMPARE(entryForm(w)->cardEntry()->text().trimmed(), QString());
    // The answer is set before reject(), so any question that closing the form asks is answered
    // Yes.
    t.reporter().answer(ErrorReporter::Answer::Yes);
    entryForm(w)->reject();
}

void TstBrowseAdresar::copyCancelledAddsNothing()
{
    WindowFixture t;
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    addLog(t.path(), anna, QDate(2024, 5, 2), 8, 0, 41);
    BrowseAdresar *w = open(t);
    QVERIFY(w);
    // The copy is started from the menu item this time, not from the button.
    w->copyItem()->trigger();
    QVERIFY(entryForm(w));
    t.reporter().answer(ErrorReporter::Answer::Yes);
    QTest::mouseClick(entryForm(w)->cancelButton(), Qt::LeftButton);
    QVERIFY(!w->hasRunningChild());
    // Cancelling writes nothing: the table and the list both still hold only the original entry.
    QCOMPARE(logRows(t.path()).size(), size_t(1));
    QCOMPARE(listed(w->attendanceList(), LPO::DATA), (QList<qint64>{41}));
}

void TstBrowseAdresar::printActsForThisWindowsPerson()
{
    WindowFixture t;
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    const qint32 petr = addPerson(t.path(), QStringLiteral("Petr"));
    BrowseAdresar *first = open(t);
    BrowseAdresar *second = open(t);
    QVERIFY(first && second);
    // The second window changes the global person to Petr; the first window still shows Anna.
    highlight(second->people()->list(), petr);
    QCOMPARE(GLO::TiskDrzitel.get(), petr);
    QTest::mouseClick(first->printButton(), Qt::LeftButton);
    auto *report = qobject_cast<TiskDochazky *>(first->runningChild());
    QVERIFY(report);
    // The report takes the person of the window it was started from, not GLO::TiskDrzitel.
    QCOMPARE(report->personKod(), anna);
    report->placedWindow()->close();
    QVERIFY(!first->hasRunningChild());
}

void TstBrowseAdresar::pressOnThePersonActsForItAgain()
{
    WindowFixture t;
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    const qint32 petr = addPerson(t.path(), QStringLiteral("Petr"));
    addLog(t.path(), anna, QDate(2024, 5, 2), 8, 0, 41);
    BrowseAdresar *w = open(t);
    BrowsePristupy *other = t.windows().keep(startFromMenu<BrowsePristupy>(t.path(), startBrowsePristupy));
    QVERIFY(w && other);
    highlight(other->people()->list(), petr);
    QCOMPARE(GLO::TiskDrzitel.get(), petr);
    // Another station books a departure to Anna meanwhile.
    addLog(t.path(), anna, QDate(2024, 5, 2), 16, 0, 43);
    // listed() already finds the departure, but the view's model still holds a single row because
    // the window has not read the log again.
    QCOMPARE(listed(w->attendanceList(), LPO::DATA), (QList<qint64>{41, 43}));
    QCOMPARE(w->attendanceList()->model()->rowCount(), 1);
    // Pressing Anna, highlighted already, makes her the program's person again and reads her
    // entries anew.
    press(w->people()->list(), 0);
    QCOMPARE(w->people()->personKod(), anna);
    QCOMPARE(GLO::TiskDrzitel.get(), anna);
    QCOMPARE(w->attendanceList()->model()->rowCount(), 2);
    QCOMPARE(cell(w->attendanceList(), 1, 2), QStringLiteral("Odchod"));
}

void TstBrowseAdresar::cardTabs()
{
    WindowFixture t;
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    const qint32 petr = addPerson(t.path(), QStringLiteral("Petr"));
    // Anna's cards have states 1, 0 and 2; the active tab shows state 1 and the inactive tab shows
    // 0 and 2.
    addCard(t.path(), anna, QStringLiteral("A1"), 1);
    addCard(t.path(), anna, QStringLiteral("A2"), 0);
    addCard(t.path(), anna, QStringLiteral("A3"), 2);
    addCard(t.path(), petr, QStringLiteral("P1"), 1);
    BrowseAdresar *w = open(t);
    QVERIFY(w);
    QTest::mouseClick(w->cardsButton(), Qt::LeftButton);
    QCOMPARE(w->pages()->currentIndex(), int(BrowseAdresar::CardsPage));
    QCOMPARE(listed(w->cardList(), CAR::STAV_KARTY), (QList<qint64>{1, 0, 2}));
    w->cardTabs()->setCurrentIndex(BrowseAdresar::ActiveCards);
    QCOMPARE(listed(w->cardList(), CAR::STAV_KARTY), (QList<qint64>{1}));
    w->cardTabs()->setCurrentIndex(BrowseAdresar::InactiveCards);
    QCOMPARE(listed(w->cardList(), CAR::STAV_KARTY), (QList<qint64>{0, 2}));
    highlight(w->people()->list(), petr);
    // The inactive tab stays selected, and Petr's only card is active, so his list is empty.
    QVERIFY(w->cardList()->isEmpty());
    w->cardTabs()->setCurrentIndex(BrowseAdresar::AllCards);
    QCOMPARE(listed(w->cardList(), CAR::DRZITEL), (QList<qint64>{petr}));
    QTest::mouseClick(w->attendanceButton(), Qt::LeftButton);
    QCOMPARE(w->pages()->currentIndex(), int(BrowseAdresar::AttendancePage));
    // Another person highlighted while the cards are out of sight: hers when they show again.
    press(w->people()->list(), 0);
    QCOMPARE(w->people()->personKod(), anna);
    QTest::mouseClick(w->cardsButton(), Qt::LeftButton);
    QCOMPARE(listed(w->cardList(), CAR::DRZITEL), (QList<qint64>{anna, anna, anna}));
    // The AllCards tab set earlier still applies, and the first card becomes the current one.
    QCOMPARE(w->cardList()->currentRecord().text(CAR::KOD_RFID), QStringLiteral("A1"));
}

void TstBrowseAdresar::cardButtonsRunTheCardForm()
{
    WindowFixture t;
    const qint32 anna = addPerson(t.path(), QStringLiteral("Anna"));
    const qint32 petr = addPerson(t.path(), QStringLiteral("Petr"));
    addCard(t.path(), anna, QStringLiteral("A1"), 1);
    BrowseAdresar *w = open(t);
    QVERIFY(w);
    QTest::mouseClick(w->cardsButton(), Qt::LeftButton);
    QCOMPARE(listed(w->cardList(), CAR::DRZITEL), (QList<qint64>{anna}));

    // The card goes to Petr through the card form: it leaves Anna's page.
    auto *form = qobject_cast<UpdateCARDS *>(clickForChild(w, w->changeCardButton()));
    QVERIFY(form);
    QCOMPARE(form->request(), Request::Change);
    QCOMPARE(form->holder()->currentText(), QStringLiteral("Anna"));
    // Down moves the holder combo from Anna to the next name, Petr.
    QTest::keyClick(form->holder(), Qt::Key_Down);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(!w->hasRunningChild());
    // The card now belongs to Petr, so it drops out of Anna's list as soon as the form closes.
    QVERIFY(w->cardList()->isEmpty());
    highlight(w->people()->list(), petr);
    QCOMPARE(listed(w->cardList(), CAR::KOD_RFID).size(), 1);
    QCOMPARE(w->cardList()->currentRecord().text(CAR::KOD_RFID), QStringLiteral("A1"));

    form = qobject_cast<UpdateCARDS *>(clickForChild(w, w->insertCardButton()));
    QVERIFY(form);
    QCOMPARE(form->request(), Request::Insert);
    form->reject();
    QVERIFY(!w->hasRunningChild());

    // The answer confirms the deletion; clickForChild() returns null because deleting opens no
    // form.
    t.reporter().answer(ErrorReporter::Answer::Yes);
    QVERIFY(clickForChild(w, w->deleteCardButton()) == nullptr);
    QVERIFY(w->cardList()->isEmpty());
    // The deletion reaches the table itself, not only the list.
    QCOMPARE(TableFixtures::rowsOf(t.path(), TableId::CARDS), 0);
}

void TstBrowseAdresar::entrySavedKeepsAPersonOutOfSight()
{
    WindowFixture t;
    // Eighty people are more than a maximised window shows, which the shared scenario relies on.
    addManyPeople(t.path(), 80);
    auto *w = open(t);
    QVERIFY(w);
    // The shared scenario checks the person, the global person and the saved entry after an entry
    // is saved while the person is scrolled out of sight.
    PeopleFixture::entrySavedKeepsAPersonOutOfSight(t, w);
}

// QTEST_MAIN supplies main(), which creates the application object and runs every private slot in
// turn.
QTEST_MAIN(TstBrowseAdresar)
#include "tst_browseadresar.moc"
