#include "programrun.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

namespace {

template<typename T> T *child(QWidget *w, const char *name)
{
    return w ? w->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

// The payroll export as HR uses it at month end: "Nastaveni" > "Export docházky", last month,
// CSV and Excel, the file typed, "Export", the message that it is done, "Storno".
class TstE2EExport : public QObject
{
    Q_OBJECT

private slots:
    void exportLastMonthFromTheMenu();
};

void TstE2EExport::exportLastMonthFromTheMenu()
{
    ProgramRun run;
    QVERIFY(run.isReady());
    // The demo's log holds this month up to yesterday and the two months before it.
    const QDate lastMonth = QDate::currentDate().addMonths(-1);
    const QString csv = run.dataDir() + QStringLiteral("/mzdy.csv");
    const QString xlsx = run.dataDir() + QStringLiteral("/mzdy.xlsx");
    const int code = run.run([&](ProgramRun &p) {
        QVERIFY(p.logIn());
        ProcedureWindow *w = p.choose(QStringLiteral("Nastaveni"), QStringLiteral("Export docházky"));
        QVERIFY(w);
        QCOMPARE(w->procedure(), QStringLiteral("ExportDochazky"));
        QCOMPARE(p.activeWindow(), w);

        auto *month = child<QComboBox>(w, "month");
        auto *year = child<QSpinBox>(w, "year");
        auto *file = child<QLineEdit>(w, "file");
        auto *start = child<QPushButton>(w, "start");
        QVERIFY(month && year && file && start);
        for (const auto &[format, path] : {std::pair{"csv", csv}, std::pair{"xlsx", xlsx}}) {
            month->setCurrentIndex(lastMonth.month() - 1);
            year->setValue(lastMonth.year());
            auto *choice = child<QRadioButton>(w, format);
            ProgramRun::click(choice);
            QVERIFY(choice->isChecked());
            ProgramRun::click(file);
            file->selectAll();
            QTest::keyClicks(file, path);
            run.answerNextMessage(QMessageBox::Ok);
            ProgramRun::click(start);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path) && start->isEnabled(), 20000);
        }
        QVERIFY(p.closeWithButton(w, QStringLiteral("Storno")));
        QVERIFY(p.exit());
    });
    QCOMPARE(code, 0);
    QCOMPARE(run.messages(), QStringList());

    // The demo's people with attendance in the month, one row each, under the report's captions.
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QVERIFY(lines.first().startsWith("\xEF\xBB\xBFK\xC3\xB3""d;Osobn\xC3\xAD \xC4\x8D\xC3\xADslo;Jm\xC3\xA9no;"));
    QVERIFY2(lines.size() > 10, "the demo's staff are in the export");
    QVERIFY(lines.at(1).startsWith("1;100;Spr\xC3\xA1vce Syst\xC3\xA9mu;"));
    QFile book(xlsx);
    QVERIFY(book.open(QIODevice::ReadOnly));
    QVERIFY(book.read(4) == "PK\x03\x04");
}

HALVANE_E2E_MAIN(TstE2EExport)
#include "tst_e2e_export.moc"
