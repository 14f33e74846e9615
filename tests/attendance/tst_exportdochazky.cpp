/*
 * Tests the export window ExportDochazky as a user drives it, through WindowFixture. The fixture
 * opens the window over a data directory filled by PayrollFixture and records the messages the
 * window reports. init creates a fresh fixture, registers a settings file from its directory with
 * Shell and sets the three shift boundaries. cleanup undoes these so that Shell never points at
 * freed settings. The helpers pick the month, year, format and file with real clicks and key
 * presses, and pressExport waits until the export stops running. One test compares the window's
 * CSV with a file written by runExportCommand for the same month.
 */
#include "commandline.h"
#include "exportcommand.h"
#include "exportdochazky.h"
#include "globals.h"
#include "payrollfixture.h"
#include "settingsfile.h"
#include "shell.h"
#include "windowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Finds a child by object name. When there is none it logs the name and returns null, so a failing
// check can be traced through the log.
template<typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qWarning("no child %s", name);
    return c;
}

// An absent or unreadable file reads as empty.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Clicks a radio button on its indicator, where a user clicks it.
void clickRadio(QRadioButton *button)
{
    // x = 4 lies on the indicator at the left edge; y is the middle of the button's height.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
}

// Chooses the month, the year, the format and the file as a user does.
void choose(ExportDochazky *w, int month, int year, const char *format, const QString &file)
{
    auto *months = child<QComboBox>(w, "month");
    // The combo lists months 1 to 12 in order, so month - 1 is the index.
    months->setCurrentIndex(month - 1);
    child<QSpinBox>(w, "year")->setValue(year);
    // The format is clicked before the name is typed, because a format click rewrites the
    // extension of a name already typed, as startsWithTheReportsChoices shows.
    clickRadio(child<QRadioButton>(w, format));
    auto *edit = child<QLineEdit>(w, "file");
    // Cleared first because keyClicks only adds to what the field holds.
    edit->clear();
    QTest::keyClicks(edit, file);
}

void pressExport(ExportDochazky *w)
{
    QTest::mouseClick(child<QPushButton>(w, "start"), Qt::LeftButton);
    // The export goes on after the click. QTRY_VERIFY keeps processing events until isRunning
    // turns false, and fails if its timeout passes first.
    QTRY_VERIFY(!w->isRunning());
}

} // namespace

// The window "Export docházky": its start values, an export to CSV and to XLSX with the message
// that tells the number of people, the file dialog, and what it says when nothing can be
// written.
class TstExportDochazky : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsWithTheReportsChoices();
    void exportsTheMonth_data();
    void exportsTheMonth();
    void fileDialogGivesTheFile();
    void nothingWritten_data();
    void nothingWritten();
    void stornoInTheMiddleWritesNothing();

private:
    // Both are created per test in init and destroyed in cleanup.
    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<SettingsFile> m_settings;
};

void TstExportDochazky::init()
{
    GLO::resetForTests();
    m_fixture = std::make_unique<WindowFixture>();
    PayrollFixture::fill(m_fixture->path());
    // Shell keeps a pointer to this object, so it must live until cleanup clears that pointer.
    m_settings = std::make_unique<SettingsFile>(SettingsFile::pathIn(m_fixture->path()));
    Shell::setSettings(m_settings.get());
    // The shift boundaries, as the frame loads them after the login.
    GLO::RANNI_DO.set(StdDateTime::fromHms(12, 0));
    GLO::ODPOLEDNI_DO.set(StdDateTime::fromHms(20, 0));
    GLO::NOCNI_DO.set(StdDateTime::fromHms(4, 0));
}

void TstExportDochazky::cleanup()
{
    // The fixture goes first, while the settings are still registered; Shell's pointer is cleared
    // before the settings object is freed.
    m_fixture.reset();
    Shell::setSettings(nullptr);
    m_settings.reset();
}

void TstExportDochazky::startsWithTheReportsChoices()
{
    // Rok holds the year's last two digits and Obdobi the month; the window opens on month 3 and
    // year 2011 from them.
    GLO::Rok.set(QStringLiteral("11"));
    GLO::Obdobi.set(3);
    auto *w = m_fixture->open<ExportDochazky>();
    QCOMPARE(w->windowTitle(), QStringLiteral("Export docházky"));
    QCOMPARE(child<QComboBox>(w, "month")->currentText(), QStringLiteral("3"));
    QCOMPARE(child<QComboBox>(w, "month")->count(), 12);
    QCOMPARE(child<QSpinBox>(w, "year")->value(), 2011);
    QCOMPARE(child<QSpinBox>(w, "year")->minimum(), 2000);
    QCOMPARE(child<QSpinBox>(w, "year")->maximum(), 2099);
    // XLSX is the format chosen at the start.
    QVERIFY(child<QRadioButton>(w, "xlsx")->isChecked());
    QCOMPARE(child<QPushButton>(w, "start")->text(), QStringLiteral("Export"));
    QCOMPARE(child<QPushButton>(w, "cancel")->text(), QStringLiteral("Storno"));
    QCOMPARE(child<QProgressBar>(w, "progress")->value(), 0);

    // A typed name follows the format.
    QTest::keyClicks(child<QLineEdit>(w, "file"), QStringLiteral("mzdy.xlsx"));
    clickRadio(child<QRadioButton>(w, "csv"));
    QCOMPARE(child<QLineEdit>(w, "file")->text(), QStringLiteral("mzdy.csv"));
}

void TstExportDochazky::exportsTheMonth_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("csv") << QByteArray("csv");
    QTest::newRow("xlsx") << QByteArray("xlsx");
}

void TstExportDochazky::exportsTheMonth()
{
    QFETCH(QByteArray, format);
    auto *w = m_fixture->open<ExportDochazky>();
    const QString file = m_fixture->path() + QStringLiteral("/brezen.") + QString::fromLatin1(format);
    // The full path is typed, so the file lands in the fixture's directory.
    choose(w, 3, 2011, format.constData(), file);
    pressExport(w);

    // Exactly one message, ExportDone. Its arguments carry the count as text, "3 osoby", and the
    // path of the file.
    QCOMPARE(m_fixture->reporter().ids(), QList<MessageId>{MessageId::ExportDone});
    const auto &done = m_fixture->reporter().entries().constFirst();
    QCOMPARE(done.args.message, QStringLiteral("3 osoby"));
    QCOMPARE(done.args.file, file);
    QVERIFY(done.text.contains(QStringLiteral("3 osoby")));
    auto *progress = child<QProgressBar>(w, "progress");
    // A completed export leaves the bar at its maximum.
    QCOMPARE(progress->value(), progress->maximum());
    // The month and the year are kept for the report window, as it keeps them.
    QCOMPARE(GLO::Obdobi.get(), 3);
    QCOMPARE(GLO::Rok.get(), QStringLiteral("11"));

    // The same file as the command line writes.
    const QString byCommand = m_fixture->path() + QStringLiteral("/prikaz.") + QString::fromLatin1(format);
    QString out, err;
    QTextStream o(&out), e(&err);
    // The command runs in-process from a parsed CommandLine and string streams, over the same data
    // directory.
    const CommandLine line = CommandLine::parse({QStringLiteral("export"), QStringLiteral("--month=3"),
                                                 QStringLiteral("--year=2011"), QStringLiteral("--data=") + m_fixture->path(),
                                                 QStringLiteral("--") + QString::fromLatin1(format), byCommand});
    QCOMPARE(runExportCommand(line, o, e), 0);
    // CSV must match byte for byte; for XLSX only the leading bytes are checked.
    if (format == "csv")
        QCOMPARE(contents(file), contents(byCommand));
    else
        QVERIFY(contents(file).startsWith("PK\x03\x04"));
    // The window stays open after a successful export.
    QVERIFY(w->isVisible());
}

void TstExportDochazky::fileDialogGivesTheFile()
{
    auto *w = m_fixture->open<ExportDochazky>();
    // The file name is left empty, and the dialog proposes a name of its own.
    choose(w, 3, 2011, "csv", QString());
    const QString chosen = m_fixture->path() + QStringLiteral("/vyplaty");
    bool sawDialog = false;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString suffix;
    QString offered;
    // The button opens a modal dialog, and the click does not return until the dialog closes. This
    // zero-delay timer therefore runs inside the dialog's event loop. It records the mode, the
    // default suffix and the proposed file, then selects a name without a suffix and accepts.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // With no file dialog active nothing is recorded, so sawDialog stays false and the check
        // below fails.
        if (!dialog)
            return;
        sawDialog = true;
        mode = dialog->acceptMode();
        suffix = dialog->defaultSuffix();
        offered = dialog->selectedFiles().value(0);
        dialog->selectFile(chosen);
        static_cast<QDialog *>(dialog)->accept();  // the dialog's own "Save", as a user presses it
    });
    QTest::mouseClick(child<QToolButton>(w, "browse"), Qt::LeftButton);
    QVERIFY(sawDialog);
    // A save dialog, csv as the default suffix, and a proposed name built from the year and the
    // zero-padded month.
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QCOMPARE(suffix, QStringLiteral("csv"));
    QVERIFY2(offered.endsWith(QStringLiteral("dochazka-2011-03.csv")), qPrintable(offered));
    // The dialog appended the default suffix to the chosen name. The field may show native
    // separators, hence fromNativeSeparators.
    QCOMPARE(QDir::fromNativeSeparators(child<QLineEdit>(w, "file")->text()), chosen + QStringLiteral(".csv"));
    // Choosing a file writes nothing; only Export does.
    QVERIFY(!QFile::exists(chosen + QStringLiteral(".csv")));

    pressExport(w);
    QCOMPARE(m_fixture->reporter().ids(), QList<MessageId>{MessageId::ExportDone});
    QVERIFY(contents(chosen + QStringLiteral(".csv")).startsWith("\xEF\xBB\xBF"));
}

void TstExportDochazky::nothingWritten_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("name");
    QTest::addColumn<MessageId>("message");
    // April 2011 has no records, so NoRecords is reported and no file is created.
    QTest::newRow("no records in the month") << 4 << QStringLiteral("duben.xlsx") << MessageId::NoRecords;
    // adresar is the directory made by nothingWritten, so the write fails with ExportNotWritten.
    QTest::newRow("a directory in the file's place") << 3 << QStringLiteral("adresar") << MessageId::ExportNotWritten;
}

void TstExportDochazky::nothingWritten()
{
    QFETCH(int, month);
    QFETCH(QString, name);
    QFETCH(MessageId, message);
    // Created for both rows; only the second one writes to it.
    QVERIFY(QDir(m_fixture->path()).mkdir(QStringLiteral("adresar")));
    auto *w = m_fixture->open<ExportDochazky>();
    const QString file = m_fixture->path() + QLatin1Char('/') + name;
    choose(w, month, 2011, "xlsx", file);
    pressExport(w);

    QCOMPARE(m_fixture->reporter().ids(), QList<MessageId>{message});
    const auto &told = m_fixture->reporter().entries().constFirst();
    // A write failure reports the path and a non-empty error text and leaves the directory in
    // place; the no-records text names the month as 4/2011.
    if (message == MessageId::ExportNotWritten) {
        QCOMPARE(told.args.file, file);
        QVERIFY(!told.args.errorText.isEmpty());
        QVERIFY(QFileInfo(file).isDir());
    } else {
        QVERIFY(told.text.contains(QStringLiteral("4/2011")));
        QVERIFY(!QFile::exists(file));
    }
    // After either failure the progress bar is back at 0.
    QCOMPARE(child<QProgressBar>(w, "progress")->value(), 0);
    // The window waits for another try.
    QVERIFY(child<QPushButton>(w, "start")->isEnabled());
    QVERIFY(!w->isFinished());
}

void TstExportDochazky::stornoInTheMiddleWritesNothing()
{
    auto *w = m_fixture->open<ExportDochazky>();
    const QString file = m_fixture->path() + QStringLiteral("/brezen.csv");
    choose(w, 3, 2011, "csv", file);
    // The click returns while the export is still running, so Storno arrives in the middle of it.
    QTest::mouseClick(child<QPushButton>(w, "start"), Qt::LeftButton);
    QVERIFY(w->isRunning());
    QTest::mouseClick(child<QPushButton>(w, "cancel"), Qt::LeftButton);
    QVERIFY(w->isFinished());
    // Storno ends the window with the Cancelled response.
    QCOMPARE(m_fixture->response(), Response::Cancelled);
    // The pause lets pending events run, so a write still under way would have reached the disk.
    QTest::qWait(50);
    QVERIFY(!QFile::exists(file));
    QVERIFY(m_fixture->reporter().entries().isEmpty());
}

// QTEST_MAIN creates a QApplication, which the widgets and the file dialog need.
QTEST_MAIN(TstExportDochazky)
#include "tst_exportdochazky.moc"
