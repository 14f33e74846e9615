#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <thread>

// A window of a test that shows whether the program handles its windows while it waits (for a
// lock another station holds): while poking, another thread posts it a poke every 40 ms; each
// poke that the program handles runs `poked` on the thread of the windows and asks for a
// repaint. It tells how many pokes were handled and when it painted.
class WaitProbe : public QWidget
{
public:
    explicit WaitProbe(std::function<void()> poked = {});
    ~WaitProbe() override;

    // From now on the probe is poked (and its clock runs from here), until stopPoking().
    void startPoking();
    void stopPoking();

    int pokes() const { return m_pokes; }
    // The paints since startPoking(), in ms, before `untilMs`.
    int paintsBefore(qint64 untilMs) const;
    // Milliseconds since startPoking().
    qint64 elapsed() const { return m_clock.elapsed(); }

protected:
    void customEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_poked;
    QElapsedTimer m_clock;
    QList<qint64> m_paints;
    int m_pokes = 0;
    std::atomic<bool> m_poking{false};
    std::thread m_thread;
};
