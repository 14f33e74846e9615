#pragma once

#include "picture.h"

#include <QValidator>

// Keeps an entry to the size its picture allows while the user types: a keystroke that makes
// the text outgrow the entry (a fourth digit in a number of three, a character beyond a text's
// length) is refused (Invalid). Any other text stays as typed, so that nothing typed is ever
// dropped from the middle of a value: it is Acceptable when Picture::parseInput() takes it and
// Intermediate otherwise, and the form refuses it, saying why, when the value is taken.
class PictureValidator : public QValidator
{
    Q_OBJECT

public:
    explicit PictureValidator(const Picture &picture, QObject *parent = nullptr);

    const Picture &picture() const { return m_picture; }
    void setPicture(const Picture &picture);

    State validate(QString &input, int &pos) const override;

private:
    Picture m_picture;
};
