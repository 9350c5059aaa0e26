/*
 * Builds the search bar over the library table and turns its state into a filter. Text edits, the
 * match toggles and the field menu only request an async update; handleAsyncUpdate() then reads
 * the editor, the field mask and both toggles and passes them to library.updateFilter(). The
 * controls themselves hold the filter state, so there is no second copy to keep in step. paint()
 * draws the frame round the search field from the editor's width and focus, which is why the
 * focus, click and text handlers repaint the holder.
 */
#include "panes/ListViewHolder.h"

#include "shell/ImageButtonArt.h"

#include "TorvoArt.h"

namespace
{
constexpr int barHeight = 32;
const juce::Colour lineColour (0x80808080);

// An id is the field mask itself, so the menu result can be stored without translation.
struct FilterItem { int id; const char* text; };
constexpr FilterItem filterItems[] = {
    { SearchFilterButton::allFields, "All" }, { 1, "Artist" }, { 2, "Track" }, { 4, "BPM" },
    { 8, "Key" }, { 16, "Comments" }, { 32, "Genre" },
};

// The image cache keys on the address of the data, so asking twice for the same art, as the "over"
// images do, reuses the decoded image.
juce::Image art (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }
} // namespace

//==============================================================================
SearchFilterButton::SearchFilterButton (const juce::String& name) : juce::ImageButton (name)
{
    updateMenu();
}

// Rebuilds the whole menu because the tick is fixed when an item is added; it must run after each
// change of filterMask or the tick stays on the old field.
void SearchFilterButton::updateMenu()
{
    filterMenu.clear();
    filterMenu.addSectionHeader ("Search by:");
    for (const auto& item : filterItems)
        filterMenu.addItem (item.id, item.text, true, item.id == filterMask);
}

int SearchFilterButton::showFilterMenu()
{
    const int chosen = ListView::chooseFromMenu (filterMenu);
    // 0 means the menu was dismissed: the mask and its tick stay as they were. Otherwise the
    // choice replaces the whole mask, so fields cannot be combined: "Track" after "Artist" gives
    // 2, not 3.
    if (chosen == 0)
        return -1;
    filterMask = chosen;
    updateMenu();
    return chosen;
}

//==============================================================================
MatchFilterTextButton::MatchFilterTextButton (const juce::String& name, const juce::String& tooltip)
    : juce::TextButton (name, tooltip)
{
}

juce::Font MatchFilterTextButton::getFont()
{
    // The text follows the height up to a cap: 21 pixels high gives 12.6, and from 25 pixels on it
    // stays at 15.
    return juce::Font (juce::jmin (15.0f, (float) getHeight() * 0.6f), juce::Font::bold);
}

void MatchFilterTextButton::drawButtonBackground (juce::Graphics& g, juce::Colour colour, bool mouseOver, bool buttonDown)
{
    const float outline = isEnabled() ? ((buttonDown || mouseOver) ? 1.2f : 0.7f) : 0.4f;
    const float half = outline * 0.5f;
    // A stroke is centred on its path, so a free edge moves in by half the outline to stay inside
    // the bounds. A connected edge moves in by only 0.1, so that neighbouring buttons appear
    // joined.
    auto inset = [half] (bool connected) { return connected ? 0.1f : half; };
    const float left = inset (isConnectedOnLeft()), right = inset (isConnectedOnRight());
    const float top = inset (isConnectedOnTop()), bottom = inset (isConnectedOnBottom());
    const auto area = juce::Rectangle<float> (left, top, (float) getWidth() - left - right, (float) getHeight() - top - bottom);
    // With no room left inside the outline there is nothing sensible to draw.
    if (area.getWidth() <= outline || area.getHeight() <= outline)
        return;

    auto base = colour.withMultipliedSaturation (hasKeyboardFocus (true) && ! getToggleState() ? 1.3f : 0.9f)
                    .withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f);
    if (buttonDown)
        base = base.contrasting (0.2f);
    else if (mouseOver)
        base = base.contrasting (0.1f);

    if (getToggleState())
    {
        // Flat body, softer highlight, the same outline.
        const float cs = area.getHeight() * 0.5f;
        // Each corner is round only when neither of its two edges is connected. "BPM" is connected
        // on the right, so it keeps round left corners and square right ones; "Key" mirrors it.
        juce::Path body;
        body.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cs, cs,
                                  ! (isConnectedOnLeft() || isConnectedOnTop()), ! (isConnectedOnRight() || isConnectedOnTop()),
                                  ! (isConnectedOnLeft() || isConnectedOnBottom()), ! (isConnectedOnRight() || isConnectedOnBottom()));
        g.setColour (base);
        g.fillPath (body);
        const float h = area.getHeight();
        // The highlight fades out between 6% and 40% of the height, which leaves the lower part in
        // the plain body colour.
        g.setGradientFill (juce::ColourGradient (base.brighter (2.0f).withMultipliedAlpha (0.5f), 0.0f, area.getY() + h * 0.06f,
                                                 juce::Colours::transparentWhite, 0.0f, area.getY() + h * 0.4f, false));
        g.fillRoundedRectangle (area.getX() + cs * 0.4f, area.getY() + cs * 0.1f, area.getWidth() - cs * 0.8f, h * 0.4f, cs * 0.4f);
        // The on colours are requested as translucent, so the outline gets one and a half times
        // the alpha to stand out from the body; the result is capped at opaque.
        g.setColour (base.darker (0.4f).withMultipliedAlpha (1.5f));
        g.strokePath (body, juce::PathStrokeType (outline));
        return;
    }
    // A negative corner size lets JUCE choose the radius, half of the shorter side.
    juce::LookAndFeel_V2::drawGlassLozenge (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), base, outline, -1.0f,
                                            isConnectedOnLeft(), isConnectedOnRight(), isConnectedOnTop(), isConnectedOnBottom());
}

void MatchFilterTextButton::paintButton (juce::Graphics& g, bool mouseOver, bool buttonDown)
{
    const auto colour = findColour (getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId, false);
    drawButtonBackground (g, colour, mouseOver, buttonDown);
    g.setFont (getFont());
    g.setColour (findColour (getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (getButtonText(), getLocalBounds().reduced (2, 1), juce::Justification::centred, 1);
}

//==============================================================================
ListViewHolder::ListViewHolder()
{
    library.setName ("library");
    addAndMakeVisible (library);

    searchFilter.setTooltip ("Change Search Filter");
    searchFilter.setButtonText ("new button");
    setButtonArt (searchFilter, art (TorvoArt::search_filter_normal_png, TorvoArt::search_filter_normal_pngSize),
                  art (TorvoArt::search_filter_over_png, TorvoArt::search_filter_over_pngSize),
                  art (TorvoArt::search_filter_over_png, TorvoArt::search_filter_over_pngSize));
    searchFilter.addListener (this);
    addAndMakeVisible (searchFilter);

    clearButton.setTooltip ("Clear Search Text");
    clearButton.setButtonText ("new button");
    setButtonArt (clearButton, art (TorvoArt::search_clear_normal_png, TorvoArt::search_clear_normal_pngSize),
                  art (TorvoArt::search_clear_over_png, TorvoArt::search_clear_over_pngSize),
                  art (TorvoArt::search_clear_over_png, TorvoArt::search_clear_over_pngSize));
    clearButton.addListener (this);
    // Added without being shown: the editor starts empty, and textEditorTextChanged() reveals the
    // button once there is text.
    addChildComponent (clearButton);

    searchEditor.setTooltip ("Search Library");
    searchEditor.setMultiLine (false);
    searchEditor.setReturnKeyStartsNewLine (false);
    searchEditor.setScrollbarsShown (false);
    searchEditor.setCaretVisible (true);
    searchEditor.setPopupMenuEnabled (true);
    searchEditor.setInputRestrictions (50);
    searchEditor.setFont (searchEditor.getFont().withHeight (searchEditor.getFont().getHeight() + 2.0f));
    // Background, shadow and outlines are fully transparent because paint() of the holder draws
    // the field's frame. These colours are set on the editor alone, so the look-and-feel colour
    // that paint() asks for is unaffected.
    searchEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00ffffff));
    searchEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x401111ee));
    searchEditor.setColour (juce::TextEditor::shadowColourId, juce::Colour (0));
    searchEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0));
    searchEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0));
    searchEditor.addListener (this);
    // Clicks on the editor would otherwise not reach the holder's mouseDown(), which repaints the
    // frame.
    searchEditor.addMouseListener (this, false);
    addAndMakeVisible (searchEditor);

    importButton.setTooltip ("Add Songs to the Library");
    importButton.setButtonText ("Add Songs");
    setButtonArt (importButton, art (TorvoArt::add_songs_normal_png, TorvoArt::add_songs_normal_pngSize),
                  art (TorvoArt::add_songs_over_png, TorvoArt::add_songs_over_pngSize),
                  art (TorvoArt::add_songs_down_png, TorvoArt::add_songs_down_pngSize));
    importButton.addListener (this);
    addAndMakeVisible (importButton);

    const struct { MatchFilterTextButton& button; const char* tooltip; const char* text; juce::Colour on; int edge; } toggles[] = {
        { bpmMatchButton, "Show BPM Matches for Selected Track in Playlist", "BPM", ListView::getBpmMatchColour (true), juce::Button::ConnectedOnRight },
        { keyMatchButton, "Show Key Matches for Selected Track in Playlist", "Key", ListView::getKeyMatchColour (true), juce::Button::ConnectedOnLeft },
    };
    for (const auto& t : toggles)
    {
        t.button.setTooltip (t.tooltip);
        t.button.setButtonText (t.text);
        // The shared edge makes the pair look like one control; resized() must keep them side by
        // side for this to work.
        t.button.setConnectedEdges (t.edge);
        t.button.setClickingTogglesState (true);
        t.button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffcbcbcb));
        t.button.setColour (juce::TextButton::buttonOnColourId, t.on);
        t.button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        t.button.addListener (this);
        addAndMakeVisible (t.button);
    }

    // Stays last: it triggers resized(), which lays out the children configured above.
    setSize (420, 362);
}

ListViewHolder::~ListViewHolder()
{
    // A pending update must not reach handleAsyncUpdate() once the members are gone. The editor is
    // detached as well, since it is destroyed after this body and could still call back.
    cancelPendingUpdate();
    searchEditor.removeListener (this);
    searchEditor.removeMouseListener (this);
}

void ListViewHolder::mouseDown (const juce::MouseEvent&)
{
    repaint();
}

void ListViewHolder::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (juce::Colours::white);
    g.setColour (lineColour);
    // The rectangle overshoots the left, top and right sides, so only its bottom edge shows, at y
    // 31, directly above the table that starts at barHeight.
    g.drawRect (-8, -1, w + 12, 33, 1);

    // The extra 50 pixels take in the filter button on the left and the clear button on the right.
    // At width 420 the editor is 126 wide, so the frame runs from x 239 to 415, around buttons
    // that span 242 to 270 and 397 to 409.
    const float frameWidth = (float) searchEditor.getWidth() + 50.0f;
    const juce::Rectangle<float> frame ((float) w - 5.0f - frameWidth, 4.0f, frameWidth, 24.0f);
    if (searchEditor.hasKeyboardFocus (true))
    {
        g.setColour (getLookAndFeel().findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRoundedRectangle (frame, 11.5f, 1.5f);
    }
    else
    {
        g.setColour (lineColour);
        g.drawRoundedRectangle (frame, 11.5f, 0.8f);
    }
}

void ListViewHolder::focusOfChildComponentChanged (FocusChangeType)
{
    repaint();
}

void ListViewHolder::resized()
{
    const int w = getWidth(), h = getHeight();
    // The editor takes 30% of the width, and the filter button and toggles are placed leftwards
    // from it. At width 420, p is 126: "BPM" starts at 164, "Key" at 199 where "BPM" ends, and the
    // editor at 264.
    const int p = juce::roundToInt (w * 0.3);
    library.setBounds (0, barHeight, w, juce::jmax (0, h - barHeight));
    importButton.setBounds (1, 3, 107, 24);
    bpmMatchButton.setBounds (w - p - 130, 5, 35, 21);
    keyMatchButton.setBounds (w - p - 95, 5, 35, 21);
    searchFilter.setBounds (w - p - 52, 9, 28, 13);
    searchEditor.setBounds (w - p - 30, 2, p, 28);
    clearButton.setBounds (w - 23, 10, 12, 12);
}

void ListViewHolder::buttonClicked (juce::Button* button)
{
    if (button == &searchFilter)
    {
        // The return value is not needed, as handleAsyncUpdate() reads the mask. Dismissing the
        // menu just applies the same filter again.
        searchFilter.showFilterMenu();
        triggerAsyncUpdate();
    }
    else if (button == &clearButton)
    {
        // Passing true makes the editor notify its listeners, so textEditorTextChanged() requests
        // the update and hides this button.
        searchEditor.setText ({}, true);
    }
    else if (button == &bpmMatchButton || button == &keyMatchButton)
    {
        triggerAsyncUpdate();
    }
}

void ListViewHolder::textEditorTextChanged (juce::TextEditor&)
{
    triggerAsyncUpdate();
    // Tests the untrimmed text: a single space shows the clear button although the filter receives
    // an empty string.
    clearButton.setVisible (searchEditor.getText().isNotEmpty());
    repaint();
}

void ListViewHolder::textEditorFocusLost (juce::TextEditor&)
{
    repaint();
}

void ListViewHolder::handleAsyncUpdate()
{
    // State is read here and not when the update was requested, so several quick changes end in
    // one call with the latest values. The two toggles are independent bits, and both may be set.
    const int matchMask = (bpmMatchButton.getToggleState() ? LibraryView::bpmMatch : 0)
                        | (keyMatchButton.getToggleState() ? LibraryView::keyMatch : 0);
    library.updateFilter (searchEditor.getText().trim(), searchFilter.getFilterMask(), matchMask, false);
}
