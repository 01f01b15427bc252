/*
 * Builds VST3 bundles on disk for the tests and plays one block through a loaded instance. A
 * staged bundle is a renamed copy of a built fixture, and an optional behaviour file inside it
 * lets the same build act as a sound, crashing or hanging plug-in. Call freshUserVST3Folder before
 * staging into its folder, because it empties that folder and drops the scan cache.
 */
#include "PlaygroundFixturePlugins.h"

#include "TestPaths.h"
#include "TestSupport.h"

#include "Playground/PlaygroundScanCache.h"

juce::File PlaygroundFixturePlugins::freshUserVST3Folder()
{
    // Each test starts with no remembered list.
    PlaygroundScanCache::cacheFile().deleteFile();
    return TestSupport::freshFolder (".vst3");
}

juce::File PlaygroundFixturePlugins::stage (const juce::File& folder, const juce::String& name,
                                            bool instrument, const juce::String& behaviour)
{
    const juce::File built (instrument ? KAVRINO_PLAYGROUND_FIXTURE_SYNTH
                                       : KAVRINO_PLAYGROUND_FIXTURE_EFFECT);
    const auto bundle = folder.getChildFile (name + ".vst3");
    bundle.deleteRecursively();
    if (! built.copyDirectoryTo (bundle))
        return {};

    const auto modules = bundle.getChildFile ("Contents/x86_64-linux");
    // The copied module still has the fixture's name, while a VST3 bundle's module is expected to
    // share the bundle's name.
    modules.getChildFile (built.getFileNameWithoutExtension() + ".so")
        .moveFileTo (modules.getChildFile (name + ".so"));
    const auto resources = bundle.getChildFile ("Contents/Resources");
    resources.createDirectory();
    if (behaviour.isNotEmpty())
        resources.getChildFile ("fixture-behaviour.txt").replaceWithText (behaviour);

    return bundle;
}

juce::File PlaygroundFixturePlugins::stageFakeModule (const juce::File& folder, const juce::String& name,
                                                      const juce::String& bytes)
{
    const auto bundle = folder.getChildFile (name + ".vst3");
    const auto module = bundle.getChildFile ("Contents/x86_64-linux/" + name + ".so");
    module.getParentDirectory().createDirectory();
    module.replaceWithText (bytes);
    return bundle;
}

float PlaygroundFixturePlugins::playOneBlock (juce::AudioPluginInstance& instance)
{
    // JUCE processes in place, so the buffer needs room for the larger of inputs and outputs: six
    // channels for a six-output instrument.
    juce::AudioBuffer<float> buffer (
        juce::jmax (2, instance.getTotalNumOutputChannels(), instance.getTotalNumInputChannels()), 512);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 0.9f), 0);
    instance.processBlock (buffer, midi);
    return buffer.getMagnitude (0, 0, buffer.getNumSamples());
}
