#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/*
    The drawing core of the filmstrip builder: it turns one flat picture of a control into a
    vertical strip of frames (knob, meter) or a trimmed fader thumb, and draws the builder's
    previews and mask overlay. The builder reads its controls into a FilmstripSettings and
    delegates here; nothing in this file keeps state between calls. Message thread only.
*/

/** Ids of the builder's kind box. */
namespace FilmstripKindId
{
enum : int
{
    knob = 1,
    meter = 2,
    faderThumb = 3
};
}

/** Ids of the builder's mode box. */
namespace FilmstripModeId
{
enum : int
{
    rotate = 1,
    splitInner = 2,
    pointer = 3,
    meterVertical = 4,
    meterHorizontal = 5,
    faderThumb = 6,
    maskedRegion = 7,
    meterNeedle = 8,
    meterLedBar = 9
};
}

/** Ids of the builder's mask-shape box. */
namespace FilmstripMaskShapeId
{
enum : int
{
    rectangle = 1,
    ellipse = 2,
    square = 3,
    pen = 4
};
}

struct FilmstripKindInfo
{
    int id;
    const char* caption;       // the kind box's text
    const char* assetKind;     // "assetKind" of the side file
    const char* componentHint; // "componentHint" of the side file
};

struct FilmstripModeInfo
{
    int id;
    const char* keyword; // stored in the side file
    const char* caption; // the mode box's text
    int kind;            // a FilmstripKindId
};

struct FilmstripMaskShapeInfo
{
    int id;
    const char* keyword;
    const char* caption;
};

/** Knob, meter, fader thumb, in id order. */
const std::vector<FilmstripKindInfo>& getFilmstripKinds();
/** The nine motion modes: the knob modes, then the meter modes, then the fader thumb. */
const std::vector<FilmstripModeInfo>& getFilmstripModes();
/** Rectangle, ellipse, square, pen, in id order. */
const std::vector<FilmstripMaskShapeInfo>& getFilmstripMaskShapes();

/** The entry for an id; an unknown id gives the entry of id 1. */
const FilmstripKindInfo& getFilmstripKind (int id);
const FilmstripModeInfo& getFilmstripMode (int id);
const FilmstripMaskShapeInfo& getFilmstripMaskShape (int id);

/** Every render setting, as the builder's controls hold them; the defaults are the builder's. */
struct FilmstripSettings
{
    int kind = FilmstripKindId::knob;
    int mode = FilmstripModeId::rotate;
    double frameSize = 128.0; // "Frame", px
    double frameCount = 64.0; // "Frames"
    double startDegrees = -135.0;
    double sweepDegrees = 270.0;
    float previewValue = 0.62f; // "Preview" / 100
    double innerPercent = 72.0;
    double matteTolerance = 34.0;
    bool removeMatte = true;
    int maskShape = FilmstripMaskShapeId::rectangle;
    double maskOpacityPercent = 36.0;
    double pivotXPercent = 50.0;
    double pivotYPercent = 50.0;
    double maskXPercent = 68.0;
    double maskYPercent = 38.0;
    double maskWidthPercent = 34.0;
    double maskHeightPercent = 26.0;
    std::vector<juce::Point<float>> penPoints; // 0..1 of the frame's drawing rectangle
    bool hideOriginalInsideMask = true;

    /** The kind, mode and shape ids with unknown ids read as 1. */
    int getKind() const;
    int getMode() const;
    int getMaskShape() const;
    /** "Frame" rounded and clamped to 32..512. */
    int getFrameSize() const;
    /** "Frames" rounded and clamped to 2..256; 1 for a fader thumb. */
    int getFrameCount() const;
    /** The preview value clamped to 0..1. */
    float getClampedPreviewValue() const;
    /** Start + Sweep x t, in radians. */
    float getAngleRadians (float t) const;
};

/** What a render gives: all three invalid when there is no usable source. */
struct FilmstripRender
{
    juce::Image strip;        // or the fader thumb
    juce::Image previewFrame; // one frame at the preview value
    juce::Image prepared;     // the source after matte removal and trimming
};

class FilmstripRenderer
{
public:
    FilmstripRenderer() = default;

    /** An ARGB copy of the source, matte removed when asked and trimmed; invalid for no source. */
    juce::Image prepareSourceImage (const FilmstripSettings&, const juce::Image& source) const;

    /** The strip (or thumb), the preview frame and the prepared source. */
    FilmstripRender renderAsset (const FilmstripSettings&, const juce::Image& source) const;

    /** One knob frame of side frameSize at value t, drawn at the context's origin. */
    void drawKnobFrame (juce::Graphics&, const FilmstripSettings&, const juce::Image& prepared, int frameSize,
                        float t) const;

    /** One meter frame at value t, drawn at the context's origin. */
    void drawMeterFrame (juce::Graphics&, const FilmstripSettings&, const juce::Image& prepared, int width,
                         int height, float t) const;

    /** The generated needle over a meter face rectangle. */
    void drawMeterNeedle (juce::Graphics&, const FilmstripSettings&, juce::Rectangle<float> face,
                          float t) const;

    /** A fader track with the thumb at value t (preview only; the asset is the thumb alone). */
    void drawFaderPreview (juce::Graphics&, const juce::Image& prepared, int width, int height,
                           float t) const;

    /** The preview tile's single frame with its caption chip; needs both images valid. */
    void drawStaticPreview (juce::Graphics&, const FilmstripSettings&, const juce::Image& source,
                            const juce::Image& prepared, juce::Rectangle<int> area) const;

    /** Mask, pen points (when asked and the shape is pen) and pivot cross-hair over an area. */
    void drawMaskOverlay (juce::Graphics&, const FilmstripSettings&, juce::Rectangle<float> area,
                          bool showPenPoints) const;

    /** The mask shape mapped into rect. */
    juce::Path buildMaskPath (const FilmstripSettings&, juce::Rectangle<float> rect) const;

    /** The mask rectangle in 0..1 units, clipped to the unit square. */
    juce::Rectangle<float> getNormalisedMaskRect (const FilmstripSettings&) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripRenderer)
};

/** Makes pixels near the corners' average colour transparent, with a feathered edge. */
void removeCornerMatte (juce::Image& image, float tolerance);

/** The part holding every pixel of alpha 9 or more, grown by 2 px; unchanged when none has. */
juce::Image trimTransparentBorder (const juce::Image& image);

/** The width that keeps the image's aspect at this height, clamped to 24..1024. */
int scaledImageSide (const juce::Image& image, int height);

/** The image's size fitted inside the box (each side rounded, at least 1), at (0, 0). */
juce::Rectangle<int> fitImageSize (const juce::Image& image, int maxWidth, int maxHeight);

/** Draws the image fitted into rect and turned about its centre (positive = clockwise). */
void drawImageRotatedInBounds (juce::Graphics&, const juce::Image& image, juce::Rectangle<float> rect,
                               float angleRadians, float opacity);

/** Takes the path's coverage away from the image's alpha, colours kept. */
void eraseMaskFromImage (juce::Image& image, const juce::Path& mask);

/** 8 px squares of two dark greys, from the area's top-left corner. */
void drawCheckerboard (juce::Graphics&, juce::Rectangle<int> area);
