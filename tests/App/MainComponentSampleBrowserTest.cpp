/*
 * Drives the sample browser of a real MainComponent through its callbacks and checks what happens
 * elsewhere: the preview player starts and stops, and samples land in layer 0 of the selected
 * preset. A generated WAV feeds the preview, and its copy in the library root feeds both imports.
 * An import may end on a later turn of the message loop, so samples are counted only after waiting
 * for the mapping editor.
 */
#include "App/MainComponent.h"
#include "Common/Services/ProjectFiles.h"
#include "FakeAppDialogs.h"
#include "Mapping/SampleImportFixtures.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <gtest/gtest.h>

namespace
{
juce::File writeMainBrowserWav (const juce::File& folder, const juce::String& name)
{
    // 4410 samples at 44100 Hz give a tone of a tenth of a second.
    return SampleImportFixtures::writeWav (folder.getChildFile (name),
                                           SampleImportFixtures::sine (350.0, 44100.0, 4410, 0.25f));
}
} // namespace

TEST (MainComponentSampleBrowserTest, TheBrowserPreviewsThroughThePlayerAndImportsIntoTheMappingEditor)
{
    const auto folder = TestSupport::freshFolder ("main-browser");
    const auto wav = writeMainBrowserWav (folder, "tone.wav");

    FakeAppDialogs dialogs;
    auto mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
    auto* browser = mc->getSampleBrowser();
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->getLibraryRoot().getChildFile ("Drums").isDirectory());
    EXPECT_EQ (browser->getParentComponent(), nullptr) << "the asset panel shows it once it exists";

    // Calling an empty std::function throws, so a missing callback must stop the test here.
    ASSERT_TRUE (browser->onPreviewFile != nullptr);
    ASSERT_TRUE (browser->onStopPreview != nullptr);
    ASSERT_TRUE (browser->onSamplesImported != nullptr);

    browser->onPreviewFile (wav);
    EXPECT_TRUE (mc->getSamplePreview().isPlaying());
    browser->onStopPreview();
    EXPECT_FALSE (mc->getSamplePreview().isPlaying());

    auto& instrument = mc->getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters();
    auto* preset = instrument.getSelectedPreset();
    ASSERT_NE (preset, nullptr);
    ASSERT_GT (preset->getNumLayers(), 0);
    // Comparing with a starting count keeps the test independent of what a blank project holds.
    const int before = preset->getLayer (0)->getNumSamples();

    // A double click on a library row hands the file to the page's import.
    const auto copy = browser->getLibraryRoot().getChildFile ("tone.wav");
    ASSERT_TRUE (wav.copyFileTo (copy));
    browser->refreshFileList();
    browser->rowDoubleClicked (copy);
    // A slow import would end on a later turn of the message loop.
    TestSupport::pumpUntil ([&] { return ! mc->getMappingEditor()->isImporting(); });
    EXPECT_EQ (preset->getLayer (0)->getNumSamples(), before + 1);

    // The mapping editor is rebuilt by a sampler reload; the browser reaches the new one.
    mc->reloadSampler();
    // The preset pointer is fetched again because the one from before the reload may no longer be
    // current.
    preset = instrument.getSelectedPreset();
    ASSERT_NE (preset, nullptr);
    const int afterReload = preset->getLayer (0)->getNumSamples();
    // The same file goes in a second time and must still add one sample.
    browser->onSamplesImported ({ copy });
    TestSupport::pumpUntil ([&] { return ! mc->getMappingEditor()->isImporting(); });
    EXPECT_EQ (preset->getLayer (0)->getNumSamples(), afterReload + 1);

    mc = nullptr;
}
