/*
 * Keeps what the program's windows share in file-level variables: the setters store it and the
 * getters return it. It also starts window procedures, each with a data context of its own. The
 * frame area is held by a QPointer, so frameArea() returns null once that area is destroyed.
 */
#include "shell.h"

#include "datacontext.h"
#include "procedurewindow.h"

#include <QMdiArea>
#include <QPointer>

#include <memory>

namespace {
QString dataDir;
SettingsFile *settingsFile = nullptr;
QPointer<QMdiArea> area;
} // namespace

namespace Shell {

void setDataDirectory(const QString &directory)
{
    dataDir = directory;
}

QString dataDirectory()
{
    return dataDir;
}

void setSettings(SettingsFile *settings)
{
    settingsFile = settings;
}

SettingsFile *settings()
{
    return settingsFile;
}

void setFrameArea(QMdiArea *a)
{
    area = a;
}

QMdiArea *frameArea()
{
    return area.data();
}

// Right and bottom are moved before left and top, so the top left corner wins when `r` is larger
// than `bounds`. For example, with bounds 0..99 and r spanning 50..249, moveRight gives -100..99,
// then moveLeft gives 0..199.
QRect withinBounds(QRect r, const QRect &bounds)
{
    if (r.right() > bounds.right())
        r.moveRight(bounds.right());
    if (r.bottom() > bounds.bottom())
        r.moveBottom(bounds.bottom());
    if (r.left() < bounds.left())
        r.moveLeft(bounds.left());
    if (r.top() < bounds.top())
        r.moveTop(bounds.top());
    return r;
}

ProcedureWindow *startProcedure(const WindowFactory &factory)
{
    // The context exists before the factory runs, so the window can bind to it. If the factory
    // returns null, the unique_ptr destroys the context.
    auto context = std::make_unique<DataContext>(dataDir);
    ProcedureWindow *w = factory(*context);
    if (!w)
        return nullptr;
    w->adoptContext(std::move(context));
    w->openWindow();
    return w;
}

} // namespace Shell
