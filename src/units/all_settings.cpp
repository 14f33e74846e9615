/*
 * Builds the settings window: a tab sheet with its tab strip hidden, and four checkable navigation
 * buttons down the left band that choose its pages. The reader and calendar pages each hold a
 * BrowseList over GCU_POK or KALENDAR. Their record buttons send requests to runReaderForm or
 * runCalendarForm, which open UpdateGCU_POK or UpdateKalendar through the list unless the window
 * has finished or a child form is running. openTables and closeTables open and close both
 * relations. prepareWindow then refuses to open unless both files can be used and both lists fill,
 * and shows the first page. Uložit and Storno only finish the window, and a read failure in either
 * list finishes it cancelled.
 */
#include "all_settings.h"

#include "browselist.h"
#include "browsemodel.h"
#include "datacontext.h"
#include "images.h"
#include "updategcu_pok.h"
#include "updatekalendar.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace {

// Headings and navigation labels: Tahoma 12 in dark teal.
const QColor headingColour(0, 64, 64);

// The navigation buttons and the page headings share this face, so they match.
QFont headingFont()
{
    return QFont(QStringLiteral("Tahoma"), 12);
}

// The pictures of the four pages, drawn on a 24 × 24 grid.
QPixmap pageIcon(all_settings::Page page, int size)
{
    // The reader page reuses a stock image; the other pages are drawn below.
    if (page == all_settings::CteckyPage)
        return Images::pixmap(Images::Access, size);
    QPixmap pm(size, size);
    // A transparent ground leaves only the strokes and fills visible on the button and heading.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling maps the 24-unit grid onto the requested size. At size 48 every coordinate doubles;
    // at size 20 each is multiplied by 20/24.
    p.scale(size / 24.0, size / 24.0);
    // The pen width is in grid units, so it scales with the picture.
    const QPen ink(QColor(30, 70, 90), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(ink);
    switch (page) {
    case all_settings::ObecnePage: {
        // Three sliders of a settings panel.
        for (int i = 0; i < 3; ++i) {
            const qreal y = 6 + i * 6;
            p.drawLine(QPointF(3, y), QPointF(21, y));
            // The knobs are staggered: slider 0 at x 8, slider 1 at x 15, slider 2 at x 11.
            const qreal x = (i == 1) ? 15 : (i == 0 ? 8 : 11);
            p.setBrush(QColor(70, 140, 170));
            p.drawEllipse(QPointF(x, y), 2.4, 2.4);
        }
        break;
    }
    case all_settings::ModemPage: {
        // A mobile telephone with its aerial.
        p.setBrush(QColor(80, 95, 110));
        p.drawRoundedRect(QRectF(7, 5, 10, 17), 2, 2);
        p.drawLine(QPointF(14, 5), QPointF(14, 1.5));
        p.setBrush(QColor(170, 215, 230));
        p.drawRect(QRectF(8.5, 7, 7, 6));
        // With the pen off, the key squares are plain fills with no outline.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 235, 240));
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(8.7 + c * 2.4, 15 + r * 2.6, 1.6, 1.6));
        break;
    }
    case all_settings::KalendarPage: {
        // A calendar sheet with its rings and a grid of days.
        p.setBrush(QColor(250, 250, 252));
        p.drawRect(QRectF(3, 5, 18, 16));
        p.setBrush(QColor(190, 50, 50));
        // A red band 4 units high across the top of the sheet. The two rings are lines from y 3 to
        // y 7 that cross its upper edge.
        p.drawRect(QRectF(3, 5, 18, 4));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 90, 110));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                p.drawRect(QRectF(5 + c * 4, 11 + r * 3.3, 2.2, 2));
        break;
    }
    // CteckyPage has already returned above; any other value, such as PageCount, gives the empty
    // transparent pixmap.
    default:
        break;
    }
    return pm;
}

// "back_settings2.jpg": a light ground with a darker band behind the navigation buttons.
QPixmap settingsWallpaper(const QSize &size, int bandWidth)
{
    // The size is raised to at least 1 × 1, so an empty size still yields a pixmap to paint on.
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    QPainter p(&pm);
    // The ground runs top to bottom from light to darker.
    QLinearGradient ground(0, 0, 0, pm.height());
    ground.setColorAt(0, QColor(236, 242, 246));
    ground.setColorAt(1, QColor(200, 215, 226));
    p.fillRect(pm.rect(), ground);
    // The band's gradient runs left to right across its width and fills the full height.
    QLinearGradient band(0, 0, bandWidth, 0);
    band.setColorAt(0, QColor(150, 185, 195));
    band.setColorAt(1, QColor(196, 220, 226));
    p.fillRect(QRect(0, 0, bandWidth, pm.height()), band);
    p.setPen(QColor(120, 160, 170));
    // A line at the band's right edge separates it from the ground.
    p.drawLine(bandWidth, 0, bandWidth, pm.height());
    return pm;
}

// The background picture behind a page's list ("back_set2.jpg").
class ListBackground : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The picture is fetched at the widget's current size on every paint, so it follows
        // resizes.
        p.drawPixmap(0, 0, Images::settingsBackground(size()));
    }
};

} // namespace

all_settings::all_settings(DataContext &context, QWidget *parent)
    : ProcedureWindow(QStringLiteral("all_settings"), context, Request::None, parent)
{
    setWindowTitle(QStringLiteral("Window"));
    setWindowIcon(Images::icon(Images::Program));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setDesignedSize(524, 337, false);
    // The wallpaper is a callback given the window size. Its band is duX(140) wide, ending just
    // left of the sheet at x 142.
    setWallpaper([this](const QSize &size) { return settingsWallpaper(size, duX(140)); });

    m_sheet = new QTabWidget(this);
    m_sheet->setObjectName(QStringLiteral("sheet"));
    // The sheet starts at x 142, leaving the band at x 6–137 for the navigation buttons.
    place(m_sheet, 142, 4, 378, 304);

    // Pages must be made in Page order, because showPage uses the enum value as the tab index.
    // This page and the modem page carry only their heading.
    makePage(ObecnePage, QStringLiteral("Obecné nastavení"), false);

    QWidget *ctecky = makePage(CteckyPage, QStringLiteral("Přístupové čtečky"), true);
    // makeList assigns the record buttons into m_readerButtons, which the readerButton accessor
    // reads.
    m_readers = makeList(ctecky, TableId::GCU_POK, [this](Request r) { runReaderForm(r); }, m_readerButtons);
    m_readers->setObjectName(QStringLiteral("readers"));
    // Column titles are empty because makeList hides the header; the headings lambda below draws
    // them as labels.
    m_readers->setColumns({
        BrowseColumn::ofField(GCP::ID_GCU, QString(), 30, Qt::AlignLeft, Qt::AlignLeft, QStringLiteral("n3")),
        BrowseColumn::ofField(GCP::NAZEV, QString(), 157, Qt::AlignLeft, Qt::AlignLeft, QStringLiteral("s30")),
        BrowseColumn::ofField(GCP::SMYCKA, QString(), 39, Qt::AlignLeft, Qt::AlignLeft, QStringLiteral("n3")),
        BrowseColumn::ofField(GCP::POUZITI, QString(), 12, Qt::AlignLeft, Qt::AlignLeft, QStringLiteral("n3")),
    });
    // The single order is the primary key of GCU_POK.
    m_readers->setOrders({BrowseOrder::byKey(GCP::PRIMARY)});

    makePage(ModemPage, QStringLiteral("Modem GSM"), false);

    QWidget *kalendar = makePage(KalendarPage, QStringLiteral("Pracovní kalendář"), true);
    m_calendar =
        makeList(kalendar, TableId::KALENDAR, [this](Request r) { runCalendarForm(r); }, m_calendarButtons);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setColumns({
        BrowseColumn::ofField(KAL::ROK, QString(), 24, Qt::AlignHCenter, Qt::AlignLeft, QStringLiteral("n-6.0")),
        BrowseColumn::ofField(KAL::MESIC, QString(), 29, Qt::AlignHCenter, Qt::AlignLeft, QStringLiteral("n-3.0")),
        BrowseColumn::ofField(KAL::NAZEV, QString(), 120, Qt::AlignLeft, Qt::AlignLeft, QStringLiteral("s30")),
    });
    m_calendar->setOrders({BrowseOrder::byKey(KAL::KeyKod)});

    // The column headings are texts above the lists, which have no header row of their own.
    auto headings = [&](QWidget *page, const std::vector<std::pair<QString, int>> &columns) {
        // Labels start at x 14, just inside the list at x 12, and each advances by its width. For
        // the reader page that gives Id at 14, the name at 44, Smyčka at 201 and Použití at 240.
        int x = 14;
        for (const auto &[text, width] : columns) {
            auto *label = new QLabel(text, page);
            label->setAttribute(Qt::WA_TranslucentBackground);
            // At y 36 the headings sit between the page heading (y 8) and the list (y 48).
            place(label, x, 36, width, 10);
            x += width;
        }
    };
    headings(ctecky, {{QStringLiteral("Id"), 30},
                      {QStringLiteral("Název přístupového místa"), 157},
                      {QStringLiteral("Smyčka"), 39},
                      {QStringLiteral("Použití"), 40}});
    headings(kalendar, {{QStringLiteral("Rok"), 24}, {QStringLiteral("Měsíc"), 29}, {QStringLiteral("Název Měsíce"), 120}});

    // The sheet's own tab strip is not shown: the navigation buttons choose the page.
    m_sheet->tabBar()->hide();

    // Indexed like the Page enum, so labels[i] names page i.
    const QString labels[PageCount] = {QStringLiteral("Obecné"), QStringLiteral("Přístupové čtečky"),
                                       QStringLiteral("Modem GSM"), QStringLiteral("Pracovní kalendář")};
    for (int i = 0; i < PageCount; ++i) {
        // The icon is drawn at 48 px and shown at duY(18), so it is scaled down rather than drawn
        // blurry.
        auto *b = new QPushButton(QIcon(pageIcon(Page(i), 48)), labels[i], this);
        b->setObjectName(QStringLiteral("navigation%1").arg(i + 1));
        b->setFont(headingFont());
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, headingColour);
        b->setPalette(pal);
        b->setIconSize(QSize(duY(18), duY(18)));
        b->setFlat(true);
        b->setCheckable(true);
        // Checkable and auto-exclusive siblings let at most one navigation button be checked, the
        // page shown.
        b->setAutoExclusive(true);
        // The buttons stack 30 units apart: y 30, 60, 90 and 120.
        place(b, 6, 30 + i * 30, 131, 24);
        // i is captured by value, so each button shows its own page.
        connect(b, &QPushButton::clicked, this, [this, i] { showPage(Page(i)); });
        m_navigation[size_t(i)] = b;
    }

    m_save = new QPushButton(Images::icon(Images::Ok), QStringLiteral("Uložit"), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setToolTip(QStringLiteral("Accept operation"));
    place(m_save, 414, 315, 52, 16);
    m_storno = new QPushButton(Images::icon(Images::Storno), QStringLiteral("Storno"), this);
    m_storno->setObjectName(QStringLiteral("storno"));
    m_storno->setToolTip(QStringLiteral("Cancel Operation"));
    place(m_storno, 470, 315, 50, 16);
    // Neither writes: the records were written by their forms.
    connect(m_save, &QPushButton::clicked, this, [this] { finish(Response::Completed); });
    connect(m_storno, &QPushButton::clicked, this, [this] { finish(Response::Cancelled); });

    // If either list cannot read its table, the window closes as cancelled.
    for (BrowseList *list : {m_readers, m_calendar})
        connect(list, &BrowseList::readFailed, this, [this] { finish(Response::Cancelled); });

    // The window's tab order runs sheet, the four navigation buttons, then Uložit and Storno. The
    // order inside each list page is set in makeList.
    QList<QWidget *> order = {m_sheet};
    for (QPushButton *b : m_navigation)
        order.append(b);
    order.append({m_save, m_storno});
    setTabOrder(order);
}

all_settings::~all_settings() = default;

// The page widget is created without a parent; addTab reparents it into the sheet. Its tab index
// equals the number of earlier calls, which is why the constructor calls this in enum order.
QWidget *all_settings::makePage(Page page, const QString &heading, bool withIcon)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("page%1").arg(int(page) + 1));
    // These captions are never seen, since the tab bar is hidden.
    m_sheet->addTab(w, QStringLiteral("Tab %1").arg(int(page) + 1));
    int x = 10;
    // With an icon at x 10 and 20 units wide, the heading moves from x 10 to x 36 to clear it.
    if (withIcon) {
        auto *icon = new QLabel(w);
        // Both sides use duY(20), so the icon stays square whatever the dialog-unit ratio.
        icon->setGeometry(duX(10), duY(6), duY(20), duY(20));  // square
        icon->setPixmap(pageIcon(page, duY(20)));
        x = 36;
    }
    auto *label = new QLabel(heading, w);
    label->setObjectName(QStringLiteral("heading"));
    label->setFont(headingFont());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, headingColour);
    label->setPalette(pal);
    place(label, x, 8, 300, 16);
    return w;
}

// The background is created before the list, so it lies beneath it in stacking order. The list is
// inset at (12, 48) inside the background at (8, 30).
BrowseList *all_settings::makeList(QWidget *page, TableId table, const std::function<void(Request)> &run,
                                   RecordButtons &buttons)
{
    auto *background = new ListBackground(page);
    place(background, 8, 30, 360, 236);
    auto *list = new BrowseList(context(), table, page);
    list->view()->horizontalHeader()->hide();
    place(list, 12, 48, 352, 196);

    // The three buttons are given in NovyButton, ZmenitButton, SmazatButton order; the header's
    // accessors index all() by that enum.
    buttons = RecordButtons(list, page, run,
                            {{{QStringLiteral("novy"), QStringLiteral("Nový"), QString()},
                              {QStringLiteral("zmenit"), QStringLiteral("Změnit"), QString()},
                              {QStringLiteral("smazat"), QStringLiteral("Smazat"), QString()}}});
    for (int i = 0; i < 3; ++i)
        place(buttons.all()[size_t(i)], 210 + i * 52, 250, 50, 14);
    // Inside the page, Tab moves from the list through Nový, Změnit, Smazat.
    setTabOrder({list, buttons.insert(), buttons.change(), buttons.remove()});
    return list;
}

int all_settings::currentPage() const
{
    return m_sheet->currentIndex();
}

void all_settings::showPage(Page page)
{
    // The tab index equals the Page value because makePage was called in enum order.
    m_sheet->setCurrentIndex(int(page));
    // Checking the button keeps the navigation in step when the page is changed from code, as
    // prepareWindow does.
    m_navigation[size_t(page)]->setChecked(true);
    // Only the two list pages have a control to take focus.
    if (page == CteckyPage)
        m_readers->setFocus();
    else if (page == KalendarPage)
        m_calendar->setFocus();
}

void all_settings::runReaderForm(Request request)
{
    // The guard keeps a second form from starting while one runs, and keeps forms from opening
    // after the window has finished.
    if (isFinished() || hasRunningChild())
        return;
    // The list runs the form for its current record, with this window as the form's owner.
    m_readers->runForm(this, request, BrowseList::formOf<UpdateGCU_POK>());
}

void all_settings::runCalendarForm(Request request)
{
    if (isFinished() || hasRunningChild())
        return;
    m_calendar->runForm(this, request, BrowseList::formOf<UpdateKalendar>());
}

void all_settings::openTables()
{
    // Both relations are opened together; prepareWindow then checks that each file can be used.
    context().relation(TableId::GCU_POK).open();
    context().relation(TableId::KALENDAR).open();
}

void all_settings::closeTables()
{
    context().relation(TableId::GCU_POK).close();
    context().relation(TableId::KALENDAR).close();
}

// The checks run in order: both files usable, then both lists filled, then neither fill failed.
// Returning false at any step keeps the window from opening.
bool all_settings::prepareWindow()
{
    // A table that cannot be used was reported by its file manager: the window stays shut.
    if (!context().file(TableId::GCU_POK).use() || !context().file(TableId::KALENDAR).use())
        return false;
    m_readers->fill();
    m_calendar->fill();
    if (m_readers->model()->hasFailed() || m_calendar->model()->hasFailed())
        return false;
    // Every opening starts on the general page with its navigation button checked.
    showPage(ObecnePage);
    return true;
}

ProcedureWindow *startall_settings(DataContext &context)
{
    // Created without a parent widget.
    return new all_settings(context);
}
