#pragma once

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Why a session file could not be read; what() is one of the texts below.
class SessionFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;

    static constexpr const char* streamError = "stream error";
    static constexpr const char* invalidSignature = "invalid signature";
    static constexpr const char* unsupportedVersion = "unsupported version";
    static constexpr const char* badSyntax = "unrecognized XML syntax";
    static constexpr const char* tagMismatch = "XML start/end tag mismatch";
};

// Reads the session's XML archive form element by element, in the order the
// caller expects, and throws SessionFormatError at the first thing that does
// not match. Counts are bounded by the bytes left, so a corrupt count never
// makes a large allocation. Takes the whole file's bytes (UTF-8).
class SessionXmlReader
{
public:
    // Reads and checks the header; archive versions above the writer's are refused.
    explicit SessionXmlReader (std::string_view utf8);

    int getArchiveVersion() const { return archiveVersion; }

    // Starts a record element of a kind and returns the kind's class version,
    // taken from the kind's first element.
    int beginRecord (const char* name, const char* kind);
    void endRecord (const char* name);

    int32_t readInt (const char* name);
    int64_t readInt64 (const char* name);
    uint32_t readUInt (const char* name);
    int16_t readInt16 (const char* name);
    bool readBool (const char* name);
    double readDouble (const char* name);
    float readFloat (const char* name);
    wxString readText (const char* name);
    std::string readNarrow (const char* name);

    // Sequence elements: count, item version (none for booleans) and items.
    std::vector<int32_t> readIntSequence (const char* name);
    std::vector<double> readDoubleSequence (const char* name);
    std::vector<float> readFloatSequence (const char* name);
    std::vector<bool> readBoolSequence (const char* name);

    // The count of a collection whose items are records (the caller reads them),
    // with its item version when the archive has one.
    size_t readCollectionCount();

    // Fails unless `count` elements could still follow in the bytes left.
    void checkCount (size_t count) const;
    // The root record's end tag, whatever name it carries.
    void endRootRecord();

private:
    [[noreturn]] static void fail (const char* text);
    void skipSpace();
    // Reads "<name ...>"; the attributes go to `attributes` when given.
    void readStartTag (const char* name, std::map<std::string, std::string>* attributes);
    void readEndTag (const char* name);
    std::string_view readRawText();
    std::string readValueText (const char* name);
    template <typename Integer>
    Integer readInteger (const char* name);
    template <typename Element, typename Parse>
    std::vector<Element> readSequence (const char* name, bool withItemVersion, Parse&&);
    size_t readCount();
    size_t bytesLeft() const { return text.size() - pos; }

    std::string_view text;
    size_t pos = 0;
    int archiveVersion = 0;
    std::map<std::string, int> kindVersions;
};
