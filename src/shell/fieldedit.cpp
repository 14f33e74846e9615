/*
 * A line edit that formats its value through a picture and parses the typed text back through the
 * same picture. The validator refuses keystrokes that outgrow the picture, and the rejected input
 * shows the picture's size as a tooltip. readInput() is the single parse behind fieldValue(),
 * problem() and value(). The last shown value and its text are kept, so text the user left
 * untouched gives back that exact value instead of a reparse.
 */
#include "fieldedit.h"

#include "fieldlimits.h"
#include "picturevalidator.h"

#include <QFocusEvent>
#include <QToolTip>

FieldEdit::FieldEdit(const QString &picture, QWidget *parent)
    : QLineEdit(parent)
{
    // The validator must exist before setPicture(), which hands the picture on to it.
    m_validator = new PictureValidator(Picture(), this);
    setValidator(m_validator);
    setPicture(Picture::parse(picture));
    // Until a value is set, untouched (empty) text stands for an empty string under a text picture
    // and for 0 otherwise.
    m_value = m_picture.kind() == Picture::Kind::Text ? QVariant(QString()) : QVariant(qlonglong(0));
    m_shownText = text();
    connect(this, &QLineEdit::inputRejected, this, &FieldEdit::showSizeRefused);
}

void FieldEdit::setPicture(const Picture &picture)
{
    m_picture = picture;
    m_validator->setPicture(picture);
    // Only a text picture with a width caps the length; other pictures leave the length unlimited
    // here.
    if (m_picture.kind() == Picture::Kind::Text && m_picture.width() > 0)
        setMaxLength(m_picture.width());
}

void FieldEdit::fitToField(const FieldDef &field)
{
    // The picture is narrowed only when its kind matches the field's. Only a text field turns on
    // the code page check.
    if (m_picture.kind() == Picture::Kind::Text && field.isText()) {
        setPicture(m_picture.limitedToLength(FieldLimits::textCapacity(field)));
        m_codePage1250 = true;
    } else if (m_picture.kind() == Picture::Kind::Number && !field.isText()) {
        setPicture(m_picture.limitedTo(FieldLimits::minimum(field), FieldLimits::maximum(field)));
    }
}

void FieldEdit::setDisplayOnly(bool displayOnly)
{
    m_displayOnly = displayOnly;
    setReadOnly(displayOnly);
    setFrame(!displayOnly);
    setFocusPolicy(displayOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void FieldEdit::setFieldValue(const QVariant &value)
{
    m_value = value;
    setText(m_picture.format(value));
    m_shownText = text();
    setCursorPosition(0);
}

bool FieldEdit::readInput(QVariant *value, QString *problem) const
{
    // Unchanged text returns the stored value itself, so a value whose formatting drops detail is
    // not altered by a reparse.
    if (text() == m_shownText) {
        *value = m_value;
        return true;
    }
    QVariant typed;
    if (!m_picture.parseInput(text(), &typed, problem))
        return false;
    if (m_codePage1250) {
        const QList<uint> characters = text().toUcs4();
        for (const uint c : characters) {
            // Characters beyond 0xFFFF cannot fit in one QChar and are refused before the
            // conversion, which would truncate them.
            if (c > 0xFFFF || !FieldLimits::isCp1250(QChar(char16_t(c)))) {
                *problem = QStringLiteral("obsahuje znak „%1“ mimo českou znakovou sadu")
                               .arg(QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1));
                return false;
            }
        }
    }
    *value = typed;
    return true;
}

bool FieldEdit::fieldValue(QVariant *value) const
{
    QString ignored;
    return readInput(value, &ignored);
}

QString FieldEdit::problem() const
{
    QVariant ignored;
    QString why;
    return readInput(&ignored, &why) ? QString() : why;
}

QVariant FieldEdit::value() const
{
    QVariant v;
    // When the input does not parse, the last shown value stands.
    return fieldValue(&v) ? v : m_value;
}

void FieldEdit::setViewOnly(bool viewOnly)
{
    // A display-only entry stays read-only whatever view-only mode asks.
    if (!m_displayOnly)
        setReadOnly(viewOnly);
}

void FieldEdit::showSizeRefused()
{
    // The keystroke that did not fit is not shown; say so, where the user looks.
    const QString size = m_picture.sizeText();
    if (!size.isEmpty())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), size.at(0).toUpper() + size.mid(1) + QLatin1Char('.'),
                           this);
}

void FieldEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // A mouse click keeps its own cursor position, and a read-only entry is never selected.
    if (event->reason() == Qt::MouseFocusReason || isReadOnly())
        return;
    selectAll();
}
