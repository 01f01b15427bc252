/*
 * Edits the tabs stored as children of a container's TABS node. The selector's item index is the
 * child index of the tab being edited: loadSelectedTab copies that tab into the name editor and
 * the two colour members, and applyEditorsToSelectedTab writes them back through the undo manager.
 * Adding, removing and editing change the tree first, then rebuild the selector and select an item
 * again. Selector, text and colour changes come back as messages after the current call, so their
 * handlers read the state as it is by then.
 */
#include "TabManager.h"

#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"

namespace
{
constexpr juce::uint32 tabManagerColourButtonColour = 0xff2b353c;
constexpr juce::uint32 tabManagerBorderColour = 0xff3a3a3a;
const juce::String tabColourSelectorName{ "TabColor" };
const juce::String contentColourSelectorName{ "ContentColor" };

juce::String defaultTabName (int index) { return "Tab " + juce::String (index + 1); }

juce::Colour readTabColour (const juce::ValueTree& tab)
{
    return juce::Colour::fromString (tab.getProperty (IDs::tabColor).toString());
}

juce::Colour readContentColour (const juce::ValueTree& tab)
{
    const auto text = tab.getProperty (IDs::tabContentColor, tab.getProperty (IDs::tabColor)).toString();
    return juce::Colour::fromString (text);
}

void paintTabManagerSwatch (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    constexpr int square = 5;
    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRect (area);

    // The checkerboard shows through a transparent colour.
    g.setColour (juce::Colour (tabManagerBorderColour));

    // Squares are cut to the area, so its sides need not be multiples of 5. A swatch of 20 by 50
    // gives 4 columns and 10 rows, with every second square filled.
    for (int row = 0; row * square < area.getHeight(); ++row)
        for (int column = 0; column * square < area.getWidth(); ++column)
            if ((row + column) % 2 == 0)
                g.fillRect (juce::Rectangle<int> (area.getX() + column * square, area.getY() + row * square,
                                                  square, square)
                                .getIntersection (area));

    g.setColour (colour);
    g.fillRect (area);
    g.setColour (juce::Colour (tabManagerBorderColour));
    g.drawRect (area, 1);
}
} // namespace

TabManager::TabManager (const juce::ValueTree& node)
    : containerNode (node)
    , tabsNode (node.getChildWithName (IDs::TABS))
{
    addAndMakeVisible (addTabButton);
    addAndMakeVisible (removeTabButton);
    addAndMakeVisible (closeButton);

    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);
    instructionsLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (instructionsLabel);

    tabSelector = std::make_unique<juce::ComboBox>();
    addAndMakeVisible (*tabSelector);
    nameEditor = std::make_unique<juce::TextEditor>();
    addAndMakeVisible (*nameEditor);

    // Works on the unique_ptr members themselves, creating the buttons here, before the listener
    // loop below takes their raw pointers.
    for (auto* button : { &tabColourButton, &contentColourButton })
    {
        *button = std::make_unique<juce::TextButton> ("Choose Color");
        (*button)->setColour (juce::TextButton::buttonColourId, juce::Colour (tabManagerColourButtonColour));
        (*button)->setColour (juce::TextButton::buttonOnColourId,
                              juce::Colour (tabManagerColourButtonColour));
        (*button)->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        (*button)->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        addAndMakeVisible (**button);
    }

    nameLabel = std::make_unique<juce::Label> (juce::String(), "Tab Name:");
    tabColourLabel = std::make_unique<juce::Label> (juce::String(), "Tab Color:");
    contentColourLabel = std::make_unique<juce::Label> (juce::String(), "BG Color:");

    for (auto* label : { nameLabel.get(), tabColourLabel.get(), contentColourLabel.get() })
        addAndMakeVisible (*label);

    // Added without undo, so undoing tab edits cannot remove the TABS node that the other methods
    // rely on.
    if (! tabsNode.isValid())
    {
        tabsNode = juce::ValueTree (IDs::TABS);
        containerNode.appendChild (tabsNode, nullptr);
    }

    for (auto* button :
         { &addTabButton, &removeTabButton, &closeButton, tabColourButton.get(), contentColourButton.get() })
        button->addListener (this);

    nameEditor->addListener (this);
    tabSelector->addListener (this);

    fillSelector();

    if (getNumTabs() > 0)
        loadSelectedTab();
}

TabManager::~TabManager()
{
    // A colour selector belongs to its call-out box and can outlive this component, so it must
    // stop calling back here. openSelector has to read as null once that selector is deleted, as
    // only null is tested.
    if (openSelector != nullptr)
        openSelector->removeChangeListener (this);

    nameEditor->removeListener (this);
    tabSelector->removeListener (this);
}

int TabManager::getNumTabs() const { return tabsNode.getNumChildren(); }

//==============================================================================
void TabManager::fillSelector()
{
    // Rebuilds from nothing and ends with the first tab selected, so callers that want another
    // must select it afterwards. The asynchronous messages keep comboBoxChanged from running
    // against a half-filled list.
    tabSelector->clear (juce::sendNotificationAsync);

    for (int i = 0; i < getNumTabs(); ++i)
    {
        const auto name = tabsNode.getChild (i).getProperty (IDs::tabName).toString();
        // Item ids start at 1 because ComboBox keeps 0 for no selection, while the item index
        // still equals the child index. A nameless third tab is listed as Tab 3.
        tabSelector->addItem (name.isNotEmpty() ? name : defaultTabName (i), i + 1);
    }

    if (getNumTabs() > 0)
        tabSelector->setSelectedItemIndex (0, juce::sendNotificationAsync);
}

void TabManager::loadSelectedTab()
{
    const auto index = tabSelector->getSelectedItemIndex();

    if (index < 0 || index >= getNumTabs())
        return;

    const auto tab = tabsNode.getChild (index);
    // Passing true makes the editor post a text change, which runs applyEditorsToSelectedTab
    // later; by then both colours below are this tab's, not those of the tab shown before.
    nameEditor->setText (tab.getProperty (IDs::tabName).toString(), true);
    tabColour = readTabColour (tab);
    contentColour = readContentColour (tab);
    repaint();
}

void TabManager::applyEditorsToSelectedTab()
{
    const auto index = tabSelector->getSelectedItemIndex();

    if (index < 0 || index >= getNumTabs())
        return;

    auto name = nameEditor->getText();

    if (name.isEmpty())
        name = defaultTabName (index);

    auto tab = tabsNode.getChild (index);
    auto* undo = KUndoManager::getInstance();
    beginUndoTransaction ("Change Tab Properties");
    // setProperty records nothing when the value is unchanged, so applying the same editors again
    // adds no property change to the undo history.
    tab.setProperty (IDs::tabName, name, undo);
    tab.setProperty (IDs::tabColor, tabColour.toString(), undo);
    tab.setProperty (IDs::tabContentColor, contentColour.toString(), undo);

    // The name may have changed, so the list is rebuilt; that selects the first tab, and the index
    // read at the start brings the edited one back.
    fillSelector();
    tabSelector->setSelectedItemIndex (index, juce::sendNotificationAsync);
}

void TabManager::addTab()
{
    auto* undo = KUndoManager::getInstance();
    beginUndoTransaction ("Add New Tab");

    // The properties are set while the tab is still detached, so listeners on the tree receive it
    // complete when it is appended.
    juce::ValueTree tab (IDs::TAB);
    tab.setProperty (IDs::tabName, "New Tab", undo);
    tab.setProperty (IDs::tabColor, "ff222222", undo);
    tab.setProperty (IDs::tabContentColor, "ff1a1a1a", undo);
    tab.setProperty (IDs::tabId, juce::Uuid().toString(), undo);
    tabsNode.appendChild (tab, undo);

    fillSelector();
    // The new tab is the last child. It is loaded directly so that the editors do not show the
    // former tab until the selector's message arrives.
    tabSelector->setSelectedItemIndex (getNumTabs() - 1, juce::sendNotificationAsync);
    loadSelectedTab();
}

void TabManager::removeSelectedTab()
{
    const auto index = tabSelector->getSelectedItemIndex();

    if (index < 0 || getNumTabs() <= 1)
        return;

    beginUndoTransaction ("Remove Tab");
    tabsNode.removeChild (index, KUndoManager::getInstance());

    fillSelector();
    // The index now points to the tab after the removed one, if any. Removing index 2 of 3 leaves
    // 2 tabs, and the minimum of 2 and 1 selects the new last one.
    tabSelector->setSelectedItemIndex (juce::jmin (index, getNumTabs() - 1), juce::sendNotificationAsync);
    loadSelectedTab();
}

void TabManager::chooseColour (juce::TextButton& button, const juce::String& selectorName,
                               juce::Colour colour)
{
    auto selector = std::make_unique<juce::ColourSelector> (
        juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop |
            juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace,
        4, 7);
    // changeListenerCallback tells the two kinds of selector apart by this name alone.
    selector->setName (selectorName);
    // Set before this object listens, so the starting colour is not reported back as a choice.
    selector->setCurrentColour (colour, juce::sendNotification);
    selector->addChangeListener (this);
    selector->setColour (juce::ColourSelector::backgroundColourId, juce::Colour (0xff1a1a1a));
    selector->setSize (400, 500);

    if (openSelector != nullptr)
        openSelector->removeChangeListener (this);

    // Taken before the move, which hands ownership to the call-out box and leaves selector empty.
    // With no parent component given, the box needs screen coordinates.
    openSelector = selector.get();
    juce::CallOutBox::launchAsynchronously (std::move (selector), button.getScreenBounds(), nullptr);
}

void TabManager::closeDialog()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

//==============================================================================
void TabManager::buttonClicked (juce::Button* button)
{
    if (button == &addTabButton)
        addTab();
    else if (button == &removeTabButton)
        removeSelectedTab();
    else if (button == &closeButton)
        closeDialog();
    else if (button == tabColourButton.get())
        chooseColour (*tabColourButton, tabColourSelectorName, tabColour);
    else if (button == contentColourButton.get())
        chooseColour (*contentColourButton, contentColourSelectorName, contentColour);
}

void TabManager::textEditorTextChanged (juce::TextEditor&) { applyEditorsToSelectedTab(); }

void TabManager::textEditorFocusLost (juce::TextEditor&) { applyEditorsToSelectedTab(); }

void TabManager::comboBoxChanged (juce::ComboBox*) { loadSelectedTab(); }

void TabManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<juce::ColourSelector*> (source);

    if (selector == nullptr)
        return;

    if (selector->getName() == tabColourSelectorName)
        tabColour = selector->getCurrentColour();
    else if (selector->getName() == contentColourSelectorName)
        contentColour = selector->getCurrentColour();

    applyEditorsToSelectedTab();
    // The swatches are painted by this component, not by the buttons, so they need their own
    // repaint.
    repaint();
}

//==============================================================================
juce::Rectangle<int> TabManager::swatchBoundsFor (const juce::Button& button)
{
    // A strip 20 wide with a gap of 10 before the button. With the layout in resized, a button at
    // x 90 gives a swatch from 60 to 80, beneath the right end of the row's label.
    return { button.getX() - 30, button.getY(), 20, button.getHeight() };
}

void TabManager::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (tabManagerBorderColour));
    g.drawRect (getLocalBounds(), 1);

    const auto index = tabSelector->getSelectedItemIndex();

    if (index < 0 || index >= getNumTabs())
        return;

    paintTabManagerSwatch (g, swatchBoundsFor (*tabColourButton), tabColour);
    paintTabManagerSwatch (g, swatchBoundsFor (*contentColourButton), contentColour);
}

void TabManager::resized()
{
    auto area = getLocalBounds().reduced (10);

    titleLabel.setBounds (area.removeFromTop (30));
    instructionsLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (10);
    tabSelector->setBounds (area.removeFromTop (30));
    area.removeFromTop (10);

    auto nameRow = area.removeFromTop (50);
    nameLabel->setBounds (nameRow.removeFromLeft (80));
    nameEditor->setBounds (nameRow);
    area.removeFromTop (10);

    auto tabColourRow = area.removeFromTop (50);
    tabColourLabel->setBounds (tabColourRow.removeFromLeft (80));
    tabColourButton->setBounds (tabColourRow.removeFromLeft (100));
    area.removeFromTop (10);

    auto contentColourRow = area.removeFromTop (50);
    contentColourLabel->setBounds (contentColourRow.removeFromLeft (80));
    contentColourButton->setBounds (contentColourRow.removeFromLeft (100));
    area.removeFromTop (20);

    // Taken from the bottom, so the buttons keep to the lower edge while the rows above are
    // stacked from the top.
    auto buttonRow = area.removeFromBottom (40);
    addTabButton.setBounds (buttonRow.removeFromLeft (80));
    buttonRow.removeFromLeft (10);
    removeTabButton.setBounds (buttonRow.removeFromLeft (100));
    buttonRow.removeFromLeft (10);
    closeButton.setBounds (buttonRow.removeFromLeft (60));
}

//==============================================================================
TabManagerWindow::TabManagerWindow (const juce::ValueTree& containerNode)
    : juce::DialogWindow ("Tab Manager", juce::Colour (0xff1a1a1a), true, true, 1.0f)
{
    // The window owns the manager. Passing false keeps it from fitting itself to the content,
    // which has no size yet; centreWithSize below sets the size.
    setContentOwned (new TabManager (containerNode), false);
    setResizable (false, false);
    centreWithSize (width, height);
}

TabManager* TabManagerWindow::getTabManager() const
{
    return dynamic_cast<TabManager*> (getContentComponent());
}

void TabManagerWindow::closeButtonPressed() { exitModalState (0); }
