#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The DIALOGSTYLES child of the project state root: the look every preset browser of the
    project shares. Appended empty, without undo, when the root has none. */
juce::ValueTree getOrCreatePresetBrowserStyles (juce::ValueTree projectTree);

/** The rows every browser's page has: placement and "Browser Type" in General, "Opacity" in
    Style, "Trigger Panel ID" and "Visible" in Control. */
InspectorSections createAssetBrowserBaseSections (juce::ValueTree browser);

/** The inspector page of an ASSETBROWSER node. A preset browser's page (`browserMode` exactly
    "preset") adds the look of the preset browser dialog: colours in Style, sizes and switches in
    Control, bound to the project's DIALOGSTYLES node. A missing key shows the look the browser
    uses for it; building the page writes none. */
InspectorSections createAssetBrowserSections (juce::ValueTree browser, juce::ValueTree projectTree);
