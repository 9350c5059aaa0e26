/*
 * Reads a Boost XML archive in one forward pass, with pos as the single cursor. The constructor
 * checks the header, the signature, the archive version and the text encoding and leaves pos
 * behind the root's start tag. After that the caller asks for elements by name in the order of the
 * text, and a wrong name or form throws SessionFormatError. Single values pass through
 * readValueText, while records and sequences read their tags around nested calls. The archive
 * version decides whether collections carry an item version, and kindVersions keeps one class
 * version for each kind.
 */
#include "mix/SessionXmlReader.h"

#include "mix/SessionRecords.h"

#include <juce_core/juce_core.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Serves tag names and attribute names alike, hence the equals sign.
bool endsName (char c) { return isSpace (c) || c == '>' || c == '/' || c == '='; }

// Needed before number parsing, because from_chars does not skip leading space and the callers
// refuse characters left over at the end.
std::string_view trimmed (std::string_view s)
{
    while (! s.empty() && isSpace (s.front()))
        s.remove_prefix (1);
    while (! s.empty() && isSpace (s.back()))
        s.remove_suffix (1);
    return s;
}

// The smallest item element, "<item></item>": no count can exceed the bytes
// left divided by this.
constexpr size_t smallestItemBytes = 13;
} // namespace

void SessionXmlReader::fail (const char* reason) { throw SessionFormatError (reason); }

SessionXmlReader::SessionXmlReader (std::string_view utf8) : text (utf8)
{
    // A UTF-8 byte order mark may stand in front of the declaration and is stepped over.
    if (text.size() >= 3 && std::memcmp (text.data(), "\xEF\xBB\xBF", 3) == 0)
        pos = 3;

    skipSpace();
    // compare clips at the end of the text, so a text shorter than five characters is simply
    // unequal.
    if (text.compare (pos, 5, "<?xml") != 0)
        fail (SessionFormatError::badSyntax);
    const auto declEnd = text.find ("?>", pos);
    if (declEnd == std::string_view::npos)
        fail (SessionFormatError::badSyntax);
    pos = declEnd + 2;

    skipSpace();
    if (text.compare (pos, 9, "<!DOCTYPE") == 0)
    {
        const auto end = text.find ('>', pos);
        if (end == std::string_view::npos)
            fail (SessionFormatError::badSyntax);
        pos = end + 1;
    }

    std::map<std::string, std::string> attributes;
    skipSpace();
    // The character after the name is tested as well, so a longer name that merely starts the same
    // way is refused.
    if (text.compare (pos, 20, "<boost_serialization") != 0 || pos + 20 >= text.size() || ! endsName (text[pos + 20]))
        fail (SessionFormatError::badSyntax);
    try
    {
        readStartTag ("boost_serialization", &attributes);
    }
    catch (const SessionFormatError&)
    {
        // Errors inside the root tag are reported as bad syntax, not as the stream or tag errors
        // that readStartTag uses for later elements.
        fail (SessionFormatError::badSyntax);
    }

    // Looking up a missing attribute yields an empty string: a missing signature fails here, and a
    // missing version fails the empty test below.
    if (attributes["signature"] != "serialization::archive")
        fail (SessionFormatError::invalidSignature);
    const auto& version = attributes["version"];
    // The whole attribute must be a number: "5" passes, while "5x" stops the parser before the end
    // and is refused.
    const auto parsed = std::from_chars (version.data(), version.data() + version.size(), archiveVersion);
    if (version.empty() || parsed.ec != std::errc() || parsed.ptr != version.data() + version.size()
        || archiveVersion < 0)
        fail (SessionFormatError::badSyntax);
    if (archiveVersion > session::version::archive)
        fail (SessionFormatError::unsupportedVersion);

    // Everything after the header is taken as UTF-8 text.
    if (! juce::CharPointer_UTF8::isValidString (text.data() + pos, (int) juce::jmin (bytesLeft(), (size_t) INT32_MAX)))
        fail (SessionFormatError::streamError);
}

void SessionXmlReader::skipSpace()
{
    while (pos < text.size() && isSpace (text[pos]))
        ++pos;
}

void SessionXmlReader::readStartTag (const char* name, std::map<std::string, std::string>* attributes)
{
    skipSpace();
    if (pos >= text.size() || text[pos] != '<')
        fail (SessionFormatError::streamError);
    ++pos;
    const auto nameStart = pos;
    while (pos < text.size() && ! endsName (text[pos]))
        ++pos;
    const auto found = text.substr (nameStart, pos - nameStart);
    // A slash ends a name too, so meeting an end tag where an element was expected gives an empty
    // name and a stream error, not a tag mismatch.
    if (found.empty())
        fail (SessionFormatError::streamError);
    if (found != name)
        fail (SessionFormatError::tagMismatch);

    for (;;)
    {
        skipSpace();
        if (pos >= text.size())
            fail (SessionFormatError::streamError);
        if (text[pos] == '>')
        {
            ++pos;
            return;
        }
        // An empty-element tag carries no value this form can read.
        if (text[pos] == '/')
            fail (SessionFormatError::streamError);

        // Each round takes one name="value" pair, with space allowed around the equals sign and
        // double quotes required.
        const auto attributeStart = pos;
        while (pos < text.size() && ! endsName (text[pos]))
            ++pos;
        const auto attribute = text.substr (attributeStart, pos - attributeStart);
        skipSpace();
        if (attribute.empty() || pos >= text.size() || text[pos] != '=')
            fail (SessionFormatError::streamError);
        ++pos;
        skipSpace();
        if (pos >= text.size() || text[pos] != '"')
            fail (SessionFormatError::streamError);
        const auto valueEnd = text.find ('"', pos + 1);
        if (valueEnd == std::string_view::npos)
            fail (SessionFormatError::streamError);
        // Without a map the attributes are still checked for form but not kept. Values are stored
        // as they stand, with entities undecoded, and a repeated name keeps its last value.
        if (attributes != nullptr)
            (*attributes)[std::string (attribute)] = std::string (text.substr (pos + 1, valueEnd - pos - 1));
        pos = valueEnd + 1;
    }
}

void SessionXmlReader::readEndTag (const char* name)
{
    skipSpace();
    if (text.compare (pos, 2, "</") != 0)
        fail (pos >= text.size() ? SessionFormatError::streamError : SessionFormatError::badSyntax);
    pos += 2;
    const auto nameStart = pos;
    while (pos < text.size() && ! endsName (text[pos]))
        ++pos;
    const auto found = text.substr (nameStart, pos - nameStart);
    skipSpace();
    if (pos >= text.size() || text[pos] != '>')
        fail (SessionFormatError::badSyntax);
    ++pos;
    // The name is compared after the closing bracket has been found, so a malformed end tag
    // reports bad syntax even if its name is wrong too.
    if (found != name)
        fail (SessionFormatError::tagMismatch);
}

std::string_view SessionXmlReader::readRawText()
{
    const auto end = text.find ('<', pos);
    if (end == std::string_view::npos)
        fail (SessionFormatError::streamError);
    const auto raw = text.substr (pos, end - pos);
    // The cursor stays on the '<', which the caller needs to recognise the end tag.
    pos = end;
    return raw;
}

std::string SessionXmlReader::readValueText (const char* name)
{
    readStartTag (name, nullptr);
    const auto raw = readRawText();
    std::string decoded;
    // Each entity shrinks to one character, so the decoded text never outgrows the raw text.
    decoded.reserve (raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] != '&')
        {
            decoded += raw[i];
            continue;
        }
        static constexpr std::pair<std::string_view, char> entities[] = {
            { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' }
        };
        bool known = false;
        // For "a&amp;b" the match at index 1 moves i to 5 and the loop's own step to 6, the "b",
        // giving "a&b". Decoded characters are not looked at again, so "&amp;lt;" becomes "&lt;".
        // Other references, numeric ones included, are refused.
        for (const auto& [entity, character] : entities)
        {
            if (raw.compare (i, entity.size(), entity) == 0)
            {
                decoded += character;
                i += entity.size() - 1;
                known = true;
                break;
            }
        }
        if (! known)
            fail (SessionFormatError::streamError);
    }
    // Values end at their end tag on the same line: no space is skipped here.
    if (text.compare (pos, 2, "</") != 0)
        fail (SessionFormatError::badSyntax);
    readEndTag (name);
    return decoded;
}

// The type sets the range: "70000" is a valid int32_t but overflows int16_t and fails. An empty
// value, a plus sign, trailing characters, or a minus sign for an unsigned type fail too.
template <typename Integer>
Integer SessionXmlReader::readInteger (const char* name)
{
    const auto value = readValueText (name);
    const auto digits = trimmed (value);
    Integer result {};
    const auto parsed = std::from_chars (digits.data(), digits.data() + digits.size(), result);
    if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size())
        fail (SessionFormatError::streamError);
    return result;
}

int32_t SessionXmlReader::readInt (const char* name) { return readInteger<int32_t> (name); }
int64_t SessionXmlReader::readInt64 (const char* name) { return readInteger<int64_t> (name); }
uint32_t SessionXmlReader::readUInt (const char* name) { return readInteger<uint32_t> (name); }
int16_t SessionXmlReader::readInt16 (const char* name) { return readInteger<int16_t> (name); }

bool SessionXmlReader::readBool (const char* name)
{
    const auto value = readInteger<int> (name);
    if (value != 0 && value != 1)
        fail (SessionFormatError::streamError);
    return value == 1;
}

namespace
{
// from_chars accepts "inf" and "nan" as numbers, so the result must also be tested for being
// finite.
template <typename Number>
Number parseFinite (std::string_view digits)
{
    digits = trimmed (digits);
    Number result {};
    const auto parsed = std::from_chars (digits.data(), digits.data() + digits.size(), result);
    if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size()
        || ! std::isfinite (result))
        throw SessionFormatError (SessionFormatError::streamError);
    return result;
}
} // namespace

// The temporary string lives until the end of the full expression, so the view that parseFinite
// works on stays valid.
double SessionXmlReader::readDouble (const char* name) { return parseFinite<double> (readValueText (name)); }
float SessionXmlReader::readFloat (const char* name) { return parseFinite<float> (readValueText (name)); }

wxString SessionXmlReader::readText (const char* name)
{
    const auto utf8 = readValueText (name);
    return wxString::FromUTF8 (utf8.data(), utf8.size());
}

std::string SessionXmlReader::readNarrow (const char* name) { return readValueText (name); }

int SessionXmlReader::beginRecord (const char* name, const char* kind)
{
    std::map<std::string, std::string> attributes;
    readStartTag (name, &attributes);
    // Boost writes the class version only on the first record of a class. If the first song says
    // version="6", the next one has no such attribute and gets its 6 from this map.
    const auto known = kindVersions.find (kind);
    if (known != kindVersions.end())
        return known->second;

    int version = 0;
    const auto it = attributes.find ("version");
    if (it != attributes.end())
    {
        const auto& v = it->second;
        const auto parsed = std::from_chars (v.data(), v.data() + v.size(), version);
        if (v.empty() || parsed.ec != std::errc() || parsed.ptr != v.data() + v.size() || version < 0)
            fail (SessionFormatError::streamError);
    }
    // A first record without the attribute is stored as version 0, which later records of that
    // kind then get as well.
    kindVersions.emplace (kind, version);
    return version;
}

void SessionXmlReader::endRecord (const char* name) { readEndTag (name); }

void SessionXmlReader::endRootRecord()
{
    skipSpace();
    if (text.compare (pos, 2, "</") != 0)
        fail (pos >= text.size() ? SessionFormatError::streamError : SessionFormatError::badSyntax);
    // The next '>' ends the root, and text after it is not examined.
    const auto end = text.find ('>', pos);
    if (end == std::string_view::npos)
        fail (SessionFormatError::badSyntax);
    pos = end + 1;
}

void SessionXmlReader::checkCount (size_t count) const
{
    // With 130 bytes left, 10 items can still fit and 11 are refused. This keeps a wrong count
    // from driving a long loop or a large allocation.
    if (count > bytesLeft() / smallestItemBytes)
        fail (SessionFormatError::streamError);
}

size_t SessionXmlReader::readCount()
{
    const auto count = readInt ("count");
    if (count < 0)
        fail (SessionFormatError::streamError);
    checkCount ((size_t) count);
    return (size_t) count;
}

// The item version's value is dropped, but its element must be consumed or the first item would
// meet the wrong tag.
size_t SessionXmlReader::readCollectionCount()
{
    const auto count = readCount();
    // Archives before version 4 have no item version.
    if (archiveVersion >= 4)
        readInt ("item_version");
    return count;
}

template <typename Element, typename Parse>
std::vector<Element> SessionXmlReader::readSequence (const char* name, bool withItemVersion, Parse&& parse)
{
    readStartTag (name, nullptr);
    // The count is bounded by the remaining text at this point, which also bounds the reserve
    // below. The parse function reads one whole item element per call.
    const auto count = withItemVersion ? readCollectionCount() : readCount();
    std::vector<Element> values;
    values.reserve (count);
    for (size_t i = 0; i < count; ++i)
        values.push_back (parse());
    readEndTag (name);
    return values;
}

std::vector<int32_t> SessionXmlReader::readIntSequence (const char* name)
{
    return readSequence<int32_t> (name, true, [this] { return readInt ("item"); });
}

std::vector<double> SessionXmlReader::readDoubleSequence (const char* name)
{
    return readSequence<double> (name, true, [this] { return readDouble ("item"); });
}

std::vector<float> SessionXmlReader::readFloatSequence (const char* name)
{
    return readSequence<float> (name, true, [this] { return readFloat ("item"); });
}

std::vector<bool> SessionXmlReader::readBoolSequence (const char* name)
{
    // Boolean sequences have no item version after their count in any archive version, so asking
    // for one would fail on the first item.
    return readSequence<bool> (name, false, [this] { return readBool ("item"); });
}
