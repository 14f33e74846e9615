/*
 * A people window whose right frame switches between two pages for the highlighted person: his
 * attendance entries of LOG_POKOJE, with period tabs, copying and printing, and his cards,
 * filtered by tabs for all, active and inactive cards. Person and period changes arrive through
 * refillForPerson and refillPeriod. The attendance list is refilled at once, while the cards are
 * only marked stale and read when the card page is or becomes visible. Copying an entry stores it
 * in m_copied and sets m_copyPressed, so the insert form makeEntryForm then builds is a
 * CopiedEntryForm starting from those values.
 */
#include "browseadresar.h"

#include "browselist.h"
#include "datacontext.h"
#include "eventcodes.h"
#include "filemanager.h"
#include "images.h"
#include "peoplepanel.h"
#include "tiskdochazky.h"
#include "updatecards.h"
#include "updatelog_pokoje.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The entry form of "Kopírovat": a new entry, its number reserved as for any insert, that
// starts with every other value of the copied entry.
class CopiedEntryForm : public UpdateLOG_POKOJE
{
public:
    CopiedEntryForm(DataContext &context, qint32 personKod, const Record &copied, QWidget *parent)
        : UpdateLOG_POKOJE(context, Request::Insert, personKod, parent)
        , m_copied(copied)
    {
    }

protected:
    // Every field of the table definition except LPO::ID is overwritten from the copy, so the
    // entry keeps the number reserved for this insert. toScreen runs before the base formOpened,
    // so the form already shows the copied values by then.
    void formOpened() override
    {
        Record &r = record();
        const int fields = int(tableDef(TableId::LOG_POKOJE).fields.size());
        for (int f = 0; f < fields; ++f)
            if (f != LPO::ID)
                r.setValue(f, m_copied.value(f));
        toScreen();
        UpdateLOG_POKOJE::formOpened();
    }

private:
    Record m_copied;
};

} // namespace

// The pages are added to m_pages in the order attendance, then cards, and that order gives their
// indexes. showPage and refillCards compare the current index with CardsPage, so the order must
// stay in step with those constants.
BrowseAdresar::BrowseAdresar(DataContext &context, QWidget *parent)
    : PeopleWindow(QStringLiteral("BrowseAdresar"), context, 236, parent)
{
    QFrame *rightFrame = this->rightFrame();
    m_pageAttendance = new QPushButton(Images::icon(Images::Attendance), QStringLiteral("Docházka"), rightFrame);
    m_pageAttendance->setObjectName(QStringLiteral("pageAttendance"));
    m_pageCards = new QPushButton(Images::icon(Images::Access), QStringLiteral("Karty"), rightFrame);
    m_pageCards->setObjectName(QStringLiteral("pageCards"));
    m_name = new QLabel(rightFrame);
    m_name->setObjectName(QStringLiteral("personName"));
    m_name->setFont(PeoplePanel::headingFont(12, true));
    QPalette pal = m_name->palette();
    pal.setColor(QPalette::WindowText, PeoplePanel::headingColour());
    m_name->setPalette(pal);

    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment centred = Qt::AlignHCenter;

    // Page 1: the attendance entries.
    m_pages = new QStackedWidget(rightFrame);
    // A page of the right frame under its heading.
    auto makePage = [this](const QString &heading, Images::Icon icon, QVBoxLayout **layout) {
        auto *page = new QWidget;
        *layout = new QVBoxLayout(page);
        (*layout)->setContentsMargins(0, 0, 0, 0);
        (*layout)->setSpacing(duY(2));
        auto *head = new QHBoxLayout;
        addHeading(heading, icon, page, head);
        (*layout)->addLayout(head);
        return page;
    };
    QVBoxLayout *page1Layout = nullptr;
    QWidget *page1 = makePage(QStringLiteral("Přehled docházky"), Images::Attendance, &page1Layout);
    QTabBar *periods = makePeriodTabs(page1);
    std::vector<BrowseColumn> columns = logColumns(
        textColumn(QStringLiteral("Akce"), 124, QStringLiteral("@s50"),
                   [](const Record &r) { return EventCodes::attendanceText(int(r.integer(LPO::DATA))); }),
        placeColumn(QStringLiteral("Místo"), 100),
        {BrowseColumn::ofField(LPO::DATA, QStringLiteral("Data"), 26, left, centred, QStringLiteral("@n3")),
         BrowseColumn::ofField(LPO::CTECKA, QStringLiteral("Ctecka"), 5, centred, centred, QStringLiteral("@n3"), 0)});
    // Every column of an arrival is dark green, of a departure red; the background and the
    // selected colours stay the list's.
    for (BrowseColumn &c : columns)
        c.colours = [](const Record &r) {
            BrowseColumn::Colours colours;
            // Only codes for which attendanceRowColour returns a colour get a foreground. The
            // others leave Colours empty and keep the list's text colour.
            if (const auto rgb = EventCodes::attendanceRowColour(int(r.integer(LPO::DATA))))
                colours.foreground = QColor::fromRgb(*rgb);
            return colours;
        };
    auto *buttons1 = new QHBoxLayout;
    BrowseList *attendance = makeLogList(QStringLiteral("attendance"), 150, page1, std::move(columns),
                                         BrowseOrder::byKey(LPO::KeyOsoba_Dat_Cas), buttons1);
    attendance->setFilter([](const Record &r) { return EventCodes::isAttendanceCode(int(r.integer(LPO::DATA))); });
    // The door events between the attendance entries are left out by the store already.
    const auto [lowest, highest] = EventCodes::attendanceCodeBounds();
    // The store then returns only codes from the lowest to the highest attendance code. The filter
    // set above still checks each row, dropping any code within that range that isAttendanceCode
    // rejects.
    setLogConditions({{LPO::DATA, Condition::Ge, qlonglong(lowest)}, {LPO::DATA, Condition::Le, qlonglong(highest)}});
    // The menu item and the button both lead to copyEntry, and updateCopyEnabled switches them
    // together.
    m_copyItem = attendance->addMenuItem(QStringLiteral("Kopírovat"), [this] { copyEntry(); });
    m_copy = addButton(page1, QStringLiteral("copyEntry"), QStringLiteral("Kopírovat"));
    m_print = addButton(page1, QStringLiteral("print"), QStringLiteral("Tisk"));
    m_print->setToolTip(QStringLiteral("Print information"));
    buttons1->addWidget(m_copy);
    buttons1->addWidget(m_print);
    buttons1->addStretch(1);
    page1Layout->addWidget(periods);
    page1Layout->addWidget(attendance, 1);
    page1Layout->addLayout(buttons1);

    // Page 2: the person's cards.
    QVBoxLayout *page2Layout = nullptr;
    QWidget *page2 = makePage(QStringLiteral("Přístupové karty"), Images::Access, &page2Layout);
    m_cardTabs = new QTabBar(page2);
    m_cardTabs->setObjectName(QStringLiteral("cardTabs"));
    m_cardTabs->setDrawBase(false);
    // The tab order matters: fillCards compares the current index with ActiveCards and
    // InactiveCards, and an index that is neither shows every card.
    for (const char *text : {"Zobrazit vše", "Zobrazit aktivní", "Zobrazit neaktivní"})
        m_cardTabs->addTab(QString::fromUtf8(text));
    m_cards = makeList(TableId::CARDS, QStringLiteral("cards"), 150, page2);
    m_cards->setColumns({
        BrowseColumn::ofField(CAR::ID, QStringLiteral("ID"), 65, centred, centred, QStringLiteral("@N_16"), 0),
        BrowseColumn::ofField(CAR::KOD_RFID, QStringLiteral("Kod RFID"), 76, centred, centred, QStringLiteral("@s16"), 0),
        BrowseColumn::ofField(CAR::CISLO_POKOJE, QStringLiteral("Cislo pokoje"), 46, centred, centred,
                              QStringLiteral("@n-7.0"), 0),
        BrowseColumn::ofField(CAR::POZNAMKA, QStringLiteral("Poznamka"), 80, left, left, QStringLiteral("@s127")),
        BrowseColumn::ofField(CAR::KATEGORIE, QStringLiteral("Kategorie"), 53, centred, centred,
                              QStringLiteral("@n-14"), 0),
        BrowseColumn::ofField(CAR::STAV_KARTY, QStringLiteral("Stav karty"), 38, centred, centred,
                              QStringLiteral("@n3"), 0),
        BrowseColumn::ofField(CAR::DRUH, QStringLiteral("Druh"), 56, centred, centred, QStringLiteral("@n-14"), 0),
        BrowseColumn::ofField(CAR::VSECHNY_POKOJE, QStringLiteral("Vsechny pokoje"), 79, centred, centred,
                              QStringLiteral("@n3"), 0),
    });
    m_cards->setOrders({BrowseOrder::byKey(CAR::KeyDrzitel)});
    page2Layout->addWidget(m_cardTabs);
    page2Layout->addWidget(m_cards, 1);
    auto *buttons2 = new QHBoxLayout;
    // Insert, change and delete of a card all go through runCardForm with the request of the
    // pressed button.
    m_cardButtons = addRecordButtons(
        m_cards, {QStringLiteral("insertCard"), QStringLiteral("changeCard"), QStringLiteral("deleteCard")},
        {QStringLiteral("Nová karta"), QStringLiteral("Edituj kartu"), QStringLiteral("Smaž kartu")},
        [this](Request request) { runCardForm(request); }, page2, buttons2);
    buttons2->addStretch(1);
    page2Layout->addLayout(buttons2);
    m_pages->addWidget(page1);
    m_pages->addWidget(page2);

    connect(m_copy, &QPushButton::clicked, this, &BrowseAdresar::copyEntry);
    connect(m_print, &QPushButton::clicked, this, &BrowseAdresar::printReport);
    connect(m_pageAttendance, &QPushButton::clicked, this, [this] { showPage(AttendancePage); });
    connect(m_pageCards, &QPushButton::clicked, this, [this] { showPage(CardsPage); });
    // A tab change before the window is ready reads nothing. refillCards itself reads only when
    // the card page is shown.
    connect(m_cardTabs, &QTabBar::currentChanged, this, [this] {
        if (isReady())
            refillCards();
    });
    // The copy controls follow the list both after a refill and on a move of the current row, so
    // they are off whenever the list is empty.
    connect(attendance, &BrowseList::refilled, this, &BrowseAdresar::updateCopyEnabled);
    connect(attendance, &BrowseList::currentChanged, this, &BrowseAdresar::updateCopyEnabled);

    auto *rightLayout = new QVBoxLayout(rightFrame);
    rightLayout->setContentsMargins(duX(3), duY(3), duX(3), duY(3));
    rightLayout->setSpacing(duY(2));
    auto *strip = new QHBoxLayout;
    strip->addWidget(m_pageAttendance);
    strip->addWidget(m_pageCards);
    strip->addSpacing(duX(6));
    strip->addWidget(m_name, 1);
    rightLayout->addLayout(strip);
    rightLayout->addWidget(m_pages, 1);

    updateCopyEnabled();
}

BrowseAdresar::~BrowseAdresar() = default;

// Both the log file and the card file must open. Because && stops after a failed log file, the
// card file is then not opened.
bool BrowseAdresar::useLists()
{
    return attendanceList()->file().use() && m_cards->file().use();
}

// Any page value other than CardsPage shows the attendance page. Cards left stale by a person or
// tab change while the attendance page was shown are read now, if the window is ready.
void BrowseAdresar::showPage(int page)
{
    m_pages->setCurrentIndex(page == CardsPage ? CardsPage : AttendancePage);
    if (page == CardsPage && m_cardsStale && isReady())
        fillCards();
}

// A record with row id 0 stands for no person and clears the name above the pages.
void BrowseAdresar::personHighlighted(const Record &person)
{
    m_name->setText(person.rowId() != 0 ? person.text(ADR::NAZEV) : QString());
}

void BrowseAdresar::refillForPerson()
{
    refillAttendance();
    refillCards();
}

void BrowseAdresar::refillPeriod()
{
    refillAttendance();
}

void BrowseAdresar::refillAttendance()
{
    fillLogList();
    updateCopyEnabled();
}

void BrowseAdresar::refillCards()
{
    // A person change on the attendance page reads no cards: nobody sees them there.
    m_cardsStale = true;
    // The flag is set first and fillCards clears it, so it stays set only while the card page is
    // hidden.
    if (m_pages->currentIndex() == CardsPage)
        fillCards();
}

void BrowseAdresar::fillCards()
{
    m_cardsStale = false;
    std::vector<Condition> conditions;
    // Active means STAV_KARTY equal to 1 and Inactive any other value; the remaining tab adds no
    // condition.
    if (m_cardTabs->currentIndex() == ActiveCards)
        conditions.push_back({CAR::STAV_KARTY, Condition::Eq, qlonglong(1)});
    else if (m_cardTabs->currentIndex() == InactiveCards)
        conditions.push_back({CAR::STAV_KARTY, Condition::Ne, qlonglong(1)});
    // With no shown person (below 0), the range gets PeoplePanel::nothing on CAR::ID instead of a
    // person key. Otherwise the person's number is the key value, so person 7 on the Active tab
    // lists his cards with state 1.
    if (shownPerson() < 0)
        m_cards->setRange(0, {}, {PeoplePanel::nothing(CAR::ID)});
    else
        m_cards->setRange(0, {QVariant(qlonglong(shownPerson()))}, std::move(conditions));
    m_cards->fill();
}

void BrowseAdresar::updateCopyEnabled()
{
    const bool rows = !attendanceList()->isEmpty();
    // The button and the menu item are enabled exactly when the attendance list holds a row.
    m_copy->setEnabled(rows);
    if (m_copyItem)
        m_copyItem->setEnabled(rows);
}

ProcedureWindow *BrowseAdresar::makeEntryForm(DataContext &context, Request request, qint32 personKod)
{
    // COPYBUTTONPRESSED: the insert that "Kopírovat" causes starts from the copied entry.
    if (request == Request::Insert && m_copyPressed) {
        // The flag is cleared before the form is built, so one press of Kopírovat serves one
        // insert only. Every other request gets the form PeopleWindow makes.
        m_copyPressed = false;
        return new CopiedEntryForm(context, personKod, m_copied, this);
    }
    return PeopleWindow::makeEntryForm(context, request, personKod);
}

void BrowseAdresar::copyEntry()
{
    BrowseList *attendance = attendanceList();
    // Testing isEnabled also stops the menu item when the list has no rows.
    if (!attendance->hasCurrent() || !m_copy->isEnabled())
        return;
    // The entry as the table holds it now, not as the list read it.
    FileManager &log = attendance->file();
    // When the row cannot be fetched, the list is refilled to match the table and nothing is
    // copied.
    if (!log.fetchRow(attendance->currentRowId())) {
        attendance->refill();
        return;
    }
    m_copied = log.record();
    m_copyPressed = true;
    runEntryForm(Request::Insert);
    // An insert that did not start leaves no copy waiting for the next "Nový záznam".
    m_copyPressed = false;
}

void BrowseAdresar::printReport()
{
    // Nothing is printed without a person. Otherwise the report opens as a child window for that
    // person's personKod.
    if (!people()->hasPerson())
        return;
    runChild(new TiskDochazky(context(), people()->personKod(), this));
}

void BrowseAdresar::runCardForm(Request request)
{
    m_cards->runForm(this, request, BrowseList::formOf<UpdateCARDS>(this));
}

ProcedureWindow *startBrowseAdresar(DataContext &context)
{
    return new BrowseAdresar(context);
}
