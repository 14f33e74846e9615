#pragma once

#include "schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// How the simulated communication service reaches the program's tables, as the real service
// does: the table files of a data directory through plain SQLite connections (one a file), or
// the tables on a PostgreSQL server through one libpq connection. Nothing of the program's own
// store is used; only the table and file names come from its schema. Statements are written
// once for both, with `?` for each value; each names the table it runs on.
class ServiceTables
{
public:
    enum class Outcome {
        Done,
        Busy,    // another station holds a lock past the wait: the caller rolls back and tries again
        Failed,  // error() tells why
    };

    // `busyTimeoutMs`: how long one statement waits for a lock before it is Busy.
    static std::unique_ptr<ServiceTables> files(const QString &dataDir, int busyTimeoutMs);
    static std::unique_ptr<ServiceTables> server(const QString &connection, int busyTimeoutMs);

    virtual ~ServiceTables() = default;

    // Connects to the given tables; false with the reason when one is missing or unreachable.
    virtual bool open(const std::vector<TableId> &tables, QString *error) = 0;

    // Runs one statement on `table` with the values bound in order; the rows it returns (each
    // value as text), and how many rows it changed.
    virtual Outcome exec(TableId table, const char *sql, const QList<QVariant> &values = {},
                         std::vector<QStringList> *rows = nullptr, qint64 *changed = nullptr) = 0;

    // A write transaction on one table. A commit that is Busy leaves the transaction open.
    virtual Outcome begin(TableId table) = 0;
    virtual Outcome commit(TableId table) = 0;
    virtual void rollback(TableId table) = 0;

    // The last failure: the table's or the server's own text.
    virtual QString error() const = 0;
};
