/*
 * Shows a table one page at a time. BrowseModel reads only the rows that fit the view around a
 * position in the current order, and the list moves that page by reading again rather than by
 * scrolling the view. The selection is kept as a record (m_current) and the line it sits on
 * (m_currentLine). syncView copies that choice into the view after every move, while m_syncing
 * keeps the view's own selection changes from coming back. Keys, clicks, the wheel and the right
 * button reach the list through its event filter, and runForm opens a form on the selected row and
 * reselects the saved row when the form closes.
 */
#include "browselist.h"

#include "browsedelegate.h"
#include "browsemodel.h"
#include "datacontext.h"
#include "errorreporter.h"
#include "filemanager.h"
#include "procedurewindow.h"
#include "recordform.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Positions of the scroll bar: the thumb stands at the top row's share of the order.
constexpr int ScrollRange = 1000;
// Rows one notch of the wheel scrolls.
constexpr int WheelRows = 3;
// The most digits a numeric step locator collects (a LONG has ten).
constexpr int MostLocatorDigits = 18;

// The view of a list. Qt makes the first row of a view current when the view takes the focus
// without a current row, but the list's selected row may lie off the page it shows (scrolled
// away) and only the list moves it: while the view takes the focus, the list ignores the
// view's choice and then shows its own selection again.
class BrowseView : public QTableView
{
public:
    using QTableView::QTableView;

    // True only while QTableView's own focus handling runs, which is when the view may pick its
    // first row by itself.
    bool isTakingFocus() const { return m_takingFocus; }
    // Runs once the focus has come in. The list sets it to syncView, so the list's selection
    // replaces the row the view chose.
    std::function<void()> afterFocusIn;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        m_takingFocus = true;
        QTableView::focusInEvent(event);
        m_takingFocus = false;
        if (afterFocusIn)
            afterFocusIn();
    }

private:
    bool m_takingFocus = false;
};

// Input that a list disabled while its form is open must not act on.
bool isUserInput(const QEvent *event)
{
    // Matches mouse, wheel, key and context-menu events only. Paints, resizes and focus changes
    // still pass, so a disabled list keeps drawing and keeps its page size.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

BrowseList::BrowseList(DataContext &context, TableId table, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_table(table)
    , m_model(new BrowseModel(context, table, this))
    , m_view(new BrowseView(this))
    , m_scroll(new QScrollBar(Qt::Vertical, this))
{
    m_view->setModel(m_model);
    m_view->setItemDelegate(new BrowseDelegate(m_view));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view shows exactly the page; the list scrolls by reading, never the view by itself.
    m_view->setAutoScroll(false);
    // Tab leaves the list instead of moving between cells.
    m_view->setTabKeyNavigation(false);
    // The view only ever holds one page, so its own vertical bar would show nothing; m_scroll
    // beside it stands for the whole table instead.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With the grid off, the delegate's right border is the only line between columns.
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->verticalHeader()->hide();
    // Every row has one height, taken from rowHeightPx, so the page size can be worked out from
    // the viewport's height.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *header = m_view->horizontalHeader();
    // Header clicks sort only after setSortHeaders(true).
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setMinimumSectionSize(2);
    // Every right-button event reaches the list: a release over a row selects it first.
    m_view->setContextMenuPolicy(Qt::PreventContextMenu);
    m_view->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    // Keys arrive at the view, while the mouse and the wheel arrive at its viewport, so both are
    // watched.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);

    // The bar stays empty and disabled until the first updateScrollBar after rows are read.
    m_scroll->setRange(0, 0);
    m_scroll->setSingleStep(1);
    m_scroll->setEnabled(false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_scroll);
    setFocusProxy(m_view);
    m_view->verticalHeader()->setDefaultSectionSize(rowHeightPx());

    connect(m_model, &BrowseModel::readFailed, this, &BrowseList::onReadFailed);
    auto *view = static_cast<BrowseView *>(m_view);
    view->afterFocusIn = [this] { syncView(); };
    // The user moved the view's current row (a drag, an assistive tool). The view's own moves,
    // when rows come and go under it or when it takes the focus, are not the user's.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, view](const QModelIndex &current) {
                // Also ignored when the view's row lies past the rows the model holds.
                if (m_syncing || view->isTakingFocus() || m_model->isChangingRows() || !current.isValid() ||
                    current.row() >= int(m_model->rows().size()))
                    return;
                setCurrent(m_model->rowAt(current.row()));
                // Keeps the line in step with the row the user chose, since later moves and
                // re-reads start from that line.
                m_currentLine = current.row();
            });
    connect(header, &QHeaderView::sectionClicked, this, &BrowseList::onSectionClicked);
    connect(m_scroll, &QScrollBar::actionTriggered, this, &BrowseList::onScrollAction);
    connect(m_scroll, &QScrollBar::sliderMoved, this, &BrowseList::onSliderMoved);
    // When a drag ends, the thumb goes back to the place of the rows the drag reached, as
    // updateScrollBar works it out.
    connect(m_scroll, &QScrollBar::sliderReleased, this, &BrowseList::updateScrollBar);
}

BrowseList::~BrowseList() = default;

FileManager &BrowseList::file() const
{
    return m_context.file(m_table);
}

// Uses the same rounding as the delegate's indent: 80 units at an average width of 6 give (480 +
// 2) / 4 = 120 pixels.
int BrowseList::duX(int du) const
{
    return (du * fontMetrics().averageCharWidth() + 2) / 4;
}

// A set height counts eighths of the font height, rounded, and is at least 4 pixels. For example,
// 10 units with a 13-pixel font give (130 + 4) / 8 = 16; with no height set, a row is the font
// height plus 4.
int BrowseList::rowHeightPx() const
{
    const QFontMetrics fm = m_view->fontMetrics();
    if (m_rowHeightDu > 0)
        return std::max(4, (m_rowHeightDu * fm.height() + 4) / 8);
    return fm.height() + 4;
}

void BrowseList::setColumns(std::vector<BrowseColumn> columns)
{
    // The model takes the columns first; then the header is sized from them and the view's
    // selection is set again.
    m_model->setColumns(std::move(columns));
    applyColumns();
    syncView();
}

void BrowseList::applyColumns()
{
    QHeaderView *header = m_view->horizontalHeader();
    const auto &columns = m_model->columns();
    for (int i = 0; i < int(columns.size()); ++i) {
        const BrowseColumn &c = columns[size_t(i)];
        header->setSectionResizeMode(i, c.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
        // This is the column's own width in dialog units. For an icon column, the width worked out
        // below wins when it is larger; it is measured on as many "M"s as the picture is wide, at
        // least one, so a picture 5 wide measures "MMMMM".
        int width = duX(c.widthDu);
        // A column with icons holds an icon and the widest value of its picture whole.
        if (c.icon)
            width = std::max(width, BrowseDelegate::iconCellWidth(m_view->fontMetrics(), rowHeightPx(), c.indentDu,
                                                                  QString(std::max(1, c.picture.width()), QLatin1Char('M'))));
        header->resizeSection(i, width);
    }
}

void BrowseList::setOrders(std::vector<BrowseOrder> orders)
{
    m_model->setOrders(std::move(orders));
    // Only the orders and the header mark change here; no rows are read.
    showSortIndicator();
}

int BrowseList::orderCount() const
{
    return m_model->orderCount();
}

int BrowseList::currentOrder() const
{
    return m_model->currentOrder();
}

void BrowseList::setRange(int order, std::vector<QVariant> values, std::vector<Condition> conditions)
{
    // An order number outside the model's orders is ignored.
    if (order < 0 || order >= m_model->orderCount())
        return;
    BrowseOrder &o = m_model->order(order);
    o.rangeValues = std::move(values);
    o.range = std::move(conditions);
    // Applying the current order again puts the new range into use. The column sort is read before
    // and set again after, so it survives that step. The rows on the page are not read again here.
    const int sort = m_model->sortColumn();
    if (order == m_model->currentOrder()) {
        m_model->setCurrentOrder(order);
        m_model->setSortColumn(sort);
    }
}

void BrowseList::setOrderFilter(int order, std::function<bool(const Record &)> filter)
{
    // An out-of-range order is ignored, and as with setRange, no rows are read again here.
    if (order >= 0 && order < m_model->orderCount())
        m_model->order(order).filter = std::move(filter);
}

void BrowseList::setFilter(std::function<bool(const Record &)> filter)
{
    m_model->setFilter(std::move(filter));
}

void BrowseList::setSortHeaders(bool on)
{
    m_sortHeaders = on;
    m_view->horizontalHeader()->setSectionsClickable(on);
    // Turning header sorting off also drops any column sort already in place.
    if (!on && m_model->sortColumn() >= 0)
        clearSort();
}

void BrowseList::setRowHeightDu(int du)
{
    // A negative height counts as 0, which means the font-based default in rowHeightPx.
    m_rowHeightDu = std::max(0, du);
    // Lets heights below the header's usual minimum through.
    m_view->verticalHeader()->setMinimumSectionSize(1);
    m_view->verticalHeader()->setDefaultSectionSize(rowHeightPx());
    applyColumns();  // an icon is as high as the row
    updatePageSize();
}

void BrowseList::setOrder(int index)
{
    m_model->setCurrentOrder(index);
    showSortIndicator();
    // Before the first fill, the new order only takes effect when fill reads.
    if (m_filled)
        refill();
}

void BrowseList::sortByColumn(int column)
{
    // A negative column, or the column already sorted on, turns the sort off, so clicking the same
    // header twice sorts and then unsorts.
    if (column < 0 || column == m_model->sortColumn()) {
        clearSort();
        return;
    }
    m_model->setSortColumn(column);
    showSortIndicator();
    if (m_filled)
        refill();
}

void BrowseList::clearSort()
{
    const bool wasSorted = m_model->sortColumn() >= 0;
    m_model->setSortColumn(-1);
    showSortIndicator();
    // Rows are read again only when a sort was actually dropped, so calling this on an unsorted
    // list reads nothing.
    if (wasSorted && m_filled)
        refill();
}

int BrowseList::sortColumn() const
{
    return m_model->sortColumn();
}

void BrowseList::onSectionClicked(int section)
{
    if (!m_sortHeaders)
        return;
    const auto &columns = m_model->columns();
    // A computed column (field < 0) is refused unless it is the sort column now, in which case the
    // click clears the sort.
    if (section >= 0 && section < int(columns.size()) && columns[size_t(section)].field < 0 &&
        section != m_model->sortColumn()) {
        // A computed column cannot order the table: the header only shows the order as it is.
        showSortIndicator();
        return;
    }
    sortByColumn(section);
}

void BrowseList::showSortIndicator()
{
    QHeaderView *header = m_view->horizontalHeader();
    const int column = m_model->sortColumn();
    // A column widened for the mark of its order goes back to its width when the order goes,
    // unless the user has resized it since.
    if (m_widened.column >= 0 && m_widened.column != column) {
        // m_widened holds the column, its width before and the width it was given. For example, a
        // column of 40 widened to 52 goes back to 40 only while it still measures 52.
        if (header->sectionSize(m_widened.column) == m_widened.widenedTo)
            header->resizeSection(m_widened.column, m_widened.width);
        m_widened = {};
    }
    header->setSortIndicatorShown(column >= 0);
    if (column < 0)
        return;
    // The mark always shows ascending, since the list sorts only that way.
    header->setSortIndicator(column, Qt::AscendingOrder);
    // The mark takes room from the header's text: the column grows until both fit.
    const int needed = header->sectionSizeHint(column);
    const int width = header->sectionSize(column);
    // A column is widened once; a column already wide enough keeps its width.
    if (width < needed && m_widened.column != column) {
        m_widened = {column, width, needed};
        header->resizeSection(column, needed);
    }
}

void BrowseList::updatePageSize()
{
    // Counts the whole rows that fit the viewport, at least one: a 170-pixel viewport with
    // 17-pixel rows holds 10.
    const int rows = std::max(1, m_view->viewport()->height() / std::max(1, rowHeightPx()));
    if (rows == m_model->pageSize())
        return;
    m_model->setPageSize(rows);
    // Before the first fill only the size is stored; after a failed read nothing is read.
    if (!m_filled || m_model->hasFailed())
        return;
    int landed = -1;
    const int line = currentIndex();
    // While the current row stays on the page, the rows keep their places and only those the
    // page gains are read (a window that opens resizes its lists a few times).
    if (line < rows && m_model->resizePage()) {
        if (line >= 0)
            m_currentLine = line;
        syncView();
        return;
    }
    if (line >= 0) {
        m_currentLine = std::min(line, rows - 1);
        m_model->fillAround(m_model->positionOf(m_current), m_currentLine, &landed);
    } else if (!m_model->rows().empty()) {
        m_model->fillAround(m_model->positionOf(m_model->rowAt(0)), 0, &landed);
    }
    syncView();
}

void BrowseList::fill()
{
    // Set before anything else, so later calls such as refill and moveBy act even when this read
    // fails.
    m_filled = true;
    if (m_model->hasFailed())
        return;
    updatePageSize();
    // Reads from the start of the order; a failed read leaves the selection as it was.
    if (!m_model->fillFirst() || !m_model->refreshScale(true))
        return;
    m_currentLine = 0;
    setCurrent(m_model->rows().empty() ? Record() : m_model->rowAt(0));
    syncView();
    emit refilled();
}

void BrowseList::refill()
{
    // Without a fill or a current row there is nothing to keep, so the list starts again from the
    // top.
    if (!m_filled || !hasCurrent()) {
        fill();
        return;
    }
    if (m_model->hasFailed() || !m_model->refreshScale())
        return;
    // Otherwise the page is read again around the current row, on its current line.
    reposition(m_current);
    emit refilled();
}

void BrowseList::reposition(const Record &around)
{
    // A row id of 0 belongs to a record that was never read, so there is no place to go back to.
    if (around.rowId() == 0) {
        fill();
        return;
    }
    Record now;
    bool found = false;
    // fetchRow tells whether the row still exists; a failed fetch leaves everything as it was.
    if (!m_model->fetchRow(around.rowId(), &now, &found))
        return;
    // A row changed elsewhere is looked for at its new place; a row that is gone, at its old one.
    int landed = -1;
    if (!m_model->fillAround(m_model->positionOf(found ? now : around), m_currentLine, &landed))
        return;
    // fillAround may land on a neighbour when the row itself is gone; with nothing to land on, no
    // row is current.
    setCurrent(landed >= 0 ? m_model->rowAt(landed) : Record());
    syncView();
}

bool BrowseList::selectRowId(qint64 rowId)
{
    updatePageSize();
    // Counts as filled even when the read below fails, as in fill.
    m_filled = true;
    if (m_model->hasFailed())
        return false;
    Record rec;
    bool found = false;
    if (!m_model->fetchRow(rowId, &rec, &found) || !m_model->refreshScale())
        return false;
    // A row that no longer exists leads to the ordinary refill and a false answer.
    if (!found) {
        refill();
        return false;
    }
    int landed = -1;
    if (!m_model->fillAround(m_model->positionOf(rec), m_currentLine, &landed))
        return false;
    setCurrent(landed >= 0 ? m_model->rowAt(landed) : Record());
    syncView();
    emit refilled();
    // True only when the row landed on is the one asked for, since fillAround may land on another.
    return landed >= 0 && m_model->rowAt(landed).rowId() == rowId;
}

bool BrowseList::isEmpty() const
{
    return m_model->rows().empty();
}

void BrowseList::refreshDisplay()
{
    m_model->refreshDisplay();
}

int BrowseList::currentIndex() const
{
    // Gives the current row's line on the page, or -1 when no row is current or the current row
    // has been scrolled off the page.
    return hasCurrent() ? m_model->indexOfRowId(m_current.rowId()) : -1;
}

void BrowseList::setCurrent(const Record &record)
{
    // A change is a different row id, or the same stored row with other values. Two empty records
    // are no change, so currentChanged is not emitted for them.
    const bool changed =
        record.rowId() != m_current.rowId() || (record.rowId() != 0 && !record.sameValues(m_current));
    m_current = record;
    if (changed)
        emit currentChanged(m_current);
}

void BrowseList::syncView()
{
    // While this is set, the view's currentRowChanged handler ignores the selection made here.
    m_syncing = true;
    QItemSelectionModel *sel = m_view->selectionModel();
    const int row = currentIndex();
    if (row >= 0) {
        m_currentLine = row;
        // The view's column is kept, within the columns that exist, so moving up and down does not
        // reset it.
        const int column = std::max(0, m_view->currentIndex().column());
        sel->setCurrentIndex(m_model->index(row, std::min(column, std::max(0, m_model->columnCount() - 1))),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        sel->clearSelection();
        sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // The view itself never scrolls; its first row stays at the top so the page shows exactly as
    // read.
    m_view->verticalScrollBar()->setValue(0);
    m_syncing = false;
    updateScrollBar();
}

void BrowseList::updateScrollBar()
{
    // With both ends of the order on the page there is nothing to scroll to, and the bar is
    // disabled.
    const bool everything = m_model->atStart() && m_model->atEnd();
    // Signals are blocked so the values set here reach none of the list's scroll slots.
    QSignalBlocker block(m_scroll);
    m_scroll->setEnabled(!everything);
    m_scroll->setRange(0, everything ? 0 : ScrollRange);
    const qint64 rows = m_model->estimatedRows();
    // The page step is the page's share of the estimated rows, in thousandths. A 10-row page of
    // 400 rows gives 25, 5 rows of 100000 still give 1, and with no estimate the step is 100.
    const int step =
        rows > 0 ? int(std::clamp<qint64>(qint64(ScrollRange) * m_model->pageSize() / rows, 1, ScrollRange)) : 100;
    m_scroll->setPageStep(step);
    // While the user drags, the thumb stays where the mouse put it.
    if (!m_scroll->isSliderDown())
        m_scroll->setValue(int(std::lround(m_model->topFraction() * (everything ? 0 : ScrollRange))));
}

bool BrowseList::ensureCurrentVisible()
{
    // With no current row, or one already on the page, only a failed read makes this false.
    if (!hasCurrent() || currentIndex() >= 0)
        return !m_model->hasFailed();
    reposition(m_current);
    return !m_model->hasFailed() && currentIndex() >= 0;
}

void BrowseList::moveBy(int rows)
{
    if (!m_filled || m_model->hasFailed() || m_model->rows().empty() || rows == 0)
        return;
    // If no current row can be shown, the first row of the page becomes current instead of moving.
    if (!hasCurrent() || !ensureCurrentVisible()) {
        if (!m_model->hasFailed() && !m_model->rows().empty()) {
            setCurrent(m_model->rowAt(0));
            syncView();
        }
        return;
    }
    const int index = currentIndex();
    int target = index + rows;
    const int last = int(m_model->rows().size()) - 1;
    if (target < 0) {
        const int moved = -m_model->scrollBy(target);
        target = std::max(0, target + moved);
    } else if (target > last) {
        const int moved = m_model->scrollBy(target - last);
        target = std::min(int(m_model->rows().size()) - 1, target - moved);
    }
    if (m_model->hasFailed() || m_model->rows().empty())
        return;
    setCurrent(m_model->rowAt(target));
    syncView();
}

void BrowseList::pageDown()
{
    if (!m_filled || m_model->hasFailed() || m_model->rows().empty())
        return;
    if (!hasCurrent() || !ensureCurrentVisible())
        return moveBy(1);
    const int page = m_model->pageSize();
    const int index = currentIndex();
    // The page moves on and the selection keeps its line; at the end the selection goes on alone.
    const int moved = m_model->scrollBy(page);
    if (m_model->hasFailed())
        return;
    const int target = std::min(int(m_model->rows().size()) - 1, index + page - moved);
    setCurrent(m_model->rowAt(target));
    syncView();
}

void BrowseList::pageUp()
{
    if (!m_filled || m_model->hasFailed() || m_model->rows().empty())
        return;
    if (!hasCurrent() || !ensureCurrentVisible())
        return moveBy(-1);
    const int page = m_model->pageSize();
    const int index = currentIndex();
    const int moved = -m_model->scrollBy(-page);
    if (m_model->hasFailed())
        return;
    const int target = std::max(0, index - (page - moved));
    setCurrent(m_model->rowAt(std::min(target, int(m_model->rows().size()) - 1)));
    syncView();
}

void BrowseList::goFirst()
{
    if (!m_filled || m_model->hasFailed() || !m_model->fillFirst())
        return;
    // The first row of the order becomes current, or none when the order is empty.
    setCurrent(m_model->rows().empty() ? Record() : m_model->rowAt(0));
    syncView();
}

void BrowseList::goLast()
{
    if (!m_filled || m_model->hasFailed() || !m_model->fillLast())
        return;
    setCurrent(m_model->rows().empty() ? Record() : m_model->rows().back());
    syncView();
}

void BrowseList::scrollRows(int rows)
{
    if (!m_filled || m_model->hasFailed())
        return;
    // Only the page moves. The current row may end up off the page, and syncView then clears the
    // view's selection.
    m_model->scrollBy(rows);
    syncView();
}

void BrowseList::locate(const QString &typed)
{
    if (!m_filled || m_model->hasFailed() || typed.isEmpty())
        return;
    const int field = m_model->locatorField();
    // Without a locator field in the current order, typing does nothing.
    if (field < 0)
        return;
    const TableDef &def = m_model->def();
    const FieldDef &fd = def.fields[size_t(field)];
    QVariant value;
    // For a text field only the first typed character counts, and any digits collected for a
    // number are dropped.
    if (fd.isText()) {
        m_locatorDigits.clear();
        QChar c = typed.at(0);
        if (def.ordersInCzech(field)) {
            // Czech order: a letter with an accent that is no letter of its own is its base
            // letter, so the first row "at or after" it is the first row that starts with either.
            c = c.toLower();
            const QString own = QStringLiteral("čřšž");
            const QString d = c.decomposition();
            if (!own.contains(c) && !d.isEmpty() && d.at(0) >= QLatin1Char('a') && d.at(0) <= QLatin1Char('z'))
                c = d.at(0);
        } else {
            // Keys that ignore letter case compare the character as upper case.
            c = c.toUpper();
        }
        value = QString(c);
    } else {
        // A number is typed digit by digit, and a non-digit drops what was collected.
        if (!typed.at(0).isDigit()) {
            m_locatorDigits.clear();
            return;
        }
        // Digits typed within the keyboard input interval of each other make one number; a longer
        // pause starts a new one.
        if (!m_locatorClock.isValid() || m_locatorClock.elapsed() > QApplication::keyboardInputInterval())
            m_locatorDigits.clear();
        m_locatorClock.restart();
        // Digits past the 18th are not collected, so the number keeps its first 18.
        if (m_locatorDigits.size() < MostLocatorDigits)
            m_locatorDigits += typed.at(0);
        qint64 v = m_locatorDigits.toLongLong();
        // The typed digits count whole units: with 2 decimals, typing 1 then 2 looks for 1200.
        for (int i = 0; i < fd.decimals; ++i)
            v *= 10;
        value = QVariant::fromValue<qint64>(v);
    }
    Record target;
    bool found = false;
    // firstAtOrAfter finds the first row at or after the typed value in the current order.
    if (!m_model->firstAtOrAfter(m_model->locatorPosition(value), &target, &found))
        return;
    if (!found) {
        // Typed after every row: the last row is the nearest.
        goLast();
        return;
    }
    int index = m_model->indexOfRowId(target.rowId());
    if (index < 0) {
        // A target that is off the page is read onto the page's first line.
        if (!m_model->fillAround(m_model->positionOf(target), 0, &index) || index < 0)
            return;
    }
    setCurrent(m_model->rowAt(index));
    syncView();
}

void BrowseList::onScrollAction(int action)
{
    if (!m_filled || m_model->hasFailed())
        return;
    // The arrows and the page areas of the bar move the page, not the current row, which can end
    // up off the page.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        m_model->scrollBy(1);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        m_model->scrollBy(-1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        m_model->scrollBy(m_model->pageSize());
        break;
    case QAbstractSlider::SliderPageStepSub:
        m_model->scrollBy(-m_model->pageSize());
        break;
    case QAbstractSlider::SliderToMinimum:
        m_model->fillFirst();
        break;
    case QAbstractSlider::SliderToMaximum:
        m_model->fillLast();
        break;
    default:
        return;  // a drag is placed by sliderMoved
    }
    syncView();
    // QAbstractSlider sets its value from the slider position once the action is handled. Handing
    // it back the value updateScrollBar chose keeps the thumb where the rows landed.
    m_scroll->setSliderPosition(m_scroll->value());
}

void BrowseList::onSliderMoved(int value)
{
    if (!m_filled || m_model->hasFailed())
        return;
    // The thumb's place is a fraction of the order, so 250 reads the page at 0.25.
    m_model->fillAtFraction(double(value) / ScrollRange);
    syncView();
}

void BrowseList::setActions(const Actions &actions)
{
    m_actions = actions;
}

QAction *BrowseList::addMenuItem(const QString &text, std::function<void()> triggered)
{
    // The item is owned by the list and added to every popup after the standard items; an empty
    // function makes it do nothing.
    auto *action = new QAction(text, this);
    connect(action, &QAction::triggered, this, [triggered] {
        if (triggered)
            triggered();
    });
    m_extraItems.push_back(action);
    return action;
}

void BrowseList::addMenuSeparator()
{
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    m_extraItems.push_back(separator);
}

QMenu *BrowseList::showPopupMenu(const QPoint &globalPos)
{
    // One menu serves every popup: it is made on first use, then emptied and rebuilt each time.
    if (!m_menu)
        m_menu = new QMenu(this);
    m_menu->clear();
    auto add = [this](const QString &text, std::function<void()> Actions::*member, bool needsRow) {
        if (!(m_actions.*member))
            return;
        QAction *a = m_menu->addAction(text);
        // Actions that are not set get no item, and items that act on a row are disabled while no
        // row is current.
        a->setEnabled(!needsRow || hasCurrent());
        // The member pointer is captured rather than the function, so the click runs the action as
        // it is at that moment.
        connect(a, &QAction::triggered, this, [this, member, needsRow] { trigger(m_actions.*member, needsRow); });
    };
    add(QStringLiteral("&Vlož"), &Actions::insert, false);
    add(QStringLiteral("&Edituj"), &Actions::change, true);
    add(QStringLiteral("&Smaž"), &Actions::remove, true);
    add(QStringLiteral("&Zobraz"), &Actions::view, true);
    add(QStringLiteral("&Tisk"), &Actions::print, false);
    for (QAction *a : m_extraItems)
        m_menu->addAction(a);
    // A menu with no items is not shown, but it is still returned.
    if (!m_menu->isEmpty())
        m_menu->popup(globalPos);
    return m_menu;
}

void BrowseList::trigger(const std::function<void()> &action, bool needsRow)
{
    if (!action || (needsRow && !hasCurrent()))
        return;
    // Copied: the action may change the list's actions while it runs.
    const std::function<void()> run = action;
    run();
}

bool BrowseList::handleKey(QKeyEvent *event)
{
    // The keypad flag is dropped so that keypad keys act like the main ones.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        moveBy(-1);
        return true;
    case Qt::Key_Down:
        moveBy(1);
        return true;
    case Qt::Key_PageUp:
        pageUp();
        return true;
    case Qt::Key_PageDown:
        pageDown();
        return true;
    case Qt::Key_Home:
        goFirst();
        return true;
    case Qt::Key_End:
        goLast();
        return true;
    case Qt::Key_Insert:
        // With a modifier, or with no action set, the key goes on to the view.
        if (mods != Qt::NoModifier || !m_actions.insert)
            return false;
        trigger(m_actions.insert, false);
        return true;
    case Qt::Key_Delete:
        if (mods != Qt::NoModifier || !m_actions.remove)
            return false;
        trigger(m_actions.remove, true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter changes the row and Shift+Enter views it; plain Enter is left to others.
        if (mods == Qt::ControlModifier && m_actions.change) {
            trigger(m_actions.change, true);
            return true;
        }
        if (mods == Qt::ShiftModifier && m_actions.view) {
            trigger(m_actions.view, true);
            return true;
        }
        return false;
    case Qt::Key_Menu: {
        const int row = currentIndex();
        const QRect r = row >= 0 ? m_view->visualRect(m_model->index(row, 0)) : QRect();
        // The menu opens under the current row's first cell, or at the viewport's corner when the
        // current row is off the page.
        showPopupMenu(m_view->viewport()->mapToGlobal(r.isValid() ? r.bottomLeft() : QPoint(0, 0)));
        return true;
    }
    default:
        break;
    }
    // Every other printable key goes to the locator.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    locate(text);
    return true;
}

bool BrowseList::eventFilter(QObject *watched, QEvent *event)
{
    // A list disabled while its form is open takes no input: no click moves its selection.
    if ((watched == m_view || watched == m_view->viewport()) && !m_view->isEnabled() && isUserInput(event))
        return true;
    if (watched == m_view) {
        if (event->type() == QEvent::FontChange) {
            // The rows, the columns and the page follow the list's font (a window sets it after
            // making the list).
            m_view->verticalHeader()->setDefaultSectionSize(rowHeightPx());
            applyColumns();
            updatePageSize();
        }
        if (event->type() == QEvent::KeyPress)
            return handleKey(static_cast<QKeyEvent *>(event));
        // The view's own context-menu event is swallowed, because the menu comes from the
        // right-button release instead.
        if (event->type() == QEvent::ContextMenu)
            return true;
        return QWidget::eventFilter(watched, event);
    }
    if (watched != m_view->viewport())
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::Resize:
        updatePageSize();
        break;
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        const int row = m_view->rowAt(me->position().toPoint().y());
        const bool onRow = row >= 0 && row < int(m_model->rows().size());
        if (me->button() == Qt::RightButton)
            return true;  // selection waits for the release
        if (me->button() != Qt::LeftButton)
            return false;
        // A left press below the last row changes nothing and does not reach the view.
        if (!onRow)
            return true;
        setCurrent(m_model->rowAt(row));
        syncView();
        // columnAt gives -1 for a press past the last column.
        emit cellPressed(m_view->columnAt(me->position().toPoint().x()), m_current);
        // The press still reaches the view after the list has chosen the row.
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::RightButton)
            return false;
        const int row = m_view->rowAt(me->position().toPoint().y());
        if (row >= 0 && row < int(m_model->rows().size())) {
            setCurrent(m_model->rowAt(row));
            syncView();
        }
        showPopupMenu(me->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        // Only the left button acts, but every double-click is consumed.
        if (me->button() != Qt::LeftButton)
            return true;
        const int row = m_view->rowAt(me->position().toPoint().y());
        if (row >= 0 && row < int(m_model->rows().size())) {
            setCurrent(m_model->rowAt(row));
            syncView();
            // A double-click on a row runs the change action for it; below the rows it does
            // nothing.
            trigger(m_actions.change, true);
        }
        return true;
    }
    case QEvent::Wheel: {
        auto *we = static_cast<QWheelEvent *>(event);
        // Wheel deltas count eighths of a degree, 120 to a notch. One notch away from the user
        // moves the page 3 rows back, while smaller steps, as from a touchpad, round to 0 and are
        // dropped.
        const int notches = we->angleDelta().y() / 120;
        if (notches != 0)
            scrollRows(-notches * WheelRows);
        return true;
    }
    case QEvent::ContextMenu:
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void BrowseList::runForm(ProcedureWindow *owner, Request request, const FormFactory &factory,
                         std::function<void(Response)> done)
{
    // done may be empty, and each path below answers through this exactly once.
    auto answer = [done](Response response) {
        if (done)
            done(response);
    };
    // A list opened for viewing starts no form.
    if (!owner || owner->request() == Request::View) {
        answer(Response::Cancelled);
        return;
    }
    // Every request except insert works on the selected row.
    if (request != Request::Insert) {
        if (!hasCurrent()) {
            answer(Response::Cancelled);
            return;
        }
        // The form works on the record buffer: it gets the selected row as the table holds it.
        if (!file().fetchRow(currentRowId())) {
            // The row could not be read, so the list is read again before cancelling.
            refill();
            answer(Response::Cancelled);
            return;
        }
    }
    // A missing factory, or one that makes no form, cancels.
    ProcedureWindow *form = factory ? factory(m_context, request) : nullptr;
    if (!form) {
        answer(Response::Cancelled);
        return;
    }
    // The list or the form may be gone by the time the child ends, and the guarded pointers let
    // the callback notice.
    QPointer<BrowseList> self(this);
    QPointer<ProcedureWindow> running(form);
    owner->runChild(form, [self, running, request, answer](Response response) {
        if (self) {
            // The record the form saved: a record form says so; any other form leaves it in
            // the table's buffer.
            qint64 saved = 0;
            if (auto *recordForm = qobject_cast<RecordForm *>(running.data()))
                saved = recordForm->savedRowId();
            if (saved == 0)
                saved = self->file().record().rowId();
            self->afterForm(request, response, saved);
        }
        answer(response);
    });
}

void BrowseList::afterForm(Request request, Response response, qint64 savedRowId)
{
    // Only a completed insert or change with a known row selects that row. A delete, a cancel or a
    // row that cannot be found reads the list again around its current row.
    if (response == Response::Completed && savedRowId != 0 &&
        (request == Request::Insert || request == Request::Change) && selectRowId(savedRowId))
        return;
    refill();
}

bool BrowseList::forEachRecord(const std::function<bool(const Record &)> &visit, bool filtered)
{
    return m_model->forEach(visit, filtered);
}

void BrowseList::onReadFailed(const StoreResult &failure)
{
    // The failure is reported once in the list's life; later failures only empty the list.
    if (!m_reported) {
        m_reported = true;
        reportFailure(failure, m_model->def(), false);
    }
    // The rows go and the window is told once the read that failed has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_model->clearRows();
            setCurrent(Record());
            syncView();
            emit readFailed();
        },
        Qt::QueuedConnection);
}
