#include "App/ControlValueRouter.h"

#include "Designer/GUIDesigner.h"

#include <Engine/AudioModuleManager.h>

ControlValueRouter::ControlValueRouter (Context contextToUse)
    : context (std::move (contextToUse))
{
}

ControlValueRouter::~ControlValueRouter() = default;

void ControlValueRouter::routeKnob (const juce::String&, float) {}
void ControlValueRouter::routeFader (const juce::String&, float) {}
void ControlValueRouter::routeToggle (const juce::String&, float) {}
bool ControlValueRouter::applyMacroTargetsViaEngine (const juce::ValueTree&, float) { return false; }
bool ControlValueRouter::routeLaneLinkValue (const juce::String&, float) { return false; }

bool ControlValueRouter::routeValueToStepSequencer (const juce::String&, float, juce::ValueTree, juce::ValueTree)
{
    return false;
}

bool ControlValueRouter::routeValueToPatternGrid (const juce::String&, float, juce::ValueTree, juce::ValueTree)
{
    return false;
}

void ControlValueRouter::applyMacroTargetValue (const juce::String&, float) {}
float ControlValueRouter::readSequencerLinkValue (const juce::String&, float fallback) { return fallback; }
void ControlValueRouter::applyInstrumentStateToEffects() {}
juce::ValueTree ControlValueRouter::findNodeByLinkID (const juce::ValueTree&, const juce::String&) { return {}; }
juce::ValueTree ControlValueRouter::findComponentStateByIndex (const juce::ValueTree&, int) { return {}; }
juce::String ControlValueRouter::describeStepSequencerTarget (const juce::String& id) { return id; }
juce::String ControlValueRouter::describePatternGridTarget (const juce::String& id) { return id; }
juce::String ControlValueRouter::translateLegacyVisualEQLinkID (const juce::String& id) { return id; }
float ControlValueRouter::clamp01 (float value) noexcept { return juce::jlimit (0.0f, 1.0f, value); }
int ControlValueRouter::parseLayerTargetIndex (const juce::String& layerID) { return layerID.getIntValue(); }
