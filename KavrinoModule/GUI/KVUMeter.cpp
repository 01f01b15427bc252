/*
 * Turns a vertical filmstrip into a moving level display. The constructor does the image work
 * once: it trims every frame to one shared opaque box, applies the opacity and starts the timer.
 * From then on the timer callback stores each new reading and asks for a repaint, and painting
 * maps the stored reading to a frame and stretches that part of the strip over the component.
 */
#include "KVUMeter.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr juce::uint8 vuMeterOpaqueAlphaThreshold = 8;

// Needs an image with an alpha channel: in any other format than ARGB the first byte of the pixel
// is taken as its alpha.
juce::uint8 vuMeterAlphaAt (const juce::Image::BitmapData& data, juce::Image::PixelFormat format, int x,
                            int y)
{
    const auto* pixel = data.getPixelPointer (x, y);

    if (format == juce::Image::ARGB)
        return reinterpret_cast<const juce::PixelARGB*> (pixel)->getAlpha();

    return *pixel; // a single-channel image holds only alpha
}
} // namespace

juce::Rectangle<int> KVUMeter::findOpaqueFrameBox (const juce::Image& image, int frameHeight)
{
    // The height divides the row numbers below, so it must not be 0.
    const auto fh = juce::jmax (1, frameHeight);
    const juce::Rectangle<int> wholeFrame (0, 0, image.getWidth(), fh);

    if (! image.isValid() || ! image.hasAlphaChannel())
        return wholeFrame;

    const auto format = image.getFormat();
    const auto width = image.getWidth();
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int left = width, right = -1, top = fh, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        int first = 0;

        while (first < width && vuMeterAlphaAt (data, format, first, y) <= vuMeterOpaqueAlphaThreshold)
            ++first;

        if (first == width)
            continue;

        // Only columns right of those already counted can widen the box.
        int last = width - 1;

        while (last > juce::jmax (first, right) &&
               vuMeterAlphaAt (data, format, last, y) <= vuMeterOpaqueAlphaThreshold)
            --last;

        left = juce::jmin (left, first);
        right = juce::jmax (right, last);

        // Folds all frames onto one: with a frame height of 64, image row 130 counts as frame row
        // 2. The box thus covers what any frame shows.
        const auto row = y % fh;
        top = juce::jmin (top, row);
        bottom = juce::jmax (bottom, row);
    }

    if (right < 0)
        return wholeFrame;

    return { left, top, right - left + 1, bottom - top + 1 };
}

KVUMeter::KVUMeter (LevelSource source, const juce::Image& stripImage, int givenFrameHeight, float lowest,
                    float highest, bool shouldBeStill, float opacity)
    : levelSource (std::move (source))
    , strip (stripImage)
    , lowestReading (lowest)
    , highestReading (highest)
    , frameHeight (givenFrameHeight >= 2 ? givenFrameHeight : 1)
    , still (shouldBeStill)
{
    auto isPrivateCopy = false;

    if (strip.isValid())
    {
        // One box for all frames keeps their contents aligned; trimming each by itself would make
        // the picture jump as the level moves.
        const auto box = findOpaqueFrameBox (strip, frameHeight);

        if (! box.isEmpty() && (box.getWidth() < strip.getWidth() || box.getHeight() < frameHeight))
        {
            // Rows after the last whole frame are dropped, but a strip shorter than one frame
            // still gives one.
            const auto frames = juce::jmax (1, strip.getHeight() / frameHeight);
            juce::Image trimmed (strip.getFormat(), box.getWidth(), box.getHeight() * frames, true);

            {
                // The inner block ends both pixel views before the trimmed image replaces the
                // strip.
                const juce::Image::BitmapData from (strip, juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData to (trimmed, juce::Image::BitmapData::writeOnly);
                const auto rowBytes = static_cast<size_t> (box.getWidth() * from.pixelStride);

                for (int k = 0; k < frames; ++k)
                    for (int row = 0; row < box.getHeight(); ++row)
                        std::memcpy (to.getLinePointer (k * box.getHeight() + row),
                                     from.getPixelPointer (box.getX(), box.getY() + k * frameHeight + row),
                                     rowBytes);
            }

            strip = trimmed;
            frameHeight = box.getHeight();
            isPrivateCopy = true;
        }
    }

    frameWidth = strip.getWidth();
    // Trimming leaves the count as it was: 2048 rows at 64 give 32 frames, and cut to 40 rows
    // each, 1280 / 40 is 32 again.
    numFrames = strip.isValid() ? strip.getHeight() / frameHeight : 0;

    if (opacity < 1.0f && strip.isValid() && strip.hasAlphaChannel())
    {
        // The caller's image (often the image cache's) stays as it was.
        if (! isPrivateCopy)
            strip = strip.createCopy();

        strip.multiplyAllAlphas (juce::jmax (0.0f, opacity));
    }

    startTimer (timerPeriodMs);
}

// Members are destroyed before the Timer base, so polling must end here, while the level source
// still exists.
KVUMeter::~KVUMeter() { stopTimer(); }

int KVUMeter::getFrameIndex() const
{
    if (still || numFrames <= 1)
        return 0;

    const auto level = currentLevel.load();
    const auto range = highestReading - lowestReading;

    // Equal, reversed or unreadable readings have no range to spread the frames over.
    if (! (range > 0.0f) || ! std::isfinite (range) || std::isnan (level))
        return 0;

    const auto clamped = juce::jlimit (lowestReading, highestReading, level);
    // The cast rounds down, so the last frame appears only at the highest reading. With readings
    // from -60 to 0 and 32 frames, a level of -12 gives 48 / 60 * 31 = 24.8, frame 24.
    const auto index =
        static_cast<int> ((clamped - lowestReading) / range * static_cast<float> (numFrames - 1));
    return juce::jlimit (0, numFrames - 1, index);
}

void KVUMeter::timerCallback()
{
    if (! levelSource)
        return;

    const auto value = levelSource();

    // An unchanged reading costs no repaint.
    if (value != currentLevel.load())
    {
        currentLevel.store (value);
        repaint();
    }
}

void KVUMeter::paint (juce::Graphics& g)
{
    if (! strip.isValid() || frameWidth <= 0 || getWidth() <= 0 || getHeight() <= 0)
        return;

    g.drawImage (strip, 0, 0, getWidth(), getHeight(), 0, getFrameIndex() * frameHeight, frameWidth,
                 frameHeight, false);
}
