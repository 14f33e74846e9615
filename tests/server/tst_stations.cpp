#include "browsecards.h"
#include "browselist.h"
#include "datacontext.h"
#include "fieldedit.h"
#include "globals.h"
#include "onserver.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "servicerun.h"
#include "tablefixtures.h"
#include "testserver.h"
#include "updatecards.h"
#include "updategcu_pok.h"
#include "updatelog_pokoje.h"
#include "windowfixture.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QtTest>

#include <set>
#include <thread>

using namespace TableFixtures;
using namespace WidgetTest;

// Several stations of one installation on a PostgreSQL server, each with its windows and its own
// connection, as their users work: two card forms save the same card; a unit renumbered and a
// unit added while another station is in the middle of changing the units; the attendance
// entries of the program and the door events of the communication service numbered in turn; a
// station whose role may only read the tables.
class TstStations : public QObject
{
    Q_OBJECT

private slots:
    void sameCardSavedAtTwoStations();
    void cardSavedWhileAnotherStationRollsItsChangeBack();
    void unitsHeldByAnotherStation();
    void programAndServiceNumberTheLogInTurn();
    void readOnlyRoleIsToldAccessDenied();
};

namespace {

// The nine tables made on the server, empty, as the first station that opens them makes them.
void makeTables()
{
    DataContext first{QString()};
    for (const TableDef *def : allTables())
        QVERIFY2(first.file(def->id).use(), def->label);
}

// Jana Nováková (1) with her cards 1, 2 and 3, in the nine tables.
void addCards()
{
    makeTables();
    QCOMPARE(addPerson(QString(), QStringLiteral("Nováková Jana")), qint64(1));
    for (const char *rfid : {"00A1", "00B2", "00C3"})
        QVERIFY(addCard(QString(), {.rfid = QString::fromLatin1(rfid), .drzitel = 1, .stav = 1}) > 0);
}

// The card form of a station on card `id`, as the card list hands its highlighted card to it.
UpdateCARDS *cardForm(Windows &windows, DataContext &station, qint64 id)
{
    station.relation(TableId::CARDS).open();
    if (!station.file(TableId::CARDS).fetch(CAR::Primary, {id}))
        return nullptr;
    return openWithRequest<UpdateCARDS>(windows, station, Request::Change);
}

// Clicks `button` and returns how long the click took to come back, in ms.
qint64 timedClick(QPushButton *button)
{
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(button, Qt::LeftButton);
    return clock.elapsed();
}

QString told(const ScriptedReporter &reporter)
{
    QStringList out;
    for (const ScriptedReporter::Entry &e : reporter.entries())
        out << e.title + QStringLiteral(" / ") + e.text;
    return out.join(QStringLiteral("; "));
}

} // namespace

// The reception and HR open the same card; the reception saves first, HR's save is refused
// with the form's text and HR's form stays open with what was typed.
void TstStations::sameCardSavedAtTwoStations()
{
    HALVANE_SERVER_DATABASE(db);
    OnServer server(db.connection());
    addCards();
    DataContext reception{QString()};
    WindowFixture hr;
    UpdateCARDS *first = cardForm(hr.windows(), reception, 2);
    UpdateCARDS *second = cardForm(hr.windows(), hr.ctx(), 2);
    QVERIFY(first && second);
    retype(first->note(), QStringLiteral("z recepce"));
    retype(second->note(), QStringLiteral("z personálního"));

    QTest::mouseClick(first->saveButton(), Qt::LeftButton);
    QVERIFY2(first->isFinished() && hr.reporter().entries().isEmpty(), qPrintable(told(hr.reporter())));
    QCOMPARE(first->response(), Response::Completed);

    QTest::mouseClick(second->saveButton(), Qt::LeftButton);
    QCOMPARE(hr.reporter().ids(), QList<MessageId>{MessageId::ChangedByOtherForm});
    const ScriptedReporter::Entry refusal = hr.reporter().entries().first();
    QCOMPARE(refusal.title, QStringLiteral("Změna nebyla provedena"));
    QCOMPARE(refusal.text,
             QStringLiteral("Tento záznam byl již změněn jinou stanicí v síti. Použijte Ctrl+H pro vrácení změn."));
    QVERIFY(!second->isFinished());
    QCOMPARE(second->note()->text(), QStringLiteral("z personálního"));
    QCOMPARE(storedCard(QString(), 2).text(CAR::POZNAMKA), QStringLiteral("z recepce"));
    // The other cards are as they were.
    QCOMPARE(storedCard(QString(), 1).text(CAR::POZNAMKA), QString());
    QCOMPARE(storedCard(QString(), 3).text(CAR::POZNAMKA), QString());
}

// Another station changes the card in a transaction and rolls it back instead of committing:
// HR's save waits for it, then goes through, nothing told.
void TstStations::cardSavedWhileAnotherStationRollsItsChangeBack()
{
    HALVANE_SERVER_DATABASE(db);
    OnServer server(db.connection());
    addCards();
    WindowFixture hr;
    UpdateCARDS *form = cardForm(hr.windows(), hr.ctx(), 2);
    QVERIFY(form);
    retype(form->note(), QStringLiteral("z personálního"));

    QSemaphore holding, done;
    QString failure;
    constexpr int holdMs = 1000;
    std::thread reception([&] {
        DataContext station{QString()};
        FileManager &cards = station.file(TableId::CARDS);
        Record now(TableId::CARDS);
        StoreResult r;
        if (cards.fetch(CAR::Primary, {2})) {
            now = cards.record();
            now.setText(CAR::POZNAMKA, QStringLiteral("nikdy uloženo"));
            r = station.store().begin({TableId::CARDS}, RelationManager::transactionWaitMs);
            if (r.ok())
                r = station.store().update(cards.asRead(), now);
        } else {
            r = {StoreStatus::NotFound, QStringLiteral("card 2 not read")};
        }
        if (!r.ok())
            failure = r.text;
        holding.release();
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        station.store().rollback();
        done.release();
    });
    holding.acquire();
    const qint64 waited = failure.isEmpty() ? timedClick(form->saveButton()) : 0;
    done.acquire();
    reception.join();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    qInfo("the card saved %lld ms after the other station began its change, which it rolled back after %d ms",
          waited, holdMs);
    QVERIFY2(hr.reporter().entries().isEmpty(), qPrintable(told(hr.reporter())));
    QVERIFY(form->isFinished());
    QCOMPARE(form->response(), Response::Completed);
    // It did wait for the other station, and saved only once that one had let go.
    QVERIFY2(waited >= holdMs - 200, qPrintable(QString::number(waited)));
    QCOMPARE(storedCard(QString(), 2).text(CAR::POZNAMKA), QStringLiteral("z personálního"));
}

// Another station is in the middle of changing unit 5 (its transaction holds the units). A
// renumbering of unit 3, which carries the number into its log, is refused after the 2 seconds
// a transaction waits to begin; a new unit, a single write, after the 10 seconds of the
// lock-recover time. Both forms stay open with what was typed and save once the station lets go.
void TstStations::unitsHeldByAnotherStation()
{
    HALVANE_SERVER_DATABASE(db);
    OnServer server(db.connection());
    addUnit(QString(), 3, QStringLiteral("Pokoj 3"));
    addUnit(QString(), 5, QStringLiteral("Pokoj 5"));
    for (int i = 0; i < 10; ++i)
        QVERIFY(addLog(QString(), {.data = 41, .karta = QStringLiteral("00B2"), .ctecka = 3}) > 0);

    DataContext administrator{QString()};
    FileManager &held = administrator.file(TableId::GCU_POK);
    QVERIFY(held.fetch(GCP::PRIMARY, {5}));
    Record renamed = held.record();
    renamed.setText(GCP::NAZEV, QStringLiteral("Pokoj 5, nikdy uloženo"));
    QVERIFY(administrator.store().begin({TableId::GCU_POK}, RelationManager::transactionWaitMs).ok());
    QVERIFY(administrator.store().update(held.asRead(), renamed).ok());

    DataContext frontDesk{QString()};  // a second station, where a unit is added
    WindowFixture t;
    t.ctx().relation(TableId::GCU_POK).open();
    QVERIFY(t.fetch(TableId::GCU_POK, GCP::PRIMARY, 3));
    auto *renumber = t.openForm<UpdateGCU_POK>(Request::Change);
    retype(renumber->entry(GCP::ID_GCU), QStringLiteral("7"));
    const qint64 cascadeWait = timedClick(renumber->saveButton());
    qInfo("unit renumbered while another station changes the units: told after %lld ms: %s", cascadeWait,
          qPrintable(told(t.reporter())));
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::TransactionFailed});
    QCOMPARE(t.reporter().entries().first().title, QStringLiteral("Transakce přerušena"));
    QVERIFY(t.reporter().entries().first().text.startsWith(
        QStringLiteral("Při pokusu provést transakci databáze gcu_settings_pokoje vznikla chyba\n")));
    QVERIFY2(cascadeWait >= 1900 && cascadeWait < 6000, qPrintable(QString::number(cascadeWait)));
    QVERIFY(!renumber->isFinished());

    t.reporter().clear();
    auto *added = openWithRequest<UpdateGCU_POK>(t.windows(), frontDesk, Request::Insert);
    retype(added->entry(GCP::ID_GCU), QStringLiteral("9"));
    retype(added->entry(GCP::NAZEV), QStringLiteral("Pokoj 9"));
    const qint64 writeWait = timedClick(added->saveButton());
    qInfo("unit added while another station changes the units: told after %lld ms: %s", writeWait,
          qPrintable(told(t.reporter())));
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::TransactionFailed});
    QVERIFY2(writeWait >= 9500 && writeWait < 20000, qPrintable(QString::number(writeWait)));
    QVERIFY(!added->isFinished());

    // Nothing was written meanwhile.
    QCOMPARE(storedIntegers(QString(), TableId::GCU_POK, GCP::PRIMARY, {GCP::ID_GCU}),
             (QList<QList<qint64>>{{3}, {5}}));
    QCOMPARE(storedIntegers(QString(), TableId::LOG_POKOJE, LPO::KeyId, {LPO::CTECKA}),
             QList<QList<qint64>>(10, QList<qint64>{3}));

    administrator.store().rollback();
    t.reporter().clear();
    QTest::mouseClick(renumber->saveButton(), Qt::LeftButton);
    QTest::mouseClick(added->saveButton(), Qt::LeftButton);
    QVERIFY2(t.reporter().entries().isEmpty(), qPrintable(told(t.reporter())));
    QVERIFY(renumber->isFinished() && added->isFinished());
    QCOMPARE(storedIntegers(QString(), TableId::GCU_POK, GCP::PRIMARY, {GCP::ID_GCU}),
             (QList<QList<qint64>>{{5}, {7}, {9}}));
    QCOMPARE(stored(QString(), TableId::GCU_POK, GCP::PRIMARY, 5).text(GCP::NAZEV), QStringLiteral("Pokoj 5"));
    QCOMPARE(storedIntegers(QString(), TableId::LOG_POKOJE, LPO::KeyId, {LPO::CTECKA}),
             QList<QList<qint64>>(10, QList<qint64>{7}));
}

// The attendance entry form reserves the log's next number when it opens; meanwhile the service
// writes door events, and again after the form saved. Every entry keeps its number, the
// service's events come after the numbers taken, and nothing is refused.
void TstStations::programAndServiceNumberTheLogInTurn()
{
    if (QStringLiteral(HALVANE_SERVICESIM).isEmpty())
        QSKIP("halvane-servicesim is not part of this build");
    HALVANE_SERVER_DATABASE(db);
    OnServer server(db.connection());
    makeTables();
    QCOMPARE(addPerson(QString(), QStringLiteral("Nováková Jana")), qint64(1));
    QVERIFY(addCard(QString(), {.rfid = QStringLiteral("00A1"), .drzitel = 1, .stav = 1}) > 0);
    addUnit(QString(), 1, QStringLiteral("Docházka"), 3);
    QVERIFY(addLog(QString(), {.data = 41, .karta = QStringLiteral("00A1"), .drzitel = 1, .ctecka = 1}) == 1);

    WindowFixture t;
    std::set<qint64> entries;
    std::vector<ServiceEvent> events;
    for (int round = 0; round < 4; ++round) {
        QPointer<UpdateLOG_POKOJE> form =
            openWithRequest<UpdateLOG_POKOJE>(t.windows(), t.ctx(), Request::Insert, qint32(1));
        QVERIFY(form && !form->isFinished());
        const qint64 reserved = form->record().integer(LPO::ID);
        QVERIFY2(reserved > 0 && !entries.count(reserved), qPrintable(QString::number(reserved)));
        for (int service = 0; service < 2; ++service) {
            // The service's events while the form is open, then after it saved.
            ScratchDir journalDir;
            ServiceRun sim(QStringLiteral(HALVANE_SERVICESIM),
                           {QStringLiteral("--server"), db.connection(), QStringLiteral("--count"), QStringLiteral("3"),
                            QStringLiteral("--rate"), QStringLiteral("100"), QStringLiteral("--seed"),
                            QString::number(round * 2 + service + 1)},
                           journalDir.file(QStringLiteral("journal")));
            QVERIFY2(sim.finish(), qPrintable(sim.problem()));
            QCOMPARE(sim.written(), 3);
            events.insert(events.end(), sim.events().begin(), sim.events().end());
            if (service == 0) {
                retype(form->noteEntry(), QStringLiteral("zapsáno ručně %1").arg(round));
                QTest::mouseClick(form->saveButton(), Qt::LeftButton);
                QVERIFY2(t.reporter().entries().isEmpty(), qPrintable(told(t.reporter())));
                QCOMPARE(t.response(), Response::Completed);
                entries.insert(reserved);
            }
        }
    }
    QCOMPARE(events.size(), size_t(4 * 2 * 3));
    std::set<qint64> numbers = entries;
    for (const ServiceEvent &e : events) {
        QVERIFY2(numbers.insert(e.id).second, qPrintable(QStringLiteral("entry %1 given twice").arg(e.id)));
        QCOMPARE(storedLog(QString(), e.id).text(LPO::KARTA), QStringLiteral("00A1"));
    }
    for (qint64 id : entries)
        QVERIFY(storedLog(QString(), id).text(LPO::POZNAMKA).startsWith(QStringLiteral("zapsáno ručně")));
    QCOMPARE(rowsOf(QString(), TableId::LOG_POKOJE), qint64(1 + numbers.size()));
}

// A station whose role may only read the tables: the card list tells the user it opens the
// cards for reading only and lists them; a change saved there writes nothing.
void TstStations::readOnlyRoleIsToldAccessDenied()
{
    HALVANE_SERVER_DATABASE(db);
    {
        OnServer owner(db.connection());
        addCards();
    }
    const QString reader = db.createRole(QStringLiteral("jen_cteni"));
    QVERIFY2(!reader.isEmpty(), qPrintable(db.error()));
    QVERIFY(db.exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO \"%1\"").arg(reader)));
    OnServer server(db.connectionAs(reader));
    WindowFixture t;
    BrowseCARDS *list = t.windows().keep(startFromMenu<BrowseCARDS>(QString(), startBrowseCARDS));
    QVERIFY(list && !list->isFinished());
    QVERIFY(!t.reporter().entries().isEmpty());
    const ScriptedReporter::Entry notice = t.reporter().entries().first();
    QCOMPARE(notice.id, MessageId::AccessDenied);
    QCOMPARE(notice.title, QStringLiteral("Přístup odmítnut"));
    QCOMPARE(notice.text, QStringLiteral("Nemohu provést zápis do databáze: databze_karet.\nOtevírám pouze pro čtení."));
    QCOMPARE(listed(list->list(), CAR::ID), (QList<qint64>{1, 2, 3}));

    t.reporter().clear();
    UpdateCARDS *form = cardForm(t.windows(), t.ctx(), 2);
    QVERIFY(form);
    retype(form->note(), QStringLiteral("nelze"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    qInfo("a change saved by a role that may only read: %s", qPrintable(told(t.reporter())));
    // Told at the open, as the list was, and again when the write is refused; nothing saved.
    QVERIFY(t.reporter().entries().size() >= 2);
    QCOMPARE(t.reporter().entries().first().id, MessageId::AccessDenied);
    QCOMPARE(t.reporter().entries().first().args.file, QStringLiteral("databze_karet"));
    QVERIFY(t.reporter().saw(MessageId::UpdateFailed));
    QVERIFY(t.response() != Response::Completed);
    OnServer owner(db.connection());
    QCOMPARE(storedCard(QString(), 2).text(CAR::POZNAMKA), QString());
}

QTEST_MAIN(TstStations)
#include "tst_stations.moc"
