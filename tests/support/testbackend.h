#pragma once

#include <QString>
#include <memory>

// The store of a test run's tables: the table files (the default) or the tests' PostgreSQL server.
// CTest runs the tests of the data layer and of the windows that write once on each
// (HALVANE_TEST_BACKEND=server the second time): every scratch data directory then has a fresh
// database of its own on the server, and every context made for the directory uses it.
class Store;

namespace TestBackend {
bool isServer();
// The store a context made for the directory uses: the directory's database on the server in a
// run on the server, else the table files in the directory.
std::unique_ptr<Store> storeFor(const QString &dir);
// The exit code with which a run on the server stops, as skipped, when no server is named
// (a test run by hand without scripts/pgserver); CTest knows it as SKIP_RETURN_CODE.
constexpr int NoServerExitCode = 77;
}

// In a test function that means something on the table files only (their names on the disk,
// what another program or the file layer does to them, a store of the test's own over them):
// skips it on the server, saying why.
#define HALVANE_FILES_ONLY(reason)                                                                                     \
    do {                                                                                                               \
        if (TestBackend::isServer())                                                                                   \
            QSKIP(reason);                                                                                             \
    } while (false)
