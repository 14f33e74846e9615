/*
 * Fills a two-column drop-down (name, code) with every person of the people file in name order and
 * turns the user's pick into that person's code. The popup is a tree view sized from the font.
 * fillPeople reloads the rows and reselects whatever setFieldValue last showed. fieldValue
 * reports, in order of precedence, a person chosen in the list, an emptied field as zero, or the
 * base combo's own value; choose and the Delete/Backspace key set the state it reads.
 */
#include "cardholdercombo.h"

#include "filemanager.h"
#include "picture.h"
#include "schema.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

constexpr int NameColumn = 0;
constexpr int CodeColumn = 1;
constexpr int NameWidthDu = 208;
constexpr int CodeWidthDu = 16;
// Role on the name item that holds the person's row id, which choose reads back to fetch the
// person; Qt::UserRole on the same item holds the person's code.
constexpr int RowIdRole = Qt::UserRole + 1;

} // namespace

CardHolderCombo::CardHolderCombo(FileManager &people, QWidget *parent)
    : FieldCombo(parent)
    , m_people(people)
    , m_model(new QStandardItemModel(0, 2, this))
{
    m_model->setHorizontalHeaderLabels({QStringLiteral("Nazev"), QStringLiteral("Kod")});
    m_model->horizontalHeaderItem(NameColumn)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_model->horizontalHeaderItem(CodeColumn)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *view = new QTreeView;
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(QHeaderView::Interactive);
    setModel(m_model);
    setView(view);
    setModelColumn(NameColumn);
    // Widths come from the column sizes in quarters of the average character width, rounded: with
    // 6-pixel characters the name column is (208*6+2)/4 = 312 pixels.
    const int charWidth = fontMetrics().averageCharWidth();
    const int nameWidth = (NameWidthDu * charWidth + 2) / 4;
    // The code column holds four digits at least, whatever the font.
    const int codeWidth = std::max((CodeWidthDu * charWidth + 2) / 4, fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    view->setColumnWidth(NameColumn, nameWidth);
    view->setColumnWidth(CodeColumn, codeWidth);
    // The popup is at least as wide as both columns plus its frame on each side, so neither column
    // is cut off even when the combo itself is narrower.
    view->setMinimumWidth(nameWidth + codeWidth + view->frameWidth() * 2);
    connect(this, &QComboBox::activated, this, &CardHolderCombo::choose);
}

bool CardHolderCombo::fillPeople()
{
    const QSignalBlocker quiet(this);
    m_model->removeRows(0, m_model->rowCount());
    m_chosenIndex = -1;
    // If use fails, the list stays empty and false is returned with no report; a failing read is
    // reported and also returns false.
    bool ok = m_people.use();
    if (ok) {
        PageRequest request = PageRequest::forKey(m_people.def(), ADR::KeyNazev);
        request.limit = 0;  // the whole address book
        std::vector<Record> rows;
        const StoreResult result = m_people.readPage(request, &rows);
        if (result.ok()) {
            const Picture name = Picture::parse(QStringLiteral("@s52"));
            const Picture code = Picture::parse(QStringLiteral("@N4"));
            for (const Record &r : rows) {
                auto *nameItem = new QStandardItem(name.format(r.text(ADR::NAZEV)));
                nameItem->setData(QVariant(qlonglong(r.integer(ADR::KOD))), Qt::UserRole);
                nameItem->setData(QVariant(qlonglong(r.rowId())), RowIdRole);
                auto *codeItem = new QStandardItem(code.format(r.integer(ADR::KOD)));
                codeItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                m_model->appendRow({nameItem, codeItem});
            }
        } else {
            reportFailure(result, m_people.def(), false);
            ok = false;
        }
    }
    // Filling an empty list selects its first row: the list shows the holder again instead.
    if (m_hasShownValue)
        FieldCombo::setFieldValue(m_shownValue);
    else
        setCurrentIndex(-1);
    return ok;
}

void CardHolderCombo::setFieldValue(const QVariant &value)
{
    m_shownValue = value;
    m_hasShownValue = true;
    // A value set from the record replaces any earlier pick or emptying, so fieldValue falls back
    // to the base combo until the user acts again.
    m_chosenIndex = -1;
    m_emptied = false;
    FieldCombo::setFieldValue(value);
}

bool CardHolderCombo::fieldValue(QVariant *value) const
{
    const int index = currentIndex();
    // Only the row the user activated last yields the code read in choose; if the current row has
    // moved since, the base combo's value is used.
    if (index >= 0 && index == m_chosenIndex) {
        *value = QVariant(qlonglong(m_chosenCode));
        return true;
    }
    if (index < 0 && m_emptied) {
        *value = QVariant(qlonglong(0));
        return true;
    }
    return FieldCombo::fieldValue(value);
}

void CardHolderCombo::choose(int index)
{
    m_emptied = false;
    m_chosenIndex = index;
    m_chosenCode = 0;
    if (index < 0 || index >= m_model->rowCount())
        return;
    const qint64 rowId = m_model->item(index, NameColumn)->data(RowIdRole).toLongLong();
    // The person is read again into a record of its own: the form's person buffer (that of the
    // people window the form may have been started from) stays as it is.
    Record person(TableId::ADR_DAT);
    // If the row cannot be read, the code stays zero and fieldValue returns zero for this pick.
    if (m_people.readRow(rowId, &person).ok())
        m_chosenCode = person.integer(ADR::KOD);
}

void CardHolderCombo::keyPressEvent(QKeyEvent *event)
{
    // Keypad keys still count as plain, so the keypad's Delete empties the field too; Delete with
    // Shift or Ctrl goes to the base combo.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && isEnabled() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        setCurrentIndex(-1);
        m_chosenIndex = -1;
        m_emptied = true;
        event->accept();
        return;
    }
    FieldCombo::keyPressEvent(event);
}
