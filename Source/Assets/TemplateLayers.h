#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Gives a finished template's GUI tree one designer layer per component, in a fixed stacking
    order (browsers, browser controls, other controls, displays, containers, images; among
    equals the later-added first), and sets the components' layerID to their layer. The tree's
    LAYERS child is emptied first (or created). An invalid tree is left alone. */
void buildTemplateLayers (juce::ValueTree gui);

/** The designer layer name of a template component: what it is, and its link or text. */
juce::String makeTemplateLayerName (const juce::ValueTree& component);
