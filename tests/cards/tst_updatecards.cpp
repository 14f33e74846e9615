/*
 * Exercises the card form UpdateCARDS over real tables through its controls. For inserts the
 * fixture opens it alone; for other requests it opens on a card read into the buffer as the list
 * does. The tests check the window's texts and tab order, that a change writes only what the user
 * touched, and that an insert starts blank. They also cover the holder combo's person list, how
 * typed values are taken or refused, and Ctrl+H copying from the last saved card. Many follow
 * STATE record 1: a press of Uložit sets its flag to 1 and keeps its stamps, even in a view or
 * when the card is refused. Deletes and cancels leave it untouched. FaultyContexts makes the store
 * fail on demand.
 */
#include "cardholdercombo.h"
#include "datacontext.h"
#include "faultycontexts.h"
#include "faultystore.h"
#include "fieldcheck.h"
#include "fieldedit.h"
#include "tablefixtures.h"
#include "testbackend.h"
#include "updatecards.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace TableFixtures;
using namespace WidgetTest;

namespace {

// The fields the form edits or shows; the other 36 of the card it never touches.
const QList<int> formFields = {CAR::ID,         CAR::KOD_RFID,        CAR::DRZITEL, CAR::CISLO_POKOJE,
                               CAR::POZNAMKA,   CAR::STAV_KARTY,      CAR::VSECHNY_POKOJE,
                               CAR::KATEGORIE,  CAR::CASOVA_PLATNOST, CAR::DRUH, CAR::DATUM_PLATNOSTI,
                               CAR::CAS_PLATNOSTI};

// Collects every field index of CARDS not in formFields, in order. With the card's field count
// this gives 36, which changeKeepsEveryHiddenField checks first.
QList<int> hiddenFields()
{
    QList<int> out;
    for (int f = 0; f < int(tableDef(TableId::CARDS).fields.size()); ++f)
        if (!formFields.contains(f))
            out << f;
    return out;
}

void removePerson(const QString &dir, qint64 kod)
{
    // The person is removed through a context of its own, so it leaves the table while a form's
    // context may still list it.
    DataContext c(dir);
    FileManager &fm = c.file(TableId::ADR_DAT);
    // Finds the person by code through the KeyKod key; remove() then deletes that fetched record.
    QVERIFY(fm.fetch(ADR::KeyKod, {QVariant(kod)}));
    QVERIFY(fm.remove().ok());
}

// A card whose every field has a value of its own: numbers by their place, texts named so.
Record fullCard()
{
    Record r(TableId::CARDS);
    const TableDef &def = tableDef(TableId::CARDS);
    // Field 0 is left unset. Every other text field gets "T" followed by its index, and every
    // number field gets 200 plus its index.
    for (int f = 1; f < int(def.fields.size()); ++f) {
        if (def.fields[size_t(f)].isText())
            r.setText(f, QStringLiteral("T%1").arg(f));
        else
            r.setInteger(f, 200 + f);  // a BYTE holds them all (the last field is 47)
    }
    // These settings make the card active and not for all entrances, so the two clicks in
    // changeKeepsEveryHiddenField turn it inactive and for all entrances.
    r.setInteger(CAR::STAV_KARTY, 1);
    r.setInteger(CAR::VSECHNY_POKOJE, 0);
    r.setInteger(CAR::CASOVA_PLATNOST, 17);
    // Times count hundredths of a second plus one, so 8 × 360000 + 1 = 2880001.
    r.setInteger(CAR::CAS_PLATNOSTI, 2880001);  // 8:00:00
    return r;
}

// STATE record 1 with the flag `ready` and stamps of its own.
void putSignal(const QString &dir, qint64 ready)
{
    // Writes record 1 with flag `ready` and the distinct stamps 4321 and 80123, so a later stateOf
    // still showing them proves the stamps were left alone.
    putState(dir, 1, ready, 4321, 80123);
}

// Opens the card form with `request` on card `id`, read into the buffer as the list does.
UpdateCARDS *cardForm(WindowFixture &t, Request request, qint64 id)
{
    // The card is found by its number through the Primary key.
    return t.openFormOn<UpdateCARDS>(request, TableId::CARDS, CAR::Primary, id);
}

} // namespace

// The card form, driven through its controls over real tables.
class TstUpdateCARDS : public QObject
{
    Q_OBJECT

private slots:
    // Each slot is one Qt Test function. A slot ending in _data fills the rows that QFETCH reads
    // in its partner slot.
    void windowTextsAndTabOrder();
    void escapeClosesTheOpenHolderListOnly();
    void changeKeepsEveryHiddenField();
    void insertStartsFromZeroAndBlank();
    void holderListInNameOrder();
    void holderReachingTheCard_data();
    void holderReachingTheCard();
    void everySaveRaisesTheSignal_data();
    void everySaveRaisesTheSignal();
    void refusedInsertStillLeavesTheSignal();
    void refusedValueStillLeavesTheSignal_data();
    void refusedValueStillLeavesTheSignal();
    void typedValuesTakenWholeOrRefused_data();
    void typedValuesTakenWholeOrRefused();
    void deleteLeavesTheSignalAsItWas_data();
    void deleteLeavesTheSignalAsItWas();
    void cancelLeavesCardsAndState_data();
    void cancelLeavesCardsAndState();
    void signalThatCannotBeWrittenDoesNotStopTheSave();
    void historyKeyOnTheTenFields();
};

void TstUpdateCARDS::windowTextsAndTabOrder()
{
    WindowFixture t;
    // The form is built without opening it, so the title is still the generic one and procedure()
    // names the settings section. openWindow then sets the insert title.
    QPointer<UpdateCARDS> form = t.windows().keep(new UpdateCARDS(t.ctx(), Request::Insert));
    QCOMPARE(form->windowTitle(), QStringLiteral("Form CARDS"));
    QCOMPARE(form->procedure(), QStringLiteral("UpdateCARDS"));  // its settings section
    form->openWindow();
    QCOMPARE(form->windowTitle(), QStringLiteral("Přidání úlohy"));
    // The size is in dialog units, turned to pixels by duX and duY.
    QCOMPARE(form->size(), QSize(form->duX(358), form->duY(175)));
    QCOMPARE(form->tabs()->count(), 2);
    QCOMPARE(form->tabs()->tabText(0), QStringLiteral(" Základní  "));
    QCOMPARE(form->tabs()->tabText(1), QStringLiteral(" Rozšížené  "));
    QCOMPARE(form->active()->text(), QStringLiteral(" Karta aktivní"));
    QCOMPARE(form->allEntrances()->text(), QStringLiteral(" Všechny vchody"));
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Uložit"));
    QCOMPARE(form->saveButton()->toolTip(), QStringLiteral("Accept data and close the window"));
    QCOMPARE(form->cancelButton()->text(), QStringLiteral("Storno"));
    QCOMPARE(form->cancelButton()->toolTip(), QStringLiteral("Cancel operation"));
    const QStringList labels = labelTexts(form);
    for (const char *text : {"Držitel:", "Kod RFID:", "Cislo pokoje:", "Poznamka:", "Casova platnost:",
                             "Datum platnosti:", "Cas platnosti:", "Kategorie:", "Druh:"})
        QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    // The card number is shown, never edited; the first field is the RFID code.
    QVERIFY(form->cardNumber()->isDisplayOnly());
    QCOMPARE(form->cardNumber()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(focused(form), static_cast<QWidget *>(form->rfid()));

    const QList<QWidget *> expected = {form->rfid(),         form->holder(),       form->roomNumber(),
                                       form->note(),         form->active(),       form->allEntrances(),
                                       form->category(),     form->timeValidity(), form->kind(),
                                       form->validityDate(), form->validityTime(), form->saveButton(),
                                       form->cancelButton()};
    // tabOrder follows Tab from the RFID entry across both tab pages to the buttons and returns
    // the widgets it reached.
    QCOMPARE(tabOrder(form->rfid(), expected), expected);
    // The Tab key brings the tab of the extended fields forward, and Shift+Tab the first back.
    form->allEntrances()->setFocus();
    // Tab from the last field of the first page must bring the second page forward with its first
    // field focused. Shift+Tab from there must go back.
    QTest::keyClick(form->allEntrances(), Qt::Key_Tab);
    QCOMPARE(form->tabs()->currentIndex(), 1);
    QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->category()));
    QTest::keyClick(form->category(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(form->tabs()->currentIndex(), 0);
    QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->allEntrances()));
    QList<QWidget *> backwards(expected.rbegin(), expected.rend());
    // The true flag walks with Shift+Tab, from Storno back to the RFID entry.
    QCOMPARE(tabOrder(form->cancelButton(), backwards, true), backwards);
}

void TstUpdateCARDS::escapeClosesTheOpenHolderListOnly()
{
    WindowFixture t;
    addPerson(t.path(), 1, QStringLiteral("Novák Jan"));
    addPerson(t.path(), 2, QStringLiteral("Malá Eva"));
    QPointer<UpdateCARDS> form = t.openForm<UpdateCARDS>(Request::Insert);
    // Waiting for the form to become active makes the popup and the key events go to it.
    QVERIFY(form && QTest::qWaitForWindowActive(form));
    form->holder()->setFocus();
    form->holder()->showPopup();
    QTRY_VERIFY(QApplication::activePopupWidget());
    QWidget *popup = QApplication::activePopupWidget();
    // The key goes to the popup's focus widget when it has one, since that is where a user's
    // Escape lands.
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(form && form->isVisible() && !form->isFinished());
    QVERIFY(t.reporter().entries().isEmpty());
    // Escape closed the person list without choosing anyone, so the insert form still has no
    // holder.
    QCOMPARE(form->holder()->currentIndex(), -1);
    // Escape in the form itself cancels it.
    QTest::keyClick(form->holder(), Qt::Key_Escape);
    // This time the form closes, and the fixture's response is Cancelled.
    QVERIFY(!form || form->isFinished());
    QCOMPARE(t.response(), Response::Cancelled);
}

void TstUpdateCARDS::changeKeepsEveryHiddenField()
{
    WindowFixture t;
    // The test only means something if the form leaves 36 fields unshown; a change in the table's
    // fields fails here first.
    QCOMPARE(hiddenFields().size(), 36);
    const Record original = fullCard();
    // addRecord returns the stored record, whose CAR::ID is the new card's number.
    const qint64 id = addRecord(t.path(), original).integer(CAR::ID);
    QVERIFY(id > 0);
    QPointer<UpdateCARDS> form = cardForm(t, Request::Change, id);
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Změna úlohy"));
    QCOMPARE(form->cardNumber()->text(), QString::number(id));
    // The stored 2880001 is shown as 8:00:00.
    QCOMPARE(form->validityTime()->text(), QStringLiteral("8:00:00"));
    retype(form->rfid(), QStringLiteral("NOVY01"));
    retype(form->note(), QStringLiteral("Vyměněná karta"));
    QTest::mouseClick(form->active(), Qt::LeftButton);      // active -> inactive
    QTest::mouseClick(form->allEntrances(), Qt::LeftButton);  // -> all entrances
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Once saved, the form is either gone or hidden; either way counts.
    QVERIFY(form.isNull() || !form->isVisible());
    QCOMPARE(t.response(), Response::Completed);

    const Record now = storedCard(t.path(), id);
    // Every field the form does not show must come back exactly as fullCard wrote it.
    for (int f : hiddenFields())
        QVERIFY2(now.value(f) == original.value(f), qPrintable(tableDef(TableId::CARDS).qualifiedName(f)));
    QCOMPARE(now.text(CAR::KOD_RFID), QStringLiteral("NOVY01"));
    QCOMPARE(now.text(CAR::POZNAMKA), QStringLiteral("Vyměněná karta"));
    QCOMPARE(now.integer(CAR::STAV_KARTY), 0);
    QCOMPARE(now.integer(CAR::VSECHNY_POKOJE), 1);
    // Fields shown but not touched keep their values too (the holder code belongs to nobody).
    for (int f : {int(CAR::DRZITEL), int(CAR::CISLO_POKOJE), int(CAR::KATEGORIE), int(CAR::CASOVA_PLATNOST),
                  int(CAR::DRUH), int(CAR::DATUM_PLATNOSTI), int(CAR::CAS_PLATNOSTI)})
        QVERIFY2(now.value(f) == original.value(f), qPrintable(tableDef(TableId::CARDS).qualifiedName(f)));
}

void TstUpdateCARDS::insertStartsFromZeroAndBlank()
{
    WindowFixture t;
    // Card 1 exists first, so the inserted card is number 2.
    addCard(t.path(), {.rfid = QStringLiteral("PRVNI"), .drzitel = 0});
    QPointer<UpdateCARDS> form = t.openForm<UpdateCARDS>(Request::Insert);
    QVERIFY(form && form->isVisible());
    QVERIFY(!form->active()->isChecked());
    QVERIFY(!form->allEntrances()->isChecked());
    // An index of -1 means no holder row is selected.
    QCOMPARE(form->holder()->currentIndex(), -1);
    type(form->rfid(), QStringLiteral("ab12"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(t.response(), Response::Completed);
    QCOMPARE(rowsOf(t.path(), TableId::CARDS), 2);
    QVERIFY(form->savedRowId() > 0);
    bool found = false;
    const Record card = storedCard(t.path(), 2, &found);
    QVERIFY(found);
    QCOMPARE(card.text(CAR::KOD_RFID), QStringLiteral("ab12"));
    // Everything else is zero or blank: inactive, not all entrances, no holder, no entitlement.
    const TableDef &def = tableDef(TableId::CARDS);
    // Skips the card number and the typed code; every other field must be blank.
    for (int f = 0; f < int(def.fields.size()); ++f) {
        if (f == CAR::ID || f == CAR::KOD_RFID)
            continue;
        QVERIFY2(card.isBlank(f), qPrintable(def.qualifiedName(f)));
    }
}

void TstUpdateCARDS::holderListInNameOrder()
{
    WindowFixture t;
    addPerson(t.path(), 1, QStringLiteral("Novák Jan"));
    addPerson(t.path(), 2, QStringLiteral("adamová Eva"));
    addPerson(t.path(), 3, QStringLiteral("Černý Petr"));
    addPerson(t.path(), 4, QStringLiteral("Adamová Eva"));
    addPerson(t.path(), 5, QString());  // a person without a name is listed too, first
    const qint64 id = addCard(t.path(), {.rfid = QStringLiteral("K1"), .drzitel = 3});
    QPointer<UpdateCARDS> form = cardForm(t, Request::Change, id);
    CardHolderCombo *holder = form->holder();
    QAbstractItemModel *model = holder->model();
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nazev"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kod"));
    QStringList names, codes;
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row, 0).data().toString();
        codes << model->index(row, 1).data().toString();
    }
    // Name order without letter case, then the code; Č after C in Czech.
    QCOMPARE(names, (QStringList{QString(), QStringLiteral("adamová Eva"), QStringLiteral("Adamová Eva"),
                                 QStringLiteral("Černý Petr"), QStringLiteral("Novák Jan")}));
    // The codes follow the names: 5 for the empty name, then 2 before 4 where the names differ
    // only in case, then 3 and 1.
    QCOMPARE(codes, (QStringList{QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("3"),
                                 QStringLiteral("1")}));
    // The code column's cells align right.
    QCOMPARE(model->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    // The holder's row is selected.
    QCOMPARE(holder->currentText(), QStringLiteral("Černý Petr"));
    // The person buffer is left alone (a people window may have its person there).
    QCOMPARE(t.ctx().file(TableId::ADR_DAT).record().rowId(), 0);
}

void TstUpdateCARDS::holderReachingTheCard_data()
{
    // Novák (1) is last in the list, so Up selects Černý and stores 3. Holder 77 has no row: it
    // shows nothing and stays 77 unless emptied. Delete empties the choice and stores 0. In the
    // last row, Adamová, just above Černý, is removed from the table before Up selects her, so the
    // card gets 0.
    QTest::addColumn<qint64>("holderBefore");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shownBefore");
    QTest::addColumn<qint64>("stored");
    // People in name order: Adamová (2), Černý (3), Novák (1).
    QTest::newRow("known holder, nothing chosen") << qint64(2) << QString() << QStringLiteral("Adamová Eva") << qint64(2);
    QTest::newRow("holder of nobody, nothing chosen") << qint64(77) << QString() << QString() << qint64(77);
    QTest::newRow("another person chosen") << qint64(1) << QStringLiteral("up") << QStringLiteral("Novák Jan") << qint64(3);
    QTest::newRow("selection emptied") << qint64(2) << QStringLiteral("empty") << QStringLiteral("Adamová Eva") << qint64(0);
    QTest::newRow("holder of nobody emptied") << qint64(77) << QStringLiteral("empty") << QString() << qint64(0);
    QTest::newRow("chosen person deleted meanwhile")
        << qint64(3) << QStringLiteral("up after delete") << QStringLiteral("Černý Petr") << qint64(0);
}

void TstUpdateCARDS::holderReachingTheCard()
{
    QFETCH(qint64, holderBefore);
    QFETCH(QString, action);
    QFETCH(QString, shownBefore);
    QFETCH(qint64, stored);
    WindowFixture t;
    addPerson(t.path(), 1, QStringLiteral("Novák Jan"));
    addPerson(t.path(), 2, QStringLiteral("Adamová Eva"));
    addPerson(t.path(), 3, QStringLiteral("Černý Petr"));
    const qint64 id = addCard(t.path(), {.rfid = QStringLiteral("K1"), .drzitel = holderBefore});
    QPointer<UpdateCARDS> form = cardForm(t, Request::Change, id);
    CardHolderCombo *holder = form->holder();
    QCOMPARE(holder->currentText(), shownBefore);
    // A holder without a row in the list leaves the combo at -1 with no text.
    QCOMPARE(holder->currentIndex() < 0, shownBefore.isEmpty());
    if (action == QStringLiteral("up after delete"))
        removePerson(t.path(), 2);  // Adamová, still in the list
    // Both "up" actions press Up; an empty action leaves the combo as it was.
    if (action.startsWith(QStringLiteral("up")))
        QTest::keyClick(holder, Qt::Key_Up);
    else if (action == QStringLiteral("empty"))
        QTest::keyClick(holder, Qt::Key_Delete);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(t.response(), Response::Completed);
    QCOMPARE(storedCard(t.path(), id).integer(CAR::DRZITEL), stored);
}

void TstUpdateCARDS::everySaveRaisesTheSignal_data()
{
    // The request enum travels through an int column and is cast back below.
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("rfidAfter");
    QTest::addColumn<int>("response");
    QTest::newRow("insert") << int(Request::Insert) << true << QStringLiteral("NOVA") << int(Response::Completed);
    QTest::newRow("change") << int(Request::Change) << true << QStringLiteral("NOVA") << int(Response::Completed);
    QTest::newRow("change with nothing changed")
        << int(Request::Change) << false << QStringLiteral("STARA") << int(Response::Completed);
    // In a view the form writes no card and answers Cancelled, yet the press still raises the
    // signal.
    QTest::newRow("view writes no card") << int(Request::View) << true << QStringLiteral("STARA")
                                         << int(Response::Cancelled);
}

void TstUpdateCARDS::everySaveRaisesTheSignal()
{
    QFETCH(int, request);
    QFETCH(bool, edit);
    QFETCH(QString, rfidAfter);
    QFETCH(int, response);
    WindowFixture t;
    const qint64 id = addCard(t.path(), {.rfid = QStringLiteral("STARA"), .drzitel = 0});
    // A new installation: STATE is empty.
    QCOMPARE(rowsOf(t.path(), TableId::STATE), 0);
    // Inserts open a blank form; other requests open on the stored card.
    QPointer<UpdateCARDS> form = Request(request) == Request::Insert ? t.openForm<UpdateCARDS>(Request(request))
                                                                     : cardForm(t, Request(request), id);
    QVERIFY(form && form->isVisible());
    if (Request(request) == Request::View) {
        QVERIFY(form->rfid()->isReadOnly());
        QVERIFY(!form->holder()->isEnabled());
        QVERIFY(!form->active()->isEnabled());
        // Typing into a view changes nothing.
        type(form->rfid(), QStringLiteral("X"));
        QCOMPARE(form->rfid()->text(), QStringLiteral("STARA"));
    } else if (edit) {
        retype(form->rfid(), QStringLiteral("NOVA"));
    }
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(form.isNull() || !form->isVisible());
    QCOMPARE(int(t.response()), response);
    // The very first save creates STATE record 1 with the flag and blank stamps.
    QCOMPARE(stateOf(t.path()), (QList<qint64>{1, 0, 0}));
    QCOMPARE(rowsOf(t.path(), TableId::STATE), 1);
    // An insert adds card 2 next to the stored card 1.
    const qint64 cards = Request(request) == Request::Insert ? 2 : 1;
    QCOMPARE(rowsOf(t.path(), TableId::CARDS), cards);
    QCOMPARE(storedCard(t.path(), Request(request) == Request::Insert ? 2 : id).text(CAR::KOD_RFID), rfidAfter);
    // No message at all is reported.
    QVERIFY(t.reporter().entries().isEmpty());
}

void TstUpdateCARDS::refusedInsertStillLeavesTheSignal()
{
    WindowFixture t;
    putSignal(t.path(), 0);
    // Contexts made while this object lives use a store that can be told to fail; last() is the
    // one t.ctx() makes just below.
    FaultyContexts faulty;
    t.ctx();                    // made now, over a faulty store
    faulty.last()->failAt = 0;  // the card's insert
    QPointer<UpdateCARDS> form = t.openForm<UpdateCARDS>(Request::Insert);
    type(form->rfid(), QStringLiteral("ODMITNUTA"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);  // "Chyba při ukládání": No
    QVERIFY(t.reporter().saw(MessageId::RetrySave));
    // The insert form stays open with what was typed; the signal is set all the same and the
    // stamps are as they were.
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->rfid()->text(), QStringLiteral("ODMITNUTA"));
    // No card was written.
    QCOMPARE(rowsOf(t.path(), TableId::CARDS), 0);
    // Only the flag changed, from 0 to 1; the stamps stay.
    QCOMPARE(stateOf(t.path()), (QList<qint64>{1, 4321, 80123}));
}

// A value refused, whether the entry holds no value yet (a time half typed) or the card cannot
// hold it (300 in a BYTE): nothing is written, and the press of "Uložit" raised the signal all
// the same.
void TstUpdateCARDS::refusedValueStillLeavesTheSignal_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::newRow("a time half typed") << QStringLiteral("CAS_PLATNOSTI") << QStringLiteral("9:");
    QTest::newRow("beyond the field") << QStringLiteral("CASOVA_PLATNOST") << QStringLiteral("300");
}

void TstUpdateCARDS::refusedValueStillLeavesTheSignal()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    WindowFixture t;
    const qint64 id = addCard(t.path(), {.rfid = QStringLiteral("STARA")});
    const Record before = storedCard(t.path(), id);
    putSignal(t.path(), 0);
    QPointer<UpdateCARDS> form = cardForm(t, Request::Change, id);
    QVERIFY(form);
    // The entries are found by object name, which is the field's name in the table.
    auto *edit = form->findChild<FieldEdit *>(entry);
    QVERIFY(edit);
    retype(edit, typed);
    QCOMPARE(edit->text(), typed);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The refusal is the only message.
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::InvalidValue});
    QVERIFY(form && form->isVisible());
    // sameValues compares every field with the card as read before the form opened.
    QVERIFY(storedCard(t.path(), id).sameValues(before));
    QCOMPARE(stateOf(t.path()), (QList<qint64>{1, 4321, 80123}));
}

// What a user types into the card's entries is stored as typed or refused at once as the user
// leaves the entry, naming it by its prompt and saying what it takes; never stored as another
// value. Digits and characters beyond what the field keeps are refused while typing.
void TstUpdateCARDS::typedValuesTakenWholeOrRefused_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");    // the entry's text once typed
    QTest::addColumn<QString>("stored");   // the field as stored, when taken
    QTest::addColumn<QString>("message");  // the refusal, when refused

    // LONG is the range of a four-byte signed field as the messages spell it.
    const QString LONG = QStringLiteral("-2 147 483 648 až 2 147 483 647");
    // CAR:CISLO_POKOJE, DECIMAL of 3 bytes: five digits.
    QTest::newRow("room 12345") << "CISLO_POKOJE" << "12345" << "12345" << "12345" << QString();
    // Typing stops at five digits, so the sixth never reaches the entry.
    QTest::newRow("room, sixth digit") << "CISLO_POKOJE" << "123456" << "12345" << "12345" << QString();
    QTest::newRow("room -99999") << "CISLO_POKOJE" << "-99999" << "-99999" << "-99999" << QString();
    // A decimal point or a space means the text is not a whole number, and the refusal names the
    // entry by its prompt.
    QTest::newRow("room 12.5") << "CISLO_POKOJE" << "12.5" << "12.5" << QString()
                               << "Pole „Cislo pokoje“: zadejte celé číslo (nejvýše 5 číslic).";
    QTest::newRow("room 1 2") << "CISLO_POKOJE" << "1 2" << "1 2" << QString()
                              << "Pole „Cislo pokoje“: zadejte celé číslo (nejvýše 5 číslic).";
    // CAR:CASOVA_PLATNOST, a BYTE in "n3".
    QTest::newRow("time validity 255") << "CASOVA_PLATNOST" << "255" << "255" << "255" << QString();
    QTest::newRow("time validity 256") << "CASOVA_PLATNOST" << "256" << "256" << QString()
                                       << "Pole „Casova platnost“: povolené hodnoty jsou 0 až 255.";
    // Typing stops at three digits, so the fourth is dropped.
    QTest::newRow("time validity, fourth digit") << "CASOVA_PLATNOST" << "2555" << "255" << "255" << QString();
    QTest::newRow("time validity -1") << "CASOVA_PLATNOST" << "-1" << "-1" << QString()
                                      << "Pole „Casova platnost“: povolené hodnoty jsou 0 až 255.";
    // CAR:KATEGORIE, a LONG in "n-14".
    QTest::newRow("category LONG max") << "KATEGORIE" << "2147483647" << "2147483647" << "2147483647" << QString();
    // Spaces grouping thousands are taken, and the number is stored without them.
    QTest::newRow("category grouped") << "KATEGORIE" << "12 345" << "12 345" << "12345" << QString();
    QTest::newRow("category beyond a LONG") << "KATEGORIE" << "2147483648" << "2147483648" << QString()
                                            << "Pole „Kategorie“: povolené hodnoty jsou " + LONG + ".";
    // Only ten digits are kept; the eleventh is dropped while typing.
    QTest::newRow("category, eleventh digit") << "KATEGORIE" << "12345678901" << "1234567890" << "1234567890"
                                              << QString();
    QTest::newRow("category 1 2") << "KATEGORIE" << "1 2" << "1 2" << QString()
                                  << "Pole „Kategorie“: zadejte celé číslo (" + LONG + ").";
    QTest::newRow("kind 12.5") << "DRUH" << "12.5" << "12.5" << QString()
                               << "Pole „Druh“: zadejte celé číslo (" + LONG + ").";
    QTest::newRow("validity date") << "DATUM_PLATNOSTI" << "72 687" << "72 687" << "72687" << QString();
    // CAR:CAS_PLATNOSTI, a long time "T8".
    QTest::newRow("validity time 705") << "CAS_PLATNOSTI" << "705" << "705" << "2550001" << QString();
    QTest::newRow("validity time 7.05.30") << "CAS_PLATNOSTI" << "7.05.30" << "7.05.30" << "2553001" << QString();
    // 24 is past the last hour, so the value is refused.
    QTest::newRow("validity time 24:00:00") << "CAS_PLATNOSTI" << "24:00:00" << "24:00:00" << QString()
                                            << "Pole „Cas platnosti“: hodiny musí být od 0 do 23.";
    // CAR:KOD_RFID, STRING(16) of code page 1250.
    QTest::newRow("RFID with Czech letters") << "KOD_RFID" << "04A1ŠŽ" << "04A1ŠŽ" << "04A1ŠŽ" << QString();
    // STRING(16) holds sixteen characters, so the seventeenth is dropped while typing.
    QTest::newRow("RFID, 17th character") << "KOD_RFID" << "0123456789ABCDEFG" << "0123456789ABCDEF"
                                          << "0123456789ABCDEF" << QString();
    // A character the code page cannot hold is refused and named in the message.
    QTest::newRow("RFID outside the code page") << "KOD_RFID" << "04A1✓" << "04A1✓" << QString()
                                                << "Pole „Kod RFID“: obsahuje znak „✓“ mimo českou znakovou sadu.";
}

void TstUpdateCARDS::typedValuesTakenWholeOrRefused()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    WindowFixture t;
    QPointer<UpdateCARDS> form = t.openForm<UpdateCARDS>(Request::Insert);
    // Every entry must have a prompt, since the refusals name the entry by it.
    QVERIFY(fieldsWithoutPrompt(form).isEmpty());
    auto *edit = form->findChild<FieldEdit *>(entry);
    QVERIFY(edit);
    // The entry's tab page is brought forward so the entry can take focus.
    form->tabs()->setCurrentWidget(edit->parentWidget());
    // Leaving the entry is what triggers the check.
    typeAndLeave(edit, typed);
    QCOMPARE(edit->text(), shown);
    if (!message.isEmpty()) {
        checkRefusedAtOnceAndOnSave(t.reporter(), form, edit, form->saveButton(), message);
        // After a refusal the entry's page stays in front and no card is written.
        QCOMPARE(form->tabs()->currentWidget(), edit->parentWidget());
        QCOMPARE(rowsOf(t.path(), TableId::CARDS), 0);
        return;
    }
    QVERIFY(t.reporter().entries().isEmpty());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(t.reporter().entries().isEmpty());
    QCOMPARE(rowsOf(t.path(), TableId::CARDS), 1);
    const Record card = allRows(t.path(), TableId::CARDS, CAR::Primary).front();
    const int field = tableDef(TableId::CARDS).fieldIndex(entry);
    // Text fields compare as stored; number fields compare through their decimal digits, so "12
    // 345" must come back as 12345.
    QCOMPARE(tableDef(TableId::CARDS).fields[size_t(field)].isText() ? card.text(field)
                                                                      : QString::number(card.integer(field)),
             stored);
}

void TstUpdateCARDS::deleteLeavesTheSignalAsItWas_data()
{
    QTest::addColumn<bool>("stateRecord");
    // Whether there is no STATE record or only a cleared flag, a delete must leave STATE exactly
    // as before.
    QTest::newRow("no STATE record") << false;
    QTest::newRow("flag cleared") << true;
}

void TstUpdateCARDS::deleteLeavesTheSignalAsItWas()
{
    QFETCH(bool, stateRecord);
    WindowFixture t;
    if (stateRecord)
        putSignal(t.path(), 0);
    const QList<qint64> before = stateOf(t.path());
    const qint64 id = addCard(t.path(), {.rfid = QStringLiteral("PRYC"), .drzitel = 0});
    t.reporter().answer(ErrorReporter::Answer::Yes);  // "Potvrzení vymazání"
    // A delete request asks for confirmation and deletes without showing the form.
    QPointer<UpdateCARDS> form = cardForm(t, Request::Delete, id);
    QVERIFY(form.isNull() || !form->isVisible());
    QCOMPARE(t.reporter().ids(), (QList<MessageId>{MessageId::ConfirmDelete}));
    QCOMPARE(t.response(), Response::Completed);
    QCOMPARE(rowsOf(t.path(), TableId::CARDS), 0);
    QCOMPARE(stateOf(t.path()), before);
}

void TstUpdateCARDS::cancelLeavesCardsAndState_data()
{
    QTest::addColumn<int>("request");
    QTest::newRow("change") << int(Request::Change);
    QTest::newRow("insert") << int(Request::Insert);
}

void TstUpdateCARDS::cancelLeavesCardsAndState()
{
    QFETCH(int, request);
    WindowFixture t;
    // A full card is used so that any field written by the cancelled form would show.
    const qint64 id = addRecord(t.path(), fullCard()).integer(CAR::ID);
    QPointer<UpdateCARDS> form = Request(request) == Request::Insert ? t.openForm<UpdateCARDS>(Request(request))
                                                                     : cardForm(t, Request(request), id);
    retype(form->rfid(), QStringLiteral("ZRUSENO"));
    t.reporter().answer(ErrorReporter::Answer::Yes);  // "Změny nebudou uloženy!"
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    // The cancel question is the only message.
    QCOMPARE(t.reporter().ids(), (QList<MessageId>{MessageId::CancelChanges}));
    QVERIFY(form.isNull() || !form->isVisible());
    QCOMPARE(t.response(), Response::Cancelled);
    Record expected = fullCard();
    expected.setInteger(CAR::ID, id);
    QVERIFY(storedCard(t.path(), id).sameValues(expected));
    QCOMPARE(rowsOf(t.path(), TableId::CARDS), 1);
    // Cancelling never creates the STATE record.
    QCOMPARE(rowsOf(t.path(), TableId::STATE), 0);
}

void TstUpdateCARDS::signalThatCannotBeWrittenDoesNotStopTheSave()
{
    HALVANE_FILES_ONLY("a read-only table file");
    WindowFixture t;
    putSignal(t.path(), 0);
    const qint64 id = addCard(t.path(), {.rfid = QStringLiteral("STARA")});
    // The status table is the service's to write only: no write bits.
    const QString state = QDir(t.path()).filePath(tableDef(TableId::STATE).fileName());
    // With read bits only, the store can open the status table for reading but not write to it.
    QVERIFY(QFile::setPermissions(state, QFile::ReadOwner | QFile::ReadGroup));
    QPointer<UpdateCARDS> form = cardForm(t, Request::Change, id);
    retype(form->rfid(), QStringLiteral("NOVA"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Only the file rule's notice of a table opened for reading; the card is saved all the same.
    QCOMPARE(t.reporter().ids(), (QList<MessageId>{MessageId::AccessDenied}));
    QCOMPARE(t.response(), Response::Completed);
    QCOMPARE(storedCard(t.path(), id).text(CAR::KOD_RFID), QStringLiteral("NOVA"));
    // The flag stays 0 and the stamps stay as they were.
    QCOMPARE(stateOf(t.path()), (QList<qint64>{0, 4321, 80123}));
}

void TstUpdateCARDS::historyKeyOnTheTenFields()
{
    WindowFixture t;
    addPerson(t.path(), 1, QStringLiteral("Novák Jan"));
    addPerson(t.path(), 2, QStringLiteral("Adamová Eva"));
    QPointer<UpdateCARDS> first = t.openForm<UpdateCARDS>(Request::Insert);
    // The first insert fills all ten history fields and a holder, then is saved as card 1.
    type(first->rfid(), QStringLiteral("HIST"));
    QTest::keyClick(first->holder(), Qt::Key_Down);  // Adamová Eva, 2
    retype(first->roomNumber(), QStringLiteral("104"));
    type(first->note(), QStringLiteral("Poznámka"));
    QTest::mouseClick(first->active(), Qt::LeftButton);
    QTest::mouseClick(first->allEntrances(), Qt::LeftButton);
    retype(first->category(), QStringLiteral("5"));
    retype(first->timeValidity(), QStringLiteral("12"));
    retype(first->kind(), QStringLiteral("7"));
    retype(first->validityDate(), QStringLiteral("80000"));
    type(first->validityTime(), QStringLiteral("7:30:15"));
    QTest::mouseClick(first->saveButton(), Qt::LeftButton);
    QCOMPARE(t.response(), Response::Completed);
    const Record saved = storedCard(t.path(), 1);
    QCOMPARE(saved.integer(CAR::DRZITEL), 2);
    QCOMPARE(saved.integer(CAR::CISLO_POKOJE), 104);
    QCOMPARE(saved.integer(CAR::KATEGORIE), 5);
    QCOMPARE(saved.integer(CAR::CASOVA_PLATNOST), 12);
    QCOMPARE(saved.integer(CAR::DRUH), 7);
    QCOMPARE(saved.integer(CAR::DATUM_PLATNOSTI), 80000);
    QCOMPARE(saved.integer(CAR::STAV_KARTY), 1);
    QCOMPARE(saved.integer(CAR::VSECHNY_POKOJE), 1);
    // 7:30:15 gives 7 × 360000 + 30 × 6000 + 15 × 100 + 1 = 2701501.
    QCOMPARE(saved.integer(CAR::CAS_PLATNOSTI), 7 * 360000 + 30 * 6000 + 15 * 100 + 1);

    QPointer<UpdateCARDS> next = t.openForm<UpdateCARDS>(Request::Insert);
    const QList<QPair<QWidget *, int>> fields = {
        {next->rfid(), CAR::KOD_RFID},         {next->roomNumber(), CAR::CISLO_POKOJE},
        {next->note(), CAR::POZNAMKA},         {next->active(), CAR::STAV_KARTY},
        {next->allEntrances(), CAR::VSECHNY_POKOJE}, {next->category(), CAR::KATEGORIE},
        {next->timeValidity(), CAR::CASOVA_PLATNOST}, {next->kind(), CAR::DRUH},
        {next->validityDate(), CAR::DATUM_PLATNOSTI}, {next->validityTime(), CAR::CAS_PLATNOSTI}};
    // Ctrl+H in each field of a new insert form copies that field from the last saved card.
    for (const auto &[widget, field] : fields)
        QTest::keyClick(widget, Qt::Key_H, Qt::ControlModifier);
    // The holder has no history link.
    QTest::keyClick(next->holder(), Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(next->holder()->currentIndex(), -1);
    QTest::mouseClick(next->saveButton(), Qt::LeftButton);
    const Record copy = storedCard(t.path(), 2);
    for (const auto &[widget, field] : fields)
        QVERIFY2(copy.value(field) == saved.value(field), qPrintable(tableDef(TableId::CARDS).qualifiedName(field)));
    // No holder is copied, so the new card has holder 0.
    QCOMPARE(copy.integer(CAR::DRZITEL), 0);
}

// QTEST_MAIN makes the application object and runs every slot. The moc include is needed because
// the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TstUpdateCARDS)
#include "tst_updatecards.moc"
