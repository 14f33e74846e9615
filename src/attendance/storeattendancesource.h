#pragma once

#include "monthlycomputation.h"
#include "record.h"
#include "schema.h"
#include "store.h"

#include <QString>
#include <QStringList>

#include <unordered_map>
#include <memory>
#include <vector>

class DataContext;

// The person of the report as the address book ADR_DAT holds it: what the report window and the
// report heading show.
struct ReportPerson
{
    qint32 kod = 0;   // ADR:KOD
    qint32 osobniCislo = 0;  // ADR:OSOBNI_CISLO
    QString nazev;    // ADR:NAZEV
    QString ulice;    // ADR:ULICE
    QString mesto;    // ADR:MESTO
    QString psc;      // ADR:PSC
    QString mobil;    // ADR:MOBIL
};

// The log, the work calendar and the address book of one data context, as the monthly
// attendance report reads them. Only reads; the tables are used through their file managers,
// which open the files on first use (the caller keeps them open for as long as it reads).
//
// The person's records are one read through the key LPO:KeyOsoba_Dat_Cas narrowed to the person
// and the dates, never a pass over the whole log; the calendar is read through KAL:KeyMesic
// narrowed to the month and the year, so the lowest KAL:KOD comes first.
//
// A failed read returns false with the store's error text; failedTable() then names the table,
// for the message "Chyba při čtení databáze".
class StoreAttendanceSource : public AttendanceSource
{
public:
    explicit StoreAttendanceSource(DataContext &context);

    bool personEntries(qint32 person, qint32 fromDate, qint32 toDate, std::vector<LogEntry> *out,
                       QString *error) override;
    bool calendarMonths(int month, int year, std::vector<CalendarMonth> *out,
                        QString *error) override;

    // For a run over many people (the payroll export): reads every record of the log dated
    // fromDate..toDate once, in the order of LPO:KeyDatum_Cas, and the whole calendar; from then
    // on personEntries() within those dates and calendarMonths() are answered from memory, in
    // the same order as from the tables. Reading each person's records through the person key
    // instead would fetch the same pages of the log again for every person, as the people's
    // records lie interleaved in the log. False with the error text when reading fails.
    bool preload(qint32 fromDate, qint32 toDate, QString *error);

    // The person with ADR:KOD `kod`. False with an empty error when there is none, false with
    // the error text when reading failed.
    bool person(qint32 kod, ReportPerson *out, QString *error);
    // Every person of the address book in the order of ADR:KeyKod.
    bool people(std::vector<ReportPerson> *out, QString *error);

    TableId failedTable() const { return m_failedTable; }

    // The tables the report and the export read, in the absolute directory `dir` or on a
    // server: `server` when given, else the server the station's halvane.INI names ([Store]
    // Server=), else the table files in `dir`.
    struct Tables {
        std::unique_ptr<DataContext> context; // null when the tables cannot be read
        // Why not, for the command line: "the data directory DIR does not exist", "DIR holds no
        // tables of the program (missing ...)" naming the tables read (ADR_DAT, LOG_POKOJE,
        // KALENDAR, SETINGS) that are missing, or why the server cannot be used.
        QString problem;
        bool serverFailed = false; // the server could not be reached or read
    };
    static Tables openTables(const QString &dir, const QString &server);
    // The shift boundaries of SETINGS record 1, loaded into their globals as the main frame
    // does after the login; a change of the boundaries counts from the next run.
    static ShiftBoundaries loadShiftBoundaries(DataContext &context);

private:
    bool read(TableId table, const PageRequest &request, std::vector<Record> *rows,
              QString *error);

    DataContext &m_context;
    TableId m_failedTable = TableId::LOG_POKOJE;

    bool m_preloaded = false;
    qint32 m_preloadFrom = 0;
    qint32 m_preloadTo = 0;
    std::unordered_map<qint32, std::vector<LogEntry>> m_entriesByPerson;  // each in date order
    std::vector<CalendarMonth> m_calendar;                                 // in KAL:KeyMesic order
};

// The three tables the report and the export read, the address book ADR_DAT, the log
// LOG_POKOJE and the calendar KALENDAR, held open for as long as this lives, so that no person
// or month opens the files again. The report window and the export window open the address
// book and the log with their related tables (the cards, the door units), as every window of
// the program opens its tables; the commands open the three alone, as they read nothing else.
class AttendanceTables
{
public:
    enum class Related { Opened, Left };

    AttendanceTables(DataContext &context, Related related);
    ~AttendanceTables();
    AttendanceTables(const AttendanceTables &) = delete;
    AttendanceTables &operator=(const AttendanceTables &) = delete;

private:
    DataContext &m_context;
    Related m_related;
};
