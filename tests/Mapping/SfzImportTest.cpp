/*
 * Checks how SFZ text becomes samples in a layer, from the bare parser up to the editor's import.
 * The parser tests work on strings: headers and inheritance, opcode text, very long input, and the
 * readers for notes and numbers. The import tests first write silent WAV files and an SFZ text
 * into the fixture's folder, then call importSFZ on the editor and read the selected layer back.
 * The audio has to exist before the import, because a region whose file is missing is skipped.
 */
#include "ImportPageFixture.h"
#include "Mapping/SfzParser.h"
#include "SampleImportFixtures.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace
{
// The sample factory's placeholder length: the region values clamp against the same length
// whether or not the defaults step has read the file.
constexpr int sfzTestFrames = 1024;

juce::String sfzTestRegionValue (const SfzData& data, size_t region, const char* name)
{
    return region < data.regions.size() ? findFirstOpcode (data.regions[region], { name }) : "<none>";
}

// Adds file helpers to the import page: wav and sfz write below the page's folder, and sampleState
// reads back what an import stored.
class SfzImportTest : public ImportPageFixture
{
protected:
    void SetUp() override { makePage ("sfz-import"); }

    juce::File wav (const juce::String& relativePath)
    {
        const auto file = folder.getChildFile (relativePath);
        // Paths such as "samples/Kick.WAV" name a directory that does not exist yet.
        file.getParentDirectory().createDirectory();
        return SampleImportFixtures::writeSilentWav (file, sfzTestFrames);
    }

    juce::File sfz (const juce::String& name, const juce::String& text)
    {
        auto file = folder.getChildFile (name);
        // An EXPECT, because GoogleTest's ASSERT macros return without a value and do not compile
        // in a function that returns one.
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // The sample pointer is used unchecked, so a test has to assert the number of samples before
    // it asks for an index.
    juce::ValueTree sampleState (int index) { return layer().getSample (index)->getState(); }
};
} // namespace

TEST (SfzParserTest, HeadersInheritAndFlushRegions)
{
    // Opcodes run down from global to group to region, and a new header starts its level again
    // from the one above. Region a.wav takes lokey 60 and hikey 72 from its group and hivel 90
    // from the first line; b.wav replaces hikey with 64. Header and opcode names ignore case, and
    // a header may have spaces inside its brackets.
    const auto data =
        parseSfzString ("lokey=1 hivel=90 // before any header: global\n"
                        "<control> default_path=samples\\ \n"
                        "<group> lokey=60 hikey=72\n"
                        "<region> sample=a.wav\n"
                        "<region> sample=b.wav hikey=64\n"
                        "<region> lokey=5\n"              // no sample: dropped
                        "<group> <region> sample=c.wav\r" // a new group copies the global map
                        "<global> <region> sample=d.wav\r\n"
                        "< Region > SAMPLE=e.wav LoKey=9 <unknown> hikey=10\n"
                        "<region sample=f.wav\n" // unterminated header: rest of the line dropped
                        "<region> sample=My Piano C4.wav lokey=60");

    EXPECT_EQ (findFirstOpcode (data.control, { "default_path" }), "samples\\");
    // Seven region headers are complete; the one without a sample is dropped, which leaves six.
    ASSERT_EQ (data.regions.size(), 6u);

    EXPECT_EQ (sfzTestRegionValue (data, 0, "sample"), "a.wav");
    EXPECT_EQ (sfzTestRegionValue (data, 0, "lokey"), "60");
    EXPECT_EQ (sfzTestRegionValue (data, 0, "hikey"), "72");
    EXPECT_EQ (sfzTestRegionValue (data, 0, "hivel"), "90");
    EXPECT_EQ (sfzTestRegionValue (data, 1, "hikey"), "64");
    // The new group lost the earlier group's lokey of 60, so the 1 from the first line shows
    // again.
    EXPECT_EQ (sfzTestRegionValue (data, 2, "lokey"), "1");
    EXPECT_FALSE (hasAnyOpcode (data.regions[2], { "hikey" }));
    EXPECT_FALSE (hasAnyOpcode (data.regions[3], { "lokey", "hivel" })); // the global header cleared them
    EXPECT_FALSE (hasAnyOpcode (data.regions[0], { "default_path" }));   // control is not inherited
    EXPECT_EQ (sfzTestRegionValue (data, 4, "sample"), "e.wav");
    EXPECT_EQ (sfzTestRegionValue (data, 4, "lokey"), "9");
    // This hikey stands behind the <unknown> header, which does not close the region: the opcode
    // still lands in e.wav.
    EXPECT_EQ (sfzTestRegionValue (data, 4, "hikey"), "10");
    // A value may contain spaces; it runs on until the next opcode name, here lokey.
    EXPECT_EQ (sfzTestRegionValue (data, 5, "sample"), "My Piano C4.wav");
    EXPECT_EQ (sfzTestRegionValue (data, 5, "lokey"), "60");

    EXPECT_TRUE (parseSfzString ("<region> lokey=1 <region> hikey=2").regions.empty());
    EXPECT_TRUE (parseSfzText (juce::File ("/nonexistent/kit.sfz")).regions.empty());
}

TEST (SfzParserTest, OpcodesValuesQuotesAndComments)
{
    struct Case
    {
        const char* text;
        const char* name;
        const char* value;
    };

    // Quotes come off only as a matching pair, and spaces inside them are trimmed too. A lone or
    // unclosed quote stays part of the value.
    const Case cases[] = {
        { "sample=\"quoted name.wav\"", "sample", "quoted name.wav" },
        { "sample=' single.wav ' ", "sample", "single.wav" },
        { "sample=\"", "sample", "\"" },
        { "sample=\"open.wav", "sample", "\"open.wav" },
        { "  9bad_x1 = 7", "bad_x1", "7" },                // a match may start inside a word
        { "a-b=3", "b", "3" },                             // text before the first match is ignored
        { "pan=1 pan=2", "pan", "2" },                     // a later value replaces the earlier one
        { "sample=x.wav /* lokey=5 */", "lokey", "5 */" }, // only // starts a comment
        { "sample=x.wav // lokey=5", "sample", "x.wav" },
        { "key = c#4\tvolume=-3", "key", "c#4" },
    };

    for (const auto& c : cases)
    {
        // The leading sample keeps the region from being dropped in rows that set none; a row with
        // its own sample replaces it.
        const auto data = parseSfzString (juce::String ("<region> sample=s.wav ") + c.text);
        SCOPED_TRACE (c.text);
        EXPECT_EQ (findFirstOpcode (data.regions.at (0), { c.name }), c.value);
    }

    SfzOpcodeMap none;
    // "5=6" has no name because a name cannot begin with a digit, and "=7" has nothing in front of
    // the sign.
    parseSfzOpcodes ("no opcodes here, 5=6 =7", none);
    EXPECT_TRUE (none.empty());
    // The order of the request decides, not the order of the map: "a" is missing, so "c" is taken
    // before "b".
    EXPECT_EQ (findFirstOpcode ({ { "b", "2" }, { "c", "3" } }, { "a", "c", "b" }), "3");
    EXPECT_EQ (findFirstOpcode ({ { "b", "2" } }, { "a" }), "");
}

TEST (SfzParserTest, LongNamesAndManyHeadersParseInOnePass)
{
    // std::regex overflows the stack on names like these.
    const auto longName = juce::String::repeatedString ("n", 100 * 1024);
    // The long name appears once with an equals sign, as an opcode, and once without, where it has
    // to stay part of the sample value. The run of "<" and the 20000 empty regions that follow
    // must add nothing and leave b.wav as it was.
    const auto data =
        parseSfzString ("<region> sample=a.wav " + longName + "=5 lokey=3\n" + "<region> sample=b.wav " +
                        longName + " hikey=4\n" + juce::String::repeatedString ("<", 50000) + ">\n" +
                        juce::String::repeatedString ("<region>", 20000));

    ASSERT_EQ (data.regions.size(), 2u);
    EXPECT_EQ (findFirstOpcode (data.regions[0], { longName.toStdString() }), "5");
    EXPECT_EQ (sfzTestRegionValue (data, 0, "lokey"), "3");
    EXPECT_EQ (sfzTestRegionValue (data, 1, "sample"), juce::String ("b.wav ") + longName);
    EXPECT_EQ (sfzTestRegionValue (data, 1, "hikey"), "4");
}

TEST (SfzParserTest, ValueReaders)
{
    struct NoteCase
    {
        const char* text;
        int expected;
    };

    // 33 is the fallback for text that is neither a number nor a note, such as "h4" or "1e3".
    // Numbers are clamped to 0 to 127, even those too large for an int. Note names count from
    // octave -1, so c4 is 12 * (4 + 1) = 60 and e-1 is 4. "+-5" gives 0 and not 33, so it is taken
    // as a number.
    for (const auto& c : std::initializer_list<NoteCase>{ { "60", 60 },
                                                          { " 12 ", 12 },
                                                          { "-1", 0 },
                                                          { "300", 127 },
                                                          { "+-5", 0 },
                                                          { "c4", 60 },
                                                          { "C#4", 61 },
                                                          { "db4", 61 },
                                                          { "e-1", 4 },
                                                          { "", 33 },
                                                          { "h4", 33 },
                                                          { "1e3", 33 },
                                                          { "99999999999999999999", 127 } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (parseSfzNoteOrNumber (c.text, 33), c.expected);
    }

    EXPECT_TRUE (isSfzIntegerText (" -12 "));
    // The check accepts this mix of digits and a sign, while the value reader stops at the second
    // sign and returns 5.
    EXPECT_TRUE (isSfzIntegerText ("5-3"));
    EXPECT_FALSE (isSfzIntegerText ("  "));
    EXPECT_FALSE (isSfzIntegerText ("1.5"));
    EXPECT_EQ (sfzIntegerValue ("5-3"), 5);
    EXPECT_EQ (sfzIntegerValue ("--5"), 0);
    // A value beyond the range of int stops at its limit and does not wrap round.
    EXPECT_EQ (sfzIntegerValue ("-99999999999999"), std::numeric_limits<int>::min());

    EXPECT_DOUBLE_EQ (sfzFloatValue ("-90"), -90.0);
    EXPECT_DOUBLE_EQ (sfzFloatValue ("1.5dB"), 1.5);
    EXPECT_DOUBLE_EQ (sfzFloatValue ("-.25"), -0.25);
    EXPECT_DOUBLE_EQ (sfzFloatValue ("0.00012e4"), 1.2);
    // The 400 digits alone exceed the largest double, so digits and exponent have to be combined
    // before the conversion: about 1.11e399 times 1e-398 is 11.11.
    EXPECT_DOUBLE_EQ (sfzFloatValue (juce::String::repeatedString ("1", 400) + "e-398"), 11.11111111111111);
    EXPECT_DOUBLE_EQ (sfzFloatValue ("abc"), 0.0);
    // The word is not read as a number, so this text cannot bring a NaN into later range checks.
    EXPECT_DOUBLE_EQ (sfzFloatValue ("nan"), 0.0);
    EXPECT_DOUBLE_EQ (sfzFloatValue (""), 0.0);
    EXPECT_TRUE (std::isinf (sfzFloatValue ("1e99999999999999")));
    // The result may be a negative zero, which this comparison treats as equal to 0.0.
    EXPECT_DOUBLE_EQ (sfzFloatValue ("-1e-99999999999999"), 0.0);
}

TEST_F (SfzImportTest, SamplePathsResolveBesideTheFile)
{
    // Neither SFZ file is written in this test; their paths just give the directory that samples
    // are looked up from.
    const auto kit = folder.getChildFile ("kit.sfz");
    const auto nested = folder.getChildFile ("lib/kit.sfz");
    const auto kick = wav ("samples/Kick.WAV").getFullPathName();
    const auto above = wav ("above.wav").getFullPathName();

    struct Case
    {
        juce::File sfzFile;
        const char* defaultPath;
        const char* value;
        juce::String expected;
    };

    // The prefix and the value are trimmed, backslashes act as separators, and a prefix without a
    // final slash gets one: " SAMPLES " and "KICK.wav" still lead to samples/Kick.WAV. An empty
    // expected string stands for no file at all.
    const Case cases[] = {
        { kit, "samples\\", "kick.wav", kick }, // found again ignoring case
        { kit, " SAMPLES ", "KICK.wav", kick }, // the prefix too
        { kit, "", " samples\\.\\Kick.WAV ", kick },
        { nested, "", "..\\above.wav", above }, // ".." stays
        { kit, "", "  ", {} },
        { kit, "", "C:\\samples\\kick.wav", {} }, // a drive path means nothing here
        { kit, "", "c:kick.wav", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const auto resolved = resolveSfzSamplePath (c.sfzFile, c.defaultPath, c.value);
        EXPECT_EQ (resolved == juce::File() ? juce::String() : resolved.getFullPathName(), c.expected);
    }

    EXPECT_FALSE (resolveSfzSamplePath (kit, "", "samples/none.wav").exists());
}

TEST_F (SfzImportTest, RegionsBecomeSamplesWithTheirKeysAndSettings)
{
    wav ("pad_A3.wav");
    wav ("pad_B3.wav");
    wav ("plain.wav");
    wav ("quoted name.wav");
    // The default path puts "samples/" before each value, so kick.wav is found here, while the
    // other regions need "../" to climb out again.
    wav ("samples/kick.wav");

    // One region per line; the expectations below follow the same order.
    const auto file = sfz ("kit.sfz", "<control> default_path=samples\\\n"
                                      "<group> lokey=60 hikey=72\n"
                                      "<region> sample=../pad_A3.wav\n"
                                      "<region> sample=../pad_B3.wav hikey=64\n"
                                      "<group>\n"
                                      "<region> sample=../plain.wav key=c4\n"
                                      "<region> sample=../plain.wav lokey=40\n"
                                      "<region> sample=../plain.wav hikey=50\n"
                                      "<region> sample=../plain.wav lokey=-1 hikey=10 lovel=100 hivel=20\n"
                                      "<region> sample=../plain.wav pitch_keycentre=e4 key=20\n"
                                      "<region> sample=\"../quoted name.wav\" tune=49\n"
                                      "<region> sample=kick.wav tune=50 seq_position=0\n"
                                      "<region> sample=kick.wav tune=150 seq_position=40 volume=-90 pan=150\n"
                                      "<region> sample=kick.wav transpose=-12 tune=0 gain=30 pan=-7.5\n"
                                      "<region> sample=kick.wav transpose=1 tune=-150 seq_position=x\n");

    ASSERT_TRUE (editor->importSFZ (file));
    ASSERT_EQ (layer().getNumSamples(), 12);

    // The tune is in whole semitones, with halves going to the even one: 50 cents give 0 and 150
    // give 2. Transpose is added after the rounding, so 1 with -150 cents is 1 - 2 = -1. A
    // seq_position is held within 1 to 16, with 1 for unreadable text and 0 when there is none.
    // Volume stops at -60 and 24, pan at 100.
    struct Expected
    {
        const char* name;
        int root, lowKey, highKey, lowVel, highVel, tune, group;
        double gain, pan;
    };

    // Without a key or a note in the name the root is 60 (the files are silent: no pitch).
    const Expected expected[] = {
        { "pad_A3.wav", 57, 60, 72, 0, 127, 0, 0, 0.0, 0.0 },
        { "pad_B3.wav", 59, 60, 64, 0, 127, 0, 0, 0.0, 0.0 },
        { "plain.wav", 60, 60, 60, 0, 127, 0, 0, 0.0, 0.0 },
        { "plain.wav", 60, 40, 127, 0, 127, 0, 0, 0.0, 0.0 },
        { "plain.wav", 60, 0, 50, 0, 127, 0, 0, 0.0, 0.0 },
        { "plain.wav", 60, 0, 10, 20, 100, 0, 0, 0.0, 0.0 },
        { "plain.wav", 64, 20, 20, 0, 127, 0, 0, 0.0, 0.0 },
        { "quoted name.wav", 60, 60, 60, 0, 127, 0, 0, 0.0, 0.0 },
        { "kick.wav", 60, 60, 60, 0, 127, 0, 1, 0.0, 0.0 },
        { "kick.wav", 60, 60, 60, 0, 127, 2, 16, -60.0, 100.0 },
        { "kick.wav", 60, 60, 60, 0, 127, -12, 0, 24.0, -7.5 },
        { "kick.wav", 60, 60, 60, 0, 127, -1, 1, 0.0, 0.0 },
    };

    // A region with just lokey reaches up to 127, one with just hikey down to 0, and one with
    // neither covers its root key alone. Reversed velocities are swapped, so 100 and 20 become 20
    // to 100. A key centre sets the root even when key gives the range, as in 64 with keys 20 to
    // 20.
    for (int i = 0; i < 12; ++i)
    {
        const auto& e = expected[i];
        const auto state = sampleState (i);
        SCOPED_TRACE (juce::String (i) + " " + e.name);
        EXPECT_EQ (state[IDs::sampleName].toString(), e.name);
        EXPECT_TRUE (juce::File (state[IDs::sampleFilePath].toString()).existsAsFile());
        EXPECT_EQ ((int) state[IDs::rootNote], e.root);
        EXPECT_EQ ((int) state[IDs::keyStart], e.lowKey);
        EXPECT_EQ ((int) state[IDs::keyEnd], e.highKey);
        EXPECT_EQ ((int) state[IDs::velStart], e.lowVel);
        EXPECT_EQ ((int) state[IDs::velEnd], e.highVel);
        EXPECT_EQ ((int) state[IDs::sampleTune], e.tune);
        // The default makes a sample without the property equal to one that stores 0.
        EXPECT_EQ ((int) state.getProperty (IDs::rrGroup, 0), e.group);
        EXPECT_DOUBLE_EQ ((double) state[IDs::sampleGain], e.gain);
        EXPECT_DOUBLE_EQ ((double) state[IDs::samplePan], e.pan);
    }

    EXPECT_EQ (sampleState (10)[IDs::sampleFilePath].toString(),
               folder.getChildFile ("samples/kick.wav").getFullPathName());
}

TEST_F (SfzImportTest, PlaybackAndLoopRangesClampToTheSample)
{
    wav ("tone.wav");
    // A range keeps at least one frame: offset 5000 becomes 1023 to 1024, and offset 100 with end
    // 50 becomes 100 to 101. The end is taken as it stands, so end=300 gives 300. A loop without a
    // start begins at the offset if it has a loop end, as in 20 to 200, but covers the whole file
    // if it has neither point. A crossfade of 150 stops at 99.
    const auto file =
        sfz ("ranges.sfz", "<region> sample=tone.wav offset=5000\n"
                           "<region> sample=tone.wav offset=100 end=50\n"
                           "<region> sample=tone.wav offset=x end=999999\n"
                           "<region> sample=tone.wav loop_mode=loop_continuous loop_start=10 "
                           "loop_end=5 loop_crossfade=150\n"
                           "<region> sample=tone.wav loop_mode=no_loop loopstart=10 loopend=100\n"
                           "<region> sample=tone.wav offset=20 end=300 loop_mode=loop_sustain "
                           "loop_end=200\n"
                           "<region> sample=tone.wav offset=20 end=300 loop_mode=Loop_Sustain\n"
                           "<region> sample=tone.wav loop_mode=one_shot\n");

    ASSERT_TRUE (editor->importSFZ (file));
    ASSERT_EQ (layer().getNumSamples(), 8);

    struct Expected
    {
        int start, end, loopMode, loopStart, loopEnd;
        double loopFade;
    };

    const auto n = sfzTestFrames;
    const Expected expected[] = {
        { n - 1, n, 0, -1, -1, 0.0 }, { 100, 101, 0, -1, -1, 0.0 }, { 0, n, 0, -1, -1, 0.0 },
        { 0, n, 1, 10, 11, 99.0 },    { 0, n, 0, 10, 100, 0.0 },    { 20, 300, 1, 20, 200, 0.0 },
        { 20, 300, 1, 0, n, 0.0 },    { 0, n, 0, -1, -1, 0.0 },
    };

    for (int i = 0; i < 8; ++i)
    {
        const auto& e = expected[i];
        auto* sample = layer().getSample (i);
        SCOPED_TRACE (i);
        EXPECT_EQ (sample->getPlaybackRange(), juce::Range<int> (e.start, e.end));
        EXPECT_EQ (sample->getLoopMode(), e.loopMode);
        // A start of -1 marks rows without loop points, whose loop range is not compared. The
        // no_loop row has points, so its range is checked although its mode is 0.
        if (e.loopStart >= 0)
        {
            EXPECT_EQ (sample->getLoopRange(), juce::Range<int> (e.loopStart, e.loopEnd));
        }
        EXPECT_FLOAT_EQ (sample->getLoopFade(), (float) e.loopFade);
        // This holds for the one_shot row too: the opcode just leaves the loop off and does not
        // set the flag.
        EXPECT_FALSE (sample->isOneShot());
    }
}

// The importer reads the opcodes it knows; envelopes, key and velocity crossfades, filters and
// other headers' settings leave a sample as the same region without them.
TEST_F (SfzImportTest, OpcodesItDoesNotReadLeaveTheSampleAsWithoutThem)
{
    wav ("tone.wav");
    const juce::String known ("sample=tone.wav lokey=48 hikey=60 pitch_keycenter=54 lovel=10 hivel=100 "
                              "volume=-3 pan=20 tune=100");
    // The first region is the plain one to compare with, the second adds opcodes to the same text,
    // and the third is followed by other headers. As such headers do not close a region, their
    // opcodes still reach the third one and have to be ignored there.
    const auto file = sfz ("unread.sfz", "<region> " + known +
                                             "\n"
                                             "<region> " +
                                             known +
                                             " ampeg_attack=2 ampeg_decay=1 ampeg_sustain=10 ampeg_release=3"
                                             " xfin_lokey=40 xfin_hikey=50 xfout_lovel=90 xfout_hivel=127"
                                             " xf_keycurve=gain cutoff=500 fil_type=lpf_2p resonance=6"
                                             " amp_veltrack=0 trigger=release\n"
                                             "<region> " +
                                             known +
                                             "\n"
                                             "<curve> curve_index=7 <effect> effect1=50 <midi>\n");

    ASSERT_TRUE (editor->importSFZ (file));
    ASSERT_EQ (layer().getNumSamples(), 3);

    for (int i : { 1, 2 })
    {
        SCOPED_TRACE (i);
        const auto plain = sampleState (0);
        const auto other = sampleState (i);
        // The loop walks the plain sample's properties, so an extra one on the other sample would
        // go unnoticed without this count.
        ASSERT_EQ (other.getNumProperties(), plain.getNumProperties());
        for (int p = 0; p < plain.getNumProperties(); ++p)
        {
            const auto name = plain.getPropertyName (p);
            // These two belong to the single sample and not to its region, so they may differ.
            if (name == IDs::sampleID || name == IDs::sampleIndex)
                continue;
            EXPECT_EQ (other[name].toString(), plain[name].toString()) << name.toString();
        }
    }
}

TEST_F (SfzImportTest, HostileRegionsAreSkippedAndTheRestImports)
{
    wav ("good.wav");
    wav ("Upper.WAV");
    folder.getChildFile ("folder.wav").createDirectory();
    ASSERT_TRUE (folder.getChildFile ("text.wav").replaceWithText ("not audio at all"));
    ASSERT_TRUE (folder.getChildFile ("secret").replaceWithText ("private key"));
    // Opening a pipe for reading waits until something writes to it, so an importer that opened
    // this one would hang the test.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);

    const auto longName = juce::String::repeatedString ("x", 100 * 1024);
    // Two regions are expected to survive: good.wav behind the very long opcode name, and
    // upper.wav, found as Upper.WAV. The drive path must not fall back to the good.wav beside the
    // file, and the header without its closing bracket adds nothing.
    const auto file =
        sfz ("hostile.sfz", juce::String ("<region> sample=missing.wav\n"
                                          "<region> sample=/dev/tty\n"
                                          "<region> sample=/dev/zero\n"
                                          "<region> sample=pipe.wav\n"
                                          "<region> sample=folder.wav\n"
                                          "<region> sample=C:\\Samples\\good.wav\n"
                                          "<region> sample=text.wav\n"
                                          "<region> sample=secret\n"
                                          "<region> sample=") +
                                longName + ".wav\n<region> sample=good.wav " + longName + "=1 lokey=70\n" +
                                "<region sample=good.wav\n<region> sample=upper.wav\n");

    ASSERT_TRUE (editor->importSFZ (file));
    ASSERT_EQ (layer().getNumSamples(), 2);
    EXPECT_EQ (sampleState (0)[IDs::sampleName].toString(), "good.wav");
    // The 70 stands after the long name, so it shows that the rest of that line was still read.
    EXPECT_EQ ((int) sampleState (0)[IDs::keyStart], 70);
    // The sample is named after the file on disk, not after the spelling in the region.
    EXPECT_EQ (sampleState (1)[IDs::sampleName].toString(), "Upper.WAV");

    // A file with no importable region adds nothing and says so.
    const auto nothing = sfz ("nothing.sfz", "<region> sample=missing.wav\n<region> sample=text.wav\n"
                                             "<region> sample=pipe.wav");
    EXPECT_FALSE (editor->importSFZ (nothing));
    EXPECT_FALSE (editor->importSFZ (sfz ("bare.sfz", "<region> lokey=1\n<region> key=60")));
    EXPECT_FALSE (editor->importSFZ (folder.getChildFile ("absent.sfz")));

    // Not UTF-8 text, or not a regular file: nothing is read.
    const auto binary = folder.getChildFile ("binary.sfz");
    // The bytes 0xff and 0xfe do not occur in UTF-8. The region before them is a valid one, so a
    // refusal can come just from the encoding.
    const std::string notUtf8 = "<region> sample=good.wav \xff\xfe";
    ASSERT_TRUE (binary.replaceWithData (notUtf8.data(), notUtf8.size()));
    EXPECT_FALSE (editor->importSFZ (binary));
    ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe.sfz").getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (editor->importSFZ (folder.getChildFile ("pipe.sfz")));
    // The count from the first import is unchanged: the failed ones neither added nor removed a
    // sample.
    EXPECT_EQ (layer().getNumSamples(), 2);
}

TEST_F (SfzImportTest, NeedsAPresetAndTheSelectedLayer)
{
    wav ("good.wav");
    const auto file = sfz ("one.sfz", "<region> sample=good.wav");

    // The preset has one layer, so index 3 selects none. The import has to refuse and must not
    // create the layer.
    editor->setSelectedLayerIndex (3);
    EXPECT_FALSE (editor->importSFZ (file));
    EXPECT_EQ (instrument->getSelectedPreset()->getNumLayers(), 1);

    editor->setSelectedLayerIndex (0);
    // The same file now imports, so the refusal above came from the selection.
    EXPECT_TRUE (editor->importSFZ (file));
    EXPECT_EQ (layer().getNumSamples(), 1);

    // An instrument tree without a preset child leaves the editor nothing to import into.
    juce::ValueTree emptyTree (IDs::INSTRUMENT);
    InstrumentParameters empty (emptyTree);
    MappingEditor noPreset (empty, keyboard);
    EXPECT_FALSE (noPreset.importSFZ (file));
}

TEST_F (SfzImportTest, TruncatedAndMutatedFilesNeverAddBrokenSamples)
{
    wav ("good.wav");
    const juce::String text =
        "<control> default_path=./\n<global> volume=-3 // all\n<group> lokey=c3 hikey=c5\n"
        "<region> sample=good.wav offset=10 end=500 loop_mode=loop_continuous "
        "loop_start=20 loop_end=400 tune=120 pan=-20\n"
        "<region> sample=\"good.wav\" key=d#4 seq_position=2 lovel=64\n";
    const auto bytes = text.toStdString();
    const auto file = folder.getChildFile ("cut.sfz");
    // The fixed seed repeats the same changes on each run, so a failing round can be reproduced.
    juce::Random random (33);

    // The first half of the rounds cuts the text after 0, 1, 2 and more bytes; the second half
    // keeps its full length and replaces one random byte. Each round starts from the original
    // text, so changes do not add up.
    for (size_t round = 0; round < bytes.size() * 2; ++round)
    {
        auto input = bytes.substr (0, round < bytes.size() ? round : bytes.size());
        if (round >= bytes.size())
            input[(size_t) random.nextInt ((int) input.size())] =
                "<>=/\"\\ \n\r#x9-"[random.nextInt (14)]; // the 14th is the NUL

        ASSERT_TRUE (file.replaceWithData (input.data(), input.size()));
        // Emptying the layer first makes the counts below belong to this round alone.
        layer().removeAllSamples();
        const bool imported = editor->importSFZ (file);

        // A damaged file may import or fail, but the result has to agree with what was added.
        EXPECT_EQ (imported, layer().getNumSamples() > 0);
        EXPECT_LE (layer().getNumSamples(), 2);
        for (int i = 0; i < layer().getNumSamples(); ++i)
        {
            auto* sample = layer().getSample (i);
            EXPECT_EQ (sample->getSampleName(), "good.wav");
            EXPECT_LE (sample->getKeyRange().getStart(), sample->getKeyRange().getEnd());
            // Strictly less, because a sample needs at least one frame to play, while a key range
            // may consist of a single key.
            EXPECT_LT (sample->getPlaybackRange().getStart(), sample->getPlaybackRange().getEnd());
            EXPECT_LE (sample->getPlaybackRange().getEnd(), sfzTestFrames);
        }
    }
}
