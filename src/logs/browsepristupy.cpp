/*
 * Builds the right frame of the access window: a heading, the period tabs, and the log list of the
 * highlighted person with the access text and the unit name, followed by the entry buttons. The
 * base window fills the people and follows the highlight. This class only opens its table and
 * rereads its one list for each person.
 */
#include "browsepristupy.h"

#include "browselist.h"
#include "eventcodes.h"
#include "filemanager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

// The 156 passed on is the width of the people list's name column. makePeriodTabs must run before
// the first fill, because fillLogList reads the selected tab from the tab bar it stores.
BrowsePristupy::BrowsePristupy(DataContext &context, QWidget *parent)
    : PeopleWindow(QStringLiteral("BrowsePristupy"), context, 156, parent)
{
    QFrame *frame = rightFrame();
    auto *head = new QHBoxLayout;
    addHeading(QStringLiteral("Přístupy dle uživatele"), Images::Access, frame, head);
    QTabBar *periods = makePeriodTabs(frame);
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment centred = Qt::AlignHCenter;
    // Unlike the attendance list, the reader stands before the code and can be read.
    std::vector<BrowseColumn> columns = logColumns(
        textColumn(QStringLiteral("akce"), 120, QStringLiteral("@s30"),
                   [](const Record &r) { return EventCodes::accessText(int(r.integer(LPO::DATA))); }),
        placeColumn(QStringLiteral("Misto"), 120),
        {BrowseColumn::ofField(LPO::CTECKA, QStringLiteral("Ctecka"), 43, centred, centred, QStringLiteral("@n3"), 0),
         BrowseColumn::ofField(LPO::DATA, QStringLiteral("Data"), 54, left, centred, QStringLiteral("@n3"))});
    // Date, then entry number, within the person: the program's own index on the log.
    const BrowseOrder order =
        BrowseOrder::byFields(tableDef(TableId::LOG_POKOJE).extraKeys[LPO::KeyOsoba_Datum_Id].fields);
    auto *buttons = new QHBoxLayout;
    // The list is stored as the window's entry list, which list() returns. The three entry buttons
    // land in buttons ahead of the stretch.
    BrowseList *list = makeLogList(QStringLiteral("access"), 200, frame, std::move(columns), order, buttons);
    buttons->addStretch(1);

    auto *rightLayout = new QVBoxLayout(frame);
    rightLayout->setContentsMargins(duX(3), duY(3), duX(3), duY(3));
    rightLayout->setSpacing(duY(2));
    rightLayout->addLayout(head);
    rightLayout->addWidget(periods);
    rightLayout->addWidget(list, 1);
    rightLayout->addLayout(buttons);
}

BrowsePristupy::~BrowsePristupy() = default;

bool BrowsePristupy::useLists()
{
    // A false here makes prepareWindow return false before any list is filled.
    return list()->file().use();
}

void BrowsePristupy::refillForPerson()
{
    // With only the log list on the right, each new person rereads just that list. Tab changes
    // reach it too through the default refillPeriod.
    fillLogList();
}

ProcedureWindow *startBrowsePristupy(DataContext &context)
{
    return new BrowsePristupy(context);
}
