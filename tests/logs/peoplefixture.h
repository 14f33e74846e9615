#pragma once

// Shared data of the people window tests: people, log rows, units and cards written through a
// context of their own, and the rows a list shows.

#include "browselist.h"
#include "browsemodel.h"
#include "datacontext.h"
#include "fieldcombo.h"
#include "globals.h"
#include "peoplepanel.h"
#include "peoplewindow.h"
#include "updatelog_pokoje.h"
#include "windowfixture.h"
#include "stddatetime.h"
#include "tablefixtures.h"
#include "widgettest.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QList>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace PeopleFixture {

using TableFixtures::addUnit;
using WidgetTest::listed;

// A person; returns the code the table numbered it with (0 when it could not be written).
inline qint32 addPerson(const QString &dir, const QString &name)
{
    const qint64 kod = TableFixtures::addPerson(dir, name);
    return kod > 0 ? qint32(kod) : 0;
}

// A log row of the person with the event `code` (its card named after the code); returns its
// entry number (0 when it could not be written).
inline qint64 addLog(const QString &dir, qint32 person, const QDate &date, int hour, int minute, int code,
                     int reader = 0)
{
    const qint64 id = TableFixtures::addLog(dir, {.data = code,
                                                  .datum = StdDateTime::fromQDate(date),
                                                  .cas = StdDateTime::fromHms(hour, minute),
                                                  .karta = QStringLiteral("K%1").arg(code),
                                                  .drzitel = person,
                                                  .ctecka = reader});
    return id > 0 ? id : 0;
}

inline void addCard(const QString &dir, qint32 holder, const QString &rfid, int state)
{
    TableFixtures::addCard(dir, {.rfid = rfid, .drzitel = holder, .stav = state});
}

// Every log row of the table, in entry order.
inline std::vector<Record> logRows(const QString &dir)
{
    return TableFixtures::allRows(dir, TableId::LOG_POKOJE, LPO::KeyId);
}

// The text of a cell of the list's view (row on the page, column).
inline QString cell(BrowseList *list, int row, int column)
{
    return list->view()->model()->index(row, column).data().toString().trimmed();
}

// Highlights the person with `kod` by typing the code into the people list, as a user would.
inline void highlight(BrowseList *people, qint32 kod)
{
    QTest::keyClicks(people->view(), QString::number(kod));
}

// People enough that a maximised window does not show them all: codes 1 to `count`, named in
// code order.
inline void addManyPeople(const QString &dir, int count)
{
    for (int i = 1; i <= count; ++i)
        QVERIFY(TableFixtures::addPerson(dir, i, QStringLiteral("Osoba %1").arg(i, 3, 10, QLatin1Char('0'))) == i);
}

// A user's day in a people window `w` over more people than fit: the window maximised, its people
// list showing a person in every slot; the last person highlighted and the list scrolled back so
// that the person's row is out of sight; an entry saved. The people list keeps the person, the
// log list selects the saved entry, GLO:TiskDrzitel stays, and the next entry is booked to the
// same person.
inline void entrySavedKeepsAPersonOutOfSight(WindowFixture &t, PeopleWindow *w)
{
    BrowseList *people = w->people()->list();
    QTableView *view = people->view();
    w->placedWindow()->showMaximized();
    QTRY_VERIFY(w->placedWindow()->isMaximized());
    QTRY_VERIFY(view->viewport()->height() > w->placedWindow()->minimumHeight() / 2);
    const int page = people->model()->pageSize();
    const int rowHeight = view->rowHeight(0);
    QCOMPARE(people->model()->rowCount(), page);
    const int below = view->viewport()->height() - (view->rowViewportPosition(page - 1) + rowHeight);
    QVERIFY2(below >= 0 && below < rowHeight, qPrintable(QStringLiteral("%1 px under the last person").arg(below)));

    QTest::keyClick(view, Qt::Key_End);
    const Record person = people->currentRecord();
    const qint32 kod = qint32(person.integer(ADR::KOD));
    QVERIFY(kod > page);
    QCOMPARE(GLO::TiskDrzitel.get(), kod);
    WidgetTest::turnWheel(people->view()->viewport(), 100);
    QCOMPARE(people->model()->indexOfRowId(person.rowId()), -1);

    QTest::mouseClick(w->insertButton(), Qt::LeftButton);
    auto *form = qobject_cast<UpdateLOG_POKOJE *>(w->runningChild());
    QVERIFY(form);
    QCOMPARE(form->personKod(), kod);
    form->actionList()->setCurrentIndex(form->actionList()->findText(QStringLiteral("Příchod")));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(!w->hasRunningChild());
    // The window is in front again, its people list with the focus, as the user left it.
    QTRY_COMPARE(QApplication::focusWidget(), view);
    const Record saved = logRows(t.path()).back();
    QCOMPARE(saved.integer(LPO::DRZITEL), kod);
    QCOMPARE(people->currentRowId(), person.rowId());
    QCOMPARE(w->people()->personKod(), kod);
    QCOMPARE(GLO::TiskDrzitel.get(), kod);
    QCOMPARE(w->entryList()->currentRowId(), saved.rowId());

    QTest::mouseClick(w->insertButton(), Qt::LeftButton);
    form = qobject_cast<UpdateLOG_POKOJE *>(w->runningChild());
    QVERIFY(form);
    QCOMPARE(form->personKod(), kod);
    t.reporter().answer(ErrorReporter::Answer::Yes);
    form->reject();
    QVERIFY(!w->hasRunningChild());
    QCOMPARE(people->currentRowId(), person.rowId());
}

} // namespace PeopleFixture
