#include "peoplewindow.h"

#include "browselist.h"
#include "datacontext.h"
#include "filemanager.h"
#include "globals.h"
#include "peoplepanel.h"
#include "relationmanager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

PeopleWindow::PeopleWindow(const QString &procedure, DataContext &context, int nameWidthDu, QWidget *parent)
    : ProcedureWindow(procedure, context, parent)
{
    setWindowTitle(QStringLiteral("Browse the ADR_DAT file"));
    setWindowIcon(Images::icon(Images::Program));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setDesignedSize(544, 357, true);

    auto *leftFrame = new QFrame(this);
    leftFrame->setFrameShape(QFrame::StyledPanel);
    m_people = new PeoplePanel(this, nameWidthDu, leftFrame);
    auto *leftLayout = new QVBoxLayout(leftFrame);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_people);
    connect(m_people, &PeoplePanel::personChanged, this, &PeopleWindow::followPerson);
    connect(m_people->list(), &BrowseList::readFailed, this, [this] { finish(DataContext::RequestCancelled); });

    m_rightFrame = new QFrame(this);
    m_rightFrame->setFrameShape(QFrame::StyledPanel);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(duX(4), duY(4), duX(4), duY(4));
    layout->setSpacing(duX(4));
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

BrowseList *PeopleWindow::makeList(TableId table, const QString &name, int minHeightDu, QWidget *parent)
{
    auto *list = new BrowseList(context(), table, parent);
    list->setObjectName(name);
    list->setMinimumSize(duX(357), duY(minHeightDu));
    list->view()->setStatusTip(QStringLiteral("Browsing Records"));
    connect(list, &BrowseList::readFailed, this, [this] { finish(DataContext::RequestCancelled); });
    return list;
}

QString PeopleWindow::unitName(const Record &logRow) const
{
    return m_units.value(int(logRow.integer(LPO::CTECKA)));
}

void PeopleWindow::readUnitNames()
{
    m_units = PeoplePanel::unitNames(context());
}

void PeopleWindow::runEntryForm(BrowseList *list, quint8 request,
                                const std::function<ProcedureWindow *(DataContext &, qint32)> &make,
                                const std::function<void(quint8)> &done)
{
    if (request == DataContext::InsertRecord && !m_people->hasPerson())
        return;
    // The entry is booked to the person highlighted here, whatever other windows highlight.
    const qint32 kod = m_people->personKod();
    list->runForm(
        this, request, [make, kod](DataContext &c) { return make(c, kod); }, done);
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
    context().relation(TableId::GCU_POK).close();
    context().relation(TableId::CARDS).close();
    context().relation(TableId::LOG_POKOJE).close();
    context().relation(TableId::ADR_DAT).close();
}

bool PeopleWindow::prepareWindow()
{
    if (!m_people->list()->file().use() || !useLists())
        return false;
    if (m_periods)
        m_periods->setCurrentIndex(PeoplePanel::All);
    m_ready = true;
    m_people->list()->fill();
    // An empty address book emits no change of the highlight: the lists are narrowed here.
    followPerson(m_people->list()->currentRecord());
    m_people->list()->setFocus(Qt::OtherFocusReason);
    return true;
}

void PeopleWindow::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    if (m_wallpaper.size() != size())
        m_wallpaper = Images::loginWallpaper(size());
    QPainter p(this);
    p.drawPixmap(0, 0, m_wallpaper);
}

void PeopleWindow::followPerson(const Record &person)
{
    if (!m_ready)
        return;
    personHighlighted(person);
    const bool any = person.rowId() != 0;
    const qint64 kod = any ? person.integer(ADR::KOD) : -1;
    if (any)
        GLO::TiskDrzitel.set(qint32(kod));
    // The same person read anew keeps the lists as they are; another one reads them afresh.
    if (kod == m_shownPerson)
        return;
    m_shownPerson = kod;
    refillForPerson();
}
