// SPDX-License-Identifier: Apache-2.0
// The guarded parse every style and diversity document goes through, and the style's records
// read from what it accepts, without the merge or the ISP around them. Input: one byte, the room
// of the record array, then the document.
//
// A refused document is left empty, an accepted one loads again once printed (a merged style is
// printed and read again), and its records never pass the room given.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "SensorStyle.h"
#include "internal/XmlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    fuzz::beginInput(false);
    fuzz::ByteReader objIn(p_pData, p_nSize);
    u32 nRoom = objIn.byte();
    std::unique_ptr<char[]> pText = fuzz::exactText(objIn.rest());

    TiXmlDocument objDoc;
    if (!luxtune::xmlLoadMem(objDoc, pText.get(), TIXML_ENCODING_UTF8)) {
        FUZZ_CHECK(objDoc.FirstChild() == nullptr);
        return 0;
    }
    TiXmlDocument objAgain;
    FUZZ_CHECK(
        luxtune::xmlLoadMem(objAgain, luxtune::getXmlString(objDoc).c_str(), TIXML_ENCODING_UTF8));
    TiXmlElement* pRoot = objDoc.RootElement();
    if (!pRoot) return 0;
    std::vector<KeyVal> vecRecords(nRoom);
    u32 nCount = 0;
    style2KeyVal(pRoot, vecRecords.data(), &nCount, nRoom);
    FUZZ_CHECK(nCount <= nRoom);
    return 0;
}
