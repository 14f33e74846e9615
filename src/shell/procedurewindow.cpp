#include "procedurewindow.h"

#include "datacontext.h"
#include "errorreporter.h"
#include "settingsfile.h"
#include "shell.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QStyle>

ProcedureWindow::ProcedureWindow(const QString &procedure, DataContext &context, Request request, QWidget *parent)
    : QWidget(parent)
    , m_procedure(procedure)
    , m_context(&context)
    , m_request(request)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setCurrentProcedure(procedure);
}

ProcedureWindow::~ProcedureWindow()
{
    // A window that did not finish (the frame closing, say) has its tables closed with the
    // context. Its lists and models point into the context, so they go first.
    const QObjectList kids = children();
    for (QObject *child : kids)
        delete child;
}

void ProcedureWindow::adoptContext(std::unique_ptr<DataContext> context)
{
    Q_ASSERT(context.get() == m_context);
    m_ownedContext = std::move(context);
}

int ProcedureWindow::duX(int du) const
{
    return (du * fontMetrics().averageCharWidth() + 2) / 4;
}

int ProcedureWindow::duY(int du) const
{
    return (du * fontMetrics().height() + 4) / 8;
}

void ProcedureWindow::place(QWidget *w, int x, int y, int width, int height) const
{
    w->setGeometry(duX(x), duY(y), duX(width), duY(height));
}

void ProcedureWindow::placeLine(QWidget *w, int x, int y, int width, int height) const
{
    w->setGeometry(duX(x), duY(y), duX(width), qMax(duY(height), w->sizeHint().height()));
}

void ProcedureWindow::setTabOrder(const QList<QWidget *> &order)
{
    // Qt moves a widget behind the one before it together with the widgets it holds that follow
    // it in the chain. When those include the one before it, the chain comes out with links that
    // do not lead back; as the window's widgets are deleted, the frame keeps links to widgets
    // that are gone, and the next window opened or closed in the frame walks into them.
    QWidget *previous = nullptr;
    for (QWidget *w : order) {
        QWidget *next = w;
        if (previous && next->isAncestorOf(previous))
            next = next->focusProxy();
        if (!next || (previous && next->isAncestorOf(previous))) {
            qWarning("%s: %s holds the widget before it in the tab order and is left out", qPrintable(m_procedure),
                     w->metaObject()->className());
            continue;
        }
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void ProcedureWindow::setWallpaper(Wallpaper paint)
{
    m_paintWallpaper = std::move(paint);
    m_wallpaper = QPixmap();
    update();
}

void ProcedureWindow::paintEvent(QPaintEvent *event)
{
    if (!m_paintWallpaper) {
        QWidget::paintEvent(event);
        return;
    }
    if (m_wallpaper.size() != size())
        m_wallpaper = m_paintWallpaper(size());
    QPainter p(this);
    p.drawPixmap(0, 0, m_wallpaper);
}

void ProcedureWindow::setDesignedSize(int widthDu, int heightDu, bool resizable)
{
    m_designedDu = QSize(widthDu, heightDu);
    m_resizable = resizable;
    const QSize px = designedSizePx();
    if (resizable) {
        setMinimumSize(px);
        resize(px);
    } else {
        setFixedSize(px);
    }
}

QSize ProcedureWindow::designedSizePx() const
{
    return QSize(duX(m_designedDu.width()), duY(m_designedDu.height()));
}

QWidget *ProcedureWindow::placedWindow() const
{
    if (m_sub)
        return m_sub.data();
    return const_cast<ProcedureWindow *>(this);
}

void ProcedureWindow::openWindow()
{
    if (m_opened)
        return;
    m_opened = true;
    openTables();
    m_tablesOpen = true;
    if (!prepareWindow() || m_finished) {
        if (!m_finished)
            finish(Response::Cancelled);
        return;
    }
    if (QMdiArea *area = Shell::frameArea()) {
        m_sub = area->addSubWindow(this);
        m_sub->setAttribute(Qt::WA_DeleteOnClose);
        m_sub->setWindowIcon(windowIcon());
        if (!m_resizable)
            m_sub->setWindowFlags(m_sub->windowFlags() & ~Qt::WindowMaximizeButtonHint);
    } else if (parentWidget() && !isWindow()) {
        // Without a frame a window started by another (a form, a report) is a window of its
        // own; left a plain child it would be drawn inside the window that started it.
        setWindowFlags(windowFlags() | Qt::Window);
    }
    restorePlacement();
    m_placed = true;
    placedWindow()->show();
    if (m_sub)
        fitIntoFrame();
    placedWindow()->raise();
    activateWindow();
}

void ProcedureWindow::fitIntoFrame()
{
    QMdiArea *area = m_sub->mdiArea();
    if (!area || m_sub->isMaximized() || m_sub->isMinimized())
        return;
    // A window larger than the frame's area: the frame grows to hold it, within the screen,
    // unless it is maximised. What the screen cannot hold, the area scrolls to; the scroll bar
    // then takes room beside the window, and the frame grows by that too where it can.
    QWidget *frame = area->window();
    const QRect outer = frame->frameGeometry();
    const QRect screen = frame->screen() ? frame->screen()->availableGeometry() : QRect();
    const QSize viewport = area->viewport()->size();
    QSize needed = m_sub->size();
    if (screen.isValid()) {
        const QSize around = outer.size() - viewport;
        const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
        if (needed.height() + around.height() > screen.height())
            needed.rwidth() += bar;
        if (needed.width() + around.width() > screen.width())
            needed.rheight() += bar;
    }
    const QSize missing = needed - viewport;
    if ((missing.width() > 0 || missing.height() > 0) &&
        !(frame->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        QRect target = outer.adjusted(0, 0, qMax(0, missing.width()), qMax(0, missing.height()));
        if (screen.isValid())
            target = Shell::withinBounds(target, screen).intersected(screen);
        frame->move(target.topLeft());
        frame->resize(target.size() - (outer.size() - frame->size()));
    }
    m_sub->move(Shell::withinBounds(m_sub->frameGeometry(), area->viewport()->rect()).topLeft());
}

void ProcedureWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_sub && !m_sub->isMaximized()) {
        // The frame of a sub-window grows by its own decorations around the designed size.
        const QSize frame = m_sub->size() - size();
        m_sub->setMinimumSize(minimumSize() + frame);
    }
}

void ProcedureWindow::runChild(ProcedureWindow *child, std::function<void(Response)> done)
{
    m_child = child;
    connect(child, &ProcedureWindow::finished, this, [this, done](Response response) {
        m_child = nullptr;
        setEnabled(true);
        setCurrentProcedure(m_procedure);
        if (done)
            done(response);
        // The window that started the form comes back to the front, not another of the frame.
        if (m_sub && m_sub->mdiArea())
            m_sub->mdiArea()->setActiveSubWindow(m_sub);
        placedWindow()->raise();
        activateWindow();
    });
    child->openWindow();
    // This window is disabled once the child has opened (a child that never showed, a
    // deletion, has finished already): disabled before, the child made with this window as its
    // parent could not have given its first field the focus.
    if (!m_child)
        return;
    setEnabled(false);
    // Disabling this window disables every widget below it, child windows too: a child that
    // was made with this window as its parent (and not moved into the frame) is enabled again,
    // or it could not be used.
    for (QWidget *w = child->parentWidget(); w; w = w->parentWidget()) {
        if (w == this) {
            if (child->isWindow())
                child->setEnabled(true);
            break;
        }
    }
}

void ProcedureWindow::finish(Response response)
{
    if (m_finished)
        return;
    m_finished = true;
    m_response = response;
    if (m_placed)
        storePlacement();
    if (m_tablesOpen) {
        closeTables();
        m_tablesOpen = false;
    }
    setCurrentProcedure(QString());
    emit finished(response);
    placedWindow()->close();
}

void ProcedureWindow::closeEvent(QCloseEvent *event)
{
    if (m_finished) {
        event->accept();
        return;
    }
    if (m_child) {
        // A window waits for the form it started.
        event->ignore();
        m_child->placedWindow()->raise();
        return;
    }
    if (!canClose()) {
        event->ignore();
        return;
    }
    event->accept();
    finish(Response::Cancelled);
}

void ProcedureWindow::restorePlacement()
{
    SettingsFile *settings = Shell::settings();
    const StoredPlacement p = settings ? readPlacement(*settings, m_procedure) : StoredPlacement();
    QWidget *w = placedWindow();
    if (p.isStored()) {
        const QSize frame = m_sub ? m_sub->size() - size() : QSize(0, 0);
        if (p.x && p.y)
            w->move(duX(*p.x), duY(*p.y));
        if (m_resizable && p.width && p.height) {
            const QSize client = QSize(duX(*p.width), duY(*p.height)).expandedTo(minimumSize());
            if (m_sub)
                m_sub->resize(client + frame);
            else
                resize(client);
        }
    }
    // A window of its own is kept within the visible desktop (one in the frame within the frame's
    // area once it shows, fitIntoFrame()): a window is never out of reach.
    if (QScreen *s = QGuiApplication::primaryScreen(); s && !m_sub)
        w->move(Shell::withinBounds(w->frameGeometry(), s->availableGeometry()).topLeft());
    if (!p.isStored())
        return;
    // A window of a fixed size (a form) is never maximised, whatever an earlier run stored.
    if (p.isMaximized() && m_resizable)
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    else
        w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
}

void ProcedureWindow::storePlacement()
{
    SettingsFile *settings = Shell::settings();
    if (!settings)
        return;
    QWidget *w = placedWindow();
    PlacementState s;
    s.maximized = m_resizable && w->isMaximized();
    s.minimized = w->isMinimized();
    s.resizable = m_resizable;
    const int cw = qMax(1, fontMetrics().averageCharWidth());
    const int ch = qMax(1, fontMetrics().height());
    s.x = (w->x() * 4 + cw / 2) / cw;
    s.y = (w->y() * 8 + ch / 2) / ch;
    s.width = (width() * 4 + cw / 2) / cw;
    s.height = (height() * 8 + ch / 2) / ch;
    writePlacement(*settings, m_procedure, s);
    // Written at once: the placement survives whatever may end the program before its end.
    settings->save();
}
