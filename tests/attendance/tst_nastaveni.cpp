/*
 * Tests the shift-boundary settings: the Nastaveni list window and the UpdateSETINGS form it opens
 * to insert or change a record. Each test gets its data directory, message reporter and window
 * launching from a WindowFixture. The helpers write SETINGS records there and read them back as
 * integers in key order, so a test can type into the form, click OK and compare what reached the
 * table. Other tests check refusal messages, duplicate keys, that a saved change leaves the loaded
 * boundaries alone, and that the help's worked example matches ShiftClassifier::classify.
 */
#include "browselist.h"
#include "datacontext.h"
#include "fieldedit.h"
#include "globals.h"
#include "helpwindow.h"
#include "nastaveni.h"
#include "shell.h"
#include "shiftclassifier.h"
#include "stddatetime.h"
#include "tablefixtures.h"
#include "updatesetings.h"
#include "windowfixture.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace TableFixtures;
using namespace WidgetTest;

namespace {

void addSettings(const QString &dir, int id, qint32 ranni, qint32 odpoledni, qint32 nocni)
{
    // Writes one SETINGS record with the id and the three boundaries. The boundaries are raw
    // StdDateTime values, so callers build them with at().
    addPrimed(dir, TableId::SETINGS, [&](Record &r) {
        r.setInteger(SET::ID, id);
        r.setInteger(SET::RANNI_DO, ranni);
        r.setInteger(SET::ODPOLEDNI_DO, odpoledni);
        r.setInteger(SET::NOCNI_DO, nocni);
    });
}

// Every settings record as (id, ranni, odpoledni, nocni), in id order.
QList<QList<qint64>> storedSettings(const QString &dir)
{
    return storedIntegers(dir, TableId::SETINGS, SET::PRIMARY, {SET::ID, SET::RANNI_DO, SET::ODPOLEDNI_DO, SET::NOCNI_DO});
}

// The settings list opened in the test's context, with the form its "&Vlož" button started.
UpdateSETINGS *insertForm(WindowFixture &t)
{
    auto *list = t.open<Nastaveni>();
    // Returns whatever form the insert button opened, so every caller checks it for null before
    // use.
    return t.runFrom<UpdateSETINGS>(list, list->insertButton());
}

qint64 at(int h, int m)
{
    // Builds expected values with the same encoding the form stores. For example, at(12, 30) is
    // the value typed "12:30" should produce.
    return StdDateTime::fromHms(h, m);
}

} // namespace

// The shift boundaries: the list, the form, the typed record number and the help.
class TstNastaveni : public QObject
{
    Q_OBJECT

private slots:
    void opensFromTheMenu();
    // QtTest runs the matching test once for each row added here, and QFETCH reads that row's
    // columns.
    void boundariesAreStoredAsTyped_data();
    void boundariesAreStoredAsTyped();
    void typedBoundariesTakenWholeOrRefused_data();
    void typedBoundariesTakenWholeOrRefused();
    void typedIdUsedAlreadyIsRefused();
    void changeTakesEffectAtTheNextStart();
    void helpButtonShowsTheTopic();
    void helpSaysWhichShiftAnArrivalOnABoundaryGets();
};

void TstNastaveni::opensFromTheMenu()
{
    WindowFixture t;
    // Id 2 is written before id 1, so the current record being id 1 shows the list follows the
    // PRIMARY key, not the insertion order.
    addSettings(t.path(), 2, at(6, 0), at(14, 0), at(22, 0));
    addSettings(t.path(), 1, at(12, 0), at(20, 0), at(4, 0));
    QPointer<Nastaveni> list = startFromMenu<Nastaveni>(t.path(), startNastaveni);
    QVERIFY(list && list->isVisible());
    QCOMPARE(list->windowTitle(), QStringLiteral("Browse the SETINGS file"));
    QCOMPARE(list->sheet()->tabText(0), QStringLiteral("&1) PRIMARY"));
    // Columns 1 and 3 hold ranni and nocni. "4:00" shows the hour is not zero-padded.
    QCOMPARE(list->list()->currentRecord().integer(SET::ID), 1);
    // The boundaries are shown as short times.
    const QAbstractItemModel *model = list->list()->view()->model();
    QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("12:00"));
    QCOMPARE(model->data(model->index(0, 3)).toString(), QStringLiteral("4:00"));
    list->close();
    // The QPointer goes null once the closed window is deleted, which is what deletedLater waits
    // for.
    QVERIFY(deletedLater(list));
}

void TstNastaveni::boundariesAreStoredAsTyped_data()
{
    QTest::addColumn<QString>("ranni");
    QTest::addColumn<QString>("odpoledni");
    QTest::addColumn<QString>("nocni");
    QTest::addColumn<QList<qint64>>("stored");
    // Each expected row starts with 1 because the test always types id 1.
    QTest::newRow("in order") << "12:00" << "20:00" << "4:00" << QList<qint64>{1, at(12, 0), at(20, 0), at(4, 0)};
    // Nothing checks the order of the boundaries.
    QTest::newRow("out of order") << "6:00" << "20:00" << "10:00" << QList<qint64>{1, at(6, 0), at(20, 0), at(10, 0)};
    // A typed "0:00" is expected as StdDateTime::Midnight, while the blank odpoledni entry is
    // expected as 0.
    QTest::newRow("midnight and blank") << "0:00" << "" << "23:59"
                                        << QList<qint64>{1, StdDateTime::Midnight, 0, at(23, 59)};
}

void TstNastaveni::boundariesAreStoredAsTyped()
{
    QFETCH(QString, ranni);
    QFETCH(QString, odpoledni);
    QFETCH(QString, nocni);
    QFETCH(QList<qint64>, stored);
    WindowFixture t;
    UpdateSETINGS *form = insertForm(t);
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Přidání úlohy"));
    retype(form->idEntry(), QStringLiteral("1"));
    retype(form->ranniEntry(), ranni);
    retype(form->odpoledniEntry(), odpoledni);
    retype(form->nocniEntry(), nocni);
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QVERIFY(t.reporter().entries().isEmpty());
    // Exactly one record must exist, with id first and then ranni, odpoledni and nocni.
    QCOMPARE(storedSettings(t.path()), QList<QList<qint64>>{stored});
}

// A boundary typed as our users write times is stored as typed; one that is no time of day is
// refused at once, naming the entry by its prompt, and never stored as another time.
void TstNastaveni::typedBoundariesTakenWholeOrRefused_data()
{
    // The entry index also picks the column of the stored row, since storedSettings returns id,
    // ranni, odpoledni, nocni in that order. For example, entry 2 with "1230" is checked as row[2]
    // == at(12, 30).
    QTest::addColumn<int>("entry");  // 0 id, 1 ranni, 2 odpoledni, 3 nocni
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("12.30") << 1 << "12.30" << at(12, 30) << QString();
    QTest::newRow("1230") << 2 << "1230" << at(12, 30) << QString();
    QTest::newRow("12:30") << 3 << "12:30" << at(12, 30) << QString();
    QTest::newRow("4") << 3 << "4" << at(4, 0) << QString();
    QTest::newRow("430") << 1 << "430" << at(4, 30) << QString();
    // For refused rows the stored value is never read, because the test returns before comparing.
    QTest::newRow("25:00") << 1 << "25:00" << qint64(-1) << "Pole „ranni do“: hodiny musí být od 0 do 23.";
    QTest::newRow("2500") << 2 << "2500" << qint64(-1) << "Pole „odpoledni do“: hodiny musí být od 0 do 23.";
    QTest::newRow("12:75") << 3 << "12:75" << qint64(-1) << "Pole „nocni do“: minuty musí být od 00 do 59.";
    QTest::newRow("12:3") << 1 << "12:3" << qint64(-1)
                          << "Pole „ranni do“: minuty a sekundy se píší dvěma číslicemi, například 7:05.";
    // Two numbers separated by a space, and a decimal, are both refused by the id entry.
    QTest::newRow("id 1 2") << 0 << "1 2" << qint64(-1)
                            << "Pole „id“: zadejte celé číslo (-2 147 483 648 až 2 147 483 647).";
    QTest::newRow("id 1.5") << 0 << "1.5" << qint64(-1)
                            << "Pole „id“: zadejte celé číslo (-2 147 483 648 až 2 147 483 647).";
}

void TstNastaveni::typedBoundariesTakenWholeOrRefused()
{
    QFETCH(int, entry);
    QFETCH(QString, typed);
    QFETCH(qint64, stored);
    QFETCH(QString, message);
    WindowFixture t;
    UpdateSETINGS *form = insertForm(t);
    QVERIFY(form);
    // Every entry must have a prompt, since the refusal messages name the entry by it.
    QVERIFY(fieldsWithoutPrompt(form).isEmpty());
    // Types a valid id first so accepted rows can be saved. For the id rows (entry 0) the typed
    // text then replaces it.
    retype(form->idEntry(), QStringLiteral("1"));
    FieldEdit *edit = form->entry(entry);
    typeAndLeave(edit, typed);
    // The text stays as typed, without being reformatted, whether it is accepted or refused.
    QCOMPARE(edit->text(), typed);
    if (!message.isEmpty()) {
        // The message must appear when the entry is left and again when OK is clicked. Nothing may
        // be written to the table.
        checkRefusedAtOnceAndOnSave(t.reporter(), form, edit, form->okButton(), message);
        QVERIFY(storedSettings(t.path()).isEmpty());
        return;
    }
    QVERIFY(t.reporter().entries().isEmpty());
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    // value() yields 0 if no row was saved, so a failed save shows up as a mismatch rather than a
    // crash.
    QCOMPARE(storedSettings(t.path()).value(0).value(entry), stored);
}

void TstNastaveni::typedIdUsedAlreadyIsRefused()
{
    WindowFixture t;
    addSettings(t.path(), 1, at(12, 0), at(20, 0), at(4, 0));
    UpdateSETINGS *form = insertForm(t);
    QVERIFY(form);
    retype(form->idEntry(), QStringLiteral("1"));
    retype(form->ranniEntry(), QStringLiteral("8:00"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    // The clash with the stored id 1 is reported as DuplicateKey. The form stays open, and the
    // stored record keeps 12:00, not the typed 8:00.
    QCOMPARE(t.reporter().ids(), QList<MessageId>{MessageId::DuplicateKey});
    QVERIFY(!form->isFinished());
    QCOMPARE(storedSettings(t.path()), (QList<QList<qint64>>{{1, at(12, 0), at(20, 0), at(4, 0)}}));

    // Clears the reporter so the second save is judged on its own. Only the id changes, so the
    // same typed values are saved under id 2.
    t.reporter().clear();
    retype(form->idEntry(), QStringLiteral("2"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QCOMPARE(storedSettings(t.path()).size(), qsizetype(2));
}

void TstNastaveni::changeTakesEffectAtTheNextStart()
{
    WindowFixture t;
    addSettings(t.path(), 1, at(12, 0), at(20, 0), at(4, 0));
    GLO::resetForTests();
    // Loads boundaries with RANNI_DO at 12:00, matching the record, so the check after the save
    // can see whether the save changed them.
    GLO::setShiftBoundaries(qint32(at(4, 0)), qint32(at(12, 0)), qint32(at(20, 0)));
    auto *list = t.open<Nastaveni>();
    // The change button opens the form on the current record, which is why the ranni entry starts
    // as "12:00".
    UpdateSETINGS *form = t.runFrom<UpdateSETINGS>(list, list->changeButton());
    QVERIFY(form);
    QCOMPARE(form->ranniEntry()->text(), QStringLiteral("12:00"));
    retype(form->ranniEntry(), QStringLiteral("11:30"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QCOMPARE(storedSettings(t.path()), (QList<QList<qint64>>{{1, at(11, 30), at(20, 0), at(4, 0)}}));
    // The running program keeps the boundaries it loaded when it started.
    QCOMPARE(qint64(GLO::RANNI_DO.get()), at(12, 0));
    // Resets again so these globals do not carry into later tests.
    GLO::resetForTests();
}

void TstNastaveni::helpButtonShowsTheTopic()
{
    WindowFixture t;
    UpdateSETINGS *form = insertForm(t);
    QVERIFY(form);
    QTest::mouseClick(form->helpButton(), Qt::LeftButton);
    // The help window is looked up as a child of the form, and exactly one must exist.
    const QList<HelpWindow *> help = form->findChildren<HelpWindow *>();
    QCOMPARE(help.size(), 1);
    QVERIFY(help.front()->isVisible());
    QCOMPARE(help.front()->topic(), QStringLiteral("UpdateSETINGS"));
    QVERIFY(HelpWindow::hasText(QStringLiteral("UpdateSETINGS")));
    QVERIFY(help.front()->textLabel()->text().contains(QStringLiteral("ranni do")));
    // hasText is false for a topic with no help, so the true result above shows real text exists
    // for this form.
    QVERIFY(!HelpWindow::hasText(QStringLiteral("UpdateCARDS")));
    // Opening help leaves the form open.
    QVERIFY(!form->isFinished());
}

void TstNastaveni::helpSaysWhichShiftAnArrivalOnABoundaryGets()
{
    // The help's example, with its boundaries, against the program's classification.
    const QString help = HelpWindow::helpText(QStringLiteral("UpdateSETINGS"));
    const qsizetype start = help.indexOf(QStringLiteral("s hranicemi"));
    QVERIFY(start >= 0);
    // The example runs from "s hranicemi" to the next period, so only that sentence's times are
    // read.
    const QString example = help.mid(start, help.indexOf(QLatin1Char('.'), start) - start);
    auto time = [](const QString &text) {
        const QStringList hm = text.split(QLatin1Char(':'));
        // Expects "H:MM". Both regular expressions guarantee the colon, so hm[1] exists.
        return StdDateTime::fromHms(hm[0].toInt(), hm[1].toInt());
    };
    // Zero-initialised so that the check after the loop fails if the example leaves out a boundary
    // or it parses to zero.
    ShiftBoundaries boundaries{};
    static const QRegularExpression boundary(QStringLiteral("(nocni|ranni|odpoledni) do (\\d+:\\d\\d)"));
    for (const QRegularExpressionMatch &m : boundary.globalMatch(example)) {
        // Points b at the field named by the capture, so each "x do H:MM" fills its own boundary.
        qint32 &b = m.captured(1) == QLatin1String("nocni") ? boundaries.nocniDo
            : m.captured(1) == QLatin1String("ranni")       ? boundaries.ranniDo
                                                            : boundaries.odpoledniDo;
        b = time(m.captured(2));
    }
    QVERIFY(boundaries.nocniDo && boundaries.ranniDo && boundaries.odpoledniDo);
    // "ve 3:59 noční, ve 4:00 a ve 12:00 ranní, ...": each time gets the shift named after it.
    static const QRegularExpression arrival(QStringLiteral("ve (\\d+:\\d\\d)"));
    static const QRegularExpression shift(QStringLiteral("noční|ranní|odpolední"));
    int arrivals = 0;
    for (const QRegularExpressionMatch &m : arrival.globalMatch(example)) {
        // Takes the first shift word after the time. Any word that is not ranní or odpolední,
        // including no match at all, counts as noční.
        const QString word = shift.match(example, m.capturedEnd()).captured();
        const ShiftClassifier::Shift said = word == QStringLiteral("ranní") ? ShiftClassifier::Ranni
            : word == QStringLiteral("odpolední")                             ? ShiftClassifier::Odpoledni
                                                                              : ShiftClassifier::Nocni;
        QCOMPARE(ShiftClassifier::classify(time(m.captured(1)), boundaries), said);
        ++arrivals;
    }
    // Every boundary and the minute on each side of the night one.
    QCOMPARE(arrivals, 6);
}

// Creates the application object the widgets need and runs the private slots in declaration order.
QTEST_MAIN(TstNastaveni)
#include "tst_nastaveni.moc"
