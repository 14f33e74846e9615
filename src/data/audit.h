#pragma once

#include "record.h"
#include "store.h"

#include <QDate>
#include <QString>
#include <QTextStream>
#include <functional>
#include <vector>

// The audit of operator changes: who is logged in for this run of the program, and the
// entries that record what a write changed. The file and relation managers record every write
// of theirs; windows never do.
namespace Audit {

// The person logged in (ADR:KOD and name); kod 0 for nobody (an empty new installation).
struct Operator {
    qint64 kod = 0;
    QString name;
};
// Remembered by the login for the rest of the session, for every window's changes.
void setOperator(qint64 kod, const QString &name);
void clearOperator();
Operator currentOperator();
// How the audit names nobody logged in.
QString nobody();

// The entries of one write of a record: each field whose value differs between `before` and
// `after` (for an insert `before` is the blank record, for a deletion `after` is), stamped with
// the time, the person logged in and the procedure running on this thread. A secret field
// records only that it changed. A record that leaves no field to record (a blank one inserted
// or deleted) still gives one entry, without a field.
std::vector<AuditEntry> entries(AuditAction action, const Record &before, const Record &after);

// The record's key as the audit shows it ("CAR:ID=17"), by the table's primary key.
QString keyText(const Record &record);
// A field's value as the audit keeps it: a text as it stands, a standard date or time as the
// windows show it ("4.3.2026", "12:00"; empty for none), any other number in digits.
QString valueText(const Record &record, int field);
// What a secret field records when it changed, instead of any value.
QString secretChanged();
// "Vložení", "Změna", "Smazání".
QString actionText(AuditAction action);

// The columns the audit is shown in ("Kdy", "Operátor", "Okno", "Tabulka", "Akce", "Záznam",
// "Pole", "Původně", "Nově"), and an entry's texts under them (the time as "13.12.2026 14:05:33",
// the operator as "Jana Nováková (7)" or "—").
QStringList columnTitles();
QStringList columnTexts(const AuditEntry &entry);

// Writes every entry the query selects (its limit and position aside), in its order, as CSV
// for a Czech spreadsheet: the column titles first, ';' between fields, UTF-8 with a byte order
// mark, CRLF line ends, a text that a spreadsheet would take for a formula kept as text. The
// file is written aside and put in place whole. False with the reason when it could not be.
bool writeCsv(Store &store, AuditQuery query, const QString &path, qint64 *written, QString *error);

// Writes every entry the query selects (its limit and position aside), in its order, one line
// each: the columns' texts, the field's value before and after as "FIELD: "before" -> "after"".
// False with the reason when the audit could not be read or the stream refused the text.
bool writeText(Store &store, AuditQuery query, QTextStream &out, qint64 *written, QString *error);

// A day as a command line gives it ("2026-03-02" or "2.3.2026"); invalid when it is neither.
QDate parseDay(const QString &text);

// Runs `write` and appends the entries it gives in one transaction over `tables` and the
// audit, waiting at most waitMs to begin: the changes and their entries land together or not
// at all. Inside a transaction its caller runs, the write joins it (and records in it when
// that transaction records). `write` returns the store's result and fills the entries.
using Write = std::function<StoreResult(std::vector<AuditEntry> *entries)>;
StoreResult recordedWrite(Store &store, const std::vector<TableId> &tables, int waitMs, const Write &write);

} // namespace Audit
