#pragma once

#include <juce_core/juce_core.h>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Writes the session's XML archive form byte for byte: the three header lines,
// one element per named value indented by tabs, class attributes on the first
// element of each record kind only (ids in order of first appearance, tracking
// level 0, no object ids), numbers in the general notation of 17 (double) and
// 8 (float) significant digits whatever the locale, and the five escapes only.
// The output is UTF-8 in memory; the caller puts it into a file.
class SessionXmlWriter
{
public:
    SessionXmlWriter();

    // Starts a record element. `kind` names the record type (one class id per
    // kind, whatever the element is called); `version` is its class version.
    void beginRecord (const char* name, const char* kind, int version);
    void endRecord();
    // A map record: its count and item version; the caller writes the items and ends it.
    void beginMap (const char* name, const char* kind, size_t count);

    void write (const char* name, int32_t);
    void write (const char* name, int64_t);
    void write (const char* name, uint32_t);
    void write (const char* name, int16_t);
    void writeBool (const char* name, bool);
    void write (const char* name, double);
    void write (const char* name, float);
    void write (const char* name, const wxString&);
    void writeNarrow (const char* name, const std::string&);

    void write (const char* name, const std::vector<int32_t>&);
    void write (const char* name, const std::vector<double>&);
    void write (const char* name, const std::vector<float>&);
    void write (const char* name, const std::vector<bool>&);

    // The closing line; the text is complete after this.
    const std::string& finish();

    // Number and text forms, also for the tests' checks.
    static std::string formatDouble (double);
    static std::string formatFloat (float);
    static void appendEscaped (std::string& out, const char* utf8, size_t length);

private:
    void startElement (const char* name);
    void startLine();
    template <typename Value>
    void writeText (const char* name, const Value&);
    template <typename Element, typename Format>
    void writeSequence (const char* name, const std::vector<Element>&, bool withItemVersion, Format&&);

    std::string out;
    int depth = 0;
    std::vector<std::string> open;
    std::map<std::string, int> classIds;
};
