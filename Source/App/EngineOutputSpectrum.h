#pragma once

#include <DSP/EffectsSpectrumTap.h>
#include <GUI/KSpectrumAnalyzerDesign.h>

/**
    The engine's output spectrum as the designer's analyzers read it: the tap after the FX
    chain's visual EQ stage, which the audio thread feeds only while that stage shows a
    spectrum. A transform not yet copied is what counts as ready; the tap's frame counter is
    the atomic mark the audio thread sets.
*/
class EngineOutputSpectrum : public KSpectrumAnalyzerDesign::Spectrum
{
public:
    explicit EngineOutputSpectrum (const Kavrino::DSP::EffectsSpectrumTap& tapToRead)
        : tap (tapToRead)
        , copiedFrames (tapToRead.getNumFramesAnalysed())
    {
    }

    bool isReady() const override { return tap.getNumFramesAnalysed() != copiedFrames; }
    void clearReady() override { copiedFrames = tap.getNumFramesAnalysed(); }
    int getFFTSize() const override { return tap.getFFTSize(); }
    float getBinValue (int bin) const override { return tap.getMagnitude (bin); }
    float getFloorValue() const override { return tap.getFloorDb(); }

private:
    const Kavrino::DSP::EffectsSpectrumTap& tap;
    juce::uint64 copiedFrames;
};
