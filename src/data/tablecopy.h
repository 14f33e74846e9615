#pragma once

#include "schema.h"

#include <QString>
#include <vector>

// What `halvane copy` does: the nine tables of one installation, whole, into a place that holds
// none yet: a data directory's files or a PostgreSQL server, either way. Every row keeps its
// record number and its row identity, so keys and relations stay as they were, and a copy from
// files to a server and back gives the same tables. The copy is one transaction on the target;
// one that fails leaves the target as empty as it was.
namespace TableCopy {

// Whether `location` names a server (a postgresql:// URI or a libpq key=value string) rather
// than a data directory.
bool isServer(const QString &location);

struct Copied {
    TableId table;
    qint64 rows = 0;
};

// Copies every table `from` holds to `to`. Refuses a target that holds any table of the
// program (or a source that holds none). False with the reason in `error`.
bool copy(const QString &from, const QString &to, std::vector<Copied> *copied, QString *error);

} // namespace TableCopy
