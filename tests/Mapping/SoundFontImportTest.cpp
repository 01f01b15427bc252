/*
 * Builds small SoundFont banks in memory, writes them to disk, imports them through the editor
 * page and compares the resulting layer samples and WAV files with values worked out beforehand.
 * The fixture empties the import folder before a test starts, so file counts below it belong to
 * the running test. Checks go from a layer's sample to its state tree, and from the path stored
 * there to the WAV on disk. Imports append to the selected layer, so indexes and counts grow
 * within a test, while importing the same bank path again reuses the same files. Banks that reach
 * no valid instrument take a second route that imports the sample headers directly, and unusable
 * banks must leave both layer and folder untouched.
 */
#include "ImportPageFixture.h"
#include "Mapping/SampleEditFileWriter.h"
#include "Mapping/SoundFontReader.h"
#include "SoundFontWriter.h"
#include "TestSupport.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace
{
namespace sfw = SoundFontWriter;

// The path is spelled out here separately from the importer's own function, so the parent check in
// the first test notices when the importer's location changes.
juce::File soundFontImportRoot()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile ("ImportedSoundFonts");
}

juce::Array<juce::File> soundFontFilesBelow (const juce::File& folder)
{
    // The search is recursive and does not ask to ignore hidden files, so a leftover temporary
    // file whose name starts with a dot is counted too. The file-count checks rely on that.
    return folder.findChildFiles (juce::File::findFiles, true, "*");
}

struct SoundFontWav
{
    int channels = 0;
    juce::int64 frames = 0;
    double sampleRate = 0;
    juce::AudioBuffer<float> audio;
};

SoundFontWav readSoundFontWav (const juce::File& file)
{
    SoundFontWav wav;
    juce::WavAudioFormat format;
    // The reader takes ownership of the released stream, and the true flag has the stream deleted
    // as well when no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (file.createInputStream().release(), true));
    // A file that is no readable WAV gives the default values, so callers see zero channels and
    // zero frames and their expectations fail on those.
    if (reader == nullptr)
        return wav;
    wav.channels = (int) reader->numChannels;
    wav.frames = reader->lengthInSamples;
    wav.sampleRate = reader->sampleRate;
    // The buffer takes the channel count of the file itself, so a mono file stays recognisable as
    // mono. The read below converts the stored integers to floats.
    wav.audio.setSize (wav.channels, (int) wav.frames);
    reader->read (&wav.audio, 0, (int) wav.frames, 0, true, true);
    return wav;
}

// Three headers for the mapping cases: a looped one, one without a valid recorded pitch, one
// with a pitch correction.
sfw::Bank soundFontMappingBank (const std::vector<sfw::Zone>& instrumentZones)
{
    sfw::Bank bank;
    sfw::Sample looped{ "A", sfw::tone (1000, 0.01), 44100, 64, 0 };
    looped.loopStart = 100;
    looped.loopEnd = 900;
    // Pitch 255 lies outside the keys 0 to 127, so a zone on this sample shows which root is used
    // when the header offers none: 60, unless the zone brings its own.
    sfw::Sample noPitch{ "B", sfw::tone (800, 0.02), 44100, 255, 0 };
    // The correction of 25 is in cents and adds to a zone's fine tuning: 25 + 30 = 55 cents rounds
    // to one semitone, while 30 alone rounds to none.
    sfw::Sample corrected{ "C", sfw::tone (600, 0.03), 44100, 62, 25 };
    bank.samples = { looped, noPitch, corrected };
    // The given zones form the only instrument, in order. As long as each zone names a sample,
    // zone n therefore becomes imported sample n.
    bank.instruments = { { "Map", instrumentZones } };
    bank.presets = { { "Set", 0, { { { sfw::gen (41, 0) } } } } };
    return bank;
}

// Two presets over two instruments; sample s1 is used by both.
sfw::Bank soundFontTwoPresetBank()
{
    // Three zones in the first instrument and one in the second give four imported samples from
    // only three sample headers.
    sfw::Bank bank;
    bank.samples = { { "s1", sfw::tone (500, 0.01) },
                     { "s2", sfw::tone (400, 0.02) },
                     { "s3", sfw::tone (300, 0.03) } };
    bank.instruments = { { "Grand",
                           { { { sfw::gen (53, 0) } }, { { sfw::gen (53, 1) } }, { { sfw::gen (53, 2) } } } },
                         { "Solo", { { { sfw::gen (53, 0) } } } } };
    bank.presets = { { "Piano", 0, { { { sfw::gen (41, 0) } } } },
                     { "Bright", 1, { { { sfw::gen (41, 1) } } } } };
    return bank;
}

// A left sample linked to a right one, each with its own zone.
sfw::Bank soundFontStereoBank (int instrumentIndex)
{
    // Index 0 reaches the single instrument below. An index past it, such as 5, leaves the preset
    // without a valid instrument and sends the import down the route over the sample headers.
    sfw::Bank bank;
    // The link is the partner's index within bank.samples, so 1 here and 0 below hold only while
    // the pair sits at the front of the list. Copying the pair to other positions means setting
    // both links again.
    sfw::Sample left{ "L", sfw::tone (700, 0.01, 0.5f), 44100, 60, 0, 1, 4 };
    sfw::Sample right{ "R", sfw::tone (700, 0.04, 0.25f), 44100, 60, 0, 0, 2 };
    bank.samples = { left, right };
    bank.instruments = { { "Pair",
                           { { { sfw::gen (17, -500), sfw::gen (53, 0) } },
                             { { sfw::gen (17, 500), sfw::gen (53, 1) } } } } };
    bank.presets = { { "Stereo", 0, { { { sfw::gen (41, instrumentIndex) } } } } };
    return bank;
}

class SoundFontImportTest : public ImportPageFixture
{
protected:
    void SetUp() override
    {
        // The page comes first because the tests need its editor, layer and folder. Clearing the
        // import root then keeps files of an earlier test out of the counts.
        makePage ("soundfont-banks");
        soundFontImportRoot().deleteRecursively();
    }

    juce::ValueTree sampleTree (int index, int layerIndex = 0)
    {
        auto* sample = layer (layerIndex).getSample (index);
        // A missing sample gives an invalid tree, whose properties read as 0 or as empty text.
        // Tests assert the sample count first so that an index out of range is reported as such.
        return sample != nullptr ? sample->getState() : juce::ValueTree();
    }

    juce::File sampleFile (int index, int layerIndex = 0)
    {
        // The path is looked up in the state on each call, so the result follows whatever the
        // sample refers to at that moment.
        return juce::File (sampleTree (index, layerIndex)[IDs::sampleFilePath].toString());
    }

    juce::File writeBank (const sfw::Bank& bank, const juce::String& name, const sfw::Damage& damage = {})
    {
        // Only the bank, the file and the damage are passed on, so it is the extension in the
        // name, sf2 or sf3, that tells a plain bank from a compressed one.
        return sfw::write (bank, folder.getChildFile (name), damage);
    }
};
} // namespace

TEST_F (SoundFontImportTest, EveryZoneIsWrittenUnderItsOwnNumberAndName)
{
    const auto bank = writeBank (soundFontTwoPresetBank(), "Two Presets.sf2");
    ASSERT_TRUE (editor->importSoundFont (bank));
    ASSERT_EQ (layer().getNumSamples(), 4);

    // The number counts zones across the whole bank and does not restart with a preset: the only
    // zone of the second preset gets 0003. Without it, two zones with equal names would claim the
    // same file.
    const juce::StringArray expected{ "0000-Piano-Grand-s1.wav", "0001-Piano-Grand-s2.wav",
                                      "0002-Piano-Grand-s3.wav", "0003-Bright-Solo-s1.wav" };
    const auto outputFolder = getImportedSoundFontsFolder (bank);
    EXPECT_EQ (outputFolder.getParentDirectory(), soundFontImportRoot());
    // The hash covers the full path, which keeps banks with the same file name in different
    // folders apart.
    EXPECT_EQ (outputFolder.getFileName(), "Two Presets-" + soundFontPathHash (bank.getFullPathName()));

    for (int i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (sampleFile (i), outputFolder.getChildFile (expected[i]));
        EXPECT_TRUE (sampleFile (i).existsAsFile());
    }

    // The same sample twice: the same audio under two numbers.
    EXPECT_EQ (TestSupport::fileBytes (sampleFile (0)), TestSupport::fileBytes (sampleFile (3)));
    EXPECT_EQ ((int) sampleTree (0)[IDs::sampleLength], 500);
    EXPECT_EQ ((int) sampleTree (0)[IDs::sampleEnd], 500);

    // A second import reuses the folder and overwrites its files; no temporary file stays behind.
    ASSERT_TRUE (editor->importSoundFont (bank));
    EXPECT_EQ (layer().getNumSamples(), 8);
    // Samples 4 to 7 are appended by the second import and refer to the same four files as samples
    // 0 to 3, which is why the file count below stays at 4 while the layer holds 8.
    EXPECT_EQ (sampleFile (4), sampleFile (0));
    EXPECT_EQ (soundFontFilesBelow (soundFontImportRoot()).size(), 4);
}

TEST_F (SoundFontImportTest, ZonesOfTheSameFramesShareOneWavThatAnEditOfOneLeavesAlone)
{
    const auto bank = writeBank (soundFontTwoPresetBank(), "Shared.sf2");
    ASSERT_TRUE (editor->importSoundFont (bank));
    ASSERT_EQ (layer().getNumSamples(), 4);

    // Two paths with the same inode number are hard links to one file, something that comparing
    // contents could not tell from two equal copies. A failed call gives -1.
    const auto inode = [] (const juce::File& file)
    {
        struct stat info
        {
        };
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (long long) info.st_ino : -1LL;
    };

    // s1 under Piano and under Bright: one file on disk, two names; the other samples their own.
    EXPECT_NE (sampleFile (0), sampleFile (3));
    EXPECT_EQ (inode (sampleFile (0)), inode (sampleFile (3)));
    EXPECT_NE (inode (sampleFile (0)), inode (sampleFile (1)));
    EXPECT_NE (inode (sampleFile (1)), inode (sampleFile (2)));

    // The sample editor's write replaces its file: the other zone keeps the bank's audio.
    const auto bankAudio = TestSupport::fileBytes (sampleFile (3));
    juce::AudioBuffer<float> edited (1, 100);
    edited.clear();
    auto target = sampleFile (0);
    juce::String error;
    // If the writer changed the file in place, the new audio would show up under both names, since
    // they share one inode. Putting a new file under the name breaks the link for this zone only.
    ASSERT_TRUE (SampleEditFileWriter::write (edited, 44100.0, target, error)) << error;
    EXPECT_EQ (target, sampleFile (0));
    EXPECT_NE (TestSupport::fileBytes (sampleFile (0)), bankAudio);
    EXPECT_EQ (TestSupport::fileBytes (sampleFile (3)), bankAudio);

    // A second import puts the shared file back; no hidden file stays behind.
    ASSERT_TRUE (editor->importSoundFont (bank));
    EXPECT_EQ (TestSupport::fileBytes (sampleFile (0)), bankAudio);
    // Equal bytes alone would also pass with two separate copies, so the inodes are compared again
    // to show that the link is restored.
    EXPECT_EQ (inode (sampleFile (0)), inode (sampleFile (3)));
    EXPECT_EQ (soundFontFilesBelow (soundFontImportRoot()).size(), 4);
}

TEST_F (SoundFontImportTest, PathHashAndFileNames)
{
    // Each step multiplies the running value by 101 and adds the next character. For "ab" that is
    // 9797 + 98 = 9895, which is 26a7 in hexadecimal.
    EXPECT_EQ (soundFontPathHash ("ab"), "26a7"); // 97 * 101 + 98
    EXPECT_EQ (soundFontPathHash (""), "0");
    // A character beyond 16 bits enters the hash as one whole code point, not as its separate
    // UTF-8 bytes.
    EXPECT_EQ (soundFontPathHash (juce::String::charToString (0x1f600)), "1f600");

    const auto out = folder.getChildFile ("out");
    // An empty name is replaced by "sample", and the number is padded to four digits. Larger
    // numbers, as in the next check, keep all their digits.
    EXPECT_EQ (makeImportedSampleFile (out, 7, "").getFileName(), "0007-sample.wav");
    EXPECT_EQ (makeImportedSampleFile (out, 12345, "a/b:c").getFileName(), "12345-abc.wav");
    // The name is cut to 96 characters before the number and extension are added, which bounds the
    // length of the file name.
    EXPECT_EQ (makeImportedSampleFile (out, 0, juce::String::repeatedString ("x", 200)).getFileName(),
               "0000-" + juce::String::repeatedString ("x", 96) + ".wav");
}

TEST_F (SoundFontImportTest, NamesThatAreNotUtf8AreReadAsLatin1)
{
    sfw::Bank bank;
    bank.samples = { { "CafX", sfw::tone (100, 0.01) }, { "Ok", sfw::tone (100, 0.01) } };
    bank.instruments = { { "Inst", { { { sfw::gen (53, 0) } }, { { sfw::gen (53, 1) } } } } };
    // The spaces around the preset name must be gone in the file names expected below.
    bank.presets = { { "  Pre  ", 0, { { { sfw::gen (41, 0) } } } } };

    auto bytes = sfw::build (bank, false);
    const auto at = bytes.find ("CafX");
    ASSERT_NE (at, std::string::npos);
    // The X is overwritten after the bank is built, so the length and all offsets stay valid. A
    // lone 0xe9 is not valid UTF-8, but in Latin-1 it is é, which the expected name holds as the
    // two bytes c3 a9.
    bytes[at + 3] = (char) 0xe9;
    const auto file = folder.getChildFile ("names.sf2");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    ASSERT_TRUE (editor->importSoundFont (file));
    ASSERT_EQ (layer().getNumSamples(), 2);
    EXPECT_EQ (sampleFile (0).getFileName(), juce::CharPointer_UTF8 ("0000-Pre-Inst-Caf\xc3\xa9.wav"));
    EXPECT_EQ (sampleFile (1).getFileName(), "0001-Pre-Inst-Ok.wav");
}

// Each case becomes one zone of a single instrument, so one import checks them all, and case i is
// compared with imported sample i. Appending a case at the end keeps these indexes valid;
// inserting one earlier moves the index used for the trimmed sample below.
TEST_F (SoundFontImportTest, ZoneGeneratorsGiveRangesRootGainPanTuneAndLoop)
{
    // The cases fill these fields by position, so reordering them would silently change the
    // meaning of the numbers. The sample's index is kept apart from the generators and added to
    // them later.
    struct Case
    {
        std::vector<sfw::Generator> generators;
        int sample;
        int keyLow, keyHigh, velLow, velHigh, root;
        double gain, pan;
        int tune;
        int loopMode, loopStart, loopEnd, length;
    };

    // Sample A: 1000 frames, pitch 64, loop 100..900. B: 800 frames, pitch 255. C: 600 frames, correction
    // +25.
    const std::vector<Case> cases{
        { { sfw::range (43, 72, 60), sfw::range (44, 0, 200) },
          0,
          60,
          72,
          0,
          127,
          64,
          0,
          0,
          0,
          0,
          0,
          1000,
          1000 },
        { { sfw::gen (58, 200) }, 0, 0, 127, 0, 127, 64, 0, 0, 0, 0, 0, 1000, 1000 },
        { {}, 1, 0, 127, 0, 127, 60, 0, 0, 0, 0, 0, 800, 800 },
        { { sfw::gen (58, 50) }, 1, 0, 127, 0, 127, 50, 0, 0, 0, 0, 0, 800, 800 },
        { { sfw::gen (48, 60) }, 0, 0, 127, 0, 127, 64, -6, 0, 0, 0, 0, 1000, 1000 },
        { { sfw::gen (48, 900) }, 0, 0, 127, 0, 127, 64, -60, 0, 0, 0, 0, 1000, 1000 },
        { { sfw::gen (17, -500) }, 0, 0, 127, 0, 127, 64, 0, -100, 0, 0, 0, 1000, 1000 },
        { { sfw::gen (17, 250) }, 0, 0, 127, 0, 127, 64, 0, 50, 0, 0, 0, 1000, 1000 },
        { { sfw::gen (52, 30) }, 2, 0, 127, 0, 127, 62, 0, 0, 1, 0, 0, 600, 600 },
        { { sfw::gen (52, 30) }, 0, 0, 127, 0, 127, 64, 0, 0, 0, 0, 0, 1000, 1000 },
        { { sfw::gen (51, -2), sfw::gen (52, 30) }, 2, 0, 127, 0, 127, 62, 0, 0, -1, 0, 0, 600, 600 },
        { { sfw::gen (54, 0) }, 0, 0, 127, 0, 127, 64, 0, 0, 0, 0, 0, 1000, 1000 },
        { { sfw::gen (54, 2) }, 0, 0, 127, 0, 127, 64, 0, 0, 0, 0, 0, 1000, 1000 },
        { { sfw::gen (54, 1) }, 0, 0, 127, 0, 127, 64, 0, 0, 0, 1, 100, 900, 1000 },
        { { sfw::gen (54, 3), sfw::gen (2, 10), sfw::gen (3, -20) },
          0,
          0,
          127,
          0,
          127,
          64,
          0,
          0,
          0,
          1,
          110,
          880,
          1000 },
        { { sfw::gen (54, 1), sfw::gen (0, 50), sfw::gen (1, -100) },
          0,
          0,
          127,
          0,
          127,
          64,
          0,
          0,
          0,
          1,
          50,
          850,
          850 },
        // A loop past the end is cut to the sample; the last repeat of a generator wins.
        { { sfw::gen (54, 1), sfw::gen (3, 5000), sfw::gen (48, 30), sfw::gen (48, 0) },
          0,
          0,
          127,
          0,
          127,
          64,
          0,
          0,
          0,
          1,
          100,
          1000,
          1000 },
    };

    std::vector<sfw::Zone> zones;
    for (const auto& c : cases)
    {
        auto generators = c.generators;
        // A leading zone without a sample generator counts as a global zone and yields no sample,
        // so this entry is what makes even the case with no generators import.
        generators.push_back (sfw::gen (53, c.sample));
        zones.push_back ({ generators });
    }

    ASSERT_TRUE (editor->importSoundFont (writeBank (soundFontMappingBank (zones), "mapping.sf2")));
    ASSERT_EQ (layer().getNumSamples(), (int) cases.size());

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE ("zone " + std::to_string (i));
        const auto& c = cases[i];
        const auto tree = sampleTree ((int) i);
        // A reversed key range is put in order, so 72 to 60 comes out as 60 to 72. A velocity
        // range up to 200 is limited to 127.
        EXPECT_EQ ((int) tree[IDs::keyStart], c.keyLow);
        EXPECT_EQ ((int) tree[IDs::keyEnd], c.keyHigh);
        EXPECT_EQ ((int) tree[IDs::velStart], c.velLow);
        EXPECT_EQ ((int) tree[IDs::velEnd], c.velHigh);
        // The zone's own root wins when it is a valid key: 50 is used for the sample with pitch
        // 255. An override of 200 is ignored, which leaves the header's 64, and with neither valid
        // the root is 60.
        EXPECT_EQ ((int) tree[IDs::rootNote], c.root);
        // Attenuation is in tenths of a decibel and becomes a negative gain: 60 gives -6. The
        // result stops at -60, so 900 does not give -90.
        EXPECT_DOUBLE_EQ ((double) tree[IDs::sampleGain], c.gain);
        // Pan is divided by five, which maps -500 to 500 onto -100 to 100; 250 gives 50.
        EXPECT_DOUBLE_EQ ((double) tree[IDs::samplePan], c.pan);
        // Coarse semitones, fine cents and the header's correction are added before rounding: -2 +
        // 0.30 + 0.25 = -1.45, which gives -1.
        EXPECT_EQ ((int) tree[IDs::sampleTune], c.tune);
        // Sample modes 1 and 3 switch the loop on, while 0, 2 or no mode at all leave it off even
        // though the header of sample A has loop points. With the loop off, the start is 0 and the
        // end is the sample's length.
        EXPECT_EQ ((int) tree[IDs::loopMode], c.loopMode);
        // Loop points count from the first written frame. With a start offset of 50 and an end
        // offset of -100, the 1000 frames shrink to 850 and the loop 100 to 900 becomes 50 to 850.
        EXPECT_EQ ((int) tree[IDs::loopStart], c.loopStart);
        EXPECT_EQ ((int) tree[IDs::loopEnd], c.loopEnd);
        EXPECT_EQ ((int) tree[IDs::sampleLength], c.length);
        // Offsets are applied while the WAV is written, so the file holds only the used frames and
        // the sample plays it from 0 to its full length.
        EXPECT_EQ ((int) tree[IDs::sampleStart], 0);
        EXPECT_EQ ((int) tree[IDs::sampleEnd], c.length);
        EXPECT_EQ (readSoundFontWav (sampleFile ((int) i)).frames, c.length);
    }

    // The start offset moves where the written audio begins.
    const auto whole = readSoundFontWav (sampleFile (0));
    // Case 15 has the start offset of 50 and uses the same sample as case 0, so its first frame
    // must equal frame 50 of the untrimmed file.
    const auto trimmed = readSoundFontWav (sampleFile (15));
    EXPECT_FLOAT_EQ (trimmed.audio.getSample (0, 0), whole.audio.getSample (0, 50));
}

TEST_F (SoundFontImportTest, PresetAndInstrumentGlobalZonesApplyAndTheInstrumentWins)
{
    sfw::Bank bank = soundFontMappingBank ({ { { sfw::gen (17, 100) } }, // instrument global zone
                                             { { sfw::gen (48, 200), sfw::gen (53, 0) } } });
    bank.presets = { { "Set",
                       0,
                       { { { sfw::gen (17, -250), sfw::gen (48, 100), sfw::range (43, 10, 20) } },
                         { { sfw::gen (41, 0) } } } } };

    ASSERT_TRUE (editor->importSoundFont (writeBank (bank, "globals.sf2")));
    ASSERT_EQ (layer().getNumSamples(), 1);
    const auto tree = sampleTree (0);
    // The instrument's 100 replaces the preset's -250 and gives 20; adding the two would give -30.
    // The gain follows the same rule: 200 alone gives -20, where a sum with the preset's 100 would
    // give -30.
    EXPECT_DOUBLE_EQ ((double) tree[IDs::samplePan], 20.0);
    EXPECT_DOUBLE_EQ ((double) tree[IDs::sampleGain], -20.0);
    // The instrument sets no key range, so the one from the preset's global zone applies.
    EXPECT_EQ ((int) tree[IDs::keyStart], 10);
    EXPECT_EQ ((int) tree[IDs::keyEnd], 20);
}

TEST_F (SoundFontImportTest, LinkedLeftAndRightSamplesGiveStereoFiles)
{
    ASSERT_TRUE (editor->importSoundFont (writeBank (soundFontStereoBank (0), "stereo.sf2")));
    ASSERT_EQ (layer().getNumSamples(), 2);

    // Building the bank again gives the reference audio: entry 0 is the left channel, entry 1 the
    // right.
    const auto source = soundFontStereoBank (0).samples;
    for (int i = 0; i < 2; ++i)
    {
        const auto wav = readSoundFontWav (sampleFile (i));
        // Both zones must give the same left and right layout, whichever side the zone names. The
        // tolerance of 0.0001 is about three steps of a 16-bit sample, each step being 1/32768.
        ASSERT_EQ (wav.channels, 2);
        ASSERT_EQ (wav.frames, 700);
        for (int frame : { 1, 10, 333, 699 })
        {
            EXPECT_NEAR (wav.audio.getSample (0, frame), source[0].audio[(size_t) frame], 1.0e-4);
            EXPECT_NEAR (wav.audio.getSample (1, frame), source[1].audio[(size_t) frame], 1.0e-4);
        }
    }
    EXPECT_DOUBLE_EQ ((double) sampleTree (0)[IDs::samplePan], -100.0);
    EXPECT_DOUBLE_EQ ((double) sampleTree (1)[IDs::samplePan], 100.0);

    // Without a valid instrument the headers come in on their own: the right one with its left partner.
    ASSERT_TRUE (editor->importSoundFont (writeBank (soundFontStereoBank (5), "stereo-fallback.sf2")));
    // Two headers add only one sample here, because the pair is taken together once. The number
    // starts at 0000 again, and "SoundFont" stands in for the preset and instrument names.
    ASSERT_EQ (layer().getNumSamples(), 3);
    EXPECT_EQ (sampleFile (2).getFileName(), "0000-SoundFont-L.wav");
    EXPECT_EQ (readSoundFontWav (sampleFile (2)).channels, 2);
}

TEST_F (SoundFontImportTest, WrittenWavsHoldTheBytesAWavWriterGivesTheSamplesAsFloats)
{
    // Every 16-bit value, mono and as a stereo pair (the right channel runs the other way).
    std::vector<float> rising (65536), falling (65536);
    for (int i = 0; i < 65536; ++i)
    {
        // Dividing by 32768 gives floats that stand for the 16-bit values exactly, from -1 at i =
        // 0 to 32767/32768 at the end. The falling channel starts at that top value, so swapped
        // channels would show in the bytes.
        rising[(size_t) i] = (float) (i - 32768) / 32768.0f;
        falling[(size_t) i] = (float) (32767 - i) / 32768.0f;
    }

    sfw::Bank bank;
    bank.samples = { { "M", rising, 22050, 60, 0, 0, 1 },
                     { "L", rising, 44100, 60, 0, 2, 4 },
                     { "R", falling, 44100, 60, 0, 1, 2 } };
    bank.instruments = { { "All", { { { sfw::gen (53, 0) } }, { { sfw::gen (53, 1) } } } } };
    bank.presets = { { "All", 0, { { { sfw::gen (41, 0) } } } } };

    std::vector<SoundFontImportedSample> result;
    const auto out = folder.getChildFile ("every-value");
    // The reader is called directly, without the editor, so the output folder can be chosen and
    // the result list examined.
    ASSERT_TRUE (SoundFontReader::extractBank (writeBank (bank, "every-value.sf2"), out, result));
    ASSERT_EQ (result.size(), 2u);

    const auto expectedBytes = [] (const std::vector<std::vector<float>>& channels, double rate)
    {
        juce::AudioBuffer<float> audio ((int) channels.size(), (int) channels[0].size());
        for (size_t c = 0; c < channels.size(); ++c)
            std::copy (channels[c].begin(), channels[c].end(), audio.getWritePointer ((int) c));

        juce::MemoryBlock bytes;
        {
            // The writer owns the stream and completes the WAV header when it is destroyed. The
            // inner scope makes that happen before the bytes are returned.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                juce::WavAudioFormat().createWriterFor (new juce::MemoryOutputStream (bytes, false), rate,
                                                        (unsigned int) channels.size(), 16, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        return bytes;
    };

    juce::MemoryBlock mono, stereo;
    ASSERT_TRUE (result[0].file.loadFileAsData (mono));
    ASSERT_TRUE (result[1].file.loadFileAsData (stereo));
    // Comparing whole files covers the header as well as the audio, so the importer's WAVs must
    // match the JUCE writer's in layout and not only in sound.
    EXPECT_TRUE (mono == expectedBytes ({ rising }, 22050.0));
    EXPECT_TRUE (stereo == expectedBytes ({ rising, falling }, 44100.0));
}

TEST_F (SoundFontImportTest, WithoutValidInstrumentsEverySampleHeaderIsImported)
{
    sfw::Bank bank;
    // Pitch 200 is no valid key, so root and key range all become 60. The correction of -60 cents
    // is -0.6 semitones and rounds to -1.
    sfw::Sample looped{ "Loop", sfw::tone (1000, 0.01), 22050, 200, -60 };
    looped.loopStart = 100;
    looped.loopEnd = 900;
    sfw::Sample shortLoop{ "Short", sfw::tone (500, 0.01), 44100, 70, 50 };
    shortLoop.loopStart = 10;
    // A loop of only four frames is not taken over, so this sample is expected with the loop off
    // and its end at the full 500 frames.
    shortLoop.loopEnd = 14;
    sfw::Sample named{ "eos", sfw::tone (300, 0.01) };
    sfw::Sample noRate{ "NoRate", sfw::tone (300, 0.01), 0 };
    sfw::Sample pastEnd{ "Past", sfw::tone (400, 0.01), 44100, 72, 127 };
    pastEnd.loopStart = 100;
    // The loop end lies one frame past the 400 frames. A zone's loop is cut to the sample in such
    // a case, but on this route the loop is dropped.
    pastEnd.loopEnd = 401;
    bank.samples = { looped, shortLoop, named, noRate, pastEnd };
    // Neither reference resolves: there is no sample 99 and no instrument 65535. Only then are the
    // headers imported directly.
    bank.instruments = { { "Unused", { { { sfw::gen (53, 99) } } } } };
    bank.presets = { { "Broken", 0, { { { sfw::gen (41, 65535) } } } } };

    ASSERT_TRUE (editor->importSoundFont (writeBank (bank, "fallback.sf2")));
    // Five headers give three samples, because the one named "eos" and the one with a rate of 0
    // are passed over.
    ASSERT_EQ (layer().getNumSamples(), 3);

    const auto first = sampleTree (0);
    EXPECT_EQ (sampleFile (0).getFileName(), "0000-SoundFont-Loop.wav");
    EXPECT_EQ ((int) first[IDs::rootNote], 60);
    EXPECT_EQ ((int) first[IDs::keyStart], 60);
    EXPECT_EQ ((int) first[IDs::keyEnd], 60);
    // On this route the header's loop points are enough to switch the loop on, whereas a zone
    // needs a sample mode for that.
    EXPECT_EQ ((int) first[IDs::loopMode], 1);
    EXPECT_EQ ((int) first[IDs::loopStart], 100);
    EXPECT_EQ ((int) first[IDs::loopEnd], 900);
    EXPECT_EQ ((int) first[IDs::sampleTune], -1);
    EXPECT_EQ (readSoundFontWav (sampleFile (0)).sampleRate, 22050.0);

    const auto second = sampleTree (1);
    EXPECT_EQ (sampleFile (1).getFileName(), "0001-SoundFont-Short.wav");
    EXPECT_EQ ((int) second[IDs::rootNote], 70);
    EXPECT_EQ ((int) second[IDs::loopMode], 0);
    EXPECT_EQ ((int) second[IDs::loopEnd], 500);
    EXPECT_EQ ((int) second[IDs::sampleTune], 0); // 0.5 rounds to even

    // The skipped headers use up no number; a loop past the sample's end stays off.
    const auto third = sampleTree (2);
    EXPECT_EQ (sampleFile (2).getFileName(), "0002-SoundFont-Past.wav");
    EXPECT_EQ ((int) third[IDs::loopMode], 0);
    EXPECT_EQ ((int) third[IDs::sampleTune], 1);
}

TEST_F (SoundFontImportTest, SamplesWhoseRateTheOpenerRefusesAreSkippedBeforeAnyWavIsWritten)
{
    // Below 1 kHz, at 1.07 GHz (where the WAV header's byte rate overflows) and at 4 GHz.
    sfw::Bank bank;
    bank.samples = { { "Good", sfw::tone (500, 0.01), 48000 },
                     { "Slow", sfw::tone (500, 0.01), 999 },
                     { "Fast", sfw::tone (500, 0.01), 1070000000 },
                     { "Wrapped", sfw::tone (500, 0.01), static_cast<int> (4000000000u) } };
    bank.instruments = { { "All",
                           { { { sfw::gen (53, 0) } },
                             { { sfw::gen (53, 1) } },
                             { { sfw::gen (53, 2) } },
                             { { sfw::gen (53, 3) } } } } };
    bank.presets = { { "Set", 0, { { { sfw::gen (41, 0) } } } } };

    ASSERT_TRUE (editor->importSoundFont (writeBank (bank, "rates.sf2")));
    ASSERT_EQ (layer().getNumSamples(), 1);
    EXPECT_EQ (readSoundFontWav (sampleFile (0)).sampleRate, 48000.0);
    // One file shows that the refused samples were not written first and dropped afterwards.
    EXPECT_EQ (soundFontFilesBelow (soundFontImportRoot()).size(), 1);

    // A bank of only such samples adds nothing.
    bank.samples.erase (bank.samples.begin());
    // Erasing the first sample moves the others down by one, so the zones are rebuilt with indexes
    // 0 to 2. The old index 3 would refer to no sample.
    bank.instruments = {
        { "Bad", { { { sfw::gen (53, 0) } }, { { sfw::gen (53, 1) } }, { { sfw::gen (53, 2) } } } }
    };
    EXPECT_FALSE (editor->importSoundFont (writeBank (bank, "bad_rates.sf2")));
    EXPECT_EQ (layer().getNumSamples(), 1);
}

TEST_F (SoundFontImportTest, CompressedBankLoopsAsItsPcmTwin)
{
    auto bank = soundFontMappingBank (
        { { { sfw::gen (54, 1), sfw::gen (53, 0) } },
          { { sfw::gen (54, 3), sfw::gen (2, 10), sfw::gen (3, -20), sfw::gen (53, 0) } },
          { { sfw::gen (54, 0), sfw::gen (53, 1) } },
          { { sfw::gen (52, 30), sfw::gen (53, 2) } },
          { { sfw::gen (54, 1), sfw::gen (53, 2) } } });
    for (auto& sample : bank.samples)
        sample.sampleRate = 32000;
    // The third sample's stream starts well inside the sample data.
    bank.samples[2].loopStart = 50;
    // A loop computed from the wrong origin could still look right for a sample at the very
    // beginning of the data; with this one it would be off by the stream's position.
    bank.samples[2].loopEnd = 550;

    ASSERT_TRUE (editor->importSoundFont (writeBank (bank, "twin.sf2")));
    // Each import goes into the selected layer, so the second layer must exist and be selected
    // before the compressed bank is imported. Layer 0 then holds the plain result and layer 1 the
    // decoded one.
    instrument->getSelectedPreset()->addLayer();
    editor->setSelectedLayerIndex (1);
    ASSERT_TRUE (editor->importSoundFont (writeBank (bank, "twin.sf3")));

    ASSERT_EQ (layer (0).getNumSamples(), 5);
    ASSERT_EQ (layer (1).getNumSamples(), 5);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE ("zone " + std::to_string (i));
        const auto pcm = sampleTree (i, 0);
        const auto decoded = sampleTree (i, 1);
        // Lengths and loop points must match to the frame. The decoded audio itself is not
        // compared, since the compression is lossy.
        for (const auto& id : { IDs::sampleLength, IDs::sampleEnd, IDs::loopMode, IDs::loopStart,
                                IDs::loopEnd, IDs::rootNote, IDs::sampleTune })
            EXPECT_EQ ((int) decoded[id], (int) pcm[id]) << id.toString();

        const auto wav = readSoundFontWav (sampleFile (i, 1));
        EXPECT_EQ (wav.sampleRate, 32000.0);
        EXPECT_EQ (wav.channels, 1);
    }
    // The twins could agree on a wrong value, so a few results are also checked as plain numbers:
    // 100 + 10 = 110 and 900 - 20 = 880.
    EXPECT_EQ ((int) sampleTree (1, 1)[IDs::loopStart], 110);
    EXPECT_EQ ((int) sampleTree (1, 1)[IDs::loopEnd], 880);
    EXPECT_EQ ((int) sampleTree (4, 1)[IDs::loopMode], 1);
    EXPECT_EQ ((int) sampleTree (4, 1)[IDs::loopStart], 50);
    EXPECT_EQ ((int) sampleTree (4, 1)[IDs::loopEnd], 550);

    // Every header on its own, when no preset reaches an instrument.
    bank.presets[0].zones[0].generators = { sfw::gen (41, 9) };
    // Layer 1 is still selected here, so the compressed bank is imported first and layer 0 is
    // selected for the plain one afterwards. Each layer grows from 5 to 8 samples.
    ASSERT_TRUE (editor->importSoundFont (writeBank (bank, "alone.sf3")));
    editor->setSelectedLayerIndex (0);
    ASSERT_TRUE (editor->importSoundFont (writeBank (bank, "alone.sf2")));
    ASSERT_EQ (layer (0).getNumSamples(), 8);
    ASSERT_EQ (layer (1).getNumSamples(), 8);
    for (int i = 5; i < 8; ++i)
        for (const auto& id : { IDs::sampleLength, IDs::loopMode, IDs::loopStart, IDs::loopEnd })
            EXPECT_EQ ((int) sampleTree (i, 1)[id], (int) sampleTree (i, 0)[id]) << i << id.toString();
    EXPECT_EQ ((int) sampleTree (7, 1)[IDs::loopStart], 50);
    EXPECT_EQ ((int) sampleTree (7, 1)[IDs::loopMode], 1);

    // A stereo pair of a compressed bank becomes one stereo file, as in its twin.
    ASSERT_TRUE (editor->importSoundFont (writeBank (soundFontStereoBank (5), "pair.sf3")));
    ASSERT_EQ (layer (0).getNumSamples(), 9);
    const auto pair = readSoundFontWav (sampleFile (8));
    ASSERT_EQ (pair.channels, 2);
    EXPECT_EQ (pair.frames, 700);
    // The sources have levels of 0.5 and 0.25. Bounds of 0.4 and 0.3 leave room for coding loss
    // and still fail if the channels are swapped or mixed.
    EXPECT_GT (pair.audio.getMagnitude (0, 0, 700), 0.4f);
    EXPECT_LT (pair.audio.getMagnitude (1, 0, 700), 0.3f);
}

TEST_F (SoundFontImportTest, CompressedBankWhoseStreamsDoNotDecodeAddsNothing)
{
    // PCM data under the compressed extension: no stream opens.
    const auto bytes = sfw::build (soundFontTwoPresetBank(), false);
    const auto bank = folder.getChildFile ("plain.sf3");
    ASSERT_TRUE (bank.replaceWithData (bytes.data(), bytes.size()));

    EXPECT_FALSE (editor->importSoundFont (bank));
    EXPECT_EQ (layer().getNumSamples(), 0);
    // Not even an empty folder stays.
    EXPECT_TRUE (
        soundFontImportRoot().findChildFiles (juce::File::findFilesAndDirectories, true, "*").isEmpty());
}

TEST_F (SoundFontImportTest, DamagedBankSaysNoAddsNothingAndWritesNoWav)
{
    const auto bytes = sfw::build (soundFontTwoPresetBank(), false);

    std::vector<std::string> damaged;
    // Twelve bytes hold exactly the RIFF tag, the size and the form type, so 11 cuts into that
    // header and 12 leaves it whole with nothing behind it.
    for (size_t cut : { (size_t) 0, (size_t) 11, (size_t) 12, bytes.size() / 4, bytes.size() / 2,
                        bytes.size() * 3 / 4, bytes.size() - 47, bytes.size() - 1 })
        damaged.push_back (bytes.substr (0, cut));

    // Each entry sets one field and keeps the others at -1, so a failure points to a single kind
    // of damage.
    for (const auto& damage :
         { sfw::Damage{ 500, -1, -1, -1 }, sfw::Damage{ -1, 60000, -1, -1 }, sfw::Damage{ -1, -1, 400, -1 },
           sfw::Damage{ -1, -1, -1, 65535 }, sfw::Damage{ 2, -1, -1, -1 } })
        damaged.push_back (sfw::build (soundFontTwoPresetBank(), false, damage));

    auto wrongMagic = bytes;
    // Byte 8 is the first one of the form type, after the four-byte tag and the four-byte size.
    wrongMagic[8] = 'x';
    damaged.push_back (wrongMagic);

    for (size_t i = 0; i < damaged.size(); ++i)
    {
        // The index tells the kind of damage: 0 to 7 are the cuts, 8 to 12 the damaged fields and
        // 13 the wrong form type.
        SCOPED_TRACE ("bank " + std::to_string (i));
        const auto bank = folder.getChildFile ("damaged.sf2");
        ASSERT_TRUE (bank.replaceWithData (damaged[i].data(), damaged[i].size()));
        EXPECT_FALSE (editor->importSoundFont (bank));
        EXPECT_EQ (layer().getNumSamples(), 0);
        EXPECT_TRUE (
            soundFontImportRoot().findChildFiles (juce::File::findFilesAndDirectories, true, "*").isEmpty());
    }

    // A missing file, and a page without a layer to import into, give false too.
    EXPECT_FALSE (editor->importSoundFont (folder.getChildFile ("missing.sf2")));
    editor->setSelectedLayerIndex (3);
    EXPECT_FALSE (editor->importSoundFont (writeBank (soundFontTwoPresetBank(), "fine.sf2")));
    // The last bank is intact, so this shows that an import without a target layer writes no files
    // either.
    EXPECT_TRUE (soundFontFilesBelow (soundFontImportRoot()).isEmpty());
}

TEST_F (SoundFontImportTest, GeneralMidiBankImports)
{
    const juce::File bank ("/usr/share/sounds/sf2/TimGM6mb.sf2");
    // The bank belongs to the system and not to the test data, so its absence skips the test
    // instead of failing it.
    if (! bank.existsAsFile())
        GTEST_SKIP() << "TimGM6mb.sf2 is not installed";

    ASSERT_TRUE (editor->importSoundFont (bank));
    const int count = layer().getNumSamples();
    EXPECT_GT (count, 128);

    for (int i = 0; i < count; ++i)
    {
        const auto tree = sampleTree (i);
        ASSERT_TRUE (sampleFile (i).existsAsFile()) << i;
        ASSERT_GT ((int) tree[IDs::sampleLength], 0) << i;
        ASSERT_LE ((int) tree[IDs::keyStart], (int) tree[IDs::keyEnd]) << i;
        ASSERT_LE ((int) tree[IDs::loopEnd], (int) tree[IDs::sampleLength]) << i;
    }

    const auto written = soundFontFilesBelow (getImportedSoundFontsFolder (bank));
    // Every imported sample needs a file name of its own, even where zones share audio, so the
    // numbers of names and samples must agree.
    EXPECT_EQ (written.size(), count);
    EXPECT_TRUE (sampleFile (0).getFileName().startsWith ("0000-"));
}

TEST_F (SoundFontImportTest, TruncatedAndMutatedBanksNeverCrash)
{
    auto mapping = soundFontMappingBank ({ { { sfw::range (43, 0, 60), sfw::gen (54, 1), sfw::gen (53, 0) } },
                                           { { sfw::gen (17, 100), sfw::gen (53, 1) } },
                                           { { sfw::gen (52, -40), sfw::gen (53, 2) } } });
    auto stereo = soundFontStereoBank (0);
    mapping.samples.push_back (stereo.samples[0]);
    mapping.samples.push_back (stereo.samples[1]);
    // The pair now sits at indexes 3 and 4, so each side's link is set to the other's new
    // position.
    mapping.samples[3].link = 4;
    mapping.samples[4].link = 3;
    mapping.instruments[0].zones.push_back ({ { sfw::gen (53, 3) } });

    // The fixed seed makes each run damage the same bytes in the same order, so a failing round
    // can be repeated. Both formats draw from this one sequence, so changing the number of rounds
    // changes the damage done to the compressed bank.
    juce::Random random (33);
    int imported = 0;

    for (const bool compressed : { false, true })
    {
        const auto original = sfw::build (mapping, compressed);

        // KAVRINO_SOUNDFONT_SEEDS=<folder> writes these banks as the fuzz target's seeds.
        if (const auto* seeds = std::getenv ("KAVRINO_SOUNDFONT_SEEDS"))
            juce::File (seeds)
                .getChildFile (compressed ? "mapping.sf3" : "mapping.sf2")
                .replaceWithData (original.data(), original.size());
        const auto bank = folder.getChildFile (compressed ? "mutant.sf3" : "mutant.sf2");

        for (int round = 0; round < 300; ++round)
        {
            auto bytes = original;
            if (round % 3 == 0)
            {
                // nextInt stays below its argument, so at least one byte is always cut off, and
                // the result may be empty.
                bytes.resize ((size_t) random.nextInt ((int) bytes.size()));
            }
            else
            {
                // Mostly the tables at the end, sometimes anywhere.
                const int flips = 1 + random.nextInt (8);
                for (int f = 0; f < flips; ++f)
                {
                    const auto size = (int) bytes.size();
                    // Half of the changes on average fall within the last 700 bytes. The limit by
                    // size keeps the index valid for a smaller bank.
                    const int at = random.nextBool() ? size - 1 - random.nextInt (juce::jmin (size, 700))
                                                     : random.nextInt (size);
                    bytes[(size_t) at] = (char) random.nextInt (256);
                }
            }

            ASSERT_TRUE (bank.replaceWithData (bytes.data(), bytes.size()));
            const int before = layer().getNumSamples();
            // Either answer is fine for a damaged bank. What counts is that whatever was added has
            // a file and a length above 0.
            if (editor->importSoundFont (bank))
                ++imported;

            for (int i = before; i < layer().getNumSamples(); ++i)
            {
                ASSERT_TRUE (sampleFile (i).existsAsFile());
                ASSERT_GT ((int) sampleTree (i)[IDs::sampleLength], 0);
            }
            // Emptying the layer keeps it from growing over the 600 rounds. The files stay on
            // disk, and later rounds with the same bank path write to the same folder.
            layer().removeAllSamples();
        }
    }

    // If every mutant were refused, the checks inside the loop would never run, so at least one
    // import has to succeed.
    EXPECT_GT (imported, 0);
    for (const auto& file : soundFontFilesBelow (soundFontImportRoot()))
        EXPECT_FALSE (file.getFileName().startsWith (".")) << file.getFullPathName();
}
