#include "browselist.h"
#include "browsemodel.h"
#include "fieldcombo.h"
#include "globals.h"
#include "mainframe.h"
#include "peoplepanel.h"
#include "peoplewindow.h"
#include "programrun.h"
#include "tablefixtures.h"
#include "updatelog_pokoje.h"
#include "widgettest.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QtTest>

namespace {

// People added to the demo's address book, so that a maximised people list holds fewer rows
// than there are people.
constexpr int AddedPeople = 120;
constexpr qint64 FirstAddedKod = 500;

} // namespace

// The people windows ("Docházka", "Přístupy") as a user works in them all day: the window
// maximised, a person far down the list highlighted, entries booked to them one after another.
class TstE2EPeople : public QObject
{
    Q_OBJECT

private slots:
    void entriesGoToTheHighlightedPersonFarDown_data();
    void entriesGoToTheHighlightedPersonFarDown();
};

void TstE2EPeople::entriesGoToTheHighlightedPersonFarDown_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("procedure");
    QTest::newRow("Docházka") << QStringLiteral("Docházka") << QStringLiteral("BrowseAdresar");
    QTest::newRow("Přístupy") << QStringLiteral("Přístupy") << QStringLiteral("BrowsePristupy");
}

void TstE2EPeople::entriesGoToTheHighlightedPersonFarDown()
{
    QFETCH(QString, caption);
    QFETCH(QString, procedure);
    ProgramRun run;
    QVERIFY(run.isReady());
    for (int i = 0; i < AddedPeople; ++i)
        QVERIFY(TableFixtures::addPerson(run.dataDir(), FirstAddedKod + i,
                                         QStringLiteral("Zkouška %1").arg(i + 1, 3, 10, QLatin1Char('0'))) > 0);
    const qint64 entriesBefore = TableFixtures::rowsOf(run.dataDir(), TableId::LOG_POKOJE);

    qint32 kod = 0;
    const int code = run.run([&](ProgramRun &p) {
        QVERIFY(p.logIn());
        // The program fills the screen, as a user who works in it all day has it.
        p.frame()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        auto *w = qobject_cast<PeopleWindow *>(p.press(caption));
        QVERIFY(w);
        QCOMPARE(w->procedure(), procedure);
        QVERIFY(p.clickTitleBar(w, QStyle::SC_TitleBarMaxButton));
        QTRY_VERIFY(w->placedWindow()->isMaximized());
        BrowseList *people = w->people()->list();
        QTableView *view = people->view();
        // Maximised, the list shows a person in every slot, more than 22 of them, and not all.
        QTRY_VERIFY(people->model()->pageSize() > 22);
        const int page = people->model()->pageSize();
        QCOMPARE(people->model()->rowCount(), page);
        QVERIFY(page < 30 + AddedPeople);

        // The user clicks the person in the last slot, below row 22...
        const QRect last = view->visualRect(people->model()->index(page - 1, 0));
        const QRect shown = last.intersected(view->viewport()->rect());
        QCOMPARE(shown.height(), last.height());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, shown.center());
        const Record person = people->currentRecord();
        QCOMPARE(people->model()->indexOfRowId(person.rowId()), page - 1);
        kod = qint32(person.integer(ADR::KOD));
        QCOMPARE(GLO::TiskDrzitel.get(), kod);
        // ... and turns the wheel on, a page and more, so that the person's row leaves the rows
        // the list holds.
        WidgetTest::turnWheel(view->viewport(), -(page / 3 + 2));
        QCOMPARE(people->model()->indexOfRowId(person.rowId()), -1);
        QCOMPARE(people->currentRowId(), person.rowId());

        // "Nový záznam": an arrival booked to the person, saved.
        ProgramRun::click(w->insertButton());
        auto *form = qobject_cast<UpdateLOG_POKOJE *>(w->runningChild());
        QVERIFY(form);
        QCOMPARE(form->personKod(), kod);
        // While the form is open a click on another person in the list moves nothing.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(people->model()->index(0, 0)).center());
        QCOMPARE(people->currentRowId(), person.rowId());
        QCOMPARE(w->runningChild(), form);
        FieldCombo *action = form->actionList();
        action->setCurrentIndex(action->findText(QStringLiteral("Příchod")));
        QVERIFY(action->currentIndex() >= 0);
        ProgramRun::click(form->saveButton());
        QTRY_VERIFY(!w->hasRunningChild());
        QTRY_COMPARE(p.activeWindow(), w);

        // The window keeps the person, the entry list selects the saved entry, the report
        // prints the person, and the next entry goes to the same person.
        QCOMPARE(people->currentRowId(), person.rowId());
        QCOMPARE(GLO::TiskDrzitel.get(), kod);
        const Record saved = TableFixtures::allRows(p.dataDir(), TableId::LOG_POKOJE, LPO::KeyId).back();
        QCOMPARE(saved.integer(LPO::DRZITEL), qint64(kod));
        QCOMPARE(w->entryList()->currentRowId(), saved.rowId());
        ProgramRun::click(w->insertButton());
        form = qobject_cast<UpdateLOG_POKOJE *>(w->runningChild());
        QVERIFY(form);
        QCOMPARE(form->personKod(), kod);
        form->actionList()->setCurrentIndex(form->actionList()->findText(QStringLiteral("Odchod")));
        ProgramRun::click(form->saveButton());
        QTRY_VERIFY(!w->hasRunningChild());
        QCOMPARE(people->currentRowId(), person.rowId());
        QVERIFY(p.exit());
    });
    QCOMPARE(code, 0);
    QCOMPARE(run.messages(), QStringList());
    // Both entries are in the table, booked to the person.
    const std::vector<Record> entries = TableFixtures::allRows(run.dataDir(), TableId::LOG_POKOJE, LPO::KeyId);
    QCOMPARE(qint64(entries.size()), entriesBefore + 2);
    for (size_t i = entries.size() - 2; i < entries.size(); ++i)
        QCOMPARE(entries[i].integer(LPO::DRZITEL), qint64(kod));
}

HALVANE_E2E_MAIN(TstE2EPeople)

#include "tst_e2e_people.moc"
