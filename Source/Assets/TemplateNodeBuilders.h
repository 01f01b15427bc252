#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The template builders' shared steps. The later templates issue adds the rest of them here.

/** A LABEL node with exactly these values (no fitting). */
juce::ValueTree createDefaultLabelNode (int labelIndex, int compIndex, int x, int y, int w, int h,
                                        const juce::String& textColor, const juce::String& text,
                                        double fontHeight, const juce::String& typeface);

/** A new LAYERLINKIDS node holding one LINKID child with an empty linkID. */
juce::ValueTree createLayerLinkIdsNode();
