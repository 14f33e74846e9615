/*
 * Checks every table of the program in a directory and reports how each stands, then the audit,
 * then clears leftover super-journals. checkTables opens each table in a DataContext of its own
 * and verifies it. When verification finds problems or reports Corrupt, it rebuilds the keys and
 * verifies again. It counts the rows and collects one TableCheckLine per table, then checks the
 * audit through a fresh context. text() and auditCheckText() turn the results into tab-separated
 * lines, and sound() tells whether nothing needed repair.
 */
#include "tablecheck.h"

#include "datacontext.h"
#include "store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

QString TableCheckLine::text() const
{
    // Indexed by TableCheckLine::State, so the strings follow that enum's order: Created reads
    // "created empty" and Repaired reads "keys rebuilt".
    static const char *states[] = {"sound", "created empty", "keys rebuilt", "damaged", "not a database",
                                   "unreadable"};
    QString s = QStringLiteral("%1\t%2\t%3").arg(QLatin1String(tableDef(table).externalName)).arg(records)
                    .arg(QString::fromUtf8(states[state]));
    // Read-only is shown only beside "sound"; any other state's word stands alone.
    if (readOnly && state == Sound)
        s += QStringLiteral(", read-only");
    // Newlines in the detail become "; " so that each table keeps to a single line of the report.
    if (!detail.isEmpty())
        s += QStringLiteral("\t") + QString(detail).replace(QLatin1Char('\n'), QStringLiteral("; "));
    return s;
}

QString auditCheckText(const AuditCheck &audit)
{
    QString state;
    switch (audit.state) {
    case AuditCheck::Sound:
        state = audit.readOnly ? QStringLiteral("sound, read-only") : QStringLiteral("sound");
        break;
    case AuditCheck::NoneYet:
        state = QStringLiteral("none yet");
        break;
    // Names what was repaired, joined by commas, e.g. "keys rebuilt, triggers restored"; with
    // neither flag set the state is left empty.
    case AuditCheck::Repaired: {
        QStringList done;
        if (audit.keysRebuilt)
            done << QStringLiteral("keys rebuilt");
        if (audit.triggersRestored)
            done << QStringLiteral("triggers restored");
        state = done.join(QStringLiteral(", "));
        break;
    }
    case AuditCheck::Damaged:
        state = QStringLiteral("damaged");
        break;
    case AuditCheck::NotADatabase:
        state = QStringLiteral("not a database");
        break;
    case AuditCheck::Unreadable:
        state = QStringLiteral("unreadable");
        break;
    }
    QString s = QStringLiteral("audit\t%1\t%2").arg(audit.entries).arg(state);
    if (!audit.detail.isEmpty())
        s += QStringLiteral("\t") + QString(audit.detail).replace(QLatin1Char('\n'), QStringLiteral("; "));
    return s;
}

bool TableCheckReport::sound() const
{
    // A table created empty counts as sound, just as an audit not made yet does.
    for (const TableCheckLine &l : lines)
        if (l.state != TableCheckLine::Sound && l.state != TableCheckLine::Created)
            return false;
    return audit.state == AuditCheck::Sound || audit.state == AuditCheck::NoneYet;
}

TableCheckReport checkTables(const QString &directory)
{
    TableCheckReport report;
    for (const TableDef *def : allTables()) {
        TableCheckLine line;
        line.table = def->id;
        // The context ends with each pass of the loop, so each table is opened and checked by a
        // store of its own.
        DataContext ctx(directory);
        Store &store = ctx.store();
        QString error;
        const OpenState state = store.open(def->id, &error);
        // Locked, Unreadable and Failed opens are all reported as Unreadable; only NotADatabase
        // keeps a state of its own.
        if (state == OpenState::NotADatabase || state == OpenState::Locked || state == OpenState::Unreadable ||
            state == OpenState::Failed) {
            line.state = state == OpenState::NotADatabase ? TableCheckLine::NotADatabase : TableCheckLine::Unreadable;
            line.detail = error;
            report.lines.push_back(line);
            continue;
        }
        if (state == OpenState::Created)
            line.state = TableCheckLine::Created;
        // A table opened read-only is still verified and can still be marked Damaged.
        line.readOnly = state == OpenState::ReadOnly;
        QString problems;
        StoreResult r = store.verify(def->id, &problems);
        // A key page the device damaged stops the verification itself; the keys are rebuilt
        // all the same, and a file whose rows are damaged stays damaged.
        if ((r.ok() && !problems.isEmpty()) || r.status == StoreStatus::Corrupt) {
            line.detail = r.ok() ? problems : r.text;
            r = store.rebuildKeys(def->id);
            QString after;
            if (r.ok())
                r = store.verify(def->id, &after);
            // Repaired needs the rebuild and the second verify both to succeed with nothing found.
            // If problems remain, they replace the first detail.
            line.state = r.ok() && after.isEmpty() ? TableCheckLine::Repaired : TableCheckLine::Damaged;
            if (!after.isEmpty())
                line.detail = after;
        }
        // Any failure still standing marks the table Damaged: a first verify failing other than
        // with Corrupt, the rebuild, or the second verify. Its text is appended to the detail.
        if (!r.ok()) {
            line.state = TableCheckLine::Damaged;
            line.detail = line.detail.isEmpty() ? r.text : line.detail + QLatin1Char('\n') + r.text;
        }
        store.count(def->id, {}, &line.records);
        report.lines.push_back(line);
    }
    {
        // After the tables: a transaction a killed program left over the tables and the audit
        // is decided by each file's journal as the file is opened, the audit's too.
        DataContext ctx(directory);
        report.audit = ctx.store().checkAudit();
    }
    // Every table and the audit were opened above, and a journal a killed transaction left was
    // rolled back then.
    report.removedSuperJournals = removeStaleSuperJournals(directory);
    return report;
}

namespace {

// The super-journal a rollback journal refers to, as SQLite writes it at the journal's end: the
// name, its length and checksum, and the journal's magic number. Empty when it refers to none.
QByteArray superJournalOf(const QString &journalPath)
{
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    QFile f(journalPath);
    const qint64 size = f.size();
    // The trailer is the last 16 bytes: a big-endian name length, a checksum, then the 8-byte
    // magic.
    if (size < 16 || !f.open(QIODevice::ReadOnly) || !f.seek(size - 16))
        return QByteArray();
    const QByteArray tail = f.read(16);
    if (tail.size() != 16 || tail.mid(8) != magic)
        return QByteArray();
    const quint32 length = qFromBigEndian<quint32>(tail.constData());
    quint32 checksum = qFromBigEndian<quint32>(tail.constData() + 4);
    // The name must be non-empty and fit in the file before the trailer.
    if (length == 0 || qint64(length) > size - 16 || !f.seek(size - 16 - length))
        return QByteArray();
    const QByteArray name = f.read(length);
    // Subtracting every byte from the stored checksum leaves zero on a match: for the name "ab" it
    // must hold 97+98=195.
    for (const char c : name)
        checksum -= quint32(qint32(c));  // SQLite sums the bytes as its (signed) chars
    if (name.size() != qsizetype(length) || checksum != 0)
        return QByteArray();
    return QByteArray(name.constData());  // up to a zero byte
}

} // namespace

QStringList removeStaleSuperJournals(const QString &directory)
{
    // Matches names ending in "-mj" and nine uppercase hexadecimal digits.
    static const QRegularExpression superName(QStringLiteral("-mj[0-9A-F]{9}$"));
    QStringList removed;
    for (const QFileInfo &info : QDir(directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!superName.match(info.fileName()).hasMatch())
            continue;
        QFile super(info.filePath());
        if (!super.open(QIODevice::ReadOnly))
            continue;
        const QByteArray listed = super.readAll();
        super.close();
        // Starts as removable when it lists journals or is over 60 seconds old. An empty one
        // younger than that is kept.
        bool stale = !listed.isEmpty() || info.lastModified().secsTo(QDateTime::currentDateTime()) > 60;
        // Keeps the super-journal when any listed journal still exists and refers to no
        // super-journal, or to this one by canonical path.
        for (const QByteArray &journal : listed.split('\0')) {
            const QString path = QString::fromUtf8(journal);
            // The trailing zero leaves an empty piece after the split; that piece and journals
            // already gone are skipped.
            if (journal.isEmpty() || !QFileInfo::exists(path))
                continue;
            const QByteArray refers = superJournalOf(path);
            if (refers.isEmpty() || QFileInfo(QString::fromUtf8(refers)).canonicalFilePath() == info.canonicalFilePath())
                stale = false;
        }
        // Only a super-journal actually deleted is reported.
        if (stale && QFile::remove(info.filePath()))
            removed << info.fileName();
    }
    return removed;
}
