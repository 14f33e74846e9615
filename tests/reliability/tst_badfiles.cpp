#include "audit.h"
#include "datacontext.h"
#include "faultyvfs.h"
#include "globals.h"
#include "integritycheck.h"
#include "programsession.h"
#include "quietplatform.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "settingsfile.h"
#include "sqlitestore.h"
#include "tablecheck.h"
#include "tablefixtures.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <sqlite3.h>

using namespace TableFixtures;

// Table files and a settings file in bad shape, as an office machine leaves them: a file that
// is not a table at all, one without write rights, a missing or empty one, a damaged key, a
// settings file cut, binary or enormous. Each is told with its message, nothing is written
// over, and the program goes on. (Tables held by another station: tst_lockedfiles.)
class TstBadFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Files in bad shape.
    void startUpGoesOnPastABadCoreTable_data();
    void startUpGoesOnPastABadCoreTable();
    void tableOfOurNameWithOtherColumns_data();
    void tableOfOurNameWithOtherColumns();
    void checkRepairsDamagedKeys_data();
    void checkRepairsDamagedKeys();
    void damagedKeyPageIsRebuiltInUse();
    void checkTellsHowTheAuditStands_data();
    void checkTellsHowTheAuditStands();
    void badSettingsFileAtStartAndEnd_data();
    void badSettingsFileAtStartAndEnd();
};

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QString tablePath(const QString &dir, TableId table)
{
    return QDir(dir).filePath(tableDef(table).fileName());
}

// Every row of a table with every field, read afresh by a context of its own.
QStringList dump(const QString &dir, TableId table)
{
    DataContext c(dir);
    PageRequest all;
    all.limit = 0;
    std::vector<Record> rows;
    const StoreResult r = c.file(table).readPage(all, &rows);
    if (!r.ok())
        return {QStringLiteral("<not read: %1>").arg(r.text)};
    QStringList out;
    for (const Record &rec : rows) {
        QStringList values{QString::number(rec.rowId())};
        for (int f = 0; f < rec.fieldCount(); ++f)
            values << rec.value(f).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// A plain connection of another program to a table file.
sqlite3 *plainConnection(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    return db;
}

qint64 plainInteger(sqlite3 *db, const char *sql, const QByteArray &arg = QByteArray())
{
    sqlite3_stmt *st = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        if (!arg.isNull())
            sqlite3_bind_text(st, 1, arg.constData(), int(arg.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    return v;
}

// Zeroes the first page of the index `name` in the table file at `path`: the key's entries are
// gone from the file while the rows are whole, as a page lost by the device leaves them.
void zeroIndexPage(const QString &path, const char *name)
{
    sqlite3 *db = plainConnection(path);
    const qint64 pageSize = plainInteger(db, "PRAGMA page_size");
    const qint64 root = plainInteger(db, "SELECT rootpage FROM sqlite_master WHERE type='index' AND name=?", name);
    sqlite3_close(db);
    QVERIFY2(root > 1, name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek((root - 1) * pageSize));
    QCOMPARE(f.write(QByteArray(int(pageSize), '\0')), pageSize);
}

// A program with another idea of the name order writes rows: the key's entries are out of place.
int reverseOrder(void *, int la, const void *a, int lb, const void *b)
{
    const int r = memcmp(a, b, size_t(qMin(la, lb)));
    return r != 0 ? -r : lb - la;
}

// Every entry of the audit with its number, read afresh by a context of its own.
QStringList auditEntries(const QString &dir)
{
    DataContext c(dir);
    AuditQuery all;
    all.limit = 0;
    all.oldestFirst = true;
    std::vector<AuditEntry> entries;
    const StoreResult r = c.store().readAudit(all, &entries);
    if (!r.ok())
        return {QStringLiteral("<not read: %1>").arg(r.text)};
    QStringList out;
    for (const AuditEntry &e : entries)
        out << QString::number(e.id) + QLatin1Char('|') + Audit::columnTexts(e).join(QLatin1Char('|'));
    return out;
}

// Runs statements on a file as another program (or a hand with sqlite3) would.
void runPlain(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    const QByteArray error = sqlite3_errmsg(db);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, error.constData());
}

void addPeople(const QString &dir, int count)
{
    for (int i = 1; i <= count; ++i)
        QVERIFY(addPerson(dir, QStringLiteral("Osoba %1 Nováková").arg(i, 3, 10, QLatin1Char('0'))) == i);
}

} // namespace

void TstBadFiles::initTestCase()
{
    // No power is cut here: the tables' syncs are not waited for.
    FaultyVfs::install().setDeviceSyncs(false);
}

void TstBadFiles::init()
{
    GLO::resetForTests();
}

// --- files in bad shape ---------------------------------------------------------------------

void TstBadFiles::startUpGoesOnPastABadCoreTable_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QList<MessageId>>("told");
    QTest::addColumn<bool>("keptAsItWas");
    const auto row = [](const char *name, TableId t, const char *shape, QList<MessageId> told, bool kept) {
        QTest::newRow(name) << int(t) << QString::fromLatin1(shape) << told << kept;
    };
    row("STATE is a text file", TableId::STATE, "text", {MessageId::NotADatabase}, true);
    row("SETINGS is random bytes", TableId::SETINGS, "random", {MessageId::NotADatabase}, true);
    row("GCU_POK is zeros", TableId::GCU_POK, "zeros", {MessageId::NotADatabase}, true);
    row("LOG_POKOJE is a table file header only", TableId::LOG_POKOJE, "header", {MessageId::NotADatabase}, true);
    row("STATE is another program's database", TableId::STATE, "foreign", {MessageId::NotADatabase}, true);
    row("STATE has other columns", TableId::STATE, "other columns", {MessageId::NotADatabase}, true);
    row("SETINGS is read-only", TableId::SETINGS, "read-only", {MessageId::AccessDenied}, true);
    row("GCU_POK is missing", TableId::GCU_POK, "missing", {}, false);
    row("STATE is an empty file", TableId::STATE, "empty", {}, false);
}

void TstBadFiles::startUpGoesOnPastABadCoreTable()
{
    QFETCH(int, table);
    QFETCH(QString, shape);
    QFETCH(QList<MessageId>, told);
    QFETCH(bool, keptAsItWas);
    const TableId bad = TableId(table);
    ScratchDir dir;
    // A sound installation: a shift record 1, a unit with its log entries, the status record.
    addPrimed(dir.path(), TableId::SETINGS, [](Record &r) {
        r.setInteger(SET::ID, 1);
        r.setInteger(SET::RANNI_DO, 2880001);
    });
    addUnit(dir.path(), 3, QStringLiteral("Pokoj 3"));
    for (int i = 0; i < 40; ++i)
        QVERIFY(addLog(dir.path(), {.data = 41, .karta = QStringLiteral("00B2"), .ctecka = 3}) > 0);
    putState(dir.path(), 1, 0, 5, 6);
    const QString path = tablePath(dir.path(), bad);
    const QByteArray sound = bytesOf(path);
    if (shape == QLatin1String("text")) {
        writeBytes(path, QByteArray("Poznámky instalace: tady nic není.\n").repeated(200));
    } else if (shape == QLatin1String("random")) {
        QByteArray junk(16384, Qt::Uninitialized);
        QRandomGenerator random(4);
        for (char &c : junk)
            c = char(random.bounded(256));
        writeBytes(path, junk);
    } else if (shape == QLatin1String("zeros")) {
        writeBytes(path, QByteArray(sound.size(), '\0'));
    } else if (shape == QLatin1String("header")) {
        writeBytes(path, sound.left(100));
    } else if (shape == QLatin1String("foreign")) {
        QFile::remove(path);
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE invoices (id INTEGER, total TEXT); INSERT INTO invoices VALUES (1, '9.90')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    } else if (shape == QLatin1String("other columns")) {
        QFile::remove(path);
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE STATE (ID INTEGER PRIMARY KEY, FOO TEXT); INSERT INTO STATE VALUES (1, 'x')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    } else if (shape == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (shape == QLatin1String("missing")) {
        QVERIFY(QFile::remove(path));
    } else if (shape == QLatin1String("empty")) {
        writeBytes(path, QByteArray());
    }
    if (QTest::currentTestFailed())
        return;
    const QByteArray before = bytesOf(path);
    const QStringList othersBefore = dump(dir.path(), bad == TableId::SETINGS ? TableId::STATE : TableId::SETINGS);

    ScriptedReporter reporter;
    QuietPlatform platform;
    {
        ProgramSession s(dir.path(), platform);
        s.start();
        s.openMain();
        QCOMPARE(reporter.ids(), told);
        for (const ScriptedReporter::Entry &e : reporter.entries())
            QVERIFY2(e.text.contains(QLatin1String(tableDef(bad).externalName)), qPrintable(e.text));
        // Start-up went on: the frame runs with the other tables, the shift boundaries are read.
        QVERIFY(s.tablesOpen());
        s.loadShiftBoundaries();
        QCOMPARE(GLO::RANNI_DO.get(), bad == TableId::SETINGS && shape != QLatin1String("read-only") ? 0 : 2880001);
        for (TableId t : {TableId::GCU_POK, TableId::LOG_POKOJE, TableId::SETINGS, TableId::STATE}) {
            if (t == bad && !told.isEmpty() && told.first() == MessageId::NotADatabase)
                QVERIFY(!s.context().file(t).use());
            else
                QVERIFY2(s.context().file(t).use(), tableDef(t).label);
        }
        // A form that still tries the table writes nothing into it.
        FileManager &fm = s.context().file(bad);
        if (fm.use() && !fm.isReadOnly()) {
            QVERIFY(fm.primeRecord());
        } else {
            fm.primeRecord();
            QVERIFY(!fm.insert().ok());
        }
        s.closeMain();
        QVERIFY(s.finish());
    }
    if (keptAsItWas)
        QVERIFY2(bytesOf(path) == before, "the file was written over");
    else
        QCOMPARE(fileIntegrityProblems(path), QString());
    QCOMPARE(dump(dir.path(), bad == TableId::SETINGS ? TableId::STATE : TableId::SETINGS), othersBefore);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void TstBadFiles::tableOfOurNameWithOtherColumns_data()
{
    QTest::addColumn<QByteArray>("create");
    QTest::newRow("other columns") << QByteArray("CREATE TABLE CARDS (ID INTEGER PRIMARY KEY, FOO TEXT)");
    QTest::newRow("one column fewer")
        << SqliteStore::schemaSql(tableDef(TableId::CARDS)).first().replace(QStringLiteral(", \"CASOVA_PLATNOST_BALNEA\" INTEGER NOT NULL DEFAULT 0"), QString()).toUtf8();
    QTest::newRow("two columns swapped")
        << SqliteStore::schemaSql(tableDef(TableId::CARDS)).first().replace(QStringLiteral("\"KOD\""), QStringLiteral("\"X\"")).replace(QStringLiteral("\"KOD_RFID\""), QStringLiteral("\"KOD\"")).replace(QStringLiteral("\"X\""), QStringLiteral("\"KOD_RFID\"")).toUtf8();
}

// A table file of the card table's name whose table has other columns (someone's own table, an
// older or newer layout): `halvane check` and the windows treat it as another program's
// database. It is never written (no key is added, no row changed), no card is shown from it,
// and no message ever shows a statement.
void TstBadFiles::tableOfOurNameWithOtherColumns()
{
    QFETCH(QByteArray, create);
    ScratchDir dir;
    ScriptedReporter reporter;
    const QString path = tablePath(dir.path(), TableId::CARDS);
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "INSERT INTO CARDS (ID) VALUES (7)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const QByteArray before = bytesOf(path);

    const TableCheckReport report = checkTables(dir.path());
    QVERIFY(!report.sound());
    for (const TableCheckLine &l : report.lines)
        if (l.table == TableId::CARDS)
            QCOMPARE(l.state, TableCheckLine::NotADatabase);
    QVERIFY2(bytesOf(path) == before, "check wrote into the file");

    // The card list reads nothing from it; a card form's insert and change are refused.
    DataContext ctx(dir.path());
    FileManager &cards = ctx.file(TableId::CARDS);
    std::vector<Record> rows;
    QVERIFY(!cards.readPage(PageRequest::forKey(cards.def(), CAR::KeyKod), &rows).ok());
    QVERIFY(rows.empty());
    QVERIFY(!cards.fetch(CAR::Primary, {7}));
    cards.record().clear();
    cards.record().setText(CAR::KOD, QStringLiteral("0001"));
    QVERIFY(!cards.insert().ok());
    QVERIFY(!cards.update().ok());
    QVERIFY2(bytesOf(path) == before, "a form wrote into the file");
    QVERIFY(reporter.saw(MessageId::NotADatabase));
    for (const ScriptedReporter::Entry &e : reporter.entries())
        for (const char *word : {"SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "\"KOD\""})
            QVERIFY2(!e.text.contains(QLatin1String(word), Qt::CaseInsensitive), qPrintable(e.text));
}

void TstBadFiles::checkRepairsDamagedKeys_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("shown");
    QTest::newRow("entries out of order") << QStringLiteral("order") << int(TableCheckLine::Repaired);
    // Made again from the rows as the file opens, before the check looks at it.
    QTest::newRow("a key dropped") << QStringLiteral("dropped") << int(TableCheckLine::Sound);
    QTest::newRow("a key page zeroed") << QStringLiteral("zeroed") << int(TableCheckLine::Repaired);
}

// `halvane check` over a directory with one damaged key, one file that is not a table and the
// rest missing: the key is rebuilt, the foreign file reported and kept, the missing ones made.
void TstBadFiles::checkRepairsDamagedKeys()
{
    QFETCH(QString, damage);
    QFETCH(int, shown);
    ScratchDir dir;
    addPeople(dir.path(), 60);
    const QStringList sound = dump(dir.path(), TableId::ADR_DAT);
    const QString people = tablePath(dir.path(), TableId::ADR_DAT);
    if (damage == QLatin1String("order")) {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(people).constData(), &db);
        sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, reverseOrder);
        for (int i = 61; i <= 90; ++i)
            QCOMPARE(sqlite3_exec(db, QStringLiteral("INSERT INTO ADR_DAT (KOD, NAZEV) VALUES (%1, 'Osoba %1')").arg(i).toUtf8(),
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
        sqlite3_close(db);
    } else if (damage == QLatin1String("dropped")) {
        sqlite3 *db = plainConnection(people);
        QCOMPARE(sqlite3_exec(db, "DROP INDEX ADR_DAT_KeyNazev", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    } else {
        zeroIndexPage(people, "ADR_DAT_KeyNazev");
    }
    const qint64 records = damage == QLatin1String("order") ? 90 : 60;
    const QString junkPath = tablePath(dir.path(), TableId::KALENDAR);
    const QByteArray junk = QByteArray("not a table\r\n").repeated(50);
    writeBytes(junkPath, junk);

    const TableCheckReport first = checkTables(dir.path());
    QVERIFY(!first.sound());
    QCOMPARE(first.lines.size(), allTables().size());
    QStringList lines;
    for (const TableCheckLine &l : first.lines) {
        lines << l.text();
        if (l.table == TableId::ADR_DAT) {
            QCOMPARE(int(l.state), shown);
            QCOMPARE(l.records, records);
            QCOMPARE(l.detail.isEmpty(), shown == TableCheckLine::Sound);
        } else if (l.table == TableId::KALENDAR) {
            QCOMPARE(l.state, TableCheckLine::NotADatabase);
            QVERIFY(l.text().contains(QStringLiteral("not a database")));
        } else {
            QCOMPARE(l.state, TableCheckLine::Created);
        }
    }
    QCOMPARE(bytesOf(junkPath), junk);
    // Checked again: the keys are sound now; the foreign file is still reported, still as it was.
    const TableCheckReport second = checkTables(dir.path());
    for (const TableCheckLine &l : second.lines)
        QCOMPARE(l.state, l.table == TableId::KALENDAR ? TableCheckLine::NotADatabase : TableCheckLine::Sound);
    QCOMPARE(bytesOf(junkPath), junk);
    QVERIFY(QFile::remove(junkPath));
    QVERIFY(checkTables(dir.path()).sound());
    QVERIFY(integrityProblems(dir.path()).isEmpty());
    // Every person is found by the rebuilt name order, in that order.
    const std::vector<Record> byName = allRows(dir.path(), TableId::ADR_DAT, ADR::KeyNazev);
    QCOMPARE(qint64(byName.size()), records);
    // "Osoba 001 Nováková" ... "Osoba 060 Nováková", then "Osoba 61" ...: in the order of the codes.
    for (size_t i = 0; i < byName.size(); ++i)
        QCOMPARE(byName[i].integer(ADR::KOD), qint64(i + 1));
    // The rows themselves, their record numbers with them, are as they were.
    if (damage != QLatin1String("order"))
        QCOMPARE(dump(dir.path(), TableId::ADR_DAT), sound);
    qInfo("check, %s: %s", qPrintable(damage), qPrintable(lines.join(QStringLiteral(" / "))));
}

void TstBadFiles::damagedKeyPageIsRebuiltInUse()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    addPeople(dir.path(), 60);
    const QStringList before = dump(dir.path(), TableId::ADR_DAT);
    zeroIndexPage(tablePath(dir.path(), TableId::ADR_DAT), "ADR_DAT_KeyNazev");
    DataContext ctx(dir.path());
    FileManager &fm = ctx.file(TableId::ADR_DAT);
    PageRequest byName = PageRequest::forKey(fm.def(), ADR::KeyNazev);
    byName.limit = 0;
    std::vector<Record> rows;
    const StoreResult r = fm.readPage(byName, &rows);
    QVERIFY2(r.ok(), qPrintable(r.text));
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::BadKey});
    QCOMPARE(int(rows.size()), 60);
    for (size_t i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i].integer(ADR::KOD), qint64(i + 1));
    QCOMPARE(dump(dir.path(), TableId::ADR_DAT), before);
    QCOMPARE(fileIntegrityProblems(tablePath(dir.path(), TableId::ADR_DAT)), QString());
}

void TstBadFiles::checkTellsHowTheAuditStands_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("told");  // the state the audit's line gives
    QTest::addColumn<bool>("kept");     // the file is left byte for byte as it was
    const auto row = [](const char *name, const char *shape, const char *told, bool kept) {
        QTest::newRow(name) << QString::fromLatin1(shape) << QString::fromLatin1(told) << kept;
    };
    row("nothing recorded yet", "none", "none yet", true);
    row("an empty file", "empty", "none yet", true);
    row("sound", "sound", "sound", true);
    row("a key dropped", "key dropped", "keys rebuilt", false);
    row("a key made on another column", "key otherwise", "keys rebuilt", false);
    row("a key's page zeroed", "key page", "keys rebuilt", false);
    row("a trigger dropped by hand", "trigger dropped", "triggers restored", false);
    row("a trigger made to let changes through", "trigger otherwise", "triggers restored", false);
    row("a trigger of someone else's", "stranger", "triggers restored", false);
    row("both triggers and a key dropped", "all dropped", "keys rebuilt, triggers restored", false);
    row("a page of entries zeroed", "entries page", "damaged", true);
    row("a page of entries zeroed, a trigger dropped", "entries page, trigger dropped", "damaged", true);
    row("a text file", "text", "not a database", true);
    row("another program's database", "foreign", "not a database", true);
    row("a table AUDIT of other columns", "other columns", "not a database", true);
}

// `halvane check` tells in a line of its own how the audit of the changes stands after the
// tables, and repairs what leaves every entry as it was: its keys, and the triggers that keep
// it insert-only (an audit that can be changed is not an audit). A damaged audit and a file of
// its name that is not the program's are told and left byte for byte; they make the check fail.
void TstBadFiles::checkTellsHowTheAuditStands()
{
    QFETCH(QString, shape);
    QFETCH(QString, told);
    QFETCH(bool, kept);
    ScratchDir dir;
    ScriptedReporter reporter;
    const QString path = dir.file(QStringLiteral("audit.sqlite"));
    const bool recorded = !QStringList{QStringLiteral("none"), QStringLiteral("empty"), QStringLiteral("text"),
                                       QStringLiteral("foreign"), QStringLiteral("other columns")}
                               .contains(shape);
    // Enough entries for several pages of entries and of each key.
    if (recorded)
        for (int i = 1; i <= 60; ++i)
            addUnit(dir.path(), i, QStringLiteral("Vchod %1 do budovy B").arg(i));
    const QStringList entries = recorded ? auditEntries(dir.path()) : QStringList();
    QVERIFY(!recorded || entries.size() > 100);

    if (shape == QLatin1String("empty")) {
        writeBytes(path, QByteArray());
    } else if (shape == QLatin1String("key dropped")) {
        runPlain(path, "DROP INDEX AUDIT_TABULKA");
    } else if (shape == QLatin1String("key otherwise")) {
        runPlain(path, "DROP INDEX AUDIT_KDY; CREATE INDEX AUDIT_KDY ON AUDIT (PO)");
    } else if (shape == QLatin1String("key page")) {
        zeroIndexPage(path, "AUDIT_KDY");
    } else if (shape == QLatin1String("trigger dropped")) {
        runPlain(path, "DROP TRIGGER AUDIT_NO_DELETE");
    } else if (shape == QLatin1String("trigger otherwise")) {
        runPlain(path, "DROP TRIGGER AUDIT_NO_CHANGE; "
                       "CREATE TRIGGER AUDIT_NO_CHANGE BEFORE UPDATE OF ID ON AUDIT BEGIN SELECT 1; END");
    } else if (shape == QLatin1String("stranger")) {
        runPlain(path, "CREATE TRIGGER quiet BEFORE INSERT ON AUDIT WHEN NEW.TABULKA = 'CARDS' BEGIN SELECT RAISE(IGNORE); END");
    } else if (shape == QLatin1String("all dropped")) {
        runPlain(path, "DROP TRIGGER AUDIT_NO_DELETE; DROP TRIGGER AUDIT_NO_CHANGE; DROP INDEX AUDIT_OPERATOR");
    } else if (shape.startsWith(QLatin1String("entries page"))) {
        if (shape.endsWith(QLatin1String("trigger dropped")))
            runPlain(path, "DROP TRIGGER AUDIT_NO_DELETE");
        sqlite3 *db = plainConnection(path);
        const qint64 pageSize = plainInteger(db, "PRAGMA page_size");
        const qint64 leaf = plainInteger(db, "SELECT pageno FROM dbstat WHERE name = 'AUDIT' AND pagetype = 'leaf' "
                                             "ORDER BY pageno LIMIT 1 OFFSET 1");
        sqlite3_close(db);
        QVERIFY(leaf > 1);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek((leaf - 1) * pageSize));
        QCOMPARE(f.write(QByteArray(int(pageSize), '\0')), pageSize);
    } else if (shape == QLatin1String("text")) {
        writeBytes(path, QByteArray("Historie změn: vedena ručně v sešitě.\n").repeated(100));
    } else if (shape == QLatin1String("foreign")) {
        runPlain(path, "CREATE TABLE invoices (id INTEGER, total TEXT); INSERT INTO invoices VALUES (1, '9.90')");
    } else if (shape == QLatin1String("other columns")) {
        runPlain(path, "CREATE TABLE AUDIT (ID INTEGER PRIMARY KEY, WHO TEXT); INSERT INTO AUDIT VALUES (1, 'x')");
    }
    if (QTest::currentTestFailed())
        return;
    const QByteArray before = bytesOf(path);

    const TableCheckReport first = checkTables(dir.path());
    for (const TableCheckLine &l : first.lines)
        QVERIFY2(l.state == TableCheckLine::Sound || l.state == TableCheckLine::Created, qPrintable(l.text()));
    const QString line = auditCheckText(first.audit);
    QCOMPARE(line.section(QLatin1Char('\t'), 0, 0), QStringLiteral("audit"));
    QCOMPARE(line.section(QLatin1Char('\t'), 2, 2), told);
    const bool sound = told == QLatin1String("sound") || told == QLatin1String("none yet");
    QCOMPARE(first.sound(), sound);
    // Something found wrong is named; a sound audit says no more.
    QCOMPARE(line.section(QLatin1Char('\t'), 3).isEmpty(), sound);
    if (kept)
        QVERIFY2(bytesOf(path) == before, "the check wrote into the audit's file");
    QCOMPARE(QFileInfo::exists(path), shape != QLatin1String("none"));
    if (told == QLatin1String("damaged") || told == QLatin1String("not a database")) {
        // Told again at every check, and still left as it was.
        QCOMPARE(auditCheckText(checkTables(dir.path()).audit).section(QLatin1Char('\t'), 2, 2), told);
        QVERIFY(bytesOf(path) == before);
        return;
    }
    // Every entry as it was, with its number; the audit sound at the next check.
    QCOMPARE(line.section(QLatin1Char('\t'), 1, 1), QString::number(entries.size()));
    QCOMPARE(auditEntries(dir.path()), entries);
    const TableCheckReport second = checkTables(dir.path());
    QCOMPARE(auditCheckText(second.audit), QStringLiteral("audit\t%1\t%2").arg(entries.size()).arg(recorded ? QStringLiteral("sound") : told));
    QVERIFY(second.sound());
    if (!recorded)
        return;
    QCOMPARE(fileIntegrityProblems(path), QString());
    // Only ever added to again: a change and a deletion by hand are refused; the program's next
    // change is recorded, its card change too.
    sqlite3 *db = plainConnection(path);
    QVERIFY(sqlite3_exec(db, "UPDATE AUDIT SET PO = 'x' WHERE ID = 1", nullptr, nullptr, nullptr) != SQLITE_OK);
    QVERIFY(sqlite3_exec(db, "DELETE FROM AUDIT WHERE ID = 2", nullptr, nullptr, nullptr) != SQLITE_OK);
    sqlite3_close(db);
    QVERIFY(addCard(dir.path(), {.rfid = QStringLiteral("00B2"), .kod = QStringLiteral("0001")}) > 0);
    const QStringList now = auditEntries(dir.path());
    QCOMPARE(now.mid(0, entries.size()), entries);
    QVERIFY(now.size() > entries.size() && now.last().contains(QLatin1String("|CARDS|")));
}

void TstBadFiles::badSettingsFileAtStartAndEnd_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("starts");     // GLO:Pocet_spusteni_programu as read
    QTest::addColumn<QString>("source");     // GLO:DataSource once the frame opened
    const QByteArray good = "[Preserved]\r\nGLO:Pocet_spusteni_programu=7\r\nGLO:Verze_programu=1.02\r\n"
                            "GLO:DataSource=HOTEL\r\nGLO:Rok=24\r\n[Main]\r\nMaximize=No\r\nXPos=10\r\n";
    QTest::newRow("cut inside a section name") << good.left(good.indexOf("[Main]") + 3) << "7" << "HOTEL";
    QTest::newRow("cut inside a key") << good.left(good.indexOf("GLO:DataSource") + 8) << "7" << "TARVO";
    QTest::newRow("cut before the first line ends") << good.left(20) << "0" << "TARVO";
    QByteArray binary(64 * 1024, Qt::Uninitialized);
    QRandomGenerator random(1250);
    for (char &c : binary)
        c = char(random.bounded(256));
    QTest::newRow("binary") << binary << "0" << "TARVO";
    QTest::newRow("binary after good lines") << good + binary << "7" << "HOTEL";
    QTest::newRow("NUL bytes only") << QByteArray(100000, '\0') << "0" << "TARVO";
    QByteArray enormous = good;
    const QByteArray filler = "[Okno]\r\nPoznamka=" + QByteArray(200, 'x') + "\r\n";
    enormous.reserve(64 * 1024 * 1024 + filler.size());
    while (enormous.size() < 64 * 1024 * 1024)
        enormous += filler;
    QTest::newRow("64 MiB") << enormous << "7" << "HOTEL";
}

// The program starts and ends with a settings file it cannot take whole: it reads what makes
// sense, the rest is ignored, and the normal end writes a settings file that reads again.
void TstBadFiles::badSettingsFileAtStartAndEnd()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, starts);
    QFETCH(QString, source);
    ScratchDir dir;
    ScriptedReporter reporter;
    const QString ini = SettingsFile::pathIn(dir.path());
    writeBytes(ini, content);
    QuietPlatform platform;
    {
        ProgramSession s(dir.path(), platform);
        s.start();
        QCOMPARE(QString::number(GLO::Pocet_spusteni_programu.get()), starts);
        s.openMain();
        QCOMPARE(GLO::DataSource.get(), source);
        s.closeMain();
        QString error;
        QVERIFY2(s.finish(&error), qPrintable(error));
    }
    QVERIFY(reporter.entries().isEmpty());
    const QByteArray written = bytesOf(ini);
    QVERIFY(written.size() <= SettingsFile::MaxFileSize);
    SettingsFile again(ini);
    QVERIFY(again.load());
    // All seven values; the ones the file held keep their places.
    QStringList keys = again.keys(QStringLiteral("Preserved"));
    QStringList expected = GLO::preservedKeys();
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);
    QCOMPARE(again.value(QStringLiteral("Preserved"), QStringLiteral("GLO:Pocet_spusteni_programu")), starts);
    QCOMPARE(again.value(QStringLiteral("Preserved"), QStringLiteral("GLO:DataSource")), source);
    QCOMPARE(again.value(QStringLiteral("__Dont_Touch_Me__"), QStringLiteral("Sectors")), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TstBadFiles)
#include "tst_badfiles.moc"
