/*
 * Shows a two-level tree, category rows with module rows below them, and passes the id of a newly
 * selected row to one owner callback. Each row added by addModule carries a callback that leads
 * back through notifySelected, so the rows need no knowledge of the browser. Rows and background
 * read the theme's colours while painting; the tree and the title label hold copies, which
 * applyColours has to push in again after a theme change.
 */
#include "FXEditor/ModuleBrowser.h"

ModuleTreeItem::ModuleTreeItem (const juce::String& itemName, const juce::String& itemId,
                                SelectionCallback selectionCallback)
    : name (itemName)
    , id (itemId)
    , onSelected (std::move (selectionCallback))
{
}

void ModuleTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    const auto& colours = ThemeManager::getInstance().currentColours;
    g.setColour (colours.panelBackground.withAlpha (isSelected() ? 0.8f : 0.4f));
    g.fillRect (0, 0, width, height);

    // The empty id alone marks a category, so a module added with an empty id would be drawn as
    // one, bold and without the indent.
    const auto isCategory = id.isEmpty();
    const auto x = isCategory ? 4 : 15;
    g.setColour (colours.text);
    g.setFont (juce::Font (15.0f, isCategory ? juce::Font::bold : juce::Font::plain));
    g.drawText (name, x, 0, width - x, height, juce::Justification::centredLeft, true);
}

void ModuleTreeItem::itemSelectionChanged (bool isNowSelected)
{
    // Deselection arrives here too and is ignored, so moving between rows reports only the new
    // one. The root row is built with a null callback, hence the second test.
    if (isNowSelected && onSelected)
        onSelected (id);
}

juce::var ModuleTreeItem::getDragSourceDescription()
{
    // The var shares ownership of the reference-counted object, which is freed with the last var
    // that holds it.
    auto* description = new juce::DynamicObject();
    description->setProperty ("type", name);
    description->setProperty ("id", id);
    return juce::var (description);
}

//==============================================================================
ModuleBrowser::ModuleBrowser()
    : rootItem ("Root", "ROOT", nullptr)
    , controlsPanel (std::make_unique<juce::PropertyPanel> ("Module Controls"))
{
    titleLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);

    tree.setRootItem (&rootItem);
    tree.setRootItemVisible (false);
    tree.setDefaultOpenness (true);
    tree.setIndentSize (15);
    addAndMakeVisible (tree);

    addChildComponent (controlsPanel.get());

    ThemeManager::getInstance().addListener (this);
    applyColours();
}

ModuleBrowser::~ModuleBrowser()
{
    ThemeManager::getInstance().removeListener (this);
    // The tree must let go of the root before the member is destroyed.
    tree.setRootItem (nullptr);
}

void ModuleBrowser::notifySelected (const juce::String& selectedId)
{
    if (onModuleSelected)
        onModuleSelected (selectedId);
}

void ModuleBrowser::addModule (const juce::String& category, const juce::String& name, const juce::String& id)
{
    ModuleTreeItem* categoryItem = nullptr;

    // The search ends at the first category row whose text matches exactly, including case.
    for (int i = 0; i < rootItem.getNumSubItems() && categoryItem == nullptr; ++i)
        if (auto* item = dynamic_cast<ModuleTreeItem*> (rootItem.getSubItem (i)))
            if (item->name == category)
                categoryItem = item;

    // Called through the browser, so a later onModuleSelected takes effect.
    auto selected = [this] (const juce::String& selectedId) { notifySelected (selectedId); };

    if (categoryItem == nullptr)
    {
        // A tree item owns its sub-items, so the rows made here are deleted with their parent.
        categoryItem = new ModuleTreeItem (category, {}, selected);
        rootItem.addSubItem (categoryItem);
    }

    categoryItem->addSubItem (new ModuleTreeItem (name, id, selected));
}

void ModuleBrowser::resized()
{
    auto area = getLocalBounds();
    titleLabel.setBounds (area.removeFromTop (30));

    auto inner = area.reduced (4);
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));

    const auto h = inner.getHeight();
    // The tree gets a third of the height, but at least 80 and no more than there is: 200 of 600,
    // 80 of 150, and all of 60, which leaves the controls panel with no height.
    tree.setBounds (inner.removeFromTop (juce::jmin (h, juce::jmax (80, h / 3))));
    controlsPanel->setBounds (inner);
}

void ModuleBrowser::paint (juce::Graphics& g)
{
    const auto& colours = ThemeManager::getInstance().currentColours;
    g.fillAll (colours.panelBackground.darker (0.2f));
    g.setColour (colours.border);
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
}

void ModuleBrowser::applyColours()
{
    const auto& colours = ThemeManager::getInstance().currentColours;
    tree.setColour (juce::TreeView::backgroundColourId, colours.panelBackground);
    tree.setColour (juce::TreeView::dragAndDropIndicatorColourId, colours.text.withAlpha (0.5f));
    titleLabel.setColour (juce::Label::textColourId, colours.text);
}

void ModuleBrowser::themeChanged()
{
    applyColours();
    repaint();
}
