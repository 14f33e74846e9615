/*
 * Tests the work calendar's browse window Kalendar and its form UpdateKalendar through
 * WindowFixture, reading the KALENDAR table back with storedIntegers after each action. Months go
 * straight into the table with addMonth. The list is opened from the menu or directly, and the
 * form from the list's insert or change button with runFrom. Each check types into the form's
 * entries with retype and presses OK. A refused value gives one InvalidValue message naming the
 * field and leaves the form open, with focus on that entry. An accepted one closes the form and
 * stores the month.
 */
#include "browselist.h"
#include "datacontext.h"
#include "fieldedit.h"
#include "kalendar.h"
#include "shell.h"
#include "tablefixtures.h"
#include "updatekalendar.h"
#include "windowfixture.h"

#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace TableFixtures;
using namespace WidgetTest;

namespace {

// Every month as (kod, rok, mesic, dnu, hodin), in code order.
QList<QList<qint64>> storedMonths(const QString &dir)
{
    // Rows come in the order of KAL::KeyKod, so by code, each as the five listed columns.
    return storedIntegers(dir, TableId::KALENDAR, KAL::KeyKod,
                          {KAL::KOD, KAL::ROK, KAL::MESIC, KAL::PRACOVNICH_DNU, KAL::PRACOVNICH_HODIN});
}

// The form's entries filled as a user fills a month.
void fill(UpdateKalendar *form, const QString &dnu, const QString &hodin, const QString &mesic, const QString &rok)
{
    // The name is always the same; only the four checked entries vary between calls.
    retype(form->nazevEntry(), QStringLiteral("Měsíc"));
    retype(form->dnuEntry(), dnu);
    retype(form->hodinEntry(), hodin);
    retype(form->mesicEntry(), mesic);
    retype(form->rokEntry(), rok);
}

} // namespace

// The work calendar: the list in entry order and the form that refuses impossible months.
class TstKalendar : public QObject
{
    Q_OBJECT

private slots:
    void opensFromTheMenuInEntryOrder();
    void validMonthIsSavedAndListedLast();
    void impossibleValuesAreRefused_data();
    void impossibleValuesAreRefused();
    void secondRecordOfAMonthIsRefused();
    void changeOfAStoredMonthIsSaved_data();
    void changeOfAStoredMonthIsSaved();
};

void TstKalendar::opensFromTheMenuInEntryOrder()
{
    WindowFixture t;
    // February 2011 is entered before December 2010, so entry order and date order differ.
    addMonth(t.path(), 2011, 2, 20, 160, QStringLiteral("Únor 2011"));
    addMonth(t.path(), 2010, 12, 22, 176, QStringLiteral("Prosinec 2010"));
    QPointer<Kalendar> list = startFromMenu<Kalendar>(t.path(), startKalendar);
    QVERIFY(list && list->isVisible());
    QCOMPARE(list->windowTitle(), QStringLiteral("Browse the Kalendar file"));
    // Listed in entry order: 2011 before 2010.
    QCOMPARE(listed(list->list(), KAL::ROK), (QList<qint64>{2011, 2010}));
    QCOMPARE(list->list()->view()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("prac dni"));
    list->close();
    // The closed window is deleted later, which the QPointer shows by turning null.
    QVERIFY(deletedLater(list));
}

void TstKalendar::validMonthIsSavedAndListedLast()
{
    WindowFixture t;
    // One month is stored, so the insert gets code 2.
    addMonth(t.path(), 2011, 1, 21, 168, QStringLiteral("Leden 2011"));
    auto *list = t.open<Kalendar>();
    UpdateKalendar *form = t.runFrom<UpdateKalendar>(list, list->insertButton());
    QVERIFY(form);
    QCOMPARE(form->kodDisplay()->text(), QStringLiteral("2"));
    QVERIFY(form->kodDisplay()->isDisplayOnly());
    // 31 days, 0 hours, December 2099: the highest days and year and the lowest hours the form
    // accepts, since the refused rows below sit just past each of them.
    fill(form, QStringLiteral("31"), QStringLiteral("0"), QStringLiteral("12"), QStringLiteral("2099"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QVERIFY(t.reporter().entries().isEmpty());
    QCOMPARE(storedMonths(t.path()), (QList<QList<qint64>>{{1, 2011, 1, 21, 168}, {2, 2099, 12, 31, 0}}));
    // The list's current record moves to the new month.
    QCOMPARE(list->list()->currentRecord().integer(KAL::KOD), 2);
}

void TstKalendar::impossibleValuesAreRefused_data()
{
    QTest::addColumn<QString>("dnu");
    QTest::addColumn<QString>("hodin");
    QTest::addColumn<QString>("mesic");
    QTest::addColumn<QString>("rok");
    // The field column holds the identifier as the message arguments carry it.
    QTest::addColumn<QString>("field");
    // The computation would count 0 days as 20 and 300 as 44.
    QTest::newRow("no working days") << "0" << "0" << "5" << "2010" << "KAL:PRACOVNICH_DNU";
    QTest::newRow("32 working days") << "32" << "0" << "5" << "2010" << "KAL:PRACOVNICH_DNU";
    QTest::newRow("300 working days") << "300" << "0" << "5" << "2010" << "KAL:PRACOVNICH_DNU";
    QTest::newRow("negative days") << "-3" << "0" << "5" << "2010" << "KAL:PRACOVNICH_DNU";
    QTest::newRow("negative hours") << "20" << "-1" << "5" << "2010" << "KAL:PRACOVNICH_HODIN";
    QTest::newRow("month 0") << "20" << "160" << "0" << "2010" << "KAL:MESIC";
    QTest::newRow("month 13") << "20" << "160" << "13" << "2010" << "KAL:MESIC";
    // A two-digit year is refused, just as 1800 and 2100 are.
    QTest::newRow("two-digit year") << "20" << "160" << "5" << "10" << "KAL:ROK";
    QTest::newRow("year 1800") << "20" << "160" << "5" << "1800" << "KAL:ROK";
    QTest::newRow("year 2100") << "20" << "160" << "5" << "2100" << "KAL:ROK";
}

void TstKalendar::impossibleValuesAreRefused()
{
    QFETCH(QString, dnu);
    QFETCH(QString, hodin);
    QFETCH(QString, mesic);
    QFETCH(QString, rok);
    QFETCH(QString, field);
    WindowFixture t;
    auto *list = t.open<Kalendar>();
    UpdateKalendar *form = t.runFrom<UpdateKalendar>(list, list->insertButton());
    QVERIFY(form);
    fill(form, dnu, hodin, mesic, rok);
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    // Exactly one InvalidValue message, naming the refused field.
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::InvalidValue});
    QCOMPARE(t.reporter().entries().front().args.field, field);
    // The message names the field by its prompt on the form.
    QVERIFY(fieldsWithoutPrompt(form).isEmpty());
    // The text opens with "Pole „" and the prompt, not with the identifier.
    QVERIFY2(t.reporter().entries().front().text.startsWith(QStringLiteral("Pole „")),
             qPrintable(t.reporter().entries().front().text));
    QVERIFY(!t.reporter().entries().front().text.contains(QStringLiteral("KAL:")));
    QVERIFY(!form->isFinished());
    // Only the number reserved for the insert is in the table, still blank.
    QCOMPARE(storedMonths(t.path()), (QList<QList<qint64>>{{1, 0, 0, 0, 0}}));
    // Maps each identifier to its entry, so the focus check below finds the refused one.
    const QMap<QString, FieldEdit *> entries = {{QStringLiteral("KAL:PRACOVNICH_DNU"), form->dnuEntry()},
                                                {QStringLiteral("KAL:PRACOVNICH_HODIN"), form->hodinEntry()},
                                                {QStringLiteral("KAL:MESIC"), form->mesicEntry()},
                                                {QStringLiteral("KAL:ROK"), form->rokEntry()}};
    QCOMPARE(form->focusWidget(), entries.value(field));

    // Corrected, it saves.
    t.reporter().clear();
    // Valid values save into the reserved code 1; no second row appears.
    fill(form, QStringLiteral("20"), QStringLiteral("160"), QStringLiteral("5"), QStringLiteral("2010"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QVERIFY(t.reporter().entries().isEmpty());
    QCOMPARE(storedMonths(t.path()), (QList<QList<qint64>>{{1, 2010, 5, 20, 160}}));
}

void TstKalendar::secondRecordOfAMonthIsRefused()
{
    WindowFixture t;
    // May of two years: only the same month in the same year counts as a duplicate.
    addMonth(t.path(), 2010, 5, 21, 168, QStringLiteral("Květen 2010"));
    addMonth(t.path(), 2011, 5, 21, 168, QStringLiteral("Květen 2011"));
    auto *list = t.open<Kalendar>();
    UpdateKalendar *form = t.runFrom<UpdateKalendar>(list, list->insertButton());
    QVERIFY(form);
    // May 2010 exists, so the insert is refused on the month field, with 5/2010 in the text.
    fill(form, QStringLiteral("20"), QStringLiteral("160"), QStringLiteral("5"), QStringLiteral("2010"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::InvalidValue});
    QCOMPARE(t.reporter().entries().front().args.field, QStringLiteral("KAL:MESIC"));
    QVERIFY(t.reporter().entries().front().text.contains(QStringLiteral("5/2010")));
    QVERIFY(!form->isFinished());

    t.reporter().clear();
    // Only the month changes to June; the other entries keep their values.
    retype(form->mesicEntry(), QStringLiteral("6"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QVERIFY(t.reporter().entries().isEmpty());
    // The two stored months plus the new June 2010.
    QCOMPARE(storedMonths(t.path()).size(), qsizetype(3));
}

void TstKalendar::changeOfAStoredMonthIsSaved_data()
{
    QTest::addColumn<qint64>("rok");
    QTest::addColumn<QString>("dnu");
    QTest::addColumn<QList<qint64>>("stored");
    // The month is no duplicate of itself.
    QTest::newRow("working days changed") << qint64(2010) << QStringLiteral("20") << QList<qint64>{1, 2010, 5, 20, 168};
    // Stored earlier with a two-digit year: looked at and left with "&OK", it stays as it is.
    QTest::newRow("unchanged, two-digit year not checked") << qint64(10) << QString() << QList<qint64>{1, 10, 5, 21, 168};
}

void TstKalendar::changeOfAStoredMonthIsSaved()
{
    QFETCH(qint64, rok);
    QFETCH(QString, dnu);
    QFETCH(QList<qint64>, stored);
    WindowFixture t;
    // One May in the row's year, opened for change from the list.
    addMonth(t.path(), rok, 5, 21, 168, QStringLiteral("Květen"));
    auto *list = t.open<Kalendar>();
    UpdateKalendar *form = t.runFrom<UpdateKalendar>(list, list->changeButton());
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Změna úlohy"));
    // The row with an empty dnu leaves the loaded values untouched and just presses OK.
    if (!dnu.isEmpty())
        retype(form->dnuEntry(), dnu);
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QVERIFY(t.reporter().entries().isEmpty());
    // Exactly one row, holding the values of the data row.
    QCOMPARE(storedMonths(t.path()), QList<QList<qint64>>{stored});
}

QTEST_MAIN(TstKalendar)
#include "tst_kalendar.moc"
