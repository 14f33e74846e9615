#include "faultycontexts.h"

#include "datacontext.h"
#include "faultystore.h"
#include "testbackend.h"

FaultyContexts::FaultyContexts()
{
    // The failing store is one over the table files: a test using it is for the files only.
    if (TestBackend::isServer())
        qFatal("FaultyContexts in a test run on the server: mark the test HALVANE_FILES_ONLY");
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
