/*
 * Runs the designer workspace: it holds a canvas built from the project tree, scales and scrolls
 * it inside a viewport, and passes control values between canvas and link session. Size changes on
 * the GUI node, layout and zoom input end in applyZoom, which places the canvas from the design
 * size, the zoom level and the last laid-out area. The two toggles and the forced mode decide
 * together whether the link session is live. The canvas can be replaced at run time, so methods
 * test guiView first and the command object fetches it through a callback.
 */
#include "Designer/GUIDesigner.h"

#include "Designer/DesignerTemplateBuilders.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/PresetParameters.h>

namespace
{
constexpr int guiDesignerColumnWidth = 460;
constexpr int guiDesignerPresetBarHeight = 75;
constexpr int guiDesignerButtonHeight = 35;
constexpr float guiDesignerMinimumZoom = 0.1f;
constexpr float guiDesignerMaximumZoom = 6.0f;
// Zoom changes smaller than this count as none, so further steps at either limit cause no new
// placement.
constexpr float guiDesignerZoomTolerance = 1.0e-4f;
} // namespace

// The initialiser list runs while guiTree is still an invalid tree; the body assigns the GUI child
// afterwards. The canvas and the inspector are built from the project root, so they don't depend
// on that assignment. The listener is added after it, and applyZoom comes last because it needs
// both the canvas and the GUI node.
GUIDesigner::GUIDesigner (juce::ValueTree projectRoot, InstrumentParameters& instrument, bool restoreImages,
                          juce::MidiKeyboardState& keyboard)
    : stateTree (projectRoot)
    , instrumentParameters (instrument)
    , linkSession (guiTree,
                   [this] (const juce::ValueTree& node, float value) { setCanvasControlValue (node, value); })
    , commands (guiTree, [this] { return guiView.get(); })
    , presetManager (instrument)
    , keyboardState (keyboard)
{
    createCanvas (restoreImages);
    uiEditor = std::make_unique<UIEditor> (stateTree);

    guiTree = stateTree.getChildWithName (IDs::GUI);
    guiTree.addListener (this);

    setPresetParameters (instrumentParameters.getSelectedPreset());

    previewToggle.onClick = [this] { previewToggleClicked(); };
    testModeToggle.onClick = [this] { testModeToggleClicked(); };
    sendToPlaygroundButton.onClick = [this] { sendToPlaygroundClicked(); };
    // The second argument also delivers events from nested children, so the wheel zooms with the
    // mouse over the canvas or its controls.
    addMouseListener (&wheelListener, true);

    // False keeps the viewport from deleting the holder, which is a member of this class.
    viewport.setViewedComponent (&zoomHolder, false);
    addAndMakeVisible (viewport);
    addAndMakeVisible (*uiEditor);
    addAndMakeVisible (presetManager);
    addAndMakeVisible (previewToggle);
    addAndMakeVisible (testModeToggle);
    addAndMakeVisible (sendToPlaygroundButton);
    setWantsKeyboardFocus (true);

    ThemeManager::getInstance().addListener (this);
    applyZoom();
}

// Listeners come off first so no callback reaches a half-destroyed workspace. The viewport then
// lets go of the holder before the canvas inside it is destroyed.
GUIDesigner::~GUIDesigner()
{
    removeMouseListener (&wheelListener);
    guiTree.removeListener (this);
    ThemeManager::getInstance().removeListener (this);
    viewport.setViewedComponent (nullptr, false);
    guiView.reset();
}

// Destroys the old canvas before the new one is constructed, so two never exist together and
// guiView is null in between. A pointer obtained earlier from getGUIView dangles after this call.
// The new canvas has no bounds or transform until applyZoom runs.
void GUIDesigner::createCanvas (bool restoreImages)
{
    if (guiView != nullptr)
        zoomHolder.removeChildComponent (guiView.get());

    guiView.reset();
    guiView = std::make_unique<GUIView> (stateTree, &keyboardState, restoreImages);
    zoomHolder.addAndMakeVisible (*guiView);
}

void GUIDesigner::setZoom (float newZoom)
{
    zoomLevel = juce::jlimit (guiDesignerMinimumZoom, guiDesignerMaximumZoom, newZoom);
    applyZoom();
}

void GUIDesigner::zoomBy (float factor)
{
    if (guiView == nullptr)
        return;

    // Clamping comes before the comparison: at zoom 6 a step of 1.1 gives 6.6, is cut back to 6
    // and changes nothing.
    const auto newZoom = juce::jlimit (guiDesignerMinimumZoom, guiDesignerMaximumZoom, zoomLevel * factor);

    if (std::abs (newZoom - zoomLevel) >= guiDesignerZoomTolerance)
    {
        zoomLevel = newZoom;
        applyZoom();
    }
}

void GUIDesigner::zoomToFit()
{
    const int w = guiTree.getProperty (IDs::guiW, 1000);
    const int h = guiTree.getProperty (IDs::guiH, 600);

    // Also keeps the divisions below from dividing by zero.
    if (guiView == nullptr || w <= 0 || h <= 0)
        return;

    const auto area = getZoomArea();
    // The smaller ratio wins so that both sides fit. A 1000 x 600 design in an 800 x 600 area
    // gives min (1.0, 0.8) = 0.8. An area side of 0 counts as 1, and the result is still held
    // within the zoom limits.
    const auto fit = juce::jlimit (guiDesignerMinimumZoom, guiDesignerMaximumZoom,
                                   juce::jmin ((float) juce::jmax (1, area.getHeight()) / (float) h,
                                               (float) juce::jmax (1, area.getWidth()) / (float) w));

    if (std::abs (fit - zoomLevel) >= guiDesignerZoomTolerance)
    {
        zoomLevel = fit;
        applyZoom();
    }
}

// Falls back to the whole workspace while the canvas area is empty, either before the first layout
// or when the column takes the full width.
juce::Rectangle<int> GUIDesigner::getZoomArea() const
{
    return canvasArea.getWidth() > 0 && canvasArea.getHeight() > 0 ? canvasArea : getLocalBounds();
}

bool GUIDesigner::keyPressed (const juce::KeyPress& key)
{
    switch (DesignerCommands::getZoomKey (key))
    {
        case DesignerCommands::ZoomKey::fit:
            zoomToFit();
            return true;
        case DesignerCommands::ZoomKey::zoomIn:
            zoomBy (1.1f);
            return true;
        case DesignerCommands::ZoomKey::zoomOut:
            // The reciprocal of 1.1, so one step out undoes one step in unless a limit cut it
            // short.
            zoomBy (0.9090909f);
            return true;
        case DesignerCommands::ZoomKey::none:
            break;
    }

    return false;
}

void GUIDesigner::CanvasWheelListener::mouseWheelMove (const juce::MouseEvent& e,
                                                       const juce::MouseWheelDetails& wheel)
{
    // Wheel moves without the command modifier, or with almost no vertical part, are left alone.
    // Only the sign of the movement counts below, so a fast spin zooms no further per event than a
    // slow one.
    if (designer == nullptr || ! e.mods.isCommandDown() || std::abs (wheel.deltaY) < 1.0e-4f)
        return;

    designer->zoomBy (wheel.deltaY > 0.0f ? 1.1f : 0.9090909f);
}

//==============================================================================
void GUIDesigner::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    DesignerCommands::getAllCommands (ids);
}

void GUIDesigner::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    DesignerCommands::getCommandInfo (commandID, info);
}

bool GUIDesigner::perform (const InvocationInfo& info) { return commands.perform (info); }

//==============================================================================
void GUIDesigner::setLiveState (bool live) { linkSession.setLiveMode (live); }

void GUIDesigner::previewToggleClicked()
{
    // Live is on when either toggle is on, so switching preview off while test mode is on keeps
    // the session live.
    setLiveState (previewToggle.getToggleState() || testModeToggle.getToggleState());

    if (guiView != nullptr)
        guiView->setPreviewMode (previewToggle.getToggleState());
}

void GUIDesigner::testModeToggleClicked()
{
    const bool on = testModeToggle.getToggleState();
    setLiveState (previewToggle.getToggleState() || on);

    if (guiView != nullptr)
        guiView->setTestMode (on);

    auto& defaults = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto green = juce::Colour (0xff008000);
    // Switching off writes the default look-and-feel's colour back as an explicit colour; it
    // doesn't remove the override.
    testModeToggle.setColour (juce::ToggleButton::tickColourId,
                              on ? green : defaults.findColour (juce::ToggleButton::tickColourId));
    testModeToggle.setColour (juce::ToggleButton::tickDisabledColourId,
                              on ? green : defaults.findColour (juce::ToggleButton::tickDisabledColourId));
    testModeToggle.repaint();
}

// The toggles themselves are not touched, which is what lets a release restore the modes from
// them: with preview on and test mode off, the canvas returns to preview only and stays live.
// Without a canvas the call does nothing, and the live state is left as it was.
void GUIDesigner::setForcedLiveMode (bool forced)
{
    if (guiView == nullptr)
        return;

    guiView->setEditingAllowed (! forced);

    if (forced)
    {
        guiView->setPreviewMode (true);
        guiView->setTestMode (true);
        setLiveState (true);
        return;
    }

    guiView->setPreviewMode (previewToggle.getToggleState());
    guiView->setTestMode (testModeToggle.getToggleState());
    setLiveState (previewToggle.getToggleState() || testModeToggle.getToggleState());
}

void GUIDesigner::setPreviewToggle (bool on)
{
    // Sent without notification and followed by a direct call, so the handler runs exactly once,
    // even if the toggle already had this state.
    previewToggle.setToggleState (on, juce::dontSendNotification);
    previewToggleClicked();
}

void GUIDesigner::setTestModeToggle (bool on)
{
    testModeToggle.setToggleState (on, juce::dontSendNotification);
    testModeToggleClicked();
}

void GUIDesigner::sendToPlaygroundClicked()
{
    auto* parent = getParentComponent();
    auto* preset = instrumentParameters.getSelectedPreset();

    // Needs a parent, a grandparent and a selected preset; otherwise the click has no effect.
    if (parent == nullptr || parent->getParentComponent() == nullptr || preset == nullptr)
        return;

    auto name = instrumentParameters.getInstrumentName();

    if (name.isEmpty())
        name = preset->getState().getProperty (IDs::presetName, "Untitled GUI").toString();

    if (onSendToPlayground != nullptr)
        onSendToPlayground (preset->getState().createCopy(), name);
}

//==============================================================================
void GUIDesigner::setDrumControlCallback (DrumControlCallback callback)
{
    linkSession.setDrumControlCallback (std::move (callback));
}

void GUIDesigner::setLaneValueCallback (LaneValueCallback callback)
{
    linkSession.setLaneValueCallback (std::move (callback));
}

void GUIDesigner::wireParameterLinkHandlerCallbacks() { linkSession.wireHandler(); }

void GUIDesigner::setPresetParameters (PresetParameters* preset)
{
    linkSession.setPreset (preset);
    repaint();
}

// Also serves as the callback given to the link session in the constructor. The node's type
// selects the control list, and the index property of that type selects the entry.
void GUIDesigner::setCanvasControlValue (const juce::ValueTree& node, float value)
{
    if (guiView == nullptr)
        return;

    auto& designs = guiView->getDesigns();

    // A missing index reads as -1 and yields null, as does one past the end, such as 3 in a list
    // of three.
    const auto at = [&node] (const auto& list, const juce::Identifier& indexProperty)
    {
        const int index = (int) node.getProperty (indexProperty, -1);
        return index >= 0 && index < list.size() ? list[index] : nullptr;
    };

    if (node.hasType (IDs::KNOB))
    {
        if (auto* knob = at (designs.knobs, IDs::knobIndex))
            knob->setSliderValue (value);
    }
    else if (node.hasType (IDs::FADER))
    {
        if (auto* fader = at (designs.faders, IDs::faderIndex))
            fader->setSliderValue (value);
    }
    else if (node.hasType (IDs::DROPDOWN))
    {
        if (auto* dropDown = at (designs.dropDowns, IDs::dropDownIndex))
            dropDown->setNormalizedValue (value);
    }
    else if (node.hasType (IDs::BUTTON))
    {
        if (auto* button = at (designs.buttons, IDs::buttonIndex))
            button->setComponentValue (value);
    }
}

void GUIDesigner::duplicateSelection()
{
    // A selectedComp of 0, or none stored, means nothing is selected.
    if ((int) guiTree.getProperty (IDs::selectedComp, 0) > 0 && guiView != nullptr)
        guiView->duplicateSelection();
}

void GUIDesigner::resetToBlankGUI()
{
    auto blank = createDefaultGuiState();
    blank.appendChild (juce::ValueTree (IDs::IMAGES), nullptr);
    // Copies into the existing node without undo, so the listener and other holders of this node
    // stay attached. The old canvas is still alive while the children are swapped.
    guiTree.copyPropertiesAndChildrenFrom (blank, nullptr);

    // The steps before would replay by child position onto the new design's nodes.
    if (auto* undo = KUndoManager::getInstance())
        undo->clearUndoHistory();

    // Built only after the tree holds the blank design, and without restoring stored images.
    createCanvas (false);

    if (std::abs (zoomLevel - 1.0f) >= 1.0e-4f)
        zoomLevel = 1.0f;

    applyZoom();
    resized();
}

//==============================================================================
void GUIDesigner::addKnob (int x, int y, const juce::String& linkID, const juce::String& caption)
{
    if (guiView != nullptr)
        addCaptionedTemplateControl (*guiView, guiTree, IDs::KNOB, x, y, linkID, caption, 56, 54);
}

void GUIDesigner::addFader (int x, int y, const juce::String& linkID, const juce::String& caption)
{
    if (guiView != nullptr)
        addCaptionedTemplateControl (*guiView, guiTree, IDs::FADER, x, y, linkID, caption, 122, 40);
}

void GUIDesigner::addButton (int x, int y, const juce::String& linkID, const juce::String& caption)
{
    if (guiView != nullptr)
        addCaptionedTemplateControl (*guiView, guiTree, IDs::BUTTON, x, y, linkID, caption, 32, 50);
}

void GUIDesigner::addLabel (int x, int y, const juce::String& text)
{
    if (guiView != nullptr)
        addTemplateLabel (*guiView, guiTree, x, y, text);
}

//==============================================================================
void GUIDesigner::resized()
{
    auto bounds = getLocalBounds();
    juce::Component* column[] = { &presetManager, &previewToggle, &testModeToggle, &sendToPlaygroundButton,
                                  uiEditor.get() };

    // While the inspector sits in another parent, the column belongs to that parent and neither
    // its bounds nor its visibility may be changed here.
    if (uiEditor->getParentComponent() == this)
    {
        if (sidePanelShown)
        {
            for (auto* c : column)
                c->setVisible (true);

            // Removing the column shrinks bounds, and the viewport gets the rest. At 1400 x 900
            // the column is 460 wide and the viewport 940; the bar takes 75, the three buttons
            // 105, and the inspector the remaining 720.
            auto area = bounds.removeFromRight (juce::jmin (guiDesignerColumnWidth, bounds.getWidth()));
            presetManager.setBounds (
                area.removeFromTop (juce::jmin (area.getHeight(), guiDesignerPresetBarHeight)));

            for (juce::Component* button :
                 { (juce::Component*) &previewToggle, (juce::Component*) &testModeToggle,
                   (juce::Component*) &sendToPlaygroundButton })
                button->setBounds (
                    area.removeFromTop (juce::jmin (area.getHeight(), guiDesignerButtonHeight)));

            uiEditor->setBounds (area);
        }
        else
        {
            for (auto* c : column)
                c->setVisible (false);
        }
    }

    viewport.setBounds (bounds);
    // Stored before applyZoom, which centres the canvas in this area.
    canvasArea = bounds;
    applyZoom();
}

// A tree listener also hears changes in child nodes, so the property name is what filters here. A
// new design size needs a fresh placement of the canvas.
void GUIDesigner::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == IDs::guiW || property == IDs::guiH)
    {
        resized();

        if (guiView != nullptr)
            guiView->repaint();
    }
}

// The canvas keeps the design's own size, so every position it writes is a design pixel; zoom
// only scales how it is shown. The area is the viewport's: a canvas smaller than it sits centred
// in the holder, a larger one makes the holder its size and is scrolled to its centre, which puts
// it where an equal overhang on both sides would.
void GUIDesigner::applyZoom()
{
    const int w = guiTree.getProperty (IDs::guiW, 1000);
    const int h = guiTree.getProperty (IDs::guiH, 600);

    if (guiView == nullptr || w <= 0 || h <= 0)
        return;

    const auto area = getZoomArea();
    const int scaledW = juce::roundToInt ((float) w * zoomLevel);
    const int scaledH = juce::roundToInt ((float) h * zoomLevel);
    // Integer division truncates toward zero, also for an overhang.
    const int offsetX = (area.getWidth() - scaledW) / 2;
    const int offsetY = (area.getHeight() - scaledH) / 2;

    guiView->setBounds (0, 0, w, h);
    // Translation follows the scale, so the offset is in viewport pixels and isn't multiplied by
    // the zoom. In a 1200 x 800 area, a 1000 x 600 design at 0.5 becomes 500 x 300 and is moved by
    // (350, 250).
    guiView->setTransform (juce::AffineTransform::scale (zoomLevel).translated (
        (float) juce::jmax (0, offsetX), (float) juce::jmax (0, offsetY)));
    // The holder must have its new size before the scroll position is set, because the viewport
    // limits the position to its content. At zoom 2 the same design is 2000 x 1200, the offsets
    // are -400 and -200, and the view scrolls to (400, 200).
    zoomHolder.setSize (juce::jmax (scaledW, area.getWidth()), juce::jmax (scaledH, area.getHeight()));
    viewport.setViewPosition (juce::jmax (0, -offsetX), juce::jmax (0, -offsetY));
}
