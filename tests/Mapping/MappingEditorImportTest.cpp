/*
 * Drives MappingEditor::importFiles with files written to a fresh folder, then checks what landed
 * in the layer, which warning was shown and which engine hooks ran. The fixture builds an
 * instrument tree, wraps it in InstrumentParameters and opens a page on it, with FakeAppDialogs
 * recording the dialogs and the hooks appending to a string list. Results are read back from the
 * sample state trees, not from the page. Two further tests wire a page to a real
 * AudioModuleManager and render it, so imported files must also sound. The tests share the
 * KUndoManager singleton and a static queue delay, so setup and teardown have to bracket both.
 */
#include "App/FakeAppDialogs.h"
#include "Mapping/MappingEditor.h"
#include "Mapping/SampleImportFixtures.h"
#include "Mapping/SampleImportQueue.h"
#include "SynthEditor/EngineRender.h"
#include "TestSupport.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <System/ProcessRunner.h>
#include <gtest/gtest.h>

using namespace SampleImportFixtures;

namespace
{
/** A page on a one-preset instrument, its dialogs and engine hooks recorded. */
class MappingEditorImport : public ::testing::Test
{
protected:
    // Build order matters: the page needs the instrument, the instrument needs the tree, and the
    // dialogs and hooks must be in place before a test imports anything.
    void SetUp() override
    {
        // These imports end long before a progress window would open: each is done on return.
        SampleImportQueue::windowDelayMs = 60000;
        // The manager is a singleton, so steps left by an earlier test could otherwise show up in
        // this one's history.
        KUndoManager::getInstance()->clearUndoHistory();
        folder = TestSupport::freshFolder ("audio-import");

        // The tree gets its one preset and that preset's layer 0 before InstrumentParameters sees
        // it, because preset() and layer() dereference both without a check.
        instrumentTree = juce::ValueTree (IDs::INSTRUMENT);
        auto preset = createDefaultPresetState ("One");
        preset.appendChild (createDefaultLayerState (0, "Default Layer"), nullptr);
        instrumentTree.appendChild (preset, nullptr);

        instrument = std::make_unique<InstrumentParameters> (instrumentTree);
        editor = std::make_unique<MappingEditor> (*instrument, keyboard);
        editor->setDialogs (&dialogs);
        // Both hooks write to the same list, so a test can check how often each ran, with which
        // mode, and in what order relative to the other.
        editor->setEngineMode = [this] (int mode) { calls.add ("mode " + juce::String (mode)); };
        editor->reloadEngineSamples = [this] { calls.add ("reload"); };
    }

    void TearDown() override
    {
        // The page must go first: it was built on *instrument, and its hooks and dialogs pointer
        // refer to fixture members. Left to the destructor, dialogs and calls would be destroyed
        // before it, since members go in reverse order of declaration.
        editor = nullptr;
        instrument = nullptr;
        // Comes after the page and the instrument, so their destructors still run with the manager
        // the test used.
        KUndoManager::deleteInstance();
        // The delay is static, so without this the 60000 ms would carry over to other tests in the
        // same process.
        SampleImportQueue::windowDelayMs = savedWindowDelay;
    }

    /** Runs the message loop until everything posted so far has been delivered. */
    static void deliverPostedMessages()
    {
        // Messages are delivered in the order they were posted, so once this one has run, the
        // earlier ones have too. Anything posted while they run queues up behind it and is not
        // waited for.
        bool delivered = false;
        juce::MessageManager::callAsync ([&delivered] { delivered = true; });
        TestSupport::pumpUntil ([&delivered] { return delivered; });
    }

    // Both accessors assume the preset and the layer exist; a wrong layer index is a null
    // dereference, not a failed expectation.
    PresetParameters& preset() { return *instrument->getSelectedPreset(); }
    LayerParameters& layer (int index = 0) { return *preset().getLayer (index); }

    // For a missing sample this gives an invalid tree, whose properties read as 0 or empty text.
    // That avoids a crash, but a check against 0 would also pass, so check the sample count or the
    // names as well.
    juce::ValueTree sampleTree (int index, int layerIndex = 0)
    {
        auto* sample = layer (layerIndex).getSample (index);
        return sample != nullptr ? sample->getState() : juce::ValueTree();
    }

    /** The root notes of the layer's samples, in list order. */
    std::vector<int> roots (int layerIndex = 0)
    {
        std::vector<int> result;
        for (int i = 0; i < layer (layerIndex).getNumSamples(); ++i)
            result.push_back ((int) sampleTree (i, layerIndex)[IDs::rootNote]);
        return result;
    }

    // Looks at layer 0 and takes the names from the stored file path, not from the sampleName
    // property, so it shows which file each sample points to.
    juce::StringArray fileNames()
    {
        juce::StringArray names;
        for (int i = 0; i < layer().getNumSamples(); ++i)
            names.add (juce::File (sampleTree (i)[IDs::sampleFilePath].toString()).getFileName());
        return names;
    }

    // Silence has no pitch to detect, so the key of such a file depends on its name, its folder or
    // the free keys. The same name twice writes to the same path.
    juce::File silent (const juce::String& name) { return writeSilentWav (folder.getChildFile (name)); }

    /** Samples that already sit on the keys, added as a project load would. */
    void occupy (std::initializer_list<int> keys)
    {
        // The same number serves as root and both ends of the key range, so each held sample
        // covers one key. The samples go straight to layer 0 without an import and appear in
        // roots() in the order given.
        for (int key : keys)
            layer().addSample (silent ("held.wav"), key, key, key, 0, 127);
    }

    juce::File folder;
    juce::ValueTree instrumentTree;
    juce::MidiKeyboardState keyboard;
    std::unique_ptr<InstrumentParameters> instrument;
    std::unique_ptr<MappingEditor> editor;
    FakeAppDialogs dialogs;
    juce::StringArray calls;
    // Initialised when the fixture is constructed, which is before SetUp overwrites the static
    // value.
    const int savedWindowDelay = SampleImportQueue::windowDelayMs;
};

// The closing line of each import warning the tests expect, whether files failed, were of an
// unsupported type, or both.
const juce::String mappingImportSupportedLine =
    "Supported imports are WAV, WAVE, AIFF, AIF, MP3, FLAC, OGG, SFZ, SF2, and SF3.";
} // namespace

TEST_F (MappingEditorImport, NamedAndUnnamedFilesTakeTheirKeysInNameOrder)
{
    // The files are handed over in reverse to show the sort. Piano_C4 takes 60 from its name; Zed
    // names no note and gets the key above the highest root, 61.
    editor->importFiles ({ silent ("Zed.wav"), silent ("Piano_C4.wav") });
    EXPECT_EQ (fileNames(), juce::StringArray ({ "Piano_C4.wav", "Zed.wav" }));
    EXPECT_EQ (roots(), (std::vector<int>{ 60, 61 }));
    // An imported sample covers its root key alone, over the full velocity range.
    EXPECT_EQ ((int) sampleTree (1)[IDs::keyStart], 61);
    EXPECT_EQ ((int) sampleTree (1)[IDs::keyEnd], 61);
    EXPECT_EQ ((int) sampleTree (1)[IDs::velStart], 0);
    EXPECT_EQ ((int) sampleTree (1)[IDs::velEnd], 127);
    EXPECT_TRUE (dialogs.messages.empty());

    // '.' sorts before '_': Piano.wav comes first and takes 60, so Piano_C4 moves up.
    layer (0).removeAllSamples();
    // This page is given neither dialogs nor engine hooks, so the import has to work without them.
    MappingEditor fresh (*instrument, keyboard);
    fresh.importFiles ({ silent ("Piano_C4.wav"), silent ("Piano.wav") });
    EXPECT_EQ (fileNames(), juce::StringArray ({ "Piano.wav", "Piano_C4.wav" }));
    EXPECT_EQ (roots(), (std::vector<int>{ 60, 61 }));
}

TEST_F (MappingEditorImport, RootsComeFromTheNameTheFolderOrThePitch)
{
    // The folder names a note and its file does not: G2 is (2 + 1) * 12 + 7 = 43. The "e-3" inside
    // "Tone-3" must not be taken for a note.
    auto cello = folder.getChildFile ("cello G2");
    ASSERT_TRUE (cello.createDirectory());
    const auto toneFolder = folder.getChildFile ("tones");
    ASSERT_TRUE (toneFolder.createDirectory());

    // One second at 440 Hz, which is A4 or key 69. Neither the file name nor the "tones" folder
    // gives a note, so the root has to come from the sound.
    const auto sine440 = sine (440.0, 44100.0, 44100);
    // The names cover a sharp (A#2 = 46), a flat (Ab4 = 68) and a lower-case note after a space
    // (e4 = 64). Two files share the name Tone-3.wav; the one in the cello folder, also listed
    // first here, is expected first.
    editor->importFiles ({ silent ("Strings_A#2.wav"), silent ("Vox_Ab4.wav"), silent ("Pad e4.wav"),
                           writeSilentWav (cello.getChildFile ("Tone-3.wav")),
                           writeWav (toneFolder.getChildFile ("Tone-3.wav"), sine440) });

    // Sorted: "Pad e4", "Strings_A#2", "Tone-3" (folder), "Tone-3" (pitch), "Vox_Ab4".
    EXPECT_EQ (roots(), (std::vector<int>{ 64, 46, 43, 69, 68 }));
}

TEST_F (MappingEditorImport, FreeKeysFollowTheHighestRootAndWrapPast127)
{
    // The highest root is 127, so the search wraps to 0, which is free. Key 1 is held and skipped,
    // and the next two files get 2 and 3.
    occupy ({ 127, 1 });
    editor->importFiles ({ silent ("one.wav"), silent ("two.wav"), silent ("three.wav") });
    EXPECT_EQ (roots(), (std::vector<int>{ 127, 1, 0, 2, 3 }));

    // A named key in use goes to the next free key above it, wrapping.
    layer().removeAllSamples();
    // G9 is (9 + 1) * 12 + 7 = 127, which is held. Wrapping gives 0, also held, so the file ends
    // on 1.
    occupy ({ 127, 0 });
    editor->importFiles ({ silent ("Lead_G9.wav") });
    EXPECT_EQ (roots(), (std::vector<int>{ 127, 0, 1 }));

    // With every key in use the files still import and the roots repeat.
    layer().removeAllSamples();
    for (int key = 0; key < 128; ++key)
        occupy ({ key });
    // Lead_G9 sorts first and keeps its named key 127 although it is taken. The unnamed file gets
    // the key after the highest root, which wraps to 0.
    editor->importFiles ({ silent ("Lead_G9.wav"), silent ("more.wav") });
    ASSERT_EQ (layer().getNumSamples(), 130);
    EXPECT_EQ (roots()[128], 127);
    EXPECT_EQ (roots()[129], 0);
}

TEST_F (MappingEditorImport, SampleSettingsComeFromTheFile)
{
    // A frequency of 0 leaves no tone to detect; what matters here is the length of 4000 samples,
    // which the checks below expect back.
    const auto data = sine (0.0, 44100.0, 4000);
    // Both files hold the same audio and only the first carries loop metadata, so any difference
    // in loop settings comes from that metadata.
    editor->importFiles (
        { writeWav (folder.getChildFile ("looped.wav"), data, 44100.0, samplerLoop ("1000", "3000")),
          writeWav (folder.getChildFile ("plain.wav"), data) });

    ASSERT_EQ (layer().getNumSamples(), 2);
    const auto looped = sampleTree (0);
    EXPECT_EQ ((int) looped[IDs::sampleLength], 4000);
    EXPECT_EQ ((int) looped[IDs::sampleStart], 0);
    EXPECT_EQ ((int) looped[IDs::sampleEnd], 4000);
    // Loop points in the file switch looping on, and 1000 and 3000 are stored as written, with no
    // shift by one.
    EXPECT_EQ ((int) looped[IDs::loopMode], 1);
    EXPECT_EQ ((int) looped[IDs::loopStart], 1000);
    EXPECT_EQ ((int) looped[IDs::loopEnd], 3000);
    EXPECT_EQ ((double) looped[IDs::decayPct], 100.0);
    EXPECT_EQ ((double) looped[IDs::sustainPct], 100.0);
    EXPECT_FALSE ((bool) looped[IDs::oneShot]);

    const auto plain = sampleTree (1);
    // Without loop points looping stays off, yet the loop range is still filled in with the whole
    // sample, 0 to 4000.
    EXPECT_EQ ((int) plain[IDs::loopMode], 0);
    EXPECT_EQ ((int) plain[IDs::loopStart], 0);
    EXPECT_EQ ((int) plain[IDs::loopEnd], 4000);
}

TEST_F (MappingEditorImport, AiffFlacOggAndOddExtensionsImport)
{
    const auto data = sine (0.0, 44100.0, 3000, 0.5f, 2);
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    juce::WavAudioFormat wav;

    // The mixed-case and less common extensions are deliberate: .AIF in capitals and .wave must be
    // accepted like .aiff and .wav.
    editor->importFiles ({ writeAudio (aiff, folder.getChildFile ("Horn_C3.aiff"), data, 44100.0),
                           writeAudio (aiff, folder.getChildFile ("Harp_D3.AIF"), data, 44100.0),
                           writeAudio (flac, folder.getChildFile ("Kalimba_E3.flac"), data, 44100.0, {}, 24),
                           writeAudio (ogg, folder.getChildFile ("Lute_F3.ogg"), data, 44100.0),
                           writeAudio (wav, folder.getChildFile ("Marimba_G3.wave"), data, 44100.0) });

    // Name order, not pitch order: Harp_D3 (50) comes before Horn_C3 (48), then Kalimba_E3,
    // Lute_F3 and Marimba_G3.
    EXPECT_EQ (roots(), (std::vector<int>{ 50, 48, 52, 53, 55 }));
    for (int i = 0; i < layer().getNumSamples(); ++i)
        EXPECT_EQ ((int) sampleTree (i)[IDs::sampleLength], 3000)
            << sampleTree (i)[IDs::sampleName].toString();
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (MappingEditorImport, FilesThatCannotBeImportedAreListed)
{
    // An undecodable file adds nothing and takes no key.
    const auto fake = folder.getChildFile ("fake.wav");
    // The extension is a supported one but the content is not audio, so this file belongs in the
    // failed list. The .txt file is turned down for its type and goes in the other list.
    ASSERT_TRUE (fake.replaceWithText ("not a wave"));
    const auto text = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("no audio"));

    // fake.wav sorts before zed.wav, so zed.wav getting 60, the first key in an empty layer, shows
    // that the failed file reserved nothing.
    editor->importFiles ({ text, fake, silent ("zed.wav") });
    EXPECT_EQ (fileNames(), juce::StringArray ({ "zed.wav" }));
    EXPECT_EQ (roots(), (std::vector<int>{ 60 }));

    // One dialog covers the whole batch, failed files first and unsupported types second, even
    // though one file did import.
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs.messages[0].title, "Import warning");
    EXPECT_EQ (dialogs.messages[0].text,
               "Kavrino could not import these files:\n- fake.wav: not an audio file\n\n"
               "Unsupported file type:\n- notes.txt\n\n" +
                   mappingImportSupportedLine);

    // Ten missing files: eight lines, then one for the two that remain.
    juce::Array<juce::File> missing;
    // Added from lost9 down to lost0, so the ascending list in the message shows that failures are
    // reported in name order too.
    for (int i = 9; i >= 0; --i)
        missing.add (folder.getChildFile ("lost" + juce::String (i) + ".wav"));
    // Drops the calls made by the first batch, so the check below sees only what the missing files
    // caused.
    calls.clear();
    editor->importFiles (missing);

    ASSERT_EQ (dialogs.messages.size(), 2u);
    juce::String lostLines;
    for (int i = 0; i < 8; ++i)
        lostLines << "- lost" << i << ".wav: file not found\n";
    EXPECT_EQ (dialogs.messages[1].text, "Kavrino could not import these files:\n" + lostLines +
                                             "- ...and 2 more\n\n" + mappingImportSupportedLine);
    EXPECT_EQ (layer().getNumSamples(), 1);
    EXPECT_TRUE (calls.isEmpty());

    // A lone text file.
    editor->importFiles ({ text });
    ASSERT_EQ (dialogs.messages.size(), 3u);
    // A section with no files in it is left out together with its heading.
    EXPECT_EQ (dialogs.messages[2].text,
               "Unsupported file type:\n- notes.txt\n\n" + mappingImportSupportedLine);
    EXPECT_EQ (layer().getNumSamples(), 1);
}

TEST_F (MappingEditorImport, SoundBanksAndSfzFilesGoToTheirImportersInNameOrder)
{
    // Text that no importer reads: each importer reports it, so the order shows in the list.
    const auto bank = folder.getChildFile ("a.sf2");
    const auto sfz = folder.getChildFile ("C.sfz");
    const auto bank3 = folder.getChildFile ("b.SF3");
    for (const auto& file : { bank, sfz, bank3 })
        ASSERT_TRUE (file.replaceWithText ("garbage"));

    // The order ignores case: a.sf2, B.wav, b.SF3, C.sfz. A plain character sort would put B.wav
    // and C.sfz ahead of a.sf2. The readable B.wav still imports although the other three fail.
    editor->importFiles ({ sfz, bank3, silent ("B.wav"), bank });
    EXPECT_EQ (fileNames(), juce::StringArray ({ "B.wav" }));
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].text, "Kavrino could not import these files:\n"
                                         "- a.sf2: no samples could be read from the bank\n"
                                         "- b.SF3: no samples could be read from the bank\n"
                                         "- C.sfz: no regions\n\n" +
                                             mappingImportSupportedLine);
}

TEST_F (MappingEditorImport, AnSfzThatGivesNoSampleSaysWhy)
{
    // Written here for the last part of the test, where partly.sfz refers to it by name.
    silent ("present.wav");
    ASSERT_TRUE (folder.getChildFile ("text.wav").replaceWithText ("not a wave"));

    struct Case
    {
        const char* file;
        const char* text;
        // A juce::String, not a literal like the others, because two of the reasons contain the
        // full path of the test folder, known only at run time.
        juce::String reason;
    };
    // The first case has a header but no region. In the second both samples are missing and only
    // the first is named, with its backslash resolved as a folder separator. In the third the
    // sample file exists but cannot be decoded.
    const Case cases[] = {
        { "empty.sfz", "<control> default_path=x/", "no regions" },
        { "lost.sfz", "<region> sample=samples\\lost.flac <region> sample=gone.wav",
          "sample not found: " + folder.getChildFile ("samples/lost.flac").getFullPathName() },
        { "text.sfz", "<region> sample=text.wav",
          "not an audio file: " + folder.getChildFile ("text.wav").getFullPathName() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto sfz = folder.getChildFile (c.file);
        ASSERT_TRUE (sfz.replaceWithText (c.text));
        // Messages add up across the loop, so they are cleared for each case to keep the expected
        // count at one. The layer needs no clearing because none of the cases adds a sample.
        dialogs.messages.clear();
        editor->importFiles ({ sfz });
        EXPECT_EQ (layer().getNumSamples(), 0);
        ASSERT_EQ (dialogs.messages.size(), 1u);
        EXPECT_EQ (dialogs.messages[0].text, "Kavrino could not import these files:\n- " +
                                                 juce::String (c.file) + ": " + c.reason + "\n\n" +
                                                 mappingImportSupportedLine);
    }

    // One region that resolves is an import: the missing one is skipped without a word.
    const auto partly = folder.getChildFile ("partly.sfz");
    ASSERT_TRUE (partly.replaceWithText ("<region> sample=gone.wav <region> sample=present.wav"));
    dialogs.messages.clear();
    editor->importFiles ({ partly });
    EXPECT_EQ (layer().getNumSamples(), 1);
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (MappingEditorImport, EngineStepRunsOnceAndResetsOnlyAFirstImport)
{
    // The first sample of the preset: the dry reset switches to the sampler and reloads too.
    editor->importFiles ({ silent ("first.wav"), silent ("second.wav") });
    // Two files but one engine step: the batch gives one mode and one reload, and the reset adds
    // another of each. Both mode calls are expected before either reload.
    EXPECT_EQ (calls, juce::StringArray ({ "mode 0", "mode 0", "reload", "reload" }));
    EXPECT_FALSE ((bool) preset().getState()[IDs::synthEnabled]);

    // A later import keeps the effects the user set.
    preset().getState().setProperty (IDs::reverbMix, 0.4, nullptr);
    preset().getState().setProperty (IDs::synthEnabled, true, nullptr);
    calls.clear();
    editor->importFiles ({ silent ("third.wav") });
    // Just the engine step this time, with no second pair from a reset. It still turns
    // synthEnabled off, since hybrid mode is not set.
    EXPECT_EQ (calls, juce::StringArray ({ "mode 0", "reload" }));
    EXPECT_EQ ((double) preset().getState()[IDs::reverbMix], 0.4);
    EXPECT_FALSE ((bool) preset().getState()[IDs::synthEnabled]);

    // Hybrid mode keeps the synth layer.
    preset().getState().setProperty (IDs::toggleHybridMode, true, nullptr);
    preset().getState().setProperty (IDs::synthEnabled, true, nullptr);
    calls.clear();
    editor->importFiles ({ silent ("fourth.wav") });
    // With hybrid mode on, the same step asks for mode 2 instead of 0 and leaves synthEnabled as
    // it was.
    EXPECT_EQ (calls, juce::StringArray ({ "mode 2", "reload" }));
    EXPECT_TRUE ((bool) preset().getState()[IDs::synthEnabled]);

    // A batch that adds nothing leaves the engine alone.
    calls.clear();
    // This file was never written, so the import fails and neither hook may run.
    editor->importFiles ({ folder.getChildFile ("gone.wav") });
    EXPECT_TRUE (calls.isEmpty());
}

TEST_F (MappingEditorImport, ASampleInAnotherLayerMeansNoReset)
{
    preset().addLayer();
    ASSERT_EQ (preset().getNumLayers(), 2);
    // Puts a sample in layer 1 directly, so the preset already has one when the import starts.
    // That is what holds back the reset.
    layer (1).addSample (silent ("elsewhere.wav"), 30, 30, 30, 0, 127);
    preset().getState().setProperty (IDs::reverbMix, 0.4, nullptr);

    editor->setSelectedLayerIndex (5); // clamped to the last layer
    editor->importFiles ({ silent ("here.wav") });
    EXPECT_EQ (editor->getSelectedLayerIndex(), 1);
    // Index 5 became 1, so here.wav joins layer 1 and takes the key above the root 30 already
    // there.
    EXPECT_EQ (roots (1), (std::vector<int>{ 30, 31 }));
    EXPECT_EQ (calls, juce::StringArray ({ "mode 0", "reload" }));
    EXPECT_EQ ((double) preset().getState()[IDs::reverbMix], 0.4);
}

TEST_F (MappingEditorImport, TheChooserAsksForEveryImportableTypeAndImportsTheChoice)
{
    // The fake records the request and opens no window; the test plays the user later through
    // answerChooser.
    editor->launchSampleFileChooser();
    ASSERT_EQ (dialogs.requests.size(), 1u);
    // This reference points into the list of requests, so it is used only before the next launch
    // adds another entry.
    const auto& request = dialogs.requests[0];
    EXPECT_EQ (request.title, "Choose audio samples, SFZ, SF2, or SF3 files to import...");
    EXPECT_EQ (request.patterns, "*.wav;*.wave;*.aiff;*.aif;*.mp3;*.flac;*.ogg;*.sfz;*.sf2;*.sf3");
    EXPECT_EQ (request.startFile, juce::File());
    EXPECT_FALSE (request.forSaving);

    // The import runs once the chooser has gone, on a later turn of the message loop.
    ASSERT_TRUE (dialogs.answerChooser (silent ("Bell_C5.wav")));
    deliverPostedMessages();
    EXPECT_EQ (roots(), (std::vector<int>{ 72 }));

    // Dismissed: nothing happens.
    editor->launchSampleFileChooser();
    // An empty File stands for a dismissed chooser.
    ASSERT_TRUE (dialogs.answerChooser ({}));
    deliverPostedMessages();
    EXPECT_EQ (layer().getNumSamples(), 1);
    EXPECT_TRUE (dialogs.messages.empty());

    // The page is gone before the chooser closes, or before its import starts.
    editor->launchSampleFileChooser();
    // The page is destroyed while its chooser is still open, so the answer reaches a callback
    // whose page no longer exists. It must neither crash nor add a sample.
    editor = nullptr;
    EXPECT_TRUE (dialogs.answerChooser (silent ("late.wav")));
    deliverPostedMessages();
    EXPECT_EQ (layer().getNumSamples(), 1);

    editor = std::make_unique<MappingEditor> (*instrument, keyboard);
    editor->setDialogs (&dialogs);
    editor->launchSampleFileChooser();
    EXPECT_TRUE (dialogs.answerChooser (silent ("later.wav")));
    // Here the answer arrived while the page was alive, but the import is still waiting in the
    // message queue. When its turn comes it must notice that the page is gone.
    editor = nullptr;
    deliverPostedMessages();
    EXPECT_EQ (layer().getNumSamples(), 1);
}

namespace
{
/** An engine prepared to play and a page wired to it as the program wires them. */
struct PlayingPage
{
    // Prepares the engine in its own constructor, so it is ready before the page, a later member
    // of PlayingPage, is built on its sampler.
    struct PreparedEngine : AudioModuleManager
    {
        explicit PreparedEngine (juce::ValueTree instrumentTree)
            : AudioModuleManager (instrumentTree)
        {
            prepare (48000.0, 256);
        }
    };

    explicit PlayingPage (juce::ValueTree instrumentTree)
        : engine (instrumentTree)
    {
        // The hooks capture this, so a PlayingPage must stay where it was built and not be copied
        // or moved.
        editor.setEngineMode = [this] (int mode) { engine.engineMode.store (mode); };
        editor.reloadEngineSamples = [this]
        {
            // Setting the mode above only stores a number; the engine is told to act on it here,
            // after the samples have been reloaded.
            engine.getSamplerProcessor().reloadSamples();
            engine.updateEngineMode();
        };
    }

    // The declaration order is needed: editor is initialised from the engine's instrument
    // parameters and the keyboard, so both must be constructed before it and destroyed after it.
    PreparedEngine engine;
    juce::MidiKeyboardState keyboard;
    MappingEditor editor{ engine.getSamplerProcessor().getInstrumentParameters(), keyboard };
};
} // namespace

TEST (MappingEditorImportMp3, AnMp3EncodedByLameImportsAndPlays)
{
    // findExecutable returns an empty File when the encoder is absent, and the test is then
    // skipped, not failed.
    if (ProcessRunner::findExecutable ("lame") == juce::File())
        GTEST_SKIP() << "lame is not installed";

    KUndoManager::getInstance()->clearUndoHistory();
    const auto folder = TestSupport::freshFolder ("mp3-import");
    // The tone is A4 (69) while the MP3 is named C4, so the root of 60 expected below shows that
    // the name outranks the pitch.
    const auto source = writeWav (folder.getChildFile ("source.wav"), sine (440.0, 44100.0, 44100));
    const auto mp3 = folder.getChildFile ("Tone_C4.mp3");
    const auto encoded = TestSupport::runProcess (
        { "lame", "--quiet", "-b", "128", source.getFullPathName(), mp3.getFullPathName() });
    ASSERT_TRUE (encoded.started);
    ASSERT_EQ (encoded.exitCode, 0u) << encoded.output;
    ASSERT_TRUE (mp3.existsAsFile());

    auto root = createBlankProjectRoot();
    auto instrumentTree = root.getChildWithName (IDs::INSTRUMENT);
    {
        // The inner scope destroys the page and the engine before the undo manager is deleted.
        PlayingPage page (instrumentTree);
        auto& engine = page.engine;
        auto& editor = page.editor;

        // A baseline: the same render before the import is close to silent, so the level above
        // 0.01 at the end can be put down to the imported sample.
        EXPECT_LT (renderEngineRms (engine, 256, 40, true), 1.0e-4f);
        renderEngineRms (engine, 256, 200, false); // let any tail die away

        editor.importFiles ({ mp3 });
        auto* preset = engine.getSamplerProcessor().getSelectedPreset();
        ASSERT_NE (preset, nullptr);
        auto* sample = preset->getLayer (0)->getSample (0);
        ASSERT_NE (sample, nullptr);
        EXPECT_EQ ((int) sample->getState()[IDs::rootNote], 60);
        // The encoder pads the start and the end.
        EXPECT_GE ((int) sample->getState()[IDs::sampleLength], 44100);

        EXPECT_GT (renderEngineRms (engine, 256, 40, true), 0.01f);
    }
    KUndoManager::deleteInstance();
}

// Through the audio opener: each format's decoder feeds the sampler (FLAC with negative samples).
TEST (MappingEditorImportFormats, AiffFlacOggAndWavSamplesImportAndPlay)
{
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    juce::WavAudioFormat wav;
    // Holds pointers to the format objects above, which live until the end of the test and so
    // outlast the loop.
    const std::pair<juce::AudioFormat*, const char*> cases[] = {
        { &aiff, "Tone_C4.aiff" }, { &flac, "Tone_C4.flac" }, { &ogg, "Tone_C4.ogg" }, { &wav, "Tone_C4.wav" }
    };

    for (const auto& [format, name] : cases)
    {
        SCOPED_TRACE (name);
        // Each pass starts as a test of its own, with a cleared history, a fresh folder and a
        // blank project, so sample 0 is the file just imported.
        KUndoManager::getInstance()->clearUndoHistory();
        const auto folder = TestSupport::freshFolder ("format-import");
        // Half a second at the pitch of C4, matching the name, so name and sound agree on the
        // root. FLAC is written with 24 bits and the others with 16.
        const auto file =
            writeAudio (*format, folder.getChildFile (name), sine (261.63, 44100.0, 22050, 0.5f, 2), 44100.0,
                        {}, format == &flac ? 24 : 16);

        auto root = createBlankProjectRoot();
        auto instrumentTree = root.getChildWithName (IDs::INSTRUMENT);
        {
            PlayingPage page (instrumentTree);
            auto& engine = page.engine;
            auto& editor = page.editor;

            editor.importFiles ({ file });
            auto* preset = engine.getSamplerProcessor().getSelectedPreset();
            ASSERT_NE (preset, nullptr);
            auto* sample = preset->getLayer (0)->getSample (0);
            ASSERT_NE (sample, nullptr);
            // Unlike the MP3, these formats must give back exactly the number of samples written,
            // Ogg Vorbis included.
            EXPECT_EQ ((int) sample->getState()[IDs::sampleLength], 22050);
            EXPECT_GT (renderEngineRms (engine, 256, 40, true), 0.01f);
        }
        KUndoManager::deleteInstance();
    }
}

// The first samples of a preset reset its effects to dry as one step; one undo brings them back
// and keeps the samples.
TEST_F (MappingEditorImport, AFirstImportResetsTheEffectsToDryAsOneUndoStep)
{
    // A ValueTree is a handle to shared data, so this copy shows the changes made by the import
    // and by the undo.
    auto presetTree = preset().getState();
    presetTree.setProperty (IDs::reverbMix, 0.4, nullptr);
    presetTree.setProperty (IDs::chorusMix, 0.3, nullptr);
    // Leaves the history empty before the import, so the description checked below comes from a
    // step the import made.
    KUndoManager::getInstance()->clearUndoHistory();

    editor->importFiles ({ silent ("first.wav") });
    ASSERT_EQ (layer().getNumSamples(), 1);
    EXPECT_EQ ((double) presetTree[IDs::reverbMix], 0.0);
    EXPECT_EQ ((double) presetTree[IDs::chorusMix], 0.0);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Reset Sample Mapper FX");

    // A single undo restores both mixes, so the reset was recorded as one step, and the sample
    // count shows that adding the sample was not part of it.
    ASSERT_TRUE (KUndoManager::getInstance()->undo());
    EXPECT_EQ ((double) presetTree[IDs::reverbMix], 0.4);
    EXPECT_EQ ((double) presetTree[IDs::chorusMix], 0.3);
    EXPECT_EQ (layer().getNumSamples(), 1);
}
