#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** The effect sections the FX parameter panel knows by name. Only some of them are shown
    (fxPanelSectionOrder); the others are still targets of a parameter's navigation. */
enum class FXSectionType
{
    drive = 0,
    filter,
    chorus,
    phaser,
    delay,
    reverb,
    convolutionReverb,
    equalizer,
    distortion,
    bitCrusher,
    ringModulator,
    granularTexture,
    shimmer,
    stereoTools,
    limiter,
    compressor,
    outputGain,
    visualEQ,
    expander,
    noiseGate,
    deEsser,
    multibandCompressor,
    parametricEQ,
    graphicEQ,
    shelvingFilters,
    highPassFilter,
    lowPassFilter,
    bandPassFilter,
    notchFilter,
    allPassFilter,
    flanger,
    tremolo,
    autoPan,
    rotarySpeaker
};

/** The number of section types. */
constexpr int numFXSectionTypes = 34;

/** The section's title ("DRIVE", "VISUAL EQ & SHAPING", ...); empty for a value outside the 34. */
juce::String getFXSectionName (FXSectionType type);

/** The 19 sections the panel shows, in display order. */
const std::vector<FXSectionType>& getFXPanelSectionOrder();

/** The section a parameter id or keyword belongs to: the first line of the keyword table whose
    keyword the text contains (ignoring case). False when no line matches. */
bool findFXSectionForParameter (const juce::String& parameterID, FXSectionType& section);

/** Whether a section starts open for this FX state: when its effect is on or does something.
    A missing property reads as 0 or false. */
bool isFXSectionActive (FXSectionType type, const juce::ValueTree& fxState);
