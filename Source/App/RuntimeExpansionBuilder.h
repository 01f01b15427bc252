#pragma once

#include "Playground/Playground.h"

#include <Parameters/ExpansionManager.h>

#include <functional>
#include <vector>

/**
    Turns the Playground's rendered one-shots into presets of an installed expansion (made when
    no expansion of that name, ignoring case, exists): one preset per preset name, ignoring case,
    with a layer that maps each capture's file onto its own note. A second run with the same
    name adds to the same expansion, reusing identical samples and numbering its presets on.

    On success the expansion is rescanned and selected, projectModified runs and folder is the
    expansion's folder; otherwise error holds the message. Message thread only.
*/
bool createRuntimeExpansionFromCaptures (ExpansionManager& manager, const juce::String& expansionName,
                                         const std::vector<Playground::OneShotCapture>& captures,
                                         juce::File& folder, juce::String& error,
                                         const std::function<void()>& projectModified);
