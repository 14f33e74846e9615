// The other station of tst_lockedfiles: holds table files locked, in a transaction it never ends,
// until it is killed.
//
//   lockholder exclusive|reserved FILE...
//
// For each file it begins a transaction (BEGIN EXCLUSIVE: nobody else may even read the file;
// BEGIN IMMEDIATE: others read what was committed, but nobody else may write) and deletes every
// row of the file's table in it, uncommitted: a station that dies in the middle of a change.
// With "exclusive" the deletion is pushed out to the file itself, so that only the journal
// left behind keeps the rows. On stdout, flushed at once: "locked" once every file is held.
// A file that cannot be held ends it with exit code 1 and the reason on stderr; wrong arguments
// give exit code 2.

#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool hold(const char *path, bool exclusive, std::vector<sqlite3 *> *held)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "lockholder: %s: %s\n", path, sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    held->push_back(db);
    // A cache of one page makes the deletion spill into the file while the transaction runs.
    if (exclusive)
        sqlite3_exec(db, "PRAGMA cache_size=1", nullptr, nullptr, nullptr);
    std::string table;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' LIMIT 1", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        table = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    const std::string sql = std::string(exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE") +
                            (table.empty() ? std::string() : "; DELETE FROM \"" + table + "\"");
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "lockholder: %s: %s\n", path, error ? error : "?");
        sqlite3_free(error);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "exclusive") != 0 && std::strcmp(argv[1], "reserved") != 0)) {
        std::fprintf(stderr, "usage: lockholder exclusive|reserved FILE...\n");
        return 2;
    }
    const bool exclusive = std::strcmp(argv[1], "exclusive") == 0;
    std::vector<sqlite3 *> held;
    for (int i = 2; i < argc; ++i)
        if (!hold(argv[i], exclusive, &held))
            return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    for (;;)
        pause();
}
