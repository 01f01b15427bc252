/*
 * Builds, in memory, the preset trees that the shell benchmarks apply to an FX chain or write out
 * as instrument state. shellPresetFor sets flat properties for the per-sample stages, then adds
 * the creative ones and the visual EQ when the load reaches their level. For the visual EQ it
 * passes the shared bench settings through visualEQStateFor, which turns the settings struct into
 * a nested child tree. Nothing is kept between calls: each one returns a newly built tree that the
 * caller may change freely.
 */
#pragma once

#include "VisualEQBenchSettings.h"

#include "Parameters/Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>

// A shell preset with every stage of the runtime FX chain on: the per-sample stages, the creative
// stage and the visual EQ with every module doing work (everyModuleOn, written as its state tree).

/** The visualEQState tree the settings reader turns back into these settings. */
inline juce::ValueTree visualEQStateFor (const Kavrino::DSP::VisualEQSettings& s)
{
    juce::ValueTree state (IDs::visualEQState);
    state.setProperty (IDs::enabled, s.enabled, nullptr);
    state.setProperty (IDs::displayMode, s.displayMode, nullptr);

    juce::ValueTree options (IDs::VisualOptions);
    // One flag feeds both display options, so the tree cannot carry different values for them.
    options.setProperty (IDs::showSpectrum, s.spectrumOn, nullptr);
    options.setProperty (IDs::showPostEQ, s.spectrumOn, nullptr);
    state.appendChild (options, nullptr);

    juce::ValueTree parametric (IDs::ParametricEQ);
    // Nodes hold no band number; their order under the parent is all that tells them apart.
    // Disabled bands are therefore written too, since skipping one would shift those after it.
    for (const auto& band : s.parametricBands)
    {
        juce::ValueTree node (IDs::Band);
        node.setProperty (IDs::enabled, band.enabled, nullptr);
        node.setProperty ("type", band.type, nullptr);
        node.setProperty (IDs::frequency, band.frequency, nullptr);
        node.setProperty (IDs::gain, band.gain, nullptr);
        node.setProperty (IDs::q, band.q, nullptr);
        parametric.appendChild (node, nullptr);
    }
    state.appendChild (parametric, nullptr);

    juce::ValueTree graphic (IDs::GraphicEQ);
    graphic.setProperty (IDs::preset, s.graphic.layout, nullptr);
    // Graphic gains are numbered properties on the one node (gain0, gain1 and so on), not child
    // nodes as in the other band sections.
    for (int i = 0; i < s.graphic.gains.size(); ++i)
        graphic.setProperty ("gain" + juce::String (i), s.graphic.gains[i], nullptr);
    state.appendChild (graphic, nullptr);

    juce::ValueTree dynamic (IDs::DynamicEQ);
    for (const auto& band : s.dynamicBands)
    {
        juce::ValueTree node (IDs::Band);
        // Dynamic and multiband bands store their switch as bandEnabled, while parametric bands
        // use enabled, although all three share the node type Band. The parent node decides which
        // set of properties applies.
        node.setProperty (IDs::bandEnabled, band.enabled, nullptr);
        node.setProperty (IDs::frequency, band.frequency, nullptr);
        node.setProperty (IDs::q, band.q, nullptr);
        node.setProperty (IDs::threshold, band.threshold, nullptr);
        node.setProperty (IDs::ratio, band.ratio, nullptr);
        node.setProperty (IDs::attack, band.attack, nullptr);
        node.setProperty (IDs::release, band.release, nullptr);
        node.setProperty (IDs::maxGain, band.maxGain, nullptr);
        node.setProperty (IDs::mode, band.mode, nullptr);
        dynamic.appendChild (node, nullptr);
    }
    state.appendChild (dynamic, nullptr);

    const auto& m = s.multiband;
    // Unlike the other sections, this one may be absent: without nodeExists no multiband child is
    // written at all, which differs from a node whose bands are all off.
    if (m.nodeExists)
    {
        juce::ValueTree multiband (IDs::MultibandDynamics);
        multiband.setProperty (IDs::numBands, m.numBands, nullptr);
        // The crossover and band counts are separate fields from numBands and are written as they
        // stand, so the node can hold more or fewer children than numBands says. Neither count may
        // exceed the size of its array.
        for (int i = 0; i < m.numCrossovers; ++i)
        {
            juce::ValueTree crossover (IDs::crossover);
            crossover.setProperty (IDs::crossoverFreq, m.crossoverFrequencies[(size_t) i], nullptr);
            multiband.appendChild (crossover, nullptr);
        }
        // Bands follow the crossovers under the same parent, so a band's child index is offset:
        // with 3 crossovers, band 0 is child 3. Code that looks bands up has to go by node type,
        // not by raw index.
        for (int i = 0; i < m.numBandSettings; ++i)
        {
            const auto& band = m.bands[(size_t) i];
            juce::ValueTree node (IDs::Band);
            node.setProperty (IDs::bandEnabled, band.enabled, nullptr);
            node.setProperty (IDs::solo, band.solo, nullptr);
            node.setProperty (IDs::mute, band.mute, nullptr);
            node.setProperty (IDs::threshold, band.threshold, nullptr);
            node.setProperty (IDs::ratio, band.ratio, nullptr);
            node.setProperty (IDs::attack, band.attack, nullptr);
            node.setProperty (IDs::release, band.release, nullptr);
            node.setProperty (IDs::knee, band.knee, nullptr);
            node.setProperty (IDs::makeupGain, band.makeupGain, nullptr);
            node.setProperty (IDs::autoMakeup, band.autoMakeup, nullptr);
            multiband.appendChild (node, nullptr);
        }
        state.appendChild (multiband, nullptr);
    }

    juce::ValueTree transient (IDs::TransientShaper);
    transient.setProperty (IDs::enabled, s.transient.enabled, nullptr);
    transient.setProperty (IDs::attackAmount, s.transient.attackAmount, nullptr);
    transient.setProperty (IDs::sustainAmount, s.transient.sustainAmount, nullptr);
    transient.setProperty (IDs::attackTime, s.transient.attackTime, nullptr);
    transient.setProperty (IDs::releaseTime, s.transient.releaseTime, nullptr);
    transient.setProperty (IDs::outputGain, s.transient.outputGain, nullptr);
    state.appendChild (transient, nullptr);
    return state;
}

/** How much of the runtime FX chain a preset turns on. */
enum class ShellFXLoad
{
    // The values must stay consecutive and in rising order: shellPresetFor compares them with >=,
    // and the chain benchmark runs through them as integers and uses them to index its labels.
    perSampleStages = 0,
    withCreative = 1,
    withVisualEQ = 2
};

/** A preset with the per-sample stages on, and the creative stage and the visual EQ (every
    module) as the load asks. */
inline juce::ValueTree shellPresetFor (ShellFXLoad load)
{
    juce::ValueTree preset (IDs::PRESET);
    // Values keep the type they are passed with (int, double or bool) inside the var. Names are
    // plain text, so a misspelt one still compiles and just adds another property.
    const auto set = [&] (const char* name, juce::var value)
    { preset.setProperty (juce::Identifier (name), value, nullptr); };

    // Per-sample stages.
    set ("filterType", 1);
    set ("filterCutoff", 2500.0);
    set ("filterSlope", 3);
    set ("chorusRate", 0.5);
    set ("chorusDepth", 80.0);
    set ("chorusMix", 40.0);
    set ("phaserMix", 50.0);
    set ("phaserRate", 0.5);
    set ("phaserDepth", 60.0);
    set ("phaserFeedback", 30.0);
    set ("phaserCenterFreq", 1200.0);
    set ("delayTimeMSec", 375.0);
    set ("delayFeedbackPct", 40.0);
    set ("delayMix", 30.0);
    set ("reverbSize", 70.0);
    set ("reverbDamping", 40.0);
    set ("reverbMix", 30.0);
    set ("convReverbIR", 2);
    set ("convReverbMix", 30.0);
    // None of the three gains is zero, so every band has a boost or a cut to apply.
    set ("eqLowGain", 3.0);
    set ("eqMidGain", -2.0);
    set ("eqHighGain", 4.0);
    set ("distInputGain", 6.0);
    set ("distOutputGain", -6.0);
    set ("distFilterGain", 50.0);
    // The drive has a switch besides its amount, and the limiter below has one too, so both are
    // set explicitly.
    set ("driveOnOff", true);
    set ("drive", 40.0);
    set ("compressorThreshold", -18.0);
    set ("compressorRatio", 4.0);
    set ("compressorMix", 100.0);
    set ("gain", -3.0);
    set ("limiterOnOff", true);

    // Loads are cumulative: withVisualEQ (2) passes this test and the next, withCreative (1) only
    // this one, and perSampleStages (0) neither.
    if (load >= ShellFXLoad::withCreative)
    {
        set ("granularMix", 50.0);
        set ("granularDensity", 100.0);
        set ("bitcrusherMix", 30.0);
        set ("ringModMix", 30.0);
        set ("stereoWidth", 150.0);
        set ("monoBassHz", 120.0);
        set ("shimmerMix", 30.0);
    }

    if (load >= ShellFXLoad::withVisualEQ)
    {
        // The preset carries its own visual EQ switch, apart from the enabled property that
        // visualEQStateFor writes inside the child tree.
        set ("visualEQEnabled", true);
        // A ValueTree can have only one parent; the state built here is new and has none, so it
        // can be appended directly.
        preset.appendChild (visualEQStateFor (everyModuleOn()), nullptr);
    }
    return preset;
}

/** The chain's heaviest load as one preset: per-sample stages, creative stage, visual EQ. */
inline juce::ValueTree everyStagePreset() { return shellPresetFor (ShellFXLoad::withVisualEQ); }
