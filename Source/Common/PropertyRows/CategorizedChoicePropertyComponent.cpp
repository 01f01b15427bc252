/*
 * Shows a component's parameter link on a button and lets the user choose another from a nested
 * menu. The menu is put together from the parameter table, some fixed lists of ids, the lanes
 * found in the GUI tree and the layer descriptors. A chosen item does its work through setLink,
 * which writes the value; the value's listener then updates the button and passes the link to
 * onLinkChosen. By default that is recordConnection, which replaces the component's entry in the
 * connection tree. A change of the value from elsewhere takes the same path as a menu choice.
 */
#include "CategorizedChoicePropertyComponent.h"

#include "Common/Services/ParameterConnectionManager.h"

#include <Parameters/Identifiers.h>
#include <Parameters/LinkIDs.h>
#include <Parameters/ParameterTables.h>

namespace
{
using RawEntries = std::vector<std::pair<juce::String, juce::String>>;

const juce::Identifier categorizedChoiceConnectionType{ "Connection" };

// The picker's entries of a heading: the table's rows of that category, in table order,
// except that the EQ heading ends with the visual EQ switch.
juce::Array<int> categorizedChoiceRows (ParameterCategory category)
{
    auto rows = getParameterIndicesInCategory (category);

    if (category == ParameterCategory::eq)
    {
        // Removing and adding again moves the switch to the end. If the category did not list it,
        // the removal does nothing and it is still added; an index outside the table is dropped
        // later by addParameterMenuItem.
        const auto visualEQ = findParameterIndexForId (IDs::visualEQEnabled);
        rows.removeFirstMatchingValue (visualEQ);
        rows.add (visualEQ);
    }

    return rows;
}

bool categorizedChoiceNameIsShared (const juce::String& displayName)
{
    int count = 0;

    // Stops at the second row with this name. One match is the parameter itself, so it takes two
    // for the name to be ambiguous.
    for (int i = 0; i < kPresetParameterCount; ++i)
        if (getParameterDisplayName (i) == displayName && ++count > 1)
            return true;

    return false;
}

// These names become the last part of a layer link's id, so changing one stops existing links from
// being ticked in the menu. An unknown module type gives an empty list, and addLayerMenus then
// leaves that module out.
juce::StringArray categorizedChoiceModuleParameters (const juce::String& moduleType)
{
    if (moduleType == "OSC")
        return { "synthEnabled", "synthWaveform", "synthPulseWidth", "synthDetune",
                 "synthUnison",  "synthSpread",   "synthPhase",      "synthPan" };
    if (moduleType == "LFO")
        return { "lfoType", "lfoRate", "lfoDepth", "lfoRouting" };
    if (moduleType == "ARP")
        return { "arpMode", "arpSpeed", "arpOctaves", "arpGate", "arpSwing", "arpSteps", "arpPattern" };
    return {};
}
} // namespace

//==============================================================================
CategorizedChoicePropertyComponent::CategorizedChoicePropertyComponent (const juce::Value& linkValue,
                                                                        const juce::String& name, int filter)
    : juce::PropertyComponent (name, 25)
    , undoStep (name)
    , kindFilter (filter)
{
    // The row's value refers to the wrapped source and not to linkValue directly, so whatever
    // setLink writes passes through undoStep.
    value.referTo (undoStep.wrap (linkValue));

    addAndMakeVisible (button);
    button.onClick = [this] { showPopup(); };
    // This default does nothing until both connectionManager and guiComponentID are set.
    onLinkChosen = [this] (const juce::String& chosen) { recordConnection (chosen); };

    // Listening starts after the value has its source, and the first text is set by calling
    // refresh() directly, so building the row does not record a connection.
    value.addListener (this);
    refresh();
}

CategorizedChoicePropertyComponent::~CategorizedChoicePropertyComponent() { value.removeListener (this); }

void CategorizedChoicePropertyComponent::refresh()
{
    const auto link = value.toString();

    if (link.isEmpty())
    {
        button.setButtonText ("No Link");
        return;
    }

    for (int i = 0; i < kPresetParameterCount; ++i)
    {
        // The value holds the parameter's id, while the button shows its display name. Ids that
        // are not in the table fall through to the lane descriptions or the plain text below.
        if (getParameterIdentifier (i).toString() == link)
        {
            button.setButtonText (getParameterDisplayName (i));
            return;
        }
    }

    // Links stored by display name show as they are, as does every other id.
    if (link.startsWith ("seqLane:"))
        button.setButtonText (describeStepSequencerTarget (link));
    else if (link.startsWith ("patternLane:"))
        button.setButtonText (describePatternGridTarget (link));
    else
        button.setButtonText (link);
}

void CategorizedChoicePropertyComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The button takes the right 60 percent, less a margin of 2. In a row of 300 x 25, b is 180,
    // so the button sits at x 122 and measures 176 x 21; the jmax calls keep very small rows from
    // giving negative sizes.
    const auto b = juce::jmin ((int) (w * 0.6), w);
    button.setBounds (w - b + 2, 2, juce::jmax (b - 4, 0), juce::jmax (h - 4, 0));
}

void CategorizedChoicePropertyComponent::valueChanged (juce::Value&)
{
    refresh();

    const auto link = value.toString();

    // The text "No Link" is held back like an empty link, so that neither is recorded as if it
    // were a parameter id.
    if (link.isNotEmpty() && link != "No Link" && onLinkChosen != nullptr)
        onLinkChosen (link);
}

// Writes the value and nothing more; the button text and the connection record follow from
// valueChanged.
void CategorizedChoicePropertyComponent::setLink (const juce::String& link) { value.setValue (link); }

void CategorizedChoicePropertyComponent::removeChildrenWithGuiComponentID (
    ParameterConnectionManager* manager, const juce::String& guiComponentID)
{
    if (manager != nullptr)
        manager->removeChildrenWithGuiComponentID (guiComponentID);
}

void CategorizedChoicePropertyComponent::recordConnection (const juce::String& chosen)
{
    if (chosen.isEmpty() || connectionManager == nullptr || guiComponentID.isEmpty())
        return;

    // The component's earlier entries go first, so choosing one link after another does not pile
    // up connections for the same component.
    removeChildrenWithGuiComponentID (connectionManager, guiComponentID);

    juce::ValueTree connection (categorizedChoiceConnectionType);
    connection.setProperty (IDs::guiComponentID, guiComponentID, nullptr);
    connection.setProperty (IDs::parameterID, chosen, nullptr);
    connection.setProperty (IDs::connectionActive, true, nullptr);
    // Appended once its properties are set, so listeners of the connection tree see a complete
    // entry. No undo manager is passed, so this step is not undoable by itself.
    connectionManager->getConnectionsTree().appendChild (connection, nullptr);
}

//==============================================================================
void CategorizedChoicePropertyComponent::addParameterMenuItem (juce::PopupMenu& menu, int tableIndex,
                                                               const juce::String& currentLink)
{
    // Also catches an index from a lookup that found nothing, such as the one
    // categorizedChoiceRows adds for the EQ heading.
    if (tableIndex < 0 || tableIndex >= kPresetParameterCount)
        return;

    // A filter of -1 lets every kind through; any other value admits just the parameters of
    // exactly that kind.
    if (kindFilter != -1 && kindFilter != getParameterKind (tableIndex))
        return;

    const auto id = getParameterIdentifier (tableIndex).toString();
    const auto& displayName = getParameterDisplayName (tableIndex);

    if (id.isEmpty() || displayName.isEmpty())
        return;

    // Two rows that share a name would look the same in the menu, so each gets its id in brackets;
    // a unique name stays as it is.
    const auto text =
        categorizedChoiceNameIsShared (displayName) ? displayName + " (" + id + ")" : displayName;
    juce::PopupMenu::Item item (text);
    // A link may be stored by display name, so either form ticks the item. Choosing it writes the
    // id.
    item.setTicked (currentLink == id || currentLink == displayName);
    juce::Component::SafePointer<CategorizedChoicePropertyComponent> row (this);
    item.setAction (
        [row, id]
        {
            if (row != nullptr)
                row->setLink (id);
        });
    menu.addItem (item);
}

void CategorizedChoicePropertyComponent::addParameterCategory (juce::PopupMenu& parent,
                                                               ParameterCategory category,
                                                               const juce::String& currentLink)
{
    juce::PopupMenu sub;

    for (const auto row : categorizedChoiceRows (category))
        addParameterMenuItem (sub, row, currentLink);

    // A heading whose parameters were all filtered out is left off instead of opening an empty
    // submenu.
    if (sub.getNumItems() > 0)
        parent.addSubMenu (getParameterCategoryName (category), sub);
}

void CategorizedChoicePropertyComponent::addRawParameterSubMenu (juce::PopupMenu& parent,
                                                                 const juce::String& title,
                                                                 const RawEntries& entries,
                                                                 const juce::String& currentLink)
{
    // These entries are plain ids without a kind to look up, so the whole submenu is shown or
    // hidden: filters -1, 0 and 2 show it, 1 for instance does not.
    if (kindFilter != -1 && kindFilter != 0 && kindFilter != 2)
        return;

    juce::PopupMenu sub;
    juce::Component::SafePointer<CategorizedChoicePropertyComponent> row (this);

    for (const auto& [id, label] : entries)
    {
        juce::PopupMenu::Item item (label);
        item.setTicked (currentLink == id);
        // The init capture copies the id into the action. The entries are gone by the time the
        // user clicks, and a structured binding cannot be captured by its bare name before C++20.
        item.setAction (
            [row, id = id]
            {
                if (row != nullptr)
                    row->setLink (id);
            });
        sub.addItem (item);
    }

    if (sub.getNumItems() > 0)
        parent.addSubMenu (title, sub);
}

//==============================================================================
juce::PopupMenu CategorizedChoicePropertyComponent::buildMenu()
{
    const auto current = value.toString();
    juce::Component::SafePointer<CategorizedChoicePropertyComponent> row (this);
    // The helper refers to current by reference, which holds because it is called within buildMenu
    // alone. The action inside outlives this method and therefore keeps its own copies of the id
    // and the safe pointer.
    const auto linkItem =
        [row, &current] (const juce::String& text, const juce::String& id, bool tickable = true)
    {
        juce::PopupMenu::Item item (text);
        item.setTicked (tickable && current == id);
        item.setAction (
            [row, id]
            {
                if (row != nullptr)
                    row->setLink (id);
            });
        return item;
    };

    juce::PopupMenu menu;

    juce::PopupMenu sampler;
    addParameterCategory (sampler, ParameterCategory::voicesAndPitch, current);
    addParameterCategory (sampler, ParameterCategory::envelope, current);
    if (sampler.getNumItems() > 0)
        menu.addSubMenu ("Sampler", sampler);

    juce::PopupMenu synth;
    addParameterCategory (synth, ParameterCategory::oscillator, current);
    addParameterCategory (synth, ParameterCategory::lfo, current);
    addParameterCategory (synth, ParameterCategory::arpeggiator, current);
    addRawParameterSubMenu (synth, "Arpeggiator (Sync)",
                            { { "arpEnabled", "Arp Enable" },
                              { "arpRateSyncMode", "Arp Rate Sync Mode" },
                              { "arpRateSyncDiv", "Arp Rate Division" } },
                            current);
    juce::PopupMenu stepPitch;
    // Labels count from 1 and ids from 0: "Step 1 Pitch" links to arpStep0 and "Step 64 Pitch" to
    // arpStep63.
    for (int k = 1; k <= 64; ++k)
        stepPitch.addItem (
            linkItem ("Step " + juce::String (k) + " Pitch", "arpStep" + juce::String (k - 1)));
    synth.addSubMenu ("Arp Step Pitch", stepPitch);
    // Added without a check for emptiness, since the 64 step items above ignore the kind filter
    // and are present in any case.
    menu.addSubMenu ("Synth", synth);

    addLaneMenus (menu, current);

    juce::PopupMenu fx;
    addParameterCategory (fx, ParameterCategory::driveAndDistortion, current);
    addParameterCategory (fx, ParameterCategory::filter, current);
    addParameterCategory (fx, ParameterCategory::eq, current);
    addParameterCategory (fx, ParameterCategory::modulation, current);
    addParameterCategory (fx, ParameterCategory::timeAndSpace, current);
    addRawParameterSubMenu (fx, "Lo-Fi",
                            { { "bitcrusherMix", "Bitcrusher Mix" },
                              { "bitcrusherBits", "Bit Depth" },
                              { "bitcrusherDownsample", "Downsample" } },
                            current);
    addRawParameterSubMenu (fx, "Ring Modulator",
                            { { "ringModMix", "Ring Mod Mix" },
                              { "ringModFrequency", "Ring Mod Frequency" },
                              { "ringModDepth", "Ring Mod Depth" } },
                            current);
    addRawParameterSubMenu (fx, "Shimmer",
                            { { "shimmerMix", "Shimmer Mix" },
                              { "shimmerSize", "Shimmer Size" },
                              { "shimmerFeedback", "Shimmer Feedback" } },
                            current);
    addRawParameterSubMenu (fx, "Stereo Tools",
                            { { "stereoWidth", "Stereo Width" }, { "monoBassHz", "Mono Bass" } }, current);
    addParameterCategory (fx, ParameterCategory::dynamics, current);
    addParameterCategory (fx, ParameterCategory::output, current);
    if (fx.getNumItems() > 0)
        menu.addSubMenu ("FX", fx);

    addLayerMenus (menu, current);

    menu.addSeparator();
    menu.addItem (linkItem ("Preset Select", "presetSelect"));
    menu.addItem (linkItem ("Preset Previous", "presetPrevious"));
    menu.addItem (linkItem ("Preset Next", "presetNext"));
    // Its id is empty, so without the false it would be ticked whenever nothing is linked.
    // Choosing it writes an empty link.
    menu.addItem (linkItem ("No Link", {}, false));
    return menu;
}

void CategorizedChoicePropertyComponent::addLaneMenus (juce::PopupMenu& menu, const juce::String& current)
{
    // Without a GUI tree there are no sequencers or grids to offer, and the rest of the menu is
    // built as usual.
    if (! guiTree.isValid())
        return;

    juce::Component::SafePointer<CategorizedChoicePropertyComponent> row (this);
    const auto laneItem = [row, &current] (const juce::String& text, const juce::String& id)
    {
        juce::PopupMenu::Item item (text);
        item.setTicked (current == id);
        item.setAction (
            [row, id]
            {
                if (row != nullptr)
                    row->setLink (id);
            });
        return item;
    };

    // Counts come from the file: they are held to what the designs show.
    const auto stepsOf = [] (const juce::ValueTree& node) { return readLaneStepCount (node); };

    juce::PopupMenu sequencers;
    for (const auto& node : guiTree)
    {
        // The lane's link id is made from compIndex, so a node without one cannot be linked to and
        // is skipped.
        const auto compIndex = (int) node.getProperty (IDs::compIndex, -1);

        if (! node.hasType (IDs::StepSequencer) || compIndex < 0)
            continue;

        const auto label = describeSequencerLane (node);
        // A step of -1 stands for the whole lane. For compIndex 4 this item uses (4, -1), and
        // "Step 3" in the submenu uses (4, 2), as steps are counted from 0 in the id.
        sequencers.addItem (laneItem (label + " (All Steps)", makeSeqLaneLinkID (compIndex, -1)));

        const auto steps = stepsOf (node);
        // A sequencer without steps keeps its "All Steps" item but gets no step submenu.
        if (steps < 1)
            continue;

        juce::PopupMenu stepMenu;
        for (int k = 1; k <= steps; ++k)
            stepMenu.addItem (laneItem ("Step " + juce::String (k), makeSeqLaneLinkID (compIndex, k - 1)));
        sequencers.addSubMenu (label + " Steps", stepMenu);
    }
    if (sequencers.getNumItems() > 0)
        menu.addSubMenu ("Sequencer Lanes", sequencers);

    juce::PopupMenu grids;
    for (const auto& node : guiTree)
    {
        const auto compIndex = (int) node.getProperty (IDs::compIndex, -1);

        if (! node.hasType (IDs::PatternGrid) || compIndex < 0)
            continue;

        const auto lanes = readGridLaneCount (node);
        const auto steps = stepsOf (node);

        for (int lane = 0; lane < lanes; ++lane)
        {
            // Lane settings are flat properties on the grid node, numbered from 0: the first lane
            // reads lane0_label and lane0_linkID. A missing label falls back to a name counted
            // from 1, here "Lane 1".
            const auto prefix = "lane" + juce::String (lane);
            const auto laneLabel =
                node.getProperty (prefix + "_label", "Lane " + juce::String (lane + 1)).toString();
            const auto laneLink = node.getProperty (prefix + "_linkID", juce::String()).toString();
            // CharPointer_UTF8 is needed because a juce::String made from a plain char literal
            // expects ASCII. The grid number and the linked parameter's name tell apart lanes that
            // have the same label.
            const auto text = "Grid " + juce::String (compIndex) +
                              juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")) + laneLabel + " (" +
                              friendlyArpLaneName (laneLink) + ")";

            grids.addItem (laneItem (text + " (All Steps)", makePatternLaneLinkID (compIndex, lane, -1)));

            juce::PopupMenu stepMenu;
            for (int k = 1; k <= steps; ++k)
                stepMenu.addItem (
                    laneItem ("Step " + juce::String (k), makePatternLaneLinkID (compIndex, lane, k - 1)));
            grids.addSubMenu (text + " Steps", stepMenu);
        }
    }
    if (grids.getNumItems() > 0)
        menu.addSubMenu ("Pattern Grid Lanes", grids);
}

void CategorizedChoicePropertyComponent::addLayerMenus (juce::PopupMenu& menu, const juce::String& current)
{
    // Returning before the separator keeps a menu without layers from showing an empty heading.
    if (layerDescriptors.empty())
        return;

    menu.addSeparator();
    menu.addSectionHeader ("--- DYNAMIC LAYERS ---");
    juce::Component::SafePointer<CategorizedChoicePropertyComponent> row (this);

    for (const auto& layer : layerDescriptors)
    {
        juce::PopupMenu layerMenu;

        for (const auto& module : layer.modules)
        {
            juce::PopupMenu moduleMenu;

            for (const auto& parameter : categorizedChoiceModuleParameters (module.moduleType))
            {
                // Used for the tick alone. Layer 2, instance "osc1" and parameter "synthPan" give
                // "layer_2_osc1_synthPan"; the link that is stored is whatever addConnection
                // returns, so the item is ticked when the two have the same form.
                const auto connectionID = "layer_" + juce::String (layer.layerIndex) + "_" +
                                          module.moduleInstanceID + "_" + parameter;
                juce::PopupMenu::Item item (parameter);
                item.setTicked (current == connectionID);
                // Index, parameter and instance are copied into the action, because the layer
                // descriptors may be replaced while the menu is open.
                item.setAction (
                    [row, layerIndex = layer.layerIndex, parameter, instance = module.moduleInstanceID]
                    {
                        if (row == nullptr || row->connectionManager == nullptr)
                            return;

                        // The connection is added first, as its returned id is the link to store.
                        // setLink then leads through valueChanged like any other choice.
                        row->setLink (
                            row->connectionManager->addConnection (layerIndex, parameter, instance, {}));
                    });
                moduleMenu.addItem (item);
            }

            if (moduleMenu.getNumItems() > 0)
                layerMenu.addSubMenu (module.displayName, moduleMenu);
        }

        menu.addSubMenu (layer.layerName, layerMenu);
    }
}

void CategorizedChoicePropertyComponent::showPopup()
{
    // The menu is built afresh for each click, so ticks, lanes and layers match the current state.
    // The call returns at once, and the choice arrives later through the item's action.
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button));
}
