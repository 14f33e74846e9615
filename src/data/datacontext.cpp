/*
 * Builds each context's store from process-wide settings read under one mutex: the store factory
 * first, else a PostgreSQL server if one is set, else the SQLite files of the directory. After the
 * store exists, one file manager and one relation manager are made for each table. Each manager
 * receives the context and reaches the store through it. Form history is a map in each context,
 * keyed by procedure name.
 */
#include "datacontext.h"

#include "pgstore.h"
#include "sqlitestore.h"

#include <mutex>

namespace {
std::mutex factoryMutex;
// Function-local statics are built at first use, whatever the order of static initialisation.
DataContext::StoreFactory &factory()
{
    static DataContext::StoreFactory f;
    return f;
}
QString &serverOfNewContexts()
{
    static QString s;
    return s;
}
} // namespace

DataContext::DataContext(QString directory)
    : m_dir(std::move(directory))
{
    {
        std::lock_guard lock(factoryMutex);
        if (factory())
            m_store = factory()(m_dir);
        else if (!serverOfNewContexts().isEmpty())
            m_store = std::make_unique<PgStore>(serverOfNewContexts());
    }
    // Also reached when the factory returns null, in which case the SQLite files are used.
    if (!m_store)
        m_store = std::make_unique<SqliteStore>(m_dir);
    makeManagers();
}

DataContext::DataContext(QString directory, std::unique_ptr<Store> store)
    : m_dir(std::move(directory))
    , m_store(std::move(store))
{
    makeManagers();
}

void DataContext::makeManagers()
{
    // Indexed by TableId, which is how file() and relation() look them up.
    for (int i = 0; i < TableCount; ++i) {
        m_files[size_t(i)] = std::make_unique<FileManager>(*this, TableId(i));
        m_relations[size_t(i)] = std::make_unique<RelationManager>(*this, TableId(i));
    }
}

DataContext::~DataContext()
{
    // The store closes every table still open; the managers go with it.
    m_relations = {};
    m_files = {};
    m_store.reset();
}

Record *DataContext::history(const QString &procedure)
{
    auto it = m_history.find(procedure);
    // The pointer points into the map. A later setHistory for the same procedure overwrites the
    // record it points at.
    return it == m_history.end() ? nullptr : &it->second;
}

void DataContext::setHistory(const QString &procedure, const Record &record)
{
    m_history[procedure] = record;
}

void DataContext::setServer(const QString &server)
{
    std::lock_guard lock(factoryMutex);
    // Only contexts made after this call use the new server. Existing contexts keep their store.
    serverOfNewContexts() = server;
}

QString DataContext::server()
{
    std::lock_guard lock(factoryMutex);
    return serverOfNewContexts();
}

void DataContext::setStoreFactory(StoreFactory factory_)
{
    std::lock_guard lock(factoryMutex);
    factory() = std::move(factory_);
}
