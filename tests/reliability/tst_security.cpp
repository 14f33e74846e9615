#include "datacontext.h"
#include "faultyvfs.h"
#include "fieldedit.h"
#include "fieldlimits.h"
#include "globals.h"
#include "login.h"
#include "programsession.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "settingsfile.h"
#include "shell.h"
#include "tablefixtures.h"
#include "testbackend.h"
#include "updatecards.h"
#include "widgettest.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QtTest>

#include <sqlite3.h>

using namespace TableFixtures;

// Values that look like SQL, and the password. Every value a user types is bound to its
// statement, never written into the statement's text: names, card codes and notes with quotes,
// semicolons, comment marks, LIKE wildcards and control characters come back as they went in,
// through every way the program writes and reads them, and every table is still there. The
// password of the login is never shown, never written to the settings file and never put into
// a message.
class TstSecurity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void hostileTextsRoundTrip_data();
    void hostileTextsRoundTrip();
    void hostileTextsThroughTheCardForm_data();
    void hostileTextsThroughTheCardForm();
    void passwordNeverShownOrStored();
    void wrongPasswordIsInNoMessage();
};

namespace {

// Every statement the process prepares, as its text (with the ? of its bound values), taken
// from each connection as it opens.
QMutex statementsMutex;
QStringList statements;

int traceStatement(unsigned, void *, void *stmt, void *)
{
    const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(stmt));
    QMutexLocker lock(&statementsMutex);
    statements << QString::fromUtf8(sql ? sql : "");
    return 0;
}

int traceConnection(sqlite3 *db, char **, const void *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, nullptr);
    return SQLITE_OK;
}

QStringList statementsTaken()
{
    QMutexLocker lock(&statementsMutex);
    const QStringList out = statements;
    statements.clear();
    return out;
}

// Long enough and unusual enough that no statement of the program holds it of its own.
bool telling(const QString &value)
{
    return value.size() >= 6;
}

// `value` cut to what the field holds (STRING(n): n characters, CSTRING(n): n - 1).
QString fitted(TableId table, int field, const QString &value)
{
    Record r(table);
    r.setText(field, value);
    FieldLimits::fitRecord(r);
    return r.text(field);
}

// Every text field of `r`, for a comparison that names the field that differs.
QStringList texts(const Record &r)
{
    QStringList out;
    const TableDef &def = tableDef(r.table());
    for (int f = 0; f < r.fieldCount(); ++f)
        if (def.fields[size_t(f)].isText())
            out << QLatin1String(def.fields[size_t(f)].name) + QLatin1Char('=') + r.text(f);
    return out;
}

// The rows of `table` that the conditions select, through the program's store.
std::vector<Record> selected(FileManager &fm, const std::vector<Condition> &where, int key)
{
    PageRequest req = PageRequest::forKey(fm.def(), key);
    req.where = where;
    req.limit = 0;
    std::vector<Record> rows;
    const StoreResult r = fm.readPage(req, &rows);
    if (!r.ok())
        qWarning("readPage: %s", qPrintable(r.text));
    return rows;
}

// Every table file is still a table of ours, with the rows it had.
QString tablesStillThere(const QString &dir, const std::map<TableId, qint64> &rows)
{
    QStringList out;
    for (const TableDef *def : allTables()) {
        const QString path = QDir(dir).filePath(def->fileName());
        if (!QFile::exists(path))
            continue;
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *st = nullptr;
        int tables = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, def->label, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW)
                tables = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (tables != 1)
            out << QStringLiteral("%1: no table %2").arg(def->fileName(), QLatin1String(def->label));
    }
    for (const auto &[table, n] : rows)
        if (rowsOf(dir, table) != n)
            out << QStringLiteral("%1: %2 rows, not %3").arg(QLatin1String(tableDef(table).label)).arg(rowsOf(dir, table)).arg(n);
    return out.join(QLatin1Char('\n'));
}

} // namespace

void TstSecurity::initTestCase()
{
    // No power is cut here: the tables' syncs are not waited for.
    FaultyVfs::install().setDeviceSyncs(false);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceConnection));
    // The trace sees a value written into a statement's text.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_exec(db, "SELECT 'spliced by hand'", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(statementsTaken().filter(QStringLiteral("spliced by hand")).size(), 1);
}

void TstSecurity::init()
{
    GLO::resetForTests();
    statementsTaken();
}

void TstSecurity::cleanupTestCase()
{
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(traceConnection));
}

void TstSecurity::hostileTextsRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("a quote") << QStringLiteral("O'Brien");
    QTest::newRow("quotes of every kind") << QStringLiteral("'\"`'' \"\" `x`");
    QTest::newRow("a statement ended and a table dropped") << QStringLiteral("'; DROP TABLE CARDS; --");
    QTest::newRow("a condition always true") << QStringLiteral("x' OR '1'='1");
    QTest::newRow("a name that deletes") << QStringLiteral("Robert'); DELETE FROM ADR_DAT;--");
    QTest::newRow("a comment opened") << QStringLiteral("a /* b");
    QTest::newRow("semicolons") << QStringLiteral(";;;");
    QTest::newRow("LIKE wildcards") << QStringLiteral("%_%");
    QTest::newRow("a percent sign") << QStringLiteral("%");
    QTest::newRow("an underscore") << QStringLiteral("_");
    QTest::newRow("backslashes") << QStringLiteral("C:\\data\\'\\\\");
    QTest::newRow("parameter marks") << QStringLiteral("? ?1 :a @b $c");
    QTest::newRow("a NULL") << QStringLiteral("NULL");
    QTest::newRow("control characters") << QString::fromUtf8("\x01\x02\t\r\n\x1b[0m\x7f");
    QTest::newRow("the upper half of code page 1250") << QString::fromUtf8("‰‹›ŚŤŽŹ ˇ˘Ł¤Ą¦§¨©Ş«¬­®Ż°±˛ł´µ¶·¸ąş»Ľ˝ľż");
    QTest::newRow("Czech") << QString::fromUtf8("Žluťoučký kůň úpěl ďábelské ódy");
    QTest::newRow("a leading blank") << QStringLiteral(" a");
    // As long as each field takes: the whole of each field filled with SQL.
    QTest::newRow("to the field limits") << QStringLiteral("';--\"%_\\").repeated(20);
}

// One value through every way the program writes and reads it: insert, update, read by key, by
// position in an order, by conditions, counted; as a person's name, a card's codes and note and
// a log entry's card code and note. The statements carry the value as a bound value only.
void TstSecurity::hostileTextsRoundTrip()
{
    QFETCH(QString, value);
    ScratchDir dir;
    ScriptedReporter reporter;
    // Neighbours in every order, so a read that matched too much or too little shows.
    QVERIFY(addPerson(dir.path(), QStringLiteral("Adámek Aleš")) == 1);
    QVERIFY(addPerson(dir.path(), QStringLiteral("Zeman Zdeněk")) == 2);
    QVERIFY(addCard(dir.path(), {.rfid = QStringLiteral("0001"), .drzitel = 1, .kod = QStringLiteral("A")}) > 0);
    QVERIFY(addCard(dir.path(), {.rfid = QStringLiteral("zzzz"), .drzitel = 2, .kod = QStringLiteral("z")}) > 0);
    QVERIFY(addLog(dir.path(), {.data = 41, .karta = QStringLiteral("0001"), .poznamka = QStringLiteral("a")}) > 0);

    const QString name = fitted(TableId::ADR_DAT, ADR::NAZEV, value);
    const QString code = fitted(TableId::CARDS, CAR::KOD_RFID, value);
    const QString note = fitted(TableId::CARDS, CAR::POZNAMKA, value);
    QVERIFY2(name == value.left(52) && code == value.left(16) && note == value.left(127), "cut other than to the field");
    statementsTaken();

    DataContext ctx(dir.path());
    FileManager &people = ctx.file(TableId::ADR_DAT);
    FileManager &cards = ctx.file(TableId::CARDS);
    FileManager &log = ctx.file(TableId::LOG_POKOJE);
    for (FileManager *fm : {&people, &cards, &log})
        fm->open();

    // Insert.
    QVERIFY(people.primeRecord());
    people.record().setText(ADR::NAZEV, name);
    people.record().setText(ADR::MESTO, fitted(TableId::ADR_DAT, ADR::MESTO, value));
    QVERIFY(people.insert().ok());
    const qint64 kod = people.record().integer(ADR::KOD);
    QVERIFY(cards.primeRecord());
    cards.record().setText(CAR::KOD_RFID, code);
    cards.record().setText(CAR::KOD, code);
    cards.record().setText(CAR::POZNAMKA, note);
    cards.record().setInteger(CAR::DRZITEL, kod);
    QVERIFY(cards.insert().ok());
    const qint64 card = cards.record().integer(CAR::ID);
    QVERIFY(log.primeRecord());
    log.record().setText(LPO::KARTA, code);
    log.record().setText(LPO::POZNAMKA, note);
    QVERIFY(log.insert().ok());
    const qint64 entry = log.record().integer(LPO::ID);

    // Read back by key, as the forms and lists find a record.
    QVERIFY(people.fetch(ADR::KeyNazev, {name}));
    QCOMPARE(people.record().integer(ADR::KOD), kod);
    QCOMPARE(people.record().text(ADR::NAZEV), name);
    QVERIFY(cards.fetch(CAR::KeyRFID, {code}));
    QCOMPARE(cards.record().integer(CAR::ID), card);
    QVERIFY(cards.fetch(CAR::KeyKod, {code}));
    QCOMPARE(cards.record().integer(CAR::ID), card);
    QCOMPARE(cards.record().text(CAR::POZNAMKA), note);
    QVERIFY(log.fetch(LPO::KeyKarta, {code}));
    QCOMPARE(log.record().integer(LPO::ID), entry);
    QCOMPARE(log.record().text(LPO::POZNAMKA), note);

    // By position in an order (a locator, a range start), both ways.
    for (bool backwards : {false, true}) {
        PageRequest at = PageRequest::forKey(people.def(), ADR::KeyNazev);
        at.from = {name, kod};
        at.backwards = backwards;
        at.limit = 1;
        std::vector<Record> rows;
        QVERIFY(people.readPage(at, &rows).ok());
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows.front().integer(ADR::KOD), kod);
        PageRequest byCode = PageRequest::forKey(cards.def(), CAR::KeyRFID);
        byCode.from = {code};
        byCode.backwards = backwards;
        byCode.limit = 1;
        QVERIFY(cards.readPage(byCode, &rows).ok());
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows.front().integer(CAR::ID), card);
    }

    // By conditions: equal, one of, a range that holds the value alone.
    const QVariant v(name);
    for (const std::vector<Condition> &where :
         {std::vector<Condition>{{ADR::NAZEV, Condition::Eq, v}}, std::vector<Condition>{{ADR::NAZEV, Condition::In, QVariantList{v}}},
          std::vector<Condition>{{ADR::NAZEV, Condition::Ge, v}, {ADR::NAZEV, Condition::Le, v}},
          std::vector<Condition>{{ADR::MESTO, Condition::Eq, people.record().value(ADR::MESTO)}, {ADR::NAZEV, Condition::Ne, QString()}}}) {
        const std::vector<Record> rows = selected(people, where, ADR::KeyKod);
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows.front().integer(ADR::KOD), kod);
    }
    QCOMPARE(int(selected(cards, {{CAR::POZNAMKA, Condition::Eq, note}}, CAR::Primary).size()), 1);
    QCOMPARE(int(selected(log, {{LPO::POZNAMKA, Condition::Eq, note}, {LPO::KARTA, Condition::Eq, code}}, LPO::KeyId).size()), 1);
    qint64 n = -1;
    QVERIFY(cards.count({{CAR::KOD_RFID, Condition::Eq, code}}, &n).ok());
    QCOMPARE(n, 1);

    // Update: the value written over with itself backwards, and back again.
    QString reversed = name;
    std::reverse(reversed.begin(), reversed.end());
    // Trailing blanks of a STRING field are not kept.
    while (reversed.endsWith(QLatin1Char(' ')))
        reversed.chop(1);
    QVERIFY(people.fetch(ADR::KeyKod, {kod}));
    people.record().setText(ADR::NAZEV, reversed);
    QVERIFY(ctx.relation(TableId::ADR_DAT).update().ok());
    QCOMPARE(storedPerson(dir.path(), kod).text(ADR::NAZEV), reversed);
    people.record().setText(ADR::NAZEV, name);
    QVERIFY(ctx.relation(TableId::ADR_DAT).update().ok());
    QVERIFY(cards.fetch(CAR::Primary, {card}));
    cards.record().setText(CAR::POZNAMKA, fitted(TableId::CARDS, CAR::POZNAMKA, value + value));
    QVERIFY(cards.update().ok());
    QCOMPARE(storedCard(dir.path(), card).text(CAR::POZNAMKA), fitted(TableId::CARDS, CAR::POZNAMKA, value + value));

    // As stored, read by a station of its own.
    QCOMPARE(texts(storedPerson(dir.path(), kod)), texts(people.record()));
    QCOMPARE(storedLog(dir.path(), entry).text(LPO::POZNAMKA), note);
    QCOMPARE(storedCard(dir.path(), card).text(CAR::KOD_RFID), code);
    for (FileManager *fm : {&people, &cards, &log})
        fm->close();
    QVERIFY(reporter.entries().isEmpty());
    const QString missing = tablesStillThere(dir.path(), {{TableId::ADR_DAT, 3}, {TableId::CARDS, 3}, {TableId::LOG_POKOJE, 2}});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));

    // The statements are traced on the files (SQLite's trace): none holds the texts.
    if (TestBackend::isServer())
        return;
    const QStringList taken = statementsTaken();
    QVERIFY(taken.size() > 20);
    if (telling(value)) {
        for (const QString &part : {name, code, note, reversed})
            QVERIFY2(taken.filter(part).isEmpty(), qPrintable(taken.filter(part).join(QLatin1Char('\n'))));
    }
}

void TstSecurity::hostileTextsThroughTheCardForm_data()
{
    QTest::addColumn<QString>("rfid");
    QTest::addColumn<QString>("note");
    QTest::newRow("a table dropped") << QStringLiteral("';DROP TABLE x") << QStringLiteral("'; DROP TABLE CARDS; --");
    QTest::newRow("always true") << QStringLiteral("' OR 1=1 --") << QStringLiteral("\" OR \"\"=\" ; %_\\");
    QTest::newRow("Czech and quotes") << QString::fromUtf8("Ž'ů\"č") << QString::fromUtf8("Poznámka: \"Jana\" řekla 'ne'; konec");
}

// Typed by a user into the card form and saved: the card holds what was typed.
void TstSecurity::hostileTextsThroughTheCardForm()
{
    QFETCH(QString, rfid);
    QFETCH(QString, note);
    ScratchDir dir;
    ScriptedReporter reporter;
    QVERIFY(addPerson(dir.path(), QStringLiteral("Nováková Jana")) == 1);
    WidgetTest::Windows windows;
    DataContext ctx(dir.path());
    auto *form = WidgetTest::openWithRequest<UpdateCARDS>(windows, ctx, Request::Insert);
    QVERIFY(!form->isFinished());
    WidgetTest::retype(form->rfid(), rfid);
    WidgetTest::retype(form->note(), note);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QCOMPARE(form->response(), Response::Completed);
    QVERIFY(reporter.entries().isEmpty());
    const std::vector<Record> all = allRows(dir.path(), TableId::CARDS, CAR::Primary);
    QCOMPARE(int(all.size()), 1);
    QCOMPARE(all.front().text(CAR::KOD_RFID), rfid);
    QCOMPARE(all.front().text(CAR::POZNAMKA), note);
    QVERIFY(statementsTaken().filter(note).isEmpty());
    const QString missing = tablesStillThere(dir.path(), {{TableId::ADR_DAT, 1}, {TableId::CARDS, 1}});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

namespace {

const QString password = QString::fromUtf8("Tajné;Heslo'7");

// Where a window could show a text: every widget's texts, tips and names, every item of every
// model a widget shows (in every role), and what a screen reader is given.
QStringList textsShownBy(QWidget *window)
{
    QStringList out;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        out << w->windowTitle() << w->toolTip() << w->statusTip() << w->whatsThis() << w->accessibleName()
            << w->accessibleDescription() << w->objectName();
        // An entry's own text is what it holds, not what it shows: that is its display text.
        auto *edit = qobject_cast<QLineEdit *>(w);
        for (const char *property : {"text", "plainText", "placeholderText", "currentText", "title"}) {
            const QVariant v = w->property(property);
            if (v.isValid() && !(edit && qstrcmp(property, "text") == 0))
                out << QString::fromLatin1(property) + QLatin1Char('=') + v.toString();
        }
        if (edit)
            out << edit->displayText();
        if (QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w)) {
            for (QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
                out << a->text(t);
            if (QAccessibleTextInterface *text = a->textInterface())
                out << text->text(0, text->characterCount());
        }
        const QAbstractItemModel *model = nullptr;
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            model = view->model();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            model = combo->model();
        if (!model)
            continue;
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int col = 0; col < model->columnCount(); ++col) {
                for (int role = 0; role <= Qt::UserRole + 8; ++role) {
                    const QVariant v = model->data(model->index(row, col), role);
                    if (v.canConvert<QString>())
                        out << v.toString();
                }
            }
        }
        for (int col = 0; col < model->columnCount(); ++col)
            out << model->headerData(col, Qt::Horizontal).toString();
    }
    return out;
}

// Every file of the data directory that holds the secret, in the code page of the settings
// file or in UTF-8; the address book itself only with `withAddressBook`.
QStringList filesHolding(const QString &dir, const QString &secret, bool withAddressBook = false)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!withAddressBook && path.endsWith(tableDef(TableId::ADR_DAT).fileName()))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        if (bytes.contains(secret.toUtf8()) || bytes.contains(FieldLimits::toCp1250(secret)))
            out << path;
    }
    return out;
}

// A program run over `dir` up to the login: the session started, the main tables open, the
// login window open over the settings file of the session.
struct LoginRun {
    explicit LoginRun(const QString &dir)
        : session(dir, platform)
    {
        session.start();
        session.openMain();
        Shell::setSettings(&session.settings());
        Shell::setFrameArea(nullptr);
        Login::setProgramEnd([this](int code) { ends << code; });
        login = windows.keep(new Login(session.context()));
        login->openWindow();
    }
    ~LoginRun()
    {
        Login::setProgramEnd({});
        Shell::setSettings(nullptr);
    }
    void choose(const QString &name)
    {
        const int index = login->personList()->findText(name);
        QVERIFY(index >= 0);
        login->personList()->setCurrentIndex(index);
    }

    struct NoPlatform : Platform {
        bool dragFullWindows() const override { return false; }
        void setDragFullWindows(bool) override {}
        void registerSessionEndHandlers() override {}
    } platform;
    ProgramSession session;
    WidgetTest::Windows windows;
    Login *login = nullptr;
    QList<int> ends;
};

void addPeopleWithPasswords(const QString &dir)
{
    for (const auto &[kod, name, pass] : {std::tuple{1, "Adámek Aleš", "alfa"}, std::tuple{2, "Správce Systému", ""},
                                          std::tuple{3, "Zeman Zdeněk", "zeta"}}) {
        Record r(TableId::ADR_DAT);
        r.setInteger(ADR::KOD, kod);
        r.setText(ADR::NAZEV, QString::fromUtf8(name));
        r.setText(ADR::PASS, kod == 2 ? password : QString::fromUtf8(pass));
        QVERIFY(addRecord(dir, r).integer(ADR::KOD) == kod);
    }
}

} // namespace

void TstSecurity::passwordNeverShownOrStored()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    addPeopleWithPasswords(dir.path());
    {
        LoginRun run(dir.path());
        QLineEdit *entry = run.login->passwordEntry();
        QCOMPARE(entry->echoMode(), QLineEdit::Password);
        QVERIFY(entry->inputMethodHints() & Qt::ImhHiddenText);
        QVERIFY(entry->inputMethodHints() & Qt::ImhSensitiveData);
        // Chosen, nothing typed yet: the stored password is nowhere in the window.
        run.choose(QString::fromUtf8("Správce Systému"));
        // The walk reaches the people list's rows (and so would reach a password in them).
        QVERIFY(textsShownBy(run.login).contains(QString::fromUtf8("Zeman Zdeněk")));
        QVERIFY2(textsShownBy(run.login).filter(password).isEmpty(),
                 qPrintable(textsShownBy(run.login).filter(password).join(QLatin1Char('|'))));
        // Typed: the entry shows only its mask, and the text cannot be copied out of it.
        WidgetTest::type(entry, password);
        QCOMPARE(entry->text(), password);
        QCOMPARE(entry->displayText().size(), password.size());
        QVERIFY(!entry->displayText().contains(QLatin1Char(';')));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        entry->selectAll();
        entry->copy();
        QTest::keyClick(entry, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY2(textsShownBy(run.login).filter(password).isEmpty(),
                 qPrintable(textsShownBy(run.login).filter(password).join(QLatin1Char('|'))));
        QVERIFY(run.login->passwordAccepted());
        QTest::mouseClick(run.login->okButton(), Qt::LeftButton);
        QVERIFY(run.login->isFinished());
        QVERIFY(run.ends.isEmpty());
        // The login stored its placement; the settings file holds no password.
        QVERIFY(run.session.settings().save());
        QVERIFY2(filesHolding(dir.path(), password).isEmpty(), qPrintable(filesHolding(dir.path(), password).join(QLatin1Char(' '))));
        run.session.closeMain();
        QVERIFY(run.session.finish());
    }
    // After the end of the session: the settings file exists and holds no password either.
    QVERIFY(QFile::exists(SettingsFile::pathIn(dir.path())));
    QVERIFY2(filesHolding(dir.path(), password).isEmpty(), qPrintable(filesHolding(dir.path(), password).join(QLatin1Char(' '))));
    QVERIFY2(filesHolding(dir.path(), QStringLiteral("zeta")).isEmpty(), "another person's password");
    // The password was stored in clear before this first login, which stored its hash instead.
    QVERIFY2(filesHolding(dir.path(), password, true).isEmpty(), "the address book");
    QVERIFY(reporter.entries().isEmpty());
}

void TstSecurity::wrongPasswordIsInNoMessage()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    addPeopleWithPasswords(dir.path());
    const QString typed = QString::fromUtf8("Zlé'heslo;--");
    LoginRun run(dir.path());
    run.choose(QString::fromUtf8("Správce Systému"));
    WidgetTest::type(run.login->passwordEntry(), typed);
    QTest::mouseClick(run.login->okButton(), Qt::LeftButton);
    QCOMPARE(run.ends, QList<int>{0});
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::WrongPassword});
    for (const ScriptedReporter::Entry &e : reporter.entries()) {
        const QStringList told{e.title, e.text, e.args.file, e.args.errorText, e.args.message, e.args.field};
        for (const QString &secret : {password, typed}) {
            QVERIFY2(told.filter(secret).isEmpty(), qPrintable(told.filter(secret).join(QLatin1Char('|'))));
        }
    }
    QCOMPARE(reporter.entries().first().text, QStringLiteral("Nespravne heslo!!!"));
    QVERIFY(filesHolding(dir.path(), typed).isEmpty());
    QVERIFY(filesHolding(dir.path(), password).isEmpty());
}

QTEST_MAIN(TstSecurity)
#include "tst_security.moc"
