/*
 * Tests the behaviour every record form shares through TestForm, a small RecordForm over two real
 * tables, and tests the entry, check box and drop-down widgets on their own. Each form test fills
 * a ScratchDir with fixture rows, opens a DataContext on it and opens the form with a request
 * through openForm. It then drives the form with typing, keys, clicks, accept or reject. Last, it
 * checks three things: the messages ScriptedReporter recorded, the response Windows saw, and the
 * rows stored on disk. Answers queued on the reporter are used by the questions in turn.
 * FaultyContexts is built before each DataContext, so last() gives that context's store for write
 * counting and failure injection.
 */
#include "datacontext.h"
#include "faultycontexts.h"
#include "faultystore.h"
#include "fieldcheck.h"
#include "fieldcombo.h"
#include "fieldedit.h"
#include "procedurewindow.h"
#include "recordform.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "tablefixtures.h"
#include "testbackend.h"
#include "widgettest.h"

#include <QFormLayout>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace TableFixtures;
using namespace WidgetTest;

namespace {

// Default procedure name for every form opened here. The history copy read back with ctx.history()
// is kept under this name, so a form opened under another name sees none.
const QString procedureName = QStringLiteral("UpdateTest");

// A small form of the kind the program's forms are: two tabs, entries with pictures, a check
// box, a display-only code and a history field. Over GCU_POK (a unique key typed by the user,
// no automatic number) or ADR_DAT (an automatic number reserved on insert).
class TestForm : public RecordForm
{
public:
    // Builds two tabbed pages, each with a QFormLayout, then the save and cancel buttons. It then
    // binds entries for one of the two tables. The buttons are created save first, then cancel.
    // buttonsAndSecondEntriesAreNotJudgedTwice looks them up by findChildren order and takes index
    // 0 as save and 1 as cancel, so that order must stay.
    TestForm(DataContext &context, Request request, TableId table, const QString &procedure = procedureName)
        : RecordForm(procedure, context, request, table)
    {
        setWindowTitle(QStringLiteral("Form Test"));
        tabs = new QTabWidget(this);
        // The loop takes each array slot by reference to fill pages[0] and pages[1]. edit() later
        // relies on each page's layout being the QFormLayout created here.
        for (QWidget *&page : pages) {
            page = new QWidget;
            new QFormLayout(page);
            tabs->addTab(page, QStringLiteral("tab"));
        }
        auto *save = new QPushButton(QStringLiteral("Uložit"), this);
        auto *cancel = new QPushButton(QStringLiteral("Storno"), this);
        // The buttons call the same RecordForm slots the tests call directly, so a click and a
        // direct accept() or reject() go the same way.
        connect(save, &QPushButton::clicked, this, &RecordForm::accept);
        connect(cancel, &QPushButton::clicked, this, &RecordForm::reject);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(tabs);
        layout->addWidget(save);
        layout->addWidget(cancel);

        // For GCU_POK, first is the typed key ID_GCU, and the version entry and the check box sit
        // on the second tab. Any other table gets the ADR_DAT layout, where the automatic code is
        // shown but not typed.
        if (table == TableId::GCU_POK) {
            first = edit(GCP::ID_GCU, QStringLiteral("@n3"), 0, QStringLiteral("&Číslo:"));
            name = edit(GCP::NAZEV, QStringLiteral("@s30"), 0, QStringLiteral("Název:"));
            second = edit(GCP::VERZE_GCU, QStringLiteral("@n3"), 1, QStringLiteral("Verze:"));
            // The check box is added to the layout without a prompt row, since its own text serves
            // as the label.
            check = new FieldCheck(QStringLiteral(" Použití"), pages[1]);
            pages[1]->layout()->addWidget(check);
            bind(check, GCP::POUZITI);
        } else {
            code = edit(ADR::KOD, QStringLiteral("@N4"), 0, QStringLiteral("Kód:"));
            // A display-only entry shows the reserved number. entryGivesBackWhatItShowedUntilTyped
            // shows such an entry is read-only and takes no focus.
            code->setDisplayOnly(true);
            // Here the first field and the history field are the same entry, so checks on first
            // and on name point at one widget for this table.
            first = name = edit(ADR::NAZEV, QStringLiteral("@s52"), 0, QStringLiteral("Jméno:"));
            second = edit(ADR::GSM, QStringLiteral("@n3"), 0, QStringLiteral("GSM:"));
            other = edit(ADR::STAT, QStringLiteral("@s30"), 1, QStringLiteral("Stát:"));
        }
        // Both branches set name, so the history field is always bound. Ctrl+H in it puts the
        // value last saved under this procedure and context.
        setHistoryField(name);
    }

    // An entry with its prompt: the form layout makes the prompt's label its buddy.
    FieldEdit *edit(int field, const QString &picture, int page, const QString &prompt)
    {
        // page must be 0 or 1, the only indices of pages. The constructor calls this only after
        // its page loop, so the layout cast below is valid.
        auto *e = new FieldEdit(picture, pages[page]);
        // addRow with a text prompt creates a label made the entry's buddy. Refusals name the
        // field by this prompt, as in „Jméno“, with the "&" marker removed.
        static_cast<QFormLayout *>(pages[page]->layout())->addRow(prompt, e);
        bind(e, field);
        return e;
    }

    // Refuses only when the test sets refuseName and the name is exactly that word. The field is
    // located by its index in the table definition, and refuseValue's result is passed back.
    // validationOfTheFormRefuses shows the refusal is reported as InvalidValue with the prompt and
    // a closing period. The same test shows the focus returns to the entry and beforeSave is not
    // reached.
    bool validate() override
    {
        if (refuseName && name->text() == QStringLiteral("zakázáno"))
            return refuseValue(tableDef(table()).fieldIndex(QStringLiteral("NAZEV")), QStringLiteral("toto jméno nelze"));
        return true;
    }
    // Counts calls so the tests can see whether the save path reached this hook. It reads 1 after
    // a saved insert, 1 after accept in a view, and 0 when validation refuses.
    void beforeSave() override { ++beforeSaveCalls; }

    // Widgets owned through their Qt parents. Members the other table's branch does not create
    // stay null: other and code for GCU_POK, check for ADR_DAT.
    QTabWidget *tabs = nullptr;
    QWidget *pages[2] = {};
    FieldEdit *first = nullptr;   // the form's first field
    FieldEdit *name = nullptr;    // the history field
    FieldEdit *second = nullptr;  // a number field (on the second tab for GCU_POK)
    FieldEdit *other = nullptr;
    FieldEdit *code = nullptr;    // display-only
    FieldCheck *check = nullptr;
    // Set by a test after the form is open; it makes validate() refuse the one name.
    bool refuseName = false;
    int beforeSaveCalls = 0;
};

// Tests hold the result in a QPointer because a finished form may be deleted. The checks written
// as "!form || form->isFinished()" accept either outcome.
TestForm *openForm(Windows &windows, DataContext &ctx, TableId table, Request request,
                   const QString &procedure = procedureName)
{
    return openWithRequest<TestForm>(windows, ctx, request, table, procedure);
}

} // namespace

// The behaviour every record form shares, through a small form over real tables.
class TstRecordForm : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot supplies rows to the test slot of the same name, and QtTest runs that test
    // once per row, naming failures by the row's label.
    void titleByRequest_data();
    void titleByRequest();
    void insertGivenUpLeavesNoReservation_data();
    void insertGivenUpLeavesNoReservation();
    void cancelQuestionNoReturnsToTheForm();
    void insertWritesOverTheReservation();
    void viewChangesNothingAndWritesNothing();
    void unchangedChangeWritesNothing();
    void duplicateKeepsTheFormOpen();
    void changedByAnotherStation();
    void outOfRangeValueKeepsTheFormOpen_data();
    void outOfRangeValueKeepsTheFormOpen();
    void validationOfTheFormRefuses();
    void leavingAnEntryJudgesItsValue_data();
    void leavingAnEntryJudgesItsValue();
    void buttonsAndSecondEntriesAreNotJudgedTwice();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteRefusedByRestrictRule();
    void historyKeyPutsTheLastSavedValue();
    void unknownSaveFailureAsksToRetry_data();
    void unknownSaveFailureAsksToRetry();
    void unknownDeleteFailureAsksToRetry_data();
    void unknownDeleteFailureAsksToRetry();
    void formBlocksOnlyItsList_data();
    void formBlocksOnlyItsList();

    // From here on, the tests check the entry, check box and drop-down widgets themselves, most of
    // them without a RecordForm around them.
    void entryKeepsWhatIsTypedUntilItOutgrowsIt_data();
    void entryKeepsWhatIsTypedUntilItOutgrowsIt();
    void entryKeepsToItsField();
    void entryGivesBackWhatItShowedUntilTyped();
    void typingReplacesTheValueShown();
    void checkBoxValues();
    void dropDownListFromTable();
};

void TstRecordForm::titleByRequest_data()
{
    // Requests travel as plain ints and are turned back with Request(request). The row labels give
    // the meaning: 1 insert, 2 change, 6 view, 3 delete.
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("shown");
    QTest::newRow("insert") << 1 << QStringLiteral("Přidání úlohy") << true;
    QTest::newRow("change") << 2 << QStringLiteral("Změna úlohy") << true;
    QTest::newRow("view") << 6 << QStringLiteral("Zobrazení úlohy") << true;
    // A delete request does its work as the form opens and shows no window, so the title stays the
    // one the constructor set.
    QTest::newRow("delete keeps the designed title, shows no window") << 3 << QStringLiteral("Form Test") << false;
}

void TstRecordForm::titleByRequest()
{
    QFETCH(int, request);
    QFETCH(QString, title);
    QFETCH(bool, shown);
    ScratchDir dir;
    ScriptedReporter reporter;  // the deletion's question is answered No
    addUnit(dir.path(), 4, QStringLiteral("Čtečka"));
    DataContext ctx(dir.path());
    Windows windows;
    // Change, view and delete forms work on the record already in the table's buffer, so the unit
    // is fetched before the form is opened.
    QVERIFY(ctx.file(TableId::GCU_POK).fetch(GCP::PRIMARY, {4}));
    QPointer<TestForm> form = openForm(windows, ctx, TableId::GCU_POK, Request(request));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), title);
    QCOMPARE(form->isVisible(), shown);
    QCOMPARE(form->request(), Request(request));
    // An insert starts from an empty record, so the loaded name is checked only for change and
    // view.
    if (shown && request != 1)
        QCOMPARE(form->name->text(), QStringLiteral("Čtečka"));
}

void TstRecordForm::insertGivenUpLeavesNoReservation_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("typed");
    // In the untouched row nothing was typed, so Storno gives up without asking, and the Yes
    // queued below is never used.
    QTest::newRow("untouched, Storno: no question") << "button" << false;
    QTest::newRow("typed, Storno, Yes") << "button" << true;
    QTest::newRow("typed, close box, Yes") << "close" << true;
    QTest::newRow("typed, Esc, Yes") << "escape" << true;
}

// With one person stored, opening an insert reserves code 2 by writing a second row. However the
// insert is given up, that row must be removed, leaving one.
void TstRecordForm::insertGivenUpLeavesNoReservation()
{
    QFETCH(QString, how);
    QFETCH(bool, typed);
    ScratchDir dir;
    ScriptedReporter reporter;
    addPerson(dir.path(), QStringLiteral("První"));
    DataContext ctx(dir.path());
    Windows windows;
    QPointer<TestForm> form = openForm(windows, ctx, TableId::ADR_DAT, Request::Insert);
    // The next number is reserved at once and shown.
    QCOMPARE(form->code->text(), QStringLiteral("2"));
    QCOMPARE(rowsOf(dir.path(), TableId::ADR_DAT), 2);
    if (typed)
        type(form->name, QStringLiteral("Nový"));
    // Queued before any way of leaving the form, so the cancel question, when it comes, is
    // answered Yes.
    reporter.answer(ErrorReporter::Answer::Yes);
    if (how == QLatin1String("button")) {
        form->reject();
    } else if (how == QLatin1String("close")) {
        form->close();
    } else {
        // The Esc key reaches the entry only once the form is the active window, hence the wait
        // before the key click.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form->name, Qt::Key_Escape);
    }
    QCOMPARE(reporter.saw(MessageId::CancelChanges), typed);
    QVERIFY(!form || form->isFinished());
    QCOMPARE(windows.lastResponse(), Response::Cancelled);
    QCOMPARE(rowsOf(dir.path(), TableId::ADR_DAT), 1);
    QCOMPARE(form->savedRowId(), 0);
}

// A No to the cancel question keeps the form open with the typed text. A later Yes closes it, and
// the stored name stays the one loaded.
void TstRecordForm::cancelQuestionNoReturnsToTheForm()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    addUnit(dir.path(), 3, QStringLiteral("Recepce"));
    DataContext ctx(dir.path());
    Windows windows;
    QVERIFY(ctx.file(TableId::GCU_POK).fetch(GCP::PRIMARY, {3}));
    QPointer<TestForm> form = openForm(windows, ctx, TableId::GCU_POK, Request::Change);
    retype(form->name, QStringLiteral("Bar"));

    reporter.answer(ErrorReporter::Answer::No);
    form->reject();
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::CancelChanges});
    QVERIFY(form && !form->isFinished() && form->isVisible());
    QCOMPARE(form->name->text(), QStringLiteral("Bar"));

    reporter.answer(ErrorReporter::Answer::Yes);
    form->reject();
    QVERIFY(!form || form->isFinished());
    QCOMPARE(windows.lastResponse(), Response::Cancelled);
    QCOMPARE(stored(dir.path(), TableId::GCU_POK, GCP::PRIMARY, 3).text(GCP::NAZEV), QStringLiteral("Recepce"));
}

// On an empty directory the reservation gets code 1. Saving then writes the typed values into that
// reserved row instead of adding a row, so the count stays 1. The saved row id and the procedure's
// history copy both come from that row.
void TstRecordForm::insertWritesOverTheReservation()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    Windows windows;
    QPointer<TestForm> form = openForm(windows, ctx, TableId::ADR_DAT, Request::Insert);
    QCOMPARE(form->code->text(), QStringLiteral("1"));
    type(form->name, QStringLiteral("Jana Nováková"));
    // retype clears the entry first, because an insert shows "0" in the number field and plain
    // typing would add to it.
    retype(form->second, QStringLiteral("12"));  // over the "0" it shows
    type(form->other, QStringLiteral("Česká republika"));
    form->accept();
    QVERIFY(reporter.entries().isEmpty());
    QCOMPARE(windows.lastResponse(), Response::Completed);
    QCOMPARE(form->beforeSaveCalls, 1);
    QCOMPARE(rowsOf(dir.path(), TableId::ADR_DAT), 1);
    bool found = false;
    const Record r = stored(dir.path(), TableId::ADR_DAT, ADR::KeyKod, 1, &found);
    QVERIFY(found);
    QCOMPARE(r.text(ADR::NAZEV), QStringLiteral("Jana Nováková"));
    QCOMPARE(r.integer(ADR::GSM), 12);
    QCOMPARE(r.text(ADR::STAT), QStringLiteral("Česká republika"));  // 15 characters: all kept
    QCOMPARE(form->savedRowId(), r.rowId());
    QVERIFY(ctx.history(procedureName));
    QCOMPARE(ctx.history(procedureName)->text(ADR::NAZEV), QStringLiteral("Jana Nováková"));
}

// A view form makes its entries read-only and disables the check box, so typing changes nothing.
// Accept then writes nothing, which the store's write counter shows as 0. It answers Cancelled,
// records no history, and still calls beforeSave once.
void TstRecordForm::viewChangesNothingAndWritesNothing()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    addUnit(dir.path(), 5, QStringLiteral("Sauna"), 1);
    FaultyContexts faulty;
    DataContext ctx(dir.path());
    FaultyStore *store = faulty.last();
    Windows windows;
    QVERIFY(ctx.file(TableId::GCU_POK).fetch(GCP::PRIMARY, {5}));
    QPointer<TestForm> form = openForm(windows, ctx, TableId::GCU_POK, Request::View);
    QVERIFY(form->first->isReadOnly());
    QVERIFY(form->name->isReadOnly());
    QVERIFY(form->second->isReadOnly());
    QVERIFY(!form->check->isEnabled());
    type(form->name, QStringLiteral("xyz"));
    type(form->first, QStringLiteral("9"));
    QCOMPARE(form->name->text(), QStringLiteral("Sauna"));
    QCOMPARE(form->first->text(), QStringLiteral("5"));
    form->accept();
    QVERIFY(!form || form->isFinished());
    QCOMPARE(store->writes, 0);
    QCOMPARE(form->beforeSaveCalls, 1);  // the card and person forms raise their signal in a view too
    QCOMPARE(windows.lastResponse(), Response::Cancelled);
    QVERIFY(reporter.entries().isEmpty());
    QVERIFY(!ctx.history(procedureName));
}

// Here accept with nothing changed writes nothing, yet it answers Completed. savedRowId reports
// the fetched row, and the usage value 2 survives even though the box shows it unchecked.
void TstRecordForm::unchangedChangeWritesNothing()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    // A usage value the check box has no state for: shown unchecked, and still unchanged.
    addUnit(dir.path(), 6, QStringLiteral("Bazén"), 2);
    FaultyContexts faulty;
    DataContext ctx(dir.path());
    FaultyStore *store = faulty.last();
    Windows windows;
    QVERIFY(ctx.file(TableId::GCU_POK).fetch(GCP::PRIMARY, {6}));
    // The row id is read from the buffer before opening, so savedRowId can be compared with the
    // record the form was given.
    const qint64 row = ctx.file(TableId::GCU_POK).record().rowId();
    QPointer<TestForm> form = openForm(windows, ctx, TableId::GCU_POK, Request::Change);
    QVERIFY(!form->check->isChecked());
    form->accept();
    QVERIFY(!form || form->isFinished());
    QCOMPARE(store->writes, 0);
    QCOMPARE(windows.lastResponse(), Response::Completed);
    QCOMPARE(form->savedRowId(), row);
    QVERIFY(reporter.entries().isEmpty());
    QCOMPARE(stored(dir.path(), TableId::GCU_POK, GCP::PRIMARY, 6).integer(GCP::POUZITI), 2);
}

// A second insert with the same untyped key is refused as a duplicate. The form stays open with
// nothing written, and once a new key is typed the save goes through.
void TstRecordForm::duplicateKeepsTheFormOpen()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    Windows windows;
    // A first unit saved without typing a number is unit 0; a second one is a duplicate.
    QPointer<TestForm> first = openForm(windows, ctx, TableId::GCU_POK, Request::Insert);
    QCOMPARE(first->second->text(), QStringLiteral("2"));  // the table's default version
    first->accept();
    QCOMPARE(windows.lastResponse(), Response::Completed);
    QCOMPARE(rowsOf(dir.path(), TableId::GCU_POK), 1);

    QPointer<TestForm> form = openForm(windows, ctx, TableId::GCU_POK, Request::Insert);
    // The focus is put on the second tab on purpose, so the refusal's move back to the first tab
    // and onto the key entry can be seen.
    form->tabs->setCurrentIndex(1);
    form->second->setFocus();
    form->accept();
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::DuplicateKey});
    QCOMPARE(reporter.entries().first().title, QStringLiteral("Duplicitní klíč"));
    QVERIFY(form && !form->isFinished() && form->isVisible());
    QCOMPARE(form->tabs->currentIndex(), 0);
    QCOMPARE(form->focusWidget(), form->first);
    QCOMPARE(rowsOf(dir.path(), TableId::GCU_POK), 1);

    retype(form->first, QStringLiteral("8"));
    form->accept();
    QCOMPARE(windows.lastResponse(), Response::Completed);
    QCOMPARE(rowsOf(dir.path(), TableId::GCU_POK), 2);
}

void TstRecordForm::changedByAnotherStation()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    addUnit(dir.path(), 3, QStringLiteral("Vchod"));
    DataContext ctx(dir.path());
    Windows windows;
    QVERIFY(ctx.file(TableId::GCU_POK).fetch(GCP::PRIMARY, {3}));
    QPointer<TestForm> form = openForm(windows, ctx, TableId::GCU_POK, Request::Change);
    {
        DataContext station(dir.path());
        QVERIFY(station.file(TableId::GCU_POK).fetch(GCP::PRIMARY, {3}));
        station.file(TableId::GCU_POK).record().setInteger(GCP::SMYCKA, 9);
        QVERIFY(station.relation(TableId::GCU_POK).update().ok());
    }
    // The form still holds the record as it read it. The save is therefore refused as changed by
    // another station, the stored version stays 2, and the user's typed value remains in the
    // entry.
    retype(form->second, QStringLiteral("1"));
    form->accept();
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::ChangedByOtherForm});
    QCOMPARE(reporter.entries().first().title, QStringLiteral("Změna nebyla provedena"));
    QCOMPARE(reporter.entries().first().text,
             QStringLiteral("Tento záznam byl již změněn jinou stanicí v síti. Použijte Ctrl+H pro vrácení změn."));
    QVERIFY(form && !form->isFinished());
    QCOMPARE(form->focusWidget(), form->first);
    QCOMPARE(form->second->text(), QStringLiteral("1"));  // what the user typed stays
    QCOMPARE(stored(dir.path(), TableId::GCU_POK, GCP::PRIMARY, 3).integer(GCP::VERZE_GCU), 2);

    // The record was read again: saving once more writes the user's values over it, and keeps
    // the other station's change of a field the form does not show.
    form->accept();
    QCOMPARE(windows.lastResponse(), Response::Completed);
    const Record r = stored(dir.path(), TableId::GCU_POK, GCP::PRIMARY, 3);
    QCOMPARE(r.integer(GCP::VERZE_GCU), 1);
    QCOMPARE(r.integer(GCP::SMYCKA), 9);
}

void TstRecordForm::outOfRangeValueKeepsTheFormOpen_data()
{
    // The table travels as an int and is turned back with TableId(table). entry chooses which
    // entry gets the bad text.
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("300 in a BYTE, on the second tab")
        << int(TableId::GCU_POK) << "second" << "300" << "Pole „Verze“: povolené hodnoty jsou 0 až 255.";
    QTest::newRow("300 in a BYTE of a reserved insert")
        << int(TableId::ADR_DAT) << "second" << "300" << "Pole „GSM“: povolené hodnoty jsou 0 až 255.";
    QTest::newRow("characters outside the code page")
        << int(TableId::ADR_DAT) << "other" << QStringLiteral("日本")
        << "Pole „Stát“: obsahuje znak „日“ mimo českou znakovou sadu.";
}

// A value the field cannot take is refused when saving. The form makes that entry's tab current,
// focuses it and selects the text, which stays as typed. Nothing beyond what the open already
// wrote is stored.
void TstRecordForm::outOfRangeValueKeepsTheFormOpen()
{
    QFETCH(int, table);
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    Windows windows;
    const TableId t = TableId(table);
    QPointer<TestForm> form = openForm(windows, ctx, t, Request::Insert);
    FieldEdit *edit = entry == QLatin1String("second") ? form->second : form->other;
    retype(edit, typed);
    QCOMPARE(edit->text(), typed);
    type(form->name, QStringLiteral("Ok"));
    // The focus is moved to the name on the first tab, so the return to the refused entry, and for
    // GCU_POK the switch to its tab, can be seen.
    form->tabs->setCurrentIndex(0);
    form->name->setFocus();
    form->accept();
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::InvalidValue});
    QCOMPARE(reporter.entries().first().title, QStringLiteral("Chybná hodnota"));
    QCOMPARE(reporter.entries().first().text, message);
    QVERIFY(form && !form->isFinished());
    QCOMPARE(form->focusWidget(), edit);
    QCOMPARE(form->tabs->currentWidget(), edit->parentWidget());
    QCOMPARE(edit->text(), typed);
    QCOMPARE(edit->selectedText(), typed);
    if (t == TableId::GCU_POK) {
        // A GCU_POK insert reserves nothing, so a refused save leaves the table empty.
        QCOMPARE(rowsOf(dir.path(), t), 0);
    } else {
        // Only the reservation is there, as it was primed.
        QCOMPARE(rowsOf(dir.path(), t), 1);
        const Record r = stored(dir.path(), t, ADR::KeyKod, 1);
        QCOMPARE(r.text(ADR::NAZEV), QString());
        QCOMPARE(r.integer(ADR::GSM), 0);
    }
}

// The form's own validate() refuses the name. The report names the field as table:field in its
// args and by its prompt in the text, and the focus goes to the name although it was on the GSM
// entry. beforeSave is never reached, so the reserved row keeps an empty name.
void TstRecordForm::validationOfTheFormRefuses()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    Windows windows;
    QPointer<TestForm> form = openForm(windows, ctx, TableId::ADR_DAT, Request::Insert);
    form->refuseName = true;
    type(form->name, QStringLiteral("zakázáno"));
    form->second->setFocus();
    form->accept();
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::InvalidValue});
    QCOMPARE(reporter.entries().first().args.field, QStringLiteral("ADR:NAZEV"));
    QCOMPARE(reporter.entries().first().text, QStringLiteral("Pole „Jméno“: toto jméno nelze."));
    QVERIFY(form && !form->isFinished());
    QCOMPARE(form->focusWidget(), form->name);
    QCOMPARE(form->beforeSaveCalls, 0);
    QCOMPARE(stored(dir.path(), TableId::ADR_DAT, ADR::KeyKod, 1).text(ADR::NAZEV), QString());
}

// Leaving an entry for another field of the form judges what it holds at once: a value it does
// not take is refused, naming the field by its prompt, and the focus goes back into it with the
// text typed still there, selected. A value it takes is left alone.
void TstRecordForm::leavingAnEntryJudgesItsValue_data()
{
    // An empty message means the value is taken. The rows cover leaving by Tab, by Shift+Tab and
    // by a click, a number over the range, a letter, the maximum 255 and a blank.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("message");
    const QString refused = QStringLiteral("Pole „GSM“: povolené hodnoty jsou 0 až 255.");
    QTest::newRow("Tab") << "300" << "tab" << refused;
    QTest::newRow("Shift+Tab") << "300" << "backtab" << refused;
    QTest::newRow("a click into another entry") << "300" << "click" << refused;
    QTest::newRow("a letter") << "3x" << "tab" << QStringLiteral("Pole „GSM“: zadejte celé číslo (0 až 255).");
    QTest::newRow("a value it takes") << "255" << "tab" << QString();
    QTest::newRow("blank") << "" << "click" << QString();
}

// The judgment happens only once control returns to the event loop. Right after leaving, the focus
// really is elsewhere; only after processEvents does a refused entry get it back, with its text
// selected.
void TstRecordForm::leavingAnEntryJudgesItsValue()
{
    QFETCH(QString, typed);
    QFETCH(QString, leave);
    QFETCH(QString, message);
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    Windows windows;
    QPointer<TestForm> form = openForm(windows, ctx, TableId::ADR_DAT, Request::Insert);
    // Focus changes and key clicks are delivered only to an active window, so the test waits for
    // activation first.
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    form->second->setFocus(Qt::TabFocusReason);
    retype(form->second, typed);
    if (leave == QLatin1String("tab"))
        QTest::keyClick(form->second, Qt::Key_Tab);
    else if (leave == QLatin1String("backtab"))
        QTest::keyClick(form->second, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::mouseClick(form->name, Qt::LeftButton);
    // Confirms that the focus has first really left the entry, so that a later return is the
    // refusal's doing, not a focus that never moved.
    QCOMPARE(QApplication::focusWidget() == form->second, false);
    QCoreApplication::processEvents();
    if (message.isEmpty()) {
        QVERIFY(reporter.entries().isEmpty());
        QVERIFY(QApplication::focusWidget() != form->second);
        return;
    }
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::InvalidValue});
    QCOMPARE(reporter.entries().first().text, message);
    QCOMPARE(QApplication::focusWidget(), form->second);
    QCOMPARE(form->second->text(), typed);
    QCOMPARE(form->second->selectedText(), typed);
    QVERIFY(!form->isFinished());
}

// A button clicked does its own work with the values: "Storno" gives them up without a refusal
// first, the save button refuses once. Of two entries refused, one is named at a time.
void TstRecordForm::buttonsAndSecondEntriesAreNotJudgedTwice()
{
    // The form starts with both the name and the GSM entry holding text they cannot take. The test
    // checks that only the entry being left is refused, that Storno refuses nothing, and that the
    // save button reports one field.
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    Windows windows;
    QPointer<TestForm> form = openForm(windows, ctx, TableId::ADR_DAT, Request::Insert);
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    auto *save = form->findChildren<QPushButton *>().at(0);
    auto *cancel = form->findChildren<QPushButton *>().at(1);

    // Both the name and the GSM entry hold what they cannot take; the user goes from the GSM
    // entry to the name: the GSM entry is refused, and the name, left for it, is not.
    form->second->setFocus(Qt::TabFocusReason);
    type(form->name, QStringLiteral("日"));
    retype(form->second, QStringLiteral("300"));
    QTest::mouseClick(form->name, Qt::LeftButton);
    // processEvents runs twice so that any judgment queued in turn for the name would also run and
    // show up as a second message.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::InvalidValue});
    QCOMPARE(reporter.entries().first().text, QStringLiteral("Pole „GSM“: povolené hodnoty jsou 0 až 255."));
    QCOMPARE(QApplication::focusWidget(), form->second);
    reporter.clear();

    // "Storno": only the question whether to give the changes up (No: the form stays).
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Only the cancel question appears. The GSM entry's bad value is not refused again on the way
    // to the Storno button.
    QCoreApplication::processEvents();
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::CancelChanges});
    QVERIFY(form && !form->isFinished());
    reporter.clear();

    // The save button: one refusal, of the first field the screen does not give.
    QTest::mouseClick(save, Qt::LeftButton);
    // The refusal names the name entry, not the GSM entry where the focus was, and moves the focus
    // there. The save stops at the first field in order it cannot take.
    QCoreApplication::processEvents();
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::InvalidValue});
    QCOMPARE(reporter.entries().first().text,
             QStringLiteral("Pole „Jméno“: obsahuje znak „日“ mimo českou znakovou sadu."));
    QCOMPARE(QApplication::focusWidget(), form->name);
    QCOMPARE(rowsOf(dir.path(), TableId::ADR_DAT), 1);  // the reservation only
}

void TstRecordForm::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes deletes") << true;
    QTest::newRow("No keeps") << false;
}

void TstRecordForm::deleteAsksFirst()
{
    // A delete form asks for confirmation as it opens and then either deletes or keeps the row,
    // closing without ever showing.
    QFETCH(bool, yes);
    ScratchDir dir;
    ScriptedReporter reporter;
    addUnit(dir.path(), 2, QStringLiteral("Sklad"));
    DataContext ctx(dir.path());
    Windows windows;
    QVERIFY(ctx.file(TableId::GCU_POK).fetch(GCP::PRIMARY, {2}));
    // The answer is queued before openForm because the confirmation is asked during the open.
    reporter.answer(yes ? ErrorReporter::Answer::Yes : ErrorReporter::Answer::No);
    QPointer<TestForm> form = openForm(windows, ctx, TableId::GCU_POK, Request::Delete);
    QCOMPARE(reporter.ids(), QList<MessageId>{MessageId::ConfirmDelete});
    QCOMPARE(reporter.entries().first().title, QStringLiteral("Potvrzení vymazání"));
    QVERIFY(!form || (form->isFinished() && !form->isVisible()));
    QCOMPARE(windows.lastResponse(), yes ? Response::Completed : Response::Cancelled);
    QCOMPARE(rowsOf(dir.path(), TableId::GCU_POK), yes ? 0 : 1);
}

void TstRecordForm::deleteRefusedByRestrictRule()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    // addPerson returns the person's code, which is used both as the card holder and as the KeyKod
    // key for the fetch.
    const qint64 person = addPerson(dir.path(), QStringLiteral("Držitel"));
    {
        DataContext c(dir.path());
        FileManager &cards = c.file(TableId::CARDS);
        cards.primeRecord();
        cards.record().setInteger(CAR::DRZITEL, person);
        QVERIFY(cards.insert().ok());
    }
    DataContext ctx(dir.path());
    Windows windows;
    QVERIFY(ctx.file(TableId::ADR_DAT).fetch(ADR::KeyKod, {person}));
    reporter.answer(ErrorReporter::Answer::Yes);
    QPointer<TestForm> form = openForm(windows, ctx, TableId::ADR_DAT, Request::Delete);
    QCOMPARE(reporter.ids(), (QList<MessageId>{MessageId::ConfirmDelete, MessageId::RestrictDelete}));
    QCOMPARE(reporter.entries().last().title, QStringLiteral("Smazání záznamu"));
    QVERIFY(!form || form->isFinished());
    QCOMPARE(windows.lastResponse(), Response::Cancelled);
    QCOMPARE(rowsOf(dir.path(), TableId::ADR_DAT), 1);
}

// Ctrl+H in the history field replaces whatever was typed with the last value saved under the same
// procedure and context. Before any save it leaves the entry empty, and in other entries it does
// nothing.
void TstRecordForm::historyKeyPutsTheLastSavedValue()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    Windows windows;
    QPointer<TestForm> form = openForm(windows, ctx, TableId::ADR_DAT, Request::Insert);
    // Nothing saved yet: Ctrl+H does nothing.
    QTest::keyClick(form->name, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(form->name->text(), QString());
    type(form->name, QStringLiteral("Alfa"));
    type(form->other, QStringLiteral("Slovensko"));
    form->accept();
    QCOMPARE(windows.lastResponse(), Response::Completed);

    QPointer<TestForm> next = openForm(windows, ctx, TableId::ADR_DAT, Request::Insert);
    type(next->name, QStringLiteral("Be"));
    QTest::keyClick(next->name, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(next->name->text(), QStringLiteral("Alfa"));
    QTest::keyClick(next->other, Qt::Key_H, Qt::ControlModifier);  // not a history field
    QCOMPARE(next->other->text(), QString());
    next->accept();
    // The second form's name, set by Ctrl+H to "Alfa", is what gets saved, into the next code, 2.
    QCOMPARE(stored(dir.path(), TableId::ADR_DAT, ADR::KeyKod, 2).text(ADR::NAZEV), QStringLiteral("Alfa"));

    // The history copy belongs to the form procedure and the context.
    QPointer<TestForm> otherProcedure =
        openForm(windows, ctx, TableId::ADR_DAT, Request::Insert, QStringLiteral("UpdateOther"));
    QTest::keyClick(otherProcedure->name, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(otherProcedure->name->text(), QString());
    // A second context on the same directory has no history of its own, even for the same
    // procedure name.
    DataContext otherContext(dir.path());
    QPointer<TestForm> otherWindow = openForm(windows, otherContext, TableId::ADR_DAT, Request::Insert);
    QTest::keyClick(otherWindow->name, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(otherWindow->name->text(), QString());
    // otherContext is declared after windows and so is destroyed first. The form opened over it is
    // deleted here so it does not outlive the context it uses.
    delete otherWindow.data();
}

void TstRecordForm::unknownSaveFailureAsksToRetry_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("retry");
    QTest::addColumn<int>("notice");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    // Yes to the retry question saves on the second write. No leaves an insert open with the focus
    // on its first field, but closes a change form as Cancelled.
    QTest::newRow("insert, Yes writes again") << 1 << true << int(MessageId::InsertFailed) << true << true;
    QTest::newRow("insert, No leaves the form open") << 1 << false << int(MessageId::InsertFailed) << false << false;
    QTest::newRow("change, Yes writes again") << 2 << true << int(MessageId::UpdateFailed) << true << true;
    QTest::newRow("change, No closes the form") << 2 << false << int(MessageId::UpdateFailed) << true << false;
}

void TstRecordForm::unknownSaveFailureAsksToRetry()
{
    QFETCH(int, request);
    QFETCH(bool, retry);
    QFETCH(int, notice);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    ScratchDir dir;
    ScriptedReporter reporter;
    const qint64 person = addPerson(dir.path(), QStringLiteral("Stará"));
    FaultyContexts faulty;
    DataContext ctx(dir.path());
    FaultyStore *store = faulty.last();
    Windows windows;
    if (Request(request) == Request::Change)
        QVERIFY(ctx.file(TableId::ADR_DAT).fetch(ADR::KeyKod, {person}));
    QPointer<TestForm> form = openForm(windows, ctx, TableId::ADR_DAT, Request(request));
    // The code shown is the key of the row under test: the reserved one for an insert, the fetched
    // one for a change.
    const qint64 code = form->code->text().toLongLong();
    retype(form->name, QStringLiteral("Nová"));
    // failAt is set to the current write count, so the next write fails. For an insert, the
    // reservation made at open has already been written, so the write that fails is the save
    // itself.
    store->failAt = store->writes;  // the next write fails
    reporter.answer(retry ? ErrorReporter::Answer::Yes : ErrorReporter::Answer::No);
    form->accept();
    QCOMPARE(reporter.ids(), (QList<MessageId>{MessageId(notice), MessageId::RetrySave}));
    QCOMPARE(reporter.entries().last().title, QStringLiteral("Chyba při ukládání"));
    QVERIFY(reporter.entries().last().text.contains(QStringLiteral("disk I/O error (injected)")));
    QCOMPARE(!form || form->isFinished(), closes);
    if (closes)
        QCOMPARE(windows.lastResponse(), saved ? Response::Completed : Response::Cancelled);
    else
        QCOMPARE(form->focusWidget(), form->first);
    // Unsaved, a change keeps the old name and an insert's reserved row keeps its empty name.
    QCOMPARE(stored(dir.path(), TableId::ADR_DAT, ADR::KeyKod, code).text(ADR::NAZEV),
             saved ? QStringLiteral("Nová") : (request == 2 ? QStringLiteral("Stará") : QString()));
}

void TstRecordForm::unknownDeleteFailureAsksToRetry_data()
{
    QTest::addColumn<bool>("retry");
    QTest::newRow("Yes deletes again") << true;
    QTest::newRow("No closes the form") << false;
}

// The delete happens inside openForm, so the failure is armed before the open. Two answers are
// queued in the order the questions come: the confirmation, then the retry.
void TstRecordForm::unknownDeleteFailureAsksToRetry()
{
    QFETCH(bool, retry);
    ScratchDir dir;
    ScriptedReporter reporter;
    addUnit(dir.path(), 7, QStringLiteral("Výtah"));
    FaultyContexts faulty;
    DataContext ctx(dir.path());
    FaultyStore *store = faulty.last();
    Windows windows;
    QVERIFY(ctx.file(TableId::GCU_POK).fetch(GCP::PRIMARY, {7}));
    store->failAt = store->writes;
    reporter.answer(ErrorReporter::Answer::Yes);  // the confirmation
    reporter.answer(retry ? ErrorReporter::Answer::Yes : ErrorReporter::Answer::No);
    QPointer<TestForm> form = openForm(windows, ctx, TableId::GCU_POK, Request::Delete);
    QCOMPARE(reporter.ids(),
             (QList<MessageId>{MessageId::ConfirmDelete, MessageId::DeleteFailed, MessageId::RetryDelete}));
    QCOMPARE(reporter.entries().last().title, QStringLiteral("Chyba při mazání"));
    QVERIFY(!form || form->isFinished());
    QCOMPARE(windows.lastResponse(), retry ? Response::Completed : Response::Cancelled);
    QCOMPARE(rowsOf(dir.path(), TableId::GCU_POK), retry ? 0 : 1);
}

void TstRecordForm::formBlocksOnlyItsList_data()
{
    QTest::addColumn<bool>("firstClosesFirst");
    QTest::newRow("first form closes first") << true;
    QTest::newRow("second form closes first") << false;
}

void TstRecordForm::formBlocksOnlyItsList()
{
    QFETCH(bool, firstClosesFirst);
    ScratchDir dir;
    ScriptedReporter reporter;
    // Each list has its own context. While a form runs as a list's child, only that list is
    // disabled; the other list and both forms stay usable.
    DataContext ctxA(dir.path());
    DataContext ctxB(dir.path());
    Windows windows;
    auto *listA = windows.keep(new ProcedureWindow(QStringLiteral("ListA"), ctxA));
    auto *listB = windows.keep(new ProcedureWindow(QStringLiteral("ListB"), ctxB));
    listA->openWindow();
    listB->openWindow();

    QList<Response> responses;
    QPointer<TestForm> formA = windows.keep(new TestForm(ctxA, Request::Insert, TableId::GCU_POK));
    // runChild shows the form and calls the lambda with its response once it finishes. The
    // responses list records them in the order the forms close.
    listA->runChild(formA, [&](Response r) { responses.append(r); });
    QVERIFY(formA->isVisible());
    QVERIFY(!listA->isEnabled());
    QVERIFY(listB->isEnabled());
    QVERIFY(formA->isEnabled());

    QPointer<TestForm> formB = windows.keep(new TestForm(ctxB, Request::Insert, TableId::GCU_POK));
    listB->runChild(formB, [&](Response r) { responses.append(r); });
    QVERIFY(!listA->isEnabled());
    QVERIFY(!listB->isEnabled());
    QVERIFY(formA->isEnabled() && formB->isEnabled());

    // A list waits for its form: its close box does nothing while the form is open.
    listA->close();
    QVERIFY(!listA->isFinished());

    // One form is always rejected first and the other accepted second, so in both rows the
    // responses read Cancelled, then Completed. A list is enabled again only once its own form has
    // closed.
    TestForm *closing = firstClosesFirst ? formA.data() : formB.data();
    closing->reject();
    QCOMPARE(listA->isEnabled(), firstClosesFirst);
    QCOMPARE(listB->isEnabled(), !firstClosesFirst);
    (firstClosesFirst ? formB : formA)->accept();
    QVERIFY(listA->isEnabled());
    QVERIFY(listB->isEnabled());
    QCOMPARE(responses, (QList<Response>{Response::Cancelled, Response::Completed}));
}

// Typing is refused only where the text outgrows the entry; anything else stays as typed, so no
// keystroke is ever dropped from the middle of a value, and is a value or none as a whole.
void TstRecordForm::entryKeepsWhatIsTypedUntilItOutgrowsIt_data()
{
    // isValue tells whether fieldValue() accepts the text; problem() must be empty exactly when it
    // does. Only the length limit cuts a value: "1234" in n3 keeps "123" and "abcdefg" in s5 keeps
    // "abcde", while other bad text is kept whole and is simply not a value.
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("isValue");
    QTest::newRow("n3: a fourth digit") << "@n3" << "1234" << "123" << true;
    QTest::newRow("n3: a letter stays") << "@n3" << "12a" << "12a" << false;
    QTest::newRow("n3: a minus stays") << "@n3" << "-5" << "-5" << false;
    QTest::newRow("n3: a blank stays") << "@n3" << "1 2" << "1 2" << false;
    QTest::newRow("n-7.0: a decimal point stays") << "@n-7.0" << "12.5" << "12.5" << false;
    QTest::newRow("s5: five characters") << "@s5" << "abcdefg" << "abcde" << true;
    QTest::newRow("D17: month 13 stays") << "@D17" << "1.13.2026" << "1.13.2026" << false;
    QTest::newRow("D17: day 32 stays") << "@D17" << "32.1.2026" << "32.1.2026" << false;
    QTest::newRow("T7: hour 25 stays") << "@T7" << "25:30" << "25:30" << false;
    QTest::newRow("T7: a point") << "@T7" << "7.05" << "7.05" << true;
}

void TstRecordForm::entryKeepsWhatIsTypedUntilItOutgrowsIt()
{
    QFETCH(QString, picture);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, isValue);
    FieldEdit edit(picture);
    type(&edit, typed);
    QCOMPARE(edit.text(), shown);
    QVariant v;
    QCOMPARE(edit.fieldValue(&v), isValue);
    QCOMPARE(edit.problem().isEmpty(), isValue);
}

// Bound to a field, an entry takes what the field holds: digits and characters beyond it are
// refused while typing, values beyond it when taken.
void TstRecordForm::entryKeepsToItsField()
{
    // Bound to ADR:STAT, the entry's maxLength becomes 20 although its picture allows 30, so a
    // 33-character name is cut to 20. A character outside the code page is kept, with a problem
    // set. Bound to the GSM BYTE, a fourth digit is cut off while typing.
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    Windows windows;
    QPointer<TestForm> form = openForm(windows, ctx, TableId::ADR_DAT, Request::Insert);
    // ADR:STAT keeps 20 characters of its picture's 30, in code page 1250.
    QCOMPARE(form->other->maxLength(), 20);
    type(form->other, QStringLiteral("Spojené království Velké Británie"));
    QCOMPARE(form->other->text(), QStringLiteral("Spojené království V"));
    retype(form->other, QStringLiteral("Norsko ø"));
    QCOMPARE(form->other->problem(), QStringLiteral("obsahuje znak „ø“ mimo českou znakovou sadu"));
    retype(form->other, QStringLiteral("Česká republika"));
    QVERIFY(form->other->problem().isEmpty());
    // ADR:GSM, a BYTE in "n3".
    QCOMPARE(form->second->picture().rangeText(), QStringLiteral("0 až 255"));
    retype(form->second, QStringLiteral("2555"));
    QCOMPARE(form->second->text(), QStringLiteral("255"));
}

void TstRecordForm::entryGivesBackWhatItShowedUntilTyped()
{
    // T7 shows no seconds: an untouched entry still gives the exact value back.
    FieldEdit time(QStringLiteral("@T7"));
    // An untouched T7 entry shows 8:00 for this value but gives back the exact number, with the
    // extra 1234 units included. Once retyped, the value comes from the text: 9:15 is 75 minutes
    // after 8:00, so it is 2880001 + 75 × 6000.
    const qlonglong eightAndSeconds = 2880001 + 1234;
    time.setFieldValue(eightAndSeconds);
    QCOMPARE(time.text(), QStringLiteral("8:00"));
    QVariant v;
    QVERIFY(time.fieldValue(&v));
    QCOMPARE(v.toLongLong(), eightAndSeconds);
    retype(&time, QStringLiteral("9:15"));
    QVERIFY(time.fieldValue(&v));
    QCOMPARE(v.toLongLong(), qlonglong(2880001 + 75 * 6000));
    // An unfinished input is not a value.
    retype(&time, QStringLiteral("9:"));
    QVERIFY(!time.fieldValue(&v));

    // A display-only entry is read-only and takes no focus. setViewOnly(false) does not make it
    // editable again.
    FieldEdit display(QStringLiteral("@N-_14"));
    display.setDisplayOnly(true);
    display.setFieldValue(qlonglong(123456));
    QCOMPARE(display.text(), QStringLiteral("123456"));
    QVERIFY(display.isReadOnly());
    QCOMPARE(display.focusPolicy(), Qt::NoFocus);
    display.setViewOnly(false);
    QVERIFY(display.isReadOnly());
}

// Two entries set to 0 in a shown window. Focus given as the window opens lets the typed digits
// give the value 1234. Tab into the next entry selects its whole text. A mouse click places the
// cursor and selects nothing.
void TstRecordForm::typingReplacesTheValueShown()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *number = new FieldEdit(QStringLiteral("@n-7.0"));
    auto *date = new FieldEdit(QStringLiteral("@D17"));
    layout->addWidget(number);
    layout->addWidget(date);
    number->setFieldValue(qlonglong(0));
    date->setFieldValue(qlonglong(0));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // As a window opens with the focus in its first entry.
    number->setFocus(Qt::ActiveWindowFocusReason);
    QTest::keyClicks(number, QStringLiteral("1234"));
    QCOMPARE(number->value().toLongLong(), qlonglong(1234));
    // Reached by Tab.
    QTest::keyClick(number, Qt::Key_Tab);
    QVERIFY(date->hasFocus());
    QCOMPARE(date->selectedText(), date->text());
    // A click puts the cursor where it falls and selects nothing.
    QTest::mouseClick(number, Qt::LeftButton, {}, QPoint(2, number->height() / 2));
    QVERIFY(number->hasFocus());
    QVERIFY(!number->hasSelectedText());
}

// By default the box maps 1 to checked and 0 to unchecked. setValues swaps in other values, here
// strings. A value that is neither shows unchecked and is given back unchanged until a click sets
// the checked value, then the unchecked one.
void TstRecordForm::checkBoxValues()
{
    FieldCheck box(QStringLiteral(" Karta aktivní"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVariant v;
    box.setFieldValue(qlonglong(1));
    QVERIFY(box.isChecked());
    QTest::mouseClick(&box, Qt::LeftButton);
    QVERIFY(box.fieldValue(&v));
    QCOMPARE(v.toLongLong(), 0);

    box.setValues(QStringLiteral("A"), QStringLiteral("N"));
    box.setFieldValue(QStringLiteral("A"));
    QVERIFY(box.isChecked());
    QTest::mouseClick(&box, Qt::LeftButton);
    QVERIFY(box.fieldValue(&v));
    QCOMPARE(v.toString(), QStringLiteral("N"));

    // A value that is neither shows unchecked and is kept until the box is clicked.
    box.setValues(qlonglong(1), qlonglong(0));
    box.setFieldValue(qlonglong(2));
    QVERIFY(!box.isChecked());
    QVERIFY(box.fieldValue(&v));
    QCOMPARE(v.toLongLong(), 2);
    QTest::mouseClick(&box, Qt::LeftButton);
    QVERIFY(box.fieldValue(&v));
    QCOMPARE(v.toLongLong(), 1);
    QTest::mouseClick(&box, Qt::LeftButton);
    QVERIFY(box.fieldValue(&v));
    QCOMPARE(v.toLongLong(), 0);
}

void TstRecordForm::dropDownListFromTable()
{
    // Two people are stored, and the buffer is left on Zdena to check that filling the list does
    // not move it.
    ScratchDir dir;
    ScriptedReporter reporter;
    const qint64 zdena = addPerson(dir.path(), QStringLiteral("Zdena"));
    const qint64 adam = addPerson(dir.path(), QStringLiteral("adam"));
    DataContext ctx(dir.path());
    FileManager &people = ctx.file(TableId::ADR_DAT);
    QVERIFY(people.fetch(ADR::KeyKod, {zdena}));

    // The value is set before the list is filled. The unknown code 999 selects nothing and is
    // still given back after fillFrom.
    FieldCombo holder;
    holder.setFieldValue(qlonglong(999));  // a holder code that belongs to nobody
    // Items are the NAZEV of each person in KeyNazev order, with KOD as each item's value. "adam"
    // sorts before "Zdena", so case is ignored.
    QVERIFY(holder.fillFrom(people, ADR::KeyNazev, ADR::NAZEV, ADR::KOD));
    QCOMPARE(holder.count(), 2);
    QCOMPARE(holder.itemText(0), QStringLiteral("adam"));  // name order, letter case ignored
    QCOMPARE(holder.itemText(1), QStringLiteral("Zdena"));
    QCOMPARE(people.record().text(ADR::NAZEV), QStringLiteral("Zdena"));  // the buffer is untouched
    QCOMPARE(holder.currentIndex(), -1);  // no fall-back to the first entry
    QVariant v;
    QVERIFY(holder.fieldValue(&v));
    QCOMPARE(v.toLongLong(), 999);

    holder.setFieldValue(zdena);
    QCOMPARE(holder.currentText(), QStringLiteral("Zdena"));
    holder.setCurrentIndex(0);
    QVERIFY(holder.fieldValue(&v));
    QCOMPARE(v.toLongLong(), adam);
    // An empty choice gives the empty value (0 in a number field).
    holder.setCurrentIndex(-1);
    QVERIFY(holder.fieldValue(&v));
    Record card(TableId::CARDS);
    card.setInteger(CAR::DRZITEL, 5);
    card.setValue(CAR::DRZITEL, v);
    QCOMPARE(card.integer(CAR::DRZITEL), 0);

    // Fixed entries: an unknown code shows no entry and stays as it was.
    FieldCombo action;
    action.addEntry(QStringLiteral("Příchod"), qlonglong(41));
    action.addEntry(QStringLiteral("Odchod"), qlonglong(43));
    action.setFieldValue(qlonglong(51));
    QCOMPARE(action.currentIndex(), -1);
    QVERIFY(action.fieldValue(&v));
    QCOMPARE(v.toLongLong(), 51);
    action.setCurrentIndex(1);
    QVERIFY(action.fieldValue(&v));
    QCOMPARE(v.toLongLong(), 43);
    action.setViewOnly(true);
    QVERIFY(!action.isEnabled());
}

// QTEST_MAIN generates main() to run the test object's slots. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstRecordForm)
#include "tst_recordform.moc"
