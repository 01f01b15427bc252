#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

/*
    The canvas's own node builders for the kinds without a shared factory. Each takes the kind
    index, the compIndex, the wanted point and the canvas size (W x H) and returns a node with the
    layout tree's defaults, fitted into the canvas as the adds require; none touches a tree.
*/
juce::ValueTree createKnobNode (int knobIndex, int compIndex, int x, int y, int canvasWidth,
                                int canvasHeight);
juce::ValueTree createFaderNode (int faderIndex, int compIndex, int x, int y, int canvasWidth,
                                 int canvasHeight);
juce::ValueTree createDropDownNode (int dropDownIndex, int compIndex, int x, int y, int canvasWidth,
                                    int canvasHeight);
juce::ValueTree createAnalyzerNode (int analyzerIndex, int compIndex, int x, int y, int canvasWidth,
                                    int canvasHeight);
/** 50 high whatever the canvas; y clamped into 0..max(50, H - 50). */
juce::ValueTree createKeyboardNode (int keyboardIndex, int compIndex, int x, int y, int canvasWidth,
                                    int canvasHeight);
juce::ValueTree createVendorButtonNode (int vendorButtonIndex, int compIndex, int x, int y, int canvasWidth,
                                        int canvasHeight);
/** 300 x 300 exactly at the point, showing the assets folder's "default_static.png". */
juce::ValueTree createStaticImageNode (int staticImageIndex, int compIndex, int x, int y, int canvasWidth,
                                       int canvasHeight);
juce::ValueTree createVisualEQNode (int visualEQIndex, int compIndex, int x, int y, int canvasWidth,
                                    int canvasHeight);
juce::ValueTree createGranularVisualNode (int granularVisualIndex, int compIndex, int x, int y,
                                          int canvasWidth, int canvasHeight);
juce::ValueTree createPluginToolbarNode (int toolbarIndex, int compIndex, int x, int y, int canvasWidth,
                                         int canvasHeight);

/** A STATICIMAGE node for a dropped image file: its name and path, these bounds (no fitting). */
juce::ValueTree createStaticImageNodeForFile (const juce::File& imageFile, int staticImageIndex,
                                              int compIndex, int x, int y, int w, int h);
