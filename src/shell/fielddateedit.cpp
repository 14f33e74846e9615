/*
 * Pairs a date entry with a calendar button. Every bound-control call goes to the inner entry,
 * which alone holds the value. The button runs pickDate() and is disabled together with the entry
 * in view-only mode.
 */
#include "fielddateedit.h"

#include "datepicker.h"
#include "fieldedit.h"

#include <QHBoxLayout>
#include <QPushButton>

FieldDateEdit::FieldDateEdit(QWidget *parent)
    : QWidget(parent)
{
    m_entry = new FieldEdit(QStringLiteral("@D17"), this);
    m_button = new QPushButton(QStringLiteral("Kalendář"), this);
    // Tab focus only: a click on the button does not take the focus from the entry.
    m_button->setFocusPolicy(Qt::TabFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_entry, 1);
    layout->addWidget(m_button);
    // Focus given to the composite goes to the entry, so setFocus and the tab order reach the
    // text.
    setFocusProxy(m_entry);
    connect(m_button, &QPushButton::clicked, this, &FieldDateEdit::pickDate);
}

QWidget *FieldDateEdit::focusTarget()
{
    return m_entry;
}

void FieldDateEdit::setFieldValue(const QVariant &value)
{
    m_entry->setFieldValue(value);
}

bool FieldDateEdit::fieldValue(QVariant *value) const
{
    return m_entry->fieldValue(value);
}

QString FieldDateEdit::problem() const
{
    return m_entry->problem();
}

void FieldDateEdit::fitToField(const FieldDef &field)
{
    m_entry->fitToField(field);
}

void FieldDateEdit::setViewOnly(bool viewOnly)
{
    m_entry->setViewOnly(viewOnly);
    m_button->setEnabled(!viewOnly);
}

bool FieldDateEdit::pickDate()
{
    // A date typed but not yet accepted counts: the picker opens on what the entry shows.
    const qint32 current = qint32(m_entry->value().toLongLong());
    const std::optional<qint32> chosen = DatePicker::choose(current, this);
    if (!chosen)
        return false;
    // The chosen day becomes the new shown value, replacing whatever was typed.
    m_entry->setFieldValue(qlonglong(*chosen));
    emit datePicked(*chosen);
    return true;
}
