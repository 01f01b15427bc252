#pragma once

#include "Designer/ParameterLinkHandler.h"

#include <functional>
#include <memory>

class PresetParameters;

/**
    The designer's link to the selected preset: the current parameter link handler, the preset it
    works on, the live state and the shell's drum and lane callbacks that every new handler gets.
*/
class DesignerLinkSession
{
public:
    using DrumControlCallback = std::function<void (const juce::String& linkID, float value)>;
    using LaneValueCallback = std::function<void (const juce::String& linkID)>;
    using ComponentValueCallback = std::function<void (const juce::ValueTree& node, float value)>;

    /** The GUI node handle is held by reference and must outlive the session. */
    DesignerLinkSession (juce::ValueTree& guiTree, ComponentValueCallback componentValueCallback);

    /** A new handler over the preset, wired and given the live state, then read back; null keeps
        the current handler. */
    void setPreset (PresetParameters* preset);
    PresetParameters* getPreset() const noexcept { return preset; }

    /** Copies the callbacks into the handler, when there is one. */
    void wireHandler();

    void setLiveMode (bool live);
    bool isLiveMode() const noexcept { return liveMode; }

    void setDrumControlCallback (DrumControlCallback callback);
    const DrumControlCallback& getDrumControlCallback() const noexcept { return drumControlCallback; }

    void setLaneValueCallback (LaneValueCallback callback);
    const LaneValueCallback& getLaneValueCallback() const noexcept { return laneValueCallback; }

    ParameterLinkHandler* getHandler() const noexcept { return handler.get(); }

private:
    juce::ValueTree& guiTree;
    ComponentValueCallback componentValueCallback;
    bool liveMode = false;
    DrumControlCallback drumControlCallback;
    LaneValueCallback laneValueCallback;
    PresetParameters* preset = nullptr;
    // The handler holds this handle by reference; a handle of our own keeps the preset's tree
    // alive even when its parameter object goes before the next setPreset.
    juce::ValueTree presetTree;
    std::unique_ptr<ParameterLinkHandler> handler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesignerLinkSession)
};
