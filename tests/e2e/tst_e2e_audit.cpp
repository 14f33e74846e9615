#include "fieldedit.h"
#include "historiezmen.h"
#include "programrun.h"
#include "updatesetings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Changes made in the real program's windows, found in "Historie změn" with who made them,
// in which window, and each field before and after.
class TstE2EAudit : public QObject
{
    Q_OBJECT

private slots:
    void changesMadeInTheWindowsAreInTheHistory();
};

namespace {

// The rows the list shows: "table | window | operator | field | before | after".
QStringList rowsOf(QTableView *list)
{
    QStringList rows;
    QAbstractItemModel *m = list->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c : {3, 2, 1, 4, 6, 7, 8})
            cells << m->index(r, c).data().toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

} // namespace

void TstE2EAudit::changesMadeInTheWindowsAreInTheHistory()
{
    ProgramRun run;
    QVERIFY(run.isReady());
    const int code = run.run([&](ProgramRun &p) {
        QVERIFY(p.logIn());

        // The shift boundaries changed in "Nastaveni programu".
        ProcedureWindow *settings = p.choose(QStringLiteral("Nastaveni"), QStringLiteral("Nastaveni programu"));
        QVERIFY(settings);
        auto *form = qobject_cast<UpdateSETINGS *>(ProgramRun::formFrom(settings, QStringLiteral("change")));
        QVERIFY(form);
        ProgramRun::click(form->entry(1));
        ProgramRun::key(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form->entry(1), QStringLiteral("11:45"));
        ProgramRun::key(Qt::Key_Tab);
        ProgramRun::click(form->okButton());
        QTRY_VERIFY(!settings->runningChild());
        QVERIFY(p.closeWithCloseBox(settings));

        // A door unit renamed in "Nastavení gcu".
        ProcedureWindow *units = p.choose(QStringLiteral("Nastaveni"), QStringLiteral("Nastavení gcu"));
        QVERIFY(units);
        ProcedureWindow *unitForm = ProgramRun::formFrom(units, QStringLiteral("change"));
        QVERIFY(unitForm);
        auto *name = unitForm->findChild<QLineEdit *>(QStringLiteral("NAZEV"));
        QVERIFY(name);
        ProgramRun::click(name);
        ProgramRun::key(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("Vstup Wellness"));
        ProgramRun::key(Qt::Key_Tab);
        auto *ok = unitForm->findChild<QPushButton *>(QStringLiteral("save"));
        QVERIFY(ok);
        ProgramRun::click(ok);
        QTRY_VERIFY(!units->runningChild());
        QVERIFY(p.closeWithCloseBox(units));

        // Both in "Historie změn", newest first, by the administrator who logged in.
        auto *history = qobject_cast<HistorieZmen *>(p.choose(QStringLiteral("Nastaveni"), QStringLiteral("Historie změn")));
        QVERIFY(history);
        QTableView *list = history->list();
        QTRY_VERIFY(list->model()->rowCount() >= 2);
        const QStringList rows = rowsOf(list);
        QVERIFY2(rows[0].startsWith(QStringLiteral("GCU_POK | UpdateGCU_POK | Správce Systému (")), qPrintable(rows[0]));
        QVERIFY2(rows[0].contains(QStringLiteral(" | Změna | GCP:NAZEV | ")), qPrintable(rows[0]));
        QVERIFY2(rows[0].endsWith(QStringLiteral("Vstup Wellness")), qPrintable(rows[0]));
        QVERIFY2(rows[1].startsWith(QStringLiteral("SETINGS | UpdateSETINGS | Správce Systému (")), qPrintable(rows[1]));
        QVERIFY2(rows[1].contains(QStringLiteral(" | Změna | SET:RANNI_DO | ")), qPrintable(rows[1]));
        // The time as it was typed, not the number the table keeps.
        QVERIFY2(rows[1].endsWith(QStringLiteral(" | 11:45")), qPrintable(rows[1]));

        // Narrowed to the shift boundaries by the table's filter, as a user chooses it.
        QComboBox *table = history->tableFilter();
        ProgramRun::click(table);
        QTRY_VERIFY(table->view()->isVisible());
        const int at = table->findText(QStringLiteral("SETINGS"));
        QVERIFY(at > 0);
        table->view()->setCurrentIndex(table->model()->index(at, 0));
        ProgramRun::key(Qt::Key_Return);
        QTRY_COMPARE(table->currentText(), QStringLiteral("SETINGS"));
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QVERIFY(rowsOf(list)[0].startsWith(QStringLiteral("SETINGS | UpdateSETINGS")));
        QVERIFY(p.exit());
    });
    QCOMPARE(code, 0);
    QCOMPARE(run.messages(), QStringList());
}

HALVANE_E2E_MAIN(TstE2EAudit)

#include "tst_e2e_audit.moc"
