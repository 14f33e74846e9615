#include "pgconnectionpool.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <libpq-fe.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace {

// A few kept connections per server are enough for the windows a user opens one after another;
// more only hold the server's backends.
constexpr size_t KeptPerServer = 4;
constexpr size_t KeptInAll = 8;

std::atomic<bool> poolEnded{false};

bool readableNow(pg_conn *conn)
{
    const int fd = PQsocket(conn);
    if (fd < 0)
        return false;
#ifdef _WIN32
    WSAPOLLFD p{SOCKET(fd), POLLRDNORM, 0};
    return WSAPoll(&p, 1, 0) > 0;
#else
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
#endif
}

// Whether a connection that lay idle can take a statement, found without waiting for the
// server: nothing should have come on it meanwhile but the server's message that it ended the
// session and the end itself (a notice or a changed setting may come too, and is read).
bool stillUsable(pg_conn *conn)
{
    for (int reads = 0; reads < 4 && PQstatus(conn) == CONNECTION_OK && readableNow(conn); ++reads)
        if (!PQconsumeInput(conn))
            return false;
    return PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE && !PQisBusy(conn);
}

} // namespace

PgConnectionPool *PgConnectionPool::instance()
{
    static PgConnectionPool pool;
    return poolEnded.load() ? nullptr : &pool;
}

PgConnectionPool::~PgConnectionPool()
{
    poolEnded.store(true);
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_closer.joinable())
        m_closer.join();
    // The program ends: the server learns it at once instead of when its socket goes.
    for (Idle &idle : m_idle)
        PQfinish(idle.connection.conn);
    m_idle.clear();
}

std::optional<PgConnectionPool::Connection> PgConnectionPool::take(const QString &server)
{
    for (;;) {
        Connection found;
        {
            std::lock_guard lock(m_mutex);
            // The one given last: it is the likeliest to be alive, and the others age out.
            auto it = std::find_if(m_idle.rbegin(), m_idle.rend(), [&](const Idle &i) { return i.server == server; });
            if (it == m_idle.rend())
                return std::nullopt;
            found = std::move(it->connection);
            m_idle.erase(std::next(it).base());
        }
        if (stillUsable(found.conn))
            return found;
        PQfinish(found.conn);
    }
}

void PgConnectionPool::give(const QString &server, Connection connection)
{
    std::vector<pg_conn *> closed;
    {
        std::lock_guard lock(m_mutex);
        m_idle.push_back({server, std::move(connection), Clock::now()});
        size_t ofServer = 0;
        for (const Idle &i : m_idle)
            ofServer += i.server == server ? 1 : 0;
        // The oldest go first: those of this server while it has too many, then any.
        for (auto it = m_idle.begin(); it != m_idle.end() && (ofServer > KeptPerServer || m_idle.size() > KeptInAll);) {
            if (ofServer > KeptPerServer && it->server != server) {
                ++it;
                continue;
            }
            if (it->server == server)
                --ofServer;
            closed.push_back(it->connection.conn);
            it = m_idle.erase(it);
        }
        if (!m_closer.joinable())
            m_closer = std::thread([this] { closeExpired(); });
    }
    m_changed.notify_all();
    for (pg_conn *conn : closed)
        PQfinish(conn);
}

void PgConnectionPool::closeIdle(const QString &server)
{
    std::vector<pg_conn *> closed;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_idle.begin(); it != m_idle.end();) {
            if (server.isEmpty() || it->server == server) {
                closed.push_back(it->connection.conn);
                it = m_idle.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (pg_conn *conn : closed)
        PQfinish(conn);
}

void PgConnectionPool::setIdleLifetime(std::chrono::milliseconds lifetime)
{
    {
        std::lock_guard lock(m_mutex);
        m_lifetime = lifetime;
    }
    m_changed.notify_all();
}

std::chrono::milliseconds PgConnectionPool::idleLifetime() const
{
    std::lock_guard lock(m_mutex);
    return m_lifetime;
}

void PgConnectionPool::closeExpired()
{
    std::unique_lock lock(m_mutex);
    while (!m_ending) {
        if (m_idle.empty()) {
            m_changed.wait(lock);
            continue;
        }
        // Every kept connection has the same time to live: the first given is the first due.
        const Clock::time_point due = m_idle.front().since + m_lifetime;
        if (Clock::now() < due) {
            m_changed.wait_until(lock, due);
            continue;
        }
        std::vector<pg_conn *> closed;
        const Clock::time_point now = Clock::now();
        while (!m_idle.empty() && m_idle.front().since + m_lifetime <= now) {
            closed.push_back(m_idle.front().connection.conn);
            m_idle.erase(m_idle.begin());
        }
        lock.unlock();
        for (pg_conn *conn : closed)
            PQfinish(conn);
        lock.lock();
    }
}
