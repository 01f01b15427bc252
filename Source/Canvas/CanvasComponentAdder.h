#pragma once

#include <juce_data_structures/juce_data_structures.h>

class GUIView;

/**
    The canvas's adds: one per kind, the composite builders, and the adds into a panel
    container or a tab. Each builds its node complete, gives it a layer, appends it to the GUI
    node and loads its design.
*/
class CanvasComponentAdder
{
public:
    explicit CanvasComponentAdder (GUIView& canvas);

    void addKnob (int x, int y);
    void addFader (int x, int y);
    void addButton (int x, int y);
    void addCheckbox (int x, int y);
    void addDropDown (int x, int y);
    void addLabel (int x, int y);
    void addMeter (int x, int y);
    void addExpansionBrowser (int x, int y);
    void addPresetBrowser (int x, int y);
    void addPresetNavigator (int x, int y);
    void addVUMeter (int x, int y);
    void addAnalyzer (int x, int y);
    void addKeyboard (int x, int y);
    void addDrumPad (int x, int y);
    void addMidiMeter (int x, int y);
    void addVendorButton (int x, int y);
    void addStaticImage (int x, int y);
    void addVisualEQ (int x, int y);
    void addGranularVisual (int x, int y);
    void addTabbedContainer (int x, int y);
    void addPanelContainer (int x, int y);
    void addLed (int x, int y);
    void addPluginToolbar (int x, int y);
    void addStepSequencer (int x, int y);
    void addPatternGrid (int x, int y);
    void addArpStepBuilder (int x, int y);
    void addPanelSwitcher (int x, int y);

    void addComponentById (int id, int x, int y);
    void addComponentToPanel (const juce::String& panelId, int panelCode, int x, int y);
    void addComponentToTab (int containerCompIndex, int tabIndex, int menuId);
    void announceLinkTarget (const juce::String& linkID);

private:
    GUIView& canvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasComponentAdder)
};
