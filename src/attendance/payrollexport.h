#pragma once

#include "monthlycomputation.h"
#include "storeattendancesource.h"

#include <QString>

#include <optional>
#include <vector>

// One person's month in the payroll export: the person and the report's computation of the
// month.
struct PayrollRow
{
    ReportPerson person;
    MonthlyResult result;
};

// The payroll export of one month: one row per person with attendance records in the month,
// in the order of ADR:KeyKod (the people `halvane report --person all` reports, in its order),
// each row the monthly computation of the report itself.
//
// start() chooses the people; step() computes one person's month, so a window can show the
// progress between two steps; run() does it all. The source must outlive the object.
class PayrollExport
{
public:
    // The years the report window and the report command accept.
    static constexpr int FirstYear = 1801;
    static constexpr int LastYear = 2099;

    enum class Status {
        Ok,
        BadMonth,        // not 1..12
        BadYear,         // not FirstYear..LastYear
        UnknownPerson,   // no person with the code asked for
        NoRecords,       // nobody asked for has attendance records in the month
        ReadFailed,      // a table could not be read: errorText() and the source's failedTable()
    };

    // `person`: the one person to export; everybody when empty.
    PayrollExport(StoreAttendanceSource *source, int month, int year, std::optional<qint32> person,
                  const ShiftBoundaries &boundaries);

    // Checks the month and the year and reads the people. False with status() when the export
    // cannot start.
    bool start();
    // Computes the month of the next person, adding a row when the person has records. False
    // when nobody is left (status() NoRecords when no row was made) or a read failed.
    bool step();
    // start() and every step(); true when there are rows to write.
    bool run();

    int month() const { return m_month; }
    int year() const { return m_year; }
    // People to compute in all, and computed so far (for a progress bar).
    int peopleCount() const { return int(m_people.size()); }
    int peopleDone() const { return int(m_next); }

    Status status() const { return m_status; }
    QString errorText() const { return m_error; }
    const std::vector<PayrollRow> &rows() const { return m_rows; }

private:
    bool fail(Status status, const QString &error = QString());

    StoreAttendanceSource *m_source;
    int m_month;
    int m_year;
    std::optional<qint32> m_person;
    ShiftBoundaries m_boundaries;

    Status m_status = Status::Ok;
    QString m_error;
    std::vector<ReportPerson> m_people;
    size_t m_next = 0;
    std::vector<PayrollRow> m_rows;
};
