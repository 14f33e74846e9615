#include "sqlitestore.h"

#include "czechcollation.h"
#include "decimaltext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace {

// A key of a table with rows whose statement ran longer than this was built over them...
constexpr qint64 BuildPauseAfterMs = 100;
// ...and the file is left to other connections for this long (more than the longest sleep of
// a busy handler, ours or SQLite's, so that a writer waiting on the file surely gets it).
constexpr int BuildPauseMs = 250;
// How long a wait for another station's lock sleeps between its tries (and between the runs
// of the wait hook, which keep the windows painted).
constexpr int WaitStepMs = 20;

SqliteStore::WaitHook &waitHook()
{
    static SqliteStore::WaitHook hook;
    return hook;
}

QString quoted(const char *name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

bool hasDecimals(const FieldDef &f)
{
    return f.type == FieldType::Decimal && f.decimals > 0;
}

QString optCondition(const TableDef &def, const std::vector<int> &fields, const QString &alias)
{
    QStringList parts;
    for (int f : fields) {
        const FieldDef &fd = def.fields[size_t(f)];
        const QString col = alias + quoted(fd.name);
        parts << (fd.isText() ? col + QStringLiteral(" = ''") : col + QStringLiteral(" = 0"));
    }
    return QStringLiteral("NOT (") + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

// A field as a query orders and compares it: a name of the people, months or categories in
// Czech (the collation the program's connections have), any other text as SQLite's NOCASE.
QString orderTerm(const TableDef &def, int field, const QString &alias)
{
    const FieldDef &fd = def.fields[size_t(field)];
    QString t = alias + quoted(fd.name);
    if (fd.isText())
        t += def.ordersInCzech(field) ? QStringLiteral(" COLLATE ") + QLatin1String(CzechCollation::name)
                                      : QStringLiteral(" COLLATE NOCASE");
    return t;
}

QString indexName(const TableDef &def, const KeyDef &key)
{
    QString n = QString::fromLatin1(key.label);
    n.replace(QLatin1Char(':'), QLatin1Char('_'));
    return QString::fromLatin1(def.label) + QLatin1Char('_') + n.section(QLatin1Char('_'), 1);
}

// A key as the file keeps it, in the words SQLite keeps it in (so that a key made otherwise is
// seen). Text components are in SQLite's own NOCASE, also those the program lists in Czech: a
// file must not name a collation that only the program has, or a plain client could neither
// write a row into the table nor check or rebuild the file.
QString indexSql(const TableDef &def, const KeyDef &key)
{
    QStringList cols;
    for (int f : key.fields) {
        const FieldDef &fd = def.fields[size_t(f)];
        cols << quoted(fd.name) + (fd.isText() ? QStringLiteral(" COLLATE NOCASE") : QString());
    }
    QString sql = QStringLiteral("CREATE %1INDEX \"%2\" ON %3 (%4)")
                      .arg(key.unique ? QStringLiteral("UNIQUE ") : QString(), indexName(def, key),
                           quoted(def.label), cols.join(QStringLiteral(", ")));
    if (key.opt)
        sql += QStringLiteral(" WHERE ") + optCondition(def, key.fields, QString());
    return sql;
}

// The keys the table's file holds: the table's keys but its row identity (which needs no index
// of its own), and the program's own indexes beside them.
std::vector<const KeyDef *> fileKeys(const TableDef &def)
{
    std::vector<const KeyDef *> keys;
    for (const KeyDef &k : def.keys)
        if (!(k.primary && k.fields.size() == 1 && k.fields[0] == def.rowIdField))
            keys.push_back(&k);
    for (const KeyDef &k : def.extraKeys)
        keys.push_back(&k);
    return keys;
}

int exec(sqlite3 *db, const QString &sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

int exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Settings every connection of the store gets: extended result codes, and double-quoted texts
// taken for names only, so that a name the table does not have is an error and never a
// string constant (which SQLite would otherwise read it as, and even index).
void configureConnection(sqlite3 *db)
{
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

// The rows of a one-column query, as text.
QStringList texts(sqlite3 *db, const QString &sql, const QString &arg = QString(), int *rc = nullptr)
{
    QStringList out;
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    int r = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr);
    if (r == SQLITE_OK) {
        const QByteArray a = arg.toUtf8();
        if (!arg.isNull())
            sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        while ((r = sqlite3_step(st)) == SQLITE_ROW) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            out << (p ? QString::fromUtf8(p, sqlite3_column_bytes(st, 0)) : QString());
        }
        if (r == SQLITE_DONE)
            r = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc)
        *rc = r;
    return out;
}

QStringList columnsOf(sqlite3 *db, const QString &schema, const char *table, int *rc)
{
    return texts(db, QStringLiteral("SELECT name FROM pragma_table_info(?, '%1') ORDER BY cid").arg(schema),
                 QLatin1String(table), rc);
}

// Whether the columns of a table in a file are the table's layout: the same names (SQLite does
// not tell letter case apart in them) in the same order, no more and no fewer. A table of our
// name with other columns belongs to another program.
bool sameLayout(const TableDef &def, const QStringList &columns)
{
    if (columns.size() != qsizetype(def.fields.size()))
        return false;
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(QLatin1String(def.fields[size_t(i)].name), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// The system refused the file for writing (its permissions), as opposed to failing to read it.
bool refusedAccess(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_READONLY || primary == SQLITE_AUTH;
}

// How an existing file that could not be opened stands: held by another station longer than
// the wait, not a table of ours, or not readable just now (a device error).
OpenState existingFileState(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenState::Locked;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return OpenState::NotADatabase;
    default:
        return OpenState::Unreadable;
    }
}

// A name in a statement, as SQLite quotes it.
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A connection of the store's own to a file that is no table of the program's (a copy to check,
// a file built anew): the settings of every connection, and the Czech order for the keys a file
// of an earlier version made in it.
sqlite3 *openPlain(const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    configureConnection(db);
    CzechCollation::install(db);
    return db;
}

// SQLite's own handle of a connection's main file. The file is read through it, never through a
// handle of our own: closing another handle of the file would drop the locks SQLite holds on it
// (the system's locks belong to the process, not to the handle).
sqlite3_file *fileOf(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK)
        return nullptr;
    return file && file->pMethods ? file : nullptr;
}

qint64 sizeOf(sqlite3_file *file)
{
    sqlite3_int64 size = -1;
    return file && file->pMethods->xFileSize(file, &size) == SQLITE_OK ? qint64(size) : -1;
}

// The file's change counter (bytes 24 to 27 of its header): every commit moves it on.
quint32 changeCounter(sqlite3_file *file)
{
    uchar bytes[4] = {};
    if (!file || file->pMethods->xRead(file, bytes, 4, 24) != SQLITE_OK)
        return 0;
    return qFromBigEndian<quint32>(bytes);
}

// The database file copied, through SQLite's handle, to a new file `to`. The caller holds a
// lock that keeps writers out meanwhile.
bool copyFile(sqlite3_file *from, const QString &to, QString *error)
{
    const qint64 size = sizeOf(from);
    QFile out(to);
    if (size < 0 || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = size < 0 ? QStringLiteral("the size of the file cannot be read") : out.errorString();
        return false;
    }
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        const int n = int(std::min<qint64>(chunk.size(), size - at));
        const int rc = from->pMethods->xRead(from, chunk.data(), n, at);
        if (rc != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errstr(rc));
            return false;
        }
        if (out.write(chunk.constData(), n) != n) {
            *error = out.errorString();
            return false;
        }
        at += n;
    }
    if (!out.flush()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

// A file removed through SQLite's file layer, as SQLite removes its journals.
void removeThroughVfs(const QString &path)
{
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (vfs && QFileInfo::exists(path))
        vfs->xDelete(vfs, path.toUtf8().constData(), 0);
}

QString megabytes(qint64 bytes)
{
    return QString::number(std::ceil(double(bytes) / (1024.0 * 1024.0) * 10.0) / 10.0, 'f', 1);
}

// Beside a table's file while its repair builds the file anew.
constexpr const char *repairSuffix = "-repair";

} // namespace

PageRequest PageRequest::forKey(const KeyDef &key)
{
    PageRequest r;
    r.order = key.fields;
    r.optKey = key.opt;
    return r;
}

PageRequest PageRequest::forKey(const TableDef &def, int key)
{
    return forKey(def.keys[size_t(key)]);
}

SqliteStore::SqliteStore(QString directory)
    : m_dir(std::move(directory))
{
}

SqliteStore::~SqliteStore()
{
    if (m_txHost)
        rollback();
    for (int i = 0; i < TableCount; ++i)
        close(TableId(i));
    if (m_audit) {
        finalizeCached(m_audit);
        sqlite3_close(m_audit);
    }
}

QString SqliteStore::filePath(TableId table) const
{
    return QDir(m_dir).filePath(tableDef(table).fileName());
}

QStringList SqliteStore::schemaSql(const TableDef &def)
{
    QStringList cols;
    for (int i = 0; i < int(def.fields.size()); ++i) {
        const FieldDef &f = def.fields[size_t(i)];
        if (i == def.rowIdField) {
            // The row identity itself: a row inserted without it gets the next number.
            cols << quoted(f.name) + QStringLiteral(" INTEGER PRIMARY KEY");
        } else if (f.isText() || hasDecimals(f)) {
            cols << quoted(f.name) + (hasDecimals(f) ? QStringLiteral(" TEXT NOT NULL DEFAULT '0.") +
                                                            QString(f.decimals, QLatin1Char('0')) + QLatin1Char('\'')
                                                      : QStringLiteral(" TEXT NOT NULL DEFAULT ''"));
        } else {
            cols << quoted(f.name) + QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
        }
    }
    QStringList sql;
    sql << QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(def.label), cols.join(QStringLiteral(", ")));
    for (const KeyDef *k : fileKeys(def))
        sql << indexSql(def, *k);
    return sql;
}

StoreResult SqliteStore::createSchema(sqlite3 *db, const TableDef &def, bool tableExists)
{
    if (!tableExists) {
        const int rc = exec(db, schemaSql(def).first());
        if (rc != SQLITE_OK)
            return failure(db, rc);
    }
    int rc = SQLITE_OK;
    const bool hasRows = !texts(db, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoted(def.label)), QString(), &rc).isEmpty();
    if (rc != SQLITE_OK)
        return failure(db, rc);
    for (const KeyDef *k : fileKeys(def)) {
        const QString want = indexSql(def, *k);
        const QString name = indexName(def, *k);
        const QStringList made =
            texts(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name=?"), name, &rc);
        if (rc != SQLITE_OK)
            return failure(db, rc);
        if (made == QStringList{want})
            continue;
        QElapsedTimer built;
        built.start();
        if (made.isEmpty()) {
            rc = exec(db, want);
        } else {
            // A key made otherwise (by an earlier version of the program, in a collation of its
            // own) is made anew in one transaction: no connection ever finds the table without it.
            rc = exec(db, "BEGIN IMMEDIATE");
            if (rc == SQLITE_OK)
                rc = exec(db, QStringLiteral("DROP INDEX \"%1\"").arg(name));
            if (rc == SQLITE_OK)
                rc = exec(db, want);
            if (rc == SQLITE_OK)
                rc = exec(db, "COMMIT");
        }
        if (rc != SQLITE_OK) {
            const StoreResult r = failure(db, rc);
            if (!sqlite3_get_autocommit(db))
                exec(db, "ROLLBACK");
            return r;
        }
        // A key built over many rows (one missing from a log that another program wrote) held
        // the file for a while: the communication service's writes that waited meanwhile get
        // their turn before the next key is built, so none of them waits for all the keys.
        if (hasRows && built.elapsed() > BuildPauseAfterMs)
            sqlite3_sleep(BuildPauseMs);
    }
    return {};
}

void SqliteStore::setWaitHook(WaitHook hook)
{
    waitHook() = std::move(hook);
}

int SqliteStore::onBusy(void *store, int tries)
{
    return static_cast<SqliteStore *>(store)->keepWaiting(tries) ? 1 : 0;
}

// SQLite's busy handler: waits up to the statement's wait, running the wait hook between tries.
bool SqliteStore::keepWaiting(int tries)
{
    if (tries == 0)
        m_waited.start();
    if (m_waited.elapsed() >= m_waitMs)
        return false;
    if (waitHook() && !m_waiting) {
        m_waiting = true;
        waitHook()(m_waited.elapsed());
        m_waiting = false;
    }
    const qint64 left = m_waitMs - m_waited.elapsed();
    if (left > 0)
        sqlite3_sleep(int(std::min<qint64>(left, WaitStepMs)));
    return true;
}

StoreResult SqliteStore::refusedWhileWaiting() const
{
    return {StoreStatus::Busy, QStringLiteral("the table waits for a lock held by another station")};
}

OpenState SqliteStore::open(TableId table, QString *errorText)
{
    Table &t = m_tables[size_t(table)];
    if (t.db)
        return t.readOnly ? OpenState::ReadOnly : OpenState::Opened;
    if (m_waiting) {
        if (errorText)
            *errorText = refusedWhileWaiting().text;
        return OpenState::Locked;
    }
    const TableDef &def = tableDef(table);
    const QString path = filePath(table);
    const QFileInfo info(path);
    const bool existed = info.exists();
    // A file without any write permission is opened for reading only, whoever runs the program.
    const bool noWriteBits =
        existed && !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    bool readOnly = noWriteBits || (existed && !info.isWritable());
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (!existed)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    // SQLite takes file names in UTF-8 on every system (on Windows the local 8-bit encoding of
    // QFile::encodeName would lose the letters of a Czech directory name).
    const QByteArray name = path.toUtf8();
    int rc = sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK && !existed) {
        if (errorText)
            *errorText = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return OpenState::Failed;
    }
    if (rc != SQLITE_OK && !readOnly && refusedAccess(rc)) {
        // Refused for writing: try once more for reading only. A device error is no refusal:
        // taken for one, it would leave a sound table read-only until the window closes.
        sqlite3_close(db);
        db = nullptr;
        readOnly = true;
        rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    }
    if (rc != SQLITE_OK) {
        if (errorText)
            *errorText = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        return existingFileState(rc);
    }
    sqlite3_busy_handler(db, &SqliteStore::onBusy, this);
    configureConnection(db);
    CzechCollation::install(db);
    // Reading the schema first: a file that is not a database fails here, before anything is written.
    sqlite3_stmt *st = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?", -1, &st, nullptr);
    int found = 0;
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, def.label, -1, SQLITE_STATIC);
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            found = sqlite3_column_int(st, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    // Another program's database under the table's name: never written into. (An empty file,
    // or a database without any table, becomes the table.)
    int tables = 0;
    if (rc == SQLITE_OK && existed && !found) {
        rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type='table'", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                tables = sqlite3_column_int(st, 0);
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
    }
    if (rc != SQLITE_OK) {
        if (errorText)
            *errorText = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return existed ? existingFileState(rc) : OpenState::Failed;
    }
    if (tables > 0) {
        if (errorText)
            *errorText = QStringLiteral("no table %1").arg(QLatin1String(def.label));
        sqlite3_close(db);
        return OpenState::NotADatabase;
    }
    // A table of our name whose columns are not the layout's is not ours either: reading it
    // would show another program's values as ours, and writing it would damage them.
    if (found) {
        const QStringList columns = columnsOf(db, QStringLiteral("main"), def.label, &rc);
        if (rc != SQLITE_OK || !sameLayout(def, columns)) {
            if (errorText)
                *errorText = rc != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(db))
                                             : QStringLiteral("the table %1 has other columns than the program's (%2)")
                                                   .arg(QLatin1String(def.label), columns.join(QStringLiteral(", ")));
            sqlite3_close(db);
            return rc != SQLITE_OK ? existingFileState(rc) : OpenState::NotADatabase;
        }
    }
    if (!readOnly) {
        exec(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
        exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
        // A table with a secret (the address book's passwords) keeps no bytes of a value
        // written over or deleted: SQLite would leave them in the page's free space.
        if (def.hasSecretField())
            exec(db, QStringLiteral("PRAGMA secure_delete=ON"));
        const StoreResult r = createSchema(db, def, found != 0);
        if (!r.ok() && (!found || r.status != StoreStatus::Busy)) {
            if (errorText)
                *errorText = r.text;
            sqlite3_close(db);
            if (!existed)
                QFile::remove(path);
            // Only making a table that is not there yet is a creation that failed; our own
            // table whose keys could not be checked just now is tried again at the next use.
            if (!found)
                return OpenState::Failed;
            return r.status == StoreStatus::Corrupt || r.status == StoreStatus::NotADatabase ? OpenState::NotADatabase
                                                                                              : OpenState::Unreadable;
        }
    } else if (!found) {
        if (errorText)
            *errorText = QStringLiteral("no table %1").arg(QLatin1String(def.label));
        sqlite3_close(db);
        return OpenState::NotADatabase;
    }
    t.db = db;
    t.readOnly = readOnly;
    if (readOnly)
        return OpenState::ReadOnly;
    return existed ? OpenState::Opened : OpenState::Created;
}

void SqliteStore::finalizeCached(sqlite3 *db)
{
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it->first.first == db) {
            sqlite3_finalize(it->second);
            it = m_cache.erase(it);
        } else {
            ++it;
        }
    }
}

void SqliteStore::close(TableId table)
{
    Table &t = m_tables[size_t(table)];
    if (!t.db || m_waiting)
        return;  // left open during a wait: closed with the store, or at a later close
    if (m_txHost == t.db)
        rollback();
    finalizeCached(t.db);
    sqlite3_close(t.db);
    t = Table{};
}

bool SqliteStore::isOpen(TableId table) const
{
    return m_tables[size_t(table)].db != nullptr;
}

bool SqliteStore::isReadOnly(TableId table) const
{
    return m_tables[size_t(table)].readOnly;
}

SqliteStore::Target SqliteStore::target(TableId table) const
{
    if (m_txHost) {
        auto it = m_txAliases.find(table);
        if (it != m_txAliases.end())
            return {m_txHost, it->second};
    }
    return {m_tables[size_t(table)].db, QStringLiteral("main")};
}

StoreResult SqliteStore::failure(sqlite3 *db, int rc) const
{
    StoreResult r;
    r.text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        r.status = StoreStatus::Busy;
        break;
    case SQLITE_CONSTRAINT:
        r.status = StoreStatus::Duplicate;
        break;
    case SQLITE_FULL:
        r.status = StoreStatus::Full;
        break;
    case SQLITE_IOERR:
        r.status = StoreStatus::IoError;
        break;
    case SQLITE_READONLY:
        r.status = StoreStatus::ReadOnly;
        break;
    case SQLITE_CORRUPT:
        r.status = StoreStatus::Corrupt;
        break;
    case SQLITE_NOTADB:
        r.status = StoreStatus::NotADatabase;
        break;
    default:
        r.status = StoreStatus::Error;
    }
    return r;
}

sqlite3_stmt *SqliteStore::prepare(sqlite3 *db, const QString &sql, StoreResult *result)
{
    // Every read and write prepares its statements here: none while the store waits.
    if (m_waiting) {
        *result = refusedWhileWaiting();
        return nullptr;
    }
    if (!db) {
        *result = {StoreStatus::Error, QStringLiteral("table not open")};
        return nullptr;
    }
    const auto key = std::make_pair(db, sql);
    auto it = m_cache.find(key);
    if (it != m_cache.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        // The store's reason alone: a message never shows a statement.
        *result = failure(db, rc);
        return nullptr;
    }
    m_cache.emplace(key, st);
    return st;
}

void SqliteStore::bindValue(sqlite3_stmt *st, int index, const FieldDef &field, const QVariant &value) const
{
    if (hasDecimals(field)) {
        const QByteArray t = DecimalText::fromUnits(value.toLongLong(), field.decimals).toUtf8();
        sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    } else if (field.isText()) {
        const QByteArray t = value.toString().toUtf8();
        sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_int64(st, index, value.toLongLong());
    }
}

void SqliteStore::readRow(sqlite3_stmt *st, const TableDef &def, Record *out) const
{
    *out = Record(def.id);
    out->setRowId(sqlite3_column_int64(st, 0));
    for (int i = 0; i < int(def.fields.size()); ++i) {
        const FieldDef &f = def.fields[size_t(i)];
        const int col = i + 1;
        const int type = sqlite3_column_type(st, col);
        if (f.isText()) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
            out->setText(i, p ? QString::fromUtf8(p, sqlite3_column_bytes(st, col)) : QString());
        } else if (hasDecimals(f)) {
            if (type == SQLITE_FLOAT)
                out->setInteger(i, qint64(std::llround(sqlite3_column_double(st, col) * double(DecimalText::scale(f.decimals)))));
            else if (type == SQLITE_INTEGER)
                out->setInteger(i, sqlite3_column_int64(st, col) * DecimalText::scale(f.decimals));
            else {
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
                out->setInteger(i, p ? DecimalText::toUnits(QString::fromUtf8(p), f.decimals) : 0);
            }
        } else if (type == SQLITE_FLOAT) {
            out->setInteger(i, qint64(std::llround(sqlite3_column_double(st, col))));
        } else {
            out->setInteger(i, sqlite3_column_int64(st, col));
        }
    }
}

QString SqliteStore::whereSql(const TableDef &def, const std::vector<Condition> &where, const QString &alias) const
{
    static const char *ops[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};
    QStringList parts;
    for (const Condition &c : where) {
        if (c.op == Condition::In) {
            const qsizetype n = c.value.toList().size();
            parts << (n == 0 ? QStringLiteral("0")
                             : orderTerm(def, c.field, alias) + QStringLiteral(" IN (") +
                                   QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'));
            continue;
        }
        parts << orderTerm(def, c.field, alias) + QLatin1String(ops[c.op]) + QLatin1Char('?');
    }
    return parts.join(QStringLiteral(" AND "));
}

void SqliteStore::bindWhere(sqlite3_stmt *st, int *index, const TableDef &def, const std::vector<Condition> &where) const
{
    for (const Condition &c : where) {
        if (c.op == Condition::In) {
            for (const QVariant &v : c.value.toList())
                bindValue(st, (*index)++, def.fields[size_t(c.field)], v);
            continue;
        }
        bindValue(st, (*index)++, def.fields[size_t(c.field)], c.value);
    }
}

namespace {
QString selectList(const TableDef &def)
{
    QStringList cols{QStringLiteral("rowid")};
    for (const FieldDef &f : def.fields)
        cols << quoted(f.name);
    return cols.join(QStringLiteral(", "));
}
// One term of a page's position: an order field, or the row identity (field -1).
struct PositionTerm {
    int field;
    QVariant value;
};

// The terms of a page's position: the values of the leading order fields it gives and, after
// all of them, the row identity.
std::vector<PositionTerm> positionTerms(const PageRequest &req)
{
    std::vector<PositionTerm> terms;
    for (size_t i = 0; i < req.from.size() && i < req.order.size(); ++i)
        terms.push_back({req.order[i], req.from[i]});
    if (req.hasRowId && req.from.size() >= req.order.size())
        terms.push_back({-1, QVariant::fromValue<qint64>(req.fromRowId)});
    return terms;
}

// Whether an equality condition of the request fixes `field` to `value` already.
bool fixedTo(const PageRequest &req, int field, const QVariant &value)
{
    return std::any_of(req.where.begin(), req.where.end(), [&](const Condition &c) {
        return c.field == field && c.op == Condition::Eq && c.value == value;
    });
}
} // namespace

StoreResult SqliteStore::readPage(TableId table, const PageRequest &req, std::vector<Record> *out)
{
    out->clear();
    const TableDef &def = tableDef(table);
    const Target tg = target(table);
    QStringList common;
    if (req.optKey && !req.order.empty())
        common << optCondition(def, req.order, QString());
    if (!req.where.empty())
        common << whereSql(def, req.where, QString());
    QStringList order;
    const QString dir = req.backwards ? QStringLiteral(" DESC") : QString();
    for (int f : req.order)
        order << orderTerm(def, f, QString()) + dir;
    order << QStringLiteral("rowid") + dir;
    // Rows picked by a list of values are few: they are read by that list and sorted, and the
    // position must not lead SQLite to walk an index instead (a unary plus keeps a term off it).
    const bool picked =
        std::any_of(req.where.begin(), req.where.end(), [](const Condition &c) { return c.op == Condition::In; });
    const QString plus = picked ? QStringLiteral("+") : QString();
    auto term = [&](const PositionTerm &t) {
        return plus + (t.field < 0 ? QStringLiteral("rowid") : orderTerm(def, t.field, QString()));
    };
    auto bindTerm = [&](sqlite3_stmt *st, int *idx, const PositionTerm &t) {
        if (t.field < 0)
            sqlite3_bind_int64(st, (*idx)++, t.value.toLongLong());
        else
            bindValue(st, (*idx)++, def.fields[size_t(t.field)], t.value);
    };

    // The rows after a position of several terms are read level by level: first those equal to
    // it in every term but the last and beyond it in that one, then those equal in one term
    // fewer and beyond it in the next, down to those beyond it in the first term. Each level is a
    // seek of the index by its equal terms and one bound: SQLite bounds an index by a row value
    // on its leading column only, and would read every row of an equal leading value up to the
    // position (the rows of a blank note, of one door unit) at each page.
    const std::vector<PositionTerm> terms = positionTerms(req);
    const QString strict = req.backwards ? QStringLiteral(" < ?") : QStringLiteral(" > ?");
    const QString deepest = req.inclusive ? (req.backwards ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?")) : strict;
    for (int level = int(terms.size()) - 1; level >= (terms.empty() ? -1 : 0); --level) {
        const int remaining = req.limit > 0 ? req.limit - int(out->size()) : 0;
        if (req.limit > 0 && remaining <= 0)
            break;
        // A level beyond a value that a condition fixes holds no row.
        if (level >= 0 && level < int(terms.size()) - 1 && terms[size_t(level)].field >= 0 &&
            fixedTo(req, terms[size_t(level)].field, terms[size_t(level)].value))
            continue;
        QStringList conds = common;
        for (int i = 0; i < level; ++i)
            conds << term(terms[size_t(i)]) + QStringLiteral(" = ?");
        if (level >= 0)
            conds << term(terms[size_t(level)]) + (level == int(terms.size()) - 1 ? deepest : strict);
        QString sql = QStringLiteral("SELECT %1 FROM %2.%3").arg(selectList(def), tg.schema, quoted(def.label));
        if (!conds.isEmpty())
            sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
        // The limit is bound, so that each level is one statement however many rows it still needs.
        if (req.limit > 0)
            sql += QStringLiteral(" LIMIT ?");
        StoreResult result;
        sqlite3_stmt *st = prepare(tg.db, sql, &result);
        if (!st) {
            out->clear();
            return result;
        }
        int idx = 1;
        bindWhere(st, &idx, def, req.where);
        for (int i = 0; i <= level; ++i)
            bindTerm(st, &idx, terms[size_t(i)]);
        if (req.limit > 0)
            sqlite3_bind_int(st, idx++, remaining);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Record r;
            readRow(st, def, &r);
            out->push_back(std::move(r));
        }
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            out->clear();
            return failure(tg.db, rc);
        }
    }
    return {};
}

StoreResult SqliteStore::readByRowId(TableId table, qint64 rowId, Record *out)
{
    const TableDef &def = tableDef(table);
    const Target tg = target(table);
    StoreResult result;
    sqlite3_stmt *st = prepare(
        tg.db, QStringLiteral("SELECT %1 FROM %2.%3 WHERE rowid = ?").arg(selectList(def), tg.schema, quoted(def.label)),
        &result);
    if (!st)
        return result;
    sqlite3_bind_int64(st, 1, rowId);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        readRow(st, def, out);
        sqlite3_reset(st);
        return {};
    }
    sqlite3_reset(st);
    if (rc == SQLITE_DONE)
        return {StoreStatus::NotFound, QStringLiteral("record not found")};
    return failure(tg.db, rc);
}

StoreResult SqliteStore::count(TableId table, const std::vector<Condition> &where, qint64 *out)
{
    const TableDef &def = tableDef(table);
    const Target tg = target(table);
    QString sql = QStringLiteral("SELECT count(*) FROM %1.%2").arg(tg.schema, quoted(def.label));
    if (!where.empty())
        sql += QStringLiteral(" WHERE ") + whereSql(def, where, QString());
    StoreResult result;
    sqlite3_stmt *st = prepare(tg.db, sql, &result);
    if (!st)
        return result;
    int idx = 1;
    bindWhere(st, &idx, def, where);
    const int rc = sqlite3_step(st);
    *out = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    return rc == SQLITE_ROW ? StoreResult{} : failure(tg.db, rc);
}

StoreResult SqliteStore::maxValue(TableId table, int field, qint64 *out)
{
    const TableDef &def = tableDef(table);
    const Target tg = target(table);
    StoreResult result;
    sqlite3_stmt *st = prepare(tg.db,
                               QStringLiteral("SELECT max(%1) FROM %2.%3")
                                   .arg(quoted(def.fields[size_t(field)].name), tg.schema, quoted(def.label)),
                               &result);
    if (!st)
        return result;
    const int rc = sqlite3_step(st);
    *out = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    return rc == SQLITE_ROW ? StoreResult{} : failure(tg.db, rc);
}

StoreResult SqliteStore::stepDone(sqlite3 *db, sqlite3_stmt *st)
{
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        return failure(db, rc);
    return {};
}

StoreResult SqliteStore::insert(Record &record)
{
    const TableDef &def = record.def();
    const Target tg = target(def.id);
    if (isReadOnly(def.id))
        return {StoreStatus::ReadOnly, QStringLiteral("attempt to write a readonly database")};
    QStringList cols, marks;
    for (const FieldDef &f : def.fields) {
        cols << quoted(f.name);
        marks << QStringLiteral("?");
    }
    StoreResult result;
    sqlite3_stmt *st = prepare(tg.db,
                               QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                                   .arg(tg.schema, quoted(def.label), cols.join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", "))),
                               &result);
    if (!st)
        return result;
    for (int i = 0; i < int(def.fields.size()); ++i) {
        if (i == def.rowIdField && (def.storeAssignsId || record.integer(i) == 0))
            sqlite3_bind_null(st, i + 1);
        else
            bindValue(st, i + 1, def.fields[size_t(i)], record.value(i));
    }
    result = stepDone(tg.db, st);
    if (!result.ok())
        return result;
    record.setRowId(sqlite3_last_insert_rowid(tg.db));
    if (def.rowIdField >= 0)
        record.setInteger(def.rowIdField, record.rowId());
    return {};
}

namespace {
// Every field as it was read must still be there: otherwise another station changed the row.
QString sameAsReadSql(const TableDef &def)
{
    QStringList parts{QStringLiteral("rowid = ?")};
    for (const FieldDef &f : def.fields) {
        if (f.type == FieldType::String)
            parts << QStringLiteral("rtrim(%1) = ?").arg(quoted(f.name));
        else
            parts << quoted(f.name) + QStringLiteral(" = ?");
    }
    return parts.join(QStringLiteral(" AND "));
}
} // namespace

StoreResult SqliteStore::update(const Record &asRead, const Record &now)
{
    const TableDef &def = now.def();
    const Target tg = target(def.id);
    if (isReadOnly(def.id))
        return {StoreStatus::ReadOnly, QStringLiteral("attempt to write a readonly database")};
    QStringList sets;
    for (const FieldDef &f : def.fields)
        sets << quoted(f.name) + QStringLiteral(" = ?");
    StoreResult result;
    sqlite3_stmt *st = prepare(tg.db,
                               QStringLiteral("UPDATE %1.%2 SET %3 WHERE %4")
                                   .arg(tg.schema, quoted(def.label), sets.join(QStringLiteral(", ")), sameAsReadSql(def)),
                               &result);
    if (!st)
        return result;
    int idx = 1;
    for (int i = 0; i < int(def.fields.size()); ++i)
        bindValue(st, idx++, def.fields[size_t(i)], now.value(i));
    sqlite3_bind_int64(st, idx++, asRead.rowId());
    for (int i = 0; i < int(def.fields.size()); ++i)
        bindValue(st, idx++, def.fields[size_t(i)], asRead.value(i));
    result = stepDone(tg.db, st);
    if (!result.ok())
        return result;
    if (sqlite3_changes(tg.db) == 0)
        return {StoreStatus::Changed, QStringLiteral("record changed by another station")};
    return {};
}

StoreResult SqliteStore::remove(const Record &asRead)
{
    const TableDef &def = asRead.def();
    const Target tg = target(def.id);
    if (isReadOnly(def.id))
        return {StoreStatus::ReadOnly, QStringLiteral("attempt to write a readonly database")};
    StoreResult result;
    sqlite3_stmt *st = prepare(
        tg.db, QStringLiteral("DELETE FROM %1.%2 WHERE %3").arg(tg.schema, quoted(def.label), sameAsReadSql(def)), &result);
    if (!st)
        return result;
    int idx = 1;
    sqlite3_bind_int64(st, idx++, asRead.rowId());
    for (int i = 0; i < int(def.fields.size()); ++i)
        bindValue(st, idx++, def.fields[size_t(i)], asRead.value(i));
    result = stepDone(tg.db, st);
    if (!result.ok())
        return result;
    if (sqlite3_changes(tg.db) == 0)
        return {StoreStatus::Changed, QStringLiteral("record changed or deleted by another station")};
    return {};
}

StoreResult SqliteStore::replaceValue(TableId table, int field, const QVariant &oldValue, const QVariant &newValue,
                                      std::vector<Record> *changed)
{
    const TableDef &def = tableDef(table);
    const Target tg = target(table);
    if (changed)
        changed->clear();
    if (isReadOnly(table))
        return {StoreStatus::ReadOnly, QStringLiteral("attempt to write a readonly database")};
    const FieldDef &f = def.fields[size_t(field)];
    StoreResult result;
    // The rows changed come back from the statement itself: no other station can slip a row in
    // between a read and the change.
    sqlite3_stmt *st = prepare(tg.db,
                               QStringLiteral("UPDATE %1.%2 SET %3 = ? WHERE %3 = ? RETURNING %4")
                                   .arg(tg.schema, quoted(def.label), quoted(f.name), selectList(def)),
                               &result);
    if (!st)
        return result;
    bindValue(st, 1, f, newValue);
    bindValue(st, 2, f, oldValue);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (changed) {
            Record r;
            readRow(st, def, &r);
            changed->push_back(std::move(r));
        }
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        if (changed)
            changed->clear();
        return failure(tg.db, rc);
    }
    return {};
}

StoreResult SqliteStore::upsertField(TableId table, int keyField, const QVariant &keyValue, int setField,
                                     const QVariant &value)
{
    const TableDef &def = tableDef(table);
    const Target tg = target(table);
    if (isReadOnly(table))
        return {StoreStatus::ReadOnly, QStringLiteral("attempt to write a readonly database")};
    const QString k = quoted(def.fields[size_t(keyField)].name);
    const QString s = quoted(def.fields[size_t(setField)].name);
    StoreResult result;
    sqlite3_stmt *st = prepare(tg.db,
                               QStringLiteral("INSERT INTO %1.%2 (%3, %4) VALUES (?, ?) ON CONFLICT (%3) DO UPDATE SET %4 = excluded.%4")
                                   .arg(tg.schema, quoted(def.label), k, s),
                               &result);
    if (!st)
        return result;
    bindValue(st, 1, def.fields[size_t(keyField)], keyValue);
    bindValue(st, 2, def.fields[size_t(setField)], value);
    return stepDone(tg.db, st);
}

StoreResult SqliteStore::begin(const std::vector<TableId> &tables, int waitMs)
{
    return startTransaction(tables, waitMs, false);
}

StoreResult SqliteStore::beginRecorded(const std::vector<TableId> &tables, int waitMs)
{
    return startTransaction(tables, waitMs, true);
}

StoreResult SqliteStore::startTransaction(const std::vector<TableId> &tables, int waitMs, bool recording)
{
    if (m_waiting)
        return refusedWhileWaiting();
    if (m_txHost || tables.empty())
        return {StoreStatus::Error, QStringLiteral("transaction already running")};
    for (TableId t : tables) {
        if (!m_tables[size_t(t)].db)
            return {StoreStatus::Error, QStringLiteral("table %1 not open").arg(QLatin1String(tableDef(t).label))};
        if (m_tables[size_t(t)].readOnly)
            return {StoreStatus::ReadOnly, QStringLiteral("attempt to write a readonly database")};
    }
    sqlite3 *host = m_tables[size_t(tables.front())].db;
    m_txAliases.clear();
    m_txAliases[tables.front()] = QStringLiteral("main");
    int n = 0;
    for (size_t i = 1; i < tables.size(); ++i) {
        if (m_txAliases.count(tables[i]))
            continue;
        const QString alias = QStringLiteral("t%1").arg(++n);
        const StoreResult result = attach(host, filePath(tables[i]), alias);
        if (!result.ok()) {
            m_txHost = host;
            rollback();
            return result;
        }
        m_txAliases[tables[i]] = alias;
        // An attached file takes the host's setting: a table with a secret keeps its own.
        if (tableDef(tables[i]).hasSecretField())
            exec(host, QStringLiteral("PRAGMA %1.secure_delete=ON").arg(alias));
    }
    if (recording) {
        // The audit joins the transaction as one more file: SQLite's super-journal makes the
        // commit over the tables and the audit one.
        StoreResult result = openAudit(true);
        if (result.ok())
            result = attach(host, auditPath(), QStringLiteral("audit"));
        if (!result.ok()) {
            m_txHost = host;
            rollback();
            return result;
        }
        m_txRecording = true;
        exec(host, "PRAGMA audit.journal_mode=DELETE");
        exec(host, "PRAGMA audit.synchronous=FULL");
    }
    m_txHost = host;
    m_waitMs = waitMs;
    const int rc = exec(host, QStringLiteral("BEGIN IMMEDIATE"));
    m_waitMs = lockWaitMs;
    if (rc != SQLITE_OK) {
        const StoreResult r = failure(host, rc);
        rollback();
        return r;
    }
    return {};
}

StoreResult SqliteStore::commit()
{
    if (m_waiting)
        return refusedWhileWaiting();
    if (!m_txHost)
        return {StoreStatus::Error, QStringLiteral("no transaction")};
    const int rc = exec(m_txHost, QStringLiteral("COMMIT"));
    if (rc != SQLITE_OK) {
        const StoreResult r = failure(m_txHost, rc);
        rollback();
        return r;
    }
    sqlite3 *host = m_txHost;
    m_txHost = nullptr;
    endTransaction(host);
    return {};
}

void SqliteStore::rollback()
{
    if (!m_txHost || m_waiting)
        return;
    sqlite3 *host = m_txHost;
    m_txHost = nullptr;
    if (!sqlite3_get_autocommit(host))
        exec(host, QStringLiteral("ROLLBACK"));
    endTransaction(host);
}

StoreResult SqliteStore::attach(sqlite3 *host, const QString &path, const QString &alias)
{
    StoreResult result;
    sqlite3_stmt *st = prepare(host, QStringLiteral("ATTACH DATABASE ? AS ") + alias, &result);
    if (!st)
        return result;
    const QByteArray name = path.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    return stepDone(host, st);
}

// The files the transaction attached are let go.
void SqliteStore::endTransaction(sqlite3 *host)
{
    finalizeCached(host);
    for (const auto &[table, alias] : m_txAliases)
        if (alias != QStringLiteral("main"))
            exec(host, QStringLiteral("DETACH DATABASE ") + alias);
    m_txAliases.clear();
    if (m_txRecording)
        exec(host, "DETACH DATABASE audit");
    m_txRecording = false;
}

QString SqliteStore::auditPath() const
{
    return QDir(m_dir).filePath(QLatin1String(auditFileName));
}

QStringList SqliteStore::auditSchemaSql()
{
    return {
        QStringLiteral("CREATE TABLE \"AUDIT\" (\"ID\" INTEGER PRIMARY KEY, \"KDY\" TEXT NOT NULL, "
                       "\"OPERATOR_KOD\" INTEGER NOT NULL, \"OPERATOR\" TEXT NOT NULL, \"OKNO\" TEXT NOT NULL, "
                       "\"TABULKA\" TEXT NOT NULL, \"AKCE\" INTEGER NOT NULL, \"KLIC\" TEXT NOT NULL, "
                       "\"POLE\" TEXT NOT NULL, \"PRED\" TEXT NOT NULL, \"PO\" TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX \"AUDIT_KDY\" ON \"AUDIT\" (\"KDY\")"),
        QStringLiteral("CREATE INDEX \"AUDIT_TABULKA\" ON \"AUDIT\" (\"TABULKA\", \"ID\")"),
        QStringLiteral("CREATE INDEX \"AUDIT_OPERATOR\" ON \"AUDIT\" (\"OPERATOR_KOD\", \"ID\")"),
        QStringLiteral("CREATE TRIGGER \"AUDIT_NO_CHANGE\" BEFORE UPDATE ON \"AUDIT\" "
                       "BEGIN SELECT RAISE(ABORT, 'the audit is only ever added to'); END"),
        QStringLiteral("CREATE TRIGGER \"AUDIT_NO_DELETE\" BEFORE DELETE ON \"AUDIT\" "
                       "BEGIN SELECT RAISE(ABORT, 'the audit is only ever added to'); END"),
    };
}

namespace {
const QStringList auditColumns = {QStringLiteral("ID"),       QStringLiteral("KDY"),     QStringLiteral("OPERATOR_KOD"),
                                  QStringLiteral("OPERATOR"), QStringLiteral("OKNO"),    QStringLiteral("TABULKA"),
                                  QStringLiteral("AKCE"),     QStringLiteral("KLIC"),    QStringLiteral("POLE"),
                                  QStringLiteral("PRED"),     QStringLiteral("PO")};
}

StoreResult SqliteStore::openAudit(bool create)
{
    if (m_audit)
        return {};
    const QString path = auditPath();
    const bool existed = QFileInfo::exists(path);
    if (!existed && !create)
        return {StoreStatus::NotFound, QStringLiteral("nothing recorded yet")};
    sqlite3 *db = openPlain(path, SQLITE_OPEN_READWRITE | (existed ? 0 : SQLITE_OPEN_CREATE));
    if (!db)
        db = existed ? openPlain(path, SQLITE_OPEN_READONLY) : nullptr;
    if (!db)
        return {StoreStatus::Error, QStringLiteral("the audit %1 cannot be opened").arg(path)};
    sqlite3_busy_handler(db, &SqliteStore::onBusy, this);
    int rc = SQLITE_OK;
    const QStringList columns = columnsOf(db, QStringLiteral("main"), "AUDIT", &rc);
    // The audit is made only in a file that holds nothing yet: a database of another
    // program's that happens to bear the name is never written into.
    const bool empty = rc == SQLITE_OK && columns.isEmpty() &&
                       texts(db, QStringLiteral("SELECT name FROM sqlite_master"), QString(), &rc).isEmpty();
    StoreResult result;
    if (rc != SQLITE_OK) {
        result = failure(db, rc);
    } else if (empty && !create) {
        result = {StoreStatus::NotFound, QStringLiteral("nothing recorded yet")};
    } else if (empty) {
        // Made in one transaction, so that no station finds the table without its triggers.
        rc = exec(db, "BEGIN IMMEDIATE");
        for (const QString &sql : auditSchemaSql())
            if (rc == SQLITE_OK)
                rc = exec(db, sql);
        if (rc == SQLITE_OK)
            rc = exec(db, "COMMIT");
        if (rc != SQLITE_OK) {
            result = failure(db, rc);
            exec(db, "ROLLBACK");
        }
    } else if (columns != auditColumns) {
        result = {StoreStatus::NotADatabase, QStringLiteral("%1 is not the program's audit").arg(path)};
    }
    if (!result.ok()) {
        sqlite3_close(db);
        return result;
    }
    m_audit = db;
    return {};
}

StoreResult SqliteStore::appendAudit(const std::vector<AuditEntry> &entries)
{
    return insertAudit(entries, false);
}

StoreResult SqliteStore::appendAuditAsRead(const std::vector<AuditEntry> &entries)
{
    // The file gives the next entry the number after the highest, so the entries recorded
    // after a copy follow the copied ones.
    return insertAudit(entries, true);
}

StoreResult SqliteStore::insertAudit(const std::vector<AuditEntry> &entries, bool asRead)
{
    if (!recording())
        return {StoreStatus::Error, QStringLiteral("the audit is written only with the changes it records")};
    StoreResult result;
    // The number is the file's to give, unless the entry brings its own.
    const QString sql = QStringLiteral("INSERT INTO audit.\"AUDIT\" (%1\"KDY\", \"OPERATOR_KOD\", \"OPERATOR\", "
                                       "\"OKNO\", \"TABULKA\", \"AKCE\", \"KLIC\", \"POLE\", \"PRED\", \"PO\") "
                                       "VALUES (%2?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(asRead ? QStringLiteral("\"ID\", ") : QString(),
                                 asRead ? QStringLiteral("?, ") : QString());
    sqlite3_stmt *st = prepare(m_txHost, sql, &result);
    if (!st)
        return result;
    for (const AuditEntry &e : entries) {
        int i = 1;
        auto bindText = [&](const QString &t) {
            const QByteArray b = t.toUtf8();
            sqlite3_bind_text(st, i++, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        };
        if (asRead)
            sqlite3_bind_int64(st, i++, e.id);
        bindText(e.when);
        sqlite3_bind_int64(st, i++, e.operatorKod);
        bindText(e.operatorName);
        bindText(e.window);
        bindText(e.table);
        sqlite3_bind_int(st, i++, int(e.action));
        bindText(e.key);
        bindText(e.field);
        bindText(e.before);
        bindText(e.after);
        result = stepDone(m_txHost, st);
        if (!result.ok())
            return result;
    }
    return {};
}

StoreResult SqliteStore::readAudit(const AuditQuery &q, std::vector<AuditEntry> *out)
{
    out->clear();
    const StoreResult opened = openAudit(false);
    if (opened.status == StoreStatus::NotFound)
        return {};
    if (!opened.ok())
        return opened;
    QStringList conds;
    if (!q.table.isEmpty())
        conds << QStringLiteral("\"TABULKA\" = ?1");
    if (q.byOperator)
        conds << QStringLiteral("\"OPERATOR_KOD\" = ?2");
    if (!q.from.isEmpty())
        conds << QStringLiteral("\"KDY\" >= ?3");
    if (!q.to.isEmpty())
        conds << QStringLiteral("\"KDY\" <= ?4");
    if (q.afterId > 0)
        conds << (q.oldestFirst ? QStringLiteral("\"ID\" > ?5") : QStringLiteral("\"ID\" < ?5"));
    QString sql = QStringLiteral("SELECT %1 FROM \"AUDIT\"").arg(QLatin1Char('"') + auditColumns.join(QStringLiteral("\", \"")) + QLatin1Char('"'));
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    // Newest first is the order the entries were written in, backwards: the order of the
    // commits, whatever the stations' clocks say.
    sql += q.oldestFirst ? QStringLiteral(" ORDER BY \"ID\"") : QStringLiteral(" ORDER BY \"ID\" DESC");
    if (q.limit > 0)
        sql += QStringLiteral(" LIMIT ?6");
    StoreResult result;
    sqlite3_stmt *st = prepare(m_audit, sql, &result);
    if (!st)
        return result;
    const QByteArray table = q.table.toUtf8(), from = q.from.toUtf8(), to = q.to.toUtf8();
    if (!q.table.isEmpty())
        sqlite3_bind_text(st, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
    if (q.byOperator)
        sqlite3_bind_int64(st, 2, q.operatorKod);
    if (!q.from.isEmpty())
        sqlite3_bind_text(st, 3, from.constData(), int(from.size()), SQLITE_TRANSIENT);
    if (!q.to.isEmpty())
        sqlite3_bind_text(st, 4, to.constData(), int(to.size()), SQLITE_TRANSIENT);
    if (q.afterId > 0)
        sqlite3_bind_int64(st, 5, q.afterId);
    if (q.limit > 0)
        sqlite3_bind_int(st, 6, q.limit);
    auto text = [st](int col) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, col)) : QString();
    };
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        AuditEntry e;
        e.id = sqlite3_column_int64(st, 0);
        e.when = text(1);
        e.operatorKod = sqlite3_column_int64(st, 2);
        e.operatorName = text(3);
        e.window = text(4);
        e.table = text(5);
        e.action = AuditAction(sqlite3_column_int(st, 6));
        e.key = text(7);
        e.field = text(8);
        e.before = text(9);
        e.after = text(10);
        out->push_back(std::move(e));
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        out->clear();
        return failure(m_audit, rc);
    }
    return {};
}

namespace {

// The audit's keys and triggers, by the statements that make them.
struct AuditObject {
    bool trigger = false;
    QString name;
    QString sql;
};

std::vector<AuditObject> auditObjects()
{
    static const QRegularExpression made(QStringLiteral("^CREATE (INDEX|TRIGGER) \"([^\"]+)\""));
    std::vector<AuditObject> out;
    for (const QString &sql : SqliteStore::auditSchemaSql())
        if (const QRegularExpressionMatch m = made.match(sql); m.hasMatch())
            out.push_back({m.captured(1) == QLatin1String("TRIGGER"), m.captured(2), sql});
    return out;
}

// How an audit's file that SQLite refused to read stands.
AuditCheck::State refusedAuditState(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        return AuditCheck::NotADatabase;
    case SQLITE_CORRUPT:
        return AuditCheck::Damaged;
    default:
        return AuditCheck::Unreadable;
    }
}

// The lines of SQLite's integrity check the audit's line tells at most (a damaged page can
// give a hundred).
constexpr qsizetype toldIntegrityLines = 10;

} // namespace

struct SqliteStore::AuditFindings {
    // Anything but Sound: the file is not looked at further.
    AuditCheck::State state = AuditCheck::Sound;
    QString reason;
    QStringList integrity;      // what SQLite's integrity check finds in the file
    bool entriesWhole = true;   // the entries' own pages pass the check (the rest is keys)
    QStringList keys;           // keys missing or made otherwise
    QStringList triggers;       // insert-only triggers missing or made otherwise, strangers
    std::vector<AuditObject> toMake;
    QStringList strangers;      // triggers on the audit that are not the program's

    QStringList problems() const
    {
        QStringList out = integrity.mid(0, toldIntegrityLines);
        if (integrity.size() > toldIntegrityLines)
            out << QStringLiteral("(%1 more)").arg(integrity.size() - toldIntegrityLines);
        return out + keys + triggers;
    }
};

// The audit's file opened by a connection of the check's own, for writing where it may be.
sqlite3 *SqliteStore::openAuditToCheck(bool *readOnly)
{
    const QString path = auditPath();
    sqlite3 *db = openPlain(path, SQLITE_OPEN_READWRITE);
    if (!db)
        db = openPlain(path, SQLITE_OPEN_READONLY);
    if (!db)
        return nullptr;
    sqlite3_busy_handler(db, &SqliteStore::onBusy, this);
    if (readOnly)
        *readOnly = sqlite3_db_readonly(db, "main") == 1;
    return db;
}

// The integrity check reads a copy taken under a short lock, as for the tables: a station
// saving a change waits only for the copy.
void SqliteStore::inspectAudit(sqlite3 *db, AuditFindings *out) const
{
    *out = AuditFindings();
    int rc = SQLITE_OK;
    const QStringList columns = columnsOf(db, QStringLiteral("main"), "AUDIT", &rc);
    QStringList objects;
    if (rc == SQLITE_OK && columns.isEmpty())
        objects = texts(db, QStringLiteral("SELECT name FROM sqlite_master"), QString(), &rc);
    if (rc != SQLITE_OK) {
        out->state = refusedAuditState(rc);
        out->reason = QString::fromUtf8(sqlite3_errmsg(db));
        return;
    }
    if (columns.isEmpty()) {
        // An empty file is where the first change makes the audit; a database with other
        // tables is another program's.
        out->state = objects.isEmpty() ? AuditCheck::NoneYet : AuditCheck::NotADatabase;
        if (!objects.isEmpty())
            out->reason = QStringLiteral("another program's database: it holds no audit");
        return;
    }
    if (columns != auditColumns) {
        out->state = AuditCheck::NotADatabase;
        out->reason = QStringLiteral("a table AUDIT of other columns: not the program's audit");
        return;
    }

    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("audit.sqlite"));
    quint32 counter = 0;
    sqlite3 *own = scratch.isValid() && snapshot(db, copy, &counter).ok() ? openPlain(copy, SQLITE_OPEN_READWRITE)
                                                                          : nullptr;
    QStringList lines =
        texts(own ? own : db, QStringLiteral("PRAGMA integrity_check"), QString(), &rc).join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    if (rc != SQLITE_OK)
        lines << QString::fromUtf8(sqlite3_errmsg(own ? own : db));
    lines.removeAll(QStringLiteral("ok"));
    lines.removeAll(QStringLiteral("*** in database main ***"));
    lines.removeAll(QString());
    out->integrity = lines;
    if (!lines.isEmpty()) {
        // Whether only the keys are damaged: the copy, its keys let go, checked once more.
        // Without a copy the audit is taken for damaged, and left as it is.
        out->entriesWhole = false;
        if (own && exec(own, "PRAGMA writable_schema=ON") == SQLITE_OK &&
            exec(own, "DELETE FROM sqlite_master WHERE type = 'index'") == SQLITE_OK) {
            sqlite3_close(own);
            own = openPlain(copy, SQLITE_OPEN_READONLY);
            const QStringList entries = texts(own, QStringLiteral("PRAGMA integrity_check(AUDIT)"), QString(), &rc);
            out->entriesWhole = rc == SQLITE_OK && entries == QStringList{QStringLiteral("ok")};
        }
    }
    sqlite3_close(own);

    const std::vector<AuditObject> ours = auditObjects();
    for (const AuditObject &o : ours) {
        const QStringList made =
            texts(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ? COLLATE NOCASE"), o.name, &rc);
        const QString kind = o.trigger ? QStringLiteral("trigger") : QStringLiteral("key");
        QString problem;
        if (rc != SQLITE_OK)
            problem = QString::fromUtf8(sqlite3_errmsg(db));
        else if (made.isEmpty())
            problem = QStringLiteral("missing %1 %2").arg(kind, o.name);
        else if (made.first() != o.sql)
            problem = QStringLiteral("%1 %2 made otherwise").arg(kind, o.name);
        if (problem.isEmpty())
            continue;
        (o.trigger ? out->triggers : out->keys) << problem;
        out->toMake.push_back(o);
    }
    // A trigger of someone else's on the audit could change or drop what the program adds.
    const QStringList triggers = texts(
        db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE"),
        QStringLiteral("AUDIT"), &rc);
    for (const QString &name : triggers) {
        if (std::none_of(ours.begin(), ours.end(), [&](const AuditObject &o) {
                return o.name.compare(name, Qt::CaseInsensitive) == 0;
            })) {
            out->strangers << name;
            out->triggers << QStringLiteral("trigger %1 is not the program's").arg(name);
        }
    }
}

// Repairs only what leaves every entry as it is. Each step is whole or not done at all; a
// repair that dies between the steps leaves the audit without some of its keys, which the next
// check makes.
StoreResult SqliteStore::repairAudit(const AuditFindings &found)
{
    sqlite3 *db = openAuditToCheck(nullptr);
    if (!db)
        return {StoreStatus::Error, QStringLiteral("the audit %1 cannot be opened").arg(auditPath())};
    StoreResult r;
    const bool keysDamaged = !found.integrity.isEmpty();
    if (keysDamaged) {
        // The keys are let go without reading their pages (their own drop would read them),
        // the file is built again from the entries, each with its number, and the keys are made
        // afresh from the entries below.
        int rc = exec(db, "PRAGMA writable_schema=ON");
        if (rc == SQLITE_OK)
            rc = exec(db, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) {
            const qint64 version = texts(db, QStringLiteral("PRAGMA schema_version"), QString(), &rc).value(0).toLongLong();
            if (rc == SQLITE_OK)
                rc = exec(db, "DELETE FROM sqlite_master WHERE type = 'index' AND tbl_name = 'AUDIT' COLLATE NOCASE");
            if (rc == SQLITE_OK)
                rc = exec(db, QStringLiteral("PRAGMA schema_version=%1").arg(version + 1));
            if (rc == SQLITE_OK)
                rc = exec(db, "COMMIT");
            if (rc != SQLITE_OK) {
                r = failure(db, rc);
                exec(db, "ROLLBACK");
            }
        } else {
            r = failure(db, rc);
        }
        exec(db, "PRAGMA writable_schema=OFF");
        // A connection of its own reads the schema without the keys.
        sqlite3_close(db);
        db = r.ok() ? openAuditToCheck(nullptr) : nullptr;
        if (r.ok() && !db)
            r = {StoreStatus::Error, QStringLiteral("the audit %1 cannot be opened").arg(auditPath())};
        if (r.ok())
            if (const int vacuumed = exec(db, "VACUUM"); vacuumed != SQLITE_OK)
                r = failure(db, vacuumed);
    }
    if (r.ok()) {
        int rc = exec(db, "BEGIN IMMEDIATE");
        for (const AuditObject &o : auditObjects()) {
            const bool make = std::any_of(found.toMake.begin(), found.toMake.end(),
                                          [&](const AuditObject &m) { return m.name == o.name; });
            if (rc != SQLITE_OK || !(make || (keysDamaged && !o.trigger)))
                continue;
            rc = exec(db, QStringLiteral("DROP %1 IF EXISTS %2")
                              .arg(o.trigger ? QStringLiteral("TRIGGER") : QStringLiteral("INDEX"), quotedName(o.name)));
            if (rc == SQLITE_OK)
                rc = exec(db, o.sql);
        }
        for (const QString &name : found.strangers)
            if (rc == SQLITE_OK)
                rc = exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + quotedName(name));
        if (rc == SQLITE_OK)
            rc = exec(db, "COMMIT");
        if (rc != SQLITE_OK) {
            r = failure(db, rc);
            exec(db, "ROLLBACK");
        }
    }
    sqlite3_close(db);
    return r;
}

AuditCheck SqliteStore::checkAudit()
{
    AuditCheck check;
    if (!QFileInfo::exists(auditPath())) {
        check.state = AuditCheck::NoneYet;
        return check;
    }
    sqlite3 *db = openAuditToCheck(&check.readOnly);
    if (!db) {
        check.state = AuditCheck::Unreadable;
        check.detail = QStringLiteral("the audit %1 cannot be opened").arg(auditPath());
        return check;
    }
    auto entries = [&] {
        // By the entries themselves, not by a key that may be what is damaged.
        const QStringList n = texts(db, QStringLiteral("SELECT count(*) FROM \"AUDIT\" NOT INDEXED"));
        return n.value(0).toLongLong();
    };
    AuditFindings found;
    inspectAudit(db, &found);
    const QStringList problems = found.problems();
    check.detail = found.state == AuditCheck::Sound ? problems.join(QLatin1Char('\n')) : found.reason;
    if (found.state != AuditCheck::Sound) {
        check.state = found.state;
    } else if (problems.isEmpty()) {
        check.entries = entries();
    } else if (!found.entriesWhole) {
        check.state = AuditCheck::Damaged;
        check.entries = entries();
    } else if (check.readOnly) {
        check.state = AuditCheck::Damaged;
        check.detail += QStringLiteral("\nthe file can only be read: not repaired");
        check.entries = entries();
    } else {
        sqlite3_close(db);
        const StoreResult repaired = repairAudit(found);
        db = openAuditToCheck(nullptr);
        AuditFindings after;
        if (db)
            inspectAudit(db, &after);
        if (!repaired.ok()) {
            check.state = AuditCheck::Damaged;
            check.detail += QStringLiteral("\nnot repaired: ") + repaired.text;
        } else if (!db || after.state != AuditCheck::Sound || !after.problems().isEmpty()) {
            check.state = AuditCheck::Damaged;
            QStringList left = after.problems();
            if (!after.reason.isEmpty())
                left << after.reason;
            check.detail = db ? left.join(QLatin1Char('\n')) : QStringLiteral("the audit %1 cannot be opened").arg(auditPath());
        } else {
            check.state = AuditCheck::Repaired;
            check.keysRebuilt = !found.integrity.isEmpty() || !found.keys.isEmpty();
            check.triggersRestored = !found.triggers.isEmpty();
        }
        if (db)
            check.entries = entries();
    }
    sqlite3_close(db);
    return check;
}

// A table's file repaired is written afresh from its rows: the table and its rows as they are
// (every row keeps its record number), the keys made anew from the rows, no page left unused.
// The new file is built beside the table from a copy of it taken under a short lock; then it is
// written over the table's file in one transaction, which the table's journal makes atomic: a
// repair that dies on the way leaves the file as it was (its journal rolls it back at the next
// open) or repaired, never anything between, and a later check finishes the job. Only the
// write-back holds the file. When another station (the communication service) wrote to the
// table meanwhile, the copy is taken once more and the file built again while it is held.
StoreResult SqliteStore::rebuildKeys(TableId table)
{
    const Table &t = m_tables[size_t(table)];
    sqlite3 *db = t.db;
    if (!db)
        return {StoreStatus::Error, QStringLiteral("table not open")};
    if (t.readOnly)
        return {StoreStatus::ReadOnly, QStringLiteral("the file can only be read: its keys were not repaired")};
    finalizeCached(db);
    const TableDef &def = tableDef(table);
    const QString path = filePath(table);
    const QString freshPath = path + QLatin1String(repairSuffix);
    sqlite3_file *file = fileOf(db);
    const qint64 size = sizeOf(file);
    // The new file takes the old one's page size and vacuum setting, set before its first page.
    int rc = SQLITE_OK;
    const QStringList layout =
        texts(db, QStringLiteral("SELECT 'PRAGMA page_size=' || page_size FROM pragma_page_size UNION ALL "
                                 "SELECT 'PRAGMA auto_vacuum=' || auto_vacuum FROM pragma_auto_vacuum"),
              QString(), &rc);
    if (rc != SQLITE_OK)
        return failure(db, rc);
    QTemporaryDir scratch;
    if (size < 0 || !scratch.isValid())
        return {StoreStatus::IoError, QStringLiteral("the file cannot be copied for its repair")};

    // Room beside the file for the file built anew and for the journal of the write-back (each
    // at most the file's size, the journal with 8 bytes a page more), and for the copy it is
    // built from when the temporary directory is on the same disk; told before anything is written.
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    qint64 needed = 2 * size + size / 64 + 1024 * 1024;
    if (QStorageInfo(scratch.path()).rootPath() == disk.rootPath())
        needed += size;
    const qint64 available = disk.bytesAvailable();
    if (available >= 0 && available < needed)
        return {StoreStatus::Full, QStringLiteral("the repair needs %1 MB of free space beside the file, %2 MB are "
                                                  "free; nothing was changed")
                                       .arg(megabytes(needed), megabytes(available))};

    const QString copy = scratch.filePath(QStringLiteral("rows.sqlite"));
    StoreResult r;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool held = attempt > 0;
        QFile::remove(copy);
        removeThroughVfs(freshPath);
        sqlite3 *fresh = openPlain(freshPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!fresh)
            return {StoreStatus::IoError, QStringLiteral("%1 cannot be made").arg(freshPath)};
        r = {};
        for (const QString &sql : layout + QStringList{QStringLiteral("PRAGMA journal_mode=OFF"),
                                                       QStringLiteral("PRAGMA synchronous=OFF"),
                                                       QStringLiteral("PRAGMA user_version=0")})
            if (r.ok() && (rc = exec(fresh, sql)) != SQLITE_OK)
                r = failure(fresh, rc);
        // The write-back takes the file at its first step, which copies nothing yet, and keeps
        // it to the end (the new file has its first page by now: a write-back of an empty file
        // would empty the table's).
        sqlite3_backup *writeBack = nullptr;
        auto takeFile = [&] {
            writeBack = sqlite3_backup_init(db, "main", fresh, "main");
            const int step = writeBack ? sqlite3_backup_step(writeBack, 0) : sqlite3_errcode(db);
            return step == SQLITE_OK ? StoreResult{} : failure(nullptr, step);
        };
        quint32 counter = 0;
        if (r.ok() && held) {
            r = takeFile();
            QString error;
            if (r.ok() && !copyFile(file, copy, &error))
                r = {StoreStatus::IoError, error};
        } else if (r.ok()) {
            r = snapshot(db, copy, &counter);
        }
        if (r.ok())
            r = buildAfresh(def, fresh, copy);
        if (r.ok() && !held) {
            r = takeFile();
            if (r.ok() && changeCounter(file) != counter) {
                sqlite3_backup_finish(writeBack);
                sqlite3_close(fresh);
                continue;
            }
        }
        if (r.ok() && (rc = sqlite3_backup_step(writeBack, -1)) != SQLITE_DONE)
            r = failure(nullptr, rc);
        if (writeBack)
            sqlite3_backup_finish(writeBack);
        sqlite3_close(fresh);
        removeThroughVfs(freshPath);
        return r;
    }
    return r;
}

// Builds in the new file `fresh` the table of the copy `from` afresh: every table of the copy
// as it is there with its rows, the table's rows by their record numbers, the program's keys made
// anew from the rows, any other index, trigger or view as the copy has it. Checked before it is
// used: SQLite finds it sound and it holds every row of the copy.
StoreResult SqliteStore::buildAfresh(const TableDef &def, sqlite3 *fresh, const QString &from) const
{
    sqlite3_stmt *st = nullptr;
    const QByteArray name = from.toUtf8();
    int rc = sqlite3_prepare_v2(fresh, "ATTACH ? AS old", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(fresh);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK)
        return failure(fresh, rc);
    const QString label = QLatin1String(def.label);
    QStringList ours;
    for (const KeyDef *k : fileKeys(def))
        ours << indexName(def, *k);
    auto objects = [&](const char *types) {
        return texts(fresh, QStringLiteral("SELECT name FROM old.sqlite_master WHERE type IN (%1) AND sql IS NOT NULL "
                                           "AND name NOT LIKE 'sqlite^_%' ESCAPE '^' ORDER BY rowid")
                                .arg(QLatin1String(types)),
                     QString(), &rc);
    };
    auto run = [&](const QString &sql) {
        if (rc == SQLITE_OK)
            rc = exec(fresh, sql);
    };
    auto sqlOf = [&](const QString &object) {
        return texts(fresh, QStringLiteral("SELECT sql FROM old.sqlite_master WHERE name=?"), object).value(0);
    };
    for (const QString &table : objects("'table'")) {
        run(sqlOf(table));
        if (table != label) {
            run(QStringLiteral("INSERT INTO main.%1 SELECT * FROM old.%1").arg(quotedName(table)));
            continue;
        }
        QStringList columns;
        if (def.rowIdField < 0)
            columns << QStringLiteral("rowid");
        for (const FieldDef &f : def.fields)
            columns << quoted(f.name);
        run(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM old.%1 NOT INDEXED")
                .arg(quotedName(table), columns.join(QStringLiteral(", "))));
    }
    for (const KeyDef *k : fileKeys(def))
        run(indexSql(def, *k));
    for (const QString &object : objects("'index', 'trigger', 'view'"))
        if (!ours.contains(object))
            run(sqlOf(object));
    for (const char *value : {"user_version", "application_id"})
        run(QStringLiteral("PRAGMA main.%1=%2")
                .arg(QLatin1String(value), texts(fresh, QStringLiteral("PRAGMA old.%1").arg(QLatin1String(value))).value(0)));
    StoreResult r = rc == SQLITE_OK ? StoreResult{} : failure(fresh, rc);
    if (r.ok()) {
        const QStringList rows = texts(fresh, QStringLiteral("SELECT count(*) FROM main.%1").arg(quotedName(label)));
        const QStringList before =
            texts(fresh, QStringLiteral("SELECT count(*) FROM old.%1 NOT INDEXED").arg(quotedName(label)));
        const QStringList check = texts(fresh, QStringLiteral("PRAGMA main.integrity_check"));
        if (rows.isEmpty() || rows != before || check != QStringList{QStringLiteral("ok")})
            r = {StoreStatus::Corrupt, QStringLiteral("the file built anew is not sound: %1")
                                           .arg(check.join(QStringLiteral("; ")))};
    }
    exec(fresh, "DETACH old");
    return r;
}

// Under a short read lock (no other connection can commit meanwhile) the table's file copied to
// `to`, with its change counter.
StoreResult SqliteStore::snapshot(sqlite3 *db, const QString &to, quint32 *counter) const
{
    int rc = exec(db, "BEGIN");
    if (rc == SQLITE_OK)
        texts(db, QStringLiteral("SELECT count(*) FROM sqlite_master"), QString(), &rc);
    StoreResult r;
    QString error;
    sqlite3_file *file = fileOf(db);
    if (rc != SQLITE_OK)
        r = failure(db, rc);
    else if (!copyFile(file, to, &error))
        r = {StoreStatus::IoError, QStringLiteral("the file cannot be copied to %1: %2").arg(to, error)};
    *counter = changeCounter(file);
    exec(db, "COMMIT");
    return r;
}

// What SQLite's integrity check finds in a table's file, through the connection `db` to it or to
// a copy of it, and the program's keys it lacks or has made otherwise.
StoreResult SqliteStore::checkFile(sqlite3 *db, const TableDef &def, QString *problems) const
{
    int rc = SQLITE_OK;
    QStringList lines = texts(db, QStringLiteral("PRAGMA integrity_check"), QString(), &rc);
    if (rc != SQLITE_OK)
        return failure(db, rc);
    lines.removeAll(QStringLiteral("ok"));
    for (const KeyDef *k : fileKeys(def)) {
        const QStringList made = texts(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name=?"),
                                       indexName(def, *k), &rc);
        if (rc != SQLITE_OK)
            return failure(db, rc);
        if (made.isEmpty())
            lines << QStringLiteral("missing key %1").arg(QLatin1String(k->label));
        else if (made.first() != indexSql(def, *k))
            lines << QStringLiteral("key %1 made otherwise").arg(QLatin1String(k->label));
    }
    *problems = lines.join(QLatin1Char('\n'));
    return {};
}

// The check reads a copy of the file taken under a short lock: the communication service, which
// cannot commit while the file is read, waits only for the copy and never for the whole check.
// Where no copy can be taken (no room for it), the file itself is checked.
StoreResult SqliteStore::verify(TableId table, QString *problems)
{
    sqlite3 *db = m_tables[size_t(table)].db;
    problems->clear();
    if (!db)
        return {StoreStatus::Error, QStringLiteral("table not open")};
    // What a repair that died on the way left beside the file; nothing refers to it.
    QFile::remove(filePath(table) + QLatin1String(repairSuffix));
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("check.sqlite"));
    quint32 counter = 0;
    sqlite3 *own = scratch.isValid() && snapshot(db, copy, &counter).ok() ? openPlain(copy, SQLITE_OPEN_READONLY) : nullptr;
    const StoreResult r = checkFile(own ? own : db, tableDef(table), problems);
    sqlite3_close(own);
    return r;
}

StoreResult SqliteStore::insertAsRead(const Record &record)
{
    const TableDef &def = record.def();
    const Target tg = target(def.id);
    if (isReadOnly(def.id))
        return {StoreStatus::ReadOnly, QStringLiteral("attempt to write a readonly database")};
    // The row number is the ID itself where the table has one as its row number.
    QStringList cols, marks;
    if (def.rowIdField < 0) {
        cols << QStringLiteral("rowid");
        marks << QStringLiteral("?");
    }
    for (const FieldDef &f : def.fields) {
        cols << quoted(f.name);
        marks << QStringLiteral("?");
    }
    StoreResult result;
    sqlite3_stmt *st = prepare(tg.db,
                               QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                                   .arg(tg.schema, quoted(def.label), cols.join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", "))),
                               &result);
    if (!st)
        return result;
    int idx = 1;
    if (def.rowIdField < 0)
        sqlite3_bind_int64(st, idx++, record.rowId());
    for (int i = 0; i < int(def.fields.size()); ++i)
        bindValue(st, idx++, def.fields[size_t(i)], record.value(i));
    return stepDone(tg.db, st);
}
