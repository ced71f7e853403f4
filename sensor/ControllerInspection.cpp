// SPDX-License-Identifier: Apache-2.0
#include "ControllerInspection.h"

#include <mutex>

#include "internal/ControllerInternals.h"

namespace luxtune {

namespace {

using Internals = ControllerInternals;

// A scheme's records; the caller holds the scheme lock and has checked the scheme exists.
std::vector<KeyVal> recordsOf(ISensorController& p_objController, u32 p_nScheme) {
    // Each field is copied with a relaxed atomic load, so every word is read whole while the cache
    // writes them without the scheme lock.
    const KeyVal* pRecords = Internals::scheme(p_objController, p_nScheme);
    // The lock-free cache writes words whole beside the scheme lock: read them so too.
    std::vector<KeyVal> vecRecords(Internals::keyValSum(p_objController));
    for (size_t i = 0; i < vecRecords.size(); ++i) {
        vecRecords[i].key = __atomic_load_n(&pRecords[i].key, __ATOMIC_RELAXED);
        vecRecords[i].value = __atomic_load_n(&pRecords[i].value, __ATOMIC_RELAXED);
    }
    return vecRecords;
}

}  // namespace

ControllerInspection inspectController(ISensorController& p_objController, bool p_bSchemes) {
    ControllerInspection stView;
    std::lock_guard<std::recursive_mutex> objLock(Internals::schemeLock(p_objController));
    stView.bHasSchemes = Internals::hasSchemes(p_objController);
    // Without arrays nSchemeSum stays 0 and no slice is read.
    if (stView.bHasSchemes) stView.nSchemeSum = Internals::sysConf(p_objController).nSchemeSum;
    stView.bSchemeByTime = Internals::schemeByTime(p_objController);
    stView.bSchemeByDayNight = Internals::schemeByDN(p_objController);
    stView.bLprScheme = Internals::lprScheme(p_objController);
    stView.nLayoutVersion = Internals::version(p_objController);
    if (p_bSchemes && stView.bHasSchemes) {
        // The bound includes nSchemeSum itself, so the factory slice comes last and vecSchemes
        // holds nSchemeSum + 1 entries.
        for (u32 s = 0; s <= stView.nSchemeSum; ++s)
            stView.vecSchemes.push_back(recordsOf(p_objController, s));
    }
    return stView;
}

std::vector<KeyVal> inspectScheme(ISensorController& p_objController, u32 p_nScheme) {
    std::lock_guard<std::recursive_mutex> objLock(Internals::schemeLock(p_objController));
    // Scheme nSchemeSum, the factory slice, is allowed. Anything above it, or a controller without
    // arrays, gives an empty vector rather than a read past the arrays.
    if (!Internals::hasSchemes(p_objController) ||
        p_nScheme > Internals::sysConf(p_objController).nSchemeSum)
        return {};
    return recordsOf(p_objController, p_nScheme);
}

}  // namespace luxtune
