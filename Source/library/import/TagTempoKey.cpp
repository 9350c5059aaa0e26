/*
 * Reads and writes the tempo and key fields through TagLib's concrete tag types. For a whole file,
 * tagsOf lists the tags that exist; a read returns the first non-empty value in that order, while
 * a write goes to each of them. For a single tag, dynamic_casts pick the helper for its format,
 * and namesOf supplies the field name that helper uses. Changes stay in memory until the caller
 * saves the file.
 */
#include "library/import/TagTempoKey.h"

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4tag.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/trueaudiofile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

namespace TagTempoKey
{
namespace
{
struct FieldNames
{
    const char* id3v2Frame;
    const char* textField; // Xiph comment and APE
    const char* mp4Item;   // 0xA9 and three letters
};

// namesOf picks the row by position, tempo first and key second. The octal escape \251 is 0xA9; it
// ends after three digits, whereas a hexadecimal escape would swallow the "b" of "bpm" as another
// digit.
constexpr FieldNames fieldNames[] = {
    { "TBPM", "BPM", "\251bpm" },
    { "TKEY", "KEY", "\251key" },
};

const FieldNames& namesOf (Field field)
{
    return fieldNames[field == Field::bpm ? 0 : 1];
}

TagLib::String mp4ItemName (Field field)
{
    // Item names are Latin-1: 0xA9 is one byte.
    return TagLib::String (namesOf (field).mp4Item, TagLib::String::Latin1);
}

// The frames with this id, or none; find() because the map's [] inserts.
const TagLib::ID3v2::FrameList* framesOf (const TagLib::ID3v2::Tag& tag, const TagLib::ByteVector& id)
{
    const auto& map = tag.frameListMap();
    const auto it = map.find (id);
    // The pointer leads into the tag's own map, so it must not be used after the frames with this
    // id are removed.
    return it == map.end() || it->second.isEmpty() ? nullptr : &it->second;
}

TagLib::String getId3v2 (const TagLib::ID3v2::Tag& tag, Field field)
{
    const auto* frames = framesOf (tag, TagLib::ByteVector (namesOf (field).id3v2Frame));
    return frames == nullptr ? TagLib::String() : frames->front()->toString();
}

void setId3v2 (TagLib::ID3v2::Tag& tag, Field field, const TagLib::String& text)
{
    const TagLib::ByteVector id (namesOf (field).id3v2Frame);
    if (text.isEmpty())
    {
        tag.removeFrames (id);
        return;
    }
    if (const auto* frames = framesOf (tag, id))
    {
        // Only the first frame gets the text, the same one getId3v2 reads.
        frames->front()->setText (text);
        return;
    }
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame (
        id, TagLib::ID3v2::FrameFactory::instance()->defaultTextEncoding());
    frame->setText (text);
    tag.addFrame (frame); // the tag owns it
}

TagLib::String getXiph (const TagLib::Ogg::XiphComment& tag, Field field)
{
    const auto& map = tag.fieldListMap();
    // TagLib holds Xiph field names in upper case, and the table spells them that way, so no
    // conversion is needed.
    const auto it = map.find (namesOf (field).textField);
    return it == map.end() || it->second.isEmpty() ? TagLib::String() : it->second.front();
}

void setXiph (TagLib::Ogg::XiphComment& tag, Field field, const TagLib::String& text)
{
    const TagLib::String name (namesOf (field).textField);
    // Removing first is what lets an empty text clear the field, since nothing is added
    // afterwards.
    tag.removeFields (name);
    if (! text.isEmpty())
        tag.addField (name, text, true);
}

TagLib::String getApe (const TagLib::APE::Tag& tag, Field field)
{
    const auto& map = tag.itemListMap();
    // APE keys are held upper-case.
    const auto it = map.find (TagLib::String (namesOf (field).textField).upper());
    return it == map.end() ? TagLib::String() : it->second.toString();
}

void setApe (TagLib::APE::Tag& tag, Field field, const TagLib::String& text)
{
    const TagLib::String name (namesOf (field).textField);
    tag.removeItem (name);
    if (! text.isEmpty())
        tag.addValue (name, text, true);
}

TagLib::String getMp4 (const TagLib::MP4::Tag& tag, Field field)
{
    const auto name = mp4ItemName (field);
    if (! tag.contains (name))
        return {};
    // An item with several texts reads as one: "C#" and "Dm" give "C#, Dm".
    return tag.item (name).toStringList().toString (", ");
}

void setMp4 (TagLib::MP4::Tag& tag, Field field, const TagLib::String& text)
{
    tag.setItem (mp4ItemName (field), TagLib::MP4::Item (TagLib::StringList (text)));
}

void addIfPresent (std::vector<TagLib::Tag*>& tags, TagLib::Tag* tag)
{
    if (tag != nullptr)
        tags.push_back (tag);
}

// The files whose union is an APE tag, then an ID3v1 tag.
template <typename FileType>
bool addApeUnion (TagLib::File& file, std::vector<TagLib::Tag*>& tags)
{
    // False means another file type and leaves `tags` untouched, so the || chain in tagsOf tries
    // the next one. True ends the chain even when the file has neither tag.
    auto* f = dynamic_cast<FileType*> (&file);
    if (f == nullptr)
        return false;
    addIfPresent (tags, f->APETag());
    addIfPresent (tags, f->ID3v1Tag());
    return true;
}
} // namespace

TagLib::String get (const TagLib::Tag& tag, Field field)
{
    // The union that a multi-tag file returns from tag() is none of these types and would read as
    // empty, which is why whole files go through tagsOf.
    if (auto* t = dynamic_cast<const TagLib::ID3v2::Tag*> (&tag))
        return getId3v2 (*t, field);
    if (auto* t = dynamic_cast<const TagLib::Ogg::XiphComment*> (&tag))
        return getXiph (*t, field);
    if (auto* t = dynamic_cast<const TagLib::APE::Tag*> (&tag))
        return getApe (*t, field);
    if (auto* t = dynamic_cast<const TagLib::MP4::Tag*> (&tag))
        return getMp4 (*t, field);
    return {};
}

void set (TagLib::Tag& tag, Field field, const TagLib::String& text)
{
    if (auto* t = dynamic_cast<TagLib::ID3v2::Tag*> (&tag))
        setId3v2 (*t, field, text);
    else if (auto* t = dynamic_cast<TagLib::Ogg::XiphComment*> (&tag))
        setXiph (*t, field, text);
    else if (auto* t = dynamic_cast<TagLib::APE::Tag*> (&tag))
        setApe (*t, field, text);
    else if (auto* t = dynamic_cast<TagLib::MP4::Tag*> (&tag))
        setMp4 (*t, field, text);
}

std::vector<TagLib::Tag*> tagsOf (TagLib::File& file)
{
    std::vector<TagLib::Tag*> tags;
    // The union orders of TagLib's multi-tag files; asking without "create"
    // leaves a missing tag missing.
    if (auto* f = dynamic_cast<TagLib::MPEG::File*> (&file))
    {
        addIfPresent (tags, f->ID3v2Tag());
        addIfPresent (tags, f->APETag());
        // An ID3v1 tag in the list has no effect on the fields: get() finds nothing in it and
        // set() passes over it.
        addIfPresent (tags, f->ID3v1Tag());
        return tags;
    }
    if (auto* f = dynamic_cast<TagLib::FLAC::File*> (&file))
    {
        addIfPresent (tags, f->xiphComment());
        addIfPresent (tags, f->ID3v2Tag());
        addIfPresent (tags, f->ID3v1Tag());
        return tags;
    }
    if (auto* f = dynamic_cast<TagLib::TrueAudio::File*> (&file))
    {
        addIfPresent (tags, f->ID3v2Tag());
        addIfPresent (tags, f->ID3v1Tag());
        return tags;
    }
    if (addApeUnion<TagLib::MPC::File> (file, tags) || addApeUnion<TagLib::WavPack::File> (file, tags)
        || addApeUnion<TagLib::APE::File> (file, tags))
        return tags;
    if (auto* f = dynamic_cast<TagLib::RIFF::WAV::File*> (&file))
    {
        // The file's tag is its ID3v2 chunk; the INFO chunk has no such fields.
        addIfPresent (tags, f->ID3v2Tag());
        return tags;
    }
    // Files with a single tag, such as MP4 and Ogg Vorbis, end up here; their tag() is already one
    // of the concrete types.
    addIfPresent (tags, file.tag());
    return tags;
}

TagLib::String get (TagLib::File& file, Field field)
{
    for (auto* tag : tagsOf (file))
    {
        // A tag without the field does not hide a later one: an MP3 with no TBPM frame but an APE
        // "BPM" of "128" gives "128".
        auto value = get (*tag, field);
        if (! value.isEmpty())
            return value;
    }
    return {};
}

void set (TagLib::File& file, Field field, const TagLib::String& text)
{
    // Writing to each tag keeps a stale value from showing through. If only the ID3v2 frame were
    // cleared, get() would go on to the old APE value. Tags the file lacks are not created.
    for (auto* tag : tagsOf (file))
        set (*tag, field, text);
}
} // namespace TagTempoKey
