#pragma once

#include "Parameters/Expansion.h"

/*
    Trees merged into the project from an installed expansion still name files on the machine the
    package was made on. These walks point them at the expansion's own files.
*/

/** The file a sample path of the expansion's data stands for, always inside the expansion's
    folder (see Expansion::findSampleFile, names compared ignoring case): a package must not
    pull the user's other files into the project. Empty text when there is none. */
juce::String resolveExpansionSampleFile (const Expansion& expansion, const juce::String& samplePath);

/** Rebinds the sampleFilePath of the node and of every node below it to the expansion's file;
    a path the expansion has no file for is cleared. No undo. */
void rebindExpansionSamplePaths (juce::ValueTree node, const Expansion& expansion);

/** The image and sample path properties a skin may set. */
const juce::StringArray& getSkinPathProperties();

/** For each skin path property of the node and of every node below it: the file of that name in
    the expansion's "GUI/Images", else the expansion's file for the path as for samples, else the
    property is cleared. No undo. */
void rebindExpansionSkinPaths (juce::ValueTree node, const Expansion& expansion);

/** For each of the given image-path properties of the node and of every node below it: when the
    file of the stored path's name lies directly in the folder, the property becomes its full
    path. Sub-folders are not searched, and links are not followed. No undo. */
void rebindExpansionImagePaths (juce::ValueTree node, const juce::StringArray& imagePathProperties,
                                const juce::File& folder);
