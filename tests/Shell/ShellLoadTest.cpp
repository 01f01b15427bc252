/*
 * Loads the prebuilt shells through JUCE's VST3 host classes, the way a host does. A scan of the
 * bundle yields a description, the description creates the instance, and the test then renders one
 * block with it.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
struct ShellCase
{
    const char* bundle;
    bool isInstrument;
    int inputs;
};

std::unique_ptr<juce::AudioPluginInstance> loadShell (const juce::String& bundleName,
                                                      juce::PluginDescription& description)
{
    juce::VST3PluginFormat format;
    const auto path = juce::File (KAVRINO_PREBUILT_SHELL_DIR).getChildFile (bundleName).getFullPathName();

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);
    // A bundle that cannot be scanned gives a null pointer, which the test's ASSERT_NE turns into
    // a failure before the plug-in is used.
    if (found.isEmpty())
        return nullptr;

    description = *found.getFirst();
    juce::String error;
    return format.createInstanceFromDescription (description, 44100.0, 512, error);
}
} // namespace

class ShellLoadTest : public testing::TestWithParam<ShellCase>
{
};

// Both shells load in a VST3 host, report their kind and buses, and render silence.
TEST_P (ShellLoadTest, LoadsAndRendersSilence)
{
    const auto param = GetParam();
    juce::PluginDescription description;
    auto plugin = loadShell (param.bundle, description);
    ASSERT_NE (plugin, nullptr) << "could not load " << param.bundle;

    EXPECT_EQ (description.isInstrument, param.isInstrument);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), param.inputs);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    plugin->prepareToPlay (44100.0, 512);
    // Filled with 0.5 so that silence cannot come from an untouched buffer: the plug-in has to
    // overwrite or clear both channels.
    juce::AudioBuffer<float> buffer (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, 0.5f);

    juce::MidiBuffer midi;
    // The note starts at sample 0, so the silence expected below holds with a key down, not just
    // when idle.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    plugin->processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Shells, ShellLoadTest,
                          testing::Values (ShellCase { "Kavrino.vst3", true, 0 },
                                           ShellCase { "KavrinoFX.vst3", false, 2 }));
