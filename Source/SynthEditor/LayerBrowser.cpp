/*
 * Shows layers as collapsible rows holding collapsible module sections, each a view on a ValueTree
 * node. addLayerFromState builds the rows and clearLayers deletes them; add and delete clicks
 * merely ask the owner through callbacks. updateLayout computes all positions from the expanded
 * flags, and layOutAndReport also tells the owner, but waits while a ScopedLayoutHold lives. In
 * connect mode, mouseDown turns a click on a property row into parameter, layer and module ids;
 * such clicks arrive through the listeners kept in clickTargets.
 */
#include "SynthEditor/LayerBrowser.h"

#include <Parameters/CreativeControlRanges.h>
#include <Parameters/Identifiers.h>

#include <iostream>
#include <utility>

namespace
{
// Display state only; no other code reads it.
const juce::Identifier& layerBrowserExpandedKey = LayerBrowser::expandedProperty;

void layerBrowserPrint (const juce::String& line) { std::cout << line << std::endl; }

juce::String layerBrowserHeaderText (bool expanded, const juce::String& text)
{
    return (expanded ? "v " : "> ") + text;
}

// A missing node or a node without the property counts as expanded, so layers and modules start
// open.
bool layerBrowserReadExpanded (const juce::ValueTree& node)
{
    return node.isValid() ? (bool) node.getProperty (layerBrowserExpandedKey, true) : true;
}

struct LayerBrowserLabelRow
{
    const char* label;
    const char* alternative;
    juce::String parameterId;
};

// Exact, case-sensitive labels of the module rows, tried top to bottom.
const std::vector<LayerBrowserLabelRow>& layerBrowserLabelTable()
{
    // Built on the first call and shared afterwards. The alternative is a second label for the
    // same parameter: "Rate" and "LFO Rate" both give IDs::lfoRate.
    static const std::vector<LayerBrowserLabelRow> table{
        { "Waveform", nullptr, IDs::synthWaveform.toString() },
        { "Pulse Width", nullptr, IDs::synthPulseWidth.toString() },
        { "Level", nullptr, "synthLevel" },
        { "Detune", nullptr, IDs::synthDetune.toString() },
        { "Unison", nullptr, IDs::synthUnison.toString() },
        { "Spread", nullptr, IDs::synthSpread.toString() },
        { "Phase", "Morph", IDs::synthPhase.toString() },
        { "Pan", nullptr, IDs::synthPan.toString() },
        { "Synth Enabled", nullptr, IDs::synthEnabled.toString() },
        { "Arp Enabled", nullptr, IDs::arpEnabled.toString() },
        { "Mode", "Arp Mode", IDs::arpMode.toString() },
        { "Speed", "Arp Speed", IDs::arpSpeed.toString() },
        { "Octaves", "Arp Octaves", IDs::arpOctaves.toString() },
        { "Gate", "Arp Gate", IDs::arpGate.toString() },
        { "Swing", "Arp Swing", IDs::arpSwing.toString() },
        { "Steps", "Arp Steps", IDs::arpSteps.toString() },
        { "Pattern", "Arp Pattern", IDs::arpPattern.toString() },
        { "Type", "LFO Type", IDs::lfoType.toString() },
        { "Rate", "LFO Rate", IDs::lfoRate.toString() },
        { "Depth", "LFO Depth", IDs::lfoDepth.toString() },
        { "Routing", "LFO Routing", IDs::lfoRouting.toString() },
    };
    return table;
}
} // namespace

// layerBrowserExpandedKey is bound to this object before it is constructed, so nothing may read it
// during static initialisation ahead of this point.
const juce::Identifier LayerBrowser::expandedProperty{ "uiExpanded" };

//==============================================================================
LayerBrowser::ModuleSection::ModuleSection (const juce::String& type, const juce::String& sectionTitle,
                                            int sectionIndex, const juce::ValueTree& module)
    : moduleType (type)
    , title (sectionTitle)
    , panel (std::make_unique<juce::PropertyPanel> (sectionTitle))
    , index (sectionIndex)
    , state (module)
{
    headerButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF2D323C));
    headerButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF3C465A));
    headerButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    headerButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    headerButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    headerButton.setTooltip ("Click to collapse / expand this module");
    // Shows the member's initial value; addModuleSection calls setExpanded soon after with the
    // state stored in the node.
    headerButton.setButtonText (layerBrowserHeaderText (expanded, title));

    deleteButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xCCFF0000));
    deleteButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    deleteButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    deleteButton.setTooltip ("Delete this module");
}

// Keeps flag, node, panel and header text in step. Heights do not change here, so the caller has
// to run a layout afterwards.
void LayerBrowser::ModuleSection::setExpanded (bool shouldBeExpanded)
{
    expanded = shouldBeExpanded;

    if (state.isValid())
        state.setProperty (layerBrowserExpandedKey, expanded, nullptr);

    panel->setVisible (expanded);
    headerButton.setButtonText (layerBrowserHeaderText (expanded, title));
}

//==============================================================================
LayerBrowser::LayerItem::LayerItem (const juce::String& layerName, const juce::ValueTree& layer)
    : name (layerName)
    , state (layer)
    , expanded (layerBrowserReadExpanded (layer))
{
    deleteButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFFF0000));

    headerButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF1E242C));
    headerButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    headerButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    headerButton.setTooltip ("Click to collapse / expand this layer");
    headerButton.setButtonText (layerBrowserHeaderText (expanded, name));
}

// Creates a section, restores its expanded state and hands the rows to its panel. The returned
// section belongs to this layer item; the caller still has to add its components to the content.
LayerBrowser::ModuleSection&
LayerBrowser::LayerItem::addModuleSection (const juce::String& moduleType,
                                           const juce::Array<juce::PropertyComponent*>& rows,
                                           const juce::ValueTree& module)
{
    // The number counts modules of all types in the layer: an OSC followed by an LFO gives "OSC 1"
    // and "LFO 2".
    const auto title = moduleType + " " + juce::String (moduleCount + 1);
    auto* section = new ModuleSection (moduleType, title, moduleCount, module);

    // Also writes the property into a valid node that did not have it yet.
    section->setExpanded (layerBrowserReadExpanded (module));
    // One untitled, open section without extra space between rows.
    section->panel->addProperties (rows, 0);

    // The captured section owns this button, so the pointer is valid whenever a click starts.
    section->headerButton.onClick = [this, section]
    {
        section->setExpanded (! section->expanded);

        if (onLayoutChanged)
            onLayoutChanged();
    };

    section->deleteButton.onClick = [this, section]
    {
        // Read now: the node may have been given another id since the section was made.
        const auto moduleId = section->state[IDs::moduleId].toString();

        if (onModuleDeleteRequested)
            onModuleDeleteRequested (moduleId);
    };

    sections.add (section);
    ++moduleCount;
    return *section;
}

// Leaves the sections' own flags alone, so opening the layer again brings each section back as it
// was. updateLayout does the showing and hiding.
void LayerBrowser::LayerItem::setExpanded (bool shouldBeExpanded)
{
    expanded = shouldBeExpanded;

    if (state.isValid())
        state.setProperty (layerBrowserExpandedKey, expanded, nullptr);

    headerButton.setButtonText (layerBrowserHeaderText (expanded, name));
}

//==============================================================================
LayerBrowser::LayerBrowser()
{
    titleLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);

    addLayerButton.onClick = [this] { addNewLayer ("New Layer"); };
    addAndMakeVisible (addLayerButton);

    viewport.setScrollBarsShown (true, false);
    // The content is a member, so the viewport is told not to delete it.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    ThemeManager::getInstance().addListener (this);
}

LayerBrowser::~LayerBrowser()
{
    // The registered rows still exist here and hold a pointer to this listener, so it is withdrawn
    // before the members are destroyed.
    clearClickTargets();
    ThemeManager::getInstance().removeListener (this);
}

int LayerBrowser::indexOfItem (const LayerItem* item) const { return layerItems.indexOf (item); }

// Builds one layer row with its sections, wires the buttons, and appends it. The order of calls
// therefore sets the layer indices that the callbacks report.
void LayerBrowser::addLayerFromState (const juce::String& name, const juce::ValueTree& layer,
                                      const juce::Array<juce::ValueTree>& modules)
{
    // Belongs to layerItems once added at the end; until then indexOfItem gives -1 and the
    // handlers do nothing.
    auto* item = new LayerItem (name, layer);

    // Every handler looks the row up again: its position is the layer index it passes on.
    item->headerButton.onClick = [this, item]
    {
        if (indexOfItem (item) < 0)
            return;

        item->setExpanded (! item->expanded);
        updateLayout();
    };

    item->deleteButton.onClick = [this, item]
    {
        const auto index = indexOfItem (item);
        if (index >= 0)
            removeLayerItem (index);
    };

    const std::pair<juce::TextButton*, const char*> addButtons[] = { { &item->addOscButton, "OSC" },
                                                                     { &item->addLfoButton, "LFO" },
                                                                     { &item->addArpButton, "ARP" } };

    for (const auto& [button, type] : addButtons)
    {
        const juce::String moduleType (type);
        // moduleType is captured by value, because the loop variable is gone when a click comes.
        button->onClick = [this, item, moduleType]
        {
            const auto index = indexOfItem (item);
            if (index >= 0)
                addModuleToLayer (index, moduleType);
        };
    }

    item->onLayoutChanged = [this, item]
    {
        if (indexOfItem (item) >= 0)
            updateLayout();
    };

    item->onModuleDeleteRequested = [this, item] (const juce::String& moduleId)
    {
        const auto index = indexOfItem (item);
        if (index >= 0 && onModuleDeletedFromLayer)
            onModuleDeletedFromLayer (index, moduleId);
    };

    for (auto* button : { &item->headerButton, &item->deleteButton, &item->addOscButton, &item->addLfoButton,
                          &item->addArpButton })
        content.addAndMakeVisible (button);

    for (const auto& module : modules)
    {
        const auto type = module.getType().toString();
        // An unknown type, or a builder that is not set, still gets a section, with an empty
        // panel.
        const RowBuilder* builder = type == "OSC"   ? &onCreateOSCComponents
                                    : type == "LFO" ? &onCreateLFOComponents
                                    : type == "ARP" ? &onCreateARPComponents
                                                    : nullptr;

        juce::Array<juce::PropertyComponent*> rows;
        if (builder != nullptr && *builder)
            rows = (*builder) (module);

        auto& section = item->addModuleSection (type, rows, module);
        content.addAndMakeVisible (section.headerButton);
        content.addAndMakeVisible (section.deleteButton);
        // Added without being made visible, so the state that addModuleSection restored stays.
        content.addChildComponent (section.panel.get());

        // The listener on the panel also covers space between rows; a click there finds no row and
        // is not reported.
        registerClickTarget (section.panel.get());
        for (auto* row : rows)
            registerClickTarget (row);
    }

    layerItems.add (item);
    layOutAndReport();
}

// Lays out and tells the owner, or just notes the request while a hold is active. The last hold to
// end then does both once, however many requests came in.
void LayerBrowser::layOutAndReport()
{
    if (layoutHolds > 0)
    {
        layoutHeldBack = true;
        return;
    }

    updateLayout();

    if (onLayoutChanged)
        onLayoutChanged();
}

// Holds nest by counting. The browser is kept by reference, so it must outlive the hold.
LayerBrowser::ScopedLayoutHold::ScopedLayoutHold (LayerBrowser& browserToHold)
    : browser (browserToHold)
{
    ++browser.layoutHolds;
}

LayerBrowser::ScopedLayoutHold::~ScopedLayoutHold()
{
    // An inner hold returns before the exchange, which leaves the request for the outermost one.
    // With two nested holds around three addLayerFromState calls, one layout runs, at the outer
    // end.
    if (--browser.layoutHolds > 0 || ! std::exchange (browser.layoutHeldBack, false))
        return;

    browser.layOutAndReport();
}

// Makes no row itself: the owner is asked, and rows come from addLayerFromState.
void LayerBrowser::addNewLayer (const juce::String& name)
{
    if (onLayerAdded)
        onLayerAdded (name);
}

// Asks the owner to delete the layer; the row stays until clearLayers. A negative index or one
// past the end is ignored.
void LayerBrowser::removeLayerItem (int layerIndex)
{
    if (! juce::isPositiveAndBelow (layerIndex, layerItems.size()))
        return;

    if (onLayerDeleted)
        onLayerDeleted (layerIndex);
}

void LayerBrowser::addModuleToLayer (int layerIndex, const juce::String& moduleType)
{
    // The owner checks the index against its own layers.
    if (onModuleAddedToLayer)
        onModuleAddedToLayer (layerIndex, moduleType);
}

void LayerBrowser::deleteModuleFromLayer (int layerIndex, const juce::String& moduleId)
{
    // The array gives null for an index out of range.
    auto* item = layerItems[layerIndex];
    if (item == nullptr)
        return;

    for (auto* section : item->sections)
    {
        if (section->state[IDs::moduleId].toString() == moduleId)
        {
            if (onModuleDeletedFromLayer)
                onModuleDeletedFromLayer (layerIndex, moduleId);
            // Nothing touches the sections after the callback, since the owner may have rebuilt
            // the rows in it and ended the lifetime of this loop's items.
            return;
        }
    }

    // Reached when the layer has no module with that id: no deletion is requested, and the view is
    // just laid out and reported again.
    updateLayout();

    if (onLayoutChanged)
        onLayoutChanged();
}

void LayerBrowser::clearClickTargets()
{
    // The entries do not keep their components alive: one already deleted yields null and needs no
    // removal.
    for (auto& target : clickTargets)
        if (auto* component = target.getComponent())
            component->removeMouseListener (this);

    clickTargets.clear();
}

void LayerBrowser::clearLayers()
{
    // Done while the rows still exist, so the listener can be taken off each of them.
    clearClickTargets();
    // Rows deleted while still inside the content leave it without telling every nested
    // child that its parents changed (a combo box would build its label once more).
    layerItems.clear();
    content.removeAllChildren();
    layOutAndReport();
}

// Height a section takes in the column, used by both passes of updateLayout so that they agree.
int LayerBrowser::sectionHeight (const ModuleSection& section) const
{
    if (! section.expanded)
        return 26;

    const auto contentHeight = section.panel->getTotalContentHeight();
    // An empty panel gets 120. Otherwise the content is held between 48 and 420, so 20 gives a
    // panel of 48 and a section of 78, and 600 gives 420 and 450; the panel scrolls the rest.
    const auto panelHeight = contentHeight == 0 ? 120 : juce::jlimit (48, 420, contentHeight);
    return panelHeight + 30;
}

// Works in two passes: the first adds up the height so that the content can be sized, the second
// places everything from the top. The steps of 26 and 58 must be the same in both, or the last
// rows would be cut off or leave a gap.
void LayerBrowser::updateLayout()
{
    int totalHeight = 0;

    for (auto* item : layerItems)
    {
        if (! item->expanded)
        {
            totalHeight += 26;
            continue;
        }

        // 30 for the header, 24 for the button strip and 4 below it.
        totalHeight += 58;
        for (auto* section : item->sections)
            totalHeight += sectionHeight (*section);
    }

    // The vertical bar's allowance is always taken: the bar is enabled.
    const auto width = getWidth() - 20;
    content.setSize (juce::jmax (0, width), totalHeight);

    int y = 0;

    for (auto* item : layerItems)
    {
        item->headerButton.setBounds (4, y + 2, juce::jmax (0, width - 8), 22);
        item->headerButton.setVisible (true);

        for (auto* button :
             { &item->deleteButton, &item->addOscButton, &item->addLfoButton, &item->addArpButton })
            button->setVisible (item->expanded);

        if (! item->expanded)
        {
            // A closed layer hides its sections whatever their own flags say, and leaves those
            // flags unchanged.
            for (auto* section : item->sections)
            {
                section->headerButton.setVisible (false);
                section->deleteButton.setVisible (false);
                section->panel->setVisible (false);
            }

            y += 26;
            continue;
        }

        const auto stripY = y + 30;
        auto remaining = juce::jmax (0, width - 8);
        // The delete button is served first and the add buttons share what is left, so a narrow
        // strip shrinks ARP first, then LFO, then OSC. At a browser width of 300, width is 280 and
        // the strip 272: delete takes 64 and starts at 214, OSC and LFO take 70 each, and ARP gets
        // the last 68. Each button is drawn 4 narrower than its share.
        const auto d = juce::jmin (remaining, 64);
        remaining -= d;
        item->deleteButton.setBounds (remaining + 6, stripY, juce::jmax (0, d - 4), 24);

        const auto a1 = juce::jmin (remaining, 70);
        item->addOscButton.setBounds (6, stripY, juce::jmax (0, a1 - 4), 24);
        remaining -= a1;
        const auto a2 = juce::jmin (remaining, 70);
        item->addLfoButton.setBounds (6 + a1, stripY, juce::jmax (0, a2 - 4), 24);
        remaining -= a2;
        const auto a3 = juce::jmin (remaining, 70);
        item->addArpButton.setBounds (6 + a1 + a2, stripY, juce::jmax (0, a3 - 4), 24);

        y += 58;

        for (auto* section : item->sections)
        {
            const auto h = sectionHeight (*section);
            const auto v = juce::jmax (0, width - 16);
            const auto b = juce::jmin (v, 30);
            // The header is 26 high when open, but 22 when collapsed, since h is 26 then.
            const auto a = juce::jmin (juce::jmax (0, h - 4), 26);

            // With width 280, v is 264 and b is 30: the header spans 8 to 242 and the delete
            // button starts at 244.
            section->deleteButton.setBounds (v - b + 10, y + 4, juce::jmax (0, b - 4), juce::jmax (0, a - 4));
            section->headerButton.setBounds (8, y + 2, v - b, a);
            section->deleteButton.setVisible (true);
            section->headerButton.setVisible (true);
            // Raised without taking the keyboard focus.
            section->deleteButton.toFront (false);
            section->headerButton.toFront (false);

            if (section->expanded)
            {
                // An open section of h = 150 leaves 150 - 4 - 26 = 120, exactly the panel height
                // that sectionHeight allowed for.
                section->panel->setBounds (8, y + 2 + a, v, juce::jmax (0, h - 4) - a);
                section->panel->setVisible (true);
            }
            else
            {
                section->panel->setVisible (false);
            }

            y += h;
        }
    }
}

// Writes the value into the first module that has the property, going through layers and sections
// in display order. With a module id, only modules carrying that id are considered; an empty id
// accepts any.
void LayerBrowser::updateModuleParameter (const juce::String& parameterId, float value,
                                          const juce::String& moduleId)
{
    layerBrowserPrint ("LayerBrowser: updateModuleParameter called for [" + parameterId +
                       "] val: " + juce::String (value) + " module: " + moduleId);

    // An Identifier must not be empty, so a placeholder stands in; an empty parameterId is turned
    // away in the loop before the placeholder is used.
    const juce::Identifier property (parameterId.isNotEmpty() ? parameterId : juce::String ("_"));

    for (auto* item : layerItems)
    {
        for (auto* section : item->sections)
        {
            if (moduleId.isNotEmpty() && section->state[IDs::moduleId].toString() != moduleId)
                continue;

            if (parameterId.isEmpty() || ! section->state.hasProperty (property))
                continue;

            layerBrowserPrint ("LayerBrowser: Found module [" + section->title + "] with property [" +
                               parameterId + "]. OldVal: " + section->state[property].toString() +
                               " -> NewVal: " + juce::String (value));
            // Written through the shared node, so listeners of the tree hear of a changed value;
            // no undo step is recorded.
            section->state.setProperty (property, (double) value, nullptr);
            return;
        }
    }

    layerBrowserPrint ("LayerBrowser: Could not find module with property [" + parameterId +
                       "] in any layer.");
}

void LayerBrowser::setOnParameterSelected (ParameterCallback callback)
{
    onParameterSelected = std::move (callback);
}

// Listens to a component for connect mode and keeps one entry per component. The browser itself is
// refused, as it receives its own mouse events anyway.
void LayerBrowser::registerClickTarget (juce::Component* target)
{
    if (target == nullptr || target == this)
        return;

    for (auto& existing : clickTargets)
        if (existing.getComponent() == target)
            return;

    // true includes nested children, so a click on a slider inside a row arrives as well.
    target->addMouseListener (this, true);
    clickTargets.add (target);
}

// Tries the visual EQ's own mapping for its two type names, then the label table, and finally
// derives an id from the label itself. An empty answer from the EQ mapping falls through to the
// table.
juce::String LayerBrowser::parameterIdForLabel (const juce::String& label, const juce::String& moduleType)
{
    if (moduleType == "VISUAL_EQ" || moduleType == "VEQ")
    {
        const auto linkId = visualEQRowToLinkID (label);
        if (linkId.isNotEmpty())
            return linkId;
    }

    for (const auto& row : layerBrowserLabelTable())
        if (label == row.label || (row.alternative != nullptr && label == row.alternative))
            return row.parameterId;

    // "Filter Cutoff", which is not in the table, becomes "filtercutoff".
    return label.toLowerCase().removeCharacters (" ");
}

// Turns a clicked component and its section into ids. Gives no result when the click was outside
// every section or not within a property row.
std::optional<LayerBrowser::ParameterInfo> LayerBrowser::getParameterInfo (juce::Component* clicked,
                                                                           ModuleSection* section)
{
    if (section == nullptr)
        return std::nullopt;

    juce::PropertyComponent* row = nullptr;
    // Climbs from the clicked component to the nearest property row, so a click on a row's slider
    // or label counts as a click on the row.
    for (auto* component = clicked; component != nullptr && row == nullptr;
         component = component->getParentComponent())
        row = dynamic_cast<juce::PropertyComponent*> (component);

    if (row == nullptr)
        return std::nullopt;

    const auto label = row->getName();

    int layerIndex = 0;
    for (int i = 0; i < layerItems.size(); ++i)
        if (layerItems[i]->sections.contains (section))
            layerIndex = i;

    ParameterInfo info;
    info.parameterId = parameterIdForLabel (label, section->moduleType);
    info.layerKey = "layer_" + juce::String (layerIndex);
    // A node without an id gets one from type and position. The index starts at 0 while the title
    // starts at 1, so the section "OSC 1" gives "osc_0".
    info.moduleId = section->state.hasProperty (IDs::moduleId)
                        ? section->state[IDs::moduleId].toString()
                        : section->moduleType.toLowerCase() + "_" + juce::String (section->index);

    layerBrowserPrint ("Parameter detected: " + label + " -> " + info.parameterId);
    return info;
}

void LayerBrowser::mouseDown (const juce::MouseEvent& event)
{
    // A row and its panel are both listened to, so one click can arrive twice. The first report
    // turns connect mode off, and the second stops here unless the handler armed it again.
    if (! connectMode || connectTargetId.isEmpty())
        return;

    // The event may come from a nested child, so its position is converted to this component's
    // coordinates.
    const auto position = event.getEventRelativeTo (this).getPosition();
    layerBrowserPrint ("Click detected in Connect mode at: " + juce::String (position.x) + "," +
                       juce::String (position.y));

    juce::Component* clicked = event.originalComponent;
    // A click on the browser itself names no child, so the component under the position is looked
    // up.
    if (clicked == nullptr || clicked == this)
        clicked = getComponentAt (position);

    if (clicked == nullptr)
    {
        layerBrowserPrint ("Clicked component: null");
        return;
    }

    layerBrowserPrint ("Clicked component: " + clicked->getName());

    ModuleSection* found = nullptr;
    for (auto* item : layerItems)
    {
        for (auto* section : item->sections)
        {
            auto* panel = section->panel.get();
            // Header and delete buttons lie outside the panel, so a click on them finds no
            // section.
            if (panel == clicked || panel->isParentOf (clicked))
            {
                found = section;
                break;
            }
        }

        if (found != nullptr)
            break;
    }

    const auto info = getParameterInfo (clicked, found);
    layerBrowserPrint ("Extracted parameter ID: " + (info ? info->parameterId : juce::String ("null")));

    // Connect mode stays armed after a miss, so the next click can still choose a parameter.
    if (! info)
    {
        layerBrowserPrint ("No parameter ID found for clicked component");
        return;
    }

    if (onParameterSelected)
    {
        // Disarm before reporting: the handler may rebuild the page or arm connect mode again.
        connectTargetId.clear();
        connectMode = false;
        repaint();
        // The handler may delete the clicked row and its section, so from here on just the strings
        // in the local info are used.
        onParameterSelected (info->parameterId, info->layerKey, info->moduleId);
        layerBrowserPrint ("Parameter selected for connection: " + info->parameterId);
        return;
    }

    // Without a callback the mode is ended too, so that it does not stay armed with nobody to
    // report to.
    layerBrowserPrint ("No parameter selection callback set!");
    connectTargetId.clear();
    connectMode = false;
    repaint();
}

void LayerBrowser::resized()
{
    auto area = getLocalBounds();
    titleLabel.setBounds (area.removeFromTop (30));
    addLayerButton.setBounds (area.removeFromTop (40).reduced (4));
    viewport.setBounds (area);
    // Setting the viewport's bounds does not place the rows; their width follows this component's
    // width, so they are laid out again here.
    updateLayout();
}

void LayerBrowser::paint (juce::Graphics& g)
{
    const auto& colours = ThemeManager::getInstance().currentColours;
    g.fillAll (colours.panelBackground.darker (0.2f));
    g.setColour (colours.border);
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
}

// The title keeps its colour until it is set again, while paint reads the theme on each call and
// needs just a repaint.
void LayerBrowser::themeChanged()
{
    titleLabel.setColour (juce::Label::textColourId, ThemeManager::getInstance().currentColours.text);
    repaint();
}
