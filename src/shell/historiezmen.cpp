/*
 * Shows the audit of record changes as a read-only table, narrowed by table, operator and period,
 * and exports the selection to CSV. AuditModel keeps the current AuditQuery and the entries read
 * so far. setQuery resets the model to the first page; the view's canFetchMore and fetchMore then
 * read further pages of PageSize entries, each continuing after the id of the last entry held. In
 * HistorieZmen, any change to a filter calls refill, which builds a new query and hands it to the
 * model. prepareWindow fills the operator list from the address book that openTables opened, then
 * does the first refill. Export hands the model's query to Audit::writeCsv rather than the rows
 * already loaded.
 */
#include "historiezmen.h"

#include "audit.h"
#include "datacontext.h"
#include "errorreporter.h"
#include "images.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace {

// The tables whose records the program writes, in the order of the menus.
const TableId auditedTables[] = {TableId::CARDS,     TableId::ADR_DAT,  TableId::LOG_POKOJE, TableId::GCU_POK,
                                 TableId::GCU_ALARM, TableId::KALENDAR, TableId::SETINGS};

// A date edit whose lowest date stands for "no bound" and shows blank.
QDateEdit *periodEdit(QWidget *parent, const char *name)
{
    // refill compares each date edit's value with its minimum date. At that minimum, the special
    // value text shows blank and no bound is set.
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    edit->setCalendarPopup(true);
    // The lowest date that can be chosen doubles as the "no bound" marker, so dates before it
    // cannot be used as a real bound.
    edit->setMinimumDate(QDate(2000, 1, 1));
    edit->setSpecialValueText(QStringLiteral(" "));
    // Starting at the minimum leaves both ends of the period open until the user picks a date.
    edit->setDate(edit->minimumDate());
    return edit;
}

// A function-local static, so all HistorieZmen windows share the one hook set by setAskPath. While
// it is empty, exportShown opens a save dialog instead.
HistorieZmen::AskPath &askPath()
{
    static HistorieZmen::AskPath ask;
    return ask;
}

} // namespace

// Holds a reference to the store, so the store must outlive the model.
AuditModel::AuditModel(Store &store, QObject *parent)
    : QAbstractTableModel(parent)
    , m_store(store)
{
}

// Works on a copy of the query, so m_query keeps the caller's own position and limit for
// setQuery's later readers and for export.
bool AuditModel::readPage(std::vector<AuditEntry> *page, QString *error)
{
    AuditQuery q = m_query;
    // With nothing held this reads from the start (afterId 0); otherwise it continues after the
    // last entry's id, so the entries must stay in the order the store returned them.
    q.afterId = m_entries.empty() ? 0 : m_entries.back().id;
    q.limit = PageSize;
    const StoreResult r = m_store.readAudit(q, page);
    if (!r.ok()) {
        if (error)
            *error = r.text;
        // A failed read marks the end, so the view stops calling fetchMore instead of retrying the
        // same failure on every scroll.
        m_atEnd = true;
        return false;
    }
    // A short page means nothing is left: 150 entries against a PageSize of 200 ends the paging.
    // Exactly 200 leaves one more fetch, which may come back empty; fetchMore handles that case.
    m_atEnd = int(page->size()) < PageSize;
    return true;
}

// Entries are cleared before readPage so that it starts from afterId 0. The whole change sits
// between beginResetModel and endResetModel, so views drop their rows and selection.
bool AuditModel::setQuery(const AuditQuery &query, QString *error)
{
    beginResetModel();
    m_query = query;
    m_entries.clear();
    std::vector<AuditEntry> page;
    const bool ok = readPage(&page, error);
    m_entries = std::move(page);
    endResetModel();
    return ok;
}

int AuditModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int AuditModel::columnCount(const QModelIndex &parent) const
{
    // The column count comes from Audit::columnTitles, so headers and cells stay in step with
    // Audit::columnTexts.
    return parent.isValid() ? 0 : int(Audit::columnTitles().size());
}

QVariant AuditModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // Builds all column texts of the row for each cell asked for; QStringList::value gives an
    // empty string, not a crash, for a column that has no text.
    return Audit::columnTexts(m_entries[size_t(index.row())]).value(index.column());
}

QVariant AuditModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return Audit::columnTitles().value(section);
}

// The view polls this as it scrolls near the bottom; m_atEnd turns further reads off.
bool AuditModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void AuditModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_atEnd)
        return;
    std::vector<AuditEntry> page;
    QString error;
    // On failure readPage has already set m_atEnd, so the error is reported once and paging stops.
    if (!readPage(&page, &error)) {
        MessageArgs args;
        args.file = QStringLiteral("audit");
        args.errorText = error;
        reportMessage(MessageId::ReadFailed, args);
        return;
    }
    // An exactly full last page leads to one extra read that returns nothing; no rows are inserted
    // then.
    if (page.empty())
        return;
    // Appends after the rows held: with 200 held and 200 read, rows 200 to 399 are announced.
    beginInsertRows({}, int(m_entries.size()), int(m_entries.size() + page.size()) - 1);
    m_entries.insert(m_entries.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    endInsertRows();
}

// Builds the filters, the list and the buttons; the data is first read in prepareWindow, not here.
HistorieZmen::HistorieZmen(DataContext &context, QWidget *parent)
    : ProcedureWindow(QStringLiteral("HistorieZmen"), context, Request::None, parent)
{
    setWindowTitle(QStringLiteral("Historie změn"));
    setWindowIcon(Images::icon(Images::Program));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setWallpaper(Images::loginWallpaper);

    m_table = new QComboBox(this);
    m_table->setObjectName(QStringLiteral("table"));
    // The first item carries an empty QString as its data; refill passes that straight into
    // AuditQuery::table.
    m_table->addItem(QStringLiteral("Všechny tabulky"), QString());
    for (TableId t : auditedTables) {
        const TableDef &def = tableDef(t);
        // An item's data is the table's label, the same text it shows; refill sends that label as
        // the table filter.
        m_table->addItem(QString::fromLatin1(def.label), QString::fromLatin1(def.label));
    }
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("operator"));
    m_from = periodEdit(this, "from");
    m_to = periodEdit(this, "to");
    m_export = new QPushButton(QStringLiteral("&Export"), this);
    m_export->setObjectName(QStringLiteral("export"));
    m_export->setToolTip(QStringLiteral("Zapíše zobrazené změny do souboru CSV"));
    // Both buttons take a fixed size below, in dialog units.
    m_close = new QPushButton(Images::icon(Images::Storno), QStringLiteral("&CZavřít"), this);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setToolTip(QStringLiteral("Zavře okno"));

    // The model reads through the context's store, not through the FileManager tables opened in
    // openTables.
    m_model = new AuditModel(context.store(), this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    // Rows are four pixels taller than a line of the list's font.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setStatusTip(QStringLiteral("Změny záznamů provedené v programu, nejnovější nahoře"));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(duX(4), duY(4), duX(4), duY(4));
    grid->setHorizontalSpacing(duX(3));
    grid->setVerticalSpacing(duY(3));
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("&Tabulka:"), m_table), 0, 0);
    grid->addWidget(m_table, 0, 1);
    grid->addWidget(label(QStringLiteral("&Operátor:"), m_operator), 0, 2);
    grid->addWidget(m_operator, 0, 3);
    grid->addWidget(label(QStringLiteral("&Od:"), m_from), 0, 4);
    grid->addWidget(m_from, 0, 5);
    grid->addWidget(label(QStringLiteral("&Do:"), m_to), 0, 6);
    grid->addWidget(m_to, 0, 7);
    grid->setColumnStretch(8, 1);
    grid->addWidget(m_list, 1, 0, 1, 9);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_export);
    buttons->addWidget(m_close);
    grid->addLayout(buttons, 2, 0, 1, 9);
    m_export->setFixedSize(duX(45), duY(14));
    m_close->setFixedSize(duX(45), duY(14));

    // Closes the window the procedure is placed in, not only this widget.
    connect(m_close, &QPushButton::clicked, this, [this] { placedWindow()->close(); });
    connect(m_export, &QPushButton::clicked, this, &HistorieZmen::exportShown);
    // Every filter change reloads at once. fillOperators blocks the operator combo's signals while
    // it rebuilds the list, so no reload runs on a half-filled list.
    for (QComboBox *c : {m_table, m_operator})
        connect(c, &QComboBox::currentIndexChanged, this, &HistorieZmen::refill);
    for (QDateEdit *d : {m_from, m_to})
        connect(d, &QDateEdit::dateChanged, this, &HistorieZmen::refill);

    // The tab order follows the layout, left to right and top to bottom.
    setTabOrder({m_table, m_operator, m_from, m_to, m_list, m_export, m_close});
    setDesignedSize(480, 220, true);
}

void HistorieZmen::openTables()
{
    // Only the address book is opened, for fillOperators; the audit itself is read through the
    // store.
    context().file(TableId::ADR_DAT).open();
}

void HistorieZmen::closeTables()
{
    context().file(TableId::ADR_DAT).close();
}

bool HistorieZmen::prepareWindow()
{
    // The operator list is filled first, so refill finds its first item selected ("all", with no
    // data) and applies no operator filter.
    fillOperators();
    refill();
    // The columns as wide as what the first page shows (a long note no wider than a third of
    // the window); the user's widths are kept when the filters change.
    m_list->resizeColumnsToContents();
    // Each column is capped at duX(160) after sizing to the first page, so that one long value
    // does not push the others out of view.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_list->setColumnWidth(c, std::min(m_list->columnWidth(c), duX(160)));
    return true;
}

// The operators are the people of the address book, by name, and nobody ("—") for the changes
// made in an installation without people.
void HistorieZmen::fillOperators()
{
    // Without the blocker, clear and addItem would change the current index and fire refill on
    // each step.
    const QSignalBlocker blocker(m_operator);
    m_operator->clear();
    // An invalid QVariant marks "all operators"; refill turns it into byOperator false.
    m_operator->addItem(QStringLiteral("Všichni"), QVariant());
    // The "nobody" item carries kod 0, a real value that refill filters by.
    m_operator->addItem(Audit::nobody(), QVariant(qlonglong(0)));
    FileManager &people = context().file(TableId::ADR_DAT);
    PageRequest req = PageRequest::forKey(people.def(), ADR::KeyNazev);
    req.limit = 0;
    std::vector<Record> rows;
    // If the address book cannot be read, the list keeps only the two fixed items and no message
    // is shown.
    if (!people.readPage(req, &rows).ok())
        return;
    // Each person shows as "name (kod)" and carries its kod as a qlonglong for refill.
    for (const Record &p : rows)
        m_operator->addItem(QStringLiteral("%1 (%2)").arg(p.text(ADR::NAZEV)).arg(p.integer(ADR::KOD)),
                            QVariant(qlonglong(p.integer(ADR::KOD))));
}

// Turns the current filter values into an AuditQuery and resets the model with it; the model's
// first page replaces what the list showed.
void HistorieZmen::refill()
{
    AuditQuery q;
    q.table = m_table->currentData().toString();
    const QVariant op = m_operator->currentData();
    // Any valid data filters by operator, including kod 0 for "nobody"; for "all", toLongLong of
    // the invalid variant gives 0, but byOperator is false, so that 0 is not used.
    q.byOperator = op.isValid();
    q.operatorKod = op.toLongLong();
    // A date left at the minimum sets no bound. A chosen "from" becomes the start of its day and a
    // chosen "to" the end of its day, so both days are included; a "from" later than "to" is
    // passed on unchanged.
    if (m_from->date() > m_from->minimumDate())
        q.from = m_from->date().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    if (m_to->date() > m_to->minimumDate())
        q.to = m_to->date().toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
    QString error;
    // A failed read is reported as ReadFailed of "audit". The model is still reset, and paging
    // stays off.
    if (!m_model->setQuery(q, &error)) {
        MessageArgs args;
        args.file = QStringLiteral("audit");
        args.errorText = error;
        reportMessage(MessageId::ReadFailed, args);
    }
}

// Writes by the model's current query, so the file follows the filters even for rows the list has
// not loaded yet.
bool HistorieZmen::exportTo(const QString &path, QString *error, qint64 *written)
{
    return Audit::writeCsv(context().store(), m_model->query(), path, written, error);
}

void HistorieZmen::setAskPath(AskPath ask)
{
    askPath() = std::move(ask);
}

void HistorieZmen::exportShown()
{
    // The hook from setAskPath wins when set; otherwise a save dialog suggests a default file name
    // with a CSV filter.
    const QString path =
        askPath() ? askPath()(this)
                  : QFileDialog::getSaveFileName(this, QStringLiteral("Export"), QStringLiteral("historie_zmen.csv"),
                                                 QStringLiteral("CSV (*.csv)"));
    // An empty path means the dialog was cancelled; nothing is written and no message is shown.
    if (path.isEmpty())
        return;
    QString error;
    qint64 written = 0;
    MessageArgs args;
    args.file = path;
    if (!exportTo(path, &error, &written)) {
        args.errorText = error;
        reportMessage(MessageId::AuditExportFailed, args);
        return;
    }
    // Picks the Czech plural form of the count: 1 has its own form, 2 to 4 another, and every
    // other count the third form. For example, 3 gives "3 záznamy", while 0, 5 and 22 all take the
    // "záznamů" form, because only 2 to 4 is tested.
    args.message = written == 1 ? QStringLiteral("1 záznam")
                   : written >= 2 && written <= 4 ? QStringLiteral("%1 záznamy").arg(written)
                                                  : QStringLiteral("%1 záznamů").arg(written);
    reportMessage(MessageId::AuditExported, args);
}

// Creates the window without a parent.
ProcedureWindow *startHistorieZmen(DataContext &context)
{
    return new HistorieZmen(context);
}
