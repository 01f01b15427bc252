#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The page of a DROPDOWN node: position, tab and panel, colours and typeface, and its link,
    preset-type and panel-switching rows. */
InspectorSections createDropDownSections (juce::ValueTree dropDownNode);
