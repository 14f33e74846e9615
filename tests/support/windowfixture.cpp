/*
 * Makes the fixture's DataContext over path() on first use and fetches records through it by key.
 */
#include "windowfixture.h"

#include "datacontext.h"
#include "filemanager.h"

DataContext &WindowFixture::ctx()
{
    if (!m_ctx)
        m_ctx = std::make_unique<DataContext>(path());
    return *m_ctx;
}

bool WindowFixture::fetch(TableId table, int key, qint64 value)
{
    return ctx().file(table).fetch(key, {QVariant(value)});
}
