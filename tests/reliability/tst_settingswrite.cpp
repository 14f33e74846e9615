#include "globals.h"
#include "programsession.h"
#include "quietplatform.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "settingsfile.h"
#include "smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// The settings file "halvane.INI" at the normal end of the program, on a disk that does not
// let it be written: full, read-only, a directory in its place, or a link that leads out of the
// data directory. The old file stays whole, a file outside is never touched, and the user is
// told "Nastavení nebylo uloženo" with the system's reason.
class TstSettingsWrite : public QObject
{
    Q_OBJECT

private slots:
    void init() { GLO::resetForTests(); }
    void normalEndOnADiskThatRefuses_data();
    void normalEndOnADiskThatRefuses();
    void linkIsReplacedAndItsTargetNeverWritten_data();
    void linkIsReplacedAndItsTargetNeverWritten();
};

namespace {

const QByteArray storedSettings = "[Preserved]\r\nGLO:Pocet_spusteni_programu=7\r\nGLO:Verze_programu=1.02\r\n"
                                  "GLO:DataSource=HOTEL\r\nGLO:Rok=24\r\n[Main]\r\nMaximize=No\r\nXPos=10\r\n";

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The program's start and normal end on `dir`, without the frame: what finish() said.
bool startAndEnd(const QString &dir, QString *error)
{
    QuietPlatform platform;
    ProgramSession s(dir, platform);
    s.start();
    // Something to write: the report year changed during the run.
    GLO::Rok.set(QStringLiteral("25"));
    return s.finish(error);
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

void TstSettingsWrite::normalEndOnADiskThatRefuses_data()
{
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("reason");  // part of the system's reason
    QTest::newRow("full disk") << QStringLiteral("full") << QStringLiteral("No space left on device");
    QTest::newRow("read-only directory") << QStringLiteral("read-only") << QStringLiteral("Read-only file system");
    QTest::newRow("a directory in its place") << QStringLiteral("directory") << QStringLiteral("directory");
}

void TstSettingsWrite::normalEndOnADiskThatRefuses()
{
    QFETCH(QString, disk);
    QFETCH(QString, reason);
    SmallFileSystem fs;
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.skipReason()));
    const QString ini = SettingsFile::pathIn(fs.path());
    if (disk == QLatin1String("directory")) {
        QVERIFY(QDir(fs.path()).mkdir(SettingsFile::fileName()));
        QVERIFY(writeBytes(QDir(ini).filePath(QStringLiteral("inside.txt")), "kept"));
    } else {
        QVERIFY(writeBytes(ini, storedSettings));
    }
    const QStringList before = filesIn(fs.path());
    if (disk == QLatin1String("full"))
        QVERIFY(fs.fill());
    else if (disk == QLatin1String("read-only"))
        QVERIFY(fs.setReadOnly(true));

    ScriptedReporter reporter;
    QString error;
    const bool saved = startAndEnd(fs.path(), &error);
    fs.unfill();
    fs.setReadOnly(false);

    // The user is told, with the system's reason.
    QStringList titles;
    for (const ScriptedReporter::Entry &e : reporter.entries())
        titles << e.title;
    QCOMPARE(titles, QStringList{QStringLiteral("Nastavení nebylo uloženo")});
    QVERIFY2(reporter.entries().first().text.contains(reason, Qt::CaseInsensitive),
             qPrintable(reporter.entries().first().text));
    QVERIFY(!saved);
    QVERIFY2(error.contains(reason, Qt::CaseInsensitive), qPrintable(error));
    // What was there is there as it was, and nothing was left beside it.
    if (disk == QLatin1String("directory")) {
        QVERIFY(QFileInfo(ini).isDir());
        QCOMPARE(bytesOf(QDir(ini).filePath(QStringLiteral("inside.txt"))), QByteArray("kept"));
    } else {
        QCOMPARE(bytesOf(ini), storedSettings);
    }
    QCOMPARE(filesIn(fs.path()), before);
}

void TstSettingsWrite::linkIsReplacedAndItsTargetNeverWritten_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("to a file outside") << true;
    QTest::newRow("to a missing file outside") << false;
}

// An administrator (or someone else) put a link in the settings file's place that leads to a
// file elsewhere: the normal end writes the settings into a file of the data directory's own.
void TstSettingsWrite::linkIsReplacedAndItsTargetNeverWritten()
{
    QFETCH(bool, targetExists);
    ScratchDir dir;
    ScratchDir outside;
    const QString target = outside.file(QStringLiteral("passwd"));
    const QByteArray foreign = "root:x:0:0:root:/root:/bin/bash\n";
    if (targetExists)
        QVERIFY(writeBytes(target, foreign));
    const QString ini = SettingsFile::pathIn(dir.path());
    QVERIFY(QFile::link(target, ini));

    ScriptedReporter reporter;
    QString error;
    QVERIFY2(startAndEnd(dir.path(), &error), qPrintable(error));
    QVERIFY(reporter.entries().isEmpty());
    QCOMPARE(bytesOf(target), targetExists ? foreign : QByteArray());
    QCOMPARE(QFileInfo::exists(target), targetExists);
    QVERIFY(!QFileInfo(ini).isSymLink());
    SettingsFile again(ini);
    QVERIFY(again.load());
    QCOMPARE(again.value(QStringLiteral("Preserved"), QStringLiteral("GLO:Rok")), QStringLiteral("25"));
    QCOMPARE(filesIn(outside.path()), targetExists ? QStringList{QStringLiteral("passwd")} : QStringList{});
}

QTEST_GUILESS_MAIN(TstSettingsWrite)
#include "tst_settingswrite.moc"
