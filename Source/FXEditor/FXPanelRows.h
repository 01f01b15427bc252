#pragma once

#include "FXEditor/ClickToConnectMouseListener.h"
#include "FXEditor/FXPanelSections.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** One row of an FX panel section and the id a touch of it reports: the FX property's name, or
    a "veq:" control id for the visual EQ rows. */
struct FXPanelRow
{
    juce::PropertyComponent* component = nullptr;
    juce::String connectID;
};

/**
    The rows of one section, in table order, each bound to its property through the shared undo
    manager (values are stored in the row's own units). The visual EQ sections expect the trees
    that ensureVisualEQState() guarantees. The caller owns the components; a section that is not
    shown gives none. Message thread only.
*/
std::vector<FXPanelRow> buildFXSectionRows (FXSectionType section, juce::ValueTree fxState);

/**
    Makes a row report its connect id through *callback: a mouse-down anywhere on it (through a
    listener added to listeners, which owns it), the start of a slider drag, and each change of a
    choice (before the choice's own change).
*/
void attachConnectReports (const FXPanelRow& row, const ClickToConnectMouseListener::Callback* callback,
                           juce::OwnedArray<ClickToConnectMouseListener>& listeners);
