#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

/*
    The nodes of freshly added controls, with every property their designs need. Each takes the
    kind index, the compIndex, the wanted top-left point and the canvas size, fits the kind's
    default size into the canvas (a limit never below 50) and touches no tree.
*/
juce::ValueTree createDefaultButtonNode (int buttonIndex, int compIndex, int x, int y, int canvasWidth,
                                         int canvasHeight);
juce::ValueTree createDefaultMidiMeterNode (int midiMeterIndex, int compIndex, int x, int y, int canvasWidth,
                                            int canvasHeight);
juce::ValueTree createDefaultDrumPadNode (int drumIndex, int compIndex, int x, int y, int canvasWidth,
                                          int canvasHeight);
juce::ValueTree createDefaultExpansionBrowserNode (int browserIndex, int compIndex, int x, int y,
                                                   int canvasWidth, int canvasHeight);
juce::ValueTree createDefaultMeterNode (int meterIndex, int compIndex, int x, int y, int canvasWidth,
                                        int canvasHeight);
juce::ValueTree createDefaultVUMeterNode (int vuMeterIndex, int compIndex, int x, int y, int canvasWidth,
                                          int canvasHeight);

/** The fitting rule of the factories: w = min(canvas, default), x clamped into
    0..max(50, canvas - w); the same for y and h. */
juce::Rectangle<int> fitDefaultBoundsToCanvas (int x, int y, int defaultWidth, int defaultHeight,
                                               int canvasWidth, int canvasHeight);

/** A node of the type with the properties every component factory writes first, in their saved
    order: guiType (left out when not positive), compIndex, the kind index, then (after what
    beforePosition writes) x, y, w, h and opacity 1.0. */
juce::ValueTree makeComponentNode (const juce::Identifier& type, int guiType,
                                   const juce::Identifier& indexProperty, int kindIndex, int compIndex,
                                   juce::Rectangle<int> bounds,
                                   const std::function<void (juce::ValueTree&)>& beforePosition = {});

/** The full path of a default image file in the GUI assets folder, whether or not it exists. */
juce::String getDefaultAssetPath (const juce::String& fileName);
