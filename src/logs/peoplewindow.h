#pragma once

#include "browsecolumn.h"
#include "browseorder.h"
#include "images.h"
#include "procedurewindow.h"
#include "record.h"
#include "recordbuttons.h"

#include <QDate>
#include <QHash>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class BrowseList;
class PeoplePanel;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabBar;

// What the two people windows (BrowseAdresar, BrowsePristupy) share: the people of ADR_DAT in
// the left frame, a right frame for the window's own lists, the tables they keep open, the
// wallpaper, following the highlighted person, the period tabs and the window's log list of the
// person with its entry buttons.
//
// Every change of the highlight, and every press on the highlighted person, sets
// GLO:TiskDrzitel; another person than the one shown, or a press on the shown one, reads the
// window's lists again. The entry buttons run the attendance entry form UpdateLOG_POKOJE; a new
// entry is booked to the person highlighted in this window, whatever other windows highlight.
class PeopleWindow : public ProcedureWindow
{
    Q_OBJECT

public:
    ~PeopleWindow() override;

    // Fixes the current date of the period tabs (an invalid date: the system's again).
    static void setTodayForTests(const QDate &date);

    PeoplePanel *people() const { return m_people; }
    QTabBar *periodTabs() const { return m_periods; }
    // The log list of the person, and its buttons "Nový záznam", "Změnit záznam", "Smazat záznam".
    BrowseList *entryList() const { return m_entries; }
    QPushButton *insertButton() const { return m_entryButtons.insert(); }
    QPushButton *changeButton() const { return m_entryButtons.change(); }
    QPushButton *deleteButton() const { return m_entryButtons.remove(); }

protected:
    // `nameWidthDu`: the width of the people list's name column.
    PeopleWindow(const QString &procedure, DataContext &context, int nameWidthDu, QWidget *parent);

    QFrame *rightFrame() const { return m_rightFrame; }
    // The period tabs, made in `parent`; the window's lists are refilled when the tab changes.
    QTabBar *makePeriodTabs(QWidget *parent);
    // A heading in the people windows' font and colour with its icon, added to `into`.
    QLabel *addHeading(const QString &text, Images::Icon icon, QWidget *parent, QHBoxLayout *into);
    // A button of the right frame's button rows.
    QPushButton *addButton(QWidget *parent, const QString &name, const QString &text);
    // The record buttons of `list` (object names and captions in the order insert, change,
    // delete), added to `into`: they, and the list's keys and pop-up menu, call `run` with the
    // request.
    RecordButtons addRecordButtons(BrowseList *list, const std::array<QString, 3> &names,
                                   const std::array<QString, 3> &texts, const std::function<void(Request)> &run,
                                   QWidget *parent, QHBoxLayout *into);
    // A list of the right frame, with the window's read failures ending it.
    BrowseList *makeList(TableId table, const QString &name, int minHeightDu, QWidget *parent);

    // A column computed from the row: left-aligned, indented, with a centred header.
    static BrowseColumn textColumn(const QString &header, int widthDu, const QString &picture,
                                   std::function<QString(const Record &)> text);
    // The columns of both log lists: "Datum", "Cas", `action`, `place`, "Kategorie karty",
    // "Karta", "Id", "Drzitel", then `after` (the windows show reader and code differently).
    static std::vector<BrowseColumn> logColumns(BrowseColumn action, BrowseColumn place,
                                                std::vector<BrowseColumn> after);
    // The column of the reader's name (GCP:NAZEV, empty for a reader that matches no unit).
    BrowseColumn placeColumn(const QString &header, int widthDu) const;
    // The window's log list of the person, read in `order` (which starts with LPO:DRZITEL), with
    // sort headers, its record actions and the three entry buttons, added to `buttons`.
    BrowseList *makeLogList(const QString &name, int minHeightDu, QWidget *parent, std::vector<BrowseColumn> columns,
                            const BrowseOrder &order, QHBoxLayout *buttons);
    // Reads the log list for the shown person within the selected period tab.
    void fillLogList();
    // Conditions every row the log list shows meets, which its reads hand to the store (so that
    // the store leaves out what the list's filter would).
    void setLogConditions(std::vector<Condition> conditions) { m_logConditions = std::move(conditions); }

    // Whether the window is prepared: its lists follow the highlight and the tabs from now on.
    bool isReady() const { return m_ready; }
    // The code of the person the lists show; -1 when there is none.
    qint64 shownPerson() const { return m_shownPerson.value_or(-1); }

    // Reads the window's lists for the shown person; refillPeriod() those the period tabs narrow.
    virtual void refillForPerson() = 0;
    virtual void refillPeriod() { refillForPerson(); }
    // Called on every change of the highlight, also for the same person read anew.
    virtual void personHighlighted(const Record &person) { Q_UNUSED(person); }
    // Whether the window's own lists could open their table.
    virtual bool useLists() = 0;
    // The entry form of `request` on the log list; `personKod` is this window's person.
    virtual ProcedureWindow *makeEntryForm(DataContext &context, Request request, qint32 personKod);
    void runEntryForm(Request request);

    void openTables() override;
    void closeTables() override;
    bool prepareWindow() override;

private:
    void followPerson(const Record &person, bool reread);

    PeoplePanel *m_people = nullptr;
    QFrame *m_rightFrame = nullptr;
    QTabBar *m_periods = nullptr;
    BrowseList *m_entries = nullptr;
    RecordButtons m_entryButtons;
    std::optional<qint64> m_shownPerson;  // -1 for nobody; empty until the lists were first narrowed
    bool m_ready = false;
    // GCP:NAZEV by GCP:ID_GCU, read once for the window's log lists (not at every person),
    // again when a form saved or deleted a unit, or the user pressed the shown person.
    QHash<int, QString> m_units;
    bool m_unitsRead = false;
    std::vector<Condition> m_logConditions;
};
