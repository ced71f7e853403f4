// SPDX-License-Identifier: Apache-2.0
// The ONVIF services' intake: any bytes as a request body. Input: one byte choosing the service
// (open, or with users and the HTTP Digest user "alice"), then the body. Every answer must be
// a SOAP envelope, a fault unless it succeeded, with a status SOAP over HTTP allows.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "ControllerAccess.h"
#include "FuzzSupport.h"
#include "OnvifService.h"

namespace {

luxtune::onvif::Service& service(bool p_bUsers) {
    static luxtune::onvif::Service* s_pServices[2] = {nullptr, nullptr};
    luxtune::onvif::Service*& pService = s_pServices[p_bUsers ? 1 : 0];
    if (!pService) {
        luxtune::onvif::Options stOptions;
        stOptions.clock = [] { return static_cast<std::time_t>(1797163200); };
        if (p_bUsers)
            stOptions.users = [](const std::string& p_strUser) {
                return luxtune::onvif::Account{p_strUser == "alice", "secret"};
            };
        pService = new luxtune::onvif::Service({{"VideoSource_1", &fuzz::bareController(), false},
                                                {"VideoSource_2", &fuzz::bareController(), true}},
                                               stOptions);
    }
    return *pService;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    if (p_nSize == 0) return 0;
    fuzz::beginInput(false);
    ISensorController& objCtl = fuzz::bareController();
    Access::prepare(objCtl, 4, fuzz::sampleScheme(), 0);
    Access::status(objCtl) = SensorStatus::bInitialized;
    const bool bUsers = (p_pData[0] & 1) != 0;
    const std::string strBody(reinterpret_cast<const char*>(p_pData) + 1, p_nSize - 1);
    const luxtune::onvif::Response stAnswer =
        service(bUsers).handle(strBody, {bUsers ? "alice" : "", "http://cam"});
    FUZZ_CHECK(stAnswer.status == 200 || stAnswer.status == 400 || stAnswer.status == 401 ||
               stAnswer.status == 500);
    FUZZ_CHECK(
        stAnswer.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<env:Envelope", 0) == 0);
    FUZZ_CHECK((stAnswer.status == 200) ==
               (stAnswer.body.find("<env:Fault>") == std::string::npos));
    return 0;
}
