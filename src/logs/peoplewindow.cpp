/*
 * Base of the people windows. It puts the people panel on the left and leaves an empty right frame
 * for the subclass, then routes the panel's signals into followPerson. followPerson sets
 * GLO:TiskDrzitel and calls the subclass's refillForPerson when the shown person changes or is
 * pressed. Subclasses build their log list with makeLogList and makePeriodTabs. fillLogList then
 * reads that list for the shown person, the selected tab and m_logConditions, using the unit names
 * cached in m_units. prepareWindow fills the people and marks the window ready, and before that no
 * signal refills anything.
 */
#include "peoplewindow.h"

#include "browselist.h"
#include "datacontext.h"
#include "filemanager.h"
#include "globals.h"
#include "peoplepanel.h"
#include "recordform.h"
#include "relationmanager.h"
#include "updatelog_pokoje.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

PeopleWindow::PeopleWindow(const QString &procedure, DataContext &context, int nameWidthDu, QWidget *parent)
    : ProcedureWindow(procedure, context, Request::None, parent)
{
    setWindowTitle(QStringLiteral("Browse the ADR_DAT file"));
    setWindowIcon(Images::icon(Images::Program));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setDesignedSize(544, 357, true);
    setWallpaper(Images::loginWallpaper);

    auto *leftFrame = new QFrame(this);
    leftFrame->setFrameShape(QFrame::StyledPanel);
    m_people = new PeoplePanel(this, nameWidthDu, leftFrame);
    auto *leftLayout = new QVBoxLayout(leftFrame);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_people);
    // A change of highlight follows without forcing a reread, while a press forces one.
    connect(m_people, &PeoplePanel::personChanged, this, [this](const Record &r) { followPerson(r, false); });
    connect(m_people, &PeoplePanel::personPressed, this, [this](const Record &r) { followPerson(r, true); });
    // A failed read of the people ends the window as cancelled, as makeList does for the
    // right-hand lists.
    connect(m_people->list(), &BrowseList::readFailed, this, [this] { finish(Response::Cancelled); });
    // The names of the door units are read again once a form of this program wrote a unit.
    connect(&FormWrites::notice(), &FormWrites::written, this, [this](TableId table) {
        // Only the flag is cleared here; the names are read again at the next fillLogList.
        if (table == TableId::GCU_POK)
            m_unitsRead = false;
    });

    m_rightFrame = new QFrame(this);
    m_rightFrame->setFrameShape(QFrame::StyledPanel);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(duX(4), duY(4), duX(4), duY(4));
    layout->setSpacing(duX(4));
    // The right frame takes all extra width, while the people frame keeps its own.
    layout->addWidget(leftFrame, 0);
    layout->addWidget(m_rightFrame, 1);
}

PeopleWindow::~PeopleWindow() = default;

void PeopleWindow::setTodayForTests(const QDate &date)
{
    PeoplePanel::setTodayForTests(date);
}

QTabBar *PeopleWindow::makePeriodTabs(QWidget *parent)
{
    m_periods = PeoplePanel::makePeriodTabs(parent);
    connect(m_periods, &QTabBar::currentChanged, this, [this] {
        // Tab changes made before prepareWindow, including its reset to All, refill nothing.
        if (m_ready)
            refillPeriod();
    });
    return m_periods;
}

QLabel *PeopleWindow::addHeading(const QString &text, Images::Icon icon, QWidget *parent, QHBoxLayout *into)
{
    auto *picture = new QLabel(parent);
    picture->setPixmap(Images::pixmap(icon, duY(16)));
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("heading"));
    label->setFont(PeoplePanel::headingFont(16));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, PeoplePanel::headingColour());
    label->setPalette(pal);
    into->addWidget(picture);
    into->addWidget(label, 1);
    return label;
}

QPushButton *PeopleWindow::addButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFixedHeight(duY(14));
    return b;
}

RecordButtons PeopleWindow::addRecordButtons(BrowseList *list, const std::array<QString, 3> &names,
                                             const std::array<QString, 3> &texts,
                                             const std::function<void(Request)> &run, QWidget *parent,
                                             QHBoxLayout *into)
{
    RecordButtons::Buttons buttons;
    for (size_t i = 0; i < 3; ++i)
        buttons[i] = {names[i], texts[i], QString()};
    const RecordButtons made(list, parent, run, buttons);
    for (QPushButton *b : made.all()) {
        b->setFixedHeight(duY(14));
        into->addWidget(b);
    }
    return made;
}

BrowseList *PeopleWindow::makeList(TableId table, const QString &name, int minHeightDu, QWidget *parent)
{
    auto *list = new BrowseList(context(), table, parent);
    list->setObjectName(name);
    list->setMinimumSize(duX(357), duY(minHeightDu));
    list->view()->setStatusTip(QStringLiteral("Browsing Records"));
    connect(list, &BrowseList::readFailed, this, [this] { finish(Response::Cancelled); });
    return list;
}

BrowseColumn PeopleWindow::textColumn(const QString &header, int widthDu, const QString &picture,
                                      std::function<QString(const Record &)> text)
{
    BrowseColumn c;
    c.header = header;
    c.widthDu = widthDu;
    c.alignment = Qt::AlignLeft;
    c.headerAlignment = Qt::AlignHCenter;
    c.picture = Picture::parse(picture);
    c.value = [text = std::move(text)](const Record &r) { return QVariant(text(r)); };
    return c;
}

std::vector<BrowseColumn> PeopleWindow::logColumns(BrowseColumn action, BrowseColumn place,
                                                   std::vector<BrowseColumn> after)
{
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment centred = Qt::AlignHCenter;
    // These leading columns are fixed, and after is appended in its own order, so a subclass
    // chooses only the action, place and trailing columns.
    std::vector<BrowseColumn> columns{
        BrowseColumn::ofField(LPO::DATUM, QStringLiteral("Datum"), 63, centred, centred, QStringLiteral("@D17"), 0),
        BrowseColumn::ofField(LPO::CAS, QStringLiteral("Cas"), 30, centred, centred, QStringLiteral("@T7"), 0),
        std::move(action),
        std::move(place),
        BrowseColumn::ofField(LPO::KATEGORIE_KARTY, QStringLiteral("Kategorie karty"), 70, centred, centred,
                              QStringLiteral("@n-14"), 0),
        BrowseColumn::ofField(LPO::KARTA, QStringLiteral("Karta"), 82, centred, centred, QStringLiteral("@s16"), 0),
        BrowseColumn::ofField(LPO::ID, QStringLiteral("Id"), 56, centred, centred, QStringLiteral("@n-14"), 0),
        BrowseColumn::ofField(LPO::DRZITEL, QStringLiteral("Drzitel"), 56, right, left, QStringLiteral("@n-14"), 0),
    };
    for (BrowseColumn &c : after)
        columns.push_back(std::move(c));
    return columns;
}

// The lambda captures this and reads m_units each time the column's value is asked for. Names read
// later by fillLogList therefore show without rebuilding the column.
BrowseColumn PeopleWindow::placeColumn(const QString &header, int widthDu) const
{
    // The join to the door units is an outer one: a reader without a unit has no name.
    return textColumn(header, widthDu, QStringLiteral("@s30"),
                      [this](const Record &r) { return m_units.value(int(r.integer(LPO::CTECKA))); });
}

BrowseList *PeopleWindow::makeLogList(const QString &name, int minHeightDu, QWidget *parent,
                                      std::vector<BrowseColumn> columns, const BrowseOrder &order,
                                      QHBoxLayout *buttons)
{
    // Stored as m_entries, which fillLogList and runEntryForm dereference, so makeLogList must run
    // before either.
    m_entries = makeList(TableId::LOG_POKOJE, name, minHeightDu, parent);
    m_entries->setColumns(std::move(columns));
    m_entries->setOrders({order});
    m_entries->setSortHeaders(true);
    m_entryButtons = addRecordButtons(
        m_entries,
        {QStringLiteral("insertEntry"), QStringLiteral("changeEntry"), QStringLiteral("deleteEntry")},
        {QStringLiteral("Nový záznam"), QStringLiteral("Změnit záznam"), QStringLiteral("Smazat záznam")},
        [this](Request request) { runEntryForm(request); }, parent, buttons);
    return m_entries;
}

void PeopleWindow::fillLogList()
{
    // If the read fails, the flag stays false, so the next fill tries again; meanwhile readers
    // show no names.
    if (!m_unitsRead)
        m_unitsRead = PeoplePanel::unitNames(context(), &m_units);
    // shownPerson() is -1 both for no person and before the first follow.
    if (shownPerson() < 0) {
        m_entries->setRange(0, {}, {PeoplePanel::nothing(LPO::ID)});
    } else {
        // For example, on the ThisMonth tab two DATUM bounds are followed by the subclass's
        // conditions. The shown person's code is the only key value, so the list reads that
        // person's rows of the month in its order.
        std::vector<Condition> conditions = PeoplePanel::periodConditions(m_periods->currentIndex());
        conditions.insert(conditions.end(), m_logConditions.begin(), m_logConditions.end());
        m_entries->setRange(0, {QVariant(qlonglong(shownPerson()))}, std::move(conditions));
    }
    m_entries->fill();
}

ProcedureWindow *PeopleWindow::makeEntryForm(DataContext &context, Request request, qint32 personKod)
{
    return new UpdateLOG_POKOJE(context, request, personKod, this);
}

void PeopleWindow::runEntryForm(Request request)
{
    // Only an insert needs a person to book the entry to; change and delete go on to the list.
    if (request == Request::Insert && !m_people->hasPerson())
        return;
    // The entry is booked to the person highlighted here, whatever other windows highlight.
    const qint32 kod = m_people->personKod();
    // kod is captured by value now, so the form keeps this person even if the highlight moves
    // before the list creates it.
    m_entries->runForm(this, request,
                       [this, kod](DataContext &c, Request r) { return makeEntryForm(c, r, kod); });
}

void PeopleWindow::openTables()
{
    context().relation(TableId::ADR_DAT).open();
    context().relation(TableId::LOG_POKOJE).open();
    context().relation(TableId::CARDS).open();
    context().relation(TableId::GCU_POK).open();
}

void PeopleWindow::closeTables()
{
    // Tables are closed in the reverse order of openTables.
    context().relation(TableId::GCU_POK).close();
    context().relation(TableId::CARDS).close();
    context().relation(TableId::LOG_POKOJE).close();
    context().relation(TableId::ADR_DAT).close();
}

bool PeopleWindow::prepareWindow()
{
    // The || stops at the first failure, so useLists is not called when the people file cannot be
    // used; either failure means no window.
    if (!m_people->list()->file().use() || !useLists())
        return false;
    // The tab is reset while m_ready is still false, so the tab signal does not refill yet.
    if (m_periods)
        m_periods->setCurrentIndex(PeoplePanel::All);
    m_ready = true;
    // m_ready is set first so that the highlight signals this fill emits reach followPerson.
    m_people->list()->fill();
    // An empty address book emits no change of the highlight: the lists are narrowed here.
    followPerson(m_people->list()->currentRecord(), false);
    m_people->list()->setFocus(Qt::OtherFocusReason);
    return true;
}

void PeopleWindow::followPerson(const Record &person, bool reread)
{
    // Signals before prepareWindow are ignored entirely, including the setting of GLO:TiskDrzitel.
    if (!m_ready)
        return;
    personHighlighted(person);
    const bool any = person.rowId() != 0;
    // For example, before the first follow m_shownPerson is empty, so even an empty address book
    // (kod -1) passes the check below and narrows the lists once. A second empty report with -1
    // then returns early.
    const qint64 kod = any ? person.integer(ADR::KOD) : -1;
    // Without a person, GLO:TiskDrzitel keeps its last value.
    if (any)
        GLO::TiskDrzitel.set(qint32(kod));
    // The same person read anew keeps the lists as they are; another one, or a press on the
    // person, reads them afresh.
    if (m_shownPerson == kod && !reread)
        return;
    // Without a person the lists are narrowed to nothing, so that reading them again (after a
    // form) never shows everybody's rows. A press on the person reads the units' names too.
    m_shownPerson = kod;
    // Clearing the flag makes the fillLogList of this refill read the unit names again.
    if (reread)
        m_unitsRead = false;
    // The subclass refills its lists and reads the new code through shownPerson().
    refillForPerson();
}
