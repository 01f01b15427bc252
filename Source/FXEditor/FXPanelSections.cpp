/*
 * Holds what the FX panel knows about its sections apart from their rows: the heading, the display
 * order, which section a parameter id belongs to and whether a section is in use. The name table
 * is indexed by the enum value, while ids are matched against an ordered list of keywords. The
 * active test reads the FX state afresh on each call and keeps nothing, so it follows edits
 * without being told of them.
 */
#include "FXEditor/FXPanelSections.h"

#include <Parameters/Identifiers.h>

namespace
{
// Indexed by the value of FXSectionType, so the entries must stay in the enum's order. One entry
// too many fails to compile, but one too few leaves a null pointer at the end.
const char* const fxSectionNames[numFXSectionTypes] = {
    "DRIVE",
    "FILTER",
    "CHORUS",
    "PHASER",
    "DELAY",
    "REVERB",
    "CONVOLUTION REVERB",
    "EQUALIZER",
    "DISTORTION",
    "BIT CRUSHER",
    "RING MODULATOR",
    "GRANULAR TEXTURE",
    "SHIMMER",
    "STEREO TOOLS",
    "LIMITER",
    "COMPRESSOR",
    "OUTPUT GAIN",
    "VISUAL EQ & SHAPING",
    "EXPANDER",
    "NOISE GATE",
    "DE-ESSER",
    "MULTIBAND COMPRESSOR",
    "PARAMETRIC EQ",
    "GRAPHIC EQ",
    "SHELVING FILTERS",
    "HIGH-PASS FILTER",
    "LOW-PASS FILTER",
    "BAND-PASS FILTER",
    "NOTCH FILTER",
    "ALL-PASS FILTER",
    "FLANGER",
    "TREMOLO",
    "AUTO-PAN",
    "ROTARY SPEAKER",
};

// One rule for mapping an id to a section: it matches when the id contains at least one of the
// keywords, ignoring case.
struct NavigationLine
{
    juce::StringArray keywords;
    FXSectionType section;
    const char* unless = nullptr; // the line does not match when the text contains this
};

// Tried in this order; the first line that matches decides. "reverb" leaves convolution ids to
// the line after it, and "visualeq" comes before the plain "eq" of the equalizer.
const NavigationLine navigationLines[] = {
    { { "drive" }, FXSectionType::drive },
    { { "filter", "cutoff" }, FXSectionType::filter },
    { { "chorus" }, FXSectionType::chorus },
    { { "phaser" }, FXSectionType::phaser },
    { { "delay" }, FXSectionType::delay },
    { { "reverb" }, FXSectionType::reverb, "conv" },
    { { "convReverb", "conv" }, FXSectionType::convolutionReverb },
    { { "visualeq", "visual eq" }, FXSectionType::visualEQ },
    { { "eq", "eqLow", "eqMid", "eqHigh" }, FXSectionType::equalizer },
    { { "distortion" }, FXSectionType::distortion },
    { { "bitcrusher" }, FXSectionType::bitCrusher },
    { { "ringMod", "ring mod" }, FXSectionType::ringModulator },
    { { "granular" }, FXSectionType::granularTexture },
    { { "shimmer" }, FXSectionType::shimmer },
    { { "stereoWidth", "monoBass" }, FXSectionType::stereoTools },
    { { "limiter" }, FXSectionType::limiter },
    { { "compressor" }, FXSectionType::compressor },
    { { "flanger" }, FXSectionType::flanger },
    { { "tremolo" }, FXSectionType::tremolo },
    { { "autopan", "auto pan" }, FXSectionType::autoPan },
    { { "gain", "output" }, FXSectionType::outputGain },
};

// The fallback is used when the property is absent or the tree is invalid, so callers need no
// check of their own.
double number (const juce::ValueTree& tree, const juce::Identifier& id, double missing = 0.0)
{
    return static_cast<double> (tree.getProperty (id, missing));
}

// A switch may be stored as a number as well as a bool: var turns any nonzero number into true.
bool flag (const juce::ValueTree& tree, const juce::Identifier& id)
{
    return static_cast<bool> (tree.getProperty (id, false));
}

// Negative values count too, so a gain of -3 makes a section active just as +3 does.
bool anyNonZero (const juce::ValueTree& tree, std::initializer_list<const juce::Identifier*> ids)
{
    for (const auto* id : ids)
        if (number (tree, *id) != 0.0)
            return true;

    return false;
}
} // namespace

juce::String getFXSectionName (FXSectionType type)
{
    // The value is checked before it indexes the table; one outside the range gives an empty
    // string.
    const auto index = static_cast<int> (type);
    return juce::isPositiveAndBelow (index, numFXSectionTypes) ? juce::String (fxSectionNames[index])
                                                               : juce::String();
}

// Display order, which differs from the enum's: the visual EQ comes right after the equalizer
// here. Sections that are not shown are left out.
const std::vector<FXSectionType>& getFXPanelSectionOrder()
{
    using T = FXSectionType;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<FXSectionType> order{
        T::drive,
        T::filter,
        T::chorus,
        T::phaser,
        T::delay,
        T::reverb,
        T::convolutionReverb,
        T::equalizer,
        T::visualEQ,
        T::parametricEQ,
        T::graphicEQ,
        T::distortion,
        T::bitCrusher,
        T::ringModulator,
        T::shimmer,
        T::stereoTools,
        T::limiter,
        T::compressor,
        T::outputGain,
    };
    return order;
}

// Leaves section untouched when it returns false. The result may be a section that
// getFXPanelSectionOrder leaves out: "tremoloRate" gives tremolo, for example.
bool findFXSectionForParameter (const juce::String& parameterID, FXSectionType& section)
{
    for (const auto& line : navigationLines)
    {
        // "convReverbMix" is turned away from the plain reverb line here because it contains
        // "conv", and the next line then claims it for the convolution reverb.
        if (line.unless != nullptr && parameterID.containsIgnoreCase (line.unless))
            continue;

        for (const auto& keyword : line.keywords)
        {
            // Matches anywhere in the id, so short keywords reach far and belong late in the list:
            // "eqLowGain" contains "gain" as well, but the "eq" line is tried first.
            if (parameterID.containsIgnoreCase (keyword))
            {
                section = line.section;
                return true;
            }
        }
    }

    return false;
}

// clang-format off
bool isFXSectionActive (FXSectionType type, const juce::ValueTree& fx)
{
    using T = FXSectionType;

    switch (type)
    {
        case T::drive:             return flag (fx, IDs::driveOnOff);
        // 0 is the None choice of the Filter Type row, and also stands for a missing property.
        case T::filter:            return static_cast<int> (fx.getProperty (IDs::filterType, 0)) != 0;
        // Effects with a mix count as active once it is above zero, whatever their other settings
        // are.
        case T::chorus:            return number (fx, IDs::chorusMix) > 0.0;
        case T::phaser:            return number (fx, IDs::phaserMix) > 0.0;
        case T::delay:             return number (fx, IDs::delayMix) > 0.0;
        case T::reverb:            return number (fx, IDs::reverbMix) > 0.0;
        case T::convolutionReverb: return number (fx, IDs::convReverbMix) > 0.0;
        // Only the gains decide; changing a frequency or Q alone does not make the section active.
        case T::equalizer:         return anyNonZero (fx, { &IDs::eqLowGain, &IDs::eqMidGain, &IDs::eqHighGain });
        // These three are views of one visual EQ with a single switch, so they turn active
        // together.
        case T::visualEQ:
        case T::parametricEQ:
        case T::graphicEQ:         return flag (fx, IDs::visualEQEnabled);
        case T::distortion:
            return anyNonZero (fx, { &IDs::distInputGain, &IDs::distOutputGain, &IDs::distFilterGain });
        case T::bitCrusher:        return number (fx, IDs::bitcrusherMix) > 0.0;
        case T::ringModulator:     return number (fx, IDs::ringModMix) > 0.0;
        case T::shimmer:           return number (fx, IDs::shimmerMix) > 0.0;
        case T::stereoTools:
            // The width rests at 100, so that is also the fallback; with 0 a preset lacking the
            // property would count as active.
            return number (fx, IDs::stereoWidth, 100.0) != 100.0 || number (fx, IDs::monoBassHz) > 0.0;
        case T::limiter:           return flag (fx, IDs::limiterOnOff);
        case T::compressor:        return number (fx, IDs::compressorMix) > 0.0;
        case T::outputGain:        return true;

        // Not shown: never open.
        case T::granularTexture: case T::expander: case T::noiseGate: case T::deEsser:
        case T::multibandCompressor: case T::shelvingFilters: case T::highPassFilter:
        case T::lowPassFilter: case T::bandPassFilter: case T::notchFilter: case T::allPassFilter:
        case T::flanger: case T::tremolo: case T::autoPan: case T::rotarySpeaker:
        default:                   return false;
    }
}
// clang-format on
