#pragma once

#include <QString>

class QRandomGenerator;

// The login passwords of the address book (ADR:PASS) as the program stores them: never in
// clear, but as a salted, deliberately slow hash that fits the field's 20 characters:
//
//   marker (1 character, U+0001) | salt (6 characters) | hash (13 characters)
//
// The hash is PBKDF2-HMAC-SHA256 of the password (UTF-8) with the salt over `Rounds` rounds,
// its first 78 bits written in the base64 alphabet, like the salt (36 random bits). No
// password typed on a keyboard starts with the marker (a control character), so a value
// without it is a password still stored in clear (an installation from before the hashing, or a
// person written by another tool); the login compares such a value as a text and then stores
// its hash (Login).
//
// A password is taken as the login compares it: its first 20 characters without trailing
// blanks, letter case significant. An empty password is no password and is stored empty.
namespace PasswordHash {

constexpr int StoredLength = 20;
constexpr QChar Marker = QChar(0x0001);
constexpr int SaltLength = 6;
constexpr int HashLength = StoredLength - 1 - SaltLength;
// Rounds of PBKDF2: one check takes some 50 ms on the machines the program runs on
// (bench_password measures it).
constexpr int Rounds = 24000;

// What of a typed or stored password counts: the first 20 characters without trailing blanks.
QString significant(const QString &password);

// Whether `stored` is a hash of this scheme (and not a password in clear).
bool isHashed(const QString &stored);

// The value to store for `password`: its hash with a fresh salt from the system's random
// source, or the empty text for an empty password. With `random` the salt comes from that
// generator instead (the demo installation, made the same from the same seed).
QString hash(const QString &password);
QString hash(const QString &password, QRandomGenerator &random);

// The login's comparison of a typed password with the stored value: a hashed value by hashing
// the typed password with its salt, a value in clear as texts (both as significant()).
bool matches(const QString &typed, const QString &stored);

} // namespace PasswordHash
