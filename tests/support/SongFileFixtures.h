#pragma once

// Song files of every imported format, generated at test time with sox, lame
// and ffmpeg, and an independent look at them (ffmpeg's decoder, mutagen).
#include "support/CommandFixtures.h"

#include <juce_core/juce_core.h>

namespace testing_support
{
// An empty folder of that name in the test's own home folder.
inline juce::File makeTestFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

// Standard output only, empty when the program failed.
inline juce::String runForOutput (const juce::StringArray& args)
{
    juce::String output;
    return runCommand (args, &output, juce::ChildProcess::wantStdOut) == 0 ? output : juce::String();
}

// A song file of `seconds` made by sox's synth (`synth` as sox takes it, "sine
// 440" by default), encoded by its extension: .wav/.aif/.aiff by sox, .mp3 by
// lame, .m4a/.mp4 by ffmpeg's AAC encoder. An invalid file when a tool fails.
inline juce::File makeSongFile (const juce::File& folder, const juce::String& fileName, double seconds,
                                const juce::StringArray& synth = { "sine", "440" })
{
    folder.createDirectory();
    const auto target = folder.getChildFile (fileName);
    const auto ext = target.getFileExtension().toLowerCase();
    const bool soxWritesIt = ext == ".wav" || ext == ".aif" || ext == ".aiff";
    const auto pcm = soxWritesIt ? target : folder.getNonexistentChildFile ("pcm", ".wav");

    juce::StringArray sox { "sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16" };
    if (ext == ".aif" || ext == ".aiff")
        sox.addArray ({ "-t", "aiff" });
    sox.addArray ({ pcm.getFullPathName(), "synth", juce::String (seconds) });
    sox.addArray (synth);
    sox.addArray ({ "vol", "0.5" });
    if (runCommand (sox) != 0)
        return {};
    if (soxWritesIt)
        return target;

    const int encoded = ext == ".mp3"
                            ? runCommand ({ "lame", "--quiet", "-b", "128", pcm.getFullPathName(), target.getFullPathName() })
                            : runCommand ({ "ffmpeg", "-v", "error", "-y", "-i", pcm.getFullPathName(), "-c:a", "aac",
                                            "-b:a", "128k", target.getFullPathName() });
    pcm.deleteFile();
    return encoded == 0 ? target : juce::File();
}

// The MD5 of the decoded audio samples (ffmpeg), to show that the audio is untouched.
inline juce::String decodedAudioMd5 (const juce::File& file)
{
    return runForOutput ({ "ffmpeg", "-v", "error", "-i", file.getFullPathName(), "-map", "0:a:0", "-f", "md5", "-" })
        .trim();
}

// The tags as mutagen (an independent reader) sees them: title, comment, bpm,
// key, and for ID3 its version ("2.3.0").
inline juce::var readTagsWithMutagen (const juce::File& file)
{
    static const char* script = R"PY(
import json, sys, mutagen
from mutagen.mp4 import MP4Tags
f = mutagen.File(sys.argv[1])
t = f.tags if f is not None else None
out = {"title": "", "comment": "", "bpm": "", "key": "", "id3version": ""}
if isinstance(t, MP4Tags):
    first = lambda k: str(t[k][0]) if k in t else ""
    out.update(title=first("\xa9nam"), comment=first("\xa9cmt"), bpm=first("\xa9bpm"), key=first("\xa9key"))
elif t is not None:
    text = lambda k: str(t[k].text[0]) if k in t else ""
    comments = [v.text[0] for k, v in t.items() if k.startswith("COMM")]
    out.update(title=text("TIT2"), comment=comments[0] if comments else "", bpm=text("TBPM"), key=text("TKEY"),
               id3version=".".join(str(v) for v in t.version))
print(json.dumps(out))
)PY";
    return juce::JSON::parse (runForOutput ({ "/usr/bin/python3", "-c", script, file.getFullPathName() }));
}
} // namespace testing_support
