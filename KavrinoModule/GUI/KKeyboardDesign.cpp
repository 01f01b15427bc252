/*
 * Builds a KKeyboard from the node's colours, key width and note range, and builds a new one when
 * one of these or the live mode changes. The key width also travels the other way: before the
 * bounds are written, aboutToWriteBounds stores the present width in the node as a fraction.
 * writingKeyWidth marks that write so that it does not come back as a rebuild.
 */
#include "KKeyboardDesign.h"

#include "GuiLayoutTree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ListenerCalls.h"

KKeyboardDesign::Settings KKeyboardDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Moving keyboard";
    s.ignoreLeftPressWhileLive = false;
    s.rightPressSelects = true;
    s.altCompletesPendingLink = false;
    s.selectedCompWithUndo = true;
    s.dragsWhileLive = true;
    s.transactionBeforeSelection = true;
    s.snapToGrid = false;
    s.removal = Removal::direct;
    s.menuBuiltPerPress = false;
    s.dismissMenusAfterResult = true;
    return s;
}

KKeyboardDesign::KKeyboardDesign (const juce::ValueTree& keyboardNode, juce::MidiKeyboardState& state)
    : DesignWrapper (keyboardNode, makeSettings())
    , keyboardState (state)
{
    // The settings turn off building the menu per press, so it is made once here.
    contextMenu = createContextMenu();
    updateKeyboard();
}

KKeyboardDesign::~KKeyboardDesign() = default;

juce::PopupMenu KKeyboardDesign::createContextMenu() { return createDuplicateRemoveMenu ("Keyboard"); }

void KKeyboardDesign::requestDuplicate()
{
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateKeyboard (compIndex); });
}

void KKeyboardDesign::setLiveMode (bool shouldBeLive)
{
    // Stored before the rebuild, so that code called during the rebuild sees the new mode.
    liveMode = shouldBeLive;
    updateKeyboard();
}

void KKeyboardDesign::setKeyboardIndex (int index) { node.setProperty (IDs::keyboardIndex, index, nullptr); }

void KKeyboardDesign::updateKeyboard()
{
    auto next = std::make_unique<KKeyboard> (keyboardState);
    next->setMidiChannel (1);

    // The framework asserts on widths of zero or less, which a negative fraction gives.
    const auto fraction = static_cast<float> (node.getProperty (IDs::keyWidth, 0.0f));
    // A fraction of 0.2 gives 0.2 * 95 + 5 = 24 pixels; -0.1 would give -4.5 and is raised to 1.
    next->setKeyWidth (juce::jmax (1.0f, keyWidthForFraction (fraction)));

    // Out-of-range ends and a reversed range would assert in the framework: clamp the ends
    // and show the notes between them.
    const auto start = juce::jlimit (0, 127, static_cast<int> (node.getProperty (IDs::keyRangeStart, 0)));
    const auto end = juce::jlimit (0, 127, static_cast<int> (node.getProperty (IDs::keyRangeEnd, 0)));
    // Ends stored as 72 and 48 show notes 48 to 72. A node with neither property shows note 0
    // alone.
    next->setAvailableRange (juce::jmin (start, end), juce::jmax (start, end));

    next->setColour (juce::MidiKeyboardComponent::whiteNoteColourId,
                     readColourProperty (node, IDs::whiteNoteColor));
    next->setColour (juce::MidiKeyboardComponent::blackNoteColourId,
                     readColourProperty (node, IDs::blackNoteColor));
    next->setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId,
                     readColourProperty (node, IDs::lineColor));
    next->setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId,
                     readColourProperty (node, IDs::keyOverColor));
    next->setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId,
                     readColourProperty (node, IDs::keyDownColor));

    // The move hands over ownership and empties next; from here on the control is reached through
    // keyboard.
    keyboard = installRuntimeControl (std::move (next));
    finishRebuild();
}

void KKeyboardDesign::aboutToWriteBounds (juce::Rectangle<int>)
{
    // There is no width to read until the first rebuild has set the pointer.
    if (keyboard == nullptr)
        return;

    // Stored as the fraction the width came from; the write must not rebuild the keyboard.
    const juce::ScopedValueSetter<bool> writing (writingKeyWidth, true);
    // The inverse of keyWidthForFraction: a width of 24 is stored as (24 - 5) / 95 = 0.2. The two
    // formulas must be changed together, or the keys would change size at the next rebuild.
    node.setProperty (IDs::keyWidth, (keyboard->getKeyWidth() - 5.0f) / 95.0f, nullptr);
}

void KKeyboardDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // Only the write marked by the flag is skipped; a keyWidth set from elsewhere still rebuilds.
    if (property == IDs::keyWidth && writingKeyWidth)
        return;

    if (property == IDs::whiteNoteColor || property == IDs::blackNoteColor || property == IDs::lineColor ||
        property == IDs::keyOverColor || property == IDs::keyDownColor || property == IDs::keyWidth ||
        property == IDs::keyRangeStart || property == IDs::keyRangeEnd)
        updateKeyboard();
}

void KKeyboardDesign::paint (juce::Graphics& g)
{
    if (hovering)
        paintHoverOutline (g);
}
