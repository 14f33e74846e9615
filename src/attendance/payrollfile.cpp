/*
 * Turns the export's rows into the payroll CSV and XLSX files. headings() and both writers walk
 * ReportFigures::boxes() and shifts() in the same order, so each heading stays above its values.
 * csv() writes the report's printed texts, while writeXlsx() writes the underlying amounts through
 * days(). Both hand finished bytes to AtomicFile::write; the workbook is first built in a
 * temporary directory and read back. The XLSX adds one last column from missingPunchText().
 */
#include "payrollfile.h"

#include "atomicfile.h"
#include "csvtext.h"
#include "reportfigures.h"
#include "stddatetime.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <memory>

namespace PayrollFile {

namespace {

QString withoutColon(QString label)
{
    // Strips one trailing colon only: "Pracovních dnů:" becomes "Pracovních dnů", and a label
    // without a colon is returned unchanged.
    if (label.endsWith(QLatin1Char(':')))
        label.chop(1);
    return label;
}

// The fields of a person's row before the figures.
struct PersonColumns
{
    qint32 kod;
    qint32 osobniCislo;
    QString nazev;
    qint32 pracovnichDnu;
};

PersonColumns personColumns(const PayrollRow &row)
{
    return {row.person.kod, row.person.osobniCislo, row.person.nazev, row.result.PRACOVNICH_DNU};
}

// An amount of hundredths of a second as a spreadsheet time, a fraction of a day, to the nearest
// minute: a cell shows whole minutes (as the report does), and a column's sum is the sum of what
// its cells show.
double days(qint64 hundredths)
{
    // 6000 hundredths make one minute. Example: 1 802 900 hundredths are 300.48 minutes, rounded
    // to 300, so 1 800 000 hundredths; over a day of 8 640 000 that is 0.208333, which [h]:mm
    // shows as 5:00.
    constexpr qint64 minute = 6000;
    const qint64 minutes = qRound64(double(hundredths) / double(minute));
    return double(minutes * minute) / double(StdDateTime::HundredthsPerDay);
}

QString xlsxError(const char *step, lxw_error e)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromUtf8(lxw_strerror(e)));
}

} // namespace

QStringList headings()
{
    QStringList out = {QStringLiteral("Kód"), QStringLiteral("Osobní číslo"), QStringLiteral("Jméno"),
                       withoutColon(ReportFigures::workingDaysLabel())};
    for (const ReportFigures::Box &box : ReportFigures::boxes())
        out << box.captionText();
    const QString weekend = withoutColon(ReportFigures::weekendLabel());
    for (const ReportFigures::Shift &shift : ReportFigures::shifts()) {
        const QString label = withoutColon(shift.labelText());
        // Each shift gives two columns, weekday then weekend: "Ranní směna:" yields "Ranní směna"
        // and "Ranní směna / víkend".
        out << label << label + QLatin1Char(' ') + weekend;
    }
    return out;
}

QByteArray csv(const std::vector<PayrollRow> &rows)
{
    // The byte order mark is written once, before the heading line.
    QByteArray out(CsvText::byteOrderMark);
    out += CsvText::line(headings());
    for (const PayrollRow &row : rows) {
        const PersonColumns person = personColumns(row);
        // Only the name goes through CsvText::guarded; the code, the personal number and the day
        // count are plain digits.
        QStringList fields = {QString::number(person.kod), QString::number(person.osobniCislo),
                              CsvText::guarded(person.nazev), QString::number(person.pracovnichDnu)};
        // The figures are the report's printed texts, not amounts, in the same order as
        // headings().
        for (const ReportFigures::Box &box : ReportFigures::boxes())
            fields << row.result.*box.text;
        for (const ReportFigures::Shift &shift : ReportFigures::shifts())
            fields << row.result.*shift.weekdayText << row.result.*shift.weekendText;
        out += CsvText::line(fields);
    }
    return out;
}

bool writeCsv(const QString &fileName, const std::vector<PayrollRow> &rows, QString *error)
{
    return AtomicFile::write(fileName, csv(rows), error);
}

QString missingPunchHeading()
{
    return QStringLiteral("Chybí příchod nebo odchod");
}

QString missingPunchText(const MonthlyResult &result)
{
    // The current month takes precedence: a person missing a punch both now and earlier is flagged
    // "v tomto měsíci".
    if (result.DSTATE)
        return QStringLiteral("v tomto měsíci");
    if (result.earlierMonthWarning)
        return QStringLiteral("v dřívějším měsíci");
    return QString();
}

QString sheetName(int month, int year)
{
    static const char *const names[] = {"Leden", "Únor", "Březen", "Duben", "Květen", "Červen",
                                        "Červenec", "Srpen", "Září", "Říjen", "Listopad", "Prosinec"};
    // A month outside 1..12 gives the year alone, so names[] is never indexed out of range.
    if (month < 1 || month > 12)
        return QString::number(year);
    return QString::fromUtf8(names[month - 1]) + QLatin1Char(' ') + QString::number(year);
}

bool writeXlsx(const QString &fileName, const std::vector<PayrollRow> &rows, int month, int year,
               QString *error)
{
    // The workbook is made in a directory of its own (the library keeps its temporary files
    // there too) and then put in place whole.
    QTemporaryDir work;
    if (!work.isValid()) {
        *error = work.errorString();
        return false;
    }
    const QByteArray workName = QFile::encodeName(work.filePath(QStringLiteral("export.xlsx")));
    // A non-const array, because the tmpdir field of the options takes a char *; it stays alive
    // until the function returns.
    QByteArray tmpDir = QFile::encodeName(work.path());
    // Value-initialised, so every option other than tmpdir keeps its zero default.
    lxw_workbook_options options{};
    options.tmpdir = tmpDir.data();
    lxw_workbook *book = workbook_new_opt(workName.constData(), &options);
    if (!book) {
        *error = QStringLiteral("the workbook cannot be made");
        return false;
    }
    const QByteArray sheetTitle = sheetName(month, year).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetTitle.constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    format_set_text_wrap(bold);
    lxw_format *hours = workbook_add_format(book);
    format_set_num_format(hours, "[h]:mm");

    const QStringList titles = headings() << missingPunchHeading();
    // Columns 0..3 hold the code, the personal number, the name and the working days; the figures
    // start at index 4.
    const lxw_col_t figuresFrom = 4;
    for (qsizetype c = 0; c < titles.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles.at(c).toUtf8().constData(), bold);
    worksheet_set_column(sheet, 0, 1, 8, nullptr);
    worksheet_set_column(sheet, 2, 2, 28, nullptr);
    // Every column from the working days to the last one, the flag column, gets width 13.
    worksheet_set_column(sheet, 3, lxw_col_t(titles.size() - 1), 13, nullptr);
    // Freezes the heading row and columns 0..2 (code, number, name) while scrolling.
    worksheet_freeze_panes(sheet, 1, 3);

    lxw_row_t r = 1;
    for (const PayrollRow &row : rows) {
        const PersonColumns person = personColumns(row);
        worksheet_write_number(sheet, r, 0, person.kod, nullptr);
        worksheet_write_number(sheet, r, 1, person.osobniCislo, nullptr);
        worksheet_write_string(sheet, r, 2, person.nazev.toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, r, 3, person.pracovnichDnu, nullptr);
        lxw_col_t c = figuresFrom;
        for (const ReportFigures::Box &box : ReportFigures::boxes())
            worksheet_write_number(sheet, r, c++, days(box.amount(row.result)), hours);
        for (const ReportFigures::Shift &shift : ReportFigures::shifts()) {
            worksheet_write_number(sheet, r, c++, days(row.result.*shift.weekday), hours);
            worksheet_write_number(sheet, r, c++, days(row.result.*shift.weekend), hours);
        }
        // Left blank when nothing is missing; c then points just past the last shift column, under
        // missingPunchHeading().
        if (const QString flag = missingPunchText(row.result); !flag.isEmpty())
            worksheet_write_string(sheet, r, c, flag.toUtf8().constData(), nullptr);
        ++r;
    }

    // Only workbook_close writes the file to disk, so its result decides whether the workbook
    // exists.
    if (const lxw_error e = workbook_close(book); e != LXW_NO_ERROR) {
        *error = xlsxError("the workbook cannot be written", e);
        return false;
    }
    QFile made(QFile::decodeName(workName));
    if (!made.open(QIODevice::ReadOnly)) {
        *error = made.errorString();
        return false;
    }
    // The whole workbook is read back and written in one piece; the QTemporaryDir is removed with
    // its contents when the function returns.
    return AtomicFile::write(fileName, made.readAll(), error);
}

} // namespace PayrollFile
