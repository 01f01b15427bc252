#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class SampleParameters;

/*
    Finding the audio file a SAMPLE node means. Where a project's samples may have
    moved to (copies in the plug-in's data folder, installed expansions, the program's
    own samples) is the program's knowledge, so the program installs a resolver at
    start-up; the engine and the editors here only call locateSampleFile().
*/

/** Finds the audio file to read for a sample; the result may not exist. */
using SampleFileResolver = std::function<juce::File (SampleParameters&)>;

/** Installs the resolver that locateSampleFile() uses; an empty function removes it.
    Message thread only.
*/
void setSampleFileResolver (SampleFileResolver resolver);

/** The audio file to read for the sample: what the installed resolver returns or, with
    none installed, the file its stored sampleFilePath names. Callers check that the file
    exists before they read it. Message thread only.
*/
juce::File locateSampleFile (SampleParameters& sample);

/** The file a stored sampleFilePath names: an empty File when the text is empty or not
    an absolute path (a relative path would otherwise be read against whatever the
    working folder happens to be).
*/
juce::File sampleFileFromStoredPath (const juce::String& storedPath);
