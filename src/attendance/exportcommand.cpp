#include "exportcommand.h"

#include "datacontext.h"
#include "payrollexport.h"
#include "payrollfile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

#include <limits>
#include <optional>

namespace {

constexpr int ExitDone = 0;
constexpr int ExitNoRecords = 1;
constexpr int ExitUsage = 2;
constexpr int ExitFailed = 3;

bool number(const QString &text, qint64 low, qint64 high, qint64 *value)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < low || v > high)
        return false;
    *value = v;
    return true;
}

struct ExportLine
{
    int month = 0;
    int year = 0;
    QString dataDir = QStringLiteral(".");
    QString server;
    QString file;
    bool xlsx = false;
    std::optional<qint32> person;
};

// False with what is wrong in `error`.
bool parse(const QStringList &args, ExportLine *line, QString *error)
{
    QCommandLineParser parser;
    const QCommandLineOption month(QStringLiteral("month"), QString(), QStringLiteral("M"));
    const QCommandLineOption year(QStringLiteral("year"), QString(), QStringLiteral("YYYY"));
    const QCommandLineOption data(QStringLiteral("data"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption server(QStringLiteral("server"), QString(), QStringLiteral("URI"));
    const QCommandLineOption csv(QStringLiteral("csv"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption xlsx(QStringLiteral("xlsx"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption person(QStringLiteral("person"), QString(), QStringLiteral("KOD"));
    parser.addOptions({month, year, data, server, csv, xlsx, person});
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!parser.parse(QStringList{QStringLiteral("halvane")} + args)) {
        *error = parser.errorText();
        return false;
    }
    if (parser.positionalArguments() != QStringList{QStringLiteral("export")}) {
        *error = QStringLiteral("unexpected argument: %1")
                     .arg(parser.positionalArguments().mid(1).value(0));
        return false;
    }
    for (const QCommandLineOption *o : {&month, &year, &data, &server, &csv, &xlsx, &person}) {
        const QStringList values = parser.values(*o);
        if (values.size() > 1) {
            *error = QStringLiteral("--%1 is given more than once").arg(o->names().first());
            return false;
        }
        // "--data=" is no current directory: an empty value is a mistake, as a missing one is.
        if (values.size() == 1 && values.first().isEmpty()) {
            *error = QStringLiteral("--%1 needs a value").arg(o->names().first());
            return false;
        }
    }
    if (!parser.isSet(month) || !parser.isSet(year)) {
        *error = QStringLiteral("--month and --year are required");
        return false;
    }
    if (parser.isSet(csv) == parser.isSet(xlsx)) {
        *error = QStringLiteral("give one of --csv FILE and --xlsx FILE");
        return false;
    }
    qint64 value = 0;
    if (!number(parser.value(month), 1, 12, &value)) {
        *error = QStringLiteral("--month must be 1 to 12, not \"%1\"").arg(parser.value(month));
        return false;
    }
    line->month = int(value);
    if (!number(parser.value(year), PayrollExport::FirstYear, PayrollExport::LastYear, &value)) {
        *error = QStringLiteral("--year must be %1 to %2, not \"%3\"")
                     .arg(PayrollExport::FirstYear)
                     .arg(PayrollExport::LastYear)
                     .arg(parser.value(year));
        return false;
    }
    line->year = int(value);
    if (parser.isSet(person)) {
        if (!number(parser.value(person), std::numeric_limits<qint32>::min(),
                    std::numeric_limits<qint32>::max(), &value)) {
            *error = QStringLiteral("--person must be a person's code, not \"%1\"").arg(parser.value(person));
            return false;
        }
        line->person = qint32(value);
    }
    if (parser.isSet(data))
        line->dataDir = parser.value(data);
    line->server = parser.value(server);
    line->xlsx = parser.isSet(xlsx);
    line->file = parser.value(line->xlsx ? xlsx : csv);
    return true;
}

} // namespace

QString exportCommandUsage()
{
    return QStringLiteral(
        "       halvane export --month M --year YYYY [--data DIR] [--server URI]\n"
        "                      (--csv FILE | --xlsx FILE) [--person KOD]\n"
        "  export         the payroll export of a month: one row per person with attendance\n"
        "                 records (or the person KOD) as CSV for Czech Excel or as XLSX;\n"
        "                 exit 1 when there is no record in the month, 2 for a wrong command\n"
        "                 line or an unknown person, 3 when a table cannot be read or the\n"
        "                 file cannot be written\n");
}

int runExportCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString prefix = QStringLiteral("halvane export: ");
    const auto fail = [&](int code, const QString &text) {
        err << prefix << text << '\n';
        err.flush();
        return code;
    };

    ExportLine line;
    QString error;
    if (!parse(args, &line, &error)) {
        err << prefix << error << '\n' << QStringLiteral("usage:") << exportCommandUsage().mid(6);
        err.flush();
        return ExitUsage;
    }

    const QString dir = QDir(line.dataDir).absolutePath();
    StoreAttendanceSource::Tables tables = StoreAttendanceSource::openTables(dir, line.server);
    if (!tables.context)
        return fail(tables.serverFailed ? ExitFailed : ExitUsage, tables.problem);
    DataContext &context = *tables.context;
    const ShiftBoundaries boundaries = StoreAttendanceSource::loadShiftBoundaries(context);
    for (TableId t : {TableId::ADR_DAT, TableId::LOG_POKOJE, TableId::KALENDAR})
        context.file(t).open();
    StoreAttendanceSource source(context);

    // Every row is computed before anything is written: a failure leaves no file behind.
    PayrollExport payroll(&source, line.month, line.year, line.person, boundaries);
    const QString period = QStringLiteral("%1/%2").arg(line.month).arg(line.year);
    if (!payroll.run()) {
        switch (payroll.status()) {
        case PayrollExport::Status::UnknownPerson:
            return fail(ExitUsage, QStringLiteral("there is no person with the code %1").arg(*line.person));
        case PayrollExport::Status::NoRecords:
            return fail(ExitNoRecords,
                        line.person ? QStringLiteral("the person %1 has no attendance records in %2; nothing written")
                                          .arg(*line.person)
                                          .arg(period)
                                    : QStringLiteral("nobody has attendance records in %1; nothing written").arg(period));
        case PayrollExport::Status::ReadFailed:
            return fail(ExitFailed,
                        QStringLiteral("reading %1 failed: %2")
                            .arg(QString::fromLatin1(tableDef(source.failedTable()).externalName),
                                 payroll.errorText()));
        default:
            return fail(ExitUsage, QStringLiteral("the month %1 cannot be exported").arg(period));
        }
    }

    const QString file = QDir::current().absoluteFilePath(line.file);
    const bool written = line.xlsx ? PayrollFile::writeXlsx(file, payroll.rows(), line.month, line.year, &error)
                                   : PayrollFile::writeCsv(file, payroll.rows(), &error);
    if (!written)
        return fail(ExitFailed, QStringLiteral("%1 could not be written: %2").arg(file, error));

    const size_t people = payroll.rows().size();
    out << QStringLiteral("%1: %2 %3 of %4\n")
               .arg(file)
               .arg(people)
               .arg(people == 1 ? QStringLiteral("person") : QStringLiteral("people"), period);
    out.flush();
    return ExitDone;
}
