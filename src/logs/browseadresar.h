#pragma once

#include "peoplewindow.h"

class QAction;
class QStackedWidget;

// The attendance window (procedure BrowseAdresar): the people of ADR_DAT on the left; on the
// right, for the highlighted person, page 1 with the person's attendance entries (codes 10, 11,
// 12, 13, 15, 41, 43 only, read through LPO:KeyOsoba_Dat_Cas within the person, narrowed by the
// period tabs; arrivals dark green and departures red in every column) or page 2 with the
// person's cards (CAR:KeyDrzitel within the person; all, active or inactive ones by the tab).
//
// Highlighting a person refills the attendance list and sets GLO:TiskDrzitel; the card list,
// when its page shows, or else once the page is shown. The person buttons run
// UpdateADR_DAT, the entry buttons UpdateLOG_POKOJE, the card buttons UpdateCARDS.
// "Nový záznam", "Kopírovat" and "Tisk" act for the person highlighted in this window, whatever
// another people window highlighted since: "Kopírovat" opens the entry form for a new entry
// that carries every value of the highlighted entry but its number, "Tisk" the monthly report
// TiskDochazky of the person.
class BrowseAdresar : public PeopleWindow
{
    Q_OBJECT

public:
    explicit BrowseAdresar(DataContext &context, QWidget *parent = nullptr);
    ~BrowseAdresar() override;

    enum Page { AttendancePage = 0, CardsPage = 1 };
    enum CardTab { AllCards = 0, ActiveCards = 1, InactiveCards = 2 };

    BrowseList *attendanceList() const { return entryList(); }
    BrowseList *cardList() const { return m_cards; }
    QTabBar *cardTabs() const { return m_cardTabs; }
    QStackedWidget *pages() const { return m_pages; }
    QLabel *personName() const { return m_name; }
    QPushButton *attendanceButton() const { return m_pageAttendance; }
    QPushButton *cardsButton() const { return m_pageCards; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *printButton() const { return m_print; }
    QAction *copyItem() const { return m_copyItem; }
    QPushButton *insertCardButton() const { return m_cardButtons.insert(); }
    QPushButton *changeCardButton() const { return m_cardButtons.change(); }
    QPushButton *deleteCardButton() const { return m_cardButtons.remove(); }

public slots:
    void copyEntry();
    void printReport();
    void showPage(int page);

protected:
    bool useLists() override;
    void refillForPerson() override;
    void refillPeriod() override;
    void personHighlighted(const Record &person) override;
    ProcedureWindow *makeEntryForm(DataContext &context, Request request, qint32 personKod) override;

private:
    void refillAttendance();
    void refillCards();
    void fillCards();
    void updateCopyEnabled();
    void runCardForm(Request request);

    QLabel *m_name = nullptr;
    QPushButton *m_pageAttendance = nullptr;
    QPushButton *m_pageCards = nullptr;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_print = nullptr;
    QAction *m_copyItem = nullptr;
    QTabBar *m_cardTabs = nullptr;
    BrowseList *m_cards = nullptr;
    RecordButtons m_cardButtons;
    bool m_cardsStale = false;  // the card list shows another person or tab than the window's
    // COPYBUTTONPRESSED: set by "Kopírovat" until the insert it causes has started.
    bool m_copyPressed = false;
    Record m_copied;
};

// Starts the attendance window from the frame ("Docházka"); the window takes ownership of the
// context.
ProcedureWindow *startBrowseAdresar(DataContext &context);
