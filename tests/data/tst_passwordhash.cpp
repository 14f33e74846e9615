#include "passwordhash.h"

#include <QRandomGenerator>
#include <QtTest>

// How the address book keeps login passwords: a salted hash in the field's 20 characters, and
// the login's comparison of what is typed with a hashed or a clear stored value.
class TstPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void storedFormFitsTheFieldAndHidesThePassword();
    void emptyPasswordStaysEmpty_data();
    void emptyPasswordStaysEmpty();
    void sameSeedSameSaltAndEverySaltItsOwn();
    void hashOfAnEarlierBuildStillMatches();
    void comparedAsTheLoginSays_data();
    void comparedAsTheLoginSays();
};

void TstPasswordHash::storedFormFitsTheFieldAndHidesThePassword()
{
    const QString password = QStringLiteral("Tajne-Heslo-77");
    const QString stored = PasswordHash::hash(password);
    QCOMPARE(stored.size(), 20);
    QCOMPARE(stored.at(0), QChar(0x0001));
    QVERIFY(PasswordHash::isHashed(stored));
    QVERIFY(!stored.contains(password));
    QVERIFY(!stored.contains(QLatin1Char(' ')));  // no trailing blank a STRING field would drop
    for (qsizetype i = 1; i < stored.size(); ++i)
        QVERIFY2(stored.at(i).unicode() > 0x20 && stored.at(i).unicode() < 0x7f, qPrintable(stored));
    // A fresh salt each time: one password stored twice gives two values, both right.
    const QString again = PasswordHash::hash(password);
    QVERIFY(again != stored);
    QVERIFY(PasswordHash::matches(password, stored));
    QVERIFY(PasswordHash::matches(password, again));
    // A stored value is no password: typing it in does not enter.
    QVERIFY(!PasswordHash::matches(stored, stored));
    QVERIFY(!PasswordHash::isHashed(password));
}

void TstPasswordHash::emptyPasswordStaysEmpty_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("empty") << QString();
    QTest::newRow("only blanks") << QStringLiteral("    ");
}

void TstPasswordHash::emptyPasswordStaysEmpty()
{
    QFETCH(QString, password);
    QCOMPARE(PasswordHash::hash(password), QString());
    QVERIFY(PasswordHash::matches(QString(), QString()));
    QVERIFY(!PasswordHash::matches(QStringLiteral("x"), QString()));
}

void TstPasswordHash::sameSeedSameSaltAndEverySaltItsOwn()
{
    QRandomGenerator a(7);
    QRandomGenerator b(7);
    const QString first = PasswordHash::hash(QStringLiteral("101"), a);
    QCOMPARE(PasswordHash::hash(QStringLiteral("101"), b), first);
    // The next person of the same seed gets a salt of his own, even with the same password.
    QVERIFY(PasswordHash::hash(QStringLiteral("101"), a).mid(1, 6) != first.mid(1, 6));
}

// Stored values must match in every later build: a change of the rounds, the salt's use or the
// text encoding would lock every person out. These were made apart from the program, with
// PBKDF2-HMAC-SHA256 over 24000 rounds of the UTF-8 password and the salt "AbCd12".
void TstPasswordHash::hashOfAnEarlierBuildStillMatches()
{
    const QString czech = QChar(0x0001) + QStringLiteral("AbCd12Oxwml5PaIADMf");
    QVERIFY(PasswordHash::matches(QString::fromUtf8("Žluťoučký kůň"), czech));
    QVERIFY(!PasswordHash::matches(QString::fromUtf8("Zlutoucky kun"), czech));
    const QString demo = QChar(0x0001) + QStringLiteral("AbCd12Th4mNlW30L9NP");
    QVERIFY(PasswordHash::matches(QStringLiteral("demo"), demo));
    QVERIFY(!PasswordHash::matches(QStringLiteral("Demo"), demo));
}

void TstPasswordHash::comparedAsTheLoginSays_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("match");
    QTest::newRow("equal") << "Heslo1" << "Heslo1" << true;
    QTest::newRow("letter case differs") << "heslo1" << "Heslo1" << false;
    QTest::newRow("trailing blanks typed") << "Heslo1   " << "Heslo1" << true;
    QTest::newRow("trailing blanks stored") << "Heslo1" << "Heslo1    " << true;
    QTest::newRow("leading blank matters") << " Heslo1" << "Heslo1" << false;
    QTest::newRow("prefix only") << "Hes" << "Heslo1" << false;
    QTest::newRow("blank against a password") << "" << "x" << false;
    QTest::newRow("Czech letters") << QString::fromUtf8("Žluťoučký") << QString::fromUtf8("Žluťoučký") << true;
    QTest::newRow("Czech letters without their marks") << "Zlutoucky" << QString::fromUtf8("Žluťoučký") << false;
    QTest::newRow("compared as 20 characters") << "abcdefghijklmnopqrstXYZ" << "abcdefghijklmnopqrst" << true;
    QTest::newRow("the 20th character counts") << "abcdefghijklmnopqrsX" << "abcdefghijklmnopqrst" << false;
}

// The same comparison for a password stored in clear (an installation from before the hashing)
// and for its hash.
void TstPasswordHash::comparedAsTheLoginSays()
{
    QFETCH(QString, typed);
    QFETCH(QString, password);
    QFETCH(bool, match);
    QCOMPARE(PasswordHash::matches(typed, password), match);
    QCOMPARE(PasswordHash::matches(typed, PasswordHash::hash(password)), match);
}

QTEST_GUILESS_MAIN(TstPasswordHash)
#include "tst_passwordhash.moc"
