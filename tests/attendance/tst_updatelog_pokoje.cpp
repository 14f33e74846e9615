/*
 * Drives the attendance entry form UpdateLOG_POKOJE through its widgets over tables written in a
 * scratch directory, then reads the stored rows back to check what was saved. Each test seeds rows
 * with the TableFixtures helpers, opens a DataContext on the same directory and opens the form
 * through openForm, as a list would. It then types, clicks and picks dates, and compares the
 * stored records, the form's last response and the messages caught by ScriptedReporter. The
 * file-scope lastResponse is shared state: openForm resets it and the form's finished signal
 * writes it, so a test reads it after the form ends and before opening another. Closer deletes any
 * form still alive before the DataContext it was built on goes, which is why each Closer is
 * declared after its context.
 */
#include "datacontext.h"
#include "datepicker.h"
#include "fieldcombo.h"
#include "fielddateedit.h"
#include "fieldedit.h"
#include "globals.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "stddatetime.h"
#include "tablefixtures.h"
#include "updatelog_pokoje.h"
#include "widgettest.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace TableFixtures;
using namespace WidgetTest;

namespace {

// Returns all rows of the room log table, read through the KeyId key; later tests index the result
// and expect the entry with ID 2 at position 1.
std::vector<Record> allEntries(const QString &dir)
{
    return allRows(dir, TableId::LOG_POKOJE, LPO::KeyId);
}

// An arrival of the person 1 on 14.6.2024 at 8:00; returns its entry number.
qint64 addArrival(const QString &dir)
{
    // The action data rows pair code 41 with Příchod, so the entry has a known action and the
    // known date 14.6.2024, which datePickerCancelAndChoice expects the picker to open on.
    return addLog(dir, {.data = 41,
                        .datum = StdDateTime::fromYmd(2024, 6, 14),
                        .cas = StdDateTime::fromHms(8, 0),
                        .drzitel = 1});
}

// The response of the form opened last, when it finished.
Response lastResponse = Response::None;

// Opens the form as a list does: for a change, a view or a deletion the entry is in the
// table's buffer first.
UpdateLOG_POKOJE *openForm(DataContext &ctx, Request request, qint32 person, qint64 id = 0)
{
    // An id of 0 means an insert and skips the fetch; any other id must be found by its key, or
    // nullptr comes back and the caller's QVERIFY on the form fails.
    if (id != 0 && !ctx.file(TableId::LOG_POKOJE).fetch(LPO::KeyId, {QVariant(id)}))
        return nullptr;
    // Reset before each open so that a Completed or Cancelled left by an earlier form can't pass
    // the checks made on this one.
    lastResponse = Response::None;
    // The person is whatever the caller passes; insertIsBookedToTheCallersPerson shows it decides
    // the booked person on insert, while Change and View take the entry's own person.
    auto *form = new UpdateLOG_POKOJE(ctx, request, person);
    // The form is the connection's context object, so the connection goes away with the form; the
    // Response carried by finished is kept for the test to compare.
    QObject::connect(form, &ProcedureWindow::finished, form, [](Response r) { lastResponse = r; });
    // deleteAsksAndDeletes checks the outcome right after this returns, so for a Delete request
    // the confirmation and the deletion both run within openWindow.
    form->openWindow();
    return form;
}

void chooseAction(UpdateLOG_POKOJE *form, const QString &text)
{
    FieldCombo *list = form->actionList();
    const int index = list->findText(text);
    // QVERIFY2 prints the missing text, but a failure only returns from this helper; the calling
    // test carries on to its own later checks.
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
}

// Runs `step` on the date picker once it is shown modally.
void whenPickerShows(std::function<void(DatePicker *)> step)
{
    // The zero-delay shot fires once events are processed, which happens inside the picker's modal
    // loop started by the click, so the step finds the picker as the active modal widget; a failed
    // QVERIFY here returns only from the lambda.
    QTimer::singleShot(0, [step] {
        auto *picker = qobject_cast<DatePicker *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        step(picker);
    });
}

// Clicks the form's "Kalendář" button, chooses `day` in the date picker and accepts or cancels
// it; returns the day the picker opened on.
QDate pickDate(UpdateLOG_POKOJE *form, const QDate &day, bool accept)
{
    QDate opened;
    // opened is captured by reference and filled while the mouseClick below is still blocked in
    // the picker's modal loop, so it holds the picker's starting day by the time it is returned.
    whenPickerShows([&opened, day, accept](DatePicker *p) {
        // Read before setSelectedDate, so it is the day the picker took from the form: 14.6.2024
        // from the stored entry, or 2.7.2024 from text typed but not yet accepted.
        opened = p->calendar()->selectedDate();
        p->calendar()->setSelectedDate(day);
        if (accept)
            p->accept();
        else
            p->reject();
    });
    // Control comes back here only after the scheduled step has accepted or rejected the picker.
    QTest::mouseClick(form->dateEntry()->calendarButton(), Qt::LeftButton);
    return opened;
}

// Whether the form has ended (its window is deleted later, by the event loop).
bool closed(const QPointer<UpdateLOG_POKOJE> &form)
{
    // A null QPointer means the window was already deleted; isFinished covers the span between the
    // end of the form and its deferred delete.
    return !form || form->isFinished();
}

// Deletes a form still open at the end of a test, before its context goes.
struct Closer {
    // A QPointer turns null if the form deletes itself, and delete on a null pointer does nothing,
    // so the destructor never touches a gone window.
    QPointer<UpdateLOG_POKOJE> form;
    // Locals die in reverse order, so a Closer declared after the DataContext deletes the form
    // first and no open form outlives its context.
    ~Closer() { delete form.data(); }
};

// The action list items in their expected order; windowAsDesigned compares the whole list, so any
// item added, removed or moved fails it.
const QStringList actionTexts = {
    QStringLiteral("Příchod"),    QStringLiteral("Odchod"),         QStringLiteral("Dovolená"),
    QStringLiteral("Nemoc"),      QStringLiteral("Proplaceno"),     QStringLiteral("Výchozí kladný"),
    QStringLiteral("Výchozí záporný"),
};

} // namespace

// The attendance entry form, driven through its window over real tables.
class TstUpdateLOG_POKOJE : public QObject
{
    Q_OBJECT

private slots:
    // Runs before and after every test function and every data row, so globals such as
    // GLO::TiskDrzitel set in one case don't carry into the next.
    void init() { GLO::resetForTests(); }
    void cleanup() { GLO::resetForTests(); }

    void windowAsDesigned();
    void actionShownAndStored_data();
    void actionShownAndStored();
    void doorEventKeepsCodeAndPerson();
    void insertIsBookedToTheCallersPerson_data();
    void insertIsBookedToTheCallersPerson();
    void newEntryWithoutActionHasCodeZero();
    void vacationHoursStoredAsTyped_data();
    void vacationHoursStoredAsTyped();
    void typedDatesAndTimesTakenWholeOrRefused_data();
    void typedDatesAndTimesTakenWholeOrRefused();
    void viewWritesNothing();
    void datePickerCancelAndChoice();
    void historyKeyRecallsTheLastSavedEntry();
    void deleteAsksAndDeletes();
};

void TstUpdateLOG_POKOJE::windowAsDesigned()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    // Insert with no id, so nothing is fetched, and person 0, for whom no person row exists.
    Closer closer{openForm(ctx, Request::Insert, 0)};
    UpdateLOG_POKOJE *form = closer.form;
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Přidání úlohy"));
    QCOMPARE(form->procedure(), QStringLiteral("UpdateLOG_POKOJE"));
    QCOMPARE(form->tabs()->count(), 2);
    QCOMPARE(form->tabs()->tabText(0), QStringLiteral("Obecné"));
    QCOMPARE(form->tabs()->tabText(1), QStringLiteral("Rozšířené"));
    QStringList items;
    for (int i = 0; i < form->actionList()->count(); ++i)
        items << form->actionList()->itemText(i);
    QCOMPARE(items, actionTexts);
    // No action is preselected on insert; newEntryWithoutActionHasCodeZero shows that saving in
    // this state stores code 0.
    QCOMPARE(form->actionList()->currentIndex(), -1);
    QCOMPARE(form->dateEntry()->calendarButton()->text(), QStringLiteral("Kalendář"));
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Uložit"));
    QCOMPARE(form->saveButton()->toolTip(), QStringLiteral("Accept data and close the window"));
    QCOMPARE(form->cancelButton()->text(), QStringLiteral("Storno"));
    QCOMPARE(form->cancelButton()->toolTip(), QStringLiteral("Cancel operation"));
    // The window must open at exactly the size the form reports as designed.
    QCOMPARE(form->size(), form->designedSizePx());
    // Nothing typed: cancelling asks nothing and leaves no reserved entry behind.
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    QVERIFY(closed(closer.form));
    QVERIFY(reporter.entries().isEmpty());
    QVERIFY(allEntries(dir.path()).empty());
    // The finished lambda wrote Cancelled before the deferred delete, so it can still be read
    // after the form has gone.
    QCOMPARE(lastResponse, Response::Cancelled);
}

void TstUpdateLOG_POKOJE::actionShownAndStored_data()
{
    // Each row seeds an entry with code, expects the list to show shown, chooses chosen and
    // expects storedCode after saving; the rows go round all seven actions, so each code 41, 43,
    // 15, 13, 10, 11 and 12 is both read and written once.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("storedCode");
    QTest::newRow("arrival to departure") << 41 << QStringLiteral("Příchod") << QStringLiteral("Odchod") << 43;
    QTest::newRow("departure to vacation") << 43 << QStringLiteral("Odchod") << QStringLiteral("Dovolená") << 15;
    QTest::newRow("vacation to sickness") << 15 << QStringLiteral("Dovolená") << QStringLiteral("Nemoc") << 13;
    QTest::newRow("sickness to paid out") << 13 << QStringLiteral("Nemoc") << QStringLiteral("Proplaceno") << 10;
    QTest::newRow("paid out to positive balance") << 10 << QStringLiteral("Proplaceno") << QStringLiteral("Výchozí kladný")
                                                  << 11;
    QTest::newRow("positive to negative balance") << 11 << QStringLiteral("Výchozí kladný")
                                                  << QStringLiteral("Výchozí záporný") << 12;
    QTest::newRow("negative balance to arrival") << 12 << QStringLiteral("Výchozí záporný") << QStringLiteral("Příchod")
                                                 << 41;
    // A combo with current index -1 shows an empty currentText, which compares equal to the null
    // QString; the chosen action still replaces the stored 14 with 13.
    QTest::newRow("code 14 shows nothing") << 14 << QString() << QStringLiteral("Nemoc") << 13;
}

void TstUpdateLOG_POKOJE::actionShownAndStored()
{
    QFETCH(int, code);
    QFETCH(QString, shown);
    QFETCH(QString, chosen);
    QFETCH(int, storedCode);
    ScratchDir dir;
    ScriptedReporter reporter;
    const qint64 id = addLog(dir.path(), {.data = code,
                                           .datum = StdDateTime::fromYmd(2024, 3, 4),
                                           .cas = StdDateTime::fromHms(7, 30),
                                           .drzitel = 1});
    DataContext ctx(dir.path());
    // Opened as person 1, the same person the seeded entry is booked to.
    Closer closer{openForm(ctx, Request::Change, 1, id)};
    QVERIFY(closer.form);
    QCOMPARE(closer.form->windowTitle(), QStringLiteral("Změna úlohy"));
    QCOMPARE(closer.form->actionList()->currentText(), shown);
    chooseAction(closer.form, chosen);
    QTest::mouseClick(closer.form->saveButton(), Qt::LeftButton);
    QVERIFY(closed(closer.form));
    QCOMPARE(lastResponse, Response::Completed);
    // Read back by id from the scratch directory after the form has ended, so the chosen action's
    // code must have been written to the table.
    QCOMPARE(storedLog(dir.path(), id).integer(LPO::DATA), qint64(storedCode));
}

void TstUpdateLOG_POKOJE::doorEventKeepsCodeAndPerson()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    const qint64 owner = addPerson(dir.path(), QStringLiteral("Jana Nováková"));
    const qint64 other = addPerson(dir.path(), QStringLiteral("Petr Svoboda"));
    // Code 51 matches none of the seven actions, and the entry carries a card and a reader number
    // that the action list never sets.
    const qint64 id = addLog(dir.path(), {.data = 51,
                                           .datum = StdDateTime::fromYmd(2024, 5, 6),
                                           .cas = StdDateTime::fromHms(9, 15),
                                           .karta = QStringLiteral("04A1B2C3D4"),
                                           .drzitel = owner,
                                           .ctecka = 7});
    // The person highlighted last in a people window is somebody else.
    GLO::TiskDrzitel.set(other);
    DataContext ctx(dir.path());
    // The caller passes the other person as well, so both the argument and GLO::TiskDrzitel point
    // away from the entry's owner.
    Closer closer{openForm(ctx, Request::Change, qint32(other), id)};
    UpdateLOG_POKOJE *form = closer.form;
    QVERIFY(form);
    QCOMPARE(form->actionList()->currentIndex(), -1);
    // On Change the booked person and the name shown come from the stored entry, not from the
    // caller or the global.
    QCOMPARE(form->bookedPerson(), qint32(owner));
    QCOMPARE(form->userName()->text(), QStringLiteral("Jana Nováková"));

    retype(form->dateEntry()->entry(), QStringLiteral("7.5.2024"));
    retype(form->timeEntry(), QStringLiteral("10:20"));
    // Card and note entries sit on the second tab, which is shown before typing, as a user would
    // do.
    form->tabs()->setCurrentIndex(1);
    retype(form->cardEntry(), QStringLiteral("04FFFF"));
    retype(form->noteEntry(), QStringLiteral("opraveno"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(closed(closer.form));

    const Record r = storedLog(dir.path(), id);
    // No action was chosen, so the code outside the list is saved unchanged; choosing one would
    // replace it as in actionShownAndStored.
    QCOMPARE(r.integer(LPO::DATA), 51);
    QCOMPARE(r.integer(LPO::DRZITEL), owner);
    QCOMPARE(r.integer(LPO::DATUM), StdDateTime::fromYmd(2024, 5, 7));
    QCOMPARE(r.integer(LPO::CAS), StdDateTime::fromHms(10, 20));
    QCOMPARE(r.text(LPO::KARTA), QStringLiteral("04FFFF"));
    QCOMPARE(r.text(LPO::POZNAMKA), QStringLiteral("opraveno"));
    // The reader number is kept as seeded.
    QCOMPARE(r.integer(LPO::CTECKA), 7);
    // Change rewrites the same row; no second entry is added.
    QCOMPARE(allEntries(dir.path()).size(), size_t(1));
}

void TstUpdateLOG_POKOJE::insertIsBookedToTheCallersPerson_data()
{
    QTest::addColumn<bool>("fromPeopleWindow");
    // A people window passes its own highlighted person; the room access log list passes
    // GLO:TiskDrzitel.
    QTest::newRow("people window, another person in GLO:TiskDrzitel") << true;
    QTest::newRow("log list, GLO:TiskDrzitel") << false;
}

void TstUpdateLOG_POKOJE::insertIsBookedToTheCallersPerson()
{
    QFETCH(bool, fromPeopleWindow);
    ScratchDir dir;
    ScriptedReporter reporter;
    const qint64 highlighted = addPerson(dir.path(), QStringLiteral("Jana Nováková"));
    const qint64 last = addPerson(dir.path(), QStringLiteral("Petr Svoboda"));
    GLO::TiskDrzitel.set(last);
    // For the log-list row the person is read from GLO::TiskDrzitel at opening time, here the
    // second person added.
    const qint64 person = fromPeopleWindow ? highlighted : GLO::TiskDrzitel.get();
    DataContext ctx(dir.path());
    Closer closer{openForm(ctx, Request::Insert, qint32(person))};
    UpdateLOG_POKOJE *form = closer.form;
    QVERIFY(form);
    QCOMPARE(form->userName()->text(), fromPeopleWindow ? QStringLiteral("Jana Nováková") : QStringLiteral("Petr Svoboda"));
    chooseAction(form, QStringLiteral("Příchod"));
    retype(form->dateEntry()->entry(), QStringLiteral("1.2.2024"));
    retype(form->timeEntry(), QStringLiteral("6:55"));
    // Another window highlights a third person while the form is open: the entry stays booked.
    GLO::TiskDrzitel.set(99);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(closed(closer.form));

    const std::vector<Record> rows = allEntries(dir.path());
    QCOMPARE(rows.size(), size_t(1));
    // The entry is booked to the person passed when the form opened, not to 99 set while it was
    // open.
    QCOMPARE(rows[0].integer(LPO::DRZITEL), person);
    QCOMPARE(rows[0].integer(LPO::DATA), 41);
    QCOMPARE(rows[0].integer(LPO::DATUM), StdDateTime::fromYmd(2024, 2, 1));
    QCOMPARE(rows[0].integer(LPO::CAS), StdDateTime::fromHms(6, 55));
    // The first insert into an empty table is numbered 1.
    QCOMPARE(rows[0].integer(LPO::ID), 1);
}

void TstUpdateLOG_POKOJE::newEntryWithoutActionHasCodeZero()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    Closer closer{openForm(ctx, Request::Insert, 4)};
    QVERIFY(closer.form);
    QVERIFY(closer.form->userName()->text().isEmpty());  // nobody has the code 4
    retype(closer.form->dateEntry()->entry(), QStringLiteral("3.3.2024"));
    // Only the date is typed: no action is chosen and the time stays empty.
    QTest::mouseClick(closer.form->saveButton(), Qt::LeftButton);
    QVERIFY(closed(closer.form));
    const std::vector<Record> rows = allEntries(dir.path());
    QCOMPARE(rows.size(), size_t(1));
    // With no action the code is 0 and with no time CAS is 0; the person code 4 is stored even
    // though no such person exists.
    QCOMPARE(rows[0].integer(LPO::DATA), 0);
    QCOMPARE(rows[0].integer(LPO::DRZITEL), 4);
    QCOMPARE(rows[0].integer(LPO::CAS), 0);
}

void TstUpdateLOG_POKOJE::vacationHoursStoredAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cas");
    // An empty time on a vacation entry stores 0, which the row name treats as a whole day.
    QTest::newRow("no time: a whole day") << QString() << 0;
    QTest::newRow("04:00") << QStringLiteral("04:00") << int(StdDateTime::fromHms(4, 0));
    // Together with 04:00, this shows the leading zero of the hour is optional.
    QTest::newRow("4:30") << QStringLiteral("4:30") << int(StdDateTime::fromHms(4, 30));
}

void TstUpdateLOG_POKOJE::vacationHoursStoredAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(int, cas);
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    Closer closer{openForm(ctx, Request::Insert, 2)};
    QVERIFY(closer.form);
    // Dovolená stores code 15, as in the action data rows.
    chooseAction(closer.form, QStringLiteral("Dovolená"));
    retype(closer.form->dateEntry()->entry(), QStringLiteral("12.8.2024"));
    retype(closer.form->timeEntry(), typed);
    QTest::mouseClick(closer.form->saveButton(), Qt::LeftButton);
    QVERIFY(closed(closer.form));
    const std::vector<Record> rows = allEntries(dir.path());
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].integer(LPO::DATA), 15);
    QCOMPARE(rows[0].integer(LPO::CAS), qint64(cas));
    QCOMPARE(rows[0].integer(LPO::DATUM), StdDateTime::fromYmd(2024, 8, 12));
}

// A date or time typed is stored as typed, in the forms our users write, or refused at once as
// the user leaves the entry, naming it by its prompt, with the focus left in it; never changed
// into another date or time.
void TstUpdateLOG_POKOJE::typedDatesAndTimesTakenWholeOrRefused_data()
{
    QTest::addColumn<bool>("date");  // the date entry, or the time entry
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("message");

    // Expected values are built with fromYmd and fromHms, the same encoding the stored columns are
    // compared in.
    const qint64 february = StdDateTime::fromYmd(2026, 2, 1);
    QTest::newRow("1.2.2026") << true << "1.2.2026" << february << QString();
    QTest::newRow("01.02.2026") << true << "01.02.2026" << february << QString();
    // The two-digit year 26 is taken as 2026.
    QTest::newRow("1.2.26") << true << "1.2.26" << february << QString();
    QTest::newRow("1. 2. 2026") << true << "1. 2. 2026" << february << QString();
    // 2028 is a leap year, so 29 February is accepted.
    QTest::newRow("29.2.2028") << true << "29.2.2028" << qint64(StdDateTime::fromYmd(2028, 2, 29)) << QString();
    // An empty date is accepted without a message and stored as 0.
    QTest::newRow("no date") << true << "" << qint64(0) << QString();
    // -1 marks a refused row; it is never compared, because the refused branch returns before the
    // final QCOMPARE.
    QTest::newRow("1.13.2026") << true << "1.13.2026" << qint64(-1) << "Pole „Datum“: měsíc musí být od 1 do 12.";
    QTest::newRow("32.1.2026") << true << "32.1.2026" << qint64(-1) << "Pole „Datum“: den musí být od 1 do 31.";
    // Day 31 passes the 1 to 31 check but fails the month-length check, as February 2026 has 28
    // days.
    QTest::newRow("31.2.2026") << true << "31.2.2026" << qint64(-1) << "Pole „Datum“: měsíc 2/2026 má jen 28 dní.";
    // A missing year is refused rather than filled in.
    QTest::newRow("1.2.") << true << "1.2." << qint64(-1)
                          << "Pole „Datum“: zadejte datum ve tvaru den.měsíc.rok, například 1.2.2026 nebo 1.2.26.";
    // Trailing characters refuse the whole text instead of taking the valid part before them.
    QTest::newRow("1.2.2026x") << true << "1.2.2026x" << qint64(-1)
                               << "Pole „Datum“: zadejte datum ve tvaru den.měsíc.rok, například 1.2.2026 nebo 1.2.26.";

    QTest::newRow("7:05") << false << "7:05" << qint64(StdDateTime::fromHms(7, 5)) << QString();
    // A dot separates hours and minutes as well as a colon does.
    QTest::newRow("7.05") << false << "7.05" << qint64(StdDateTime::fromHms(7, 5)) << QString();
    // Without a separator the last two digits are the minutes: 705 is 7:05 and 1230 is 12:30.
    QTest::newRow("705") << false << "705" << qint64(StdDateTime::fromHms(7, 5)) << QString();
    QTest::newRow("1230") << false << "1230" << qint64(StdDateTime::fromHms(12, 30)) << QString();
    QTest::newRow("23:59") << false << "23:59" << qint64(StdDateTime::fromHms(23, 59)) << QString();
    QTest::newRow("0:00") << false << "0:00" << qint64(StdDateTime::Midnight) << QString();
    QTest::newRow("25:30") << false << "25:30" << qint64(-1) << "Pole „Čas“: hodiny musí být od 0 do 23.";
    // 2530 splits as 25 and 30, so the digits-only form meets the same hour check as 25:30.
    QTest::newRow("2530") << false << "2530" << qint64(-1) << "Pole „Čas“: hodiny musí být od 0 do 23.";
    QTest::newRow("7:60") << false << "7:60" << qint64(-1) << "Pole „Čas“: minuty musí být od 00 do 59.";
    // A one-digit minute is refused rather than read as 7:05 or 7:50.
    QTest::newRow("7:5") << false << "7:5" << qint64(-1)
                         << "Pole „Čas“: minuty a sekundy se píší dvěma číslicemi, například 7:05.";
    // A comma is no separator and gets the general format message.
    QTest::newRow("7,05") << false << "7,05" << qint64(-1)
                          << "Pole „Čas“: zadejte čas ve tvaru hodiny:minuty, například 7:05, 7.05 nebo 705.";
}

void TstUpdateLOG_POKOJE::typedDatesAndTimesTakenWholeOrRefused()
{
    QFETCH(bool, date);
    QFETCH(QString, typed);
    QFETCH(qint64, stored);
    QFETCH(QString, message);
    ScratchDir dir;
    ScriptedReporter reporter;
    DataContext ctx(dir.path());
    Closer closer{openForm(ctx, Request::Insert, 2)};
    QVERIFY(closer.form);
    // An action is chosen so a successful save stores a nonzero code, while the refused branch
    // expects every row still to have code 0.
    chooseAction(closer.form, QStringLiteral("Příchod"));
    FieldEdit *entry = date ? closer.form->dateEntry()->entry() : closer.form->timeEntry();
    FieldEdit *other = date ? closer.form->timeEntry() : closer.form->dateEntry()->entry();
    // The other entry gets a valid value, so only the entry under test can raise a message.
    retype(other, date ? QStringLiteral("8:00") : QStringLiteral("14.6.2024"));
    // Every field must have a prompt, because a refusal names its field by that prompt, such as
    // Datum or Čas.
    QVERIFY(fieldsWithoutPrompt(closer.form).isEmpty());

    typeAndLeave(entry, typed);
    // Leaving never rewrites the entry: accepted texts like 705 and refused ones alike stay
    // exactly as typed.
    QCOMPARE(entry->text(), typed);
    if (!message.isEmpty()) {
        // The helper gets the reporter, the entry, the save button and the expected message,
        // covering the refusal on leaving as well as the one on saving.
        checkRefusedAtOnceAndOnSave(reporter, closer.form, entry, closer.form->saveButton(), message);
        // At most the number reserved for the insert is there, blank.
        for (const Record &r : allEntries(dir.path()))
            QCOMPARE(r.integer(LPO::DATA), 0);
        return;
    }
    QVERIFY(reporter.entries().isEmpty());
    // An accepted entry lets the focus move on, unlike a refused one, which keeps it.
    QVERIFY(QApplication::focusWidget() != entry);
    QTest::mouseClick(closer.form->saveButton(), Qt::LeftButton);
    QVERIFY(closed(closer.form));
    QVERIFY(reporter.entries().isEmpty());
    const std::vector<Record> rows = allEntries(dir.path());
    QCOMPARE(rows.size(), size_t(1));
    // Only the column belonging to the entry under test is compared.
    QCOMPARE(rows[0].integer(date ? LPO::DATUM : LPO::CAS), stored);
}

void TstUpdateLOG_POKOJE::viewWritesNothing()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    const qint64 person = addPerson(dir.path(), QStringLiteral("Jana Nováková"));
    const qint64 id = addLog(dir.path(), {.data = 43,
                                           .datum = StdDateTime::fromYmd(2024, 1, 9),
                                           .cas = StdDateTime::fromHms(15, 0),
                                           .karta = QStringLiteral("04AA"),
                                           .poznamka = QStringLiteral("pozn"),
                                           .drzitel = person});
    const Record before = storedLog(dir.path(), id);
    DataContext ctx(dir.path());
    // Person 77 is passed, but a View shows the entry's own person and name.
    Closer closer{openForm(ctx, Request::View, 77, id)};
    UpdateLOG_POKOJE *form = closer.form;
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Zobrazení úlohy"));
    QCOMPARE(form->userName()->text(), QStringLiteral("Jana Nováková"));
    QCOMPARE(form->actionList()->currentText(), QStringLiteral("Odchod"));
    QVERIFY(!form->actionList()->isEnabled());
    QVERIFY(!form->dateEntry()->calendarButton()->isEnabled());
    for (QLineEdit *e : {static_cast<QLineEdit *>(form->dateEntry()->entry()), static_cast<QLineEdit *>(form->timeEntry()),
                         static_cast<QLineEdit *>(form->cardEntry()), static_cast<QLineEdit *>(form->noteEntry())})
        QVERIFY(e->isReadOnly());
    // Typing into a read-only entry and then clicking save must change nothing; the save only ends
    // the view.
    QTest::keyClicks(form->timeEntry(), QStringLiteral("9"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(closed(closer.form));
    // Record equality compares the whole row with the copy read before the form opened.
    QVERIFY(storedLog(dir.path(), id) == before);
    QCOMPARE(allEntries(dir.path()).size(), size_t(1));
    QVERIFY(reporter.entries().isEmpty());
}

void TstUpdateLOG_POKOJE::datePickerCancelAndChoice()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    const qint64 id = addArrival(dir.path());
    DataContext ctx(dir.path());
    Closer closer{openForm(ctx, Request::Change, 1, id)};
    UpdateLOG_POKOJE *form = closer.form;
    QVERIFY(form);

    // The picker opened on the stored day, and cancelling it leaves the entry's text as it was.
    QCOMPARE(pickDate(form, QDate(2024, 6, 1), false), QDate(2024, 6, 14));
    QCOMPARE(form->dateEntry()->entry()->text(), QStringLiteral("14.6.2024"));

    // A date typed but not accepted yet counts; the day chosen shows at once.
    retype(form->dateEntry()->entry(), QStringLiteral("2.7.2024"));
    // The picker opens on the typed 2.7.2024 rather than the stored day, and accepting puts
    // 20.7.2024 into the entry without leading zeros.
    QCOMPARE(pickDate(form, QDate(2024, 7, 20), true), QDate(2024, 7, 2));
    QCOMPARE(form->dateEntry()->entry()->text(), QStringLiteral("20.7.2024"));

    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(closed(closer.form));
    // The picked day, not the one typed before it, is the one saved.
    QCOMPARE(storedLog(dir.path(), id).integer(LPO::DATUM), StdDateTime::fromYmd(2024, 7, 20));
}

void TstUpdateLOG_POKOJE::historyKeyRecallsTheLastSavedEntry()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    // Both forms share one DataContext within one test, so nothing is reset between the first save
    // and the recall.
    DataContext ctx(dir.path());
    {
        // The inner scope ends the first Closer before the second form opens.
        Closer closer{openForm(ctx, Request::Insert, 3)};
        QVERIFY(closer.form);
        chooseAction(closer.form, QStringLiteral("Nemoc"));
        retype(closer.form->dateEntry()->entry(), QStringLiteral("5.9.2024"));
        retype(closer.form->timeEntry(), QStringLiteral("3:00"));
        retype(closer.form->cardEntry(), QStringLiteral("04BEEF"));
        retype(closer.form->noteEntry(), QStringLiteral("lékař"));
        QTest::mouseClick(closer.form->saveButton(), Qt::LeftButton);
        QVERIFY(closed(closer.form));
    }
    Closer closer{openForm(ctx, Request::Insert, 3)};
    UpdateLOG_POKOJE *form = closer.form;
    QVERIFY(form);
    // A new insert starts blank; the saved values come back only on request.
    QVERIFY(form->cardEntry()->text().isEmpty());
    for (QLineEdit *e : {static_cast<QLineEdit *>(form->dateEntry()->entry()), static_cast<QLineEdit *>(form->timeEntry()),
                         static_cast<QLineEdit *>(form->cardEntry()), static_cast<QLineEdit *>(form->noteEntry())})
        QTest::keyClick(e, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(form->dateEntry()->entry()->text(), QStringLiteral("5.9.2024"));
    QCOMPARE(form->timeEntry()->text(), QStringLiteral("3:00"));
    QCOMPARE(form->cardEntry()->text(), QStringLiteral("04BEEF"));
    QCOMPARE(form->noteEntry()->text(), QStringLiteral("lékař"));
    chooseAction(form, QStringLiteral("Nemoc"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(closed(closer.form));
    const std::vector<Record> rows = allEntries(dir.path());
    // The recalled values fill a new insert rather than reopening the first entry, so there are
    // two rows and the second is numbered 2.
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[1].integer(LPO::ID), 2);
    QCOMPARE(rows[1].text(LPO::POZNAMKA), QStringLiteral("lékař"));
    QCOMPARE(rows[1].integer(LPO::CAS), StdDateTime::fromHms(3, 0));
}

void TstUpdateLOG_POKOJE::deleteAsksAndDeletes()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    const qint64 id = addArrival(dir.path());
    DataContext ctx(dir.path());
    {
        // No: nothing is deleted.
        Closer closer{openForm(ctx, Request::Delete, 1, id)};
        // No answer has been set on the reporter yet, and the form ends during opening as
        // Cancelled with the row left in place.
        QVERIFY(closed(closer.form));
        QCOMPARE(lastResponse, Response::Cancelled);
    }
    QCOMPARE(allEntries(dir.path()).size(), size_t(1));
    // From here the confirmation is answered Yes.
    reporter.answer(ErrorReporter::Answer::Yes);
    {
        Closer closer{openForm(ctx, Request::Delete, 1, id)};
        // Completed is already set when openForm returns, so the deletion ran while the window
        // opened.
        QCOMPARE(lastResponse, Response::Completed);
    }
    QVERIFY(allEntries(dir.path()).empty());
    // Each open asked the same confirmation once, and nothing else was reported.
    QCOMPARE(reporter.ids(), (QList<MessageId>{MessageId::ConfirmDelete, MessageId::ConfirmDelete}));
}

// With the widgets module linked, QTEST_MAIN creates a QApplication, which the modal picker and
// the focus checks need.
QTEST_MAIN(TstUpdateLOG_POKOJE)
#include "tst_updatelog_pokoje.moc"
