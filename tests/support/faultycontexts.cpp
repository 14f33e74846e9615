/*
 * While an object lives, every new context's store is wrapped in a FaultyStore, and a pointer to
 * the latest one is kept; the destructor puts back the test run's factory.
 */
#include "faultycontexts.h"

#include "datacontext.h"
#include "faultystore.h"
#include "testbackend.h"

FaultyContexts::FaultyContexts()
{
    DataContext::setStoreFactory([this](const QString &dir) {
        auto s = std::make_unique<FaultyStore>(TestBackend::storeFor(dir));
        m_last = s.get();
        return std::unique_ptr<Store>(std::move(s));
    });
}

FaultyContexts::~FaultyContexts()
{
    // New contexts get the stores of the test run again.
    DataContext::setStoreFactory(TestBackend::isServer() ? DataContext::StoreFactory(TestBackend::storeFor)
                                                         : DataContext::StoreFactory());
}
