/*
 * Runs PgStore against a live PostgreSQL test database and checks each outcome two ways: through
 * the store's own calls, and through direct catalog or row queries on the database handle that
 * HALVANE_SERVER_DATABASE provides. A Station is a separate libpq connection that holds locks,
 * writes rows or reads settings as another client would, so tests can set up contention, stale
 * reads and shared identity use. ServerContext builds a DataContext whose store is a PgStore, so
 * the FileManager and RelationManager paths run over the server. Several tests make the same rows
 * through a file-backed DataContext in a ScratchDir and require both to give the same order.
 * checkTables reads its server from the static DataContext::setServer, so each test sets it before
 * the check and clears it afterwards.
 */
#include "audit.h"
#include "datacontext.h"
#include "errorreporter.h"
#include "pgstore.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "tablecheck.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <QtTest>
#include <libpq-fe.h>

// The tables on a PostgreSQL server: made with their layout, keys and identity; read page by
// page from any position; written with the stale-write refusal; waiting for other stations'
// locks as long as the file rules say; the server's failures told as the program knows them.
class TstPgStore : public QObject
{
    Q_OBJECT

private slots:
    void tablesMadeWithLayoutKeysAndIdentity();
    void tableOfAnotherProgramNeverAltered();
    void missingKeyBuiltAtOpen();
    void numberReservedByProgramAdvancesIdentity();
    void rowsCopiedTogetherKeepTheirNumbers();
    void staleWriteRefused();
    void caseChangeIsAChange();
    // QtTest runs pagesFromEveryPosition once for each row this data function adds, filling its
    // QFETCH values from that row.
    void pagesFromEveryPosition_data();
    void pagesFromEveryPosition();
    void namesListInTheSameOrderAsOnFiles();
    void decimalsAndTextsRoundTrip();
    void transactionWaitsTwoSecondsAndNeverLocksTheLog();
    void writeWaitsTenSeconds();
    void waitKeepsTheProgramRunning();
    void failuresMapped();
    void readOnlyRoleOpensForReading();
    void transactionRolledBackWholly();
    void checkRepairsKeysAndTheCzechOrder();
    void auditRecordedInTheSameTransaction();
};

namespace {

// A connection of its own to the test database, as another station or the service has.
class Station
{
public:
    // The connection is made here. A failed connect still leaves a handle, which ok() reports on
    // and the destructor finishes either way.
    explicit Station(const QString &conninfo)
        : m_conn(PQconnectdb(conninfo.toUtf8().constData()))
    {
    }
    ~Station() { PQfinish(m_conn); }
    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    // Empty on success, else the SQLSTATE and the server's message.
    QString exec(const QString &sql)
    {
        // PQexec runs every statement of a semicolon-separated string, so "BEGIN; LOCK ..." leaves
        // a transaction open on this connection after the call returns. The status read below is
        // that of the last statement.
        PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
        QString error;
        const ExecStatusType s = PQresultStatus(r);
        // The error text starts with the five-character SQLSTATE, so callers can match a code by
        // prefix, as with 55P03 (lock_not_available) further down.
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
            error = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE)) + QLatin1Char(' ') +
                    QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        // The result is cleared on the success path and the error path alike.
        PQclear(r);
        return error;
    }
    // Gives the first column of the first row as text, or an empty string when the statement fails
    // or returns no rows. Callers therefore treat empty as failure. This works for INSERT ...
    // RETURNING too, because that yields PGRES_TUPLES_OK.
    QString value(const QString &sql)
    {
        PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
        const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                                                                     : QString();
        PQclear(r);
        return v;
    }

private:
    PGconn *m_conn;
};

// A context whose store is on the test database.
class ServerContext
{
public:
    // The store factory is static. It is set only around this construction so that the DataContext
    // made here receives a PgStore, then cleared at once. The factory ignores the path it is
    // given, and the context is built with an empty path.
    explicit ServerContext(const QString &conninfo)
    {
        DataContext::setStoreFactory([conninfo](const QString &) { return std::make_unique<PgStore>(conninfo); });
        m_ctx = std::make_unique<DataContext>(QString());
        DataContext::setStoreFactory({});
    }
    // These two operators let tests write ctx->file(...) and &*server, as if the context were a
    // pointer.
    DataContext &operator*() { return *m_ctx; }
    DataContext *operator->() { return m_ctx.get(); }

private:
    std::unique_ptr<DataContext> m_ctx;
};

// Fills only KOD and NAZEV. Two records made with the same kod collide on the unique KOD key,
// which failuresMapped and transactionRolledBackWholly rely on.
Record person(qint64 kod, const QString &name)
{
    Record r(TableId::ADR_DAT);
    r.setInteger(ADR::KOD, kod);
    r.setText(ADR::NAZEV, name);
    return r;
}

// QStringList::value gives an empty string for a row shorter than c, so a ragged result compares
// unequal instead of asserting.
QStringList column(const QList<QStringList> &rows, int c = 0)
{
    QStringList out;
    for (const QStringList &r : rows)
        out << r.value(c);
    return out;
}

QList<qint64> ids(const std::vector<Record> &rows, int field)
{
    QList<qint64> out;
    for (const Record &r : rows)
        out << r.integer(field);
    return out;
}

} // namespace

void TstPgStore::tablesMadeWithLayoutKeysAndIdentity()
{
    HALVANE_SERVER_DATABASE(db);
    {
        // This store is scoped so that it is gone before the catalog is read and before a second
        // store opens the same tables, as another station would.
        PgStore store(db.connection());
        for (const TableDef *def : allTables()) {
            QString error;
            // On a fresh database every table must come back Created, with no error text.
            QCOMPARE(store.open(def->id, &error), OpenState::Created);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
    }
    // The columns as on the files, texts deterministic; the identity where the files have their
    // row number.
    const QList<QStringList> cards = db.rows(QStringLiteral(
        "SELECT attname, format_type(atttypid, atttypmod), coalesce(collname, ''), attidentity FROM pg_attribute "
        "LEFT JOIN pg_collation c ON c.oid = attcollation WHERE attrelid = '\"CARDS\"'::regclass AND attnum > 0 "
        "ORDER BY attnum"));
    // One column per field. CARDS keeps its identity in its own ID field, whereas ADR_DAT gets an
    // extra trailing rowid column, as the check just below shows.
    QCOMPARE(cards.size(), int(tableDef(TableId::CARDS).fields.size()));
    // attidentity "d" means GENERATED BY DEFAULT. An integer column has no collation, so coalesce
    // turns it into an empty string. Texts use the "C" collation.
    QCOMPARE(cards[CAR::ID], (QStringList{QStringLiteral("ID"), QStringLiteral("integer"), QString(), QStringLiteral("d")}));
    QCOMPARE(cards[CAR::KOD_RFID], (QStringList{QStringLiteral("KOD_RFID"), QStringLiteral("text"), QStringLiteral("C"), QString()}));
    const QList<QStringList> people = db.rows(QStringLiteral(
        "SELECT attname, attidentity FROM pg_attribute WHERE attrelid = '\"ADR_DAT\"'::regclass AND attnum > 0 ORDER BY attnum"));
    QCOMPARE(people.last(), (QStringList{QStringLiteral("rowid"), QStringLiteral("d")}));
    // Every key is there; the name keys order in Czech, the card keys fold ASCII, and every key
    // that is not unique ends with the identity.
    const QList<QStringList> keys = db.rows(QStringLiteral(
        "SELECT indexrelid::regclass::text, pg_get_indexdef(indexrelid) FROM pg_index ORDER BY 1"));
    // regclass::text quotes mixed-case names, so each expected index name below is built with its
    // surrounding double quotes.
    const QStringList names = column(keys);
    for (const TableDef *def : allTables())
        for (const KeyDef &k : def->keys) {
            // A key made of the row-id field alone is the table's primary key, not one of the
            // named indexes, so it is skipped.
            if (k.fields.size() == 1 && k.fields[0] == def->rowIdField)
                continue;
            // The name is the table label, an underscore, then the part of the key label after the
            // colon. For example, key "ADR:KeyNazev" on table label ADR_DAT is expected as
            // "ADR_DAT_KeyNazev", in quotes.
            const QString name = QStringLiteral("\"%1_%2\"").arg(QLatin1String(def->label),
                                                                 QString::fromLatin1(k.label).section(QLatin1Char(':'), 1));
            QVERIFY2(names.contains(name), qPrintable(name));
        }
    // A missing name gives indexOf -1, and the chained value() calls then return an empty string.
    // The contains checks then fail instead of indexing out of range.
    const auto definition = [&](const char *name) { return keys.value(names.indexOf(QLatin1String(name))).value(1); };
    // The name key orders by NAZEV in the Czech collation, then KOD, then rowid, so rows with
    // equal names still have a fixed order.
    QVERIFY2(definition("\"ADR_DAT_KeyNazev\"").contains(QLatin1String("\"NAZEV\" COLLATE halvane_czech, \"KOD\", rowid")),
             qPrintable(definition("\"ADR_DAT_KeyNazev\"")));
    // The card key compares the lower-cased code under the byte-wise "C" collation and ends with
    // ID, the CARDS identity.
    QVERIFY2(definition("\"CARDS_KeyRFID\"").contains(QLatin1String("lower((\"KOD_RFID\" COLLATE \"C\")), \"ID\")")),
             qPrintable(definition("\"CARDS_KeyRFID\"")));
    QVERIFY(definition("\"CARDS_KeyRFID\"").contains(QLatin1String("WHERE")));  // OPT: blanks left out
    QVERIFY(definition("\"ADR_DAT_KeyKod\"").startsWith(QLatin1String("CREATE UNIQUE INDEX")));
    // Provider "i" is ICU, and collisdeterministic false marks a nondeterministic collation, which
    // may treat differing strings as equal.
    QCOMPARE(db.rows(QStringLiteral("SELECT collprovider, collisdeterministic FROM pg_collation WHERE collname = 'halvane_czech'")),
             (QList<QStringList>{{QStringLiteral("i"), QStringLiteral("f")}}));

    // Opened again by another station: found as they are.
    PgStore again(db.connection());
    QString error;
    // Opening a table that already exists gives Opened, and opening it a second time on the same
    // store gives Opened again rather than an error.
    QCOMPARE(again.open(TableId::CARDS, &error), OpenState::Opened);
    QCOMPARE(again.open(TableId::CARDS, &error), OpenState::Opened);
}

void TstPgStore::tableOfAnotherProgramNeverAltered()
{
    HALVANE_SERVER_DATABASE(db);
    // A CARDS table with a foreign layout and one row: three columns, one of them ("note") unknown
    // to the program.
    QVERIFY(db.exec(QStringLiteral("CREATE TABLE \"CARDS\" (\"ID\" integer, \"KOD\" text, note text)")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO \"CARDS\" VALUES (1, 'x', 'theirs')")));
    PgStore store(db.connection());
    QString error;
    QCOMPARE(store.open(TableId::CARDS, &error), OpenState::NotADatabase);
    QVERIFY(!error.isEmpty());
    // The message shown must not carry the statement text sent to the server.
    QVERIFY2(!error.contains(QLatin1String("SELECT")), qPrintable(error));
    // The foreign table still has its three columns and no index: open neither added nor dropped
    // anything.
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM pg_attribute WHERE attrelid = '\"CARDS\"'::regclass AND attnum > 0")),
             (QList<QStringList>{{QStringLiteral("3")}}));
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM pg_index WHERE indrelid = '\"CARDS\"'::regclass")),
             (QList<QStringList>{{QStringLiteral("0")}}));
    // The other tables are made all the same.
    QCOMPARE(store.open(TableId::ADR_DAT, &error), OpenState::Created);

    // check reports the table as not the program's and leaves it as it is: no key made, no row
    // changed; the other tables are checked.
    ScriptedReporter reporter;
    DataContext::setServer(db.connection());
    // An empty path with the server set makes the check run against the database.
    const TableCheckReport report = checkTables(QString());
    DataContext::setServer(QString());
    QVERIFY(!report.sound());
    for (const TableCheckLine &line : report.lines) {
        QVERIFY2(!line.detail.contains(QLatin1String("SELECT")), qPrintable(line.detail));
        // CARDS is reported as foreign. ADR_DAT was created by the open just above, so it is
        // Sound. Every other table is made by the check itself, so it reads Created.
        QCOMPARE(line.state, line.table == TableId::CARDS ? TableCheckLine::NotADatabase
                                                          : line.table == TableId::ADR_DAT ? TableCheckLine::Sound
                                                                                           : TableCheckLine::Created);
    }
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM pg_index WHERE indrelid = '\"CARDS\"'::regclass")),
             (QList<QStringList>{{QStringLiteral("0")}}));
    // The foreign row survives the check byte for byte.
    QCOMPARE(db.rows(QStringLiteral("SELECT * FROM \"CARDS\"")),
             (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("theirs")}}));
}

void TstPgStore::missingKeyBuiltAtOpen()
{
    HALVANE_SERVER_DATABASE(db);
    {
        PgStore store(db.connection());
        QString error;
        QCOMPARE(store.open(TableId::LOG_POKOJE, &error), OpenState::Created);
        // One row is inserted so that a later key rebuild has data to index.
        Record r(TableId::LOG_POKOJE);
        r.setInteger(LPO::DRZITEL, 5);
        QVERIFY(store.insert(r).ok());
        QString problems;
        QVERIFY(store.verify(TableId::LOG_POKOJE, &problems).ok());
        QCOMPARE(problems, QString());
    }
    // The index is dropped behind the program's back. A fresh store opening the table must build
    // it again, as the count just below confirms.
    QVERIFY(db.exec(QStringLiteral("DROP INDEX \"LOG_POKOJE_KeyDrzitel\"")));
    {
        PgStore store(db.connection());
        QString error;
        QCOMPARE(store.open(TableId::LOG_POKOJE, &error), OpenState::Opened);
    }
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = 'LOG_POKOJE_KeyDrzitel'")),
             (QList<QStringList>{{QStringLiteral("1")}}));
    // verify() tells a missing key.
    QVERIFY(db.exec(QStringLiteral("DROP INDEX \"LOG_POKOJE_KeyGcu\"")));
    PgStore store(db.connection());
    QString error;
    Station other(db.connection());
    // Held by another station, the key cannot be built: the table opens all the same.
    QVERIFY(other.exec(QStringLiteral("BEGIN; LOCK TABLE \"LOG_POKOJE\" IN SHARE ROW EXCLUSIVE MODE")).isEmpty());
    // A database-level setting applies to sessions started after it. It keeps a blocked key build
    // from waiting indefinitely on the lock above.
    QVERIFY(db.exec(QStringLiteral("ALTER DATABASE \"%1\" SET lock_timeout = '200ms'").arg(db.name())));
    // The build gives up on the lock, yet the table still opens. The key stays missing until
    // verify reports it and rebuildKeys builds it.
    QCOMPARE(store.open(TableId::LOG_POKOJE, &error), OpenState::Opened);
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")).isEmpty());
    QString problems;
    QVERIFY(store.verify(TableId::LOG_POKOJE, &problems).ok());
    // verify lists each problem in the form "missing key <key label>".
    QCOMPARE(problems, QStringLiteral("missing key LPO:KeyGcu"));
    QVERIFY(store.rebuildKeys(TableId::LOG_POKOJE).ok());
    QVERIFY(store.verify(TableId::LOG_POKOJE, &problems).ok());
    QCOMPARE(problems, QString());
}

void TstPgStore::numberReservedByProgramAdvancesIdentity()
{
    HALVANE_SERVER_DATABASE(db);
    ScriptedReporter reporter;
    ServerContext ctx(db.connection());
    FileManager &log = ctx->file(TableId::LOG_POKOJE);
    // The program and the service interleave their inserts. For the numbers to come out 1 to 6
    // with no repeat, each number the program reserves must also move the identity past it.
    log.open();
    Station service(db.connection());
    // The service and the program insert in turn: the program reserves the highest number plus
    // one, the service takes the identity's next.
    QList<qint64> numbers;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(log.primeRecord());
        QVERIFY(log.insert().ok());
        numbers << log.record().integer(LPO::ID);
        const QString id = service.value(QStringLiteral("INSERT INTO \"LOG_POKOJE\" (\"KARTA\") VALUES ('04aa') RETURNING \"ID\""));
        QVERIFY(!id.isEmpty());
        numbers << id.toLongLong();
    }
    // Trace of the sequence: the program reserves 1 and the identity gives the service 2; the
    // program then takes max 2 + 1 = 3 and the service gets 4; then 5 and 6.
    QCOMPARE(numbers, (QList<qint64>{1, 2, 3, 4, 5, 6}));
    // A card's number is the server's to give.
    FileManager &cards = ctx->file(TableId::CARDS);
    cards.open();
    QVERIFY(cards.primeRecord());
    cards.record().setText(CAR::KOD_RFID, QStringLiteral("0A"));
    QVERIFY(cards.insert().ok());
    // A card's ID comes from the server's identity on insert, so the first card gets 1 and the
    // service's next insert gets 2.
    QCOMPARE(cards.record().integer(CAR::ID), 1);
    QCOMPARE(service.value(QStringLiteral("INSERT INTO \"CARDS\" (\"KOD\") VALUES ('x') RETURNING \"ID\"")), QStringLiteral("2"));
    log.close();
    cards.close();
}

void TstPgStore::rowsCopiedTogetherKeepTheirNumbers()
{
    HALVANE_SERVER_DATABASE(db);
    PgStore store(db.connection());
    QCOMPARE(store.open(TableId::ADR_DAT, nullptr), OpenState::Created);
    // More rows than one statement takes, with numbers of their own and gaps between them, and
    // texts that must arrive as they are.
    std::vector<Record> rows;
    // The rows are spaced three apart: row i gets rowId 3i+5, so 5, 8, ... up to 3*3999+5 = 12002.
    // The names hold a tab, quotes, a newline and a backslash, characters that both SQL literals
    // and COPY text format treat specially.
    for (int i = 0; i < 4000; ++i) {
        Record r = person(i + 1, QStringLiteral("Žluťoučký\t'kůň' \"%1\"\n\\").arg(i));
        r.setInteger(ADR::OSOBNI_CISLO, i + 1);
        r.setRowId(3 * i + 5);
        rows.push_back(r);
    }
    QVERIFY(store.insertAllAsRead(rows).ok());
    PageRequest page;
    // A limit of 0 asks for every row. The positionwise comparison below relies on the rows coming
    // back in ascending rowId, the order they were inserted in.
    page.limit = 0;
    std::vector<Record> back;
    QVERIFY(store.readPage(TableId::ADR_DAT, page, &back).ok());
    QCOMPARE(back.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(back[i].rowId(), rows[i].rowId());
        QCOMPARE(back[i].text(ADR::NAZEV), rows[i].text(ADR::NAZEV));
    }
    // The identity goes on after the highest number copied.
    QCOMPARE(db.rows(QStringLiteral("INSERT INTO \"ADR_DAT\" (\"KOD\", \"OSOBNI_CISLO\") VALUES (99999, 99999) "
                                    "RETURNING rowid")),
             (QList<QStringList>{{QString::number(3 * 3999 + 6)}}));
    // A number taken already refuses the whole statement.
    Record fresh = person(50000, QStringLiteral("Nový"));
    fresh.setInteger(ADR::OSOBNI_CISLO, 50000);
    // 20000 is unused, but the second record reuses 5, the first copied row's number.
    fresh.setRowId(20000);
    Record taken = person(50001, QStringLiteral("Jiný"));
    taken.setInteger(ADR::OSOBNI_CISLO, 50001);
    taken.setRowId(5);
    QCOMPARE(store.insertAllAsRead({fresh, taken}).status, StoreStatus::Duplicate);
    // 4000 copied rows plus the one identity insert make 4001. Even the unused 20000 was not kept,
    // so the batch stood or fell as one.
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM \"ADR_DAT\"")), (QList<QStringList>{{QStringLiteral("4001")}}));
}

void TstPgStore::staleWriteRefused()
{
    HALVANE_SERVER_DATABASE(db);
    // Both stores see the same database. b finds the table that a has just created, so its open
    // gives Opened.
    PgStore a(db.connection()), b(db.connection());
    QString error;
    QCOMPARE(a.open(TableId::ADR_DAT, &error), OpenState::Created);
    QCOMPARE(b.open(TableId::ADR_DAT, &error), OpenState::Opened);
    Record p = person(1, QStringLiteral("Novák"));
    QVERIFY(a.insert(p).ok());
    Record readA, readB;
    QVERIFY(a.readByRowId(TableId::ADR_DAT, p.rowId(), &readA).ok());
    QVERIFY(b.readByRowId(TableId::ADR_DAT, p.rowId(), &readB).ok());

    // B changes the person inside a transaction that it then rolls back: A's change goes through.
    Record nowB = readB;
    nowB.setText(ADR::MESTO, QStringLiteral("Brno"));
    // b's change happens inside a transaction that is rolled back. The stored row therefore still
    // matches what a read, and a's update must pass.
    QVERIFY(b.begin({TableId::ADR_DAT}, 2000).ok());
    QVERIFY(b.update(readB, nowB).ok());
    b.rollback();
    Record nowA = readA;
    nowA.setText(ADR::MESTO, QStringLiteral("Praha"));
    QVERIFY(a.update(readA, nowA).ok());
    // B's record as read is stale now: its change and its deletion are refused.
    const StoreResult changed = b.update(readB, nowB);
    QCOMPARE(changed.status, StoreStatus::Changed);
    QCOMPARE(b.remove(readB).status, StoreStatus::Changed);
    Record stored;
    QVERIFY(b.readByRowId(TableId::ADR_DAT, p.rowId(), &stored).ok());
    QCOMPARE(stored.text(ADR::MESTO), QStringLiteral("Praha"));
    // Read again, it is written.
    nowB = stored;
    nowB.setText(ADR::MESTO, QStringLiteral("Brno"));
    // After re-reading, the image matches the stored row and the update goes through. The removal
    // then passes nowB, the image just written.
    QVERIFY(b.update(stored, nowB).ok());
    QVERIFY(b.remove(nowB).ok());
    QCOMPARE(a.readByRowId(TableId::ADR_DAT, p.rowId(), &stored).status, StoreStatus::NotFound);
}

void TstPgStore::caseChangeIsAChange()
{
    // The name key ignores letter case; the stale-write check does not.
    HALVANE_SERVER_DATABASE(db);
    PgStore a(db.connection());
    QString error;
    QCOMPARE(a.open(TableId::ADR_DAT, &error), OpenState::Created);
    Record p = person(1, QStringLiteral("novák"));
    QVERIFY(a.insert(p).ok());
    Record asRead;
    QVERIFY(a.readByRowId(TableId::ADR_DAT, p.rowId(), &asRead).ok());
    // Only the letter case of the name changes. The case-folding name key would treat the two
    // spellings as equal, but the stale-write check compares exactly and reports Changed.
    QVERIFY(db.exec(QStringLiteral("UPDATE \"ADR_DAT\" SET \"NAZEV\" = 'Novák'")));
    Record now = asRead;
    now.setText(ADR::MESTO, QStringLiteral("Brno"));
    QCOMPARE(a.update(asRead, now).status, StoreStatus::Changed);
    // Trailing blanks written by another program do not count as a change of a STRING.
    QVERIFY(db.exec(QStringLiteral("UPDATE \"ADR_DAT\" SET \"NAZEV\" = 'Novák   '")));
    QVERIFY(a.readByRowId(TableId::ADR_DAT, p.rowId(), &asRead).ok());
    // Trailing blanks written directly on the server are trimmed when read, so the image matches
    // the stored row.
    QCOMPARE(asRead.text(ADR::NAZEV), QStringLiteral("Novák"));
    now = asRead;
    now.setText(ADR::MESTO, QStringLiteral("Brno"));
    QVERIFY(a.update(asRead, now).ok());
}

void TstPgStore::pagesFromEveryPosition_data()
{
    QTest::addColumn<int>("key");
    // The data rows cover both case-folded text keys and integer keys, with and without a where
    // clause.
    QTest::addColumn<QString>("narrowing");  // "", "range" (a fixed leading value), "list" (an In list)
    QTest::newRow("card code, case ignored") << int(LPO::KeyKarta) << QString();
    QTest::newRow("date, time") << int(LPO::KeyDatum_Cas) << QString();
    QTest::newRow("date, time within one date") << int(LPO::KeyDatum_Cas) << QStringLiteral("range");
    QTest::newRow("card code, rows of a list") << int(LPO::KeyKarta) << QStringLiteral("list");
    QTest::newRow("person, date, time") << int(LPO::KeyOsoba_Dat_Cas) << QString();
}

void TstPgStore::pagesFromEveryPosition()
{
    // Many rows share each leading value: a page from any row, either way, agrees with the
    // whole order read at once, and with the same order on the files.
    QFETCH(int, key);
    QFETCH(QString, narrowing);
    HALVANE_SERVER_DATABASE(db);
    ScratchDir dir;
    ScriptedReporter reporter;
    ServerContext server(db.connection());
    DataContext files(dir.path());
    // Six codes: case variants of the same code, an empty code, and one with "[". (i*7)%6 equals
    // i%6, so all 30 rows cycle through the six codes in turn.
    const QStringList cards = {QStringLiteral("04aa"), QStringLiteral("04AA"), QStringLiteral("04Ab"), QStringLiteral("04b"),
                               QString(), QStringLiteral("04[")};
    // The same 30 rows go into the server and into the files. Rows can then be matched by ID, and
    // both orders must agree.
    for (DataContext *ctx : {&*server, &files}) {
        FileManager &log = ctx->file(TableId::LOG_POKOJE);
        log.open();
        for (int i = 0; i < 30; ++i) {
            QVERIFY(log.primeRecord());
            log.record().setText(LPO::KARTA, cards[(i * 7) % cards.size()]);
            // DATUM runs 1,3,2,1,3,2... and CAS alternates between 100 and 101, so many rows share
            // each leading value and the rowId must break ties.
            log.record().setInteger(LPO::DATUM, 1 + (i * 5) % 3);
            log.record().setInteger(LPO::CAS, 100 + (i * 11) % 2);
            log.record().setInteger(LPO::DRZITEL, i % 2);
            QVERIFY(log.insert().ok());
        }
    }
    FileManager &log = server->file(TableId::LOG_POKOJE);
    PageRequest whole = PageRequest::forKey(log.def(), key);
    whole.limit = 0;
    if (narrowing == QLatin1String("range"))
        whole.where = {{LPO::DATUM, Condition::Eq, QVariant(2)}};
    if (narrowing == QLatin1String("list"))
        whole.where = {{LPO::ID, Condition::In, QVariantList{3, 4, 8, 9, 10, 15, 21, 22, 28, 30}}};
    std::vector<Record> all, onFiles;
    QVERIFY(log.readPage(whole, &all).ok());
    QVERIFY(files.file(TableId::LOG_POKOJE).readPage(whole, &onFiles).ok());
    // With at least ten rows and pages of four, pages near either end come back short, while pages
    // in the middle are full.
    QVERIFY(all.size() >= 10);
    QCOMPARE(ids(all, LPO::ID), ids(onFiles, LPO::ID));
    // Each start position is given by the values of every key field plus the rowId, so a start
    // among rows with equal key values is exact.
    const auto &fields = log.def().keys[size_t(key)].fields;
    for (size_t at = 0; at < all.size(); ++at) {
        for (const bool backwards : {false, true}) {
            for (const bool inclusive : {false, true}) {
                PageRequest req = whole;
                req.limit = 4;
                req.backwards = backwards;
                req.inclusive = inclusive;
                for (int f : fields)
                    req.from.push_back(all[at].value(f));
                req.hasRowId = true;
                req.fromRowId = all[at].rowId();
                std::vector<Record> page;
                QVERIFY(log.readPage(req, &page).ok());
                // The expected page is a slice of the whole order. For example, with at = 5:
                // forwards exclusive takes rows 6..9; backwards exclusive takes rows 0..4
                // reversed, and the first four of those are 4,3,2,1.
                const size_t first = backwards ? 0 : (inclusive ? at : at + 1);
                const size_t end = backwards ? (inclusive ? at + 1 : at) : all.size();
                QList<qint64> expected;
                for (size_t i = first; i < end; ++i)
                    expected << all[i].integer(LPO::ID);
                if (backwards)
                    std::reverse(expected.begin(), expected.end());
                QVERIFY2(ids(page, LPO::ID) == expected.mid(0, 4),
                         qPrintable(QStringLiteral("from row %1, %2, %3")
                                        .arg(all[at].integer(LPO::ID))
                                        .arg(backwards ? QStringLiteral("backwards") : QStringLiteral("forwards"))
                                        .arg(inclusive ? QStringLiteral("inclusive") : QStringLiteral("exclusive"))));
            }
        }
    }
    // A locator: the first rows at or after a leading value, case ignored on the card code.
    PageRequest located = PageRequest::forKey(log.def(), LPO::KeyKarta);
    located.from = {QStringLiteral("04AB")};
    located.limit = 1;
    std::vector<Record> page;
    QVERIFY(log.readPage(located, &page).ok());
    QCOMPARE(page.size(), size_t(1));
    QCOMPARE(page[0].text(LPO::KARTA), QStringLiteral("04Ab"));
    log.close();
    files.file(TableId::LOG_POKOJE).close();
}

void TstPgStore::namesListInTheSameOrderAsOnFiles()
{
    HALVANE_SERVER_DATABASE(db);
    ScratchDir dir;
    ScriptedReporter reporter;
    ServerContext server(db.connection());
    DataContext files(dir.path());
    // The names hold Czech letters with diacritics, case twins and "Ch", which Czech orders after
    // H. That is why "Hz" must come before "Ch".
    const QStringList names = QString::fromUtf8("černý|Cibulka|Hora|Chalupa|Černý|Dvořák|Čáp|Zelený|Šťastný|Adámek|adam|"
                                                "Řehoř|Rybář|Ševčík|Sýkora|Žák|Zíka|Ťoupal|Tůma|Íra|Ivan|Ondráček|Oravec|"
                                                "Novák|NOVÁK|Nováková|Ďurica|Dušek|Chýlek|Hýbl|Ch|Cha|Hz|Ze|Ža|ž")
                                  .split(QLatin1Char('|'));
    QStringList lists[2];
    int i = 0;
    for (DataContext *ctx : {&*server, &files}) {
        FileManager &fm = ctx->file(TableId::ADR_DAT);
        fm.open();
        for (const QString &n : names) {
            QVERIFY(fm.primeRecord());
            fm.record().setText(ADR::NAZEV, n);
            QVERIFY(fm.insert().ok());
        }
        std::vector<Record> rows;
        QVERIFY(fm.readPage(PageRequest::forKey(fm.def(), ADR::KeyNazev), &rows).ok());
        for (const Record &r : rows)
            lists[i] << r.text(ADR::NAZEV);
        // A locator typed in another case finds the same row.
        PageRequest located = PageRequest::forKey(fm.def(), ADR::KeyNazev);
        // Case is ignored, so both "černý" and "Černý" equal this locator. The lower-case one,
        // inserted first, is the row expected. The same check runs on the server and on the files.
        located.from = {QStringLiteral("čERNÝ")};
        located.limit = 1;
        // The same rows vector is passed again, so the size check relies on readPage replacing its
        // contents rather than appending.
        QVERIFY(fm.readPage(located, &rows).ok());
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].text(ADR::NAZEV), QStringLiteral("černý"));
        fm.close();
        ++i;
    }
    QCOMPARE(lists[0], lists[1]);
    QVERIFY(lists[0].indexOf(QStringLiteral("Hz")) < lists[0].indexOf(QStringLiteral("Ch")));
}

void TstPgStore::decimalsAndTextsRoundTrip()
{
    HALVANE_SERVER_DATABASE(db);
    PgStore store(db.connection());
    QString error;
    QCOMPARE(store.open(TableId::KAT_DAT, &error), OpenState::Created);
    Record r(TableId::KAT_DAT);
    r.setInteger(DAT::KOD, 1);
    // A quote, a double quote, a semicolon, a comment marker and a non-ASCII symbol must all be
    // stored and returned unchanged.
    r.setText(DAT::KATEGORIE, QStringLiteral("Wellness ' \" ; -- ☺"));
    r.setInteger(DAT::CENA, 1250);
    QVERIFY(store.insert(r).ok());
    // CENA is held in hundredths: the integer 1250 is stored as the numeric 12.50.
    QCOMPARE(db.rows(QStringLiteral("SELECT \"CENA\"::text FROM \"KAT_DAT\"")), (QList<QStringList>{{QStringLiteral("12.50")}}));
    Record back;
    QVERIFY(store.readByRowId(TableId::KAT_DAT, r.rowId(), &back).ok());
    QVERIFY(back == r);
    // Written by another program with more decimals or none: read in the field's units.
    QVERIFY(db.exec(QStringLiteral("UPDATE \"KAT_DAT\" SET \"CENA\" = 3")));
    QVERIFY(store.readByRowId(TableId::KAT_DAT, r.rowId(), &back).ok());
    // A whole 3 written on the server reads back as 300 hundredths. The count's bound of 299 is
    // given in the same units, so it matches.
    QCOMPARE(back.integer(DAT::CENA), 300);
    qint64 n = 0;
    QVERIFY(store.count(TableId::KAT_DAT, {{DAT::CENA, Condition::Ge, QVariant(qint64(299))}}, &n).ok());
    QCOMPARE(n, 1);
    QVERIFY(store.maxValue(TableId::KAT_DAT, DAT::KOD, &n).ok());
    QCOMPARE(n, 1);
    // The change flag: one statement that makes the row or sets its field.
    QCOMPARE(store.open(TableId::STATE, &error), OpenState::Created);
    // The first call makes the row with 1, and the second only sets the field to 0, so exactly one
    // row remains.
    QVERIFY(store.upsertField(TableId::STATE, STA::ID, 1, STA::READY2UPDATE, 1).ok());
    QVERIFY(store.upsertField(TableId::STATE, STA::ID, 1, STA::READY2UPDATE, 0).ok());
    QCOMPARE(db.rows(QStringLiteral("SELECT \"ID\", \"READY2UPDATE\" FROM \"STATE\"")),
             (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("0")}}));
}

void TstPgStore::transactionWaitsTwoSecondsAndNeverLocksTheLog()
{
    HALVANE_SERVER_DATABASE(db);
    PgStore store(db.connection());
    QString error;
    for (TableId t : {TableId::GCU_POK, TableId::LOG_POKOJE, TableId::CARDS})
        QVERIFY(store.open(t, &error) == OpenState::Created);
    Station other(db.connection()), service(db.connection());
    // Another station holds a table of the transaction: its start gives up after 2 seconds.
    QVERIFY(other.exec(QStringLiteral("BEGIN; LOCK TABLE \"CARDS\" IN ROW EXCLUSIVE MODE")).isEmpty());
    QElapsedTimer t;
    t.start();
    const StoreResult refused = store.begin({TableId::GCU_POK, TableId::CARDS}, 2000);
    QCOMPARE(refused.status, StoreStatus::Busy);
    // The lower bound shows the full 2000 ms wait was spent; the upper bound leaves room for a
    // slow server.
    QVERIFY2(t.elapsed() >= 1900 && t.elapsed() < 6000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(!store.inTransaction());
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")).isEmpty());
    // In the transaction, other stations wait for its tables; the service's log rows do not.
    QVERIFY(store.begin({TableId::GCU_POK, TableId::LOG_POKOJE}, 2000).ok());
    QVERIFY(service.exec(QStringLiteral("SET lock_timeout = '500ms'")).isEmpty());
    QCOMPARE(service.exec(QStringLiteral("INSERT INTO \"LOG_POKOJE\" (\"KARTA\") VALUES ('04aa')")), QString());
    QVERIFY(service.exec(QStringLiteral("INSERT INTO \"GCU_POK\" (\"ID_GCU\") VALUES (3)")).startsWith(QLatin1String("55P03")));
    QVERIFY(store.commit().ok());
    QCOMPARE(service.exec(QStringLiteral("INSERT INTO \"GCU_POK\" (\"ID_GCU\") VALUES (3)")), QString());
    // The ordinary wait is back after the transaction.
    QCOMPARE(service.value(QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'lock_timeout'")), QStringLiteral("500"));
}

void TstPgStore::writeWaitsTenSeconds()
{
    HALVANE_SERVER_DATABASE(db);
    PgStore store(db.connection());
    QString error;
    QCOMPARE(store.open(TableId::ADR_DAT, &error), OpenState::Created);
    Record p = person(1, QStringLiteral("Novák"));
    QVERIFY(store.insert(p).ok());
    Station other(db.connection());
    // The uncommitted UPDATE holds a lock on the row until the other station rolls back.
    QVERIFY(other.exec(QStringLiteral("BEGIN; UPDATE \"ADR_DAT\" SET \"MESTO\" = 'Brno'")).isEmpty());
    Record now = p;
    now.setText(ADR::MESTO, QStringLiteral("Praha"));
    QElapsedTimer t;
    t.start();
    const StoreResult r = store.update(p, now);
    QCOMPARE(r.status, StoreStatus::Busy);
    // The write waits the full 10 seconds before reporting Busy.
    QVERIFY2(t.elapsed() >= 9900 && t.elapsed() < 15000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")).isEmpty());
    // The other station's change was rolled back, so p still matches the stored row and the same
    // update now passes.
    QVERIFY(store.update(p, now).ok());
}

void TstPgStore::waitKeepsTheProgramRunning()
{
    HALVANE_SERVER_DATABASE(db);
    PgStore store(db.connection());
    QString error;
    QCOMPARE(store.open(TableId::ADR_DAT, &error), OpenState::Created);
    QCOMPARE(store.open(TableId::CARDS, &error), OpenState::Created);
    Station other(db.connection());
    // ACCESS EXCLUSIVE blocks every access to ADR_DAT, so begin waits its full 1000 ms while the
    // hook below is called.
    QVERIFY(other.exec(QStringLiteral("BEGIN; LOCK TABLE \"ADR_DAT\" IN ACCESS EXCLUSIVE MODE")).isEmpty());
    int calls = 0;
    StoreResult inside;
    // The hook is static and captures locals by reference, so it is cleared right after the wait,
    // before those locals go out of scope. Only its first call calls back into the store.
    PgStore::setWaitHook([&](qint64) {
        if (calls++ == 0) {
            // The store is busy with the wait: whatever is asked of it meanwhile is refused.
            qint64 n;
            inside = store.count(TableId::CARDS, {}, &n);
            store.close(TableId::CARDS);
        }
    });
    QElapsedTimer t;
    t.start();
    const StoreResult r = store.begin({TableId::ADR_DAT}, 1000);
    PgStore::setWaitHook({});
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")).isEmpty());
    QCOMPARE(r.status, StoreStatus::Busy);
    // At least 20 calls during one second shows that the hook runs repeatedly throughout the wait.
    QVERIFY2(calls >= 20, qPrintable(QString::number(calls)));  // again and again through the second
    QCOMPARE(inside.status, StoreStatus::Busy);
    // The close issued during the wait was refused along with the count, so CARDS stays open.
    QVERIFY(store.isOpen(TableId::CARDS));
}

void TstPgStore::failuresMapped()
{
    HALVANE_SERVER_DATABASE(db);
    PgStore store(db.connection());
    QString error;
    QCOMPARE(store.open(TableId::ADR_DAT, &error), OpenState::Created);
    Record p = person(1, QStringLiteral("Novák"));
    QVERIFY(store.insert(p).ok());
    Record twin = person(1, QStringLiteral("Dvořák"));
    // The same kod as p breaks the unique KOD key. The result carries the server's text.
    const StoreResult dup = store.insert(twin);
    QCOMPARE(dup.status, StoreStatus::Duplicate);
    QVERIFY(!dup.text.isEmpty());
    // The server unreachable: the table is not readable just now, with the server's reason.
    PgStore nowhere(QStringLiteral("host=127.0.0.1 port=1 connect_timeout=2"));
    QCOMPARE(nowhere.open(TableId::CARDS, &error), OpenState::Unreadable);
    QVERIFY(!error.isEmpty());
}

void TstPgStore::readOnlyRoleOpensForReading()
{
    HALVANE_SERVER_DATABASE(db);
    {
        // The owner creates the table and its one row, then goes away before the restricted role
        // connects.
        PgStore owner(db.connection());
        QString error;
        QCOMPARE(owner.open(TableId::ADR_DAT, &error), OpenState::Created);
        Record p = person(1, QStringLiteral("Novák"));
        QVERIFY(owner.insert(p).ok());
    }
    const QString reader = db.createRole(QStringLiteral("reader"));
    QVERIFY(!reader.isEmpty());
    QVERIFY(db.exec(QStringLiteral("GRANT SELECT ON \"ADR_DAT\" TO \"%1\"").arg(reader)));
    PgStore store(db.connectionAs(reader));
    QString error;
    // With SELECT as its only right, the role opens ADR_DAT read-only. Reads work, and update
    // reports ReadOnly.
    QCOMPARE(store.open(TableId::ADR_DAT, &error), OpenState::ReadOnly);
    QVERIFY(store.isReadOnly(TableId::ADR_DAT));
    std::vector<Record> rows;
    QVERIFY(store.readPage(TableId::ADR_DAT, PageRequest::forKey(tableDef(TableId::ADR_DAT), ADR::KeyNazev), &rows).ok());
    QCOMPARE(rows.size(), size_t(1));
    Record now = rows[0];
    now.setText(ADR::MESTO, QStringLiteral("Brno"));
    QCOMPARE(store.update(rows[0], now).status, StoreStatus::ReadOnly);
    // A role without any right on a table cannot read it, and is told why, not given an empty one.
    QCOMPARE(store.open(TableId::CARDS, &error), OpenState::Failed);  // not there, and not its to make
    // The table is made by the owner in the program's layout, but the role has no right on it.
    // Open reports Unreadable with the server's "permission denied".
    QVERIFY(db.exec(QStringLiteral("CREATE TABLE \"KAT_DAT\" (\"KOD\" integer NOT NULL DEFAULT 0, \"KATEGORIE\" text "
                                   "COLLATE \"C\" NOT NULL DEFAULT '', \"CENA\" numeric NOT NULL DEFAULT 0, rowid bigint "
                                   "GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY)")));
    QCOMPARE(store.open(TableId::KAT_DAT, &error), OpenState::Unreadable);
    QVERIFY(error.contains(QLatin1String("permission denied")));
    QVERIFY(!error.isEmpty());
}

void TstPgStore::transactionRolledBackWholly()
{
    HALVANE_SERVER_DATABASE(db);
    PgStore store(db.connection());
    QString error;
    QCOMPARE(store.open(TableId::ADR_DAT, &error), OpenState::Created);
    QCOMPARE(store.open(TableId::CARDS, &error), OpenState::Created);
    Record p = person(1, QStringLiteral("Novák"));
    QVERIFY(store.insert(p).ok());
    QVERIFY(store.begin({TableId::ADR_DAT, TableId::CARDS}, 2000).ok());
    Record card(TableId::CARDS);
    card.setInteger(CAR::DRZITEL, 1);
    QVERIFY(store.insert(card).ok());
    Record twin = person(1, QStringLiteral("Dvořák"));
    // After an error inside a transaction the server rejects everything until rollback. The commit
    // that follows therefore fails and ends the transaction, taking the card insert with it.
    QCOMPARE(store.insert(twin).status, StoreStatus::Duplicate);
    // After a failure inside it the transaction cannot be committed, and says so.
    QVERIFY(!store.commit().ok());
    QVERIFY(!store.inTransaction());
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM \"CARDS\"")), (QList<QStringList>{{QStringLiteral("0")}}));
    // Rolled back by the program: nothing of it stays.
    QVERIFY(store.begin({TableId::ADR_DAT, TableId::CARDS}, 2000).ok());
    QVERIFY(store.insert(card).ok());
    // An explicit rollback also leaves no card. The third transaction, the only one committed,
    // leaves exactly one.
    store.rollback();
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM \"CARDS\"")), (QList<QStringList>{{QStringLiteral("0")}}));
    QVERIFY(store.begin({TableId::ADR_DAT, TableId::CARDS}, 2000).ok());
    QVERIFY(store.insert(card).ok());
    QVERIFY(store.commit().ok());
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM \"CARDS\"")), (QList<QStringList>{{QStringLiteral("1")}}));
}

void TstPgStore::checkRepairsKeysAndTheCzechOrder()
{
    HALVANE_SERVER_DATABASE(db);
    ScriptedReporter reporter;
    DataContext::setServer(db.connection());
    // On an empty database the first check makes every table, and the report is sound.
    TableCheckReport report = checkTables(QString());
    QVERIFY(report.sound());
    // A dropped key, one left invalid, and an ICU upgrade that orders names otherwise than when
    // the name keys were built.
    QVERIFY(db.exec(QStringLiteral("DROP INDEX \"CARDS_KeyDrzitel\"")));
    // Clearing indisvalid in the catalog makes the key look like a build that did not finish.
    QVERIFY(db.exec(QStringLiteral("UPDATE pg_index SET indisvalid = false WHERE indexrelid = '\"LOG_POKOJE_KeyGcu\"'::regclass")));
    // A recorded collation version different from the actual ICU version is what the check treats
    // as a changed Czech order.
    QVERIFY(db.exec(QStringLiteral("UPDATE pg_collation SET collversion = '0.1' WHERE collname = 'halvane_czech'")));
    // amcheck provides B-tree verification functions.
    QVERIFY(db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS amcheck")));
    report = checkTables(QString());
    DataContext::setServer(QString());
    QVERIFY(!report.sound());
    QMap<TableId, TableCheckLine> lines;
    for (const TableCheckLine &l : report.lines)
        lines[l.table] = l;
    QCOMPARE(lines[TableId::CARDS].state, TableCheckLine::Repaired);
    QVERIFY2(lines[TableId::CARDS].detail.contains(QLatin1String("missing key CAR:KeyDrzitel")), qPrintable(lines[TableId::CARDS].detail));
    QCOMPARE(lines[TableId::LOG_POKOJE].state, TableCheckLine::Repaired);
    QVERIFY(lines[TableId::LOG_POKOJE].detail.contains(QLatin1String("invalid key LOG_POKOJE_KeyGcu")));
    // The first table with a name key found the new order; rebuilt there, the name keys of
    // every table were, and the collation took the new version.
    QCOMPARE(lines[TableId::GCU_ALARM].state, TableCheckLine::Sound);
    QCOMPARE(lines[TableId::KALENDAR].state, TableCheckLine::Repaired);
    QVERIFY(lines[TableId::KALENDAR].detail.contains(QLatin1String("Czech order")));
    QCOMPARE(lines[TableId::KAT_DAT].state, TableCheckLine::Sound);
    // "t" means the recorded collation version now equals the one ICU reports.
    QCOMPARE(db.rows(QStringLiteral("SELECT collversion = pg_collation_actual_version(oid) FROM pg_collation WHERE collname = "
                                    "'halvane_czech'")),
             (QList<QStringList>{{QStringLiteral("t")}}));
    DataContext::setServer(db.connection());
    // After the repairs, a further check finds nothing.
    QVERIFY(checkTables(QString()).sound());
    DataContext::setServer(QString());
}

// The audit on the server: a table of its own, written in the transaction of the change (a
// cascade records every row it changed, a refused or failed change nothing), read newest first
// a page at a time, and only ever added to.
void TstPgStore::auditRecordedInTheSameTransaction()
{
    HALVANE_SERVER_DATABASE(db);
    ScriptedReporter reporter;
    // The operator and the current procedure are process-wide. They are set before the context is
    // built and cleared at the end so later tests start without them.
    Audit::setOperator(5, QStringLiteral("Petr Dvořák"));
    setCurrentProcedure(QStringLiteral("UpdateGCU_POK"));
    ServerContext ctx(db.connection());
    FileManager &units = ctx->file(TableId::GCU_POK);
    for (int id : {3, 4}) {
        units.primeRecord();
        units.record().setInteger(GCP::ID_GCU, id);
        QVERIFY(units.insert().ok());
    }
    FileManager &log = ctx->file(TableId::LOG_POKOJE);
    // The three log rows carry CTECKA 3, the same value as unit 3's ID_GCU. Renaming that unit
    // therefore cascades to all three.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(log.primeRecord());
        log.record().setInteger(LPO::CTECKA, 3);
        QVERIFY(log.insert().ok());
    }
    auto entries = [&](AuditQuery q = {}) {
        q.limit = 0;
        std::vector<AuditEntry> out;
        const StoreResult r = ctx->store().readAudit(q, &out);
        if (!r.ok())
            qWarning("readAudit: %s", qPrintable(r.text));
        return out;
    };
    // The inserts above were themselves audited, so the count starts above zero, and each later
    // count is taken relative to it.
    const size_t before = entries().size();
    QVERIFY(before > 0);

    RelationManager &rel = ctx->relation(TableId::GCU_POK);
    QVERIFY(rel.file().fetch(GCP::PRIMARY, {3}));
    rel.file().record().setInteger(GCP::ID_GCU, 7);
    QVERIFY(rel.update().ok());
    std::vector<AuditEntry> all = entries();
    // One entry for the unit and one for each of the three log rows changed by the cascade.
    QCOMPARE(all.size(), before + 4);
    QStringList changed;
    // Entries come newest first, so the first four are this change. They are sorted before
    // comparing, because their order within the transaction is not fixed.
    for (size_t i = 0; i < 4; ++i)
        changed << all[i].table + QLatin1Char(' ') + all[i].field + QLatin1Char(' ') + all[i].before + QLatin1Char('>') +
                       all[i].after;
    changed.sort();
    QCOMPARE(changed, (QStringList{QStringLiteral("GCU_POK GCP:ID_GCU 3>7"), QStringLiteral("LOG_POKOJE LPO:CTECKA 3>7"),
                                   QStringLiteral("LOG_POKOJE LPO:CTECKA 3>7"), QStringLiteral("LOG_POKOJE LPO:CTECKA 3>7")}));
    QCOMPARE(all.front().operatorName, QStringLiteral("Petr Dvořák"));
    QCOMPARE(all.front().window, QStringLiteral("UpdateGCU_POK"));
    QVERIFY(all.front().id > all.back().id);

    // Refused (a duplicate number, a record another station changed): nothing recorded.
    QVERIFY(rel.file().fetch(GCP::PRIMARY, {7}));
    rel.file().record().setInteger(GCP::ID_GCU, 4);
    // Unit 4 already exists, so renaming 7 to 4 is refused as a duplicate.
    QCOMPARE(rel.update().status, StoreStatus::Duplicate);
    Station other(db.connection());
    QVERIFY(other.ok());
    QVERIFY(rel.file().fetch(GCP::PRIMARY, {7}));
    // The other station changes the row after it was fetched, so the update below finds the record
    // stale and returns Changed.
    QCOMPARE(other.exec(QStringLiteral("UPDATE \"GCU_POK\" SET \"NAZEV\" = 'jinde' WHERE \"ID_GCU\" = 7")), QString());
    rel.file().record().setText(GCP::NAZEV, QStringLiteral("tady"));
    QCOMPARE(rel.update().status, StoreStatus::Changed);
    // Neither refusal left an entry.
    QCOMPARE(entries().size(), all.size());

    // Pages newest first, and a table's own entries.
    AuditQuery page;
    page.limit = 2;
    std::vector<AuditEntry> first;
    QVERIFY(ctx->store().readAudit(page, &first).ok());
    QCOMPARE(first.size(), size_t(2));
    QCOMPARE(first[0].id, all[0].id);
    // afterId continues below the last entry received, so the second page starts at the
    // third-newest entry.
    page.afterId = first.back().id;
    QVERIFY(ctx->store().readAudit(page, &first).ok());
    QCOMPARE(first[0].id, all[2].id);
    AuditQuery byTable;
    byTable.table = QStringLiteral("GCU_POK");
    for (const AuditEntry &e : entries(byTable))
        QCOMPARE(e.table, QStringLiteral("GCU_POK"));

    // Only ever added to, whoever asks.
    for (const char *sql : {"UPDATE \"AUDIT\" SET \"PO\" = 'x'", "DELETE FROM \"AUDIT\"", "TRUNCATE \"AUDIT\""})
        QVERIFY2(!other.exec(QString::fromLatin1(sql)).isEmpty(), sql);
    QCOMPARE(entries().size(), all.size());
    Audit::clearOperator();
    setCurrentProcedure(QString());
}

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstPgStore)
#include "tst_pgstore.moc"
