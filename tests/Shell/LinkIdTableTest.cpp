#include "ControlIds.h"
#include "ExportedPluginProcessor.h"
#include "ShellFixtures.h"

#include "Parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Every kind of link id the designer can give a control, sent through setControlValue: each
// either reaches the sound's settings or is one of the kinds the README lists as not working
// in the exported plug-in, which only keep the control's own position.
namespace
{
class LinkIdTableFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        juce::ValueTree instrument ("INSTRUMENT");
        juce::ValueTree preset ("PRESET");
        preset.setProperty ("name", "Links", nullptr);
        preset.setProperty ("synthEnabled", true, nullptr);
        juce::ValueTree layer ("LAYER");
        layer.setProperty ("layerIndex", 0, nullptr);
        preset.appendChild (layer, nullptr);
        instrument.appendChild (preset, nullptr);
        resources.writeInstrument (instrument);

        processor = std::make_unique<ExportedPluginProcessor>();
        processor->prepareToPlay (48000.0, 256);
    }

    void TearDown() override { processor.reset(); }

    /** Everything a control can reach, without the records of the controls' own positions. */
    juce::String fingerprint() const
    {
        auto& p = *processor;
        auto preset = p.getWorkingPreset().createCopy();
        if (preset.isValid())
            preset.removeChild (preset.getChildWithName ("KavrinoControlValues"), nullptr);

        juce::String s = preset.isValid() ? preset.toXmlString() : juce::String ("none");
        const auto env = p.getEnvelope();
        s << env.attack << "/" << env.decay << "/" << env.sustain << "/" << env.release;
        s << "|" << p.getSynthMode() << "|" << p.getGlideTime() << "|" << p.getPitchBendRange();
        s << "|" << (p.isDrumTransportPlaying() ? 1 : 0) << "|" << p.getDrumStepCount();

        for (int pad = 0; pad < ExportedPluginProcessor::numDrumPads; ++pad)
            for (int step = 0; step < ExportedPluginProcessor::numDrumSteps; ++step)
                s << (p.getDrumStep (pad, step) ? "x" : ".") << p.getDrumRatchet (pad, step);

        const auto arp = p.getArpValues();
        s << "|" << arp.rateSyncMode << "/" << arp.rateSyncDivision;
        for (auto pitch : arp.pitches)
            s << "," << pitch;

        for (auto* sound : ShellFixtures::samplerSounds (p))
            s << "|" << sound->getGain() << "/" << sound->getPan();

        return s;
    }

    /** True when one of the values changes anything a control can reach. */
    bool reaches (const juce::String& id, std::initializer_list<float> values)
    {
        for (auto value : values)
        {
            const auto before = fingerprint();
            processor->setControlValue (id, value);
            if (fingerprint() != before)
                return true;
        }
        return false;
    }

    /** A held note through the chain as it is set now, past the start-up mute. */
    std::vector<float> render()
    {
        auto& p = *processor;
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer none;

        while (p.getMuteSamplesRemaining() > 0)
        {
            buffer.clear();
            p.processBlock (buffer, none);
        }

        std::vector<float> out;
        for (int block = 0; block < 16; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 120), 0);
            buffer.clear();
            p.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
        }
        return out;
    }

    float recorded (const juce::String& id) const
    {
        float value = -1.0f;
        return readStoredControlValue (processor->getWorkingPreset(), id, value) ? value : -1.0f;
    }

    ShellFixtures::ScopedResources resources{ "link-id-bundle" };
    std::unique_ptr<ExportedPluginProcessor> processor;
};
} // namespace

namespace
{
/** The parameter table's entries the exported plug-in has no stage for: from the FM operators
    on, the dynamics, filter and modulation effects the shell's chain lacks, and the
    pseudo-entries (parameter count, preset selector, the output meters' sources, the MIDI
    monitor). */
bool linkIdTableHasNoShellStage (int index) { return index >= getParameterIndex ("fmAlgorithm"); }
} // namespace

TEST_F (LinkIdTableFixture, EveryParameterTableIdAndDisplayNameReachesTheSoundUnlessListed)
{
    for (int i = 0; i < kParameterCount; ++i)
    {
        // The knee reaches the chain's stage only, never the preset: CompressorKneeChangesTheSound.
        if (getParameterIdentifier (i).toString() == "compressorKnee")
            continue;

        for (const auto& id : { getParameterIdentifier (i).toString(), getParameterDisplayName (i) })
        {
            SetUp();
            const bool reached = reaches (id, { 0.9f, 0.1f, 1.0f, 0.0f });
            EXPECT_EQ (reached, ! linkIdTableHasNoShellStage (i)) << i << " " << id;

            if (! reached)
            {
                EXPECT_FLOAT_EQ (recorded (id), 0.0f) << id; // the control's own position is kept
            }
        }
    }
}

namespace
{
struct LinkIdRow
{
    const char* id;
    bool reaches; // false: only the control's own position is kept
};

void PrintTo (const LinkIdRow& row, std::ostream* os) { *os << row.id; }

class LinkIdKinds : public LinkIdTableFixture, public testing::WithParamInterface<LinkIdRow>
{
};

const LinkIdRow linkIdRows[] = {
    // The visual EQ's family, either prefix, any case.
    { "veq:band:2:gain", true },
    { "VEQ:enabled", true },
    { "veq_band:1:freq", true },
    { "veq:graphic:3", true },
    { "veq:dynamic:0:threshold", true },
    { "veq:transient:attack", true },
    // The drum sequencer, any case.
    { "drumStep:0:0", true },
    { "DRUMRATCHET:1:2", true },
    { "drumRatchetToggle:3:4", true },
    { "drumTransportPlay", true },
    { "drumsteps", true },
    // The creative-control ids, exactly as the designer writes them.
    { "bitcrusherMix", true },
    { "bitcrusherBits", true },
    { "bitcrusherDownsample", true },
    { "ringModMix", true },
    { "ringModDepth", true },
    { "ringModFrequency", true },
    { "granularMix", true },
    { "granularTexture", true },
    { "granularFreeze", true },
    { "granularDensity", true },
    { "granularSpray", true },
    { "granularSpread", true },
    { "granularFeedback", true },
    { "granularMotionDepth", true },
    { "granularSizeMs", true },
    { "granularDirection", true },
    { "granularPitch", true },
    { "granularMotionRate", true },
    { "shimmerMix", true },
    { "shimmerSize", true },
    { "shimmerFeedback", true },
    { "stereoWidth", true },
    { "monoBassHz", true },
    { "arpRateSyncMode", true },
    { "arpRateSyncDiv", true },
    // Arpeggiator steps: the routing writes the first sixteen.
    { "arpStep0", true },
    { "arpStep15", true },
    { "arpStep16", false },
    { "arpStep63", false },
    // The knob page's layer links: gain and pan act.
    { "Layer 0 Gain", true },
    { "Layer 0 Pan", true },
    { "Layer 0 Attack Pct", false },
    { "Layer 0 Decay Pct", false },
    { "Layer 0 Sustain Pct", false },
    { "Layer 0 Release Pct", false },
    { "Layer 0 Pitch Shift", false },
    // Connections of the layer's modules: the shell has no connection manager.
    { "layer_0_global_filterCutoff", false },
    { "layer_0_osc1_synthDetune", false },
    // Sequencer and pattern-grid lanes as a control's link.
    { "seqLane:2", false },
    { "seqLane:2:step:1", false },
    { "patternLane:1:0", false },
    { "patternLane:1:0:step:3", false },
    { "drum:3", false }, // a pattern-grid lane's target; the shell has no pattern grid
    { "toggleHybridMode", false },
    // The renderer acts on these itself (macro targets, preset and expansion navigation, the
    // browsers, the meters' sources); the processor keeps the control's position.
    { "macro:3", false },
    { "MACRO:7", false },
    { "presetPrevious", false },
    { "presetNext", false },
    { "presetSelect", false },
    { "togglePresetBrowser", false },
    { "presetBrowserToggle", false },
    { "toggleExpansionBrowser", false },
    { "expansionBrowserToggle", false },
    { "expansionSelect", false },
    { "L Out", false },
    { "R Out", false },
};

INSTANTIATE_TEST_SUITE_P (EveryKind, LinkIdKinds, testing::ValuesIn (linkIdRows));
} // namespace

TEST_P (LinkIdKinds, ReachesTheSoundOrKeepsOnlyItsPosition)
{
    const auto row = GetParam();

    EXPECT_EQ (reaches (row.id, { 0.7f, 0.2f, 1.0f }), row.reaches);

    if (! row.reaches)
    {
        EXPECT_FLOAT_EQ (processor->getControlValue (row.id, 0.5f), 1.0f);
    }
}

// Ids that reached nothing through a name or a missing route before.
TEST_F (LinkIdTableFixture, TableIdsOfVoicesVisualEQAndArpSyncReadBackWhatTheyWrote)
{
    const auto& preset = processor->getWorkingPreset();

    processor->setControlValue ("numVoices", 1.0f);
    EXPECT_EQ ((int) preset.getProperty ("numVoices"), 32);
    EXPECT_FLOAT_EQ (processor->getControlValue ("numVoices", 0.5f), 1.0f);

    processor->setControlValue ("visualEQEnabled", 1.0f);
    EXPECT_TRUE ((bool) preset.getProperty ("visualEQEnabled"));
    EXPECT_FLOAT_EQ (processor->getControlValue ("Visual EQ Enabled", 0.5f), 1.0f);
    processor->setControlValue ("Visual EQ Enabled", 0.0f);
    EXPECT_FALSE ((bool) preset.getProperty ("visualEQEnabled"));
    EXPECT_FLOAT_EQ (processor->getControlValue ("veq:enabled", 0.5f), 0.0f);

    processor->setControlValue ("arpRateSyncDiv", 1.0f);
    processor->setControlValue ("arpRateSyncMode", 0.7f);
    EXPECT_EQ ((int) preset.getProperty ("arpRateSyncDiv"), 9);
    EXPECT_EQ (processor->getArpValues().rateSyncDivision, 9);
    EXPECT_EQ (processor->getArpValues().rateSyncMode, 1);
    EXPECT_FLOAT_EQ (processor->getControlValue ("arpRateSyncDiv"), 1.0f);

    processor->setControlValue ("arpRateSyncDiv", 4.0f); // an index given as such
    EXPECT_NEAR (processor->getControlValue ("arpRateSyncDiv"), 4.0f / 9.0f, 1.0e-5f);
}

TEST_F (LinkIdTableFixture, CompressorKneeChangesTheSound)
{
    const auto compressed = [this] (float knee)
    {
        SetUp();
        for (const auto* id : { "compressorMix", "compressorRatio" })
            processor->setControlValue (id, 1.0f);
        processor->setControlValue ("compressorThreshold", 0.75f);
        processor->setControlValue ("Compressor Knee", knee);
        return render();
    };

    const auto hard = compressed (0.0f);
    const auto soft = compressed (1.0f);

    ASSERT_GT (*std::max_element (hard.begin(), hard.end()), 0.01f); // the note sounds
    EXPECT_NE (hard, soft);
}

TEST_F (LinkIdTableFixture, DrumStopEndsAPlayingTransport)
{
    processor->setControlValue ("drumTransportPlay", 1.0f);
    ASSERT_TRUE (processor->isDrumTransportPlaying());

    EXPECT_TRUE (reaches ("DrumTransportStop", { 1.0f }));
    EXPECT_FALSE (processor->isDrumTransportPlaying());
}
