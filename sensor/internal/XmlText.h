// SPDX-License-Identifier: Apache-2.0
// TinyXML helpers: parsing a document held in memory and printing one into a text, with the
// limits that keep a hostile document from exhausting the stack or the memory. Internal.
#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <string>

namespace luxtune {

// No real style document comes near these; anything larger is refused as malformed.
constexpr size_t kXmlMaxBytes = 1024 * 1024;
constexpr int kXmlMaxDepth = 64;
constexpr size_t kXmlMaxElements = 20000;
// Attributes of one element: TinyXML checks each against all the earlier ones.
constexpr size_t kXmlMaxAttributes = 256;

// Parses the text p_szText, up to its first zero byte (padding after a document is ignored),
// the way TinyXML's own parser does. False for a malformed or oversized document, one nested too
// deeply, with too many elements or with an element of too many attributes, which is then left
// empty. Malformed includes a character whose first byte announces more bytes than the text has
// left (TinyXML would read on past its end) and an "&#" reference in text or a quoted value that
// is not plain digits (TinyXML would read on through the markup up to the next ";").
bool xmlLoadMem(TiXmlDocument& p_objDoc, const char* p_szText, TiXmlEncoding p_eEncoding);
// Reads a device file and parses it as xmlLoadMem does.
bool xmlLoadFile(TiXmlDocument& p_objDoc, const char* p_szDevicePath, TiXmlEncoding p_eEncoding);
// TinyXML's printed form of the document.
std::string getXmlString(const TiXmlDocument& p_objDoc);

}  // namespace luxtune
