#pragma once

#include <QList>
#include <QMutex>

#include <atomic>
#include <functional>

// Background actions of the cloud services, run one at a time. Callers that arrive while the
// loop waits for the network (a nested event loop) only add their code; the running loop takes
// it next. The lock guards the list alone and is never held across an action.
class ActionQueue
{
public:
    // Connectivity before each action: false is reported through `offline`, and the action
    // still runs. The runner returns false to leave the loop with the later codes kept.
    using Check = std::function<bool()>;
    using Report = std::function<void()>;
    using Runner = std::function<bool(int code)>;

    void setCheck(Check check) { m_check = std::move(check); }
    void setOffline(Report offline) { m_offline = std::move(offline); }
    void setRunner(Runner runner) { m_runner = std::move(runner); }

    // Adds the code unless it is queued already; true when added.
    bool enqueue(int code);
    void loop();
    void clear();
    QList<int> pending();

    // The queue's own stop request: the next pass empties the queue and clears only this flag.
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }
    bool busy() const { return m_busy; }

    // Exposed so a test can hold it from another thread.
    QMutex& mutex() { return m_mutex; }

private:
    QMutex m_mutex;
    QList<int> m_codes;
    std::atomic<int> m_size{0};
    bool m_busy = false;
    bool m_stop = false;
    Check m_check;
    Report m_offline;
    Runner m_runner;
};
