#include "Expansions/KExpansionBrowserDesign.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/Identifiers.h>
#include <Parameters/ListenerCalls.h>

const juce::String KExpansionBrowserDesign::removalUndoName{ "Remove Preset Browser" };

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
    return s;
}

KExpansionBrowserDesign::KExpansionBrowserDesign (const juce::ValueTree& browserNode)
    : DesignWrapper (browserNode, makeSettings())
{
    applyBoundsFromNode();
}

KExpansionBrowserDesign::~KExpansionBrowserDesign() = default;

void KExpansionBrowserDesign::setInteractive (bool shouldBeInteractive)
{
    interactive = shouldBeInteractive;

    for (auto* child : getChildren())
        child->setInterceptsMouseClicks (interactive, interactive);
}

juce::String KExpansionBrowserDesign::getBrowserTitle (const juce::ValueTree& browserNode)
{
    return browserNode.getProperty (IDs::browserMode, "expansion").toString() == "preset"
               ? "Preset Browser"
               : "Expansion Browser";
}

bool KExpansionBrowserDesign::isPresetMode() const
{
    return node.getProperty (IDs::browserMode, "expansion").toString() == "preset";
}

juce::String KExpansionBrowserDesign::getBrowserTitle() const { return getBrowserTitle (node); }

//==============================================================================
juce::PopupMenu KExpansionBrowserDesign::createContextMenu()
{
    return createDuplicateRemoveMenu (getBrowserTitle());
}

void KExpansionBrowserDesign::requestDuplicate()
{
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

void KExpansionBrowserDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::x || property == IDs::y || property == IDs::w || property == IDs::h)
        applyBoundsFromNode();
    else if (property == IDs::browserMode || property == IDs::opacity)
        repaint();
}

void KExpansionBrowserDesign::applyBoundsFromNode()
{
    setBounds (getNodeBounds (node));
    resized();
    repaint();
}

//==============================================================================
void KExpansionBrowserDesign::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (juce::Colour (0xff555555));
    g.fillRoundedRectangle (bounds, 8.0f);

    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.drawRoundedRectangle (bounds.reduced (1.0f), 8.0f, 2.0f);

    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (16.0f);
    g.drawText (getBrowserTitle(), bounds.withHeight (juce::jmin (bounds.getHeight(), 30.0f)),
                juce::Justification::centred, true);

    if (hovering)
        paintHoverOutline (g);
}
