#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class ExportedPluginProcessor;
class GUIRenderer;
class KDropDown;

/** "expansionSelect", "Expansion Select", "selectedExpansion" or "expansionSelector", ignoring case. */
bool isExpansionSelectId (const juce::String& linkId);

/** Box, arrow and menu colours and the text justification of a drop-down node, with the
    window's defaults for what the node leaves empty. */
void styleDropDown (KDropDown& dropDown, const juce::ValueTree& node);

/** The label of an expansion or user preset file in a preset selector: its preset's name
    ("Preset" when blank, the file name when it has none or does not parse), "* " before a
    favourite and " (n/5)" after a rated one. */
juce::String readPresetFileLabel (const juce::File& file);

/** The user files a preset selector lists: the "*.fxpreset" files of the FX presets folder,
    or the "*.preset" and then the other "*.xml" files of the plug-in's user presets folder. */
juce::Array<juce::File> findPresetSelectorFiles (bool fxPresets);

/** The index (0..178) of the choice parameter a parameter drop-down shows, from its link id
    and then its resolved id; -1 when neither names a real parameter. */
int findDropDownParameterIndex (const juce::String& linkId, const juce::String& resolvedId);

/** The panel ids a panel switch entry addresses: the entry itself, then every panel whose
    title equals it (each once). */
juce::StringArray findPanelSwitchIds (const juce::String& entry,
                                      const std::map<juce::String, juce::ValueTree>& panelNodes);

//==============================================================================
/**
    Builds the window's drop-downs from DROPDOWN nodes: preset selectors, expansion selectors,
    panel switches and parameter drop-downs, and what choosing one of their items does.
    The renderer owns the drop-downs; this keeps no state between loads. Message thread.
*/
class RendererDropDowns
{
public:
    RendererDropDowns (GUIRenderer& renderer, ExportedPluginProcessor& processor);

    void loadDropDown (const juce::ValueTree& node);

private:
    KDropDown& createDropDown (const juce::ValueTree& node);
    void loadPresetSelector (const juce::ValueTree& node, const juce::String& linkId);
    void loadExpansionSelector (const juce::ValueTree& node, const juce::String& linkId);
    void loadPanelSwitch (const juce::ValueTree& node, const juce::String& linkId);
    void loadParameterDropDown (const juce::ValueTree& node, const juce::String& linkId);
    void place (KDropDown& dropDown, const juce::ValueTree& node);

    GUIRenderer& renderer;
    ExportedPluginProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RendererDropDowns)
};
