// SPDX-License-Identifier: Apache-2.0
// Shared by the source files of ISensorController: its reports name the unit
// "ISensorController" whichever file they come from.
#pragma once

#include <atomic>
#include <thread>

#include "ISensorController.h"
#include "ZqTypes.h"
#include "internal/DevicePaths.h"
#include "internal/Report.h"

namespace {

constexpr const char* kSrcUnit = "ISensorController";

constexpr const char* kMachineInfoPath = luxtune::paths::kMachineInfo;

constexpr u32 kNoScheme = 0xFFFFFFFF;  // m_nCurScheme and m_nLastScheme before the first switch
constexpr u32 kUnread = 0xFFFFFFFF;    // a cached value before it is read
constexpr int kShellTimeout = 30;      // seconds for the framework's shell commands

}  // namespace

namespace luxtune {
// True on a thread while it runs a scheduler pass (the scheduler thread, or init's own pass).
extern thread_local bool t_bSchedulerPass;
}  // namespace luxtune

namespace {

// Sets status bits for a scope and clears them on every exit, an exception included: a bit left
// set would hold every later switch back for good.
class StatusScope {
  public:
    StatusScope(std::atomic<u32>& p_objStatus, u32 p_nBits)
        : m_objStatus(p_objStatus), m_nBits(p_nBits) {
        m_objStatus.fetch_or(m_nBits);
    }
    ~StatusScope() { m_objStatus.fetch_and(~m_nBits); }
    StatusScope(const StatusScope&) = delete;
    StatusScope& operator=(const StatusScope&) = delete;

  private:
    std::atomic<u32>& m_objStatus;
    u32 m_nBits;
};

// Names the calling thread as the one filling the scheme arrays, for a scope.
class BuilderScope {
  public:
    explicit BuilderScope(std::atomic<std::thread::id>& p_idBuilder) : m_idBuilder(p_idBuilder) {
        m_idBuilder.store(std::this_thread::get_id());
    }
    ~BuilderScope() { m_idBuilder.store(std::thread::id()); }
    BuilderScope(const BuilderScope&) = delete;
    BuilderScope& operator=(const BuilderScope&) = delete;

  private:
    std::atomic<std::thread::id>& m_idBuilder;
};

// Scheme array words, read and written whole without a lock (relaxed: each word stands alone).
inline u32 loadWord(const u32& p_nWord) {
    return __atomic_load_n(&p_nWord, __ATOMIC_RELAXED);
}
inline void storeWord(u32& p_nWord, u32 p_nValue) {
    __atomic_store_n(&p_nWord, p_nValue, __ATOMIC_RELAXED);
}
inline KeyVal loadRecord(const KeyVal& p_stRec) {
    return KeyVal{loadWord(p_stRec.key), loadWord(p_stRec.value)};
}
inline void copyRecords(KeyVal* p_pDest, const KeyVal* p_pSrc, u32 p_nCount) {
    for (u32 i = 0; i < p_nCount; ++i) {
        storeWord(p_pDest[i].key, loadWord(p_pSrc[i].key));
        storeWord(p_pDest[i].value, loadWord(p_pSrc[i].value));
    }
}

// The 32-bit value behind a handler's value pointer.
inline u32 valueAt(const void* p_pVal) {
    return *static_cast<const u32*>(p_pVal);
}

}  // namespace

// Holds the scheme arrays alive while a lock-free caller uses them; false when there are none,
// and for other threads while init is still filling them.
class ISensorController::ArrayUse {
  public:
    explicit ArrayUse(ISensorController& p_objCtl) : m_objCtl(p_objCtl) {
        m_objCtl.m_nArrayUsers.fetch_add(1);
        m_bLive = m_objCtl.m_bArraysLive.load() ||
                  m_objCtl.m_idArrayBuilder.load() == std::this_thread::get_id();
    }
    ~ArrayUse() { m_objCtl.m_nArrayUsers.fetch_sub(1); }
    ArrayUse(const ArrayUse&) = delete;
    ArrayUse& operator=(const ArrayUse&) = delete;
    explicit operator bool() const { return m_bLive; }

  private:
    ISensorController& m_objCtl;
    bool m_bLive = false;
};
