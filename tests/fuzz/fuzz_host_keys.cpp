// SPDX-License-Identifier: Apache-2.0
// Host calls with any key: single-key writes and reads, pair and list texts, restore, the range
// query and the sensor check, on a controller set up for key work. The ISP stand-in checks the
// room of every buffer it is handed against what the command carries, so a key that reaches a
// record-carrying command through a one-word buffer ends the run.
//
// Input: a run of operations, each an operation byte followed by its arguments (32-bit numbers,
// or a text up to the next separator byte).
#include <cstdint>
#include <string>
#include <vector>

#include "ControllerAccess.h"
#include "FuzzSupport.h"
#include "IaSim.h"

namespace {

// Keys worth meeting often: every command that carries a record, a few table keys whose command
// differs from their id, the light pairs and the infrared strengths.
constexpr u32 kKeys[] = {IA_CMD_DYNAMIC_PARAMS_CMDS_GET,
                         IA_CMD_CAMERA_VERSION,
                         IA_CMD_SENSOR_CHECK,
                         IA_CMD_HEAT_STATUS,
                         IA_CMD_IR_LED_INFO,
                         IA_CMD_DN_D2N_THR,
                         IA_CMD_DN_N2D_MIN,
                         KEY_BRIGHTNESS,
                         KEY_IRIS_SIZE,
                         KEY_IRIS_UP,
                         KEY_WHITE_SWITCH,
                         KEY_SENSOR_FPS,
                         KEY_IR_MODE_INTELL,
                         KEY_IR_MANUAL_STRG_NEAR,
                         KEY_IR_MANUAL_STRG_FAR,
                         KEY_LIGHT_TYPE,
                         KEY_SCHEME_MODE,
                         KEY_DTN_THR,
                         KEY_MIRROR,
                         KEY_WDR_MODE,
                         201};

constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

// Most picks name one of the keys above; the rest read any 32-bit key.
u32 keyFrom(fuzz::ByteReader& p_objIn) {
    uint8_t nPick = p_objIn.byte();
    if (nPick < 2 * kKeyCount) return kKeys[nPick % kKeyCount];
    return static_cast<u32>(p_objIn.int32());
}

std::string textFrom(fuzz::ByteReader& p_objIn) {
    std::string strText;
    for (uint8_t c = p_objIn.byte(); c != fuzz::kSeparator && !p_objIn.empty(); c = p_objIn.byte())
        strText += static_cast<char>(c);
    return strText;
}

void runOne(ISensorController& p_objCtl, fuzz::ByteReader& p_objIn) {
    int nValue = 0;
    std::string strAnswer;
    switch (p_objIn.byte() % 8) {
        case 0:
            p_objCtl.setParameter(static_cast<int>(keyFrom(p_objIn)), p_objIn.int32(),
                                  p_objIn.byte() & 1);
            break;
        case 1:
            p_objCtl.getParameter(static_cast<int>(keyFrom(p_objIn)), nValue);
            break;
        case 2:
            p_objCtl.setParameters(textFrom(p_objIn), p_objIn.byte() & 1);
            break;
        case 3:
            p_objCtl.getParameters(textFrom(p_objIn), strAnswer);
            break;
        case 4:
            p_objCtl.restore(static_cast<int>(keyFrom(p_objIn)));
            break;
        case 5: {
            std::string strIds = textFrom(p_objIn);
            p_objCtl.SensorCheck(strIds);
            break;
        }
        case 6:
            p_objCtl.getSensorParamRange(static_cast<int>(keyFrom(p_objIn)), nValue, strAnswer);
            break;
        default:
            // A scheme record of any key, as a damaged scheme file would hold it, then a switch.
            Access::scheme(p_objCtl, 1)[0] = {keyFrom(p_objIn), static_cast<u32>(p_objIn.int32())};
            p_objCtl.switch_to(1, p_objIn.byte() & 1);
            p_objCtl.switch_to(0, false);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    fuzz::beginInput(false);
    // The ISP lists record-carrying commands among its dynamic ones, as a faulty one might.
    iasim::Range objRange;
    objRange.items = {1, 2, 3};
    for (int nCmd : {static_cast<int>(KEY_MAX_SHUTTER), static_cast<int>(IA_CMD_SENSOR_CHECK),
                     static_cast<int>(IA_CMD_DYNAMIC_PARAMS_CMDS_GET)})
        iasim::setDynamic(nCmd, objRange);
    ISensorController& objCtl = fuzz::bareController();
    Access::prepare(objCtl, 4, fuzz::sampleScheme(), 0);
    Access::status(objCtl) = SensorStatus::bInitialized;
    fuzz::ByteReader objIn(p_pData, p_nSize);
    for (int nOps = 0; nOps < 64 && !objIn.empty(); ++nOps)
        runOne(objCtl, objIn);
    return 0;
}
