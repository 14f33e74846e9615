#pragma once

#include "schema.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <sqlite3.h>

// SQLite's own integrity check of one table file through a plain connection of its own (not the
// program's store, and nothing of the program's: a plain client checks every file). Returns an
// empty text when the file is sound, otherwise what the check (or the failed open) said.
inline QString fileIntegrityProblems(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return text;
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt *st = nullptr;
    QStringList lines;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    }
    if (rc != SQLITE_DONE)
        lines << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return lines == QStringList{QStringLiteral("ok")} ? QString() : lines.join(QStringLiteral("; "));
}

// The integrity check of every table file of a data directory. A table whose file was never
// created (the program creates it empty when it first opens it) has nothing to check. Returns
// one line per file that is not sound (empty when every file is sound).
inline QStringList integrityProblems(const QString &dir)
{
    QStringList problems;
    for (const TableDef *def : allTables()) {
        const QString path = QDir(dir).filePath(def->fileName());
        if (!QFile::exists(path))
            continue;
        const QString text = fileIntegrityProblems(path);
        if (!text.isEmpty())
            problems << QStringLiteral("%1: %2").arg(def->fileName(), text);
    }
    return problems;
}
