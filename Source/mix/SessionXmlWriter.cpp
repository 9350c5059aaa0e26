/*
 * Builds the whole document in one string that only grows, so the order of calls is the order of
 * the elements. Records nest through beginRecord and endRecord, which share the indentation depth
 * and a stack of open names. Single values pass through writeText on one line, and sequences
 * combine both layouts without touching the stack. Each beginRecord or beginMap needs its own
 * endRecord before finish.
 */
#include "mix/SessionXmlWriter.h"

#include "mix/SessionRecords.h"

#include <charconv>
#include <cmath>

namespace
{
// General notation drops trailing zeros and switches to an exponent for very large or small
// values: at 17 digits 0.5 stays "0.5", while 0.1 becomes "0.10000000000000001".
template <typename Number>
std::string formatGeneral (Number value, int significantDigits)
{
    // A value that cannot be read back would make the whole session unreadable.
    if (! std::isfinite (value))
        value = 0;
    // The longest result is 24 characters (sign, 17 digits, point, "e-308"), so the conversion
    // cannot run out of room.
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general,
                                       significantDigits);
    // to_chars writes no terminating zero; the end pointer gives the length.
    return std::string (buffer, result.ptr);
}

template <typename Integer>
std::string formatInteger (Integer value)
{
    // The longest 64-bit value, "-9223372036854775808", takes 20 characters.
    char buffer[32];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    return std::string (buffer, result.ptr);
}
} // namespace

SessionXmlWriter::SessionXmlWriter()
{
    out.reserve (1 << 16);
    // The last header line has no newline because startLine puts one before each element.
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
           "<!DOCTYPE boost_serialization>\n"
           "<boost_serialization signature=\"serialization::archive\" version=\"";
    out += formatInteger (session::version::archive);
    out += "\">";
}

std::string SessionXmlWriter::formatDouble (double value) { return formatGeneral (value, 17); }
std::string SessionXmlWriter::formatFloat (float value) { return formatGeneral (value, 8); }

void SessionXmlWriter::appendEscaped (std::string& text, const char* utf8, size_t length)
{
    // Working bytewise is enough for UTF-8: the bytes of a multi-byte character never equal one of
    // the five ASCII characters.
    for (size_t i = 0; i < length; ++i)
    {
        const char c = utf8[i];
        switch (c)
        {
            case '&': text += "&amp;"; break;
            case '<': text += "&lt;"; break;
            case '>': text += "&gt;"; break;
            case '"': text += "&quot;"; break;
            case '\'': text += "&apos;"; break;
            default: text += c; break;
        }
    }
}

void SessionXmlWriter::startLine()
{
    out += '\n';
    out.append ((size_t) depth, '\t');
}

void SessionXmlWriter::startElement (const char* name)
{
    startLine();
    out += '<';
    out += name;
}

void SessionXmlWriter::beginRecord (const char* name, const char* kind, int version)
{
    startElement (name);
    // The size is read before the insertion, so the first kind gets id 0 and the second 1. For a
    // known kind nothing is inserted and `version` is ignored.
    const auto [it, isNew] = classIds.emplace (kind, (int) classIds.size());
    if (isNew)
    {
        out += " class_id=\"" + formatInteger (it->second) + "\" tracking_level=\"0\" version=\""
               + formatInteger (version) + "\"";
    }
    out += '>';
    open.emplace_back (name);
    ++depth;
}

void SessionXmlWriter::endRecord()
{
    jassert (! open.empty());
    // Depth drops before the line starts, which aligns the end tag with its start tag.
    --depth;
    startLine();
    out += "</" + open.back() + ">";
    open.pop_back();
}

// Leaves the record open. `count` must equal the number of items the caller then writes; nothing
// here checks it.
void SessionXmlWriter::beginMap (const char* name, const char* kind, size_t count)
{
    beginRecord (name, kind, 0);
    write ("count", (int32_t) count);
    write ("item_version", (int32_t) 0);
}

// Inserts the text as it stands, so strings must be escaped beforehand; formatted numbers need no
// escaping.
template <typename Value>
void SessionXmlWriter::writeText (const char* name, const Value& text)
{
    startElement (name);
    out += '>';
    out += text;
    out += "</";
    out += name;
    out += '>';
}

void SessionXmlWriter::write (const char* name, int32_t v) { writeText (name, formatInteger (v)); }
void SessionXmlWriter::write (const char* name, int64_t v) { writeText (name, formatInteger (v)); }
void SessionXmlWriter::write (const char* name, uint32_t v) { writeText (name, formatInteger (v)); }
void SessionXmlWriter::write (const char* name, int16_t v) { writeText (name, formatInteger (v)); }
void SessionXmlWriter::writeBool (const char* name, bool v) { writeText (name, v ? "1" : "0"); }
void SessionXmlWriter::write (const char* name, double v) { writeText (name, formatDouble (v)); }
void SessionXmlWriter::write (const char* name, float v) { writeText (name, formatFloat (v)); }

void SessionXmlWriter::write (const char* name, const wxString& text)
{
    // Keeps the converted bytes alive while appendEscaped reads them through a bare pointer.
    const auto utf8 = text.utf8_str();
    std::string escaped;
    appendEscaped (escaped, utf8.data(), utf8.length());
    writeText (name, escaped);
}

// Bytes go out unconverted, so the text must already be UTF-8, as the header declares.
void SessionXmlWriter::writeNarrow (const char* name, const std::string& text)
{
    std::string escaped;
    appendEscaped (escaped, text.data(), text.size());
    writeText (name, escaped);
}

// Takes no class id. The values 5 and 7 at depth 1 give a count of 2, an item version of 0 and two
// items at depth 2, then the end tag at depth 1.
template <typename Element, typename Format>
void SessionXmlWriter::writeSequence (const char* name, const std::vector<Element>& values, bool withItemVersion,
                                      Format&& format)
{
    startElement (name);
    out += '>';
    ++depth;
    write ("count", (int32_t) values.size());
    if (withItemVersion)
        write ("item_version", (int32_t) 0);
    for (const auto& v : values)
        writeText ("item", format (v));
    --depth;
    startLine();
    out += "</";
    out += name;
    out += '>';
}

void SessionXmlWriter::write (const char* name, const std::vector<int32_t>& values)
{
    writeSequence (name, values, true, [] (int32_t v) { return formatInteger (v); });
}

void SessionXmlWriter::write (const char* name, const std::vector<double>& values)
{
    writeSequence (name, values, true, [] (double v) { return formatDouble (v); });
}

void SessionXmlWriter::write (const char* name, const std::vector<float>& values)
{
    writeSequence (name, values, true, [] (float v) { return formatFloat (v); });
}

void SessionXmlWriter::write (const char* name, const std::vector<bool>& values)
{
    writeSequence (name, values, false, [] (bool v) { return std::string (v ? "1" : "0"); });
}

// Call once, since each call appends the closing line. The reference points into the writer and
// lasts only as long as it does.
const std::string& SessionXmlWriter::finish()
{
    jassert (open.empty());
    out += "\n</boost_serialization>\n";
    return out;
}
