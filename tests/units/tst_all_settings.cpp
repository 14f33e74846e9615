/*
 * Tests the all_settings window: four pages chosen by navigation buttons, the reader list on page
 * 1 and the calendar list on page 3 (counting from 0), the forms UpdateGCU_POK and UpdateKalendar
 * started from their Nový buttons, and the closing buttons Uložit and Storno. Rows go into GCU_POK
 * and KALENDAR before the fixture's context opens. Checks look at the lists, the stored rows and
 * the reporter's messages.
 */
#include "all_settings.h"
#include "browselist.h"
#include "datacontext.h"
#include "fieldedit.h"
#include "shell.h"
#include "tablefixtures.h"
#include "updategcu_pok.h"
#include "updatekalendar.h"
#include "windowfixture.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace TableFixtures;
using namespace WidgetTest;

// The unit settings overview: its pages and the two lists with their forms.
class TstAllSettings : public QObject
{
    Q_OBJECT

private slots:
    void pagesFollowTheNavigationButtons();
    void unitAddedIsListedAtItsNumber();
    void monthAddedIsListedLast();
    void closingButtonsWriteNothing_data();
    void closingButtonsWriteNothing();
};

void TstAllSettings::pagesFollowTheNavigationButtons()
{
    WindowFixture t;
    addUnit(t.path(), 1, QStringLiteral("Vstup"));
    addMonth(t.path(), 2010, 1, 20, 0, QStringLiteral("Leden"));
    QPointer<all_settings> window = startFromMenu<all_settings>(t.path(), startall_settings);
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Window"));
    QCOMPARE(window->currentPage(), int(all_settings::ObecnePage));
    QCOMPARE(window->sheet()->tabText(3), QStringLiteral("Tab 4"));

    const QString labels[] = {QStringLiteral("Obecné"), QStringLiteral("Přístupové čtečky"), QStringLiteral("Modem GSM"),
                              QStringLiteral("Pracovní kalendář")};
    // Visited in the order 3, 1, 2, 0, so each click leaves a different page than the one it goes
    // to, and the test ends back on the first page.
    for (int page : {3, 1, 2, 0}) {
        QPushButton *b = window->navigationButton(all_settings::Page(page));
        QCOMPARE(b->text(), labels[page]);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(window->currentPage(), page);
    }
    // Pages 1 and 3 have their heading and nothing else, whatever the tables hold.
    const std::pair<int, QString> headingOnly[] = {{0, QStringLiteral("Obecné nastavení")},
                                                   {2, QStringLiteral("Modem GSM")}};
    for (const auto &[page, heading] : headingOnly) {
        const QList<QWidget *> children = window->sheet()->widget(page)->findChildren<QWidget *>();
        // The only child widget on these pages is the heading label.
        QCOMPARE(children.size(), 1);
        auto *label = qobject_cast<QLabel *>(children.front());
        QVERIFY(label);
        QCOMPARE(label->text(), heading);
    }
    // Each list sits directly on its own page of the sheet.
    QCOMPARE(window->readerList()->parentWidget(), window->sheet()->widget(1));
    QCOMPARE(window->calendarList()->parentWidget(), window->sheet()->widget(3));
    window->close();
    QVERIFY(deletedLater(window));
}

void TstAllSettings::unitAddedIsListedAtItsNumber()
{
    WindowFixture t;
    addUnit(t.path(), 2, QStringLiteral("Vstup"));
    addUnit(t.path(), 9, QStringLiteral("Sklad"));
    auto *window = t.open<all_settings>();
    QTest::mouseClick(window->navigationButton(all_settings::CteckyPage), Qt::LeftButton);
    QCOMPARE(window->readerButton(all_settings::NovyButton)->text(), QStringLiteral("Nový"));
    auto *form = t.runFrom<UpdateGCU_POK>(window, window->readerButton(all_settings::NovyButton));
    QVERIFY(form);
    retype(form->entry(GCP::ID_GCU), QStringLiteral("5"));
    retype(form->entry(GCP::NAZEV), QStringLiteral("Wellness"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QVERIFY(t.reporter().entries().isEmpty());

    // Unit 5 is listed between 2 and 9, and it becomes the current record.
    QCOMPARE(listed(window->readerList(), GCP::ID_GCU), (QList<qint64>{2, 5, 9}));
    QCOMPARE(window->readerList()->currentRecord().text(GCP::NAZEV), QStringLiteral("Wellness"));
    QVERIFY(!window->isFinished());
}

void TstAllSettings::monthAddedIsListedLast()
{
    WindowFixture t;
    // Added 2011 first, then 2010; the new 2009 month follows them.
    addMonth(t.path(), 2011, 3, 20, 0, QStringLiteral("Březen 2011"));
    addMonth(t.path(), 2010, 1, 20, 0, QStringLiteral("Leden 2010"));
    auto *window = t.open<all_settings>();
    QTest::mouseClick(window->navigationButton(all_settings::KalendarPage), Qt::LeftButton);
    auto *form = t.runFrom<UpdateKalendar>(window, window->calendarButton(all_settings::NovyButton));
    QVERIFY(form);
    retype(form->nazevEntry(), QStringLiteral("Prosinec 2009"));
    retype(form->dnuEntry(), QStringLiteral("21"));
    retype(form->mesicEntry(), QStringLiteral("12"));
    retype(form->rokEntry(), QStringLiteral("2009"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QVERIFY(form->isFinished());
    QVERIFY(t.reporter().entries().isEmpty());

    // In the order of entry, not of the calendar.
    QCOMPARE(listed(window->calendarList(), KAL::ROK), (QList<qint64>{2011, 2010, 2009}));
    QCOMPARE(window->calendarList()->currentRecord().text(KAL::NAZEV), QStringLiteral("Prosinec 2009"));
}

void TstAllSettings::closingButtonsWriteNothing_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("response");
    QTest::newRow("Uložit") << true << int(Response::Completed);
    QTest::newRow("Storno") << false << int(Response::Cancelled);
}

void TstAllSettings::closingButtonsWriteNothing()
{
    QFETCH(bool, save);
    QFETCH(int, response);
    WindowFixture t;
    addUnit(t.path(), 2, QStringLiteral("Vstup"));
    addMonth(t.path(), 2010, 1, 20, 0, QStringLiteral("Leden"));
    auto *window = t.open<all_settings>();
    QTest::mouseClick(window->navigationButton(all_settings::CteckyPage), Qt::LeftButton);
    // Either button closes the window, Uložit with Completed and Storno with Cancelled. In both
    // cases each table still holds its one row afterwards.
    QTest::mouseClick(save ? window->saveButton() : window->stornoButton(), Qt::LeftButton);
    QVERIFY(window->isFinished());
    QCOMPARE(int(window->response()), response);
    // The fixture's last finished window is this one, so it reports the same response.
    QCOMPARE(int(t.response()), response);
    QCOMPARE(rowsOf(t.path(), TableId::GCU_POK), 1);
    QCOMPARE(rowsOf(t.path(), TableId::KALENDAR), 1);
    QVERIFY(t.reporter().entries().isEmpty());
}

QTEST_MAIN(TstAllSettings)
#include "tst_all_settings.moc"
