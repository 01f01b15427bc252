/*
 * Compares the filter designs with formulas worked out independently, and then checks the running
 * filters. Most design tests read the coefficients of a filter, evaluate its transfer function on
 * the unit circle and compare the magnitude with the expected one. Others send an impulse or a
 * sine through it and look at the samples. The remaining tests cover when a design is
 * recalculated, extreme settings, the different biquad forms, and the two shelves run in series.
 */
#include "DSP/AudioFilter.h"
#include "CleanSamples.h"
#include "DSP/Biquad.h"
#include "DSP/TwoBandShelvingFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <vector>

using namespace KDSP;

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;
const double sampleRates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

// The defaults suit designs that ignore Q or gain. 0.707 is also the value that a filter puts in
// place of a Q that is not positive.
AudioFilterSettings makeSettings (int type, double frequency, double q = 0.707, double gainDb = 0.0)
{
    AudioFilterSettings s;
    s.type = type;
    s.frequency = frequency;
    s.q = q;
    s.gainDb = gainDb;
    return s;
}

/** A filter reset and designed at the given rate (setSampleRate forces the design even for default settings).
 */
AudioFilter makeFilter (double sampleRate, const AudioFilterSettings& s)
{
    AudioFilter filter;
    // The rate has to be known before the settings arrive, because setParameters designs with the
    // rate stored at that moment and reset itself does not design.
    filter.reset (sampleRate);
    filter.setParameters (s);
    filter.setSampleRate (sampleRate);
    return filter;
}

/** The complete response c0 * H(z) + d0 at the normalised angular frequency w. */
std::complex<double> responseAt (const FilterCoefficients& c, double w)
{
    // On the unit circle z is e^(jw), so a delay of one sample is a turn by -w, and a delay of two
    // samples is its square.
    const auto z1 = std::polar (1.0, -w);
    const auto z2 = z1 * z1;
    // The denominator starts with 1 and adds the B terms, so the running filter has to subtract
    // them in its feedback.
    const auto section =
        (c[coeffA0] + c[coeffA1] * z1 + c[coeffA2] * z2) / (1.0 + c[coeffB1] * z1 + c[coeffB2] * z2);
    // C0 scales the filtered signal and D0 adds the unfiltered input. Leaving them out would give
    // wrong results for designs that mix the two, such as the shelves.
    return c[coeffC0] * section + c[coeffD0];
}

double magnitudeAt (const AudioFilter& filter, double frequency)
{
    // Takes the rate from the filter itself, so the frequency in Hz is converted with the same
    // rate that the design used.
    return std::abs (responseAt (filter.getCoefficients(), 2.0 * pi * frequency / filter.getSampleRate()));
}

/** Steady-state gain for a sine that fits the window exactly, measured by one DFT bin. */
double measuredGain (IAudioSignalProcessor& processor, int bin)
{
    constexpr int windowLength = 4096;
    // A whole number of cycles fits the window, so the sine falls into a single bin and no window
    // function is needed. At 48000 Hz, bin 85 is 85 * 48000 / 4096, or about 996 Hz.
    const auto w = 2.0 * pi * bin / windowLength;

    for (int n = 0; n < 8 * windowLength; ++n) // settle
        processor.processSample (std::sin (w * n));

    std::complex<double> sum;
    // Counting from 0 again causes no jump in the sine, because the settling run also covered
    // whole cycles. The multiplication by the turning phasor picks out this one frequency.
    for (int n = 0; n < windowLength; ++n)
        sum += processor.processSample (std::sin (w * n)) * std::polar (1.0, -w * n);

    // A sine of amplitude 1 sums to half the window length in its bin, so the factor 2 /
    // windowLength turns the sum into the gain.
    return 2.0 * std::abs (sum) / windowLength;
}

//==============================================================================
/** Textbook closed-form magnitudes of the designs that have one over the whole band. */
struct ClosedForm
{
    int type;
    const char* name;
    // The arguments are sample rate, cutoff, Q, linear gain and probe frequency, in that order.
    // All forms share this signature, and those that do not need Q or gain ignore them.
    std::function<double (double fs, double fc, double q, double mu, double f)> magnitude;
};

double warpedRatio (double fs, double fc, double f)
{
    // The bilinear transform bends the frequency axis by a tangent. Taking the ratio of the two
    // tangents gives the matching analog frequency in units of the cutoff, which is exactly 1 at
    // fc.
    return std::tan (pi * f / fs) / std::tan (pi * fc / fs);
}

double resonantDenominator (double omega, double q)
{
    // The magnitude of 1 - omega^2 + j omega/q, the common denominator of the second-order
    // designs. At omega = 1 the first part vanishes and 1/q is left, so a low-pass has the gain q
    // there.
    return std::sqrt ((1.0 - omega * omega) * (1.0 - omega * omega) + (omega / q) * (omega / q));
}

const std::vector<ClosedForm>& closedForms()
{
    // Built on the first call and kept, so the references handed out stay valid.
    static const std::vector<ClosedForm> forms{
        { LowPass1, "LowPass1 (bilinear Butterworth n=1)",
          [] (double fs, double fc, double, double, double f)
          {
              const auto o = warpedRatio (fs, fc, f);
              return 1.0 / std::sqrt (1.0 + o * o);
          } },
        { HighPass1, "HighPass1",
          [] (double fs, double fc, double, double, double f)
          {
              const auto o = warpedRatio (fs, fc, f);
              return o / std::sqrt (1.0 + o * o);
          } },
        { LowPass2, "LowPass2 (bilinear 1/(s^2 + s/Q + 1))",
          [] (double fs, double fc, double q, double, double f)
          {
              const auto o = warpedRatio (fs, fc, f);
              return 1.0 / resonantDenominator (o, q);
          } },
        { HighPass2, "HighPass2",
          [] (double fs, double fc, double q, double, double f)
          {
              const auto o = warpedRatio (fs, fc, f);
              return o * o / resonantDenominator (o, q);
          } },
        { BandPass2, "BandPass2",
          [] (double fs, double fc, double q, double, double f)
          {
              const auto o = warpedRatio (fs, fc, f);
              return (o / q) / resonantDenominator (o, q);
          } },
        { BandStop2, "BandStop2",
          [] (double fs, double fc, double q, double, double f)
          {
              const auto o = warpedRatio (fs, fc, f);
              return std::abs (1.0 - o * o) / resonantDenominator (o, q);
          } },
        { ButterworthLowPass2, "ButterworthLowPass2 (n=2)",
          [] (double fs, double fc, double, double, double f)
          {
              const auto o = warpedRatio (fs, fc, f);
              return 1.0 / std::sqrt (1.0 + std::pow (o, 4.0));
          } },
        { ButterworthHighPass2, "ButterworthHighPass2",
          [] (double fs, double fc, double, double, double f)
          {
              const auto o = warpedRatio (fs, fc, f);
              return o * o / std::sqrt (1.0 + std::pow (o, 4.0));
          } },
        { ButterworthBandPass2, "ButterworthBandPass2 (bandwidth fc/Q)",
          [] (double fs, double fc, double q, double, double f)
          {
              const auto w = 2.0 * pi * f / fs;
              // u is 0 at the centre frequency, which gives a gain of 1, and it reaches 1 in size
              // at the band edges, which gives the -3 dB points.
              const auto u = (std::cos (w) - std::cos (2.0 * pi * fc / fs)) /
                             (std::sin (w) * std::tan (pi * fc / q / fs));
              return 1.0 / std::sqrt (1.0 + u * u);
          } },
        { ButterworthBandStop2, "ButterworthBandStop2",
          [] (double fs, double fc, double q, double, double f)
          {
              const auto w = 2.0 * pi * f / fs;
              const auto d = std::cos (w) - std::cos (2.0 * pi * fc / fs);
              const auto e = std::sin (w) * std::tan (pi * fc / q / fs);
              // This is |u| / sqrt(1 + u^2) with u = d / e, the counterpart of the band-pass. It
              // is 0 at the centre, where d vanishes.
              return std::abs (d) / std::sqrt (d * d + e * e);
          } },
        { LowShelf, "LowShelf (first-order shelf (s + mu)/(s + 1))",
          [] (double fs, double fc, double, double mu, double f)
          {
              // The corner moves with the gain. Far below it o goes to 0 and the result is mu, and
              // far above it the result goes to 1.
              const auto o = (1.0 + mu) / 4.0 * warpedRatio (fs, fc, f);
              return std::sqrt ((mu * mu + o * o) / (1.0 + o * o));
          } },
        { HighShelf, "HighShelf",
          [] (double fs, double fc, double, double mu, double f)
          {
              // The factor is the inverse of the one for the low shelf, and so are the ends: the
              // result is 1 at DC and goes to mu at high frequencies.
              const auto o = 4.0 / (1.0 + mu) * warpedRatio (fs, fc, f);
              return std::sqrt ((1.0 + mu * mu * o * o) / (1.0 + o * o));
          } },
        { PeakingNonConstantQ, "PeakingNonConstantQ (1 + (mu - 1) * band-pass)",
          [] (double fs, double fc, double q, double mu, double f)
          {
              const auto w = 2.0 * pi * f / fs;
              const auto theta = 2.0 * pi * fc / fs;
              const auto t = 4.0 / (1.0 + mu) * std::tan (theta / (2.0 * q));
              // u is 0 at the centre, where the result is mu, and grows without limit towards DC
              // and Nyquist, where the result goes to 1.
              const auto u = (std::cos (w) - std::cos (theta)) / (std::sin (w) * t);
              return std::sqrt ((mu * mu + u * u) / (1.0 + u * u));
          } },
        { PeakingConstantQ, "PeakingConstantQ (bilinear (s^2 + mu s/Q + 1)/(s^2 + s/Q + 1), cut inverted)",
          [] (double fs, double fc, double q, double mu, double f)
          {
              const auto o = warpedRatio (fs, fc, f);
              const auto boost = mu >= 1.0;
              // For a boost the numerator gets the lower Q, and for a cut the denominator does, so
              // the gain at fc is denQ / numQ = mu both ways. With q = 3 and mu = 2 the numerator
              // has 1.5 and the ratio is 2; with mu = 0.5 the denominator has 1.5 and the ratio is
              // 0.5.
              const auto numQ = boost ? q / mu : q;
              const auto denQ = boost ? q : q * mu;
              return resonantDenominator (o, numQ) / resonantDenominator (o, denQ);
          } },
        { LinkwitzRileyLowPass2, "LinkwitzRileyLowPass2 (squared first-order Butterworth)",
          [] (double fs, double fc, double, double, double f)
          {
              const auto o = warpedRatio (fs, fc, f);
              // The square of the first-order magnitude, so the gain at fc is 0.5, or -6 dB, and
              // not -3 dB.
              return 1.0 / (1.0 + o * o);
          } },
        { LinkwitzRileyHighPass2, "LinkwitzRileyHighPass2",
          [] (double fs, double fc, double, double, double f)
          {
              const auto o = warpedRatio (fs, fc, f);
              return o * o / (1.0 + o * o);
          } },
        { AllPass1, "AllPass1", [] (double, double, double, double, double) { return 1.0; } },
        { AllPass2, "AllPass2", [] (double, double, double, double, double) { return 1.0; } },
        { ImpulseInvariantLowPass1, "ImpulseInvariantLowPass1 (one pole at e^-theta, unity DC)",
          [] (double fs, double fc, double, double, double f)
          {
              const auto p = std::exp (-2.0 * pi * fc / fs);
              // The numerator 1 - p scales the gain at DC to 1, where the root is also 1 - p. The
              // shape follows the exponential pole and not the tangent of the bilinear designs.
              return (1.0 - p) / std::sqrt (1.0 - 2.0 * p * std::cos (2.0 * pi * f / fs) + p * p);
          } },
    };
    return forms;
}
} // namespace

//==============================================================================
TEST (AudioFilterDesign, ClosedFormDesignsMatchTheirAnalyticMagnitudeAtAllRates)
{
    const double cutoffs[] = { 100.0, 1000.0, 6000.0 };
    const double qs[] = { 0.5, 0.707, 3.0 };
    const double gains[] = { -12.0, 6.0, 18.0 };
    // Multiples of the cutoff, so each design is probed below, at and above its corner whatever
    // the cutoff is.
    const double probeRatios[] = { 0.05, 0.3, 0.7, 1.0, 1.4, 3.0, 9.0 };

    for (const auto& form : closedForms())
        for (auto fs : sampleRates)
            for (auto fc : cutoffs)
                for (auto q : qs)
                    for (auto gainDb : gains)
                    {
                        const auto filter = makeFilter (fs, makeSettings (form.type, fc, q, gainDb));
                        // The formulas take the gain as a factor: 6 dB is about 1.995 and -12 dB
                        // about 0.251.
                        const auto mu = std::pow (10.0, gainDb / 20.0);

                        for (auto ratio : probeRatios)
                        {
                            const auto f = fc * ratio;
                            // Leaves out points close to or above Nyquist, where the tangents grow
                            // very large. For fc = 6000 and ratio 9, the 54000 Hz point is skipped
                            // at 96000 Hz, where the limit is 43200, but tested at 192000 Hz.
                            if (f > 0.45 * fs)
                                continue;

                            const auto expected = form.magnitude (fs, fc, q, mu, f);
                            // The tolerance is relative for gains above 1 and absolute below, so
                            // that values near 0, such as the centre of a notch, can be compared
                            // too.
                            EXPECT_NEAR (magnitudeAt (filter, f), expected, 1.0e-7 * std::max (1.0, expected))
                                << form.name << " fs " << fs << " fc " << fc << " q " << q << " gain "
                                << gainDb << " at " << f << " Hz";
                        }
                    }
}

TEST (AudioFilterDesign, PointMatchedDesignsHitTheirStatedMagnitudes)
{
    const double cutoffs[] = { 200.0, 2000.0, 8000.0 };
    const double qs[] = { 0.707, 2.0, 5.0 };

    for (auto fs : sampleRates)
        for (auto fc : cutoffs)
            for (auto q : qs)
            {
                // The cutoff as a fraction of Nyquist, not of the sample rate: 2000 Hz at 48000 Hz
                // gives about 0.083.
                const auto f0 = 2.0 * fc / fs;
                // This is the analog denominator at Nyquist multiplied by f0^2. Nyquist lies at
                // 1/f0 in units of the cutoff, so the low-pass gain there becomes f0^2 /
                // analogAtNyquist and the band-pass gain (f0 / q) / analogAtNyquist.
                const auto analogAtNyquist =
                    std::sqrt ((1.0 - f0 * f0) * (1.0 - f0 * f0) + f0 * f0 / (q * q));
                // Designs a fresh filter for each probe, so the checks below do not depend on each
                // other or on their order.
                const auto at = [&] (int type, double f)
                { return magnitudeAt (makeFilter (fs, makeSettings (type, fc, q)), f); };
                const auto where = ::testing::Message() << "fs " << fs << " fc " << fc << " q " << q;

                // One pole, unity DC gain, -3 dB at fc.
                EXPECT_NEAR (at (OnePoleLowPass, 0.0), 1.0, 1.0e-9) << where;
                EXPECT_NEAR (at (OnePoleLowPass, fc), std::sqrt (0.5), 1.0e-9) << where;

                // The compensated resonant low-pass sits r/2 dB below unity at DC, the plain one at unity.
                const auto r = q > 0.707 ? 20.0 * std::log10 (q * q / std::sqrt (q * q - 0.25)) : 0.0;
                // r is a level in dB, and dividing by 40 takes half of it before the change to a
                // factor. For q = 2, r is about 6.3 dB and the gain at DC about 0.696. For q =
                // 0.707, r is 0 and the gain is 1.
                EXPECT_NEAR (at (ResonantLowPass2, 0.0), std::pow (10.0, -r / 40.0), 1.0e-9) << where;
                EXPECT_NEAR (at (ResonantLowPass2Uncompensated, 0.0), 1.0, 1.0e-9) << where;

                // The all-pole resonator peaks at fc with unity gain.
                EXPECT_NEAR (at (ResonatorAllPole, fc), 1.0, 1.0e-9) << where;
                EXPECT_LT (at (ResonatorAllPole, fc * 0.98), 1.0) << where;
                EXPECT_LT (at (ResonatorAllPole, fc * 1.02), 1.0) << where;

                // The resonator with zeros blocks DC and Nyquist; once narrow it peaks at fc with about unity
                // gain.
                EXPECT_NEAR (at (ResonatorWithZeros, 0.0), 0.0, 1.0e-12) << where;
                EXPECT_NEAR (at (ResonatorWithZeros, fs / 2.0), 0.0, 1.0e-9) << where;
                // With a low Q the band is wide and its top need not lie at fc, so the peak is
                // checked for the narrowest case alone.
                if (q >= 5.0)
                {
                    EXPECT_NEAR (at (ResonatorWithZeros, fc), 1.0, 0.1) << where;
                    EXPECT_GT (at (ResonatorWithZeros, fc), at (ResonatorWithZeros, fc * 0.9)) << where;
                    EXPECT_GT (at (ResonatorWithZeros, fc), at (ResonatorWithZeros, fc * 1.1)) << where;
                }

                // Matched low-passes: unity DC; A matches the analog gain Q at fc, B the analog gain at
                // Nyquist.
                EXPECT_NEAR (at (MatchedLowPass2A, 0.0), 1.0, 1.0e-9) << where;
                // The gain at fc equals q itself, so the tolerance grows with q.
                EXPECT_NEAR (at (MatchedLowPass2A, fc), q, 1.0e-7 * q) << where;
                EXPECT_NEAR (at (MatchedLowPass2B, 0.0), 1.0, 1.0e-9) << where;
                EXPECT_NEAR (at (MatchedLowPass2B, fs / 2.0), f0 * f0 / analogAtNyquist, 1.0e-9) << where;

                // Matched band-passes: a zero at DC; A is unity at fc, B matches the analog gain at Nyquist.
                EXPECT_NEAR (at (MatchedBandPass2A, 0.0), 0.0, 1.0e-9) << where;
                EXPECT_NEAR (at (MatchedBandPass2A, fc), 1.0, 1.0e-7) << where;
                EXPECT_NEAR (at (MatchedBandPass2B, 0.0), 0.0, 1.0e-9) << where;
                EXPECT_NEAR (at (MatchedBandPass2B, fs / 2.0), (f0 / q) / analogAtNyquist, 1.0e-9) << where;
            }
}

TEST (AudioFilterDesign, ImpulseInvariantDesignsSampleTheAnalogImpulseResponse)
{
    for (auto fs : sampleRates)
        for (auto q : { 0.3, 0.5, 0.707, 4.0 })
        {
            const auto fc = 1500.0;
            // The angle that the cutoff turns per sample. It stands for w0 * T, which is why no
            // separate sample period appears in the expected values.
            const auto theta = 2.0 * pi * fc / fs;
            auto first = makeFilter (fs, makeSettings (ImpulseInvariantLowPass1, fc, q));
            auto second = makeFilter (fs, makeSettings (ImpulseInvariantLowPass2, fc, q));

            // The damping, which selects the branch below: q = 4 gives 0.125, q = 0.707 just under
            // 1, q = 0.5 exactly 1, and q = 0.3 about 1.67.
            const auto h = 1.0 / (2.0 * q);
            for (int n = 0; n < 64; ++n)
            {
                const auto x = n == 0 ? 1.0 : 0.0;

                // First order: (1 - e) e^n, a decaying exponential at the analog rate.
                const auto e = std::exp (-theta);
                // Each call moves the filter on by one sample, so the loop must call it exactly
                // once for each n to stay in step with the formula.
                EXPECT_NEAR (first.processSample (x), (1.0 - e) * std::pow (e, n), 1.0e-12);

                // Second order: T * h_a(nT) of w0^2 / (s^2 + 2 h w0 s + w0^2), with the real-pole
                // (sinh) form below Q = 0.5 and the critically damped form at Q = 0.5.
                double expected;
                if (h < 1.0)
                {
                    const auto w = std::sqrt (1.0 - h * h);
                    // With complex poles the response is a damped sine. It is 0 at n = 0, so the
                    // impulse does not show in the output until the next sample.
                    expected = theta / w * std::exp (-h * theta * n) * std::sin (w * theta * n);
                }
                else if (h == 1.0)
                {
                    // The exact comparison with 1.0 can be relied on, because 1 / (2 * 0.5) has no
                    // rounding error. Without this case w would be 0 and the other two forms would
                    // divide by it.
                    expected = theta * theta * n * std::exp (-theta * n);
                }
                else
                {
                    const auto w = std::sqrt (h * h - 1.0);
                    expected = theta / w * std::exp (-h * theta * n) * std::sinh (w * theta * n);
                }

                // Only the magnitude: this design carries an inverted polarity.
                EXPECT_NEAR (std::abs (second.processSample (x)), std::abs (expected), 1.0e-9)
                    << "fs " << fs << " q " << q << " n " << n;
            }
        }
}

TEST (AudioFilterDesign, ResonantLowPassPeaksNearCutoff)
{
    for (auto fs : sampleRates)
        for (auto type : { ResonantLowPass2, ResonantLowPass2Uncompensated })
        {
            const auto fc = 1000.0;
            const auto filter = makeFilter (fs, makeSettings (type, fc, 4.0));
            double peakFrequency = 0.0, peak = 0.0;
            // Searches in steps of 1 Hz for the highest magnitude. It starts an octave below the
            // cutoff and ends just short of an octave above it.
            for (double f = 500.0; f < 2000.0; f += 1.0)
                if (const auto m = magnitudeAt (filter, f); m > peak)
                {
                    peak = m;
                    peakFrequency = f;
                }

            // A resonant low-pass peaks slightly below its cutoff. For Q = 4 the analog peak is at
            // sqrt(1 - 1/32) of fc, or about 984 Hz, well inside the 5 percent allowed.
            EXPECT_NEAR (peakFrequency, fc, 0.05 * fc) << "fs " << fs;
            // Dividing by the gain at DC makes the check fit both types, since the compensated one
            // is lowered as a whole.
            EXPECT_GT (peak / magnitudeAt (filter, 0.0), 3.0) << "fs " << fs;
        }
}

TEST (AudioFilterDesign, LinkwitzRileyPairSumsFlatWhenTheHighPassIsInverted)
{
    // Second-order Linkwitz-Riley sections are squared first-order Butterworths, 1/(1 + s)^2 and
    // s^2/(1 + s)^2, so the high-pass sits 180 degrees from the low-pass at every frequency.
    // LP + HP = (1 + s^2)/(1 + s)^2 notches at fc; LP - HP = (1 - s^2)/(1 + s)^2 = (1 - s)/(1 + s)
    // is an all-pass, so the flat sum of this order needs one band inverted.
    for (auto fs : sampleRates)
        for (auto fc : { 80.0, 1000.0, 5000.0 })
        {
            const auto low = makeFilter (fs, makeSettings (LinkwitzRileyLowPass2, fc));
            const auto high = makeFilter (fs, makeSettings (LinkwitzRileyHighPass2, fc));

            for (auto f : { 20.0, fc * 0.5, fc, fc * 2.0, 0.4 * fs })
            {
                const auto w = 2.0 * pi * f / fs;
                // The complex responses are needed here. The magnitudes alone could not show
                // whether the two bands add up or cancel.
                const auto lp = responseAt (low.getCoefficients(), w);
                const auto hp = responseAt (high.getCoefficients(), w);
                EXPECT_NEAR (std::abs (lp - hp), 1.0, 1.0e-9) << "fs " << fs << " fc " << fc << " f " << f;
            }

            const auto wc = 2.0 * pi * fc / fs;
            // At fc both bands have the magnitude 0.5 and opposite signs, so the plain sum is 0.
            EXPECT_NEAR (
                std::abs (responseAt (low.getCoefficients(), wc) + responseAt (high.getCoefficients(), wc)),
                0.0, 1.0e-9);

            // The same holds for the processed signal, sample by sample, after an impulse.
            auto lowRun = low;
            // The designs are const and have processed nothing, so these copies start with cleared
            // state and can be run without changing the originals.
            auto highRun = high;
            std::vector<double> difference;
            for (int n = 0; n < 2048; ++n)
            {
                const auto x = n == 0 ? 1.0 : 0.0;
                difference.push_back (lowRun.processSample (x) - highRun.processSample (x));
            }
            double energy = 0.0;
            for (auto v : difference)
                energy += v * v;
            // The tolerance leaves room for the part of the response that is cut off after 2048
            // samples.
            EXPECT_NEAR (energy, 1.0, 1.0e-3) << "an all-pass keeps the impulse's energy";
        }
}

TEST (AudioFilterDesign, AllPassTwoTurnsHalfACycleAtCentre)
{
    for (auto fs : sampleRates)
    {
        const auto filter = makeFilter (fs, makeSettings (AllPass2, 2000.0, 1.0));
        const auto h = responseAt (filter.getCoefficients(), 2.0 * pi * 2000.0 / fs);
        // A gain of -1 with no imaginary part is a turn of exactly 180 degrees at full level. The
        // magnitude test for this type would not notice a wrong phase.
        EXPECT_NEAR (h.real(), -1.0, 1.0e-9);
        EXPECT_NEAR (h.imag(), 0.0, 1.0e-9);
    }
}

TEST (AudioFilterDesign, ProcessedSineHasTheDesignedGain)
{
    const auto fs = 48000.0;
    // Joins the two ways of checking: the gain read from the coefficients must agree with the one
    // measured on real samples, so that coefficients and processing cannot drift apart.
    const std::vector<AudioFilterSettings> designs{
        makeSettings (LowPass2, 1000.0, 2.0),
        makeSettings (PeakingConstantQ, 3000.0, 1.5, 9.0),
        makeSettings (PeakingNonConstantQ, 3000.0, 1.5, -9.0),
        makeSettings (LowShelf, 300.0, 0.707, 12.0),
        makeSettings (ButterworthBandPass2, 2000.0, 4.0),
        makeSettings (ResonatorAllPole, 1200.0, 8.0),
        makeSettings (MatchedLowPass2A, 5000.0, 3.0),
    };

    for (const auto& s : designs)
        for (auto bin : { 20, 85, 170, 400 })
        {
            // Each bin gets a new filter, so nothing is left over from the previous sine.
            auto filter = makeFilter (fs, s);
            // The bin is turned into Hz with the window length of measuredGain. The 4096 here has
            // to change together with windowLength there.
            const auto expected = magnitudeAt (filter, bin * fs / 4096.0);
            EXPECT_NEAR (measuredGain (filter, bin), expected, 1.0e-6 * std::max (1.0, expected))
                << "type " << s.type << " bin " << bin;
        }
}

TEST (AudioFilterDesign, ZeroDecibelShelvesAndPeaksPassUnchanged)
{
    for (auto fs : sampleRates)
        for (auto type : { LowShelf, HighShelf, PeakingNonConstantQ, PeakingConstantQ })
        {
            auto filter = makeFilter (fs, makeSettings (type, 1000.0, 1.3, 0.0));
            const auto& c = filter.getCoefficients();

            if (type == PeakingConstantQ)
            {
                // This type mixes in no dry signal. At 0 dB its numerator equals its denominator,
                // so the two cancel, and the samples match except for rounding.
                EXPECT_EQ (c[coeffA0], 1.0);
                EXPECT_EQ (c[coeffA1], c[coeffB1]);
                EXPECT_EQ (c[coeffA2], c[coeffB2]);
            }
            else
            {
                // These types switch off the filtered part and let the input through, so at 0 dB
                // the section has no influence on the output.
                EXPECT_EQ (c[coeffC0], 0.0);
                EXPECT_EQ (c[coeffD0], 1.0);
            }

            for (int n = 0; n < 500; ++n)
            {
                const auto x = std::sin (0.37 * n) + (n == 3 ? 1.0 : 0.0);
                EXPECT_NEAR (filter.processSample (x), x, 1.0e-12) << "type " << type;
            }
        }
}

TEST (AudioFilterDesign, ConstantQPeakBoostAndCutMirror)
{
    for (auto fs : sampleRates)
    {
        const auto boost = makeFilter (fs, makeSettings (PeakingConstantQ, 1500.0, 2.0, 6.0));
        const auto cut = makeFilter (fs, makeSettings (PeakingConstantQ, 1500.0, 2.0, -6.0));

        // Steps by a factor of 1.3, which spreads the probes evenly over the octaves. A gain of g
        // for the boost has to meet 1/g for the cut at each of them.
        for (double f = 10.0; f < 0.45 * fs; f *= 1.3)
            EXPECT_NEAR (magnitudeAt (boost, f) * magnitudeAt (cut, f), 1.0, 1.0e-9)
                << "fs " << fs << " f " << f;

        // Fixes the actual height, because two flat filters would also pass the mirror check
        // above.
        EXPECT_NEAR (20.0 * std::log10 (magnitudeAt (boost, 1500.0)), 6.0, 1.0e-9);
    }
}

//==============================================================================
TEST (AudioFilterState, UndesignedFilterIsSilent)
{
    AudioFilter filter;
    // A new filter has all coefficients at 0, including the one for the dry signal, so it blocks
    // the audio until it has been designed. Calling reset does not change that.
    for (auto c : filter.getCoefficients())
        EXPECT_EQ (c, 0.0);

    filter.reset (48000.0);
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ (filter.processSample (n == 0 ? 1.0 : 0.5), 0.0);
}

TEST (AudioFilterState, EqualSettingsDoNotRecalculate)
{
    AudioFilter filter;
    filter.reset (44100.0);
    filter.setParameters (makeSettings (LowPass2, 2000.0, 1.0, 0.0));
    const auto designedAt44k = filter.getCoefficients();

    // reset takes the new rate without redesigning, so a redesign shows as changed coefficients.
    filter.reset (96000.0);
    // Shows what a caller must know: after reset with a new rate, sending the same settings again
    // keeps the old design. Either a setting has to differ or setSampleRate has to be called.
    filter.setParameters (makeSettings (LowPass2, 2000.0, 1.0, 0.0));
    EXPECT_EQ (filter.getCoefficients(), designedAt44k);

    // The gain is compared too, even for a type that ignores it.
    filter.setParameters (makeSettings (LowPass2, 2000.0, 1.0, 3.0));
    EXPECT_NE (filter.getCoefficients(), designedAt44k);
    // The redesign used 96000 Hz. The 3 dB caused it but had no influence on the values, which are
    // those of a low-pass with no gain.
    EXPECT_EQ (filter.getCoefficients(),
               makeFilter (96000.0, makeSettings (LowPass2, 2000.0, 1.0)).getCoefficients());
}

TEST (AudioFilterState, NonPositiveQBecomesDefault)
{
    for (auto q : { 0.0, -3.0 })
    {
        AudioFilter filter;
        filter.reset (48000.0);
        filter.setParameters (makeSettings (BandPass2, 1000.0, q));
        // The stored setting itself is replaced, so a caller that reads it back sees 0.707 and not
        // the value it sent. A frequency that is too high is treated differently and stays as it
        // was given.
        EXPECT_EQ (filter.getParameters().q, 0.707);
        EXPECT_EQ (filter.getCoefficients(),
                   makeFilter (48000.0, makeSettings (BandPass2, 1000.0, 0.707)).getCoefficients());
    }
}

TEST (AudioFilterState, ResetClearsStateAndKeepsDesign)
{
    auto filter = makeFilter (48000.0, makeSettings (LowPass2, 500.0, 2.0));
    const auto designed = filter.getCoefficients();
    std::vector<double> first, second;

    for (int n = 0; n < 32; ++n)
        first.push_back (filter.processSample (n == 0 ? 1.0 : 0.0));

    // The same rate is given again, so what is tested is the clearing of the state. The two runs
    // must agree exactly, as the same operations are repeated from the same start.
    filter.reset (48000.0);
    EXPECT_EQ (filter.getCoefficients(), designed);
    for (int n = 0; n < 32; ++n)
        second.push_back (filter.processSample (n == 0 ? 1.0 : 0.0));

    EXPECT_EQ (first, second);
}

TEST (AudioFilterState, UnknownTypeKeepsTheSectionButReturnsFalse)
{
    auto filter = makeFilter (48000.0, makeSettings (LowPass2, 500.0, 2.0));
    auto reference = filter;

    // The first value below the valid types and the first one above them.
    for (auto type : { -1, (int) numAudioFilterTypes })
    {
        // Works on a copy, so the second invalid type also starts from the good low-pass and not
        // from what the first one left.
        auto copy = filter;
        copy.setParameters (makeSettings (type, 500.0, 2.0));
        EXPECT_FALSE (copy.calculateCoefficients());

        // The own array is pass-through; the section still runs the last good design.
        const auto& c = copy.getCoefficients();
        EXPECT_EQ (c[coeffA0], 1.0);
        EXPECT_EQ (c[coeffC0], 1.0);
        EXPECT_EQ (c[coeffD0], 0.0);

        for (int n = 0; n < 16; ++n)
        {
            const auto x = n == 0 ? 1.0 : 0.0;
            EXPECT_EQ (copy.processSample (x), reference.processSample (x));
        }
        // The reference has moved on by 16 samples and must go back to the start for the next
        // type.
        reference = filter;
    }
}

//==============================================================================
TEST (AudioFilterRobustness, ExtremeParametersStayFiniteAndNormal)
{
    // Covers values below and at 0, around the Nyquist frequencies and far above them, which a
    // host or a modulation sum could produce.
    const double frequencies[] = { -1000.0, 0.0,     1.0e-9,  1.0,     20.0, 10000.0,
                                   22050.0, 23999.0, 48000.0, 96000.0, 1.0e9 };
    // The values close to 0.5 lie on both sides of the change between real and complex poles,
    // where a design that divides by the distance between them is at risk.
    const double qs[] = { 0.0,  1.0e-200, 1.0e-9, 1.0e-3, 0.01,   0.49,   0.5,
                          0.51, 0.707,    1.0,    30.0,   1000.0, 1.0e12, 1.0e200 };
    const double gains[] = { -48.0, 0.0, 48.0 };

    for (auto fs : sampleRates)
        for (int type = 0; type < numAudioFilterTypes; ++type)
            for (auto fc : frequencies)
                for (auto q : qs)
                    for (auto gainDb : gains)
                    {
                        auto filter = makeFilter (fs, makeSettings (type, fc, q, gainDb));
                        const auto where = ::testing::Message() << "type " << type << " fs " << fs << " fc "
                                                                << fc << " q " << q << " gain " << gainDb;

                        for (auto c : filter.getCoefficients())
                        {
                            ASSERT_TRUE (std::isfinite (c)) << where;
                            // Numbers below the smallest normal float are subnormal in single
                            // precision, and calculating with such values can be very slow on some
                            // processors. Coefficients must be exactly 0 or large enough.
                            ASSERT_TRUE (c == 0.0 || std::abs (c) >= smallestNormalFloat) << where;
                        }

                        // Poles inside or on the unit circle (the stability triangle), or the output would
                        // run away.
                        const auto& c = filter.getCoefficients();
                        // With a denominator of 1 + b1 z^-1 + b2 z^-2, both poles are inside the
                        // circle when |b2| < 1 and |b1| < 1 + b2. For b1 = -1.8 and b2 = 0.9 this
                        // holds, as 1.8 is below 1.9. The small allowance covers rounding and
                        // poles on the circle itself.
                        ASSERT_LE (std::abs (c[coeffB2]), 1.0 + 1.0e-9) << where;
                        ASSERT_LE (std::abs (c[coeffB1]), 1.0 + c[coeffB2] + 1.0e-9) << where;

                        for (int n = 0; n < 256; ++n)
                        {
                            // The impulse excites the whole band at once and the sine keeps the
                            // filter busy, so the output is checked both at the start and under a
                            // lasting signal.
                            const auto y =
                                filter.processSample ((n == 0 ? 1.0 : 0.0) + 0.5 * std::sin (0.1 * n));
                            ASSERT_TRUE (std::isfinite (y)) << where << " n " << n;
                            ASSERT_TRUE (y == 0.0 || std::abs (y) >= smallestNormalFloat)
                                << where << " n " << n;
                        }
                    }
}

TEST (AudioFilterRobustness, HighCutoffIsDesignedJustBelowNyquist)
{
    for (auto fs : sampleRates)
        for (auto type : { LowPass2, ButterworthLowPass2, LinkwitzRileyLowPass2, PeakingConstantQ })
        {
            // A cutoff equal to the sample rate must give the same design as one at 0.49 of it, so
            // 0.49 * fs is the highest frequency designed for. At 48000 Hz that is 23520 Hz.
            const auto atNyquist = makeFilter (fs, makeSettings (type, fs, 0.707, 6.0));
            const auto justBelow = makeFilter (fs, makeSettings (type, 0.49 * fs, 0.707, 6.0));
            EXPECT_EQ (atNyquist.getCoefficients(), justBelow.getCoefficients())
                << "type " << type << " fs " << fs;
            EXPECT_EQ (atNyquist.getParameters().frequency, fs) << "the stored setting keeps the value given";
        }
}

TEST (AudioFilterRobustness, TangentIsClampedForBandwidthsNearNyquist)
{
    for (auto fs : sampleRates)
        for (auto type : { ButterworthBandPass2, ButterworthBandStop2, PeakingNonConstantQ, AllPass2 })
        {
            // The bandwidth fc/Q, or theta / (2Q), passes pi/2 here.
            const auto wide = makeFilter (fs, makeSettings (type, 0.45 * fs, 0.2, 6.0));
            const auto wider = makeFilter (fs, makeSettings (type, 0.45 * fs, 0.1, 6.0));
            for (auto c : wide.getCoefficients())
                EXPECT_TRUE (std::isfinite (c));
            EXPECT_EQ (wide.getCoefficients(), wider.getCoefficients()) << "type " << type;
        }
}

//==============================================================================
TEST (BiquadForms, AllFormsGiveTheSameImpulseResponse)
{
    const FilterCoefficients sets[] = {
        { 0.2, 0.4, 0.2, -0.6, 0.3, 1.0, 0.0 },
        { 1.1, -1.7, 0.8, -1.8, 0.9, 1.0, 0.0 },
        makeFilter (48000.0, makeSettings (PeakingConstantQ, 300.0, 4.0, 12.0)).getCoefficients(),
    };

    for (const auto& c : sets)
    {
        // Indexed by the value of the form, which is why the loops depend on the four forms being
        // numbered from 0 without gaps.
        std::vector<double> responses[4];
        for (int form = Direct; form <= TransposedCanonical; ++form)
        {
            Biquad biquad;
            biquad.setForm (form);
            biquad.setCoefficients (c);
            biquad.reset (48000.0);
            // The second, negative impulse at sample 50 arrives after the section has been
            // running, so the forms are also compared with their delays already in use.
            for (int n = 0; n < 200; ++n)
                responses[form].push_back (biquad.processSample (n == 0 ? 1.0 : (n == 50 ? -0.5 : 0.0)));
        }

        // The direct form against the difference equation itself.
        EXPECT_NEAR (responses[Direct][0], c[coeffA0], 1.0e-15);
        // For an impulse the first output is A0. The second is then A1 times the previous input
        // minus B1 times that output, which also fixes the sign of the feedback.
        EXPECT_NEAR (responses[Direct][1], c[coeffA1] - c[coeffB1] * c[coeffA0], 1.0e-15);

        for (int form = Canonical; form <= TransposedCanonical; ++form)
            for (size_t n = 0; n < responses[0].size(); ++n)
                EXPECT_NEAR (responses[form][n], responses[Direct][n], 1.0e-12)
                    << "form " << form << " n " << n;
    }
}

TEST (BiquadForms, UnknownFormPassesThrough)
{
    Biquad biquad;
    biquad.setCoefficients ({ 0.5, 0.1, 0.1, 0.2, 0.1, 1.0, 0.0 });
    // Not one of the defined forms. The coefficients above would change the signal, so equal
    // output shows that they were not applied.
    biquad.setForm (7);
    for (auto x : { 1.0, -0.25, 3.0 })
        EXPECT_EQ (biquad.processSample (x), x);
}

TEST (BiquadForms, DecayReachesExactZeroWithoutSubnormals)
{
    for (int form = Direct; form <= TransposedCanonical; ++form)
    {
        Biquad biquad;
        biquad.setForm (form);
        // A single feedback term of one half, so the output after the impulse halves with each
        // sample.
        biquad.setCoefficients ({ 1.0, 0.0, 0.0, -0.5, 0.0, 1.0, 0.0 });
        biquad.reset (44100.0);

        auto y = biquad.processSample (1.0);
        int n = 0;
        // The limit matters: a double that is halved from 1 needs more than 1000 steps to
        // underflow to 0 by itself, so the loop ends in time only if tiny values are set to 0 on
        // purpose.
        for (; n < 1000 && y != 0.0; ++n)
        {
            EXPECT_GE (std::abs (y), smallestNormalFloat) << "form " << form;
            y = biquad.processSample (0.0);
        }

        EXPECT_LT (n, 1000) << "form " << form << " never reached 0";
        // Once at 0 the output must stay there, which shows that no tiny rest is left in the
        // delays of any form.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (biquad.processSample (0.0), 0.0);
    }
}

//==============================================================================
TEST (TwoBandShelvingFilter, StartsAsFlatShelvesAt100Hz)
{
    TwoBandShelvingFilter filter;
    EXPECT_EQ (filter.getLowShelf().getParameters().type, LowShelf);
    EXPECT_EQ (filter.getHighShelf().getParameters().type, HighShelf);
    EXPECT_EQ (filter.getLowShelf().getParameters().frequency, 100.0);
    // Both shelves are designed from the moment of construction and pass the dry signal, unlike a
    // plain AudioFilter, which is silent until it gets settings.
    EXPECT_EQ (filter.getLowShelf().getCoefficients()[coeffD0], 1.0);
    EXPECT_EQ (filter.getHighShelf().getCoefficients()[coeffD0], 1.0);
}

TEST (TwoBandShelvingFilter, ZeroGainsPassUnchanged)
{
    TwoBandShelvingFilter filter;
    filter.reset (48000.0);
    TwoBandShelvingSettings s;
    s.lowShelfFrequency = 150.0;
    s.highShelfFrequency = 6000.0;
    filter.setParameters (s);

    for (int n = 0; n < 1000; ++n)
    {
        const auto x = std::sin (0.05 * n) + 0.3 * std::sin (1.9 * n);
        // Exact equality is possible because a shelf at 0 dB multiplies its filtered part by 0 and
        // its input by 1, so no rounding takes place.
        EXPECT_EQ (filter.processSample (x), x);
    }
}

TEST (TwoBandShelvingFilter, RunsLowThenHighShelfAndKeepsTypeAndQ)
{
    TwoBandShelvingFilter filter;
    // Reads the settings, changes just the Q and writes them back, so that the type and the other
    // values of the shelf are kept.
    auto low = filter.getLowShelf().getParameters();
    low.q = 2.0;
    filter.getLowShelf().setParameters (low);
    filter.reset (48000.0);

    TwoBandShelvingSettings s;
    s.lowShelfFrequency = 200.0;
    s.lowShelfGainDb = 6.0;
    s.highShelfFrequency = 5000.0;
    s.highShelfGainDb = -4.0;
    filter.setParameters (s);

    // TwoBandShelvingSettings is filled with frequencies and gains here, so setting it must leave
    // the Q and type of each shelf as they were.
    EXPECT_EQ (filter.getLowShelf().getParameters().q, 2.0);
    EXPECT_EQ (filter.getLowShelf().getParameters().type, LowShelf);
    EXPECT_EQ (filter.getHighShelf().getParameters().gainDb, -4.0);

    // Reference shelves built separately, with the changed Q of 2 for the low one and the default
    // for the high one. The output of the first is the input of the second.
    auto expectedLow = makeFilter (48000.0, makeSettings (LowShelf, 200.0, 2.0, 6.0));
    auto expectedHigh = makeFilter (48000.0, makeSettings (HighShelf, 5000.0, 0.707, -4.0));
    for (int n = 0; n < 300; ++n)
    {
        const auto x = std::sin (0.02 * n) + (n == 0 ? 1.0 : 0.0);
        EXPECT_NEAR (filter.processSample (x), expectedHigh.processSample (expectedLow.processSample (x)),
                     1.0e-15);
    }
}

TEST (AudioFilterRobustness, ARateOfZeroPassesAudioUnchanged)
{
    // Designs work with the cutoff divided by the rate, which has no useful value at or below 0.
    // Such a rate must lead to unchanged audio, neither silence nor invalid numbers.
    for (const auto rate : { 0.0, -48000.0 })
    {
        for (int type = 0; type < KDSP::numAudioFilterTypes; ++type)
        {
            KDSP::AudioFilter filter;
            filter.reset (rate);
            // The 6 dB gain and the 1000 Hz cutoff would alter the samples at a normal rate, so
            // equality shows that the rate alone caused the pass-through.
            filter.setParameters ({ type, 1000.0, 0.707, 6.0 });

            for (const auto x : { 1.0, -0.5, 0.25 })
                EXPECT_EQ (filter.processSample (x), x) << "type " << type << " at " << rate << " Hz";
        }
    }
}
