/*
 * Renders the shared cases through the shell's processor and compares each with its stored
 * fixture, so that a difference between the two programs' sound shows up.
 */
#include "AdvancedEQProcessor.h"

#include "../DSP/VisualEQRenders.h"

#include <gtest/gtest.h>

// The shell runs the program's modules: on the same input it gives the program's renders.
TEST (AdvancedEQRenders, EveryModuleSoundsAsTheProgramsFixture)
{
    if (VisualEQRenders::writingFixtures())
        GTEST_SKIP() << "the program's test writes the fixtures";

    for (const auto& [name, settings] : VisualEQRenders::renderCases())
    {
        AdvancedEQProcessor processor;
        processor.prepare (VisualEQRenders::rate, VisualEQRenders::maximumBlock);
        processor.applySettings (settings);

        const auto output =
            VisualEQRenders::render ([&] (juce::AudioBuffer<float>& block) { processor.process (block); });
        // Settings still queued here would mean that the case was rendered without them.
        ASSERT_FALSE (processor.hasPendingState()) << name;
        VisualEQRenders::compareWithFixture (name, output);
    }
}
