/*
 * Draws a row of step values and lets the mouse edit them. All styles share one list of floats;
 * the style name alone decides how paint shows a value and how editAt turns a pointer position
 * into one. Presses and drags both go through editAt, which writes the step under the pointer,
 * calls onChange and repaints. The toggle styles also rely on a flag shared across the process,
 * set by a press and read by the drags that follow.
 */
#include "KStepSequencer.h"

#include <cmath>

namespace
{
// One flag for every step sequencer of the process: a drag over "Gate" or "Tie" steps paints
// what the press that started it set.
bool kStepSequencerPaintState = true;

// The match is case-sensitive: "gate" is not a toggle style, and it is drawn and edited as a bar.
bool kStepSequencerIsToggleStyle (const juce::String& style) { return style == "Gate" || style == "Tie"; }
} // namespace

// The list size is clamped because a negative count would turn into a huge size_t; numSteps keeps
// the count as given, so paint and editAt check both. dimColour is computed from stepColour and
// must stay declared after it, since members are initialised in declaration order.
KStepSequencer::KStepSequencer (int n, const juce::String& styleName, const juce::String& colourName)
    : numSteps (n)
    , style (styleName)
    , steps ((size_t) juce::jmax (0, n), 0.5f)
    , stepColour (stepColourForName (colourName))
    , dimColour (dimColourFor (stepColour))
{
}

KStepSequencer::~KStepSequencer() = default;

juce::Colour KStepSequencer::stepColourForName (const juce::String& name) noexcept
{
    if (name == "Pink")
        return juce::Colour (0xffff66cc);
    if (name == "Purple")
        return juce::Colour (0xffcc66ff);
    if (name == "Yellow")
        return juce::Colour (0xffffff66);
    if (name == "Green")
        return juce::Colour (0xff66ff66);
    if (name == "Cyan")
        return juce::Colour (0xff66ffff);
    if (name == "Blue")
        return juce::Colour (0xff3399ff);
    return juce::Colour (0xffff9933);
}

juce::Colour KStepSequencer::dimColourFor (juce::Colour colour) noexcept
{
    // An opaque colour gets alpha round (255 * 0.15) = 38.
    const auto alpha = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (colour.getAlpha() * 0.15));
    return colour.withAlpha (alpha).withMultipliedBrightness (0.5f);
}

bool KStepSequencer::getPaintState() noexcept { return kStepSequencerPaintState; }

void KStepSequencer::setNumSteps (int n)
{
    if (n <= 0 || n == numSteps)
        return;

    numSteps = n;
    // Cut values are lost: going from 16 steps to 8 and back leaves the last eight at 0.5.
    // onChange is not called.
    steps.resize ((size_t) n, 0.5f);
    repaint();
}

float KStepSequencer::getStep (int index) const noexcept
{
    // An index outside the list reads as 0, just like a step that is set to 0.
    return juce::isPositiveAndBelow (index, (int) steps.size()) ? steps[(size_t) index] : 0.0f;
}

void KStepSequencer::setStep (int index, float value) noexcept
{
    // The value is stored unclamped, so the caller must keep it within 0 to 1; onChange is not
    // called.
    if (juce::isPositiveAndBelow (index, (int) steps.size()))
        steps[(size_t) index] = value;
}

//==============================================================================
void KStepSequencer::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (juce::Colour (0xff2a2a2a));
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);

    // The background is already drawn, so a sequencer without steps still shows its frame.
    const int n = (int) steps.size();
    if (numSteps < 1 || n < 1)
        return;

    const auto w = bounds.getWidth(), h = bounds.getHeight();
    const auto sw = w / (float) n;
    const bool toggleStyle = kStepSequencerIsToggleStyle (style);

    for (int i = 0; i < n; ++i)
    {
        const auto v = steps[(size_t) i];
        const auto x = (float) i * sw;
        // Each column is inset by 2 pixels on both sides: at a width of 320 with 16 steps, sw is
        // 20 and the column is 16 wide.
        const juce::Rectangle<float> column (x + 2.0f, 0.0f, sw - 4.0f, h);
        const auto colour = v > 0.0f ? stepColour : dimColour;
        const auto cx = x + 2.0f + (sw - 4.0f) / 2.0f, cy = h / 2.0f;
        const auto r = 0.4f * juce::jmin (h, sw - 4.0f);

        if (! toggleStyle)
        {
            g.setColour (juce::Colour (0xff222222));
            g.fillRect (column);
        }

        if (style == "Block")
        {
            // The height does not show the level here; a step is lit for any value above 0.
            g.setColour (colour);
            g.fillRect (column);
        }
        else if (style == "Grid")
        {
            g.setColour (juce::Colour (0xff1a1a1a));
            g.drawRect (juce::Rectangle<float> (x, 0.0f, sw, h), 1.0f);
            // The small margin keeps an edited level k/24 in row 24 - k despite float rounding.
            const int row = juce::jlimit (0, 23, (int) ((1.0f - v) * 24.0f + 1.0e-4f));
            // Rows count from the top: level 1 is row 0 and level 0.5 is row 12. Level 0 would be
            // row 24 and is clamped to 23, the row that 1/24 also uses.
            g.setColour (stepColour);
            g.fillRect (juce::Rectangle<float> (x + 1.0f, (float) row * h / 24.0f + 1.0f, sw - 2.0f,
                                                h / 24.0f - 2.0f));
        }
        else if (style == "Bipolar Bar")
        {
            // Maps 0 to 1 onto -1 to 1 around the middle line: 0.75 gives 0.5, a bar of a quarter
            // of the height going up, and 0.25 gives the same length going down.
            const auto b = 2.0f * v - 1.0f;
            const auto length = std::abs (b) * h / 2.0f;
            g.setColour (colour);
            if (b > 0.0f)
                g.fillRect (juce::Rectangle<float> (x + 2.0f, h / 2.0f - length, sw - 4.0f, length));
            else
                g.fillRect (juce::Rectangle<float> (x + 2.0f, h / 2.0f, sw - 4.0f, length));
            g.setColour (juce::Colour (0xff444444));
            g.drawHorizontalLine ((int) (h / 2.0f), x + 2.0f, x + 2.0f + (sw - 4.0f));
        }
        else if (toggleStyle)
        {
            // Uses the same threshold as editAt, so a new step at 0.5 is drawn unlit and its first
            // press lights it.
            const bool lit = v > 0.5f;
            const juce::Rectangle<float> square (cx - r, cy - r, 2.0f * r, 2.0f * r);
            g.setColour (lit ? stepColour : juce::Colour (0xff333333));
            g.fillEllipse (square);

            if (lit)
            {
                g.setColour (juce::Colours::black);
                if (style == "Gate")
                {
                    g.drawText (juce::String (i + 1), square, juce::Justification::centred, true);
                }
                else
                {
                    // The points are multiples of r, so the arrow scales with the circle.
                    juce::Path triangle;
                    triangle.addTriangle (cx - 0.3f * r, cy - 0.4f * r, cx - 0.3f * r, cy + 0.4f * r,
                                          cx + 0.4f * r, cy);
                    g.fillPath (triangle);
                }
            }
        }
        else if (style == "Diamond")
        {
            juce::Path diamond;
            // The radius follows the value, but values up to 0.1 are drawn at 0.2 so that the
            // shape stays visible. The colour changes at 0.05, so a low step can be lit at the
            // smallest size.
            diamond.addPolygon ({ cx, cy }, 4, r * (v > 0.1f ? v : 0.2f), 0.0f);
            g.setColour (v > 0.05f ? stepColour : dimColour);
            g.fillPath (diamond);
        }
        else
        {
            g.setColour (colour);
            g.fillRect (juce::Rectangle<float> (x + 2.0f, h - h * v, sw - 4.0f, h * v));
        }
    }
}

//==============================================================================
void KStepSequencer::mouseDown (const juce::MouseEvent& e) { editAt (e, true); }

void KStepSequencer::mouseDrag (const juce::MouseEvent& e) { editAt (e, false); }

void KStepSequencer::mouseUp (const juce::MouseEvent&)
{
    if (onChange != nullptr)
        onChange();
}

void KStepSequencer::editAt (const juce::MouseEvent& e, bool isPress)
{
    const int n = (int) steps.size();
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Width and height are divisors below, so a component without a size is left unedited.
    if (numSteps < 1 || n < 1 || w <= 0.0f || h <= 0.0f)
        return;

    const auto p = e.getPosition();
    // A drag can leave the component, so both axes are clamped: past the right edge edits the last
    // step, and above the top gives 1. At a width of 320 with 16 steps, x = 50 gives 2.5 and so
    // index 2.
    const int index = juce::jlimit (0, n - 1, (int) ((float) p.x / (w / (float) n)));
    const auto raw = 1.0f - juce::jlimit (0.0f, 1.0f, (float) p.y / h);
    auto& step = steps[(size_t) index];

    if (style == "Grid")
    {
        // Snaps to the nearest of the 24 rows' levels: 0.53 * 24 = 12.72 rounds to 13, which
        // stores 13/24.
        step = (float) std::round (raw * 24.0f) / 24.0f;
    }
    else if (kStepSequencerIsToggleStyle (style))
    {
        // Only the press toggles; every drag event paints, so a small wobble before the drag
        // threshold does not flip the pressed step back.
        if (isPress && ! e.mouseWasDraggedSinceMouseDown())
        {
            // The press inverts its step and remembers the result: pressing a lit step clears it,
            // and dragging on clears every step the pointer is reported over.
            kStepSequencerPaintState = ! (step > 0.5f);
            step = kStepSequencerPaintState ? 1.0f : 0.0f;
        }
        else
        {
            step = kStepSequencerPaintState ? 1.0f : 0.0f;
        }
    }
    else
    {
        step = raw;
    }

    // Called on every edit event, even if the value stayed the same. It comes before the repaint,
    // so steps changed by the handler are drawn too, and the step reference is not used
    // afterwards.
    if (onChange != nullptr)
        onChange();

    repaint();
}
