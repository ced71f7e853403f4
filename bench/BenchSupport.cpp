// SPDX-License-Identifier: Apache-2.0
#include "BenchSupport.h"

#include "DeviceTree.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <stdexcept>

#include "ZqSim.h"

namespace bench {
namespace {

// Made at the first use and removed at exit. In memory where the machine has a tmpfs, as the
// camera's /tmp is: syncing the merged style there costs what it costs on the camera, not a disk
// flush of this machine's.
const zqsim::DeviceRoot& root() {
    // useDevice, rootPath and sharedController all go through this one object, so every controller
    // in the process works on the same copy of the tree; /dev/shm is used only if this process can
    // write to it.
    static const zqsim::DeviceRoot s_objRoot("luxtune-bench", LUXTUNE_DEVICE_TREE,
                                             access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    return s_objRoot;
}

// A function-local static, so registerFloor calls made from other files' static initialisers find
// the vector built, whatever order those files initialise in.
std::vector<std::pair<std::string, std::string>>& floors() {
    static std::vector<std::pair<std::string, std::string>> s_vecFloors;
    return s_vecFloors;
}

// Filled by addFigure and printed by runAll in insertion order.
std::vector<std::pair<std::string, std::string>>& figures() {
    static std::vector<std::pair<std::string, std::string>> s_vecFigures;
    return s_vecFigures;
}

// Keeps every run's time per iteration, in nanoseconds, besides printing the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Keys are the full run names, such as "BM_HttpSet/clients:1/iterations:1/manual_time", which
    // registerFloor's names must match exactly. A run of 2.5 in milliseconds gives 2.5 * 1e9 / 1e3
    // = 2.5e6 ns. Failed or skipped runs and runs with no iterations are left out, so their pairs
    // drop from the ratio table.
    void ReportRuns(const std::vector<Run>& p_vecRuns) override {
        for (const Run& run : p_vecRuns) {
            if (run.error_occurred || run.iterations == 0) continue;
            m_mapNs[run.benchmark_name()] =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        // The normal table is still printed after the times are taken.
        ConsoleReporter::ReportRuns(p_vecRuns);
    }
    const std::map<std::string, double>& times() const { return m_mapNs; }

  private:
    std::map<std::string, double> m_mapNs;
};

// For example, 1234567 ns prints as "1.23 ms", 4500 as "4.50 us" and 850 as "850 ns".
std::string formatNs(double p_dNs) {
    char szBuf[32];
    if (p_dNs >= 1e6) {
        snprintf(szBuf, sizeof szBuf, "%.2f ms", p_dNs / 1e6);
    } else if (p_dNs >= 1e3) {
        snprintf(szBuf, sizeof szBuf, "%.2f us", p_dNs / 1e3);
    } else {
        snprintf(szBuf, sizeof szBuf, "%.0f ns", p_dNs);
    }
    return szBuf;
}

void printRatios(std::ostream& p_out, const std::map<std::string, double>& p_mapNs) {
    p_out << "\nOperation against its floor (same run)\n";
    p_out << "| operation | time | floor | floor time | ratio |\n|---|---|---|---|---|\n";
    // An operation registered against several floors gets one row per floor.
    for (const auto& pair : floors()) {
        auto itOp = p_mapNs.find(pair.first);
        auto itFloor = p_mapNs.find(pair.second);
        // A pair is skipped when either run is absent or the floor time is not positive, which
        // also keeps the division from being by zero.
        if (itOp == p_mapNs.end() || itFloor == p_mapNs.end() || itFloor->second <= 0) continue;
        char szRatio[32];
        snprintf(szRatio, sizeof szRatio, "%.1f", itOp->second / itFloor->second);
        p_out << "| " << pair.first << " | " << formatNs(itOp->second) << " | " << pair.second
              << " | " << formatNs(itFloor->second) << " | " << szRatio << " |\n";
    }
}

}  // namespace

void useDevice(const std::string& p_strVariant) {
    if (!root().useVariant(p_strVariant))
        throw std::runtime_error("the device tree has no variant " + p_strVariant);
}

std::string rootPath(const std::string& p_strDevicePath) {
    return root().host(p_strDevicePath);
}

ModuleConfigure moduleFor(int p_nChannel) {
    return channelModule(p_nChannel);
}

std::unique_ptr<ISensorController> startController(int p_nChannel) {
    auto pCtl = std::make_unique<ISensorController>();
    pCtl->setChannelID(p_nChannel);
    pCtl->init(moduleFor(p_nChannel));
    return pCtl;
}

ISensorController& sharedController() {
    // The lambda runs once, on the first call: it picks the "bullet" variant before the controller
    // is started on channel 1.
    static std::unique_ptr<ISensorController> s_pCtl = [] {
        useDevice("bullet");
        return startController(1);
    }();
    return *s_pCtl;
}

void registerFloor(const std::string& p_strName, const std::string& p_strFloor) {
    floors().push_back({p_strName, p_strFloor});
}

void addFigure(const std::string& p_strName, const std::string& p_strValue) {
    figures().push_back({p_strName, p_strValue});
}

int runAll(int argc, char** argv) {
    // The library's own output (a line feed after each batch, traces) would drown the table.
    fflush(stdout);
    // Because stdout goes to /dev/null from here on, the reporter and the tables below write to
    // std::cerr.
    if (!freopen("/dev/null", "w", stdout)) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter objReporter;
    objReporter.SetOutputStream(&std::cerr);
    objReporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&objReporter);
    // Must follow RunSpecifiedBenchmarks, since the times come from the reporter's runs.
    printRatios(std::cerr, objReporter.times());
    std::cerr << "\nMemory\n| figure | value |\n|---|---|\n";
    for (const auto& figure : figures())
        std::cerr << "| " << figure.first << " | " << figure.second << " |\n";
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
