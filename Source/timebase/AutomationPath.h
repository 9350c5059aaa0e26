#pragma once

#include "common/PublishedCopy.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

// Control types of automation paths.
namespace AutomationType
{
enum : int
{
    crossfades = -2,
    none = -1,
    masterTempo = 0,
    volume = 1, // "Master Volume" on the master track, "Song Volume" on a song
    lowGain = 2,
    lowFrequency = 3,
    midGain = 4,
    midFrequency = 5,
    midBandwidth = 6,
    highGain = 7,
    highFrequency = 8
};

// Tempo and frequencies are stored as base-10 logarithms.
bool isLogarithmic (int type);
bool isGain (int type);      // volume and the three EQ gains: shown in dB
bool isFrequency (int type); // shown in Hz
// The table's default value in natural units (1.0 for a type not listed).
double defaultValue (int type);
// Natural units <-> stored form.
double toStored (int type, double natural);
double fromStored (int type, double stored);
} // namespace AutomationType

// The envelope of one controllable quantity over the beats of a song clip or of
// the whole mix: an ordered map from beat to stored value, the value range of its
// control type, the beat range it covers, a point selection, and the geometry of
// its last paint for the mouse.
//
// Threads: the audio thread reads getValueAt without waiting on a lock (it reads
// a published copy of the points); every other read or edit of the points takes
// the path's own lock for the map operation only. The selection, the flags and
// the geometry belong to the message thread.
class AutomationPath : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AutomationPath>;
    using PointMap = std::map<double, double>;

    struct Point
    {
        double beat = 0.0, value = 0.0; // value in stored form
        bool operator== (const Point& o) const { return beat == o.beat && value == o.value; }
        bool operator!= (const Point& o) const { return ! operator== (o); }
    };
    using Selection = juce::SelectedItemSet<Point>;

    enum Unit
    {
        hertz = 0,
        decibels = 1,
        noUnit = 2
    };

    // minimum and maximum in natural units (stored as logarithms for the log types).
    AutomationPath (int controlType, double minimum, double maximum, double firstBeat, double maxBeat);
    // Copies the type, value and beat ranges, the editing and visible flags, the selection
    // and the points; not the show-points flag nor the paint geometry.
    AutomationPath (const AutomationPath&);
    AutomationPath& operator= (const AutomationPath&);

    ~AutomationPath() override;
    virtual void restoreDefault();
    virtual bool isDefault() const;
    virtual bool isEditable() const { return true; }
    virtual void addSegment (double beatA, double valueA, double beatB, double valueB);
    virtual void addPoint (double beat, double value);
    virtual void changePoint (double beat, double value);
    virtual bool hasSelection() const { return selection.getNumSelected() > 0; }
    virtual void deselectAll() { selection.deselectAll(); }
    virtual void deleteSelectedPoints();
    virtual bool dragSelectedPoints (double fromBeat, double fromValue, double toBeat, double toValue);
    virtual void setShowPoints (bool shouldShow) { showPoints = shouldShow; }
    virtual void setEditing (bool isEditing) { editing = isEditing; }
    virtual void setVisible (bool isVisible) { visible = isVisible; }
    virtual void draw (juce::Graphics&, juce::Rectangle<int> bounds, double secondsPerPixel, double clipStartBeat,
                       int xOrigin);
    virtual bool hitTest (juce::Point<float> mouse, juce::Point<float>& pointOut) const;
    virtual void setPoints (const PointMap&);
    virtual void erasePointsBetween (double beatA, double beatB);
    virtual void insertPoints (const PointMap&);

    //==============================================================================
    // Value at a beat in natural units (audio thread too).
    double getValueAt (double beat) const;
    double getDefaultValue() const { return AutomationType::defaultValue (controlType); }
    double getDefaultStoredValue() const { return AutomationType::toStored (controlType, getDefaultValue()); }
    PointMap getPoints() const;
    int getNumPoints() const;

    int getNumSelected() const { return selection.getNumSelected(); }
    Point getFirstSelectedPoint() const;
    Selection getSelection() const { return selection; }
    void setSelection (const Selection&);

    // Erases every point with beat <= key < the maximum beat.
    void erasePointsFrom (double beat);
    void setConstantValue (double storedValue);
    void convertToLogarithmic();
    void convertToLinear();
    void setBeatRange (double newMaxBeat, double newFirstBeat);

    int getControlType() const { return controlType; }
    double getMinimum() const { return minimum; }
    double getMaximum() const { return maximum; }
    double getRange() const { return maximum - minimum; }
    double getFirstBeat() const { return firstBeat; }
    double getMaxBeat() const { return maxBeat; }
    bool isShowingPoints() const { return showPoints; }
    bool isEditing() const { return editing; }
    bool isVisible() const { return visible; }

    // The fields a session stores, for its reader and writer.
    struct Stored
    {
        int controlType = AutomationType::none;
        double minValue = 0.0, maxValue = 1.0, oneBeat = 0.0, maxBeat = 0.0;
        PointMap points;
        bool editing = false, visible = false;
    };
    Stored getStored() const;
    // Takes the stored fields as they are (the range follows); no play head is told.
    void setStored (const Stored&);

    //==============================================================================
    // Mouse editing, in the geometry of the last paint.
    bool findPointNear (juce::Point<float> mouse, Point& pointOut) const;
    bool mouseDownOnPoints (juce::Point<float> mouse, bool toggle);
    void beginSelectionDrag (Point start);
    double xToBeat (float x) const;
    float beatToX (double beat) const;
    double yToValue (float y) const;
    float valueToY (double storedValue) const;
    Point screenToPoint (juce::Point<float>) const;
    juce::Point<float> pointToScreen (Point) const;
    // Screen position of the first selected point ((0, 0) with none).
    juce::Point<float> getSelectedPointPosition() const;
    const juce::Path& getEnvelopeOutline() const { return envelopeOutline; }
    const juce::Path& getHandleOutline() const { return handleOutline; }

    //==============================================================================
    static juce::String getTypeName (int type, int songIndex);
    static juce::String getShortTypeName (int type);
    static juce::Colour getTypeColour (int type);
    double toDisplayValue (double storedValue, int& unit) const;
    double fromDisplayValue (double displayValue) const;
    juce::String getValueText (Point) const;
    juce::String getSelectionValueText() const;

protected:
    double clampBeat (double beat) const { return juce::jlimit (firstBeat, juce::jmax (firstBeat, maxBeat), beat); }
    double clampValue (double value) const;
    // Replaces the points without telling anyone (no play head mirroring).
    void setPointsQuietly (const PointMap&);
    // Runs edit on the points under the path's lock, then publishes them to readers.
    template <typename Edit>
    void editPoints (Edit&& edit);

    // Geometry of the last paint.
    float drawTop = 0.0f, pointAreaScale = 0.8f, drawHeight = 0.0f;
    double secondsPerPixel = 1.0, clipStartBeat = 0.0;
    int xOrigin = 0;

    bool showPoints = false, editing = false, visible = false;

private:
    void publish();
    // What the mouse touches on the envelope of the last paint: nothing, one point,
    // or a segment (its two ends).
    std::vector<Point> touchedPoints (juce::Point<float> mouse) const;
    juce::String formatValue (double storedValue, bool withSign) const;

    PointMap points;
    PublishedCopy<std::vector<Point>> publishedPoints;
    juce::CriticalSection pointLock;

    int controlType;
    double minimum, maximum;
    double firstBeat, maxBeat;

    juce::Path envelopeOutline, handleOutline;
    Selection selection;
    Point dragPoint;
    double dragMinBeat = 0.0, dragMaxBeat = 0.0, dragMaxValue = 0.0, dragMinValue = 0.0;

    JUCE_LEAK_DETECTOR (AutomationPath)
};

template <typename Edit>
void AutomationPath::editPoints (Edit&& edit)
{
    const juce::ScopedLock sl (pointLock);
    edit (points);
    publish();
}

// A list of paths as songs and tracks hold them.
using AutomationPathArray = juce::ReferenceCountedArray<AutomationPath, juce::CriticalSection>;

// Appends the volume and EQ envelopes every track and song gets, in this order,
// over beats 0 to lastBeat.
void addDefaultEnvelopes (AutomationPathArray& paths, double lastBeat);
// The first path of that control type, or null.
AutomationPath::Ptr findAutomationPath (const AutomationPathArray& paths, int controlType);
