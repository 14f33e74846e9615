/*
 * Judges typed text by a Picture: text beyond its size is Invalid, text it parses is Acceptable,
 * and the rest Intermediate.
 */
#include "picturevalidator.h"

PictureValidator::PictureValidator(const Picture &picture, QObject *parent)
    : QValidator(parent)
    , m_picture(picture)
{
}

void PictureValidator::setPicture(const Picture &picture)
{
    m_picture = picture;
    // Emitting changed() lets widgets that use this validator check their text again under the new
    // picture.
    emit changed();
}

QValidator::State PictureValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    if (!m_picture.withinSize(input))
        return Invalid;
    QVariant value;
    return m_picture.parseInput(input, &value) ? Acceptable : Intermediate;
}
