#pragma once

// What every benchmark shares: the run size, timing, and reporting against a target.
// A smoke run (the default) uses small sizes and checks no target; VLO_BENCH_FULL=1 runs the
// full sizes and counts every result over its target as a failure.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace Bench {

inline bool full()
{
    static const bool on = qEnvironmentVariableIntValue("VLO_BENCH_FULL") == 1;
    return on;
}

// VLO_BENCH_BREAK=1 breaks the timed work on purpose (its self-test): the run must then fail.
inline bool broken()
{
    static const bool on = qEnvironmentVariableIntValue("VLO_BENCH_BREAK") == 1;
    return on;
}

inline int& failures()
{
    static int count = 0;
    return count;
}

// The full size, or a hundredth of it (at least 1) for the smoke run.
inline qint64 scaled(qint64 n)
{
    return full() ? n : std::max<qint64>(1, n / 100);
}

inline qint64 timeIt(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return std::max<qint64>(t.nsecsElapsed(), 1);
}

// Best of several runs, so one scheduler pause does not decide the result. Deferred deletes of
// the previous run are flushed outside the timed part.
inline qint64 best(int runs, const std::function<void()>& work)
{
    qint64 result = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        result = std::min(result, timeIt(work));
    }
    return result;
}

// Rounds for every figure and its floor: at least five in the full run, where one noisy round
// must not decide a target; one in the smoke run.
inline int rounds()
{
    return full() ? 5 : 1;
}

struct Pair
{
    qint64 measured = 0;
    qint64 floor = 0;
};

// One side of an interleaved pair: prepared before and checked after its timed call, outside
// the timing; either may be empty.
struct Timed
{
    std::function<void()> prepare;
    std::function<void()> work;
    std::function<void()> verify;
};

// The best of `runs` rounds of the work and of its floor, interleaved so that a busy spell of
// the machine weighs on both alike; the order alternates so neither always runs on a warm cache.
inline Pair interleaved(int runs, const Timed& measured, const Timed& floor)
{
    Pair result{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
    auto once = [](const Timed& t, qint64& into) {
        if (t.prepare)
            t.prepare();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        into = std::min(into, timeIt(t.work));
        if (t.verify)
            t.verify();
    };
    for (int i = 0; i < runs; ++i) {
        if (i % 2) {
            once(floor, result.floor);
            once(measured, result.measured);
        } else {
            once(measured, result.measured);
            once(floor, result.floor);
        }
    }
    return result;
}

// interleaved() with one `setup` run before each timed call of either side.
inline Pair bestPair(int runs, const std::function<void()>& measured,
                     const std::function<void()>& floor, const std::function<void()>& setup = {})
{
    return interleaved(runs, {setup, measured, {}}, {setup, floor, {}});
}

// The median of `runs` calls of `work(i)`, for figures made of many short calls.
inline qint64 median(int runs, const std::function<void(int)>& work)
{
    std::vector<qint64> times;
    times.reserve(size_t(std::max(runs, 1)));
    for (int i = 0; i < std::max(runs, 1); ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        times.push_back(timeIt([&] { work(i); }));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

inline void overTarget(bool over)
{
    if (full() && over) {
        std::printf("  OVER TARGET\n");
        ++failures();
    }
}

inline void reportRatio(const char* name, qint64 measured, qint64 floor, double target)
{
    const double ratio = double(measured) / double(floor);
    std::printf("%-40s %10.3f ms  floor %10.3f ms  ratio %5.2f  target %.1f\n", name,
                measured / 1e6, floor / 1e6, ratio, target);
    overTarget(ratio > target);
}

inline void reportTime(const char* name, qint64 measured, double targetMs)
{
    std::printf("%-40s %10.3f ms  target %.1f ms\n", name, measured / 1e6, targetMs);
    overTarget(measured / 1e6 > targetMs);
}

// A wrong result fails the run whatever its size.
inline bool check(bool ok, const char* what)
{
    if (!ok) {
        std::printf("  WRONG RESULT: %s\n", what);
        ++failures();
    }
    return ok;
}

// Resident size and its peak since the last reset, in bytes (Linux).
inline qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Peak memory the work added on top of what was resident before it.
inline qint64 memoryOf(const std::function<void()>& work)
{
    resetPeak();
    const qint64 before = statusKb("VmRSS:");
    work();
    return std::max<qint64>(statusKb("VmHWM:") - before, 0);
}

inline int exitCode()
{
    return failures() == 0 ? 0 : 1;
}

}
