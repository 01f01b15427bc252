/*
 * Rebuilds the parameter link handler for each preset and carries the session's settings over to
 * it. The live state and the callbacks are stored here as well as in the handler, so they can be
 * set before there is a preset.
 */
#include "Designer/DesignerLinkSession.h"

#include <Parameters/PresetParameters.h>

DesignerLinkSession::DesignerLinkSession (juce::ValueTree& guiTreeToUse, ComponentValueCallback callback)
    : guiTree (guiTreeToUse)
    , componentValueCallback (std::move (callback))
{
}

void DesignerLinkSession::setPreset (PresetParameters* newPreset)
{
    if (newPreset == nullptr)
        return;

    preset = newPreset;
    // The old handler goes first, because it refers to presetTree, which is about to be pointed at
    // another preset's state.
    handler.reset();
    presetTree = preset->getState();
    handler = std::make_unique<ParameterLinkHandler> (guiTree, presetTree);
    wireHandler();
    handler->setLiveMode (liveMode);
    // Comes last, so the callbacks and live state are in place when the components are updated.
    handler->updateAllComponents();
}

void DesignerLinkSession::wireHandler()
{
    if (handler == nullptr)
        return;

    handler->componentValueCallback = componentValueCallback;
    handler->drumControlCallback = drumControlCallback;
    handler->laneValueCallback = laneValueCallback;
}

void DesignerLinkSession::setLiveMode (bool live)
{
    liveMode = live;

    if (handler != nullptr)
        handler->setLiveMode (live); // turning it on restarts the macro motion clock
}

void DesignerLinkSession::setDrumControlCallback (DrumControlCallback callback)
{
    drumControlCallback = std::move (callback);

    if (handler != nullptr)
        handler->drumControlCallback = drumControlCallback;
}

void DesignerLinkSession::setLaneValueCallback (LaneValueCallback callback)
{
    laneValueCallback = std::move (callback);

    if (handler != nullptr)
        handler->laneValueCallback = laneValueCallback;
}
