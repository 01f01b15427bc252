/*
 * Turns a filter type, frequency, Q and gain into the coefficients of one biquad section plus a
 * wet and a dry factor. New settings or a new rate lead to calculateCoefficients, which clamps the
 * inputs, runs the chosen design, flushes tiny values and hands the set to the section. The
 * tangent, sine and cosine of the last design are kept with the frequency and rate they belong to,
 * and setGain and setGains use them to redo only the gain part of a constant-Q peak. Code that
 * changes the clamping or the cached values must keep these paths in step.
 */
#include "AudioFilter.h"
#include "Denormals.h"

#include <algorithm>
#include <cmath>

namespace KDSP
{
namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

// The tangent argument is held at 0.95 * pi/2 so that bandwidths near fs/2 stay finite.
constexpr double maximumTangentArgument = 1.4922565104551517;

// The formulas run out of real values at and above Nyquist, and at 0 Hz several divide by zero;
// the designed frequency is held between these (the stored settings keep what was given).
constexpr double maximumFrequencyRatio = 0.49;
constexpr double minimumFrequency = 1.0;

// Extreme Q values overflow the resonance and pole formulas; nothing useful lies beyond these.
constexpr double minimumQ = 1.0e-3;
constexpr double maximumQ = 1.0e3;

// Coefficients smaller than the smallest normal float (smallestNormalFloat) have no audible
// effect and would only feed subnormal values into the section.

inline double clampedTan (double v) noexcept { return std::tan (std::min (v, maximumTangentArgument)); }

inline double nonNegativeSqrt (double v) noexcept { return std::sqrt (std::max (0.0, v)); }

/** The matched designs' pole pair for h = 1/(2Q); returns b1 and b2.
    The overdamped branch is written with exponentials of differences so that a large h
    cannot give infinity times zero. */
void matchedPoles (double theta, double q, double& b1, double& b2) noexcept
{
    // b2 is the product of the two poles and b1 the negated sum. Up to h = 1 (q of 0.5 or more)
    // they are a complex pair of radius e^(-h theta); at h = 1 the cosine is 1 and both poles fall
    // together on e^(-theta), which is where the real-pole branch takes over.
    const auto h = 1.0 / (2.0 * q);
    b2 = std::exp (-2.0 * h * theta);

    if (h <= 1.0)
    {
        b1 = -2.0 * std::exp (-h * theta) * std::cos (std::sqrt (1.0 - h * h) * theta);
    }
    else
    {
        // e^(-h t) cosh (r t) = (e^(-(h - r) t) + e^(-(h + r) t)) / 2, with h - r = 1 / (h + r).
        const auto r = std::sqrt (h * h - 1.0);
        b1 = -(std::exp (-theta / (h + r)) + std::exp (-(h + r) * theta));
    }
}
/** The constant-Q peak: a boost puts mu on the zeros, a cut on the poles. */
inline void designPeakingConstantQ (FilterCoefficients& c, double k, double q, double mu,
                                    double gainDb) noexcept
{
    // Writes only a0 to b2, so the caller must have cleared the set and put 1 in c0. With k = 1
    // and q = 1, mu = 2 gives a0 = 4/3, a2 = 0 and b2 = 1/3, a gain of 2 at the centre; mu = 0.5
    // gives a0 = 3/4, a2 = 1/4 and b2 = 0, a gain of 0.5. The cut is thus the exact inverse of the
    // equal boost.
    auto& a0 = c[coeffA0];
    auto& a1 = c[coeffA1];
    auto& a2 = c[coeffA2];
    auto& b1 = c[coeffB1];
    auto& b2 = c[coeffB2];

    if (gainDb >= 0.0)
    {
        const auto e = 1.0 + k / q + k * k;
        a0 = (1.0 + mu * k / q + k * k) / e;
        a1 = b1 = 2.0 * (k * k - 1.0) / e;
        a2 = (1.0 - mu * k / q + k * k) / e;
        b2 = (1.0 - k / q + k * k) / e;
    }
    else
    {
        const auto e = 1.0 + k / (mu * q) + k * k;
        a0 = (1.0 + k / q + k * k) / e;
        a1 = b1 = 2.0 * (k * k - 1.0) / e;
        a2 = (1.0 - k / q + k * k) / e;
        b2 = (1.0 - k / (mu * q) + k * k) / e;
    }
}

inline void flushTinyCoefficients (FilterCoefficients& c) noexcept
{
    for (auto& value : c)
        if (std::abs (value) < smallestNormalFloat)
            value = 0.0;
}

double designedFrequency (double frequency, double fs) noexcept
{
    // At 44100 Hz the upper limit is 21609 Hz. The inner max matters at very low rates, where 0.49
    // * fs drops below 1 Hz: std::clamp requires that its upper bound is not below its lower one.
    return std::clamp (frequency, minimumFrequency, std::max (minimumFrequency, maximumFrequencyRatio * fs));
}
} // namespace

bool AudioFilter::reset (double newSampleRate)
{
    biquad.setForm (TransposedCanonical);
    // The rate is stored without a new design, so the coefficients still belong to the old rate
    // until prepare or setSampleRate runs.
    sampleRate = newSampleRate;
    return biquad.reset (newSampleRate);
}

void AudioFilter::copyDesignFrom (const AudioFilter& other) noexcept
{
    sampleRate = other.sampleRate;
    settings = other.settings;
    coefficients = other.coefficients;
    biquad.setCoefficients (other.biquad.getCoefficients());
    // The cached angle values travel with the design; without them the copy's setGain would find a
    // frequency or rate that does not match and could not take its short path.
    trigFrequency = other.trigFrequency;
    trigRate = other.trigRate;
    trigCos = other.trigCos;
    trigSin = other.trigSin;
    trigTan = other.trigTan;
}

void AudioFilter::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    calculateCoefficients();
}

void AudioFilter::setParameters (const AudioFilterSettings& newSettings)
{
    // A new filter given the default settings also returns here without a design, which is why
    // prepare bypasses this test. The incoming q is compared before its replacement, so a q of 0
    // never equals the stored 0.707 and recalculates on each call.
    if (newSettings.type == settings.type && newSettings.gainDb == settings.gainDb &&
        newSettings.frequency == settings.frequency && newSettings.q == settings.q)
        return;

    settings.type = newSettings.type;
    settings.gainDb = newSettings.gainDb;
    settings.frequency = newSettings.frequency;
    settings.q = newSettings.q <= 0.0 ? 0.707 : newSettings.q;

    calculateCoefficients();
}

void AudioFilter::prepare (double newSampleRate, const AudioFilterSettings& newSettings)
{
    reset (newSampleRate);
    settings = newSettings;

    if (settings.q <= 0.0)
        settings.q = 0.707;

    calculateCoefficients();
}

bool AudioFilter::calculateCoefficients()
{
    auto& c = coefficients;
    // Each design writes just the coefficients it needs, so leftovers of the previous type must go
    // first. a0 = 1 and c0 = 1 with the rest 0 pass the input unchanged, which is what the
    // zero-rate exit below hands to the section.
    c.fill (0.0);
    c[coeffA0] = 1.0;
    c[coeffC0] = 1.0;

    // This exit comes before the section is given anything, so the section keeps the a0 to b2 it
    // had.
    if (settings.type < 0 || settings.type >= numAudioFilterTypes)
        return false;

    // Nothing is designed for a rate of 0 (a device may report one): pass audio unchanged.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
    {
        biquad.setCoefficients (coefficients);
        return true;
    }

    auto& a0 = c[coeffA0];
    auto& a1 = c[coeffA1];
    auto& a2 = c[coeffA2];
    auto& b1 = c[coeffB1];
    auto& b2 = c[coeffB2];
    auto& c0 = c[coeffC0];
    auto& d0 = c[coeffD0];

    const auto fs = sampleRate;
    const auto fc = designedFrequency (settings.frequency, fs);
    const auto q = std::clamp (settings.q, minimumQ, maximumQ);
    const auto gainDb = settings.gainDb;

    const auto theta = 2.0 * pi * fc / fs;

    // trigFrequency starts at -1 while fc is at least 1, so the first design always fills the
    // cache. The clamped fc is stored, not the requested frequency, and the checks in setGain and
    // setGains compare against that clamped value.
    if (fc != trigFrequency || fs != trigRate)
    {
        trigCos = std::cos (theta);
        trigSin = std::sin (theta);
        trigTan = std::tan (pi * fc / fs);
        trigFrequency = fc;
        trigRate = fs;
    }

    const auto cosTheta = trigCos;
    const auto sinTheta = trigSin;
    const auto k = trigTan;
    // Linear gain: about +6.02 dB gives 2, -6.02 dB gives 0.5 and 0 dB gives 1.
    const auto mu = std::pow (10.0, gainDb / 20.0);
    const auto bandwidth = fc / q;
    static const auto sqrt2 = std::pow (2.0, 0.5);

    // Takes back the pass-through value set above. ImpulseInvariantLowPass2 never assigns a0 and
    // relies on this 0.
    a0 = 0.0;

    switch (settings.type)
    {
        case OnePoleLowPass:
        {
            // gamma is at least 1, so the root is real. At a quarter of the rate the cosine is 0
            // and gamma is 2, giving b1 = -0.268 and a0 = 0.732; a0 = 1 + b1 keeps the gain at 0
            // Hz at 1.
            const auto gamma = 2.0 - cosTheta;
            b1 = std::sqrt (gamma * gamma - 1.0) - gamma;
            a0 = 1.0 + b1;
            break;
        }

        case LowPass1:
        case HighPass1:
        {
            // Both types share the pole at gamma. At a quarter of the rate gamma is 0, so the
            // low-pass becomes 0.5, 0.5 and the high-pass 0.5, -0.5: one cancels at Nyquist, the
            // other at 0 Hz.
            const auto gamma = cosTheta / (1.0 + sinTheta);
            a0 = settings.type == LowPass1 ? (1.0 - gamma) / 2.0 : (1.0 + gamma) / 2.0;
            a1 = settings.type == LowPass1 ? a0 : -a0;
            b1 = -gamma;
            break;
        }

        case LowPass2:
        case HighPass2:
        {
            // With q = 0.707 at a quarter of the rate, s is 0.707, beta 0.086 and gamma 0, so the
            // low-pass gets a0 = 0.293 and b2 = 0.172. The a values then sum to 1.17, as does 1 +
            // b1 + b2, which makes the gain at 0 Hz 1.
            const auto s = sinTheta / (2.0 * q);
            const auto beta = 0.5 * (1.0 - s) / (1.0 + s);
            const auto gamma = (0.5 + beta) * cosTheta;
            const auto alpha =
                settings.type == LowPass2 ? (0.5 + beta - gamma) / 2.0 : (0.5 + beta + gamma) / 2.0;
            a0 = alpha;
            a1 = settings.type == LowPass2 ? 2.0 * alpha : -2.0 * alpha;
            a2 = alpha;
            b1 = -2.0 * gamma;
            b2 = 2.0 * beta;
            break;
        }

        case BandPass2:
        case BandStop2:
        {
            // The two types share one denominator and add up to exactly the input. With k = 1 and
            // q = 1, delta is 3: the band-pass has a0 = 1/3 and a2 = -1/3, the band-stop a0 = a2 =
            // 2/3, and b2 is 1/3 for both.
            const auto delta = k * k * q + k + q;
            if (settings.type == BandPass2)
            {
                a0 = k / delta;
                a2 = -k / delta;
            }
            else
            {
                a0 = a2 = q * (k * k + 1.0) / delta;
                a1 = 2.0 * q * (k * k - 1.0) / delta;
            }
            b1 = 2.0 * q * (k * k - 1.0) / delta;
            b2 = (k * k * q - k + q) / delta;
            break;
        }

        case ButterworthLowPass2:
        {
            // The low-pass uses 1/k and the high-pass below uses k; the formulas are otherwise the
            // same with the signs of a1 and b1 turned. Neither reads q.
            const auto cc = 1.0 / k;
            a0 = 1.0 / (1.0 + sqrt2 * cc + cc * cc);
            a1 = 2.0 * a0;
            a2 = a0;
            b1 = 2.0 * a0 * (1.0 - cc * cc);
            b2 = a0 * (1.0 - sqrt2 * cc + cc * cc);
            break;
        }

        case ButterworthHighPass2:
        {
            const auto cc = k;
            a0 = 1.0 / (1.0 + sqrt2 * cc + cc * cc);
            a1 = -2.0 * a0;
            a2 = a0;
            b1 = 2.0 * a0 * (cc * cc - 1.0);
            b2 = a0 * (1.0 - sqrt2 * cc + cc * cc);
            break;
        }

        case ButterworthBandPass2:
        {
            // A low q makes the bandwidth wider than the spectrum: 10 kHz at q = 0.1 is 100 kHz,
            // and at a 48 kHz rate the angle would be about 6.5, far past the pole of the tangent.
            // The clamp holds it below pi/2, so cc stays positive.
            const auto cc = 1.0 / clampedTan (pi * bandwidth / fs);
            const auto d = 2.0 * cosTheta;
            a0 = 1.0 / (1.0 + cc);
            a2 = -a0;
            b1 = -a0 * cc * d;
            b2 = a0 * (cc - 1.0);
            break;
        }

        case ButterworthBandStop2:
        {
            const auto cc = clampedTan (pi * bandwidth / fs);
            const auto d = 2.0 * cosTheta;
            a0 = 1.0 / (1.0 + cc);
            a1 = -a0 * d;
            a2 = a0;
            b1 = -a0 * d;
            b2 = a0 * (1.0 - cc);
            break;
        }

        case ResonantLowPass2:
        case ResonantLowPass2Uncompensated:
        {
            // r is the resonance peak in dB: q = 1 gives about 1.25 dB. At 0.707 and below it is
            // 0, the root term of rho vanishes and q has no further effect. The compensated type
            // lowers the whole filter by half the peak, here about 0.62 dB, through g.
            const auto r = q > 0.707 ? 20.0 * std::log10 (q * q / std::sqrt (q * q - 0.25)) : 0.0;
            const auto rho = (cosTheta + sinTheta * std::sqrt (std::pow (10.0, r / 10.0) - 1.0)) /
                             (std::pow (10.0, r / 20.0) * sinTheta + 1.0);
            const auto g = settings.type == ResonantLowPass2 ? std::pow (10.0, -r / 40.0) : 1.0;
            b1 = -2.0 * rho * cosTheta;
            b2 = rho * rho;
            a0 = g * (1.0 + b1 + b2);
            break;
        }

        case LowShelf:
        case HighShelf:
        {
            const auto delta = settings.type == LowShelf ? (4.0 / (1.0 + mu)) * std::tan (theta / 2.0)
                                                         : ((1.0 + mu) / 4.0) * std::tan (theta / 2.0);
            const auto gamma = (1.0 - delta) / (1.0 + delta);
            a0 = settings.type == LowShelf ? (1.0 - gamma) / 2.0 : (1.0 + gamma) / 2.0;
            a1 = settings.type == LowShelf ? a0 : -a0;
            b1 = -gamma;
            // The section is only a unity-gain low-pass or high-pass; the shelf comes from adding
            // mu - 1 times its output to the dry input. With mu = 2 the shelf side gets 1 + 1 = 2
            // and the other side stays at 1; at 0 dB c0 is 0 and the input passes unchanged.
            c0 = mu - 1.0;
            d0 = 1.0;
            break;
        }

        case PeakingNonConstantQ:
        {
            // The section is a band-pass with a gain of 1 at the centre, mixed as in the shelves,
            // so the centre gets 1 + (mu - 1) = mu. Since zeta depends on mu, the bandwidth moves
            // with the gain.
            const auto zeta = 4.0 / (1.0 + mu);
            const auto t = zeta * clampedTan (theta / (2.0 * q));
            const auto beta = 0.5 * (1.0 - t) / (1.0 + t);
            const auto gamma = (0.5 + beta) * cosTheta;
            a0 = 0.5 - beta;
            a2 = -(0.5 - beta);
            b1 = -2.0 * gamma;
            b2 = 2.0 * beta;
            c0 = mu - 1.0;
            d0 = 1.0;
            break;
        }

        case PeakingConstantQ:
            // The whole curve lies in the section here, so c0 keeps its 1 and d0 its 0. The
            // gain-only path calls the same helper and must arrive at the same numbers.
            designPeakingConstantQ (c, k, q, mu, gainDb);
            break;

        case LinkwitzRileyLowPass2:
        case LinkwitzRileyHighPass2:
        {
            // delta equals (kk + omega) squared, so both poles coincide. At a quarter of the rate
            // kk equals omega and the low-pass becomes 1/4, 1/2, 1/4 without feedback, a gain of
            // 0.5 (-6 dB) at fc. The high-pass has the same level there but opposite phase.
            const auto omega = pi * fc;
            const auto kk = omega / std::tan (pi * fc / fs);
            const auto delta = kk * kk + omega * omega + 2.0 * kk * omega;
            const auto numerator = settings.type == LinkwitzRileyLowPass2 ? omega * omega : kk * kk;
            a0 = numerator / delta;
            a1 = (settings.type == LinkwitzRileyLowPass2 ? 2.0 : -2.0) * numerator / delta;
            a2 = numerator / delta;
            b1 = (2.0 * omega * omega - 2.0 * kk * kk) / delta;
            b2 = (kk * kk + omega * omega - 2.0 * kk * omega) / delta;
            break;
        }

        case AllPass1:
        {
            // The numerator is the denominator reversed, so the level is 1 at every frequency and
            // only the phase turns. At a quarter of the rate alpha is 0 and the filter is a plain
            // one-sample delay. AllPass2 below follows the same pattern: a0 = b2, a1 = b1, a2 = 1.
            const auto alpha = (k - 1.0) / (k + 1.0);
            a0 = alpha;
            a1 = 1.0;
            b1 = alpha;
            break;
        }

        case AllPass2:
        {
            const auto t = clampedTan (pi * bandwidth / fs);
            const auto alpha = (t - 1.0) / (t + 1.0);
            const auto beta = -cosTheta;
            a0 = -alpha;
            a1 = beta * (1.0 - alpha);
            a2 = 1.0;
            b1 = beta * (1.0 - alpha);
            b2 = -alpha;
            break;
        }

        case ResonatorAllPole:
        case ResonatorWithZeros:
        {
            // b2 is the squared pole radius, so a narrower bandwidth moves the poles towards the
            // unit circle: 480 Hz at a 48 kHz rate gives about 0.939.
            b2 = std::exp (-2.0 * pi * bandwidth / fs);
            const auto poleScale = 4.0 * b2 / (1.0 + b2);
            b1 = -poleScale * cosTheta;

            if (settings.type == ResonatorAllPole)
            {
                // 1 - b1^2 / (4 b2), written without the division so that b2 = 0 stays finite;
                // rounding can take it a hair below 0 when the poles sit on the unit circle.
                const auto radicand = 1.0 - poleScale * cosTheta * cosTheta / (1.0 + b2);
                a0 = (1.0 - b2) * nonNegativeSqrt (radicand);
            }
            else
            {
                a0 = 1.0 - std::sqrt (b2);
                // Opposite a0 and a2 with a1 = 0 put zeros at 0 Hz and at Nyquist.
                a2 = -a0;
            }
            break;
        }

        case MatchedLowPass2A:
        case MatchedBandPass2A:
        {
            matchedPoles (theta, q, b1, b2);
            // bb0 and bb1 are the squared denominator at 0 Hz and at Nyquist, and the phi weights
            // combine them with bb2 into its squared size at fc. The low-pass then fits a gain of
            // 1 at 0 Hz and q at fc; the band-pass fits a gain of 1 at fc with its peak there.
            // Both divide by phi1, which the 1 Hz minimum frequency keeps above 0.
            const auto sinHalf = std::sin (theta / 2.0);
            const auto phi1 = sinHalf * sinHalf;
            const auto phi0 = 1.0 - phi1;
            const auto phi2 = 4.0 * phi0 * phi1;
            const auto bb0 = (1.0 + b1 + b2) * (1.0 + b1 + b2);
            const auto bb1 = (1.0 - b1 + b2) * (1.0 - b1 + b2);
            const auto bb2 = -4.0 * b2;
            const auto denominatorAtFc = bb0 * phi0 + bb1 * phi1 + bb2 * phi2;

            if (settings.type == MatchedLowPass2A)
            {
                const auto r1 = denominatorAtFc * q * q;
                const auto aa0 = bb0;
                const auto aa1 = (r1 - aa0 * phi0) / phi1;
                a0 = 0.5 * (nonNegativeSqrt (aa0) + nonNegativeSqrt (aa1));
                a1 = nonNegativeSqrt (aa0) - a0;
            }
            else
            {
                // Where the match has no real solution the negative radicands count as 0,
                // as the low-pass match does.
                const auto r2 = -bb0 + bb1 + 4.0 * (phi0 - phi1) * bb2;
                const auto aa2 = (denominatorAtFc - r2 * phi1) / (4.0 * phi1 * phi1);
                const auto aa1 = r2 + 4.0 * (phi1 - phi0) * aa2;
                a1 = -0.5 * nonNegativeSqrt (aa1);
                a0 = 0.5 * (nonNegativeSqrt (aa2 + a1 * a1) - a1);
                a2 = -a0 - a1;
            }
            break;
        }

        case MatchedLowPass2B:
        case MatchedBandPass2B:
        {
            matchedPoles (theta, q, b1, b2);
            // f0 is fc as a fraction of Nyquist, 0.5 for 12 kHz at a 48 kHz rate. r1 carries the
            // analogue filter's gain at Nyquist; the low-pass takes r0 for a gain of 1 at 0 Hz,
            // and in the band-pass a2 = -a0 - a1 forces a zero there.
            const auto f0 = theta / pi;
            const auto nyquistDenominator = std::sqrt ((1.0 - f0 * f0) * (1.0 - f0 * f0) + f0 * f0 / (q * q));

            if (settings.type == MatchedLowPass2B)
            {
                const auto r0 = 1.0 + b1 + b2;
                const auto r1 = (1.0 - b1 + b2) * f0 * f0 / nyquistDenominator;
                a0 = (r0 + r1) / 2.0;
                a1 = r0 - a0;
            }
            else
            {
                const auto r0 = (1.0 + b1 + b2) / (pi * f0 * q);
                const auto r1 = (1.0 - b1 + b2) * (f0 / q) / nyquistDenominator;
                a1 = -r1 / 2.0;
                a0 = (r0 - a1) / 2.0;
                a2 = -a0 - a1;
            }
            break;
        }

        case ImpulseInvariantLowPass1:
        {
            const auto e = std::exp (-theta);
            a0 = 1.0 - e;
            b1 = -e;
            break;
        }

        case ImpulseInvariantLowPass2:
        {
            // The three branches find the same two quantities for complex, double and real poles,
            // split at q = 0.5, where h is exactly 1 and the first formula would divide 0 by 0.
            const auto h = 1.0 / (2.0 * q);
            double pSinOverW, pCos;

            if (h < 1.0)
            {
                const auto w = std::sqrt (1.0 - h * h);
                const auto p = std::exp (-theta * h);
                pSinOverW = p * std::sin (w * theta) / w;
                pCos = p * std::cos (w * theta);
            }
            else if (h == 1.0)
            {
                // The limit of sin (w t) / w as w goes to 0.
                const auto p = std::exp (-theta);
                pSinOverW = p * theta;
                pCos = p;
            }
            else
            {
                // Below Q = 0.5 the poles are real: sin and cos of the imaginary w become sinh and
                // cosh, written with exponentials of differences so that a large h stays finite.
                const auto r = std::sqrt (h * h - 1.0);
                const auto slow = std::exp (-theta / (h + r));
                const auto fast = std::exp (-(h + r) * theta);
                pSinOverW = (slow - fast) / (2.0 * r);
                pCos = (slow + fast) / 2.0;
            }

            a1 = -2.0 * (theta / 2.0) * pSinOverW;
            b1 = -2.0 * pCos;
            b2 = std::exp (-2.0 * theta * h);
            break;
        }

        default:
            break;
    }

    // Must come before the hand-over, so that the section and the stored set agree.
    flushTinyCoefficients (c);
    biquad.setCoefficients (c);
    return true;
}

void AudioFilter::setGains (const float* gainsDb, int numGains, FilterCoefficients* designs)
{
    const auto writeDesign = [this] (FilterCoefficients& design)
    {
        // The section supplies a0 to b2; c0 and d0 are applied outside it and therefore come from
        // this filter's own set.
        design = biquad.getCoefficients();
        design[coeffC0] = coefficients[coeffC0];
        design[coeffD0] = coefficients[coeffD0];
    };

    const auto fs = sampleRate;
    // The cached tangent is valid only for the frequency and rate it was computed for. The
    // frequency is clamped before comparing, so 30 kHz at a 48 kHz rate is matched as 23520 Hz. q
    // is not tested because the design below takes it afresh. Nothing in the loop changes these
    // conditions, so one check covers the run.
    const auto designed = settings.type == PeakingConstantQ && fs > 0.0 && std::isfinite (fs) &&
                          designedFrequency (settings.frequency, fs) == trigFrequency && fs == trigRate;

    if (! designed)
    {
        for (int i = 0; i < numGains; ++i)
        {
            setGain ((double) gainsDb[i]);
            writeDesign (designs[i]);
        }

        return;
    }

    // setGain's fast path inline, sample after sample.
    const auto q = std::clamp (settings.q, minimumQ, maximumQ);

    for (int i = 0; i < numGains; ++i)
    {
        const auto gainDb = (double) gainsDb[i];

        if (gainDb != settings.gainDb)
        {
            settings.gainDb = gainDb;
            auto& c = coefficients;
            c.fill (0.0);
            c[coeffC0] = 1.0;
            designPeakingConstantQ (c, trigTan, q, std::pow (10.0, gainDb / 20.0), gainDb);
            flushTinyCoefficients (c);
            biquad.setCoefficients (c);
        }

        // Also runs when the gain did not change, so each entry of designs is filled.
        writeDesign (designs[i]);
    }
}

void AudioFilter::setGain (double gainDb)
{
    const auto fs = sampleRate;
    const auto designed = settings.type == PeakingConstantQ && fs > 0.0 && std::isfinite (fs) &&
                          designedFrequency (settings.frequency, fs) == trigFrequency && fs == trigRate;

    if (! designed)
    {
        // The gain is changed in a copy: writing it to settings first would make setParameters see
        // equal settings and skip the design.
        auto newSettings = settings;
        newSettings.gainDb = gainDb;
        setParameters (newSettings);
        return;
    }

    if (gainDb == settings.gainDb)
        return;

    settings.gainDb = gainDb;

    // calculateCoefficients' steps for this design: the cleared set, the design, the flush.
    auto& c = coefficients;
    // The fill also sets d0 to 0, and a0 needs no start value because the helper writes it.
    c.fill (0.0);
    c[coeffC0] = 1.0;
    designPeakingConstantQ (c, trigTan, std::clamp (settings.q, minimumQ, maximumQ),
                            std::pow (10.0, gainDb / 20.0), gainDb);
    flushTinyCoefficients (c);
    biquad.setCoefficients (c);
}
} // namespace KDSP
