#pragma once

#include "payrollexport.h"
#include "procedurewindow.h"
#include "storeattendancesource.h"

#include <QTimer>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

// The window "Export docházky" (menu "Nastaveni"): the payroll export of a month for everybody
// with attendance records. The user chooses the month and the year (as in the report window,
// starting from Obdobi and GLO:Rok), CSV or Excel, and the file (typed, or through "..." and a
// file dialog), and presses "Export". The people are computed a few at a time from a timer,
// with the progress bar moving, and the file is then written whole (PayrollExport,
// PayrollFile). The user is told when it is done, with the number of people and the file, or
// why nothing was written (no records in the month, a table that cannot be read, a file that
// cannot be written); the window stays open for another month. "Storno" (or Esc) closes it,
// also in the middle of a run, which then writes nothing.
class ExportDochazky : public ProcedureWindow
{
    Q_OBJECT

public:
    explicit ExportDochazky(DataContext &context, QWidget *parent = nullptr);
    ~ExportDochazky() override;

    // People computed in one timer tick.
    static constexpr int PeoplePerCycle = 10;

    bool isRunning() const { return m_export != nullptr; }
    // The suffix of the chosen format's files: "csv" or "xlsx".
    QString suffix() const;

protected:
    void openTables() override;
    void closeTables() override;

private:
    // A file name as typed, made absolute: a name without a directory is in the data directory.
    QString fileIn(const QString &name) const;
    void chooseFile();
    void startPressed();
    void cycle();
    // The month, the year, the format, the file and "Export", which wait while a run goes on.
    void setChoicesEnabled(bool enabled);
    void endRun();

    std::unique_ptr<AttendanceTables> m_tables;  // while the window is open
    QTimer m_timer;
    std::unique_ptr<StoreAttendanceSource> m_source;
    std::unique_ptr<PayrollExport> m_export;
    QString m_file;   // the file of the running export

    QComboBox *m_month = nullptr;
    QSpinBox *m_year = nullptr;
    QRadioButton *m_csv = nullptr;
    QRadioButton *m_xlsx = nullptr;
    QLineEdit *m_fileEdit = nullptr;
    QToolButton *m_browse = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_cancel = nullptr;
};

// The window of the menu item "Export docházky" (menu "Nastaveni").
ProcedureWindow *startExportDochazky(DataContext &context);
