#pragma once

#include <taglib/tag.h>
#include <taglib/tfile.h>
#include <taglib/tstring.h>

#include <vector>

// Tempo and key fields for every tag format TagLib knows. TagLib's tag interface
// has no such fields, and the union a file keeps of its tags is not public, so
// these dispatch on the tag's format and, for a whole file, on the file's type.
//
//   ID3v2        frames "TBPM" / "TKEY"
//   Xiph, APE    fields "BPM" / "KEY"
//   MP4          text items 0xA9 "bpm" / 0xA9 "key"
//   others       (ID3v1, RIFF INFO, ...) no such field: read empty, write nothing
namespace TagTempoKey
{
enum class Field
{
    bpm,
    key
};

// One tag of a known format.
TagLib::String get (const TagLib::Tag& tag, Field field);
// An empty text removes the field (MP4 keeps an empty item).
void set (TagLib::Tag& tag, Field field, const TagLib::String& text);

// The tags a file reads its fields from, first to last, as its tag union holds
// them (MPEG: ID3v2, APE, ID3v1); only those that exist.
std::vector<TagLib::Tag*> tagsOf (TagLib::File& file);

// A whole file: the first non-empty value of its tags / the value set on each.
TagLib::String get (TagLib::File& file, Field field);
void set (TagLib::File& file, Field field, const TagLib::String& text);

inline TagLib::String bpm (TagLib::File& file) { return get (file, Field::bpm); }
inline TagLib::String key (TagLib::File& file) { return get (file, Field::key); }
inline void setBpm (TagLib::File& file, const TagLib::String& text) { set (file, Field::bpm, text); }
inline void setKey (TagLib::File& file, const TagLib::String& text) { set (file, Field::key, text); }
} // namespace TagTempoKey
