#pragma once

#include "Canvas/GUIView.h"
#include "Designer/UIEditor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PresetParameters;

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

    /** The "Preview GUI Design" and "Test Mode" toggle buttons; a click (or a state change with
        notification) runs setPreviewToggle / setTestModeToggle. */
    juce::ToggleButton& getPreviewButton() noexcept { return previewButton; }
    juce::ToggleButton& getTestModeButton() noexcept { return testModeButton; }

    /** The property inspector. */
    UIEditor& getPropertyInspector() noexcept { return inspector; }

    //==============================================================================
    /** Receives the values of controls linked to drum ids; handed on to the link handler. */
    using DrumControlCallback = std::function<void (const juce::String& linkID, float value)>;
    void setDrumControlCallback (DrumControlCallback callback);
    const DrumControlCallback& getDrumControlCallback() const noexcept { return drumControlCallback; }

    /** Called after a "seqLane:" or "patternLane:" value was written to its sequencer node. */
    using LaneValueCallback = std::function<void (const juce::String& linkID)>;
    void setLaneValueCallback (LaneValueCallback callback);
    const LaneValueCallback& getLaneValueCallback() const noexcept { return laneValueCallback; }

    /** The preset the link handler works on (may be null); the handler is rebuilt on it and
        its callbacks rewired. */
    void setPresetParameters (PresetParameters* preset);
    PresetParameters* getPresetParameters() const noexcept { return presetParameters; }

    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void applyCanvasSize();

    juce::ValueTree projectTree, guiNode;
    std::unique_ptr<GUIView> guiView;
    juce::Viewport viewport;
    juce::Component zoomHolder; // the canvas's parent, sized to the zoomed canvas
    juce::ToggleButton previewButton{ "Preview GUI Design" }, testModeButton{ "Test Mode" };
    UIEditor inspector;
    DrumControlCallback drumControlCallback;
    LaneValueCallback laneValueCallback;
    PresetParameters* presetParameters = nullptr;
    float zoom = 1.0f;
    bool forcedLive = false, previewToggle = false, testModeToggle = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIDesigner)
};
