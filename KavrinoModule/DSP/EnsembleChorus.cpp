/*
 * Adds a chorus signal to a stereo pair, one sample at a time. Each enabled pair sends the left
 * input through one voice and the right through another; with both enabled, the second pair's DC
 * blockers also take the first pair's output, which is then DC-blocked twice. A disabled pair's
 * voices stand still and resume with their old delay contents.
 */
#include "EnsembleChorus.h"

#include <cmath>

namespace
{
constexpr float ensembleGain = 1.4f;
} // namespace

float EnsembleChorus::DCBlocker::process (float in) noexcept
{
    // A constant input of 1 gives 1, 0.995, 0.990 and so on towards 0.
    auto y = in - previousInput + 0.995f * previousOutput;

    // The decay would otherwise settle on the smallest subnormal number instead of 0.
    if (std::abs (y) < 1.0e-15f)
        y = 0.0f;

    previousInput = in;
    previousOutput = y;
    lastOutput = y;
    return y;
}

EnsembleChorus::EnsembleChorus (double sampleRate) { rebuildVoices (sampleRate); }

// New voices start with the rates given here and their default depth, so values set through
// setRateAndDepth have to be given again.
void EnsembleChorus::rebuildVoices (double sampleRate)
{
    const auto fs = (float) sampleRate;
    voices[0] = std::make_unique<EnsembleChorusVoice> (fs, true, 0.5f, 7.0f);
    voices[1] = std::make_unique<EnsembleChorusVoice> (fs, false, 0.5f, 12.0f);
    voices[2] = std::make_unique<EnsembleChorusVoice> (fs, false, 0.83f, 8.0f);
    voices[3] = std::make_unique<EnsembleChorusVoice> (fs, true, 0.83f, 7.0f);

    for (auto& blocker : dcBlockers)
        blocker = DCBlocker();
}

void EnsembleChorus::setRateAndDepth (float rateHz, float depth) noexcept
{
    for (auto& voice : voices)
    {
        voice->setLfoIncrementFromRate (rateHz);
        voice->setDepth (depth);
    }
}

void EnsembleChorus::processStereo (float& left, float& right) noexcept
{
    const auto inLeft = left;
    const auto inRight = right;
    float a = 0.0f, b = 0.0f;

    if (pairAEnabled)
    {
        b = dcBlockers[0].process (voices[0]->process (&inLeft));
        a = dcBlockers[1].process (voices[1]->process (&inRight));
    }

    if (pairBEnabled)
    {
        b = dcBlockers[2].process (voices[2]->process (&inLeft) + b);
        a = dcBlockers[3].process (voices[3]->process (&inRight) + a);
    }

    left += ensembleGain * b;
    right += ensembleGain * a;
}

float EnsembleChorus::processMono (float x) noexcept
{
    auto left = x, right = x;
    processStereo (left, right);
    return left;
}
