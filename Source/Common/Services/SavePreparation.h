#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*
    Before a project is written or exported, its GUI tree is made self-contained: components
    inside tabbed containers and panels get their parent references, imported fonts are written
    into the tree and every image the design uses is embedded, scaled to the size it is shown at.
*/

/** Prepares the project tree's GUI subtree for saving, in place and without undo. */
void prepareStateForSave (juce::ValueTree projectState);

/** Embeds the images of the node and of every node below it (IMAGES and LAYERS are skipped). */
void embedComponentImages (juce::ValueTree node, juce::ValueTree projectState,
                           juce::ValueTree fallbackImages);

/** Embeds one image of a component node unless a large enough copy is embedded already. */
void embedComponentImage (const juce::String& sourcePath, const juce::String& imageName,
                          juce::ValueTree componentNode, bool filmstrip, bool scaleByHeight,
                          juce::ValueTree fallbackImages);

/** Encodes the image of the source file, scaled to the component node's size, into IMAGES. */
void saveBase64Image (const juce::File& sourceFile, const juce::String& imageName,
                      juce::ValueTree componentNode, bool replace, bool filmstrip, bool scaleByHeight,
                      juce::ValueTree images);

/** Encodes the background image unscaled into IMAGES, replacing any node of that name. */
void saveBase64BackgroundImage (const juce::File& sourceFile, const juce::String& imageName,
                                juce::ValueTree images);
