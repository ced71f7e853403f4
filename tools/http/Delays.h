// SPDX-License-Identifier: Apache-2.0
// Work the settings server does a while later, on one thread of its own: a run's answer after
// the run's wait, so that no worker and no lock waits through it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class ServeDelays {
  public:
    ServeDelays();
    // Stops the thread; work still waiting is dropped, not run.
    ~ServeDelays();
    ServeDelays(const ServeDelays&) = delete;
    ServeDelays& operator=(const ServeDelays&) = delete;

    // Runs p_fnWork on the thread once p_dWait has passed.
    void after(std::chrono::steady_clock::duration p_dWait, std::function<void()> p_fnWork);
    // Drops the work still waiting and ends the thread.
    void stop();

  private:
    void loop();

    std::mutex m_mtx;
    std::condition_variable m_cv;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> m_mapDue;
    bool m_bStop = false;
    std::thread m_objThread;
};
