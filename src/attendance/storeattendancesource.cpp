/*
 * Reads the report's data out of a DataContext and turns each row into the plain structs the
 * monthly computation uses: the people of ADR_DAT, the log entries of LOG_POKOJE and the work
 * calendar KALENDAR. Every read goes through read(), which records the failing table and empties
 * the rows when the store fails. preload() fills two copies in memory, which personEntries() and
 * calendarMonths() answer from while the asked dates lie inside the preloaded span; otherwise each
 * call reads the tables through a narrowed key. openTables() chooses between table files and a
 * server and builds the context, and AttendanceTables keeps the three tables open for as long as
 * it lives.
 */
#include "storeattendancesource.h"

#include "datacontext.h"
#include "globals.h"
#include "pgstore.h"
#include "programsession.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

ReportPerson personOf(const Record &r)
{
    ReportPerson p;
    p.kod = qint32(r.integer(ADR::KOD));
    p.osobniCislo = qint32(r.integer(ADR::OSOBNI_CISLO));
    p.nazev = r.text(ADR::NAZEV);
    p.ulice = r.text(ADR::ULICE);
    p.mesto = r.text(ADR::MESTO);
    p.psc = r.text(ADR::PSC);
    p.mobil = r.text(ADR::MOBIL);
    return p;
}

// One log row as a LogEntry; drzitel is the person number that preload() groups the entries by.
LogEntry entryOf(const Record &r)
{
    LogEntry e;
    e.id = qint32(r.integer(LPO::ID));
    e.karta = r.text(LPO::KARTA);
    e.ctecka = int(r.integer(LPO::CTECKA));
    e.data = int(r.integer(LPO::DATA));
    e.datum = qint32(r.integer(LPO::DATUM));
    e.cas = qint32(r.integer(LPO::CAS));
    e.poznamka = r.text(LPO::POZNAMKA);
    e.drzitel = qint32(r.integer(LPO::DRZITEL));
    return e;
}

CalendarMonth monthOf(const Record &r)
{
    CalendarMonth m;
    m.kod = qint32(r.integer(KAL::KOD));
    m.mesic = int(r.integer(KAL::MESIC));
    m.rok = int(r.integer(KAL::ROK));
    m.pracovnichDnu = qint32(r.integer(KAL::PRACOVNICH_DNU));
    m.pracovnichHodin = qint32(r.integer(KAL::PRACOVNICH_HODIN));
    m.nazev = r.text(KAL::NAZEV);
    return m;
}

} // namespace

StoreAttendanceSource::StoreAttendanceSource(DataContext &context)
    : m_context(context)
{
}

// Every table read takes this path. On failure it remembers the table for failedTable() and passes
// the store's text on when asked. It also clears rows, so a partial page is never taken for a
// result.
bool StoreAttendanceSource::read(TableId table, const PageRequest &request,
                                 std::vector<Record> *rows, QString *error)
{
    const StoreResult r = m_context.file(table).readPage(request, rows);
    if (r.ok())
        return true;
    m_failedTable = table;
    if (error)
        *error = r.text;
    rows->clear();
    return false;
}

bool StoreAttendanceSource::personEntries(qint32 person, qint32 fromDate, qint32 toDate,
                                          std::vector<LogEntry> *out, QString *error)
{
    out->clear();
    // Memory answers only when the whole asked span lies inside the preloaded one. With days 1..31
    // preloaded, a request for 5..20 is filtered here, while 25..40 falls through to the table
    // read. A person with no entry in the map gets an empty list and true.
    if (m_preloaded && fromDate >= m_preloadFrom && toDate <= m_preloadTo) {
        const auto it = m_entriesByPerson.find(person);
        if (it != m_entriesByPerson.end()) {
            for (const LogEntry &e : it->second) {
                if (e.datum >= fromDate && e.datum <= toDate)
                    out->push_back(e);
            }
        }
        return true;
    }
    // The key's leading fields are the person and the date: the store reads the person's
    // stretch of the index between the two dates and nothing else, already in the order of
    // date, time and entry number.
    PageRequest request = PageRequest::forKey(tableDef(TableId::LOG_POKOJE), LPO::KeyOsoba_Dat_Cas);
    request.where = {{LPO::DRZITEL, Condition::Eq, person},
                     {LPO::DATUM, Condition::Ge, fromDate},
                     {LPO::DATUM, Condition::Le, toDate}};
    request.limit = 0;
    std::vector<Record> rows;
    if (!read(TableId::LOG_POKOJE, request, &rows, error))
        return false;
    out->reserve(rows.size());
    for (const Record &r : rows)
        out->push_back(entryOf(r));
    return true;
}

bool StoreAttendanceSource::calendarMonths(int month, int year, std::vector<CalendarMonth> *out,
                                           QString *error)
{
    out->clear();
    // Once preloaded, the copy holds the whole calendar, so every month and year is answered from
    // it, whatever dates were preloaded.
    if (m_preloaded) {
        for (const CalendarMonth &m : m_calendar) {
            if (m.mesic == month && m.rok == year)
                out->push_back(m);
        }
        return true;
    }
    PageRequest request = PageRequest::forKey(tableDef(TableId::KALENDAR), KAL::KeyMesic);
    request.where = {{KAL::MESIC, Condition::Eq, month}, {KAL::ROK, Condition::Eq, year}};
    request.limit = 0;
    std::vector<Record> rows;
    if (!read(TableId::KALENDAR, request, &rows, error))
        return false;
    out->reserve(rows.size());
    for (const Record &r : rows)
        out->push_back(monthOf(r));
    return true;
}

bool StoreAttendanceSource::preload(qint32 fromDate, qint32 toDate, QString *error)
{
    // Earlier preloaded data is dropped first, so a failed preload leaves the source reading from
    // the tables and not from a stale copy.
    m_preloaded = false;
    m_entriesByPerson.clear();
    m_calendar.clear();

    std::vector<Record> rows;
    PageRequest calendar = PageRequest::forKey(tableDef(TableId::KALENDAR), KAL::KeyMesic);
    calendar.limit = 0;
    if (!read(TableId::KALENDAR, calendar, &rows, error))
        return false;
    for (const Record &r : rows)
        m_calendar.push_back(monthOf(r));

    // Page by page through the date key, so that no more than a page of rows is held at once.
    PageRequest request = PageRequest::forKey(tableDef(TableId::LOG_POKOJE), LPO::KeyDatum_Cas);
    request.from = {fromDate};
    request.where = {{LPO::DATUM, Condition::Le, toDate}};
    request.limit = 20000;
    for (;;) {
        if (!read(TableId::LOG_POKOJE, request, &rows, error)) {
            m_entriesByPerson.clear();
            m_calendar.clear();
            return false;
        }
        for (const Record &r : rows) {
            LogEntry e = entryOf(r);
            m_entriesByPerson[e.drzitel].push_back(std::move(e));
        }
        // A short page ends the loop. 45000 rows arrive as 20000, 20000 and 5000, and the 5000
        // stops it; with exactly 40000 rows a third read returns none and stops it too.
        if (int(rows.size()) < request.limit)
            break;
        const Record &last = rows.back();
        // The next page starts just past the last row's full key of date, time and entry number,
        // exclusive. Entries sharing a date and time are then neither read twice nor skipped at a
        // page edge.
        request.from = {last.value(LPO::DATUM), last.value(LPO::CAS), last.value(LPO::ID)};
        request.inclusive = false;
    }
    // The span and the flag are set only after every page was read, so a failure part way leaves
    // m_preloaded false.
    m_preloadFrom = fromDate;
    m_preloadTo = toDate;
    m_preloaded = true;
    return true;
}

bool StoreAttendanceSource::person(qint32 kod, ReportPerson *out, QString *error)
{
    PageRequest request = PageRequest::forKey(tableDef(TableId::ADR_DAT), ADR::KeyKod);
    request.where = {{ADR::KOD, Condition::Eq, kod}};
    request.limit = 1;
    std::vector<Record> rows;
    // The error is cleared first, so a missing person is told apart from a failed read by an empty
    // error text.
    if (error)
        error->clear();
    if (!read(TableId::ADR_DAT, request, &rows, error))
        return false;
    // No row with that KOD: false with the cleared error, and out is left untouched.
    if (rows.empty())
        return false;
    *out = personOf(rows.front());
    return true;
}

bool StoreAttendanceSource::people(std::vector<ReportPerson> *out, QString *error)
{
    out->clear();
    PageRequest request = PageRequest::forKey(tableDef(TableId::ADR_DAT), ADR::KeyKod);
    request.limit = 0;
    std::vector<Record> rows;
    if (!read(TableId::ADR_DAT, request, &rows, error))
        return false;
    out->reserve(rows.size());
    for (const Record &r : rows)
        out->push_back(personOf(r));
    return true;
}

StoreAttendanceSource::Tables StoreAttendanceSource::openTables(const QString &dir, const QString &server)
{
    Tables tables;
    if (!QFileInfo(dir).isDir()) {
        tables.problem = QStringLiteral("the data directory %1 does not exist").arg(dir);
        return tables;
    }
    // The command line wins over the station's halvane.INI.
    QString uri = server;
    if (uri.isEmpty()) {
        // A problem reading the station's setting stops here, without falling back to the files.
        uri = serverOfStation(dir, &tables.problem);
        if (!tables.problem.isEmpty())
            return tables;
    }
    constexpr TableId read[] = {TableId::ADR_DAT, TableId::LOG_POKOJE, TableId::KALENDAR, TableId::SETINGS};
    QStringList missing;
    // File mode: every table read must have its file in dir, and the context is created only when
    // none is missing.
    if (uri.isEmpty()) {
        for (TableId t : read) {
            if (!QFileInfo::exists(QDir(dir).filePath(tableDef(t).fileName())))
                missing << QString::fromLatin1(tableDef(t).label);
        }
        if (missing.isEmpty())
            tables.context = std::make_unique<DataContext>(dir);
    } else {
        auto store = std::make_unique<PgStore>(uri);
        std::vector<TableId> present;
        // Server mode: one query lists the tables the server holds. When that query fails,
        // serverFailed tells the caller that the server itself could not be used, not that it
        // lacks tables.
        if (const StoreResult r = store->tablesPresent(&present); !r.ok()) {
            tables.problem = QStringLiteral("the server cannot be used: %1").arg(r.text);
            tables.serverFailed = true;
            return tables;
        }
        for (TableId t : read) {
            if (std::find(present.begin(), present.end(), t) == present.end())
                missing << QString::fromLatin1(tableDef(t).label);
        }
        if (missing.isEmpty())
            tables.context = std::make_unique<DataContext>(dir, std::move(store));
    }
    // The message names each missing table, joined by commas, and the directory in file mode or
    // "the server" otherwise.
    if (!missing.isEmpty())
        tables.problem = QStringLiteral("%1 holds no tables of the program (missing %2)")
                             .arg(uri.isEmpty() ? dir : QStringLiteral("the server"), missing.join(QStringLiteral(", ")));
    return tables;
}

ShiftBoundaries StoreAttendanceSource::loadShiftBoundaries(DataContext &context)
{
    ::loadShiftBoundaries(context);
    return {GLO::RANNI_DO.get(), GLO::ODPOLEDNI_DO.get(), GLO::NOCNI_DO.get()};
}

AttendanceTables::AttendanceTables(DataContext &context, Related related)
    : m_context(context)
    , m_related(related)
{
    // Opened opens ADR_DAT and LOG_POKOJE through their relations, which brings in their related
    // tables, while KALENDAR is opened as a file alone.
    if (m_related == Related::Opened) {
        m_context.relation(TableId::ADR_DAT).open();
        m_context.file(TableId::KALENDAR).open();
        m_context.relation(TableId::LOG_POKOJE).open();
    } else {
        for (TableId t : {TableId::ADR_DAT, TableId::KALENDAR, TableId::LOG_POKOJE})
            m_context.file(t).open();
    }
}

AttendanceTables::~AttendanceTables()
{
    // Closing runs in the reverse order of opening: the log first, the address book last.
    if (m_related == Related::Opened) {
        m_context.relation(TableId::LOG_POKOJE).close();
        m_context.file(TableId::KALENDAR).close();
        m_context.relation(TableId::ADR_DAT).close();
    } else {
        for (TableId t : {TableId::LOG_POKOJE, TableId::KALENDAR, TableId::ADR_DAT})
            m_context.file(t).close();
    }
}
