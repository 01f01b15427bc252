#pragma once

#include "Canvas/GUIView.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The GUI designer's workspace, as far as the canvas needs it so far: it owns the one canvas,
    keeps it at the design's guiW x guiH and shows zoom as a scale transform. The program
    replaces the whole workspace (and with it the canvas) when a project's sampler is reloaded.
    The workspace's panels, inspector and toggles come with later issues.
*/
class GUIDesigner : public juce::Component, private juce::ValueTree::Listener
{
public:
    /** With restoreImages the canvas shows the images stored in the project (the program sets
        it when it rebuilds the designer after a load). */
    GUIDesigner (juce::ValueTree projectRoot, juce::MidiKeyboardState& keyboardState,
                 bool restoreImages = false);
    ~GUIDesigner() override;

    GUIView* getGUIView() const noexcept { return guiView.get(); }

    /** The zoom of the canvas, 1 = 100 %; kept in 0.1 .. 8. */
    void setZoom (float newZoom);
    float getZoom() const noexcept { return zoom; }

    /** While forced, the canvas is live (preview and test mode on) and cannot be edited. */
    void setForcedLiveMode (bool forced);

    /** The "Preview GUI Design" and "Test Mode" toggles, which the forced mode falls back to. */
    void setPreviewToggle (bool on);
    void setTestModeToggle (bool on);

    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void applyCanvasSize();

    juce::ValueTree projectTree, guiNode;
    std::unique_ptr<GUIView> guiView;
    juce::Viewport viewport;
    juce::Component zoomHolder; // the canvas's parent, sized to the zoomed canvas
    float zoom = 1.0f;
    bool forcedLive = false, previewToggle = false, testModeToggle = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIDesigner)
};
