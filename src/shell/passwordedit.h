#pragma once

#include "fieldedit.h"

// The entry of a login password ("Heslo:" of the person form), bound to a field that stores the
// password's hash (PasswordHash). It never shows the stored value: it stays blank until the user
// types a new password, and gives back the stored value as long as nothing (or only blanks) is
// typed, so saving without typing keeps the password, and an empty one stays empty. What is
// typed is given back as its hash.
class PasswordEdit : public FieldEdit
{
    Q_OBJECT

public:
    explicit PasswordEdit(QWidget *parent = nullptr);

    void setFieldValue(const QVariant &value) override;
    bool fieldValue(QVariant *value) const override;

private:
    QString m_stored;
    // The hash of what is typed, made once for the text it was made of: the form asks for the
    // value more than once (to save, to tell whether anything changed), and every hash takes a
    // deliberate while and comes with a salt of its own.
    mutable QString m_hashedText;
    mutable QString m_hash;
};
