/*
 * Checks that the zero-crossing estimate finds the frequency of one-second generated sines to
 * within 0.01 Hz.
 */
#include "RenderHelpers.h"

#include <gtest/gtest.h>

TEST (RenderHelpers, MeasuresTheFrequencyOfASine)
{
    for (const double frequency : { 110.0, 440.0, 1234.5 })
    {
        const auto sine = RenderHelpers::makeSine (frequency, 48000.0, 48000);
        EXPECT_NEAR (RenderHelpers::estimateFrequency (sine.getReadPointer (0), 48000, 48000.0), frequency,
                     0.01);
    }
}
