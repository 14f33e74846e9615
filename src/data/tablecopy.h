#pragma once

#include "schema.h"

#include <QString>
#include <vector>

// What `halvane copy` does: the nine tables of one installation, whole, with the audit of the
// changes made in them, into a place that holds none yet: a data directory's files or a
// PostgreSQL server, either way. Every row keeps its record number and its row identity, so
// keys and relations stay as they were, and a copy from files to a server and back gives the
// same tables; every entry of the audit keeps its number, time, operator and values, and the
// changes recorded on the target afterwards follow them. The copy is one transaction on the
// target; one that fails leaves the target as empty as it was, without tables or audit.
namespace TableCopy {

// Whether `location` names a server (a postgresql:// URI or a libpq key=value string) rather
// than a data directory.
bool isServer(const QString &location);

struct Copied {
    TableId table;
    qint64 rows = 0;
};

// What a copy carried: the rows of each table, and the entries of the audit (none when the
// source had no audit yet).
struct Summary {
    std::vector<Copied> tables;
    qint64 auditEntries = 0;
};

// Copies every table `from` holds, and its audit, to `to`. Refuses a target that holds any
// table of the program or an entry of an audit (or a source that holds no table), and a source
// or target whose audit is damaged or another program's, before anything is written. False
// with the reason in `error`.
bool copy(const QString &from, const QString &to, Summary *copied, QString *error);

} // namespace TableCopy
