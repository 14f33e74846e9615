#include "cascadecheck.h"
#include "datacontext.h"
#include "demogenerator.h"
#include "onserver.h"
#include "privateserver.h"
#include "scriptedreporter.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <iterator>

// A station renumbering a door unit (with its log) and a person (with the person's cards) on the
// server, again and again, is killed at random moments as a machine that loses power (SIGKILL);
// every fourth time the server itself is stopped instead, as at a power cut (pg_ctl stop -m
// immediate), and started again. Afterwards a station that opens the tables finds each cascade
// wholly before or wholly after its change, and every change whose commit the station saw.
// The server is the test's own (scripts/pgserver), so that stopping it disturbs no other test.
//
// HALVANE_SERVER_KILLS sets the number of kills (16 when unset).
class TstStationCrash : public QObject
{
    Q_OBJECT

private slots:
    void everyKillLeavesWholeCascades();
};

namespace {

constexpr int longestDelayMs = 1000;  // a kill comes at most this long after its mark
// The station's lines a kill is aimed after, one taken at random for each kill: its start, the
// start of either change (the unit's carries its number into thousands of log rows, so a kill
// soon after lands inside it), and the commit of either.
const char *const marks[] = {"ready\n", "begin unit ", "begin person ", "done unit ", "done person "};

int kills()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("HALVANE_SERVER_KILLS", &ok);
    return ok && n > 0 ? n : 16;
}

} // namespace

void TstStationCrash::everyKillLeavesWholeCascades()
{
    HALVANE_PRIVATE_SERVER(server);
    ScriptedReporter reporter;
    DemoGenerator::DemoOptions demo;
    demo.today = QDate::currentDate();
    QString error;
    QVERIFY2(DemoGenerator::createServerDemo(server.connection(), demo, &error), qPrintable(error));
    OnServer stations(server.connection());

    Cascade unit = Cascade::unit();
    Cascade person = [] {
        DataContext ctx{QString()};
        return Cascade::person(ctx);
    }();
    {
        DataContext ctx{QString()};
        QVERIFY(person.a != 0);
        QVERIFY(unit.measure(ctx) && person.measure(ctx));
        QVERIFY(unit.linked > 1000);  // a cascade long enough to be killed inside
        QVERIFY(person.linked >= 2);
    }

    const int total = kills();
    QRandomGenerator random(4243);
    int serverStops = 0, violations = 0;
    QStringList details;
    QElapsedTimer clock;
    clock.start();
    for (int kill = 0; kill < total; ++kill) {
        const bool stopServer = kill % 4 == 3;
        QProcess station;
        QByteArray out;
        QVERIFY2(startCrashChild(station, QStringLiteral(HALVANE_CRASHCHILD), server.connection(), unit, person,
                                 marks[random.bounded(int(std::size(marks)))], &out),
                 out.constData());
        QThread::msleep(ulong(random.bounded(longestDelayMs + 1)));
        QVERIFY2(station.state() == QProcess::Running, station.readAllStandardError().constData());
        if (stopServer) {
            // The power of the server's machine goes: the station loses its connection (and
            // stops, told why), and the server recovers from its log when it starts again.
            QVERIFY2(server.stop(QStringLiteral("immediate")), qPrintable(server.error()));
            ++serverStops;
            if (!station.waitForFinished(30000))
                station.kill();
            station.waitForFinished();
            QVERIFY2(server.start(), qPrintable(server.error()));
        } else {
            station.kill();
            QVERIFY(station.waitForFinished(10000));
            QCOMPARE(station.exitStatus(), QProcess::CrashExit);
        }
        out += station.readAllStandardOutput();
        // The killed station's connection goes once the server notices; its transaction with it.
        QVERIFY2(server.waitUntilAlone(30000), qPrintable(server.error()));

        QStringList problems;
        {
            DataContext ctx{QString()};
            problems = checkCascades(ctx, {&unit, &person}, out);
        }
        for (const ScriptedReporter::Entry &e : reporter.entries())
            problems << QStringLiteral("message %1: %2").arg(e.title, e.text);
        reporter.clear();
        if (!problems.isEmpty()) {
            ++violations;
            if (details.size() < 20)
                details << QStringLiteral("%1 %2: %3")
                               .arg(stopServer ? QStringLiteral("server stop") : QStringLiteral("kill"))
                               .arg(kill + 1)
                               .arg(problems.join(QStringLiteral("; ")));
        }
    }

    qInfo().noquote() << QStringLiteral("%1 kills in %2 s, %3 of them the server's (stopped immediately and "
                                        "started again)")
                             .arg(total)
                             .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                             .arg(serverStops);
    for (const Cascade *c : {&unit, &person})
        qInfo().noquote() << c->summary();
    qInfo().noquote() << QStringLiteral("violations: %1").arg(violations);
    QVERIFY2(violations == 0, qPrintable(details.join(QLatin1Char('\n'))));
    QVERIFY(unit.committed > 0 && person.committed > 0);
}

QTEST_GUILESS_MAIN(TstStationCrash)
#include "tst_stationcrash.moc"
