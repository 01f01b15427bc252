#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The built fixture plug-ins, copied under a name of their own with a behaviour file. */
namespace PlaygroundFixturePlugins
{
/** ~/.vst3 of the test's HOME, emptied, and no scan cache. */
juce::File freshUserVST3Folder();

/** Copies the fixture instrument (or effect) to folder/<name>.vst3 with its module renamed to
    match and the behaviour words (see FixturePluginProcessor.h) in its Resources folder. */
juce::File stage (const juce::File& folder, const juce::String& name, bool instrument,
                  const juce::String& behaviour = {});

/** A bundle folder with Contents/x86_64-linux/<name>.so made of the given bytes. */
juce::File stageFakeModule (const juce::File& folder, const juce::String& name, const juce::String& bytes);

/** Renders one block of the instance with a note held; the peak of channel 0. */
float playOneBlock (juce::AudioPluginInstance& instance);
} // namespace PlaygroundFixturePlugins
