/*
 * Runs ProgramSession through its start and end around the main frame, with no window, against a
 * scratch directory, a fake platform and a reporter that collects every message. Each test calls
 * start(), openMain(), sometimes loadShiftBoundaries(), then closeMain() and finish(), and then
 * checks the GLO globals, the table files and the settings file written by finish().
 * GLO::resetForTests() runs before every test, so globals set by one test do not carry into the
 * next.
 */
#include "datacontext.h"
#include "globals.h"
#include "programsession.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "settingsfile.h"
#include "stddatetime.h"
#include "testbackend.h"

#include <QFile>
#include <QtTest>

// The program's start and end around the frame, without a window.
class TstProgramSession : public QObject
{
    Q_OBJECT

private slots:
    void init() { GLO::resetForTests(); }
    void firstRunInAnEmptyDirectory();
    void storedValuesAreWrittenBackUnchanged();
    void endingAtTheLoginWritesNothing();
    void shiftBoundariesLoadedOnceAtStart();
    void dragSetting_data();
    void dragSetting();
};

namespace {

// Stands in for the platform. It keeps the drag setting in on and counts each setDragFullWindows
// call in sets, so a test can see both the final value and whether the session touched the setting
// at all. Session end handlers are not installed.
class FakePlatform : public Platform
{
public:
    bool on = false;
    int sets = 0;
    bool dragFullWindows() const override { return on; }
    void setDragFullWindows(bool v) override
    {
        on = v;
        ++sets;
    }
    void registerSessionEndHandlers() override {}
};

// Returns an empty array when the file cannot be opened, so a missing settings file fails the byte
// comparison instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TstProgramSession::firstRunInAnEmptyDirectory()
{
    HALVANE_FILES_ONLY("the table files themselves");
    ScratchDir dir;
    ScriptedReporter reporter;
    FakePlatform platform;
    ProgramSession s(dir.path(), platform);
    s.start();
    s.openMain();
    // With no settings file, the data source takes this default.
    QCOMPARE(GLO::DataSource.get(), QStringLiteral("TARVO"));
    // start() and openMain() create these four table files; QVERIFY2 prints the name of the one
    // that is missing.
    for (const char *f : {"gcu_settings_pokoje.sqlite", "logy_pokoje.sqlite", "SETINGS.sqlite", "status.sqlite"})
        QVERIFY2(QFile::exists(dir.file(QString::fromLatin1(f))), f);
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("databze_karet.sqlite"))));  // opened when first used
    // With no SETINGS record stored, the morning boundary stays at 0.
    s.loadShiftBoundaries();
    QCOMPARE(GLO::RANNI_DO.get(), 0);
    s.closeMain();
    QVERIFY(s.finish());
    SettingsFile ini(SettingsFile::pathIn(dir.path()));
    QVERIFY(ini.load());
    // The Preserved section holds exactly the keys of GLO::preservedKeys(), in that order, even
    // though none of them was stored before.
    QCOMPARE(ini.keys(QStringLiteral("Preserved")), GLO::preservedKeys());
    QCOMPARE(ini.value(QStringLiteral("Preserved"), QStringLiteral("GLO:Pocet_spusteni_programu")), QStringLiteral("0"));
    QCOMPARE(ini.value(QStringLiteral("Preserved"), QStringLiteral("GLO:DataSource")), QStringLiteral("TARVO"));
    QCOMPARE(ini.value(QStringLiteral("Preserved"), QStringLiteral("GLO:Rok")), QString());
    QCOMPARE(ini.value(QStringLiteral("__Dont_Touch_Me__"), QStringLiteral("Sectors")), QStringLiteral("0"));
    // A first run reports no message at all.
    QVERIFY(reporter.entries().isEmpty());
}

void TstProgramSession::storedValuesAreWrittenBackUnchanged()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    {
        // The block closes the file before the session reads it. Its lines end in CRLF.
        QFile f(SettingsFile::pathIn(dir.path()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Preserved]\r\nGLO:Pocet_spusteni_programu=7\r\nGLO:DataSource=HOTEL\r\nGLO:Rok=11\r\n"
                "[Kalendar]\r\nMaximize=No\r\nXPos=10\r\n");
    }
    FakePlatform platform;
    // Two full runs: the values must survive a read and a write twice, and neither run raises the
    // stored run counter of 7.
    for (int run = 0; run < 2; ++run) {
        ProgramSession s(dir.path(), platform);
        s.start();
        s.openMain();
        s.closeMain();
        QVERIFY(s.finish());
    }
    SettingsFile ini(SettingsFile::pathIn(dir.path()));
    QVERIFY(ini.load());
    QCOMPARE(ini.value(QStringLiteral("Preserved"), QStringLiteral("GLO:Pocet_spusteni_programu")), QStringLiteral("7"));
    QCOMPARE(ini.value(QStringLiteral("Preserved"), QStringLiteral("GLO:DataSource")), QStringLiteral("HOTEL"));
    QCOMPARE(ini.value(QStringLiteral("Preserved"), QStringLiteral("GLO:Rok")), QStringLiteral("11"));
    // A section outside Preserved is kept as well.
    QCOMPARE(ini.value(QStringLiteral("Kalendar"), QStringLiteral("XPos")), QStringLiteral("10"));
}

void TstProgramSession::endingAtTheLoginWritesNothing()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    const QByteArray before = "[Preserved]\r\nGLO:Pocet_spusteni_programu=3\r\n";
    {
        QFile f(SettingsFile::pathIn(dir.path()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    FakePlatform platform;
    // The drag setting is on at start, so the test can see that start() switched it off and that
    // nothing switched it back.
    platform.on = true;
    {
        ProgramSession s(dir.path(), platform);
        s.start();
        s.openMain();
        // A wrong password ends the program here: no closeMain(), no finish().
    }
    // The file is byte for byte what was there before the run.
    QCOMPARE(readAll(SettingsFile::pathIn(dir.path())), before);
    QCOMPARE(platform.on, false);  // the drag setting is not restored either
}

void TstProgramSession::shiftBoundariesLoadedOnceAtStart()
{
    ScratchDir dir;
    ScriptedReporter reporter;
    {
        // The setup context closes at the end of the block, before the session opens the same
        // files.
        DataContext ctx(dir.path());
        FileManager &fm = ctx.file(TableId::SETINGS);
        fm.primeRecord();
        fm.record().setInteger(SET::ID, 1);
        fm.record().setInteger(SET::RANNI_DO, StdDateTime::fromHms(8, 0));
        fm.record().setInteger(SET::ODPOLEDNI_DO, 1);  // midnight: an empty time
        fm.record().setInteger(SET::NOCNI_DO, StdDateTime::fromHms(4, 0));
        QVERIFY(fm.insert().ok());
    }
    FakePlatform platform;
    ProgramSession s(dir.path(), platform);
    s.start();
    s.openMain();
    s.loadShiftBoundaries();
    // The morning boundary as loaded from record 1. NOCNI_DO below is compared with
    // StdDateTime::fromHms directly.
    QCOMPARE(GLO::RANNI_DO.get(), 2880001);
    // The stored value 1 is read back as 0.
    QCOMPARE(GLO::ODPOLEDNI_DO.get(), 0);
    QCOMPARE(GLO::NOCNI_DO.get(), StdDateTime::fromHms(4, 0));
    // Another window changes record 1: the boundaries stay until the next start.
    DataContext other(dir.path());
    FileManager &fm = other.file(TableId::SETINGS);
    QVERIFY(fm.fetch(SET::PRIMARY, {1}));
    fm.record().setInteger(SET::RANNI_DO, StdDateTime::fromHms(9, 0));
    QVERIFY(fm.update().ok());
    QCOMPARE(GLO::RANNI_DO.get(), 2880001);
}

void TstProgramSession::dragSetting_data()
{
    QTest::addColumn<bool>("onAtStart");
    QTest::newRow("off stays untouched") << false;
    QTest::newRow("on is switched off and back") << true;
}

void TstProgramSession::dragSetting()
{
    QFETCH(bool, onAtStart);
    ScratchDir dir;
    ScriptedReporter reporter;
    FakePlatform platform;
    platform.on = onAtStart;
    ProgramSession s(dir.path(), platform);
    s.start();
    // start() switches the setting off in both rows.
    QCOMPARE(platform.on, false);
    s.openMain();
    s.closeMain();
    QVERIFY(s.finish());
    QCOMPARE(platform.on, onAtStart);
    // When it is off at start there is no call at all. When it is on, start() makes one call to
    // switch it off and finish() one to switch it back, so 2.
    QCOMPARE(platform.sets, onAtStart ? 2 : 0);
}

QTEST_GUILESS_MAIN(TstProgramSession)
#include "tst_programsession.moc"
