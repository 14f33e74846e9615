/*
 * Implements the `halvane report` command. It checks the option values, opens the tables of the
 * data directory and loads the shift boundaries. It then picks one person or everybody and
 * computes each person's month with MonthlyComputation. Finally it writes the reports either as
 * one PDF or as text on `out`. Each failure prints a message on `err` and returns one of the exit
 * codes below, and all reports are computed before any output starts.
 */
#include "reportcommand.h"

#include "commandline.h"
#include "datacontext.h"
#include "globals.h"
#include "monthlycomputation.h"
#include "programsession.h"
#include "reportrenderer.h"
#include "storeattendancesource.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <limits>
#include <memory>

namespace {

// Exit codes for scripts: 1 means nothing to report, 2 bad input, 3 a read or write failure.
constexpr int ExitDone = 0;
constexpr int ExitNoRecords = 1;
constexpr int ExitUsage = 2;
constexpr int ExitFailed = 3;

QString personName(const ReportPerson &p)
{
    // Used in messages: the code and the name, or the code alone when the name is empty.
    return p.nazev.isEmpty() ? QString::number(p.kod)
                             : QStringLiteral("%1 %2").arg(p.kod).arg(p.nazev);
}

} // namespace

int runReportCommand(const CommandLine &line, QTextStream &out, QTextStream &err)
{
    const QString prefix = QStringLiteral("halvane report: ");
    const QString person = line.value(QStringLiteral("person"));
    const bool everybody = person == QLatin1String("all");
    qint64 kod = 0;
    qint64 month = 0;
    qint64 year = 0;
    QString error;
    // The checks are chained, so only the first bad value is reported. A person that is neither
    // "all" nor a qint32 replaces the message of number() with its own. The month is checked only
    // after the person passes, and the year only after the month.
    if (!everybody
        && !line.number(QStringLiteral("person"), std::numeric_limits<qint32>::min(),
                        std::numeric_limits<qint32>::max(), &kod, &error))
        error = QStringLiteral("--person must be a person's code or \"all\", not \"%1\"").arg(person);
    else if (line.number(QStringLiteral("month"), 1, 12, &month, &error))
        line.number(QStringLiteral("year"), 1801, 2099, &year, &error);
    if (!error.isEmpty()) {
        err << prefix << error << '\n';
        err.flush();
        return ExitUsage;
    }

    const QString dir = QDir(line.dataDir()).absolutePath();
    StoreAttendanceSource::Tables tables =
        StoreAttendanceSource::openTables(dir, line.value(QStringLiteral("server")));
    if (!tables.context) {
        err << prefix << tables.problem << '\n';
        err.flush();
        // Only a server failure counts as a read failure (3); any other failure to open the tables
        // is a usage error (2).
        return tables.serverFailed ? ExitFailed : ExitUsage;
    }
    DataContext &context = *tables.context;
    const ShiftBoundaries boundaries = StoreAttendanceSource::loadShiftBoundaries(context);
    const AttendanceTables reading(context, AttendanceTables::Related::Left);
    StoreAttendanceSource source(context);
    // Names the table the source reports as failed, as "reading <external name> failed: <text>",
    // and yields exit code 3.
    const auto readFailed = [&](const QString &text) {
        err << prefix
            << QStringLiteral("reading %1 failed: %2\n")
                   .arg(QString::fromLatin1(tableDef(source.failedTable()).externalName), text);
        err.flush();
        return ExitFailed;
    };

    std::vector<ReportPerson> people;
    if (everybody) {
        if (!source.people(&people, &error))
            return readFailed(error);
    } else {
        ReportPerson p;
        // The cast cannot truncate, because number() accepted only the qint32 range.
        if (!source.person(qint32(kod), &p, &error)) {
            // An empty error means the code is simply unknown, which is a usage error rather than
            // a read failure.
            if (!error.isEmpty())
                return readFailed(error);
            err << prefix << QStringLiteral("there is no person with the code %1\n").arg(kod);
            err.flush();
            return ExitUsage;
        }
        people.push_back(p);
    }

    // Every report is computed before anything is written: a failure leaves no file behind.
    const QDateTime stamp = QDateTime::currentDateTime();
    std::vector<std::unique_ptr<ReportRenderer>> reports;
    QStringList withoutRecords;
    for (const ReportPerson &p : people) {
        MonthlyComputation computation(&source, p.kod, int(month), int(year), boundaries);
        if (!computation.compute(&error))
            return readFailed(error);
        if (!computation.result().hasRecords) {
            // Collected for the closing note; with a single person, an empty `reports` leads to
            // exit code 1 instead.
            withoutRecords << personName(p);
            continue;
        }
        reports.push_back(std::make_unique<ReportRenderer>(p, computation.result(), stamp));
    }

    const QString period = QStringLiteral("%1/%2").arg(month).arg(year);
    if (reports.empty()) {
        if (everybody)
            err << prefix << QStringLiteral("nobody has attendance records in %1; nothing written\n").arg(period);
        else
            err << prefix
                << QStringLiteral("%1 has no attendance records in %2; nothing written\n")
                       .arg(personName(people.front()), period);
        err.flush();
        return ExitNoRecords;
    }

    if (line.isSet(QStringLiteral("pdf"))) {
        std::vector<const ReportRenderer *> pages;
        for (const auto &r : reports)
            pages.push_back(r.get());
        // A relative --pdf path is resolved against the current directory, not the data directory.
        const QString pdf = QDir::current().absoluteFilePath(line.value(QStringLiteral("pdf")));
        if (!ReportRenderer::writePdf(pdf, pages, &error)) {
            err << prefix << error << '\n';
            err.flush();
            return ExitFailed;
        }
    } else {
        out.setEncoding(QStringConverter::Utf8);
        bool first = true;
        for (const auto &r : reports) {
            // Reports after the first are preceded by an empty line, so none ends with a stray
            // blank line.
            if (!first)
                out << '\n';
            first = false;
            if (everybody)
                out << QStringLiteral("Uživatel:\t%1\t%2\n").arg(r->person().kod).arg(r->person().nazev);
            for (const QString &l : r->textLines())
                out << l << '\n';
        }
        out.flush();
        // A report that did not reach its reader (a full device, a closed pipe) is no success.
        if (out.status() != QTextStream::Ok) {
            // The stream may have no device, for instance when it writes to a string, and then the
            // reason is empty.
            const QString reason = out.device() ? out.device()->errorString() : QString();
            err << prefix << QStringLiteral("the report could not be written to standard output: %1\n").arg(reason);
            err.flush();
            return ExitFailed;
        }
    }

    // The note on people without records comes only after the output succeeded, and only with
    // --person all.
    if (everybody && !withoutRecords.isEmpty()) {
        err << prefix
            << QStringLiteral("no attendance records in %1: %2\n")
                   .arg(period, withoutRecords.join(QStringLiteral(", ")));
        err.flush();
    }
    return ExitDone;
}
