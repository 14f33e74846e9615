/*
 * Checks the audit window against entries written straight into a fresh data directory. It lists
 * them newest first and reads further pages only as the list is scrolled, and the table, operator
 * and date filters each narrow it. No cell can be edited. Export writes the filtered list, all of
 * it, as UTF-8 CSV with a BOM and CRLF line ends. Each test opens its own WindowFixture, so no
 * data or reported messages carry over between tests, and the export tests swap the save dialog
 * for a lambda through setAskPath and restore it right after each click.
 */
#include "audit.h"
#include "datacontext.h"
#include "historiezmen.h"
#include "tablefixtures.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

// "Historie změn": the audit shown newest first a page at a time, narrowed by table, operator
// and period, read only, and exported to CSV as it is shown.
class tst_HistorieZmen : public QObject
{
    Q_OBJECT

private slots:
    void showsNewestFirstAPageAtATime();
    void filtersNarrowTheList();
    void listIsReadOnly();
    void exportWritesWhatIsShown();
};

namespace {

// `count` entries written straight into the audit, one a second from `start` on, alternating
// between the card table (by Jana, 7) and the calendar (by nobody).
void addEntries(const QString &dir, int count, const QDateTime &start)
{
    // A context of its own, so the entries are on disk before any window opens; it goes away when
    // the helper returns.
    DataContext ctx(dir);
    FileManager &fm = ctx.file(TableId::CARDS);
    QVERIFY(fm.use());
    // All entries are appended between beginRecorded and commit as one batch, so they land
    // together.
    QVERIFY(ctx.store().beginRecorded({TableId::CARDS}, 2000).ok());
    std::vector<AuditEntry> entries;
    for (int i = 0; i < count; ++i) {
        AuditEntry e;
        // One second apart: from 08:00:00, entry 449 gets 08:07:29, the newest and so row 0 of the
        // window.
        e.when = start.addSecs(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Even i is a card change by Jana (7), odd i a calendar change by nobody, so an even count
        // splits in half: 450 gives 225 KALENDAR rows.
        const bool card = i % 2 == 0;
        e.operatorKod = card ? 7 : 0;
        e.operatorName = card ? QStringLiteral("Jana Nováková") : QStringLiteral("—");
        e.window = card ? QStringLiteral("UpdateCARDS") : QStringLiteral("UpdateKalendar");
        e.table = card ? QStringLiteral("CARDS") : QStringLiteral("KALENDAR");
        e.action = AuditAction::Change;
        e.key = QStringLiteral("CAR:ID=%1").arg(i);
        e.field = QStringLiteral("CAR:POZNAMKA");
        e.before = QStringLiteral("před %1").arg(i);
        // Only entry 1 carries a formula with a ';' in it; as the oldest calendar entry it becomes
        // the last line of the KALENDAR export.
        e.after = i == 1 ? QStringLiteral("=SUM(A1;A2)") : QStringLiteral("po %1").arg(i);
        entries.push_back(e);
    }
    QVERIFY(ctx.store().appendAudit(entries).ok());
    QVERIFY(ctx.store().commit().ok());
}

// Display text of one cell; columns run when, operator, window, table, action, key, field, before,
// after, the order of the CSV titles.
QString cell(QTableView *list, int row, int column)
{
    return list->model()->index(row, column).data().toString();
}

} // namespace

void tst_HistorieZmen::showsNewestFirstAPageAtATime()
{
    WindowFixture f;
    addEntries(f.path(), 450, QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    auto *w = f.open<HistorieZmen>();
    QCOMPARE(w->windowTitle(), QStringLiteral("Historie změn"));
    QTableView *list = w->list();
    // Only the first page is read on opening, though 450 entries exist.
    QCOMPARE(list->model()->rowCount(), AuditModel::PageSize);
    QCOMPARE(cell(list, 0, 0), QStringLiteral("2.3.2026 08:07:29"));
    QCOMPARE(cell(list, 0, 7), QStringLiteral("před 449"));
    // Row 1 is entry 448, even, so a card change shown as name with code; row 0, entry 449, is by
    // nobody.
    QCOMPARE(cell(list, 1, 1), QStringLiteral("Jana Nováková (7)"));
    QCOMPARE(cell(list, 0, 1), QStringLiteral("—"));
    // Scrolled to the end, the list reads the next pages, and no entry twice.
    for (int i = 0; i < 10 && list->model()->rowCount() < 450; ++i) {
        list->scrollToBottom();
        QCoreApplication::processEvents();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    QCOMPARE(list->model()->rowCount(), 450);
    // Exactly 450 rows ending with entry 0 shows no page was read twice and none skipped.
    QCOMPARE(cell(list, 449, 7), QStringLiteral("před 0"));
    QVERIFY(f.reporter().entries().isEmpty());
}

void tst_HistorieZmen::filtersNarrowTheList()
{
    WindowFixture f;
    // From 23:59:40 the 40 entries cross midnight after 20 seconds, which the date checks below
    // rely on.
    addEntries(f.path(), 40, QDateTime(QDate(2026, 3, 2), QTime(23, 59, 40)));
    TableFixtures::addPerson(f.path(), 7, QStringLiteral("Jana Nováková"));
    auto *w = f.open<HistorieZmen>();
    QTableView *list = w->list();
    const int all = list->model()->rowCount();
    QVERIFY(all >= 40);  // and the person added, by nobody

    // Index 0 of a filter is taken as no narrowing; each filter is set back to it before the next,
    // so every check narrows by one filter alone.
    w->tableFilter()->setCurrentIndex(w->tableFilter()->findText(QStringLiteral("KALENDAR")));
    QCOMPARE(list->model()->rowCount(), 20);
    for (int r = 0; r < 20; ++r)
        QCOMPARE(cell(list, r, 3), QStringLiteral("KALENDAR"));

    w->tableFilter()->setCurrentIndex(0);
    w->operatorFilter()->setCurrentIndex(w->operatorFilter()->findText(QStringLiteral("Jana Nováková (7)")));
    QCOMPARE(list->model()->rowCount(), 20);
    for (int r = 0; r < 20; ++r)
        QCOMPARE(cell(list, r, 2), QStringLiteral("UpdateCARDS"));

    // The first 20 seconds are on 2 March, the rest on 3 March.
    w->operatorFilter()->setCurrentIndex(0);
    w->fromDate()->setDate(QDate(2026, 3, 3));
    w->toDate()->setDate(QDate(2026, 3, 3));
    QCOMPARE(list->model()->rowCount(), 20);
    // Newest first, so the last of the 20 rows is entry 20, the earliest on 3 March.
    QCOMPARE(cell(list, 19, 0), QStringLiteral("3.3.2026 00:00:00"));
    // The lowest date the editor allows leaves the period open at its start, so only the upper
    // bound narrows.
    w->fromDate()->setDate(w->fromDate()->minimumDate());
    w->toDate()->setDate(QDate(2026, 3, 2));
    QCOMPARE(list->model()->rowCount(), 20);
    QCOMPARE(cell(list, 0, 0), QStringLiteral("2.3.2026 23:59:59"));
}

void tst_HistorieZmen::listIsReadOnly()
{
    WindowFixture f;
    addEntries(f.path(), 3, QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    auto *w = f.open<HistorieZmen>();
    QTableView *list = w->list();
    const QModelIndex index = list->model()->index(0, 7);
    // The model refuses editing, and the key presses below must leave the cell as it was.
    QVERIFY(!(list->model()->flags(index) & Qt::ItemIsEditable));
    list->setCurrentIndex(index);
    QTest::keyClick(list, Qt::Key_F2);
    QTest::keyClicks(list, QStringLiteral("x"));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(cell(list, 0, 7), QStringLiteral("před 2"));
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("insert")));
}

void tst_HistorieZmen::exportWritesWhatIsShown()
{
    WindowFixture f;
    addEntries(f.path(), 450, QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    auto *w = f.open<HistorieZmen>();
    w->tableFilter()->setCurrentIndex(w->tableFilter()->findText(QStringLiteral("KALENDAR")));
    const QString path = f.path() + QStringLiteral("/historie.csv");
    // The file dialog is replaced for this one click and restored right after, so no later test is
    // served this path.
    HistorieZmen::setAskPath([&](QWidget *) { return path; });
    QTest::mouseClick(w->exportButton(), Qt::LeftButton);
    HistorieZmen::setAskPath({});
    QVERIFY(f.reporter().saw(MessageId::AuditExported));
    // 225 is the calendar half of 450 entries, though only one page of them had been read into the
    // list.
    QVERIFY(f.reporter().entries().last().text.contains(QStringLiteral("225 záznamů")));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // After the three BOM bytes, splitting on '\n' leaves each line with its '\r' and one empty
    // piece after the final line end.
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    QCOMPARE(lines.size(), 1 + 225 + 1);  // the titles, every entry shown (not only those read), the end
    QCOMPARE(lines.last(), QByteArray());
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QVERIFY2(lines[i].endsWith('\r'), lines[i].constData());
    QCOMPARE(QString::fromUtf8(lines[0]), QStringLiteral("Kdy;Operátor;Okno;Tabulka;Akce;Záznam;Pole;Původně;Nově\r"));
    QCOMPARE(QString::fromUtf8(lines[1]),
             QStringLiteral("2.3.2026 08:07:29;—;UpdateKalendar;KALENDAR;Změna;CAR:ID=449;CAR:POZNAMKA;před 449;po 449\r"));
    // A text that a spreadsheet would compute stays text, and a ';' in it is quoted.
    QCOMPARE(QString::fromUtf8(lines[225]).section(QLatin1Char(';'), 8),
             QStringLiteral("\"'=SUM(A1;A2)\"\r"));

    // A file that cannot be written is told, and nothing is left half written.
    HistorieZmen::setAskPath([&](QWidget *) { return f.path() + QStringLiteral("/missing/historie.csv"); });
    // The folder does not exist, so the file cannot be created and the failure must be reported.
    QTest::mouseClick(w->exportButton(), Qt::LeftButton);
    HistorieZmen::setAskPath({});
    QVERIFY(f.reporter().saw(MessageId::AuditExportFailed));
}

QTEST_MAIN(tst_HistorieZmen)
#include "tst_historiezmen.moc"
