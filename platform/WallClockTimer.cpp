#include "platform/WallClockTimer.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace orvane {

WallClockTimer::WallClockTimer(QObject *parent) : QObject(parent)
{
    m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &WallClockTimer::readable);
    } else {
        m_fallback.setSingleShot(true);
        m_fallback.setTimerType(Qt::PreciseTimer);
        connect(&m_fallback, &QTimer::timeout, this, [this] {
            m_active = false;
            emit timeout();
        });
    }
}

WallClockTimer::~WallClockTimer()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WallClockTimer::start(qint64 msecs)
{
    m_interval = msecs;
    m_active = true;
    if (m_fd < 0) {
        m_fallback.start(int(std::clamp<qint64>(msecs, 0, INT_MAX)));
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 wait = qMax<qint64>(msecs, 0);
    itimerspec due{};
    due.it_value.tv_sec = now.tv_sec + time_t(wait / 1000);
    due.it_value.tv_nsec = now.tv_nsec + long(wait % 1000) * 1000000L;
    if (due.it_value.tv_nsec >= 1000000000L) {
        due.it_value.tv_sec += 1;
        due.it_value.tv_nsec -= 1000000000L;
    }
    // A zero value would disarm the timer: one nanosecond in the past fires at once.
    if (due.it_value.tv_sec == 0 && due.it_value.tv_nsec == 0)
        due.it_value.tv_nsec = 1;
    if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &due, nullptr) != 0) {
        // Nothing to wait on: tell at once rather than never.
        QMetaObject::invokeMethod(this, [this] {
            if (m_active) {
                m_active = false;
                emit timeout();
            }
        }, Qt::QueuedConnection);
    }
}

void WallClockTimer::stop()
{
    m_active = false;
    if (m_fd < 0) {
        m_fallback.stop();
        return;
    }
    const itimerspec off{};
    ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &off, nullptr);
}

void WallClockTimer::readable()
{
    // Either the moment came (the count of expiries) or the clock was set (ECANCELED);
    // reading takes both off the descriptor.
    std::uint64_t expiries = 0;
    while (::read(m_fd, &expiries, sizeof expiries) < 0 && errno == EINTR) {
    }
    if (!m_active)
        return;
    m_active = false;
    emit timeout();
}

} // namespace orvane
