#include <gtest/gtest.h>

#include "Parameters/Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>

// Names compare exactly; constants with the same text are
// interchangeable as keys.

TEST (Identifiers, PropertyNamesCompareExactly)
{
    EXPECT_EQ (IDs::sampleFadein.toString(), "sampleFadein");
    EXPECT_EQ (IDs::sampleFadeout.toString(), "sampleFadeout");
    EXPECT_NE (IDs::sampleFadein, juce::Identifier ("sampleFadeIn"));

    juce::ValueTree sample (IDs::SAMPLE);
    sample.setProperty (IDs::sampleFadein, 12.5, nullptr);

    EXPECT_TRUE (sample.hasProperty (IDs::sampleFadein));
    EXPECT_FALSE (sample.hasProperty (juce::Identifier ("sampleFadeIn")));
    EXPECT_TRUE (sample.getProperty (juce::Identifier ("sampleFadeIn")).isVoid());
    EXPECT_DOUBLE_EQ (static_cast<double> (sample.getProperty (IDs::sampleFadein)), 12.5);
}

TEST (Identifiers, NeighboursKeepTheirOddSpellings)
{
    EXPECT_EQ (IDs::keynotMappedColor.toString(), "keynotMappedColor");
    EXPECT_EQ (IDs::ledColour.toString(), "ledColour");
    EXPECT_EQ (IDs::compressorMakeup.toString(), "compressorMakeup");
    EXPECT_EQ (IDs::delayTimeMSec.toString(), "delayTimeMSec");
    EXPECT_EQ (IDs::delayFeedbackPct.toString(), "delayFeedbackPct");
}

TEST (Identifiers, SameTextConstantsAreInterchangeableKeys)
{
    // The visual-EQ state builds some names from text at run time; they are the
    // same pooled identifiers as the constants.
    const struct
    {
        const juce::Identifier& constant;
        const char* text;
    } cases[] = {
        { IDs::gain, "gain" },       { IDs::enabled, "enabled" },   { IDs::attack, "attack" },
        { IDs::release, "release" }, { IDs::VisualEQ, "VisualEQ" },
    };

    for (const auto& c : cases)
    {
        const juce::Identifier runtime (c.text);
        EXPECT_EQ (c.constant, runtime) << c.text;
        EXPECT_EQ (c.constant.getCharPointer().getAddress(), runtime.getCharPointer().getAddress()) << c.text;

        // Written through one, read through the other.
        juce::ValueTree node ("Band");
        node.setProperty (runtime, 3, nullptr);
        EXPECT_TRUE (node.hasProperty (c.constant)) << c.text;
        EXPECT_EQ (static_cast<int> (node.getProperty (c.constant)), 3) << c.text;
    }

    // A node type written through a run-time identifier is found through the constant.
    const juce::ValueTree eq (juce::Identifier ("VisualEQ"));
    EXPECT_TRUE (eq.hasType (IDs::VisualEQ));
}
