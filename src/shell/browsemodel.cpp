/*
 * Keeps one page of a table's records in order and offers it as a table model, with the formatted
 * cells of each row held beside it in m_cells. resolveOrder() turns the selected order, or a sort
 * column, into the fields to order by, the range conditions and the locator field, and every read
 * starts from that result. readRows() reads from a Position (key values plus row identity) in
 * either direction and skips the rows the filters refuse; the fill, scroll and resize methods
 * build the page from it and keep m_atStart and m_hasAfter, which say whether rows lie above or
 * below the page. After a read fails, m_failed is set, readFailed is emitted, and every later read
 * returns false without reading. KeyScale maps the locator field's value in the top row to a
 * scroll fraction and back.
 */
#include "browsemodel.h"

#include "datacontext.h"
#include "filemanager.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace {

// Raw rows read at once while a filter leaves rows out, growing while it keeps refusing.
constexpr int FirstFilteredChunk = 32;
// Caps the doubling of a filtered chunk unless more rows are wanted: with count 2000 the chunk
// grows up to 2000.
constexpr int LargestFilteredChunk = 1024;
// Rows read at once by forEach().
constexpr int WalkChunk = 500;

} // namespace

BrowseModel::BrowseModel(DataContext &context, TableId table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_file(&context.file(table))
    , m_table(table)
{
    // With no orders set yet, this orders by the table's primary key, if the table has one.
    resolveOrder();
}

const TableDef &BrowseModel::def() const
{
    return tableDef(m_table);
}

void BrowseModel::setColumns(std::vector<BrowseColumn> columns)
{
    const QScopedValueRollback changing(m_changingRows, true);
    beginResetModel();
    m_columns = std::move(columns);
    // Every row's cells are rebuilt because they depend on the columns; m_cells stays
    // index-for-index with m_rows.
    m_cells.clear();
    for (const Record &r : m_rows)
        m_cells.push_back(cellsOf(r));
    endResetModel();
}

void BrowseModel::setOrders(std::vector<BrowseOrder> orders)
{
    m_orders = std::move(orders);
    // A new list of orders starts at its first order with no sort column; nothing is read here.
    m_order = 0;
    m_sortColumn = -1;
    resolveOrder();
}

void BrowseModel::setCurrentOrder(int index)
{
    // An index out of range is pulled in: with 3 orders, index 5 selects order 2; with none the
    // index is 0, which resolveOrder() never uses to index.
    m_order = m_orders.empty() ? 0 : std::clamp(index, 0, int(m_orders.size()) - 1);
    m_sortColumn = -1;
    resolveOrder();
}

void BrowseModel::setSortColumn(int column)
{
    // A column that is out of range or has no field (field < 0) clears the sort, so the list
    // returns to its tab's order.
    const bool sortable = column >= 0 && column < int(m_columns.size()) && m_columns[size_t(column)].field >= 0;
    m_sortColumn = sortable ? column : -1;
    resolveOrder();
}

void BrowseModel::resolveOrder()
{
    const TableDef &d = def();
    m_fields.clear();
    m_where.clear();
    m_optKey = false;
    m_fixedFields = 0;

    std::vector<int> tabFields;
    bool tabOpt = false;
    // An order names one of the table's keys by index, or else carries its own fields; with no
    // orders the primary key is used.
    const BrowseOrder *o = m_orders.empty() ? nullptr : &m_orders[size_t(m_order)];
    if (o && o->key >= 0 && o->key < int(d.keys.size())) {
        tabFields = d.keys[size_t(o->key)].fields;
        tabOpt = d.keys[size_t(o->key)].opt;
    } else if (o) {
        tabFields = o->fields;
        tabOpt = o->optKey;
    } else if (d.primaryKey() >= 0) {
        tabFields = d.keys[size_t(d.primaryKey())].fields;
        tabOpt = d.keys[size_t(d.primaryKey())].opt;
    }
    if (o) {
        // Range values fix the leading order fields by equality: rangeValues {7} on fields {a, b}
        // give a == 7 and m_fixedFields 1. Values beyond the field count are ignored; the order's
        // own range conditions are added after them.
        const size_t fixed = std::min(o->rangeValues.size(), tabFields.size());
        for (size_t i = 0; i < fixed; ++i)
            m_where.push_back({tabFields[i], Condition::Eq, o->rangeValues[i]});
        m_where.insert(m_where.end(), o->range.begin(), o->range.end());
        m_fixedFields = int(fixed);
    }

    if (m_sortColumn < 0) {
        m_fields = tabFields;
        m_optKey = tabOpt;
        return;
    }
    // A sort header orders by its column's field. An index that starts with the field keeps the
    // reads of a large table quick; its OPT condition is taken only where it cannot leave a row
    // out, that is when the index holds the row identity, which is never zero.
    const int field = m_columns[size_t(m_sortColumn)].field;
    // A sorted list has no fixed fields, so the locator works on the sort field, but m_where still
    // holds the order's range.
    m_fixedFields = 0;
    m_fields = {field};
    auto consider = [&](const KeyDef &k) {
        // Once a key of more than one field has been taken, later keys are skipped; a key of the
        // field alone leaves room for a longer one.
        if (k.fields.empty() || k.fields.front() != field || m_fields.size() > 1)
            return;
        const bool holdsIdentity =
            d.rowIdField >= 0 && std::find(k.fields.begin(), k.fields.end(), d.rowIdField) != k.fields.end();
        if (k.opt && !holdsIdentity)
            return;
        m_fields = k.fields;
        m_optKey = k.opt;
    };
    for (const KeyDef &k : d.keys)
        consider(k);
    for (const KeyDef &k : d.extraKeys)
        consider(k);
}

int BrowseModel::locatorField() const
{
    if (m_fields.empty())
        return -1;
    // The locator uses the first field after the fixed ones: with fields {a, b} and one fixed, it
    // is b. If every field is fixed, the last field is used.
    return m_fields[size_t(std::min(m_fixedFields, int(m_fields.size()) - 1))];
}

bool BrowseModel::accepts(const Record &record) const
{
    // The filter of every order is tested first, then the selected order's own filter.
    if (m_filter && !m_filter(record))
        return false;
    // A sort header keeps the range and the filter of the selected order.
    if (!m_orders.empty()) {
        const BrowseOrder &o = m_orders[size_t(m_order)];
        if (o.filter && !o.filter(record))
            return false;
    }
    return true;
}

void BrowseModel::setPageSize(int rows)
{
    // At least one row, so the page+1 reads and the clamp in fillAround() keep a valid upper
    // bound.
    m_pageSize = std::max(1, rows);
}

int BrowseModel::indexOfRowId(qint64 rowId) const
{
    // Searches only the rows on the page; -1 when the row is scrolled out of sight or absent.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].rowId() == rowId)
            return int(i);
    return -1;
}

BrowseModel::Position BrowseModel::positionOf(const Record &record) const
{
    Position p;
    // Every order field plus the row identity, so a read can continue exactly after this row even
    // among rows with equal keys.
    for (int f : m_fields)
        p.values.push_back(record.value(f));
    p.hasRowId = true;
    p.rowId = record.rowId();
    return p;
}

BrowseModel::Position BrowseModel::locatorPosition(const QVariant &value) const
{
    // The fixed range values come first, then the typed value. There is no row identity, so a read
    // starts at the first row at or after that value; if every field is fixed, the value is
    // dropped.
    Position p;
    if (m_fixedFields > 0 && !m_orders.empty()) {
        const BrowseOrder &o = m_orders[size_t(m_order)];
        for (int i = 0; i < m_fixedFields; ++i)
            p.values.push_back(o.rangeValues[size_t(i)]);
    }
    if (int(p.values.size()) < int(m_fields.size()))
        p.values.push_back(value);
    return p;
}

PageRequest BrowseModel::baseRequest() const
{
    PageRequest r;
    r.order = m_fields;
    r.optKey = m_optKey && !m_fields.empty();
    r.where = m_where;
    return r;
}

bool BrowseModel::readRows(const Position &from, bool backwards, bool inclusive, int count, std::vector<Record> *out,
                           bool *exhausted)
{
    out->clear();
    if (exhausted)
        *exhausted = false;
    if (m_failed)
        return false;
    if (count <= 0)
        return true;
    PageRequest req = baseRequest();
    req.backwards = backwards;
    req.inclusive = inclusive;
    req.from = from.values;
    // The row identity is used only when the values cover every order field; a shorter prefix,
    // such as a locator value, starts by value alone.
    req.hasRowId = from.hasRowId && from.values.size() >= m_fields.size();
    req.fromRowId = from.rowId;
    const bool filtered = m_filter || (!m_orders.empty() && m_orders[size_t(m_order)].filter);
    // With a filter, at least 32 raw rows are read per chunk, since some may be refused.
    int chunk = filtered ? std::max(count, FirstFilteredChunk) : count;
    for (;;) {
        req.limit = chunk;
        std::vector<Record> raw;
        const StoreResult r = m_file->readPage(req, &raw);
        if (!r.ok()) {
            out->clear();
            if (!m_failed) {
                m_failed = true;
                emit readFailed(r);
            }
            return false;
        }
        // Where the next chunk starts, taken before the rows are moved out of `raw`.
        const Position next = raw.empty() ? Position() : positionOf(raw.back());
        for (Record &rec : raw) {
            if (filtered && !accepts(rec))
                continue;
            out->push_back(std::move(rec));
            // Once `count` rows are kept, the rest of the chunk is dropped; callers start the next
            // read from a row's Position, not from this chunk.
            if (int(out->size()) == count)
                return true;
        }
        // A short raw chunk means the order ended. This is judged on the raw rows, not on the rows
        // the filter kept.
        if (int(raw.size()) < chunk) {
            if (exhausted)
                *exhausted = true;
            return true;
        }
        // The filter left rows out: go on after the last row read.
        req.from = next.values;
        req.hasRowId = true;
        req.fromRowId = next.rowId;
        req.inclusive = false;
        // The chunk doubles: 32, 64, and so on up to 1024, or up to `count` if that is larger.
        chunk = std::min(chunk * 2, std::max(LargestFilteredChunk, count));
    }
}

bool BrowseModel::fillFirst()
{
    std::vector<Record> rows;
    // One row more than the page shows whether rows follow it.
    if (!readRows({}, false, true, m_pageSize + 1, &rows))
        return false;
    m_hasAfter = int(rows.size()) > m_pageSize;
    if (m_hasAfter)
        rows.resize(size_t(m_pageSize));
    m_atStart = true;
    setRows(std::move(rows));
    return true;
}

bool BrowseModel::fillLast()
{
    std::vector<Record> rows;
    // Reads backwards from the end. With page 10, 11 rows read means rows exist above, so the 10
    // nearest the end are kept, then reversed into ascending order.
    if (!readRows({}, true, true, m_pageSize + 1, &rows))
        return false;
    m_atStart = int(rows.size()) <= m_pageSize;
    if (!m_atStart)
        rows.resize(size_t(m_pageSize));
    std::reverse(rows.begin(), rows.end());
    m_hasAfter = false;
    setRows(std::move(rows));
    return true;
}

bool BrowseModel::fillAround(const Position &position, int screenIndex, int *landed)
{
    if (landed)
        *landed = -1;
    // screenIndex is the page line where the row at `position` should land; rows strictly before
    // it fill the lines above.
    screenIndex = std::clamp(screenIndex, 0, m_pageSize - 1);
    std::vector<Record> before;  // nearest first
    if (!readRows(position, true, false, screenIndex + 1, &before))
        return false;
    bool moreBefore = int(before.size()) > screenIndex;
    if (moreBefore)
        before.resize(size_t(screenIndex));
    // The rest of the page is read from `position` itself (inclusive), plus one row to learn
    // whether more follow.
    const int need = m_pageSize - int(before.size());
    std::vector<Record> after;
    if (!readRows(position, false, true, need + 1, &after))
        return false;
    m_hasAfter = int(after.size()) > need;
    if (m_hasAfter)
        after.resize(size_t(need));
    const int total = int(before.size() + after.size());
    if (!m_hasAfter && total < m_pageSize && moreBefore) {
        // The order ends below the place: the page shows more of the rows above it.
        const int more = m_pageSize - total;
        std::vector<Record> extra;
        const Position from = before.empty() ? position : positionOf(before.back());
        if (!readRows(from, true, false, more + 1, &extra))
            return false;
        moreBefore = int(extra.size()) > more;
        if (moreBefore)
            extra.resize(size_t(more));
        before.insert(before.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    }
    m_atStart = !moreBefore;
    // The landing line is the first row at or after `position`, or the last row before it when
    // none follow. With page 10 and screenIndex 3: 3 rows before and 7 after give landing 3; 5
    // before and none after give landing 4.
    const int landing = after.empty() ? int(before.size()) - 1 : int(before.size());
    // `before` runs nearest first, so it is reversed to put the page in ascending order.
    std::vector<Record> rows(std::make_move_iterator(before.rbegin()), std::make_move_iterator(before.rend()));
    rows.insert(rows.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
    setRows(std::move(rows));
    if (landed)
        *landed = landing;
    return true;
}

int BrowseModel::scrollBy(int rows)
{
    // Returns how many lines the page moved, positive downwards and negative upwards; 0 at either
    // end or on a failed read.
    if (m_rows.empty() || rows == 0)
        return 0;
    if (rows > 0) {
        if (!m_hasAfter)
            return 0;
        std::vector<Record> extra;
        if (!readRows(positionOf(m_rows.back()), false, false, rows + 1, &extra))
            return 0;
        m_hasAfter = int(extra.size()) > rows;
        if (m_hasAfter)
            extra.resize(size_t(rows));
        std::vector<Record> next = m_rows;
        next.insert(next.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
        // Rows pushed off the top: a full page of 10 plus 3 read gives drop 3. A short page may
        // take the rows without dropping any.
        const int drop = std::max(0, int(next.size()) - m_pageSize);
        next.erase(next.begin(), next.begin() + drop);
        if (drop > 0)
            m_atStart = false;
        setRows(std::move(next));
        return drop;
    }
    if (m_atStart)
        return 0;
    const int want = -rows;
    std::vector<Record> extra;  // nearest first
    if (!readRows(positionOf(m_rows.front()), true, false, want + 1, &extra))
        return 0;
    // Asking for one row more than wanted shows whether rows remain above the new top.
    m_atStart = int(extra.size()) <= want;
    if (!m_atStart)
        extra.resize(size_t(want));
    std::vector<Record> next(std::make_move_iterator(extra.rbegin()), std::make_move_iterator(extra.rend()));
    next.insert(next.end(), m_rows.begin(), m_rows.end());
    const int drop = std::max(0, int(next.size()) - m_pageSize);
    next.resize(next.size() - size_t(drop));
    if (drop > 0)
        m_hasAfter = true;
    // The move is the count of rows added above; the same count falls off the bottom once the page
    // is full.
    const int moved = int(extra.size());
    setRows(std::move(next));
    return -moved;
}

bool BrowseModel::resizePage()
{
    // Returns false when the page cannot be kept as it is and must be read again around its rows.
    const int have = int(m_rows.size());
    if (have == 0 || have == m_pageSize)
        return true;
    if (m_pageSize < have) {
        // A smaller page keeps its top rows; the dropped rows now lie below it.
        std::vector<Record> kept(m_rows.begin(), m_rows.begin() + m_pageSize);
        m_hasAfter = true;
        setRows(std::move(kept));
        return true;
    }
    if (!m_hasAfter)
        return m_atStart;  // every row of the range is on the page already
    const int need = m_pageSize - have;
    std::vector<Record> extra;
    if (!readRows(positionOf(m_rows.back()), false, false, need + 1, &extra))
        return false;
    const bool more = int(extra.size()) > need;
    // The order ended before the page filled while rows exist above it, so the caller must read
    // the page again.
    if (!more && int(extra.size()) < need && !m_atStart)
        return false;  // the order ends first: rows above the page fill it
    if (more)
        extra.resize(size_t(need));
    m_hasAfter = more;
    std::vector<Record> rows = m_rows;
    rows.insert(rows.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    setRows(std::move(rows));
    return true;
}

bool BrowseModel::firstAtOrAfter(const Position &position, Record *out, bool *found)
{
    std::vector<Record> rows;
    *found = false;
    // Inclusive read of one row; `found` stays false when no row lies at or after the position.
    if (!readRows(position, false, true, 1, &rows))
        return false;
    if (!rows.empty()) {
        *out = rows.front();
        *found = true;
    }
    return true;
}

bool BrowseModel::fetchRow(qint64 rowId, Record *out, bool *found)
{
    *found = false;
    if (m_failed)
        return false;
    // Row identity 0 is the empty record and is never read.
    if (rowId == 0)
        return true;
    const StoreResult r = m_file->readRow(rowId, out);
    if (r.ok()) {
        *found = true;
        return true;
    }
    // A row that is gone is not a failure: `found` stays false and the list goes on.
    if (r.status == StoreStatus::NotFound)
        return true;
    m_failed = true;
    emit readFailed(r);
    return false;
}

// Walks the whole order from its start in chunks of 500 without touching the page; a false from
// `visit` stops the walk and still returns true.
bool BrowseModel::forEach(const std::function<bool(const Record &)> &visit, bool filtered)
{
    if (m_failed)
        return false;
    PageRequest req = baseRequest();
    req.limit = WalkChunk;
    for (;;) {
        std::vector<Record> raw;
        const StoreResult r = m_file->readPage(req, &raw);
        if (!r.ok()) {
            m_failed = true;
            emit readFailed(r);
            return false;
        }
        for (const Record &rec : raw)
            if ((!filtered || accepts(rec)) && !visit(rec))
                return true;
        if (int(raw.size()) < WalkChunk)
            return true;
        const Position next = positionOf(raw.back());
        req.from = next.values;
        req.hasRowId = true;
        req.fromRowId = next.rowId;
        req.inclusive = false;
    }
}

// Takes the locator field's first and last values in the range. When the page was read from the
// start, its top row serves as the first value, and also as the last if no rows follow.
bool BrowseModel::refreshScale(bool pageAtStart)
{
    m_scale = KeyScale();
    const int field = locatorField();
    const KeyScale::Kind kind = KeyScale::kindFor(def(), field);
    // A field the scale cannot measure leaves the scale invalid; the result reports only an
    // earlier failure.
    if (kind == KeyScale::Kind::None)
        return !m_failed;
    std::vector<Record> first, last;
    if (pageAtStart) {
        if (m_rows.empty())
            return true;  // an empty range: no last row either
        first.push_back(m_rows.front());
        // A page read from the start that holds the whole range holds its last row too.
        if (!m_hasAfter)
            last.push_back(m_rows.back());
    } else if (!readRows({}, false, true, 1, &first)) {
        return false;
    }
    if (last.empty() && !readRows({}, true, true, 1, &last))
        return false;
    // An empty range leaves the scale invalid.
    if (!first.empty() && !last.empty())
        m_scale = KeyScale(kind, first.front().value(field), last.front().value(field));
    return true;
}

double BrowseModel::topFraction() const
{
    // 0 at the range's start and 1 when its last row is on the page; otherwise the top row's value
    // on the scale.
    if (m_rows.empty() || m_atStart)
        return 0;
    if (!m_hasAfter)
        return 1;
    return m_scale.fraction(m_rows.front().value(locatorField()));
}

qint64 BrowseModel::estimatedRows() const
{
    if (m_scale.kind() != KeyScale::Kind::Number || !m_scale.isValid())
        return 0;
    // Counts each number between the first and last values as a row: 100 to 250 gives 151.
    return qint64(m_scale.valueAt(1).toLongLong() - m_scale.valueAt(0).toLongLong()) + 1;
}

bool BrowseModel::fillAtFraction(double fraction)
{
    if (fraction <= 0)
        return fillFirst();
    if (fraction >= 1)
        return fillLast();
    // Without a valid scale, the scroll bar can only choose between the start and the end.
    if (!m_scale.isValid())
        return fraction < 0.5 ? fillFirst() : fillLast();
    // The value at the fraction becomes a locator position, so the page begins at the first row at
    // or after it.
    return fillAround(locatorPosition(m_scale.valueAt(fraction)), 0, nullptr);
}

void BrowseModel::refreshDisplay()
{
    // Cells are rebuilt from the rows already held; nothing is read.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_cells[i] = cellsOf(m_rows[i]);
    if (!m_rows.empty() && !m_columns.empty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_columns.size()) - 1));
}

void BrowseModel::clearRows()
{
    // An empty page counts as both at the start and at the end.
    m_atStart = true;
    m_hasAfter = false;
    setRows({});
}

void BrowseModel::setRows(std::vector<Record> rows)
{
    // Cells are made before the model announces the change, so the view never sees rows without
    // cells.
    std::vector<std::vector<Cell>> cells;
    cells.reserve(rows.size());
    for (const Record &r : rows)
        cells.push_back(cellsOf(r));
    const int oldCount = int(m_rows.size());
    const int newCount = int(rows.size());
    const QScopedValueRollback changing(m_changingRows, true);
    // Rows are taken away or added at the end only, so the view keeps its header and columns.
    if (newCount < oldCount) {
        beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
        m_rows = std::move(rows);
        m_cells = std::move(cells);
        endRemoveRows();
    } else if (newCount > oldCount) {
        beginInsertRows(QModelIndex(), oldCount, newCount - 1);
        m_rows = std::move(rows);
        m_cells = std::move(cells);
        endInsertRows();
    } else {
        m_rows = std::move(rows);
        m_cells = std::move(cells);
    }
    // The kept rows are marked changed as well, because their contents may differ even when the
    // count is the same.
    if (newCount > 0 && !m_columns.empty())
        emit dataChanged(index(0, 0), index(newCount - 1, int(m_columns.size()) - 1));
}

std::vector<BrowseModel::Cell> BrowseModel::cellsOf(const Record &record) const
{
    std::vector<Cell> cells;
    cells.reserve(m_columns.size());
    for (const BrowseColumn &c : m_columns) {
        Cell cell;
        const QVariant v = c.valueOf(record);
        // A valid picture formats the value; otherwise the value's own text is used.
        cell.text = c.picture.isValid() ? c.picture.format(v) : v.toString();
        if (c.icon)
            cell.icon = c.icon(record);
        if (c.colours)
            cell.colours = c.colours(record);
        cells.push_back(std::move(cell));
    }
    return cells;
}

int BrowseModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BrowseModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant BrowseModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_cells.size()) || index.column() >= int(m_columns.size()))
        return {};
    const Cell &cell = m_cells[size_t(index.row())][size_t(index.column())];
    const BrowseColumn &column = m_columns[size_t(index.column())];
    // An unset colour gives no value, so the view uses its own colour.
    auto colour = [](const QColor &c) { return c.isValid() ? QVariant(c) : QVariant(); };
    switch (role) {
    case Qt::DisplayRole:
        return cell.text;
    case Qt::DecorationRole:
        return cell.icon.isNull() ? QVariant() : QVariant(cell.icon);
    case Qt::TextAlignmentRole:
        // Vertical centring is added to each column's alignment.
        return QVariant(int(column.alignment | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        return colour(cell.colours.foreground);
    case Qt::BackgroundRole:
        return colour(cell.colours.background);
    case SelectedForegroundRole:
        return colour(cell.colours.selectedForeground);
    case SelectedBackgroundRole:
        return colour(cell.colours.selectedBackground);
    case IndentRole:
        return column.indentDu;
    default:
        return {};
    }
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range get the base class's answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const BrowseColumn &column = m_columns[size_t(section)];
    if (role == Qt::DisplayRole)
        return column.header;
    if (role == Qt::TextAlignmentRole)
        return QVariant(int(column.headerAlignment | Qt::AlignVCenter));
    return {};
}
