/*
 * Draws the template pictures with JUCE graphics calls and saves them as PNG files. A painter
 * makes an image, lays shapes over each other from back to front through the small helpers at the
 * top, and hands the result to write. Backgrounds and previews are opaque; knobs, thumbs, meters
 * and buttons start fully transparent so that the panel behind them shows. paletteFor colours the
 * synth and effect versions of a picture, while the drum, EQ and guitar pictures bring their own
 * colours. paintGuitarTexturePreview alone reads a file, the guitar background, which has to be
 * made first to appear in the preview.
 */
#include "Assets/TemplateArtworkPainters.h"

#include "Assets/PngFileWriter.h"
#include "Assets/ProfessionalTemplateRoots.h"

#include <GUI/SafeImageReader.h>

#include <cmath>

namespace
{
using Rect = juce::Rectangle<float>;

const juce::Colour white (0xffffffff);
const juce::Colour black (0xff000000);

// a1 to a3 tint backgrounds and toggle buttons; accent and knobSecond are the two ends of a knob's
// value arc, and accent also marks fader, meter and preview.
struct Palette
{
    juce::Colour a1, a2, a3, accent, knobSecond;
};

// For effects accent equals a1 and knobSecond equals a2; the synth uses slightly different shades
// for them.
Palette paletteFor (bool isFx)
{
    if (isFx)
        return { juce::Colour (0xffff8a3d), juce::Colour (0xffff4f72), juce::Colour (0xffb06cff),
                 juce::Colour (0xffff8a3d), juce::Colour (0xffff4f72) };

    return { juce::Colour (0xff35f4cf), juce::Colour (0xff7aa7ff), juce::Colour (0xffcf8cff),
             juce::Colour (0xff2ee8c7), juce::Colour (0xff68a4ff) };
}

namespace drumLab
{
const juce::Colour cyan (0xff28e6ff);
const juce::Colour orange (0xffff9f23);
const juce::Colour red (0xffff405f);
const juce::Colour violet (0xff9a5cff);
} // namespace drumLab

// The pixels are not cleared (false), so a painter has to cover the whole image before it draws
// anything translucent.
juce::Image opaqueImage (int w, int h) { return juce::Image (juce::Image::RGB, w, h, false); }

juce::Image transparentImage (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }

void fillRR (juce::Graphics& g, Rect r, float corner, juce::Colour c)
{
    g.setColour (c);
    g.fillRoundedRectangle (r, corner);
}

// The stroke is centred on the edge of r, half of it inside and half outside. Callers that want a
// crisp line pass a rectangle moved in by half a pixel.
void drawRR (juce::Graphics& g, Rect r, float corner, float thickness, juce::Colour c)
{
    g.setColour (c);
    g.drawRoundedRectangle (r, corner, thickness);
}

// p1 and p2 are image coordinates, not offsets into r, so they have to move along with the
// rectangle.
void gradientFillRR (juce::Graphics& g, Rect r, float corner, juce::Colour c1, juce::Point<float> p1,
                     juce::Colour c2, juce::Point<float> p2)
{
    g.setGradientFill (juce::ColourGradient (c1, p1, c2, p2, false));
    g.fillRoundedRectangle (r, corner);
}

// height is where the bottom colour is reached; it has to be the image's height for the gradient
// to span the picture.
void gradientFillAll (juce::Graphics& g, juce::Colour top, juce::Colour bottom, float height)
{
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, height, false));
    g.fillAll();
}

void fillEllipse (juce::Graphics& g, Rect r, juce::Colour c)
{
    g.setColour (c);
    g.fillEllipse (r);
}

void drawEllipse (juce::Graphics& g, Rect r, float thickness, juce::Colour c)
{
    g.setColour (c);
    g.drawEllipse (r, thickness);
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter, juce::Colour c)
{
    fillEllipse (g, Rect (diameter, diameter).withCentre (centre), c);
}

void line (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float thickness, juce::Colour c)
{
    g.setColour (c);
    g.drawLine ({ from, to }, thickness);
}

void strokeRounded (juce::Graphics& g, const juce::Path& path, float width)
{
    g.strokePath (path,
                  juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The text stays inside r on one line; the last argument lets it end in dots when it is too wide.
void text (juce::Graphics& g, const juce::String& s, juce::Colour c, float height, bool bold, Rect r,
           juce::Justification justification = juce::Justification::centredLeft)
{
    g.setColour (c);
    g.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    g.drawText (s, r, justification, true);
}

// Starts at 0 and stops before w and h. With w 1180 and step 24 the last vertical line is at 49 *
// 24 = 1176.
void grid (juce::Graphics& g, int w, int h, int step, juce::Colour c)
{
    g.setColour (c);
    for (int x = 0; x < w; x += step)
        g.drawVerticalLine (x, 0.0f, (float) h);
    for (int y = 0; y < h; y += step)
        g.drawHorizontalLine (y, 0.0f, (float) w);
}

// A panel: its fill, then its outline half a pixel inside.
void panel (juce::Graphics& g, Rect r, juce::Colour fill, juce::Colour outline)
{
    fillRR (g, r, 16.0f, fill);
    drawRR (g, { r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f }, 16.0f, 1.2f,
            outline);
}

// A small knob of the preview pictures: a dark disc with a coloured ring.
void previewKnob (juce::Graphics& g, float x, float y, float size, float ringInset, float ringThickness,
                  juce::Colour ring)
{
    fillEllipse (g, { x, y, size, size }, black.withAlpha (0.4f));
    drawEllipse (g, { x + ringInset, y + ringInset, size - 2.0f * ringInset, size - 2.0f * ringInset },
                 ringThickness, ring);
}

void write (const juce::Image& image, const juce::File& file)
{
    // A file that cannot be written stays missing or short, and the next run paints it again.
    (void) saveImageAsPng (image, file);
}
} // namespace

// Common parts first, then one of two panel sets, then the line under the header. The controls are
// placed by other code over these boxes, so moving a box here does not move a control.
void paintProfessionalBackground (const juce::File& file, bool isFx)
{
    const auto p = paletteFor (isFx);
    auto image = opaqueImage (1180, 680);
    juce::Graphics g (image);

    if (isFx)
        gradientFillAll (g, juce::Colour (0xff16181b), juce::Colour (0xff231614), 680.0f);
    else
        gradientFillAll (g, juce::Colour (0xff10151b), juce::Colour (0xff071c1e), 680.0f);

    fillEllipse (g, { 910.0f, -170.0f, 360.0f, 360.0f }, p.a1.withAlpha (0.1f));
    fillEllipse (g, { -120.0f, 480.0f, 360.0f, 240.0f }, p.a2.withAlpha (0.08f));
    grid (g, 1180, 680, 24, white.withAlpha (0.032f));

    fillRR (g, { 28.0f, 24.0f, 1124.0f, 82.0f }, 18.0f, juce::Colour (0xc20a0d12));
    drawRR (g, { 28.5f, 24.5f, 1123.0f, 81.0f }, 18.0f, 1.2f, white.withAlpha (0.1f));

    // fill is ARGB including alpha, so the backdrop and its grid show through the panels.
    struct Panel
    {
        Rect area;
        juce::uint32 fill;
        juce::Colour outline;
    };

    if (isFx)
    {
        // Gaps of 20 between the columns: 36 + 406 + 20 = 462 and 462 + 246 + 20 = 728.
        const Panel panels[] = {
            { { 36, 126, 406, 226 }, 0x8d0c1118, p.a1.withAlpha (0.12f) },
            { { 462, 126, 246, 226 }, 0x8a0c1118, p.a3.withAlpha (0.12f) },
            { { 728, 126, 414, 226 }, 0x900c1118, p.a2.withAlpha (0.13f) },
            { { 36, 374, 514, 160 }, 0x860c1118, p.a2.withAlpha (0.11f) },
            { { 570, 374, 362, 160 }, 0x860c1118, p.a1.withAlpha (0.11f) },
            { { 952, 374, 190, 248 }, 0x9a0c1118, white.withAlpha (0.1f) },
            { { 36, 556, 896, 66 }, 0x780c1118, white.withAlpha (0.09f) },
        };
        for (const auto& each : panels)
            panel (g, each.area, juce::Colour (each.fill), each.outline);

        // A decorative curve in the first panel; end and control points all lie inside it, so the
        // curve cannot leave it.
        juce::Path curve;
        curve.startNewSubPath (72.0f, 284.0f);
        curve.cubicTo (150.0f, 220.0f, 250.0f, 322.0f, 382.0f, 214.0f);
        g.setColour (p.a1.withAlpha (0.62f));
        g.strokePath (curve,
                      juce::PathStrokeType (2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    else
    {
        // Columns of 210 with gaps of 16: 36, 262, 488, 714, and 940 for the last, narrower one.
        // The box of 436 covers two columns, 210 + 16 + 210.
        const Panel panels[] = {
            { { 36, 126, 210, 318 }, 0x8d0c1118, p.a1.withAlpha (0.13f) },
            { { 262, 126, 210, 158 }, 0x8a0c1118, p.a1.withAlpha (0.12f) },
            { { 488, 126, 210, 158 }, 0x8a0c1118, p.a2.withAlpha (0.12f) },
            { { 714, 126, 210, 158 }, 0x8a0c1118, p.a3.withAlpha (0.12f) },
            { { 940, 126, 202, 318 }, 0x900c1118, p.a2.withAlpha (0.13f) },
            { { 262, 304, 436, 140 }, 0x860c1118, p.a3.withAlpha (0.11f) },
            { { 714, 304, 210, 140 }, 0x860c1118, p.a1.withAlpha (0.11f) },
            { { 36, 462, 210, 144 }, 0x860c1118, p.a2.withAlpha (0.11f) },
            { { 262, 462, 210, 144 }, 0x860c1118, p.a3.withAlpha (0.11f) },
            { { 488, 462, 210, 144 }, 0x860c1118, p.a1.withAlpha (0.11f) },
            { { 714, 462, 210, 144 }, 0x860c1118, p.a2.withAlpha (0.11f) },
            { { 940, 462, 202, 198 }, 0x9a0c1118, white.withAlpha (0.1f) },
            { { 36, 620, 888, 40 }, 0x780c1118, white.withAlpha (0.09f) },
        };
        for (const auto& each : panels)
            panel (g, each.area, juce::Colour (each.fill), each.outline);

        const juce::Colour waves[] = { p.a1, p.a2, p.a3 };
        for (int i = 0; i < 3; ++i)
        {
            fillRR (g, { 58.0f, 204.0f + 52.0f * (float) i, 166.0f, 36.0f }, 9.0f, white.withAlpha (0.065f));

            juce::Path wave;
            // 81 points from x 128 to 204, around the middle of the row (204 + 18 = 222). The sine
            // runs 80 * 0.22 = 17.6 radians, about 2.8 periods, and 11 * i shifts the start by
            // 2.42 radians a row so that the three waves differ.
            for (int j = 0; j <= 80; ++j)
            {
                const auto x = 128.0f + 76.0f * (float) j / 80.0f;
                const auto y = 222.0f + 52.0f * (float) i + 5.12f * std::sin ((float) (j + 11 * i) * 0.22f);
                if (j == 0)
                    wave.startNewSubPath (x, y);
                else
                    wave.lineTo (x, y);
            }
            g.setColour (waves[i].withAlpha (0.78f));
            strokeRounded (g, wave, 1.8f);
        }

        // Two by two chips: i % 2 is the column and i / 2, an integer division, the row. i = 3
        // lands at x 144, y 400.
        for (int i = 0; i < 4; ++i)
            fillRR (g, { 58.0f + 86.0f * (float) (i % 2), 368.0f + 32.0f * (float) (i / 2), 76.0f, 24.0f },
                    8.0f, (i % 2 == 0 ? p.a1 : p.a2).withAlpha (0.13f));
    }

    line (g, { 52.0f, 108.0f }, { 1128.0f, 108.0f }, 1.0f, p.a1.withAlpha (0.68f));
    write (image, file);
}

// Works from the outer frame inwards: header, pad matrix on the left, chip area on the right, step
// row at the bottom. Colours are those of drumLab, not of paletteFor.
void paintDrumMachineLabBackground (const juce::File& file)
{
    using namespace drumLab;
    auto image = opaqueImage (1180, 680);
    juce::Graphics g (image);

    gradientFillAll (g, juce::Colour (0xff061017), juce::Colour (0xff12080a), 680.0f);
    grid (g, 1180, 680, 32, juce::Colour (0xff091722));

    fillRR (g, { 28, 22, 1124, 636 }, 18.0f, juce::Colour (0xdd0b1118));
    drawRR (g, { 28.5f, 22.5f, 1123, 635 }, 18.0f, 1.2f, cyan.withAlpha (0.2f));
    drawRR (g, { 38, 32, 1104, 616 }, 14.0f, 1.5f, orange.withAlpha (0.25f));

    const Rect header (50, 44, 1080, 80);
    // Both gradient points share y 84, the middle of the header, so the colour changes from left
    // to right only.
    gradientFillRR (g, header, 14.0f, juce::Colour (0xff101b25), { 50, 84 }, juce::Colour (0xff0a0d12),
                    { 1130, 84 });
    drawRR (g, header, 14.0f, 1.6f, orange.withAlpha (0.45f));

    // The header is left without words: the layout's title and subtitle labels stand in this box,
    // and the Pad Lab shares this background under its own title.

    fillRR (g, { 62, 132, 430, 392 }, 14.0f, juce::Colour (0xaa08121a));
    drawRR (g, { 62.5f, 132.5f, 429, 391 }, 14.0f, 1.2f, cyan.withAlpha (0.26f));
    text (g, "PAD MATRIX", orange.withAlpha (0.8f), 15.0f, true, { 80, 142, 394, 24 });

    const juce::Colour rows[] = { cyan, orange, red, violet };
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            // Row 1, column 2 gives x 276, y 258 and the number 4 * 1 + 2 + 1 = 7, counting from
            // the top left.
            const auto x = 92.0f + 92.0f * (float) c;
            const auto y = 182.0f + 76.0f * (float) r;
            const Rect pad (x, y, 70, 58);

            fillRR (g, pad.translated (0, 4), 10.0f, black.withAlpha (0.4f));
            gradientFillRR (g, pad, 10.0f, rows[r].withAlpha (0.22f), { x, y }, juce::Colour (0xff06090d),
                            { x + 70, y + 58 });
            drawRR (g, pad, 10.0f, 1.7f, rows[r].withAlpha (0.7f));
            text (g, juce::String (4 * r + c + 1), white.withAlpha (0.78f), 12.0f, true,
                  { x + 8, y + 4, 54, 50 }, juce::Justification::topLeft);
        }
    }

    fillRR (g, { 528, 132, 586, 392 }, 14.0f, juce::Colour (0xaa090d12));
    drawRR (g, { 528.5f, 132.5f, 585, 391 }, 14.0f, 1.2f, orange.withAlpha (0.26f));
    for (int v = 0; v < 5; ++v)
    {
        const Rect chip (552.0f + 104.0f * (float) v, 152, 92, 34);
        fillRR (g, chip, 7.0f, v == 0 ? orange.withAlpha (0.28f) : cyan.withAlpha (0.1f));
        drawRR (g, chip, 7.0f, 1.1f, v == 0 ? orange : cyan.withAlpha (0.56f));
    }

    fillRR (g, { 62, 548, 1052, 74 }, 12.0f, juce::Colour (0xaa080b10));
    drawRR (g, { 62.5f, 548.5f, 1051, 73 }, 12.0f, 1.2f, cyan.withAlpha (0.22f));
    for (int i = 0; i < 16; ++i)
    {
        const Rect step (222.0f + 46.0f * (float) i, 572, 30, 26);
        const auto colour = i % 4 == 0 ? orange : cyan;
        fillRR (g, step, 5.0f, colour.withAlpha (0.18f));
        drawRR (g, step, 5.0f, 1.0f, colour.withAlpha (0.4f));
    }

    write (image, file);
}

void paintShowcasePreview (const juce::File& file, bool isFx)
{
    const auto accent = paletteFor (isFx).accent;
    auto image = opaqueImage (640, 360);
    juce::Graphics g (image);

    if (isFx)
        gradientFillAll (g, juce::Colour (0xff171b1c), juce::Colour (0xff211717), 360.0f);
    else
        gradientFillAll (g, juce::Colour (0xff121826), juce::Colour (0xff071b1c), 360.0f);

    fillRR (g, { 18, 18, 604, 324 }, 16.0f, juce::Colour (0x7710161d));
    drawRR (g, { 18.5f, 18.5f, 603, 323 }, 16.0f, 1.2f, accent.withAlpha (0.25f));
    fillEllipse (g, { 420, -90, 280, 280 }, accent.withAlpha (0.16f));

    text (g, isFx ? "KAVRINO FX" : "KAVRINO SYNTH", white.withAlpha (0.9f), 36.0f, true, { 42, 42, 420, 52 });
    text (g, isFx ? "Dynamics, tone, modulation, delay, reverb" : "Oscillators, FM, motion, arp, effects",
          white.withAlpha (0.9f), 17.0f, false, { 44, 94, 500, 32 });

    // Two rows of five: i = 7 is column 2, row 1, at x 234, y 240.
    for (int i = 0; i < 10; ++i)
        previewKnob (g, 58.0f + 88.0f * (float) (i % 5), 168.0f + 72.0f * (float) (i / 5), 44.0f, 3.0f, 2.0f,
                     accent.withAlpha (0.8f));

    write (image, file);
}

void paintEqPreview (const juce::File& file)
{
    const juce::Colour amber (0xffffb24a);
    const juce::Colour cyan (0xff37d7ff);
    auto image = opaqueImage (420, 240);
    juce::Graphics g (image);

    g.fillAll (juce::Colour (0xff080a0d));
    fillRR (g, { 14, 14, 392, 212 }, 12.0f, juce::Colour (0xdd10151b));
    drawRR (g, { 14.5f, 14.5f, 391, 211 }, 12.0f, 1.2f, amber.withAlpha (0.24f));
    fillRR (g, { 32, 64, 254, 96 }, 8.0f, juce::Colour (0xff070a0e));
    drawRR (g, { 32.5f, 64.5f, 253, 95 }, 8.0f, 1.2f, cyan.withAlpha (0.28f));

    juce::Path curve;
    curve.startNewSubPath (44, 126);
    curve.cubicTo (82, 112, 116, 140, 154, 104);
    curve.cubicTo (202, 58, 226, 134, 278, 92);
    g.setColour (amber.withAlpha (0.9f));
    strokeRounded (g, curve, 2.6f);

    // The middle dot is the joint of the two curve pieces. The dots are fixed numbers, so a
    // changed curve needs them moved by hand.
    for (const auto dot :
         { juce::Point<float> (72, 118), juce::Point<float> (154, 104), juce::Point<float> (232, 108) })
        fillCircle (g, dot, 8.0f, cyan.withAlpha (0.85f));

    for (int i = 0; i < 8; ++i)
    {
        // Heights stay between 10 and 46, and 178 - h as the top lets the bars stand on one base
        // line at y 178; the first, with sin 0 = 0, is 28 high.
        const auto h = 28.0f + 18.0f * std::sin (0.7f * (float) i);
        fillRR (g, { 42.0f + 26.0f * (float) i, 178.0f - h, 12.0f, h }, 3.0f, amber.withAlpha (0.48f));
    }

    // Three knobs in a row and two colours in turn: with an odd row length the second row starts
    // in the other colour.
    for (int i = 0; i < 6; ++i)
        previewKnob (g, 314.0f + 30.0f * (float) (i % 3), 82.0f + 48.0f * (float) (i / 3), 24.0f, 3.0f, 1.5f,
                     (i % 2 == 0 ? amber : cyan).withAlpha (0.82f));

    text (g, "KAVRINO EQ", white.withAlpha (0.92f), 28.0f, true, { 34, 28, 250, 32 });
    write (image, file);
}

void paintDrumMachineLabPreview (const juce::File& file)
{
    using namespace drumLab;
    auto image = opaqueImage (420, 240);
    juce::Graphics g (image);

    g.fillAll (juce::Colour (0xff070b10));
    fillRR (g, { 14, 14, 392, 212 }, 12.0f, juce::Colour (0xdd0b1118));
    drawRR (g, { 14.5f, 14.5f, 391, 211 }, 12.0f, 1.2f, orange.withAlpha (0.26f));
    text (g, "DRUM MACHINE LAB", white.withAlpha (0.92f), 28.0f, true, { 34, 28, 330, 34 });
    text (g, "Pads, patterns, song mode, runtime drops", juce::Colour (0xffc8d8e4).withAlpha (0.78f), 13.0f,
          false, { 36, 64, 330, 22 });

    for (int e = 0; e < 4; ++e)
    {
        const auto colour = e % 2 == 0 ? cyan : orange;
        for (int i = 0; i < 4; ++i)
        {
            const Rect pad (42.0f + 38.0f * (float) i, 102.0f + 28.0f * (float) e, 28, 20);
            fillRR (g, pad, 4.0f, colour.withAlpha (0.22f));
            drawRR (g, pad, 4.0f, 1.0f, colour.withAlpha (0.66f));
        }
    }

    // Two independent patterns: multiples of 4 are orange, multiples of 3 bright. 0 and 12 are
    // both, so they are the bright orange ones.
    for (int i = 0; i < 16; ++i)
        fillRR (g, { 218.0f + 22.0f * (float) (i % 8), 110.0f + 32.0f * (float) (i / 8), 15, 17 }, 3.0f,
                (i % 4 == 0 ? orange : cyan).withAlpha (i % 3 == 0 ? 0.78f : 0.25f));

    write (image, file);
}

void paintGuitarTexturePreview (const juce::File& file)
{
    const juce::Colour accent (0xffffa33a);
    auto image = opaqueImage (640, 360);
    juce::Graphics g (image);

    // Covers the uncleared image first, so that a background with transparent parts is drawn over
    // known pixels.
    g.fillAll (juce::Colour (0xff100b07));

    // Read from disk when called, so the preview shows the background as it is then; an invalid
    // image leads to the plain gradient.
    const auto background = SafeImageReader::loadImageFile (
        getProfessionalTemplatesFolder().getChildFile ("kavrino_guitar_texture_bg.png"));
    if (background.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The whole background is fitted to 640 x 360 without keeping its proportions; the veil
        // after it darkens it by 30 percent so the text stands out.
        g.drawImage (background, 0, 0, 640, 360, 0, 0, background.getWidth(), background.getHeight());
        g.fillAll (black.withAlpha (0.3f));
    }
    else
    {
        gradientFillAll (g, juce::Colour (0xff1b1510), juce::Colour (0xff080604), 360.0f);
    }

    fillRR (g, { 28, 24, 584, 312 }, 18.0f, black.withAlpha (0.38f));
    drawRR (g, { 28, 24, 584, 312 }, 18.0f, 2.0f, accent.withAlpha (0.38f));
    text (g, "GUITAR TEXTURE LAB", white.withAlpha (0.92f), 34.0f, true, { 54, 46, 500, 44 });
    text (g, "Sample-first guitar layout / no auto synth layers", juce::Colour (0xffffddb0).withAlpha (0.82f),
          15.0f, false, { 56, 94, 500, 26 });

    for (int i = 0; i < 6; ++i)
    {
        const auto x = 86.0f + 78.0f * (float) i;
        fillEllipse (g, { x, 156, 50, 50 }, black.withAlpha (0.52f));
        drawEllipse (g, { x + 3, 159, 44, 44 }, 2.0f, accent.withAlpha (0.72f));
        line (g, { x + 25, 181 }, { x + 38, 167 }, 2.6f, accent.withAlpha (0.72f));
    }

    fillRR (g, { 64, 274, 512, 4 }, 2.0f, accent.withAlpha (0.55f));
    write (image, file);
}

// Draws the knob once per position, the frames stacked downwards, so frame n starts at y = n *
// frameSize. frames has to be at least 2, because the angle divides by frames - 1.
void paintKnobFilmstrip (const juce::File& file, bool isFx, int frameSize, int frames)
{
    // 224 and 492 degrees in radians, clockwise from 12 o'clock: from lower left over the top to
    // lower right (492 - 360 = 132), a sweep of 268 degrees. The end stays above a full turn so
    // that the arc runs clockwise.
    constexpr float startAngle = 3.9095376f;
    constexpr float endAngle = 8.5870202f;
    const auto p = paletteFor (isFx);
    auto image = transparentImage (frameSize, frameSize * frames);
    juce::Graphics g (image);
    // Drawn on a 128 grid and scaled, so every size shows the same knob.
    g.addTransform (juce::AffineTransform::scale ((float) frameSize / 128.0f));

    for (int n = 0; n < frames; ++n)
    {
        // b is the top of the disc and c its centre, 12 + 52 = 64, the middle of a 128 frame. With
        // frameSize 256 the scale of 2 puts frame 3 at 768 pixels, which is 3 * 256.
        const auto b = 128.0f * (float) n + 12.0f;
        const auto c = b + 52.0f;
        const juce::Point<float> centre (64.0f, c);
        const auto angle = startAngle + (endAngle - startAngle) * (float) n / (float) (frames - 1);

        // The shadow lies five lower than the disc and ends at 12 + 5 + 104 = 121, inside the
        // frame. Anything drawn beyond 128 would appear in the next frame.
        fillEllipse (g, { 12, b + 5, 104, 104 }, black.withAlpha (0.34f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a3138), 64, b, juce::Colour (0xff080b0f),
                                                 64, b + 104, false));
        g.fillEllipse (12, b, 104, 104);
        drawEllipse (g, { 14, b + 2, 100, 100 }, 2.0f, white.withAlpha (0.13f));

        juce::Path track;
        // 45.76 is 0.88 of the disc's radius of 52; the pointer's 32.24 below is 0.62 of it.
        track.addCentredArc (64.0f, c, 45.76f, 45.76f, 0.0f, startAngle, endAngle, true);
        g.setColour (white.withAlpha (0.08f));
        strokeRounded (g, track, 5.0f);

        juce::Path value;
        value.addCentredArc (64.0f, c, 45.76f, 45.76f, 0.0f, startAngle, angle, true);
        g.setGradientFill (juce::ColourGradient (p.accent, 12, c, p.knobSecond, 116, c, false));
        strokeRounded (g, value, 5.5f);

        // Angles run clockwise from 12 o'clock.
        const auto tip = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * 32.24f;
        line (g, centre, tip, 3.0f, white.withAlpha (0.88f));

        fillEllipse (g, { 57, c - 7, 14, 14 }, black.withAlpha (0.5f));
        fillEllipse (g, { 60.5f, c - 3.5f, 7, 7 }, p.accent.withAlpha (0.95f));
    }

    write (image, file);
}

// 101 frames, one for each percent from 0 to 100, with pointer and hub only. There is no knob
// body, so whatever the background shows at that place stays visible.
void paintPointerKnobFilmstrip (const juce::File& file)
{
    const juce::Colour amber (0xffffa23c);
    const juce::Colour light (0xffffe1ad);
    auto image = transparentImage (128, 128 * 101);
    juce::Graphics g (image);

    for (int n = 0; n <= 100; ++n)
    {
        const auto c = 128.0f * (float) n + 64.0f;
        // Degrees from 3 o'clock, clockwise on screen.
        const auto phi = juce::degreesToRadians (270.0f * (float) n / 100.0f - 135.0f);
        const juce::Point<float> direction (std::cos (phi), std::sin (phi));
        const auto inner = juce::Point<float> (64.0f, c) + direction * 11.0f;
        const auto outer = juce::Point<float> (64.0f, c) + direction * 45.0f;
        const juce::Point<float> shadowOffset (1.4f, 2.0f);

        // From back to front: glow, shadow, broad stroke, bright core, tip. The glow reaches 45 +
        // 12 = 57 from the centre, less than 64, so it stays in its own frame.
        fillCircle (g, outer, 24.0f, amber.withAlpha (0.16f));
        line (g, inner + shadowOffset, outer + shadowOffset, 7.0f, black.withAlpha (0.66f));
        line (g, inner, outer, 6.0f, amber.withAlpha (0.42f));
        line (g, inner, outer, 3.2f, light.withAlpha (0.92f));
        fillCircle (g, outer, 7.6f, amber.withAlpha (0.95f));

        fillEllipse (g, { 56, c - 8, 16, 16 }, black.withAlpha (0.55f));
        drawEllipse (g, { 57, c - 7, 14, 14 }, 1.5f, light.withAlpha (0.58f));
        fillEllipse (g, { 60.8f, c - 3.2f, 6.4f, 6.4f }, amber.withAlpha (0.82f));
    }

    write (image, file);
}

// The 102 high body from y 18 is centred at 69, half of the 138 high image, and the grip line lies
// there; the shadow is 7 pixels lower.
void paintFaderThumb (const juce::File& file, bool isFx)
{
    const auto accent = paletteFor (isFx).accent;
    auto image = transparentImage (92, 138);
    juce::Graphics g (image);

    fillRR (g, { 15, 25, 62, 102 }, 14.0f, black.withAlpha (0.38f));
    gradientFillRR (g, { 15, 18, 62, 102 }, 14.0f, juce::Colour (0xff353b42), { 46, 18 },
                    juce::Colour (0xff11161b), { 46, 120 });
    drawRR (g, { 17, 20, 58, 98 }, 12.0f, 2.0f, accent.withAlpha (0.78f));
    line (g, { 29, 69 }, { 63, 69 }, 2.0f, white.withAlpha (0.72f));
    write (image, file);
}

// 64 frames of 256 x 128, the size setShowcaseStrip writes into the meter nodes; the two have to
// change together.
void paintMeterStrip (const juce::File& file, bool isFx)
{
    const auto accent = paletteFor (isFx).accent;
    auto image = transparentImage (256, 128 * 64);
    juce::Graphics g (image);

    for (int i = 0; i < 64; ++i)
    {
        const auto y = 128.0f * (float) i;
        const auto level = (float) i / 63.0f;

        fillRR (g, { 8, y + 8, 240, 112 }, 12.0f, juce::Colour (0xdd090c10));
        drawRR (g, { 8.5f, y + 8.5f, 239, 111 }, 12.0f, 1.2f, white.withAlpha (0.12f));
        fillRR (g, { 26, y + 46, 204, 36 }, 5.0f, white.withAlpha (0.08f));

        const auto w = juce::jmax (0.0f, 204.0f * level);
        // Frame 0 draws no bar, which also avoids a gradient whose two points coincide. The right
        // end turns red above 0.82: frame 51 (0.81) still has the accent, frame 52 (0.825) is red.
        if (w > 0.0f)
            gradientFillRR (g, { 26, y + 46, w, 36 }, 5.0f, juce::Colour (0xff24d889), { 26, y + 64 },
                            level > 0.82f ? juce::Colour (0xffff3d5a) : accent, { 26 + w, y + 64 });
    }

    write (image, file);
}

// One picture for one state; the caller has on and off drawn into separate files. When on, the
// face is a bright gradient with dark text; when off, a dark face with light text and a coloured
// outline.
void paintToggleButtonImage (const juce::File& file, const juce::String& label, bool on, bool isFx)
{
    const auto p = paletteFor (isFx);
    const juce::Colour ink (0xff071014);
    auto image = transparentImage (260, 68);
    juce::Graphics g (image);

    fillRR (g, { 3, 7, 254, 58 }, 14.0f, black.withAlpha (0.3f));
    if (on)
        gradientFillRR (g, { 3, 4, 254, 58 }, 14.0f, p.a1.withAlpha (0.92f), { 3, 33 },
                        p.a2.withAlpha (0.92f), { 257, 33 });
    else
        gradientFillRR (g, { 3, 4, 254, 58 }, 14.0f, juce::Colour (0xff151d24), { 3, 33 },
                        juce::Colour (0xff0c1117), { 257, 33 });
    drawRR (g, { 4, 5, 252, 56 }, 13.0f, 1.6f, on ? white.withAlpha (0.55f) : p.a1.withAlpha (0.36f));
    text (g, label, on ? ink.withAlpha (0.88f) : white.withAlpha (0.86f), 18.0f, true, { 22, 0, 216, 68 });

    juce::Path chevron;
    chevron.startNewSubPath (226, 25);
    chevron.lineTo (238, 34);
    chevron.lineTo (226, 43);
    g.setColour ((on ? ink : p.a1).withAlpha (0.7f));
    strokeRounded (g, chevron, 2.4f);

    write (image, file);
}

void paintCompactToggleImage (const juce::File& file, const juce::String& label, juce::Colour accent, bool on)
{
    const juce::Colour ink (0xff071014);
    auto image = transparentImage (176, 46);
    juce::Graphics g (image);

    fillRR (g, { 2, 5, 172, 38 }, 10.0f, black.withAlpha (0.34f));
    // An accent channel of 100 becomes 255 - 155 / 1.24 = 130 at the right end.
    if (on)
        // brighter (0.24) moves each channel c to 255 - (255 - c) / 1.24.
        gradientFillRR (g, { 2, 3, 172, 38 }, 10.0f, accent.withAlpha (0.86f), { 2, 22 },
                        accent.brighter (0.24f).withAlpha (0.82f), { 174, 22 });
    else
        gradientFillRR (g, { 2, 3, 172, 38 }, 10.0f, juce::Colour (0xff161f28), { 2, 22 },
                        juce::Colour (0xff0a0f15), { 174, 22 });
    drawRR (g, { 2.5f, 3.5f, 171, 37 }, 9.0f, 1.2f, on ? white.withAlpha (0.42f) : accent.withAlpha (0.36f));
    // 14 pixels are free on both sides, 14 + 148 + 14 = 176, so the centred label sits in the
    // middle of the button.
    text (g, label, on ? ink.withAlpha (0.9f) : white.withAlpha (0.84f), 13.0f, true, { 14, 0, 148, 46 },
          juce::Justification::centred);

    write (image, file);
}
