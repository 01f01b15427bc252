/*
 * Draws a lamp on the design canvas from state held in its node. updateLed() copies isOn and
 * ledColour into two members, and paint() takes its colours from those copies, so a node change
 * shows only after updateLed() has run. That happens on construction, on resizing and when one of
 * the watched properties changes. Drags and duplicate requests go out to the listeners with the
 * node's component index.
 */
#include "KLedDesign.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ListenerCalls.h"

KLedDesign::Settings KLedDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Moving LED";
    s.ignoreLeftPressWhileLive = true;
    s.rightPressSelects = false;
    s.altCompletesPendingLink = false;
    s.selectedCompWithUndo = true;
    s.transactionBeforeSelection = true;
    s.snapToGrid = false;
    s.removal = Removal::deferredOnCanvas;
    s.removalUndoName = "Remove LED";
    s.menuBuiltPerPress = true;
    s.dismissMenusAfterResult = true;
    return s;
}

KLedDesign::KLedDesign (const juce::ValueTree& ledNode)
    : DesignWrapper (ledNode, makeSettings())
{
    updateLed();
}

KLedDesign::~KLedDesign() = default;

juce::Colour KLedDesign::lampColourForName (const juce::String& name)
{
    // Names must match exactly, so "Red" falls through to the default. "green" is the darker web
    // colour 008000, not full-strength 00ff00.
    static const std::pair<const char*, juce::uint32> names[] = {
        { "chartreuse", defaultLampColour },
        { "red", 0xffff0000 },
        { "green", 0xff008000 },
        { "blue", 0xff0000ff },
        { "yellow", 0xffffff00 },
        { "orange", 0xffffa500 },
    };

    for (const auto& [text, argb] : names)
        if (name == text)
            return juce::Colour (argb);

    return juce::Colour (defaultLampColour);
}

void KLedDesign::updateLed()
{
    // The last state and colour stay in place when the node is invalid, and no repaint is asked
    // for.
    if (! node.isValid())
        return;

    isOn = static_cast<bool> (node.getProperty (IDs::isOn, false));
    lampColour = lampColourForName (node.getProperty (IDs::ledColour, "chartreuse").toString());
    repaint();
}

void KLedDesign::setLedIndex (int index)
{
    if (node.isValid())
        node.setProperty (IDs::ledIndex, index, nullptr);
}

void KLedDesign::setLiveMode (bool shouldBeLive)
{
    DesignWrapper::setLiveMode (shouldBeLive);
    // Comes after the base call so that this setting has the last word. The first flag covers the
    // wrapper, the second its children; leaving live mode turns both back on.
    setInterceptsMouseClicks (! shouldBeLive, ! shouldBeLive);
}

//==============================================================================
juce::PopupMenu KLedDesign::createContextMenu() { return createDuplicateRemoveMenu ("LED"); }

void KLedDesign::requestDuplicate()
{
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

void KLedDesign::componentMovedByDrag (juce::Point<int> delta, bool ctrlDown)
{
    const auto compIndex = getCompIndex();
    callListeners (listeners, [&] (Listener& l) { l.componentDragged (compIndex, delta, ctrlDown); });
}

void KLedDesign::aboutToWriteBounds (juce::Rectangle<int> bounds)
{
    // Taken before the node is written: a canvas may rebuild its designs while x, y, w, h change.
    // Off a canvas nothing else would move the lamp.
    setBounds (bounds);
    // setBounds() does nothing for an unchanged rectangle, so the redraw is requested separately.
    repaint();
}

void KLedDesign::mouseDown (const juce::MouseEvent& e)
{
    // Mouse interception is already off while live; this also stops a press passed on by a direct
    // call.
    if (isLiveMode())
        return;

    DesignWrapper::mouseDown (e);
}

void KLedDesign::resized()
{
    DesignWrapper::resized();
    updateLed();
}

void KLedDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::isOn || property == IDs::ledColour || property == IDs::compIndex)
        updateLed();
}

//==============================================================================
void KLedDesign::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    // Leaves a margin of 2 pixels on each side: a 24 x 44 wrapper gives a 20 x 40 body. Below 4
    // pixels the size stops at zero instead of going negative.
    const juce::Rectangle<float> body (area.getX() + 2.0f, area.getY() + 2.0f,
                                       juce::jmax (0.0f, area.getWidth() - 4.0f),
                                       juce::jmax (0.0f, area.getHeight() - 4.0f));
    const auto base = isOn ? lampColour : juce::Colour (unlitColour);

    // The whole body is filled with the darker shade first; the core painted over it leaves that
    // shade visible as the rim.
    g.setColour (base.darker (0.6f));
    g.fillEllipse (body);

    // The width's share on both axes, so a tall lamp keeps a round rim.
    const auto k = 0.15f * body.getWidth();
    // A 20 x 40 body gives k = 3 and a 14 x 34 core. In a very flat lamp the height can run out:
    // 100 x 20 gives k = 15, and the core height is held at 0, so only the dark body shows.
    const juce::Rectangle<float> core (body.getX() + k, body.getY() + k,
                                       juce::jmax (0.0f, body.getWidth() - 2.0f * k),
                                       juce::jmax (0.0f, body.getHeight() - 2.0f * k));
    g.setColour (base);
    g.fillEllipse (core);

    if (isOn)
    {
        // Covers the middle half of the core on each axis: a 14 x 34 core gets a 7 x 17 highlight,
        // inset by 3.5 and 8.5.
        const juce::Rectangle<float> highlight (
            core.getX() + core.getWidth() / 4.0f, core.getY() + core.getHeight() / 4.0f,
            juce::jmax (0.0f, core.getWidth() / 2.0f), juce::jmax (0.0f, core.getHeight() / 2.0f));
        g.setColour (base.brighter (0.6f).withAlpha (0.8f));
        g.fillEllipse (highlight);
    }

    // The outline goes on last so that no fill covers its inner half.
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawEllipse (body, 1.0f);
}
