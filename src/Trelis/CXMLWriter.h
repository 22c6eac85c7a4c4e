// Buffered writer of the file's elements (private to Trelis).
//
// A node's start tag stays open until its first child element or its end, so
// that an empty node is written as <node .../>. Indentation is one tab per
// level up to a bound, so that deep trees do not grow the file quadratically.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "Trelis/CTextPack.h"

namespace Trelis {

// Where the writer's bytes go; the document adapts its file to it.
class CByteSink {
public:
    virtual ~CByteSink() = default;
    // Takes all nBytes at p; false when they could not be written.
    virtual bool Write(const char* p, std::size_t nBytes) = 0;
};

}  // namespace Trelis

class CXMLWriter {
public:
    // Writes into pSink in large chunks; a null pSink keeps everything in memory.
    explicit CXMLWriter(Trelis::CByteSink* pSink);

    void Declaration();
    // "<node"; attributes follow.
    void BeginNode();
    // One attribute of the open start tag; an empty value is left out unless bAlways.
    void Attribute(std::string_view strName, std::string_view strValue, bool bAlways = false);
    // <att name=".." value=".."/> on a line of its own; bPlain when both texts
    // are known to need no escaping (and are written unchecked).
    void AttText(std::string_view strName, std::string_view strValue, bool bPlain = false);
    // The data list, all <v value=".."/> on one line.
    void BeginData();
    void DataValue(std::string_view strValue);
    // A value known to need no escaping, written unchecked.
    void PlainDataValue(std::string_view strValue);
    // Every value of a list marked plain (CTextPack::IsPlain), so.
    void PlainDataValues(const CTextPack& data);
    void EndData();
    // Ends the innermost open node.
    void EndNode();

    int OpenNodes() const { return m_nOpen; }
    long NodesBegun() const { return m_nBegun; }
    // Sends what is buffered; false when a write failed (now or earlier).
    bool Flush();
    bool Failed() const { return m_bFailed; }
    // What is buffered (everything, without a file).
    std::string_view Buffer() const { return std::string_view(m_pBuf.get(), m_nUsed); }

private:
    // Room for nBytes more at the buffer's end; the writes that follow need
    // no check of their own.
    char* Room(std::size_t nBytes);
    void Put(std::string_view str);
    void CloseStartTag();
    void Indent(int nLevel);
    void FlushIfFull();
    void Value(std::string_view strName, std::string_view strValue);
    static std::size_t ValueRoom(std::string_view strName, std::string_view strValue);
    static char* PutValue(char* p, std::string_view strName, std::string_view strValue);

    std::unique_ptr<char[]> m_pBuf;
    std::size_t m_nUsed = 0;
    std::size_t m_nCap = 0;
    Trelis::CByteSink* m_pSink;
    int m_nOpen = 0;
    long m_nBegun = 0;
    unsigned long long m_nWritten = 0;
    bool m_bStartOpen = false;
    bool m_bFailed = false;
};
