#include "windowfixture.h"

#include "datacontext.h"

DataContext &WindowFixture::ctx()
{
    if (!m_ctx)
        m_ctx = std::make_unique<DataContext>(path());
    return *m_ctx;
}
