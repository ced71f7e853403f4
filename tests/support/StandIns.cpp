// SPDX-License-Identifier: Apache-2.0
#include "StandIns.h"

#include "ISensorController.h"
#include "IaSim.h"
#include "SensorFile.h"
#include "ZqSim.h"
#include "sensor.h"

// updateDebugLevel reads the switch of whichever root is current, so the root must exist before
// this runs; LuxtuneTest::SetUp creates it first.
void resetStandIns() {
    iasim::reset();
    zqsim::setTimeScale(0);
    zqsim::clearSystemCommands();
    zqsim::clearFileFaults();
    updateDebugLevel();
    setshowBeawayFalg(true);
    ISensorController::m_nPassKeycmd.store(-1);
    ISensorController::m_nChanneldDosomething.store(-1);
}
