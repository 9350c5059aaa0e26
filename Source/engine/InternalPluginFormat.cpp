/*
 * Offers the framework's own graph input and output processors as plug-ins, so that the graph can
 * create them through a format manager like others. The constructor stores one description per
 * kind, and later lookups and creation compare against these. A singleton at the end of the code
 * holds the manager with this format registered.
 */
#include "engine/InternalPluginFormat.h"


using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

InternalPluginFormat::InternalPluginFormat()
{
    // The order must match the Kind enum, whose values index descriptions.
    const IOProcessor::IODeviceType kinds[3] = { IOProcessor::audioInputNode, IOProcessor::audioOutputNode,
                                                 IOProcessor::midiInputNode };
    // A temporary processor of each kind fills in its own description.
    for (int k = 0; k < 3; ++k)
        IOProcessor (kinds[k]).fillInPluginDescription (descriptions[k]);
}

const juce::PluginDescription* InternalPluginFormat::getDescriptionFor (int kind) const
{
    return kind >= 0 && kind < 3 ? &descriptions[kind] : nullptr;
}

void InternalPluginFormat::getAllTypes (juce::OwnedArray<juce::PluginDescription>& results) const
{
    // The array owns what it's given, so each entry is a fresh copy.
    for (const auto& d : descriptions)
        results.add (new juce::PluginDescription (d));
}

bool InternalPluginFormat::fileMightContainThisPluginType (const juce::String& identifier)
{
    for (const auto& d : descriptions)
        if (d.fileOrIdentifier == identifier)
            return true;
    return false;
}

std::unique_ptr<juce::AudioPluginInstance> InternalPluginFormat::createInstance (const juce::PluginDescription& d) const
{
    const IOProcessor::IODeviceType kinds[3] = { IOProcessor::audioInputNode, IOProcessor::audioOutputNode,
                                                 IOProcessor::midiInputNode };
    // Matched by name alone; the other fields of the description aren't looked at.
    for (int k = 0; k < 3; ++k)
        if (d.name == descriptions[k].name)
            return std::make_unique<IOProcessor> (kinds[k]);
    return {};
}

void InternalPluginFormat::createPluginInstance (const juce::PluginDescription& d, double, int,
                                                 PluginCreationCallback callback)
{
    auto instance = createInstance (d);
    const auto error = instance == nullptr ? juce::String ("Not an internal plug-in: ") + d.name : juce::String();
    // Called before this method returns, on the caller's thread, with either an instance or an
    // error text.
    callback (std::move (instance), error);
}

namespace
{
// Deleted with the framework's other singletons at shutdown.
class PluginFormats : public juce::DeletedAtShutdown
{
public:
    // The manager takes ownership of the format.
    PluginFormats() { manager.addFormat (new InternalPluginFormat()); }
    // Clears the static pointer, so that it doesn't outlive the object.
    ~PluginFormats() override { clearSingletonInstance(); }

    juce::AudioPluginFormatManager manager;

    // With false, a call after deletion makes a new instance.
    JUCE_DECLARE_SINGLETON (PluginFormats, false)
};
JUCE_IMPLEMENT_SINGLETON (PluginFormats)
} // namespace

juce::AudioPluginFormatManager& getPluginFormatManager() { return PluginFormats::getInstance()->manager; }

void registerPluginFormats() { getPluginFormatManager(); }
