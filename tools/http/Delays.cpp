// SPDX-License-Identifier: Apache-2.0
#include "http/Delays.h"

// The thread starts in the initializer list. m_objThread is declared last, so the mutex, condition
// variable, map and flag all exist before loop() runs.
ServeDelays::ServeDelays() : m_objThread([this] { loop(); }) {}

ServeDelays::~ServeDelays() {
    stop();
}

void ServeDelays::after(std::chrono::steady_clock::duration p_dWait,
                        std::function<void()> p_fnWork) {
    {
        std::lock_guard<std::mutex> objLock(m_mtx);
        // Once stop() has run, new work is dropped instead of queued.
        if (m_bStop) return;
        m_mapDue.emplace(std::chrono::steady_clock::now() + p_dWait, std::move(p_fnWork));
    }
    m_cv.notify_all();
}

void ServeDelays::stop() {
    {
        std::lock_guard<std::mutex> objLock(m_mtx);
        m_bStop = true;
        // Clearing the map drops the pending work without running it.
        m_mapDue.clear();
    }
    m_cv.notify_all();
    // The thread-id check lets stop() be called from work running on this thread without the
    // thread joining itself.
    if (m_objThread.joinable() && m_objThread.get_id() != std::this_thread::get_id())
        m_objThread.join();
}

void ServeDelays::loop() {
    std::unique_lock<std::mutex> objLock(m_mtx);
    while (!m_bStop) {
        if (m_mapDue.empty()) {
            m_cv.wait(objLock);
            continue;
        }
        auto it = m_mapDue.begin();
        // Any wake before the earliest due time restarts the loop so the first entry is looked up
        // again. That wake may come from a new, possibly earlier, item or from stop().
        if (m_cv.wait_until(objLock, it->first) != std::cv_status::timeout) continue;
        std::function<void()> fnWork = std::move(m_mapDue.begin()->second);
        m_mapDue.erase(m_mapDue.begin());
        objLock.unlock();  // the work takes the session's lock: never with this one held
        fnWork();
        objLock.lock();
    }
}
