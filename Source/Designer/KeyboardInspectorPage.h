#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The inspector page of a KEYBOARD node: placement, the key colours and key size, and the
    range of keys it offers. */
InspectorSections createKeyboardSections (juce::ValueTree keyboard);
