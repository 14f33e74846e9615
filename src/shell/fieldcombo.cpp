/*
 * A combo box bound to a field: each entry pairs shown text with a stored value, and the field's
 * value, once set, selects the entry whose stored value matches it. fillFrom() replaces the
 * entries with every row read through a source key. fieldValue() gives back the value exactly as
 * set while the user stays on the entry it selected.
 */
#include "fieldcombo.h"

#include "filemanager.h"
#include "picture.h"

FieldCombo::FieldCombo(QWidget *parent)
    : QComboBox(parent)
{
}

void FieldCombo::addEntry(const QString &text, const QVariant &value)
{
    addItem(text, value);
    // Adding the first entry of an empty list selects it; the list shows the field's value.
    selectShownValue();
}

bool FieldCombo::fillFrom(FileManager &source, int key, int displayField, int valueField,
                          const QString &displayPicture)
{
    clear();
    PageRequest request = PageRequest::forKey(source.def(), key);
    request.limit = 0;
    std::vector<Record> rows;
    const StoreResult r = source.readPage(request, &rows);
    if (!r.ok()) {
        // After a failed read the list stays empty, so selecting the shown value leaves no entry
        // current.
        reportFailure(r, source.def(), false);
        selectShownValue();
        return false;
    }
    const Picture picture = displayPicture.isEmpty() ? Picture() : Picture::parse(displayPicture);
    for (const Record &row : rows) {
        const QString text = picture.isValid() ? picture.format(row.value(displayField)) : row.text(displayField);
        addItem(text, row.value(valueField));
    }
    selectShownValue();
    return true;
}

int FieldCombo::findValue(const QVariant &value) const
{
    for (int i = 0; i < count(); ++i) {
        const QVariant entry = itemData(i);
        // Entries without data never match, so a value can only select an entry that carries one.
        if (entry.isValid() && BoundControl::sameValue(entry, value))
            return i;
    }
    return -1;
}

void FieldCombo::selectShownValue()
{
    // Before any value is set, and for a value not in the list, the index is -1 and no entry is
    // current.
    m_shownIndex = m_hasValue ? findValue(m_value) : -1;
    setCurrentIndex(m_shownIndex);
}

void FieldCombo::setFieldValue(const QVariant &value)
{
    m_value = value;
    m_hasValue = true;
    selectShownValue();
}

bool FieldCombo::fieldValue(QVariant *value) const
{
    const int index = currentIndex();
    // Leaving the selection untouched returns the value as set rather than the entry's data, which
    // sameValue() may have matched without it being identical.
    if (index == m_shownIndex && m_hasValue)
        *value = m_value;
    else if (index >= 0)
        *value = itemData(index);
    else
        *value = QVariant();
    return true;
}

void FieldCombo::setViewOnly(bool viewOnly)
{
    setEnabled(!viewOnly);
}
