#pragma once

#include <juce_data_structures/juce_data_structures.h>

class GUIView;

/** The template builders' work on the canvas: a control added at (x, y), linked to the canonical
    parameter id, and a caption label of captionWidth x 14 at (x, y + captionOffset) when the
    caption is not empty. The writes pass no undo manager, so the undo history is cleared. */
void addCaptionedTemplateControl (GUIView& canvas, juce::ValueTree& guiTree, const juce::Identifier& type,
                                  int x, int y, const juce::String& linkID, const juce::String& caption,
                                  int captionOffset, int captionWidth);

/** A label at (x, y) with the text and font height 18. */
void addTemplateLabel (GUIView& canvas, juce::ValueTree& guiTree, int x, int y, const juce::String& text);
