#pragma once

#include "mix/SessionRecords.h"
#include "mix/SessionXmlReader.h"

#include <string>
#include <string_view>

// The session file's text from its records and back. Writing always gives the
// current class versions; reading takes every older version and converts it
// (SessionRecords.h says what is left for the song items). Reading throws
// SessionFormatError and fills nothing outside the returned record.
namespace session
{
std::string writeDocument (const DocumentRecord&);
DocumentRecord readDocument (std::string_view utf8);
} // namespace session
