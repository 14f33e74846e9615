#pragma once

#include "filemanager.h"
#include "record.h"
#include "relationmanager.h"
#include "store.h"

#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>

// Everything one window has of its own: its store connection and table instances, one file
// manager and one relation manager per table, and the history copies of its forms. Windows of
// the program never share a context; forms and reports run inside the context of the window
// that started them.
class DataContext
{
public:
    using StoreFactory = std::function<std::unique_ptr<Store>(const QString &directory)>;

    explicit DataContext(QString directory);
    // A context on the store given (the tables of a server, say, whatever new contexts get).
    DataContext(QString directory, std::unique_ptr<Store> store);
    ~DataContext();

    DataContext(const DataContext &) = delete;
    DataContext &operator=(const DataContext &) = delete;

    QString directory() const { return m_dir; }
    Store &store() { return *m_store; }
    FileManager &file(TableId table) { return *m_files[size_t(table)]; }
    RelationManager &relation(TableId table) { return *m_relations[size_t(table)]; }

    // The last record a form procedure saved in this context (for Ctrl+H).
    Record *history(const QString &procedure) ;
    void setHistory(const QString &procedure, const Record &record);

    // Where the tables of every new context are: a PostgreSQL server (a connection URI or a
    // libpq key=value string), or, when empty, the files of the context's directory.
    static void setServer(const QString &server);
    static QString server();

    // Tests and tools replace the store every new context gets (for example to inject faults).
    static void setStoreFactory(StoreFactory factory);

private:
    void makeManagers();

    QString m_dir;
    std::unique_ptr<Store> m_store;
    std::array<std::unique_ptr<FileManager>, TableCount> m_files;
    std::array<std::unique_ptr<RelationManager>, TableCount> m_relations;
    std::map<QString, Record> m_history;
};
