#pragma once

#include "boundcontrol.h"
#include "picture.h"

#include <QLineEdit>

class PictureValidator;

// An entry with a picture: shows its value formatted by the picture and gives back what the
// user typed as a value of the picture, or nothing. While the user types it refuses only what
// outgrows it (a fourth digit in "n3", a character beyond a text's length, with a tooltip
// saying so); any other text stays as typed and is judged as a whole when the value is taken:
// problem() then says what the entry takes. Bound to a field, it takes only what the field
// holds: the numbers of its range, as many characters of code page 1250 as it keeps.
// A display-only entry shows its value without a frame and takes neither the focus nor typing.
class FieldEdit : public QLineEdit, public BoundControl
{
    Q_OBJECT

public:
    // `picture` as the windows write it, "@s30", "@n-7.0", "@D17", "@T8"...
    explicit FieldEdit(const QString &picture, QWidget *parent = nullptr);

    // The picture the entry keeps to (narrowed to its field once bound).
    const Picture &picture() const { return m_picture; }

    void setDisplayOnly(bool displayOnly);
    bool isDisplayOnly() const override { return m_displayOnly; }

    QWidget *widget() override { return this; }
    void setFieldValue(const QVariant &value) override;
    bool fieldValue(QVariant *value) const override;
    QString problem() const override;
    void fitToField(const FieldDef &field) override;
    void setViewOnly(bool viewOnly) override;

    // The value the entry stands for now: what the user typed, or the value last shown while
    // the input is not a value.
    QVariant value() const;

protected:
    // An entry the focus reaches by the keyboard or as the window opens has its text selected,
    // so typing replaces the value shown ("0", a date) instead of adding to it.
    void focusInEvent(QFocusEvent *event) override;

private:
    void setPicture(const Picture &picture);
    bool readInput(QVariant *value, QString *problem) const;
    void showSizeRefused();

    Picture m_picture;
    PictureValidator *m_validator = nullptr;
    QVariant m_value;      // the value last shown
    QString m_shownText;   // its text as shown
    bool m_displayOnly = false;
    bool m_codePage1250 = false;  // a text field: only characters of code page 1250
};
