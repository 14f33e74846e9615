#pragma once

#include "request.h"

#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>

class DataContext;
class QMdiSubWindow;

// The base of every window of the program: a list, a form, a report window. It runs in a data
// context (its own when started from the frame, its caller's when it is a form), is made with
// its request (what its list asks of a form), restores and stores its placement in the settings
// section named after its procedure, and tells its response with finished() when it closes.
// It lays its controls out in dialog units of its font and may paint a wallpaper.
//
// A window started by another (a form from its list) blocks only that window: the caller is
// disabled until the child finishes, and every other window stays usable.
class ProcedureWindow : public QWidget
{
    Q_OBJECT

public:
    ProcedureWindow(const QString &procedure, DataContext &context, Request request = Request::None,
                    QWidget *parent = nullptr);
    ~ProcedureWindow() override;

    QString procedure() const { return m_procedure; }
    DataContext &context() const { return *m_context; }
    Request request() const { return m_request; }
    Response response() const { return m_response; }
    bool isFinished() const { return m_finished; }

    // The window's designed size in dialog units of its font; it is also its minimum size.
    void setDesignedSize(int widthDu, int heightDu, bool resizable);
    QSize designedSizePx() const;
    bool isResizable() const { return m_resizable; }
    // Dialog units of this window's font in pixels.
    int duX(int du) const;
    int duY(int du) const;
    // Places `w` at x, y with width and height in dialog units of this window's font.
    void place(QWidget *w, int x, int y, int width, int height) const;
    // The same for a line of text (an entry, a label, a drop-down list): never lower than the
    // height its font needs.
    void placeLine(QWidget *w, int x, int y, int width, int height) const;

    // The window as placed on the screen: its frame sub-window, or itself.
    QWidget *placedWindow() const;

    // Shows the window (in the frame's area when there is one), restores its placement and
    // brings it within the visible desktop.
    void openWindow();

    // Runs `child` in this window's context: this window is disabled until the child
    // finishes; then `done` gets the child's response.
    void runChild(ProcedureWindow *child, std::function<void(Response response)> done = {});
    bool hasRunningChild() const { return !m_child.isNull(); }
    ProcedureWindow *runningChild() const { return m_child.data(); }

    // Takes ownership of the context this window runs in, made for it alone (windows started
    // from the frame): it goes with the window.
    void adoptContext(std::unique_ptr<DataContext> context);

    // The window's wallpaper, drawn for its size by `paint` (the blue one of the forms and
    // lists, Images::loginWallpaper, unless a window has its own); none by default.
    using Wallpaper = std::function<QPixmap(const QSize &size)>;
    void setWallpaper(Wallpaper paint);

signals:
    void finished(Response response);

protected:
    // Ends the window with a response.
    void finish(Response response);
    // The order in which the Tab key goes through `order` (each widget after the one before
    // it). Windows set their tab order only through this: a widget that holds the widget before
    // it (a tab sheet after a button on one of its pages) stands for the widget it passes its
    // focus to (the sheet's tab bar), since Qt would move it, with what it holds, behind a part
    // of itself and break the chain the keyboard focus follows.
    void setTabOrder(const QList<QWidget *> &order);
    // Whether the window may close now (a form asks about unsaved changes here).
    virtual bool canClose() { return true; }
    // Opened after the window was made and before it shows; closed when it finishes.
    virtual void openTables() {}
    virtual void closeTables() {}
    // Called by openWindow() once the tables are open, before the window shows. Returning
    // false leaves the window unshown: it ends without ever appearing (a form's deletion, or
    // an insert whose priming was given up) and is finished as cancelled if it did not finish.
    virtual bool prepareWindow() { return true; }

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restorePlacement();
    // Keeps a window of the frame within the frame's area, growing the frame when it is smaller.
    void fitIntoFrame();
    void storePlacement();

    QString m_procedure;
    DataContext *m_context;
    std::unique_ptr<DataContext> m_ownedContext;
    Request m_request = Request::None;
    Response m_response = Response::None;
    bool m_finished = false;
    bool m_tablesOpen = false;
    bool m_resizable = false;
    bool m_opened = false;
    bool m_placed = false;   // shown and placed: its placement is stored when it closes
    QSize m_designedDu;
    QPointer<ProcedureWindow> m_child;
    QPointer<QMdiSubWindow> m_sub;
    Wallpaper m_paintWallpaper;
    QPixmap m_wallpaper;  // drawn for the window's size
};
