#include "KavrinoVoice.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double minimumGlideSeconds = 0.001;
constexpr double shortestLoop = 0.0001;

struct PanGains
{
    float left, right;
};

PanGains panLaw (float p) noexcept
{
    // A NaN or an out-of-range pan must not reach the square roots.
    p = (p > 0.0f) ? juce::jmin (p, 1.0f) : 0.0f;
    return { juce::MathConstants<float>::sqrt2 * std::sqrt (1.0f - p),
             juce::MathConstants<float>::sqrt2 * std::sqrt (p) };
}

/** The pan law over a run of LFO values (pan = (lfo * depth + 1) / 2), four at a time where
    the square roots can be. */
void voicePanTargetsFromLfo (const float* lfoValues, float depth, float* left, float* right,
                             int numSamples) noexcept
{
    int n = 0;
#if JUCE_USE_SSE_INTRINSICS
    const auto one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f), zero = _mm_setzero_ps();
    const auto scale = _mm_set1_ps (juce::MathConstants<float>::sqrt2), d = _mm_set1_ps (depth);

    for (; n + 4 <= numSamples; n += 4)
    {
        auto p = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_loadu_ps (lfoValues + n), d), one), half);
        // As the scalar law: above 0 limited to 1, anything else (NaN too) 0.
        p = _mm_and_ps (_mm_min_ps (p, one), _mm_cmpgt_ps (p, zero));
        _mm_storeu_ps (left + n, _mm_mul_ps (scale, _mm_sqrt_ps (_mm_sub_ps (one, p))));
        _mm_storeu_ps (right + n, _mm_mul_ps (scale, _mm_sqrt_ps (p)));
    }
#endif

    for (; n < numSamples; ++n)
    {
        const auto gains = panLaw ((lfoValues[n] * depth + 1.0f) * 0.5f);
        left[n] = gains.left;
        right[n] = gains.right;
    }
}

float tuneFactorFor (const KavrinoSound& sound) noexcept
{
    const auto& settings = sound.getSettings();
    return std::pow (2.0f, ((float) settings.tune + settings.layerPitch) / 12.0f);
}

/** Linear interpolation that never reads outside the channel. */
float readInterpolated (const float* channel, int numSamples, double position) noexcept
{
    if (! (position > 0.0))
        return channel[0];

    const auto index = (int) position;

    if (index >= numSamples - 1)
        return channel[numSamples - 1];

    const auto frac = (float) (position - (double) index);
    return (1.0f - frac) * channel[index] + frac * channel[index + 1];
}
} // namespace

KavrinoVoice::KavrinoVoice (double sampleRate, int maximumBlockSize)
    : constructionRate (sampleRate > 0.0 ? sampleRate : 44100.0)
{
    setCurrentPlaybackSampleRate (constructionRate);

    lfo.prepare (constructionRate, juce::jmax (1, maximumBlockSize));
    lfo.setType (LfoType::sine);
    lfo.setFrequency (lfoRate, true);

    tuneFactor.reset (constructionRate, smoothingTime);
    gain.reset (constructionRate, gainSmoothingTime);

    panLeft.reset (constructionRate, smoothingTime);
    panRight.reset (constructionRate, smoothingTime);

    for (auto* smoother : { &startPosition, &endPosition, &loopStartPosition, &loopEndPosition })
        smoother->reset (constructionRate, smoothingTime);
}

KavrinoVoice::~KavrinoVoice() = default;

//==============================================================================
double KavrinoVoice::getOutputRate() const noexcept
{
    const auto rate = getSampleRate();
    return rate > 0.0 ? rate : constructionRate;
}

float KavrinoVoice::getTuneFactor (const KavrinoSound& sound) noexcept
{
    // The pow is taken only when the tune settings change, not on every block.
    const auto& settings = sound.getSettings();
    if (settings.tune != cachedTune || ! (settings.layerPitch == cachedLayerPitch))
    {
        cachedTune = settings.tune;
        cachedLayerPitch = settings.layerPitch;
        cachedTuneFactor = tuneFactorFor (sound);
    }

    return cachedTuneFactor;
}

void KavrinoVoice::GainRamp::reset (double rate, double seconds) noexcept
{
    steps = (int) std::floor (seconds * rate);
    inverseSteps = steps > 0 ? 1.0f / (float) steps : 0.0f;
    current = target;
    countdown = 0;
}

void KavrinoVoice::GainRamp::setTarget (float newTarget) noexcept
{
    if (newTarget == target)
        return;

    target = newTarget;

    if (steps <= 0)
    {
        current = newTarget;
        countdown = 0;
        return;
    }

    // Each new target restarts the ramp from where the value stands.
    countdown = steps;
    step = (target - current) * inverseSteps;
}

double KavrinoVoice::semitonesFor (const KavrinoSound& sound, int midiNoteNumber) const noexcept
{
    return (double) ((int) sound.getTranspose() + midiNoteNumber - sound.getRootNote());
}

double KavrinoVoice::ratioFor (const KavrinoSound& sound, double semitones) const noexcept
{
    // A sound without audio has no rate; its note ends on the first block anyway.
    const auto sourceRate = sound.getSourceSampleRate();
    if (! (sourceRate > 0.0))
        return 1.0;

    return std::pow (2.0, semitones / 12.0) * sourceRate / getOutputRate();
}

double KavrinoVoice::bendFactorFor (int pitchWheel) const noexcept
{
    return std::pow (2.0, (double) (pitchWheel - 8192) * pitchBendRange / 98304.0);
}

void KavrinoVoice::restartEnvelope (const KavrinoSound& sound) noexcept
{
    // The envelope counts steps at the sound's own rate while it advances per output sample.
    envelope.reset();
    envelope.setSampleRate (sound.getSourceSampleRate());
}

//==============================================================================
void KavrinoVoice::setLfoType (int newType) noexcept
{
    lfoType = newType;
    lfo.setType ((LfoType) newType);
}

void KavrinoVoice::setLfoRate (float newRateHz) noexcept
{
    lfoRate = newRateHz;
    lfo.setFrequency (newRateHz);
}

//==============================================================================
int KavrinoVoice::getHeldKey (int position) const noexcept
{
    return juce::isPositiveAndBelow (position, numHeldKeys) ? heldKeys[(size_t) position] : -1;
}

void KavrinoVoice::removeHeldKey (int midiNoteNumber) noexcept
{
    for (int i = 0; i < numHeldKeys; ++i)
    {
        if (heldKeys[(size_t) i] == midiNoteNumber)
        {
            for (int j = i + 1; j < numHeldKeys; ++j)
                heldKeys[(size_t) j - 1] = heldKeys[(size_t) j];

            --numHeldKeys;
            return;
        }
    }
}

void KavrinoVoice::pushHeldKey (int midiNoteNumber) noexcept
{
    // Only out-of-range note numbers can fill the list; the oldest key then makes room.
    if (numHeldKeys == (int) heldKeys.size())
        removeHeldKey (heldKeys[0]);

    heldKeys[(size_t) numHeldKeys++] = midiNoteNumber;
}

//==============================================================================
bool KavrinoVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<KavrinoSound*> (sound) != nullptr;
}

bool KavrinoVoice::isVoiceActive() const { return envelope.isActive(); }

void KavrinoVoice::startNote (int midiNoteNumber, float noteVelocity, juce::SynthesiserSound* sound,
                              int currentPitchWheelPosition)
{
    if (dynamic_cast<KavrinoSound*> (sound) == nullptr)
        return;

    const auto legato = legatoMode && isVoiceActive();

    if (playMode == monoMode || playMode == monoLegatoMode)
    {
        removeHeldKey (midiNoteNumber);
        pushHeldKey (midiNoteNumber);
        lastNote = midiNoteNumber;
        keyHeld = true;
    }

    if (stopping)
    {
        // Starting now would sound on top of the quick release; the render starts it afterwards.
        pendingNote = { midiNoteNumber, noteVelocity, sound, currentPitchWheelPosition, legato, true };
        return;
    }

    beginNote (midiNoteNumber, noteVelocity, sound, currentPitchWheelPosition, legato);
}

void KavrinoVoice::beginNote (int midiNoteNumber, float noteVelocity, juce::SynthesiserSound* sound,
                              int currentPitchWheelPosition, bool legato)
{
    auto* kavrinoSound = dynamic_cast<KavrinoSound*> (sound);
    if (kavrinoSound == nullptr)
        return;

    const auto legatoOnSameSound = legato && kavrinoSound == currentSound.get();
    currentSound = kavrinoSound;
    stopping = false;
    pendingNote.pending = false;
    pendingNote.sound = nullptr;

    if (! legatoOnSameSound)
        playPosition = 0.0;

    const auto rate = getOutputRate();
    const auto glideSteps =
        (legato && glideTime > minimumGlideSeconds) ? (int) std::floor (glideTime * rate) : 0;
    pitchRatio.setCurrentAndTargetValue (pitchRatio.getTargetValue());
    pitchRatio.reset (glideSteps);

    bendFactor = bendFactorFor (currentPitchWheelPosition);
    const auto semitones = semitonesFor (*kavrinoSound, midiNoteNumber);
    pitchRatio.setTargetValue (ratioFor (*kavrinoSound, semitones) * bendFactor);
    vibratoDown = ratioFor (*kavrinoSound, semitones - 1.0);
    vibratoUp = ratioFor (*kavrinoSound, semitones + 1.0);

    velocity = noteVelocity;

    const auto& settings = kavrinoSound->getSettings();
    gain.setTargetValue (settings.gain);
    gain.reset (rate, gainSmoothingTime);

    tuneFactor.reset (rate, smoothingTime);
    tuneFactor.setCurrentAndTargetValue (getTuneFactor (*kavrinoSound));

    const auto pan = panLaw (settings.pan);
    panLeft.setTarget (pan.left);
    panRight.setTarget (pan.right);
    panLeft.reset (rate, smoothingTime);
    panRight.reset (rate, smoothingTime);

    for (auto* smoother : { &startPosition, &endPosition, &loopStartPosition, &loopEndPosition })
        smoother->reset (rate, smoothingTime);

    // A new sound starts on its own positions. Ramping there from the last sound's (or from the
    // placeholders of a voice that never played) would let a sample shorter than that ramp run
    // past its data before its loop is reached, and the note would end.
    if (! legatoOnSameSound)
    {
        startPosition.setCurrentAndTargetValue ((float) settings.start);
        endPosition.setCurrentAndTargetValue ((float) settings.end);
        loopStartPosition.setCurrentAndTargetValue ((float) settings.loopStart);
        loopEndPosition.setCurrentAndTargetValue ((float) settings.loopEnd);
    }

    if (! legato)
        restartEnvelope (*kavrinoSound);

    envelope.setParameters (kavrinoSound->getEnvelope());
    envelope.setState (VoiceEnvelope::attack);

    inLoop = false;
    noteIsLegato = legato;
    oneShot = settings.oneShot;
    lastNote = midiNoteNumber;
}

void KavrinoVoice::stopNote (float, bool allowTailOff)
{
    if ((playMode == monoMode || playMode == monoLegatoMode) && numHeldKeys > 0)
        return;

    keyHeld = false;

    if (allowTailOff && ! oneShot)
    {
        if (envelope.isActive())
            envelope.setState (VoiceEnvelope::release);
    }
    else if (envelope.isActive())
    {
        // A voice with nothing sounding has nothing to cut: a quick release there would
        // only hold back its next note.
        envelope.setState (VoiceEnvelope::quickRelease);
        stopping = true;
    }
}

void KavrinoVoice::pitchWheelMoved (int newPitchWheelValue)
{
    bendFactor = bendFactorFor (newPitchWheelValue);

    if (isVoiceActive() && currentSound != nullptr)
        pitchRatio.setTargetValue (ratioFor (*currentSound, semitonesFor (*currentSound, lastNote)) *
                                   bendFactor);
}

void KavrinoVoice::controllerMoved (int controllerNumber, int newControllerValue)
{
    if (controllerNumber == 1)
        modulationWheel = newControllerValue / 127.0;
}

void KavrinoVoice::returnToNote (int midiNoteNumber)
{
    auto* sound = currentSound != nullptr ? currentSound.get()
                                          : dynamic_cast<KavrinoSound*> (getCurrentlyPlayingSound().get());
    if (sound == nullptr)
        return;

    const auto glideSteps =
        glideTime > minimumGlideSeconds ? (int) std::floor (glideTime * getOutputRate()) : 0;
    pitchRatio.setCurrentAndTargetValue (pitchRatio.getTargetValue());
    pitchRatio.reset (glideSteps);

    const auto semitones = semitonesFor (*sound, midiNoteNumber);
    pitchRatio.setTargetValue (ratioFor (*sound, semitones) * bendFactor);
    vibratoDown = ratioFor (*sound, semitones - 1.0);
    vibratoUp = ratioFor (*sound, semitones + 1.0);
    lastNote = midiNoteNumber;
    noteIsLegato = true;

    if (legatoMode || ! keyHeld)
        return;

    restartEnvelope (*sound);
    envelope.setParameters (sound->getEnvelope());
    envelope.setState (VoiceEnvelope::attack);
    playPosition = 0.0;
}

void KavrinoVoice::resetVoice()
{
    envelope.reset();
    playPosition = 0.0;
    stopping = false;
    inLoop = false;
    keyHeld = false;
    noteIsLegato = false;
    numHeldKeys = 0;
    lastNote = -1;
    currentSound = nullptr;
    clearCurrentNote();
}

//==============================================================================
/** What stays fixed over one run of the render loop. */
struct KavrinoVoice::SpanSetup
{
    const float* left = nullptr;
    const float* right = nullptr;
    int numData = 0;
    double start = 0.0, end = 0.0, loopStart = 0.0, loopEnd = 0.0, loopLength = 0.0, crossfade = 0.0;
    float crossfadeFrom = 0.0f;
    // The sound's prepared crossfade where it matches this block's loop, else null.
    const float* fadeLeft = nullptr;
    const float* fadeRight = nullptr;
    int fadeFirst = 0, fadeIntervals = 0;
    double fadeInSteps = 0.0, fadeOutSteps = 0.0;
    bool fades = false, stopsAtEnd = false, loops = false, lfoPan = false;

    // Per run: whether the pitch, the amplitude and the pan move, and their values when not.
    bool pitchPerSample = false, amplitudePerSample = false, gainsPerSample = false;
    double ratio = 1.0, increment = 1.0, amplitude = 0.0;
    float panLeft = 0.0f, panRight = 0.0f;
};

namespace
{
// Flags of a sample in a run: it needs the full read (crossfade, fade, data edge), and the
// loop had been entered when it played.
constexpr juce::uint8 voiceSlowSample = 1;
constexpr juce::uint8 voiceInLoopSample = 2;
constexpr juce::uint8 voiceCrossfadeSample = 4;

/** out += gain * amplitude * sample, in double as the single-sample law, for a run. */
template <bool gainsPerSample, bool amplitudePerSample>
void voiceMixRun (float* out, const float* samples, const float* gains, float gain, const double* amplitudes,
                  double amplitude, int numSamples) noexcept
{
    for (int n = 0; n < numSamples; ++n)
    {
        const auto g = (double) (gainsPerSample ? gains[n] : gain);
        const auto a = amplitudePerSample ? amplitudes[n] : amplitude;
        out[n] += (float) (g * a * (double) samples[n]);
    }
}

template <bool gainsPerSample, bool amplitudePerSample>
void voiceMixRunToMono (float* out, const float* left, const float* right, const float* gainsLeft,
                        const float* gainsRight, float gainLeft, float gainRight, const double* amplitudes,
                        double amplitude, int numSamples) noexcept
{
    for (int n = 0; n < numSamples; ++n)
    {
        const auto a = amplitudePerSample ? amplitudes[n] : amplitude;
        const auto l = (float) ((double) (gainsPerSample ? gainsLeft[n] : gainLeft) * a * (double) left[n]);
        const auto r =
            (float) ((double) (gainsPerSample ? gainsRight[n] : gainRight) * a * (double) right[n]);
        out[n] += (l + r) * 0.5f;
    }
}
#if JUCE_USE_SSE_INTRINSICS
/** The frames at four indices and the frames after them, each pair read as one 64-bit load. */
inline void voiceReadPairs (const float* data, const int* at, __m128& first, __m128& second) noexcept
{
    const auto zero = _mm_setzero_ps();
    const auto lo = _mm_loadh_pi (_mm_loadl_pi (zero, reinterpret_cast<const __m64*> (data + at[0])),
                                  reinterpret_cast<const __m64*> (data + at[1]));
    const auto hi = _mm_loadh_pi (_mm_loadl_pi (zero, reinterpret_cast<const __m64*> (data + at[2])),
                                  reinterpret_cast<const __m64*> (data + at[3]));
    first = _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (2, 0, 2, 0));
    second = _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (3, 1, 3, 1));
}
#endif
} // namespace

void KavrinoVoice::stepPanRamps (const SpanSetup& b, SpanScratch& s, int numSamples) noexcept
{
    // gainsLeft/Right hold the targets (LFO pan) on entry and the ramped gains on return.
    auto left = panLeft;
    auto right = panRight;

    if (b.lfoPan && numSamples > 0 && left.steps > 1 && right.steps > 1)
    {
        // While the target moves on every sample, each step restarts the ramp, which makes it a
        // one-pole lowpass: g += (target - g) / steps. Run that in double, two samples per link
        // of the chain; a run where some target repeats takes the ramp's own steps below.
        const auto* tl = s.gainsLeft.data();
        const auto* tr = s.gainsRight.data();
        int distinct = tl[0] != left.target && tr[0] != right.target;
        for (int n = 1; n < numSamples; ++n)
            distinct &= (tl[n] != tl[n - 1]) & (tr[n] != tr[n - 1]);

        if (distinct != 0)
        {
            const auto bl = (double) left.inverseSteps, br = (double) right.inverseSteps;
            const auto al = 1.0 - bl, ar = 1.0 - br;
            const auto al2 = al * al, ar2 = ar * ar;
            auto yl = (double) left.current, yr = (double) right.current;
            auto previousLeft = left.current, previousRight = right.current;
            const auto last = (size_t) numSamples - 1;
            const auto lastTargetLeft = tl[last], lastTargetRight = tr[last]; // overwritten below
            int n = 0;

#if JUCE_USE_SSE_INTRINSICS
            // Both sides in one register, [left, right], with the same operations as below.
            {
                auto y = _mm_set_pd (yr, yl);
                const auto bv = _mm_set_pd (br, bl), av = _mm_set_pd (ar, al), a2v = _mm_set_pd (ar2, al2);

                for (; n + 2 <= numSamples; n += 2)
                {
                    const auto pairs = _mm_unpacklo_ps (
                        _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (tl + n))),
                        _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (tr + n))));
                    const auto x1 = _mm_mul_pd (bv, _mm_cvtps_pd (pairs));
                    const auto x2 = _mm_mul_pd (bv, _mm_cvtps_pd (_mm_movehl_ps (pairs, pairs)));
                    const auto y1 = _mm_add_pd (_mm_mul_pd (av, y), x1);
                    y = _mm_add_pd (_mm_mul_pd (a2v, y), _mm_add_pd (_mm_mul_pd (av, x1), x2));
                    const auto out = _mm_unpacklo_ps (_mm_cvtpd_ps (y1), _mm_cvtpd_ps (y));
                    _mm_store_sd (reinterpret_cast<double*> (s.gainsLeft.data() + n), _mm_castps_pd (out));
                    _mm_storeh_pd (reinterpret_cast<double*> (s.gainsRight.data() + n), _mm_castps_pd (out));
                }

                yl = _mm_cvtsd_f64 (y);
                yr = _mm_cvtsd_f64 (_mm_unpackhi_pd (y, y));
            }
#endif

            for (; n + 2 <= numSamples; n += 2)
            {
                const auto xl1 = bl * (double) tl[n], xl2 = bl * (double) tl[n + 1];
                const auto xr1 = br * (double) tr[n], xr2 = br * (double) tr[n + 1];
                const auto yl1 = al * yl + xl1, yr1 = ar * yr + xr1;
                yl = al2 * yl + (al * xl1 + xl2);
                yr = ar2 * yr + (ar * xr1 + xr2);
                s.gainsLeft[(size_t) n] = (float) yl1;
                s.gainsRight[(size_t) n] = (float) yr1;
                s.gainsLeft[(size_t) n + 1] = (float) yl;
                s.gainsRight[(size_t) n + 1] = (float) yr;
            }

            if (n < numSamples)
            {
                yl = al * yl + bl * (double) tl[n];
                yr = ar * yr + br * (double) tr[n];
                s.gainsLeft[(size_t) n] = (float) yl;
                s.gainsRight[(size_t) n] = (float) yr;
            }

            if (last > 0)
            {
                previousLeft = s.gainsLeft[last - 1];
                previousRight = s.gainsRight[last - 1];
            }

            // The ramps as their own steps would have left them.
            left.target = lastTargetLeft;
            left.step = (left.target - previousLeft) * left.inverseSteps;
            left.current = s.gainsLeft[last];
            left.countdown = left.steps - 1;
            right.target = lastTargetRight;
            right.step = (right.target - previousRight) * right.inverseSteps;
            right.current = s.gainsRight[last];
            right.countdown = right.steps - 1;

            panLeft = left;
            panRight = right;
            return;
        }
    }

    if (b.lfoPan)
    {
        for (int n = 0; n < numSamples; ++n)
        {
            left.setTarget (s.gainsLeft[(size_t) n]);
            right.setTarget (s.gainsRight[(size_t) n]);
            s.gainsLeft[(size_t) n] = left.next();
            s.gainsRight[(size_t) n] = right.next();
        }
    }
    else
    {
        for (int n = 0; n < numSamples; ++n)
        {
            s.gainsLeft[(size_t) n] = left.next();
            s.gainsRight[(size_t) n] = right.next();
        }
    }

    panLeft = left;
    panRight = right;
}

int KavrinoVoice::steadyRunLength (const SpanSetup& b, double position, bool looping, int limit) noexcept
{
    // With a fixed increment, adding it to a position within one binade always adds the same
    // rounded step (unless the increment sits exactly halfway between two of the binade's
    // values), so n steps land on position + n * step exactly. Over a stretch that stays in the
    // binade and clear of every threshold (loop wrap, loop entry, end, data edges) the positions
    // are therefore known without walking them one by one.
    const auto increment = b.increment;
    if (! (position > 0.0) || ! (increment > 0.0) || ! (position < 1.0e300) || ! (increment < 1.0e300))
        return 0;

    if (! looping && b.fades)
        return 0;

    // The thresholds first: they are cheap and, with short loops, usually end the matter.
    constexpr auto margin = 2.0;
    const auto pos = b.start + position;
    if (! (pos > margin))
        return 0;

    auto posLimit = juce::jmin ((double) b.numData - b.ratio, (double) (b.numData - 1));
    if (b.stopsAtEnd)
        posLimit = juce::jmin (posLimit, b.end);
    if (! looping && b.loops)
        posLimit = juce::jmin (posLimit, b.loopStart);

    // Short of ten steps to the loop's end or to the limit no stretch is long enough; a short loop
    // asks at every wrap, so this is said without a division. Only clear cases leave here.
    if (limit < 8 || posLimit - margin - pos < 8.5 * increment ||
        (b.loops && b.loopEnd - b.start - margin - position < 9.5 * increment))
        return 0;

    // The binade of the position, read from its bits: [top / 2, top), spacing top * 2^-53.
    juce::uint64 bits = 0;
    std::memcpy (&bits, &position, sizeof (bits));
    const auto biasedExponent = (bits >> 52) & 0x7ff;
    if (biasedExponent < 0x3ff - 960 || biasedExponent >= 0x7fe - 60)
        return 0;

    const auto powerOfTwo = [] (juce::uint64 biased)
    {
        const auto b2 = biased << 52;
        double value = 0.0;
        std::memcpy (&value, &b2, sizeof (value));
        return value;
    };

    const auto top = powerOfTwo (biasedExponent + 1);
    const auto scaled = increment * powerOfTwo (0x3ff + 52 - (biasedExponent - 0x3ff));
    if (scaled - std::floor (scaled) == 0.5)
        return 0;

    const auto step = (position + increment) - position;
    if (! (step > 0.0))
        return 0;

    // The limits counted in the rounded step, and the binade's end: with the step's inverse (one
    // division) and a step fewer than the quotients would give, so that the product's rounding
    // can only shorten the stretch.
    const auto perStep = 1.0 / step;
    auto steps = juce::jmin ((double) limit, std::floor ((top - position) * perStep) - 2.0,
                             std::floor ((posLimit - margin - pos) * perStep) - 2.0);
    if (b.loops)
        steps = juce::jmin (steps, std::floor ((b.loopEnd - b.start - margin - position) * perStep) - 3.0);

    return steps >= 8.0 ? (int) steps : 0;
}

int KavrinoVoice::walkPositions (const SpanSetup& b, SpanScratch& s, int numSamples, bool& ended) noexcept
{
    return b.pitchPerSample ? walkPositionsOf<true> (b, s, numSamples, ended)
                            : walkPositionsOf<false> (b, s, numSamples, ended);
}

template <bool pitchPerSample>
int KavrinoVoice::walkPositionsOf (const SpanSetup& b, SpanScratch& s, int numSamples, bool& ended) noexcept
{
    // Locals, so that the stores to the run's arrays cannot make the compiler reload them.
    auto position = playPosition;
    auto looping = inLoop;
    const auto start = b.start, loopStart = b.loopStart, loopEnd = b.loopEnd, loopLength = b.loopLength;
    const auto ratio = b.ratio, increment = b.increment;
    const auto dataEnd = (double) b.numData;
    const auto lastSafeIndex = b.numData - 2;
    const auto crossfadeFrom = b.crossfadeFrom;
    const auto fades = b.fades, loops = b.loops;
    const auto fadeInSteps = b.fadeInSteps, fadeOutSteps = b.fadeOutSteps;
    const auto fadeInEnd = b.start + b.fadeInSteps;
    const auto fadeOutStart = b.end - b.fadeOutSteps;
    const auto stopAt = b.stopsAtEnd ? b.end : std::numeric_limits<double>::infinity();
    auto* flags = s.sampleFlags.data();
    auto* where = s.positions.data();
    const auto* ratioOf = s.ratios.data();
    const auto* incrementOf = s.increments.data();
    auto produced = numSamples;
    ended = false;
    int nextRunCheck = 0;

    for (int n = 0; n < numSamples; ++n)
    {
        if constexpr (! pitchPerSample)
        {
            if (n >= nextRunCheck)
            {
                // A stretch with no event in it is laid out at once (see steadyRunLength).
                const auto run = steadyRunLength (b, position, looping, numSamples - n);
                if (run > 0)
                {
                    const auto step = (position + increment) - position;
                    if (looping)
                    {
                        for (int k = 0; k < run; ++k)
                        {
                            const auto pos = start + (position + (double) k * step);
                            where[n + k] = pos;
                            flags[n + k] = (juce::uint8) ((float) (int) pos >= crossfadeFrom
                                                              ? voiceInLoopSample | voiceCrossfadeSample
                                                              : voiceInLoopSample);
                        }
                    }
                    else
                    {
                        for (int k = 0; k < run; ++k)
                        {
                            where[n + k] = start + (position + (double) k * step);
                            flags[n + k] = 0;
                        }
                    }

                    position += (double) run * step;
                    n += run;

                    if (n >= numSamples)
                        break;
                }
                else
                {
                    nextRunCheck = n + 16;
                }
            }
        }

        const auto r = pitchPerSample ? ratioOf[n] : ratio;
        const auto pos = start + position;

        if (! std::isfinite (pos) || pos + r >= dataEnd)
        {
            produced = n;
            ended = true;
            break;
        }

        const auto i = (int) juce::jmax (pos, -1.0e9);
        where[n] = pos;

        auto slow = ! (pos > 0.0) || i > lastSafeIndex;
        auto crossfading = false;
        if (looping)
            crossfading = (float) i >= crossfadeFrom;
        else if (fades)
            slow = slow || (fadeInSteps >= 1 && (double) i < fadeInEnd) ||
                   (fadeOutSteps > 0 && (double) i >= fadeOutStart);

        flags[n] = (juce::uint8) ((slow ? voiceSlowSample : 0) | (looping ? voiceInLoopSample : 0) |
                                  (crossfading ? voiceCrossfadeSample : 0));

        position += pitchPerSample ? incrementOf[n] : increment;

        if ((double) i >= stopAt)
        {
            produced = n + 1;
            ended = true;
            break;
        }

        if ((double) i > loopStart && loops)
        {
            looping = true;

            if (start + position >= loopEnd)
            {
                if (loopLength <= shortestLoop)
                {
                    position = loopStart - start;
                }
                else
                {
                    position -= loopLength;

                    // A step longer than the loop wraps by the remainder, not once.
                    if (start + position >= loopEnd)
                        position = loopStart - start + std::fmod (start + position - loopStart, loopLength);
                }

                // A short loop's next stretch starts here, not where the last check would have
                // waited for.
                nextRunCheck = n + 1;
            }
        }
    }

    playPosition = position;
    inLoop = looping;
    return produced;
}

#if JUCE_USE_SSE_INTRINSICS
template <bool stereoData>
int KavrinoVoice::crossfadeQuads (const SpanSetup& b, SpanScratch& s, int n, int numSamples) noexcept
{
    // Runs of four crossfading samples at once, for as long as all four and their mirrors lie
    // inside the data; the operations are those of the single-sample crossfade in readSamples.
    // A crossfade of a power of two (the shortest one, 32, is) divides exactly as a product with
    // its inverse, which is cheaper.
    const auto fade = _mm_set1_pd (b.crossfade), loopEnd = _mm_set1_pd (b.loopEnd);
    const auto mirrorStart = _mm_set1_pd (b.loopStart - b.crossfade);
    const auto zero = _mm_setzero_pd(), one = _mm_set1_pd (1.0);
    const auto limit = _mm_set1_pd ((double) b.numData - 1.0);
    const auto fourOnes = _mm_set1_ps (1.0f);
    int exponent = 0;
    const auto exactInverse = std::frexp (b.crossfade, &exponent) == 0.5;
    const auto inverse = _mm_set1_pd (1.0 / b.crossfade);
    constexpr auto crossfadeOnly = (juce::uint32) (voiceInLoopSample | voiceCrossfadeSample);
    const auto first = n;

    for (; n + 4 <= numSamples; n += 4)
    {
        juce::uint32 four = 0;
        std::memcpy (&four, s.sampleFlags.data() + n, sizeof (four));
        if (four != crossfadeOnly * 0x01010101u)
            break;

        const auto p01 = _mm_loadu_pd (s.positions.data() + n),
                   p23 = _mm_loadu_pd (s.positions.data() + n + 2);
        const auto into01 = _mm_sub_pd (fade, _mm_sub_pd (loopEnd, p01));
        const auto into23 = _mm_sub_pd (fade, _mm_sub_pd (loopEnd, p23));
        const auto m01 = _mm_add_pd (mirrorStart, into01), m23 = _mm_add_pd (mirrorStart, into23);

        const auto inside = _mm_and_pd (_mm_and_pd (_mm_cmpgt_pd (m01, zero), _mm_cmpgt_pd (m23, zero)),
                                        _mm_and_pd (_mm_cmplt_pd (m01, limit), _mm_cmplt_pd (m23, limit)));
        if (_mm_movemask_pd (inside) != 3)
            break;

        // jlimit (0, 1, x) for finite x.
        const auto q01 = exactInverse ? _mm_mul_pd (into01, inverse) : _mm_div_pd (into01, fade);
        const auto q23 = exactInverse ? _mm_mul_pd (into23, inverse) : _mm_div_pd (into23, fade);
        const auto w01 = _mm_cvtpd_ps (_mm_min_pd (one, _mm_max_pd (zero, q01)));
        const auto w23 = _mm_cvtpd_ps (_mm_min_pd (one, _mm_max_pd (zero, q23)));
        const auto w = _mm_movelh_ps (w01, w23);

        const auto i01 = _mm_cvttpd_epi32 (m01), i23 = _mm_cvttpd_epi32 (m23);
        const auto f01 = _mm_cvtpd_ps (_mm_sub_pd (m01, _mm_cvtepi32_pd (i01)));
        const auto f23 = _mm_cvtpd_ps (_mm_sub_pd (m23, _mm_cvtepi32_pd (i23)));
        const auto frac = _mm_movelh_ps (f01, f23);
        const auto rest = _mm_sub_ps (fourOnes, frac);

        alignas (16) int at[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (at), _mm_unpacklo_epi64 (i01, i23));

        __m128 l0, l1;
        voiceReadPairs (b.left, at, l0, l1);
        const auto mirrorLeft = _mm_add_ps (_mm_mul_ps (rest, l0), _mm_mul_ps (frac, l1));

        const auto keep = _mm_sub_ps (fourOnes, w);
        auto* toLeft = s.samplesLeft.data() + n;
        _mm_storeu_ps (toLeft,
                       _mm_add_ps (_mm_mul_ps (mirrorLeft, w), _mm_mul_ps (_mm_loadu_ps (toLeft), keep)));

        if constexpr (stereoData)
        {
            __m128 r0, r1;
            voiceReadPairs (b.right, at, r0, r1);
            const auto mirrorRight = _mm_add_ps (_mm_mul_ps (rest, r0), _mm_mul_ps (frac, r1));
            auto* toRight = s.samplesRight.data() + n;
            _mm_storeu_ps (
                toRight, _mm_add_ps (_mm_mul_ps (mirrorRight, w), _mm_mul_ps (_mm_loadu_ps (toRight), keep)));
        }
    }

    return n - first;
}
#endif

template <bool stereoData>
void KavrinoVoice::readSamples (const SpanSetup& b, SpanScratch& s, float* outLeft, float* outRight,
                                int numSamples) noexcept
{
    // A mono sample's right side is its left: read once and copied at the end.
    const auto* left = b.left;
    const auto* right = stereoData ? b.right : b.left;
    const auto lastSafeIndex = b.numData - 2;

    // Every sample read the plain way first, with the index kept inside the data so that the
    // few samples that need more (flagged by the walk) can be redone below. Branch-free, so
    // the compiler can run it several samples at a time.
    if (lastSafeIndex >= 0)
    {
        const auto* where = s.positions.data();
        auto* toLeft = s.samplesLeft.data();
        auto* toRight = s.samplesRight.data();
        int n = 0;

#if JUCE_USE_SSE_INTRINSICS
        // Four at a time, with the operations of the single-sample loop below.
        const auto zero = _mm_setzero_pd();
        const auto lastIndex = _mm_set1_epi32 (lastSafeIndex);
        const auto one = _mm_set1_ps (1.0f);
        const auto fadeFirst = _mm_set1_epi32 (b.fadeFirst), fadeEnd = _mm_set1_epi32 (b.fadeIntervals);
        const auto noIndex = _mm_set1_epi32 (-1);
        constexpr auto crossfadeOnly =
            (juce::uint32) (voiceInLoopSample | voiceCrossfadeSample) * 0x01010101u;
        constexpr auto inLoopOnly = (juce::uint32) voiceInLoopSample * 0x01010101u;

        for (; n + 4 <= numSamples; n += 4)
        {
            const auto p01 = _mm_max_pd (_mm_loadu_pd (where + n), zero);
            const auto p23 = _mm_max_pd (_mm_loadu_pd (where + n + 2), zero);
            auto indices = _mm_unpacklo_epi64 (_mm_cvttpd_epi32 (p01), _mm_cvttpd_epi32 (p23));
            const auto over = _mm_cmpgt_epi32 (indices, lastIndex);
            indices = _mm_or_si128 (_mm_and_si128 (over, lastIndex), _mm_andnot_si128 (over, indices));

            const auto f01 = _mm_cvtpd_ps (_mm_sub_pd (p01, _mm_cvtepi32_pd (indices)));
            const auto f23 =
                _mm_cvtpd_ps (_mm_sub_pd (p23, _mm_cvtepi32_pd (_mm_unpackhi_epi64 (indices, indices))));
            const auto frac = _mm_movelh_ps (f01, f23);
            const auto rest = _mm_sub_ps (one, frac);

            if (b.fadeLeft != nullptr)
            {
                // Four samples inside the loop's crossfade: one entry each from the sound's
                // prepared blend, and the pass below has nothing left to do for them.
                juce::uint32 four = 0;
                std::memcpy (&four, s.sampleFlags.data() + n, sizeof (four));
                const auto entries = _mm_sub_epi32 (indices, fadeFirst);

                if (four == crossfadeOnly &&
                    _mm_movemask_epi8 (_mm_and_si128 (_mm_cmpgt_epi32 (entries, noIndex),
                                                      _mm_cmplt_epi32 (entries, fadeEnd))) == 0xffff)
                {
                    alignas (16) int entry[4];
                    _mm_store_si128 (reinterpret_cast<__m128i*> (entry), _mm_slli_epi32 (entries, 2));
                    const auto quadratic = [&frac, &entry] (const float* table)
                    {
                        auto a = _mm_loadu_ps (table + entry[0]), bq = _mm_loadu_ps (table + entry[1]);
                        auto c = _mm_loadu_ps (table + entry[2]), d = _mm_loadu_ps (table + entry[3]);
                        _MM_TRANSPOSE4_PS (a, bq, c, d);
                        return _mm_add_ps (a, _mm_mul_ps (frac, _mm_add_ps (bq, _mm_mul_ps (frac, c))));
                    };

                    _mm_storeu_ps (toLeft + n, quadratic (b.fadeLeft));
                    if constexpr (stereoData)
                        _mm_storeu_ps (toRight + n, quadratic (b.fadeRight));

                    std::memcpy (s.sampleFlags.data() + n, &inLoopOnly, sizeof (inLoopOnly));
                    continue;
                }
            }

            alignas (16) int at[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (at), indices);

            __m128 l0, l1;
            voiceReadPairs (left, at, l0, l1);
            _mm_storeu_ps (toLeft + n, _mm_add_ps (_mm_mul_ps (rest, l0), _mm_mul_ps (frac, l1)));

            if constexpr (stereoData)
            {
                __m128 r0, r1;
                voiceReadPairs (right, at, r0, r1);
                _mm_storeu_ps (toRight + n, _mm_add_ps (_mm_mul_ps (rest, r0), _mm_mul_ps (frac, r1)));
            }
        }
#endif

        for (; n < numSamples; ++n)
        {
            const auto pos = juce::jmax (where[n], 0.0);
            const auto index = juce::jmin ((int) pos, lastSafeIndex);
            const auto frac = (float) (pos - (double) index);
            toLeft[n] = (1.0f - frac) * left[index] + frac * left[index + 1];
            if constexpr (stereoData)
                toRight[n] = (1.0f - frac) * right[index] + frac * right[index + 1];
        }
    }

    for (int n = 0; n < numSamples; ++n)
    {
        // Eight plain samples at a time are passed over in one test.
        if (n + 8 <= numSamples)
        {
            juce::uint64 eight = 0;
            std::memcpy (&eight, s.sampleFlags.data() + n, sizeof (eight));

            if ((eight & (0x0101010101010101ull * (voiceSlowSample | voiceCrossfadeSample))) == 0)
            {
                n += 7;
                continue;
            }
        }

        const auto flag = s.sampleFlags[(size_t) n];

        if ((flag & (voiceSlowSample | voiceCrossfadeSample)) == 0)
            continue;

#if JUCE_USE_SSE_INTRINSICS
        if (lastSafeIndex >= 0 && n + 4 <= numSamples && b.fadeLeft == nullptr)
        {
            if (const auto done = crossfadeQuads<stereoData> (b, s, n, numSamples); done > 0)
            {
                n += done - 1;
                continue;
            }
        }
#endif

        const auto pos = s.positions[(size_t) n];

        if ((flag & voiceSlowSample) == 0)
        {
            if (b.fadeLeft != nullptr)
            {
                // The sound's prepared blend, where it covers the sample (see the plain pass).
                const auto index = (int) pos;
                const auto entry = index - b.fadeFirst;

                if (entry >= 0 && entry < b.fadeIntervals)
                {
                    const auto frac = (float) (pos - (double) index);
                    const auto* e = b.fadeLeft + (size_t) entry * 4;
                    s.samplesLeft[(size_t) n] = e[0] + frac * (e[1] + frac * e[2]);

                    if constexpr (stereoData)
                    {
                        e = b.fadeRight + (size_t) entry * 4;
                        s.samplesRight[(size_t) n] = e[0] + frac * (e[1] + frac * e[2]);
                    }
                    continue;
                }
            }

            // In the loop's crossfade, away from the data's edges (so the plain read above holds):
            // no fades apply in the loop.
            const auto sampleLeft = s.samplesLeft[(size_t) n];
            const auto intoFade = b.crossfade - (b.loopEnd - pos);
            const auto w = (float) juce::jlimit (0.0, 1.0, intoFade / b.crossfade);
            const auto mirror = (b.loopStart - b.crossfade) + intoFade;
            const auto mirrorLeft = readInterpolated (left, b.numData, mirror);
            s.samplesLeft[(size_t) n] = mirrorLeft * w + sampleLeft * (1.0f - w);

            if constexpr (stereoData)
            {
                const auto sampleRight = s.samplesRight[(size_t) n];
                const auto mirrorRight = readInterpolated (right, b.numData, mirror);
                s.samplesRight[(size_t) n] = mirrorRight * w + sampleRight * (1.0f - w);
            }
            continue;
        }

        // The full law of one sample: edges of the data, the loop crossfade and the fades.
        const auto looping = (s.sampleFlags[(size_t) n] & voiceInLoopSample) != 0;
        const auto i = (int) juce::jmax (pos, -1.0e9);

        auto sampleLeft = readInterpolated (b.left, b.numData, pos);
        auto sampleRight = b.right != nullptr ? readInterpolated (b.right, b.numData, pos) : sampleLeft;

        if (looping && (float) i >= b.crossfadeFrom)
        {
            // Fade into the window that ends at the loop start, so the wrap lands on the same signal.
            const auto intoFade = b.crossfade - (b.loopEnd - pos);
            const auto w = (float) juce::jlimit (0.0, 1.0, intoFade / b.crossfade);
            const auto mirror = (b.loopStart - b.crossfade) + intoFade;
            const auto mirrorLeft = readInterpolated (b.left, b.numData, mirror);
            const auto mirrorRight =
                b.right != nullptr ? readInterpolated (b.right, b.numData, mirror) : mirrorLeft;
            sampleLeft = mirrorLeft * w + sampleLeft * (1.0f - w);
            sampleRight = mirrorRight * w + sampleRight * (1.0f - w);
        }

        auto k = 1.0;
        if (! looping)
        {
            if (b.fadeInSteps >= 1 && (double) i < b.start + b.fadeInSteps)
                k = ((double) i - b.start) / b.fadeInSteps;
            else if (b.fadeOutSteps > 0 && (double) i >= b.end - b.fadeOutSteps)
                k = 1.0 - ((double) i - (b.end - b.fadeOutSteps)) / b.fadeOutSteps;

            // Past the end position (a loop mode that does not stop there) the fade-out stays silent.
            k = juce::jlimit (0.0, 1.0, k);
        }

        const auto amplitude = b.amplitudePerSample ? s.amplitudes[(size_t) n] : b.amplitude;
        const auto gainLeft = b.gainsPerSample ? s.gainsLeft[(size_t) n] : b.panLeft;
        const auto gainRight = b.gainsPerSample ? s.gainsRight[(size_t) n] : b.panRight;
        const auto leftOut = (float) ((double) gainLeft * amplitude * (double) sampleLeft * k);
        const auto rightOut = (float) ((double) gainRight * amplitude * (double) sampleRight * k);

        // Written here; the run's mix then adds nothing for this sample.
        if (outRight != nullptr)
        {
            outLeft[n] += leftOut;
            outRight[n] += rightOut;
        }
        else
        {
            outLeft[n] += (leftOut + rightOut) * 0.5f;
        }

        s.samplesLeft[(size_t) n] = 0.0f;
        s.samplesRight[(size_t) n] = 0.0f;
    }

    if constexpr (! stereoData)
        std::memcpy (s.samplesRight.data(), s.samplesLeft.data(),
                     sizeof (float) * (size_t) juce::jmax (0, numSamples));
}

void KavrinoVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    const juce::ScopedNoDenormals noDenormals;
    SpanScratch scratch; // filled before it is read
    renderBlock (outputBuffer, startSample, numSamples, scratch);
}

void KavrinoVoice::renderBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples,
                                SpanScratch& s)
{
    if (! isVoiceActive())
    {
        if (! pendingNote.pending)
        {
            resetVoice();
            return;
        }

        // The quick release is over: the waiting note plays from this block on.
        beginNote (pendingNote.note, pendingNote.velocity, pendingNote.sound.get(), pendingNote.pitchWheel,
                   pendingNote.legato);
    }

    auto* sound = currentSound != nullptr ? currentSound.get()
                                          : dynamic_cast<KavrinoSound*> (getCurrentlyPlayingSound().get());
    if (sound == nullptr || numSamples <= 0)
        return;

    // A sound without audio has nothing to play: the note ends at once.
    const auto* data = sound->getAudioData();
    if (data == nullptr || data->getNumChannels() < 1 || data->getNumSamples() < 1)
    {
        resetVoice();
        return;
    }

    if (outputBuffer.getNumChannels() < 1)
        return;

    const auto& settings = sound->getSettings();
    gain.setTargetValue (settings.gain);
    tuneFactor.setTargetValue (getTuneFactor (*sound));

    // Deriving the stages costs an exp and a log each; the record rarely changes.
    const auto& envelopeRecord = sound->getEnvelope();
    const auto& inUse = envelope.getParameters();
    if (! (envelopeRecord.attack == inUse.attack && envelopeRecord.decay == inUse.decay &&
           envelopeRecord.sustain == inUse.sustain && envelopeRecord.release == inUse.release))
        envelope.setParameters (envelopeRecord);

    startPosition.setTargetValue ((float) settings.start);
    endPosition.setTargetValue ((float) settings.end);
    loopStartPosition.setTargetValue ((float) settings.loopStart);
    loopEndPosition.setTargetValue ((float) settings.loopEnd);

    SpanSetup b;

    // The positions are constant over a block.
    b.start = (double) startPosition.getNextValue();
    b.end = (double) endPosition.getNextValue();
    b.loopStart = (double) loopStartPosition.getNextValue();
    b.loopEnd = (double) loopEndPosition.getNextValue();

    for (auto* smoother : { &startPosition, &endPosition, &loopStartPosition, &loopEndPosition })
        smoother->skip (numSamples - 1);

    b.loopLength = b.loopEnd - b.loopStart;
    b.crossfade = KavrinoSound::crossfadeLength (b.start, b.loopStart, b.loopEnd, settings.loopFade);
    b.crossfadeFrom = (float) (b.loopEnd - b.crossfade);

    const auto rate = getOutputRate();
    b.fadeInSteps = (double) (int) ((double) settings.fadeIn * rate);
    b.fadeOutSteps = (double) (int) ((double) settings.fadeOut * rate);
    b.fades = b.fadeInSteps >= 1 || b.fadeOutSteps > 0;
    b.stopsAtEnd = settings.loopMode == 0 || oneShot;
    b.loops = settings.loopMode == 1 && ! oneShot;
    b.lfoPan = lfoRouting == lfoToPan;

    b.numData = data->getNumSamples();
    b.left = data->getReadPointer (0);
    b.right = data->getNumChannels() > 1 ? data->getReadPointer (1) : nullptr;

    if (const auto* fade = sound->getLoopCrossfade();
        b.loops && fade != nullptr && fade->matches (b.loopStart, b.loopEnd, b.crossfade, b.numData) &&
        (b.right == nullptr || ! fade->right.empty()))
    {
        b.fadeLeft = fade->left.data();
        b.fadeRight = b.right != nullptr ? fade->right.data() : nullptr;
        b.fadeFirst = fade->first;
        b.fadeIntervals = fade->numIntervals;
    }

    auto* outLeft = outputBuffer.getWritePointer (0, startSample);
    auto* outRight =
        outputBuffer.getNumChannels() > 1 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    if (! b.lfoPan)
    {
        const auto pan = panLaw (settings.pan);
        panLeft.setTarget (pan.left);
        panRight.setTarget (pan.right);
    }

    const auto usesLfo = lfoRouting == lfoToPan || lfoRouting == lfoToPitch;

    for (int done = 0; done < numSamples;)
    {
        if (! envelope.isActive())
        {
            // A note waiting for the quick release starts at the sample the release ends.
            if (pendingNote.pending)
            {
                beginNote (pendingNote.note, pendingNote.velocity, pendingNote.sound.get(),
                           pendingNote.pitchWheel, pendingNote.legato);
                renderBlock (outputBuffer, startSample + done, numSamples - done, s);
            }

            return;
        }

        auto count = juce::jmin ((int) spanLength, numSamples - done);

        // The envelope and the gain, as one amplitude per sample unless both stand still.
        b.amplitudePerSample = envelope.getState() != VoiceEnvelope::sustain || gain.isSmoothing();
        if (b.amplitudePerSample)
        {
            count = envelope.process (s.amplitudes.data(), count);
            for (int n = 0; n < count; ++n)
                s.amplitudes[(size_t) n] =
                    (double) velocity * s.amplitudes[(size_t) n] * (double) gain.getNextValue();
        }
        else
        {
            b.amplitude = (double) velocity * envelope.getOutput() * (double) gain.getTargetValue();
        }

        LFO::Position lfoStart;
        if (usesLfo)
        {
            lfoStart = lfo.getPosition();
            lfo.render (s.lfoValues.data(), count);
        }

        b.pitchPerSample = pitchRatio.isSmoothing() || tuneFactor.isSmoothing() || lfoRouting == lfoToPitch;
        if (b.pitchPerSample)
        {
            for (int n = 0; n < count; ++n)
            {
                const auto r = pitchRatio.getNextValue();
                s.ratios[(size_t) n] = r;

                if (lfoRouting == lfoToPitch)
                {
                    const auto m =
                        vibratoDown +
                        (vibratoUp - vibratoDown) *
                            ((double) s.lfoValues[(size_t) n] * (double) lfoDepth * modulationWheel + 1.0) *
                            0.5;
                    s.increments[(size_t) n] = (double) tuneFactor.getNextValue() * m;
                }
                else
                {
                    s.increments[(size_t) n] = (double) tuneFactor.getNextValue() * r;
                }
            }
        }
        else
        {
            b.ratio = pitchRatio.getTargetValue();
            b.increment = (double) tuneFactor.getTargetValue() * b.ratio;
        }

        b.gainsPerSample = b.lfoPan || panLeft.isSmoothing() || panRight.isSmoothing();
        if (b.lfoPan)
            voicePanTargetsFromLfo (s.lfoValues.data(), lfoDepth, s.gainsLeft.data(), s.gainsRight.data(),
                                    count);
        if (b.gainsPerSample)
            stepPanRamps (b, s, count);
        b.panLeft = panLeft.target;
        b.panRight = panRight.target;

        auto ended = false;
        const auto produced = walkPositions (b, s, count, ended);

        auto* left = outLeft + done;
        auto* right = outRight != nullptr ? outRight + done : nullptr;
        if (b.right != nullptr)
            readSamples<true> (b, s, left, right, produced);
        else
            readSamples<false> (b, s, left, right, produced);

        const auto* gl = s.gainsLeft.data();
        const auto* gr = s.gainsRight.data();
        const auto* amps = s.amplitudes.data();

        if (right != nullptr)
        {
            if (b.gainsPerSample)
            {
                if (b.amplitudePerSample)
                {
                    voiceMixRun<true, true> (left, s.samplesLeft.data(), gl, 0.0f, amps, 0.0, produced);
                    voiceMixRun<true, true> (right, s.samplesRight.data(), gr, 0.0f, amps, 0.0, produced);
                }
                else
                {
                    voiceMixRun<true, false> (left, s.samplesLeft.data(), gl, 0.0f, amps, b.amplitude,
                                              produced);
                    voiceMixRun<true, false> (right, s.samplesRight.data(), gr, 0.0f, amps, b.amplitude,
                                              produced);
                }
            }
            // A side panned to silence would add only zeros (a bank's stereo pair plays as two
            // voices panned hard left and right).
            else if (b.amplitudePerSample)
            {
                if (b.panLeft != 0.0f)
                    voiceMixRun<false, true> (left, s.samplesLeft.data(), gl, b.panLeft, amps, 0.0, produced);
                if (b.panRight != 0.0f)
                    voiceMixRun<false, true> (right, s.samplesRight.data(), gr, b.panRight, amps, 0.0,
                                              produced);
            }
            else
            {
                if (b.panLeft != 0.0f)
                    voiceMixRun<false, false> (left, s.samplesLeft.data(), gl, b.panLeft, amps, b.amplitude,
                                               produced);
                if (b.panRight != 0.0f)
                    voiceMixRun<false, false> (right, s.samplesRight.data(), gr, b.panRight, amps,
                                               b.amplitude, produced);
            }
        }
        else
        {
            if (b.gainsPerSample)
            {
                if (b.amplitudePerSample)
                    voiceMixRunToMono<true, true> (left, s.samplesLeft.data(), s.samplesRight.data(), gl, gr,
                                                   0.0f, 0.0f, amps, 0.0, produced);
                else
                    voiceMixRunToMono<true, false> (left, s.samplesLeft.data(), s.samplesRight.data(), gl, gr,
                                                    0.0f, 0.0f, amps, b.amplitude, produced);
            }
            else if (b.amplitudePerSample)
            {
                voiceMixRunToMono<false, true> (left, s.samplesLeft.data(), s.samplesRight.data(), gl, gr,
                                                b.panLeft, b.panRight, amps, 0.0, produced);
            }
            else
            {
                voiceMixRunToMono<false, false> (left, s.samplesLeft.data(), s.samplesRight.data(), gl, gr,
                                                 b.panLeft, b.panRight, amps, b.amplitude, produced);
            }
        }

        // A note that ended early takes back the LFO steps it did not play, so the next note
        // finds the LFO where it would have been.
        if (usesLfo && produced < count)
        {
            lfo.setPosition (lfoStart);
            lfo.render (s.lfoValues.data(), produced);
        }

        if (ended)
        {
            resetVoice();
            return;
        }

        done += produced;
    }
}
