/*
 * Shapes one sample at a time with the curve the settings select, optionally inverts it, and
 * passes it through a high-pass, a low shelf and a linear gain. The filters get their designs from
 * updateFilters, which both the constructor and setParameters call. The shaping step keeps nothing
 * between samples.
 */
#include "TriodeClassA.h"
#include "Denormals.h"

#include <cmath>

namespace KDSP
{
namespace
{

// Gives 0 for 0, so a silent input stays silent; the exponential curves work on the magnitude and
// get their sign back from here.
inline double signOf (double x) noexcept { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }
} // namespace

TriodeClassA::TriodeClassA() { updateFilters(); }

bool TriodeClassA::reset (double newSampleRate)
{
    outputHighPass.reset (newSampleRate);
    outputLowShelf.reset (newSampleRate);
    return true;
}

void TriodeClassA::setParameters (const TriodeSettings& newSettings)
{
    settings = newSettings;
    updateFilters();
}

void TriodeClassA::updateFilters()
{
    AudioFilterSettings highPass;
    highPass.type = HighPass1;
    highPass.frequency = settings.highPassFrequency;
    highPass.q = 0.707;
    highPass.gainDb = 0.0;
    outputHighPass.setParameters (highPass);

    AudioFilterSettings lowShelf;
    lowShelf.type = LowShelf;
    lowShelf.frequency = settings.lowShelfFrequency;
    lowShelf.q = 0.707;
    lowShelf.gainDb = settings.lowShelfGainDb;
    outputLowShelf.setParameters (lowShelf);
}

double TriodeClassA::processSample (double x)
{
    const auto k = settings.saturation;
    const auto a = settings.asymmetry;
    double y = 0.0;

    switch (settings.shaper)
    {
        case SoftClip:
            // This curve is not normalised as the other two are: with k = 1, an input of 1 gives 1
            // - exp (-1) = 0.632 instead of 1.
            y = signOf (x) * (1.0 - std::exp (-std::abs (k * x)));
            break;

        case ArcTangent:
        {
            // Without saturation the curve tends to a straight line; atan (0) / atan (0) would be 0 / 0.
            const auto norm = std::atan (k);
            y = norm != 0.0 ? std::atan (k * x) / norm : x;
            break;
        }

        case AsymmetricFuzz:
        {
            // The sign of a selects the half-wave that is driven harder. With k = 2 and a = 0.5,
            // positive samples use 2 * (1 + 4 * 0.5) = 6 and negative ones 2. Each half is divided
            // by its own norm, so inputs of 1 and -1 still give 1 and -1.
            const auto boosted = (x >= 0.0 && a > 0.0) || (x < 0.0 && a < 0.0);
            const auto kk = boosted ? k * (1.0 + 4.0 * std::abs (a)) : k;
            const auto norm = 1.0 - std::exp (-kk);

            // Same limit as above when the saturation is (next to) 0.
            y = norm != 0.0 ? signOf (x) * (1.0 - std::exp (-std::abs (kk * x))) / norm : x;
            break;
        }

        // An unknown shaper leaves y at 0, so the filters are fed silence.
        default:
            break;
    }

    if (settings.invertOutput)
        y = -y;

    if (settings.highPassEnabled)
        y = outputHighPass.processSample (y);

    if (settings.lowShelfEnabled)
        y = outputLowShelf.processSample (y);

    y *= settings.outputGain;
    return std::abs (y) < smallestNormalFloat ? 0.0 : y;
}
} // namespace KDSP
