/*
 * Makes the audit entries of one record write, turns stored values into the text the windows show,
 * reads the audit back page by page for printing or for CSV, and runs a write together with its
 * entries in one transaction. The operator logged in is one process-wide value behind a mutex,
 * read when entries are stamped. entries() builds its texts through keyText() and valueText(), and
 * valueText() uses the field's type and the fixed table of date and time fields. writeText() and
 * writeCsv() both read through forEachEntry() and format through columnTexts(). recordedWrite()
 * either joins the caller's transaction or opens one of its own over the tables given.
 */
#include "audit.h"

#include "atomicfile.h"
#include "csvtext.h"
#include "decimaltext.h"
#include "errorreporter.h"
#include "transaction.h"
#include "stddatetime.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace Audit {

namespace {
// Every read and write of loggedIn() takes this mutex.
QMutex operatorMutex;
Operator &loggedIn()
{
    static Operator op;
    return op;
}
} // namespace

void setOperator(qint64 kod, const QString &name)
{
    QMutexLocker lock(&operatorMutex);
    // The name is stored trimmed, so surrounding spaces never reach an entry.
    loggedIn() = {kod, name.trimmed()};
}

void clearOperator()
{
    QMutexLocker lock(&operatorMutex);
    loggedIn() = {};
}

Operator currentOperator()
{
    QMutexLocker lock(&operatorMutex);
    Operator op = loggedIn();
    // Kod 0 with an empty name counts as nobody: only the returned copy gets nobody()'s text,
    // while the stored value stays empty.
    if (op.kod == 0 && op.name.isEmpty())
        op.name = nobody();
    return op;
}

QString nobody()
{
    return QStringLiteral("—");
}

QString secretChanged()
{
    return QStringLiteral("(změněno)");
}

QString actionText(AuditAction action)
{
    switch (action) {
    case AuditAction::Insert:
        return QStringLiteral("Vložení");
    case AuditAction::Change:
        return QStringLiteral("Změna");
    case AuditAction::Delete:
        return QStringLiteral("Smazání");
    }
    // Reached only for a value outside the three actions, and gives an empty text.
    return QString();
}

namespace {

enum class Stamp { None, Date, Time };

// The LONG fields that hold a standard date or time: the audit keeps them as the windows show
// them (4.3.2026, 12:00), not as the numbers the tables store.
Stamp stampOf(const TableDef &def, int field)
{
    // Keyed by the field's qualified name, so only these exact fields become dates or times; any
    // other number stays in digits.
    static const QHash<QString, Stamp> stamps = {
        {QStringLiteral("CAR:DATUM_PLATNOSTI"), Stamp::Date}, {QStringLiteral("CAR:CAS_PLATNOSTI"), Stamp::Time},
        {QStringLiteral("LPO:DATUM"), Stamp::Date},           {QStringLiteral("LPO:CAS"), Stamp::Time},
        {QStringLiteral("SET:RANNI_DO"), Stamp::Time},        {QStringLiteral("SET:ODPOLEDNI_DO"), Stamp::Time},
        {QStringLiteral("SET:NOCNI_DO"), Stamp::Time},        {QStringLiteral("STA:UPDATEDATESTAMP"), Stamp::Date},
        {QStringLiteral("STA:UPDATETIMESTAMP"), Stamp::Time},
    };
    return stamps.value(def.qualifiedName(field), Stamp::None);
}

// A stored date or time as a user reads it; a value that is no date or time stays a number,
// so nothing is hidden.
QString stampText(Stamp stamp, qint64 value)
{
    // Zero means no date or time and shows as empty.
    if (value == 0)
        return QString();
    if (stamp == Stamp::Date) {
        const QDate date = StdDateTime::toQDate(qint32(value));
        // The cast to qint32 above cannot hold a larger value, so the date is used only when the
        // value fits and gives a valid date.
        if (value <= INT32_MAX && date.isValid())
            return date.toString(QStringLiteral("d.M.yyyy"));
    } else if (value >= StdDateTime::Midnight && value <= StdDateTime::LastTime) {
        // value - 1 is taken as hundredths of a second: with hundredths the time prints
        // "H:mm:ss.zzz" minus its last digit (two places), with whole seconds "H:mm:ss", with
        // whole minutes "H:mm".
        const qint64 hundredths = value - 1;
        const QTime time = StdDateTime::toQTime(qint32(value));
        if (hundredths % 100 != 0)
            return time.toString(QStringLiteral("H:mm:ss.zzz")).chopped(1);
        if (hundredths % StdDateTime::HundredthsPerMinute != 0)
            return time.toString(QStringLiteral("H:mm:ss"));
        return time.toString(QStringLiteral("H:mm"));
    }
    // A date or time out of range falls through to here and shows as its raw number.
    return QString::number(value);
}

} // namespace

QString valueText(const Record &record, int field)
{
    const FieldDef &f = record.def().fields[size_t(field)];
    // Texts come first and stamps before decimals, so a listed date or time field is never
    // formatted as a decimal.
    if (f.isText())
        return record.text(field);
    if (const Stamp stamp = stampOf(record.def(), field); stamp != Stamp::None)
        return stampText(stamp, record.integer(field));
    if (f.type == FieldType::Decimal && f.decimals > 0)
        return DecimalText::fromUnits(record.integer(field), f.decimals);
    return QString::number(record.integer(field));
}

QString keyText(const Record &record)
{
    const TableDef &def = record.def();
    const int key = def.primaryKey();
    QStringList parts;
    // A table without a primary key gives an empty key text.
    if (key >= 0)
        for (int f : def.keys[size_t(key)].fields)
            parts << def.qualifiedName(f) + QLatin1Char('=') + valueText(record, f);
    return parts.join(QStringLiteral(", "));
}

std::vector<AuditEntry> entries(AuditAction action, const Record &before, const Record &after)
{
    // Only `after` holds data for an insert, and only `before` for a deletion, so this record
    // gives the table and the key.
    const Record &known = action == AuditAction::Insert ? after : before;
    const TableDef &def = known.def();
    AuditEntry common;
    // Local time in the same form that forEachEntry's bounds and columnTexts() expect.
    common.when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const Operator op = currentOperator();
    common.operatorKod = op.kod;
    common.operatorName = op.name;
    common.window = currentProcedure();
    common.table = QString::fromLatin1(def.label);
    common.action = action;
    common.key = keyText(known);

    std::vector<AuditEntry> out;
    for (int i = 0; i < known.fieldCount(); ++i) {
        // Only fields that differ are recorded, so a change that alters nothing gives no entry:
        // the fallback below is only for inserts and deletions.
        if (before.value(i) == after.value(i))
            continue;
        AuditEntry e = common;
        e.field = def.qualifiedName(i);
        if (def.fields[size_t(i)].secret) {
            // Neither the password nor its hash: only that it changed.
            e.after = secretChanged();
        } else {
            e.before = valueText(before, i);
            e.after = valueText(after, i);
        }
        out.push_back(std::move(e));
    }
    if (out.empty() && action != AuditAction::Change)
        out.push_back(common);
    return out;
}

QStringList columnTitles()
{
    return {QStringLiteral("Kdy"),     QStringLiteral("Operátor"), QStringLiteral("Okno"),
            QStringLiteral("Tabulka"), QStringLiteral("Akce"),     QStringLiteral("Záznam"),
            QStringLiteral("Pole"),    QStringLiteral("Původně"),  QStringLiteral("Nově")};
}

QStringList columnTexts(const AuditEntry &e)
{
    // A stored time not in the expected form is shown as stored rather than dropped.
    const QDateTime when = QDateTime::fromString(e.when, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Kod 0 shows the name alone; otherwise the kod follows in parentheses.
    const QString op = e.operatorKod == 0 ? e.operatorName
                                          : QStringLiteral("%1 (%2)").arg(e.operatorName).arg(e.operatorKod);
    return {when.isValid() ? when.toString(QStringLiteral("d.M.yyyy HH:mm:ss")) : e.when,
            op,
            e.window,
            e.table,
            actionText(e.action),
            e.key,
            e.field,
            e.before,
            e.after};
}

namespace {

// Every entry the query selects, a page at a time, handed to `each`.
bool forEachEntry(Store &store, AuditQuery query, const std::function<void(const AuditEntry &)> &each, qint64 *count,
                  QString *error)
{
    // The query's own position and limit are replaced: reading starts after id 0 and goes on in
    // pages of 1000, each page starting after the last id of the one before, until a page comes
    // back empty.
    qint64 n = 0;
    query.afterId = 0;
    query.limit = 1000;
    for (;;) {
        std::vector<AuditEntry> page;
        const StoreResult r = store.readAudit(query, &page);
        if (!r.ok()) {
            *error = r.text;
            return false;
        }
        if (page.empty())
            break;
        for (const AuditEntry &e : page)
            each(e);
        n += qint64(page.size());
        query.afterId = page.back().id;
    }
    if (count)
        *count = n;
    return true;
}
} // namespace

QDate parseDay(const QString &text)
{
    // Each form is tried in turn on the trimmed text, and the first valid day wins.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("d.M.yyyy")}) {
        const QDate d = QDate::fromString(text.trimmed(), format);
        if (d.isValid())
            return d;
    }
    return QDate();
}

bool writeText(Store &store, AuditQuery query, QTextStream &out, qint64 *written, QString *error)
{
    const bool read = forEachEntry(
        store, query,
        [&](const AuditEntry &e) {
            QStringList texts = columnTexts(e);
            // Columns 6 to 8 (field, before, after) become one change text, and the list is then
            // cut to its first six columns.
            const QString change = QStringLiteral("%1: \"%2\" -> \"%3\"").arg(texts[6], texts[7], texts[8]);
            texts.resize(6);
            out << texts.join(QStringLiteral("  ")) << QStringLiteral("  ") << change << '\n';
        },
        written, error);
    if (!read)
        return false;
    out.flush();
    // The status is checked after the flush, so a failure while writing the last buffered text is
    // caught too.
    if (out.status() != QTextStream::Ok) {
        *error = QStringLiteral("the text could not be written");
        return false;
    }
    return true;
}

bool writeCsv(Store &store, AuditQuery query, const QString &path, qint64 *written, QString *error)
{
    AtomicFile file(path);
    if (!file.open()) {
        *error = file.errorString();
        return false;
    }
    QIODevice *out = file.device();
    // The byte order mark and the title line come before any entry.
    out->write(CsvText::byteOrderMark);
    out->write(CsvText::line(columnTitles()));
    qint64 n = 0;
    // On a failed read this returns before commit(), and the AtomicFile destructor removes the
    // temporary file, so a file already at `path` stays whole.
    if (!forEachEntry(store, query, [&](const AuditEntry &e) {
        QStringList texts = columnTexts(e);
        for (QString &t : texts)
            t = CsvText::guarded(t);
        // The result is not checked here: the device remembers a failed write, and commit() then
        // fails with its reason.
        out->write(CsvText::line(texts));
    }, &n, error))
        return false;
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    if (written)
        *written = n;
    return true;
}

StoreResult recordedWrite(Store &store, const std::vector<TableId> &tables, int waitMs, const Write &write)
{
    std::vector<AuditEntry> made;
    // Inside the caller's transaction, entries are appended only when the store records.
    if (store.inTransaction()) {
        // The caller's transaction: it commits or rolls back the write and its entries.
        StoreResult r = write(&made);
        if (r.ok() && store.recording() && !made.empty())
            r = store.appendAudit(made);
        return r;
    }
    // Otherwise beginRecorded() opens a transaction over `tables`, waiting at most waitMs; each
    // step runs only after the one before it succeeded, entries are appended whenever there are
    // any, and a failure leaves the transaction uncommitted.
    Transaction tx(store);
    StoreResult r = tx.beginRecorded(tables, waitMs);
    if (r.ok())
        r = write(&made);
    if (r.ok() && !made.empty())
        r = store.appendAudit(made);
    if (r.ok())
        r = tx.commit();
    return r;
}

} // namespace Audit
