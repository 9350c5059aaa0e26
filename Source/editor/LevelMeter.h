#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A clip light: red for one second after the last full-scale level.
class PeakHold : public juce::Component, private juce::Timer
{
public:
    static constexpr int holdMs = 1000;

    PeakHold() = default;
    void light();
    bool isLit() const noexcept { return lit; }

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PeakHold)
};

// A vertical bar of 3-pixel segments over a linear level (1.0 is full scale):
// it jumps up to a new peak at once and falls back by a tenth every 50 ms.
class LevelMeter : public juce::Component, private juce::Timer
{
public:
    static constexpr int fallMs = 50;
    static constexpr float fallStep = 0.1f;

    LevelMeter() = default;

    void setLevel (float v);
    float getLevel() const noexcept { return level; }
    void setPeakHold (PeakHold* light) noexcept { peakHold = light; }
    bool isFalling() const { return isTimerRunning(); }
    // One step of the fall, as the timer takes it.
    void fall();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { fall(); }

    float level = 0.0f;
    std::unique_ptr<juce::ColourGradient> gradient;
    PeakHold* peakHold = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};

// The left and right meters of the transport bar, each with its clip light.
class LevelMeterPanel : public juce::Component
{
public:
    LevelMeterPanel();
    ~LevelMeterPanel() override;

    void setLevels (float left, float right);

    LevelMeter& getLeftMeter() noexcept { return *leftMeter; }
    LevelMeter& getRightMeter() noexcept { return *rightMeter; }
    PeakHold& getLeftPeak() noexcept { return *leftPeak; }
    PeakHold& getRightPeak() noexcept { return *rightPeak; }

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    std::unique_ptr<LevelMeter> rightMeter;
    std::unique_ptr<PeakHold> rightPeak;
    std::unique_ptr<LevelMeter> leftMeter;
    std::unique_ptr<PeakHold> leftPeak;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterPanel)
};
