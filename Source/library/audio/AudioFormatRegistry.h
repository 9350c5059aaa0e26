#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The process-wide audio format registry: every reader of a song file, scratch
// sample, analysis, preview and recording comes from here. Created on first use
// with the song formats registered; the library deletes it at shutdown.
juce::AudioFormatManager& getAudioFormatManager();
void deleteAudioFormatManager();

// Registers the formats song files are read with: the framework's WAV and AIFF
// (behind a check of their headers) and its other basic formats, then our
// compressed-file format.
void registerSongFormats (juce::AudioFormatManager&);
