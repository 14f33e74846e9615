#include "faultycontexts.h"

#include "datacontext.h"
#include "faultystore.h"

FaultyContexts::FaultyContexts()
{
    DataContext::setStoreFactory([this](const QString &dir) {
        auto s = std::make_unique<FaultyStore>(dir);
        m_last = s.get();
        return std::unique_ptr<Store>(std::move(s));
    });
}

FaultyContexts::~FaultyContexts()
{
    DataContext::setStoreFactory({});
}
