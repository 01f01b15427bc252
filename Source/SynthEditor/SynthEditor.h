#pragma once

#include "Common/PropertyRows/CategorizedChoicePropertyComponent.h"
#include "Common/Services/ParameterConnectionManager.h"
#include "FXEditor/CenterCanvas.h"
#include "SynthEditor/LayerBrowser.h"
#include "SynthEditor/ModulePropertySections.h"

#include <Parameters/InstrumentParameters.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class GUIDesigner;

/**
    The Synth Editor page: layers of synth modules (OSC, LFO, ARP) in the selected preset, two
    layer browsers over them (one shown here, one for the right dock), a settings panel and the
    three template shortcuts. The page only edits the tree; the engine reads the module nodes.
    Layer and module structure edits bypass the undo manager; the templates are one undo step.
    Message thread only.
*/
class SynthEditor : public juce::Component, private juce::ValueTree::Listener, public ThemeChangeListener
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
    struct LayerRecord;

    /** Appends a layer ("layer_" + n) to the selected preset and a record for it; null without
        a preset. */
    LayerRecord* addLayer (const juce::String& name);

    /** Removes the layer, or only its modules when it holds samples; a preset never stays
        without a layer. Nothing for a bad index. */
    void deleteLayer (int layerIndex);

    /** Removes the layer's first module with that moduleId; nothing when none matches. */
    void removeModuleFromLayer (int layerIndex, const juce::String& moduleId);

    /** Rebuilds the records and both browsers from the selected preset's LAYER children, raises
        the id counters past the ids found and re-adds the connections the design's links name. */
    void rebuildLayerList();

    /** Posts one rebuild; further requests before it runs add nothing. */
    void requestLayerRefresh();

    int getNumLayerRecords() const noexcept { return layers.size(); }
    LayerRecord* getLayerRecord (int index) const noexcept { return layers[index]; }
    int getNextModuleNumber() const noexcept { return nextModuleNumber; }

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
    /** Each resets the selected preset as one undo step (with the design's components, which
        it replaces by the template's linked controls) and rebuilds the layer list. */
    void applySynthTemplate();
    void applySampleTemplate();
    void applyFXTemplate();

    /** Shows the COMPONENTS rows for "COMP"; any other name leaves the panel empty. */
    void showSectionProperties (const juce::String& sectionName);

    /** Shows "<name> - PROPERTIES" with the control rows of a detached "CanvasComponent" node
        holding the placed control's bounds; null empties the panel. */
    void showSelectedComponentProperties (CenterCanvas::PlacedComponent* component);

    /** The control rows of a designed control or a canvas description: position, size and a
        "Control Link" picker offering every kind, recording into the page's connections. */
    juce::Array<juce::PropertyComponent*> createControlPropertiesSection (const juce::ValueTree& node);

    /** The picker's per-layer module menus, from the layer records in order. */
    std::vector<CategorizedChoicePropertyComponent::LayerDescriptor> buildLayerModuleList() const;

    CenterCanvas& getCanvas() noexcept { return canvas; }

    juce::PropertyPanel& getSettingsPanel() noexcept { return *settingsPanel; }
    juce::ComboBox& getTemplateChooser() noexcept { return templateChooser; }
    juce::TextButton& getTemplateButton (int index) noexcept;

    //==============================================================================
    /** True while connect mode is armed for this page; the shell writes it and repaints. */
    bool connectMode = false;
    /** The id of the designed control that waits for a module parameter. */
    juce::String pendingConnectionComponentID;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The page's fill follows the theme. */
    void themeChanged() override { repaint(); }

private:
    juce::ValueTree getSelectedPresetTree() const;
    juce::ValueTree getLayerNode (int layerIndex) const;
    void bindLayerBrowser (LayerBrowser& browser);
    void ensureSampleLayer();
    void disableSynthWhenNoOscillator();
    void readdDesignConnections();
    struct TemplateControl;
    void applyTemplate (const juce::String& stepName, bool synthLayer, bool synthEnabled,
                        std::initializer_list<TemplateControl> controls, const juce::String& section);
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    InstrumentParameters& instrument;
    GUIDesigner* designer = nullptr;

    juce::TabbedComponent layerTabs{ juce::TabbedButtonBar::TabsAtTop };
    LayerBrowser layerBrowser;
    CenterCanvas canvas;
    // Not shown on the page: the main component hands it to the right dock.
    std::unique_ptr<LayerBrowser> dockLayerBrowser;
    ParameterConnectionManager connections;
    // One record per layer, in list order; the layer list rebuild fills it.
    juce::OwnedArray<LayerRecord> layers;

    int nextLayerNumber = 1;
    int nextModuleNumber = 1;
    std::atomic<int> layerRefreshPending{ 0 };
    juce::ValueTree guiTree;

    std::unique_ptr<juce::PropertyPanel> settingsPanel;
    juce::ComboBox templateChooser;
    juce::TextButton synthTemplateButton{ "Synth Template" };
    juce::TextButton sampleTemplateButton{ "Sample Template" };
    juce::TextButton fxTemplateButton{ "FX Template" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthEditor)
};
