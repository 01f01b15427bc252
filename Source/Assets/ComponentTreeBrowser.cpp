/*
 * Shows component types as a tree of groups with draggable leaves. The constructor fills the root
 * item through buildItems, then gives it to the tree and opens every group. A component id of 0
 * marks a group, and both painting and dragging depend on that. DragTreeView starts the drags from
 * the selected item, with the ComponentTreeBrowser as the drag container, while theme changes need
 * only a repaint since the items read the colours as they paint.
 */
#include "Assets/ComponentTreeBrowser.h"

#include "Common/Services/EditorPanelPaint.h"

#include <Parameters/Identifiers.h>

#include <iterator>

ComponentTreeBrowser::Item::Item (const juce::String& itemName, int itemComponentId)
    : name (itemName)
    , componentId (itemComponentId)
{
}

juce::String ComponentTreeBrowser::Item::badgeText (int id)
{
    // Indexed by id - 1: id 1 gives "K" and id 22 gives "LED". The order is therefore tied to the
    // ids passed to buildItems, and a text inserted in the middle would shift the badges after it.
    // Ids outside the table give "?".
    static const char* const texts[] = { "K",   "F",   "B",   "X",   "DD",  "T",   "M",  "VU",
                                         "SA",  "KEY", "PAD", "MI",  "URL", "IMG", "EQ", "GR",
                                         "TAB", "PAN", "EXP", "PRE", "BAR", "LED" };
    if (id >= 1 && id <= (int) std::size (texts))
        return texts[id - 1];
    return "?";
}

void ComponentTreeBrowser::Item::paintItem (juce::Graphics& g, int width, int height)
{
    const auto& colours = ThemeManager::getInstance().currentColours;
    g.setColour (colours.panelBackground.withAlpha (isSelected() ? 0.85f : 0.4f));
    g.fillRect (0, 0, width, height);

    const auto isLeaf = componentId != 0;

    if (isLeaf)
    {
        // The badge spans x = 18 to 40, and a leaf's name starts at 48, which leaves a gap of 8.
        // Groups have no badge and start at 8.
        const juce::Rectangle<float> badge (18.0f, 2.0f, 22.0f, (float) (height - 4));
        g.setColour (colours.accent.withAlpha (0.18f));
        g.fillRoundedRectangle (badge, 3.0f);
        g.setColour (colours.accent);
        g.drawRoundedRectangle (badge, 3.0f, 1.0f);

        g.setColour (colours.text);
        g.setFont (juce::Font (9.0f));
        g.drawText (badgeText (componentId), badge, juce::Justification::centred, false);
    }

    const auto x = isLeaf ? 48 : 8;
    g.setColour (colours.text);
    g.setFont (juce::Font (isLeaf ? 13.0f : 14.0f));
    g.drawText (name, x, 0, width - x, height, juce::Justification::centredLeft, true);
}

juce::var ComponentTreeBrowser::Item::getDragSourceDescription()
{
    // Groups cannot be dragged; DragTreeView::mouseDrag stops on the void value.
    if (componentId == 0)
        return {};

    auto* description = new juce::DynamicObject();
    // Both the source and the property name differ from those of
    // AssetDragDescriptions::forComponent, which sends "AssetBrowser" and componentAction. The two
    // numberings do not agree, so an id from here must not be sent as an action code.
    description->setProperty (IDs::source, "ComponentBrowser");
    description->setProperty (IDs::componentId, componentId);
    return juce::var (description);
}

//==============================================================================
ComponentTreeBrowser::DragTreeView::DragTreeView (ComponentTreeBrowser& ownerToUse)
    : owner (ownerToUse)
{
    // The rows sit in the tree's own children; their drags reach mouseDrag through this.
    addMouseListener (this, true);
}

ComponentTreeBrowser::DragTreeView::~DragTreeView() { removeMouseListener (this); }

void ComponentTreeBrowser::DragTreeView::mouseDrag (const juce::MouseEvent& e)
{
    // mouseDrag is called for every movement, so once a drag is running the later calls must not
    // start another.
    if (owner.isDragAndDropActive())
        return;

    // The drag takes the selected item, not the one under the pointer; with nothing selected there
    // is no drag.
    auto* item = getSelectedItem (0);
    if (item == nullptr)
        return;

    const auto description = item->getDragSourceDescription();
    if (description.isVoid())
        return;

    owner.startDragging (description, this, juce::ScaledImage(), true, nullptr, &e.source);
}

//==============================================================================
ComponentTreeBrowser::ComponentTreeBrowser()
{
    ThemeManager::getInstance().addListener (this);

    // Each pair is a display name and a component id. The id selects the badge and is what the
    // drag carries, so the grouping and order may change without affecting either.
    buildItems ("Controls", { { "Knob", 1 },
                              { "Fader", 2 },
                              { "Button", 3 },
                              { "Checkbox", 4 },
                              { "Drop-down", 5 },
                              { "Label", 6 },
                              { "LED", 22 } });
    buildItems ("Meters", { { "Meter", 7 },
                            { "VU Meter", 8 },
                            { "Spectrum Analyzer", 9 },
                            { "Visual EQ", 15 },
                            { "MIDI Meter", 12 } });
    buildItems ("Containers", { { "Tabbed Container", 17 },
                                { "Panel Container", 18 },
                                { "Expansion Browser", 19 },
                                { "Preset Browser", 20 },
                                { "Settings / Resize Toolbar", 21 } });
    buildItems ("Input", { { "Keyboard", 10 }, { "Drum Pad", 11 }, { "Vendor Button", 13 } });
    buildItems ("Media", { { "Static Image", 14 } });

    tree.setRootItem (&rootItem);
    addAndMakeVisible (tree);
    tree.setRootItemVisible (false);
    tree.setDefaultOpenness (true);
    // The hidden root offers no button to open it, so it is opened here, or the groups would not
    // show. The groups are opened as well, which makes the leaves visible from the start.
    rootItem.setOpen (true);
    for (int i = 0; i < rootItem.getNumSubItems(); ++i)
        rootItem.getSubItem (i)->setOpen (true);

    repaint();
}

ComponentTreeBrowser::~ComponentTreeBrowser()
{
    // The theme manager is reached through a shared instance and would otherwise keep a pointer to
    // a destroyed listener.
    ThemeManager::getInstance().removeListener (this);
    // The tree must let go of the root before the member is destroyed.
    tree.setRootItem (nullptr);
}

void ComponentTreeBrowser::buildItems (const juce::String& groupName,
                                       const std::vector<std::pair<juce::String, int>>& leaves)
{
    // Ownership moves down the tree: addSubItem takes over each leaf created with new, and the
    // root takes the group once it is released. Nothing here is deleted by hand.
    auto group = std::make_unique<Item> (groupName, 0);
    for (const auto& [leafName, id] : leaves)
        group->addSubItem (new Item (leafName, id));
    rootItem.addSubItem (group.release());
}

void ComponentTreeBrowser::paint (juce::Graphics& g) { paintEditorPanelBackground (g); }

void ComponentTreeBrowser::resized() { tree.setBounds (getLocalBounds().reduced (4)); }

// No colours are cached in this class, so painting again is enough to show the new theme.
void ComponentTreeBrowser::themeChanged() { repaint(); }
