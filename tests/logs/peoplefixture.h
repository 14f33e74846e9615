#pragma once

// Shared data of the people window tests: people, log rows, units and cards written through a
// context of their own, and the rows a list shows.

#include "browselist.h"
#include "datacontext.h"
#include "stddatetime.h"
#include "tablefixtures.h"
#include "widgettest.h"

#include <QDate>
#include <QList>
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

} // namespace PeopleFixture
