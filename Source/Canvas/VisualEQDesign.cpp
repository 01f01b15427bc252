/*
 * Keeps an EQ display, its GUI tree node and the selected preset's bands in step. Edits made on
 * the display arrive through its two callbacks, go into the preset's state for the engine, and are
 * then mirrored in the node. Changes made in the engine come back by a timer that compares band
 * snapshots with the last copy and refills the two display models. Options travel from the menu
 * into node properties, and from there through the tree listener or applySettings into the
 * display. Until updateVisualEQ has run there is no display and the copying methods return early,
 * so a processor may be attached before or after it.
 */
#include "Canvas/VisualEQDesign.h"

#include <DSP/VisualEQSettings.h>
#include <Engine/EffectsProcessor.h>
#include <GUI/DesignCanvas.h>
#include <GUI/DesignGeometry.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ListenerCalls.h>
#include <Parameters/VisualEQState.h>

namespace
{
// The display models are only drawn from; the block size matters to no one.
constexpr int visualEQDesignModelBlockSize = 512;

// How often the display looks for bands the engine changed without it.
constexpr int visualEQDesignFollowHz = 15;

// The floats are compared exactly. Both lists come from the same snapshot call, so an untouched
// band repeats its values bit for bit, while a tolerance would let small moves go unnoticed.
bool visualEQDesignSameBands (const Kavrino::DSP::ParametricEQ::BandList& a,
                              const Kavrino::DSP::ParametricEQ::BandList& b)
{
    // Checked first, because the loop uses one index for both lists.
    if (a.size() != b.size())
        return false;

    for (int i = 0; i < a.size(); ++i)
        if (a[i].enabled != b[i].enabled || a[i].type != b[i].type || a[i].frequency != b[i].frequency ||
            a[i].gain != b[i].gain || a[i].q != b[i].q)
            return false;

    return true;
}

bool visualEQDesignSameBands (const Kavrino::DSP::GraphicEQ::BandValueList& a,
                              const Kavrino::DSP::GraphicEQ::BandValueList& b)
{
    if (a.size() != b.size())
        return false;

    for (int i = 0; i < a.size(); ++i)
        if (a[i].frequency != b[i].frequency || a[i].gain != b[i].gain || a[i].q != b[i].q)
            return false;

    return true;
}

// The tree is passed by value, but a ValueTree is a handle to shared data, so the writes reach the
// caller's node. The null undo manager keeps a band drag from filling the undo history.
void visualEQDesignWriteBand (juce::ValueTree band, const Kavrino::DSP::EQBandParameters& p)
{
    band.setProperty (IDs::enabled, p.enabled, nullptr);
    band.setProperty (IDs::type, p.type, nullptr);
    band.setProperty (IDs::frequency, (double) p.frequency, nullptr);
    band.setProperty (IDs::gain, (double) p.gain, nullptr);
    band.setProperty (IDs::q, (double) p.q, nullptr);
}

// Recovers the layout number from the band count, since the engine's snapshot carries band values
// without naming their layout. The lowest matching layout wins; -1 means that none of the three
// has this many bands.
int visualEQDesignGraphicLayoutFor (int numBands)
{
    for (int layout = 0; layout < 3; ++layout)
        if (Kavrino::DSP::GraphicEQ::getNumBandsForLayout (layout) == numBands)
            return layout;

    return -1;
}

// The node properties applySettings copies into the display.
bool visualEQDesignIsSettingsProperty (const juce::Identifier& property)
{
    // The colours and useOpenGL are absent because valueTreePropertyChanged handles them in
    // branches of their own. A new option read by applySettings has to be listed here too, or an
    // inspector edit of it will not show at once.
    for (const auto* id :
         { &IDs::displayMode, &IDs::showSpectrum, &IDs::showPreEQ, &IDs::showPostEQ, &IDs::spectrumOpacity,
           &IDs::showSpectrogram, &IDs::spectrogramOpacity, &IDs::enableGlow, &IDs::glowIntensity,
           &IDs::enableGradient, &IDs::gradientOpacity, &IDs::enableAnimations, &IDs::animationSpeed })
        if (property == *id)
            return true;

    return false;
}

// The default has to be the one applySettings reads for the same property. With showSpectrum
// missing, for example, the display shows the spectrum (default true), so the first toggle must
// write false; a default of false here would make that first click appear to do nothing.
bool visualEQDesignToggle (juce::ValueTree& node, const juce::Identifier& property, bool defaultValue)
{
    const auto value = ! (bool) node.getProperty (property, defaultValue);
    node.setProperty (property, value, nullptr);
    return value;
}
} // namespace

//==============================================================================
VisualEQDesign::VisualEQDesign (const juce::ValueTree& visualEQNode)
    : node (visualEQNode)
    , parentTree (visualEQNode.getParent())
{
    setLookAndFeel (&lookAndFeel);
    node.addListener (this);
    buildContextMenu();
    // There is no display yet, so this sets the design's own mouse handling alone; updateVisualEQ
    // calls it again once the display exists.
    applyInterception();
}

VisualEQDesign::~VisualEQDesign()
{
    // Callbacks are cut off first, so neither the timer nor the tree can call into a
    // half-destroyed object. The look and feel is a member and must be let go before it is
    // destroyed. The display holds raw pointers to bandModel and graphicModel, which are declared
    // after it and would otherwise be destroyed before it.
    stopTimer();
    node.removeListener (this);
    setLookAndFeel (nullptr);
    display.reset();
}

void VisualEQDesign::buildContextMenu()
{
    // The items carry no ticks that reflect the node's state, which is why one menu can be built
    // in the constructor and shown again and again.
    contextMenu.addSectionHeader ("Visual EQ Actions:");
    contextMenu.addItem (duplicateResult, "Duplicate Visual EQ");
    contextMenu.addItem (removeResult, "Remove Visual EQ");
    contextMenu.addSeparator();
    contextMenu.addItem (toggleOpenGLResult, "Toggle OpenGL Rendering");
    contextMenu.addItem (toggleSpectrumResult, "Toggle Spectrum Display");
    contextMenu.addItem (toggleSpectrogramResult, "Toggle Spectrogram");
    contextMenu.addItem (toggleGlowResult, "Toggle Glow Effect");
    contextMenu.addItem (toggleGradientResult, "Toggle Gradient Fill");
    contextMenu.addSeparator();
    contextMenu.addItem (parametricModeResult, "Parametric Mode");
    contextMenu.addItem (graphicModeResult, "Graphic Mode");
    contextMenu.addItem (bothModesResult, "Both Modes");
}

//==============================================================================
void VisualEQDesign::updateVisualEQ()
{
    if (display == nullptr)
    {
        display = std::make_unique<Kavrino::GUI::VisualEQComponentGL>();
        // Taken before applySettings puts the node's colours over them; later these values could
        // no longer be told apart from the node's, and clearing a colour would have nothing to
        // return to.
        ownColours = display->getSettings();
        display->onBandChanged = [this] (int index, Kavrino::DSP::EQBandParameters p)
        { bandChanged (index, p); };
        display->onAddBandRequested = [this] (juce::Point<float> at) { addBandRequested (at); };
        applyInterception();
        addAndMakeVisible (*display);
        showDisplaySources();
        display->setUseOpenGL ((bool) node.getProperty (IDs::useOpenGL, false));
        applySettings();
        // Going through setBoundsFromDrag fits stored bounds to the parent and writes the result
        // back. A node with w 400 in a parent 300 wide ends up at x 0 with w 300.
        setBoundsFromDrag ({ (int) node.getProperty (IDs::x, 0), (int) node.getProperty (IDs::y, 0),
                             (int) node.getProperty (IDs::w, 400), (int) node.getProperty (IDs::h, 200) });
    }
    else
    {
        // Later calls leave the bounds alone: x, y, w and h are read from the node on the first
        // call.
        applyInterception();
        showDisplaySources();
        applySettings();
    }

    // Called directly because setBounds triggers resized() just when the size changes, and a new
    // display needs its bounds even if the design already had the right size.
    resized();
}

void VisualEQDesign::attachProcessorSource (EffectsProcessor* newProcessor)
{
    // A plain pointer that the design does not own. The timer reads through it, so the owner has
    // to pass nullptr here before the processor goes away.
    processor = newProcessor;
    showDisplaySources();
}

bool VisualEQDesign::followEngineBands()
{
    if (display == nullptr || processor == nullptr)
        return false;

    const auto& section = processor->getVisualEQ();

    // showDisplaySources takes fresh snapshots of its own. A change that falls between this
    // comparison and that copy is therefore included in the copy, and the next tick compares
    // against what was really copied.
    if (visualEQDesignSameBands (section.getParametricBandsSnapshot(), copiedParametric) &&
        visualEQDesignSameBands (section.getGraphicBandsSnapshot(), copiedGraphic))
        return false;

    showDisplaySources();
    return true;
}

void VisualEQDesign::timerCallback() { followEngineBands(); }

// Points the display at the models and analysers, or at nothing when no processor is attached. It
// is reached from updateVisualEQ, from attachProcessorSource and from each timer tick that finds a
// change, so it must stay harmless to repeat.
void VisualEQDesign::showDisplaySources()
{
    if (display == nullptr)
        return;

    if (processor == nullptr)
    {
        // Without a processor there is nothing to follow. The analyser pointers lead into the
        // processor's own section and would dangle if they outlived it, so they are cleared along
        // with the band models.
        stopTimer();
        display->bands = nullptr;
        display->graphicBands = nullptr;
        display->preEQAnalyser = nullptr;
        display->postEQAnalyser = nullptr;
        display->curveDirty = true;
        display->updateBandHandlePositions();
        display->repaint();
        return;
    }

    auto& section = processor->getVisualEQ();
    const auto rate = section.getSampleRate();

    // The same list is kept for comparison and given to the model, so followEngineBands measures
    // changes against exactly what the display was given.
    copiedParametric = section.getParametricBandsSnapshot();
    bandModel.prepare (rate, visualEQDesignModelBlockSize);
    bandModel.setBands (copiedParametric);

    // The snapshot gives full band values, but the model is set by a layout and a list of gains.
    // The layout is found from the number of bands, and the gains keep the snapshot's order, so
    // gain i belongs to band i.
    const auto graphic = section.getGraphicBandsSnapshot();
    copiedGraphic = graphic;
    Kavrino::DSP::GraphicEQ::GainList gains;

    for (int i = 0; i < graphic.size(); ++i)
        gains.add (graphic[i].gain);

    graphicModel.prepare (rate, visualEQDesignModelBlockSize);
    graphicModel.setLayout (visualEQDesignGraphicLayoutFor (graphic.size()));
    graphicModel.setGains (gains);

    display->curveDirty = true;
    display->bands = &bandModel;
    display->graphicBands = &graphicModel;
    display->updateBandHandlePositions();
    display->repaint();
    // Unlike the bands, the analysers are not copied: the display reads the section's taps
    // directly.
    display->preEQAnalyser = &section.getPreTap();
    display->repaint();
    display->postEQAnalyser = &section.getPostTap();
    display->repaint();

    // Starting a running timer again would restart its countdown. As this method also runs from
    // the timer's own callback, the check leaves the 15 Hz rhythm undisturbed.
    if (! isTimerRunning())
        startTimerHz (visualEQDesignFollowHz);
}

//==============================================================================
void VisualEQDesign::applySettings()
{
    if (display == nullptr)
        return;

    // Starting from the display's current settings keeps the fields that are not set here, such as
    // the colours.
    auto s = display->getSettings();
    s.displayMode = (int) node.getProperty (IDs::displayMode, 0);
    s.showSpectrum = (bool) node.getProperty (IDs::showSpectrum, true);
    s.showPreEQ = (bool) node.getProperty (IDs::showPreEQ, false);
    s.showPostEQ = (bool) node.getProperty (IDs::showPostEQ, true);
    s.spectrumOpacity = (float) node.getProperty (IDs::spectrumOpacity, 0.5);
    s.showSpectrogram = (bool) node.getProperty (IDs::showSpectrogram, false);
    s.spectrogramOpacity = (float) node.getProperty (IDs::spectrogramOpacity, 0.3);
    s.enableGlow = (bool) node.getProperty (IDs::enableGlow, true);
    s.glowIntensity = (float) node.getProperty (IDs::glowIntensity, 0.6);
    s.enableGradient = (bool) node.getProperty (IDs::enableGradient, true);
    s.gradientOpacity = (float) node.getProperty (IDs::gradientOpacity, 0.3);
    s.enableAnimations = (bool) node.getProperty (IDs::enableAnimations, true);
    s.animationSpeed = (float) node.getProperty (IDs::animationSpeed, 1.0);
    // Must come before applyColours, which reads the settings back from the display, changes the
    // colours and sets them again; with the order reversed it would work on the old options.
    display->setSettings (s);

    applyColours();
}

void VisualEQDesign::applyColours()
{
    if (display == nullptr)
        return;

    auto s = display->getSettings();

    // An empty colour gives the display's own back, so an undone colour pick shows undone.
    const auto read = [this] (const juce::Identifier& property, juce::Colour& colour, juce::Colour own)
    {
        const auto text = node.getProperty (property).toString();
        colour = text.isNotEmpty() ? juce::Colour::fromString (text) : own;
    };

    // The stored text is hexadecimal ARGB, as Colour::fromString expects: "ff00ffff" gives an
    // opaque cyan.
    read (IDs::backgroundColor, s.backgroundColour, ownColours.backgroundColour);
    read (IDs::curveColor, s.curveColour, ownColours.curveColour);
    read (IDs::glowColor, s.glowColour, ownColours.glowColour);
    read (IDs::spectrumColor, s.spectrumColour, ownColours.spectrumColour);
    display->setSettings (s);
}

void VisualEQDesign::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A ValueTree listener is also told about changes in child nodes. Each band written under
    // ParametricEQ arrives here and is dropped, so its properties are not mistaken for display
    // options.
    if (tree != node)
        return;

    // Every display property shows as soon as it changes, so an inspector edit is seen at once.
    if (property == IDs::backgroundColor || property == IDs::curveColor || property == IDs::glowColor ||
        property == IDs::spectrumColor)
        applyColours();
    else if (visualEQDesignIsSettingsProperty (property))
        applySettings();
    else if (property == IDs::useOpenGL && display != nullptr)
        display->setUseOpenGL ((bool) node.getProperty (IDs::useOpenGL, false));
}

//==============================================================================
void VisualEQDesign::setLocked (bool shouldBeLocked)
{
    locked = shouldBeLocked;
    applyInterception();
}

void VisualEQDesign::applyInterception()
{
    // The second argument lets clicks through to children. Unlocked, the display refuses them and
    // they fall to the design; locked, the design itself is transparent to the mouse while its
    // display and the display's children receive it.
    setInterceptsMouseClicks (! locked, true);

    if (display != nullptr)
        display->setInterceptsMouseClicks (locked, locked);
}

void VisualEQDesign::setBoundsFromDrag (juce::Rectangle<int> bounds)
{
    if (auto* parent = getParentComponent())
    {
        // The size is capped before the position, so the upper limit for x and y cannot drop below
        // 0. In a parent 800 wide, a design 200 wide dragged to x 700 stops at 800 - 200 = 600.
        const auto width = juce::jmin (bounds.getWidth(), parent->getWidth());
        const auto height = juce::jmin (bounds.getHeight(), parent->getHeight());
        bounds = { juce::jlimit (0, parent->getWidth() - width, bounds.getX()),
                   juce::jlimit (0, parent->getHeight() - height, bounds.getY()), width, height };
    }

    // Applied last, so the minimum wins over the parent's size: in a parent 60 wide the design is
    // still 100 wide.
    bounds.setSize (juce::jmax (minimumWidth, bounds.getWidth()),
                    juce::jmax (minimumHeight, bounds.getHeight()));

    // These writes do come back to valueTreePropertyChanged, but none of its branches matches x,
    // y, w or h, so no loop arises.
    node.setProperty (IDs::x, bounds.getX(), nullptr);
    node.setProperty (IDs::y, bounds.getY(), nullptr);
    node.setProperty (IDs::w, bounds.getWidth(), nullptr);
    node.setProperty (IDs::h, bounds.getHeight(), nullptr);
    setBounds (bounds);
}

//==============================================================================
void VisualEQDesign::handleMenuResult (int result, int compIndex)
{
    switch (result)
    {
        case duplicateResult:
            callListeners (listeners, [compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
            return;

        case removeResult:
            // On the canvas the removal is one undo step like every other Remove.
            if (auto* canvas = findParentComponentOfClass<DesignCanvas>())
            {
                // The deletion may destroy this design, so nothing of it may be touched
                // afterwards; the case returns instead of going on to applySettings.
                canvas->deleteComponent (compIndex, "Remove Visual EQ");
            }
            else
            {
                // Local handles keep both trees alive even if a listener destroys this design, and
                // its members with it, during removeChild.
                auto tree = node;
                auto parent = parentTree;
                parent.removeChild (tree, nullptr);

                // The steps before it would replay onto the wrong children.
                if (auto* undo = KUndoManager::getInstance())
                    undo->clearUndoHistory();
            }
            return;

        case toggleOpenGLResult:
            // The node's listener switches the display.
            visualEQDesignToggle (node, IDs::useOpenGL, false);
            return;

        case toggleSpectrumResult:
            visualEQDesignToggle (node, IDs::showSpectrum, true);
            break;
        case toggleSpectrogramResult:
            visualEQDesignToggle (node, IDs::showSpectrogram, false);
            break;
        case toggleGlowResult:
            visualEQDesignToggle (node, IDs::enableGlow, true);
            break;
        case toggleGradientResult:
            visualEQDesignToggle (node, IDs::enableGradient, true);
            break;
        case parametricModeResult:
            // The mode numbers are shared with applySettings, whose default for a node without
            // displayMode is 0, the parametric mode.
            node.setProperty (IDs::displayMode, 0, nullptr);
            break;
        case graphicModeResult:
            node.setProperty (IDs::displayMode, 1, nullptr);
            break;
        case bothModesResult:
            node.setProperty (IDs::displayMode, 2, nullptr);
            break;
        default:
            return;
    }

    // A changed option has already been copied by the node's listener. Choosing the mode that is
    // already set changes no property and sends no notification; this call applies the settings
    // then too.
    applySettings();
}

//==============================================================================
void VisualEQDesign::bandChanged (int bandIndex, Kavrino::DSP::EQBandParameters parameters)
{
    // The result is ignored on purpose of the flow: without a selected preset the engine is left
    // alone, yet the node below still records the edit.
    handBandToEngine (bandIndex, parameters);

    // A band the node does not hold stays the engine's alone.
    const auto parametric = node.getChildWithName (IDs::ParametricEQ);

    if (parametric.isValid() && bandIndex >= 0 && bandIndex < parametric.getNumChildren())
        visualEQDesignWriteBand (parametric.getChild (bandIndex), parameters);
}

void VisualEQDesign::addBandRequested (juce::Point<float> frequencyAndGain)
{
    if (processor == nullptr)
        return;

    Kavrino::DSP::EQBandParameters band;
    band.enabled = true;
    band.type = 0;
    // The point carries frequency in x and gain in y. One at (25000, -30) is pulled in to
    // frequency 20000 and gain -24.
    band.frequency = juce::jlimit (20.0f, 20000.0f, frequencyAndGain.x);
    band.gain = juce::jlimit (-24.0f, 24.0f, frequencyAndGain.y);
    band.q = 1.0f;

    int index = -1;

    if (const auto engineBands = getEngineBandCount(); engineBands >= 0)
    {
        // The engine runs the preset's bands: the new one goes at their end.
        index = engineBands;

        // A preset is known to exist here, so a refusal means the index has reached maxBands.
        // Returning now keeps the node and the display from gaining a band the engine does not
        // run.
        if (! handBandToEngine (index, band))
            return;

        // The whole list is read back from the preset, so the display shows the new band at once,
        // at its engine position, without waiting for the next timer tick.
        const auto state = getVisualEQState (processor->getParameters().getSelectedPreset()->getState());
        bandModel.setBands (Kavrino::DSP::readParametricEQBands (state.getChildWithName (IDs::ParametricEQ)));
    }
    else
    {
        // No preset to carry it: only the display's copy takes the band.
        auto list = bandModel.getBandParameters();

        // A refused band leaves both the model and the node as they were.
        if (! list.add (band))
            return;

        index = list.size() - 1;
        bandModel.setBands (list);
    }

    auto parametric = getOrCreateChildWithType (node, IDs::ParametricEQ);
    juce::ValueTree child (IDs::Band);
    visualEQDesignWriteBand (child, band);

    // Inserting at the engine's index keeps the node's positions in step with the engine's. The
    // node may hold fewer bands, though: with 6 in the engine and 2 in the node, index 6 is out of
    // reach and the band is appended as the third.
    if (index >= 0 && index <= parametric.getNumChildren())
        parametric.addChild (child, index, nullptr);
    else
        parametric.appendChild (child, nullptr);

    if (display != nullptr)
    {
        display->bands = &bandModel;
        display->curveDirty = true;
        display->updateBandHandlePositions();
        display->repaint();
    }
}

int VisualEQDesign::getEngineBandCount() const
{
    auto* preset = processor != nullptr ? processor->getParameters().getSelectedPreset() : nullptr;

    // Kept apart from 0, which stands for a preset without bands, where the first new band goes in
    // at index 0. Callers take -1 to mean that the display's copy is the sole place for a band.
    if (preset == nullptr)
        return -1;

    const auto state = getVisualEQState (preset->getState());
    const auto parametric = state.getChildWithName (IDs::ParametricEQ);
    int count = 0;

    // Counts by type, so a child of another kind under ParametricEQ does not shift the index of
    // the next band.
    for (const auto& child : parametric)
        if (child.hasType (IDs::Band))
            ++count;

    return count;
}

bool VisualEQDesign::handBandToEngine (int bandIndex, const Kavrino::DSP::EQBandParameters& parameters)
{
    auto* preset = processor != nullptr ? processor->getParameters().getSelectedPreset() : nullptr;

    // The engine runs no more bands than its fixed storage holds.
    if (preset == nullptr || bandIndex < 0 || bandIndex >= Kavrino::DSP::ParametricEQ::maxBands)
        return false;

    // The processor parses the preset's state on this thread and hands the record to the
    // audio thread, so no band list is written under a running block.
    auto state = getVisualEQState (preset->getState());
    auto band = ensureBandChildren (getOrCreateChildWithType (state, IDs::ParametricEQ), bandIndex);
    visualEQDesignWriteBand (band, parameters);
    // On/off and type are stored under a second pair of names as well; both pairs must change
    // together, or readers of the one would disagree with readers of the other.
    band.setProperty (IDs::bandEnabled, parameters.enabled, nullptr);
    band.setProperty (IDs::bandType, parameters.type, nullptr);

    // The section takes the record now as well, so the display shows it before audio runs.
    processor->updateFromState();
    return true;
}

//==============================================================================
void VisualEQDesign::updateHoverEdges (const juce::MouseEvent& e)
{
    // The flags add up at corners: a pointer at (2, 2) lies on the left and top edges, giving 1 +
    // 2 = 3. Inside the border they are 0, which mouseDrag treats as a move.
    const auto zone = DragZone::fromPositionOnBorder (getLocalBounds(), juce::BorderSize<int> (resizeBorder),
                                                      e.getEventRelativeTo (this).getPosition());
    const auto edges = zone.getZoneFlags();

    if (edges != hoverEdges)
    {
        hoverEdges = edges;
        setMouseCursor (zone.getMouseCursor());
    }
}

void VisualEQDesign::mouseMove (const juce::MouseEvent& e)
{
    if (! locked)
        updateHoverEdges (e);
}

void VisualEQDesign::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    repaint();
    updateHoverEdges (e);
}

void VisualEQDesign::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void VisualEQDesign::mouseDown (const juce::MouseEvent& e)
{
    if (locked)
        return;

    const auto compIndex = (int) node.getProperty (IDs::compIndex, -1);

    if (e.mods.isRightButtonDown())
    {
        // The menu is asynchronous and the design may be deleted while it is open, so the callback
        // checks a safe pointer. compIndex is captured as it was at the press.
        juce::Component::SafePointer<VisualEQDesign> safeThis (this);
        contextMenu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                   [safeThis, compIndex] (int result)
                                   {
                                       if (safeThis != nullptr)
                                           safeThis->handleMenuResult (result, compIndex);
                                   });
        return;
    }

    parentTree.setProperty (IDs::selectedComp, compIndex, nullptr);
    updateHoverEdges (e);
    // mouseDrag depends on both values: edge drags start from the bounds, moves from the position.
    pressBounds = getBounds();
    pressPosition = e.getEventRelativeTo (this).getPosition();
}

void VisualEQDesign::mouseDrag (const juce::MouseEvent& e)
{
    if (locked || e.mods.isRightButtonDown())
        return;

    // No mouseMove arrives while a button is held, so the edges found at the press stay in force
    // for the whole drag.
    const DragZone zone (hoverEdges);

    if (hoverEdges != 0)
    {
        // Each step is worked out from the bounds at the press plus the total offset, so limits
        // applied to earlier steps do not add up.
        auto bounds = applyEdgeDrag (zone, pressBounds, e.getOffsetFromDragStart());

        if (e.mods.isShiftDown())
            bounds = resizeKeepingAspect (pressBounds, bounds, zone, minimumWidth, minimumHeight);

        setBoundsFromDrag (bounds);
        return;
    }

    // The pointer's position is relative to the design, which moves with it, so the difference is
    // just the step still to make. Pressed at (20, 10) and now at (25, 10), the design moves 5 to
    // the right and the pointer is back at (20, 10).
    setBoundsFromDrag (getBounds() + (e.getEventRelativeTo (this).getPosition() - pressPosition));
}

void VisualEQDesign::paint (juce::Graphics&) {}

void VisualEQDesign::paintOverChildren (juce::Graphics& g)
{
    // Over the display, which is opaque and fills the design.
    if (! hovered)
        return;

    g.setColour (juce::Colour (0xff00ffff));
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 5.0f, 2.0f);
}

void VisualEQDesign::resized()
{
    if (display != nullptr)
        display->setBounds (getLocalBounds());
}
