#include "fielddateedit.h"
#include "fieldedit.h"
#include "programrun.h"
#include "stddatetime.h"
#include "tablefixtures.h"
#include "updatelog_pokoje.h"
#include "updatesetings.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

namespace {

// A value typed into an entry and what the program makes of it: taken (no message) or refused
// with "Chybná hodnota" and this text.
struct Typed {
    const char *text;
    const char *refusal;  // null: taken
};

// As a user fills in a field: clicks into `entry`, types `typed` over what it shows and leaves
// it with Tab. Then checks that the program took it, or refused it at once with `refusal`,
// leaving the focus in the entry with the text as typed.
void typeInto(ProgramRun &p, QLineEdit *entry, const Typed &typed)
{
    const QString text = QString::fromUtf8(typed.text);
    const qsizetype told = p.messages().size();
    ProgramRun::click(entry);
    QTRY_COMPARE(QApplication::focusWidget(), entry);
    ProgramRun::key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(entry, text);
    QCOMPARE(entry->text(), text);
    ProgramRun::key(Qt::Key_Tab);
    if (!typed.refusal) {
        QTRY_VERIFY(QApplication::focusWidget() != entry);
        QTest::qWait(200);
        QCOMPARE(p.messages().size(), told);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(p.messages().size(), told + 1, 10000);
    QCOMPARE(p.messages().last(), QStringLiteral("Chybná hodnota: ") + QString::fromUtf8(typed.refusal));
    // The focus is back in the entry (the window it is in gets the keyboard back from the
    // desktop's window manager, which the tests' X server does not have).
    QTRY_COMPARE(entry->window()->focusWidget(), entry);
    QCOMPARE(entry->text(), text);
}

} // namespace

// typeInto(), and the script ends when its checks failed.
#define TYPE_INTO(p, entry, ...)                                                                                      \
    do {                                                                                                               \
        typeInto(p, entry, __VA_ARGS__);                                                                               \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

// Dates and times typed into the real program's forms, as a user types them: each one is stored
// as typed or refused at once, naming the field by its prompt; never stored as another value.
class TstE2ETypedValues : public QObject
{
    Q_OBJECT

private slots:
    void attendanceEntryDatesAndTimes();
    void shiftBoundaries();
};

// "Docházka", "Nový záznam" for the highlighted person: the entry form's date and time.
void TstE2ETypedValues::attendanceEntryDatesAndTimes()
{
    ProgramRun run;
    QVERIFY(run.isReady());
    const qint64 entriesBefore = TableFixtures::rowsOf(run.dataDir(), TableId::LOG_POKOJE);
    const int code = run.run([&](ProgramRun &p) {
        QVERIFY(p.logIn());
        ProcedureWindow *people = p.press(QStringLiteral("Docházka"));
        QVERIFY(people);
        auto *form = qobject_cast<UpdateLOG_POKOJE *>(ProgramRun::formFrom(people, QStringLiteral("insertEntry")));
        QVERIFY(form);
        FieldEdit *date = form->dateEntry()->entry();
        FieldEdit *time = form->timeEntry();

        const Typed dates[] = {
            {"1.13.2026", "Pole „Datum“: měsíc musí být od 1 do 12."},
            {"32.1.2026", "Pole „Datum“: den musí být od 1 do 31."},
            {"31.2.2026", "Pole „Datum“: měsíc 2/2026 má jen 28 dní."},
            {"1.2.26", nullptr},
        };
        for (const Typed &t : dates)
            TYPE_INTO(p, date, t);
        const Typed times[] = {
            {"25:30", "Pole „Čas“: hodiny musí být od 0 do 23."},
            {"7:5", "Pole „Čas“: minuty a sekundy se píší dvěma číslicemi, například 7:05."},
            {"705", nullptr},
        };
        for (const Typed &t : times)
            TYPE_INTO(p, time, t);
        ProgramRun::click(form->saveButton());
        QTRY_VERIFY(!people->runningChild());

        // A second entry, in the other forms our users write.
        form = qobject_cast<UpdateLOG_POKOJE *>(ProgramRun::formFrom(people, QStringLiteral("insertEntry")));
        QVERIFY(form);
        TYPE_INTO(p, form->dateEntry()->entry(), {"03.02.2026", nullptr});
        TYPE_INTO(p, form->timeEntry(), {"12.30", nullptr});
        ProgramRun::click(form->saveButton());
        QTRY_VERIFY(!people->runningChild());
        QVERIFY(p.exit());
    });
    QCOMPARE(code, 0);
    QCOMPARE(run.messages(), (QStringList{
                                 "Chybná hodnota: Pole „Datum“: měsíc musí být od 1 do 12.",
                                 "Chybná hodnota: Pole „Datum“: den musí být od 1 do 31.",
                                 "Chybná hodnota: Pole „Datum“: měsíc 2/2026 má jen 28 dní.",
                                 "Chybná hodnota: Pole „Čas“: hodiny musí být od 0 do 23.",
                                 "Chybná hodnota: Pole „Čas“: minuty a sekundy se píší dvěma číslicemi, například 7:05.",
                             }));

    // The two entries, stored as typed.
    std::vector<Record> entries = TableFixtures::allRows(run.dataDir(), TableId::LOG_POKOJE, LPO::KeyId);
    QCOMPARE(qint64(entries.size()), entriesBefore + 2);
    const Record &first = entries[entries.size() - 2];
    const Record &second = entries.back();
    QCOMPARE(first.integer(LPO::DATUM), StdDateTime::fromYmd(2026, 2, 1));
    QCOMPARE(first.integer(LPO::CAS), StdDateTime::fromHms(7, 5));
    QCOMPARE(second.integer(LPO::DATUM), StdDateTime::fromYmd(2026, 2, 3));
    QCOMPARE(second.integer(LPO::CAS), StdDateTime::fromHms(12, 30));
}

// "Nastaveni" > "Nastaveni programu", "&Edituj" on the demo's boundaries, twice.
void TstE2ETypedValues::shiftBoundaries()
{
    ProgramRun run;
    QVERIFY(run.isReady());
    auto stored = [&run] {
        const std::vector<Record> rows = TableFixtures::allRows(run.dataDir(), TableId::SETINGS, SET::PRIMARY);
        return rows.size() == 1 ? QList<qint64>{rows[0].integer(SET::RANNI_DO), rows[0].integer(SET::ODPOLEDNI_DO),
                                                rows[0].integer(SET::NOCNI_DO)}
                                : QList<qint64>{};
    };
    const int code = run.run([&](ProgramRun &p) {
        QVERIFY(p.logIn());
        ProcedureWindow *list = p.choose(QStringLiteral("Nastaveni"), QStringLiteral("Nastaveni programu"));
        QVERIFY(list);

        auto *form = qobject_cast<UpdateSETINGS *>(ProgramRun::formFrom(list, QStringLiteral("change")));
        QVERIFY(form);
        TYPE_INTO(p, form->entry(1), {"25:00", "Pole „ranni do“: hodiny musí být od 0 do 23."});
        TYPE_INTO(p, form->entry(1), {"2500", "Pole „ranni do“: hodiny musí být od 0 do 23."});
        TYPE_INTO(p, form->entry(1), {"12.30", nullptr});
        TYPE_INTO(p, form->entry(2), {"2030", nullptr});
        TYPE_INTO(p, form->entry(3), {"4:15", nullptr});
        ProgramRun::click(form->okButton());
        QTRY_VERIFY(!list->runningChild());
        QCOMPARE(stored(), (QList<qint64>{StdDateTime::fromHms(12, 30), StdDateTime::fromHms(20, 30),
                                          StdDateTime::fromHms(4, 15)}));

        form = qobject_cast<UpdateSETINGS *>(ProgramRun::formFrom(list, QStringLiteral("change")));
        QVERIFY(form);
        TYPE_INTO(p, form->entry(1), {"1145", nullptr});
        TYPE_INTO(p, form->entry(2), {"20.75", "Pole „odpoledni do“: minuty musí být od 00 do 59."});
        TYPE_INTO(p, form->entry(2), {"20.05", nullptr});
        ProgramRun::click(form->okButton());
        QTRY_VERIFY(!list->runningChild());
        QVERIFY(p.exit());
    });
    QCOMPARE(code, 0);
    QCOMPARE(run.messages(), (QStringList{
                                 "Chybná hodnota: Pole „ranni do“: hodiny musí být od 0 do 23.",
                                 "Chybná hodnota: Pole „ranni do“: hodiny musí být od 0 do 23.",
                                 "Chybná hodnota: Pole „odpoledni do“: minuty musí být od 00 do 59.",
                             }));
    QCOMPARE(stored(), (QList<qint64>{StdDateTime::fromHms(11, 45), StdDateTime::fromHms(20, 5),
                                      StdDateTime::fromHms(4, 15)}));
}

HALVANE_E2E_MAIN(TstE2ETypedValues)

#include "tst_e2e_typedvalues.moc"
