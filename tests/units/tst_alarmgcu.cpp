/*
 * Tests the alarm output list alarmGCU and its form Updategcu_alarm through WindowFixture. Rows go
 * into GCU_ALARM with addAlarm before the fixture's context opens. The list is then opened, its
 * insert button starts the form, and entries are typed before the form is saved or cancelled.
 * Results are checked in the stored table through storedAlarms, in the list's current record and
 * in the messages the scripted reporter recorded.
 */
#include "alarmgcu.h"
#include "browselist.h"
#include "datacontext.h"
#include "fieldedit.h"
#include "helpwindow.h"
#include "shell.h"
#include "tablefixtures.h"
#include "updategcu_alarm.h"
#include "windowfixture.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace TableFixtures;
using namespace WidgetTest;

namespace {

// Writes an alarm with the given id and cislo and VERZE_GCU 2. ALARM_VYSTUP is left unset and is
// read back as 0, as the expected rows show.
void addAlarm(const QString &dir, int id, int cislo)
{
    Record r(TableId::GCU_ALARM);
    r.setInteger(ALR::ID, id);
    r.setInteger(ALR::VERZE_GCU, 2);
    r.setInteger(ALR::CISLO_GCU, cislo);
    addRecord(dir, r);
}

// Every alarm record as (id, verze, cislo, vystup), in id order.
QList<QList<qint64>> storedAlarms(const QString &dir)
{
    return storedIntegers(dir, TableId::GCU_ALARM, ALR::Keyid,
                          {ALR::ID, ALR::VERZE_GCU, ALR::CISLO_GCU, ALR::ALARM_VYSTUP});
}

} // namespace

// The alarm outputs: the list, the form's proposed and typed ids, its help.
class TstAlarmGCU : public QObject
{
    Q_OBJECT

private slots:
    void opensFromTheMenu();
    void newRecordProposesTheNextId();
    void typedExistingIdIsRefused();
    void typedNumbersTakenWholeOrRefused_data();
    void typedNumbersTakenWholeOrRefused();
    void helpButtonShowsTheTopic();
};

void TstAlarmGCU::opensFromTheMenu()
{
    WindowFixture t;
    // Added out of order, 4 then 2; the Keyid tab lists them as 2, 4.
    addAlarm(t.path(), 4, 1);
    addAlarm(t.path(), 2, 1);
    QPointer<alarmGCU> list = startFromMenu<alarmGCU>(t.path(), startalarmGCU);
    QVERIFY(list && list->isVisible());
    QCOMPARE(list->windowTitle(), QStringLiteral("Browse the gcu_alarm file"));
    QCOMPARE(list->sheet()->tabText(0), QStringLiteral("&1) Keyid"));
    QCOMPARE(listed(list->list(), ALR::ID), (QList<qint64>{2, 4}));
    list->close();
    QVERIFY(deletedLater(list));
}

void TstAlarmGCU::newRecordProposesTheNextId()
{
    WindowFixture t;
    addAlarm(t.path(), 1, 1);
    addAlarm(t.path(), 5, 2);
    auto *list = t.open<alarmGCU>();
    // The proposed id is the highest stored id plus one: 5 + 1 = 6, not the row count plus one,
    // which would be 3.
    Updategcu_alarm *form = t.runFrom<Updategcu_alarm>(list, list->insertButton());
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Přidání úlohy"));
    QCOMPARE(form->idEntry()->text(), QStringLiteral("6"));
    QCOMPARE(form->verzeEntry()->text(), QStringLiteral("0"));
    QVERIFY(fieldsWithoutPrompt(form).isEmpty());

    // A unit number no door unit has is stored without complaint.
    retype(form->verzeEntry(), QStringLiteral("2"));
    retype(form->cisloEntry(), QStringLiteral("99"));
    retype(form->vystupEntry(), QStringLiteral("3"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QVERIFY(t.reporter().entries().isEmpty());
    // The new row stores 2, 99 and 3 as typed, and the list moves to it as its current record.
    QCOMPARE(storedAlarms(t.path()), (QList<QList<qint64>>{{1, 2, 1, 0}, {5, 2, 2, 0}, {6, 2, 99, 3}}));
    QCOMPARE(list->list()->currentRecord().integer(ALR::ID), 6);
}

void TstAlarmGCU::typedExistingIdIsRefused()
{
    WindowFixture t;
    addAlarm(t.path(), 1, 1);
    addAlarm(t.path(), 2, 7);
    auto *list = t.open<alarmGCU>();
    Updategcu_alarm *form = t.runFrom<Updategcu_alarm>(list, list->insertButton());
    QVERIFY(form);
    // Proposed as 2 + 1. Typing 2 collides with the stored record 2, so OK reports DuplicateKey
    // and the form stays open.
    QCOMPARE(form->idEntry()->text(), QStringLiteral("3"));
    retype(form->idEntry(), QStringLiteral("2"));
    retype(form->cisloEntry(), QStringLiteral("8"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::DuplicateKey});
    QVERIFY(!form->isFinished());
    // Record 2 is untouched.
    QCOMPARE(storedAlarms(t.path()).at(1), (QList<qint64>{2, 2, 7, 0}));

    // Given up: the number reserved for the insert goes again.
    t.reporter().clear();
    // The scripted Yes answers the CancelChanges question. Afterwards only the two original rows
    // remain, so the row reserved for id 3 is gone.
    t.reporter().answer(ErrorReporter::Answer::Yes);
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::CancelChanges});
    QVERIFY(form->isFinished());
    QCOMPARE(storedAlarms(t.path()), (QList<QList<qint64>>{{1, 2, 1, 0}, {2, 2, 7, 0}}));
}

// The id is a LONG in "n-14", the three numbers BYTEs in "n3": each number typed is stored as
// typed or refused as the user leaves its entry, naming the entry by its prompt.
void TstAlarmGCU::typedNumbersTakenWholeOrRefused_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("message");
    // A space between groups of digits is accepted, so "12 345" is stored as 12345. "1 2" is not
    // grouping in thousands and is refused with the LONG range.
    QTest::newRow("id grouped") << int(ALR::ID) << "12 345" << qint64(12345) << QString();
    QTest::newRow("id 1 2") << int(ALR::ID) << "1 2" << qint64(-1)
                            << "Pole „id“: zadejte celé číslo (-2 147 483 648 až 2 147 483 647).";
    // 255 is the largest BYTE and is stored; 256 is above the range, "1.5" is not a whole number
    // and "-1" is below 0, so those three are refused.
    QTest::newRow("unit 255") << int(ALR::CISLO_GCU) << "255" << qint64(255) << QString();
    QTest::newRow("unit 256") << int(ALR::CISLO_GCU) << "256" << qint64(-1)
                              << "Pole „cislo gcu“: povolené hodnoty jsou 0 až 255.";
    QTest::newRow("version 1.5") << int(ALR::VERZE_GCU) << "1.5" << qint64(-1)
                                 << "Pole „verze gcu“: zadejte celé číslo (0 až 255).";
    QTest::newRow("output -1") << int(ALR::ALARM_VYSTUP) << "-1" << qint64(-1)
                               << "Pole „alarm vystup“: povolené hodnoty jsou 0 až 255.";
}

void TstAlarmGCU::typedNumbersTakenWholeOrRefused()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(qint64, stored);
    QFETCH(QString, message);
    WindowFixture t;
    auto *list = t.open<alarmGCU>();
    Updategcu_alarm *form = t.runFrom<Updategcu_alarm>(list, list->insertButton());
    QVERIFY(form);
    FieldEdit *edit = form->entry(field);
    // Whether taken or refused, the entry keeps the text exactly as typed.
    typeAndLeave(edit, typed);
    QCOMPARE(edit->text(), typed);
    if (!message.isEmpty()) {
        // The message must appear when the entry is left and again when OK is pressed.
        checkRefusedAtOnceAndOnSave(t.reporter(), form, edit, form->okButton(), message);
        // At most the number reserved for the insert, blank.
        QVERIFY(storedAlarms(t.path()).size() <= 1);
        return;
    }
    QVERIFY(t.reporter().entries().isEmpty());
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QCOMPARE(storedAlarms(t.path()).value(0).value(field), stored);
}

void TstAlarmGCU::helpButtonShowsTheTopic()
{
    WindowFixture t;
    auto *list = t.open<alarmGCU>();
    Updategcu_alarm *form = t.runFrom<Updategcu_alarm>(list, list->insertButton());
    QVERIFY(form);
    QCOMPARE(form->helpButton()->text(), QStringLiteral("&Help"));
    QCOMPARE(form->helpButton()->toolTip(), QStringLiteral("See Help Window"));
    QTest::mouseClick(form->helpButton(), Qt::LeftButton);
    // Pressed twice; the second press must not add another window.
    QTest::mouseClick(form->helpButton(), Qt::LeftButton);
    const QList<HelpWindow *> help = form->findChildren<HelpWindow *>();
    QCOMPARE(help.size(), 1);  // asked twice, shown once
    QVERIFY(help.front()->isVisible());
    QCOMPARE(help.front()->topic(), QStringLiteral("Updategcu_alarm"));
    // The topic has text of its own, which the label shows.
    QVERIFY(HelpWindow::hasText(QStringLiteral("Updategcu_alarm")));
    QVERIFY(help.front()->textLabel()->text().contains(QStringLiteral("alarmový výstup")));
    // The help leaves the form as it was.
    QVERIFY(!form->isFinished());
    QVERIFY(t.reporter().entries().isEmpty());
}

QTEST_MAIN(TstAlarmGCU)
#include "tst_alarmgcu.moc"
