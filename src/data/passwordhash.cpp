/*
 * Implements the stored password scheme: hash() salts and derives the value to store, and
 * matches() checks a typed password against a hashed or a clear stored value, both through
 * significant().
 */
#include "passwordhash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {

// The alphabet has 64 characters, so random.bounded(64) picks each salt character with equal
// chance.
const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

QString derive(const QString &password, const QString &salt)
{
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              salt.toLatin1(), PasswordHash::Rounds, 32);
    // The 32-byte key encodes to 44 base64 characters; only the first HashLength (13) are kept, so
    // the value fits the field.
    return QString::fromLatin1(key.toBase64().left(PasswordHash::HashLength));
}

// Compares every character whatever the first difference, so that the time a check takes
// tells nothing of how much of the hash was right.
bool sameText(const QString &a, const QString &b)
{
    // Only a difference in length returns early.
    if (a.size() != b.size())
        return false;
    char16_t diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= a.at(i).unicode() ^ b.at(i).unicode();
    return diff == 0;
}

} // namespace

namespace PasswordHash {

QString significant(const QString &password)
{
    QString text = password.left(StoredLength);
    qsizetype end = text.size();
    // For example, "abc  " keeps "abc". The cut to StoredLength comes first, so blanks beyond
    // character 20 never count.
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

bool isHashed(const QString &stored)
{
    return stored.size() == StoredLength && stored.at(0) == Marker;
}

QString hash(const QString &password)
{
    return hash(password, *QRandomGenerator::system());
}

QString hash(const QString &password, QRandomGenerator &random)
{
    const QString clear = significant(password);
    if (clear.isEmpty())
        return QString();
    QString salt;
    for (int i = 0; i < SaltLength; ++i)
        salt += QLatin1Char(Alphabet[random.bounded(64)]);
    return Marker + salt + derive(clear, salt);
}

bool matches(const QString &typed, const QString &stored)
{
    if (!isHashed(stored))
        return significant(typed) == significant(stored);
    const QString clear = significant(typed);
    if (clear.isEmpty())
        return false;  // an empty password is stored empty, never hashed
    // The salt is the 6 characters after the marker, and the hash is the 13 that follow it.
    const QString salt = stored.mid(1, SaltLength);
    return sameText(derive(clear, salt), stored.mid(1 + SaltLength));
}

} // namespace PasswordHash
