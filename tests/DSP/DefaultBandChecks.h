#pragma once

#include "DSP/VisualEQBand.h"

#include <gtest/gtest.h>

/** The five flat default parametric bands: low shelf, three peaks, high shelf, all at 0 dB.
    The caller asserts that there are five. */
template <typename BandList> void expectDefaultParametricBands (const BandList& bands)
{
    const int types[] = { 1, 0, 0, 0, 2 };
    const float frequencies[] = { 80.0f, 250.0f, 1000.0f, 4000.0f, 12000.0f };
    const float qs[] = { 0.7f, 1.0f, 1.0f, 1.0f, 0.7f };

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE (bands[i].enabled);
        EXPECT_EQ (bands[i].type, types[i]);
        EXPECT_EQ (bands[i].frequency, frequencies[i]);
        EXPECT_EQ (bands[i].gain, 0.0f);
        EXPECT_EQ (bands[i].q, qs[i]);
    }
}
