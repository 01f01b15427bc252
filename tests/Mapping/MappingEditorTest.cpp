/*
 * Checks on which keys imported samples land and how often an import drives the engine. The search
 * for a free root key is tested alone on a table of used keys; the import runs on a real parameter
 * tree, with the editor's two engine hooks replaced by recorders. The imported batches build on
 * each other, so the keys and reload counts expected later depend on the earlier ones.
 */
#include "Mapping/MappingEditor.h"
#include "Mapping/SampleImport.h"
#include "Mapping/SampleImportFixtures.h"
#include "TestSupport.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

namespace
{
juce::File writeMappingWav (const juce::File& folder, const juce::String& name)
{
    return SampleImportFixtures::writeSilentWav (folder.getChildFile (name));
}
} // namespace

TEST (MappingEditorTest, FreeRootKeysWrapAndFallBackToTheStart)
{
    std::array<bool, 128> used{};
    // A negative start is raised to 0 and not wrapped, which would give 123. A start past the top
    // does wrap: 130 - 128 = 2.
    EXPECT_EQ (nextFreeRootKey (-5, used), 0);
    EXPECT_EQ (nextFreeRootKey (130, used), 2);

    used[126] = used[127] = used[0] = true;
    // The search passes 126 and 127, wraps, passes 0 and stops at 1.
    EXPECT_EQ (nextFreeRootKey (126, used), 1);

    used.fill (true);
    // With no key free the wrapped start itself comes back, 200 - 128 = 72, although it is in use.
    EXPECT_EQ (nextFreeRootKey (200, used), 72);
}

TEST (MappingEditorTest, ImportPlacesFilesByNameOnFreeKeysAndRunsTheEngineOnce)
{
    const auto folder = TestSupport::freshFolder ("mapping-import");
    juce::ValueTree instrumentTree (IDs::INSTRUMENT);
    instrumentTree.appendChild (juce::ValueTree (IDs::PRESET), nullptr);

    {
        InstrumentParameters instrument (instrumentTree);
        juce::MidiKeyboardState keyboard;
        MappingEditor editor (instrument, keyboard);

        juce::Array<int> modes;
        int reloads = 0;
        editor.setEngineMode = [&modes] (int mode) { modes.add (mode); };
        editor.reloadEngineSamples = [&reloads] { ++reloads; };

        const auto text = folder.getChildFile ("notes.txt");
        ASSERT_TRUE (text.replaceWithText ("no audio"));
        // Has an audio extension but no audio content, so it shows that the extension alone does
        // not let a file in.
        const auto fake = folder.getChildFile ("fake.wav");
        ASSERT_TRUE (fake.replaceWithText ("not a wave"));

        editor.importFiles ({ writeMappingWav (folder, "b.wav"), text, fake,
                              writeMappingWav (folder, "A.wav"), folder.getChildFile ("gone.wav") });

        auto* preset = instrument.getSelectedPreset();
        ASSERT_NE (preset, nullptr);
        ASSERT_EQ (preset->getNumLayers(), 1);
        auto* layer = preset->getLayer (0);
        ASSERT_EQ (layer->getNumSamples(), 2);

        // Sorted by name, ignoring case; the first file of an empty layer lands on 60.
        auto first = layer->getSample (0)->getState();
        auto second = layer->getSample (1)->getState();
        EXPECT_TRUE (juce::File (first[IDs::sampleFilePath].toString()).getFileName() == "A.wav");
        EXPECT_EQ ((int) first[IDs::rootNote], 60);
        EXPECT_EQ ((int) second[IDs::rootNote], 61);
        // The range covers just the root key, so neighbouring samples do not overlap.
        EXPECT_EQ ((int) second[IDs::keyStart], 61);
        EXPECT_EQ ((int) second[IDs::keyEnd], 61);

        // The preset's first samples: the dry reset switches to the sampler and reloads as well.
        EXPECT_EQ (modes, juce::Array<int> ({ 0, 0 }));
        EXPECT_EQ (reloads, 2);
        EXPECT_FALSE ((bool) preset->getState()[IDs::synthEnabled]);

        // A later batch goes above the highest key in use; a batch that adds nothing runs no engine step.
        editor.importFiles ({ writeMappingWav (folder, "c.wav") });
        EXPECT_EQ ((int) layer->getSample (2)->getState()[IDs::rootNote], 62);
        editor.importFiles ({ text });
        // 3 and not 4: c.wav added one reload to the first two, the text file none.
        EXPECT_EQ (reloads, 3);

        // With the hybrid switch on the mode is Hybrid.
        preset->getState().setProperty (IDs::toggleHybridMode, true, nullptr);
        editor.importFiles ({ writeMappingWav (folder, "d.wav") });
        EXPECT_EQ (modes.getLast(), 2);
    }

    // Comes after the scope above, so the editor and the parameters are gone before the undo
    // manager is.
    KUndoManager::deleteInstance();
}
