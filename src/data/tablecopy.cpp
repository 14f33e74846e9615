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

bool copy(const QString &from, const QString &to, std::vector<Copied> *copied, QString *error)
{
    copied->clear();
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
    if (!targetTables.empty()) {
        QStringList names;
        for (TableId t : targetTables)
            names << label(t);
        return failWith(QStringLiteral("%1 holds tables of the program already (%2): the copy goes only where there "
                                       "are none")
                            .arg(to, names.join(QStringLiteral(", "))));
    }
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
    // Whatever was made on the target is taken away again when the copy fails.
    auto undo = [&](const QString &reason) {
        tx.rollback();
        for (const TableDef *def : allTables())
            target->close(def->id);
        if (auto *server = dynamic_cast<PgStore *>(target.get()))
            server->removeTables();
        else
            for (const TableDef *def : allTables())
                QFile::remove(QDir(to).filePath(def->fileName()));
        copied->clear();
        return failWith(reason);
    };
    for (const TableDef *def : allTables()) {
        const OpenState state = target->open(def->id, &text);
        if (state != OpenState::Created)
            return undo(QStringLiteral("the table %1 cannot be made in %2: %3").arg(label(def->id), to, text));
        all.push_back(def->id);
    }
    StoreResult r = tx.begin(all, PgStore::lockWaitMs);
    if (!r.ok())
        return undo(QStringLiteral("the copy cannot begin: %1").arg(r.text));
    for (TableId t : sourceTables) {
        Copied c{t, 0};
        r = copyTable(*source, *target, t, &c.rows);
        if (!r.ok())
            return undo(QStringLiteral("copying %1 failed: %2").arg(label(t), r.text));
        copied->push_back(c);
    }
    r = tx.commit();
    if (!r.ok())
        return undo(QStringLiteral("the copy cannot be committed: %1").arg(r.text));
    return true;
}

} // namespace TableCopy
