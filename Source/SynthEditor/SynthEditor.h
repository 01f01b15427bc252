#pragma once

#include "SynthEditor/LayerBrowser.h"
#include "SynthEditor/ModulePropertySections.h"
#include "SynthEditor/ParameterConnectionManager.h"

#include <Parameters/InstrumentParameters.h>

#include <juce_gui_basics/juce_gui_basics.h>

class GUIDesigner;

/**
    The Synth Editor page: layers of synth modules (OSC, LFO, ARP) in the selected preset. So far
    it carries what the shell's wiring, value routing and connect mode use: the module nodes a
    designed control's link needs, the module parameter writes, the connection records and the
    connect fields of the page and its two layer browsers. The page's canvas, tabs, settings and
    templates come with a later issue. Message thread only.
*/
class SynthEditor : public juce::Component
{
public:
    /** The designer may be null. */
    SynthEditor (InstrumentParameters& instrument, GUIDesigner* designer);
    ~SynthEditor() override;

    /** The browser shown on the page and the one the right dock shows. */
    LayerBrowser& getLayerBrowser() noexcept { return layerBrowser; }
    LayerBrowser& getDockLayerBrowser() noexcept { return *dockLayerBrowser; }

    ParameterConnectionManager& getConnectionManager() noexcept { return connections; }
    GUIDesigner* getDesigner() const noexcept { return designer; }

    //==============================================================================
    /** Appends a layer ("layer_" + n) to the selected preset; its node, or invalid without a preset. */
    juce::ValueTree addLayer (const juce::String& name);

    /** Appends an "OSC", "LFO" or "ARP" module with its defaults to the layer (its position among
        the preset's layers) and registers a connection per property; nothing for a bad index. */
    void addModuleNode (int layerIndex, const juce::String& moduleType);

    /** For a link id of the arpeggiator ("arp..."), LFO ("lfo...") or synth ("synth...") makes
        sure layer 0 holds that module (making a "Sequencer" layer when there is none) and
        switches the matching enable flags on. "drum:" and other ids change nothing. */
    void ensureModuleForLinkID (const juce::String& linkID);

    /** Sets a property the module (by moduleId) of the layer already has: a bool for the table's
        switch parameters, else a double; no undo. False when nothing was stored. */
    bool setLayerModuleParameter (int layerIndex, const juce::String& parameterID, float value,
                                  const juce::String& moduleInstanceID);

    //==============================================================================
    /** One layer of the page: its id, name, LAYER node and the panel of its module rows. */
    struct LayerRecord
    {
        juce::String layerId;
        juce::String layerName;
        juce::ValueTree layerTree;
        std::unique_ptr<juce::PropertyPanel> propertyPanel;
    };

    /** The 8 rows of an OSC module, bound to the node; the caller's panel owns them. */
    static juce::Array<juce::PropertyComponent*>
    createOscillatorModuleProperties (const juce::ValueTree& module);
    /** The 4 rows of an LFO module. */
    static juce::Array<juce::PropertyComponent*> createLFOModuleProperties (const juce::ValueTree& module);
    /** The 8 rows of an ARP module. */
    static juce::Array<juce::PropertyComponent*> createArpModuleProperties (const juce::ValueTree& module);
    /** The 19 rows of the COMPONENTS list, on a node that belongs to no project. */
    static juce::Array<juce::PropertyComponent*> createSynthComponentsProperties();

    /** Rebuilds the module sections of the layer's panel; nothing for an index without a record. */
    void refreshLayerModulePanel (int layerIndex);

    //==============================================================================
    /** True while connect mode is armed for this page; the shell writes it and repaints. */
    bool connectMode = false;
    /** The id of the designed control that waits for a module parameter. */
    juce::String pendingConnectionComponentID;

    void paint (juce::Graphics& g) override;

private:
    juce::ValueTree getSelectedPresetTree() const;
    juce::ValueTree getLayerNode (int layerIndex) const;
    int countLayers() const;

    InstrumentParameters& instrument;
    GUIDesigner* designer = nullptr;

    LayerBrowser layerBrowser;
    // Not shown on the page: the main component hands it to the right dock.
    std::unique_ptr<LayerBrowser> dockLayerBrowser;
    ParameterConnectionManager connections;
    // One record per layer, in list order; the layer list rebuild fills it.
    juce::OwnedArray<LayerRecord> layers;

    int nextLayerNumber = 1;
    int nextModuleNumber = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthEditor)
};
