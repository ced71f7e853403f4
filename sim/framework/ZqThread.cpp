// SPDX-License-Identifier: Apache-2.0
// Locks, the worker thread and time of the simulated device framework.
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>

#include "ZqFramework.h"
#include "ZqSim.h"

namespace {

constexpr int kMinutesPerHour = 60;
constexpr double kMicrosPerSecond = 1e6;
constexpr int kTmYearBase = 1900;  // struct tm counts years from it
constexpr long kNanosPerMilli = 1000000;
constexpr size_t kThreadNameMax = 15;  // the kernel's limit, without the terminator

// Read by every CorvaneTime::wait; setTimeScale stores negatives as 0.
std::atomic<double> g_dTimeScale{1.0};
// For example setClock(7, 30) stores 450, which getCurrentTime splits back into hour 7 and minute
// 30.
std::atomic<int> g_nFixedClock{-1};  // hour * 60 + minute, or -1 for the real clock

// The threads that run, for tests; a device framework has no such list.
std::mutex g_runningMutex;
// Keyed by the GThread's address, so an entry names one object for as long as it lives.
std::set<const GThread*> g_setRunning;

void markRunning(const GThread* p_pThread, bool p_bRunning) {
    std::lock_guard<std::mutex> lock(g_runningMutex);
    if (p_bRunning) {
        g_setRunning.insert(p_pThread);
    } else {
        g_setRunning.erase(p_pThread);
    }
}

}  // namespace

namespace zqsim {

void setTimeScale(double p_dScale) {
    g_dTimeScale.store(p_dScale < 0 ? 0 : p_dScale);
}
double timeScale() {
    return g_dTimeScale.load();
}
void setClock(int p_nHour, int p_nMinute) {
    // No range check is made; a negative sum reads as the real clock.
    g_nFixedClock.store(p_nHour * kMinutesPerHour + p_nMinute);
}
void useRealClock() {
    g_nFixedClock.store(-1);
}
bool threadRunning(const GThread& p_objThread) {
    std::lock_guard<std::mutex> lock(g_runningMutex);
    return g_setRunning.count(&p_objThread) != 0;
}

}  // namespace zqsim

void ZqMutex::Lock(const char*, int) {
    m_mutex.lock();
}
void ZqMutex::Unlock(const char*, int) {
    m_mutex.unlock();
}

ZqMutexManager::ZqMutexManager(ZqMutex& p_objMutex, const char* p_szFile, int p_nLine)
    : m_objMutex(p_objMutex), m_szFile(p_szFile), m_nLine(p_nLine) {
    m_objMutex.Lock(m_szFile, m_nLine);
}

ZqMutexManager::~ZqMutexManager() {
    m_objMutex.Unlock(m_szFile, m_nLine);
}

void CorvaneTime::wait() const {
    // The pause in microseconds, scaled: 2 s and 500000 µs at scale 0.5 give 1250000 µs.
    double dMicros =
        (static_cast<double>(m_nSec) * kMicrosPerSecond + static_cast<double>(m_nUsec)) *
        g_dTimeScale.load();
    // A zero scale (or a zero pause) still yields, so a polling loop lets other threads run.
    if (dMicros <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(static_cast<long long>(std::llround(dMicros))));
}

ZqTimeFields ZqDeviceTime::getCurrentTime() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tmNow;
    localtime_r(&ts.tv_sec, &tmNow);
    ZqTimeFields t;
    t.year = static_cast<u16>(tmNow.tm_year + kTmYearBase);
    t.month = static_cast<u16>(tmNow.tm_mon + 1);
    t.day = static_cast<u16>(tmNow.tm_mday);
    t.weekday = static_cast<u16>(tmNow.tm_wday);
    t.hour = static_cast<u16>(tmNow.tm_hour);
    t.minute = static_cast<u16>(tmNow.tm_min);
    t.second = static_cast<u16>(tmNow.tm_sec);
    t.millisecond = static_cast<u16>(ts.tv_nsec / kNanosPerMilli);
    int nFixed = g_nFixedClock.load();
    // Only hour and minute are fixed; date, seconds and milliseconds stay real.
    if (nFixed >= 0) {
        t.hour = static_cast<u16>(nFixed / kMinutesPerHour);
        t.minute = static_cast<u16>(nFixed % kMinutesPerHour);
    }
    return t;
}

GThread::GThread(const function<int>& p_fnBody, const std::string& p_strName,
                 const function<int>& p_fnOnStart, const function<int>& p_fnOnStop)
    : m_fnBody(p_fnBody), m_fnOnStart(p_fnOnStart), m_fnOnStop(p_fnOnStop), m_strName(p_strName) {}

GThread::~GThread() {
    stop();
}

int GThread::emptyFun() {
    return 0;
}

// A thread still joinable (running, or finished but not yet stopped) makes start fail; a later
// start needs stop first.
bool GThread::start() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable()) return false;
    m_bStop.store(false);
    m_bRunning.store(true);
    // Marked before the thread exists, so threadRunning is true as soon as start returns; undone
    // if creating the thread throws.
    markRunning(this, true);
    try {
        m_thread = std::thread(&GThread::run, this);
    } catch (const std::system_error&) {
        m_bRunning.store(false);
        markRunning(this, false);
        return false;
    }
    return true;
}

// The stop flag is set even when no thread runs. Called from the worker itself, it returns false
// rather than joining its own thread; the flag still ends the loop.
bool GThread::stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop.store(true);
    if (!m_thread.joinable()) return true;
    if (m_thread.get_id() == std::this_thread::get_id()) return false;
    m_thread.join();
    return true;
}

void GThread::run() {
    // Linux refuses names longer than 15 characters, so the name is cut to fit.
    pthread_setname_np(pthread_self(), m_strName.substr(0, kThreadNameMax).c_str());
    if (m_fnOnStart) m_fnOnStart();
    // The flag is checked only between body calls, so stop waits for the current call to return.
    while (!m_bStop.load())
        m_fnBody();
    if (m_fnOnStop) m_fnOnStop();
    // Cleared only after the stop callback, so threadRunning stays true while it runs.
    m_bRunning.store(false);
    markRunning(this, false);
}
