#pragma once

#include "testserver.h"

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL server of one test alone, made by scripts/pgserver in a directory of its own and
// reached only from this machine: for what the tests' shared server must not undergo, such as
// being stopped as at a power cut and started again. Stopped and removed when the object goes.
class PrivateServer
{
public:
    // Makes and starts the server; isValid() tells whether it runs.
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // The server's superuser on its database "postgres", as a connection URI.
    QString connection() const { return m_uri; }

    // Stops the server: "fast", or "immediate" as at a power cut (no checkpoint; the server
    // recovers from its log at the next start). False with error() set on failure.
    bool stop(const QString &mode);
    // Starts it again, on the port it had.
    bool start();
    // Waits until no connection but the caller's own is left on the server (a killed station's
    // backend goes only once the server notices its client is gone); false after `timeoutMs`.
    bool waitUntilAlone(int timeoutMs);

private:
    bool pgserver(const QStringList &args, QString *out);

    QTemporaryDir m_dir;
    QString m_uri;
    QString m_error;
    bool m_running = false;
};

// In a test function: declares `PrivateServer var`, running, or skips the test (fails it under
// scripts/test) with the reason when no server could be made.
#define HALVANE_PRIVATE_SERVER(var)                                                                                    \
    PrivateServer var;                                                                                                 \
    HALVANE_SERVER_READY(var)
