/*
 * Tests the GCU_POK form UpdateGCU_POK, opened either from the list's insert button or directly
 * with openForm(Request::Insert). They check the values a new record starts with and that these
 * are stored as shown, and that a second unit with the same ID_GCU is refused as a duplicate key.
 * They also check that the four group boxes lay out every prompt and hint readably. A data-driven
 * case covers how each numeric entry treats typed text: cut while typing, refused on leaving and
 * again on save, or stored. Stored rows are read back with storedUnits.
 */
#include "browsegcu_pok.h"
#include "browselist.h"
#include "datacontext.h"
#include "fieldedit.h"
#include "shell.h"
#include "tablefixtures.h"
#include "updategcu_pok.h"
#include "windowfixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace TableFixtures;
using namespace WidgetTest;

namespace {

std::vector<Record> storedUnits(const QString &dir)
{
    // The rows come in the order of the PRIMARY key; the tests take front() and units[1] as the
    // first and second unit saved.
    return allRows(dir, TableId::GCU_POK, GCP::PRIMARY);
}

} // namespace

// The door unit form: what a new unit starts with and the unique unit number.
class TstUpdateGCU_POK : public QObject
{
    Q_OBJECT

private slots:
    void newUnitShowsTheDefaults();
    void secondUnitNumberZeroIsRefused();
    void promptsAndHintsShowWhole();
    void typedNumbersTakenWholeOrRefused_data();
    void typedNumbersTakenWholeOrRefused();
};

void TstUpdateGCU_POK::newUnitShowsTheDefaults()
{
    WindowFixture t;
    auto *list = t.open<BrowseGCU_POK>();
    UpdateGCU_POK *form = t.runFrom<UpdateGCU_POK>(list, list->insertButton());
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Přidání úlohy"));

    // The same pairs are compared first with the entries and then with the stored record, so a
    // default that is shown one way but stored another fails.
    const std::pair<int, QString> shown[] = {
        {GCP::VERZE_GCU, QStringLiteral("2")},        {GCP::POUZIVAT_ZVUK_OK, QStringLiteral("2")},
        {GCP::POUZIVAT_ZVUK_ERROR, QStringLiteral("3")}, {GCP::DELKA_ZVUKU, QStringLiteral("20")},
        {GCP::ZAMEK_NA_VYSTUPU, QStringLiteral("1")}, {GCP::ZPOZDENI_RELE, QStringLiteral("5")},
        {GCP::ID_GCU, QStringLiteral("0")},           {GCP::ID_POKOJE, QStringLiteral("0")},
        {GCP::SMYCKA, QStringLiteral("0")},           {GCP::POUZITI, QStringLiteral("0")},
        {GCP::NAZEV, QString()},
    };
    for (const auto &[field, text] : shown) {
        // The message names the field by its qualified name, and a failed QVERIFY2 returns before
        // the next line could use a null entry.
        QVERIFY2(form->entry(field), qPrintable(tableDef(TableId::GCU_POK).qualifiedName(field)));
        QCOMPARE(form->entry(field)->text(), text);
    }
    // The room's identification number is the first field of the window.
    QCOMPARE(form->firstField(), form->entry(GCP::ID_POKOJE));

    // Saving without a change stores the defaults as one new row.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QVERIFY(t.reporter().entries().isEmpty());
    const std::vector<Record> units = storedUnits(t.path());
    QCOMPARE(units.size(), size_t(1));
    // Stored as shown.
    const Record &u = units.front();
    // Comparing as text lets the numbers and the empty NAZEV share one check.
    for (const auto &[field, text] : shown)
        QVERIFY2(u.value(field).toString() == text, qPrintable(tableDef(TableId::GCU_POK).qualifiedName(field)));
    // The list shows the new unit and selects it.
    QCOMPARE(list->list()->currentRowId(), u.rowId());
}

void TstUpdateGCU_POK::secondUnitNumberZeroIsRefused()
{
    WindowFixture t;
    auto *list = t.open<BrowseGCU_POK>();
    UpdateGCU_POK *first = t.runFrom<UpdateGCU_POK>(list, list->insertButton());
    QTest::mouseClick(first->saveButton(), Qt::LeftButton);
    QVERIFY(first->isFinished());

    // The second form starts with the same default unit number 0, so its save collides with the
    // first unit.
    UpdateGCU_POK *second = t.runFrom<UpdateGCU_POK>(list, list->insertButton());
    QVERIFY(second && second != first);
    QTest::mouseClick(second->saveButton(), Qt::LeftButton);
    // The DuplicateKey message leaves the form open and stores nothing, so the user can correct
    // the number in place.
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::DuplicateKey});
    QVERIFY(!second->isFinished());
    QCOMPARE(storedUnits(t.path()).size(), size_t(1));

    // With another number the same form saves.
    retype(second->entry(GCP::ID_GCU), QStringLiteral("4"));
    QTest::mouseClick(second->saveButton(), Qt::LeftButton);
    QVERIFY(second->isFinished());
    const std::vector<Record> units = storedUnits(t.path());
    QCOMPARE(units.size(), size_t(2));
    // Numbers 0 and 4 in key order put the unit just saved second.
    QCOMPARE(units[1].integer(GCP::ID_GCU), 4);
}

void TstUpdateGCU_POK::promptsAndHintsShowWhole()
{
    WindowFixture t;
    // The form is opened without a list, since only its layout is checked.
    UpdateGCU_POK *form = t.openForm<UpdateGCU_POK>(Request::Insert);
    QVERIFY(form);
    const QList<QGroupBox *> groups = form->findChildren<QGroupBox *>();
    QCOMPARE(groups.size(), 4);
    int prompts = 0;
    for (const QGroupBox *g : groups) {
        // Only direct children of each group are examined, so a widget nested deeper is not
        // checked.
        const QList<QWidget *> inside = g->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (const QWidget *w : inside) {
            const auto *label = qobject_cast<const QLabel *>(w);
            const QString name = label ? label->text() : w->objectName();
            // Each prompt and hint as wide as its text, everything within its group's frame, and
            // nothing on top of another.
            if (label) {
                // A label narrower than its size hint would cut its text.
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(name));
                ++prompts;
            }
            QVERIFY2(g->contentsRect().contains(w->geometry()), qPrintable(name));
            // Each pair is tested from both sides; other == w skips comparing a widget with
            // itself.
            for (const QWidget *other : inside)
                QVERIFY2(other == w || !other->geometry().intersects(w->geometry()), qPrintable(name));
        }
    }
    // Sixteen labels: one prompt for each of the eleven fields and five hints.
    QCOMPARE(prompts, 11 + 5);  // the prompts of the fields and the five hints
    QVERIFY(labelTexts(form).contains(QStringLiteral("Pracovní smycka:")));
    QVERIFY(labelTexts(form).contains(QStringLiteral("Zámek na výstupu:")));
}

// The unit's numbers: BYTEs in "n3" and "n1", the sound length a DECIMAL of three digits. What
// outgrows an entry is refused while typing, what its field cannot hold as the user leaves it.
void TstUpdateGCU_POK::typedNumbersTakenWholeOrRefused_data()
{
    // The stored value is -1 where nothing may be stored, and the message is empty where the value
    // is taken.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("unit number 255") << int(GCP::ID_GCU) << "255" << "255" << qint64(255) << QString();
    // 300 fits the three digits of the n3 entry, so it is shown, but it exceeds a BYTE's 0 to 255
    // and is refused on leaving.
    QTest::newRow("unit number 300") << int(GCP::ID_GCU) << "300" << "300" << qint64(-1)
                                     << "Pole „Číslo GCU“: povolené hodnoty jsou 0 až 255.";
    // A space between the digits is refused for the lock output, unlike the grouped room
    // identification below.
    QTest::newRow("lock output 1 2") << int(GCP::ZAMEK_NA_VYSTUPU) << "1 2" << "1 2" << qint64(-1)
                                     << "Pole „Zámek na výstupu“: zadejte celé číslo (0 až 255).";
    // The n1 entry holds one digit, so the second keystroke of 12 is dropped and 1 is stored.
    QTest::newRow("sound OK, second digit") << int(GCP::POUZIVAT_ZVUK_OK) << "12" << "1" << qint64(1) << QString();
    // The minus sign is not counted as a digit, so -999 fits the three-digit DECIMAL and is
    // stored.
    QTest::newRow("sound length -999") << int(GCP::DELKA_ZVUKU) << "-999" << "-999" << qint64(-999) << QString();
    // The fourth digit of 1000 is dropped while typing, which leaves 100.
    QTest::newRow("sound length, fourth digit") << int(GCP::DELKA_ZVUKU) << "1000" << "100" << qint64(100)
                                                << QString();
    // 2.5 has only two digits, but the fraction gets it refused with the whole-number message.
    QTest::newRow("sound length 2.5") << int(GCP::DELKA_ZVUKU) << "2.5" << "2.5" << qint64(-1)
                                      << "Pole „Délka zvuku“: zadejte celé číslo (nejvýše 3 číslice).";
    // Here the space is taken as digit grouping: 1 024 stays shown as typed and is stored as 1024.
    QTest::newRow("room identification grouped") << int(GCP::ID_POKOJE) << "1 024" << "1 024" << qint64(1024)
                                                 << QString();
}

void TstUpdateGCU_POK::typedNumbersTakenWholeOrRefused()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(qint64, stored);
    QFETCH(QString, message);
    WindowFixture t;
    UpdateGCU_POK *form = t.openForm<UpdateGCU_POK>(Request::Insert);
    QVERIFY(form);
    QVERIFY(fieldsWithoutPrompt(form).isEmpty());
    FieldEdit *edit = form->entry(field);
    // Typing and then leaving the entry runs both the keystroke filter and the check made on
    // leaving.
    typeAndLeave(edit, typed);
    QCOMPARE(edit->text(), shown);
    if (!message.isEmpty()) {
        // A refused value is reported on leaving and again on save, and the form does not finish,
        // so no row may exist.
        checkRefusedAtOnceAndOnSave(t.reporter(), form, edit, form->saveButton(), message);
        QVERIFY(storedUnits(t.path()).empty());
        return;
    }
    QVERIFY(t.reporter().entries().isEmpty());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    // The row is the only one stored, so front() is the new unit.
    QCOMPARE(storedUnits(t.path()).front().integer(field), stored);
}

QTEST_MAIN(TstUpdateGCU_POK)
#include "tst_updategcu_pok.moc"

