/*
 * Tests the export subcommand end to end. CommandFixture::runCommand runs runExportCommand on an
 * argument list and returns the exit code with the captured output and error text. Each test fills
 * a scratch data directory with PayrollFixture::fill and runs the command. It then checks the exit
 * code, the exact messages and whether the output file exists afterwards: 2 for a refused command
 * line, 1 for a month without records, 0 for a written file and 3 for a file that cannot be
 * written. The writing tests also change the current directory to check relative names, and use a
 * small mounted file system to check a full disk.
 */
#include "commandfixture.h"
#include "exportcommand.h"
#include "globals.h"
#include "payrollfixture.h"
#include "scratchdir.h"
#include "smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QtTest>

using namespace PayrollFixture;

namespace {

using Outcome = CommandFixture::CommandOutcome;

// Every test goes through this one wrapper; the Outcome's code, out and err are the exit code and
// the two captured streams the checks read.
Outcome run(const QStringList &args)
{
    return CommandFixture::runCommand(runExportCommand, args);
}

// Builds the usual line for month/2011 with --data as separate words. The output is a single word
// passed whole, so callers give "--csv=FILE" or "--xlsx=FILE". The default month 3 is the one in
// which the tests below find three people with records.
QStringList march(const QString &dir, const QString &output, int month = 3)
{
    return {QStringLiteral("export"), QStringLiteral("--month"), QString::number(month), QStringLiteral("--year"),
            QStringLiteral("2011"), QStringLiteral("--data"), dir, output};
}

// An absent or unreadable file yields an empty array, so a comparison against it simply fails.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// `halvane export`: its wrong command lines, a month without records, the files it writes and
// one it cannot write.
class TstExportCommand : public QObject
{
    Q_OBJECT

private slots:
    void init() { GLO::resetForTests(); }
    void wrongCommandLines_data();
    void wrongCommandLines();
    void monthWithoutRecords_data();
    void monthWithoutRecords();
    void writesTheFile_data();
    void writesTheFile();
    void fileThatCannotBeWritten();
};

// Each row holds the words after "export" and the text that must follow "halvane export: " on
// standard error. wrongCommandLines fills in @FILE@ and @DIR@ from its scratch directory.
void TstExportCommand::wrongCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Takes UTF-8 literals so the non-ASCII person value reaches the parser unchanged.
    auto line = [](std::initializer_list<const char *> words) {
        QStringList out{QStringLiteral("export")};
        for (const char *w : words)
            out << QString::fromUtf8(w);
        return out;
    };
    QTest::newRow("unknown option") << line({"--month=3", "--year=2011", "--csv=@FILE@", "--colour=red"})
                                    << "unknown option: --colour";
    QTest::newRow("stray argument") << line({"--month=3", "--year=2011", "--csv=@FILE@", "extra"})
                                    << "unexpected argument: extra";
    QTest::newRow("no month") << line({"--year=2011", "--csv=@FILE@"}) << "--month is required";
    // No output option and both output options are refused with the same message.
    QTest::newRow("no output") << line({"--month=3", "--year=2011"}) << "give one of --csv FILE and --xlsx FILE";
    QTest::newRow("both outputs") << line({"--month=3", "--year=2011", "--csv=@FILE@", "--xlsx=@FILE@"})
                                  << "give one of --csv FILE and --xlsx FILE";
    // --csv is the last word and so has no value. This row gives its own --data, so the test
    // appends no "--data DIR" whose first word would then follow --csv.
    QTest::newRow("value missing") << line({"--data=@DIR@", "--month=3", "--year=2011", "--csv"}) << "--csv needs a value";
    QTest::newRow("empty value") << line({"--month=3", "--year=2011", "--csv="}) << "--csv needs a value";
    QTest::newRow("twice") << line({"--month=3", "--month=4", "--year=2011", "--csv=@FILE@"})
                           << "--month is given more than once";
    QTest::newRow("month 0") << line({"--month=0", "--year=2011", "--csv=@FILE@"}) << "--month must be 1 to 12, not \"0\"";
    // A value can also follow its option as the next word; 13 is refused just as 0 is.
    QTest::newRow("month 13") << line({"--month", "13", "--year", "2011", "--csv", "@FILE@"})
                              << "--month must be 1 to 12, not \"13\"";
    QTest::newRow("month in words") << line({"--month=III", "--year=2011", "--csv=@FILE@"})
                                    << "--month must be 1 to 12, not \"III\"";
    QTest::newRow("year 1800") << line({"--month=3", "--year=1800", "--csv=@FILE@"})
                               << "--year must be 1801 to 2099, not \"1800\"";
    QTest::newRow("year 2100") << line({"--month=3", "--year=2100", "--xlsx=@FILE@"})
                               << "--year must be 1801 to 2099, not \"2100\"";
    QTest::newRow("person in words") << line({"--month=3", "--year=2011", "--csv=@FILE@", "--person=Novák"})
                                     << "--person must be a person's code, not \"Novák\"";
    // A numeric code passes the form check, but no person in the filled data has code 99.
    QTest::newRow("unknown person") << line({"--month=3", "--year=2011", "--xlsx=@FILE@", "--person=99"})
                                    << "there is no person with the code 99";
    // @DIR@/none is never created, while @DIR@/empty is created by the test and holds no tables.
    QTest::newRow("no such data directory") << line({"--month=3", "--year=2011", "--csv=@FILE@", "--data=@DIR@/none"})
                                            << "the data directory @DIR@/none does not exist";
    QTest::newRow("not the program's directory") << line({"--month=3", "--year=2011", "--csv=@FILE@", "--data=@DIR@/empty"})
                                                 << "@DIR@/empty holds no tables of the program (missing ADR_DAT, LOG_POKOJE, KALENDAR, SETINGS)";
}

void TstExportCommand::wrongCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // The scratch directory gets the full payroll tables, so each row fails only on its own
    // mistake.
    ScratchDir dir;
    fill(dir.path());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("empty")));
    const QString file = dir.file(QStringLiteral("out.csv"));
    QStringList line;
    // a is taken by value because QString::replace changes the string it is called on; args stays
    // as fetched.
    for (QString a : args)
        line << a.replace(QStringLiteral("@FILE@"), file).replace(QStringLiteral("@DIR@"), dir.path());
    // Rows without a --data of their own get the filled directory appended, which is why the
    // value-less --csv row names --data first.
    if (!line.join(QLatin1Char(' ')).contains(QStringLiteral("--data")))
        line << QStringLiteral("--data") << dir.path();

    const Outcome r = run(line);
    // 2 is the exit code of a refused command line. startsWith allows further text after the
    // message, and the actual error is printed when it does not match.
    QCOMPARE(r.code, 2);
    // The expected text gets the same @DIR@ replacement as the arguments, for the two directory
    // rows.
    QVERIFY2(r.err.startsWith(QStringLiteral("halvane export: ") + message.replace(QStringLiteral("@DIR@"), dir.path())),
             qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // A refused line writes nothing: no standard output and no file at the output path.
    QVERIFY(!QFile::exists(file));
}

// April 2011 has no records for anyone; March has records, but none for person 5.
void TstExportCommand::monthWithoutRecords_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("message");
    QTest::newRow("nobody") << 4 << QStringList{}
                            << "halvane export: nobody has attendance records in 4/2011; nothing written\n";
    QTest::newRow("one person") << 3 << QStringList{QStringLiteral("--person=5")}
                                << "halvane export: the person 5 has no attendance records in 3/2011; nothing written\n";
}

void TstExportCommand::monthWithoutRecords()
{
    QFETCH(int, month);
    QFETCH(QStringList, extra);
    QFETCH(QString, message);
    ScratchDir dir;
    fill(dir.path());
    const QString file = dir.file(QStringLiteral("out.xlsx"));
    const Outcome r = run(march(dir.path(), QStringLiteral("--xlsx=") + file, month) + extra);
    // 1 is the exit code when there is nothing to export. The whole error text, newline included,
    // must match, and not even an empty file may be created.
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, message);
    QVERIFY(!QFile::exists(file));
}

void TstExportCommand::writesTheFile_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("start");
    // The literal is split so the hex escape ends before the next letter, which is itself a hex
    // digit and would otherwise be read into the escape.
    QTest::newRow("csv") << QStringLiteral("--csv") << QByteArray("\xEF\xBB\xBFK\xC3\xB3""d;");
    QTest::newRow("xlsx") << QStringLiteral("--xlsx") << QByteArray("PK\x03\x04");
}

void TstExportCommand::writesTheFile()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, start);
    ScratchDir dir;
    fill(dir.path());
    // A relative name is in the current directory, as the report's --pdf is.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // The non-ASCII relative name must reach the file system unchanged.
    const Outcome all = run(march(dir.path(), option + QStringLiteral("=březen")));
    const Outcome one = run(march(dir.path(), option + QStringLiteral("=jeden")) << QStringLiteral("--person=3"));
    QDir::setCurrent(before);

    QCOMPARE(all.code, 0);
    QCOMPARE(all.err, QString());
    // Standard output names the absolute path, resolved against the current directory, with the
    // count: "3 people" for everyone, "1 person" with --person.
    QCOMPARE(all.out, dir.file(QStringLiteral("březen")) + QStringLiteral(": 3 people of 3/2011\n"));
    QVERIFY(contents(dir.file(QStringLiteral("březen"))).startsWith(start));
    QCOMPARE(one.code, 0);
    QCOMPARE(one.out, dir.file(QStringLiteral("jeden")) + QStringLiteral(": 1 person of 3/2011\n"));
    // In CSV the one-person file has exactly two CRLF line ends.
    if (option == QLatin1String("--csv"))
        QCOMPARE(contents(dir.file(QStringLiteral("jeden"))).count("\r\n"), 2);
    // Nothing is left beside the files.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*březen*"), QStringLiteral("*jeden*")},
                                        QDir::Files | QDir::Hidden).size(), 2);
}

void TstExportCommand::fileThatCannotBeWritten()
{
    ScratchDir dir;
    fill(dir.path());

    // A directory in the file's place.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    // The output path names a directory. 3 is the exit code for a file that cannot be written, and
    // the message starts with that path.
    Outcome r = run(march(dir.path(), QStringLiteral("--csv=") + dir.file(QStringLiteral("taken"))));
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.startsWith(QStringLiteral("halvane export: %1 could not be written: ").arg(dir.file(QStringLiteral("taken")))),
             qPrintable(r.err));
    QVERIFY(QFileInfo(dir.file(QStringLiteral("taken"))).isDir());

    // A full disk: the earlier export stays whole and nothing is left beside it.
    SmallFileSystem disk;
    // Without a mounted small file system the rest is skipped, with the reason the object gives.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.skipReason()));
    // For each format, a whole file is written first; then the disk is filled and the same path is
    // written again for person 3 only.
    for (const QString &option : {QStringLiteral("--csv="), QStringLiteral("--xlsx=")}) {
        const QString file = disk.file(QStringLiteral("mzdy"));
        QCOMPARE(run(march(dir.path(), option + file)).code, 0);
        const QByteArray earlier = contents(file);
        QVERIFY(disk.fill());
        r = run(march(dir.path(), option + file) << QStringLiteral("--person=3"));
        // The disk is emptied before the checks, so a failing check does not leave it full for
        // later runs.
        disk.unfill();
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains(QStringLiteral("could not be written")), qPrintable(r.err));
        // The failed write left the earlier file byte for byte, and the disk holds only that file,
        // with no partial or temporary copy.
        QCOMPARE(contents(file), earlier);
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // Removed so the next format starts on an empty disk.
        QFile::remove(file);
    }
}

QTEST_GUILESS_MAIN(TstExportCommand)
#include "tst_exportcommand.moc"
