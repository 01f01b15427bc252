/*
 * Turns the text properties of a layout node into a drop-down, and a choice in it into showPanel
 * calls on the canvas. parsePanelEntries is the one reader of the lists: updateSwitcher takes the
 * entries from it and parentHierarchyChanged the panels to show first, so both number the names
 * alike. A changed list, title or colour replaces the whole control through updateSwitcher instead
 * of patching it. The drop-down gets clicks only while liveMode or testMode is on; otherwise they
 * fall to the wrapper, which handles selecting, moving and resizing.
 */
#include "KPanelSwitcherDesign.h"

#include "GUI/ControlDialogs.h"
#include "GUI/GuiLayoutTree.h"
#include "GUI/PanelSwitcherManager.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ListenerCalls.h"

namespace
{
/** Split at the separators, quoted stretches kept whole (quotes included), each token trimmed. */
juce::StringArray panelSwitcherTokens (const juce::String& text, const char* separators)
{
    juce::StringArray tokens;
    // Empty stretches stay in the list as empty tokens, so "A,,C" gives three and positions can be
    // matched between lists; an empty text gives none.
    tokens.addTokens (text, separators, "\"");
    tokens.trim();
    return tokens;
}

// The current property wins whenever it is present, whatever its value; the older one is read only
// in its absence, and the fallback when both are missing.
int panelSwitcherSize (const juce::ValueTree& node, const juce::Identifier& current,
                       const juce::Identifier& older, int fallback)
{
    if (node.hasProperty (current))
        return static_cast<int> (node.getProperty (current));

    return static_cast<int> (node.getProperty (older, fallback));
}
} // namespace

const juce::String KPanelSwitcherDesign::placeholderItem =
    juce::String::fromUTF8 ("Add panel names in properties \xe2\x86\x92");

// Static because it runs while the base class is being constructed, before any member of this
// class exists.
KPanelSwitcherDesign::Settings KPanelSwitcherDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Moving Dropdown+";
    // Live and test mode leave the wrapper's own handling on: the drop-down takes its own area.
    s.ignoreLeftPressWhileLive = false;
    s.dragsWhileLive = true;
    s.rightPressSelects = false;
    s.altCompletesPendingLink = false;
    s.selectedCompWithUndo = true;
    s.transactionBeforeSelection = true;
    s.snapToGrid = false;
    s.removal = Removal::direct;
    s.menuBuiltPerPress = true;
    s.dismissMenusAfterResult = true;
    return s;
}

KPanelSwitcherDesign::KPanelSwitcherDesign (const juce::ValueTree& switcherNode)
    : DesignWrapper (switcherNode, makeSettings())
{
    // Builds the control at once; the first showing of a panel waits for parentHierarchyChanged,
    // when there is a parent.
    updateSwitcher();
}

KPanelSwitcherDesign::~KPanelSwitcherDesign() { dropDown = nullptr; }

//==============================================================================
void KPanelSwitcherDesign::parsePanelEntries (const juce::ValueTree& switcherNode, juce::StringArray& names,
                                              std::vector<PanelEntry>& entries)
{
    names.clear();
    entries.clear();

    const auto addName = [&names, &entries] (const juce::String& name, const juce::String& label)
    {
        // names.size() is read before the name is added, so nameIndex is the place the name is
        // about to take; swapping the two lines would make it one too high.
        entries.push_back ({ name, label, false, names.size() });
        names.add (name);
    };

    const auto groups = switcherNode[IDs::panelGroups].toString().trim();

    // A non-empty panelGroups replaces panelNames and panelLabels entirely, even if no name comes
    // out of it. "Synth: Osc, Filter | FX: Delay" gives the heading Synth, Osc (index 0), Filter
    // (1), the heading FX and Delay (2).
    if (groups.isNotEmpty())
    {
        for (const auto& group : panelSwitcherTokens (groups, "|"))
        {
            // The first colon ends the category, so later ones belong to the names. A group
            // without a colon is dropped with all its names.
            const auto colon = group.indexOfChar (':');

            if (colon < 0)
                continue;

            const auto category = group.substring (0, colon).trim();

            // With no category, as in ":A,B", the names are still added, just without a heading
            // above them.
            if (category.isNotEmpty())
                entries.push_back ({ {}, category, true, -1 });

            for (const auto& name : panelSwitcherTokens (group.substring (colon + 1), ","))
                if (name.isNotEmpty())
                    addName (name, name);
        }

        return;
    }

    const auto nameTokens = panelSwitcherTokens (switcherNode[IDs::panelNames].toString().trim(), ",");
    const auto labelTokens = panelSwitcherTokens (switcherNode[IDs::panelLabels].toString().trim(), ",");

    // Labels go by token position, so an empty name still takes its label's place.
    for (int i = 0; i < nameTokens.size(); ++i)
    {
        const auto& name = nameTokens[i];

        if (name.isEmpty())
            continue;

        // An index past the last label reads as an empty string, so a short label list is allowed
        // and the name then shows itself. Names "A,,C" with labels "One,Two,Three" show A as One
        // and C as Three.
        const auto label = labelTokens[i];
        addName (name, label.isNotEmpty() ? label : name);
    }
}

//==============================================================================
void KPanelSwitcherDesign::updateSwitcher()
{
    // Cached because resized() and paint() both decide from it whether the title strip exists.
    categoryTitle = node[IDs::categoryTitle].toString();

    auto fresh = std::make_unique<KDropDown>();
    fresh->setJustificationType (juce::Justification::centredLeft);
    fresh->setEnabled (true);
    fresh->setColour (juce::ComboBox::backgroundColourId,
                      readColourProperty (node, IDs::bgColor, juce::Colour (0xff222222)));
    fresh->setColour (juce::ComboBox::textColourId,
                      readColourProperty (node, IDs::textColor, juce::Colours::white));
    fresh->setColour (juce::ComboBox::outlineColourId,
                      readColourProperty (node, IDs::outlineColor, juce::Colour (0xff888888)));
    fresh->setColour (juce::ComboBox::arrowColourId,
                      readColourProperty (node, IDs::arrowColor, juce::Colours::white));

    juce::StringArray names;
    std::vector<PanelEntry> entries;
    parsePanelEntries (node, names, entries);

    bool firstHeading = true;
    // Ids count the selectable entries alone, so an entry's id is its nameIndex + 1 and headings
    // take none. They start at 1 because a ComboBox uses 0 for "nothing selected".
    int nextId = 1;

    for (const auto& entry : entries)
    {
        if (entry.isHeading)
        {
            if (! firstHeading)
                fresh->addSeparator();

            firstHeading = false;
            fresh->addSectionHeading (entry.label);
        }
        else
        {
            fresh->addItem (entry.label, nextId++);
        }
    }

    // The placeholder also has id 1, but with no names the onChange handler returns before using
    // it. A real first entry is selected without notification, so that a rebuild switches no
    // panels.
    if (names.isEmpty())
        fresh->addItem (placeholderItem, 1);
    else
        fresh->setSelectedId (1, juce::dontSendNotification);

    juce::Component::SafePointer<KPanelSwitcherDesign> safeThis (this);
    auto* box = fresh.get();
    box->onChange = [safeThis, box, names]
    {
        if (safeThis == nullptr)
            return;

        // Id k stands for names[k - 1]: with Osc, Filter, Delay, id 2 shows Filter and hides the
        // other two.
        const auto chosen = box->getSelectedId();

        if (chosen <= 0 || names.isEmpty() || chosen - 1 >= names.size())
            return;

        auto* canvas = safeThis->findCanvas();

        if (canvas == nullptr)
            return;

        // Showing a panel may rebuild the canvas's designs, this one included.
        juce::Component::SafePointer<juce::Component> safeCanvas (dynamic_cast<juce::Component*> (canvas));

        for (int i = 0; i < names.size() && safeCanvas != nullptr; ++i)
            canvas->showPanel (names[i], chosen == i + 1);
    };

    dropDown = installRuntimeControl (std::move (fresh));
    // A new drop-down takes clicks by default, so the current mode has to be applied after each
    // install or the wrapper could not be dragged by it.
    applyDropDownClicks();

    const auto x = static_cast<int> (node.getProperty (IDs::x, 0));
    const auto y = static_cast<int> (node.getProperty (IDs::y, 0));
    const auto w = panelSwitcherSize (node, IDs::w, IDs::width, defaultWidth);
    const auto h = panelSwitcherSize (node, IDs::h, IDs::height, defaultHeight);
    // Stores the sizes under w and h, also when they came from the older names or the defaults.
    // nodePropertyChanged does not react to these four properties, so the write starts no second
    // rebuild.
    writeBoundsToNode ({ x, y, w, h });

    // Called by hand because JUCE calls resized() only when the size changes, and the new
    // drop-down has no bounds yet.
    if (safeThis != nullptr)
        resized();
}

void KPanelSwitcherDesign::applyDropDownClicks()
{
    if (dropDown != nullptr)
    {
        // Both modes are kept and combined, so leaving one while the other is on keeps the
        // drop-down usable.
        const auto takes = liveMode || testMode;
        dropDown->setInterceptsMouseClicks (takes, takes);
    }
}

void KPanelSwitcherDesign::setLiveMode (bool shouldBeLive)
{
    liveMode = shouldBeLive;
    applyDropDownClicks();
}

void KPanelSwitcherDesign::setTestMode (bool shouldBeInTestMode)
{
    testMode = shouldBeInTestMode;
    applyDropDownClicks();
}

void KPanelSwitcherDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::panelNames || property == IDs::panelLabels || property == IDs::panelGroups ||
        property == IDs::categoryTitle || property == IDs::bgColor || property == IDs::textColor ||
        property == IDs::outlineColor || property == IDs::arrowColor)
        updateSwitcher();
}

void KPanelSwitcherDesign::parentHierarchyChanged()
{
    // JUCE calls this for changes anywhere up the hierarchy and on removal too; attached limits
    // the first showing to one time.
    if (attached || getParentComponent() == nullptr)
        return;

    // Set before the showPanel calls, so a hierarchy change that they cause does not come in here
    // again.
    attached = true;

    juce::StringArray names;
    std::vector<PanelEntry> entries;
    parsePanelEntries (node, names, entries);

    auto* canvas = findCanvas();

    if (names.isEmpty() || canvas == nullptr)
        return;

    juce::Component::SafePointer<juce::Component> safeCanvas (dynamic_cast<juce::Component*> (canvas));

    // Shows the first name and hides the rest, matching the entry that updateSwitcher selected.
    for (int i = 0; i < names.size() && safeCanvas != nullptr; ++i)
        canvas->showPanel (names[i], i == 0);
}

//==============================================================================
void KPanelSwitcherDesign::resized()
{
    if (dropDown == nullptr)
        return;

    auto area = getLocalBounds();

    // The strip never exceeds the height: at the default 46 px the drop-down keeps 28, at 10 px it
    // gets none. paint() uses the same minimum, so title and drop-down meet without overlapping.
    if (categoryTitle.isNotEmpty())
        area.removeFromTop (juce::jmin (getHeight(), titleStripHeight));

    dropDown->setBounds (area);
}

void KPanelSwitcherDesign::paint (juce::Graphics& g)
{
    if (categoryTitle.isNotEmpty())
    {
        g.setColour (readColourProperty (node, IDs::textColor, juce::Colours::white));
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText (categoryTitle, 0, 0, getWidth(), juce::jmin (getHeight(), titleStripHeight),
                    juce::Justification::centredLeft, true);
    }

    if (hovering)
    {
        g.setColour (juce::Colour (0xff00ffff).withAlpha (0.8f));
        g.drawRoundedRectangle (getLocalBounds().toFloat(), 5.0f, 2.0f);
    }
}

//==============================================================================
void KPanelSwitcherDesign::applyZoneCursor()
{
    // No zone flags means the pointer is on no edge. Top and bottom edges also get the left-right
    // cursor.
    setMouseCursor (dragZone.getZoneFlags() == 0 ? juce::MouseCursor::NormalCursor
                                                 : juce::MouseCursor::LeftRightResizeCursor);
}

void KPanelSwitcherDesign::mouseMove (const juce::MouseEvent& e)
{
    // The base finds the zone under the pointer, so it goes first; otherwise the cursor would show
    // the previous zone.
    DesignWrapper::mouseMove (e);
    applyZoneCursor();
}

void KPanelSwitcherDesign::mouseEnter (const juce::MouseEvent& e)
{
    DesignWrapper::mouseEnter (e);
    applyZoneCursor();
}

void KPanelSwitcherDesign::mouseDown (const juce::MouseEvent& e)
{
    // The base's press handling can select the component, and selecting can rebuild the canvas's
    // designs, this one included.
    juce::Component::SafePointer<KPanelSwitcherDesign> safeThis (this);
    DesignWrapper::mouseDown (e);

    if (safeThis != nullptr)
        applyZoneCursor();
}

//==============================================================================
juce::PopupMenu KPanelSwitcherDesign::createContextMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Dropdown+ Actions:");
    menu.addItem (managerResult, "Panel Switcher Manager...");
    menu.addItem (duplicateResult, "Duplicate Dropdown+");
    menu.addItem (removeResult, "Remove Dropdown+");
    return menu;
}

void KPanelSwitcherDesign::handleMenuResult (int result)
{
    if (result != managerResult)
    {
        DesignWrapper::handleMenuResult (result);
        return;
    }

    // The dialog runs a modal loop in which this design may go away, so what follows is a static
    // call that touches no member.
    openManager();
    juce::PopupMenu::dismissAllActiveMenus();
}

void KPanelSwitcherDesign::requestDuplicate()
{
    // Read before calling out, so the lambda needs nothing from this design while listeners run.
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

void KPanelSwitcherDesign::openManager()
{
    auto root = guiNode;

    // Climbs from guiNode to the nearest GUI node, which may be guiNode itself. Without one the
    // tree ends up invalid and no dialog opens.
    while (root.isValid() && ! root.hasType (IDs::GUI))
        root = root.getParent();

    if (! root.isValid())
        return;

    PanelSwitcherManagerWindow window (std::make_unique<PanelSwitcherManager> (node, root));
    ControlDialogs::getInstance().runModalWindow (window);
}
