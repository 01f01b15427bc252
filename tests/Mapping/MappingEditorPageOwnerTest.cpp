#include "App/FakeAppDialogs.h"
#include "App/MainComponent.h"
#include "App/MainComponentTestAccess.h"
#include "Mapping/SampleImportFixtures.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

// The main component shows the page without its own column and answers its engine hooks.
TEST (MappingEditorPageOwner, ShowsThePageInThePageAreaAndRunsItsEngineHooks)
{
    FakeAppDialogs dialogs;
    auto main = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
    main->setSize (1500, 900);

    auto* page = main->getMappingEditor();
    ASSERT_NE (page, nullptr);
    EXPECT_FALSE (page->isVisible());

    main->setPage (MainComponent::sampleEditorPage);
    EXPECT_TRUE (page->isVisible());
    EXPECT_FALSE (page->showSidePanels);
    // The dock shows the page's preset bar and properties menu; the page keeps no column.
    EXPECT_FALSE (page->isParentOf (&page->getPresetManager()));
    EXPECT_FALSE (page->isParentOf (&page->getPropertiesMenu()));
    EXPECT_TRUE (page->getPresetManager().isVisible());
    EXPECT_FALSE (page->getBounds().isEmpty());
    EXPECT_TRUE (main->getLocalBounds().contains (page->getBounds()));
    EXPECT_EQ (page->getLayerTabs().getWidth(), page->getWidth());

    // Laid out again (the window grew), the page follows and keeps no column.
    page->showSidePanels = true;
    main->setSize (1600, 950);
    EXPECT_FALSE (page->showSidePanels);
    EXPECT_EQ (page->getLayerTabs().getWidth(), page->getWidth());

    auto* engine = main->getAudioModuleManager();
    ASSERT_NE (engine, nullptr);
    auto* preset = engine->getSamplerProcessor().getInstrumentParameters().getSelectedPreset();
    ASSERT_NE (preset, nullptr);

    // The reload derives the mode from the preset; the dry reset goes back to the sampler.
    ASSERT_TRUE (page->reloadEngineSamples != nullptr);
    preset->getState().setProperty (IDs::synthEnabled, true, nullptr);
    page->reloadEngineSamples();
    EXPECT_EQ (engine->engineMode.load(), 1);
    EXPECT_FALSE (main->isSamplerReloadInProgress());

    // A reload already running is not entered again.
    engine->engineMode.store (3);
    MainComponentTestAccess::samplerReloadInProgress (*main) = true;
    page->reloadEngineSamples();
    EXPECT_EQ (engine->engineMode.load(), 3);
    MainComponentTestAccess::samplerReloadInProgress (*main) = false;

    page->resetSampleMapperFX (KUndoManager::getInstance());
    EXPECT_EQ (engine->engineMode.load(), 0);
    EXPECT_FALSE ((bool) preset->getState()[IDs::synthEnabled]);

    ASSERT_TRUE (page->setEngineMode != nullptr);
    page->setEngineMode (2);
    EXPECT_EQ (engine->engineMode.load(), 2);
    EXPECT_TRUE (page->playSamplePreview != nullptr);
    EXPECT_TRUE (page->stopSamplePreview != nullptr);

    // A reload of the sampler makes a new page, bound the same way.
    main->reloadSampler();
    page = main->getMappingEditor();
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (page->reloadEngineSamples != nullptr);
    EXPECT_TRUE (page->setEngineMode != nullptr);
    main->setPage (MainComponent::sampleEditorPage);
    EXPECT_TRUE (page->isVisible());
    EXPECT_FALSE (page->showSidePanels);

    // The layer actions go through the program's dialogs.
    page->getLayerTabs().popupMenuClickOnTab (0, "Default Layer");
    EXPECT_EQ (dialogs.menus.size(), 1u);

    main->setPage (MainComponent::guiDesignerPage);
    EXPECT_FALSE (page->isVisible());

    main = nullptr;
}

// "Import Sample" opens the Sample Editor page and its chooser; the chosen file lands in the layer.
TEST (MappingEditorPageOwner, ImportSampleCommandOpensThePagesChooser)
{
    const auto folder = TestSupport::freshFolder ("mapping-import-command");
    juce::WavAudioFormat wav;
    const auto file = SampleImportFixtures::writeAudio (
        wav, folder.getChildFile ("Bell_C4.wav"), SampleImportFixtures::sine (0.0, 44100.0, 4096), 44100.0);

    FakeAppDialogs dialogs;
    auto main = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
    main->setSize (1500, 900);
    dialogs.queuedFiles.push_back (file);

    EXPECT_TRUE (main->perform (juce::ApplicationCommandTarget::InvocationInfo (16)));
    EXPECT_EQ (main->getCurrentPage(), (int) MainComponent::sampleEditorPage);
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Choose audio samples, SFZ, SF2, or SF3 files to import...");
    EXPECT_EQ (dialogs.requests[0].patterns,
               "*.wav;*.wave;*.aiff;*.aif;*.mp3;*.flac;*.ogg;*.sfz;*.sf2;*.sf3");
    EXPECT_FALSE (dialogs.requests[0].forSaving);

    auto* preset =
        main->getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters().getSelectedPreset();
    ASSERT_NE (preset, nullptr);
    auto* layer = preset->getLayer (main->getMappingEditor()->getSelectedLayerIndex());
    ASSERT_NE (layer, nullptr);
    // The import runs once the chooser has gone, on a later turn of the message loop.
    TestSupport::pumpUntil (
        [&] { return layer->getNumSamples() > 0 && ! main->getMappingEditor()->isImporting(); });
    ASSERT_EQ (layer->getNumSamples(), 1);
    EXPECT_EQ ((int) layer->getSample (0)->getState()[IDs::rootNote], 60);

    main = nullptr;
    KUndoManager::deleteInstance();
}
