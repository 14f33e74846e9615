/*
 * Drives the login window over an address book in a scratch directory and checks who gets in. Only
 * the person chosen last counts, the password must match exactly, and a blank one enters only when
 * the book is empty. The same check runs on every way of closing. LoginFixture seeds people, loads
 * the settings file and hands it to Shell, and replaces the program end with a hook that records
 * the exit code, so a refused login leaves the window alive to inspect. Further tests check that a
 * refusal writes no settings, that a clear stored password becomes its hash on the first good
 * login and leaves the file, and that the person logged in becomes the audit's operator.
 */
#include "audit.h"
#include "datacontext.h"
#include "demogenerator.h"
#include "login.h"
#include "passwordhash.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "settingsfile.h"
#include "shell.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

#include <memory>

// The login: who may enter, and that a wrong password ends the program without writing anything.
class tst_Login : public QObject
{
    Q_OBJECT

private slots:
    void lastChosenPersonCounts_data();
    void lastChosenPersonCounts();
    void letterCaseMatters();
    void everyWayOfClosingChecks_data();
    void everyWayOfClosingChecks();
    void emptyAddressBookEntersWithBlankPassword_data();
    void emptyAddressBookEntersWithBlankPassword();
    void peopleButNoneChosenFails();
    void unreadableAddressBookFails();
    void choosingReadsThePersonAgain();
    void wrongPasswordWritesNothing();
    void rightPasswordStoresPlacement();
    void listShowsPeopleByNameAndNoPasswords();
    void passwordEntryHidesTyping();
    void demoLoginsOfTheReadme_data();
    void demoLoginsOfTheReadme();
    void hashedOrClearStoredPassword_data();
    void hashedOrClearStoredPassword();
    void loginRemembersThePersonForTheAudit();
    void clearPasswordLeavesNoTraceAfterItsUpgrade();
};

namespace {

// One person to seed: code, name, and the password exactly as ADR:PASS will hold it.
struct Person {
    int kod;
    const char *name;
    const char *pass;
};

// A data directory with an address book, the settings of the program, and a login over them.
class LoginFixture
{
public:
    // Seeds before setUp, so the address book is complete on disk before any login opens it.
    explicit LoginFixture(std::initializer_list<Person> people = {})
    {
        seed(people);
        setUp();
    }

    // Over a demo installation made for `today`.
    explicit LoginFixture(const QDate &today)
    {
        DemoGenerator::DemoOptions demo;
        demo.today = today;
        QString error;
        // A demo that cannot be made stops the whole run, since no test over it could go on.
        if (!DemoGenerator::createDemo(dir.path(), demo, &error))
            qFatal("cannot make the demo: %s", qPrintable(error));
        setUp();
    }

    // People with their passwords stored as given (in clear, as before the hashing).
    void seed(std::initializer_list<Person> people)
    {
        for (const Person &p : people)
            seed(p.kod, QString::fromUtf8(p.name), QString::fromUtf8(p.pass));
    }

    // Each call opens, writes and closes its own context, so people added after construction are
    // on disk before open() fills the list; a failed insert ends the run.
    void seed(int kod, const QString &name, const QString &storedPassword)
    {
        DataContext seed(dir.path());
        FileManager &fm = seed.file(TableId::ADR_DAT);
        fm.open();
        fm.use();
        fm.record().clear();
        fm.record().setInteger(ADR::KOD, kod);
        fm.record().setText(ADR::NAZEV, name);
        fm.record().setText(ADR::PASS, storedPassword);
        const StoreResult r = fm.insert();
        if (!r.ok())
            qFatal("cannot seed the address book: %s", qPrintable(r.text));
        fm.close();
    }

    void setUp()
    {
        // The settings file lives in the scratch directory and Shell is pointed at it; the frame
        // area is cleared, being static state a previous test could have set.
        settings = std::make_unique<SettingsFile>(SettingsFile::pathIn(dir.path()));
        settings->load();
        Shell::setSettings(settings.get());
        Shell::setFrameArea(nullptr);
        // Instead of ending the process, the program end appends its code here: ends is {0} after
        // a refusal and stays empty after entry.
        Login::setProgramEnd([this](int code) { ends.append(code); });
    }

    // The login is deleted first because it was built over *context, which is released only after
    // this body; the static hooks are then reset so none points into this fixture.
    ~LoginFixture()
    {
        delete login.data();
        Login::setProgramEnd({});
        Shell::setSettings(nullptr);
    }

    // The login gets a fresh context, the one tests later query for its current record and open
    // tables.
    Login *open()
    {
        context = std::make_unique<DataContext>(dir.path());
        login = new Login(*context);
        login->openWindow();
        return login;
    }

    // Chooses the person of the list with this name, as a user picking the entry would.
    void choose(const char *name)
    {
        // findText matches the whole text, so the name must be exactly as the list shows it;
        // setting the index makes the same change a user's pick would.
        QComboBox *list = login->personList();
        const int index = list->findText(QString::fromUtf8(name));
        QVERIFY2(index >= 0, name);
        list->setCurrentIndex(index);
    }

    void type(const char *password)
    {
        // Cleared first, so a second call replaces the earlier typing instead of adding to it.
        login->passwordEntry()->clear();
        QTest::keyClicks(login->passwordEntry(), QString::fromUtf8(password));
    }

    bool refused() const { return reporter.saw(MessageId::WrongPassword); }

    // ADR:PASS of person `kod` as the table holds it now.
    QString storedPassword(qint64 kod) const
    {
        // Read through a separate context, so the result is what another station would see, or "?"
        // when no person has that code.
        DataContext other(dir.path());
        FileManager &fm = other.file(TableId::ADR_DAT);
        fm.open();
        const QString stored = fm.fetch(ADR::KeyKod, {kod}) ? fm.record().text(ADR::PASS) : QStringLiteral("?");
        fm.close();
        return stored;
    }

    QByteArray addressBookBytes() const
    {
        // The raw table file, for searching bytes a query would not show; empty when it cannot be
        // opened.
        QFile file(dir.file(tableDef(TableId::ADR_DAT).fileName()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ScratchDir dir;
    ScriptedReporter reporter;
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<DataContext> context;
    // Becomes null if the login is deleted after a good entry, which the tests allow for.
    QPointer<Login> login;
    // Exit codes handed to the program end, in order.
    QList<int> ends;
};

} // namespace

void tst_Login::lastChosenPersonCounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Two choices in a row: only the second person's password counts.
    QTest::newRow("B's password") << "beta" << true;
    QTest::newRow("A's password") << "alfa" << false;
}

void tst_Login::lastChosenPersonCounts()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    LoginFixture f({{1, "Adámek Aleš", "alfa"}, {2, "Bílá Běla", "beta"}});
    f.open();
    f.choose("Adámek Aleš");
    f.choose("Bílá Běla");
    f.type(typed.toUtf8().constData());
    QTest::mouseClick(f.login->okButton(), Qt::LeftButton);
    if (accepted) {
        // An accepted login may already be gone, so the QPointer is tested before the window.
        QVERIFY(f.login.isNull() || f.login->isFinished());
        QVERIFY(f.ends.isEmpty());
        QVERIFY(!f.refused());
    } else {
        // A refusal ends the program with code 0 but does not finish the window.
        QVERIFY(f.refused());
        QCOMPARE(f.ends, QList<int>{0});
        QVERIFY(!f.login->isFinished());
    }
}

void tst_Login::letterCaseMatters()
{
    LoginFixture f({{7, "Novák Jan", "Tajne"}});
    f.open();
    f.choose("Novák Jan");
    f.type("tajne");
    QTest::mouseClick(f.login->okButton(), Qt::LeftButton);
    QCOMPARE(f.ends, QList<int>{0});
    // One message only, with the exact text the refusal shows.
    QCOMPARE(f.reporter.entries().size(), 1);
    QCOMPARE(f.reporter.entries().first().text, QStringLiteral("Nespravne heslo!!!"));
}

void tst_Login::everyWayOfClosingChecks_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("response");
    QTest::newRow("OK, right") << "ok" << "tajne" << true << int(Response::Completed);
    // With the right password, Storno and the close box let the program go on, reported as
    // Cancelled; with a wrong one they end it as OK does.
    QTest::newRow("Storno, right: the program continues") << "storno" << "tajne" << true << int(Response::Cancelled);
    QTest::newRow("close box, right") << "close" << "tajne" << true << int(Response::Cancelled);
    QTest::newRow("Enter, right") << "enter" << "tajne" << true << int(Response::Completed);
    QTest::newRow("OK, wrong") << "ok" << "spatne" << false << 0;
    QTest::newRow("Storno, wrong: ends like OK") << "storno" << "spatne" << false << 0;
    QTest::newRow("close box, wrong") << "close" << "spatne" << false << 0;
}

void tst_Login::everyWayOfClosingChecks()
{
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(int, response);
    LoginFixture f({{3, "Dvořák Petr", "tajne"}});
    f.open();
    f.choose("Dvořák Petr");
    f.type(typed.toUtf8().constData());
    int finishedWith = -1;
    // finished is watched to tell a closed window from a refused one: it stays -1 when no response
    // was given.
    QObject::connect(f.login, &ProcedureWindow::finished, f.login, [&](Response r) { finishedWith = int(r); });
    if (way == QLatin1String("ok"))
        QTest::mouseClick(f.login->okButton(), Qt::LeftButton);
    else if (way == QLatin1String("storno"))
        QTest::mouseClick(f.login->stornoButton(), Qt::LeftButton);
    else if (way == QLatin1String("enter"))
        QTest::keyClick(f.login->passwordEntry(), Qt::Key_Return);
    else
        f.login->close();
    if (accepted) {
        QCOMPARE(finishedWith, response);
        QVERIFY(f.ends.isEmpty());
        QVERIFY(f.reporter.entries().isEmpty());
        // An accepted login leaves the address book closed in its context.
        QCOMPARE(f.context->file(TableId::ADR_DAT).openCount(), 0);  // its tables are closed
    } else {
        QCOMPARE(finishedWith, -1);
        QCOMPARE(f.ends, QList<int>{0});
        QVERIFY(f.refused());
        // The window stays visible because the program end only records its code here.
        QVERIFY(f.login->isVisible());
    }
}

void tst_Login::emptyAddressBookEntersWithBlankPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("blank") << "" << true;
    // With no people, a password of only blanks counts as blank; anything else typed is refused.
    QTest::newRow("only blanks") << "   " << true;
    QTest::newRow("something typed") << "x" << false;
}

void tst_Login::emptyAddressBookEntersWithBlankPassword()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    LoginFixture f;
    f.open();
    QCOMPARE(f.login->personList()->count(), 0);
    f.type(typed.toUtf8().constData());
    // passwordAccepted gives the outcome before any button is pressed.
    QCOMPARE(f.login->passwordAccepted(), accepted);
    QTest::mouseClick(f.login->okButton(), Qt::LeftButton);
    QCOMPARE(f.refused(), !accepted);
    QCOMPARE(f.ends.isEmpty(), accepted);
}

void tst_Login::peopleButNoneChosenFails()
{
    // Nobody chosen: not even a blank password, nor the password of the first person, enters.
    LoginFixture f({{1, "Adámek Aleš", ""}, {2, "Bílá Běla", "beta"}});
    f.open();
    // Nobody is preselected: Adámek's empty password must not let a blank entry in, nor Běla's
    // password without her being chosen.
    QCOMPARE(f.login->personList()->currentIndex(), -1);
    f.type("");
    QVERIFY(!f.login->passwordAccepted());
    f.type("beta");
    QVERIFY(!f.login->passwordAccepted());
    QTest::mouseClick(f.login->okButton(), Qt::LeftButton);
    QCOMPARE(f.ends, QList<int>{0});
}

void tst_Login::unreadableAddressBookFails()
{
    LoginFixture f;
    {
        // 4096 'x' bytes under the table's name are not a SQLite database, so opening reports
        // NotADatabase and the list stays empty.
        QFile junk(f.dir.file(QString::fromLatin1(tableDef(TableId::ADR_DAT).externalName) + QStringLiteral(".sqlite")));
        QVERIFY(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
        junk.write(QByteArray(4096, 'x'));
    }
    f.open();
    QVERIFY(f.reporter.saw(MessageId::NotADatabase));
    QCOMPARE(f.login->personList()->count(), 0);
    f.type("");
    // Unlike an empty book, an unreadable one lets no blank password in.
    QVERIFY(!f.login->passwordAccepted());
    QTest::mouseClick(f.login->okButton(), Qt::LeftButton);
    QCOMPARE(f.ends, QList<int>{0});
}

void tst_Login::choosingReadsThePersonAgain()
{
    LoginFixture f({{5, "Černá Eva", "stare"}});
    f.open();
    // Another station changes the password after the list was filled; choosing reads it anew.
    {
        DataContext other(f.dir.path());
        FileManager &fm = other.file(TableId::ADR_DAT);
        fm.open();
        QVERIFY(fm.fetch(ADR::KeyKod, {5}));
        fm.record().setText(ADR::PASS, QStringLiteral("nove"));
        QVERIFY(fm.update().ok());
        fm.close();
    }
    f.choose("Černá Eva");
    // The login's own context holds the person read on choosing, so its record shows code 5 and
    // her name.
    const Record &current = f.context->file(TableId::ADR_DAT).record();
    QCOMPARE(current.integer(ADR::KOD), 5);
    QCOMPARE(current.text(ADR::NAZEV), QString::fromUtf8("Černá Eva"));
    f.type("stare");
    // The password from when the list was filled no longer enters.
    QVERIFY(!f.login->passwordAccepted());
    f.type("nove");
    QVERIFY(f.login->passwordAccepted());
}

void tst_Login::wrongPasswordWritesNothing()
{
    LoginFixture f({{1, "Adámek Aleš", "alfa"}});
    // A settings file as a previous run left it.
    const QByteArray before = "[Preserved]\r\nGLO:Pocet_spusteni_programu=7\r\n[Login]\r\nMaximize=No\r\nMinimize=No\r\n"
                              "XPos=10\r\nYPos=12\r\n";
    {
        QFile ini(f.settings->path());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(before);
    }
    // Reloaded so the fixture's settings hold the written file, XPos=10 included, before the login
    // opens.
    QVERIFY(f.settings->load());
    f.open();
    f.choose("Adámek Aleš");
    f.type("beta");
    // Storno with a wrong password still checks and ends the program, and the file must stay byte
    // for byte as it was.
    QTest::mouseClick(f.login->stornoButton(), Qt::LeftButton);
    QCOMPARE(f.ends, QList<int>{0});
    QFile ini(f.settings->path());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), before);
    // Not even the copy in memory took a placement.
    QCOMPARE(f.settings->value(QStringLiteral("Login"), QStringLiteral("XPos")), QStringLiteral("10"));
}

void tst_Login::rightPasswordStoresPlacement()
{
    LoginFixture f({{1, "Adámek Aleš", "alfa"}});
    f.open();
    // A placement away from the default, so storing it on OK can be seen.
    f.login->placedWindow()->move(40, 30);
    f.choose("Adámek Aleš");
    f.type("alfa");
    QTest::mouseClick(f.login->okButton(), Qt::LeftButton);
    // After OK the settings in memory hold the Login section's state and position.
    QCOMPARE(f.settings->value(QStringLiteral("Login"), QStringLiteral("Maximize")), QStringLiteral("No"));
    QVERIFY(f.settings->contains(QStringLiteral("Login"), QStringLiteral("XPos")));
    // A window of a fixed size keeps no size.
    QVERIFY(!f.settings->contains(QStringLiteral("Login"), QStringLiteral("Width")));
}

void tst_Login::listShowsPeopleByNameAndNoPasswords()
{
    // Codes and letter case are mixed so the order can only come from Czech collation of the
    // names, not from code or byte order.
    LoginFixture f({{4, "Novák Jan", "n"}, {12, "Cibulka Karel", "c"}, {3, "Černý Ota", "č"}, {25, "adam Petr", "a"}});
    f.open();
    QComboBox *list = f.login->personList();
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->itemText(i);
    // The order of ADR:KeyNazev: Czech, regardless of letter case.
    QCOMPARE(names, (QStringList{QStringLiteral("adam Petr"), QStringLiteral("Cibulka Karel"),
                                 QString::fromUtf8("Černý Ota"), QString::fromUtf8("Novák Jan")}));
    auto *model = qobject_cast<QStandardItemModel *>(list->model());
    QVERIFY(model);
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("pass"));
    // Row 1 is Cibulka Karel, so column 1 shows his code; column 2 is titled pass, but every cell
    // of it stays empty.
    QCOMPARE(model->item(1, 1)->text(), QStringLiteral("12"));
    for (int row = 0; row < model->rowCount(); ++row)
        QCOMPARE(model->item(row, 2)->text(), QString());
    auto *view = qobject_cast<QTreeView *>(list->view());
    QVERIFY(view);
    QVERIFY(!view->header()->isHidden());
    // Widths run name widest, then the empty pass column, then the code.
    QVERIFY(view->columnWidth(0) > view->columnWidth(2));
    QVERIFY(view->columnWidth(2) > view->columnWidth(1));
}

void tst_Login::passwordEntryHidesTyping()
{
    LoginFixture f;
    f.open();
    QCOMPARE(f.login->windowTitle(), QStringLiteral("Window"));
    QCOMPARE(f.login->passwordEntry()->echoMode(), QLineEdit::Password);
    // Typing is masked and capped at 20 characters.
    QCOMPARE(f.login->passwordEntry()->maxLength(), 20);
    QCOMPARE(f.login->passwordEntry()->text(), QString());
    QCOMPARE(f.login->okButton()->text(), QStringLiteral("&OK"));
    QCOMPARE(f.login->okButton()->toolTip(), QStringLiteral("Accept operation"));
    QCOMPARE(f.login->okButton()->statusTip(), QStringLiteral("Accept Operation"));
    QCOMPARE(f.login->stornoButton()->text(), QStringLiteral("Storno"));
    QCOMPARE(f.login->stornoButton()->toolTip(), QStringLiteral("Cancel Operation"));
    QCOMPARE(f.login->stornoButton()->statusTip(), QStringLiteral("Cancel Operation"));
    QVERIFY(!f.login->okButton()->icon().isNull());
}

void tst_Login::demoLoginsOfTheReadme_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the administrator") << QStringLiteral("Správce Systému") << "demo" << true;
    QTest::newRow("a person by personal number") << QStringLiteral("Jana Nováková") << "101" << true;
    QTest::newRow("another's number") << QStringLiteral("Jana Nováková") << "102" << false;
    QTest::newRow("the administrator's password is not everyone's") << QStringLiteral("Petr Svoboda") << "demo" << false;
}

void tst_Login::demoLoginsOfTheReadme()
{
    QFETCH(QString, person);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    // The demo for this date holds 30 people; per the rows, the administrator enters with demo and
    // other people with their own personal number.
    LoginFixture f(QDate(2026, 3, 18));
    f.open();
    QCOMPARE(f.login->personList()->count(), 30);
    f.choose(person.toUtf8().constData());
    f.type(typed.toUtf8().constData());
    QTest::mouseClick(f.login->okButton(), Qt::LeftButton);
    QCOMPARE(f.refused(), !accepted);
    QCOMPARE(f.ends.isEmpty(), accepted);
}

void tst_Login::hashedOrClearStoredPassword_data()
{
    QTest::addColumn<bool>("hashed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Each case runs with the password stored as its hash and again in clear, expecting the same
    // result: trailing blanks typed enter, while a leading blank, other letter case or other text
    // are refused.
    for (const bool hashed : {true, false}) {
        const char *stored = hashed ? "hashed" : "in clear";
        QTest::addRow("%s, right", stored) << hashed << "Tajne 1" << true;
        QTest::addRow("%s, trailing blanks typed", stored) << hashed << "Tajne 1   " << true;
        QTest::addRow("%s, letter case differs", stored) << hashed << "tajne 1" << false;
        QTest::addRow("%s, leading blank", stored) << hashed << " Tajne 1" << false;
        QTest::addRow("%s, wrong", stored) << hashed << "Tajne 2" << false;
    }
}

// A hashed password and one still stored in clear (an installation from before the hashing, a
// person written by another tool) enter and end the program alike; after the first login the
// clear one is stored as its hash, and a wrong one changes nothing.
void tst_Login::hashedOrClearStoredPassword()
{
    QFETCH(bool, hashed);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    const QString password = QStringLiteral("Tajne 1");
    const QString stored = hashed ? PasswordHash::hash(password) : password;
    LoginFixture f;
    f.seed(1, QString::fromUtf8("Adámek Aleš"), stored);
    f.open();
    f.choose("Adámek Aleš");
    f.type(typed.toUtf8().constData());
    QTest::mouseClick(f.login->okButton(), Qt::LeftButton);
    QCOMPARE(f.refused(), !accepted);
    QCOMPARE(f.ends, accepted ? QList<int>{} : QList<int>{0});
    const QString now = f.storedPassword(1);
    // Refused, or already hashed: the stored value must be untouched.
    if (!accepted || hashed) {
        QCOMPARE(now, stored);
        return;
    }
    // An accepted clear password is now stored hashed, matching the right password and not the one
    // differing only in case.
    QVERIFY(PasswordHash::isHashed(now));
    QVERIFY(PasswordHash::matches(password, now));
    QVERIFY(!PasswordHash::matches(QStringLiteral("tajne 1"), now));
}

// The person who logged in is the one the audit names for the session's changes, already for
// the password the login itself hashes; nobody ("—") when the address book is empty.
void tst_Login::loginRemembersThePersonForTheAudit()
{
    {
        // Scoped so this fixture's hooks and settings are released before the second fixture
        // installs its own.
        LoginFixture f;
        f.seed(1, QString::fromUtf8("Adámek Aleš"), QStringLiteral("heslo"));
        f.seed(2, QString::fromUtf8("Bílá Běla"), QStringLiteral("jine"));
        f.open();
        f.choose("Adámek Aleš");
        f.type("heslo");
        QTest::mouseClick(f.login->okButton(), Qt::LeftButton);
        QVERIFY(f.ends.isEmpty());
        const Audit::Operator op = Audit::currentOperator();
        QCOMPARE(op.kod, 1);
        QCOMPARE(op.name, QString::fromUtf8("Adámek Aleš"));
        AuditQuery q;
        // One entry is read, expected to be the password hashing the login wrote, credited to the
        // person and to the Login window.
        q.limit = 1;
        std::vector<AuditEntry> last;
        QVERIFY(f.context->store().readAudit(q, &last).ok());
        QCOMPARE(int(last.size()), 1);
        QCOMPARE(last.front().field, QStringLiteral("ADR:PASS"));
        QCOMPARE(last.front().operatorKod, 1);
        QCOMPARE(last.front().window, QStringLiteral("Login"));
    }
    LoginFixture empty;
    empty.open();
    // Empty address book: OK with a blank password enters, and the operator is nobody, code 0 and
    // "—".
    QTest::mouseClick(empty.login->okButton(), Qt::LeftButton);
    QVERIFY(empty.ends.isEmpty());
    QCOMPARE(Audit::currentOperator().kod, 0);
    QCOMPARE(Audit::currentOperator().name, QStringLiteral("—"));
}

// SQLite leaves the bytes of a value written over in the page's free space unless told to wipe
// them: the clear password must be gone from the file, not only from the record.
void tst_Login::clearPasswordLeavesNoTraceAfterItsUpgrade()
{
    LoginFixture f({{1, "Adámek Aleš", "Tajne-Heslo-77"}, {2, "Bílá Běla", "beta-heslo"}});
    // Checked first, so its absence later shows a wipe and not a search that could never match.
    QVERIFY(f.addressBookBytes().contains("Tajne-Heslo-77"));
    f.open();
    f.choose("Adámek Aleš");
    f.type("Tajne-Heslo-77");
    QTest::mouseClick(f.login->okButton(), Qt::LeftButton);
    QVERIFY(f.ends.isEmpty());
    QVERIFY(PasswordHash::isHashed(f.storedPassword(1)));
    const QByteArray bytes = f.addressBookBytes();
    QVERIFY(!bytes.isEmpty());
    // The file's bytes, free space included, hold no copy of the clear password.
    QVERIFY(!bytes.contains("Tajne-Heslo-77"));
    // Nobody else's password changed at that login.
    QCOMPARE(f.storedPassword(2), QStringLiteral("beta-heslo"));
}

QTEST_MAIN(tst_Login)
#include "tst_login.moc"
