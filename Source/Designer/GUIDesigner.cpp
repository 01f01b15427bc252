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
    setForcedLiveMode (forcedLive);
}

void GUIDesigner::setTestModeToggle (bool on)
{
    testModeToggle = on;
    setForcedLiveMode (forcedLive);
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
