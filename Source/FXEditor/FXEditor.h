#pragma once

#include "Common/Services/ParameterConnectionManager.h"
#include "FXEditor/CenterCanvas.h"
#include "FXEditor/ModuleBrowser.h"

#include <Parameters/InstrumentParameters.h>

#include <juce_gui_basics/juce_gui_basics.h>

class GUIDesigner;

/**
    The FX Editor page object: one property panel that shows the section of one FX module of the
    selected preset, or the position, size and link of one designed or placed control. It follows
    the instrument tree and the designer's GUI tree, so its panel follows the designer's selection
    even while the shell keeps the page hidden. It also builds a module browser, a canvas and a
    "Send to Playground" button and wires the first two, but shows only the panel.
    Message thread only.
*/
class FXEditor : public juce::Component, private juce::ValueTree::Listener
{
public:
    /** The designer may be null. */
    FXEditor (InstrumentParameters& instrument, GUIDesigner* designer);
    ~FXEditor() override;

    GUIDesigner* getDesigner() const noexcept { return designer; }
    InstrumentParameters& getInstrument() noexcept { return instrument; }

    /** True while connect mode is armed for this page. */
    bool connectMode = false;
    /** The link id of the designed control that waits for an FX parameter. */
    juce::String pendingLinkID;

    /** Clears the panel and shows the sections of that key ("COMP", "CREATIVE_FX", ...; exact
        case) for the selected preset; an unknown key or no preset leaves the panel empty. */
    void showSectionProperties (const juce::String& key);

    /** Clears the panel and shows "<type> - PROPERTIES" with the control rows of a detached
        "CanvasComponent" node holding the placed control's bounds; null leaves it empty. */
    void showSelectedComponentProperties (CenterCanvas::PlacedComponent* component);

    /** The control rows of a designed control or a canvas description: position, size and a
        "Control Link" picker offering the choice parameters, recording into the page's
        connections. The caller's panel owns them. */
    juce::Array<juce::PropertyComponent*> createControlPropertiesSection (const juce::ValueTree& node);

    //==============================================================================
    /** The rows of one FX module's section over a preset node, in display order. */
    static juce::Array<juce::PropertyComponent*> createCompressorSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createLimiterSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createDriveSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createBitcrusherSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createRingModSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createShimmerSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createGranularSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createStereoWidthSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createFilterSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createEQSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createVisualEQSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createChorusSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createPhaserSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createFlangerSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createTremoloSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createAutoPanSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createDelaySection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createReverbSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*>
    createConvolutionReverbSection (const juce::ValueTree& preset);
    static juce::Array<juce::PropertyComponent*> createMasterGainSection (const juce::ValueTree& preset);

    //==============================================================================
    juce::PropertyPanel& getPropertyPanel() noexcept { return *propertyPanel; }
    ModuleBrowser& getModuleBrowser() noexcept { return moduleBrowser; }
    CenterCanvas& getCanvas() noexcept { return canvas; }
    juce::TextButton& getSendButton() noexcept { return sendButton; }
    ParameterConnectionManager& getConnectionManager() noexcept { return connections; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    InstrumentParameters& instrument;
    GUIDesigner* designer = nullptr;
    ModuleBrowser moduleBrowser;
    CenterCanvas canvas;
    std::unique_ptr<juce::PropertyPanel> propertyPanel;
    juce::TextButton sendButton{ "Send to Playground" };
    ParameterConnectionManager connections;
    // The trees listened to, kept so that the destructor leaves exactly these.
    juce::ValueTree instrumentTree, guiTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXEditor)
};
