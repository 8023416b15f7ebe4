/*
 * Keeps a list of distinct action codes and works through it in order of arrival. The loop takes a
 * code out under the lock, releases the lock and only then calls the runner, so an action can
 * queue further codes.
 */
#include "cloud/actionqueue.h"

#include <QMutexLocker>

namespace {
const int kLockWaitMs = 2000;

// Clears the busy flag on every way out of the loop; a missed path would block the queue until
// the application restarts.
struct BusyGuard
{
    explicit BusyGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyGuard() { m_flag = false; }
    bool& m_flag;
};
}

bool ActionQueue::enqueue(int code)
{
    QMutexLocker lock(&m_mutex);
    if (m_codes.contains(code))
        return false;
    m_codes.append(code);
    m_size = m_codes.size();
    return true;
}

void ActionQueue::clear()
{
    QMutexLocker lock(&m_mutex);
    m_codes.clear();
    m_size = 0;
}

QList<int> ActionQueue::pending()
{
    QMutexLocker lock(&m_mutex);
    return m_codes;
}

void ActionQueue::loop()
{
    if (m_busy)
        return;
    BusyGuard guard(m_busy);
    // m_size mirrors the list length, so this test needs no lock.
    while (m_size > 0) {
        if (m_stop) {
            m_stop = false;
            if (m_mutex.tryLock(kLockWaitMs)) {
                m_codes.clear();
                m_size = 0;
                m_mutex.unlock();
            }
            return;
        }
        if (m_check && !m_check() && m_offline)
            m_offline();
        // Giving up here leaves the codes queued for a later loop() call.
        if (!m_mutex.tryLock(kLockWaitMs))
            return;
        // A clear() during the connectivity check can have emptied the list since the size was
        // tested.
        if (m_codes.isEmpty()) {
            m_mutex.unlock();
            continue;
        }
        const int code = m_codes.takeFirst();
        m_size = m_codes.size();
        m_mutex.unlock();
        if (code == 0)
            continue;
        if (m_runner && !m_runner(code))
            return;
    }
}
