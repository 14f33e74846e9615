/*
 * Hides the stored value: setFieldValue keeps it and blanks the entry, and fieldValue returns it
 * until text is typed, then returns that text's hash.
 */
#include "passwordedit.h"

#include "passwordhash.h"

PasswordEdit::PasswordEdit(QWidget *parent)
    : FieldEdit(QStringLiteral("@s20"), parent)
{
}

void PasswordEdit::setFieldValue(const QVariant &value)
{
    m_stored = value.toString();
    FieldEdit::setFieldValue(QString());
}

bool PasswordEdit::fieldValue(QVariant *value) const
{
    const QString typed = PasswordHash::significant(text());
    if (typed.isEmpty()) {
        *value = m_stored;
        return true;
    }
    // Rehashes only when the text is new, so repeated reads return one hash.
    if (typed != m_hashedText || m_hash.isEmpty()) {
        m_hash = PasswordHash::hash(typed);
        m_hashedText = typed;
    }
    *value = m_hash;
    return true;
}
