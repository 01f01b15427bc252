/*
 * Turns one flat picture of a control into a vertical filmstrip or a single thumb, and paints the
 * live previews of the same settings. The picture first goes through prepareSourceImage, which
 * clears the matte and trims the border; renderAsset then draws that prepared image once per
 * frame, with a position t from 0 to 1 saying how far the control is turned or filled. The live
 * preview calls the same knob and meter frame methods as the strip, so a change to either shows in
 * both. Mode, mask and pivot are read from the FilmstripSettings passed in, with ids and ranges
 * corrected on reading, and the renderer's const methods keep nothing between calls.
 */
#include "FilmstripRenderer.h"

#include <cmath>
#include <cstring>

namespace
{
// Shared by the generated pointer, the mask overlay, the fader track and the caption, so those
// marks change colour together.
const juce::Colour filmstripAccent (0xFFFF9500);

// Looks an id up in one of the static tables and still returns an entry when the id is unknown, so
// callers need no error path. The result refers into the table, which therefore has to outlive it;
// a temporary table would leave it dangling.
template <typename Table> const typename Table::value_type& findFilmstripEntry (const Table& table, int id)
{
    for (const auto& entry : table)
        if (entry.id == id)
            return entry;

    // An unknown id, say from an empty choice box, is treated as id 1.
    for (const auto& entry : table)
        if (entry.id == 1)
            return entry;

    // Needs a table with at least one entry, since front() on an empty vector is undefined.
    return table.front();
}

float filmstripUnit (double value) { return (float) juce::jlimit (0.0, 1.0, value); }

/** A mode that does not belong to the kind draws as the kind's first mode in the mode box. */
int filmstripKnobMode (const FilmstripSettings& settings)
{
    // The lookup has already replaced an unknown id, so the kind test here deals with a known mode
    // that belongs to another kind, such as a meter mode left selected while a knob is drawn.
    const auto& mode = getFilmstripMode (settings.getMode());
    return mode.kind == FilmstripKindId::knob ? mode.id : (int) FilmstripModeId::rotate;
}

// The knob rule applied to meters, with the needle as the fallback. That differs from the default
// branch of drawMeterFrame, which draws the reveal from the bottom; a foreign mode is turned into
// the needle here and does not reach that branch.
int filmstripMeterMode (const FilmstripSettings& settings)
{
    const auto& mode = getFilmstripMode (settings.getMode());
    return mode.kind == FilmstripKindId::meter ? mode.id : (int) FilmstripModeId::meterNeedle;
}

/** A fresh transparent ARGB image, or an invalid one when its pixels cannot be had. */
juce::Image makeFilmstripCanvas (int width, int height)
{
    // Callers pass computed sizes, so zero and negative ones end here as an invalid image.
    if (width <= 0 || height <= 0)
        return {};

    // Strips get large: a meter 1024 wide with 256 frames of 512 rows is 1024 x 131072 pixels,
    // about 512 MiB at four bytes each. Mapping the pixels once shows whether the memory was
    // really obtained, which isValid() alone does not tell.
    juce::Image image (juce::Image::ARGB, width, height, true);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return pixels.data != nullptr ? image : juce::Image();
}

/** Frames top to bottom, each drawn in its own cell and clipped to it. */
template <typename DrawFrame>
juce::Image renderFilmstripFrames (int frameWidth, int frameHeight, int frameCount, DrawFrame&& drawFrame)
{
    // One allocation holds the whole strip, so 64 frames of 128 rows need a canvas 8192 rows high.
    auto strip = makeFilmstripCanvas (frameWidth, frameHeight * frameCount);
    if (! strip.isValid())
        return {};

    juce::Graphics g (strip);
    for (int i = 0; i < frameCount; ++i)
    {
        // Restores the clip and origin after each frame; without it the offsets would add up and
        // the clips would intersect to nothing from the second frame on.
        const juce::Graphics::ScopedSaveState state (g);
        // The clip is set before the origin moves because both calls work in the current
        // coordinates. The other way round, the clip would be shifted by i * frameHeight twice.
        g.reduceClipRegion (0, i * frameHeight, frameWidth, frameHeight);
        g.setOrigin (0, i * frameHeight);
        // Dividing by frameCount - 1 makes the first frame exactly 0 and the last exactly 1: five
        // frames get 0, 0.25, 0.5, 0.75 and 1. A single frame gets 0 and avoids the division by
        // zero.
        drawFrame (g, frameCount > 1 ? (float) i / (float) (frameCount - 1) : 0.0f);
    }
    return strip;
}

// Places the pivot relative to the rectangle it is given, so one percentage pair lands on the same
// spot of the picture at frame, preview and editor sizes. In a rectangle starting at 3 and 58
// wide, 50 percent gives 32.
juce::Point<float> filmstripPivotIn (const FilmstripSettings& settings, juce::Rectangle<float> rect)
{
    return { rect.getX() + rect.getWidth() * filmstripUnit (settings.pivotXPercent / 100.0),
             rect.getY() + rect.getHeight() * filmstripUnit (settings.pivotYPercent / 100.0) };
}

const char* filmstripPreviewCaption (const FilmstripSettings& settings)
{
    switch (settings.getKind())
    {
        case FilmstripKindId::meter:
            return "meter value";
        case FilmstripKindId::faderThumb:
            return "fader value";
        default:
            // Asks for the corrected knob mode, so the caption agrees with what drawKnobFrame
            // draws.
            return filmstripKnobMode (settings) == FilmstripModeId::maskedRegion ? "masked pivot"
                                                                                 : "manual value";
    }
}
} // namespace

// The table is built on the first call and lives until the program ends, which lets the lookups
// hand out references into it.
const std::vector<FilmstripKindInfo>& getFilmstripKinds()
{
    static const std::vector<FilmstripKindInfo> kinds{
        { FilmstripKindId::knob, "Knob Filmstrip", "FilmstripImage", "knob" },
        { FilmstripKindId::meter, "Meter Filmstrip", "MeterFilmstripImage", "vumeter" },
        { FilmstripKindId::faderThumb, "Slider/Fader Thumb", "FaderImage", "fader" },
    };
    return kinds;
}

// The kind in each row decides which modes filmstripKnobMode and filmstripMeterMode accept. A new
// mode needs its row here and a case in the matching draw method, or it falls into that method's
// default branch.
const std::vector<FilmstripModeInfo>& getFilmstripModes()
{
    using namespace FilmstripModeId;
    static const std::vector<FilmstripModeInfo> modes{
        { rotate, "rotate", "Rotate full source", FilmstripKindId::knob },
        { splitInner, "split-inner", "Static shell + rotating inner", FilmstripKindId::knob },
        { pointer, "pointer", "Static source + generated pointer", FilmstripKindId::knob },
        { maskedRegion, "masked-region", "Static base + masked rotating part", FilmstripKindId::knob },
        { meterVertical, "meter-vertical", "Reveal from bottom", FilmstripKindId::meter },
        { meterHorizontal, "meter-horizontal", "Reveal left to right", FilmstripKindId::meter },
        { meterNeedle, "meter-needle", "Needle sweep over meter face", FilmstripKindId::meter },
        { meterLedBar, "meter-led-bar", "LED / bar fill inside mask", FilmstripKindId::meter },
        { faderThumb, "fader-thumb", "Kavrino fader thumb PNG", FilmstripKindId::faderThumb },
    };
    return modes;
}

// Pen is a shape like the others here, but buildMaskPath draws a rectangle for it until three
// points exist.
const std::vector<FilmstripMaskShapeInfo>& getFilmstripMaskShapes()
{
    static const std::vector<FilmstripMaskShapeInfo> shapes{
        { FilmstripMaskShapeId::rectangle, "rectangle", "Rectangle" },
        { FilmstripMaskShapeId::ellipse, "ellipse", "Circle / Ellipse" },
        { FilmstripMaskShapeId::square, "square", "Square" },
        { FilmstripMaskShapeId::pen, "pen", "Pen Tool" },
    };
    return shapes;
}

const FilmstripKindInfo& getFilmstripKind (int id) { return findFilmstripEntry (getFilmstripKinds(), id); }
const FilmstripModeInfo& getFilmstripMode (int id) { return findFilmstripEntry (getFilmstripModes(), id); }
const FilmstripMaskShapeInfo& getFilmstripMaskShape (int id)
{
    return findFilmstripEntry (getFilmstripMaskShapes(), id);
}

//==============================================================================
int FilmstripSettings::getKind() const { return getFilmstripKind (kind).id; }
// These getters pass the raw stored id through the table lookup, so the switches in the renderer
// work on ids that exist in the tables.
int FilmstripSettings::getMode() const { return getFilmstripMode (mode).id; }
int FilmstripSettings::getMaskShape() const { return getFilmstripMaskShape (maskShape).id; }

// Rounded first, then held to 32..512: 31.6 becomes 32 and 700 becomes 512. The upper limit also
// bounds the strip's memory.
int FilmstripSettings::getFrameSize() const { return juce::jlimit (32, 512, juce::roundToInt (frameSize)); }

int FilmstripSettings::getFrameCount() const
{
    // A fader thumb is one still picture that the control moves, so the stored frame count is
    // ignored for it.
    if (getKind() == FilmstripKindId::faderThumb)
        return 1;

    // At least two frames, so that a strip contains both end positions.
    return juce::jlimit (2, 256, juce::roundToInt (frameCount));
}

float FilmstripSettings::getClampedPreviewValue() const { return juce::jlimit (0.0f, 1.0f, previewValue); }

// Linear from the start angle, with t left unclamped. The drawing code treats 0 as straight up and
// positive as clockwise: a start of -135 and a sweep of 270 give -135, 0 and 135 degrees at t = 0,
// 0.5 and 1.
float FilmstripSettings::getAngleRadians (float t) const
{
    return (float) juce::degreesToRadians (startDegrees + sweepDegrees * (double) t);
}

//==============================================================================
juce::Image FilmstripRenderer::prepareSourceImage (const FilmstripSettings& settings,
                                                   const juce::Image& source) const
{
    if (! source.isValid())
        return {};

    // The loaded picture is shared by reference: work on a copy of our own.
    auto copy = source.createCopy().convertedToFormat (juce::Image::ARGB);

    // Has to come before the trim, which looks at alpha alone. An opaque picture on a plain
    // background has no transparent border until its matte has been cleared.
    if (settings.removeMatte)
        removeCornerMatte (copy, (float) settings.matteTolerance);

    return trimTransparentBorder (copy);
}

// All or nothing: when the source cannot be prepared or a canvas cannot be allocated, the caller
// gets an empty FilmstripRender and not a half-filled one.
FilmstripRender FilmstripRenderer::renderAsset (const FilmstripSettings& settings,
                                                const juce::Image& source) const
{
    const auto prepared = prepareSourceImage (settings, source);
    if (! prepared.isValid())
        return {};

    const int c = settings.getFrameSize();
    const int n = settings.getFrameCount();
    const float previewValue = settings.getClampedPreviewValue();
    FilmstripRender result;

    switch (settings.getKind())
    {
        case FilmstripKindId::meter:
        {
            // Meters keep the picture's proportions and so have frames of their own width, while
            // the frame size sets the height. Knob frames are square.
            const int width = scaledImageSide (prepared, c);
            result.strip = renderFilmstripFrames (width, c, n,
                                                  [&] (juce::Graphics& g, float t)
                                                  { drawMeterFrame (g, settings, prepared, width, c, t); });
            // Drawn afresh and not cut from the strip, because the preview value may lie between
            // two frames: with five frames, 0.62 falls between 0.5 and 0.75.
            result.previewFrame = makeFilmstripCanvas (width, c);
            if (result.previewFrame.isValid())
            {
                juce::Graphics g (result.previewFrame);
                drawMeterFrame (g, settings, prepared, width, c, previewValue);
            }
            break;
        }

        case FilmstripKindId::faderThumb:
        {
            const auto fitted = fitImageSize (prepared, c, c);
            // The minimum size can widen the canvas beyond the fitted picture. A 100 x 400 source
            // at frame size 64 fits as 16 x 64, so the canvas becomes 18 x 64; the picture keeps
            // its proportions and the spare columns stay transparent.
            const int width = juce::jlimit (18, 512, fitted.getWidth());
            const int height = juce::jlimit (12, 512, fitted.getHeight());
            result.strip = makeFilmstripCanvas (width, height);
            if (result.strip.isValid())
            {
                juce::Graphics g (result.strip);
                // One pixel is left free on each side so the smoothed edges of the picture are not
                // cut off.
                drawImageRotatedInBounds (
                    g, prepared, { 1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f }, 0.0f, 1.0f);
            }
            // Both images refer to the same pixels, so drawing into one later would change the
            // other as well.
            result.previewFrame = result.strip;
            break;
        }

        default:
        {
            result.strip = renderFilmstripFrames (
                c, c, n, [&] (juce::Graphics& g, float t) { drawKnobFrame (g, settings, prepared, c, t); });
            result.previewFrame = makeFilmstripCanvas (c, c);
            if (result.previewFrame.isValid())
            {
                juce::Graphics g (result.previewFrame);
                drawKnobFrame (g, settings, prepared, c, previewValue);
            }
            break;
        }
    }

    // Also catches a strip that was too large to allocate although its small preview frame
    // succeeded.
    if (! result.strip.isValid() || ! result.previewFrame.isValid())
        return {};

    // Set last, so a valid prepared image in the result means the strip and the preview frame are
    // valid too.
    result.prepared = prepared;
    return result;
}

// Draws one knob position into a square cell at the current origin, with a margin of three pixels.
// For a frame size of 64 the picture area is 58 wide and its centre is at 32. The background is
// left untouched, so the caller supplies a cleared canvas.
void FilmstripRenderer::drawKnobFrame (juce::Graphics& g, const FilmstripSettings& settings,
                                       const juce::Image& prepared, int frameSize, float t) const
{
    const float f = (float) juce::jmax (frameSize - 6, 0);
    const juce::Rectangle<float> rect (3.0f, 3.0f, f, f);
    const float centre = f / 2.0f + 3.0f;
    const float angle = settings.getAngleRadians (t);

    switch (filmstripKnobMode (settings))
    {
        case FilmstripModeId::pointer:
        {
            drawImageRotatedInBounds (g, prepared, rect, 0.0f, 1.0f);
            g.setColour (filmstripAccent);
            // Sine for x and minus cosine for y make angle 0 point up and positive angles turn
            // clockwise, the same direction in which the rotated picture modes turn.
            g.drawLine ({ centre, centre, centre + 0.38f * f * std::sin (angle),
                          centre - 0.38f * f * std::cos (angle) },
                        juce::jmax ((float) frameSize * 0.035f, 2.0f));
            break;
        }

        case FilmstripModeId::splitInner:
        {
            drawImageRotatedInBounds (g, prepared, rect, 0.0f, 1.0f);
            // The share is held to 10..100 percent, so the turning disc neither vanishes nor
            // outgrows the picture area. At 50 percent of a 58 pixel area the radius is 14.5.
            const float radius =
                f / 2.0f * juce::jlimit (0.1f, 1.0f, (float) (settings.innerPercent / 100.0));
            juce::Path inner;
            inner.addEllipse (centre - radius, centre - radius, radius * 2.0f, radius * 2.0f);
            const juce::Graphics::ScopedSaveState state (g);
            // The clip stays still while the whole picture turns beneath it, so the boundary
            // between shell and inner part does not move. Transparent places in the turned copy
            // let the still picture below show through.
            g.reduceClipRegion (inner);
            drawImageRotatedInBounds (g, prepared, rect, angle, 1.0f);
            break;
        }

        case FilmstripModeId::maskedRegion:
        {
            // The picture is first drawn at rest into a canvas of frame size. The still part and
            // the moving part are both taken from it, so at angle 0 they line up pixel for pixel.
            auto base = makeFilmstripCanvas (frameSize, frameSize);
            if (! base.isValid())
                return;
            {
                juce::Graphics baseGraphics (base);
                drawImageRotatedInBounds (baseGraphics, prepared, rect, 0.0f, 1.0f);
            }

            const auto mask = buildMaskPath (settings, rect);
            // A mask that misses the canvas leaves nothing to turn, so the resting picture alone
            // is the frame.
            if (! mask.getBounds().getSmallestIntegerContainer().intersects (base.getBounds()))
            {
                g.drawImageAt (base, 0, 0);
                return;
            }

            // Erasing works on the pixels in place, and a plain assignment would share them with
            // base. The copy keeps the masked area intact in base, from which the moving part is
            // cut next.
            auto still = base.createCopy();
            if (settings.hideOriginalInsideMask)
                eraseMaskFromImage (still, mask);

            auto moving = makeFilmstripCanvas (frameSize, frameSize);
            if (! moving.isValid())
                return;
            {
                juce::Graphics movingGraphics (moving);
                // The mask is applied before the rotation, so its outline travels with the part;
                // clipping the final drawing would give a fixed window instead.
                movingGraphics.reduceClipRegion (mask);
                movingGraphics.drawImageAt (base, 0, 0);
            }

            const auto pivot = filmstripPivotIn (settings, rect);
            const juce::Graphics::ScopedSaveState state (g);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImageAt (still, 0, 0);
            // Turns about the chosen pivot, which need not be the centre of the mask or of the
            // frame. With an off-centre pivot the part swings along an arc, and whatever leaves
            // the cell is cut by the clip set in renderFilmstripFrames.
            g.drawImageTransformed (moving, juce::AffineTransform::rotation (angle, pivot.x, pivot.y));
            break;
        }

        default:
            drawImageRotatedInBounds (g, prepared, rect, angle, 1.0f);
            break;
    }
}

// Draws one meter position. The reveal modes lay down a dim picture and then repeat it at full
// strength inside a band that grows with t, while the needle mode draws the full picture with a
// needle on top.
void FilmstripRenderer::drawMeterFrame (juce::Graphics& g, const FilmstripSettings& settings,
                                        const juce::Image& prepared, int width, int height, float t) const
{
    const float e = (float) juce::jmax (width - 4, 0);
    const float h = (float) juce::jmax (height - 4, 0);
    const juce::Rectangle<float> face (2.0f, 2.0f, e, h);
    t = juce::jlimit (0.0f, 1.0f, t);

    // Draws the complete picture through a clip and does not scale it into the band, so lit pixels
    // fall exactly on their dim counterparts. The band is rounded outwards to whole pixels, and
    // the saved state removes the clip afterwards.
    const auto drawLit = [&] (juce::Rectangle<float> band)
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (band.getSmallestIntegerContainer());
        drawImageRotatedInBounds (g, prepared, face, 0.0f, 1.0f);
    };

    switch (filmstripMeterMode (settings))
    {
        case FilmstripModeId::meterNeedle:
            drawImageRotatedInBounds (g, prepared, face, 0.0f, 1.0f);
            drawMeterNeedle (g, settings, face, t);
            break;

        case FilmstripModeId::meterLedBar:
        {
            drawImageRotatedInBounds (g, prepared, face, 0.0f, 0.28f);
            const auto mask = buildMaskPath (settings, face);
            const auto bounds = mask.getBounds();
            // The fill is measured over the mask's own bounds, so t = 0 and t = 1 match the bottom
            // and top of the mask and not those of the whole face.
            const float top = bounds.getY() + (1.0f - t) * bounds.getHeight();
            const juce::Graphics::ScopedSaveState state (g);
            // Still in force when drawLit adds the band, so what lights up is the overlap of mask
            // and band.
            g.reduceClipRegion (mask);
            drawLit ({ bounds.getX(), top, bounds.getWidth(), juce::jmax (bounds.getBottom() - top, 0.0f) });
            break;
        }

        case FilmstripModeId::meterHorizontal:
            drawImageRotatedInBounds (g, prepared, face, 0.0f, 0.22f);
            drawLit ({ 2.0f, 2.0f, juce::jmax (t * e, 0.0f), h });
            break;

        default:
        {
            drawImageRotatedInBounds (g, prepared, face, 0.0f, 0.22f);
            // The band runs from this edge down to the bottom of the face. With a height of 100, h
            // is 96; at t = 0.25 the edge is at 74 and the lowest 24 rows light up.
            const float top = (1.0f - t) * h + 2.0f;
            drawLit ({ 2.0f, top, e, juce::jmax (h + 2.0f - top, 0.0f) });
            break;
        }
    }
}

// Paints from back to front: shadow, needle, highlight, then the hub, which has to come last to
// cover the blunt line ends at the pivot.
void FilmstripRenderer::drawMeterNeedle (juce::Graphics& g, const FilmstripSettings& settings,
                                         juce::Rectangle<float> face, float t) const
{
    const float angle = settings.getAngleRadians (juce::jlimit (0.0f, 1.0f, t));
    const auto pivot = filmstripPivotIn (settings, face);
    // Based on the shorter side, so the needle keeps its length relative to the face when a meter
    // is very wide or very tall.
    const float length = juce::jmin (face.getWidth(), face.getHeight()) * 0.42f;
    const juce::Point<float> tip (pivot.x + length * std::sin (angle), pivot.y - length * std::cos (angle));
    // The minimum keeps the needle visible on small faces: a width of 60 would give 1.08, so 1.6
    // is used and the hub becomes 7.04 across.
    const float thickness = juce::jmax (face.getWidth() * 0.018f, 1.6f);
    const juce::Point<float> shadowOffset (1.5f, 1.5f);

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawLine ({ pivot + shadowOffset, tip + shadowOffset }, thickness + 1.5f);

    g.setColour (juce::Colour (0xFFFFB34A));
    g.drawLine ({ pivot, tip }, thickness);

    g.setColour (juce::Colours::white.withAlpha (0.78f));
    g.drawLine ({ pivot, pivot + (tip - pivot) * 0.74f }, juce::jmax (thickness * 0.35f, 1.0f));

    const float hub = 4.4f * thickness;
    const auto hubBounds = juce::Rectangle<float> (hub, hub).withCentre (pivot);
    g.setColour (juce::Colours::black.withAlpha (0.65f));
    g.fillEllipse (hubBounds);
    g.setColour (juce::Colour (0xFFFFC266));
    g.drawEllipse (hubBounds, juce::jmax (thickness * 0.45f, 1.0f));
}

// Shows the thumb on a generated track, because the saved asset holds the thumb alone. For 120 x
// 120 the inner area is 100, the track runs from y = 21 to 99, and t = 0.5 puts both the top of
// the fill and the thumb's centre at 60.
void FilmstripRenderer::drawFaderPreview (juce::Graphics& g, const juce::Image& prepared, int width,
                                          int height, float t) const
{
    t = juce::jlimit (0.0f, 1.0f, t);
    const float cw = (float) juce::jmax (width - 20, 0);
    const float ch = (float) juce::jmax (height - 20, 0);

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (10.0f, 10.0f, cw, ch, 8.0f);

    const float tw = juce::jmax (cw * 0.18f, 12.0f);
    const float th = ch * 0.78f;
    const juce::Rectangle<float> track ((cw - tw) / 2.0f + 10.0f, (ch - th) / 2.0f + 10.0f, tw, th);
    g.setColour (juce::Colour (0xff3a3a3a).withAlpha (0.95f));
    g.fillRoundedRectangle (track, 5.0f);
    g.setColour (filmstripAccent.withAlpha (0.35f));
    g.drawRoundedRectangle (track, 5.0f, 1.2f);
    g.setColour (filmstripAccent.withAlpha (0.42f));
    g.fillRoundedRectangle (track.withTop (track.getBottom() - th * t), 5.0f);

    const auto thumbSize = fitImageSize (prepared, juce::roundToInt (juce::jmax (cw * 0.62f, 28.0f)),
                                         juce::roundToInt (juce::jmax (ch * 0.18f, 18.0f)));
    // The centre of the thumb follows the value, so at both ends half of it reaches past the
    // track.
    const auto thumb = thumbSize.toFloat().withCentre ({ cw / 2.0f + 10.0f, track.getBottom() - th * t });
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (thumb.translated (2.0f, 2.0f), 5.0f);
    drawImageRotatedInBounds (g, prepared, thumb, 0.0f, 1.0f);
}

// Paints the preview at the size of the given area and not at the export frame size, so it can
// look smoother or coarser than the saved frames. The source is tested for validity alone; the
// drawing uses the prepared image.
void FilmstripRenderer::drawStaticPreview (juce::Graphics& g, const FilmstripSettings& settings,
                                           const juce::Image& source, const juce::Image& prepared,
                                           juce::Rectangle<int> area) const
{
    if (! source.isValid() || ! prepared.isValid())
        return;

    const int kind = settings.getKind();
    const int side = juce::jmax (juce::jmin (area.getWidth(), area.getHeight()), 1);
    const int frameWidth = kind == FilmstripKindId::meter ? scaledImageSide (prepared, side) : side;
    const float value = settings.getClampedPreviewValue();

    auto frame = makeFilmstripCanvas (frameWidth, side);
    if (frame.isValid())
    {
        juce::Graphics frameGraphics (frame);
        if (kind == FilmstripKindId::meter)
            drawMeterFrame (frameGraphics, settings, prepared, frameWidth, side, value);
        else if (kind == FilmstripKindId::faderThumb)
            drawFaderPreview (frameGraphics, prepared, frameWidth, side, value);
        else
            drawKnobFrame (frameGraphics, settings, prepared, side, value);

        // A wide meter frame can be broader than the area, since its width follows from the
        // height; it is then scaled down to fit, and smaller frames are not enlarged.
        g.drawImageWithin (frame, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }

    // The square is centred and inset by three pixels, like the picture area in drawKnobFrame, so
    // that the outline lies on the part it selects. A change to that margin has to be made in both
    // places.
    if (kind == FilmstripKindId::knob && filmstripKnobMode (settings) == FilmstripModeId::maskedRegion)
        drawMaskOverlay (g, settings,
                         juce::Rectangle<float> ((float) side, (float) side)
                             .withCentre (area.toFloat().getCentre())
                             .reduced (3.0f),
                         false);

    const juce::Rectangle<float> chip ((float) area.getX() + 4.0f, (float) area.getBottom() - 20.0f,
                                       (float) juce::jmax (area.getWidth() - 8, 0), 18.0f);
    g.setColour (juce::Colour (0xff1a1a1a).withAlpha (0.82f));
    g.fillRoundedRectangle (chip, 4.0f);
    g.setColour (filmstripAccent);
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (filmstripPreviewCaption (settings), chip, juce::Justification::centred, false);
}

void FilmstripRenderer::drawMaskOverlay (juce::Graphics& g, const FilmstripSettings& settings,
                                         juce::Rectangle<float> area, bool showPenPoints) const
{
    const auto mask = buildMaskPath (settings, area);
    // Capped at 0.9 so the picture stays visible beneath the mask even at 100 percent.
    g.setColour (
        filmstripAccent.withAlpha (juce::jlimit (0.0f, 0.9f, (float) (settings.maskOpacityPercent / 100.0))));
    g.fillPath (mask);
    g.setColour (filmstripAccent);
    g.strokePath (mask, juce::PathStrokeType (1.4f));

    // Points are shown from the first one on, although buildMaskPath needs three before it follows
    // them.
    if (showPenPoints && settings.getMaskShape() == FilmstripMaskShapeId::pen)
    {
        for (const auto& point : settings.penPoints)
        {
            // Clamped as in buildMaskPath, which keeps the dots on the corners of the drawn
            // outline.
            const juce::Point<float> at (area.getX() + juce::jlimit (0.0f, 1.0f, point.x) * area.getWidth(),
                                         area.getY() + juce::jlimit (0.0f, 1.0f, point.y) * area.getHeight());
            const auto dot = juce::Rectangle<float> (8.0f, 8.0f).withCentre (at);
            g.setColour (juce::Colours::white.withAlpha (0.92f));
            g.fillEllipse (dot);
            g.setColour (juce::Colour (0xff1a1a1a));
            g.drawEllipse (dot, 1.0f);
        }
    }

    // The pivot mark comes last so that neither the mask nor a pen point hides it.
    const auto pivot = filmstripPivotIn (settings, area);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.drawLine (pivot.x - 7.0f, pivot.y, pivot.x + 7.0f, pivot.y, 1.4f);
    g.drawLine (pivot.x, pivot.y - 7.0f, pivot.x, pivot.y + 7.0f, 1.4f);
    g.setColour (filmstripAccent);
    g.drawEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (pivot), 1.2f);
}

// Maps the mask from the unit square onto the given rectangle. Knob frames, meter frames and the
// overlay pass their own rectangles and so get the same mask at different sizes.
juce::Path FilmstripRenderer::buildMaskPath (const FilmstripSettings& settings,
                                             juce::Rectangle<float> rect) const
{
    const auto map = [rect] (float x, float y)
    { return juce::Point<float> (rect.getX() + x * rect.getWidth(), rect.getY() + y * rect.getHeight()); };

    juce::Path path;
    const int shape = settings.getMaskShape();

    // With fewer than three points there is no area to enclose, so the pen shape takes the final
    // branch below and yields the rectangle.
    if (shape == FilmstripMaskShapeId::pen && settings.penPoints.size() >= 3)
    {
        bool first = true;
        for (const auto& point : settings.penPoints)
        {
            const auto at = map (juce::jlimit (0.0f, 1.0f, point.x), juce::jlimit (0.0f, 1.0f, point.y));
            if (first)
                path.startNewSubPath (at);
            else
                path.lineTo (at);
            first = false;
        }
        path.closeSubPath();
        return path;
    }

    const auto normalised = getNormalisedMaskRect (settings);
    const juce::Rectangle<float> mapped (map (normalised.getX(), normalised.getY()),
                                         map (normalised.getRight(), normalised.getBottom()));

    if (shape == FilmstripMaskShapeId::ellipse)
        path.addEllipse (mapped);
    else if (shape == FilmstripMaskShapeId::square)
    {
        // Measured after the mapping, so it is square in pixels even on a face that is not. On a
        // 60 x 96 face, a mask of 50 percent each way maps to 30 x 48 and becomes 30 x 30 about
        // the same centre.
        const float side = juce::jmin (mapped.getWidth(), mapped.getHeight());
        path.addRectangle (juce::Rectangle<float> (side, side).withCentre (mapped.getCentre()));
    }
    else
        path.addRectangle (mapped);

    return path;
}

juce::Rectangle<float> FilmstripRenderer::getNormalisedMaskRect (const FilmstripSettings& settings) const
{
    const float cx = filmstripUnit (settings.maskXPercent / 100.0);
    const float cy = filmstripUnit (settings.maskYPercent / 100.0);
    // The floor of one percent keeps a mask with some area even when the slider stands at zero.
    const float w = juce::jlimit (0.01f, 1.0f, (float) (settings.maskWidthPercent / 100.0));
    const float h = juce::jlimit (0.01f, 1.0f, (float) (settings.maskHeightPercent / 100.0));

    // A mask that reaches over an edge is cut and not pushed back inside. With the centre at 10
    // percent and a width of 40, it runs from 0 to 0.3, and an ellipse or square is then centred
    // in that remaining part.
    const float left = juce::jmax (0.0f, cx - w / 2.0f);
    const float right = juce::jmin (1.0f, cx - w / 2.0f + w);
    const float top = juce::jmax (0.0f, cy - h / 2.0f);
    const float bottom = juce::jmin (1.0f, cy - h / 2.0f + h);

    if (right - left < 0.0f || bottom - top < 0.0f)
        return {};

    return juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom);
}

//==============================================================================
void removeCornerMatte (juce::Image& image, float tolerance)
{
    if (! image.isValid())
        return;

    // Alpha needs a channel to be stored in. The conversion replaces the caller's image through
    // the reference and has to precede the pixel mapping below.
    if (image.getFormat() != juce::Image::ARGB)
        image = image.convertedToFormat (juce::Image::ARGB);

    const int w = image.getWidth();
    const int h = image.getHeight();
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    int red = 0, green = 0, blue = 0;
    for (const auto& corner : { juce::Point<int> (0, 0), { w - 1, 0 }, { 0, h - 1 }, { w - 1, h - 1 } })
    {
        const auto colour = pixels.getPixelColour (corner.x, corner.y);
        red += colour.getRed();
        green += colour.getGreen();
        blue += colour.getBlue();
    }
    red /= 4;
    green /= 4;
    blue /= 4;

    // Width of the soft edge beyond the tolerance, in the same units of colour distance. A
    // tolerance of 40 gives 14, and from about 22 downwards the minimum of 8 applies.
    const float feather = juce::jmax (tolerance * 0.35f, 8.0f);

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            const float dr = (float) (colour.getRed() - red);
            const float dg = (float) (colour.getGreen() - green);
            const float db = (float) (colour.getBlue() - blue);
            const float distance = std::sqrt (dr * dr + dg * dg + db * db);

            // Alpha rises linearly across the soft edge: with a tolerance of 40 and a feather of
            // 14, a distance of 47 keeps half the pixel's alpha, and beyond 54 it is unchanged.
            if (distance <= tolerance)
                pixels.setPixelColour (x, y, colour.withAlpha ((juce::uint8) 0));
            else if (distance <= tolerance + feather)
                pixels.setPixelColour (x, y,
                                       colour.withAlpha ((juce::uint8) juce::roundToInt (
                                           (distance - tolerance) / feather * (float) colour.getAlpha())));
        }
    }
}

// Crops to the box around the visible pixels. An image that is invalid or has nothing visible
// comes back as it was, so a valid input does not turn into an empty picture.
juce::Image trimTransparentBorder (const juce::Image& image)
{
    if (! image.isValid())
        return image;

    const auto argb = image.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData pixels (argb, juce::Image::BitmapData::readOnly);

    // Starts as an inside-out box, so the first visible pixel sets all four sides and a right side
    // still at -1 means that none was found.
    int left = argb.getWidth(), top = argb.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < argb.getHeight(); ++y)
    {
        for (int x = 0; x < argb.getWidth(); ++x)
        {
            // Alpha up to 8 counts as empty, so faint remains of a cleared matte do not hold the
            // box open.
            if (pixels.getPixelColour (x, y).getAlpha() >= 9)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
        }
    }

    if (right < 0)
        return image;

    // The right and bottom bounds are exclusive, hence the + 1. In a picture 100 wide with visible
    // columns 10 to 89, the box is 10..90, the two pixel margin makes it 8..92, and 84 columns are
    // kept; the intersection stops the margin at the picture's edge.
    const auto kept = juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1)
                          .expanded (2)
                          .getIntersection (argb.getBounds());

    // Left uncleared because the loop below writes every kept row in full.
    juce::Image trimmed (juce::Image::ARGB, kept.getWidth(), kept.getHeight(), false);
    juce::Image::BitmapData out (trimmed, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < kept.getHeight(); ++y)
        std::memcpy (out.getLinePointer (y), pixels.getPixelPointer (kept.getX(), kept.getY() + y),
                     (size_t) (kept.getWidth() * pixels.pixelStride));
    return trimmed;
}

// Width that keeps the picture's proportions at the given height: 300 x 200 at height 128 gives
// 192. Without a usable picture the height is returned, which makes a square.
int scaledImageSide (const juce::Image& image, int height)
{
    if (! image.isValid() || image.getHeight() <= 0)
        return height;

    // Limits what an extreme shape can produce, at the cost of its proportions. The cast makes
    // both the multiplication and the division run in double.
    return juce::jlimit (24, 1024, juce::roundToInt ((double) image.getWidth() * height / image.getHeight()));
}

// Largest size with the picture's proportions that fits the box; small pictures are enlarged.
// Without a usable picture the answer is the box itself.
juce::Rectangle<int> fitImageSize (const juce::Image& image, int maxWidth, int maxHeight)
{
    if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return { maxWidth, maxHeight };

    const double scale =
        juce::jmin ((double) maxHeight / image.getHeight(), (double) maxWidth / image.getWidth());
    // A very flat picture could round to nothing: 400 x 4 in a 32 x 32 box scales to 32 x 0.32,
    // and the minimum keeps it one pixel high.
    return { juce::jmax (1, juce::roundToInt (image.getWidth() * scale)),
             juce::jmax (1, juce::roundToInt (image.getHeight() * scale)) };
}

// Fits the picture into the rectangle unrotated and then turns it about the rectangle's centre.
// The scale does not depend on the angle, so the picture keeps its size from frame to frame, and
// the corners of a square one can reach outside the rectangle on the way.
void drawImageRotatedInBounds (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> rect,
                               float angleRadians, float opacity)
{
    if (! image.isValid())
        return;

    const float scale =
        juce::jmin (rect.getHeight() / (float) image.getHeight(), rect.getWidth() / (float) image.getWidth());
    // Written as a negation so that a NaN scale is refused along with zero and negative ones.
    if (! (scale > 0.0f))
        return;

    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (opacity);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The order matters: the picture's centre goes to the origin first, so that scaling and
    // rotation act about it, and the move to the target comes last.
    g.drawImageTransformed (image, juce::AffineTransform::translation (-(float) image.getWidth() / 2.0f,
                                                                       -(float) image.getHeight() / 2.0f)
                                       .scaled (scale)
                                       .rotated (angleRadians)
                                       .translated (rect.getCentreX(), rect.getCentreY()));
}

// Makes the masked area transparent by subtracting the mask's coverage from each pixel's alpha.
// The pixels are changed in place, so callers that still need the picture pass a copy.
void eraseMaskFromImage (juce::Image& image, const juce::Path& mask)
{
    if (! image.isValid())
        return;

    if (image.getFormat() != juce::Image::ARGB)
        image = image.convertedToFormat (juce::Image::ARGB);

    // Filling the path on an empty image turns it into per-pixel coverage, with partial alpha
    // along the smoothed edge, so the hole gets a soft outline in place of a stepped one.
    juce::Image coverage (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g (coverage);
        g.setColour (juce::Colours::white);
        g.fillPath (mask);
    }

    // Restricts the loop to pixels that exist in both images, as the mask's bounds may reach
    // outside the picture.
    const auto area = mask.getBounds().getSmallestIntegerContainer().getIntersection (image.getBounds());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData covered (coverage, juce::Image::BitmapData::readOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const int m = covered.getPixelColour (x, y).getAlpha();
            if (m <= 0)
                continue;

            const auto colour = pixels.getPixelColour (x, y);
            pixels.setPixelColour (x, y,
                                   colour.withAlpha ((juce::uint8) juce::jmax (colour.getAlpha() - m, 0)));
        }
    }
}

// Tiles are whole 8 x 8 squares counted from the area's top left corner. An area 20 wide gets
// three columns reaching to 24, so the clip of the Graphics decides whether the last ones show
// past the edge.
void drawCheckerboard (juce::Graphics& g, juce::Rectangle<int> area)
{
    const juce::Colour odd (0xff1a1a1a), even (0xff222222);

    for (int y = area.getY(); y < area.getBottom(); y += 8)
    {
        for (int x = area.getX(); x < area.getRight(); x += 8)
        {
            g.setColour ((x / 8 + y / 8) % 2 != 0 ? odd : even);
            g.fillRect (x, y, 8, 8);
        }
    }
}
