#include "SimpleSamplerVoice.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
float clampedEnvelopeValue (const std::atomic<float>* source, float maximum) noexcept
{
    const float v = source->load (std::memory_order_relaxed);
    return std::isfinite (v) ? juce::jlimit (0.0f, maximum, v) : 0.0f;
}

bool ratiosAreEqual (double a, double b) noexcept
{
    const double diff = std::abs (a - b);
    return diff <= DBL_MIN || diff <= DBL_EPSILON * juce::jmax (std::abs (a), std::abs (b));
}
} // namespace

SimpleSamplerVoice::~SimpleSamplerVoice() = default;

bool SimpleSamplerVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SimpleSamplerSound*> (sound) != nullptr;
}

double SimpleSamplerVoice::getPitchRatioForNote (int midiNoteNumber,
                                                 const SimpleSamplerSound& sound) const noexcept
{
    const double outputRate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    const double ratio = std::pow (2.0, (midiNoteNumber - sound.getRootNote()) / 12.0) *
                         sound.getSourceSampleRate() / outputRate;
    return std::isfinite (ratio) ? ratio : 1.0;
}

void SimpleSamplerVoice::envelopeNoteOn() noexcept
{
    // The rates stay those of the rate stored before; the next block recomputes them.
    if (getSampleRate() > 0.0)
        envelope.setSampleRate (getSampleRate());

    envelope.noteOn();
}

void SimpleSamplerVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s, int wheel)
{
    auto* sound = dynamic_cast<SimpleSamplerSound*> (s);

    if (sound == nullptr)
        return;

    pitchWheelMoved (wheel); // the wheel as it stands now, not the bend of this voice's last note
    playingSound = sound;
    glideLengthSamples = glideSamplesRemaining = 0;
    currentPitchRatio = targetPitchRatio = getPitchRatioForNote (midiNoteNumber, *sound);

    leftGain = rightGain = velocity;
    sourceSamplePosition = 0.0;

    if (envelopeSource.isSet())
        refreshEnvelopeParameters();

    envelopeNoteOn();
}

void SimpleSamplerVoice::stopNote (float, bool allowTailOff)
{
    if (! allowTailOff)
    {
        envelope.reset();
        endNote();
        return;
    }

    // A release of 0 leaves the envelope idle; the render frees the voice at its next sample.
    envelope.noteOff();
}

void SimpleSamplerVoice::pitchWheelMoved (int newPitchWheelValue)
{
    pitchBend = juce::jlimit (-1.0f, 1.0f, (float) (newPitchWheelValue - 8192) / 8192.0f);
}

void SimpleSamplerVoice::setPitchBendRange (int semitones) noexcept
{
    pitchBendRangeSemitones = juce::jlimit (0, maxPitchBendRangeSemitones, semitones);
}

void SimpleSamplerVoice::glideToNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s,
                                      int currentPitchWheelPosition, float glideSeconds, bool retrigger)
{
    auto* sound = dynamic_cast<SimpleSamplerSound*> (s);

    if (sound == nullptr)
        return;

    playingSound = sound;
    pitchWheelMoved (currentPitchWheelPosition);
    leftGain = rightGain = velocity;

    const double outputRate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    const double seconds = std::isfinite (glideSeconds) ? juce::jmax (0.0, (double) glideSeconds) : 0.0;
    const int g =
        (int) juce::jmin (std::floor (seconds * outputRate), (double) std::numeric_limits<int>::max());

    // A glide still in progress jumps to its end.
    glideSamplesRemaining = 0;
    glideLengthSamples = g;
    currentPitchRatio = targetPitchRatio;

    const double newRatio = getPitchRatioForNote (midiNoteNumber, *sound);

    if (! ratiosAreEqual (newRatio, targetPitchRatio))
    {
        if (g > 0)
        {
            targetPitchRatio = newRatio;
            glideSamplesRemaining = g;
            glideMultiplier =
                std::exp ((std::log (std::abs (newRatio)) - std::log (std::abs (currentPitchRatio))) / g);
        }
        else
        {
            currentPitchRatio = targetPitchRatio = newRatio;
        }
    }

    refreshEnvelopeParameters();

    if (retrigger || ! envelope.isActive())
    {
        sourceSamplePosition = 0.0;
        envelopeNoteOn();
    }
}

void SimpleSamplerVoice::refreshEnvelopeParameters() noexcept
{
    if (envelopeSource.isSet())
    {
        envelopeParameters.attack = clampedEnvelopeValue (envelopeSource.attack, 20.0f);
        envelopeParameters.decay = clampedEnvelopeValue (envelopeSource.decay, 20.0f);
        envelopeParameters.sustain = clampedEnvelopeValue (envelopeSource.sustain, 1.0f);
        envelopeParameters.release = clampedEnvelopeValue (envelopeSource.release, 20.0f);
    }

    envelope.setParameters (envelopeParameters);
}

void SimpleSamplerVoice::endNote() noexcept
{
    // A finished note leaves nothing sounding, so the next note starts its attack from silence.
    envelope.reset();
    clearCurrentNote();
    playingSound = nullptr;
}

void SimpleSamplerVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    SimpleSamplerSound* sound = playingSound.get();

    if (sound == nullptr)
        sound = dynamic_cast<SimpleSamplerSound*> (getCurrentlyPlayingSound().get());

    if (sound == nullptr)
        return;

    refreshEnvelopeParameters();

    const auto& data = *sound->getAudioData();
    const int frames = data.getNumSamples();

    // Every stored sound has its trailing frames, so fewer than two means nothing to play.
    if (frames < 2 || data.getNumChannels() <= 0)
    {
        endNote();
        return;
    }

    if (output.getNumChannels() <= 0)
        return;

    const juce::ScopedNoDenormals noDenormals;

    // Gain and pan are read once a block: a change made while the note plays is heard from the next.
    const float pan = juce::jlimit (-1.0f, 1.0f, sound->getPan());
    const float gain = juce::jmax (0.0f, sound->getGain());

    VoiceBlock block;
    block.inL = data.getReadPointer (0);
    block.inR = data.getNumChannels() > 1 ? data.getReadPointer (1) : block.inL;
    block.lastFrame = frames - 1;
    block.leftWeight = leftGain * gain * (pan > 0.0f ? 1.0f - pan : 1.0f);
    block.rightWeight = rightGain * gain * (pan < 0.0f ? 1.0f + pan : 1.0f);
    block.bendFactor = std::pow (2.0, pitchBendRangeSemitones * (double) pitchBend / 12.0);
    block.looping = ! sound->isLoopDisabled() && sound->getLoopEnd() > sound->getLoopStart();
    // The loop is kept inside the stored frames, so a wrapped position is always readable.
    block.loopStart = juce::jlimit (0, block.lastFrame, sound->getLoopStart());
    block.loopEnd = juce::jlimit (block.loopStart + 1.0, (double) frames, (double) sound->getLoopEnd());
    block.loopLength = block.loopEnd - block.loopStart;

    float* outL = output.getWritePointer (0, startSample);
    float* outR = output.getNumChannels() > 1 ? output.getWritePointer (1, startSample) : nullptr;

    float env[envelopeChunk];

    for (int done = 0; done < numSamples;)
    {
        const int length = juce::jmin (envelopeChunk, numSamples - done);
        const int produced = envelope.render (env, length);

        const int rendered = outR != nullptr
                                 ? renderSpan<true> (block, env, outL + done, outR + done, produced)
                                 : renderSpan<false> (block, env, outL + done, nullptr, produced);

        if (rendered < produced || ! envelope.isActive())
        {
            endNote();
            return;
        }

        done += length;
    }
}

#if defined(__GNUC__)
#define SAMPLER_VOICE_UNLIKELY(condition) __builtin_expect (! ! (condition), 0)
#else
#define SAMPLER_VOICE_UNLIKELY(condition) (condition)
#endif

namespace
{
/** The read index and interpolation fraction of each position clamped to the stored frames. The
    index stops one short of the last frame, so every read takes a frame and the next: at the last
    frame itself that is the frame before it and a fraction of 1, the same value. */
void samplerVoiceSplitPositions (const double* positions, int count, int lastFrame, int* index,
                                 float* fraction) noexcept
{
    jassert (lastFrame >= 1);
    const double maxPosition = (double) lastFrame;
    const double maxIndex = (double) (lastFrame - 1);
    int k = 0;

#if defined(__SSE2__)
    const __m128d low = _mm_setzero_pd();
    const __m128d high = _mm_set1_pd (maxPosition);
    const __m128d highIndex = _mm_set1_pd (maxIndex);

    for (; k + 2 <= count; k += 2)
    {
        const __m128d p = _mm_min_pd (_mm_max_pd (_mm_loadu_pd (positions + k), low), high);
        const __m128d whole = _mm_min_pd (_mm_cvtepi32_pd (_mm_cvttpd_epi32 (p)), highIndex);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (index + k), _mm_cvttpd_epi32 (whole));
        _mm_storel_pi (reinterpret_cast<__m64*> (fraction + k), _mm_cvtpd_ps (_mm_sub_pd (p, whole)));
    }
#endif

    for (; k < count; ++k)
    {
        const double p = juce::jlimit (0.0, maxPosition, positions[k]);
        const double whole = juce::jmin ((double) (int) p, maxIndex);
        index[k] = (int) whole;
        fraction[k] = (float) (p - whole);
    }
}

/** Adds the interpolated frames, weighted by the envelope and the side's gain, to the outputs. */
template <bool stereo>
void samplerVoiceMix (const float* inL, const float* inR, const int* index, const float* fraction,
                      const float* env, float leftFactor, float rightFactor, float* outL, float* outR,
                      int count) noexcept
{
    int k = 0;

#if defined(__SSE2__)
    // Four frames at a time: each read is one load of a frame and the next.
    const auto taps = [] (const float* in, const int* i, __m128& a, __m128& b) noexcept
    {
        const __m128 zero = _mm_setzero_ps();
        const __m128 first = _mm_loadh_pi (_mm_loadl_pi (zero, reinterpret_cast<const __m64*> (in + i[0])),
                                           reinterpret_cast<const __m64*> (in + i[1]));
        const __m128 second = _mm_loadh_pi (_mm_loadl_pi (zero, reinterpret_cast<const __m64*> (in + i[2])),
                                            reinterpret_cast<const __m64*> (in + i[3]));
        a = _mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0));
        b = _mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1));
    };

    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 left = _mm_set1_ps (leftFactor);
    const __m128 right = _mm_set1_ps (rightFactor);

    for (; k + 4 <= count; k += 4)
    {
        const __m128 f = _mm_loadu_ps (fraction + k);
        const __m128 g = _mm_sub_ps (one, f);
        const __m128 e = _mm_loadu_ps (env + k);

        __m128 a, b;
        taps (inL, index + k, a, b);
        const __m128 l = _mm_add_ps (_mm_mul_ps (g, a), _mm_mul_ps (f, b));
        taps (inR, index + k, a, b);
        const __m128 r = _mm_add_ps (_mm_mul_ps (g, a), _mm_mul_ps (f, b));

        const __m128 outLeft = _mm_mul_ps (_mm_mul_ps (l, e), left);
        const __m128 outRight = _mm_mul_ps (_mm_mul_ps (r, e), right);

        if constexpr (stereo)
        {
            _mm_storeu_ps (outL + k, _mm_add_ps (_mm_loadu_ps (outL + k), outLeft));
            _mm_storeu_ps (outR + k, _mm_add_ps (_mm_loadu_ps (outR + k), outRight));
        }
        else
        {
            const __m128 mono = _mm_mul_ps (_mm_add_ps (outLeft, outRight), _mm_set1_ps (0.5f));
            _mm_storeu_ps (outL + k, _mm_add_ps (_mm_loadu_ps (outL + k), mono));
        }
    }
#endif

    for (; k < count; ++k)
    {
        const int i = index[k];
        const float f = fraction[k];

        const float l = (1.0f - f) * inL[i] + f * inL[i + 1];
        const float r = (1.0f - f) * inR[i] + f * inR[i + 1];
        const float outLeft = l * env[k] * leftFactor;
        const float outRight = r * env[k] * rightFactor;

        if constexpr (stereo)
        {
            outL[k] += outLeft;
            outR[k] += outRight;
        }
        else
        {
            outL[k] += (outLeft + outRight) * 0.5f;
        }
    }
}
} // namespace

template <bool stereo>
int SimpleSamplerVoice::renderSpan (const VoiceBlock& block, const float* env, float* outL, float* outR,
                                    int numSamples) noexcept
{
    jassert (numSamples <= envelopeChunk);

    // The read positions first: each one is the last plus the step, so that walk is a chain the
    // reads and the mix need not wait on frame by frame.
    double positions[envelopeChunk];
    double position = sourceSamplePosition;
    double step = 0.0;
    int count = numSamples;

    const bool looping = block.looping;
    const double lastFrame = (double) block.lastFrame;
    const double loopStart = block.loopStart, loopEnd = block.loopEnd, loopLength = block.loopLength;
    const double twoLoops = 2.0 * loopLength;

    // Past the loop's end or the one-shot's last frame, or no longer a number: wraps into the loop,
    // or returns false when the note has to end after this frame.
    const auto settle = [&]() noexcept
    {
        if (! std::isfinite (position))
            return false;

        if (looping)
        {
            // Modulo, not one step back: a step longer than the loop still lands inside it. Less
            // than two loops past its start, the modulo is the one exact subtraction.
            if (position >= loopEnd)
            {
                const double past = position - loopStart;
                position = loopStart + (past < twoLoops ? past - loopLength : std::fmod (past, loopLength));
            }

            return true;
        }

        return position < lastFrame;
    };

    // Every position inside this span needs nothing more than the step.
    const double limit = looping ? loopEnd : lastFrame;
    const auto needsSettling = [&]() noexcept { return ! (position >= 0.0 && position < limit); };

    int n = 0;
    bool ended = false;

    // A gliding stretch first, then the rest at the target ratio's constant step.
    for (const int glideSpan = juce::jmin (numSamples, glideSamplesRemaining); n < glideSpan; ++n)
    {
        positions[n] = position;

        if (--glideSamplesRemaining > 0)
            currentPitchRatio *= glideMultiplier;
        else
            currentPitchRatio = targetPitchRatio;

        step = currentPitchRatio * block.bendFactor;
        position += step;

        if (needsSettling() && ! settle())
        {
            ended = true;
            ++n;
            break;
        }
    }

    if (! ended)
    {
        step = targetPitchRatio * block.bendFactor;

        for (; n < numSamples; ++n)
        {
            positions[n] = position;
            position += step;

            if (SAMPLER_VOICE_UNLIKELY (needsSettling()) && ! settle())
            {
                ended = true;
                ++n;
                break;
            }
        }
    }

    if (ended)
        count = n;

    sourceSamplePosition = position;

    int index[envelopeChunk];
    float fraction[envelopeChunk];
    samplerVoiceSplitPositions (positions, count, block.lastFrame, index, fraction);
    samplerVoiceMix<stereo> (block.inL, block.inR, index, fraction, env, block.leftWeight, block.rightWeight,
                             outL, outR, count);

    return ended ? count - 1 : numSamples;
}

#undef SAMPLER_VOICE_UNLIKELY
