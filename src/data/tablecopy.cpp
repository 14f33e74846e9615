#include "tablecopy.h"

#include "pgstore.h"
#include "sqlitestore.h"
#include "transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

namespace {

// Rows read from the source at a time.
constexpr int CopyPageRows = 2000;

QString label(TableId t)
{
    return QString::fromLatin1(tableDef(t).label);
}

// The tables of the program a location holds: files of the directory, or tables of the server.
bool tablesAt(const QString &location, std::vector<TableId> *present, QString *error)
{
    present->clear();
    if (TableCopy::isServer(location)) {
        PgStore server(location);
        const StoreResult r = server.tablesPresent(present);
        if (!r.ok())
            *error = QStringLiteral("the server %1 cannot be used: %2").arg(location, r.text);
        return r.ok();
    }
    for (const TableDef *def : allTables())
        if (QFileInfo::exists(QDir(location).filePath(def->fileName())))
            present->push_back(def->id);
    return true;
}

std::unique_ptr<Store> storeAt(const QString &location)
{
    if (TableCopy::isServer(location))
        return std::make_unique<PgStore>(location);
    return std::make_unique<SqliteStore>(location);
}

// How the audit of the changes stands at a location before the copy.
struct AuditState {
    bool present = false;     // the program's audit is there (a file, a table), empty or not
    bool hasEntries = false;  // and it records at least one change
};

// What the audit at a location is; false with the store's reason when it cannot be read or is
// not the program's (a damaged file, another program's file or table of its name).
StoreResult auditAt(const QString &location, AuditState *state)
{
    *state = {};
    std::unique_ptr<Store> store;
    if (TableCopy::isServer(location)) {
        auto server = std::make_unique<PgStore>(location);
        if (const StoreResult r = server->auditPresent(&state->present); !r.ok())
            return r;
        store = std::move(server);
    } else {
        state->present = QFileInfo::exists(QDir(location).filePath(QLatin1String(SqliteStore::auditFileName)));
        store = std::make_unique<SqliteStore>(location);
    }
    AuditQuery first;
    first.oldestFirst = true;
    first.limit = 1;
    std::vector<AuditEntry> entries;
    const StoreResult r = store->readAudit(first, &entries);
    state->hasEntries = !entries.empty();
    return r;
}

StoreResult copyTable(Store &source, Store &target, TableId table, qint64 *rows)
{
    // In the order of the row identity, page by page from the last row copied.
    PageRequest page;
    page.limit = CopyPageRows;
    std::vector<Record> records;
    for (;;) {
        StoreResult r = source.readPage(table, page, &records);
        if (!r.ok())
            return r;
        if (auto *server = dynamic_cast<PgStore *>(&target))
            r = server->insertAllAsRead(records);
        else
            for (const Record &record : records)
                if (r = target.insertAsRead(record); !r.ok())
                    break;
        if (!r.ok())
            return r;
        *rows += qint64(records.size());
        if (int(records.size()) < CopyPageRows)
            return {};
        page.hasRowId = true;
        page.fromRowId = records.back().rowId();
        page.inclusive = false;
    }
}

} // namespace

namespace TableCopy {

bool isServer(const QString &location)
{
    static const QRegularExpression keyValue(QStringLiteral("^\\s*[A-Za-z_]+\\s*="));
    return location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://")) ||
           keyValue.match(location).hasMatch();
}

bool copy(const QString &from, const QString &to, Summary *copied, QString *error)
{
    *copied = {};
    auto failWith = [&](const QString &text) {
        *error = text;
        return false;
    };
    if (!isServer(from) && !QFileInfo(from).isDir())
        return failWith(QStringLiteral("the data directory %1 does not exist").arg(from));
    std::vector<TableId> sourceTables, targetTables;
    if (!tablesAt(from, &sourceTables, error) || !tablesAt(to, &targetTables, error))
        return false;
    if (sourceTables.empty())
        return failWith(QStringLiteral("%1 holds no tables of the program").arg(from));
    // The audit goes along whole or not at all: one that is another program's or damaged is
    // refused before anything is made at the target, and one found damaged part way undoes the
    // copy.
    AuditState sourceAudit, targetAudit;
    auto unreadableAudit = [&](const StoreResult &r) {
        return QStringLiteral("the audit of the changes in %1 cannot be read (%2): nothing was copied, so that no "
                              "history is lost; see `halvane check`")
            .arg(from, r.text);
    };
    if (const StoreResult r = auditAt(from, &sourceAudit); !r.ok())
        return failWith(unreadableAudit(r));
    if (const StoreResult r = auditAt(to, &targetAudit); !r.ok())
        return failWith(QStringLiteral("%1 holds an audit of the changes that cannot be used (%2): the copy goes "
                                       "only where there is none")
                            .arg(to, r.text));
    if (!targetTables.empty() || targetAudit.hasEntries) {
        QStringList names;
        for (TableId t : targetTables)
            names << label(t);
        if (targetAudit.hasEntries)
            names << QStringLiteral("AUDIT");
        return failWith(QStringLiteral("%1 holds tables of the program already (%2): the copy goes only where there "
                                       "are none")
                            .arg(to, names.join(QStringLiteral(", "))));
    }
    const bool dirMade = !isServer(to) && !QFileInfo::exists(to);
    if (!isServer(to) && !QDir().mkpath(to))
        return failWith(QStringLiteral("the directory %1 cannot be made").arg(to));

    const std::unique_ptr<Store> source = storeAt(from);
    std::unique_ptr<Store> target = storeAt(to);
    std::vector<TableId> all;
    QString text;
    for (TableId t : sourceTables)
        if (source->open(t, &text) == OpenState::NotADatabase || !source->isOpen(t))
            return failWith(QStringLiteral("the table %1 of %2 cannot be read: %3").arg(label(t), from, text));
    Transaction tx(*target);
    // Whatever was made on the target is taken away again when the copy fails: the tables, and
    // the audit unless it was there (empty) before.
    auto undo = [&](const QString &reason) {
        tx.rollback();
        for (const TableDef *def : allTables())
            target->close(def->id);
        if (auto *server = dynamic_cast<PgStore *>(target.get())) {
            server->removeTables();
            if (!targetAudit.present)
                server->removeAudit();
        } else {
            // The audit's file is let go before it is taken away.
            target.reset();
            for (const TableDef *def : allTables())
                QFile::remove(QDir(to).filePath(def->fileName()));
            if (!targetAudit.present)
                QFile::remove(QDir(to).filePath(QLatin1String(SqliteStore::auditFileName)));
            if (dirMade)
                QDir().rmdir(to);
        }
        *copied = {};
        return failWith(reason);
    };
    for (const TableDef *def : allTables()) {
        const OpenState state = target->open(def->id, &text);
        if (state != OpenState::Created)
            return undo(QStringLiteral("the table %1 cannot be made in %2: %3").arg(label(def->id), to, text));
        all.push_back(def->id);
    }
    // A transaction that takes the audit when there is one to carry; the copy itself records
    // nothing, it is no change of an operator's.
    StoreResult r = sourceAudit.hasEntries ? tx.beginRecorded(all, PgStore::lockWaitMs) : tx.begin(all, PgStore::lockWaitMs);
    if (!r.ok())
        return undo(QStringLiteral("the copy cannot begin: %1").arg(r.text));
    for (TableId t : sourceTables) {
        Copied c{t, 0};
        r = copyTable(*source, *target, t, &c.rows);
        if (!r.ok())
            return undo(QStringLiteral("copying %1 failed: %2").arg(label(t), r.text));
        copied->tables.push_back(c);
    }
    if (sourceAudit.hasEntries) {
        // In the order the entries were written, page by page from the last one copied.
        AuditQuery page;
        page.oldestFirst = true;
        page.limit = CopyPageRows;
        std::vector<AuditEntry> entries;
        do {
            r = source->readAudit(page, &entries);
            if (!r.ok())
                return undo(unreadableAudit(r));
            r = target->appendAuditAsRead(entries);
            if (!r.ok())
                return undo(QStringLiteral("copying the audit of the changes failed: %1").arg(r.text));
            copied->auditEntries += qint64(entries.size());
            if (!entries.empty())
                page.afterId = entries.back().id;
        } while (int(entries.size()) == CopyPageRows);
    }
    r = tx.commit();
    if (!r.ok())
        return undo(QStringLiteral("the copy cannot be committed: %1").arg(r.text));
    return true;
}

} // namespace TableCopy
