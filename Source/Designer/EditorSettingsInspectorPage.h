#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The rows of the "Editor Settings" section over the GUI node: the designer's working grid,
    how it is drawn and whether dragged components snap to it. The caller takes ownership of
    the rows. */
juce::Array<juce::PropertyComponent*> createEditorSettingsRows (juce::ValueTree gui);
