#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The links a button (or a label) offers: "None", the browser toggles, the preset steps and
    every on/off preset parameter in table order. Built afresh on each call. */
void buildButtonLinkChoices (juce::StringArray& itemTexts, juce::Array<juce::var>& itemValues);

/** The inspector page of a BUTTON node: placement, its on and off images, its toggle behaviour,
    the panel it opens and its link. */
InspectorSections createButtonSections (juce::ValueTree button);
