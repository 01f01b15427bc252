/*
 * Plays each render case through a freshly prepared processor and compares the result with the
 * stored fixture of that name, keeping the worst difference in dB as a test property.
 */
#include "DSP/VisualEQProcessor.h"
#include "VisualEQRenders.h"

#include <gtest/gtest.h>

// The section's sound on a fixed input, against the renders of its plain per-sample code.
TEST (VisualEQRenders, EveryModuleSoundsAsItsFixture)
{
    for (const auto& [name, settings] : VisualEQRenders::renderCases())
    {
        Kavrino::DSP::VisualEQProcessor processor;
        processor.prepare (VisualEQRenders::rate, VisualEQRenders::maximumBlock);
        processor.applySettings (settings);

        // A module left off would add nothing to the render, so the comparison would say nothing
        // about it.
        const auto flags = processor.getModuleFlags();
        ASSERT_TRUE (flags.parametricOn && flags.graphicOn && flags.dynamicOn && flags.multibandOn &&
                     flags.transientOn)
            << name;

        const auto output =
            VisualEQRenders::render ([&] (juce::AudioBuffer<float>& block) { processor.process (block); });
        const auto differenceDb = VisualEQRenders::compareWithFixture (name, output);
        RecordProperty (name + "DifferenceDb", juce::String (differenceDb).toStdString());
    }
}
