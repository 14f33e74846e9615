#pragma once

#include <QStringView>

struct sqlite3;

// Czech alphabetical order as ICU's Czech collation (CLDR) gives it at the secondary strength,
// with the settings of the locale "cs-CZ-u-ks-level2": letter case is ignored ("Černý" and
// "černý" sort together, after "Cibulka"), "Ch" is a letter of its own after "H", and so are
// "Č", "Ř", "Š" and "Ž" after their base letters; any other accent (á, ď, é, ě, í, ň, ó, ť, ú,
// ů, ý) only breaks ties between names that are otherwise alike; blanks and punctuation sort
// before digits, digits before letters. The same order a PostgreSQL server gives with an ICU
// collation of that locale, so a list of names reads the same on files and on a server. The step
// locators of the lists compare the same way.
namespace CzechCollation {

// <0, 0 or >0, like strcmp. 0 for names that differ in letter case only.
int compare(QStringView a, QStringView b);

// Whether `text` lies at or after `prefix` when accents and letter case are disregarded, that is
// by the letters alone (for the step locator: "Ádám" is at "a", "Čáp" is after "c", "Chalupa"
// after "h" and before "i").
bool atOrAfter(QStringView text, QStringView prefix);

// Registers the collation "CZ" on a connection, for the program's own queries that list in Czech
// order. No table file names it: the keys are kept in SQLite's own NOCASE, so a plain connection
// without it can read, write and maintain every table.
bool install(sqlite3 *db);

constexpr const char *name = "CZ";

} // namespace CzechCollation
