/*
 * Puts a framework file field on a white panel, with the field's browse button redirected to
 * Dialogs::chooseFiles(); the file chosen there is handed back to the field, where the panel's
 * holder reads it.
 */
#include "panes/FileBrowser.h"

#include "common/Dialogs.h"

class FileBrowser::Field : public juce::FilenameComponent
{
public:
    explicit Field (const juce::String& patternsToOffer)
        : juce::FilenameComponent ("song", juce::File(), true, false, false, patternsToOffer, juce::String(),
                                   "(choose an audio file)"),
          patterns (patternsToOffer)
    {
        // The base constructor runs before this class's override is in effect, so its button is
        // taken over here too.
        takeOverBrowseButton();
    }

    void lookAndFeelChanged() override
    {
        juce::FilenameComponent::lookAndFeelChanged(); // a new browse button, tied to the framework's chooser
        takeOverBrowseButton();
    }

private:
    // Finds the button by type among the children; assigning onClick replaces the framework's
    // action instead of adding a second one.
    void takeOverBrowseButton()
    {
        for (auto* child : getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->onClick = [this] { browse(); };
    }

    void browse()
    {
        Dialogs::FileChooserRequest request;
        request.title = "Choose a new file";
        request.initialLocation = getLocationToBrowse();
        request.patterns = patterns;
        const auto files = Dialogs::chooseFiles (request);
        // An empty list leaves the current file alone; `true` also adds the choice to the field's
        // recent files.
        if (! files.isEmpty())
            setCurrentFile (files.getFirst(), true);
    }

    const juce::String patterns;
};

FileBrowser::FileBrowser() : wildcard ("*.wav;*.aif;*.aiff")
{
    chooser = std::make_unique<Field> (wildcard);
    addAndMakeVisible (*chooser);
    chooser->setName ("file browser");
    setSize (280, 100);
}

FileBrowser::~FileBrowser() = default;

void FileBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void FileBrowser::resized()
{
    const double w = getWidth(), h = getHeight();
    chooser->setBounds (juce::roundToInt (w * 0.0286), juce::roundToInt (h * 0.4), juce::roundToInt (w * 0.9429), 24);
}
