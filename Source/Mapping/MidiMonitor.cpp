/*
 * A 30 Hz timer pulls the line from textSource, when one is set, and repaints; without a source,
 * text stays as last assigned.
 */
#include "Mapping/MidiMonitor.h"

MidiMonitor::MidiMonitor() { startTimerHz (30); }

MidiMonitor::~MidiMonitor() { stopTimer(); }

void MidiMonitor::timerCallback()
{
    if (textSource != nullptr)
        text = textSource();

    repaint();
}

void MidiMonitor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colours::white);
    g.setFont (12.0f);
    g.drawText (text, getLocalBounds(), juce::Justification::centredLeft, true);
}
