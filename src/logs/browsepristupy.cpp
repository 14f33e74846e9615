#include "browsepristupy.h"

#include "browselist.h"
#include "datacontext.h"
#include "eventcodes.h"
#include "filemanager.h"
#include "peoplepanel.h"
#include "updatelog_pokoje.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

BrowsePristupy::BrowsePristupy(DataContext &context, QWidget *parent)
    : PeopleWindow(QStringLiteral("BrowsePristupy"), context, 156, parent)
{
    QFrame *frame = rightFrame();
    auto *head = new QHBoxLayout;
    addHeading(QStringLiteral("Přístupy dle uživatele"), Images::Access, frame, head);
    QTabBar *periods = makePeriodTabs(frame);
    m_list = makeList(TableId::LOG_POKOJE, QStringLiteral("access"), 200, frame);
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment centred = Qt::AlignHCenter;
    BrowseColumn action;
    action.header = QStringLiteral("akce");
    action.widthDu = 120;
    action.alignment = left;
    action.headerAlignment = centred;
    action.picture = Picture::parse(QStringLiteral("@s30"));
    action.value = [](const Record &r) { return QVariant(EventCodes::accessText(int(r.integer(LPO::DATA)))); };
    BrowseColumn place;
    place.header = QStringLiteral("Misto");
    place.widthDu = 120;
    place.alignment = left;
    place.headerAlignment = centred;
    place.picture = Picture::parse(QStringLiteral("@s30"));
    place.value = [this](const Record &r) { return QVariant(unitName(r)); };
    m_list->setColumns({
        BrowseColumn::ofField(LPO::DATUM, QStringLiteral("Datum"), 63, centred, centred, QStringLiteral("@D17"), 0),
        BrowseColumn::ofField(LPO::CAS, QStringLiteral("Cas"), 30, centred, centred, QStringLiteral("@T7"), 0),
        action,
        place,
        BrowseColumn::ofField(LPO::KATEGORIE_KARTY, QStringLiteral("Kategorie karty"), 70, centred, centred,
                              QStringLiteral("@n-14"), 0),
        BrowseColumn::ofField(LPO::KARTA, QStringLiteral("Karta"), 82, centred, centred, QStringLiteral("@s16"), 0),
        BrowseColumn::ofField(LPO::ID, QStringLiteral("Id"), 56, centred, centred, QStringLiteral("@n-14"), 0),
        BrowseColumn::ofField(LPO::DRZITEL, QStringLiteral("Drzitel"), 56, right, left, QStringLiteral("@n-14"), 0),
        BrowseColumn::ofField(LPO::CTECKA, QStringLiteral("Ctecka"), 43, centred, centred, QStringLiteral("@n3"), 0),
        BrowseColumn::ofField(LPO::DATA, QStringLiteral("Data"), 54, left, centred, QStringLiteral("@n3")),
    });
    // Date, then entry number, within the person: the program's own index on the log.
    BrowseOrder order = BrowseOrder::byFields(
        tableDef(TableId::LOG_POKOJE).extraKeys[LPO::KeyOsoba_Datum_Id].fields);
    m_list->setOrders({order});
    m_list->setSortHeaders(true);
    BrowseList::Actions actions;
    actions.insert = [this] { insertEntry(); };
    actions.change = [this] { changeEntry(); };
    actions.remove = [this] { deleteEntry(); };
    m_list->setActions(actions);

    m_insert = addButton(frame, QStringLiteral("insertEntry"), QStringLiteral("Nový záznam"));
    m_insert->setIcon(Images::icon(Images::New));
    m_change = addButton(frame, QStringLiteral("changeEntry"), QStringLiteral("Změnit záznam"));
    m_change->setIcon(Images::icon(Images::Edit));
    m_delete = addButton(frame, QStringLiteral("deleteEntry"), QStringLiteral("Smazat záznam"));
    m_delete->setIcon(Images::icon(Images::Delete));
    connect(m_insert, &QPushButton::clicked, this, &BrowsePristupy::insertEntry);
    connect(m_change, &QPushButton::clicked, this, &BrowsePristupy::changeEntry);
    connect(m_delete, &QPushButton::clicked, this, &BrowsePristupy::deleteEntry);

    auto *rightLayout = new QVBoxLayout(frame);
    rightLayout->setContentsMargins(duX(3), duY(3), duX(3), duY(3));
    rightLayout->setSpacing(duY(2));
    rightLayout->addLayout(head);
    rightLayout->addWidget(periods);
    rightLayout->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_insert);
    buttons->addWidget(m_change);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    rightLayout->addLayout(buttons);
}

BrowsePristupy::~BrowsePristupy() = default;

bool BrowsePristupy::useLists()
{
    return m_list->file().use();
}

void BrowsePristupy::refillForPerson()
{
    readUnitNames();
    if (shownPerson() < 0)
        m_list->setRange(0, {}, {PeoplePanel::nothing(LPO::ID)});
    else
        m_list->setRange(0, {QVariant(qlonglong(shownPerson()))},
                         PeoplePanel::periodConditions(periodTabs()->currentIndex()));
    m_list->fill();
}

void BrowsePristupy::runEntryForm(quint8 request)
{
    PeopleWindow::runEntryForm(m_list, request, [this](DataContext &c, qint32 kod) -> ProcedureWindow * {
        return new UpdateLOG_POKOJE(c, kod, this);
    });
}

void BrowsePristupy::insertEntry()
{
    runEntryForm(DataContext::InsertRecord);
}

void BrowsePristupy::changeEntry()
{
    runEntryForm(DataContext::ChangeRecord);
}

void BrowsePristupy::deleteEntry()
{
    runEntryForm(DataContext::DeleteRecord);
}

ProcedureWindow *startBrowsePristupy(DataContext *context)
{
    return new BrowsePristupy(*context);
}
