#include "mainframe.h"
#include "programrun.h"
#include "settingsfile.h"
#include "widgettest.h"

#include <QPushButton>
#include <QtTest>

namespace {

// A command of the frame: its menu and item (or toolbar caption, with no menu), the procedure
// it starts and the button that closes that window.
struct Command {
    const char *menu;  // null: a toolbar button
    const char *item;
    const char *procedure;
    const char *closeButton;
};

const Command commands[] = {
    {"Browse", "Browse Komunikační logy pristupu do pokoju", "BrowseLOG_POKOJE", "&CZavřít"},
    {"Browse", "Browse Databáze karet", "BrowseCARDS", "&CZavřít"},
    {"Nastaveni", "Nastavení gcu", "BrowseGCU_POK", "&CZavřít"},
    {"Nastaveni", "Nastaveni programu", "Nastaveni", "&CZavřít"},
    {"Nastaveni", "Kalendář", "Kalendar", "&CZavřít"},
    {"Nastaveni", "Nastavení alarm gcu", "alarmGCU", "&CZavřít"},
    {"Nastaveni", "Nastavení test", "all_settings", "Storno"},
    {"Nastaveni", "Export docházky", "ExportDochazky", "Storno"},
    {nullptr, "Docházka", "BrowseAdresar", "&CZavřít"},
    {nullptr, "Log záznamy", "BrowseLOG_POKOJE", "&CZavřít"},
    {nullptr, "Přístupy", "BrowsePristupy", "&CZavřít"},
};

ProcedureWindow *open(ProgramRun &p, const Command &c)
{
    const QString item = QString::fromUtf8(c.item);
    return c.menu ? p.choose(QString::fromUtf8(c.menu), item) : p.press(item);
}

QString describe(const Command &c)
{
    return c.menu ? QStringLiteral("%1 > %2").arg(QString::fromUtf8(c.menu), QString::fromUtf8(c.item))
                  : QStringLiteral("toolbar %1").arg(QString::fromUtf8(c.item));
}

} // namespace

// The frame and every window it starts, used as a user does in a day's work.
class TstE2EFrame : public QObject
{
    Q_OBJECT

private slots:
    void everyCommandOpensClosesAndTheProgramEnds_data();
    void everyCommandOpensClosesAndTheProgramEnds();
    void formsKeepTheirSizeAndReturnToTheirList();
};

void TstE2EFrame::everyCommandOpensClosesAndTheProgramEnds_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("close button") << QStringLiteral("button");
    QTest::newRow("close box") << QStringLiteral("box");
    QTest::newRow("Ctrl+F4") << QStringLiteral("keys");
}

void TstE2EFrame::everyCommandOpensClosesAndTheProgramEnds()
{
    QFETCH(QString, way);
    ProgramRun run;
    QVERIFY(run.isReady());
    const int code = run.run([&](ProgramRun &p) {
        QVERIFY(p.logIn());
        // Each command opens its window in front; closed, the next one opens.
        for (const Command &c : commands) {
            ProcedureWindow *w = open(p, c);
            QVERIFY2(w, qPrintable(describe(c) + QStringLiteral(" opened no window")));
            QCOMPARE(w->procedure(), QString::fromLatin1(c.procedure));
            QCOMPARE(p.activeWindow(), w);
            // The keyboard focus follows one sound chain through the frame and its windows.
            QCOMPARE(WidgetTest::focusChainFault(p.frame()), QString());
            bool closed = false;
            if (way == QLatin1String("button"))
                closed = p.closeWithButton(w, QString::fromUtf8(c.closeButton));
            else if (way == QLatin1String("box"))
                closed = p.closeWithCloseBox(w);
            else
                closed = p.closeWithKeys(w);
            QVERIFY2(closed, qPrintable(describe(c) + QStringLiteral(": the window did not close")));
            QVERIFY(p.windows().isEmpty());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(WidgetTest::focusChainFault(p.frame()), QString());
        }
        // Every command at once.
        for (const Command &c : commands)
            QVERIFY2(open(p, c), qPrintable(describe(c) + QStringLiteral(" opened no window")));
        QCOMPARE(p.windows().size(), qsizetype(std::size(commands)));
        QVERIFY(p.exit());
    });
    QCOMPARE(code, 0);
    QCOMPARE(run.messages(), QStringList());

    // The normal end wrote the settings: the global values, the end marker and the placement of
    // the frame, the login and every window.
    const auto settings = run.settings();
    QCOMPARE(settings->value(QStringLiteral("Preserved"), QStringLiteral("GLO:DataSource")), QStringLiteral("TARVO"));
    QCOMPARE(settings->value(QStringLiteral("__Dont_Touch_Me__"), QStringLiteral("Sectors")), QStringLiteral("0"));
    QStringList placed{QStringLiteral("Main"), QStringLiteral("Login")};
    for (const Command &c : commands)
        placed << QString::fromLatin1(c.procedure);
    for (const QString &section : placed)
        QVERIFY2(readPlacement(*settings, section).isStored(), qPrintable(section + QStringLiteral(" not stored")));
}

// A form comes up at its own size, also over its maximised list, and when it closes its own list
// is in front again, whichever window the user brought to the front meanwhile.
void TstE2EFrame::formsKeepTheirSizeAndReturnToTheirList()
{
    ProgramRun run;
    QVERIFY(run.isReady());
    {
        // Where the user left the windows last time: the title bars of the two lists and of the
        // form apart, so that each can be clicked.
        SettingsFile ini(SettingsFile::pathIn(run.dataDir()));
        QVERIFY(ini.load());
        const struct {
            const char *section;
            int x, y;
        } placed[] = {{"Nastaveni", 200, 0}, {"Kalendar", 0, 40}, {"UpdateKalendar", 0, 0}};
        for (const auto &w : placed) {
            const QString section = QString::fromLatin1(w.section);
            ini.setValue(section, QStringLiteral("Maximize"), QStringLiteral("No"));
            ini.setValue(section, QStringLiteral("Minimize"), QStringLiteral("No"));
            ini.setValue(section, QStringLiteral("XPos"), QString::number(w.x));
            ini.setValue(section, QStringLiteral("YPos"), QString::number(w.y));
        }
        QVERIFY(ini.save());
    }
    const int code = run.run([&](ProgramRun &p) {
        QVERIFY(p.logIn());
        ProcedureWindow *nastaveni = p.choose(QStringLiteral("Nastaveni"), QStringLiteral("Nastaveni programu"));
        ProcedureWindow *kalendar = p.choose(QStringLiteral("Nastaveni"), QStringLiteral("Kalendář"));
        QVERIFY(kalendar && nastaveni);
        auto formOf = [&](ProcedureWindow *list) -> ProcedureWindow * {
            for (QPushButton *b : list->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("&Vlož"))
                    ProgramRun::click(b);
            return list->runningChild();
        };
        auto cancel = [&](ProcedureWindow *form) {
            QPointer<ProcedureWindow> alive(form);
            return p.closeWithButton(form, QStringLiteral("&Cancel"));
        };

        // The calendar's form; the settings list brought to the front, then the form again.
        QVERIFY(p.clickTitleBar(kalendar, QStyle::SC_TitleBarLabel));
        QTRY_COMPARE(p.activeWindow(), kalendar);
        ProcedureWindow *form = formOf(kalendar);
        QVERIFY(form);
        QCOMPARE(form->procedure(), QStringLiteral("UpdateKalendar"));
        QVERIFY(p.clickTitleBar(nastaveni, QStyle::SC_TitleBarLabel));
        QTRY_COMPARE(p.activeWindow(), nastaveni);
        QVERIFY(p.clickTitleBar(form, QStyle::SC_TitleBarLabel));
        QTRY_COMPARE(p.activeWindow(), form);
        QVERIFY(cancel(form));
        QCOMPARE(p.activeWindow(), kalendar);

        // The calendar maximised: its form comes up at its own size over it.
        QVERIFY(p.clickTitleBar(kalendar, QStyle::SC_TitleBarMaxButton));
        QTRY_VERIFY(kalendar->placedWindow()->isMaximized());
        form = formOf(kalendar);
        QVERIFY(form);
        QCOMPARE(p.activeWindow(), form);
        QVERIFY(!form->placedWindow()->isMaximized());
        QCOMPARE(form->size(), form->designedSizePx());
        QVERIFY(cancel(form));
        QCOMPARE(p.activeWindow(), kalendar);
        QVERIFY(kalendar->placedWindow()->isMaximized());
        QVERIFY(p.exit());
    });
    QCOMPARE(code, 0);
    QCOMPARE(run.messages(), QStringList());
    const auto settings = run.settings();
    QCOMPARE(settings->value(QStringLiteral("UpdateKalendar"), QStringLiteral("Maximize")), QStringLiteral("No"));
    QCOMPARE(settings->value(QStringLiteral("Kalendar"), QStringLiteral("Maximize")), QStringLiteral("Yes"));
}

HALVANE_E2E_MAIN(TstE2EFrame)

#include "tst_e2e_frame.moc"
