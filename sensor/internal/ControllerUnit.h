// Shared by the source files of ISensorController: its reports name the unit
// "ISensorController" whichever file they come from.
#pragma once

#include <atomic>

#include "ZqTypes.h"
#include "internal/Report.h"

namespace {

constexpr const char* kSrcUnit = "ISensorController";

constexpr const char* kMachineInfoPath = "/mnt/mtd/code/factory_setting/machineinfo.ini";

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

// The 32-bit value behind a handler's value pointer.
inline u32 valueAt(const void* p_pVal) {
    return *static_cast<const u32*>(p_pVal);
}

}  // namespace
