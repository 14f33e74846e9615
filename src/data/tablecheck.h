#pragma once

#include "schema.h"
#include "store.h"

#include <QString>
#include <QStringList>
#include <vector>

// What `halvane check` does: opens every table as the program does (creating missing files),
// verifies each file and its keys, rebuilds damaged keys, and says how each table stands; then
// checks the audit of the changes and says how it stands, in a line of the same form.
struct TableCheckLine {
    TableId table;
    qint64 records = 0;
    enum State { Sound, Created, Repaired, Damaged, NotADatabase, Unreadable } state = Sound;
    bool readOnly = false;  // the file can only be read (its permissions, a read-only disk)
    QString detail;

    QString text() const;  // "databze_karet\t12\tsound", "...\tsound, read-only"
};

// "audit\t1250\tsound", "audit\t0\tnone yet", "audit\t1250\ttriggers restored\tmissing trigger
// AUDIT_NO_DELETE": the audit's line, the same on the files and on a server.
QString auditCheckText(const AuditCheck &audit);

struct TableCheckReport {
    std::vector<TableCheckLine> lines;
    AuditCheck audit;
    QStringList removedSuperJournals;  // stale super-journals removed from the directory
    // Nothing had to be repaired and nothing is left damaged: the tables (one made empty is
    // sound) and the audit (none made yet is sound).
    bool sound() const;
};

TableCheckReport checkTables(const QString &directory);

// Removes the super-journals in `directory` that no journal refers to any more, by SQLite's own
// rule, and returns their names. A super-journal is what SQLite writes beside the first table's
// file when a transaction spans several files ("-mj" and nine hexadecimal digits); it lists the
// journals of the transaction's files, and each of those journals refers to it by name once the
// commit has begun. One is kept while a journal it lists still exists and refers to it (the next
// open of that journal's file decides the transaction by it) or refers to none yet (a commit
// under way writes the super-journal first); an empty one is kept for a minute.
QStringList removeStaleSuperJournals(const QString &directory);
