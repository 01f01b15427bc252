/*
 * Plays notes through a hosted instrument and judges the rendered audio by its pitch, RMS level
 * and peak. Each parameterized suite pairs a case struct with an empty fixture: the test builds a
 * preset from the case, starts a fresh host with it, renders a MIDI sequence and compares windows
 * of the output with the expected figures. The windows are chosen in frames so that they miss note
 * starts, file ends and releases, which ties them to the note positions and sample lengths beside
 * them. The start-mute suite stages and loads its host step by step, since it has to observe the
 * first blocks after a prepare.
 */
#include "ShellInstrumentFixtures.h"

#include <cmath>

using namespace ShellHostFixtures;

namespace
{
// Equal temperament around note 69 at 440 Hz, doubling every 12 notes: 57 gives 220 Hz, 76 about
// 659.26 Hz and 81 gives 880 Hz.
double hertzOfNote (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }
} // namespace

//==============================================================================
struct FormatCase
{
    // Becomes the last part of the test's name in this and the other suites, so it must be unique
    // within its suite and hold only letters, digits and underscores.
    const char* label;
    const char* fileName;
    double fileRate;
    int channels;
    int bits;
    const char* storedPath; // as the authoring machine stored it; only the name is found in the bundle
    int note;
};

class ShellHostSampleFormats : public testing::TestWithParam<FormatCase>
{
};

// A 440 Hz sample with root note 69 plays at the note's pitch whatever its file format and rate.
TEST_P (ShellHostSampleFormats, NoteSoundsAtItsPitch)
{
    const auto param = GetParam();
    ShellTestHost host;

    // The frame count equals the file rate, so each file lasts one second. Note 81 reads it at
    // double speed and uses it up in half a second, 24000 output frames, still past the end of the
    // measured window at frame 18000.
    AudioSideFile audio{ juce::String ("Samples/") + param.fileName,
                         ShellTestHost::makeSine (440.0, param.fileRate, (int) param.fileRate,
                                                  param.channels),
                         param.fileRate, param.bits };

    ASSERT_TRUE (startInstrument (
        host, { instrumentState ({ preset ("Sine", { layer ({ sample (param.storedPath, 69) }) }) }) },
        { audio }, hostRate, hostBlock));

    const auto out = renderSamples (host, 19200, noteEvents (param.note, 0));
    const auto expected = hertzOfNote (param.note);

    // Both outputs are checked for mono files too: a one-channel sample has to reach left and
    // right at full level. The pitch tolerance of 0.2 percent is about 3.5 cents, tight enough to
    // catch a file rate that was not converted.
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (ShellTestHost::estimateFrequency (out, ch, 2000, 16000, hostRate), expected,
                     expected * 0.002)
            << "channel " << ch;
        EXPECT_NEAR (ShellTestHost::rmsOf (out, ch, 2000, 16000), fullRms, fullRms * 0.05)
            << "channel " << ch;
    }
}

// The cases vary several things at once: file rates below and equal to the host's, one or two
// channels, and stored paths that are Windows absolute, Unix absolute, bare or relative. The notes
// lie below, on and above the root.
INSTANTIATE_TEST_SUITE_P (
    Files, ShellHostSampleFormats,
    testing::Values (
        FormatCase{ "Wav", "sine.wav", 44100.0, 1, 16, "C:\\Users\\Composer\\Samples\\sine.wav", 81 },
        FormatCase{ "Flac", "sine.flac", 48000.0, 2, 24, "/home/composer/Samples/sine.flac", 69 },
        FormatCase{ "Ogg", "sine.ogg", 44100.0, 2, 16, "sine.ogg", 57 },
        FormatCase{ "Aiff", "sine.aiff", 22050.0, 1, 16, "Samples/sine.aiff", 76 }),
    [] (const testing::TestParamInfo<FormatCase>& paramInfo) { return std::string (paramInfo.param.label); });

//==============================================================================
struct KeyRangeCase
{
    const char* label;
    // Both ends belong to the range: with 60 and 64, notes 60 and 64 must sound while 59 and 65
    // stay silent.
    int keyStart, keyEnd;
    std::vector<int> sounding, silent;
};

class ShellHostKeyRange : public testing::TestWithParam<KeyRangeCase>
{
};

// A sample answers only the notes of its key range; a range given high to low still counts.
TEST_P (ShellHostKeyRange, OnlyNotesInTheRangeSound)
{
    const auto param = GetParam();
    ShellTestHost host;
    const auto state = instrumentState ({ preset (
        "Range", { layer ({ sample ("sine.wav", 69,
                                    { { "keyStart", param.keyStart }, { "keyEnd", param.keyEnd } }) }) }) });
    ASSERT_TRUE (startInstrument (host, { state }, { sine440 ("Samples/sine.wav") }, hostRate, hostBlock));

    // The note-off at frame 2400 leaves another 2400 frames, 50 ms, for the release. The same host
    // plays every note in turn, so a longer tail would leak into the next reading and could fail a
    // note that should be silent.
    const auto play = [&] (int note)
    {
        const auto out = renderSamples (host, 4800, noteEvents (note, 0, 2400));
        return peakOf (out, 0, out.getNumSamples());
    };

    for (const auto note : param.sounding)
        EXPECT_GT (play (note), 0.3f) << "note " << note;

    for (const auto note : param.silent)
        EXPECT_LT (play (note), silence) << "note " << note;
}

// Note 0 sounds at about 8.18 Hz, a period of some 5871 frames. The 2400 held frames cover about
// 0.4 of it, which is enough for the peak to pass 0.3 at any starting phase.
INSTANTIATE_TEST_SUITE_P (Ranges, ShellHostKeyRange,
                          testing::Values (KeyRangeCase{ "Forward", 60, 64, { 60, 62, 64 }, { 59, 65, 69 } },
                                           KeyRangeCase{ "HighToLow", 64, 60, { 60, 64 }, { 59, 65 } },
                                           KeyRangeCase{ "BothZeroMeansEveryNote", 0, 0, { 0, 69, 127 }, {} },
                                           KeyRangeCase{ "SingleKey", 64, 64, { 64 }, { 63, 65 } }),
                          [] (const testing::TestParamInfo<KeyRangeCase>& paramInfo)
                          { return std::string (paramInfo.param.label); });

//==============================================================================
struct LevelCase
{
    const char* label;
    double layerGain, sampleGain; // decibels
    double layerPan, samplePan;   // -1..+1, or percent beyond 1
    // Factors relative to unity gain, where 1 is the level of the sample played with no gain and
    // no pan.
    float left, right;            // expected factors of the sample's own level
};

class ShellHostLevels : public testing::TestWithParam<LevelCase>
{
};

// Layer and sample gains multiply; the summed pan is a balance without centre boost.
TEST_P (ShellHostLevels, GainAndPanReachTheOutput)
{
    const auto param = GetParam();
    ShellTestHost host;
    const auto state = instrumentState ({ preset (
        "Levels",
        { layer ({ sample ("sine.wav", 69,
                           { { "sampleGain", param.sampleGain }, { "samplePan", param.samplePan } }) },
                 { { "layerGain", param.layerGain }, { "layerPan", param.layerPan } }) }) });
    ASSERT_TRUE (startInstrument (host, { state }, { sine440 ("Samples/sine.wav") }, hostRate, hostBlock));

    const auto out = renderSamples (host, 24000, noteEvents (69, 0));

    const float expected[] = { param.left, param.right };
    for (int ch = 0; ch < 2; ++ch)
    {
        // Dividing by the full-level RMS turns the reading into a factor that can be compared with
        // the case directly. The fixed 1.0e-6 is needed for a hard-panned channel: its expected
        // value is 0, so the one percent part of the tolerance would be 0 as well.
        const auto level = ShellTestHost::rmsOf (out, ch, 1000, 20000) / fullRms;
        EXPECT_NEAR (level, expected[ch], expected[ch] * 0.01f + 1.0e-6f) << (ch == 0 ? "left" : "right");
    }
}

INSTANTIATE_TEST_SUITE_P (
    Layers, ShellHostLevels,
    testing::Values (LevelCase{ "Unity", 0, 0, 0, 0, 1.0f, 1.0f },
                     LevelCase{ "GainsAdd", -6, -6, 0, 0, 0.25119f, 0.25119f },
                     LevelCase{ "LayerBoostSampleCut", 6, -12, 0, 0, 0.50119f, 0.50119f },
                     LevelCase{ "FarBelowTheFloorIsTheFloor", 0, -200, 0, 0, 1.5849e-5f, 1.5849e-5f },
                     LevelCase{ "LayerHalfRight", 0, 0, 0.5, 0, 0.5f, 1.0f },
                     LevelCase{ "SamplePanInPercent", 0, 0, 0, -30, 1.0f, 0.7f },
                     LevelCase{ "LayerHardLeft", 0, 0, -1, 0, 1.0f, 0.0f },
                     LevelCase{ "PansAddAndClamp", 0, 0, 0.8, 0.8, 0.0f, 1.0f }),
    [] (const testing::TestParamInfo<LevelCase>& paramInfo) { return std::string (paramInfo.param.label); });

//==============================================================================
struct LoopCase
{
    const char* label;
    // In the cases below, 0 plays the sample once and 1 loops it.
    int loopMode;
    juce::var loopStart, loopEnd; // void: the property is not written
    bool soundsPastTheEnd;
};

class ShellHostLoops : public testing::TestWithParam<LoopCase>
{
};

// A quarter-second sample: a loop keeps the held note sounding at pitch past the file's end,
// a one-shot stops there, and either stops once the release after the note-off ends.
TEST_P (ShellHostLoops, HeldNoteAndTheSampleEnd)
{
    const auto param = GetParam();
    ShellTestHost host;

    // Loop points are added only when the case has them, so a property that is absent is tested
    // apart from one written as 0.
    Properties loop{ { "loopMode", param.loopMode } };
    if (! param.loopStart.isVoid())
        loop.push_back ({ "loopStart", param.loopStart });
    if (! param.loopEnd.isVoid())
        loop.push_back ({ "loopEnd", param.loopEnd });

    const auto state = instrumentState (
        { preset ("Loop", { layer ({ sample ("short.wav", 69, loop) }) }, { { "release", 0.05 } }) });

    // 480 Hz at 48 kHz: 100 frames a period, 120 periods in the file.
    AudioSideFile audio{ "Samples/short.wav", ShellTestHost::makeSine (480.0, hostRate, 12000), hostRate,
                         24 };
    ASSERT_TRUE (startInstrument (host, { state }, { audio }, hostRate, hostBlock));

    // The sample ends at frame 12000 and the note-off comes at 48000, which leaves three quarters
    // of a second in which a loop and a one-shot differ. The last 12000 frames hold the release
    // and the silence after it.
    const auto out = renderSamples (host, 60000, noteEvents (69, 0, 48000));

    // Frames 1000 to 11000 lie inside the first pass through the file, so this level holds for
    // looped and one-shot cases alike.
    EXPECT_NEAR (ShellTestHost::rmsOf (out, 0, 1000, 10000), fullRms, fullRms * 0.02f);

    if (param.soundsPastTheEnd)
    {
        // Frames 28800 to 43200 lie well past the file's end and before the note-off, so only
        // looped audio can fill them. A faulty seam would show here as a lost level or a shifted
        // pitch.
        EXPECT_NEAR (ShellTestHost::rmsOf (out, 0, 28800, 14400), fullRms, fullRms * 0.03f);
        EXPECT_NEAR (ShellTestHost::estimateFrequency (out, 0, 28800, 14400, hostRate), 480.0, 480.0 * 0.015);
    }
    else
    {
        // Starts 100 frames after the file's end, leaving room for the last of the sample to die
        // away, and runs up to the note-off.
        EXPECT_LT (peakOf (out, 12100, 48000 - 12100), silence);
    }

    // 50 ms of release after the note-off at one second.
    EXPECT_LT (peakOf (out, 48000 + 2500, 9500), silence);
}

// The loop lengths are whole numbers of periods, so the seam keeps its phase: 0 to 12000 holds 120
// periods and 2400 to 12000 holds 96. A start that is not a multiple of 100 would put a jump in
// the sine. An end of 100000 or 0 must act as the file's own end, 12000.
INSTANTIATE_TEST_SUITE_P (Modes, ShellHostLoops,
                          testing::Values (LoopCase{ "OneShot", 0, 0, 12000, false },
                                           LoopCase{ "WholeFile", 1, 0, 12000, true },
                                           LoopCase{ "TailOfTheFile", 1, 2400, 12000, true },
                                           LoopCase{ "EndBeyondTheFile", 1, 2400, 100000, true },
                                           LoopCase{ "EndZeroIsTheEnd", 1, 2400, 0, true },
                                           LoopCase{ "NoLoopPoints", 1, juce::var(), juce::var(), true }),
                          [] (const testing::TestParamInfo<LoopCase>& paramInfo)
                          { return std::string (paramInfo.param.label); });

//==============================================================================
struct OscillatorCase
{
    const char* label;
    // This switch sits on the preset and the next one on an OSC node inside a layer. Void leaves
    // the property or node out altogether, which is a different case from writing false.
    juce::var presetSynthEnabled; // void: not written
    juce::var oscSynthEnabled;    // void: no OSC node
    int note;
    bool sounds;
    bool missingSample = false; // the layer also names a sample that is not in the bundle
};

class ShellHostOscillator : public testing::TestWithParam<OscillatorCase>
{
};

// A preset without samples that wants its oscillator synth plays a sine at the note's pitch.
TEST_P (ShellHostOscillator, PlaysTheNoteWhenThePresetWantsIt)
{
    const auto param = GetParam();
    ShellTestHost host;

    // Starts with no layers, so a case that also leaves the OSC node out tests the preset's switch
    // alone.
    auto synth = preset ("Synth", {});
    if (! param.presetSynthEnabled.isVoid())
        synth.setProperty ("synthEnabled", param.presetSynthEnabled, nullptr);
    if (! param.oscSynthEnabled.isVoid())
    {
        auto oscLayer =
            layer ({ node ("OSC", { { "synthEnabled", param.oscSynthEnabled }, { "synthWaveform", 0 } }) });
        // Reached only when the case has an OSC node, because the sample is added to that node's
        // layer. A case with the missing sample and no node would test nothing extra.
        if (param.missingSample)
            oscLayer.appendChild (sample ("C:\\Samples\\gone.wav", 60), nullptr);

        synth.appendChild (oscLayer, nullptr);
    }

    // No audio files are supplied, so whatever sounds has to come from the oscillator.
    ASSERT_TRUE (startInstrument (host, { instrumentState ({ synth }) }, {}, hostRate, hostBlock));

    const auto out = renderSamples (host, 19200, noteEvents (param.note, 0));

    // Silent cases end here, as a frequency estimate taken from silence would mean nothing.
    if (! param.sounds)
    {
        EXPECT_LT (peakOf (out, 0, out.getNumSamples()), silence);
        return;
    }

    const auto expected = hertzOfNote (param.note);
    // Only proves that there is a signal to measure. The oscillator's exact level is left open,
    // unlike that of samples in the other suites.
    EXPECT_GT (ShellTestHost::rmsOf (out, 0, 2000, 16000), 0.01f);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (ShellTestHost::estimateFrequency (out, ch, 2000, 16000, hostRate), expected,
                     expected * 0.003)
            << "channel " << ch;
}

// Either switch alone turns the oscillator on, but a preset switch set to false overrides an
// enabled node. A sample that cannot be found must not take the layer's oscillator down with it.
INSTANTIATE_TEST_SUITE_P (Presets, ShellHostOscillator,
                          testing::Values (OscillatorCase{ "EnabledOscNode", juce::var(), true, 69, true },
                                           OscillatorCase{ "PresetSwitchWithoutNodes", true, juce::var(), 81,
                                                           true },
                                           OscillatorCase{ "DisabledOscNode", juce::var(), false, 69, false },
                                           OscillatorCase{ "PresetSwitchOffWins", false, true, 69, false },
                                           OscillatorCase{ "SampleMissingOscillatorStillPlays", juce::var(),
                                                           true, 64, true, true }),
                          [] (const testing::TestParamInfo<OscillatorCase>& paramInfo)
                          { return std::string (paramInfo.param.label); });

//==============================================================================
struct MuteCase
{
    const char* label;
    // Used for the host and for the sample file alike, so playback at the root note needs no rate
    // conversion.
    double rate;
    int blockSize;
    int firstAudibleBlock; // the silent start covers 100 ms, rounded up to whole blocks
};

class ShellHostStartMute : public testing::TestWithParam<MuteCase>
{
};

// After every prepare the first 100 ms are silent and the notes sent during them are lost.
TEST_P (ShellHostStartMute, FirstHundredMillisecondsAreSilent)
{
    const auto param = GetParam();
    ShellTestHost host;
    // The order matters: staging comes first, the sample is then written into the resources
    // folder, and the plugin is loaded only after that, inside the loop.
    ASSERT_NE (host.stage ("Mute Synth", { instrumentState (
                                             { preset ("Sine", { layer ({ sample ("sine.wav", 69) }) }) }) }),
               juce::File());
    ASSERT_TRUE (ShellTestHost::writeAudioFile (host.getResourcesFolder().getChildFile ("Samples/sine.wav"),
                                                ShellTestHost::makeSine (440.0, param.rate, (int) param.rate),
                                                param.rate));

    // The first round checks a newly loaded plugin, the second the same instance after it was
    // released and prepared again.
    for (int prepare = 0; prepare < 2; ++prepare)
    {
        if (prepare == 0)
            ASSERT_TRUE (host.load (param.rate, param.blockSize)) << host.getLastError();
        else
        {
            // A host stopping and starting again: the silent start comes back.
            host.getPlugin()->releaseResources();
            host.getPlugin()->prepareToPlay (param.rate, param.blockSize);
        }

        // With 480-frame blocks and 10 as the first audible block, note 69 falls on frame 0, note
        // 72 on frame 4320 at the start of the last muted block, and note 76 on frame 4801, one
        // frame into the audible part.
        const auto lastMuted = param.firstAudibleBlock - 1;
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
        midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 127), lastMuted * param.blockSize);
        midi.addEvent (juce::MidiMessage::noteOn (1, 76, (juce::uint8) 127),
                       param.firstAudibleBlock * param.blockSize + 1);

        // Two blocks beyond the silent start give note 76 room to be measured.
        const auto out = host.render (param.firstAudibleBlock + 2, midi);
        const auto firstAudible = param.firstAudibleBlock * param.blockSize;

        // Compared with exactly 0 because the muted output must be true silence, not merely quiet.
        // The range takes in the first audible frame, which comes before note 76, so a held note
        // 69 or 72 that came back after the mute would fail here.
        EXPECT_EQ (peakOf (out, 0, firstAudible + 1), 0.0f) << "prepare " << prepare;
        // Runs from the frame of note 76 to the end of the buffer: with 480-frame blocks that is
        // 959 frames, 4801 to 5759.
        EXPECT_GT (peakOf (out, firstAudible + 1, 2 * param.blockSize - 1), 0.3f) << "prepare " << prepare;

        // Only the note sent after the silent start sounds.
        const auto expected = hertzOfNote (76);
        // At 480 frames a block the window holds only about 13 periods, hence the wider tolerance
        // of one percent.
        EXPECT_NEAR (
            ShellTestHost::estimateFrequency (out, 0, firstAudible + 1, 2 * param.blockSize - 1, param.rate),
            expected, expected * 0.01)
            << "prepare " << prepare;

        // Let the note end before the next round.
        juce::MidiBuffer offs;
        // Notes 69 and 72 get a note-off as well, although they were sent during the mute and
        // never sounded.
        for (const auto note : { 69, 72, 76 })
            offs.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        host.render (1, offs);
    }
}

// 100 ms is 4800 frames at 48 kHz, which fills 10 blocks of 480 exactly and 9.4 blocks of 512,
// rounded up to 10. At 44.1 kHz it is 4410 frames: 10 blocks of 441, or 1.08 blocks of 4096,
// rounded up to 2.
INSTANTIATE_TEST_SUITE_P (
    Rates, ShellHostStartMute,
    testing::Values (MuteCase{ "At48kIn480", 48000.0, 480, 10 }, MuteCase{ "At48kIn512", 48000.0, 512, 10 },
                     MuteCase{ "At44kIn441", 44100.0, 441, 10 }, MuteCase{ "At44kIn4096", 44100.0, 4096, 2 }),
    [] (const testing::TestParamInfo<MuteCase>& paramInfo) { return std::string (paramInfo.param.label); });

//==============================================================================
struct GuardCase
{
    const char* label;
    double layerGain, sampleGain;
    // The absolute output peak expected in each measured block, not a factor of the sample's
    // level.
    float blockPeak;
};

class ShellHostOutputGuard : public testing::TestWithParam<GuardCase>
{
};

// A preset far too loud for the output comes out with every block's peak at 0.98, still at pitch;
// one within range is left alone.
TEST_P (ShellHostOutputGuard, LoudPresetsPeakAtTheGuardLevel)
{
    const auto param = GetParam();
    ShellTestHost host;
    const auto state = instrumentState (
        { preset ("Loud", { layer ({ sample ("sine.wav", 69, { { "sampleGain", param.sampleGain } }) },
                                   { { "layerGain", param.layerGain } }) }) });
    ASSERT_TRUE (startInstrument (host, { state }, { sine440 ("Samples/sine.wav") }, hostRate, hostBlock));

    const auto out = renderSamples (host, 20 * hostBlock, noteEvents (69, 0));

    // Block 0 is left out because the note starts in it. Every later block is checked on its own,
    // so a guard that settled slowly or drifted between blocks would fail, as would one that
    // pushed the level too low.
    for (int block = 1; block < 20; ++block)
        ASSERT_NEAR (peakOf (out, block * hostBlock, hostBlock), param.blockPeak, param.blockPeak * 0.002f)
            << "block " << block;

    // Peaks alone would not show a waveform that had been damaged, so the pitch is measured across
    // the same 19 blocks.
    EXPECT_NEAR (ShellTestHost::estimateFrequency (out, 0, hostBlock, 19 * hostBlock, hostRate), 440.0, 0.9);
}

// The sample peaks at 0.5. Plus 5 dB multiplies that by 1.77828 to give 0.88914, and minus 6 dB by
// 0.50119 to give 0.25059, both passed through unchanged. Plus 48 dB would reach about 125 and has
// to come out at 0.98.
INSTANTIATE_TEST_SUITE_P (Gains, ShellHostOutputGuard,
                          testing::Values (GuardCase{ "FortyEightDecibelsUp", 24, 24, 0.98f },
                                           GuardCase{ "GainsBeyondTheirCeiling", 40, 40, 0.98f },
                                           GuardCase{ "JustBelowTheGuard", 5, 0, 0.88914f },
                                           GuardCase{ "Quiet", -6, 0, 0.25059f }),
                          [] (const testing::TestParamInfo<GuardCase>& paramInfo)
                          { return std::string (paramInfo.param.label); });

//==============================================================================
struct BendCase
{
    const char* label;
    // Each pair is a frame position in the render and the message sent there.
    std::vector<std::pair<int, juce::MidiMessage>> events; // before the measured note's sound
    // Must lie after the last event with some room to settle, since the 12000 frames from here on
    // are taken as one steady pitch. The cases leave at least 1520 frames.
    int measureFrom;
    double hertz;
};

class ShellHostPitchWheel : public testing::TestWithParam<BendCase>
{
};

// The wheel bends sample notes by two semitones each way; a note always starts at the wheel's
// current position, whatever the voice it lands on played before.
TEST_P (ShellHostPitchWheel, NotesFollowTheWheel)
{
    const auto param = GetParam();
    ShellTestHost host;
    ASSERT_TRUE (startInstrument (
        host, { instrumentState ({ preset ("Sine", { layer ({ sample ("sine.wav", 69) }) }) }) },
        { sine440 ("Samples/sine.wav") }, hostRate, hostBlock));

    juce::MidiBuffer midi;
    for (const auto& [position, message] : param.events)
        midi.addEvent (message, position);

    // The render ends exactly where the measured window does, so a later start lengthens it by
    // itself.
    const auto out = renderSamples (host, param.measureFrom + 12000, midi);
    EXPECT_NEAR (ShellTestHost::estimateFrequency (out, 0, param.measureFrom, 12000, hostRate), param.hertz,
                 param.hertz * 0.002);
}

namespace
{
juce::MidiMessage on69() { return juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127); }
juce::MidiMessage off69() { return juce::MidiMessage::noteOff (1, 69); }
// Takes the raw 14-bit position: 0 is fully down, 8192 the centre and 16383 fully up.
juce::MidiMessage wheel (int value) { return juce::MidiMessage::pitchWheel (1, value); }
} // namespace

// The range is uneven around the centre: 16383 is 8191 steps above 8192, while 0 is 8192 steps
// below. Fully up is therefore just short of two semitones, about 493.88 Hz, and fully down is
// about 392.00 Hz. In the last case a voice that kept its old bend would read near 493.88 Hz
// instead of 440.
INSTANTIATE_TEST_SUITE_P (
    Wheel, ShellHostPitchWheel,
    testing::Values (
        // 2 × 8191 / 8192 semitones up; a full two down.
        BendCase{ "UpWhileHeld",
                  { { 0, on69() }, { 480, wheel (16383) } },
                  2000,
                  440.0 * std::pow (2.0, 2.0 * 8191.0 / 8192.0 / 12.0) },
        BendCase{ "DownWhileHeld",
                  { { 0, on69() }, { 480, wheel (0) } },
                  2000,
                  440.0 * std::pow (2.0, -2.0 / 12.0) },
        BendCase{ "UpBeforeTheNote",
                  { { 0, wheel (16383) }, { 480, on69() } },
                  2000,
                  440.0 * std::pow (2.0, 2.0 * 8191.0 / 8192.0 / 12.0) },
        // The wheel springs back after the key is up: the next note on the same voice is unbent.
        BendCase{ "ReturnedAfterTheRelease",
                  { { 0, on69() },
                    { 480, wheel (16383) },
                    { 4800, off69() },
                    { 5760, wheel (8192) },
                    { 7200, on69() } },
                  9000,
                  440.0 }),
    [] (const testing::TestParamInfo<BendCase>& paramInfo) { return std::string (paramInfo.param.label); });
