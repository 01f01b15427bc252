/*
 * Turns the shown layer's samples into overlay rectangles and keeps them in step with the
 * parameters, the zoom and the component's size. refreshOverlays() builds the rectangles;
 * resized() then places them from the keyboard's key positions, so parameter callbacks that change
 * a range simply run it again. Mouse and key events on the plane pass from the content component
 * to the map and on to the gestures object, whose finished lasso comes back as a list of overlay
 * indices. Overlay, sample and selection indices are the same number, so a change to the layer's
 * sample list needs refreshOverlays() before they agree again.
 */
#include "Mapping/KeyRangeComponent.h"

#include "Mapping/KeyRangeGeometry.h"

#include <Parameters/LayerParameters.h>
#include <Parameters/ListenerCalls.h>

#include <algorithm>
#include <cmath>

KeyRangeComponent::MappingContentComponent::MappingContentComponent (KeyRangeComponent& ownerToUse)
    : owner (ownerToUse)
{
}

void KeyRangeComponent::MappingContentComponent::paint (juce::Graphics& g) { owner.paintContent (g); }

void KeyRangeComponent::MappingContentComponent::mouseDown (const juce::MouseEvent& e)
{
    // Key events go to the focused component, so without this the space bar might not reach the
    // gestures after a click on the plane.
    grabKeyboardFocus();
    owner.mouseDown (e);
}

void KeyRangeComponent::MappingContentComponent::mouseDrag (const juce::MouseEvent& e)
{
    owner.mouseDrag (e);
}

void KeyRangeComponent::MappingContentComponent::mouseUp (const juce::MouseEvent& e) { owner.mouseUp (e); }

void KeyRangeComponent::MappingContentComponent::mouseWheelMove (const juce::MouseEvent& e,
                                                                 const juce::MouseWheelDetails& wheel)
{
    owner.mouseWheelMove (e, wheel);
}

bool KeyRangeComponent::MappingContentComponent::keyPressed (const juce::KeyPress& key)
{
    return owner.keyPressed (key);
}

bool KeyRangeComponent::MappingContentComponent::keyStateChanged (bool isKeyDown)
{
    return owner.keyStateChanged (isKeyDown);
}

//==============================================================================
KeyRangeComponent::KeyRangeComponent (InstrumentParameters& instrumentToUse,
                                      juce::MidiKeyboardState& keyboardState)
    : instrument (instrumentToUse)
    , keyboard (keyboardState, MidiKeyboard::horizontalKeyboard)
    , content (std::make_unique<MappingContentComponent> (*this))
    , gestures (viewport, *content)
{
    // KeyRangeGeometry reads this proportion back from the keyboard, so the plane's columns follow
    // a change made here.
    keyboard.setBlackNoteWidthProportion (0.625f);
    // The 75 white keys fill the width exactly; scroll buttons would shift them off the columns.
    keyboard.setScrollButtonsVisible (false);
    // Notes 0 to 127 hold ten full octaves of 7 white keys plus 5 more from 120 to 127, which
    // gives the 75 that resized() divides by.
    keyboard.setAvailableRange (0, 127);
    keyboard.setLowestVisibleKey (0);

    // Passing false leaves ownership with the unique_ptr; the viewport must not delete the
    // content.
    viewport.setViewedComponent (content.get(), false);
    // The horizontal bar stays hidden; sideways movement goes through setViewX() and the pan
    // gesture, which both clamp the position.
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setWantsKeyboardFocus (false);
    setWantsKeyboardFocus (true);
    content->setWantsKeyboardFocus (true);

    addAndMakeVisible (viewport);
    addAndMakeVisible (keyboard);

    keyboard.addListener (this);
    instrument.addListener (this);
    registerWithSelectedPreset();
}

KeyRangeComponent::~KeyRangeComponent()
{
    // The instrument goes first, so that no preset change can register this view again during
    // teardown.
    instrument.removeListener (this);
    unregisterFromPreset();
    keyboard.removeListener (this);
    // The rectangles are children of the content and the viewport points at it, so both are
    // released before the content is destroyed.
    overlays.clear();
    viewport.setViewedComponent (nullptr, false);
    content = nullptr;
}

void KeyRangeComponent::addListener (Listener* listener) { listeners.add (listener); }

void KeyRangeComponent::removeListener (Listener* listener) { listeners.remove (listener); }

// Stores the index and nothing more: the old rectangles stay until refreshOverlays(). A negative
// index makes getShownLayer() return null, which shows an empty map.
void KeyRangeComponent::setLayerIndex (int newLayerIndex) { layerIndex = newLayerIndex; }

KeyRangeOverlay* KeyRangeComponent::getOverlay (int index) const
{
    return juce::isPositiveAndBelow (index, overlays.size()) ? overlays[(size_t) index].get() : nullptr;
}

juce::Range<float> KeyRangeComponent::getKeyXRange (int note) const
{
    return KeyRangeGeometry::getKeyXRange (keyboard, note);
}

//==============================================================================
// Selection

void KeyRangeComponent::setSelectedSample (int sampleIndex)
{
    if (sampleIndex < 0)
    {
        clearSelection();
        return;
    }

    // The index is stored even when no overlay has it yet; refreshOverlays() marks the rectangle
    // selected once it exists. Listeners are not called, so the page can call this from its own
    // selection handling without an echo.
    selectedSampleIndex = sampleIndex;
    selectedSamples = { sampleIndex };

    if (auto* overlay = getOverlay (sampleIndex))
        overlay->toFront (true);

    // An index the layer does not have leaves the highlighted key as it was.
    if (auto* sample = getSelectedSampleParameters())
        keyboard.setHighlightedNote (sample->getRootNote());

    for (size_t j = 0; j < overlays.size(); ++j)
        overlays[j]->setSelected ((int) j == sampleIndex);
}

void KeyRangeComponent::setSelectedSamples (const std::vector<int>& sampleIndices)
{
    selectedSamples = sampleIndices;
    // The first entry becomes the primary sample, whose root key is highlighted and edited: { 4, 2
    // } makes it 4.
    selectedSampleIndex = sampleIndices.empty() ? -1 : sampleIndices.front();

    for (size_t j = 0; j < overlays.size(); ++j)
    {
        // Raising happens in index order, so the highest selected index ends up in front of the
        // other selected ones.
        const bool isSelected =
            std::find (sampleIndices.begin(), sampleIndices.end(), (int) j) != sampleIndices.end();
        overlays[j]->setSelected (isSelected);
        if (isSelected)
            overlays[j]->toFront (true);
    }

    updateHighlightedKey();
}

void KeyRangeComponent::clearSelection()
{
    selectedSampleIndex = -1;
    selectedSamples.clear();
    keyboard.setHighlightedNote (-1);

    for (auto& overlay : overlays)
        overlay->setSelected (false);
}

//==============================================================================
// Rectangles

void KeyRangeComponent::refreshOverlays()
{
    // Preset callbacks walk the overlays and the layer side by side, so the view stays
    // unregistered until the two match again.
    unregisterFromPreset();

    auto* layer = getShownLayer();
    // A negative count must be cut to 0 before the cast, or it would become a huge unsigned
    // number.
    const auto count = (size_t) (layer != nullptr ? juce::jmax (0, layer->getNumSamples()) : 0);

    // A rectangle whose position still shows the same sample is kept; the rest are made anew.
    // Every call that would ask the window system (isShowing() in setBounds and in the
    // removal) is kept off the shown rectangles: a leaving one is hidden first, a new one is
    // laid out before it joins the plane, and a kept one changes bounds only when its sample did.
    while (overlays.size() > count)
    {
        overlays.back()->setVisible (false);
        overlays.pop_back();
    }

    for (size_t i = 0; i < count; ++i)
    {
        auto* sample = layer->getSample ((int) i);
        // The page keeps its selection across a rebuild; so do the rectangles.
        const bool isSelected =
            std::find (selectedSamples.begin(), selectedSamples.end(), (int) i) != selectedSamples.end();

        // Matching is by position and pointer. With A, B, C shown and A removed, C's rectangle is
        // dropped first, then position 0 finds A instead of B and position 1 finds B instead of C,
        // so both are made anew.
        if (i < overlays.size() && overlays[i]->getSample() == sample)
        {
            overlays[i]->refreshFromSample();
            overlays[i]->setSelected (isSelected);
            continue;
        }

        auto overlay = std::make_unique<KeyRangeOverlay> (sample, (int) i);
        overlay->setSelected (isSelected);
        // Limits and mapping area are given before the listener is added and before the rectangle
        // is visible, so it cannot report a drag without them.
        overlay->setKeyLimits (layer->getKeyRange());
        overlay->setMappingArea (content->getLocalBounds());
        if (sample != nullptr)
            overlay->setBounds (getOverlayBounds (*sample));
        overlay->addListener (this);

        // With -1 the rectangle is added in front of its siblings, which suits one at a new
        // position.
        int zOrder = -1;
        if (i < overlays.size())
        {
            // Read before the old rectangle is destroyed, since its destructor takes it out of the
            // content and the index is lost. The new one then takes over the same place in the
            // stack.
            zOrder = content->getIndexOfChildComponent (overlays[i].get());
            overlays[i]->setVisible (false);
            overlays[i] = std::move (overlay);
        }
        else
        {
            overlays.push_back (std::move (overlay));
        }

        // The local pointer has been moved from by now, so the rectangle is reached through the
        // vector.
        content->addAndMakeVisible (*overlays[i], zOrder);
    }

    registerWithSelectedPreset();
    updateLayerKeyLimits();
    // Kept rectangles may still have bounds from another size or zoom; this places them all with
    // the same geometry.
    resized();
}

juce::Rectangle<int> KeyRangeComponent::getOverlayBounds (const SampleParameters& sample) const
{
    // The height comes from the viewport and the key positions from the keyboard, so resized() has
    // to set both before it asks for bounds. Zoom affects x and width only.
    return KeyRangeGeometry::getRangeBounds (keyboard, sample.getKeyRange(), sample.getVelocityRange(),
                                             viewport.getHeight(), zoom);
}

void KeyRangeComponent::updateLayerKeyLimits()
{
    auto* layer = getShownLayer();
    if (layer == nullptr)
        return;

    const auto limits = layer->getKeyRange();

    // Both counts are checked because a callback can arrive after samples were added or removed
    // and before the overlays are rebuilt.
    for (int i = 0; i < layer->getNumSamples() && i < getNumOverlays(); ++i)
    {
        auto& overlay = *overlays[(size_t) i];
        overlay.setKeyLimits (limits);
        if (auto* sample = layer->getSample (i))
            overlay.applyKeyRange (sample->getKeyRange());
    }
}

void KeyRangeComponent::updateHighlightedKey()
{
    // There are three outcomes: no layer or no samples clears the highlight, a valid selection
    // shows its root, and samples without a valid selection leave the highlight unchanged.
    auto* layer = getShownLayer();

    if (layer == nullptr || layer->getNumSamples() <= 0)
        keyboard.setHighlightedNote (-1);
    else if (auto* sample = getSelectedSampleParameters())
        keyboard.setHighlightedNote (sample->getRootNote());
}

LayerParameters* KeyRangeComponent::getShownLayer() const
{
    // Null when no preset is selected or the layer index is negative; callers test the result
    // before using it.
    if (auto* preset = instrument.getSelectedPreset(); preset != nullptr && layerIndex >= 0)
        return preset->getLayer (layerIndex);

    return nullptr;
}

SampleParameters* KeyRangeComponent::getSelectedSampleParameters() const
{
    auto* layer = getShownLayer();
    // The selected index can outlive its sample, for example after a switch to a shorter layer, so
    // it is checked against the current count on each call.
    if (layer == nullptr || ! juce::isPositiveAndBelow (selectedSampleIndex, layer->getNumSamples()))
        return nullptr;

    return layer->getSample (selectedSampleIndex);
}

void KeyRangeComponent::registerWithSelectedPreset()
{
    // Dropping the former registration first keeps this view on at most one preset, also when the
    // same preset is registered again.
    unregisterFromPreset();

    if (auto* preset = instrument.getSelectedPreset())
    {
        preset->addListener (this);
        registeredPreset = preset;
    }
}

void KeyRangeComponent::unregisterFromPreset()
{
    // A removed or rebuilt preset is gone: only a listed one can still hold this view.
    if (registeredPreset != nullptr)
    {
        // The stored pointer is only compared with the listed ones, and used once it is found,
        // because it may point to a preset that no longer exists.
        const auto presets = instrument.getPresets();
        if (std::find (presets.begin(), presets.end(), registeredPreset) != presets.end())
            registeredPreset->removeListener (this);
    }

    registeredPreset = nullptr;
}

//==============================================================================
// Layout and view position

void KeyRangeComponent::resized()
{
    const int width = getWidth();
    int planeHeight = getHeight();

    if (width > 0)
    {
        // The key width must be set before any bounds are computed, since the columns are derived
        // from it. A width of 750 gives white keys of 10 pixels; the strip itself is never zoomed.
        keyboard.setKeyWidth ((float) width / 75.0f);
        // The strip has priority when space is short: a height of 400 leaves 330 for the plane, a
        // height of 50 gives the strip 50 and the plane 0.
        const int stripHeight = juce::jmin (getHeight(), keyboardHeight);
        keyboard.setBounds (0, getHeight() - stripHeight, width, stripHeight);
        planeHeight = getHeight() - stripHeight;
    }

    viewport.setBounds (0, 0, width, planeHeight);
    // Rounding up keeps the last column inside the content: 750 wide at zoom 0.35 is 262.5 and
    // becomes 263, narrower than the viewport.
    content->setSize ((int) std::ceil ((float) width * zoom), planeHeight);

    const auto area = content->getLocalBounds();
    for (auto& overlay : overlays)
        overlay->setMappingArea (area);

    if (auto* layer = getShownLayer())
    {
        for (int i = 0; i < layer->getNumSamples() && i < getNumOverlays(); ++i)
            if (auto* sample = layer->getSample (i))
                overlays[(size_t) i]->setBounds (getOverlayBounds (*sample));
    }
}

void KeyRangeComponent::setViewX (int x)
{
    viewport.setViewPosition (KeyRangeGeometry::clampViewX (x, content->getWidth(), viewport.getViewWidth()),
                              viewport.getViewPositionY());
}

void KeyRangeComponent::setZoom (float newZoom)
{
    const float oldZoom = zoom;
    // The point in the middle of the view as a fraction of the content, taken before the resize so
    // that it can be put back there. With a view of 750 at x 300 on content of 1500 it is 675 /
    // 1500 = 0.45; at twice the zoom the content is 3000 and the view moves to 1350 - 375 = 975.
    const float centreFraction =
        content->getWidth() < 1
            ? 0.5f
            : (0.5f * (float) viewport.getViewWidth() + (float) viewport.getViewPositionX()) /
                  (float) content->getWidth();

    zoom = juce::jlimit (0.35f, 8.0f, newZoom);
    resized();

    if (viewport.getViewWidth() > 0)
        setViewX (juce::roundToInt ((float) content->getWidth() * centreFraction) -
                  viewport.getViewWidth() / 2);

    // This replaces the position just set. It applies only when the zoom was exactly 1, so later
    // zoom steps keep the middle of the view.
    if (oldZoom == 1.0f && zoom != 1.0f)
        centreOnRootNote();
}

void KeyRangeComponent::centreOnRootNote()
{
    // Key 60 stands in when no sample is selected.
    int root = 60;
    if (auto* sample = getSelectedSampleParameters())
        root = juce::jlimit (0, 127, sample->getRootNote());

    if (viewport.getViewWidth() <= 0)
        return;

    const auto column = getKeyXRange (root);
    // The column is unzoomed, so its centre is scaled to content coordinates: a column from 350 to
    // 356 at zoom 2 has its centre at 706, and a view 750 wide goes to 331.
    const int x = juce::roundToInt ((column.getStart() + column.getEnd()) * 0.5f * zoom);
    setViewX (x - viewport.getViewWidth() / 2);
}

//==============================================================================
// Painting

void KeyRangeComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void KeyRangeComponent::paintContent (juce::Graphics& g)
{
    if (content->getWidth() <= 0 || content->getHeight() <= 0)
        return;

    KeyRangeGeometry::paintKeyColumns (g, keyboard, zoom, (float) content->getHeight());

    const auto lasso = gestures.getLassoRect();
    // A press starts with an empty rectangle, so nothing is drawn until the pointer has moved both
    // across and down.
    if (gestures.isLassoActive() && lasso.getWidth() > 0 && lasso.getHeight() > 0)
    {
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.fillRect (lasso);
        g.setColour (juce::Colours::white);
        g.drawRect (lasso, 1);
    }
}

//==============================================================================
// The plane's gestures

void KeyRangeComponent::mouseDown (const juce::MouseEvent& e)
{
    // Events come from the content and also from this component itself; converting them gives the
    // gestures content coordinates in both cases. The result tells whether the plane needs
    // repainting.
    if (gestures.press (e.getEventRelativeTo (content.get())))
        content->repaint();
}

void KeyRangeComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (gestures.drag (e.getEventRelativeTo (content.get())))
        content->repaint();
}

void KeyRangeComponent::mouseUp (const juce::MouseEvent&)
{
    const auto release = gestures.release();
    // A pan, or a release with no gesture running, ends here and leaves the selection alone.
    if (! release.lassoFinished)
        return;

    // The list stays empty for a plain click on the plane, and it is still sent, so listeners
    // learn of a click that hit nothing.
    std::vector<int> indices;
    if (release.lasso.getWidth() > 0 && release.lasso.getHeight() > 0)
        for (int i = 0; i < getNumOverlays(); ++i)
        {
            // Overlay bounds are relative to the content, as the lasso is, so the two compare
            // directly.
            const auto bounds = overlays[(size_t) i]->getBounds();
            if (bounds.getWidth() > 0 && bounds.getHeight() > 0 && bounds.intersects (release.lasso))
                indices.push_back (i);
        }

    sendLassoSelection (indices, release.addToSelection);
    content->repaint();
}

void KeyRangeComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown())
    {
        // The two factors are reciprocals, so a step in and a step out about cancel: 2 becomes 2.3
        // and then 2 again. setZoom() applies the limits.
        setZoom (wheel.deltaY >= 0.0f ? zoom * 1.15f : zoom * 0.86956525f);
        return;
    }

    // Both wheel axes scroll sideways. A delta of 0.1 gives -26, which moves the view 26 pixels to
    // the left.
    const int d = juce::roundToInt ((wheel.deltaY + wheel.deltaX) * -260.0f);
    if (d != 0)
        setViewX (viewport.getViewPositionX() + d);
}

bool KeyRangeComponent::keyPressed (const juce::KeyPress& key) { return gestures.keyPressed (key); }

bool KeyRangeComponent::keyStateChanged (bool) { return gestures.keyStateChanged(); }

//==============================================================================
// Listeners

void KeyRangeComponent::sendSampleClicked (int sampleIndex)
{
    callListeners (listeners, [sampleIndex] (Listener& l) { l.sampleClicked (sampleIndex); });
}

void KeyRangeComponent::sendSampleToggled (int sampleIndex)
{
    callListeners (listeners, [sampleIndex] (Listener& l) { l.sampleToggled (sampleIndex); });
}

void KeyRangeComponent::sendLassoSelection (const std::vector<int>& sampleIndices, bool addToSelection)
{
    callListeners (listeners, [&] (Listener& l) { l.lassoSelectionChanged (sampleIndices, addToSelection); });
}

bool KeyRangeComponent::sendMoveSelectedSamples (int sampleIndex, int keyDelta, int velocityDelta)
{
    bool moved = false;
    callListeners (listeners, [&] (Listener& l)
                   { moved = l.moveSelectedSamples (sampleIndex, keyDelta, velocityDelta) || moved; });
    return moved;
}

void KeyRangeComponent::overlayClicked (int sampleIndex)
{
    // Pressing a member of a multi-selection keeps it, so the drag that follows moves them all.
    const bool inMultiSelection =
        selectedSamples.size() > 1 &&
        std::find (selectedSamples.begin(), selectedSamples.end(), sampleIndex) != selectedSamples.end();

    if (! inMultiSelection)
        sendSampleClicked (sampleIndex);
}

void KeyRangeComponent::overlayToggled (int sampleIndex) { sendSampleToggled (sampleIndex); }

void KeyRangeComponent::overlayClickReleased (int sampleIndex)
{
    // The press kept the multi-selection for a drag; a click that moved nothing narrows it.
    if (selectedSamples.size() > 1 &&
        std::find (selectedSamples.begin(), selectedSamples.end(), sampleIndex) != selectedSamples.end())
        sendSampleClicked (sampleIndex);
}

bool KeyRangeComponent::overlayMoved (int sampleIndex, int keyDelta, int velocityDelta)
{
    return sendMoveSelectedSamples (sampleIndex, keyDelta, velocityDelta);
}

void KeyRangeComponent::keyRightClicked (int midiNote)
{
    // A click beside the keys reports -1: that sets nothing.
    if (midiNote < 0)
        return;

    // The highlight is not touched here; sampleRootNoteChanged() refreshes it.
    if (auto* sample = getSelectedSampleParameters())
        sample->setRootNote (midiNote);
}

void KeyRangeComponent::selectedPresetChanged (int)
{
    // Registration moves to the new preset and the rectangles are adjusted by position, but none
    // is added or removed; that takes refreshOverlays().
    registerWithSelectedPreset();
    updateLayerKeyLimits();
    updateHighlightedKey();
    resized();
}

void KeyRangeComponent::presetAdded (int) { updateHighlightedKey(); }

void KeyRangeComponent::presetRemoved (int) { updateHighlightedKey(); }

// The callback does not say which sample changed, so every rectangle is placed again.
void KeyRangeComponent::sampleKeyRangeChanged() { resized(); }

void KeyRangeComponent::sampleVelocityRangeChanged() { resized(); }

void KeyRangeComponent::sampleRootNoteChanged() { updateHighlightedKey(); }

void KeyRangeComponent::layerKeyRangeChanged() { updateLayerKeyLimits(); }
