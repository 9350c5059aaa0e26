#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in format "Internal": it makes the framework's graph input and
// output processors, and is how the mix graph creates its output node.
class InternalPluginFormat : public juce::AudioPluginFormat
{
public:
    // The three kinds, as the framework's graph input/output processor counts them.
    enum Kind
    {
        audioInput = 0,
        audioOutput = 1,
        midiInput = 2
    };

    InternalPluginFormat();

    // The stored description of kind 0, 1 or 2; null otherwise.
    const juce::PluginDescription* getDescriptionFor (int kind) const;
    // Appends copies of the three descriptions: audio input, audio output, MIDI input.
    void getAllTypes (juce::OwnedArray<juce::PluginDescription>&) const;

    juce::String getName() const override { return "Internal"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    // The framework's format manager finds a format for a description only
    // through this answer, so it is true for the identifiers of our own three.
    bool fileMightContainThisPluginType (const juce::String& identifier) override;
    juce::String getNameOfPluginFromIdentifier (const juce::String& identifier) override { return identifier; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    // Made at once on any thread.
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

    // A new graph input/output processor of the matching kind, or null.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription&) const;

private:
    void createPluginInstance (const juce::PluginDescription&, double, int, PluginCreationCallback) override;

    juce::PluginDescription descriptions[3];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalPluginFormat)
};

// The process-wide plug-in format manager, made on first use with the "Internal"
// format registered. Start-up registers it at its step; the graph uses it.
juce::AudioPluginFormatManager& getPluginFormatManager();
void registerPluginFormats();
