/*
 * Drives the person form through its controls over real table files in a per-test directory. Each
 * test opens the form through the fixture as Insert, Change, View or Delete, types into its
 * entries and presses its buttons. It then reads the stored record, the STATE signal flag and the
 * reporter's messages. Insert reserves the next free code in the address book as soon as the form
 * opens, so a cancelled insert must remove that row and a failed save leaves it behind.
 * Confirmation questions go through the fixture's reporter, whose answer is set before the action
 * that asks.
 */
#include "browseadresar.h"
#include "cardholdercombo.h"
#include "datacontext.h"
#include "faultycontexts.h"
#include "faultystore.h"
#include "fieldedit.h"
#include "passwordhash.h"
#include "peoplepanel.h"
#include "shell.h"
#include "tablefixtures.h"
#include "testbackend.h"
#include "updateadr_dat.h"
#include "updatecards.h"
#include "windowfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace TableFixtures;
using namespace WidgetTest;

namespace {

// Reads the whole address-book file and looks for the UTF-8 bytes of `text`. A file that fails to
// open reports false.
bool addressBookHolds(const QString &dir, const QString &text)
{
    QFile file(QDir(dir).filePath(tableDef(TableId::ADR_DAT).fileName()));
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8());
}

// Opens the person form with `request` on person `kod`, read into the buffer as the people
// lists do.
UpdateADR_DAT *personForm(WindowFixture &t, Request request, qint64 kod)
{
    // The person is looked up by ADR::KeyKod with value `kod` and read into the buffer before the
    // form opens on it.
    return t.openFormOn<UpdateADR_DAT>(request, TableId::ADR_DAT, ADR::KeyKod, kod);
}

} // namespace

// The person form, driven through its controls over real tables.
class TstUpdateADR_DAT : public QObject
{
    Q_OBJECT

private slots:
    void windowTextsTabOrderAndFocus();
    void inTheFrameTheFocusStartsInTheCountry();
    void insertWithOnlyANameShowsTheCodeAtOnce();
    void countryIsCutToItsField();
    void changeKeepsTheFieldsWithoutControls();
    void twoPeopleMayShareNameAndPersonalNumber();
    void failedSaveStillLeavesTheSignal();
    void viewWritesNoPersonButRaisesTheSignal();
    void gsmAboveWhatItsFieldHoldsIsRefused();
    void cancelledInsertLeavesNothing();
    void holderOfACardCannotBeDeleted();
    void historyKeyInEveryEntry();
    void typedPasswordIsStoredOnlyAsItsHash();
    void untouchedPasswordKeepsItsValue_data();
    void untouchedPasswordKeepsItsValue();
};

void TstUpdateADR_DAT::windowTextsTabOrderAndFocus()
{
    WindowFixture t;
    // The form is built directly and not yet opened, so the title and settings section can be
    // checked before openWindow replaces the title by one for the request.
    QPointer<UpdateADR_DAT> form = t.windows().keep(new UpdateADR_DAT(t.ctx(), Request::Insert));
    QCOMPARE(form->windowTitle(), QStringLiteral("Položka adresáře"));
    QCOMPARE(form->procedure(), QStringLiteral("UpdateADR_DAT"));  // its settings section
    form->openWindow();
    QCOMPARE(form->windowTitle(), QStringLiteral("Přidání úlohy"));
    // Sizes are compared through the form's own duX/duY conversions, not as fixed pixels.
    QCOMPARE(form->size(), QSize(form->duX(357), form->duY(182)));
    QCOMPARE(form->tabs()->size(), QSize(form->duX(350), form->duY(160)));
    QCOMPARE(form->tabs()->tabText(0), QStringLiteral("Základní údaje"));
    QCOMPARE(form->tabs()->tabText(1), QStringLiteral("Rozšířěné"));
    QCOMPARE(form->tabs()->widget(0)->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly).size(), 4);
    const QStringList labels = labelTexts(form);
    // QVERIFY2 names the label text that is missing, so a failure points at the prompt.
    for (const char *text : {"Jméno a příjmení:", "Ulice:", "Město:", "psč:", "Stát:", "Osobní číslo:", "Heslo:",
                             "Telefon:", "Mobil:", "Fax:", "Poznámka:", "GSM:"})
        QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    QCOMPARE(form->name()->width(), form->duX(132));
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Uložit"));
    QCOMPARE(form->saveButton()->toolTip(), QStringLiteral("Accept data and close the window"));
    QVERIFY(!form->saveButton()->icon().isNull());
    QCOMPARE(form->cancelButton()->text(), QStringLiteral("Storno"));
    QCOMPARE(form->cancelButton()->toolTip(), QStringLiteral("Cancel operation"));
    QVERIFY(!form->cancelButton()->icon().isNull());
    // The password is shown as typed; the personal number and the code are right-aligned.
    QCOMPARE(form->password()->echoMode(), QLineEdit::Normal);
    QVERIFY(form->personalNumber()->alignment() & Qt::AlignRight);
    QVERIFY(form->code()->alignment() & Qt::AlignRight);
    QVERIFY(!(form->gsm()->alignment() & Qt::AlignRight));
    QVERIFY(form->code()->isDisplayOnly());

    // The focus starts in "Stát", and the Tab key goes the declared way.
    QCOMPARE(focused(form), static_cast<QWidget *>(form->country()));
    // Starting from the country entry, tabOrder follows the Tab chain. Comparing it with the list
    // means the twelve entries and then the two buttons come in exactly this order.
    const QList<QWidget *> expected = {form->country(),   form->name(),      form->personalNumber(),
                                       form->password(),  form->street(),    form->town(),
                                       form->postcode(),  form->mobile(),    form->telephone(),
                                       form->note(),      form->fax(),       form->gsm(),
                                       form->saveButton(), form->cancelButton()};
    QCOMPARE(tabOrder(form->country(), expected), expected);
}

void TstUpdateADR_DAT::inTheFrameTheFocusStartsInTheCountry()
{
    // As a user meets it: the attendance window in the frame's area, "&Vlož" pressed there.
    WindowFixture t;
    addPerson(t.path(), 3, QStringLiteral("Marie Malá"));
    // The MDI area is shown and made active before it is handed to Shell. Windows started from the
    // menu are then placed in it, and placedWindow differs from the form itself.
    QMdiArea area;
    area.resize(1100, 800);
    area.show();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    Shell::setFrameArea(&area);
    QPointer<BrowseAdresar> people = t.windows().keep(startFromMenu<BrowseAdresar>(t.path(), startBrowseAdresar));
    QVERIFY(people && people->placedWindow() != people.data());
    QPointer<UpdateADR_DAT> form = t.runFrom<UpdateADR_DAT>(people, people->people()->insertButton());
    QVERIFY(form && form->placedWindow() != form.data());
    // QTRY_COMPARE waits because the focus reaches the entry only after events are processed.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->country()));
    // What the user types first goes into "Stát".
    QTest::keyClicks(QApplication::focusWidget(), "Slovensko");
    QCOMPARE(form->country()->text(), QStringLiteral("Slovensko"));
    // Yes is set before closing since the form now holds typed text.
    t.reporter().answer(ErrorReporter::Answer::Yes);
    form->placedWindow()->close();
    QTRY_VERIFY(!form || form->isFinished());
    people->placedWindow()->close();
    QTRY_VERIFY(!people || people->isFinished());
    // The area is a local object, so it is taken back from Shell before it is destroyed at the end
    // of the test.
    Shell::setFrameArea(nullptr);
}

void TstUpdateADR_DAT::insertWithOnlyANameShowsTheCodeAtOnce()
{
    WindowFixture t;
    addPerson(t.path(), 1, QStringLiteral("První"));
    addPerson(t.path(), 4, QStringLiteral("Čtvrtý"));
    QPointer<UpdateADR_DAT> form = t.openForm<UpdateADR_DAT>(Request::Insert);
    QVERIFY(form && form->isVisible());
    QVERIFY(fieldsWithoutPrompt(form).isEmpty());
    // The next free code, shown before anything is saved.
    QCOMPARE(form->code()->text(), QStringLiteral("5"));
    type(form->name(), QStringLiteral("Řehoř Šťastný"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(t.response(), Response::Completed);
    // Three rows, codes 1, 4 and 5: the reserved row became the saved person instead of a fourth
    // row.
    QCOMPARE(rowsOf(t.path(), TableId::ADR_DAT), 3);
    const Record saved = storedPerson(t.path(), 5);
    QCOMPARE(saved.text(ADR::NAZEV), QStringLiteral("Řehoř Šťastný"));
    const TableDef &def = tableDef(TableId::ADR_DAT);
    // Every field other than the code and the name must stay blank. The failing field is named by
    // its qualified name.
    for (int f = 0; f < int(def.fields.size()); ++f)
        if (f != ADR::KOD && f != ADR::NAZEV)
            QVERIFY2(saved.isBlank(f), qPrintable(def.qualifiedName(f)));
    // The first save of a new installation creates STATE record 1.
    QCOMPARE(signalFlag(t.path()), 1);
    QVERIFY(t.reporter().entries().isEmpty());
}

void TstUpdateADR_DAT::countryIsCutToItsField()
{
    WindowFixture t;
    QPointer<UpdateADR_DAT> form = t.openForm<UpdateADR_DAT>(Request::Insert);
    const QString country = QStringLiteral("Spojené království Vel");  // 22 characters...
    type(form->country(), country + QStringLiteral("kéB"));        // ...and 25 typed
    // The entry takes no more than the field keeps: the 21st character is refused as it is typed.
    QCOMPARE(form->country()->text(), country.left(20));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(t.response(), Response::Completed);
    // The stored text is the same 20 characters the entry held, so the save cuts nothing further.
    QCOMPARE(storedPerson(t.path(), 1).text(ADR::STAT), country.left(20));
}

void TstUpdateADR_DAT::changeKeepsTheFieldsWithoutControls()
{
    WindowFixture t;
    // TELEFON2, STRAVA, DOCHAZKA and SKUPINA are given values the form never edits. Their values
    // after the save show it carries them over unchanged.
    Record before(TableId::ADR_DAT);
    before.setInteger(ADR::KOD, 3);
    before.setText(ADR::NAZEV, QStringLiteral("Marie Malá"));
    before.setText(ADR::TELEFON2, QStringLiteral("+420 555 111"));
    before.setInteger(ADR::STRAVA, 2);
    before.setInteger(ADR::DOCHAZKA, 1);
    before.setInteger(ADR::SKUPINA, 42);
    before.setText(ADR::TELEFON1, QStringLiteral("111"));
    before.setInteger(ADR::GSM, 9);
    addRecord(t.path(), before);
    QPointer<UpdateADR_DAT> form = personForm(t, Request::Change, 3);
    QCOMPARE(form->windowTitle(), QStringLiteral("Změna úlohy"));
    QCOMPARE(form->code()->text(), QStringLiteral("3"));
    QCOMPARE(form->gsm()->text(), QStringLiteral("9"));
    retype(form->name(), QStringLiteral("Marie Velká"));
    retype(form->telephone(), QStringLiteral("222"));
    // 255 is the top of the GSM range and is accepted here.
    retype(form->gsm(), QStringLiteral("255"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(t.response(), Response::Completed);
    const Record now = storedPerson(t.path(), 3);
    QCOMPARE(now.text(ADR::NAZEV), QStringLiteral("Marie Velká"));
    QCOMPARE(now.text(ADR::TELEFON1), QStringLiteral("222"));
    QCOMPARE(now.integer(ADR::GSM), 255);
    QCOMPARE(now.text(ADR::TELEFON2), QStringLiteral("+420 555 111"));
    QCOMPARE(now.integer(ADR::STRAVA), 2);
    QCOMPARE(now.integer(ADR::DOCHAZKA), 1);
    QCOMPARE(now.integer(ADR::SKUPINA), 42);
    QCOMPARE(signalFlag(t.path()), 1);
}

void TstUpdateADR_DAT::twoPeopleMayShareNameAndPersonalNumber()
{
    WindowFixture t;
    // Both inserts use the same name and personal number. Both complete, as codes 1 and 2, with no
    // message, so neither value has to be unique.
    for (int i = 0; i < 2; ++i) {
        QPointer<UpdateADR_DAT> form = t.openForm<UpdateADR_DAT>(Request::Insert);
        type(form->name(), QStringLiteral("Jan Novák"));
        retype(form->personalNumber(), QStringLiteral("1234"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QCOMPARE(t.response(), Response::Completed);
    }
    QVERIFY(t.reporter().entries().isEmpty());
    for (qint64 kod : {1, 2}) {
        const Record p = storedPerson(t.path(), kod);
        QCOMPARE(p.text(ADR::NAZEV), QStringLiteral("Jan Novák"));
        QCOMPARE(p.integer(ADR::OSOBNI_CISLO), 1234);
    }
}

void TstUpdateADR_DAT::failedSaveStillLeavesTheSignal()
{
    WindowFixture t;
    // STATE record 1 starts with its flag at 0, so the later 1 shows the flag was set by this save
    // attempt.
    putState(t.path(), 1, 0);
    // t.ctx() is called while FaultyContexts exists, so the fixture's context is built over a
    // faulty store that faulty.last() then reaches.
    FaultyContexts faulty;
    t.ctx();                    // made now, over a faulty store
    faulty.last()->failAt = 3;  // writes 0 to 2 reserve the code (its insert, record and commit), 3 is the save
    QPointer<UpdateADR_DAT> form = t.openForm<UpdateADR_DAT>(Request::Insert);
    type(form->name(), QStringLiteral("Nezapsaný"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);  // "Chyba při ukládání": No
    QVERIFY(t.reporter().saw(MessageId::RetrySave));
    QVERIFY(form && form->isVisible());
    QCOMPARE(signalFlag(t.path()), 1);
    // Only the reservation is there: the name did not reach the table.
    QCOMPARE(storedPerson(t.path(), 1).text(ADR::NAZEV), QString());
}

void TstUpdateADR_DAT::viewWritesNoPersonButRaisesTheSignal()
{
    WindowFixture t;
    addPerson(t.path(), 3, QStringLiteral("Marie Malá"));
    // The STATE record gets the extra values 11 and 22. After the view, only the flag has changed,
    // from 0 to 1.
    putState(t.path(), 1, 0, 11, 22);
    const Record before = storedPerson(t.path(), 3);
    QPointer<UpdateADR_DAT> form = personForm(t, Request::View, 3);
    QCOMPARE(form->windowTitle(), QStringLiteral("Zobrazení úlohy"));
    for (FieldEdit *e : {form->name(), form->street(), form->town(), form->postcode(), form->country(),
                         form->personalNumber(), form->password(), form->telephone(), form->mobile(), form->fax(),
                         form->note(), form->gsm()})
        QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
    // Typing into the read-only name does not change it. Saving in View closes the form with
    // Cancelled.
    type(form->name(), QStringLiteral("X"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(form.isNull() || !form->isVisible());
    QCOMPARE(t.response(), Response::Cancelled);
    // sameValues compares the whole record, so no field of the person was written.
    QVERIFY(storedPerson(t.path(), 3).sameValues(before));
    QCOMPARE(stateOf(t.path()), (QList<qint64>{1, 11, 22}));
    QVERIFY(t.reporter().entries().isEmpty());
}

// The entry takes three digits while the field holds 0 to 255: a larger number is refused,
// naming the field by its prompt and saying what it takes, with the form open on it, instead of
// being stored cut or wrapped.
void TstUpdateADR_DAT::gsmAboveWhatItsFieldHoldsIsRefused()
{
    WindowFixture t;
    addPerson(t.path(), 3, QStringLiteral("Marie Malá"));
    QPointer<UpdateADR_DAT> form = personForm(t, Request::Change, 3);
    retype(form->gsm(), QStringLiteral("300"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(t.reporter().ids(), (QList<MessageId>{MessageId::InvalidValue}));
    QCOMPARE(t.reporter().entries().first().text, QStringLiteral("Pole „GSM“: povolené hodnoty jsou 0 až 255."));
    QVERIFY(form && form->isVisible());
    // The form switches to the second tab, where the GSM entry is, and puts the focus in it.
    QCOMPARE(form->tabs()->currentIndex(), 1);
    QCOMPARE(focused(form), static_cast<QWidget *>(form->gsm()));
    // Nothing was written by the refused save: GSM still reads the 0 it had.
    QCOMPARE(storedPerson(t.path(), 3).integer(ADR::GSM), 0);
    QCOMPARE(signalFlag(t.path()), 1);

    // Retyping a value within 0 to 255 on the same open form lets the save complete.
    retype(form->gsm(), QStringLiteral("255"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(t.response(), Response::Completed);
    QCOMPARE(storedPerson(t.path(), 3).integer(ADR::GSM), 255);
}

void TstUpdateADR_DAT::cancelledInsertLeavesNothing()
{
    WindowFixture t;
    QPointer<UpdateADR_DAT> form = t.openForm<UpdateADR_DAT>(Request::Insert);
    // Opening the insert form has already written one row holding the reserved code.
    QCOMPARE(rowsOf(t.path(), TableId::ADR_DAT), 1);  // the reserved code
    type(form->name(), QStringLiteral("Zrušený"));
    t.reporter().answer(ErrorReporter::Answer::Yes);  // "Změny nebudou uloženy!"
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    QCOMPARE(t.response(), Response::Cancelled);
    // Cancelling removes the reserved row, leaving the table empty, and signalFlag must read -1
    // after it.
    QCOMPARE(rowsOf(t.path(), TableId::ADR_DAT), 0);
    QCOMPARE(signalFlag(t.path()), -1);
}

void TstUpdateADR_DAT::holderOfACardCannotBeDeleted()
{
    WindowFixture t;
    addPerson(t.path(), 1, QStringLiteral("Držitel Karty"));
    addPerson(t.path(), 2, QStringLiteral("Náhradník"));
    const qint64 card = addCard(t.path(), {.rfid = QStringLiteral("K1"), .drzitel = 1});
    // Two log rows are held by person 1; they are checked after the deletion.
    addLog(t.path(), {.datum = 80000, .drzitel = 1});
    addLog(t.path(), {.datum = 80000, .drzitel = 1});
    putState(t.path(), 1, 0);

    // Delete asks for confirmation as the form opens, so the answer is set first.
    t.reporter().answer(ErrorReporter::Answer::Yes);  // "Potvrzení vymazání"
    QPointer<UpdateADR_DAT> form = personForm(t, Request::Delete, 1);
    QVERIFY(form.isNull() || !form->isVisible());
    // The confirmation is accepted, but a second message follows and stops the deletion, since
    // person 1 still holds card K1. The record stays and the flag keeps its 0.
    QCOMPARE(t.reporter().ids(), (QList<MessageId>{MessageId::ConfirmDelete, MessageId::RestrictDelete}));
    QCOMPARE(t.response(), Response::Cancelled);
    bool found = false;
    storedPerson(t.path(), 1, &found);
    QVERIFY(found);
    QCOMPARE(signalFlag(t.path()), 0);

    // The card gets another holder through the card form, as a user would give it.
    QPointer<UpdateCARDS> cardForm = t.openFormOn<UpdateCARDS>(Request::Change, TableId::CARDS, CAR::Primary, card);
    QVERIFY(cardForm);
    QCOMPARE(cardForm->holder()->currentText(), QStringLiteral("Držitel Karty"));
    QTest::keyClick(cardForm->holder(), Qt::Key_Down);  // "Náhradník", 2
    QTest::mouseClick(cardForm->saveButton(), Qt::LeftButton);
    QCOMPARE(t.response(), Response::Completed);
    QCOMPARE(signalFlag(t.path()), 1);
    // The flag is put back to 0 so the later check can show that a deletion leaves it unchanged.
    setSignalFlag(t.path(), 0);

    // The reporter is cleared so the ids compared next come only from the second deletion.
    t.reporter().clear();
    t.reporter().answer(ErrorReporter::Answer::Yes);
    form = personForm(t, Request::Delete, 1);
    QCOMPARE(t.reporter().ids(), (QList<MessageId>{MessageId::ConfirmDelete}));
    QCOMPARE(t.response(), Response::Completed);
    storedPerson(t.path(), 1, &found);
    QVERIFY(!found);
    // The person's log rows stay; no signal for a deletion.
    QCOMPARE(rowsOf(t.path(), TableId::LOG_POKOJE), 2);
    QCOMPARE(signalFlag(t.path()), 0);
}

void TstUpdateADR_DAT::historyKeyInEveryEntry()
{
    WindowFixture t;
    // The first person is saved with every entry filled, giving each field a value to copy.
    QPointer<UpdateADR_DAT> first = t.openForm<UpdateADR_DAT>(Request::Insert);
    type(first->name(), QStringLiteral("Eva Dlouhá"));
    type(first->street(), QStringLiteral("Dlouhá 5"));
    type(first->town(), QStringLiteral("Brno"));
    type(first->postcode(), QStringLiteral("60200"));
    type(first->country(), QStringLiteral("Česko"));
    retype(first->personalNumber(), QStringLiteral("77"));
    type(first->password(), QStringLiteral("heslo"));
    type(first->telephone(), QStringLiteral("123"));
    type(first->mobile(), QStringLiteral("456"));
    type(first->fax(), QStringLiteral("789"));
    type(first->note(), QStringLiteral("pozn"));
    retype(first->gsm(), QStringLiteral("12"));
    QTest::mouseClick(first->saveButton(), Qt::LeftButton);
    QCOMPARE(t.response(), Response::Completed);
    const Record saved = storedPerson(t.path(), 1);
    QCOMPARE(saved.integer(ADR::OSOBNI_CISLO), 77);
    QCOMPARE(saved.integer(ADR::GSM), 12);

    QPointer<UpdateADR_DAT> next = t.openForm<UpdateADR_DAT>(Request::Insert);
    const QList<QPair<FieldEdit *, int>> entries = {
        {next->name(), ADR::NAZEV},          {next->street(), ADR::ULICE},     {next->town(), ADR::MESTO},
        {next->postcode(), ADR::PSC},        {next->country(), ADR::STAT},     {next->personalNumber(), ADR::OSOBNI_CISLO},
        {next->password(), ADR::PASS},       {next->telephone(), ADR::TELEFON1}, {next->mobile(), ADR::MOBIL},
        {next->fax(), ADR::FAX},             {next->note(), ADR::POZNAMKA2},   {next->gsm(), ADR::GSM}};
    // Ctrl+H in each entry of a second insert form fills it from the person saved before. The loop
    // below then compares the stored copy with the first person field by field.
    for (const auto &[entry, field] : entries)
        QTest::keyClick(entry, Qt::Key_H, Qt::ControlModifier);
    // The code is display-only and keeps the new person's own.
    QCOMPARE(next->code()->text(), QStringLiteral("2"));
    QTest::mouseClick(next->saveButton(), Qt::LeftButton);
    const Record copy = storedPerson(t.path(), 2);
    for (const auto &[entry, field] : entries)
        QVERIFY2(copy.value(field) == saved.value(field), qPrintable(tableDef(TableId::ADR_DAT).qualifiedName(field)));
}

// A password typed into "Heslo:" reaches the table only as its hash: neither the record nor
// the file's bytes hold it, nor the hash it replaced; the entry never shows what is stored.
void TstUpdateADR_DAT::typedPasswordIsStoredOnlyAsItsHash()
{
    WindowFixture t;
    const QString first = QStringLiteral("Prvni-Heslo-42");
    QPointer<UpdateADR_DAT> form = t.openForm<UpdateADR_DAT>(Request::Insert);
    type(form->name(), QStringLiteral("Eva Dlouhá"));
    type(form->password(), first);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(t.response(), Response::Completed);
    const QString hashed = storedPerson(t.path(), 1).text(ADR::PASS);
    QVERIFY(PasswordHash::isHashed(hashed));
    QVERIFY(PasswordHash::matches(first, hashed));
    // The file's raw bytes do not contain the typed password.
    QVERIFY(!addressBookHolds(t.path(), first));

    // A change shows no password, and a new one typed replaces the old hash.
    form = personForm(t, Request::Change, 1);
    // Both the text and the shown text are empty, so the stored hash never appears in the entry.
    QCOMPARE(form->password()->text(), QString());
    QCOMPARE(form->password()->displayText(), QString());
    const QString second = QStringLiteral("Druhe-Heslo-43");
    type(form->password(), second);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(t.response(), Response::Completed);
    const QString rehashed = storedPerson(t.path(), 1).text(ADR::PASS);
    QVERIFY(PasswordHash::matches(second, rehashed));
    QVERIFY(!PasswordHash::matches(first, rehashed));
    QVERIFY(!addressBookHolds(t.path(), second));
    // The old hash, from its second character on, is no longer in the file.
    QVERIFY(!addressBookHolds(t.path(), hashed.mid(1)));
    QVERIFY(t.reporter().entries().isEmpty());
}

void TstUpdateADR_DAT::untouchedPasswordKeepsItsValue_data()
{
    // The stored password may be a hash, a clear value or empty. All three must survive a save
    // that types no password.
    QTest::addColumn<QString>("stored");
    QTest::newRow("hashed") << PasswordHash::hash(QStringLiteral("tajne"));
    QTest::newRow("in clear, from before the hashing") << QStringLiteral("stare");
    QTest::newRow("none") << QString();
}

// Saving the form without typing a password keeps the stored value as it is (an empty one stays
// empty); only blanks typed are no password either. Nothing of it is shown, and leaving the
// form untouched asks nothing.
void TstUpdateADR_DAT::untouchedPasswordKeepsItsValue()
{
    QFETCH(QString, stored);
    WindowFixture t;
    Record person(TableId::ADR_DAT);
    person.setInteger(ADR::KOD, 3);
    person.setText(ADR::NAZEV, QStringLiteral("Marie Malá"));
    person.setText(ADR::PASS, stored);
    addRecord(t.path(), person);

    // Opening and cancelling without typing anything raises no message.
    QPointer<UpdateADR_DAT> form = personForm(t, Request::Change, 3);
    QCOMPARE(form->password()->text(), QString());
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    QVERIFY(t.reporter().entries().isEmpty());  // no "Změny nebudou uloženy!"

    form = personForm(t, Request::Change, 3);
    retype(form->name(), QStringLiteral("Marie Velká"));
    // An entry of three blanks counts as no password, so the stored value is kept exactly.
    type(form->password(), QStringLiteral("   "));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(t.response(), Response::Completed);
    const Record now = storedPerson(t.path(), 3);
    QCOMPARE(now.text(ADR::NAZEV), QStringLiteral("Marie Velká"));
    QCOMPARE(now.text(ADR::PASS), stored);

    // The view shows no password either.
    form = personForm(t, Request::View, 3);
    QCOMPARE(form->password()->text(), QString());
    QVERIFY(t.reporter().entries().isEmpty());
}

QTEST_MAIN(TstUpdateADR_DAT)
#include "tst_updateadr_dat.moc"
