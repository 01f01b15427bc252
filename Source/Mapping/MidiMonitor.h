#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The strip under the mapping page's tabs: one line of text, repainted 30 times a second. */
class MidiMonitor : public juce::Component, private juce::Timer
{
public:
    MidiMonitor();
    ~MidiMonitor() override;

    /** The line shown. */
    juce::String text;

    /** When set, read at every repaint for the line to show (the page passes the owner's last
        MIDI message). */
    std::function<juce::String()> textSource;

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMonitor)
};
