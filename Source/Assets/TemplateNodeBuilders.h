#pragma once

#include <juce_data_structures/juce_data_structures.h>

/*
    The template builders' shared steps. They build detached nodes with the values they are
    given and never touch a tree or the undo manager.

    The professional template steps (knob, fader and keyboard factories, captions, toggle
    buttons, panel and tabbed containers with their tabs, the browser controls, the template
    layers, the granular visual pruning and refresh, the PNG writer and the point lists) come
    with the templates issue (a later issue).
*/

/** A LABEL node with exactly these values (no fitting). */
juce::ValueTree createDefaultLabelNode (int labelIndex, int compIndex, int x, int y, int w, int h,
                                        const juce::String& textColor, const juce::String& text,
                                        double fontHeight, const juce::String& typeface);

/** A new LAYERLINKIDS node holding one LINKID child with an empty linkID. */
juce::ValueTree createLayerLinkIdsNode();
