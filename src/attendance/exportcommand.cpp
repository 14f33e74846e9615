/*
 * Runs the payroll export without any window. judge() checks the month, the year, the optional
 * person and the format into an ExportRequest. runExportCommand then opens the tables through
 * StoreAttendanceSource and computes every row with PayrollExport, and only after that writes the
 * CSV or XLSX file with PayrollFile. Each failure is printed on the error stream after the
 * command's prefix and returns one of four exit codes. Success prints one line naming the file,
 * the number of people and the period.
 */
#include "exportcommand.h"

#include "commandline.h"
#include "datacontext.h"
#include "payrollexport.h"
#include "payrollfile.h"

#include <QDir>
#include <QTextStream>

#include <limits>
#include <optional>

namespace {

constexpr int ExitDone = 0;
constexpr int ExitNoRecords = 1;
constexpr int ExitUsage = 2;
constexpr int ExitFailed = 3;

struct ExportRequest
{
    int month = 0;
    int year = 0;
    QString file;
    bool xlsx = false;
    // Empty means everybody; it is set only when --person is on the line.
    std::optional<qint32> person;
};

// The values of `line` judged; false with what is wrong in `error`.
bool judge(const CommandLine &line, ExportRequest *values, QString *error)
{
    qint64 value = 0;
    if (!line.number(QStringLiteral("month"), 1, 12, &value, error))
        return false;
    values->month = int(value);
    if (!line.number(QStringLiteral("year"), PayrollExport::FirstYear, PayrollExport::LastYear, &value, error))
        return false;
    values->year = int(value);
    if (line.isSet(QStringLiteral("person"))) {
        // The number check's own message is replaced by one that shows the text given: --person
        // abc gives --person must be a person's code, not "abc".
        if (!line.number(QStringLiteral("person"), std::numeric_limits<qint32>::min(),
                         std::numeric_limits<qint32>::max(), &value, error)) {
            *error = QStringLiteral("--person must be a person's code, not \"%1\"").arg(line.value(QStringLiteral("person")));
            return false;
        }
        values->person = qint32(value);
    }
    values->xlsx = line.isSet(QStringLiteral("xlsx"));
    // When --xlsx is set its value is the file; otherwise --csv's value is taken, so --xlsx wins
    // whenever both reach this point.
    values->file = line.value(values->xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    return true;
}

} // namespace

int runExportCommand(const CommandLine &line, QTextStream &out, QTextStream &err)
{
    const QString prefix = QStringLiteral("halvane export: ");
    // Flushes so that the message is out before the process ends, and hands back the code, so that
    // each check returns in one statement.
    const auto fail = [&](int code, const QString &text) {
        err << prefix << text << '\n';
        err.flush();
        return code;
    };

    ExportRequest request;
    QString error;
    if (!judge(line, &request, &error))
        return fail(ExitUsage, error);

    const QString dir = QDir(line.dataDir()).absolutePath();
    StoreAttendanceSource::Tables tables =
        StoreAttendanceSource::openTables(dir, line.value(QStringLiteral("server")));
    // A null context means the tables could not be opened: a server that failed gives 3, and a
    // directory or server without the tables gives 2.
    if (!tables.context)
        return fail(tables.serverFailed ? ExitFailed : ExitUsage, tables.problem);
    DataContext &context = *tables.context;
    const ShiftBoundaries boundaries = StoreAttendanceSource::loadShiftBoundaries(context);
    // Held until the function returns, so whatever it opens stays open while source and payroll
    // read.
    const AttendanceTables reading(context, AttendanceTables::Related::Left);
    StoreAttendanceSource source(context);

    // Every row is computed before anything is written: a failure leaves no file behind.
    PayrollExport payroll(&source, request.month, request.year, request.person, boundaries);
    // The month and year are joined by a slash without zero padding, and the result is used in
    // every message below.
    const QString period = QStringLiteral("%1/%2").arg(request.month).arg(request.year);
    if (!payroll.run()) {
        switch (payroll.status()) {
        case PayrollExport::Status::UnknownPerson:
            return fail(ExitUsage, QStringLiteral("there is no person with the code %1").arg(*request.person));
        case PayrollExport::Status::NoRecords:
            return fail(ExitNoRecords,
                        request.person ? QStringLiteral("the person %1 has no attendance records in %2; nothing written")
                                          .arg(*request.person)
                                          .arg(period)
                                    : QStringLiteral("nobody has attendance records in %1; nothing written").arg(period));
        case PayrollExport::Status::ReadFailed:
            return fail(ExitFailed,
                        QStringLiteral("reading %1 failed: %2")
                            .arg(QString::fromLatin1(tableDef(source.failedTable()).externalName),
                                 payroll.errorText()));
        // Any other failed status is reported as a usage error for the period.
        default:
            return fail(ExitUsage, QStringLiteral("the month %1 cannot be exported").arg(period));
        }
    }

    // A relative name is taken from the current working directory. The export window instead takes
    // it from the data directory.
    const QString file = QDir::current().absoluteFilePath(request.file);
    const bool written = request.xlsx ? PayrollFile::writeXlsx(file, payroll.rows(), request.month, request.year, &error)
                                   : PayrollFile::writeCsv(file, payroll.rows(), &error);
    if (!written)
        return fail(ExitFailed, QStringLiteral("%1 could not be written: %2").arg(file, error));

    // The count picks the singular only for exactly one row.
    const size_t people = payroll.rows().size();
    out << QStringLiteral("%1: %2 %3 of %4\n")
               .arg(file)
               .arg(people)
               .arg(people == 1 ? QStringLiteral("person") : QStringLiteral("people"), period);
    out.flush();
    return ExitDone;
}
