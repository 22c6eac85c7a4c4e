/*
 * Builds and reads the packed texts that nodes keep: an item block of two texts, and packs in
 * which attribute names and texts alternate. A pack is not edited in place; WithAtt builds a new
 * one through the builder.
 */
#include "Trelis/NodeState.h"

#include <cstring>

namespace Trelis {

namespace {
// Seven bits of length go in each byte, so 127 takes one byte and 300 takes two. It must agree
// with PutEntry, since MakeItem sizes its block by it.
std::size_t LengthBytes(std::size_t n)
{
    std::size_t nBytes = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++nBytes;
    }
    return nBytes;
}

// Writes the length, low seven bits first, with the high bit set on all but its last byte, then
// the text; 300 becomes AC 02. Answers the place after the text, where the next entry goes.
unsigned char* PutEntry(unsigned char* p, std::string_view str)
{
    std::size_t n = str.size();
    do {
        const unsigned char b = n & 0x7F;
        n >>= 7;
        *p++ = n != 0 ? b | 0x80 : b;
    } while (n != 0);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!str.empty()) std::memcpy(p, str.data(), str.size());
    return p + str.size();
}
}  // namespace

ItemBlock MakeItem(std::string_view strName, std::string_view strValue)
{
    if (strName.empty() && strValue.empty()) return ItemBlock();
    const std::size_t nSize =
        LengthBytes(strName.size()) + strName.size() + LengthBytes(strValue.size()) + strValue.size();
    ItemBlock pItem(static_cast<unsigned char*>(AllocateNodeMemory(nSize, 1)));
    PutEntry(PutEntry(pItem.get(), strName), strValue);
    return pItem;
}

bool FindAtt(const CTextPack& rAtts, std::string_view strName, std::string_view& strText)
{
    for (auto it = rAtts.begin(); it != rAtts.end(); ++it) {
        std::string_view strKey = *it;
        ++it;
        if (strKey == strName) {
            strText = *it;
            return true;
        }
    }
    return false;
}

CTextPack WithAtt(const CTextPack& rAtts, std::string_view strName, std::string_view strText)
{
    CTextPack::CBuilder builder;
    bool bReplaced = false;
    for (auto it = rAtts.begin(); it != rAtts.end(); ++it) {
        std::string_view strKey = *it;
        ++it;
        // Only the first entry of that name is replaced; the others are copied in their order.
        bool bThis = !bReplaced && strKey == strName;
        builder.Add(strKey);
        builder.Add(bThis ? strText : *it);
        bReplaced = bReplaced || bThis;
    }
    if (!bReplaced) {
        builder.Add(strName);
        builder.Add(strText);
    }
    return builder.Build();
}

CStringArray Unpack(const CTextPack& rPack)
{
    CStringArray arrTexts;
    arrTexts.Reserve(static_cast<int>(rPack.Count()));
    for (std::string_view str : rPack) arrTexts.Add(CString(str));
    return arrTexts;
}

CTextPack PackOf(const CStringArray& arrTexts)
{
    CTextPack::CBuilder builder;
    for (const CString& str : arrTexts) builder.Add(str.View());
    return builder.Build();
}

}  // namespace Trelis
