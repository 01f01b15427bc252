/*
 * Runs each sample through a low shelf and then a high shelf. The constructor sets the two filter
 * types once; setParameters changes only frequency and gain afterwards and relies on those types
 * being in place.
 */
#include "TwoBandShelvingFilter.h"

namespace KDSP
{
TwoBandShelvingFilter::TwoBandShelvingFilter()
{
    auto low = lowShelf.getParameters();
    low.type = LowShelf;
    lowShelf.setParameters (low);

    auto high = highShelf.getParameters();
    high.type = HighShelf;
    highShelf.setParameters (high);
}

bool TwoBandShelvingFilter::reset (double sampleRate)
{
    lowShelf.reset (sampleRate);
    highShelf.reset (sampleRate);
    return true;
}

double TwoBandShelvingFilter::processSample (double x)
{
    return highShelf.processSample (lowShelf.processSample (x));
}

void TwoBandShelvingFilter::setParameters (const TwoBandShelvingSettings& newSettings)
{
    settings = newSettings;

    // Starts from the shelf's current settings, not a fresh record, so that the type from the
    // constructor and the q are carried over.
    auto low = lowShelf.getParameters();
    low.frequency = settings.lowShelfFrequency;
    low.gainDb = settings.lowShelfGainDb;
    lowShelf.setParameters (low);

    auto high = highShelf.getParameters();
    high.frequency = settings.highShelfFrequency;
    high.gainDb = settings.highShelfGainDb;
    highShelf.setParameters (high);
}
} // namespace KDSP
