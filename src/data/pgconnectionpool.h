#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct pg_conn;

// The server connections the program's stores gave up, kept for the next store of the same
// server: every window has a store of its own, and a new connection costs the window more than
// its first page (the handshake, the settings, a plan for every statement anew). A connection
// is kept only when it is idle outside a transaction, with nothing left to read; it keeps the
// names of the statements prepared on it. Stores on any thread give and take connections.
//
// A kept connection is checked when taken, without waiting for the server: one the server ended
// meanwhile (it restarted, or a fault ended the session) is closed and not handed out. Kept
// connections are closed after a while unused, and when the program ends.
class PgConnectionPool
{
public:
    // A connection with what was prepared on it: statement -> its name, and the number the next
    // name takes.
    struct Connection {
        pg_conn *conn = nullptr;
        std::map<QString, QByteArray> prepared;
        qint64 statements = 0;
    };

    // The program's one pool; after it went (at the program's end) nullptr, and stores close
    // their connections themselves.
    static PgConnectionPool *instance();

    // A healthy connection to `server` (the store's server description) kept before; none when
    // there is none. The caller owns what it gets.
    std::optional<Connection> take(const QString &server);
    // Keeps a connection the caller checked to be idle; the pool owns it from now on (and closes
    // it at once when it holds enough for the server already).
    void give(const QString &server, Connection connection);
    // Closes the kept connections of `server`, or all of them when it is empty.
    void closeIdle(const QString &server = QString());
    // How long a kept connection may stay unused before it is closed.
    void setIdleLifetime(std::chrono::milliseconds lifetime);
    std::chrono::milliseconds idleLifetime() const;

    ~PgConnectionPool();

private:
    PgConnectionPool() = default;
    PgConnectionPool(const PgConnectionPool &) = delete;
    PgConnectionPool &operator=(const PgConnectionPool &) = delete;

    using Clock = std::chrono::steady_clock;
    struct Idle {
        QString server;
        Connection connection;
        Clock::time_point since;
    };
    // Closes the kept connections that outlived their time, waiting for the next to do so.
    void closeExpired();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Idle> m_idle;  // the least recently given first
    std::chrono::milliseconds m_lifetime{std::chrono::minutes(1)};
    std::thread m_closer;
    bool m_ending = false;
};
