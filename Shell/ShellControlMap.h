#pragma once

#include "RuntimeFXChain.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <vector>

class ExportedPluginProcessor;

/**
    The shell's control mapping as one table: a row per engine control with its normalised id
    and aliases, how a value converts, what it sets (a chain setter or a processor value), which
    preset property it writes back and how its position reads back. The rules that match an id
    by its words, in their order, are rows of the same table; no other code looks inside an id.

    A value of at most 1 is a control position, a larger one is in the setting's own unit.
    Message thread.
*/
class ShellControlMap
{
public:
    /** How a value becomes the setting. */
    enum class Conversion
    {
        frequency,   ///< 20 Hz x 1000^v
        plusMinus24, ///< -24 .. +24
        percent,     ///< v x 100
        span,        ///< v x span + offset, the position clamped to 0..1
        scale,       ///< v x span, not clamped
        choice,      ///< a choice index 0 .. span
        stageIndex,  ///< a whole stage index 0 .. span; above 1 truncated, not clamped
        toggle,      ///< on above one half
        unit,        ///< 0..1 clamped
        pulseWidth,  ///< 0.01 .. 0.99, above 1 percent
        bipolar,     ///< -1 .. +1, beyond it percent
        tenths,      ///< 0 .. 10
        voiceCount,  ///< 1 .. 32
        pitchBend,   ///< whole semitones, v x 12
        none
    };

    /** How the position reads back from the stored setting. */
    enum class ReadBack
    {
        inverse,        ///< the conversion undone
        fraction,       ///< above 1 percent, at most 1 a fraction already
        choicePosition, ///< among the parameter table's choices of the property
        driveAmount,    ///< the drive stage's share of its range
        raw,            ///< the stored value as it is
        phase,          ///< above 1 degrees
        pan,            ///< -1 .. +1, beyond it percent
        arpStep,        ///< the step's pitch, -24 .. +24
        none            ///< the recorded position only
    };

    /** Where a row's setting lives, and so where it reads back from. */
    enum class Home
    {
        chain,     ///< a RuntimeFXChain value
        processor, ///< a value of the processor (envelope, play mode, glide, master gain)
        preset     ///< only the working preset (synth, LFO, arpeggiator, voice count)
    };

    /** The settings whose rows call a named function. */
    enum class Special
    {
        none,
        filter,         ///< type, cutoff and slope designed together
        delaySync,      ///< the switch and the delay time it derives
        synthMode,      ///< with its note-stack reset
        pitchBendRange, ///< handed to the sample voices
        arpStep         ///< the step number is part of the id
    };

    struct Row
    {
        const char* id = "";
        const char* aliases = ""; // further exact ids, space-separated
        Conversion conversion = Conversion::none;
        float span = 0.0f, offset = 0.0f;
        Home home = Home::preset;
        Special special = Special::none;
        void (RuntimeFXChain::*setFloat) (float) = nullptr;
        void (RuntimeFXChain::*setInt) (int) = nullptr;
        void (RuntimeFXChain::*setBool) (bool) = nullptr;
        float RuntimeFXChain::*floatField = nullptr;
        int RuntimeFXChain::*intField = nullptr;
        bool RuntimeFXChain::*boolField = nullptr;
        float (RuntimeFXChain::*getter)() const noexcept = nullptr;
        std::atomic<float> ExportedPluginProcessor::*atomic = nullptr;
        const juce::Identifier* property = nullptr; // written back; nullptr writes nothing
        ReadBack readBack = ReadBack::inverse;
        float readDefault = 0.0f;     // the read of a missing preset property
        bool reachesApplier = true;   // whether the preset applier reads the written property
        bool writesDelaySync = false; // a time or division also stores the sync switch

        Row& also (const char* moreIds)
        {
            aliases = moreIds;
            return *this;
        }
    };

    /** Where a word rule is consulted. */
    enum class Stage
    {
        engine,       ///< after the exact ids, to find the engine row
        readPreset,   ///< after the preset rows' exact ids
        readChain,    ///< the chain's reads, in order
        readProcessor ///< after the processor rows' exact ids
    };

    /** Words that must all be in the id ("=x" the whole id, "^x" its start, "$x" its end). */
    struct WordRule
    {
        Stage stage;
        const char* words;
        const char* target;
    };

    explicit ShellControlMap (ExportedPluginProcessor& owner) noexcept
        : processor (owner)
    {
    }

    /** The editor's one road to the sound (ExportedPluginProcessor::setControlValue). */
    void setControlValue (const juce::String& id, float value);
    /** The position of an id read back from where setControlValue wrote it. */
    float getControlValue (const juce::String& id, float defaultValue) const;

    //==============================================================================
    static const std::vector<Row>& getRows();
    static const std::vector<WordRule>& getWordRules();
    /** The row a canonical id names; nullptr for none. */
    static const Row* findRow (const juce::String& canonicalId);
    /** The row a normalised id acts as; nullptr when the shell's engine does not know it. */
    static const Row* findEngineRow (const juce::String& normalisedId);
    /** Whether a normalised id satisfies a rule's words. */
    static bool matches (const WordRule& rule, const juce::String& normalisedId);
    /** A value (a position or the setting's unit) as the row's setting. */
    static float convert (const Row& row, float value);
    /** The position a stored setting reads back as, by a row whose read rule is its inverse. */
    static float invert (const Row& row, float setting);
    /** The setting's range at the positions 0 and 1, for the rows that span one. */
    static juce::Range<float> positionRange (const Row& row);

private:
    static std::vector<Row> makeRows();
    void setVisualEQControlValue (const juce::String& id, float value);
    void applyEngineControl (const Row& row, float value);
    void writeBackControl (const Row& row, const juce::String& normalisedId, float value);
    bool readRow (const Row& row, const juce::String& normalisedId, float& result) const;

    // The settings whose rows name them.
    void setFilter (const Row& row, float setting);
    void setDelaySync (bool shouldSync);
    void setSynthMode (int mode);
    void setPitchBendRange (int semitones);
    void writeBackArpStep (const Row& row, const juce::String& normalisedId, float value);
    bool readArpStep (const juce::String& normalisedId, float& result) const;

    ExportedPluginProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShellControlMap)
};
