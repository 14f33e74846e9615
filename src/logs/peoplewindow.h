#pragma once

#include "images.h"
#include "procedurewindow.h"
#include "record.h"

#include <QDate>
#include <QHash>
#include <QPixmap>

#include <functional>

class BrowseList;
class PeoplePanel;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabBar;

// What the two people windows (BrowseAdresar, BrowsePristupy) share: the people of ADR_DAT in
// the left frame, a right frame for the window's own lists, the tables they keep open, the
// wallpaper, and following the highlighted person: every change of the highlight sets
// GLO:TiskDrzitel, and another person than the one shown refills the window's lists.
class PeopleWindow : public ProcedureWindow
{
    Q_OBJECT

public:
    ~PeopleWindow() override;

    // Fixes the current date of the period tabs (an invalid date: the system's again).
    static void setTodayForTests(const QDate &date);

    PeoplePanel *people() const { return m_people; }
    QTabBar *periodTabs() const { return m_periods; }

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
    // A log list of the right frame, with the window's read failures ending it.
    BrowseList *makeList(TableId table, const QString &name, int minHeightDu, QWidget *parent);

    // Whether the window is prepared: its lists follow the highlight and the tabs from now on.
    bool isReady() const { return m_ready; }
    // The code of the person the lists show; -1 when there is none.
    qint64 shownPerson() const { return m_shownPerson; }
    // GCP:NAZEV of the reader of a log row (the lists' "Místo"); empty for an unknown reader.
    QString unitName(const Record &logRow) const;

    // Reads the window's lists for the shown person; refillPeriod() those the period tabs narrow.
    virtual void refillForPerson() = 0;
    virtual void refillPeriod() { refillForPerson(); }
    // Called on every change of the highlight, also for the same person read anew.
    virtual void personHighlighted(const Record &person) { Q_UNUSED(person); }
    // Whether the window's own lists could open their table.
    virtual bool useLists() = 0;
    // The entry form of the window's log list for this window's person.
    void runEntryForm(BrowseList *list, quint8 request, const std::function<ProcedureWindow *(DataContext &, qint32)> &make,
                      const std::function<void(quint8)> &done = {});

    void readUnitNames();

    void openTables() override;
    void closeTables() override;
    bool prepareWindow() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followPerson(const Record &person);

    PeoplePanel *m_people = nullptr;
    QFrame *m_rightFrame = nullptr;
    QTabBar *m_periods = nullptr;
    qint64 m_shownPerson = -1;
    bool m_ready = false;
    QHash<int, QString> m_units;  // GCP:NAZEV by GCP:ID_GCU
    QPixmap m_wallpaper;
};
