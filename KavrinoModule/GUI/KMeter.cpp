/*
 * Draws a level as a lit image revealed from the bottom over an unlit one. The constructor crops
 * both images to one shared area, applies the opacity and starts a timer. Each tick polls the
 * level source and asks for a repaint when the value differs from the stored level; paint() then
 * turns that level into a share of the image height. The stored level is the one value passed from
 * the timer to the painting.
 */
#include "KMeter.h"

#include "ControlImages.h"

#include <cmath>

KMeter::KMeter (LevelSource source, juce::Image off, juce::Image on, float minimum, float maximum,
                bool showFull, float opacity)
    : levelSource (std::move (source))
    , offImage (std::move (off))
    , onImage (std::move (on))
    , minReading (minimum)
    , maxReading (maximum)
    , fullDisplay (showFull)
{
    // Cropping comes before the sizes are read, as paint() uses them as source rectangles of the
    // cropped images.
    cropToOpaqueArea (offImage, onImage);
    onWidth = onImage.getWidth();
    onHeight = onImage.getHeight();

    applyOpacity (offImage, opacity);
    applyOpacity (onImage, opacity);

    startTimer (16);
}

// Stops the ticks before the members go, so no callback can reach a destroyed level source.
KMeter::~KMeter() { stopTimer(); }

// With readings -60 to 0, a level of -15 gives 45 / 60 = 0.75. Levels outside the range, infinite
// ones included, are clamped to its ends first.
float KMeter::getLitProportion (float level, float minimum, float maximum) noexcept
{
    const auto range = maximum - minimum;

    // Equal, reversed or unreadable readings have no range to share out.
    if (! (range > 0.0f) || ! std::isfinite (range) || std::isnan (level))
        return 0.0f;

    const auto clamped = level < minimum ? minimum : (level > maximum ? maximum : level);
    return juce::jlimit (0.0f, 1.0f, (clamped - minimum) / range);
}

void KMeter::cropToOpaqueArea (juce::Image& first, juce::Image& second)
{
    const auto a = getOpaqueArea (first);
    const auto b = getOpaqueArea (second);

    // A fully transparent image adds nothing to the region, so the other one alone decides it.
    const auto region = a.isEmpty() ? b : (b.isEmpty() ? a : a.getUnion (b));
    const auto firstClip = region.getIntersection (first.getBounds());
    const auto secondClip = region.getIntersection (second.getBounds());

    if (firstClip.isEmpty() || secondClip.isEmpty())
        return;

    if (firstClip == first.getBounds() && secondClip == second.getBounds())
        return;

    // Copies, so the cached originals stay whole for other controls.
    first = first.getClippedImage (firstClip).createCopy();
    second = second.getClippedImage (secondClip).createCopy();
}

void KMeter::applyOpacity (juce::Image& image, float opacity)
{
    // Written as a negated comparison so that a NaN opacity also leaves the image alone.
    if (! (opacity < 1.0f) || ! image.isValid() || ! image.hasAlphaChannel())
        return;

    // juce::Image copies share their pixels, so without this step the fade would also show in
    // other holders of the image.
    image.duplicateIfShared();
    image.multiplyAllAlphas (juce::jmax (0.0f, opacity));
}

void KMeter::timerCallback()
{
    if (! levelSource)
        return;

    const auto value = levelSource();

    if (value == currentLevel.load())
        return;

    currentLevel.exchange (levelSource());
    repaint();
}

void KMeter::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    if (width <= 0 || height <= 0)
        return;

    // Without a lit image the unlit one is still shown, from its own size.
    if (onWidth <= 0 || onHeight <= 0)
    {
        if (offImage.isValid() && ! fullDisplay)
            g.drawImage (offImage, 0, 0, width, height, 0, 0, offImage.getWidth(), offImage.getHeight());
        return;
    }

    if (fullDisplay)
    {
        if (onImage.isValid())
            g.drawImage (onImage, 0, 0, width, height, 0, 0, onWidth, onHeight);
        return;
    }

    if (offImage.isValid())
        g.drawImage (offImage, 0, 0, width, height, 0, 0, onWidth, onHeight);

    // Source and destination use the same share. With p = 0.75, a lit image 200 high and a meter
    // 100 high, source rows 50 to 200 fill destination rows 25 to 100, so the picture stays in
    // register with the unlit one.
    const auto p = getLitProportion (currentLevel.load(), minReading, maxReading);
    const auto sourceY = (int) ((float) onHeight - (float) onHeight * p);
    const auto sourceHeight = (int) ((float) onHeight * p);
    const auto destY = (int) ((float) height - (float) height * p);
    const auto destHeight = (int) ((float) height * p);

    if (sourceHeight > 0 && destHeight > 0 && onImage.isValid())
        g.drawImage (onImage, 0, destY, width, destHeight, 0, sourceY, onWidth, sourceHeight);
}
