/*
 * A window that exports one month's attendance to a CSV or XLSX file. The constructor lays out the
 * month, year, format and file fields. startPressed resolves the file, stores the period through
 * GLO::Obdobi and GLO::Rok, and starts a PayrollExport. A zero-interval timer then drives cycle(),
 * which advances PeoplePerCycle people per tick so the window keeps answering and the bar moves.
 * endRun takes over the finished export, enables the fields again, and either reports the failure
 * or writes the file and reports the count. openTables and closeTables own the tables and the
 * source that the export reads through.
 */
#include "exportdochazky.h"

#include "datacontext.h"
#include "errorreporter.h"
#include "globals.h"
#include "payrollfile.h"
#include "tiskdochazky.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// "1 osoba", "3 osoby", "5 osob".
QString peopleText(size_t n)
{
    // Czech plural: 1 takes osoba, 2 to 4 take osoby, and 0 or 5 upward take osob, so 22 gives "22
    // osob".
    const char *word = n == 1 ? "osoba" : (n >= 2 && n <= 4) ? "osoby" : "osob";
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

} // namespace

ExportDochazky::ExportDochazky(DataContext &context, QWidget *parent)
    : ProcedureWindow(QStringLiteral("ExportDochazky"), context, Request::None, parent)
{
    setWindowTitle(QStringLiteral("Export docházky"));

    auto *monthLabel = new QLabel(QStringLiteral("Období:"), this);
    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("month"));
    // The item data holds the month, but the code reads currentIndex() + 1, so the items must stay
    // in order from 1 to 12.
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(QString::number(m), m);
    // startMonth() counts from 1, the index from 0.
    m_month->setCurrentIndex(TiskDochazky::startMonth() - 1);
    monthLabel->setBuddy(m_month);

    auto *yearLabel = new QLabel(QStringLiteral("Rok:"), this);
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("year"));
    m_year->setRange(TiskDochazky::FirstYear, TiskDochazky::LastYear);
    m_year->setValue(TiskDochazky::startYear());
    yearLabel->setBuddy(m_year);

    auto *formatLabel = new QLabel(QStringLiteral("Formát:"), this);
    m_csv = new QRadioButton(QStringLiteral("CSV"), this);
    m_csv->setObjectName(QStringLiteral("csv"));
    m_xlsx = new QRadioButton(QStringLiteral("Excel (XLSX)"), this);
    m_xlsx->setObjectName(QStringLiteral("xlsx"));
    m_xlsx->setChecked(true);
    auto *formats = new QButtonGroup(this);
    formats->addButton(m_csv);
    formats->addButton(m_xlsx);
    // A file name typed or chosen keeps up with the format: "mzdy.csv" becomes "mzdy.xlsx".
    connect(formats, &QButtonGroup::buttonClicked, this, [this] {
        const QString name = m_fileEdit->text().trimmed();
        const QFileInfo info(name);
        // Only a name already ending in csv or xlsx, in any case, is rewritten: "mzdy.CSV" becomes
        // "mzdy.xlsx" when Excel is chosen, while "mzdy.txt" or "mzdy" stays as typed.
        if (!name.isEmpty() && (info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0
                                || info.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0))
            m_fileEdit->setText(name.left(name.size() - info.suffix().size()) + suffix());
    });

    auto *fileLabel = new QLabel(QStringLiteral("Soubor:"), this);
    m_fileEdit = new QLineEdit(this);
    m_fileEdit->setObjectName(QStringLiteral("file"));
    fileLabel->setBuddy(m_fileEdit);
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("browse"));
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(QStringLiteral("Vybrat soubor"));
    connect(m_browse, &QToolButton::clicked, this, &ExportDochazky::chooseFile);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    // Range 0..1 at value 0 shows an empty bar until a run sets the real range.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);

    m_start = new QPushButton(QStringLiteral("Export"), this);
    m_start->setObjectName(QStringLiteral("start"));
    m_start->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_start->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Storno"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(m_start, &QPushButton::clicked, this, &ExportDochazky::startPressed);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(Response::Cancelled); });
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape clicks the Cancel button, so both take the same path.
    connect(esc, &QShortcut::activated, m_cancel, &QPushButton::click);

    auto *fields = new QGridLayout;
    fields->addWidget(monthLabel, 0, 0);
    fields->addWidget(m_month, 0, 1);
    fields->addWidget(yearLabel, 0, 2, Qt::AlignRight);
    fields->addWidget(m_year, 0, 3);
    fields->addWidget(formatLabel, 1, 0);
    // The choices as wide as their texts, so that a click beside a text chooses nothing.
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(m_csv);
    formatRow->addWidget(m_xlsx);
    formatRow->addStretch(1);
    fields->addLayout(formatRow, 1, 1, 1, 3);
    fields->addWidget(fileLabel, 2, 0);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileEdit, 1);
    fileRow->addWidget(m_browse);
    fields->addLayout(fileRow, 2, 1, 1, 3);
    fields->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(duY(4));
    layout->addWidget(m_progress);
    layout->addStretch(1);
    layout->addLayout(buttons);

    setDesignedSize(200, 100, false);

    // Interval 0 fires whenever the event loop has nothing else waiting, so input and repaints are
    // handled between cycles.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ExportDochazky::cycle);
}

ExportDochazky::~ExportDochazky()
{
    // Stopped first so that no tick reaches cycle() while the members are destroyed.
    m_timer.stop();
    // The base class cannot reach this class's closeTables() from its destructor.
    if (m_tables)
        closeTables();
}

QString ExportDochazky::suffix() const
{
    return m_csv->isChecked() ? QStringLiteral("csv") : QStringLiteral("xlsx");
}

void ExportDochazky::openTables()
{
    m_tables = std::make_unique<AttendanceTables>(context(), AttendanceTables::Related::Opened);
    // startPressed refuses to run until this has set m_source.
    m_source = std::make_unique<StoreAttendanceSource>(context());
}

void ExportDochazky::closeTables()
{
    // Order matters: the timer stops before the export goes, the export goes before the source it
    // holds a raw pointer to, and the source before the tables.
    m_timer.stop();
    m_export.reset();
    m_source.reset();
    m_tables.reset();
}

QString ExportDochazky::fileIn(const QString &name) const
{
    // A relative name is placed in the data directory and an absolute one is kept; native
    // separators become slashes first, so a name shown by chooseFile resolves again.
    return QDir(context().directory()).absoluteFilePath(QDir::fromNativeSeparators(name));
}

void ExportDochazky::chooseFile()
{
    QFileDialog dialog(this, QStringLiteral("Export docházky"));
    dialog.setObjectName(QStringLiteral("fileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(suffix());
    dialog.setNameFilter(m_csv->isChecked() ? QStringLiteral("CSV (*.csv)") : QStringLiteral("Excel (*.xlsx)"));
    // The dialog starts where the export goes: a name without a directory is in the data
    // directory.
    const QString current = m_fileEdit->text().trimmed();
    // With an empty field the proposal has a two-digit month, so year Y with month 3 gives
    // dochazka-Y-03.xlsx, placed in the data directory.
    dialog.selectFile(fileIn(current.isEmpty() ? QStringLiteral("dochazka-%1-%2.%3")
                                                     .arg(m_year->value())
                                                     .arg(m_month->currentIndex() + 1, 2, 10, QLatin1Char('0'))
                                                     .arg(suffix())
                                               : current));
    // Cancelling leaves the field as it was; the choice is shown with native separators.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_fileEdit->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

void ExportDochazky::startPressed()
{
    // Refused while isRunning() holds or before openTables has made a source.
    if (isRunning() || !m_source)
        return;
    m_file = m_fileEdit->text().trimmed();
    // An empty field opens the file dialog first; if that dialog is cancelled there is nothing to
    // do.
    if (m_file.isEmpty()) {
        chooseFile();
        m_file = m_fileEdit->text().trimmed();
        if (m_file.isEmpty())
            return;
    }
    m_file = fileIn(m_file);

    // As in the report window, the month and the year chosen last are kept for the next time.
    const int month = m_month->currentIndex() + 1;
    const int year = m_year->value();
    // Stored before the run starts, so the period is kept even when the export then fails. The
    // year is stored as two digits: 2005 becomes "05".
    GLO::Obdobi.set(month);
    GLO::Rok.set(QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')));

    // The boundaries come from the GLO values, not from the store as on the command line, and
    // std::nullopt exports everybody.
    const ShiftBoundaries boundaries{GLO::RANNI_DO.get(), GLO::ODPOLEDNI_DO.get(), GLO::NOCNI_DO.get()};
    m_export = std::make_unique<PayrollExport>(m_source.get(), month, year, std::nullopt, boundaries);
    // Disabled before start(); endRun enables them again on every outcome.
    setChoicesEnabled(false);
    m_progress->setValue(0);
    // A start that fails at once goes straight to endRun, which reports its status.
    if (!m_export->start()) {
        endRun();
        return;
    }
    // qMax keeps the maximum at least 1 even when the month has no people.
    m_progress->setRange(0, qMax(1, m_export->peopleCount()));
    m_timer.start();
}

void ExportDochazky::cycle()
{
    if (!m_export)
        return;
    for (int i = 0; i < PeoplePerCycle; ++i) {
        // false from step() ends the run whether it succeeded or not; endRun tells which by the
        // status.
        if (!m_export->step()) {
            m_timer.stop();
            m_progress->setValue(m_progress->maximum());
            endRun();
            return;
        }
    }
    m_progress->setValue(m_export->peopleDone());
}

void ExportDochazky::setChoicesEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_month, m_year, m_csv, m_xlsx, m_fileEdit, m_browse, m_start})
        w->setEnabled(enabled);
}

void ExportDochazky::endRun()
{
    // Moving the export out leaves m_export null, so a late tick returns from cycle() at once; run
    // lives until this method returns.
    const std::unique_ptr<PayrollExport> run = std::move(m_export);
    setChoicesEnabled(true);

    MessageArgs args;
    args.file = m_file;
    if (run->status() != PayrollExport::Status::Ok)
        m_progress->setValue(0);
    switch (run->status()) {
    case PayrollExport::Status::Ok:
        break;
    case PayrollExport::Status::ReadFailed:
        // For a failed read the table's name takes the place of the file in the message.
        args.file = QString::fromLatin1(tableDef(m_source->failedTable()).externalName);
        args.errorText = run->errorText();
        reportMessage(MessageId::ReadFailed, args);
        return;
    // Every other status is reported as no records in the month.
    default:
        args.message = QStringLiteral("V měsíci %1/%2 nemá nikdo žádný záznam docházky, soubor nebyl zapsán.")
                           .arg(run->month())
                           .arg(run->year());
        reportMessage(MessageId::NoRecords, args);
        return;
    }

    QString error;
    // The radio buttons were disabled during the run, so this reads the format chosen at the
    // start.
    const bool written = m_xlsx->isChecked()
        ? PayrollFile::writeXlsx(m_file, run->rows(), run->month(), run->year(), &error)
        : PayrollFile::writeCsv(m_file, run->rows(), &error);
    if (!written) {
        args.errorText = error;
        m_progress->setValue(0);
        reportMessage(MessageId::ExportNotWritten, args);
        return;
    }
    args.message = peopleText(run->rows().size());
    reportMessage(MessageId::ExportDone, args);
}

ProcedureWindow *startExportDochazky(DataContext &context)
{
    // The window is created without a parent; programWindows lists this function under
    // ExportDochazky.
    return new ExportDochazky(context);
}
