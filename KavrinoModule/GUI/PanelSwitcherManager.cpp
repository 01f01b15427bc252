/*
 * Edits which panels a switcher node offers, kept in the node as two comma-separated properties,
 * panelNames and panelLabels. In memory they are the parallel arrays assigned and assignedLabels,
 * where equal indices belong together, so each edit must change both. An edit then calls
 * writeAssignments() to store them and refreshAvailable() to work out the remaining titles from
 * the GUI root, which ends by updating both lists. There is no separate apply step: closing the
 * window just ends the dialog.
 */
#include "PanelSwitcherManager.h"

#include "Parameters/Identifiers.h"

namespace
{
juce::StringArray panelSwitcherManagerTokens (const juce::String& text)
{
    juce::StringArray tokens;
    // Empty tokens are kept, so "A,,B" gives three. loadAssignments() relies on this to match
    // names and labels by position.
    tokens.addTokens (text, ",", "\"");
    return tokens;
}
} // namespace

//==============================================================================
class PanelSwitcherManager::StringListModel : public juce::ListBoxModel
{
public:
    explicit StringListModel (const juce::StringArray& source)
        : strings (source)
    {
    }

    int getNumRows() override { return strings.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (selected)
            g.fillAll (juce::Colour (0xff3a4a5a));

        g.setColour (juce::Colours::white);
        g.setFont (13.0f);
        // A StringArray returns an empty string for an index out of range, so a row painted after
        // the array has shrunk just shows no text.
        g.drawText (strings[row], 6, 0, width - 8, height, juce::Justification::centredLeft, true);
    }

private:
    // A reference, not a copy: the list follows edits to the manager's array, which must outlive
    // this model.
    const juce::StringArray& strings;
};

//==============================================================================
PanelSwitcherManager::PanelSwitcherManager (const juce::ValueTree& switcherNode,
                                            const juce::ValueTree& guiRootNode)
    : switcher (switcherNode)
    , guiRoot (guiRootNode)
    , titleLabel ("titleLabel", "Panel Switcher Manager")
    , instructionsLabel (
          "instructionsLabel",
          "Assign Panel Container titles to this Dropdown+. Select a panel and use Add/Remove.")
    , availableLabel ("availableLabel", "Available Panels")
    , assignedLabel ("assignedLabel", "Assigned to Dropdown+")
    , availableModel (std::make_unique<StringListModel> (available))
    , assignedModel (std::make_unique<StringListModel> (assigned))
    , availableList ("availableList", availableModel.get())
    , assignedList ("assignedList", assignedModel.get())
{
    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);
    instructionsLabel.setJustificationType (juce::Justification::centred);
    availableLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    assignedLabel.setFont (juce::Font (12.0f, juce::Font::bold));

    for (auto* label : { &titleLabel, &instructionsLabel, &availableLabel, &assignedLabel })
        addAndMakeVisible (label);

    addAndMakeVisible (availableList);
    addAndMakeVisible (assignedList);

    for (auto* button : { &addButton, &removeButton, &upButton, &downButton, &closeButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Loaded first, because refreshAvailable() leaves out the titles found in assigned.
    loadAssignments();
    refreshAvailable();
}

PanelSwitcherManager::~PanelSwitcherManager()
{
    // The list boxes refer to the models: let go of them first.
    availableList.setModel (nullptr);
    assignedList.setModel (nullptr);
}

void PanelSwitcherManager::loadAssignments()
{
    assigned.clear();
    assignedLabels.clear();

    const auto names = panelSwitcherManagerTokens (switcher[IDs::panelNames].toString());
    const auto labels = panelSwitcherManagerTokens (switcher[IDs::panelLabels].toString());

    for (int i = 0; i < names.size(); ++i)
    {
        // Blank names are skipped only here, after splitting, so that i still fits the labels.
        // Names "A,,B" with labels "One,Two" give A with "One" and B with "B": the third label is
        // missing, reads as empty and falls back to the name.
        const auto name = names[i].trim();

        if (name.isEmpty())
            continue;

        const auto label = labels[i].trim();
        assigned.add (name);
        assignedLabels.add (label.isNotEmpty() ? label : name);
    }
}

void PanelSwitcherManager::refreshAvailable()
{
    juce::StringArray titles;

    // Looks at the direct children of the root only. A panel without a title property counts as
    // "Panel", and panels sharing a title appear once.
    for (const auto& child : guiRoot)
    {
        if (! child.hasType (IDs::PanelContainer) && ! child.hasType (IDs::Panel))
            continue;

        const auto title = child.getProperty (IDs::title, "Panel").toString().trim();

        if (title.isNotEmpty())
            titles.addIfNotAlreadyThere (title);
    }

    titles.sort (true);
    available.clear();

    // The comparison is case-sensitive, although the sort ignores case. An assigned title that no
    // panel carries stays assigned, but once removed it does not turn up among the available ones.
    for (const auto& title : titles)
        if (! assigned.contains (title))
            available.add (title);

    refreshLists();
}

void PanelSwitcherManager::refreshLists()
{
    availableList.updateContent();
    assignedList.updateContent();
    // A move changes the texts but not the number of rows, so the lists are repainted as well as
    // updated.
    availableList.repaint();
    assignedList.repaint();
}

void PanelSwitcherManager::writeAssignments()
{
    // A ValueTree copy refers to the same shared node, so this writes to the switcher itself.
    // Passing nullptr keeps the edits out of any undo history.
    auto node = switcher;
    node.setProperty (IDs::panelNames, assigned.joinIntoString (","), nullptr);
    node.setProperty (IDs::panelLabels, assignedLabels.joinIntoString (","), nullptr);
}

void PanelSwitcherManager::addSelected()
{
    const auto row = availableList.getSelectedRow();

    // With nothing selected the row is -1, which this check also turns away.
    if (! juce::isPositiveAndBelow (row, available.size()))
        return;

    const auto title = available[row];
    assigned.add (title);
    // A new entry uses its title as label, so removing a panel and adding it again loses a custom
    // label.
    assignedLabels.add (title);
    writeAssignments();
    refreshAvailable();
}

void PanelSwitcherManager::removeSelected()
{
    const auto row = assignedList.getSelectedRow();

    if (! juce::isPositiveAndBelow (row, assigned.size()))
        return;

    assigned.remove (row);
    assignedLabels.remove (row);
    writeAssignments();
    refreshAvailable();
}

void PanelSwitcherManager::moveSelected (int step)
{
    const auto row = assignedList.getSelectedRow();
    const auto target = row + step;

    // Both checks are needed: with nothing selected, row is -1 and a step of 1 gives the valid
    // target 0. Moving the first row up gives target -1 and does nothing.
    if (! juce::isPositiveAndBelow (row, assigned.size()) ||
        ! juce::isPositiveAndBelow (target, assigned.size()))
        return;

    assigned.move (row, target);
    assignedLabels.move (row, target);
    writeAssignments();
    refreshAvailable();
    // The selection follows the moved entry, so repeated clicks carry the same one further.
    assignedList.selectRow (target);
}

void PanelSwitcherManager::buttonClicked (juce::Button* button)
{
    if (button == &addButton)
        addSelected();
    else if (button == &removeButton)
        removeSelected();
    else if (button == &upButton)
        moveSelected (-1);
    else if (button == &downButton)
        moveSelected (1);
    else if (button == &closeButton)
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (0);
}

//==============================================================================
void PanelSwitcherManager::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff2d2d2d)); }

void PanelSwitcherManager::resized()
{
    auto area = getLocalBounds().reduced (12);
    titleLabel.setBounds (area.removeFromTop (28));
    instructionsLabel.setBounds (area.removeFromTop (22));
    area.removeFromTop (8);

    // Taken off before the columns are split, so both lists end above the close button.
    auto bottom = area.removeFromBottom (34);
    closeButton.setBounds (bottom.removeFromRight (90));

    const auto columnWidth = (area.getWidth() - 90) / 2;
    auto left = area.removeFromLeft (columnWidth);
    area.removeFromLeft (8);
    auto buttons = area.removeFromLeft (74);
    auto right = area;

    availableLabel.setBounds (left.removeFromTop (18));
    availableList.setBounds (left);
    assignedLabel.setBounds (right.removeFromTop (18));
    assignedList.setBounds (right);

    // The buttons start at the top of a 150-pixel block centred in the column: 100 pixels down in
    // a column 350 high. Steps of 34 leave 6 pixels within a pair, and the step of 40 leaves 12
    // between the pairs.
    const auto y0 = buttons.getY() + (buttons.getHeight() - 150) / 2;
    const auto x = buttons.getX();
    addButton.setBounds (x, y0, 74, 28);
    removeButton.setBounds (x, y0 + 34, 74, 28);
    upButton.setBounds (x, y0 + 74, 74, 28);
    downButton.setBounds (x, y0 + 108, 74, 28);
}

//==============================================================================
PanelSwitcherManagerWindow::PanelSwitcherManagerWindow (std::unique_ptr<PanelSwitcherManager> manager)
    : juce::DialogWindow ("Panel Switcher Manager", juce::Colour (0xff1a1a1a), true, true, 1.0f)
{
    // The window takes over deleting the manager, hence release(). The false stops the content
    // from setting the window's size, which the next call does.
    setContentOwned (manager.release(), false);
    centreWithSize (initialWidth, initialHeight);
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
}

PanelSwitcherManager* PanelSwitcherManagerWindow::getManager() const
{
    // The window owns the result; it is nullptr when the content is not a PanelSwitcherManager.
    return dynamic_cast<PanelSwitcherManager*> (getContentComponent());
}

// Escape arrives here too, as the constructor asks for it. Hiding also ends a modal state, since
// JUCE cancels it once the window stops showing.
void PanelSwitcherManagerWindow::closeButtonPressed() { setVisible (false); }
