/*
 * Drives BrowseList, the list widget, against table files in a scratch directory and checks the
 * rows of its page, its current row and its signals. init gives each test function a fresh
 * directory, FaultyContexts, reporter and DataContext, and keeps the store that context uses so a
 * test can make its next page read fail; cleanup takes them down in reverse, host widget first.
 * Rows are written through the context's FileManager buffers by addLog, addCard and addPerson,
 * many at once inside a Bulk transaction, and makeList builds the list in a host widget, shows it
 * and fills it. Keys, mouse events, scroll-bar actions and resizes go to the list's view, and
 * ListWindow, FakeForm and EmptyLogForm stand in for the windows and forms that runForm opens.
 */
#include "browselist.h"
#include "browsemodel.h"
#include "czechcollation.h"
#include "datacontext.h"
#include "faultycontexts.h"
#include "faultystore.h"
#include "keyscale.h"
#include "procedurewindow.h"
#include "recordform.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "testbackend.h"
#include "widgettest.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// Rows added in one transaction: the table files sync on every commit, and a test adds many.
class Bulk
{
public:
    // Opens the table for use and begins one transaction on it; every insert made through the same
    // context until the Bulk goes out of scope belongs to that transaction.
    Bulk(DataContext &ctx, TableId table)
        : m_store(ctx.store())
    {
        ctx.file(table).use();
        m_store.begin({table}, 2000);
    }
    // Commits when the scope closes, which is why several tests put a Bulk in its own block: the
    // rows are committed before the list is made and reads them.
    ~Bulk() { m_store.commit(); }

private:
    // Held by reference, so a Bulk must not outlive the context it was made from.
    Store &m_store;
};

// Fills the table's own record buffer and inserts it; a failed insert is recorded by QVERIFY,
// which returns from this helper only, so the calling test goes on and fails at the end.
void addLog(DataContext &ctx, qint64 id, qint64 drzitel = 0, qint64 cas = 0, qint64 data = 0,
            const QString &karta = QString())
{
    FileManager &f = ctx.file(TableId::LOG_POKOJE);
    Record &r = f.record();
    // Cleared first so that fields this helper does not set are not carried over from the record
    // left in the buffer by the previous insert or fetch.
    r.clear();
    r.setInteger(LPO::ID, id);
    r.setInteger(LPO::DRZITEL, drzitel);
    r.setInteger(LPO::CAS, cas);
    r.setInteger(LPO::DATA, data);
    r.setText(LPO::KARTA, karta);
    QVERIFY(f.insert().ok());
}

// Inserts ids first, first+step, ... up to last, all in one transaction; addLogs(ctx, 5, 500, 5)
// gives the 100 rows 5, 10, ..., 500.
void addLogs(DataContext &ctx, qint64 first, qint64 last, qint64 step = 1)
{
    Bulk bulk(ctx, TableId::LOG_POKOJE);
    for (qint64 id = first; id <= last; id += step)
        addLog(ctx, id);
}

// Inserts one person with the given KOD and name; the records of the Czech locator tests are made
// this way.
void addPerson(DataContext &ctx, qint64 kod, const QString &name)
{
    FileManager &f = ctx.file(TableId::ADR_DAT);
    f.record().clear();
    f.record().setInteger(ADR::KOD, kod);
    f.record().setText(ADR::NAZEV, name);
    QVERIFY(f.insert().ok());
}

// Returns the card's ID as the buffer holds it after the insert, or -1 when the insert fails;
// `druh` fills the field the KeyDruh order sorts on.
qint64 addCard(DataContext &ctx, const QString &rfid, qint64 druh = 0)
{
    FileManager &f = ctx.file(TableId::CARDS);
    f.record().clear();
    f.record().setText(CAR::KOD_RFID, rfid);
    f.record().setInteger(CAR::DRUH, druh);
    const StoreResult r = f.insert();
    return r.ok() ? f.record().integer(CAR::ID) : -1;
}

// Four view columns in this order: ID (0), KARTA (1), DRZITEL (2), CAS (3); the sort-header tests
// click by these indexes, and the third value of each column is the width a test can narrow
// through widthDu.
std::vector<BrowseColumn> logColumns()
{
    return {BrowseColumn::ofField(LPO::ID, QStringLiteral("Id"), 40, Qt::AlignRight, Qt::AlignHCenter,
                                  QStringLiteral("n-14")),
            BrowseColumn::ofField(LPO::KARTA, QStringLiteral("Karta"), 60, Qt::AlignLeft, Qt::AlignLeft,
                                  QStringLiteral("s16")),
            BrowseColumn::ofField(LPO::DRZITEL, QStringLiteral("Drzitel"), 40, Qt::AlignRight, Qt::AlignHCenter,
                                  QStringLiteral("n-14")),
            BrowseColumn::ofField(LPO::CAS, QStringLiteral("Cas"), 40, Qt::AlignRight, Qt::AlignHCenter,
                                  QStringLiteral("n-14"))};
}

// The values of one field on the page, top to bottom.
QList<qint64> shown(const BrowseList &list, int field)
{
    // Only the rows of the model's current page are read, so the result is at most pageSize()
    // long, not the whole table.
    QList<qint64> out;
    for (const Record &r : list.model()->rows())
        out << r.integer(field);
    return out;
}

QStringList shownTexts(const BrowseList &list, int field)
{
    QStringList out;
    for (const Record &r : list.model()->rows())
        out << r.text(field);
    return out;
}

// Inclusive on both ends; range(3, 5) is {3, 4, 5} and a first beyond last gives an empty list.
QList<qint64> range(qint64 first, qint64 last)
{
    QList<qint64> out;
    for (qint64 v = first; v <= last; ++v)
        out << v;
    return out;
}

// Types `text` into the list key by key, as a keyboard would (any letter, not only Latin-1).
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Key code 0 with the character as the event's text, so the list has to act on the text
        // and not on a key code; the events go straight to the widget, press then release, without
        // a wait.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The centre of one cell, which the tests pass as a position to the view's viewport in their mouse
// clicks.
QPoint rowCentre(const BrowseList &list, int row, int column = 0)
{
    return WidgetTest::cellRect(&list, row, column).center();
}

// A window of the kind every list window is: the list fills it and a read failure closes it.
class ListWindow : public ProcedureWindow
{
public:
    // The list is a child of the window and fills it through the layout; the window's name and
    // request go to ProcedureWindow.
    ListWindow(DataContext &ctx, TableId table, Request request = Request::None)
        : ProcedureWindow(QStringLiteral("BrowseTest"), ctx, request)
    {
        list = new BrowseList(ctx, table, this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(list);
        // A read failure of the list closes its window; readFailureReportsAndClosesWindow expects
        // that close to end the window with Response::Cancelled and delete it.
        connect(list, &BrowseList::readFailed, this, [this] { close(); });
        resize(420, 260);
    }
    // Public so the tests set columns and orders and drive the list directly.
    BrowseList *list;
};

// A form that does what the test tells it to and ends with the response it is given.
class FakeForm : public ProcedureWindow
{
public:
    // bufferAtStart copies the LOG_POKOJE record buffer at the moment the form is made, so a test
    // sees which record the list put there before starting the form.
    FakeForm(DataContext &ctx, Request request)
        : ProcedureWindow(QStringLiteral("UpdateTest"), ctx, request)
        , bufferAtStart(ctx.file(TableId::LOG_POKOJE).record())
    {
    }
    // Makes the protected finish callable from a test, which then decides the response the list
    // receives.
    void end(Response response) { finish(response); }
    Record bufferAtStart;
};

// The smallest record form: no controls; an insert saves the record its priming reserved.
class EmptyLogForm : public RecordForm
{
public:
    // Only the form's name, context, request and table are given; saving and the primed record
    // come from RecordForm.
    EmptyLogForm(DataContext &ctx, Request request)
        : RecordForm(QStringLiteral("UpdateLOG_POKOJE"), ctx, request, TableId::LOG_POKOJE)
    {
    }
};

} // namespace

// The list of every window: keyset pages over a table in the order of a tab, the locator, the
// sort headers, the selection kept across reads, the keys and the pop-up menu, the forms.
class tst_BrowseList : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so every function starts with a new scratch directory and
    // empty tables.
    void init();
    void cleanup();

    void ordersByKeyAndSwitchesOrders();
    void pagesThroughMoreRowsThanFit();
    void wheelAndScrollBarScrollWithoutMovingSelection();
    void selectionOffThePageStaysWhenTheListTakesTheFocus();
    void pageChangesLeaveTheSelectionAlone();
    void disabledListIgnoresClicksAndKeys();
    void rowsFillTheListInTheFontItWasGiven();
    void scrollBarPlacesListByKeyValue();
    void textScaleFollowsKeyOrder_data();
    void textScaleFollowsKeyOrder();
    void optKeyLeavesBlankRowsOut();
    void rangeAndFilterNarrowTheRows();
    void stepLocatorInCzechOrder_data();
    void stepLocatorInCzechOrder();
    void stepLocatorWithoutCase_data();
    void stepLocatorWithoutCase();
    void stepLocatorTakesDigitsAsNumber_data();
    void stepLocatorTakesDigitsAsNumber();
    void sortHeaderOrdersByColumnAndBack();
    void sortedNarrowColumnShowsItsHeaderWhole();
    void refillKeepsRowWhenRowsAddedBefore();
    void deletedCurrentRowSelectsNearest_data();
    void deletedCurrentRowSelectsNearest();
    void keysCallActionsOnlyWhenSet_data();
    void keysCallActionsOnlyWhenSet();
    void popupMenuOffersTheSetActions();
    void rightButtonReleaseSelectsRow();
    void readFailureReportsAndClosesWindow();
    void formRunsInListContextAndReselects();
    void recordFormInsertIsSelected();
    void viewingListStartsNoForm();

private:
    std::unique_ptr<ScratchDir> m_dir;
    std::unique_ptr<FaultyContexts> m_faulty;
    std::unique_ptr<ScriptedReporter> m_reporter;
    std::unique_ptr<DataContext> m_ctx;
    FaultyStore *m_store = nullptr;  // m_ctx's
    // Owns the widget holding the list made by makeList; the list is its child and dies with it.
    std::unique_ptr<QWidget> m_host;

    BrowseList *makeList(TableId table, std::vector<BrowseColumn> columns, std::vector<BrowseOrder> orders,
                         int height = 220);
};

void tst_BrowseList::init()
{
    m_dir = std::make_unique<ScratchDir>();
    m_faulty = std::make_unique<FaultyContexts>();
    m_reporter = std::make_unique<ScriptedReporter>();
    m_ctx = std::make_unique<DataContext>(m_dir->path());
    // Taken right after the context is made, so the last store FaultyContexts knows of is the one
    // m_ctx reads through.
    m_store = m_faulty->last();
}

void tst_BrowseList::cleanup()
{
    // Reverse of init: the host and its list go before the context they read, and the directory
    // with the table files goes last.
    m_host.reset();
    m_ctx.reset();
    m_store = nullptr;
    m_reporter.reset();
    m_faulty.reset();
    m_dir.reset();
}

// Each call replaces the host and so the list before it; `height` sets the host's height and with
// it how many rows a page holds (400 gives more, 130 fewer).
BrowseList *tst_BrowseList::makeList(TableId table, std::vector<BrowseColumn> columns,
                                     std::vector<BrowseOrder> orders, int height)
{
    // A new host widget; when a previous one exists, assigning the new one deletes it and the list
    // inside.
    m_host = std::make_unique<QWidget>();
    auto *list = new BrowseList(*m_ctx, table, m_host.get());
    auto *layout = new QVBoxLayout(m_host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    list->setColumns(std::move(columns));
    // Columns and orders are given before the list is shown or filled, as every list window here
    // does.
    list->setOrders(std::move(orders));
    m_host->resize(420, height);
    m_host->show();
    // Filling waits until the window is exposed, since the page size follows the list's height, as
    // the resizing test shows; a null result is what every caller checks with QVERIFY(list).
    if (!QTest::qWaitForWindowExposed(m_host.get()))
        return nullptr;
    list->fill();
    list->setFocus();
    return list;
}

// Four cards: C300 of kind 2, A100 of kind 3 and two B200 of kind 1. By RFID that is b, c, d, a;
// by primary key a, b, c, d; by kind c, d, a, b, the two equal codes and the two equal kinds
// staying in the order they were added.
void tst_BrowseList::ordersByKeyAndSwitchesOrders()
{
    const qint64 a = addCard(*m_ctx, QStringLiteral("C300"), 2);
    const qint64 b = addCard(*m_ctx, QStringLiteral("A100"), 3);
    const qint64 c = addCard(*m_ctx, QStringLiteral("B200"), 1);
    const qint64 d = addCard(*m_ctx, QStringLiteral("B200"), 1);  // an equal code beside the first
    std::vector<BrowseColumn> columns{
        BrowseColumn::ofField(CAR::ID, QStringLiteral("ID"), 40, Qt::AlignRight, Qt::AlignHCenter, QStringLiteral("n-14")),
        BrowseColumn::ofField(CAR::KOD_RFID, QStringLiteral("Kod RFID"), 60, Qt::AlignLeft, Qt::AlignLeft,
                              QStringLiteral("s16"))};
    BrowseList *list = makeList(TableId::CARDS, columns,
                                {BrowseOrder::byKey(CAR::KeyRFID), BrowseOrder::byKey(CAR::Primary),
                                 BrowseOrder::byKey(CAR::KeyDruh)});
    QVERIFY(list);
    QCOMPARE(shown(*list, CAR::ID), (QList<qint64>{b, c, d, a}));
    QCOMPARE(list->currentRowId(), b);
    // Column 1 of the model is the KOD_RFID column, and row 0 in RFID order is card b.
    QCOMPARE(list->model()->data(list->model()->index(0, 1)).toString(), QStringLiteral("A100"));

    // Another tab: the same cards in the new order, the selected card still selected.
    list->setOrder(1);
    QCOMPARE(list->currentRowId(), b);
    // After setOrder the page is placed around the selected card, so goFirst is needed before the
    // whole order is compared from its top.
    list->goFirst();
    QCOMPARE(shown(*list, CAR::ID), (QList<qint64>{a, b, c, d}));

    list->setOrder(2);
    list->goFirst();
    QCOMPARE(shown(*list, CAR::ID), (QList<qint64>{c, d, a, b}));
}

// Rows exceed three pages; with a page of 8, n is 22, and each step below checks both the page's
// rows and the current row.
void tst_BrowseList::pagesThroughMoreRowsThanFit()
{
    BrowseList *list = makeList(TableId::LOG_POKOJE, logColumns(), {BrowseOrder::byKey(LPO::KeyId)});
    QVERIFY(list);
    const int page = list->model()->pageSize();
    QVERIFY2(page >= 4, "the list shows a few rows at least");
    const qint64 n = 3 * page - 2;  // the second page down ends short of a full page
    addLogs(*m_ctx, 1, n);
    list->fill();
    // Made after the fill so that the selection of row 1 by the fill is not counted.
    QSignalSpy changed(list, &BrowseList::currentChanged);
    QCOMPARE(shown(*list, LPO::ID), range(1, page));
    QCOMPARE(list->currentRowId(), 1);

    QTest::keyClick(list->view(), Qt::Key_Up);  // nothing above the first row
    QCOMPARE(list->currentRowId(), 1);
    QCOMPARE(changed.count(), 0);

    // Down to the last line, then one more: the page moves by one row.
    for (int i = 1; i < page; ++i)
        QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(list->currentRowId(), page);
    QCOMPARE(shown(*list, LPO::ID).first(), 1);
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(list->currentRowId(), page + 1);
    QCOMPARE(shown(*list, LPO::ID), range(2, page + 1));
    // One signal per key that moved the selection: page-1 moves within the page plus the one that
    // scrolled it, and the last one carries the record of row page+1.
    QCOMPARE(changed.count(), page);
    QCOMPARE(changed.last().at(0).value<Record>().rowId(), page + 1);

    // A page down keeps the selection's line; only the page is held.
    QTest::keyClick(list->view(), Qt::Key_PageDown);
    // With a page of 8 the selection goes from 9 on the last line to 17, still on the last line,
    // and the page shows 10 to 17.
    QCOMPARE(list->currentRowId(), 2 * page + 1);
    QCOMPARE(shown(*list, LPO::ID), range(page + 2, 2 * page + 1));
    QCOMPARE(list->model()->rowCount(), page);

    // Near the end the page stops at the last row and the selection goes on alone.
    QTest::keyClick(list->view(), Qt::Key_PageDown);
    // With n 22 and a page of 8 this is rows 15 to 22; the page cannot go further, so the
    // selection moves to the last row on its own.
    QCOMPARE(shown(*list, LPO::ID), range(n - page + 1, n));
    QCOMPARE(list->currentRowId(), n);
    QVERIFY(list->model()->atEnd());

    QTest::keyClick(list->view(), Qt::Key_Home);
    QCOMPARE(shown(*list, LPO::ID), range(1, page));
    QCOMPARE(list->currentRowId(), 1);
    QVERIFY(list->model()->atStart());

    QTest::keyClick(list->view(), Qt::Key_End);
    QCOMPARE(shown(*list, LPO::ID), range(n - page + 1, n));
    QCOMPARE(list->currentRowId(), n);

    QTest::keyClick(list->view(), Qt::Key_PageUp);
    // From the end, a page up shows the page before, 7 to 14 for a page of 8, with the selection
    // on its last line.
    QCOMPARE(shown(*list, LPO::ID), range(n - 2 * page + 1, n - page));
    QCOMPARE(list->currentRowId(), n - page);
    QTest::keyClick(list->view(), Qt::Key_PageUp);
    QTest::keyClick(list->view(), Qt::Key_PageUp);
    QTest::keyClick(list->view(), Qt::Key_PageUp);
    QCOMPARE(shown(*list, LPO::ID), range(1, page));
    QCOMPARE(list->currentRowId(), 1);
}

void tst_BrowseList::wheelAndScrollBarScrollWithoutMovingSelection()
{
    BrowseList *list = makeList(TableId::LOG_POKOJE, logColumns(), {BrowseOrder::byKey(LPO::KeyId)});
    QVERIFY(list);
    const int page = list->model()->pageSize();
    // Four pages of rows so that the wheel and the page step have room to move without reaching
    // the end.
    addLogs(*m_ctx, 1, 4 * page);
    list->fill();
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(list->currentRowId(), 2);

    // One wheel notch downward (a delta of -120) at the centre of the first row, sent straight to
    // the viewport.
    QWheelEvent wheel(rowCentre(*list, 0), list->view()->viewport()->mapToGlobal(rowCentre(*list, 0)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->view()->viewport(), &wheel);
    // The notch moved the top row from 1 to 4, while row 2 stays current; the view selects no row
    // because row 2 is now off the page.
    QCOMPARE(shown(*list, LPO::ID).first(), 4);
    QCOMPARE(list->currentRowId(), 2);
    QVERIFY(list->view()->selectionModel()->selectedRows().isEmpty());

    // A page step moves the top by a whole page and a single step back by one row, both without
    // touching the current row.
    list->scrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(shown(*list, LPO::ID).first(), 4 + page);
    list->scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(shown(*list, LPO::ID).first(), 3 + page);
    QCOMPARE(list->currentRowId(), 2);

    // A key brings the selection back and moves it from where it was.
    QTest::keyClick(list->view(), Qt::Key_Down);
    // The key moves from the current row, not from the top of the page, and brings row 3 back onto
    // the page.
    QCOMPARE(list->currentRowId(), 3);
    QVERIFY(list->model()->indexOfRowId(3) >= 0);
}

void tst_BrowseList::selectionOffThePageStaysWhenTheListTakesTheFocus()
{
    BrowseList *list = makeList(TableId::LOG_POKOJE, logColumns(), {BrowseOrder::byKey(LPO::KeyId)});
    QVERIFY(list);
    // A second focusable widget in the host, so the focus can leave the list and come back to it.
    auto *other = new QLineEdit(m_host.get());
    m_host->layout()->addWidget(other);
    other->show();
    // The window must be active before focus changes between its widgets take effect.
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    const int page = list->model()->pageSize();
    addLogs(*m_ctx, 1, 4 * page);
    list->fill();
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(list->currentRowId(), 2);
    // Scrolled away: the selected row is off the page.
    list->scrollRows(2 * page);
    QCOMPARE(list->model()->indexOfRowId(2), -1);

    QSignalSpy changed(list, &BrowseList::currentChanged);
    // Each way the view can get the focus back must leave the current row where it was and emit no
    // currentChanged, even though that row is off the page.
    for (Qt::FocusReason reason : {Qt::TabFocusReason, Qt::ActiveWindowFocusReason, Qt::OtherFocusReason}) {
        other->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), other);
        list->view()->setFocus(reason);
        QCOMPARE(QApplication::focusWidget(), list->view());
        QCOMPARE(list->currentRowId(), 2);
    }
    QCOMPARE(changed.count(), 0);
    QVERIFY(list->view()->selectionModel()->selectedRows().isEmpty());
    // The keys still move the selection from where it is.
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(list->currentRowId(), 3);
}

void tst_BrowseList::pageChangesLeaveTheSelectionAlone()
{
    // A taller host so the page is large enough that shrinking it to 120 px surely drops rows.
    BrowseList *list = makeList(TableId::LOG_POKOJE, logColumns(), {BrowseOrder::byKey(LPO::KeyId)}, 400);
    QVERIFY(list);
    const int page = list->model()->pageSize();
    addLogs(*m_ctx, 1, 3 * page);
    list->fill();
    QTest::keyClick(list->view(), Qt::Key_End);
    const qint64 last = list->currentRowId();
    // End puts the last row on the page's last line, the line that leaves the page first when the
    // list shrinks.
    QCOMPARE(list->model()->indexOfRowId(last), page - 1);
    // The list shrinks and grows under the selection: rows leave and join the page, and only
    // the list moves its selection.
    QSignalSpy changed(list, &BrowseList::currentChanged);
    m_host->resize(m_host->width(), 120);
    // Resizes reach the list through events, so the page size is waited for rather than read at
    // once.
    QTRY_VERIFY(list->model()->pageSize() < page);
    QCOMPARE(list->currentRowId(), last);
    m_host->resize(m_host->width(), 400);
    QTRY_COMPARE(list->model()->pageSize(), page);
    QCOMPARE(list->currentRowId(), last);
    // The page is scrolled back a whole page and read again; the current row stays, and no step in
    // this test emitted currentChanged.
    list->scrollRows(-page);
    list->refill();
    QCOMPARE(list->currentRowId(), last);
    QCOMPARE(changed.count(), 0);
}

void tst_BrowseList::disabledListIgnoresClicksAndKeys()
{
    BrowseList *list = makeList(TableId::LOG_POKOJE, logColumns(), {BrowseOrder::byKey(LPO::KeyId)});
    QVERIFY(list);
    addLogs(*m_ctx, 1, 10);
    list->fill();
    QCOMPARE(list->currentRowId(), 1);
    int changes = 0;
    // Only the change action is set and it counts its calls, so a double-click reaching the list
    // would show up as a change.
    list->setActions({.insert = {}, .change = [&] { ++changes; }, .remove = {}, .view = {}, .print = {}});
    // As while its window runs a form.
    m_host->setEnabled(false);
    // A click that would select row id 4, a double-click that would call change on row 5 and a
    // right click that would open the menu on row 6.
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, rowCentre(*list, 3));
    QTest::mouseDClick(list->view()->viewport(), Qt::LeftButton, {}, rowCentre(*list, 4));
    QTest::mouseClick(list->view()->viewport(), Qt::RightButton, {}, rowCentre(*list, 5));
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(list->currentRowId(), 1);
    QCOMPARE(changes, 0);
    QVERIFY(!list->popupMenu() || !list->popupMenu()->isVisible());
    m_host->setEnabled(true);
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, rowCentre(*list, 3));
    // Once enabled, the same click on view row 3 selects id 4, the page starting at 1.
    QCOMPARE(list->currentRowId(), 4);
}

void tst_BrowseList::rowsFillTheListInTheFontItWasGiven()
{
    // As the people windows do: the list is made, then given a font of its own.
    m_host = std::make_unique<QWidget>();
    auto *list = new BrowseList(*m_ctx, TableId::LOG_POKOJE, m_host.get());
    // The font is set before the columns, orders and first fill, so the row height has to follow
    // the font the list was given.
    list->setFont(QFont(list->font().family(), 18));
    list->setColumns(logColumns());
    list->setOrders({BrowseOrder::byKey(LPO::KeyId)});
    auto *layout = new QVBoxLayout(m_host.get());
    layout->addWidget(list);
    m_host->resize(420, 500);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    addLogs(*m_ctx, 1, 100);
    list->fill();
    // Taller, then much taller, then shorter than the first height, so the page both grows and
    // shrinks from the same top row.
    for (const int height : {500, 800, 300}) {
        m_host->resize(420, height);
        // A resize of a shown window arrives through events, so its height is waited for.
        QTRY_COMPARE(m_host->height(), height);
        // Every slot of the list shows a row: the page holds as many rows as the view shows, and
        // the space under the last one is less than a row.
        const QTableView *view = list->view();
        const int rowHeight = view->rowHeight(0);
        // Every row has the header's default section height, and that height is at least the
        // font's line height.
        QCOMPARE(rowHeight, view->verticalHeader()->defaultSectionSize());
        QVERIFY(rowHeight >= QFontMetrics(view->font()).height());
        const int rows = list->model()->rowCount();
        QCOMPARE(rows, list->model()->pageSize());
        // The page grown or shrunk under the first row still holds the rows from it, in order.
        for (int i = 0; i < rows; ++i)
            QCOMPARE(list->model()->rowAt(i).integer(LPO::ID), i + 1);
        // Space between the bottom of the last row and the bottom of the viewport; with a 470 px
        // viewport and 30 px rows, 15 rows end at 450 and leave 20 px, less than one row.
        const int below = view->viewport()->height() - (view->rowViewportPosition(rows - 1) + rowHeight);
        QVERIFY2(below >= 0 && below < rowHeight, qPrintable(QStringLiteral("%1 px under the last row").arg(below)));
    }
}

void tst_BrowseList::scrollBarPlacesListByKeyValue()
{
    BrowseList *list = makeList(TableId::LOG_POKOJE, logColumns(), {BrowseOrder::byKey(LPO::KeyId)});
    QVERIFY(list);
    // Disabled before any row exists; after the thousand rows and the fill it is enabled and sits
    // at its minimum.
    QVERIFY(!list->scrollBar()->isEnabled());  // an empty list has nothing to scroll
    addLogs(*m_ctx, 1, 1000);
    list->fill();
    QScrollBar *bar = list->scrollBar();
    QVERIFY(bar->isEnabled());
    QCOMPARE(bar->value(), bar->minimum());

    // Dragging the thumb to the middle places the list at the middle value of the key.
    bar->setSliderDown(true);
    // The slider is held down while it moves, as a drag does, and released at the middle position.
    bar->setSliderPosition((bar->minimum() + bar->maximum()) / 2);
    bar->setSliderDown(false);
    const qint64 top = shown(*list, LPO::ID).first();
    // The thumb maps key values, not row counts, onto the bar, so the middle of 1 to 1000 puts
    // about 500 at the top; a few rows either way are allowed.
    QVERIFY2(top >= 495 && top <= 505, qPrintable(QString::number(top)));
    QCOMPARE(list->currentRowId(), 1);  // the selection stays where it was

    QTest::keyClick(list->view(), Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(list->view(), Qt::Key_Home);
    QCOMPARE(bar->value(), bar->minimum());
    // The bar's own action to its maximum shows the last page, ending at 1000.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(shown(*list, LPO::ID).last(), 1000);

    // Within the page the thumb follows the top row's value.
    list->selectRowId(250);
    // The thumb follows the top row's key value linearly over 1 to 1000; with a bar from 0 to 1000
    // and a page starting at 500 that is about 499.5, and two steps either way are allowed for
    // rounding.
    const double expected = double(shown(*list, LPO::ID).first() - 1) / 999.0 * (bar->maximum() - bar->minimum());
    QVERIFY(qAbs(bar->value() - expected) <= 2);
}

void tst_BrowseList::textScaleFollowsKeyOrder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("ordered");  // texts in the order of their key
    // In Czech order Č follows C, Ch follows H and Ř, Š and Ž follow R, S and Z, so a byte order
    // would put several of these names elsewhere.
    QTest::newRow("Czech") << int(KeyScale::Kind::CzechText)
                           << QStringList{QStringLiteral("Adam"),    QStringLiteral("Cibulka"), QStringLiteral("Čech"),
                                          QStringLiteral("Dvořák"),  QStringLiteral("Hora"),    QStringLiteral("Chalupa"),
                                          QStringLiteral("Ivan"),    QStringLiteral("Novák"),   QStringLiteral("Říha"),
                                          QStringLiteral("Šimek"),   QStringLiteral("Zeman"),   QStringLiteral("Žák")};
    // Letters are compared without case, so ab12 comes between 0A11 and AC00 and b001 before B100.
    QTest::newRow("without case") << int(KeyScale::Kind::PlainText)
                                  << QStringList{QStringLiteral("0A11"), QStringLiteral("ab12"), QStringLiteral("AC00"),
                                                 QStringLiteral("b001"), QStringLiteral("B100"), QStringLiteral("c9"),
                                                 QStringLiteral("ZZ")};
}

void tst_BrowseList::textScaleFollowsKeyOrder()
{
    QFETCH(int, kind);
    QFETCH(QStringList, ordered);
    // A scale spanning the first and last texts of the row; both ends must map to exactly 0 and 1.
    const KeyScale scale(KeyScale::Kind(kind), ordered.first(), ordered.last());
    QVERIFY(scale.isValid());
    QCOMPARE(scale.fraction(ordered.first()), 0.0);
    QCOMPARE(scale.fraction(ordered.last()), 1.0);
    for (int i = 1; i < ordered.size(); ++i)
        QVERIFY2(scale.fraction(ordered[i - 1]) <= scale.fraction(ordered[i]), qPrintable(ordered[i]));
    // The text at a fraction lies in the key's order where the fraction says.
    auto compare = [&](const QString &a, const QString &b) {
        return kind == int(KeyScale::Kind::CzechText) ? CzechCollation::compare(a, b)
                                                      : a.compare(b, Qt::CaseInsensitive);
    };
    QString previous = scale.valueAt(0).toString();
    // Twenty-one points from 0 to 1; each text returned must not sort before the one at the point
    // below it.
    for (int step = 1; step <= 20; ++step) {
        const QString at = scale.valueAt(step / 20.0).toString();
        QVERIFY2(compare(previous, at) <= 0, qPrintable(previous + QLatin1String(" > ") + at));
        previous = at;
    }
    // The midpoint text must lie between the two ends of the scale.
    QVERIFY(compare(scale.valueAt(0.5).toString(), ordered.first()) >= 0);
    QVERIFY(compare(scale.valueAt(0.5).toString(), ordered.last()) <= 0);
}

void tst_BrowseList::optKeyLeavesBlankRowsOut()
{
    const qint64 a = addCard(*m_ctx, QStringLiteral("X1"));
    // A card with an empty RFID code, which the RFID order leaves out and the primary order keeps.
    const qint64 blank = addCard(*m_ctx, QString());
    const qint64 b = addCard(*m_ctx, QStringLiteral("A1"));
    std::vector<BrowseColumn> columns{BrowseColumn::ofField(CAR::KOD_RFID, QStringLiteral("Kod RFID"), 60,
                                                            Qt::AlignLeft, Qt::AlignLeft, QStringLiteral("s16"))};
    BrowseList *list =
        makeList(TableId::CARDS, columns, {BrowseOrder::byKey(CAR::KeyRFID), BrowseOrder::byKey(CAR::Primary)});
    QVERIFY(list);
    // In RFID order only A1 and X1 are listed; the blank card is not a row of this order.
    QCOMPARE(shown(*list, CAR::ID), (QList<qint64>{b, a}));
    list->setOrder(1);
    list->goFirst();
    QCOMPARE(shown(*list, CAR::ID), (QList<qint64>{a, blank, b}));
    // Back in the optional order, the blank card cannot stay selected: the nearest row is.
    QVERIFY(list->selectRowId(blank));
    list->setOrder(0);
    QVERIFY(list->currentRowId() == a || list->currentRowId() == b);
    // The blank card cannot be selected in RFID order at all.
    QVERIFY(!list->selectRowId(blank));
}

void tst_BrowseList::rangeAndFilterNarrowTheRows()
{
    // 200 rows of three holders; only every 50th row of holder 2 passes the filter, so the
    // filtered reads must go on past many refused rows.
    {
        Bulk bulk(*m_ctx, TableId::LOG_POKOJE);
        for (qint64 id = 1; id <= 200; ++id)
            addLog(*m_ctx, id, id % 3, 1000 - id, id % 50 == 2 ? 1 : 0);
    }
    BrowseOrder byHolder = BrowseOrder::byKey(LPO::KeyDrzitel);
    // The holder order lists only rows whose holder is 2: ids 2, 5, ..., 200, with 2 first and 200
    // last.
    byHolder.rangeValues = {2};
    BrowseOrder byId = BrowseOrder::byKey(LPO::KeyId);
    // The id order lists only ids of 190 and more, the 11 rows 190 to 200.
    byId.range = {{LPO::ID, Condition::Ge, 190}};
    BrowseList *list = makeList(TableId::LOG_POKOJE, logColumns(), {byHolder, byId});
    QVERIFY(list);
    const QList<qint64> holders = shown(*list, LPO::DRZITEL);
    QVERIFY(!holders.isEmpty());
    QVERIFY(std::all_of(holders.begin(), holders.end(), [](qint64 h) { return h == 2; }));
    QCOMPARE(shown(*list, LPO::ID).first(), 2);
    QTest::keyClick(list->view(), Qt::Key_End);
    QCOMPARE(shown(*list, LPO::ID).last(), 200);

    // The filter of order 0 lets through only rows with DATA 1, and of those only 2 and 152 have
    // holder 2.
    list->setOrderFilter(0, [](const Record &r) { return r.integer(LPO::DATA) == 1; });
    list->fill();
    QCOMPARE(shown(*list, LPO::ID), (QList<qint64>{2, 152}));  // 2, 52, 102, 152: holder 2 is id % 3
    QTest::keyClick(list->view(), Qt::Key_End);
    QCOMPARE(list->currentRowId(), 152);

    // Another holder: the range changes and the list is read again.
    list->setRange(0, {1});
    list->fill();
    QCOMPARE(shown(*list, LPO::ID), (QList<qint64>{52}));

    list->setOrder(1);
    list->goFirst();
    // The id order's range of 190 to 200, cut to what fits on a page.
    QCOMPARE(shown(*list, LPO::ID), range(190, 200).mid(0, list->model()->pageSize()));

    // A filter of the whole list comes on top of the order's.
    list->setFilter([](const Record &r) { return r.integer(LPO::ID) % 2 == 0; });
    list->fill();
    QCOMPARE(shown(*list, LPO::ID), (QList<qint64>{190, 192, 194, 196, 198, 200}).mid(0, list->model()->pageSize()));

    // forEachRecord walks the whole order, with or without the filters.
    int all = 0, passing = 0;
    // Each callback returns true; without the filters the walk sees all 11 rows of the range, with
    // them the 6 even ones.
    QVERIFY(list->forEachRecord([&](const Record &) { return ++all, true; }, false));
    QVERIFY(list->forEachRecord([&](const Record &) { return ++passing, true; }, true));
    QCOMPARE(all, 11);
    QCOMPARE(passing, 6);
}

void tst_BrowseList::stepLocatorInCzechOrder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // A name starting with Č is after every name starting with C, so typing č finds Čech, not
    // Cibulka.
    QTest::newRow("č after Cibulka") << QStringLiteral("č") << QStringLiteral("Čech");
    QTest::newRow("capital Č") << QStringLiteral("Č") << QStringLiteral("Čech");
    QTest::newRow("c") << QStringLiteral("c") << QStringLiteral("Cibulka");
    // No name in the table starts with B, so the first name after where B would be is selected.
    QTest::newRow("b: nothing, the next") << QStringLiteral("b") << QStringLiteral("Cibulka");
    QTest::newRow("h before ch") << QStringLiteral("h") << QStringLiteral("Hora");
    QTest::newRow("i after ch") << QStringLiteral("i") << QStringLiteral("Ivan");
    // Typed á is located as a, so the name found is adam, written in lower case.
    QTest::newRow("á is a") << QStringLiteral("á") << QStringLiteral("adam");
    QTest::newRow("r: ř after r") << QStringLiteral("r") << QStringLiteral("Říha");
    QTest::newRow("s") << QStringLiteral("s") << QStringLiteral("Šimek");
    QTest::newRow("ž") << QStringLiteral("ž") << QStringLiteral("Žák");
    // No name starts with Y, so ý lands on the first name after it.
    QTest::newRow("ý is y") << QStringLiteral("ý") << QStringLiteral("Zeman");
    // Digits sort before letters, so the first name of the order is found.
    QTest::newRow("digit before letters") << QStringLiteral("7") << QStringLiteral("adam");
}

void tst_BrowseList::stepLocatorInCzechOrder()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    // Beneš is in the list but is never added to the table, which leaves the B letter without a
    // name.
    const QStringList names{QStringLiteral("Zeman"),   QStringLiteral("Cibulka"), QStringLiteral("Čech"),
                            QStringLiteral("Žák"),     QStringLiteral("Chalupa"), QStringLiteral("Hora"),
                            QStringLiteral("Dvořák"),  QStringLiteral("adam"),    QStringLiteral("Ivan"),
                            QStringLiteral("Říha"),    QStringLiteral("Šimek"),   QStringLiteral("Černý"),
                            QStringLiteral("Novák"),   QStringLiteral("Kovář"),   QStringLiteral("Malá"),
                            QStringLiteral("Pokorný"), QStringLiteral("Beneš")};
    {
        Bulk bulk(*m_ctx, TableId::ADR_DAT);
        qint64 kod = 0;
        for (const QString &n : names)
            if (n != QStringLiteral("Beneš"))
                addPerson(*m_ctx, ++kod, n);
    }
    std::vector<BrowseColumn> columns{BrowseColumn::ofField(ADR::NAZEV, QStringLiteral("Nazev"), 120, Qt::AlignLeft,
                                                            Qt::AlignLeft, QStringLiteral("s52"))};
    // A short host so that the page holds fewer rows than the table and the locator has to move
    // the page.
    BrowseList *list = makeList(TableId::ADR_DAT, columns, {BrowseOrder::byKey(ADR::KeyNazev)}, 130);
    QVERIFY(list);
    QVERIFY2(list->model()->pageSize() < int(names.size()) - 1, "the locator has to move the page");
    // From the end, so that the row found is off the page for most rows of the table.
    QTest::keyClick(list->view(), Qt::Key_End);
    typeText(list->view(), typed);
    // The locator selects the first row at or after the typed text and brings it onto the page.
    QCOMPARE(list->currentRecord().text(ADR::NAZEV), expected);
    QVERIFY(list->model()->indexOfRowId(list->currentRowId()) >= 0);

    // The same as the first name in Czech order that is at or after what was typed.
    QStringList sorted = names;
    sorted.removeAll(QStringLiteral("Beneš"));
    // The names sorted in Czech order; the expected row is the first of them at or after the typed
    // text, and the last name when every name comes before it.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return CzechCollation::compare(a, b) < 0; });
    const auto it = std::find_if(sorted.begin(), sorted.end(),
                                 [&](const QString &n) { return CzechCollation::atOrAfter(n, typed); });
    QCOMPARE(it == sorted.end() ? sorted.last() : *it, expected);
}

void tst_BrowseList::stepLocatorWithoutCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // Typed b finds b001, the first code at or after b, and B finds the same row, case being
    // ignored.
    QTest::newRow("b") << QStringLiteral("b") << QStringLiteral("b001");
    QTest::newRow("B") << QStringLiteral("B") << QStringLiteral("b001");
    QTest::newRow("a") << QStringLiteral("a") << QStringLiteral("ab12");
    QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("0A11");
    // Nothing is at or after z, so the last code, C9, is selected.
    QTest::newRow("after every code") << QStringLiteral("z") << QStringLiteral("C9");
}

void tst_BrowseList::stepLocatorWithoutCase()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    // Added out of order and in mixed case; the list's check below shows the key's
    // case-insensitive order.
    for (const char *code : {"B100", "AC00", "C9", "0A11", "b001", "ab12"})
        addCard(*m_ctx, QString::fromLatin1(code));
    std::vector<BrowseColumn> columns{BrowseColumn::ofField(CAR::KOD_RFID, QStringLiteral("Kod RFID"), 60,
                                                            Qt::AlignLeft, Qt::AlignLeft, QStringLiteral("s16"))};
    BrowseList *list = makeList(TableId::CARDS, columns, {BrowseOrder::byKey(CAR::KeyRFID)});
    QVERIFY(list);
    QCOMPARE(shownTexts(*list, CAR::KOD_RFID),
             (QStringList{QStringLiteral("0A11"), QStringLiteral("ab12"), QStringLiteral("AC00"),
                          QStringLiteral("b001"), QStringLiteral("B100"), QStringLiteral("C9")}));
    typeText(list->view(), typed);
    QCOMPARE(list->currentRecord().text(CAR::KOD_RFID), expected);
}

void tst_BrowseList::stepLocatorTakesDigitsAsNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pause");  // a pause after each key starts a new number
    QTest::addColumn<qint64>("expected");
    // The keys 4 and 2 inside the input interval form 42, and the first id at or after 42 among 5,
    // 10, ..., 500 is 45.
    QTest::newRow("42") << QStringLiteral("42") << false << qint64(45);
    QTest::newRow("7") << QStringLiteral("7") << false << qint64(10);
    // With a pause after each key, 4 finds 5, then a new number 2 finds 5 again.
    QTest::newRow("4, pause, 2") << QStringLiteral("42") << true << qint64(5);
    // 999 is past every id, so the last row, 500, is selected.
    QTest::newRow("beyond the last") << QStringLiteral("999") << false << qint64(500);
    // A letter on a numeric key finds the first row, 5.
    QTest::newRow("letter on a number") << QStringLiteral("x") << false << qint64(5);
}

void tst_BrowseList::stepLocatorTakesDigitsAsNumber()
{
    QFETCH(QString, typed);
    QFETCH(bool, pause);
    QFETCH(qint64, expected);
    addLogs(*m_ctx, 5, 500, 5);
    BrowseList *list = makeList(TableId::LOG_POKOJE, logColumns(), {BrowseOrder::byKey(LPO::KeyId)});
    QVERIFY(list);
    const int interval = QApplication::keyboardInputInterval();
    // 150 ms between keys; the pause of 250 ms below is longer, so it starts a new number, and the
    // old interval is put back afterwards.
    QApplication::setKeyboardInputInterval(150);
    for (const QChar c : typed) {
        typeText(list->view(), QString(c));
        if (pause)
            QTest::qWait(250);
    }
    QApplication::setKeyboardInputInterval(interval);
    QCOMPARE(list->currentRowId(), expected);
}

void tst_BrowseList::sortHeaderOrdersByColumnAndBack()
{
    // Holder 2 has rows 2, 5, 8, ... with times falling as the number grows.
    {
        Bulk bulk(*m_ctx, TableId::LOG_POKOJE);
        // Holder id % 3, time 1000 - id and a card text K0 to K6 from id % 7.
        for (qint64 id = 1; id <= 30; ++id)
            addLog(*m_ctx, id, id % 3, 1000 - id, 0, QStringLiteral("K%1").arg(id % 7));
    }
    BrowseOrder byHolder = BrowseOrder::byKey(LPO::KeyDrzitel);
    byHolder.rangeValues = {2};
    // Range on holder 2 and a taller host, so the ten rows 2 to 29 fit on one page.
    BrowseList *list = makeList(TableId::LOG_POKOJE, logColumns(), {byHolder}, 400);
    QVERIFY(list);
    list->setSortHeaders(true);
    QVERIFY(list->model()->pageSize() >= 10);
    QCOMPARE(shown(*list, LPO::ID), (QList<qint64>{2, 5, 8, 11, 14, 17, 20, 23, 26, 29}));

    QHeaderView *header = list->view()->horizontalHeader();
    // Clicks the middle of a header section, computed in the header viewport's coordinates.
    auto clickHeader = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    clickHeader(3);  // "Cas"
    QCOMPARE(list->sortColumn(), 3);
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 3);
    // Ordered by time, within the tab's range.
    QCOMPARE(shown(*list, LPO::ID), (QList<qint64>{29, 26, 23, 20, 17, 14, 11, 8, 5, 2}));

    // A text column; the locator now works on it.
    clickHeader(1);
    QCOMPARE(list->sortColumn(), 1);
    list->goFirst();
    QStringList cards = shownTexts(*list, LPO::KARTA);
    // Ordered by the card text; all ten texts start with K, so typing k selects the first row of
    // the page.
    QVERIFY(std::is_sorted(cards.begin(), cards.end()));
    QCOMPARE(cards.size(), 10);
    typeText(list->view(), QStringLiteral("k"));
    QCOMPARE(list->currentRecord().text(LPO::KARTA), cards.first());

    // The same header again: back to the tab's order.
    clickHeader(1);
    QCOMPARE(list->sortColumn(), -1);
    QVERIFY(!header->isSortIndicatorShown());
    list->goFirst();
    QCOMPARE(shown(*list, LPO::ID), (QList<qint64>{2, 5, 8, 11, 14, 17, 20, 23, 26, 29}));

    // Without sort headers a click orders nothing.
    list->setSortHeaders(false);
    clickHeader(3);
    QCOMPARE(list->sortColumn(), -1);
}

// A column narrower than its header text must widen while it is sorted, so the text and the sort
// mark both show, and go back to its width afterwards.
void tst_BrowseList::sortedNarrowColumnShowsItsHeaderWhole()
{
    std::vector<BrowseColumn> columns = logColumns();
    // widthDu sets the column's width; 8 is narrower than the header text Drzitel, as the check
    // below confirms.
    columns[2].widthDu = 8;  // "Drzitel", narrower than its header
    BrowseList *list = makeList(TableId::LOG_POKOJE, columns, {BrowseOrder::byKey(LPO::KeyId)});
    QVERIFY(list);
    list->setSortHeaders(true);
    addLogs(*m_ctx, 1, 5);
    list->fill();
    QHeaderView *header = list->view()->horizontalHeader();
    const int designed = header->sectionSize(2);
    QVERIFY(designed < header->fontMetrics().horizontalAdvance(QStringLiteral("Drzitel")));

    // Ordered by the column: the header holds its text and the order's mark.
    list->sortByColumn(2);
    QVERIFY(header->isSortIndicatorShown());
    QVERIFY(header->sectionSize(2) >= header->sectionSizeHint(2));
    QVERIFY(header->sectionSize(2) > header->fontMetrics().horizontalAdvance(QStringLiteral("Drzitel")));
    // Another column: the first goes back to its width.
    list->sortByColumn(3);
    QCOMPARE(header->sectionSize(2), designed);
    QVERIFY(header->sectionSize(3) >= header->sectionSizeHint(3));
    list->clearSort();
    QVERIFY(!header->isSortIndicatorShown());
    QCOMPARE(header->sectionSize(2), designed);
}

void tst_BrowseList::refillKeepsRowWhenRowsAddedBefore()
{
    addLogs(*m_ctx, 100, 160);
    BrowseList *list = makeList(TableId::LOG_POKOJE, logColumns(), {BrowseOrder::byKey(LPO::KeyId)});
    QVERIFY(list);
    QTest::keyClick(list->view(), Qt::Key_PageDown);
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Down);
    const qint64 selected = list->currentRowId();
    const int line = list->model()->indexOfRowId(selected);
    QCOMPARE(line, 2);

    // Another window (another context) adds rows before the selected one.
    {
        // Another context on the same directory, as another window would have; its Bulk commits
        // the forty rows when the block closes, before the list reads again.
        DataContext other(m_dir->path());
        Bulk bulk(other, TableId::LOG_POKOJE);
        for (qint64 id = 1; id <= 40; ++id)
            addLog(other, id);
    }
    list->refill();
    QCOMPARE(list->currentRowId(), selected);
    QCOMPARE(list->model()->indexOfRowId(selected), line);
    QCOMPARE(shown(*list, LPO::ID).first(), selected - 2);
    QTest::keyClick(list->view(), Qt::Key_Home);
    QCOMPARE(list->currentRowId(), 1);
}

void tst_BrowseList::deletedCurrentRowSelectsNearest_data()
{
    QTest::addColumn<qint64>("selected");
    QTest::addColumn<qint64>("nearest");
    // A row in the middle is replaced by the next row once it is deleted.
    QTest::newRow("in the middle: the next") << qint64(10) << qint64(11);
    // The last row has no next one, so the row before it is selected.
    QTest::newRow("the last: the one before") << qint64(30) << qint64(29);
}

void tst_BrowseList::deletedCurrentRowSelectsNearest()
{
    QFETCH(qint64, selected);
    QFETCH(qint64, nearest);
    addLogs(*m_ctx, 1, 30);
    BrowseList *list = makeList(TableId::LOG_POKOJE, logColumns(), {BrowseOrder::byKey(LPO::KeyId)});
    QVERIFY(list);
    QVERIFY(list->selectRowId(selected));
    {
        DataContext other(m_dir->path());
        FileManager &f = other.file(TableId::LOG_POKOJE);
        // The row is read into the other context's buffer and removed from there, out of the
        // list's sight.
        QVERIFY(f.fetchRow(selected));
        QVERIFY(f.remove().ok());
    }
    QSignalSpy changed(list, &BrowseList::currentChanged);
    list->refill();
    QCOMPARE(list->currentRowId(), nearest);
    // The refill moves the selection once and says so once.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list->model()->indexOfRowId(selected), -1);
}

void tst_BrowseList::keysCallActionsOnlyWhenSet_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("action");  // the action the key calls
    QTest::newRow("Insert") << int(Qt::Key_Insert) << int(Qt::NoModifier) << QStringLiteral("insert");
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << QStringLiteral("change");
    QTest::newRow("Ctrl+Enter keypad") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier)
                                       << QStringLiteral("change");
    QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << QStringLiteral("remove");
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << QStringLiteral("view");
    // Key -1 stands for a double-click on view row 1, which is id 2.
    QTest::newRow("double-click") << -1 << 0 << QStringLiteral("change");
    // Return without a modifier calls no action.
    QTest::newRow("plain Enter: none") << int(Qt::Key_Return) << int(Qt::NoModifier) << QString();
}

void tst_BrowseList::keysCallActionsOnlyWhenSet()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, action);
    addLogs(*m_ctx, 1, 3);
    BrowseList *list = makeList(TableId::LOG_POKOJE, logColumns(), {BrowseOrder::byKey(LPO::KeyId)});
    QVERIFY(list);
    QMap<QString, int> calls;
    // Each closure counts under its own name, copied into it; the map is shared by reference.
    auto counter = [&](const QString &name) { return [&calls, name] { ++calls[name]; }; };
    auto press = [&] {
        if (key < 0)
            QTest::mouseDClick(list->view()->viewport(), Qt::LeftButton, {}, rowCentre(*list, 1));
        else
            QTest::keyClick(list->view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    };

    // No action set: the key does nothing.
    press();
    QVERIFY(calls.isEmpty());

    // Every action but the one of the key: still nothing.
    BrowseList::Actions others;
    const QStringList names{QStringLiteral("insert"), QStringLiteral("change"), QStringLiteral("remove"),
                            QStringLiteral("view"), QStringLiteral("print")};
    // Pointers to the five action members in the same order as the names, so one loop can set any
    // subset of them.
    std::function<void()> BrowseList::Actions::*members[] = {&BrowseList::Actions::insert, &BrowseList::Actions::change,
                                                              &BrowseList::Actions::remove, &BrowseList::Actions::view,
                                                              &BrowseList::Actions::print};
    // All actions but the one the key calls are set, so a key that reached the wrong action would
    // show up in calls.
    for (int i = 0; i < names.size(); ++i)
        if (names[i] != action)
            others.*members[i] = counter(names[i]);
    list->setActions(others);
    press();
    QVERIFY2(calls.isEmpty(), qPrintable(calls.keys().join(QLatin1Char(','))));

    // Every action: exactly the key's one, once.
    BrowseList::Actions all;
    for (int i = 0; i < names.size(); ++i)
        all.*members[i] = counter(names[i]);
    list->setActions(all);
    press();
    if (action.isEmpty()) {
        QVERIFY(calls.isEmpty());
    } else {
        // Exactly one action called, once: the one listed for this key.
        QCOMPARE(calls.keys(), QStringList{action});
        QCOMPARE(calls.value(action), 1);
    }
    if (key < 0)
        QCOMPARE(list->currentRowId(), 2);  // the double-clicked row is the one changed
}

void tst_BrowseList::popupMenuOffersTheSetActions()
{
    addLogs(*m_ctx, 1, 3);
    BrowseList *list = makeList(TableId::LOG_POKOJE, logColumns(), {BrowseOrder::byKey(LPO::KeyId)});
    QVERIFY(list);
    QStringList calls;
    BrowseList::Actions actions;
    actions.insert = [&] { calls << QStringLiteral("insert"); };
    actions.change = [&] { calls << QStringLiteral("change"); };
    actions.remove = [&] { calls << QStringLiteral("remove"); };
    list->setActions(actions);
    // Extra items go after a separator; the item returned stays the window's to enable or disable.
    list->addMenuSeparator();
    QAction *tag = list->addMenuItem(QStringLiteral("Označ"), [&] { calls << QStringLiteral("tag"); });

    auto menuTexts = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    // The context-menu key opens the menu; it appears through the event loop, so its visibility is
    // waited for.
    QTest::keyClick(list->view(), Qt::Key_Menu);
    QMenu *menu = list->popupMenu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    // Only the set actions are offered, insert, change and remove in this order, then the
    // separator and the extra item.
    QCOMPARE(menuTexts(menu), (QStringList{QStringLiteral("&Vlož"), QStringLiteral("&Edituj"), QStringLiteral("&Smaž"),
                                           QStringLiteral("-"), QStringLiteral("Označ")}));
    // Triggering each item calls its action in menu order.
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            a->trigger();
    QCOMPARE(calls, (QStringList{QStringLiteral("insert"), QStringLiteral("change"), QStringLiteral("remove"),
                                 QStringLiteral("tag")}));
    menu->close();

    // With view and print as well, in their places; an extra item can be disabled by its window.
    actions.view = [&] { calls << QStringLiteral("view"); };
    actions.print = [&] { calls << QStringLiteral("print"); };
    list->setActions(actions);
    tag->setEnabled(false);
    // The menu is built again with view and print in their places, after remove and before the
    // separator, and the extra item keeps its disabled state.
    menu = list->showPopupMenu(list->mapToGlobal(QPoint(5, 5)));
    QCOMPARE(menuTexts(menu), (QStringList{QStringLiteral("&Vlož"), QStringLiteral("&Edituj"), QStringLiteral("&Smaž"),
                                           QStringLiteral("&Zobraz"), QStringLiteral("&Tisk"), QStringLiteral("-"),
                                           QStringLiteral("Označ")}));
    QVERIFY(!menu->actions().last()->isEnabled());
    menu->close();

    // Without a row the record items cannot act.
    {
        // Every row is deleted through another context, so the list is empty after it reads again.
        DataContext other(m_dir->path());
        for (qint64 id = 1; id <= 3; ++id) {
            QVERIFY(other.file(TableId::LOG_POKOJE).fetchRow(id));
            QVERIFY(other.file(TableId::LOG_POKOJE).remove().ok());
        }
    }
    list->refill();
    QVERIFY(list->isEmpty());
    calls.clear();
    menu = list->showPopupMenu(list->mapToGlobal(QPoint(5, 5)));
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            a->trigger();
    // With no row, insert and print are the only calls heard from the menu.
    QCOMPARE(calls, (QStringList{QStringLiteral("insert"), QStringLiteral("print")}));
    // The change and delete keys call nothing either while there is no row.
    QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(list->view(), Qt::Key_Delete);
    QCOMPARE(calls, (QStringList{QStringLiteral("insert"), QStringLiteral("print")}));
    menu->close();
}

void tst_BrowseList::rightButtonReleaseSelectsRow()
{
    addLogs(*m_ctx, 1, 5);
    BrowseList *list = makeList(TableId::LOG_POKOJE, logColumns(), {BrowseOrder::byKey(LPO::KeyId)});
    QVERIFY(list);
    BrowseList::Actions actions;
    qint64 changedRow = 0;
    actions.change = [&] { changedRow = list->currentRowId(); };
    list->setActions(actions);
    QWidget *vp = list->view()->viewport();
    // A right press on view row 1 alone selects nothing; the current row is still 1.
    QTest::mousePress(vp, Qt::RightButton, {}, rowCentre(*list, 1));
    QCOMPARE(list->currentRowId(), 1);  // not on the press
    QTest::mouseRelease(vp, Qt::RightButton, {}, rowCentre(*list, 3));
    // The release on view row 3 selects id 4 and opens the menu.
    QCOMPARE(list->currentRowId(), 4);
    QMenu *menu = list->popupMenu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    // Only change is set, so the menu's first item is the change item.
    menu->actions().first()->trigger();  // "&Edituj" acts on the row selected by the release
    QCOMPARE(changedRow, 4);
    menu->close();

    // A left click selects too, and tells which column was pressed.
    QSignalSpy pressed(list, &BrowseList::cellPressed);
    // View row 2 in column 1 is id 3, and cellPressed carries the column that was pressed.
    QTest::mouseClick(vp, Qt::LeftButton, {}, rowCentre(*list, 2, 1));
    QCOMPARE(list->currentRowId(), 3);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.first().at(0).toInt(), 1);
}

void tst_BrowseList::readFailureReportsAndClosesWindow()
{
    addLogs(*m_ctx, 1, 200);
    auto *window = new ListWindow(*m_ctx, TableId::LOG_POKOJE);
    QPointer<ListWindow> guard(window);
    window->list->setColumns(logColumns());
    window->list->setOrders({BrowseOrder::byKey(LPO::KeyId)});
    QSignalSpy finished(window, &ProcedureWindow::finished);
    QSignalSpy failed(window->list, &BrowseList::readFailed);
    // The window is opened and shown, so a close from the read failure can finish and delete it.
    window->openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->list->fill();
    QVERIFY(!window->list->isEmpty());
    QVERIFY(m_reporter->entries().isEmpty());

    // failPageReadAt set to the current count of page reads makes the next page read fail; End
    // needs a page that is not loaded.
    m_store->failPageReadAt = m_store->pageReads;  // the next page read fails
    QTest::keyClick(window->list->view(), Qt::Key_End);
    // The reporter made in init gets one ReadFailed message naming the table file and the store's
    // error text.
    QCOMPARE(m_reporter->ids(), QList<MessageId>{MessageId::ReadFailed});
    const ScriptedReporter::Entry &e = m_reporter->entries().first();
    QCOMPARE(e.title, QStringLiteral("Chyba při čtení databáze"));
    QCOMPARE(e.args.file, QStringLiteral("logy_pokoje"));
    QCOMPARE(e.args.errorText, QStringLiteral("disk I/O error (injected)"));
    QVERIFY(e.text.contains(QStringLiteral("Otevřené okno bude zavřeno.")));

    // The signal may already have come during the key click, so a timed-out wait is still accepted
    // when the count shows it.
    QVERIFY(failed.wait(2000) || failed.count() == 1);
    QCOMPARE(finished.count(), 1);
    // Closing on the read failure ends the window with Cancelled, and the QPointer then sees it
    // deleted.
    QCOMPARE(finished.first().at(0).toInt(), int(Response::Cancelled));
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(m_reporter->entries().size(), 1);  // reported once
}

void tst_BrowseList::formRunsInListContextAndReselects()
{
    {
        Bulk bulk(*m_ctx, TableId::LOG_POKOJE);
        for (qint64 id = 1; id <= 40; ++id)
            addLog(*m_ctx, id, id);
    }
    auto *owner = new ListWindow(*m_ctx, TableId::LOG_POKOJE);
    QPointer<ListWindow> ownerGuard(owner);
    BrowseList *list = owner->list;
    list->setColumns(logColumns());
    list->setOrders({BrowseOrder::byKey(LPO::KeyDrzitel)});
    owner->openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(owner));
    list->fill();
    QVERIFY(list->selectRowId(7));

    // A change: the form gets the request and the selected record in the table's buffer.
    QPointer<FakeForm> form;
    auto factory = [&](DataContext &c, Request r) {
        form = new FakeForm(c, r);
        return form.data();
    };
    QList<Response> responses;
    // The list runs the form in its own context, with the request and the selected row in the
    // table's buffer; the owner is disabled while the form runs.
    list->runForm(owner, Request::Change, factory, [&](Response r) { responses << r; });
    QVERIFY(form);
    QCOMPARE(&form->context(), m_ctx.get());
    QCOMPARE(form->request(), Request::Change);
    QCOMPARE(form->bufferAtStart.integer(LPO::ID), 7);
    QVERIFY(!owner->isEnabled());
    QVERIFY(responses.isEmpty());
    // The form moves the record to the end of the order and completes.
    FileManager &f = m_ctx->file(TableId::LOG_POKOJE);
    // The buffer still holds row 7, so this update moves row 7 to holder 1000, the end of the
    // order.
    f.record().setInteger(LPO::DRZITEL, 1000);
    QVERIFY(f.update().ok());
    form->end(Response::Completed);
    QCOMPARE(responses, QList<Response>{Response::Completed});
    QVERIFY(owner->isEnabled());
    // On completion the list reads again and selects the changed row where the order now puts it,
    // on the last page.
    QCOMPARE(list->currentRowId(), 7);
    QCOMPARE(list->currentRecord().integer(LPO::DRZITEL), 1000);
    QVERIFY(list->model()->atEnd());

    // Cancelled: read again, the selection where it was.
    QVERIFY(list->selectRowId(20));
    list->runForm(owner, Request::Delete, factory, [&](Response r) { responses << r; });
    // The same factory makes a new form for each run; form now points to the one for the deletion
    // of row 20.
    QCOMPARE(form->request(), Request::Delete);
    form->end(Response::Cancelled);
    QCOMPARE(responses.last(), Response::Cancelled);
    QCOMPARE(list->currentRowId(), 20);

    // A completed deletion: the nearest row.
    list->runForm(owner, Request::Delete, factory, [&](Response r) { responses << r; });
    // Removes the record the list put in the buffer for this deletion, row 20; the list then
    // selects the next row, 21.
    QVERIFY(f.remove().ok());
    form->end(Response::Completed);
    QCOMPARE(list->currentRowId(), 21);
    owner->close();
    QTRY_VERIFY(ownerGuard.isNull());
}

void tst_BrowseList::recordFormInsertIsSelected()
{
    addLogs(*m_ctx, 1, 60);
    auto *owner = new ListWindow(*m_ctx, TableId::LOG_POKOJE);
    QPointer<ListWindow> ownerGuard(owner);
    BrowseList *list = owner->list;
    list->setColumns(logColumns());
    list->setOrders({BrowseOrder::byKey(LPO::KeyId)});
    owner->openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(owner));
    list->fill();
    QPointer<EmptyLogForm> form;
    Response response = Response::None;
    list->runForm(
        owner, Request::Insert,
        [&](DataContext &c, Request r) {
            form = new EmptyLogForm(c, r);
            return form.data();
        },
        [&](Response r) { response = r; });
    QVERIFY(form);
    QCOMPARE(form->request(), Request::Insert);
    // Accepting saves the reserved record; the callback hears Completed.
    form->accept();
    QCOMPARE(response, Response::Completed);
    // The new entry got the next number and the list shows and selects it.
    QCOMPARE(list->currentRowId(), 61);
    QVERIFY(list->model()->indexOfRowId(61) >= 0);
    owner->close();
    QTRY_VERIFY(ownerGuard.isNull());
}

void tst_BrowseList::viewingListStartsNoForm()
{
    addLogs(*m_ctx, 1, 3);
    // A window that only views; it is never shown, and it is deleted directly at the end.
    auto *owner = new ListWindow(*m_ctx, TableId::LOG_POKOJE, Request::View);
    QCOMPARE(owner->request(), Request::View);
    owner->list->setColumns(logColumns());
    owner->list->setOrders({BrowseOrder::byKey(LPO::KeyId)});
    owner->list->fill();
    bool made = false;
    QList<Response> responses;
    // Insert, change and delete are each refused by a viewing list: no form is made and each
    // callback hears Cancelled.
    for (Request request : {Request::Insert, Request::Change, Request::Delete})
        owner->list->runForm(
            owner, request,
            [&](DataContext &c, Request r) {
                made = true;
                return new FakeForm(c, r);
            },
            [&](Response r) { responses << r; });
    QVERIFY(!made);
    QCOMPARE(responses, (QList<Response>{Response::Cancelled, Response::Cancelled, Response::Cancelled}));
    delete owner;
}

QTEST_MAIN(tst_BrowseList)
#include "tst_browselist.moc"
