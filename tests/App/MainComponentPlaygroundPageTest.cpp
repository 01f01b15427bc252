/*
 * Drives a real MainComponent with fake dialogs to check that the Playground page comes to the
 * front when selected, and that files handed to its one-shot maker's callback become samples of
 * the selected preset. Two short WAV files go into a scratch folder and through the callback. The
 * import is then awaited by pumping until the mapping editor is idle, and after that the samples
 * of the preset's layers are summed.
 */
#include "App/MainComponent.h"
#include "FakeAppDialogs.h"
#include "TestSupport.h"

#include "Playground/OneShotMaker.h"

#include <Parameters/DefaultTrees.h>
#include <gtest/gtest.h>

namespace
{
Playground* playgroundPageOf (MainComponent& mc)
{
    // Looks at direct children by type, so a Playground nested deeper would give null.
    for (auto* child : mc.getChildren())
        if (auto* page = dynamic_cast<Playground*> (child))
            return page;
    return nullptr;
}

juce::File playgroundPageCapture (const juce::File& folder, const juce::String& name)
{
    const auto file = folder.getChildFile (name);
    // 4410 frames at 44100 Hz are a tenth of a second; 0.06 radians per frame gives a sine of
    // about 421 Hz.
    juce::AudioBuffer<float> audio (2, 4410);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            audio.setSample (channel, i, 0.2f * std::sin ((float) i * 0.06f));
    juce::WavAudioFormat format;
    // The writer owns the stream, and its destruction on return completes the file before a caller
    // imports it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}
} // namespace

TEST (MainComponentPlaygroundPage, ShowsOnPageSixAndSendsCapturesToTheSampleEditor)
{
    FakeAppDialogs dialogs;
    auto mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
    mc->setSize (1500, 900);

    auto* page = playgroundPageOf (*mc);
    ASSERT_NE (page, nullptr);
    EXPECT_FALSE (page->isVisible());

    mc->setPage (MainComponent::playgroundPage);
    EXPECT_TRUE (page->isVisible());
    EXPECT_FALSE (page->getBounds().isEmpty());
    // In front of the pages it shares its place with.
    EXPECT_GT (mc->getIndexOfChildComponent (page), mc->getIndexOfChildComponent (mc->getMappingEditor()));

    auto& maker = page->getOneShotMaker();
    ASSERT_TRUE (maker.onSendToSampleEditor != nullptr);
    ASSERT_TRUE (maker.onAddCapturesToExpansion != nullptr);

    // Nothing to send changes nothing.
    mc->getAppParameters().projectDirty = false;
    maker.onSendToSampleEditor ({});
    EXPECT_EQ (mc->getCurrentPage(), MainComponent::playgroundPage);
    EXPECT_FALSE (mc->getAppParameters().projectDirty.load());

    const auto folder = TestSupport::freshFolder ("playground-page-captures");
    const juce::Array<juce::File> files{ playgroundPageCapture (folder, "Preset 1_C3.wav"),
                                         playgroundPageCapture (folder, "Preset 1_D3.wav") };
    maker.onSendToSampleEditor (files);
    EXPECT_EQ (mc->getCurrentPage(), MainComponent::sampleEditorPage);
    EXPECT_FALSE (page->isVisible());
    EXPECT_TRUE (mc->getAppParameters().projectDirty.load());
    // The import can outlast the callback, so counting samples without this wait could find too
    // few.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! mc->getMappingEditor()->isImporting(); }, 20000));

    int samples = 0;
    auto& instrument = mc->getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters();
    auto* preset = instrument.getSelectedPreset();
    ASSERT_NE (preset, nullptr);
    for (int layer = 0; layer < preset->getNumLayers(); ++layer)
        samples += preset->getLayer (layer)->getNumSamples();
    EXPECT_EQ (samples, 2);
}
