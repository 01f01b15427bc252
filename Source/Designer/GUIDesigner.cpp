#include "Designer/GUIDesigner.h"

#include <Parameters/Identifiers.h>

GUIDesigner::GUIDesigner (juce::ValueTree projectRoot, juce::MidiKeyboardState& keyboardState,
                          bool restoreImages)
    : projectTree (projectRoot)
    , guiNode (projectTree.getChildWithName (IDs::GUI))
{
    guiView = std::make_unique<GUIView> (projectTree, &keyboardState, restoreImages);
    zoomHolder.addAndMakeVisible (*guiView);
    viewport.setViewedComponent (&zoomHolder, false);
    addAndMakeVisible (viewport);

    // The toolbar and the inspector's column are laid out with the workspace's panels (a later
    // issue); the toggles are reachable already, so their state changes run the same handlers.
    previewButton.onClick = [this] { setPreviewToggle (previewButton.getToggleState()); };
    testModeButton.onClick = [this] { setTestModeToggle (testModeButton.getToggleState()); };
    addChildComponent (previewButton);
    addChildComponent (testModeButton);
    addChildComponent (inspector);

    guiNode.addListener (this);
    applyCanvasSize();
}

GUIDesigner::~GUIDesigner()
{
    guiNode.removeListener (this);
    viewport.setViewedComponent (nullptr, false);
    guiView.reset();
}

void GUIDesigner::setZoom (float newZoom)
{
    zoom = juce::jlimit (0.1f, 8.0f, newZoom);
    applyCanvasSize();
}

void GUIDesigner::setForcedLiveMode (bool forced)
{
    forcedLive = forced;
    guiView->setEditingAllowed (! forced);
    guiView->setPreviewMode (forced || previewToggle);
    guiView->setTestMode (forced || testModeToggle);
}

void GUIDesigner::setPreviewToggle (bool on)
{
    previewToggle = on;
    previewButton.setToggleState (on, juce::dontSendNotification);
    setForcedLiveMode (forcedLive);
}

void GUIDesigner::setTestModeToggle (bool on)
{
    testModeToggle = on;
    testModeButton.setToggleState (on, juce::dontSendNotification);
    setForcedLiveMode (forcedLive);
}

void GUIDesigner::setDrumControlCallback (DrumControlCallback callback)
{
    drumControlCallback = std::move (callback);
    // Handed on to the parameter link handler here once it exists.
}

void GUIDesigner::setLaneValueCallback (LaneValueCallback callback)
{
    laneValueCallback = std::move (callback);
    // Handed on to the parameter link handler here once it exists.
}

void GUIDesigner::setPresetParameters (PresetParameters* preset)
{
    presetParameters = preset;
    // The parameter link handler is rebuilt on the GUI tree and this preset's tree here, with
    // the two callbacks above, once it exists.
}

void GUIDesigner::resized() { viewport.setBounds (getLocalBounds()); }

void GUIDesigner::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == guiNode && (property == IDs::guiW || property == IDs::guiH))
        applyCanvasSize();
}

// The canvas keeps the design's own size, so every position it writes is a design pixel; zoom
// only scales how it is shown.
void GUIDesigner::applyCanvasSize()
{
    const int w = juce::jmax (1, (int) guiNode.getProperty (IDs::guiW, 1000));
    const int h = juce::jmax (1, (int) guiNode.getProperty (IDs::guiH, 600));

    guiView->setBounds (0, 0, w, h);
    guiView->setTransform (juce::AffineTransform::scale (zoom));
    zoomHolder.setSize (juce::roundToInt (w * zoom), juce::roundToInt (h * zoom));
}
