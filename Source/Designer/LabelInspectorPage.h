#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The page of a LABEL node: position and size, text and dynamic on/off texts, font and colour,
    and its link, toggle and panel rows. */
InspectorSections createLabelSections (juce::ValueTree labelNode);

/** The label's "Control Link" items: "None", the browser toggles, the preset steps, then the
    instrument's on/off parameters in table order (display name shown, id stored). */
void buildLabelLinkChoices (juce::StringArray& itemTexts, juce::Array<juce::var>& itemValues);
