#include "shell/Credits.h"

#include "shell/LabelFit.h"

#include <algorithm>

namespace
{
// x is relative to the width: `centred` lines sit at W/2 - 93, 187 wide; the
// others span the whole width.
struct Line
{
    const char* text;
    bool centred;
    int y, height;
};

// Every library credited is one the program is built with, with its licence.
constexpr Line lines[] = {
    { "Created by the Quillmoor Torvo! project", true, 189, 24 },
    { "Free software under the GPL v3 or later", true, 221, 24 },
    { "Art drawn by the project's own script", true, 253, 24 },
    { "Made with the JUCE framework (GPL v3)", true, 237, 24 },
    { "Tempo, beat and key analysis use FFTW (GPL v2 or later).", false, 284, 24 },
    { "Tags are read and written with TagLib (LGPL v2.1); MP3 files are decoded with mpg123 (LGPL v2.1).", false, 309, 36 },
    { "This software uses libraries from the LAME project.", false, 381, 24 },
    { "This software uses libraries from the FFmpeg project under the LGPLv2.1.", false, 413, 24 },
    { "https://juce.com", false, 447, 24 },
    { "https://taglib.org", false, 460, 24 },
    { "https://www.fftw.org", false, 473, 24 },
    { "Time stretching by the Rubber Band Library (GPL v2 or later), sessions with Boost (BSL 1.0) and wxWidgets (wxWindows Licence).", false, 342, 36 },
};
} // namespace

Credits::Credits()
{
    for (const auto& line : lines)
    {
        auto* label = labels.add (new juce::Label ("new label", line.text));
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, juce::Colours::black);
        addAndMakeVisible (label);
    }
    setSize (384, 600);
}

Credits::~Credits() = default;

void Credits::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void Credits::resized()
{
    const int w = getWidth();
    for (int i = 0; i < labels.size(); ++i)
    {
        const auto& line = lines[i];
        auto& label = *labels[i];
        if (! line.centred)
        {
            label.setBounds (0, line.y, w, line.height);
            continue;
        }
        // 187 pixels hold a name; a longer line grows about the centre, up to
        // the whole width, rather than being cut off.
        const int width = std::min (w, std::max (187, widthOnOneLine (label, line.text)));
        label.setBounds (w / 2 - 93 - (width - 187) / 2, line.y, width, line.height);
    }
}
