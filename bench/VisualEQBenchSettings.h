/*
 * Builds one fixed settings value from constants alone, so every caller measures the same
 * workload. Bands are appended to the arrays, while the multiband part is a fixed set of bands
 * whose used counts are set beside it.
 */
#pragma once

#include "DSP/VisualEQSettings.h"

#include <cmath>

// The visual EQ section with every module doing work, shared by the engine and shell benchmarks.
inline Kavrino::DSP::VisualEQSettings everyModuleOn()
{
    Kavrino::DSP::VisualEQSettings s;
    s.enabled = true;
    s.displayMode = 5;
    s.spectrumOn = true;

    for (int i = 0; i < 8; ++i)
    {
        Kavrino::DSP::EQBandParameters band;
        // Each band doubles the one before: 60 for i = 0, 120 for i = 1, up to 7680 for i = 7.
        band.frequency = 60.0f * std::pow (2.0f, (float) i);
        band.gain = (i % 2 == 0) ? 3.0f : -3.0f;
        band.q = 1.0f;
        s.parametricBands.add (band);
    }

    s.graphic.layout = 2;
    // The gains cycle through -2, -1, 0, 1, 2.
    for (int i = 0; i < Kavrino::DSP::GraphicEQ::maxBands; ++i)
        s.graphic.gains.add ((float) (i % 5) - 2.0f);

    for (int i = 0; i < 4; ++i)
    {
        Kavrino::DSP::DynamicEQBandSettings band;
        band.frequency = 150.0f * std::pow (3.0f, (float) i);
        band.threshold = -30.0f;
        // Four bands over three modes give 0, 1, 2, 0.
        band.mode = i % 3;
        s.dynamicBands.add (band);
    }

    auto& m = s.multiband;
    m.nodeExists = true;
    m.numBands = Kavrino::DSP::MultibandSettings::maxBands;
    m.numCrossovers = Kavrino::DSP::MultibandSettings::maxCrossovers;
    m.crossoverFrequencies = { 200.0f, 1200.0f, 6000.0f };
    m.numBandSettings = m.numBands;

    for (auto& band : m.bands)
        band.threshold = -24.0f;

    s.transient.attackAmount = 40.0f;
    s.transient.sustainAmount = -20.0f;
    s.transient.enabled = true;
    return s;
}
