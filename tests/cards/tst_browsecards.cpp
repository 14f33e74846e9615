/*
 * Exercises the card list window end to end. Each test builds a fresh WindowFixture over real
 * tables, opens the list as the menu does, then drives it with mouse and key events. It checks
 * both the list's rows and the stored records. The helpers seed five cards whose values order
 * differently on every tab, read the card numbers shown on the page, and fetch the UpdateCARDS
 * form that the list runs as its child. A save through that form is expected to set the signal
 * flag to 1. A delete from the list, or a click on an empty list, leaves the flag as it was.
 */
#include "browsecards.h"
#include "browselist.h"
#include "browsemodel.h"
#include "datacontext.h"
#include "fieldedit.h"
#include "images.h"
#include "tablefixtures.h"
#include "updatecards.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

using namespace TableFixtures;
using namespace WidgetTest;

namespace {

// Cards 1..5: equal RFID codes but for the case, a card without an RFID code, codes, kinds,
// categories and holders that order differently in every tab.
const QList<CardRow> sampleCards = {
    {.rfid = QStringLiteral("C3"), .drzitel = 9, .kod = QStringLiteral("k2"), .druh = 5, .kategorie = 2},
    {.rfid = QStringLiteral("a1"), .drzitel = 0, .kod = QString(), .druh = 1, .kategorie = 2},
    {.rfid = QString(), .drzitel = 3, .kod = QStringLiteral("K1"), .druh = 5, .kategorie = 0},
    {.rfid = QStringLiteral("b2"), .drzitel = 3, .kod = QStringLiteral("k3"), .druh = 0, .kategorie = 1},
    {.rfid = QStringLiteral("A1"), .drzitel = 9, .kod = QStringLiteral("k2"), .druh = 1, .kategorie = 1},
};

// The cards are added in order, so they get card numbers 1 to 5, which the expected orders below
// rely on. A failed QVERIFY returns only from this helper; the test is still marked failed.
void addSampleCards(const QString &dir)
{
    for (const CardRow &c : sampleCards)
        QVERIFY(addCard(dir, c) > 0);
}

// The card numbers on the list's page, top to bottom.
QList<qint64> shownIds(const BrowseCARDS &w)
{
    QList<qint64> out;
    for (const Record &r : w.list()->model()->rows())
        out << r.integer(CAR::ID);
    return out;
}

// Opens the card list as the frame does: a context of its own, owned by the window.
BrowseCARDS *openList(WindowFixture &t)
{
    // The fixture's windows().keep takes the started window and returns it. Tests use the raw
    // pointer while the fixture lives, and watch the window through a QPointer when they close it.
    return t.windows().keep(startFromMenu<BrowseCARDS>(t.path(), startBrowseCARDS));
}

UpdateCARDS *runningForm(const BrowseCARDS *w)
{
    // qobject_cast gives null when no child runs or the child is not an UpdateCARDS, so the tests
    // can QVERIFY the form before using it.
    return qobject_cast<UpdateCARDS *>(w->runningChild());
}

} // namespace

// The card list, driven through its window over real tables.
class TstBrowseCARDS : public QObject
{
    Q_OBJECT

private slots:
    // Each slot is one Qt Test function. A slot ending in _data fills the rows that QFETCH reads
    // in the slot of the same name without the suffix.
    void windowAsDesigned();
    void columnsShowTheStoredValues();
    void ordersByTab_data();
    void ordersByTab();
    void stepLocator_data();
    void stepLocator();
    void emptyListStartsNoChangeOrDelete();
    void insertChangeDeleteAsAUser();
    void popupMenuActsOnTheCardUnderTheMouse();
    void twoListsChangeTheSameCard();
};

void TstBrowseCARDS::windowAsDesigned()
{
    WindowFixture t;
    // A QPointer is used because clicking the close button destroys the window, and the last check
    // waits for this pointer to turn null.
    QPointer<BrowseCARDS> w = openList(t);
    QVERIFY(w->isVisible());
    QCOMPARE(w->procedure(), QStringLiteral("BrowseCARDS"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Browse the CARDS file"));
    // The size is given in dialog units and turned into pixels by duX and duY. With the minimum
    // size equal to it, the window cannot be made smaller.
    QCOMPARE(w->size(), QSize(w->duX(530), w->duY(350)));
    QCOMPARE(w->minimumSize(), w->size());
    QCOMPARE(w->list()->statusTip(), QStringLiteral("Browsing the CARDS file"));
    const QList<QPair<QPushButton *, QPair<const char *, const char *>>> buttons = {
        {w->insertButton(), {"&Vlož", "Přidání záznamu"}},
        {w->changeButton(), {"&Edituj", "Změna záznamu"}},
        {w->deleteButton(), {"&Smaž", "Smazání záznamu"}},
        {w->closeButton(), {"&CZavřít", "Zavře okno"}}};
    // Each button is paired with its label and tool tip as UTF-8 literals, hence fromUtf8 for the
    // Czech letters. Every button must also carry an icon.
    for (const auto &[button, texts] : buttons) {
        QCOMPARE(button->text(), QString::fromUtf8(texts.first));
        QCOMPARE(button->toolTip(), QString::fromUtf8(texts.second));
        QVERIFY(!button->icon().isNull());
    }
    // The record buttons under the list at the left, the close button at the bottom right.
    const QRect list = w->list()->geometry();
    QVERIFY(w->insertButton()->y() > list.bottom());
    QVERIFY(w->insertButton()->x() < w->changeButton()->x() && w->changeButton()->x() < w->deleteButton()->x());
    QVERIFY(w->closeButton()->geometry().right() > w->deleteButton()->geometry().right());
    QVERIFY(w->closeButton()->y() > w->insertButton()->y());

    QStringList tabs;
    for (int i = 0; i < w->orderTabs()->count(); ++i)
        tabs << w->orderTabs()->tabText(i);
    // The ampersand before each digit makes Alt+1 to Alt+6 pick the tabs. Tab index i is also the
    // order number the list uses, as ordersByTab checks.
    QCOMPARE(tabs, (QStringList{QStringLiteral("&1) KeyRFID"), QStringLiteral("&2) Primary"),
                                QStringLiteral("&3) KeyKod"), QStringLiteral("&4) KeyDruh"),
                                QStringLiteral("&5) KeyKategorie"), QStringLiteral("&6) KeyDrzitel")}));
    QCOMPARE(w->orderTabs()->currentIndex(), 0);
    // The list starts in the order of the first tab, the RFID code.
    QCOMPARE(w->list()->currentOrder(), 0);
    // The Tab key goes the way the window holds its controls.
    const QList<QWidget *> order = {w->list()->view(), w->insertButton(), w->changeButton(), w->deleteButton(),
                                    w->orderTabs(), w->closeButton()};
    // focusOrder follows Tab from the view and returns the widgets it reaches, so equality with
    // the list proves the whole chain.
    QCOMPARE(focusOrder(w->list()->view(), order), order);

    // The pop-up menu offers the three record actions.
    QMenu *menu = w->list()->showPopupMenu(w->mapToGlobal(QPoint(10, 10)));
    QStringList items;
    for (const QAction *a : menu->actions())
        items << a->text();
    menu->close();
    QCOMPARE(items, (QStringList{QStringLiteral("&Vlož"), QStringLiteral("&Edituj"), QStringLiteral("&Smaž")}));

    QTest::mouseClick(w->closeButton(), Qt::LeftButton);
    // The window may go away only once events run, so QTRY_VERIFY polls until the QPointer clears.
    QTRY_VERIFY(w.isNull());
}

void TstBrowseCARDS::columnsShowTheStoredValues()
{
    WindowFixture t;
    // The card has a distinct value in each shown column, so a column showing another field's
    // value would fail.
    Record card(TableId::CARDS);
    card.setText(CAR::KOD, QStringLiteral("KOD-1"));
    card.setText(CAR::KOD_RFID, QStringLiteral("0A1B2C3D"));
    card.setInteger(CAR::KATEGORIE, 3);
    card.setInteger(CAR::DRUH, 12345);
    card.setInteger(CAR::DRZITEL, 77);  // a holder code that belongs to nobody
    card.setInteger(CAR::STAV_KARTY, 1);
    card.setInteger(CAR::CASOVA_PLATNOST, 200);
    card.setInteger(CAR::DATUM_PLATNOSTI, 80000);
    addRecord(t.path(), card);
    BrowseCARDS *w = openList(t);
    BrowseModel *model = w->list()->model();
    QHeaderView *header = w->list()->view()->horizontalHeader();
    struct Column {
        const char *header;
        int widthDu;
        Qt::Alignment data;
        Qt::Alignment head;
        const char *shown;
    };
    const QList<Column> columns = {
        {"ID", 64, Qt::AlignRight, Qt::AlignHCenter, "1"},
        {"Kod", 68, Qt::AlignLeft, Qt::AlignLeft, "KOD-1"},
        {"Kod RFID", 68, Qt::AlignLeft, Qt::AlignLeft, "0A1B2C3D"},
        {"Kategorie", 64, Qt::AlignRight, Qt::AlignHCenter, "3"},
        {"Druh", 64, Qt::AlignRight, Qt::AlignHCenter, "12 345"},
        {"Drzitel", 64, Qt::AlignRight, Qt::AlignHCenter, "77"},
        {"Stav karty", 44, Qt::AlignRight, Qt::AlignHCenter, "1"},
        {"Casova platnost", 64, Qt::AlignRight, Qt::AlignHCenter, "200"},
        // The validity date as the stored day number, not as a calendar date.
        {"Datum platnosti", 64, Qt::AlignRight, Qt::AlignHCenter, "80 000"},
    };
    QCOMPARE(model->columnCount(), int(columns.size()));
    QCOMPARE(model->rowCount(), 1);
    const int charWidth = w->list()->fontMetrics().averageCharWidth();
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        QCOMPARE(model->headerData(i, Qt::Horizontal).toString(), QString::fromUtf8(c.header));
        // A width of w dialog units becomes (w × average character width + 2) / 4 pixels in
        // integer division. With an average width of 7, 64 units give (448 + 2) / 4 = 112 and 68
        // units give (476 + 2) / 4 = 119.
        QCOMPARE(header->sectionSize(i), (c.widthDu * charWidth + 2) / 4);
        QCOMPARE(header->sectionResizeMode(i), QHeaderView::Interactive);
        const int headAlign = model->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        // Only the horizontal bits are compared, so any vertical alignment in the role does not
        // matter.
        QCOMPARE(headAlign & Qt::AlignHorizontal_Mask, int(c.head));
        const QModelIndex cell = model->index(0, i);
        QCOMPARE(cell.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(c.data));
        // The text is trimmed so only it counts. Numbers show thousands grouped by a space, as in
        // "12 345" and "80 000".
        QCOMPARE(cell.data().toString().trimmed(), QString::fromUtf8(c.shown));
    }
}

void TstBrowseCARDS::ordersByTab_data()
{
    // The rows trace the sample cards. By RFID code, a1 (2) and A1 (5) tie without case and fall
    // back to the card number, then come b2 (4) and C3 (1); card 3 has no code. By code the order
    // is K1 (3), k2 (1), k2 (5), k3 (4), with card 2's blank code left out. Kinds 0, 1, 1, 5, 5
    // give 4, 2, 5, 1, 3; categories give 3, 4, 5, 1, 2; holders 0, 3, 3, 9, 9 give 2, 3, 4, 1, 5.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QList<qint64>>("ids");
    // Equal RFID codes (but for case) next to each other; a card without one is not listed.
    QTest::newRow("RFID code") << 0 << QList<qint64>{2, 5, 4, 1};
    QTest::newRow("card number") << 1 << QList<qint64>{1, 2, 3, 4, 5};
    QTest::newRow("code, blank left out") << 2 << QList<qint64>{3, 1, 5, 4};
    QTest::newRow("kind, then number") << 3 << QList<qint64>{4, 2, 5, 1, 3};
    QTest::newRow("category, then number") << 4 << QList<qint64>{3, 4, 5, 1, 2};
    QTest::newRow("holder, then number") << 5 << QList<qint64>{2, 3, 4, 1, 5};
}

void TstBrowseCARDS::ordersByTab()
{
    QFETCH(int, tab);
    QFETCH(QList<qint64>, ids);
    WindowFixture t;
    addSampleCards(t.path());
    BrowseCARDS *w = openList(t);
    // On opening, the list is in RFID order with its first row, card 2, current.
    QCOMPARE(shownIds(*w), (QList<qint64>{2, 5, 4, 1}));
    QCOMPARE(w->list()->currentRowId(), 2);
    // Card 4 is selected; another tab keeps it selected in the new order.
    QVERIFY(w->list()->selectRowId(4));
    // Clicking the tab's centre goes through the tab bar's own handling, the way a user switches
    // order. Card 4 appears in every order, so it can stay selected in each.
    QTest::mouseClick(w->orderTabs(), Qt::LeftButton, {}, w->orderTabs()->tabRect(tab).center());
    QCOMPARE(w->orderTabs()->currentIndex(), tab);
    QCOMPARE(w->list()->currentOrder(), tab);
    QCOMPARE(shownIds(*w), ids);
    QCOMPARE(w->list()->currentRowId(), 4);
}

void TstBrowseCARDS::stepLocator_data()
{
    // Typed text selects the first row whose key is at or after it, ignoring case. In RFID order
    // a1, A1, b2, C3, "c" lands on C3 (card 1) and "b" on b2 (card 4), while "z" is past every
    // code and leaves the last row, C3. Kinds 0, 1, 1, 5, 5 put "5" on card 1 before card 3.
    // Holders 0, 3, 3, 9, 9 put "4" on the first 9, card 1.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("selected");
    QTest::newRow("RFID, lower case finds upper") << 0 << QStringLiteral("c") << qint64(1);
    QTest::newRow("RFID, between codes") << 0 << QStringLiteral("b") << qint64(4);
    QTest::newRow("RFID, after every code: the last") << 0 << QStringLiteral("z") << qint64(1);
    QTest::newRow("card number") << 1 << QStringLiteral("3") << qint64(3);
    QTest::newRow("code") << 2 << QStringLiteral("K") << qint64(3);
    QTest::newRow("kind") << 3 << QStringLiteral("5") << qint64(1);
    QTest::newRow("category") << 4 << QStringLiteral("2") << qint64(1);
    QTest::newRow("holder") << 5 << QStringLiteral("4") << qint64(1);
}

void TstBrowseCARDS::stepLocator()
{
    QFETCH(int, tab);
    QFETCH(QString, typed);
    QFETCH(qint64, selected);
    WindowFixture t;
    addSampleCards(t.path());
    BrowseCARDS *w = openList(t);
    // The tab is set directly rather than clicked. The expected rows assume the list's order
    // follows it just as after a click.
    w->orderTabs()->setCurrentIndex(tab);
    // Each character goes to the view as its own key press, so the locator sees them one after
    // another.
    QTest::keyClicks(w->list()->view(), typed);
    QCOMPARE(w->list()->currentRowId(), selected);
}

void TstBrowseCARDS::emptyListStartsNoChangeOrDelete()
{
    WindowFixture t;
    BrowseCARDS *w = openList(t);
    // With no cards there is no row for Change or Delete to act on, so neither click may start a
    // form or report anything.
    QVERIFY(w->list()->isEmpty());
    QTest::mouseClick(w->changeButton(), Qt::LeftButton);
    QVERIFY(!w->hasRunningChild());
    QTest::mouseClick(w->deleteButton(), Qt::LeftButton);
    QVERIFY(!w->hasRunningChild());
    QVERIFY(t.reporter().entries().isEmpty());
    // The flag stays at -1, because no click here wrote it.
    QCOMPARE(signalFlag(t.path()), -1);
}

void TstBrowseCARDS::insertChangeDeleteAsAUser()
{
    WindowFixture t;
    // Card 1, "M5", exists first, so the inserted card gets number 2.
    addCard(t.path(), {.rfid = QStringLiteral("M5")});
    BrowseCARDS *w = openList(t);

    // Insert: the form with the insert request; saved with the defaults but for the code.
    QTest::mouseClick(w->insertButton(), Qt::LeftButton);
    QPointer<UpdateCARDS> form = runningForm(w);
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->request(), Request::Insert);
    // While the form runs the list is disabled; it is enabled again once the form closes.
    QVERIFY(!w->isEnabled());
    QTest::keyClicks(form->rfid(), QStringLiteral("A7"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(form.isNull());
    QVERIFY(w->isEnabled());
    QCOMPARE(signalFlag(t.path()), 1);
    // In RFID order A7 (card 2) comes before M5 (card 1), and the new card becomes the current
    // row.
    QCOMPARE(shownIds(*w), (QList<qint64>{2, 1}));
    QCOMPARE(w->list()->currentRowId(), 2);
    // A new card with the form's defaults shows 0 in these columns.
    for (int column : {3, 4, 5, 6, 8})
        QCOMPARE(w->list()->model()->index(0, column).data().toString().trimmed(), QStringLiteral("0"));

    // Change by a double-click on the row: the card moves in the order and stays selected.
    setSignalFlag(t.path(), 0);  // the service took the signal
    QTableView *view = w->list()->view();
    // A double-click on row 0, card 2, starts the change form on it.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cellRect(w->list(), 0).center());
    form = runningForm(w);
    QVERIFY(form);
    QCOMPARE(form->request(), Request::Change);
    QCOMPARE(form->rfid()->text(), QStringLiteral("A7"));
    retype(form->rfid(), QStringLiteral("Z9"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(form.isNull());
    QCOMPARE(signalFlag(t.path()), 1);
    // Z9 now sorts after M5, so card 2 moves to the second row and stays current.
    QCOMPARE(shownIds(*w), (QList<qint64>{1, 2}));
    QCOMPARE(w->list()->currentRowId(), 2);
    QCOMPARE(storedCard(t.path(), 2).text(CAR::KOD_RFID), QStringLiteral("Z9"));

    // Delete, confirmed: no window, no signal.
    setSignalFlag(t.path(), 0);
    // The answer is set beforehand, so the confirmation returns Yes without waiting on a dialog.
    t.reporter().answer(ErrorReporter::Answer::Yes);
    QTest::mouseClick(w->deleteButton(), Qt::LeftButton);
    QVERIFY(t.reporter().saw(MessageId::ConfirmDelete));
    QVERIFY(!w->hasRunningChild());
    QVERIFY(w->isEnabled());
    bool found = true;
    storedCard(t.path(), 2, &found);
    QVERIFY(!found);
    QCOMPARE(shownIds(*w), (QList<qint64>{1}));
    // A delete from the list leaves the flag at 0, unlike the saves above.
    QCOMPARE(signalFlag(t.path()), 0);

    // The keys of the list: Insert starts the insert form; cancelled without changes.
    w->list()->view()->setFocus();
    QTest::keyClick(w->list()->view(), Qt::Key_Insert);
    form = runningForm(w);
    QVERIFY(form);
    QCOMPARE(form->request(), Request::Insert);
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(form.isNull());
    QCOMPARE(shownIds(*w), (QList<qint64>{1}));
}

void TstBrowseCARDS::popupMenuActsOnTheCardUnderTheMouse()
{
    WindowFixture t;
    addSampleCards(t.path());
    BrowseCARDS *w = openList(t);
    QTableView *view = w->list()->view();
    // Rows in RFID order: cards 2, 5, 4, 1. The right button is released over card 4.
    auto menuOverRow = [&](int row) {
        QTest::mouseRelease(view->viewport(), Qt::RightButton, {},
                            cellRect(w->list(), row).center());
        QMenu *menu = w->list()->popupMenu();
        menu->close();
        return menu;
    };
    // Returns the action whose label matches, or null if none has it.
    auto item = [](QMenu *menu, const char *text) {
        for (QAction *a : menu->actions())
            if (a->text() == QString::fromUtf8(text))
                return a;
        return static_cast<QAction *>(nullptr);
    };
    // Row 2 is card 4, so Edituj opens the change form on card 4.
    item(menuOverRow(2), "&Edituj")->trigger();
    QPointer<UpdateCARDS> form = runningForm(w);
    QVERIFY(form);
    QCOMPARE(form->request(), Request::Change);
    QCOMPARE(form->cardNumber()->text(), QStringLiteral("4"));
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(form.isNull());

    // Vlož starts an insert form whatever row is under the mouse.
    item(menuOverRow(3), "&Vlož")->trigger();
    form = runningForm(w);
    QVERIFY(form);
    QCOMPARE(form->request(), Request::Insert);
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(form.isNull());

    // "&Smaž" over card 1: asked, answered No, nothing deleted.
    item(menuOverRow(3), "&Smaž")->trigger();
    QCOMPARE(t.reporter().ids(), (QList<MessageId>{MessageId::ConfirmDelete}));
    QCOMPARE(rowsOf(t.path(), TableId::CARDS), 5);
    // The row under the mouse, card 1, has become the current row.
    QCOMPARE(w->list()->currentRowId(), 1);
}

void TstBrowseCARDS::twoListsChangeTheSameCard()
{
    WindowFixture t;
    // A single card, number 1, which both lists will open.
    addCard(t.path(), {.rfid = QStringLiteral("SPOLECNA")});
    BrowseCARDS *first = openList(t);
    // Each list has a context of its own, so the two forms read the card separately.
    BrowseCARDS *second = openList(t);
    QTest::mouseClick(first->changeButton(), Qt::LeftButton);
    // A form blocks only its own list: the other list stays usable.
    QVERIFY(!first->isEnabled());
    QVERIFY(second->isEnabled());
    QTest::mouseClick(second->changeButton(), Qt::LeftButton);
    QPointer<UpdateCARDS> a = runningForm(first);
    QPointer<UpdateCARDS> b = runningForm(second);
    QVERIFY(a && b);
    retype(a->rfid(), QStringLiteral("PRVNI"));
    QTest::mouseClick(a->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(a.isNull());
    retype(b->note(), QStringLiteral("druha"));
    QTest::mouseClick(b->saveButton(), Qt::LeftButton);
    // The first form changed the card after the second read it. The second save is therefore
    // refused with this message instead of writing over the first.
    QVERIFY(t.reporter().saw(MessageId::ChangedByOtherForm));
    const auto &last = t.reporter().entries().last();
    QCOMPARE(last.title, QStringLiteral("Změna nebyla provedena"));
    // The second form stays open; the card is as the first list saved it.
    QVERIFY(b && b->isVisible());
    const Record card = storedCard(t.path(), 1);
    QCOMPARE(card.text(CAR::KOD_RFID), QStringLiteral("PRVNI"));
    // The note typed in the second form is not stored.
    QCOMPARE(card.text(CAR::POZNAMKA), QString());
}

// QTEST_MAIN makes the application object and runs every slot. The moc include is needed because
// the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TstBrowseCARDS)
#include "tst_browsecards.moc"
