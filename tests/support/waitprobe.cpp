/*
 * A widget that another thread pokes with posted events every 40 ms. It counts the pokes the GUI
 * thread handles and records when it paints, so a test can tell whether the event loop kept
 * running during a wait.
 */
#include "waitprobe.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>

namespace {
constexpr QEvent::Type Poke = QEvent::User;
}

WaitProbe::WaitProbe(std::function<void()> poked)
    : m_poked(std::move(poked))
{
    resize(120, 80);
}

WaitProbe::~WaitProbe()
{
    stopPoking();
}

void WaitProbe::startPoking()
{
    // Joining any running thread first means only one poking thread runs at a time, and the counts
    // start over.
    stopPoking();
    m_pokes = 0;
    m_paints.clear();
    m_clock.start();
    m_poking = true;
    m_thread = std::thread([this] {
        while (m_poking) {
            // Posting from another thread is allowed, and Qt owns the event once it is posted.
            QCoreApplication::postEvent(this, new QEvent(Poke));
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    });
}

void WaitProbe::stopPoking()
{
    m_poking = false;
    if (m_thread.joinable())
        m_thread.join();
    // Pokes posted but not handled yet are no longer counted.
    QCoreApplication::removePostedEvents(this, Poke);
}

int WaitProbe::paintsBefore(qint64 untilMs) const
{
    return int(std::count_if(m_paints.begin(), m_paints.end(), [untilMs](qint64 p) { return p < untilMs; }));
}

void WaitProbe::customEvent(QEvent *event)
{
    if (event->type() != Poke)
        return;
    ++m_pokes;
    if (m_poked)
        m_poked();
    // update() merges requests, so there may be fewer paints than pokes.
    update();
}

void WaitProbe::paintEvent(QPaintEvent *)
{
    m_paints << m_clock.elapsed();
}
