#pragma once

#include "Parameters/Expansion.h"

/*
    Trees merged into the project from an installed expansion still name files on the machine the
    package was made on. These walks point them at the expansion's own files.
*/

/** The file a sample path of the expansion's data stands for: the path itself when it names an
    existing file, else the expansion's own file for it (see Expansion::findSampleFile, names
    compared ignoring case). Empty text when there is none. */
juce::String resolveExpansionSampleFile (const Expansion& expansion, const juce::String& samplePath);

/** Rebinds the sampleFilePath of the node and of every node below it, where the expansion has the
    file; other paths stay as they are. No undo. */
void rebindExpansionSamplePaths (juce::ValueTree node, const Expansion& expansion);

/** For each of the given image-path properties of the node and of every node below it: when the
    file of the stored path's name lies directly in the folder, the property becomes its full
    path. Sub-folders are not searched, and links are not followed. No undo. */
void rebindExpansionImagePaths (juce::ValueTree node, const juce::StringArray& imagePathProperties,
                                const juce::File& folder);
