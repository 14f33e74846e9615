/*
 * Runs the payroll export of one month as a start-then-step loop. start() checks the month and
 * year and fills m_people from the source. Each step() runs a MonthlyComputation for the next
 * person and keeps a row only when that person has records. run() drives both to the end. fail()
 * records the status and error and sets m_next to the end, so later steps stop.
 */
#include "payrollexport.h"

PayrollExport::PayrollExport(StoreAttendanceSource *source, int month, int year,
                             std::optional<qint32> person, const ShiftBoundaries &boundaries)
    : m_source(source)
    , m_month(month)
    , m_year(year)
    , m_person(person)
    , m_boundaries(boundaries)
{
}

bool PayrollExport::fail(Status status, const QString &error)
{
    m_status = status;
    m_error = error;
    // After this, peopleDone() equals peopleCount(), which finishes a progress bar, and step()
    // returns false at once because the status is no longer Ok.
    m_next = m_people.size();
    return false;
}

bool PayrollExport::start()
{
    m_rows.clear();
    m_people.clear();
    m_next = 0;
    m_status = Status::Ok;
    if (m_month < 1 || m_month > 12)
        return fail(Status::BadMonth);
    if (m_year < FirstYear || m_year > LastYear)
        return fail(Status::BadYear);
    QString error;
    if (!m_person) {
        // Everybody's records of the year are read once, not once per person.
        const auto [fromDate, toDate] = MonthlyComputation::recordDates(m_year, m_month);
        if (!m_source->people(&m_people, &error) || !m_source->preload(fromDate, toDate, &error))
            return fail(Status::ReadFailed, error);
        return true;
    }
    ReportPerson p;
    if (!m_source->person(*m_person, &p, &error))
        return fail(error.isEmpty() ? Status::UnknownPerson : Status::ReadFailed, error);
    m_people.push_back(p);
    return true;
}

bool PayrollExport::step()
{
    if (m_status != Status::Ok)
        return false;
    if (m_next >= m_people.size()) {
        // NoRecords is set only here, once every person has been computed and none produced a row.
        if (m_rows.empty())
            m_status = Status::NoRecords;
        return false;
    }
    const ReportPerson &p = m_people[m_next++];
    MonthlyComputation computation(m_source, p.kod, m_month, m_year, m_boundaries);
    QString error;
    if (!computation.compute(&error))
        return fail(Status::ReadFailed, error);
    if (computation.result().hasRecords)
        m_rows.push_back({p, computation.result()});
    return true;
}

bool PayrollExport::run()
{
    if (!start())
        return false;
    while (step()) {
    }
    return m_status == Status::Ok;
}
