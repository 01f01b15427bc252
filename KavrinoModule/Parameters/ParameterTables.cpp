/*
 * Describes the parameters of a preset and of a layer in fixed tables and resolves the names and
 * control values that refer to them. The constant rows are expanded once into a Tables object,
 * where an entry's position is its parameter index; nothing changes it afterwards. Lookups turn an
 * identifier or a display name into an index, and the accessors return what the tables hold at an
 * index, or a neutral value outside them. denormaliseParameterValue() joins both halves: it
 * resolves a reference, then uses that entry's kind, choices and range to turn a 0..1 control
 * value into a real one.
 */
#include "ParameterTables.h"

#include <array>

namespace
{
// Short names for the kind column of the table. The kind decides how denormaliseParameterValue()
// converts an entry; a choice list in the row does not. Arp Gate and Arp Swing are kFloat and have
// a list, so they still convert through their range: Arp Swing at 0.5 gives 50 from 0..100, not
// list index 5.
constexpr int kFloat = kParameterKindFloat;
constexpr int kSwitch = kParameterKindSwitch;
constexpr int kChoice = kParameterKindChoice;

/** Where an entry's range comes from: its own row values or a copy of a shared range. */
enum class RangeSource
{
    // The row's start, end, interval, skew and symmetricSkew build the range. For the other two
    // sources these five columns are not read, so a change to them in such a row has no effect;
    // the shared range has to be changed instead.
    own,
    percent,  // a copy of percentRange (entries 10, 19, 22, 31, 32, 56, 60, 66)
    frequency // a copy of frequencyRange, logarithmic (entries 15 and 24)
};

/** One row of the parameter table. Only references to the
    vocabulary constants and literals: the array below is constant-initialised. */
struct ParameterRow
{
    // Tables() reads this reference once, while it fills the entries. The position of a row is its
    // parameter index, so a row put in the middle shifts all later indices, and with them the
    // entry numbers named above, the 0..91 split in Tables() and the set of rows below
    // kPresetParameterCount.
    const juce::Identifier& identifier;
    // Also a lookup key: findParameterIndex() compares it exactly and takes the first match, so of
    // two rows with the same name the later one could not be found by it. getLegacyLinkIdName()
    // repeats some of these texts, which must stay equal to be found here.
    const char* displayName;
    int kind;
    // JUCE raises the proportion to the power 1 / skew, so a skew below 1 gives the low values
    // more of a control's travel and one above 1 the high values. Glide Time (0..8, skew 0.25) at
    // 0.5 gives 8 * 0.5^4 = 0.5. Gain (-60..12, skew 1.2) at 0.5 gives about -19.6, where a
    // straight line would give -24.
    float start, end, interval, skew;
    // Makes JUCE bend the range outwards from its middle instead of from its start. Each row that
    // sets it has a skew of 1, where both forms are the same straight line.
    bool symmetricSkew;
    RangeSource rangeSource;
    int choiceList;     // 1..17 for L1..L17, 0 for none
    float defaultValue; // stored widened to double, as saved projects hold it
    const char* unit;   // no leading space
    // A row with none appears in no list from getParameterIndicesInCategory(), which returns
    // nothing for that value.
    ParameterCategory category;
};

// clang-format off
const ParameterRow parameterRows[kParameterCount] =
{
    /*   0 */ { IDs::synthMode, "Synth Mode", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 1, 1.0f, "", ParameterCategory::voicesAndPitch },
    /*   1 */ { IDs::numVoices, "Number of Voices", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 2, 32.0f, "", ParameterCategory::voicesAndPitch },
    /*   2 */ { IDs::glideTime, "Glide Time", kFloat, 0.0f, 8.0f, 0.0001f, 0.25f, false, RangeSource::own, 0, 0.0f, "s", ParameterCategory::voicesAndPitch },
    /*   3 */ { IDs::pitchBendRange, "Pitch Bend Range", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 3, 2.0f, "", ParameterCategory::voicesAndPitch },
    /*   4 */ { IDs::attack, "Attack", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::envelope },
    /*   5 */ { IDs::decay, "Decay", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.6f, "", ParameterCategory::envelope },
    /*   6 */ { IDs::sustain, "Sustain", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 1.0f, "", ParameterCategory::envelope },
    /*   7 */ { IDs::release, "Release", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.05f, "", ParameterCategory::envelope },
    /*   8 */ { IDs::lfoType, "LFO Type", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 4, 0.0f, "", ParameterCategory::lfo },
    /*   9 */ { IDs::lfoRate, "LFO Rate", kFloat, 0.001f, 20.0f, 0.001f, 0.4f, false, RangeSource::own, 0, 3.0f, "Hz", ParameterCategory::lfo },
    /*  10 */ { IDs::lfoDepth, "LFO Depth", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::percent, 0, 0.0f, "%", ParameterCategory::lfo },
    /*  11 */ { IDs::lfoRouting, "LFO Routing", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 5, 0.0f, "", ParameterCategory::lfo },
    /*  12 */ { IDs::driveOnOff, "Drive On/Off", kSwitch, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::driveAndDistortion },
    /*  13 */ { IDs::drive, "Drive", kFloat, 0.0f, 24.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "dB", ParameterCategory::driveAndDistortion },
    /*  14 */ { IDs::filterType, "Filter Type", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 6, 0.0f, "", ParameterCategory::filter },
    /*  15 */ { IDs::filterCutoff, "Filter Cutoff", kFloat, 20.0f, 20000.0f, 0.0f, 1.0f, false, RangeSource::frequency, 0, 20000.0f, "Hz", ParameterCategory::filter },
    /*  16 */ { IDs::filterSlope, "Filter Slope", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 7, 0.0f, "", ParameterCategory::filter },
    /*  17 */ { IDs::chorusMix, "Chorus Mix", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "%", ParameterCategory::modulation },
    /*  18 */ { IDs::chorusRate, "Chorus Rate", kFloat, 0.0f, 20.0f, 0.001f, 0.4f, false, RangeSource::own, 0, 0.25f, "Hz", ParameterCategory::modulation },
    /*  19 */ { IDs::chorusDepth, "Chorus Depth", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::percent, 0, 50.0f, "%", ParameterCategory::modulation },
    /*  20 */ { IDs::phaserMix, "Phaser Mix", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "%", ParameterCategory::modulation },
    /*  21 */ { IDs::phaserRate, "Phaser Rate", kFloat, 0.0f, 20.0f, 0.001f, 0.4f, false, RangeSource::own, 0, 0.48f, "Hz", ParameterCategory::modulation },
    /*  22 */ { IDs::phaserDepth, "Phaser Depth", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::percent, 0, 50.0f, "%", ParameterCategory::modulation },
    /*  23 */ { IDs::phaserFeedback, "Phaser Feedback", kFloat, -100.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 58.0f, "%", ParameterCategory::modulation },
    /*  24 */ { IDs::phaserCenterFreq, "Phaser Center Frequency", kFloat, 20.0f, 20000.0f, 0.0f, 1.0f, false, RangeSource::frequency, 0, 500.0f, "Hz", ParameterCategory::modulation },
    /*  25 */ { IDs::delayMix, "Delay Mix", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "%", ParameterCategory::timeAndSpace },
    /*  26 */ { IDs::delayTimeMSec, "Delay Time", kFloat, 0.0f, 3000.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 500.0f, "mSecs", ParameterCategory::timeAndSpace },
    /*  27 */ { IDs::delayFeedbackPct, "Delay Feedback", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 25.0f, "%", ParameterCategory::timeAndSpace },
    /*  28 */ { IDs::delaySync, "Delay Sync", kSwitch, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::timeAndSpace },
    /*  29 */ { IDs::delayDivision, "Delay Division", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 8, 4.0f, "", ParameterCategory::timeAndSpace },
    /*  30 */ { IDs::reverbMix, "Reverb Mix", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "%", ParameterCategory::timeAndSpace },
    /*  31 */ { IDs::reverbSize, "Reverb Size", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::percent, 0, 50.0f, "%", ParameterCategory::timeAndSpace },
    /*  32 */ { IDs::reverbDamping, "Reverb Damping", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::percent, 0, 20.0f, "%", ParameterCategory::timeAndSpace },
    /*  33 */ { IDs::convReverbIR, "Convolution Reverb IR", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 9, 0.0f, "", ParameterCategory::timeAndSpace },
    /*  34 */ { IDs::convReverbMix, "Convolution Reverb Mix", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "%", ParameterCategory::timeAndSpace },
    /*  35 */ { IDs::eqLowFc, "EQ Low Fc", kFloat, 20.0f, 1000.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 125.0f, "Hz", ParameterCategory::eq },
    /*  36 */ { IDs::eqLowGain, "EQ Low Gain", kFloat, -60.0f, 12.0f, 0.1f, 1.2f, false, RangeSource::own, 0, 0.0f, "dB", ParameterCategory::eq },
    /*  37 */ { IDs::eqLowQ, "EQ Low Q", kFloat, 0.2f, 20.0f, 0.001f, 1.0f, false, RangeSource::own, 0, 0.707f, "", ParameterCategory::eq },
    /*  38 */ { IDs::eqMidFc, "EQ Mid Fc", kFloat, 250.0f, 4000.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 1000.0f, "Hz", ParameterCategory::eq },
    /*  39 */ { IDs::eqMidGain, "EQ Mid Gain", kFloat, -60.0f, 12.0f, 0.1f, 1.2f, false, RangeSource::own, 0, 0.0f, "dB", ParameterCategory::eq },
    /*  40 */ { IDs::eqMidQ, "EQ Mid Q", kFloat, 0.2f, 20.0f, 0.001f, 1.0f, false, RangeSource::own, 0, 0.707f, "", ParameterCategory::eq },
    /*  41 */ { IDs::eqHighFc, "EQ High Fc", kFloat, 2000.0f, 20000.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 8000.0f, "Hz", ParameterCategory::eq },
    /*  42 */ { IDs::eqHighGain, "EQ High Gain", kFloat, -60.0f, 12.0f, 0.1f, 1.2f, false, RangeSource::own, 0, 0.0f, "dB", ParameterCategory::eq },
    /*  43 */ { IDs::eqHighQ, "EQ High Q", kFloat, 0.2f, 20.0f, 0.001f, 1.0f, false, RangeSource::own, 0, 0.707f, "", ParameterCategory::eq },
    /*  44 */ { IDs::distInputGain, "Distortion Input Gain", kFloat, -60.0f, 40.0f, 0.1f, 1.2f, false, RangeSource::own, 0, 0.0f, "dB", ParameterCategory::driveAndDistortion },
    /*  45 */ { IDs::distOutputGain, "Distortion Output Gain", kFloat, -60.0f, 40.0f, 0.1f, 1.2f, false, RangeSource::own, 0, 0.0f, "dB", ParameterCategory::driveAndDistortion },
    /*  46 */ { IDs::distFilterFrequency, "Distortion Filter Frequency", kFloat, 0.0f, 20000.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 7000.0f, "Hz", ParameterCategory::driveAndDistortion },
    /*  47 */ { IDs::distFilterGain, "Distortion Filter Gain", kFloat, -60.0f, 40.0f, 0.1f, 1.2f, false, RangeSource::own, 0, 0.0f, "dB", ParameterCategory::driveAndDistortion },
    /*  48 */ { IDs::gain, "Gain", kFloat, -60.0f, 12.0f, 0.1f, 1.2f, false, RangeSource::own, 0, 0.0f, "dB", ParameterCategory::output },
    /*  49 */ { IDs::limiterOnOff, "Limiter On/Off", kSwitch, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::output },
    /*  50 */ { IDs::compressorThreshold, "Compressor Threshold", kFloat, -50.0f, 0.0f, 0.1f, 1.0f, false, RangeSource::own, 0, -20.0f, "dB", ParameterCategory::dynamics },
    /*  51 */ { IDs::compressorRatio, "Compressor Ratio", kFloat, 1.0f, 30.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 1.0f, "", ParameterCategory::dynamics },
    /*  52 */ { IDs::compressorKnee, "Compressor Knee", kFloat, 0.0f, 1.0f, 0.001f, 1.0f, false, RangeSource::own, 0, 0.6f, "dB", ParameterCategory::dynamics },
    /*  53 */ { IDs::compressorAttack, "Compressor Attack", kFloat, 0.0f, 200.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 15.0f, "ms", ParameterCategory::dynamics },
    /*  54 */ { IDs::compressorRelease, "Compressor Release", kFloat, 5.0f, 5000.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 50.0f, "ms", ParameterCategory::dynamics },
    /*  55 */ { IDs::compressorMakeup, "Compressor make-up", kFloat, -20.0f, 50.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "dB", ParameterCategory::dynamics },
    /*  56 */ { IDs::compressorMix, "Compressor Mix", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::percent, 0, 0.0f, "%", ParameterCategory::dynamics },
    /*  57 */ { IDs::arpMode, "Arp Mode", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 10, 0.0f, "", ParameterCategory::arpeggiator },
    /*  58 */ { IDs::arpSpeed, "Arp Speed", kFloat, 0.0f, 20.0f, 0.001f, 0.4f, false, RangeSource::own, 0, 1.0f, "Hz", ParameterCategory::arpeggiator },
    /*  59 */ { IDs::arpOctaves, "Arp Octaves", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 11, 1.0f, "", ParameterCategory::arpeggiator },
    /*  60 */ { IDs::arpGate, "Arp Gate", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::percent, 12, 2.0f, "", ParameterCategory::arpeggiator },
    /*  61 */ { IDs::arpSwing, "Arp Swing", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 13, 0.0f, "%", ParameterCategory::arpeggiator },
    /*  62 */ { IDs::arpSteps, "Arp Steps", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 14, 3.0f, "", ParameterCategory::arpeggiator },
    /*  63 */ { IDs::arpPattern, "Arp Pattern", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 15, 0.0f, "", ParameterCategory::arpeggiator },
    /*  64 */ { IDs::synthEnabled, "Synth Enabled", kSwitch, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::oscillator },
    /*  65 */ { IDs::synthWaveform, "Synth Waveform", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 16, 0.0f, "", ParameterCategory::oscillator },
    /*  66 */ { IDs::synthPulseWidth, "Synth Pulse Width", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::percent, 0, 0.5f, "%", ParameterCategory::oscillator },
    /*  67 */ { IDs::synthDetune, "Synth Detune", kFloat, -100.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "cents", ParameterCategory::oscillator },
    /*  68 */ { IDs::synthUnison, "Synth Unison", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 17, 0.0f, "", ParameterCategory::oscillator },
    /*  69 */ { IDs::synthSpread, "Synth Spread", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "%", ParameterCategory::oscillator },
    /*  70 */ { IDs::synthPhase, "Synth Phase", kFloat, 0.0f, 360.0f, 1.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "deg", ParameterCategory::oscillator },
    /*  71 */ { IDs::synthPan, "Synth Pan", kFloat, -100.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "%", ParameterCategory::oscillator },
    /*  72 */ { IDs::visualEQEnabled, "Visual EQ Enabled", kSwitch, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::eq },
    /*  73 */ { IDs::fmAlgorithm, "FM Algorithm", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  74 */ { IDs::fmOperator1Level, "FM Operator 1 Level", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  75 */ { IDs::fmOperator2Level, "FM Operator 2 Level", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  76 */ { IDs::fmOperator3Level, "FM Operator 3 Level", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  77 */ { IDs::fmOperator4Level, "FM Operator 4 Level", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  78 */ { IDs::fmOperator1Ratio, "FM Operator 1 Ratio", kFloat, 0.1f, 10.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  79 */ { IDs::fmOperator2Ratio, "FM Operator 2 Ratio", kFloat, 0.1f, 10.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  80 */ { IDs::fmOperator3Ratio, "FM Operator 3 Ratio", kFloat, 0.1f, 10.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  81 */ { IDs::fmOperator4Ratio, "FM Operator 4 Ratio", kFloat, 0.1f, 10.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  82 */ { IDs::fmOperator1Detune, "FM Operator 1 Detune", kFloat, -100.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  83 */ { IDs::fmOperator2Detune, "FM Operator 2 Detune", kFloat, -100.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  84 */ { IDs::fmOperator3Detune, "FM Operator 3 Detune", kFloat, -100.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  85 */ { IDs::fmOperator4Detune, "FM Operator 4 Detune", kFloat, -100.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  86 */ { IDs::fmOperator1Feedback, "FM Operator 1 Feedback", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  87 */ { IDs::fmOperator2Feedback, "FM Operator 2 Feedback", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  88 */ { IDs::fmOperator3Feedback, "FM Operator 3 Feedback", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  89 */ { IDs::fmOperator4Feedback, "FM Operator 4 Feedback", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  90 */ { IDs::fmOperator1Waveform, "FM Operator 1 Waveform", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  91 */ { IDs::fmOperator2Waveform, "FM Operator 2 Waveform", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  92 */ { IDs::fmOperator3Waveform, "FM Operator 3 Waveform", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  93 */ { IDs::fmOperator4Waveform, "FM Operator 4 Waveform", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  94 */ { IDs::fmOperator1Attack, "FM Operator 1 Attack", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  95 */ { IDs::fmOperator2Attack, "FM Operator 2 Attack", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  96 */ { IDs::fmOperator3Attack, "FM Operator 3 Attack", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  97 */ { IDs::fmOperator4Attack, "FM Operator 4 Attack", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  98 */ { IDs::fmOperator1Decay, "FM Operator 1 Decay", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /*  99 */ { IDs::fmOperator2Decay, "FM Operator 2 Decay", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 100 */ { IDs::fmOperator3Decay, "FM Operator 3 Decay", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 101 */ { IDs::fmOperator4Decay, "FM Operator 4 Decay", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 102 */ { IDs::fmOperator1Sustain, "FM Operator 1 Sustain", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 103 */ { IDs::fmOperator2Sustain, "FM Operator 2 Sustain", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 104 */ { IDs::fmOperator3Sustain, "FM Operator 3 Sustain", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 105 */ { IDs::fmOperator4Sustain, "FM Operator 4 Sustain", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 106 */ { IDs::fmOperator1Release, "FM Operator 1 Release", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 107 */ { IDs::fmOperator2Release, "FM Operator 2 Release", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 108 */ { IDs::fmOperator3Release, "FM Operator 3 Release", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 109 */ { IDs::fmOperator4Release, "FM Operator 4 Release", kFloat, 0.0f, 10.0f, 0.0001f, 0.4f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 110 */ { IDs::fmOperator1EnvEnabled, "FM Operator 1 Env Enabled", kSwitch, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 111 */ { IDs::fmOperator2EnvEnabled, "FM Operator 2 Env Enabled", kSwitch, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 112 */ { IDs::fmOperator3EnvEnabled, "FM Operator 3 Env Enabled", kSwitch, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 113 */ { IDs::fmOperator4EnvEnabled, "FM Operator 4 Env Enabled", kSwitch, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 114 */ { IDs::fmMasterLevel, "FM Master Level", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 115 */ { IDs::fmGlobalFeedback, "FM Global Feedback", kFloat, 0.0f, 1.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 116 */ { IDs::fmVelocitySensitivity, "FM Velocity Sensitivity", kSwitch, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 117 */ { IDs::expanderOnOff, "Expander On/Off", kSwitch, 0.0f, 1.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 118 */ { IDs::expanderThreshold, "Expander Threshold", kFloat, -60.0f, 0.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 119 */ { IDs::expanderRatio, "Expander Ratio", kFloat, 1.0f, 10.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 120 */ { IDs::expanderAttack, "Expander Attack", kFloat, 0.1f, 100.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 121 */ { IDs::expanderRelease, "Expander Release", kFloat, 1.0f, 1000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 122 */ { IDs::expanderMix, "Expander Mix", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 123 */ { IDs::noiseGateOnOff, "Noise Gate On/Off", kSwitch, 0.0f, 1.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 124 */ { IDs::noiseGateThreshold, "Noise Gate Threshold", kFloat, -60.0f, 0.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 125 */ { IDs::noiseGateRatio, "Noise Gate Ratio", kFloat, 1.0f, 10.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 126 */ { IDs::noiseGateAttack, "Noise Gate Attack", kFloat, 0.1f, 100.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 127 */ { IDs::noiseGateRelease, "Noise Gate Release", kFloat, 1.0f, 1000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 128 */ { IDs::noiseGateHold, "Noise Gate Hold", kFloat, 1.0f, 1000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 129 */ { IDs::deEsserOnOff, "De-Esser On/Off", kSwitch, 0.0f, 1.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 130 */ { IDs::deEsserFrequency, "De-Esser Frequency", kFloat, 20.0f, 20000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 131 */ { IDs::deEsserAmount, "De-Esser Amount", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 132 */ { IDs::deEsserMix, "De-Esser Mix", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 133 */ { IDs::multibandCompressorOnOff, "Multiband Compressor On/Off", kSwitch, 0.0f, 1.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 134 */ { IDs::multibandCompressorLowThreshold, "Multiband Compressor Low Threshold", kFloat, -60.0f, 0.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 135 */ { IDs::multibandCompressorMidThreshold, "Multiband Compressor Mid Threshold", kFloat, -60.0f, 0.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 136 */ { IDs::multibandCompressorHighThreshold, "Multiband Compressor High Threshold", kFloat, -60.0f, 0.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 137 */ { IDs::multibandCompressorLowRatio, "Multiband Compressor Low Ratio", kFloat, 1.0f, 10.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 138 */ { IDs::multibandCompressorMidRatio, "Multiband Compressor Mid Ratio", kFloat, 1.0f, 10.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 139 */ { IDs::multibandCompressorHighRatio, "Multiband Compressor High Ratio", kFloat, 1.0f, 10.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 140 */ { IDs::multibandCompressorLowAttack, "Multiband Compressor Low Attack", kFloat, 1.0f, 1000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 141 */ { IDs::multibandCompressorMidAttack, "Multiband Compressor Mid Attack", kFloat, 1.0f, 1000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 142 */ { IDs::multibandCompressorHighAttack, "Multiband Compressor High Attack", kFloat, 1.0f, 1000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 143 */ { IDs::multibandCompressorLowRelease, "Multiband Compressor Low Release", kFloat, 1.0f, 1000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 144 */ { IDs::multibandCompressorMidRelease, "Multiband Compressor Mid Release", kFloat, 1.0f, 1000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 145 */ { IDs::multibandCompressorHighRelease, "Multiband Compressor High Release", kFloat, 1.0f, 1000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 146 */ { IDs::multibandCompressorMix, "Multiband Compressor Mix", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::dynamics },
    /* 147 */ { IDs::parametricEQFc, "Parametric EQ Fc", kFloat, 20.0f, 20000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::eq },
    /* 148 */ { IDs::parametricEQGain, "Parametric EQ Gain", kFloat, -60.0f, 60.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::eq },
    /* 149 */ { IDs::parametricEQQ, "Parametric EQ Q", kFloat, 0.1f, 10.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::eq },
    /* 150 */ { IDs::graphicEQLow, "Graphic EQ Low", kFloat, -60.0f, 60.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::eq },
    /* 151 */ { IDs::graphicEQMid, "Graphic EQ Mid", kFloat, -60.0f, 60.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::eq },
    /* 152 */ { IDs::graphicEQHigh, "Graphic EQ High", kFloat, -60.0f, 60.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::eq },
    /* 153 */ { IDs::shelvingFiltersLowGain, "Shelving Filters Low Gain", kFloat, -60.0f, 60.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::eq },
    /* 154 */ { IDs::shelvingFiltersHighGain, "Shelving Filters High Gain", kFloat, -60.0f, 60.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::eq },
    /* 155 */ { IDs::highPassFilterCutoff, "High-Pass Filter Cutoff", kFloat, 20.0f, 20000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::filter },
    /* 156 */ { IDs::highPassFilterSlope, "High-Pass Filter Slope", kChoice, 1.0f, 48.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::filter },
    /* 157 */ { IDs::lowPassFilterCutoff, "Low-Pass Filter Cutoff", kFloat, 20.0f, 20000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::filter },
    /* 158 */ { IDs::lowPassFilterSlope, "Low-Pass Filter Slope", kChoice, 1.0f, 48.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::filter },
    /* 159 */ { IDs::bandPassFilterCutoff, "Band-Pass Filter Cutoff", kFloat, 20.0f, 20000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::filter },
    /* 160 */ { IDs::bandPassFilterQ, "Band-Pass Filter Q", kChoice, 0.1f, 10.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::filter },
    /* 161 */ { IDs::notchFilterCutoff, "Notch Filter Cutoff", kFloat, 20.0f, 20000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::filter },
    /* 162 */ { IDs::notchFilterQ, "Notch Filter Q", kChoice, 0.1f, 10.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::filter },
    /* 163 */ { IDs::allPassFilterCutoff, "All-Pass Filter Cutoff", kFloat, 20.0f, 20000.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::filter },
    /* 164 */ { IDs::allPassFilterQ, "All-Pass Filter Q", kChoice, 0.1f, 10.0f, 0.1f, 1.0f, true, RangeSource::own, 0, 0.0f, "", ParameterCategory::filter },
    /* 165 */ { IDs::flangerMix, "Flanger Mix", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "%", ParameterCategory::modulation },
    /* 166 */ { IDs::flangerRate, "Flanger Rate", kFloat, 0.01f, 20.0f, 0.01f, 0.4f, false, RangeSource::own, 0, 0.25f, "Hz", ParameterCategory::modulation },
    /* 167 */ { IDs::flangerDepth, "Flanger Depth", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "%", ParameterCategory::modulation },
    /* 168 */ { IDs::flangerFeedback, "Flanger Feedback", kFloat, -100.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::modulation },
    /* 169 */ { IDs::flangerDelay, "Flanger Delay", kFloat, 0.1f, 20.0f, 0.01f, 1.0f, false, RangeSource::own, 0, 0.1f, "", ParameterCategory::modulation },
    /* 170 */ { IDs::flangerLfoShape, "Flanger LFO Shape", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 171 */ { IDs::flangerPhase, "Flanger Phase", kFloat, 0.0f, 360.0f, 1.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 172 */ { IDs::tremoloMix, "Tremolo Mix", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "%", ParameterCategory::modulation },
    /* 173 */ { IDs::tremoloRate, "Tremolo Rate", kFloat, 0.01f, 20.0f, 0.01f, 0.4f, false, RangeSource::own, 0, 0.25f, "Hz", ParameterCategory::modulation },
    /* 174 */ { IDs::tremoloDepth, "Tremolo Depth", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "%", ParameterCategory::modulation },
    /* 175 */ { IDs::tremoloWaveform, "Tremolo Shape", kChoice, 0.0f, 1.0f, 0.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::modulation },
    /* 176 */ { IDs::autoPanMix, "Auto Pan Mix", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "%", ParameterCategory::modulation },
    /* 177 */ { IDs::autoPanRate, "Auto Pan Rate", kFloat, 0.01f, 20.0f, 0.01f, 0.4f, false, RangeSource::own, 0, 0.25f, "Hz", ParameterCategory::modulation },
    /* 178 */ { IDs::autoPanDepth, "Auto Pan Depth", kFloat, 0.0f, 100.0f, 0.1f, 1.0f, false, RangeSource::own, 0, 0.0f, "%", ParameterCategory::modulation },
    /* 179 */ { IDs::numParams, "Num Params", kChoice, 0.0f, 127.0f, 1.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 180 */ { IDs::presetSelect, "Preset Select", kChoice, 0.0f, 127.0f, 1.0f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 181 */ { IDs::lOut, "L Out", kFloat, 0.0f, 1.0f, 0.001f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 182 */ { IDs::rOut, "R Out", kFloat, 0.0f, 1.0f, 0.001f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
    /* 183 */ { IDs::midiMonitor, "Midi Monitor", kFloat, 0.0f, 1.0f, 0.001f, 1.0f, false, RangeSource::own, 0, 0.0f, "", ParameterCategory::none },
};
// clang-format on

/** The choice lists L1..L17 (index 0 unused). */
juce::StringArray makeChoiceList (int list)
{
    // Both ends are included: numbers (1, 32) gives 32 strings with "1" at index 0, so index and
    // number differ by one, while numbers (0, 12) gives 13 strings whose index equals their
    // number. A last below first would give an empty list.
    auto numbers = [] (int first, int last)
    {
        juce::StringArray items;
        for (int n = first; n <= last; ++n)
            items.add (juce::String (n));
        return items;
    };

    // The order inside a list matters, because denormaliseParameterValue() returns the position
    // and not the text: an item put at the front or in the middle changes what existing indices
    // stand for. The item count matters too, as it divides the 0..1 travel, so even an item added
    // at the end moves the others. With 5 items 0.75 gives 0.75 * 4 = 3; with 6 items it gives
    // 3.75, rounded to 4.
    switch (list)
    {
        case 1:
            return { "Mono", "Poly", "Mono Legato" };
        case 2:
            return numbers (1, 32);
        case 3:
            return numbers (0, 12);
        case 4:
            return { "Sine", "Saw", "Square", "Triangle", "Random", "Noise", "Sample & Hold", "Sine & Saw" };
        case 5:
            return { "None", "Pitch", "Pan", "Filter", "Volume", "PWM", "Osc Mix", "Ring Mod" };
        case 6:
            return { "None", "Low-pass", "High-pass" };
        case 7:
            return { "12 dB/oct", "24 dB/oct", "36 dB/oct", "48 dB/oct" };
        // Fifteen items, indices 0 to 14. After "1/1" they come in groups of three, except that
        // "1/32" has no D form, so an index cannot be computed from the pattern at the end. A
        // control value of 0.3 gives 0.3 * 14 = 4.2, index 4, "1/4".
        case 8:
            return { "1/1",   "1/2",   "1/2 D", "1/2 T",  "1/4",    "1/4 D", "1/4 T", "1/8",
                     "1/8 D", "1/8 T", "1/16",  "1/16 D", "1/16 T", "1/32",  "1/32 T" };
        case 9:
            return { "Plate", "Room", "Hall", "Church", "Gallery" };
        case 10:
            return { "Up", "Down", "Up/Down", "Down/Up", "Random" };
        case 11:
            return { "1", "2", "3", "4" };
        case 12:
            return { "25%", "50%", "75%", "90%", "100%" };
        case 13:
            return { "0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%" };
        // Each item is 2 to the power of its index: index 3 stands for 8 and index 7 for 128,
        // which equals maxSequencerSteps in LinkIDs.h. A longer list here would have to be matched
        // by that constant.
        case 14:
            return { "1", "2", "4", "8", "16", "32", "64", "128" };
        case 15:
            return { "Forward", "Reverse", "Alternate", "Random" };
        case 16:
            return { "Sine", "Saw", "Square", "Triangle" };
        // The number is index + 1 only up to "4"; index 4 is "8". Code that needs the number has
        // to read it from the text.
        case 17:
            return { "1", "2", "3", "4", "8" };
        // Reached by 0 and by numbers past 17. Tables() skips rows with 0, and the present rows
        // use 1 to 17 only, so a row that names a new list needs its case here or it ends up
        // without choices.
        default:
            return {};
    }
}

// The expanded form of a ParameterRow. It owns its strings, range and choices, which lets the
// accessors return references to them. Tables() overwrites the initial values from the row, except
// that logarithmic and choices are touched only where the row calls for it; elsewhere the values
// given here remain.
struct ParameterEntry
{
    juce::Identifier identifier;
    juce::String displayName;
    int kind = kFloat;
    juce::NormalisableRange<float> range;
    // Three shapes occur: the row's own list, a single empty string, or no item at all. Code that
    // wants to know whether there is something to pick must test for more than one item, as
    // denormaliseParameterValue() does.
    juce::StringArray choices;
    // Set only for entries that copy frequencyRange. It sends the conversion through
    // logFrequencyFrom0to1(), which is given the range's start and end but not its interval or
    // skew.
    bool logarithmic = false;
    float defaultValue = 0.0f;
    juce::String unit;
    ParameterCategory category = ParameterCategory::none;
};

struct LayerParameterEntry
{
    juce::String displayName;
    juce::NormalisableRange<float> range;
};

// Holds what the accessors return by reference. Its one instance lives in tables() until the
// program shuts down, so callers may keep such a reference while the program runs. It is const
// once built, which is why reading it takes no lock; a member that changes later would break that.
struct Tables
{
    std::array<ParameterEntry, kParameterCount> parameters;
    std::array<LayerParameterEntry, kLayerParameterCount> layerParameters;

    // What the accessors return for an index outside the tables.
    const juce::Identifier emptyIdentifier{};
    // These have to be stored objects because the accessors return references: an empty string
    // made inside an accessor would be destroyed before the caller could read it.
    const juce::String emptyString{};
    // A default-constructed JUCE range runs from 0 to 1 without interval or skew, so for an
    // outside index a proportion converts to itself.
    const juce::NormalisableRange<float> defaultRange{};
    const juce::StringArray emptyChoices{};

    Tables()
    {
        // Walks parameterRows and parameters in step, which is what makes the row position and the
        // public index the same number. The rows are constant-initialised and thus filled in
        // before any start-up code runs, so this loop can read them even when tables() is first
        // called before main.
        for (int i = 0; i < kParameterCount; ++i)
        {
            const auto& row = parameterRows[i];
            auto& entry = parameters[static_cast<size_t> (i)];

            entry.identifier = row.identifier;
            // A juce::String made from a const char* expects plain ASCII, so a name or unit with
            // any other character could not simply be typed into the table. The conversion happens
            // once here, and the accessors later return the finished strings without building new
            // ones.
            entry.displayName = row.displayName;
            entry.kind = row.kind;
            entry.defaultValue = row.defaultValue;
            entry.unit = row.unit;
            entry.category = row.category;

            switch (row.rangeSource)
            {
                case RangeSource::percent:
                    entry.range = percentRange;
                    break;
                // Range and flag belong together: with the range alone, Filter Cutoff and Phaser
                // Center Frequency would go through the general range conversion at the end of
                // denormaliseParameterValue() instead of the logarithmic one.
                case RangeSource::frequency:
                    entry.range = frequencyRange;
                    entry.logarithmic = true;
                    break;
                case RangeSource::own:
                default:
                    entry.range = juce::NormalisableRange<float> (row.start, row.end, row.interval, row.skew,
                                                                  row.symmetricSkew);
                    break;
            }

            // A row without a list: one empty string for 0..91, an empty list for 92..183.
            if (row.choiceList != 0)
                entry.choices = makeChoiceList (row.choiceList);
            else if (i <= 91)
                entry.choices.add (juce::String());
        }

        // Filled by fixed position, as there is no row table for these: the number written here is
        // the index that the getLayerParameter functions take. A new entry goes at the end, with
        // kLayerParameterCount raised to match; a changed order would change what existing callers
        // get. This range has 128 whole positions, 0 to 127.
        layerParameters[0] = { "Key Range", juce::NormalisableRange<float> (0.0f, 127.0f, 1.0f, 1.0f) };
        // Tops out at 0, while the Gain entry of the main table reaches 12. The skew of 1.2
        // favours the upper end: half the travel gives -60 + 60 * 0.561, about -26.3, and not -30.
        layerParameters[1] = { "Gain", juce::NormalisableRange<float> (-60.0f, 0.0f, 0.1f, 1.2f) };
        layerParameters[2] = { "Pan", panRange };
        layerParameters[3] = { "Attack Pct", percent200Range };
        layerParameters[4] = { "Decay Pct", percent200Range };
        layerParameters[5] = { "Sustain Pct", percent200Range };
        layerParameters[6] = { "Release Pct", percent200Range };
        // An interval of 0 means no snapping, so the values between 0 and 1 are continuous.
        layerParameters[7] = { "Pitch Shift", juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f) };
    }
};

/** Built on first use (thread-safe) and, through the flag below, before main runs. */
const Tables& tables()
{
    // The first call that reaches this line runs the constructor, and a thread that arrives
    // meanwhile waits for it to finish. This also covers a call from another file's start-up code
    // that comes before the flag below has been initialised; the flag then finds the tables
    // already built.
    static const Tables builtTables;
    return builtTables;
}

// The comma operator calls tables(), drops the reference and stores true, so the value tells
// nothing; the call is what counts. Without it the whole build, with its many string and list
// allocations, would fall on whichever lookup or accessor ran first. The attribute keeps the
// compiler from warning about a variable that is never read.
[[maybe_unused]] const bool tablesBuiltAtStartUp = (tables(), true);

// Guards entryAt() in the accessors. It refuses negative numbers too, so the -1 of a failed lookup
// can be passed straight to an accessor, which then returns its neutral value and needs no test by
// the caller.
bool isParameterIndex (int index) noexcept { return index >= 0 && index < kParameterCount; }

// Makes no range check: std::array's operator[] has undefined behaviour for an outside index, and
// a negative one turns into a huge size_t. Call it only with the index of a successful lookup, a
// loop counter below kParameterCount, or after isParameterIndex().
const ParameterEntry& entryAt (int index) { return tables().parameters[static_cast<size_t> (index)]; }

/** v clamped to 0..1; NaN reads as 0. */
float clampProportion (float v) noexcept { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

/** First index in [0, limit) whose identifier equals the text exactly, -1 when none. */
int findIdentifierIndex (const juce::String& text, int limit)
{
    // The limit must not exceed kParameterCount, because it is the only bound on the scan; 0 or
    // less finds nothing. Comparing as text, letter case included, lets the reference stay a plain
    // string: turning it into an Identifier would add each text that is tried to JUCE's global
    // string pool.
    const auto& parameters = tables().parameters;

    for (int i = 0; i < limit; ++i)
        if (parameters[static_cast<size_t> (i)].identifier.toString() == text)
            return i;

    return -1;
}

} // namespace

//==============================================================================
juce::String canonicalParameterId (const juce::String& reference)
{
    // Identifiers are tried first and over the whole table, so a text that is both an identifier
    // and a display name keeps its meaning as an identifier. Because an identifier comes back
    // unchanged, applying the function twice gives the same result as once.
    if (findIdentifierIndex (reference, kParameterCount) >= 0)
        return reference;

    const auto index = findParameterIndex (reference);

    if (index >= 0)
        return entryAt (index).identifier.toString();

    // An unknown reference is passed through and not emptied, so an id of another form, such as
    // the "macro:" ids of LinkIDs.h, survives the call. The result alone therefore does not show
    // whether a parameter was found.
    return reference;
}

int findParameterIndex (const juce::String& displayName)
{
    const auto& parameters = tables().parameters;

    // Exact comparison, so "filter cutoff" does not find "Filter Cutoff". An empty name gives -1,
    // since each row has a name.
    for (int i = 0; i < kParameterCount; ++i)
        if (parameters[static_cast<size_t> (i)].displayName == displayName)
            return i;

    return -1;
}

int getParameterIndex (const juce::String& reference)
{
    if (reference.isEmpty())
        return -1;

    // This scan stops at kPresetParameterCount, whereas the name scan below covers the whole
    // table. An entry at or past that limit is thus found by its display name, but its identifier
    // gives -1 unless the text is also a display name. findParameterIndexForId() has no such
    // limit.
    const auto index = findIdentifierIndex (reference, kPresetParameterCount);

    if (index >= 0)
        return index;

    return findParameterIndex (reference);
}

float denormaliseParameterValue (const juce::String& reference, float normalisedValue)
{
    const auto index = getParameterIndex (reference);

    // The upper limit is tested again because getParameterIndex() can return an index past it when
    // the reference is a display name. In either case the value goes back exactly as it came,
    // neither clamped nor rounded.
    if (index < 0 || index >= kPresetParameterCount)
        return normalisedValue;

    const auto& entry = entryAt (index);

    switch (entry.kind)
    {
        case kSwitch:
            // The comparison is strict, so exactly 0.5 is off. NaN is off as well, because
            // comparing it gives false.
            return normalisedValue > 0.5f ? 1.0f : 0.0f;

        case kChoice:
        {
            const auto n = entry.choices.size();

            // Covers the choice rows without a list, such as FM Algorithm with its single empty
            // string and Flanger LFO Shape with no item. With n = 0 the lines below would clamp
            // between 0 and -1, which is no valid pair of limits.
            if (n <= 1)
                return 0.0f;

            // juce::roundToInt rounds halves to even; clamping v first gives the same
            // result as clamping the rounded index and keeps the product in int range.
            const auto choice =
                juce::roundToInt (clampProportion (normalisedValue) * static_cast<float> (n - 1));
            // The result is the position in choices, not the number or text shown there. Synth
            // Mode has three items: 0.75 gives 1.5 and rounds to 2, "Mono Legato", while 0.25
            // gives 0.5 and rounds to the even neighbour 0, "Mono".
            return static_cast<float> (juce::jlimit (0, n - 1, choice));
        }

        case kFloat:
        default:
            if (entry.logarithmic)
                return logFrequencyFrom0to1 (entry.range.start, entry.range.end, normalisedValue);

            // The clamp keeps the proportion inside the 0..1 that JUCE's conversion expects and
            // makes NaN read as the start of the range. The conversion applies the skew but does
            // not snap to the interval: Attack (0..10, skew 0.4) at 0.5 gives 10 * 0.5^2.5, about
            // 1.76777, although its interval is 0.0001.
            return entry.range.convertFrom0to1 (clampProportion (normalisedValue));
    }
}

//==============================================================================
const juce::Identifier& getParameterIdentifier (int index)
{
    // Both arms are stored objects of the same const type, so the conditional yields a reference
    // to one of them. If an arm became a temporary, the function would return a reference to an
    // object already destroyed. The same holds for the other accessors that return references.
    return isParameterIndex (index) ? entryAt (index).identifier : tables().emptyIdentifier;
}

const juce::String& getParameterDisplayName (int index)
{
    return isParameterIndex (index) ? entryAt (index).displayName : tables().emptyString;
}

int getParameterKind (int index) { return isParameterIndex (index) ? entryAt (index).kind : -1; }

const juce::NormalisableRange<float>& getParameterRange (int index)
{
    // For entries 15 and 24 denormaliseParameterValue() takes only start and end from this object
    // and converts with logFrequencyFrom0to1(). Code that has to agree with it must do the same
    // for them and not call the range's own conversion.
    return isParameterIndex (index) ? entryAt (index).range : tables().defaultRange;
}

const juce::StringArray& getParameterChoices (int index)
{
    // An empty list is no test for "has no choices": Attack (4) returns one empty string and
    // Flanger Phase (171) returns no item, though neither has anything to pick.
    return isParameterIndex (index) ? entryAt (index).choices : tables().emptyChoices;
}

float getParameterDefault (int index)
{
    // 0 is also the real default of many entries, Attack among them, so it does not tell a wrong
    // index from a right one. Where that matters, the index has to be tested first.
    return isParameterIndex (index) ? entryAt (index).defaultValue : 0.0f;
}

const juce::String& getParameterUnit (int index)
{
    return isParameterIndex (index) ? entryAt (index).unit : tables().emptyString;
}

ParameterCategory getParameterCategory (int index)
{
    return isParameterIndex (index) ? entryAt (index).category : ParameterCategory::none;
}

const juce::String& getParameterCategoryName (ParameterCategory category)
{
    // Indexed by the numeric value of ParameterCategory, so the names must stand in the order of
    // its enumerators, and a new category needs its name at the matching position.
    static const juce::StringArray names{ "",      "Voices & Pitch", "Envelope",           "Oscillator",
                                          "LFO",   "Arpeggiator",    "Drive & Distortion", "Filter",
                                          "EQ",    "Modulation",     "Time & Space",       "Dynamics",
                                          "Output" };
    static const juce::String none;
    const auto index = static_cast<int> (category);
    // A value cast from outside the list of names is caught here, because getReference() does not
    // replace a bad index by a default. A category added without a name at the end therefore shows
    // as an empty string.
    return juce::isPositiveAndBelow (index, names.size()) ? names.getReference (index) : none;
}

int findParameterIndexForId (const juce::Identifier& identifier)
{
    const auto& parameters = tables().parameters;

    // JUCE compares two Identifiers by the address of their pooled text and not by characters, so
    // each step is cheaper than in the text lookups. This suits callers that already hold an
    // Identifier, such as a tree's property name. The scan covers the whole table, including rows
    // at or past kPresetParameterCount.
    for (int i = 0; i < kParameterCount; ++i)
        if (parameters[static_cast<size_t> (i)].identifier == identifier)
            return i;

    return -1;
}

juce::Array<int> getParameterIndicesInCategory (ParameterCategory category)
{
    juce::Array<int> indices;

    // Many rows carry none, but they do not form a group: asking for it gives an empty array and
    // not the list of those rows.
    if (category == ParameterCategory::none)
        return indices;

    // Indices come out in ascending table order. The rows of a category need not be neighbours (eq
    // is used at 35 to 43 and again at 72), so a caller must not treat the result as one
    // continuous span. Rows at or past kPresetParameterCount are left out even when they have a
    // category.
    for (int i = 0; i < kPresetParameterCount; ++i)
        if (entryAt (i).category == category)
            indices.add (i);

    return indices;
}

const juce::String& getLayerParameterDisplayName (int index)
{
    // Tested against the layer count directly, because isParameterIndex() knows only the main
    // table. Layer indices are a numbering of their own: 1 is the layer's Gain here, while index 1
    // of the main table is Number of Voices.
    if (index < 0 || index >= kLayerParameterCount)
        return tables().emptyString;

    return tables().layerParameters[static_cast<size_t> (index)].displayName;
}

const juce::NormalisableRange<float>& getLayerParameterRange (int index)
{
    // An outside index gives the default range 0..1, which looks the same as that of Pitch Shift,
    // so the range alone does not reveal a wrong index.
    if (index < 0 || index >= kLayerParameterCount)
        return tables().defaultRange;

    return tables().layerParameters[static_cast<size_t> (index)].range;
}

const juce::String& getLegacyLinkIdName (int index)
{
    // A numbering separate from the parameter table: 13 is "Filter Cutoff" here, while that entry
    // has index 15 there. Each text that is not empty equals a display name of the table, so
    // findParameterIndex() leads from one numbering to the other. The empty text at 31 holds its
    // place; without it "Preset Select" and the three names after it would each move down by one.
    static const juce::StringArray names{ "Synth Mode",
                                          "Glide Time",
                                          "Attack",
                                          "Decay",
                                          "Sustain",
                                          "Release",
                                          "LFO Type",
                                          "LFO Rate",
                                          "LFO Depth",
                                          "LFO Routing",
                                          "Drive On/Off",
                                          "Drive",
                                          "Filter Type",
                                          "Filter Cutoff",
                                          "Filter Slope",
                                          "Chorus Mix",
                                          "Chorus Rate",
                                          "Chorus Depth",
                                          "Phaser Mix",
                                          "Phaser Rate",
                                          "Phaser Depth",
                                          "Phaser Feedback",
                                          "Phaser Center Frequency",
                                          "Delay Mix",
                                          "Delay Time",
                                          "Delay Feedback",
                                          "Reverb Mix",
                                          "Reverb Size",
                                          "Reverb Damping",
                                          "Gain",
                                          "Limiter On/Off",
                                          "",
                                          "Preset Select",
                                          "L Out",
                                          "R Out",
                                          "Midi Monitor" };
    static const juce::String none;
    // Number 31 and numbers outside 0..35 both give an empty string, which findParameterIndex()
    // and getParameterIndex() answer with -1.
    return juce::isPositiveAndBelow (index, names.size()) ? names.getReference (index) : none;
}
