#pragma once

#include "schema.h"
#include "scratchdir.h"
#include "scriptedreporter.h"
#include "widgettest.h"

#include <memory>

class QAbstractButton;

// What a window test works in: a fresh data directory, a reporter that records every message
// and answers from its script, the test's own context and the windows it opened. The context
// opens at its first use, after the rows the test put into the tables; the windows are deleted
// before it goes.
class WindowFixture
{
public:
    WindowFixture() = default;
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    QString path() const { return m_dir.path(); }
    ScriptedReporter &reporter() { return m_reporter; }
    DataContext &ctx();
    WidgetTest::Windows &windows() { return m_windows; }
    // The response of the window of this test that finished last.
    Response response() const { return m_windows.lastResponse(); }

    // Makes a window of type W in the context (a list), keeps it and opens it.
    template<typename W> W *open()
    {
        auto *w = m_windows.keep(new W(ctx()));
        w->openWindow();
        return w;
    }
    // Makes a form of type W with `request` in the context, keeps it and opens it.
    template<typename W> W *openForm(Request request)
    {
        return WidgetTest::openWithRequest<W>(m_windows, ctx(), request);
    }
    // Reads the record of `table` whose `key` starts with `value` into the table's buffer, as a
    // list does for a change, a view or a deletion, and opens a form of type W on it with
    // `request`: null when there is no such record.
    template<typename W> W *openFormOn(Request request, TableId table, int key, qint64 value)
    {
        return fetch(table, key, value) ? openForm<W>(request) : nullptr;
    }
    // Reads that record into the buffer of `table` in the context; false when there is none.
    bool fetch(TableId table, int key, qint64 value);
    // Clicks `button` of `owner` and keeps the window it started: null when it started none of
    // type W.
    template<typename W> W *runFrom(ProcedureWindow *owner, QAbstractButton *button)
    {
        return WidgetTest::runFrom<W>(m_windows, owner, button);
    }

private:
    ScratchDir m_dir;
    ScriptedReporter m_reporter;
    std::unique_ptr<DataContext> m_ctx;
    WidgetTest::Windows m_windows;
};
