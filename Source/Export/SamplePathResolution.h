#pragma once

#include <juce_data_structures/juce_data_structures.h>

class SampleParameters;

/*
    Finding a sample's audio file when the path stored in its SAMPLE node no longer
    points at it: the project came from another machine, its samples were copied into
    the plug-in's per-user folder, or they belong to an installed expansion.

    Nothing is cached: every call searches the file system again. The functions read
    only the node they are given and the file system, so the export thread may call
    them with nodes of its own copy of the project.
*/

/** The audio file the sample means, tried in this order:
    1. for a copied sample (hasBeenCopied), its "_cpy" copy in the per-user samples folder;
    2. the stored sampleFilePath, when it exists;
    3. the installed expansions (see findSampleInExpansions());
    4. the program samples folder, directly and then recursively;
    5. the per-user samples folder;
    6. the folder of the running executable.
    When nothing is found the stored path is returned, and the caller sees that it does
    not exist.
*/
juce::File resolveSampleFile (SampleParameters& sample);

/** The per-user samples folder of an exported plug-in:
    <user application data>/<companyName>/<pluginName>/"Samples". Creates the folder
    above "Samples" when it is missing (a failure is not reported); "Samples" itself is
    not created. A name that could lead out of the application data folder (a separator,
    "." or "..", an absolute path) gives an empty File and creates nothing.
*/
juce::File getUserSamplesFolder (const juce::String& companyName, const juce::String& pluginName);

/** The samples shipped with the program: the first "Samples", "Assets/Samples" or
    "Resources/Assets/Samples" folder in the executable's folder or up to six of its
    parents; otherwise "Halvorquinte"/"Kavrino"/"Samples" under the user application
    data folder, which may not exist.
*/
juce::File findProgramSamplesFolder();

/** Looks for the stored file's name in the expansions root and then in the user
    expansions folder of the sample's instrument. When the stored file sits in a folder
    named "Samples", the folder above that names the expansion it came from. An empty
    File when nothing is found.
*/
juce::File findSampleInExpansions (const juce::File& storedFile, SampleParameters& sample);

/** Looks below one expansions folder for a file named fileName in a folder named
    "Samples" (any letter case), whose parent is named expansionName exactly unless that
    is empty; root/<expansionName>/"Samples"/<fileName> is tried first. The file name is
    matched as a wildcard pattern in the search. An empty File when nothing is found.
*/
juce::File findSampleUnderExpansionRoot (const juce::File& root, const juce::String& expansionName,
                                         const juce::String& fileName);

/** Copies the existing file named by the sampleFilePath of the node and of every node
    below it (depth first, in child order) into the destination folder under its own
    file name, replacing a file of that name. Files of the same name overwrite each
    other: the last one copied stays. Copy failures are ignored.
*/
void copySampleFiles (const juce::ValueTree& tree, const juce::File& destination);

/** Makes resolveSampleFile() the resolver KavrinoModule uses to find sample files. */
void installSampleFileResolver();

/** Points the searches at another executable folder (for tests); an empty File
    restores the running executable's folder.
*/
void setSampleSearchExecutableFolderForTesting (const juce::File& folder);
