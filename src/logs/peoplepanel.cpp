/*
 * Builds the people list of a people window with its record buttons and close button, and turns
 * the list's signals into personChanged and personPressed. An event filter on the viewport notes
 * which row was highlighted before a press, so a press on that same row can be told apart from a
 * new selection. Static helpers give both people windows the period tabs, the date conditions
 * behind them, a settable "today", the unit names and the heading style.
 */
#include "peoplepanel.h"

#include "browselist.h"
#include "datacontext.h"
#include "filemanager.h"
#include "images.h"
#include "procedurewindow.h"
#include "stddatetime.h"
#include "updateadr_dat.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

namespace {

// A function-local static that holds the date the tests fixed. A default QDate is invalid, so
// until setTodayForTests is called, today() falls back to the system date.
QDate &fixedToday()
{
    static QDate date;
    return date;
}

} // namespace

PeoplePanel::PeoplePanel(ProcedureWindow *owner, int nameWidthDu, QWidget *parent)
    : QWidget(parent)
    , m_owner(owner)
{
    auto *icon = new QLabel(this);
    icon->setPixmap(Images::pixmap(Images::Attendance, owner->duY(16)));
    auto *heading = new QLabel(QStringLiteral("Uživatelé"), this);
    heading->setObjectName(QStringLiteral("peopleHeading"));
    heading->setFont(headingFont(16));
    QPalette pal = heading->palette();
    pal.setColor(QPalette::WindowText, headingColour());
    heading->setPalette(pal);

    m_list = new BrowseList(owner->context(), TableId::ADR_DAT, this);
    m_list->setObjectName(QStringLiteral("people"));
    m_list->setFont(QFont(QStringLiteral("Tahoma"), 10));
    m_list->setMinimumSize(owner->duX(148), owner->duY(200));
    m_list->view()->setStatusTip(QStringLiteral("Browsing the ADR_DAT file"));
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment centred = Qt::AlignHCenter;
    m_list->setColumns({
        BrowseColumn::ofField(ADR::NAZEV, QStringLiteral("Nazev"), nameWidthDu, left, left, QStringLiteral("@s52")),
        BrowseColumn::ofField(ADR::MESTO, QStringLiteral("Mesto"), 80, left, left, QStringLiteral("@s30")),
        BrowseColumn::ofField(ADR::ULICE, QStringLiteral("Ulice"), 80, left, left, QStringLiteral("@S45")),
        BrowseColumn::ofField(ADR::OSOBNI_CISLO, QStringLiteral("Osobni cislo"), 64, right, centred,
                              QStringLiteral("@n-14")),
        BrowseColumn::ofField(ADR::PSC, QStringLiteral("PSC"), 28, left, left, QStringLiteral("@s6")),
        BrowseColumn::ofField(ADR::STAT, QStringLiteral("Stat"), 80, left, left, QStringLiteral("@s30")),
        BrowseColumn::ofField(ADR::TELEFON1, QStringLiteral("Telefon 1"), 80, left, left, QStringLiteral("@s20")),
        BrowseColumn::ofField(ADR::TELEFON2, QStringLiteral("Telefon 2"), 80, left, left, QStringLiteral("@s20")),
        BrowseColumn::ofField(ADR::KOD, QStringLiteral("Kod"), 20, right, centred, QStringLiteral("@N4")),
    });
    // Codes are unique: the order of the code key is the people's order.
    m_list->setOrders({BrowseOrder::byKey(ADR::KeyKod)});
    m_list->setSortHeaders(true);

    // Starts from the standard three record buttons and changes only their object names, so the
    // captions stay those of RecordButtons::standard.
    RecordButtons::Buttons personButtons = RecordButtons::standard();
    personButtons[0].name = QStringLiteral("insertPerson");
    personButtons[1].name = QStringLiteral("changePerson");
    personButtons[2].name = QStringLiteral("deletePerson");
    // The buttons, and the list's keys and pop-up menu, all lead to runPersonForm with their
    // request.
    m_buttons = RecordButtons(m_list, this, [this](Request request) { runPersonForm(request); }, personButtons);
    m_close = new QPushButton(Images::icon(Images::Storno), QStringLiteral("&CZavřít"), this);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setToolTip(QStringLiteral("Zavře okno"));
    for (QPushButton *b : m_buttons.all())
        b->setFixedHeight(owner->duY(14));
    m_close->setFixedHeight(owner->duY(14));
    // The close goes through the owner's placed window, so the whole people window closes, not
    // only this panel.
    connect(m_close, &QPushButton::clicked, owner, [owner] { owner->placedWindow()->close(); });

    // Every event of the list may have moved the highlight, or read the person anew.
    connect(m_list, &BrowseList::currentChanged, this, [this](const Record &r) { emit personChanged(r); });
    // A refill may keep the same row without a currentChanged, so the current record is reported
    // again; the window decides whether the person differs.
    connect(m_list, &BrowseList::refilled, this, [this] { emit personChanged(m_list->currentRecord()); });
    // The list selects the pressed row before it tells of the press: this filter, called before
    // the list's own, notes who was highlighted until then.
    m_list->view()->viewport()->installEventFilter(this);
    // For example, if row 7 is highlighted and the user presses row 7, the filter stored 7, the
    // press reports 7, and personPressed fires. A press on row 9 moves the highlight, and only
    // currentChanged reports it. A rowId of 0 never counts.
    connect(m_list, &BrowseList::cellPressed, this, [this](int, const Record &r) {
        if (r.rowId() != 0 && r.rowId() == m_highlightedBeforePress)
            emit personPressed(r);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(owner->duX(3), owner->duY(3), owner->duX(3), owner->duY(3));
    layout->setSpacing(owner->duY(3));
    auto *head = new QHBoxLayout;
    head->addWidget(icon);
    head->addWidget(heading, 1);
    layout->addLayout(head);
    layout->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(owner->duX(2));
    for (QPushButton *b : m_buttons.all())
        buttons->addWidget(b);
    layout->addLayout(buttons);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_close);
    layout->addLayout(bottom);
}

PeoplePanel::~PeoplePanel() = default;

bool PeoplePanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only presses on the list's viewport are noted. The event is passed on unchanged, so the list
    // still selects the row.
    if (watched == m_list->view()->viewport() && event->type() == QEvent::MouseButtonPress)
        m_highlightedBeforePress = m_list->currentRowId();
    return QWidget::eventFilter(watched, event);
}

qint32 PeoplePanel::personKod() const
{
    // Here 0 also means no person, so callers that must tell the two apart use hasPerson.
    return m_list->hasCurrent() ? qint32(m_list->currentRecord().integer(ADR::KOD)) : 0;
}

bool PeoplePanel::hasPerson() const
{
    return m_list->hasCurrent();
}

void PeoplePanel::runPersonForm(Request request)
{
    m_list->runForm(m_owner, request, BrowseList::formOf<UpdateADR_DAT>(m_owner));
}

QTabBar *PeoplePanel::makePeriodTabs(QWidget *parent)
{
    auto *tabs = new QTabBar(parent);
    tabs->setObjectName(QStringLiteral("periods"));
    tabs->setDrawBase(false);
    // The tab order must match the Period enum, since periodConditions receives the tab index.
    for (const char *text : {"Zobrazit vše", "Pouze dnešní", "Pouze včerejší", "Tento měsíc", "Minulý měsíc"})
        tabs->addTab(QString::fromUtf8(text));
    return tabs;
}

QDate PeoplePanel::today()
{
    return fixedToday().isValid() ? fixedToday() : QDate::currentDate();
}

void PeoplePanel::setTodayForTests(const QDate &date)
{
    fixedToday() = date;
}

std::vector<Condition> PeoplePanel::periodConditions(int period)
{
    const qint32 now = StdDateTime::fromQDate(today());
    const QDate d = today();
    // Today and Yesterday test DATUM for equality with now and now - 1. The month tabs give an
    // inclusive range from the first to the last day of the month.
    switch (period) {
    case Today:
        return {{LPO::DATUM, Condition::Eq, qlonglong(now)}};
    case Yesterday:
        return {{LPO::DATUM, Condition::Eq, qlonglong(now - 1)}};
    case ThisMonth:
        return {{LPO::DATUM, Condition::Ge, qlonglong(StdDateTime::firstDayOfMonth(d.year(), d.month()))},
                {LPO::DATUM, Condition::Le, qlonglong(StdDateTime::lastDayOfMonth(d.year(), d.month()))}};
    case LastMonth: {
        // addMonths clamps the day, so on the 31st it lands inside the shorter month before. Only
        // the year and month of that date choose the bounds.
        const QDate before = d.addMonths(-1);
        return {{LPO::DATUM, Condition::Ge, qlonglong(StdDateTime::firstDayOfMonth(before.year(), before.month()))},
                {LPO::DATUM, Condition::Le, qlonglong(StdDateTime::lastDayOfMonth(before.year(), before.month()))}};
    }
    // All, or any index outside the enum such as -1 from a tab bar with no current tab, adds no
    // date condition.
    default:
        return {};
    }
}

Condition PeoplePanel::nothing(int field)
{
    // The field must equal the smallest qint64. The people windows use this condition when they
    // must show no rows.
    return {field, Condition::Eq, QVariant::fromValue(std::numeric_limits<qint64>::min())};
}

bool PeoplePanel::unitNames(DataContext &context, QHash<int, QString> *names)
{
    // The hash is cleared first, so a failed read leaves no names from an earlier call.
    names->clear();
    FileManager &units = context.file(TableId::GCU_POK);
    PageRequest request = PageRequest::forKey(units.def(), GCP::PRIMARY);
    request.limit = 0;
    std::vector<Record> rows;
    if (!units.readPage(request, &rows).ok())
        return false;
    for (const Record &r : rows)
        names->insert(int(r.integer(GCP::ID_GCU)), r.text(GCP::NAZEV));
    return true;
}

QFont PeoplePanel::headingFont(int pointSize, bool bold)
{
    QFont f(QStringLiteral("Tahoma"), pointSize);
    f.setBold(bold);
    return f;
}

QColor PeoplePanel::headingColour()
{
    return QColor(0, 128, 128);
}
