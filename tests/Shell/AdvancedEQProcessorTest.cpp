/*
 * Measures the equaliser from outside: the tests edit a value tree, hand it to the processor and
 * check how many dB a sine gains or loses on the way through. An applied state is queued until the
 * audio side takes it over, so a changed property needs apply() and then a processed block, or a
 * prepare, before results are read. Further tests cover the spectrum analysers that work on
 * demand, the handover while another thread processes, and the chain that keeps the tree's and the
 * processor's switches in step.
 */
#include "AdvancedEQProcessor.h"
#include "RuntimeFXChain.h"
#include "ShellVisualEQ.h"

#include "../DSP/ToneMeasurement.h"
#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr double eqRate = 48000.0;
// Has to divide 2048: the spectrum tests count frames in blocks, 2048 / 256 = 8 to a frame, and a
// remainder would shorten their runs.
constexpr int eqBlock = 256;

/** A preset whose visual EQ is fresh from getVisualEQState and switched on. */
struct EQFixture : public ::testing::Test
{
    juce::ValueTree preset{ "PRESET" };
    // Declared after `preset` because its initialiser reads it. A ValueTree is a handle to shared
    // data, so a control written through `preset` also shows up here, which
    // ControlWritesReachTheSound relies on when it applies this handle.
    juce::ValueTree state = getVisualEQState (preset);
    AdvancedEQProcessor processor;

    EQFixture()
    {
        state.setProperty (IDs::enabled, true, nullptr);
        processor.prepare (eqRate, eqBlock);
    }

    juce::ValueTree section (const juce::Identifier& type) const { return state.getChildWithName (type); }

    void apply() { processor.applyState (state); }

    // Gain in dB at one frequency. The reset keeps filter memory and envelopes of an earlier tone
    // out of the result, so calls can follow each other in any order. The amplitude matters once a
    // module reacts to level: 0.25 peaks near -12 dB, 0.5 near -6 dB.
    double gainAt (double frequency, float amplitude = 0.25f)
    {
        processor.reset();
        const auto gains = ToneMeasurement::measureTone (
            [this] (juce::AudioBuffer<float>& b) { processor.process (b); }, eqRate, frequency, amplitude);
        EXPECT_NEAR (gains.left, gains.right, 0.01) << frequency;
        return gains.left;
    }
};

// Tones in Hz, packed closer around the 200 and 2000 Hz splits (180/200/220 and 1800/2000/2200),
// where bands that sum badly would show a dip or a bump.
const double sweep[] = { 30,   60,   120,  180,  200,  220,  400,   700,  1000,
                         1800, 2000, 2200, 3000, 5000, 8000, 12000, 16000 };
} // namespace

TEST_F (EQFixture, FreshStateRunsEveryModuleAndSoundsFlat)
{
    apply();
    juce::AudioBuffer<float> silence (2, eqBlock);
    silence.clear();
    processor.process (silence);

    EXPECT_FALSE (processor.hasPendingState());
    EXPECT_EQ (processor.getMode(), 5);
    const auto flags = processor.getModuleFlags();
    EXPECT_TRUE (flags.parametricOn);
    EXPECT_TRUE (flags.graphicOn);
    EXPECT_TRUE (flags.dynamicOn);
    EXPECT_TRUE (flags.multibandOn);
    EXPECT_FALSE (flags.transientOn);

    // Three multiband bands split at 200 and 2000 Hz with the compressors off sum back flat.
    for (const auto f : sweep)
        EXPECT_NEAR (gainAt (f), 0.0, 0.05) << f << " Hz";
}

TEST_F (EQFixture, FourBandCrossoverIsFlatToo)
{
    section (IDs::MultibandDynamics).setProperty (IDs::numBands, 4, nullptr);
    apply();

    for (const auto f : sweep)
        EXPECT_NEAR (gainAt (f), 0.0, 0.05) << f << " Hz";
}

TEST_F (EQFixture, ParametricBellAndShelf)
{
    // The test sets gains and a q but no frequency, so it depends on the fresh state placing this
    // bell at 1 kHz and the shelf at the top.
    auto bell = section (IDs::ParametricEQ).getChild (2);
    bell.setProperty (IDs::enabled, true, nullptr);
    bell.setProperty (IDs::bandEnabled, true, nullptr);
    bell.setProperty (IDs::gain, 6.0, nullptr);
    bell.setProperty (IDs::q, 1.0, nullptr);
    auto shelf = section (IDs::ParametricEQ).getChild (4);
    shelf.setProperty (IDs::enabled, true, nullptr);
    shelf.setProperty (IDs::bandEnabled, true, nullptr);
    shelf.setProperty (IDs::gain, -9.0, nullptr);
    apply();

    EXPECT_NEAR (gainAt (1000.0), 6.0, 0.2);
    EXPECT_NEAR (gainAt (100.0), 0.0, 0.3);
    EXPECT_NEAR (gainAt (19000.0), -9.0, 0.7);
}

TEST_F (EQFixture, ControlWritesReachTheSound)
{
    // Through the control ids, as the editor sends them: band 1 on, +12 dB at its 250 Hz.
    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:band:1:on", 1.0f));
    // Control values run from 0 to 1 and the gain spans -24 to +24 dB: -24 + 0.75 * 48 = 12.
    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:band:1:gain", 0.75f));
    apply();
    EXPECT_NEAR (gainAt (250.0), 12.0, 0.3);

    ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:on", 0.0f));
    apply();
    EXPECT_NEAR (gainAt (250.0), 0.0, 1.0e-6);
}

TEST_F (EQFixture, GraphicBandBoostsItsCentre)
{
    auto graphic = section (IDs::GraphicEQ);
    graphic.setProperty ("gain5", 6.0, nullptr);
    storeGraphicEQGains (graphic);
    apply();

    EXPECT_NEAR (gainAt (1000.0), 6.0, 0.3);
    EXPECT_NEAR (gainAt (62.0), 0.0, 0.3);
    EXPECT_NEAR (gainAt (16000.0), 0.0, 0.3);
}

TEST_F (EQFixture, GraphicLayoutsOfFifteenAndThirtyOneBands)
{
    auto graphic = section (IDs::GraphicEQ);
    graphic.setProperty (IDs::preset, 2, nullptr);
    for (int i = 10; i < 31; ++i)
        graphic.setProperty (juce::Identifier ("gain" + juce::String (i)), 0.0, nullptr);
    graphic.setProperty ("gain17", -6.0, nullptr); // 1 kHz in the 31-band layout
    apply();

    EXPECT_NEAR (gainAt (1000.0), -6.0, 0.3);
    EXPECT_EQ (processor.getModules().getGraphicBandsSnapshot().size(), 31);
}

TEST_F (EQFixture, DynamicBandCutsAndBoostsAboveItsThreshold)
{
    auto band = section (IDs::DynamicEQ).getChild (0);
    band.setProperty (IDs::bandEnabled, true, nullptr);
    band.setProperty (IDs::frequency, 1000.0, nullptr);
    band.setProperty (IDs::threshold, -40.0, nullptr);
    band.setProperty (IDs::ratio, 4.0, nullptr);
    // A 0.5 tone peaks about 34 dB above the -40 dB threshold, so at ratio 4 the wanted change is
    // far beyond 6 dB and maxGain sets the result. That is why figures of -6 and +6 can be
    // expected below.
    band.setProperty (IDs::maxGain, 6.0, nullptr);

    apply();
    EXPECT_NEAR (gainAt (1000.0, 0.5f), -6.0, 0.3);

    // Mode 1 turns the cut into a boost of the same size; mode 2, further down, leaves this tone
    // alone although it is over the threshold.
    band.setProperty (IDs::mode, 1, nullptr);
    apply();
    EXPECT_NEAR (gainAt (1000.0, 0.5f), 6.0, 0.3);

    band.setProperty (IDs::mode, 2, nullptr);
    apply();
    EXPECT_NEAR (gainAt (1000.0, 0.5f), 0.0, 0.1);
}

TEST_F (EQFixture, MultibandCompressesOnlyItsOwnBand)
{
    // Band 2 of three (above 2 kHz) with a hard knee: a -12 dB tone above the -30 dB threshold
    // at ratio 4 is reduced by up to 0.75 * 18 = 13.5 dB; the envelope follows the sine's level
    // in dB, which sits below its peak, so the measured cut is somewhat smaller.
    auto high = section (IDs::MultibandDynamics).getChild (5);
    high.setProperty (IDs::bandEnabled, true, nullptr);
    high.setProperty (IDs::threshold, -30.0, nullptr);
    high.setProperty (IDs::ratio, 4.0, nullptr);
    high.setProperty (IDs::knee, 0.0, nullptr);
    apply();

    const auto cut = gainAt (8000.0);
    EXPECT_LT (cut, -9.0);
    EXPECT_GT (cut, -13.6);
    EXPECT_NEAR (gainAt (100.0), 0.0, 0.1);

    // At ratio 20 the limit rises to 0.95 * 18 = 17.1 dB, 3.6 dB more than before; asking for 2 dB
    // of that leaves room for the envelope.
    high.setProperty (IDs::ratio, 20.0, nullptr);
    apply();
    EXPECT_LT (gainAt (8000.0), cut - 2.0);
}

TEST_F (EQFixture, MutedBandIsSilentAndOneBandIsNotSplit)
{
    // Band n is child 3 + n of this section: band 0 is child 3 here, and the high band of the
    // previous test, band 2, is child 5.
    auto low = section (IDs::MultibandDynamics).getChild (3);
    low.setProperty ("mute", true, nullptr);
    apply();
    EXPECT_LT (gainAt (30.0), -25.0); // what is left is the upper bands' slope
    EXPECT_NEAR (gainAt (8000.0), 0.0, 0.1);

    // One band: the section does not run at all, so the mute has no say.
    section (IDs::MultibandDynamics).setProperty (IDs::numBands, 1, nullptr);
    apply();
    EXPECT_NEAR (gainAt (30.0), 0.0, 0.05);
    EXPECT_FALSE (processor.getModuleFlags().multibandOn);
}

TEST_F (EQFixture, TransientShaperOutputGainAndSwitch)
{
    auto transient = section (IDs::TransientShaper);
    transient.setProperty (IDs::outputGain, 6.0, nullptr);
    apply();
    EXPECT_NEAR (gainAt (500.0), 0.0, 0.01); // switch still off

    transient.setProperty (IDs::enabled, true, nullptr);
    apply();
    EXPECT_NEAR (gainAt (500.0), 6.0, 0.05);

    // Switched on but with no change to make, the shaper is expected to report transientOn as
    // false: the flag tells whether the module runs, not where its switch stands.
    transient.setProperty (IDs::outputGain, 0.0, nullptr);
    apply();
    EXPECT_NEAR (gainAt (500.0), 0.0, 0.01);
    EXPECT_FALSE (processor.getModuleFlags().transientOn);
}

TEST_F (EQFixture, TransientShaperLiftsTheAttackOfABurst)
{
    auto transient = section (IDs::TransientShaper);
    transient.setProperty (IDs::enabled, true, nullptr);
    transient.setProperty (IDs::attackAmount, 100.0, nullptr);
    apply();

    // Silence, then a steady 1 kHz tone: the first milliseconds come out louder than the tail.
    juce::AudioBuffer<float> buffer (2, (int) eqRate / 2);
    buffer.clear();
    // The tone begins after 0.1 s, at sample 4800. That is 100 whole periods of 1 kHz, so the sine
    // starts at zero and the burst brings no step of its own.
    for (int i = (int) eqRate / 10; i < buffer.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, 0.25f * (float) std::sin (ToneMeasurement::twoPi * 1000.0 * i / eqRate));

    // Blocks stay within the prepared size of 256: 24000 samples give 93 full blocks and a last
    // one of 192.
    for (int start = 0; start < buffer.getNumSamples(); start += eqBlock)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (eqBlock, buffer.getNumSamples() - start));
        processor.process (block);
    }

    const auto onset = (int) eqRate / 10;
    // Compares the first 5 ms (240 samples) with the last 2000 samples. The input peaks at 0.25,
    // so 0.3 asks for a lift of about 1.6 dB or more.
    const auto attackPeak = buffer.getMagnitude (0, onset, (int) (0.005 * eqRate));
    const auto tailPeak = buffer.getMagnitude (0, buffer.getNumSamples() - 2000, 2000);
    EXPECT_GT (attackPeak, 0.3f);
    EXPECT_GT (attackPeak, tailPeak * 1.2f);
}

TEST_F (EQFixture, DisplayModeAndModuleFlags)
{
    // A state with a parametric section only runs in the mode the display asks for.
    juce::ValueTree bare (IDs::visualEQState);
    bare.appendChild (juce::ValueTree (IDs::ParametricEQ), nullptr);
    processor.applyState (bare);
    // Here prepare, not a block, takes over the queued state, so the mode can be read without any
    // audio.
    processor.prepare (eqRate, eqBlock);
    EXPECT_EQ (processor.getMode(), 0);

    bare.setProperty (IDs::displayMode, 1, nullptr);
    processor.applyState (bare);
    processor.prepare (eqRate, eqBlock);
    EXPECT_EQ (processor.getMode(), 1);

    // A dynamic band makes every module run.
    state.setProperty (IDs::displayMode, 1, nullptr);
    apply();
    processor.prepare (eqRate, eqBlock);
    EXPECT_EQ (processor.getMode(), 5);
}

TEST_F (EQFixture, DisabledProcessorLeavesTheBlockUntouched)
{
    auto band = section (IDs::ParametricEQ).getChild (2);
    band.setProperty (IDs::enabled, true, nullptr);
    band.setProperty (IDs::gain, 12.0, nullptr);
    apply();
    processor.setProcessingEnabled (false);
    EXPECT_FALSE (processor.isProcessingEnabled());
    EXPECT_EQ (gainAt (1000.0), 0.0);

    processor.setProcessingEnabled (true);
    EXPECT_NEAR (gainAt (1000.0), 12.0, 0.3);
}

TEST_F (EQFixture, SwitchSetWhileAStateIsQueuedWins)
{
    apply(); // queued with the state's own `enabled` (true)
    processor.setProcessingEnabled (false);
    EXPECT_TRUE (processor.hasPendingState());

    juce::AudioBuffer<float> block (2, eqBlock);
    block.clear();
    // Taking over the queued state must not bring its `enabled` back, or the later switch would be
    // lost.
    processor.process (block);
    EXPECT_FALSE (processor.getModules().isEnabled());
}

TEST_F (EQFixture, SpectraBecomeReadyAndResetClearsThem)
{
    apply();
    // This question also counts as a display's read and sets the analysers going. Without it the
    // blocks below would be collected but not analysed.
    EXPECT_FALSE (processor.isPreSpectrumReady());

    juce::AudioBuffer<float> block (2, eqBlock);
    for (int n = 0; n < 2048 / eqBlock + 1; ++n)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < eqBlock; ++i)
                block.setSample (
                    ch, i,
                    0.5f * (float) std::sin (ToneMeasurement::twoPi * 3000.0 * (n * eqBlock + i) / eqRate));
        processor.process (block);
    }

    EXPECT_TRUE (processor.isPreSpectrumReady());
    EXPECT_TRUE (processor.isPostSpectrumReady());

    const auto& spectrum = processor.getPostSpectrum();
    EXPECT_EQ (spectrum.getNumBins(), 1024);
    // 3000 * 2048 / 48000 = 128 exactly, so the tone sits in the middle of a bin. Three times that
    // is 9 kHz, where the sine has no energy.
    const auto peakBin = juce::roundToInt (3000.0 * spectrum.getFFTSize() / eqRate);
    EXPECT_GT (spectrum.getMagnitude (peakBin), spectrum.getMagnitude (peakBin * 3) + 20.0f);

    processor.reset();
    EXPECT_FALSE (processor.isPreSpectrumReady());
    EXPECT_FLOAT_EQ (spectrum.getMagnitude (peakBin), spectrum.getFloorDb());
}

// The analysers only feed displays: unread, they collect samples but analyse nothing, the sound
// stays bit for bit the same, and a display that opens late sees the spectrum an analyser that
// never stopped shows.
TEST_F (EQFixture, SpectraAreAnalysedOnlyWhileADisplayReadsThem)
{
    apply();
    // Runs the same settings without the processor's display watch, so its analysers keep working
    // throughout. It serves as the model for both the samples and the spectra.
    Kavrino::DSP::VisualEQProcessor reference;
    reference.prepare (eqRate, eqBlock);
    reference.applySettings (Kavrino::DSP::readVisualEQSettings (state));

    // 3 kHz is bin 128 of the 2048-point frame at 48 kHz: every frame holds the same periods.
    juce::AudioBuffer<float> block (2, eqBlock), expected (2, eqBlock);
    // Captured by reference and carried from one run to the next, so the sine goes on without a
    // phase jump between them.
    int position = 0;
    const auto run = [&] (int numFrames)
    {
        for (int n = 0; n < numFrames * 2048 / eqBlock; ++n, position += eqBlock)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < eqBlock; ++i)
                    block.setSample (
                        ch, i,
                        0.5f * (float) std::sin (ToneMeasurement::twoPi * 3000.0 * (position + i) / eqRate));
            expected.makeCopyOf (block, true);
            processor.process (block);
            reference.process (expected);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < eqBlock; ++i)
                    ASSERT_EQ (block.getSample (ch, i), expected.getSample (ch, i)) << position + i;
        }
    };

    // No display: not one frame analysed, the magnitudes stay at the floor.
    const auto& modules = processor.getModules();
    // 60 frames are 60 * 2048 / 48000 = 2.56 s. The checks that follow use isSpectrumWatched and
    // the taps, which do not count as a display's read; the processor's isPostSpectrumReady does.
    run (60);
    EXPECT_FALSE (processor.isSpectrumWatched());
    EXPECT_EQ (modules.getPostTap().getNumFramesAnalysed(), 0u);
    EXPECT_EQ (modules.getPostTap().getMagnitude (128), modules.getPostTap().getFloorDb());
    EXPECT_GE (reference.getPostTap().getNumFramesAnalysed(), 60u);

    // The display opens: the next frame shows what the analyser that ran all along shows.
    EXPECT_FALSE (processor.isPostSpectrumReady());
    EXPECT_TRUE (processor.isSpectrumWatched());
    run (1);
    ASSERT_TRUE (processor.isPostSpectrumReady());
    const auto& pre = processor.getPreSpectrum();
    const auto& post = processor.getPostSpectrum();
    for (int k = 0; k < post.getNumBins(); ++k)
    {
        ASSERT_NEAR (pre.getMagnitude (k), reference.getPreTap().getMagnitude (k), 0.01f) << k;
        ASSERT_NEAR (post.getMagnitude (k), reference.getPostTap().getMagnitude (k), 0.01f) << k;
    }
    EXPECT_GT (post.getMagnitude (128), post.getMagnitude (384) + 20.0f);

    // Each read keeps it going; two seconds of audio after the last read it stops.
    const auto analysedWhileOpen = modules.getPostTap().getNumFramesAnalysed();
    run (30); // 1.28 s
    const auto analysedAtClose = modules.getPostTap().getNumFramesAnalysed();
    EXPECT_GE (analysedAtClose, analysedWhileOpen + 30);
    EXPECT_TRUE (processor.isSpectrumWatched());
    // 1.28 s have passed since the last read, so the two-second limit falls about 0.72 s, or 17
    // frame lengths, into this run. Fewer than 60 new frames are therefore analysed, and none in
    // the run after it.
    run (60); // 2.56 s with no read
    EXPECT_FALSE (processor.isSpectrumWatched());
    const auto analysedLater = modules.getPostTap().getNumFramesAnalysed();
    EXPECT_LT (analysedLater, analysedAtClose + 60);
    run (10);
    EXPECT_EQ (modules.getPostTap().getNumFramesAnalysed(), analysedLater);
}

TEST_F (EQFixture, StateChangesWhileBlocksRunNeverStallTheAudioSide)
{
    std::atomic<bool> running{ true };
    std::thread audio (
        [this, &running]
        {
            juce::AudioBuffer<float> block (2, eqBlock);
            while (running.load())
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < eqBlock; ++i)
                        block.setSample (ch, i, 0.1f);
                processor.process (block);
            }
        });

    for (int i = 0; i < 300; ++i)
    {
        // The tree is edited on this thread alone; the audio thread meets a change through the
        // state that apply() queues.
        applyVisualEQLinkValue (preset, "veq:band:" + juce::String (i % 12) + ":gain",
                                (float) (i % 10) / 10.0f);
        applyVisualEQLinkValue (preset, "veq:mb:bands", (float) (i % 4) / 3.0f);
        apply();
    }

    // The audio thread has to be stopped and joined before this thread calls process, so that
    // process does not run on two threads at once.
    running.store (false);
    audio.join();

    juce::AudioBuffer<float> block (2, eqBlock);
    block.clear();
    // A state applied after the audio thread's last block is still waiting; this block takes it
    // over.
    processor.process (block);
    EXPECT_FALSE (processor.hasPendingState());
    EXPECT_EQ (processor.getModules().getParametricBandsSnapshot().size(), 12);
}

//==============================================================================
TEST (RuntimeFXChainVisualEQTest, SyncMakesTheStateAndKeepsTheSwitchesEqual)
{
    RuntimeFXChain chain;
    chain.fxState = {};
    chain.syncVisualEQ();

    ASSERT_TRUE (chain.fxState.isValid());
    EXPECT_TRUE (chain.fxState.hasType ("PRESET"));
    const auto state = chain.fxState.getChildWithName (IDs::visualEQState);
    ASSERT_TRUE (state.isValid());
    EXPECT_FALSE ((bool) state[IDs::enabled]);
    EXPECT_FALSE (chain.advancedEQ.isProcessingEnabled());

    // A state switched on only through its own flag stays on, and both flags then agree.
    juce::ValueTree preset ("PRESET");
    juce::ValueTree onlyState (IDs::visualEQState);
    onlyState.setProperty (IDs::enabled, true, nullptr);
    preset.appendChild (onlyState, nullptr);
    // Assigning a tree shares it, so `preset` and `onlyState` show what the sync writes.
    chain.fxState = preset;
    chain.syncVisualEQ();
    EXPECT_TRUE ((bool) preset[IDs::visualEQEnabled]);
    EXPECT_TRUE ((bool) onlyState[IDs::enabled]);
    EXPECT_TRUE (chain.advancedEQ.isProcessingEnabled());

    // The tree's master switch wins over the state's copy.
    preset.setProperty (IDs::visualEQEnabled, false, nullptr);
    chain.syncVisualEQ();
    EXPECT_FALSE ((bool) onlyState[IDs::enabled]);
    EXPECT_FALSE (chain.advancedEQ.isProcessingEnabled());
}

TEST (RuntimeFXChainVisualEQTest, ControlWriteAndSyncReachTheModules)
{
    RuntimeFXChain chain;
    chain.prepare (eqRate, eqBlock);

    ASSERT_TRUE (applyVisualEQLinkValue (chain.fxState, "veq:band:2:on", 1.0f));
    ASSERT_TRUE (applyVisualEQLinkValue (chain.fxState, "veq:band:2:gain", 1.0f));
    chain.syncVisualEQ();
    // No `veq:on` was written: switching on a band is expected to switch the equaliser on as well.
    EXPECT_TRUE (chain.advancedEQ.isProcessingEnabled());

    juce::AudioBuffer<float> block (2, eqBlock);
    block.clear();
    chain.advancedEQ.process (block);

    const auto bands = chain.advancedEQ.getModules().getParametricBandsSnapshot();
    ASSERT_GE (bands.size(), 3);
    EXPECT_TRUE (bands[2].enabled);
    EXPECT_FLOAT_EQ (bands[2].gain, 24.0f);
    EXPECT_FLOAT_EQ (getVisualEQControlValue (chain.fxState, "veq:band:2:gain"), 1.0f);
}
