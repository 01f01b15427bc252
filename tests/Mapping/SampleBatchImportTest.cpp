#include "Mapping/MappingEditorTestAccess.h"
#include "SampleImportFixtures.h"
#include "TestSupport.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KLog.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

namespace
{
/** Hears a preset's additions and batch ends; optionally reads something at each addition. */
struct SampleAdditionSpy : PresetParameters::Listener
{
    void sampleAdded (const juce::File&, std::pair<int, int>, std::pair<int, int>) override
    {
        ++added;
        if (onAdded != nullptr)
            onAdded();
    }

    void sampleBatchEnded() override { ++batchEnds; }

    int added = 0, batchEnds = 0;
    std::function<void()> onAdded;
};

/** The page and the engine as the program has them: each over the same tree with parameter
    objects of its own, the page's reload hook reloading the engine. The layer holds one sample
    already, so the import is no preset's first (whose dry reset reloads as well). */
class SampleBatchImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        folder = TestSupport::freshFolder ("batch-import");

        auto preset = createDefaultPresetState ("One");
        preset.appendChild (createDefaultLayerState (0, "Default Layer"), nullptr);
        instrumentTree.appendChild (preset, nullptr);

        engine = std::make_unique<AudioModuleManager> (instrumentTree);
        instrument = std::make_unique<InstrumentParameters> (instrumentTree);
        pagePreset().getLayer (0)->addSample (wav ("held.wav"), 0, 0, 0, 0, 127);
        engine->getSamplerProcessor().reloadSamples();

        page = std::make_unique<MappingEditor> (*instrument, keyboard);
        page->setEngineMode = [this] (int mode) { engine->engineMode.store (mode); };
        page->reloadEngineSamples = [this]
        {
            ++reloadHooks;
            engine->getSamplerProcessor().reloadSamples();
        };

        pagePreset().addListener (&pageSpy);
        enginePreset().addListener (&engineSpy);
        engineSpy.onAdded = [this] { engineSoundsAtAdditions.push_back (engineSounds()); };
    }

    void TearDown() override
    {
        pagePreset().removeListener (&pageSpy);
        enginePreset().removeListener (&engineSpy);
        page = nullptr;
        instrument = nullptr;
        engine = nullptr;
        KUndoManager::deleteInstance();
    }

    PresetParameters& pagePreset() { return *instrument->getSelectedPreset(); }
    PresetParameters& enginePreset() { return *engine->getSamplerProcessor().getSelectedPreset(); }
    LayerParameters& layer() { return *pagePreset().getLayer (0); }

    juce::File wav (const juce::String& name)
    {
        return SampleImportFixtures::writeSilentWav (folder.getChildFile (name));
    }

    /** An SFZ file of its own samples, one region per key from key 60 up. */
    juce::File sfz (const juce::String& name, int regions)
    {
        juce::String text;
        for (int r = 0; r < regions; ++r)
        {
            const auto sample = wav (name + "-" + juce::String (r) + ".wav");
            text << "<region> sample=" << sample.getFileName() << " key=" << 60 + r << "\n";
        }
        const auto file = folder.getChildFile (name + ".sfz");
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    /** The engine's sample sounds, each found under its sample's ids. */
    int engineSounds()
    {
        auto& sampler = engine->getSamplerProcessor();
        auto* engineLayer = enginePreset().getLayer (0);
        int found = 0;
        for (int i = 0; i < engineLayer->getNumSamples(); ++i)
            if (sampler.findSound ({ engineLayer->getLayerID(), engineLayer->getSample (i)->getSampleID() }))
                ++found;
        return found;
    }

    /** The full reloads the engine has made, as its reload trace records them. */
    static int engineReloads()
    {
        const auto trace = getTraceFolder().getChildFile ("KavrinoSamplerReloadTrace.txt");
        juce::StringArray lines;
        lines.addLines (trace.loadFileAsString());
        int count = 0;
        for (const auto& line : lines)
            count += line.endsWith (" - reloadSamples begin") ? 1 : 0;
        return count;
    }

    juce::File folder;
    juce::ValueTree instrumentTree{ IDs::INSTRUMENT };
    std::unique_ptr<AudioModuleManager> engine;
    std::unique_ptr<InstrumentParameters> instrument;
    juce::MidiKeyboardState keyboard;
    std::unique_ptr<MappingEditor> page;
    SampleAdditionSpy pageSpy, engineSpy;
    std::vector<int> engineSoundsAtAdditions;
    int reloadHooks = 0;
};
} // namespace

TEST_F (SampleBatchImport, ManyFilesAndRegionsRefreshThePageOnceAndReloadTheEngineOnce)
{
    juce::Array<juce::File> files;
    for (int i = 0; i < 30; ++i)
        files.add (wav ("tone " + juce::String (i) + ".wav"));
    files.add (sfz ("kit", 40));

    const int refreshesBefore = MappingEditorTestAccess::sampleRefreshes (*page);
    const int reloadsBefore = engineReloads();
    page->importFiles (files);

    EXPECT_EQ (MappingEditorTestAccess::sampleRefreshes (*page) - refreshesBefore, 1);
    EXPECT_EQ (reloadHooks, 1);
    EXPECT_EQ (engineReloads() - reloadsBefore, 1);

    // Every listener of both parameter objects heard every addition, and one batch end.
    EXPECT_EQ (pageSpy.added, 70);
    EXPECT_EQ (engineSpy.added, 70);
    EXPECT_EQ (pageSpy.batchEnds, 1);
    EXPECT_EQ (engineSpy.batchEnds, 1);
    // No sample was loaded on its own while the batch was open.
    EXPECT_EQ (engineSoundsAtAdditions, std::vector<int> (70, 1));

    ASSERT_EQ (layer().getNumSamples(), 71);
    EXPECT_EQ (page->getSampleList().getNumRows(), 71);
    EXPECT_EQ (page->getKeyRange().getNumOverlays(), 71);
    for (int i = 0; i < 71; ++i)
        EXPECT_EQ (page->getKeyRange().getOverlay (i)->getSample(), layer().getSample (i)) << i;
    EXPECT_EQ (page->getKeyRange().getSelectedSampleIndex(), 70);
    EXPECT_EQ (engineSounds(), 71);
}

TEST_F (SampleBatchImport, AnImporterCalledAloneEndsItsBatchInOneRefreshAndOneReload)
{
    const auto kit = sfz ("kit", 25);
    const int refreshesBefore = MappingEditorTestAccess::sampleRefreshes (*page);
    const int reloadsBefore = engineReloads();

    ASSERT_TRUE (page->importSFZ (kit));

    EXPECT_EQ (MappingEditorTestAccess::sampleRefreshes (*page) - refreshesBefore, 1);
    // No owner reloads here: the engine reloads itself when the batch ends.
    EXPECT_EQ (reloadHooks, 0);
    EXPECT_EQ (engineReloads() - reloadsBefore, 1);
    EXPECT_EQ (engineSoundsAtAdditions, std::vector<int> (25, 1));
    EXPECT_EQ (engineSounds(), 26);
    EXPECT_EQ (page->getSampleList().getNumRows(), 26);
    EXPECT_EQ (page->getKeyRange().getNumOverlays(), 26);
    // The last addition is selected, as it was when each addition refreshed the page.
    EXPECT_EQ (page->getKeyRange().getSelectedSampleIndex(), 25);
}

TEST_F (SampleBatchImport, BatchesNestAndOnlyTheOutermostEndIsHeard)
{
    {
        const PresetParameters::SampleBatch outer (pagePreset());
        {
            const PresetParameters::SampleBatch inner (enginePreset());
            layer().addSample (wav ("a.wav"), 61, 61, 61, 0, 127);
        }
        EXPECT_EQ (pageSpy.batchEnds, 0);
        EXPECT_TRUE (enginePreset().isSampleBatchOpen());
        layer().addSample (wav ("b.wav"), 62, 62, 62, 0, 127);
        EXPECT_EQ (page->getSampleList().getNumRows(), 1);
    }

    EXPECT_FALSE (pagePreset().isSampleBatchOpen());
    EXPECT_EQ (pageSpy.batchEnds, 1);
    EXPECT_EQ (engineSpy.batchEnds, 1);
    EXPECT_EQ (page->getSampleList().getNumRows(), 3);
    EXPECT_EQ (engineSounds(), 3);

    // Outside a batch each addition still reaches the views and the engine at once.
    layer().addSample (wav ("c.wav"), 63, 63, 63, 0, 127);
    EXPECT_EQ (page->getSampleList().getNumRows(), 4);
    EXPECT_EQ (engineSounds(), 4);
    EXPECT_EQ (pageSpy.batchEnds, 1);
}

TEST_F (SampleBatchImport, AFirstImportAsksForTwoReloadsAndTheEngineReadsItsSamplesOnce)
{
    layer().removeSample (0);
    const int reloadsBefore = engineReloads();

    page->importFiles ({ sfz ("kit", 10) });

    // The dry reset of a preset's first samples asks for a reload as well as the import's own.
    EXPECT_EQ (reloadHooks, 2);
    EXPECT_EQ (engineReloads() - reloadsBefore, 1);
    EXPECT_EQ (engineSounds(), 10);

    // After the batch a reload reads the samples again.
    page->reloadEngineSamples();
    EXPECT_EQ (engineReloads() - reloadsBefore, 2);
    EXPECT_EQ (engineSounds(), 10);
}
