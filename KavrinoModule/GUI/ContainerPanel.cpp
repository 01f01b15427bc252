/*
 * Lists the panel containers among the GUI tree's direct children as rows of controls, and writes
 * edits back to their nodes. A control's callback carries its row index; findContainer turns that
 * into the live node through the row's panelId, and the handler sets properties on it. Those
 * writes come back through the ValueTree listener, which posts a rebuild that discards the rows
 * and reads the tree again. The tree is therefore the only lasting state, and whatever a row holds
 * is a snapshot from the last rebuild. A separate recursive search for layer groups ends the code.
 */
#include "ContainerPanel.h"

#include "GUI/ControlDialogs.h"
#include "Parameters/Identifiers.h"

#include <limits>

namespace
{
const juce::Colour containerPanelFieldText{ 0xffaaaaaa };
const juce::Colour containerPanelFieldBackground{ 0xff333333 };

// Reads a size under its current property name first and falls back to the older one, then to the
// default. Presence decides, not the value: a node with w = 0 and width = 300 gives 0.
int containerPanelSize (const juce::ValueTree& node, const juce::Identifier& current,
                        const juce::Identifier& older, int fallback)
{
    if (node.hasProperty (current))
        return static_cast<int> (node.getProperty (current));

    return static_cast<int> (node.getProperty (older, fallback));
}

// Keeps the letter and the "T" button in step: a visible container shows "V" without the button, a
// hidden one "H" with it.
void setContainerPanelVisibilityText (ContainerPanel::ContainerRow& row, bool isVisible)
{
    row.visibilityToggle.setButtonText (isVisible ? "V" : "H");
    row.showTemporarilyButton.setVisible (! isVisible);
}
} // namespace

ContainerPanel::ContainerPanel (const juce::ValueTree& guiTree, DesignCanvas* designCanvas)
    : gui (guiTree)
    , canvas (designCanvas)
{
    headerLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    headerLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff9500));
    addAndMakeVisible (headerLabel);

    addButton.onClick = [this]
    {
        // Without a canvas the button does nothing, since adding a container is left entirely to
        // the canvas.
        if (canvas != nullptr)
            canvas->addPanelContainer (100, 100);
    };
    addAndMakeVisible (addButton);

    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    // The listener is attached to the gui member itself, because JUCE ties listeners to the
    // ValueTree object they were added to; the destructor removes it from the same member. Changes
    // in nested nodes are reported here too.
    if (gui.isValid())
        gui.addListener (this);

    rebuildUI();
}

ContainerPanel::~ContainerPanel()
{
    // A rebuild that is still posted must not run once the rows are being torn down.
    cancelPendingUpdate();
    gui.removeListener (this);
    content.removeAllChildren();
    rows.clear();
}

ContainerPanel::ContainerRow* ContainerPanel::getRow (int index) const
{
    return juce::isPositiveAndBelow (index, (int) rows.size()) ? rows[(size_t) index].get() : nullptr;
}

//==============================================================================
void ContainerPanel::rebuildUI()
{
    // This rebuild already covers whatever a posted one would pick up, so the posted one is
    // dropped.
    cancelPendingUpdate();
    // The controls are detached from the content before clearing the rows deletes them.
    content.removeAllChildren();
    rows.clear();

    if (gui.isValid())
    {
        // "None" has to stay first: createRow falls back to the item at index 0 for a container
        // without a group.
        juce::StringArray groups{ "None", "Group1", "Group2", "Group3" };

        // A first pass gathers the group names in use, so that every row offers the same complete
        // list, including names that were typed into another row. The rows can only be created
        // afterwards.
        for (const auto& child : gui)
            if (child.hasType (IDs::PanelContainer))
                if (const auto group = child[IDs::panelToggleGroup].toString(); group.isNotEmpty())
                    groups.addIfNotAlreadyThere (group);

        int rowIndex = 0;

        for (const auto& child : gui)
            if (child.hasType (IDs::PanelContainer))
                createRow (child, rowIndex++, groups);
    }

    // The new controls have no bounds yet; resized() places them through layoutRows() even though
    // the panel's own size is unchanged.
    resized();
    repaint();
}

// Fills one row from its node and connects its callbacks. The callbacks capture the row index,
// which holds until the next rebuild because rows are only ever replaced together.
void ContainerPanel::createRow (const juce::ValueTree& container, int rowIndex,
                                const juce::StringArray& groups)
{
    // The row lives on the heap, so this reference and the control addresses given out below stay
    // valid when the vector grows for later rows.
    auto& row = *rows.emplace_back (std::make_unique<ContainerRow>());
    row.panelId = container[IDs::panelId].toString();
    row.title = container.getProperty (IDs::title, "Container").toString();
    row.toggleGroup = container[IDs::panelToggleGroup].toString();
    row.visible = static_cast<bool> (container.getProperty (IDs::visible, true));

    row.selectButton.setTooltip ("Select this container on canvas");
    row.selectButton.onClick = [this, rowIndex] { selectContainer (rowIndex); };

    row.visibilityToggle.setToggleState (row.visible, juce::dontSendNotification);
    row.visibilityToggle.setTooltip ("Toggle visibility");
    row.visibilityToggle.onClick = [this, rowIndex] { toggleVisibility (rowIndex); };
    setContainerPanelVisibilityText (row, row.visible);

    row.defaultToggle.setToggleState (static_cast<bool> (container.getProperty (IDs::defaultVisible, false)),
                                      juce::dontSendNotification);
    row.defaultToggle.setTooltip ("Set as default visible on project load");
    row.defaultToggle.onClick = [this, rowIndex] { toggleDefaultVisible (rowIndex); };

    row.showTemporarilyButton.setTooltip ("Show temporarily to move/edit");
    row.showTemporarilyButton.onClick = [this, rowIndex] { showTemporarily (rowIndex); };

    row.titleField.setText (row.title, juce::dontSendNotification);
    row.titleField.setColour (juce::Label::textColourId, juce::Colours::white);
    row.titleField.setEditable (true, true, false);
    row.titleField.onTextChange = [this, rowIndex] { renameContainer (rowIndex); };

    row.groupBox.setEditableText (true);
    row.groupBox.setTooltip ("Toggle Group - containers in same group auto-hide when one shows");

    // Item ids are the list index plus one, as a ComboBox reserves id 0 for "nothing selected".
    for (int i = 0; i < groups.size(); ++i)
        row.groupBox.addItem (groups[i], i + 1);

    // With the four fixed names, "Group2" is at index 2 and selects id 3. An empty group gives -1
    // and so id 1, "None".
    const auto groupPosition = row.toggleGroup.isEmpty() ? -1 : groups.indexOf (row.toggleGroup);
    // A notification sent asynchronously would arrive after onChange is set below and be taken for
    // an edit by the user.
    row.groupBox.setSelectedId (groupPosition >= 0 ? groupPosition + 1 : 1, juce::dontSendNotification);
    row.groupBox.onChange = [this, rowIndex] { setToggleGroup (rowIndex); };

    // The order of these fields must match boundProperties below, since the loop pairs the two by
    // index. The "X:" style prefixes are display only; parseBoundText skips them when the text is
    // read back.
    const std::pair<juce::Label*, juce::String> fields[] = {
        { &row.xField, "X:" + juce::String (static_cast<int> (container.getProperty (IDs::x, 0))) },
        { &row.yField, "Y:" + juce::String (static_cast<int> (container.getProperty (IDs::y, 0))) },
        { &row.wField, "W:" + juce::String (containerPanelSize (container, IDs::w, IDs::width, 200)) },
        { &row.hField, "H:" + juce::String (containerPanelSize (container, IDs::h, IDs::height, 150)) },
    };
    const juce::Identifier* boundProperties[] = { &IDs::x, &IDs::y, &IDs::w, &IDs::h };

    for (size_t k = 0; k < 4; ++k)
    {
        auto* field = fields[k].first;
        field->setText (fields[k].second, juce::dontSendNotification);
        field->setColour (juce::Label::textColourId, containerPanelFieldText);
        field->setColour (juce::Label::backgroundColourId, containerPanelFieldBackground);
        field->setEditable (true, true, false);
        // The property is captured by value because the array it is read from ends with this call;
        // the field pointer lives as long as the row that owns the callback.
        field->onTextChange = [this, rowIndex, property = *boundProperties[k], field]
        { setContainerBound (rowIndex, property, *field); };
    }

    for (juce::Component* control :
         { (juce::Component*) &row.selectButton, (juce::Component*) &row.visibilityToggle,
           (juce::Component*) &row.defaultToggle, (juce::Component*) &row.titleField,
           (juce::Component*) &row.groupBox, (juce::Component*) &row.xField, (juce::Component*) &row.yField,
           (juce::Component*) &row.wField, (juce::Component*) &row.hField })
        content.addAndMakeVisible (control);

    // Added without being made visible, unlike the controls above, as it is only wanted while the
    // container is hidden.
    content.addChildComponent (row.showTemporarilyButton);
    row.showTemporarilyButton.setVisible (! row.visible);
}

//==============================================================================
void ContainerPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // Changes to other node types are ignored, so that selecting something or editing a control
    // does not rebuild the list. Several changes before the message loop runs again lead to a
    // single rebuild.
    if (tree.hasType (IDs::PanelContainer))
        triggerAsyncUpdate();
}

void ContainerPanel::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (IDs::PanelContainer))
        triggerAsyncUpdate();
}

void ContainerPanel::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (IDs::PanelContainer))
        triggerAsyncUpdate();
}

void ContainerPanel::handleAsyncUpdate() { rebuildUI(); }

//==============================================================================
juce::ValueTree ContainerPanel::findContainer (int rowIndex) const
{
    // Looks the container up by panelId instead of by position, since the tree may have changed
    // while a rebuild is still pending. The first match wins, so panelIds must be unique for each
    // row to reach its own node. Callers have to check the result: it is invalid for a bad index
    // or a container that is gone.
    if (! juce::isPositiveAndBelow (rowIndex, (int) rows.size()))
        return {};

    const auto& panelId = rows[(size_t) rowIndex]->panelId;

    for (const auto& child : gui)
        if (child.hasType (IDs::PanelContainer) && child[IDs::panelId].toString() == panelId)
            return child;

    return {};
}

void ContainerPanel::selectContainer (int rowIndex)
{
    const auto container = findContainer (rowIndex);

    if (! container.isValid())
        return;

    // A missing compIndex reads as 0, and only positive values are selected, so such a container
    // leaves the selection as it is.
    if (const auto compIndex = static_cast<int> (container.getProperty (IDs::compIndex, 0)); compIndex > 0)
        gui.setProperty (IDs::selectedComp, compIndex, nullptr);
}

// Copies the toggle's state to the container and, when it was switched on, hides the others in its
// group. Hiding never shows another one, so a whole group may be hidden.
void ContainerPanel::toggleVisibility (int rowIndex)
{
    auto container = findContainer (rowIndex);

    if (! container.isValid())
        return;

    // The reference outlives the property writes below because the rebuild they cause is posted,
    // not run at once.
    auto& row = *rows[(size_t) rowIndex];
    const auto shown = row.visibilityToggle.getToggleState();
    container.setProperty (IDs::visible, shown, nullptr);

    const auto group = container[IDs::panelToggleGroup].toString();
    const auto panelId = container[IDs::panelId].toString();

    if (shown && group.isNotEmpty())
        for (auto other : gui)
            if (other.hasType (IDs::PanelContainer) && other[IDs::panelId].toString() != panelId &&
                other[IDs::panelToggleGroup].toString() == group)
                other.setProperty (IDs::visible, false, nullptr);

    // Updates the row straight away, ahead of the posted rebuild.
    setContainerPanelVisibilityText (row, shown);
}

// Marking a default also shows the container and clears both flags on the rest of its group. If A
// is the default of Group1 and B is marked, B ends up default and visible, A neither. Removing the
// mark changes nothing but the mark.
void ContainerPanel::toggleDefaultVisible (int rowIndex)
{
    auto container = findContainer (rowIndex);

    if (! container.isValid())
        return;

    const auto isDefault = rows[(size_t) rowIndex]->defaultToggle.getToggleState();
    container.setProperty (IDs::defaultVisible, isDefault, nullptr);

    if (! isDefault)
        return;

    container.setProperty (IDs::visible, true, nullptr);
    const auto group = container[IDs::panelToggleGroup].toString();

    if (group.isEmpty())
        return;

    // Every other child position, even one that shares the panelId.
    for (auto other : gui)
    {
        if (other == container || ! other.hasType (IDs::PanelContainer) ||
            other[IDs::panelToggleGroup].toString() != group)
            continue;

        other.setProperty (IDs::defaultVisible, false, nullptr);
        other.setProperty (IDs::visible, false, nullptr);
    }
}

// Shows and selects the container but, unlike toggleVisibility, leaves the others in its group as
// they are. Nothing hides it again by itself; the user does that with the toggle.
void ContainerPanel::showTemporarily (int rowIndex)
{
    auto container = findContainer (rowIndex);

    if (! container.isValid())
        return;

    const auto title = rows[(size_t) rowIndex]->title;
    container.setProperty (IDs::visible, true, nullptr);

    if (const auto compIndex = static_cast<int> (container.getProperty (IDs::compIndex, 0)); compIndex > 0)
        gui.setProperty (IDs::selectedComp, compIndex, nullptr);

    ControlDialogs::getInstance().showInformation ("Container Shown",
                                                   "Container '" + title +
                                                       "' is now visible. Move it as needed, then toggle "
                                                       "visibility off when done.");
}

void ContainerPanel::renameContainer (int rowIndex)
{
    auto container = findContainer (rowIndex);

    if (container.isValid())
        container.setProperty (IDs::title, rows[(size_t) rowIndex]->titleField.getText(), nullptr);
}

void ContainerPanel::setToggleGroup (int rowIndex)
{
    auto container = findContainer (rowIndex);

    if (! container.isValid())
        return;

    auto group = rows[(size_t) rowIndex]->groupBox.getText();

    // "None" exists only in the list; the tree stores an empty string, which the group checks
    // treat as belonging to no group. Changing the group does not alter anyone's visibility.
    if (group == "None")
        group = {};

    container.setProperty (IDs::panelToggleGroup, group, nullptr);
}

void ContainerPanel::setContainerBound (int rowIndex, const juce::Identifier& property,
                                        const juce::Label& field)
{
    auto container = findContainer (rowIndex);

    // Width and height are written to w and h, which from then on take precedence over the older
    // properties in containerPanelSize.
    if (container.isValid())
        container.setProperty (property, parseBoundText (field.getText()), nullptr);
}

int ContainerPanel::parseBoundText (const juce::String& text)
{
    const auto colon = text.indexOfChar (':');
    auto p = (colon >= 0 ? text.substring (colon + 1) : text).getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    const auto negative = *p == '-';

    if (negative)
        ++p;

    // Long runs of digits saturate rather than wrap.
    juce::int64 value = 0;

    // The cap is one above the largest int, so that negating it gives exactly the smallest int. It
    // also keeps the product small: 2147483648 * 10 + 9 is far within 64 bits.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1, value * 10 + (*p - '0'));

    if (negative)
        value = -value;

    // Brings a positive 2147483648 down to 2147483647, while -2147483648 passes unchanged.
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), value);
}

//==============================================================================
void ContainerPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRect (0, 0, getWidth(), headerHeight);
}

void ContainerPanel::resized()
{
    auto area = getLocalBounds();
    const auto header = area.removeFromTop (juce::jmin (getHeight(), headerHeight));
    headerLabel.setBounds (8, 0, juce::jmax (0, getWidth() - 56), header.getHeight());
    addButton.setBounds (getWidth() - 36, 4, 32, 22);
    viewport.setBounds (area);
    layoutRows();
}

// Gives each row two lines: buttons, title and group box above, the four bounds fields below. The
// content is at least as tall as the visible area and grows by rowHeight per row.
void ContainerPanel::layoutRows()
{
    const auto contentWidth = viewport.getWidth() - 12;
    content.setSize (juce::jmax (0, contentWidth),
                     juce::jmax (viewport.getMaximumVisibleHeight(), (int) rows.size() * rowHeight));

    // A viewport 300 wide gives a contentWidth of 288 and q = 70: the fields start at 4, 74, 144
    // and 214, each 68 wide.
    const auto q = (contentWidth - 8) / 4;

    for (size_t r = 0; r < rows.size(); ++r)
    {
        auto& row = *rows[r];
        const auto y = 2 + rowHeight * (int) r;

        row.selectButton.setBounds (4, y, 20, 24);
        row.visibilityToggle.setBounds (26, y, 20, 24);
        row.defaultToggle.setBounds (48, y, 20, 24);
        row.showTemporarilyButton.setBounds (70, y, 20, 24);
        row.titleField.setBounds (92, y - 2, 70, 28);
        row.groupBox.setBounds (164, y, juce::jmax (0, contentWidth - 4 - 164), 24);

        juce::Label* fields[] = { &row.xField, &row.yField, &row.wField, &row.hField };

        for (int k = 0; k < 4; ++k)
            fields[k]->setBounds (4 + k * q, y + 26, q - 2, 22);
    }
}

//==============================================================================
juce::ValueTree findLayerGroupById (const juce::ValueTree& tree, const juce::String& id)
{
    // An empty id is refused early, because a group without a layerGroupID reads as an empty
    // string and would match.
    if (! tree.isValid() || id.isEmpty())
        return {};

    for (const auto& child : tree)
    {
        if (! child.hasType (IDs::LAYERGROUP))
            continue;

        if (child[IDs::layerGroupID].toString() == id)
            return child;

        // A group's own children are searched before its next sibling, so with duplicate ids the
        // first in tree order is returned. Groups below other node types are not reached.
        if (auto found = findLayerGroupById (child, id); found.isValid())
            return found;
    }

    return {};
}
