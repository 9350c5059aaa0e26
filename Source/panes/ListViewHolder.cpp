#include "panes/ListViewHolder.h"

namespace
{
constexpr int stripHeight = 32;
} // namespace

ListViewHolder::ListViewHolder()
{
    addAndMakeVisible (libraryView);
    addAndMakeVisible (addSongsButton);
    setSize (420, 362);
}

ListViewHolder::~ListViewHolder() = default;

void ListViewHolder::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void ListViewHolder::resized()
{
    addSongsButton.setBounds (1, 3, 100, 24);
    libraryView.setBounds (0, stripHeight, getWidth(), juce::jmax (0, getHeight() - stripHeight));
}
