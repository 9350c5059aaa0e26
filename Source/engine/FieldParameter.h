#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// A processor parameter over one atomic field of its processor, or over none
// (it then reads 0 and ignores writes). The value is the field's own, not
// normalised, and shows with two decimals.
template <typename Value>
class FieldParameter : public juce::AudioProcessorParameter
{
public:
    FieldParameter (const juce::String& parameterName, std::atomic<Value>* valueField)
        : name (parameterName), field (valueField)
    {
    }

    float getValue() const override { return field != nullptr ? (float) field->load() : 0.0f; }
    void setValue (float v) override
    {
        if (field != nullptr)
            field->store ((Value) v);
    }
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName (int maximumLength) const override { return name.substring (0, maximumLength); }
    juce::String getLabel() const override { return {}; }
    juce::String getText (float v, int) const override { return juce::String (v, 2); }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }

private:
    juce::String name;
    std::atomic<Value>* field;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FieldParameter)
};
