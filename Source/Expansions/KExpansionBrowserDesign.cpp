/*
 * Shows a browser control on the design canvas, in one of two modes read from its node: a list of
 * expansion cards, or a hosted preset browser. Changes to the node arrive in
 * nodePropertyChanged(), which moves the control, fades it or rebuilds its content.
 * rebuildContent() is the common path for a mode change, a new folder and a changed expansion
 * list; it makes the children, and resized() then places them. The preset browser needs an owner
 * found above the canvas, so it is made late and kept across mode switches. The interactive flag
 * is shared by present children and those made afterwards.
 */
#include "Expansions/KExpansionBrowserDesign.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/ExpansionFolders.h>
#include <Parameters/Identifiers.h>
#include <Parameters/ListenerCalls.h>

const juce::String KExpansionBrowserDesign::removalUndoName{ "Remove Preset Browser" };

// Called for the base class's constructor argument, before this object's own members exist, so it
// must not depend on them.
KExpansionBrowserDesign::Settings KExpansionBrowserDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Moving Browser";
    // The browser's content would take the presses while live; the frame still moves.
    s.ignoreLeftPressWhileLive = false;
    s.rightPressSelects = false;
    s.altCompletesPendingLink = false;
    s.transactionBeforeSelection = true;
    s.removal = Removal::deferred;
    s.removalUndoName = removalUndoName;
    // The mode can change between two openings, and the menu is named after it.
    s.menuBuiltPerPress = true;
    s.dismissMenusAfterResult = true;
    // Its menu holds only Duplicate and Remove, on a canvas too.
    s.layerSubMenu = false;
    return s;
}

KExpansionBrowserDesign::KExpansionBrowserDesign (const juce::ValueTree& browserNode)
    : DesignWrapper (browserNode, makeSettings())
{
    // The list follows the layout only: it never scrolls by mouse, in either mode.
    scrollBar.setInterceptsMouseClicks (false, false);
    // It marks the span even when every card fits.
    scrollBar.setAutoHide (false);
    scrollBar.addListener (this);
    addAndMakeVisible (scrollBar);

    const auto executableFolder =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    expansions.setExpansionsFolder (findExpansionsFolder (executableFolder));
    expansions.scanExpansions();
    // Registered after the scan, so the first scan does not trigger a rebuild halfway through
    // construction; the call to rebuildContent() below builds the first cards instead.
    expansions.addListener (this);

    applyBoundsFromNode();
    rebuildContent();
}

KExpansionBrowserDesign::~KExpansionBrowserDesign()
{
    expansions.removeListener (this);
    scrollBar.removeListener (this);
    presetBrowser.reset();
}

juce::File KExpansionBrowserDesign::findExpansionsFolder (const juce::File& startFolder)
{
    return getExpansionsFolderFrom (startFolder, "Kavrino", {});
}

// Replaces the folder chosen in the constructor. When the scan does announce a change, the content
// is built twice, which gives the same cards.
void KExpansionBrowserDesign::setExpansionsFolder (const juce::File& folder)
{
    expansions.setExpansionsFolder (folder);
    expansions.scanExpansions();
    // A folder without expansions is not announced by the scan, yet the old cards must go.
    rebuildContent();
}

void KExpansionBrowserDesign::setInteractive (bool shouldBeInteractive)
{
    // Remembered as well as applied, because cards and the preset browser made later take their
    // mouse setting from it. The scroll bar is passed over since it takes no clicks in either
    // state.
    interactive = shouldBeInteractive;

    for (auto* child : getChildren())
        if (child != &scrollBar)
            child->setInterceptsMouseClicks (interactive, interactive);
}

void KExpansionBrowserDesign::parentHierarchyChanged()
{
    DesignWrapper::parentHierarchyChanged();
    // The owner is only reachable once the canvas holds this design.
    if (isPresetMode() && presetBrowser == nullptr)
        rebuildContent();
}

// Makes the hosted browser on first need and shows or hides it afterwards. It can run with no
// canvas yet, as it does from the constructor; it then leaves presetBrowser null and paint() shows
// a note in its place.
void KExpansionBrowserDesign::updatePresetBrowser()
{
    if (! isPresetMode())
    {
        // Kept for the next switch back: its selections survive.
        if (presetBrowser != nullptr)
            presetBrowser->setVisible (false);

        return;
    }

    if (presetBrowser == nullptr)
    {
        auto* canvas = dynamic_cast<juce::Component*> (findCanvas());
        auto* owner = canvas != nullptr && canvas->getParentComponent() != nullptr
                          ? canvas->findParentComponentOfClass<InstrumentOwner>()
                          : nullptr;
        auto* instrument = owner != nullptr ? owner->getBrowsedInstrument() : nullptr;

        // Not an error: a later rebuild or parentHierarchyChanged() tries again.
        if (instrument == nullptr)
            return;

        presetBrowser = std::make_unique<AppPresetBrowser> (
            *instrument, guiNode.getParent().isValid()
                             ? guiNode.getParent().getChildWithName (IDs::DIALOGSTYLES)
                             : juce::ValueTree());
        presetBrowser->setDialogs (owner->getBrowserDialogs());
        presetBrowser->setInterceptsMouseClicks (interactive, interactive);
        // Added hidden, then shown by the common code below, which also serves a browser kept from
        // an earlier switch.
        addChildComponent (*presetBrowser);
    }

    presetBrowser->setVisible (true);
    presetBrowser->setBounds (getLocalBounds().reduced (2));
    // False keeps the browser from taking the keyboard focus when it comes to the front.
    presetBrowser->toFront (false);
}

juce::String KExpansionBrowserDesign::getBrowserTitle (const juce::ValueTree& browserNode)
{
    return browserNode.getProperty (IDs::browserMode, "expansion").toString() == "preset"
               ? "Preset Browser"
               : "Expansion Browser";
}

// A node without the property counts as expansion mode, and so does any value other than exactly
// "preset".
bool KExpansionBrowserDesign::isPresetMode() const
{
    return node.getProperty (IDs::browserMode, "expansion").toString() == "preset";
}

juce::String KExpansionBrowserDesign::getBrowserTitle() const { return getBrowserTitle (node); }

//==============================================================================
juce::PopupMenu KExpansionBrowserDesign::createContextMenu()
{
    // Unlike the other kinds, the items do not repeat the kind: the header already names the mode.
    juce::PopupMenu menu;
    menu.addSectionHeader (getBrowserTitle() + " Actions:");
    menu.addItem (duplicateResult, "Duplicate");
    menu.addItem (removeResult, "Remove");
    return menu;
}

void KExpansionBrowserDesign::requestDuplicate()
{
    // Read once before the calls; the lambda carries just the number, so each listener gets the
    // same index.
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

// The four bounds properties share one path. Switching the mode needs a full rebuild because the
// two modes have different children.
void KExpansionBrowserDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::x || property == IDs::y || property == IDs::w || property == IDs::h)
        applyBoundsFromNode();
    else if (property == IDs::opacity)
        applyOpacityFromNode();
    else if (property == IDs::browserMode)
        rebuildContent();
}

void KExpansionBrowserDesign::applyOpacityFromNode()
{
    // Clamped to what a component's alpha can be: a stored 1.4 gives 1.0 and -0.2 gives 0.0.
    setAlpha (juce::jlimit (0.0f, 1.0f, getOpacityValue()));
    repaint();
}

void KExpansionBrowserDesign::rebuildContent()
{
    applyOpacityFromNode();
    // Done in both modes, so a switch to preset mode leaves no cards behind. This deletes the
    // buttons, so no pointer to a card may be kept across a rebuild.
    cards.clear();

    updatePresetBrowser();

    if (! isPresetMode())
    {
        for (int i = 0; i < expansions.getNumExpansions(); ++i)
        {
            const auto* expansion = expansions.getExpansion (i);
            auto* card = cards.add (new juce::TextButton (expansion->name));
            card->setButtonText (expansion->name);
            card->setTooltip (expansion->description);
            // A card has no action in the designer; a press only shows.
            card->onClick = [this] { repaint(); };
            card->setInterceptsMouseClicks (interactive, interactive);
            addAndMakeVisible (card);
        }
    }

    // New cards have no bounds yet, and the size of the control has not changed, so the layout
    // must be asked for here.
    resized();
    repaint();
}

void KExpansionBrowserDesign::expansionsChanged() { rebuildContent(); }

// The position counts cards, not pixels, and is cut to a whole number: 2.7 makes card 2 the first
// one. JUCE sends this call later, so setting the range in layoutCards() does not re-enter the
// layout.
void KExpansionBrowserDesign::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    firstVisibleCard = static_cast<int> (newRangeStart);
    resized();
}

void KExpansionBrowserDesign::resized()
{
    DesignWrapper::resized();

    if (isPresetMode())
    {
        scrollBar.setVisible (false);

        if (presetBrowser != nullptr)
            presetBrowser->setBounds (getLocalBounds().reduced (2));

        return;
    }

    scrollBar.setVisible (true);
    layoutCards (getLocalBounds());
}

// For an area of 300 x 200 at the origin: the title takes 30 of the usable 184, so the list starts
// at y = 38 and is 154 high. The bar is 16 wide at x = 276, and cards run from x = 10 to 274. At a
// height of 40 the title uses up the remaining 24, no row fits and each card is hidden.
void KExpansionBrowserDesign::layoutCards (juce::Rectangle<int> area)
{
    // An 8-pixel margin all round, the title band on top, the scroll bar at the right.
    const auto usableHeight = juce::jmax (0, area.getHeight() - 16);
    const auto titleHeight = juce::jmin (usableHeight, 30);
    const auto listTop = area.getY() + 8 + titleHeight;
    const auto listHeight = usableHeight - titleHeight;
    const auto usableWidth = juce::jmax (0, area.getWidth() - 16);
    const auto barWidth = juce::jmin (usableWidth, 16);

    scrollBar.setBounds (area.getX() + 8 + usableWidth - barWidth, listTop, barWidth, listHeight);

    // Whole rows only; a card that would be cut off at the bottom is not shown.
    const auto rows = listHeight / cardRowHeight;
    scrollBar.setRangeLimits (0.0, static_cast<double> (cards.size()));
    // JUCE keeps the range within the limits. If the list got shorter than the old position, the
    // corrected start comes back through scrollBarMoved(), which lays the cards out again.
    scrollBar.setCurrentRange (static_cast<double> (firstVisibleCard), static_cast<double> (rows));

    for (int i = 0; i < cards.size(); ++i)
    {
        // With firstVisibleCard at 2 and 4 rows, cards 2 to 5 land in rows 0 to 3; the others fall
        // outside and are hidden.
        const auto row = i - firstVisibleCard;
        auto* card = cards.getUnchecked (i);

        if (row >= 0 && row < rows)
        {
            card->setBounds (area.getX() + 10, listTop + cardRowHeight * row + 2,
                             juce::jmax (0, usableWidth - barWidth - 4), cardRowHeight - 4);
            card->setVisible (true);
        }
        else
        {
            card->setVisible (false);
        }
    }
}

void KExpansionBrowserDesign::applyBoundsFromNode()
{
    setBounds (getNodeBounds (node));
    // setBounds() calls resized() by itself only when the size changes, so this covers a plain
    // move or equal bounds.
    resized();
    repaint();
}

//==============================================================================
void KExpansionBrowserDesign::paint (juce::Graphics& g)
{
    // The hosted browser covers the control.
    if (isPresetMode() && presetBrowser != nullptr && presetBrowser->isVisible())
        return;

    const auto bounds = getLocalBounds().toFloat();

    g.setColour (juce::Colour (0xff555555));
    g.fillRoundedRectangle (bounds, 8.0f);

    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.drawRoundedRectangle (bounds.reduced (1.0f), 8.0f, 2.0f);

    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (16.0f);
    const auto titleHeight = juce::jmin (bounds.getHeight(), 30.0f);
    g.drawText (getBrowserTitle(), bounds.withHeight (titleHeight), juce::Justification::centred, true);

    // Two centred lines just under the title band, the second 25 pixels below the first. In preset
    // mode they appear while no browser could be made; in expansion mode, when the list is empty.
    const auto drawNote = [&] (float alpha, const juce::String& first, const juce::String& second)
    {
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.setFont (12.0f);
        const auto line = bounds.withY (titleHeight).withHeight (20.0f);
        g.drawText (first, line, juce::Justification::centred, true);
        g.drawText (second, line.translated (0.0f, 25.0f), juce::Justification::centred, true);
    };

    if (isPresetMode())
        drawNote (0.6f, "Real preset browser asset",
                  "Assign panel ID PRESET_BROWSER to a button or label to open it");
    else if (cards.isEmpty())
        drawNote (0.5f, "No expansions installed", "Use Expansions page to install");

    // Drawn last so that the outline lies over the background and the text.
    if (hovering)
        paintHoverOutline (g);
}
