#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "RendererMacroAutomation.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class ExportedPluginProcessor;
class RendererDropDowns;
class RuntimeViews;
class RendererMeterLoaders;
class RendererContainerLoaders;
class ExportPresetBrowser;

//==============================================================================
// Reading helpers of the layout tree, shared by the renderer's loaders.

/** (x, y, w or else width, h or else height) of a component node, each an integer, default 0. */
juce::Rectangle<int> readNodeBounds (const juce::ValueTree& node);

/** An all-digit link id from old layouts (0 to 35) as the display name it stood for; every
    other text unchanged. */
juce::String translateLegacyLinkId (const juce::String& id);

/** The id under which a control's value goes to and comes from the processor: a parameter id
    stays, a display name becomes its parameter id, anything else stays unchanged. */
juce::String resolveLinkId (const juce::String& linkId);

/** The node's image file under the property, resolved as an asset path; invalid when missing. */
juce::Image loadImageFromPathProperty (const juce::ValueTree& node, const juce::Identifier& property);

/** A node's image by name from the processor, else from its path property; scale 1 for files. */
juce::Image findNodeImage (const ExportedPluginProcessor& processor, const juce::ValueTree& node,
                           const juce::Identifier& nameProperty, const juce::Identifier& pathProperty,
                           float* scale = nullptr);

bool isGranularVisualAllowed (const juce::ValueTree& node, const juce::ValueTree& guiRoot);

/** Appends one time-stamped line to the plug-in window's crash trace; a failed write is ignored. */
void writeExportCrashBreadcrumb (const juce::String& message);
/** The crash trace file ("Kavrino/Logs/KavrinoExportCrash.txt" in the user's data folder). */
juce::File getExportCrashBreadcrumbFile();

//==============================================================================
/** Roles a button or label takes from its link id, text and name. */
struct ControlRoles
{
    bool previousPreset = false;
    bool nextPreset = false;
    bool presetBrowserToggle = false;
    bool expansionBrowserToggle = false;
    juce::String panelTarget;

    static ControlRoles of (const juce::String& linkId, const juce::ValueTree& node);
};

/** The panel a button or label opens: the first non-empty of its panel-target properties. */
juce::String readPanelTarget (const juce::ValueTree& node);

/** True when the node has a MacroTargets child with at least one target. */
bool isMacroControlNode (const juce::ValueTree& node);

/** True when the link id (or its resolved id) names an on/off parameter. */
bool linksOnOffParameter (const juce::String& linkId, const juce::String& resolvedId);

/** "Preset Select" / "presetSelect" exactly, or an id resolving to the preset-select parameter. */
bool isPresetSelectId (const juce::String& linkId);

//==============================================================================
/** The content of the plug-in's window: the designed interface built from the GUI layout tree. */
class GUIRenderer : public juce::Component, public juce::Timer, public juce::ChangeListener
{
public:
    GUIRenderer (ExportedPluginProcessor& processor, const juce::ValueTree& guiRoot);
    ~GUIRenderer() override;

    /** Brings the visible browser overlays to the front, with keyboard focus. */
    void keepBrowsersOnTop();

    /** The MIDI note of the drum pad under a point in renderer coordinates, or -1. */
    int getDrumPadNoteAt (juce::Point<int> point) const;

    /** The window's zoom factor; the controls are scaled to it. */
    void setEditorScale (float scale);

    /** Re-reads the tree from the processor and creates every control again. */
    void rebuild (bool showExpansionBrowser);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    //==============================================================================
    // Services of the loaders and their controls' callbacks.
    void loadComponent (const juce::ValueTree& node);
    void registerComponent (juce::Component* component, const juce::ValueTree& node);
    void attachToParent (juce::Component* component, const juce::ValueTree& node);
    void applyNodeBounds (juce::Component* component, const juce::ValueTree& node);
    void layoutPresetBrowser (const juce::ValueTree& node);
    void layoutExpansionBrowser (const juce::ValueTree& node);
    static juce::String getPanelId (const juce::ValueTree& node);
    void togglePresetBrowser (juce::Button* source);
    void toggleExpansionBrowser (juce::Button* source);
    void stepPreset (int delta);

    void applyLayerVisibility();
    void updateVisibility();
    void updateGranularVisuals();
    bool isPanelVisible (const juce::String& panelId) const;
    void setPanelVisible (const juce::String& panelId, bool visible, juce::Button* source);
    void bringPanelToFront (const juce::String& panelId);

    void refreshFromProcessor();
    void syncPresetSelectors (const juce::String& presetName);

    /** What a tabbed container tells the visibility pass: its tab ids and the current one. */
    struct TabPages
    {
        virtual ~TabPages() = default;
        virtual juce::StringArray getTabIds() const = 0;
        /** Empty when the current tab index lies outside the id list. */
        virtual juce::String getCurrentTabId() const = 0;
    };

private:
    friend struct GUIRendererTestAccess;
    friend class RendererDropDowns;
    friend class RendererMeterLoaders;
    friend class RendererContainerLoaders;

    struct Registration
    {
        juce::ValueTree node;
        juce::Component* component = nullptr;
    };

    /** Appends a control to the owned list and hands it back with its own type. */
    template <typename ComponentType> ComponentType* own (ComponentType* component)
    {
        ownedComponents.add (component);
        return component;
    }

    void loadAllComponents();
    void loadBackgroundImage();
    juce::Rectangle<int> scaleDesignBounds (juce::Rectangle<int> bounds) const;
    juce::Rectangle<int> layoutBrowserOverlay (const juce::ValueTree& node, int minWidth,
                                               int minHeight) const;
    void clearComponents();
    /** Empties the maps a load fills: containers, panels, toggle groups, pending writes, macros. */
    void clearLoadMaps();
    int getDesignWidth() const;
    int getDesignHeight() const;

    void loadKnob (const juce::ValueTree& node);
    void loadFader (const juce::ValueTree& node);
    void loadButton (const juce::ValueTree& node);
    void loadLabel (const juce::ValueTree& node);
    void loadDropDown (const juce::ValueTree& node);
    void bindSlider (juce::Slider& slider, const juce::ValueTree& node, bool hardStopRange);
    void addMacroAutomation (const juce::ValueTree& node, juce::Slider& control);
    bool applyMacroTargets (const juce::ValueTree& macroNode, float value, double now, bool allowDelay);
    void updateAutomatedMacroControls();
    void sendDuePendingWrites();
    bool processorHasDrumState() const;
    bool readProcessorDrumState (const juce::String& linkId, bool fallback) const;

    void refreshControlValue (juce::Component* component, const juce::ValueTree& node);
    juce::ValueTree findLayerNode (const juce::String& layerId) const;
    bool isNodeShown (const juce::ValueTree& node) const;

    ExportedPluginProcessor& processor;
    juce::ValueTree tree;
    std::unique_ptr<juce::Image> backgroundImage;
    std::unique_ptr<ExportPresetBrowser> presetBrowser;
    std::unique_ptr<juce::Component> expansionBrowser; // a PluginExpansionBrowser
    juce::Rectangle<int> presetOverlay, expansionOverlay;
    bool presetOverlayValid = false, expansionOverlayValid = false;
    std::vector<juce::ComboBox*> presetSelectors;
    std::vector<juce::ComboBox*> expansionSelectors;
    std::unique_ptr<RendererDropDowns> dropDowns;
    std::vector<juce::Component*> analyzers;
    juce::OwnedArray<juce::Component> ownedComponents;
    std::map<juce::String, juce::Component*> containers;
    std::map<juce::String, juce::Component*> panels;
    std::map<juce::String, juce::ValueTree> panelNodes;
    std::map<juce::String, juce::String> toggleGroups;
    std::map<juce::Component*, int> drumPadNotes;
    std::vector<Registration> registrations;
    RendererMacroAutomation macros{ processor }; // the macro automation list and the pending writes
    std::unique_ptr<RuntimeViews> runtimeViews;  // visual EQs, granular views, step sequencers
    std::unique_ptr<RendererMeterLoaders> meterLoaders;
    std::unique_ptr<RendererContainerLoaders> containerLoaders;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GUIRenderer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIRenderer)
};
