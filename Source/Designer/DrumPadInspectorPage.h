#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** "C-2 (0)" to "G8 (127)": the note's name with sharps, note 60 being "C3", and its number. */
juce::String drumPadMidiNoteText (int noteNumber);

/** The inspector page of a DRUMPAD node: placement, its image and colours, its note and state. */
InspectorSections createDrumPadSections (juce::ValueTree drumPad);
