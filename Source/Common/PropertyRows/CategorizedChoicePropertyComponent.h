#pragma once

#include "Common/PropertyRows/PropertyRowUndoStep.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class ParameterConnectionManager;
enum class ParameterCategory;

/**
    The "Control Link" row: a button naming a control's link id that opens a categorised menu
    of everything the control can be linked to (table parameters by sound section, raw ids,
    arpeggiator step pitches, the sequencer and pattern-grid lanes of the GUI tree, the module
    parameters of each layer, the preset navigation ids and "No Link"). The menu is built
    afresh each time it opens. Each choice is one undo step named after the row. With a
    connection manager and a GUI component id, every new link replaces the control's
    `Connection` records. Message thread only.
*/
class CategorizedChoicePropertyComponent : public juce::PropertyComponent, private juce::Value::Listener
{
public:
    /** kindFilter: -1 every table parameter, 0 float, 1 bool, 2 choice parameters only. */
    CategorizedChoicePropertyComponent (const juce::Value& value, const juce::String& name, int kindFilter);
    ~CategorizedChoicePropertyComponent() override;

    /** Names the current link on the button. */
    void refresh() override;
    void resized() override;

    /** Builds the menu and shows it beside the button. */
    void showPopup();
    /** The menu as showPopup() shows it. */
    juce::PopupMenu buildMenu();

    /** Adds one table parameter (index 0..178) when it passes the kind filter. */
    void addParameterMenuItem (juce::PopupMenu& menu, int tableIndex, const juce::String& currentLink);
    /** A sub-menu, under the category's heading, of its table parameters that pass the filter;
        added when not empty. */
    void addParameterCategory (juce::PopupMenu& parent, ParameterCategory category,
                               const juce::String& currentLink);
    /** A sub-menu of ids that are not table rows, only for the filters -1, 0 and 2. */
    void addRawParameterSubMenu (juce::PopupMenu& parent, const juce::String& title,
                                 const std::vector<std::pair<juce::String, juce::String>>& entries,
                                 const juce::String& currentLink);

    /** Removes every `Connection` of the manager with that GUI component id (none for an empty id). */
    static void removeChildrenWithGuiComponentID (ParameterConnectionManager* manager,
                                                  const juce::String& guiComponentID);

    struct ModuleDescriptor
    {
        juce::String moduleType; // "OSC", "LFO" or "ARP"
        juce::String displayName;
        juce::String moduleInstanceID;
    };

    struct LayerDescriptor
    {
        juce::String layerName;
        int layerIndex = 0;
        std::vector<ModuleDescriptor> modules;
    };

    /** Called with every new link that is neither empty nor "No Link"; by default it records
        the control's connection. */
    std::function<void (const juce::String&)> onLinkChosen;
    ParameterConnectionManager* connectionManager = nullptr;
    /** "comp_" + compIndex of the control in the connection records. */
    juce::String guiComponentID;
    std::vector<LayerDescriptor> layerDescriptors;
    /** The GUI node whose direct children are searched for sequencers and pattern grids. */
    juce::ValueTree guiTree;

    juce::TextButton& getButton() noexcept { return button; }
    juce::Value& getValue() noexcept { return value; }

private:
    void valueChanged (juce::Value&) override;
    void recordConnection (const juce::String& chosen);
    void addLaneMenus (juce::PopupMenu& menu, const juce::String& currentLink);
    void addLayerMenus (juce::PopupMenu& menu, const juce::String& currentLink);
    void setLink (const juce::String& link);

    PropertyRowUndoStep undoStep;
    juce::Value value;
    juce::TextButton button;
    int kindFilter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategorizedChoicePropertyComponent)
};
