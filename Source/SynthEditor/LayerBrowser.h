#pragma once

#include "Common/Services/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

class ParameterConnectionManager;

/**
    The list of a preset's layers on the Synth Editor page: one collapsible row per layer, with
    one collapsible section of property rows per synth module node of the layer.

    The browser never changes the tree's structure: its buttons hand every add or remove to the
    owner's callbacks, which edit the tree and rebuild the list (clearLayers, then one
    addLayerFromState per layer). It writes only the display flag uiExpanded into LAYER and
    module nodes. While the shell's connect mode is armed, a click on a module property row
    reports that row's parameter. Message thread only; diagnostics go to standard output.
*/
class LayerBrowser : public juce::Component, public ThemeChangeListener
{
public:
    using RowBuilder = std::function<juce::Array<juce::PropertyComponent*> (const juce::ValueTree& module)>;
    using ParameterCallback = std::function<void (
        const juce::String& parameterId, const juce::String& layerKey, const juce::String& moduleId)>;

    //==============================================================================
    /** One module node's collapsible section: a header, an "X" button and a panel of rows. */
    class ModuleSection
    {
    public:
        ModuleSection (const juce::String& moduleType, const juce::String& title, int index,
                       const juce::ValueTree& module);

        /** Shows or hides the panel and writes uiExpanded into the node; does not lay out. */
        void setExpanded (bool shouldBeExpanded);

        juce::String moduleType;
        juce::String title;
        std::unique_ptr<juce::PropertyPanel> panel;
        juce::TextButton headerButton;
        juce::TextButton deleteButton{ "X" };
        bool expanded = true;
        int index = 0;
        juce::ValueTree state;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleSection)
    };

    //==============================================================================
    /** One layer's row: a header, the Delete and Add buttons and the module sections. */
    class LayerItem
    {
    public:
        LayerItem (const juce::String& name, const juce::ValueTree& layer);

        /** Appends a section titled by type and running number; the panel takes the rows. */
        ModuleSection& addModuleSection (const juce::String& moduleType,
                                         const juce::Array<juce::PropertyComponent*>& rows,
                                         const juce::ValueTree& module);

        /** Writes uiExpanded into the layer node and the header text; does not lay out. */
        void setExpanded (bool shouldBeExpanded);

        juce::String name;
        juce::TextButton deleteButton{ "Delete" };
        juce::TextButton addOscButton{ "Add OSC" };
        juce::TextButton addLfoButton{ "Add LFO" };
        juce::TextButton addArpButton{ "Add ARP" };
        juce::TextButton headerButton;
        juce::ValueTree state;
        int moduleCount = 0;
        bool expanded = true;
        juce::OwnedArray<ModuleSection> sections;

        std::function<void()> onLayoutChanged;
        std::function<void (const juce::String& moduleId)> onModuleDeleteRequested;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerItem)
    };

    /** What a connect-mode click found: the parameter, "layer_" + the row index, the module. */
    struct ParameterInfo
    {
        juce::String parameterId;
        juce::String layerKey;
        juce::String moduleId;
    };

    //==============================================================================
    LayerBrowser();
    ~LayerBrowser() override;

    /** The open or closed flag the browser keeps on LAYER and module nodes: display state, which
        the browser writes whenever it builds its rows. */
    static const juce::Identifier expandedProperty;

    // Requests to the owner, which edits the tree and rebuilds the list.
    std::function<void (const juce::String& name)> onLayerAdded;
    std::function<void (int layerIndex)> onLayerDeleted;
    std::function<void (int layerIndex, const juce::String& moduleType)> onModuleAddedToLayer;
    std::function<void (int layerIndex, const juce::String& moduleId)> onModuleDeletedFromLayer;
    /** Told after the list changed size. */
    std::function<void()> onLayoutChanged;

    // The property rows of a module node, by type; a missing builder gives an empty panel.
    RowBuilder onCreateOSCComponents;
    RowBuilder onCreateLFOComponents;
    RowBuilder onCreateARPComponents;

    juce::Label titleLabel{ {}, "Layers" };
    juce::TextButton addLayerButton{ "+ Add Layer" };
    juce::Viewport viewport;
    juce::Component content;
    juce::OwnedArray<LayerItem> layerItems;

    /** True while the shell's connect mode is armed for the Synth Editor page; written directly
        by the shell, which repaints the browser. */
    bool connectMode = false;
    /** The id of the designed control that waits for a parameter. */
    juce::String connectTargetId;

    /** The result of a connect-mode click. */
    ParameterCallback onParameterSelected;

    /** The owning page's connections, not owned; set by the page at construction. The browser
        itself records nothing into it. */
    ParameterConnectionManager* connectionManager = nullptr;

    //==============================================================================
    /** Appends a row for the layer node with one section per module node, in order. */
    void addLayerFromState (const juce::String& name, const juce::ValueTree& layer,
                            const juce::Array<juce::ValueTree>& modules);

    void addNewLayer (const juce::String& name);
    /** Asks onLayerDeleted; an index outside the rows does nothing. */
    void removeLayerItem (int layerIndex);
    void addModuleToLayer (int layerIndex, const juce::String& moduleType);
    /** Asks onModuleDeletedFromLayer when the row shows that module; otherwise lays out again. */
    void deleteModuleFromLayer (int layerIndex, const juce::String& moduleId);

    /** Removes every row. */
    void clearLayers();

    /** While one is alive, clearLayers and addLayerFromState hold their layout and
        onLayoutChanged back; the last one to end runs them once, so that listing many rows
        afresh lays them out once. Must not outlive the browser. */
    class ScopedLayoutHold
    {
    public:
        explicit ScopedLayoutHold (LayerBrowser& browserToHold);
        ~ScopedLayoutHold();

    private:
        LayerBrowser& browser;

        JUCE_DECLARE_NON_COPYABLE (ScopedLayoutHold)
    };

    /** Sizes the content and places every row's buttons, headers and panels. */
    void updateLayout();

    /** Writes a parameter changed elsewhere into the first shown module that has it (only the
        module with that id, unless the id is empty); no undo. */
    void updateModuleParameter (const juce::String& parameterId, float value, const juce::String& moduleId);

    /** Replaces onParameterSelected. */
    void setOnParameterSelected (ParameterCallback callback);

    /** Makes a press anywhere inside the component (nested children included) reach mouseDown. */
    void registerClickTarget (juce::Component* target);

    /** The parameter of the property row that holds the clicked component, inside the section. */
    std::optional<ParameterInfo> getParameterInfo (juce::Component* clicked, ModuleSection* section);

    /** The parameter id a module row's label stands for. */
    static juce::String parameterIdForLabel (const juce::String& label, const juce::String& moduleType);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void themeChanged() override;

private:
    int indexOfItem (const LayerItem* item) const;
    void layOutAndReport();
    int sectionHeight (const ModuleSection& section) const;
    void clearClickTargets();

    juce::Array<juce::Component::SafePointer<juce::Component>> clickTargets;
    int layoutHolds = 0;
    bool layoutHeldBack = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerBrowser)
};
