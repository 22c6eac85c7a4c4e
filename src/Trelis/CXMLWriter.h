// Buffered writer of the file's elements (private to Trelis).
//
// A node's start tag stays open until its first child element or its end, so
// that an empty node is written as <node .../>. Indentation is one tab per
// level up to a bound, so that deep trees do not grow the file quadratically.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
    void Attribute(const char* pszName, std::string_view strValue, bool bAlways = false);
    // <att name=".." value=".."/> on a line of its own.
    void AttText(std::string_view strName, std::string_view strValue);
    // The data list, all <v value=".."/> on one line.
    void BeginData();
    void DataValue(std::string_view strValue);
    void EndData();
    // Ends the innermost open node.
    void EndNode();

    int OpenNodes() const { return m_nOpen; }
    long NodesBegun() const { return m_nBegun; }
    // Sends what is buffered; false when a write failed (now or earlier).
    bool Flush();
    bool Failed() const { return m_bFailed; }
    const std::string& Buffer() const { return m_buf; }

private:
    void CloseStartTag();
    void Indent(int nLevel);
    void FlushIfFull();
    void Value(const char* pszName, std::string_view strValue);

    std::string m_buf;
    Trelis::CByteSink* m_pSink;
    int m_nOpen = 0;
    long m_nBegun = 0;
    unsigned long long m_nWritten = 0;
    bool m_bStartOpen = false;
    bool m_bFailed = false;
};
