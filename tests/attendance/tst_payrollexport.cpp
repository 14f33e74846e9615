/*
 * Checks the monthly payroll export against a fixture data set. It covers which people get rows
 * and in what order, the status given for exports that cannot be made, and the CSV and XLSX files
 * written from the rows. Helpers build the March 2011 rows through PayrollExport and parse the
 * report renderer's text lines into a caption-to-value map. Another helper reads the XLSX back by
 * piping archive members out of the external unzip tool into QXmlStreamReader. The CSV test checks
 * every figure column against the value the report prints, so the export and the report must agree
 * on captions and time formatting.
 */
#include "globals.h"
#include "payrollexport.h"
#include "payrollfile.h"
#include "payrollfixture.h"
#include "reportrenderer.h"
#include "scratchdir.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QtTest>

using namespace PayrollFixture;

namespace {

// The export here and the per-person MonthlyComputation below both use these boundaries, so their
// results are comparable; a different value in one place would make the row comparisons fail.
const ShiftBoundaries kBoundaries{StdDateTime::fromHms(12, 0), StdDateTime::fromHms(20, 0),
                                  StdDateTime::fromHms(4, 0)};

// The rows of March 2011 as the export makes them.
std::vector<PayrollRow> march(const QString &dir)
{
    DataContext ctx(dir);
    StoreAttendanceSource source(ctx);
    // std::nullopt as the person asks for everybody, as the data table below does for person 0.
    PayrollExport payroll(&source, 3, 2011, std::nullopt, kBoundaries);
    // A failed run yields an empty vector, so callers' size and code checks fail instead of
    // indexing into missing rows.
    if (!payroll.run())
        return {};
    return payroll.rows();
}

// The report's own text of a person's month: caption (or shift label) to the value printed.
QMap<QString, QString> reportFigures(const PayrollRow &row)
{
    QMap<QString, QString> out;
    // A null QDateTime is passed in both places where rows are rendered, so the text compares
    // equal across calls.
    const QStringList lines = ReportRenderer(row.person, row.result, QDateTime()).textLines();
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // A three-field line whose first field ends in ':' is a shift line with a weekday and a
        // weekend value. Lines starting with a digit are left out by the isDigit test.
        if (f.size() == 3 && f.at(0).endsWith(QLatin1Char(':')) && !f.at(0).at(0).isDigit()) {
            const QString label = f.at(0).chopped(1);
            out[label] = f.at(1);
            // For example, "Ranní směna:\t8:00\t0:00" gives "Ranní směna" → "8:00" and "Ranní
            // směna / víkend" → "0:00". These keys must match headings() for the CSV check.
            out[label + QStringLiteral(" / víkend")] = f.at(2);
        } else if (f.size() == 2) {
            // Two-field lines keep the caption whole, colon included, e.g. "Odpracováno
            // hodin\t16:00" → "Odpracováno hodin" → "16:00".
            out[f.at(0)] = f.at(1);
        }
    }
    return out;
}

// A member of the XLSX file (a zip archive) as `unzip` gives it.
QByteArray member(const QString &xlsx, const QString &name)
{
    QProcess unzip;
    // unzip -p writes the named member's bytes to standard output and does not extract anything to
    // disk.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, name});
    // After a 30-second timeout or a nonzero exit the result is empty. The XML readers then find
    // no elements and every lookup gives a default Cell.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// A cell of the sheet: its text (shared strings resolved) or number, and its style.
struct Cell
{
    // Shared-string text when isString, otherwise the raw <v> text, e.g. a day fraction such as
    // "0.6666…".
    QString value;
    // The raw "s" attribute (a style index); it is empty when the cell has none.
    QString style;
    // Set from t="s" before the <v> element is read, so that value knows whether to look up a
    // shared string.
    bool isString = false;
};

// The first sheet of an XLSX file, cells by reference ("A1").
QMap<QString, Cell> sheetCells(const QString &xlsx)
{
    // Shared strings are collected in document order, so a string cell's numeric value indexes
    // straight into this list.
    QStringList strings;
    QXmlStreamReader shared(member(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    while (!shared.atEnd()) {
        shared.readNext();
        if (shared.isStartElement() && shared.name() == QLatin1String("t"))
            strings << shared.readElementText();
    }
    QMap<QString, Cell> cells;
    QXmlStreamReader sheet(member(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        if (sheet.name() == QLatin1String("c")) {
            // ref keeps the most recently opened cell, so the <v> element that follows is stored
            // under it.
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            cells[ref].style = sheet.attributes().value(QLatin1String("s")).toString();
            cells[ref].isString = sheet.attributes().value(QLatin1String("t")) == QLatin1String("s");
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            // QStringList::value returns an empty string for an index out of range, instead of
            // failing.
            cells[ref].value = cells[ref].isString ? strings.value(v.toInt()) : v;
        }
    }
    return cells;
}

// Converts a zero-based column and row into an A1-style reference using bijective base 26.
QString cellRef(int column, int row)
{
    QString letters;
    // For example, column 27: c=28 gives 'B', then c=(28-1)/26=1 gives 'A', so the result is "AB".
    // Column 25 gives "Z" and column 26 gives "AA".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

} // namespace

// The payroll export: whose rows, in which order, the report's own figures, and the two files
// as a spreadsheet reads them.
class TstPayrollExport : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init before every test function, so no test sees global state left behind by
    // another.
    void init() { GLO::resetForTests(); }
    void rowsAreThePeopleWithRecordsInCodeOrder();
    void exportThatCannotBeMade_data();
    void exportThatCannotBeMade();
    void csvCarriesTheReportsTexts();
    void csvKeepsUsersTextsAsText();
    void xlsxHoldsHoursTheSpreadsheetAddsUp();
};

void TstPayrollExport::rowsAreThePeopleWithRecordsInCodeOrder()
{
    ScratchDir dir;
    fill(dir.path());
    const std::vector<PayrollRow> rows = march(dir.path());
    QList<qint32> codes;
    for (const PayrollRow &r : rows)
        codes << r.person.kod;
    // Only people with records in the month get rows, ordered by code rather than by name or
    // insertion.
    QCOMPARE(codes, (QList<qint32>{3, 4, 8}));

    // Everybody's records are read at once; each row is what the person's report computes from
    // the person's own records.
    for (const PayrollRow &row : rows) {
        // Each person gets a fresh context and a separate MonthlyComputation. This proves the
        // batch export, which reads everybody's records at once, matches the single-person
        // computation.
        DataContext own(dir.path());
        StoreAttendanceSource source(own);
        MonthlyComputation report(&source, row.person.kod, 3, 2011, kBoundaries);
        QVERIFY(report.compute());
        // Comparing rendered lines covers every figure the report prints, not just selected
        // fields.
        QCOMPARE(ReportRenderer(row.person, row.result, QDateTime()).textLines(),
                 ReportRenderer(row.person, report.result(), QDateTime()).textLines());
    }

    // One person alone; the progress counts every person looked at.
    DataContext ctx(dir.path());
    // The same export is also driven step by step for one person, to check the progress counters.
    StoreAttendanceSource source(ctx);
    PayrollExport one(&source, 3, 2011, 8, kBoundaries);
    // After start, peopleCount is 1. The first step processes person 8, the second returns false,
    // and the status is then Ok.
    QVERIFY(one.start());
    QCOMPARE(one.peopleCount(), 1);
    QVERIFY(one.step());
    QCOMPARE(one.peopleDone(), 1);
    QVERIFY(!one.step());
    QCOMPARE(one.status(), PayrollExport::Status::Ok);
    QCOMPARE(one.rows().size(), size_t(1));
    QCOMPARE(one.rows().front().person.nazev, QStringLiteral("Malá Eva"));
}

void TstPayrollExport::exportThatCannotBeMade_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("person");  // 0: everybody
    QTest::addColumn<PayrollExport::Status>("status");
    // Month and year bounds are rejected before any person is looked at.
    QTest::newRow("month 0") << 0 << 2011 << 0 << PayrollExport::Status::BadMonth;
    QTest::newRow("month 13") << 13 << 2011 << 0 << PayrollExport::Status::BadMonth;
    QTest::newRow("year 1800") << 3 << 1800 << 0 << PayrollExport::Status::BadYear;
    QTest::newRow("year 2100") << 3 << 2100 << 0 << PayrollExport::Status::BadYear;
    QTest::newRow("unknown person") << 3 << 2011 << 99 << PayrollExport::Status::UnknownPerson;
    // Person 5 exists but the export reports NoRecords instead of producing an empty row.
    QTest::newRow("person without records") << 3 << 2011 << 5 << PayrollExport::Status::NoRecords;
    // With nobody in April the whole export fails rather than succeeding with zero rows.
    QTest::newRow("nobody in the month") << 4 << 2011 << 0 << PayrollExport::Status::NoRecords;
}

void TstPayrollExport::exportThatCannotBeMade()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, person);
    QFETCH(PayrollExport::Status, status);
    ScratchDir dir;
    fill(dir.path());
    DataContext ctx(dir.path());
    StoreAttendanceSource source(ctx);
    // A person of 0 in the table stands for everybody.
    PayrollExport payroll(&source, month, year, person ? std::optional<qint32>(person) : std::nullopt,
                          kBoundaries);
    QVERIFY(!payroll.run());
    QCOMPARE(payroll.status(), status);
    // Every failure status leaves rows empty.
    QVERIFY(payroll.rows().empty());
}

void TstPayrollExport::csvCarriesTheReportsTexts()
{
    ScratchDir dir;
    fill(dir.path());
    const std::vector<PayrollRow> rows = march(dir.path());
    QCOMPARE(rows.size(), size_t(3));
    const QByteArray bytes = PayrollFile::csv(rows);

    // The file starts with the UTF-8 byte order mark, so a spreadsheet reads the Czech text as
    // UTF-8.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    // Equal counts mean every line break is CRLF; no bare LF appears anywhere.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    // mid(3) drops the three BOM bytes before splitting.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One heading line plus the three rows.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), headings().join(QLatin1Char(';')));

    for (size_t i = 0; i < rows.size(); ++i) {
        const QStringList fields = lines.at(qsizetype(i) + 1).split(QLatin1Char(';'));
        QCOMPARE(fields.size(), headings().size());
        QCOMPARE(fields.at(0), QString::number(rows[i].person.kod));
        QCOMPARE(fields.at(1), QString::number(rows[i].person.osobniCislo));
        QCOMPARE(fields.at(2), rows[i].person.nazev);
        // Column 3 holds the month's working days and is the same for every row.
        QCOMPARE(fields.at(3), QStringLiteral("23"));
        // Every figure is what the report prints under the same caption.
        const QMap<QString, QString> report = reportFigures(rows[i]);
        // From column 4 onwards every heading must be a key produced by reportFigures, so a
        // caption renamed in only one place fails here.
        for (qsizetype c = 4; c < headings().size(); ++c) {
            QVERIFY2(report.contains(headings().at(c)), qPrintable(headings().at(c)));
            QCOMPARE(fields.at(c), report.value(headings().at(c)));
        }
    }
    // Novák: 8 hours on a weekday morning, 8 on a weekend night, January's 5 hours in the year.
    const QStringList novak = lines.at(1).split(QLatin1Char(';'));
    // Worked hours 16:00 (column 4) split into 8:00 of morning (column 12) and 8:00 of weekend
    // night (column 17).
    QCOMPARE(novak.at(4), QStringLiteral("16:00"));
    QCOMPARE(novak.at(12), QStringLiteral("8:00"));
    QCOMPARE(novak.at(17), QStringLiteral("8:00"));
    // The missing punch reads as the report reads it.
    const QStringList twice = lines.at(2).split(QLatin1Char(';'));
    // Columns 10 and 11 carry the report's error text for the row with the missing punch.
    QCOMPARE(twice.at(10), QStringLiteral("CHYBA !!!"));
    QCOMPARE(twice.at(11), QStringLiteral("CHYBA !!!"));
}

void TstPayrollExport::csvKeepsUsersTextsAsText()
{
    PayrollRow formula;
    formula.person.kod = 1;
    // A leading '=' must be prefixed with an apostrophe and quoted, with the inner quotes doubled,
    // so a spreadsheet shows the text and does not evaluate it.
    formula.person.nazev = QStringLiteral("=HYPERLINK(\"http://x\")");
    PayrollRow separator;
    separator.person.kod = 2;
    // A semicolon inside a name forces quoting, so the field count stays the same.
    separator.person.nazev = QStringLiteral("Novák; Jan");
    const QStringList lines = QString::fromUtf8(PayrollFile::csv({formula, separator}).mid(3))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    // osobniCislo is never set on these rows and prints as 0.
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("1;0;\"'=HYPERLINK(\"\"http://x\"\")\";")), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).startsWith(QStringLiteral("2;0;\"Novák; Jan\";")), qPrintable(lines.at(2)));
}

void TstPayrollExport::xlsxHoldsHoursTheSpreadsheetAddsUp()
{
    // The test fails rather than skips when unzip is absent.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(),
             "unzip is needed to read the workbook (scripts/deps.sh installs it)");
    ScratchDir dir;
    fill(dir.path());
    const std::vector<PayrollRow> rows = march(dir.path());
    // The non-ASCII file name also exercises writing to such a path.
    const QString xlsx = dir.file(QStringLiteral("březen.xlsx"));
    QString error;
    QVERIFY2(PayrollFile::writeXlsx(xlsx, rows, 3, 2011, &error), qPrintable(error));

    // The sheet takes the month's caption as its name.
    QVERIFY(member(xlsx, QStringLiteral("xl/workbook.xml")).contains("name=\"Březen 2011\""));
    // [h]:mm lets hour totals exceed 24 and show as negatives without wrapping to a time of day.
    QVERIFY(member(xlsx, QStringLiteral("xl/styles.xml")).contains("formatCode=\"[h]:mm\""));

    const QMap<QString, Cell> cells = sheetCells(xlsx);
    // The XLSX has one column more than the CSV headings, column S, for the missing punch.
    const QStringList titles = headings() << PayrollFile::missingPunchHeading();
    for (qsizetype c = 0; c < titles.size(); ++c)
        QCOMPARE(cells.value(cellRef(int(c), 0)).value, titles.at(c));

    // Novák: the code and the name, then hours as fractions of a day in the [h]:mm style.
    QCOMPARE(cells.value(QStringLiteral("A2")).value, QStringLiteral("3"));
    // Column B (osobniCislo) is not checked here.
    QCOMPARE(cells.value(QStringLiteral("C2")).value, QStringLiteral("Novák Jan"));
    QCOMPARE(cells.value(QStringLiteral("D2")).value, QStringLiteral("23"));
    // The style of the first hours cell is taken as the reference for all figure columns.
    const QString hoursStyle = cells.value(QStringLiteral("E2")).style;
    QVERIFY(!hoursStyle.isEmpty());
    // Every figure column from E to R must share that style and be stored as a number, not a
    // shared string.
    for (int c = 4; c < int(headings().size()); ++c) {
        QCOMPARE(cells.value(cellRef(c, 1)).style, hoursStyle);
        QVERIFY(!cells.value(cellRef(c, 1)).isString);
    }
    // Hours are stored as fractions of a day: 16 hours is 16/24 ≈ 0.667, and multiplying by 24
    // recovers 16.
    QCOMPARE(cells.value(QStringLiteral("E2")).value.toDouble() * 24, 16.0);        // worked
    QCOMPARE(cells.value(QStringLiteral("M2")).value.toDouble() * 24, 8.0);         // morning
    QCOMPARE(cells.value(QStringLiteral("R2")).value.toDouble() * 24, 8.0);         // night, weekend
    // Both sides are rounded to whole numbers, so floating-point residue from the day fraction
    // does not break the comparison.
    QCOMPARE(qRound64(cells.value(QStringLiteral("L2")).value.toDouble() * 24 * 60),
             qRound64(rows[0].result.PRESCAS_ROK / 6000.0));                        // the year's balance
    // The year's balance is negative, which the [h]:mm format must be able to show.
    QVERIFY(cells.value(QStringLiteral("L2")).value.toDouble() < 0);
    QVERIFY(!cells.contains(QStringLiteral("S2")));

    // Dvojí Příchod: the figures stay numbers, the missing punch has its own column.
    QVERIFY(!cells.value(QStringLiteral("K3")).isString);
    // Column K stays numeric for this person even though the CSV shows error text there; the text
    // goes to column S instead.
    QCOMPARE(cells.value(QStringLiteral("S3")).value, QStringLiteral("v tomto měsíci"));
    // Malá Eva: a day of vacation, 8 hours.
    QCOMPARE(cells.value(QStringLiteral("C4")).value, QStringLiteral("Malá Eva"));
    // Column F holds the vacation hours: one day counts as 8 hours.
    QCOMPARE(cells.value(QStringLiteral("F4")).value.toDouble() * 24, 8.0);
}

QTEST_MAIN(TstPayrollExport)
#include "tst_payrollexport.moc"
