/*
 * Builds a row of icon buttons from vector paths, lays them out and passes their clicks on. The
 * constructor adds the buttons in display order and notes in groupEnds after how many of them a
 * group closes. Layout and painting both take their positions from computePlaces, which goes by
 * button count, so the order of the constructor's calls, the counts in groupEnds and
 * buttonsBeforeToggle must agree. A click runs the button's lambda, which hands the action to
 * onAction. The icon functions share one path-to-drawable helper and draw around the centre (12,
 * 12).
 */
#include "FXEditor/AlignmentToolbar.h"

#include "Canvas/SelectionAlignment.h"

namespace
{
// Steps run from one left edge to the next: 32 leaves 4 pixels between 28-pixel buttons, 44 leaves
// 16 between groups. The toggle's 132 is 44 to reach it, its width of 76 and 12 behind it, so a
// new toggleWidth needs a new toggleStep.
constexpr int buttonSize = 28;
constexpr int buttonStep = 32;
constexpr int groupStep = 44;
constexpr int toggleStep = 132;
constexpr int toggleWidth = 76;
/** The toggle follows this many buttons. */
constexpr int buttonsBeforeToggle = 8;

// One path carries the whole icon. Closed shapes get both the fill and the white stroke, open
// lines the stroke alone.
std::unique_ptr<juce::DrawablePath> makeIcon (const juce::Path& path, juce::Colour fill, float outline)
{
    auto icon = std::make_unique<juce::DrawablePath>();
    icon->setPath (path);
    icon->setFill (fill);
    icon->setStrokeFill (juce::Colours::white);
    icon->setStrokeType (juce::PathStrokeType (outline));
    return icon;
}

std::unique_ptr<juce::DrawablePath> makeWhiteIcon (const juce::Path& path)
{
    return makeIcon (path, juce::Colours::white, 1.6f);
}

// A two-point line encloses no area, so the fill adds nothing to it. The new sub-path keeps it
// from being joined to the shape added before.
void addOpenSegment (juce::Path& path, juce::Point<float> from, juce::Point<float> to)
{
    path.startNewSubPath (from);
    path.lineTo (to);
}
} // namespace

AlignmentToolbar::AlignmentToolbar()
{
    using A = ActionType;
    addToolButton (A::AlignLeft, createAlignIcon (Guide::vertical, 3.0f));
    addToolButton (A::AlignCenterHorizontally, createAlignIcon (Guide::vertical, 12.0f));
    addToolButton (A::AlignRight, createAlignIcon (Guide::vertical, 21.0f));
    addToolButton (A::AlignTop, createAlignIcon (Guide::horizontal, 3.0f));
    addToolButton (A::AlignCenterVertically, createAlignIcon (Guide::horizontal, 12.0f));
    addToolButton (A::AlignBottom, createAlignIcon (Guide::horizontal, 21.0f));
    // A count, not an index: the group closes after the sixth button, which is buttons[5].
    groupEnds.add (6);

    addToolButton (A::DistributeHorizontally, createDistributeIcon (true));
    addToolButton (A::DistributeVertically, createDistributeIcon (false));
    // Equal to buttonsBeforeToggle, so this entry yields a separator line while the spacing comes
    // from toggleStep.
    groupEnds.add (8);

    groupToggle.setTooltip ("Align matching stacks/rows as groups");
    groupToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white.withAlpha (0.86f));
    groupToggle.setColour (juce::ToggleButton::tickColourId, juce::Colour (0xff2ee8ff));
    groupToggle.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff6f7f88));
    // The frame behind the toggle shows its state.
    groupToggle.onStateChange = [this] { repaint(); };
    addAndMakeVisible (groupToggle);

    addToolButton (A::BringToFront, createOrderIcon (0));
    addToolButton (A::SendToBack, createOrderIcon (1));
    addToolButton (A::BringForward, createOrderIcon (2));
    addToolButton (A::SendBackward, createOrderIcon (3));
    groupEnds.add (12);

    addToolButton (A::SaveAsTemplate, createSaveTemplateIcon());
}

void AlignmentToolbar::addToolButton (ActionType action, std::unique_ptr<juce::Drawable> icon)
{
    // The button's text is the action's name, which also names its undo step.
    const auto text = SelectionAlignment::getActionName ((int) action);
    auto* button = buttons.add (
        std::make_unique<juce::DrawableButton> (text, juce::DrawableButton::ImageOnButtonBackground));
    button->setTooltip (text);
    // The button keeps its own copies of the drawable, so icon may be destroyed when this method
    // returns.
    button->setImages (icon.get());
    // onAction is looked up at the click, so it can be set or replaced after construction.
    button->onClick = [this, action]
    {
        if (onAction)
            onAction (action);
    };
    // A button added later than the constructor has no bounds until resized() runs again.
    addAndMakeVisible (button);
}

// guidePosition chooses the alignment as well as the place: below 12 the bars start at the guide,
// above 12 they end there, at exactly 12 they are centred on it. For 8-unit bars, guides at 3, 12
// and 21 give starts of 3, 8 and 13.
std::unique_ptr<juce::DrawablePath> AlignmentToolbar::createAlignIcon (Guide guide, float guidePosition)
{
    juce::Path path;
    constexpr float guideThickness = 2.2f;
    constexpr float barLong = 8.0f, barShort = 6.0f, barGap = 2.0f;

    // The bars sit with their aligned edge (or centre) on the guide.
    const auto barStart = [guidePosition] (float length)
    {
        if (guidePosition < 12.0f)
            return guidePosition;
        if (guidePosition > 12.0f)
            return guidePosition - length;
        return guidePosition - length / 2.0f;
    };

    if (guide == Guide::vertical)
    {
        path.addLineSegment ({ guidePosition, 3.0f, guidePosition, 21.0f }, guideThickness);
        const auto x = barStart (barLong);
        // Puts the pair evenly about 12: 12 - 6 - 1 = 5, so the bars cover 5 to 11 and 13 to 19.
        const auto top = 12.0f - barShort - barGap / 2.0f;
        path.addRoundedRectangle (x, top, barLong, barShort, 1.0f);
        path.addRoundedRectangle (x, top + barShort + barGap, barLong, barShort, 1.0f);
    }
    else
    {
        path.addLineSegment ({ 3.0f, guidePosition, 21.0f, guidePosition }, guideThickness);
        const auto y = barStart (barShort);
        const auto left = 12.0f - barLong - barGap / 2.0f;
        path.addRoundedRectangle (left, y, barLong, barShort, 1.0f);
        path.addRoundedRectangle (left + barLong + barGap, y, barLong, barShort, 1.0f);
    }

    return makeWhiteIcon (path);
}

std::unique_ptr<juce::DrawablePath> AlignmentToolbar::createDistributeIcon (bool horizontal)
{
    juce::Path path;
    constexpr float boxWidth = 7.0f, boxHeight = 6.0f, lineThickness = 1.8f;

    if (horizontal)
    {
        // Starts 7 units apart make the row span 1.5 to 22.5, which is centred on 12.
        for (auto x : { 1.5f, 8.5f, 15.5f })
            path.addRoundedRectangle (x, 9.0f, boxWidth, boxHeight, 1.0f);
        path.addLineSegment ({ 3.0f, 20.0f, 21.0f, 20.0f }, lineThickness);
    }
    else
    {
        // The same step with boxes 6 units high spans 2 to 22, again centred on 12.
        for (auto y : { 2.0f, 9.0f, 16.0f })
            path.addRoundedRectangle (8.5f, y, boxWidth, boxHeight, 1.0f);
        path.addLineSegment ({ 20.0f, 3.0f, 20.0f, 21.0f }, lineThickness);
    }

    return makeWhiteIcon (path);
}

std::unique_ptr<juce::DrawablePath> AlignmentToolbar::createOrderIcon (int kind)
{
    juce::Path path;
    path.addRoundedRectangle (6.0f, 11.0f, 10.0f, 8.0f, 1.0f);
    path.addRoundedRectangle (10.0f, 7.0f, 10.0f, 8.0f, 1.0f);

    struct Arrow
    {
        juce::Point<float> tail, tip, headA, headB;
    };
    // Front, back, forward, backward; the arrow's strokes are open sub-paths, drawn by the outline.
    static const Arrow arrows[] = {
        { { 18, 18 }, { 18, 6 }, { 15, 9 }, { 21, 9 } },
        { { 18, 6 }, { 18, 18 }, { 15, 15 }, { 21, 15 } },
        { { 15, 12 }, { 21, 12 }, { 18, 9 }, { 18, 15 } },
        { { 21, 12 }, { 15, 12 }, { 18, 9 }, { 18, 15 } },
    };
    // The clamp keeps the index inside the table: -1 takes the first row, 7 the last.
    const auto& arrow = arrows[juce::jlimit (0, 3, kind)];
    addOpenSegment (path, arrow.tail, arrow.tip);
    addOpenSegment (path, arrow.tip, arrow.headA);
    addOpenSegment (path, arrow.tip, arrow.headB);

    return makeWhiteIcon (path);
}

std::unique_ptr<juce::DrawablePath> AlignmentToolbar::createSaveTemplateIcon()
{
    juce::Path path;
    path.addRoundedRectangle (4.0f, 4.0f, 16.0f, 16.0f, 2.0f);
    path.addLineSegment ({ 7.0f, 9.0f, 17.0f, 9.0f }, 1.6f);
    path.addLineSegment ({ 7.0f, 13.0f, 17.0f, 13.0f }, 1.6f);
    path.addLineSegment ({ 7.0f, 17.0f, 14.0f, 17.0f }, 1.6f);
    // The fill is transparent because the box encloses the text lines; a white one would turn the
    // icon into a solid square.
    return makeIcon (path, juce::Colours::transparentWhite, 1.8f);
}

// Depends on the number of buttons and groupEnds alone, so resized() and paint() get the same
// result. With the constructor's buttons, the first six start at 4 to 164, the next two at 208 and
// 240, the toggle at 284, the following four at 372 to 468 and the last at 512.
AlignmentToolbar::Places AlignmentToolbar::computePlaces() const
{
    Places places;
    int x = 4;

    for (int i = 0; i < buttons.size(); ++i)
    {
        places.buttonX.add (x);
        const auto count = i + 1;

        // The toggle is not in buttons, so it is fitted into the gap after the eighth one. This
        // case comes before the groupEnds test, which would otherwise move on by 44 and put the
        // next button on the toggle.
        if (count == buttonsBeforeToggle)
        {
            places.toggleX = x + groupStep;
            x += toggleStep;
        }
        else
        {
            x += groupEnds.contains (count) ? groupStep : buttonStep;
        }
    }

    return places;
}

void AlignmentToolbar::resized()
{
    // Centres the row vertically: a height of 40 gives y = 6.
    const auto y = (getHeight() - buttonSize) / 2;
    const auto places = computePlaces();

    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (places.buttonX[i], y, buttonSize, buttonSize);

    groupToggle.setBounds (places.toggleX, y, toggleWidth, buttonSize);
}

void AlignmentToolbar::paint (juce::Graphics& g)
{
    const auto h = getHeight();
    g.fillAll (juce::Colour (0xff2a2a2a));
    g.setColour (juce::Colour (0xff1a1a1a));
    g.drawHorizontalLine (h - 1, 0.0f, (float) getWidth());

    const auto places = computePlaces();
    g.setColour (juce::Colour (0xff4a4a4a));
    // The ends are counts, so end - 1 is the group's last button. The range test skips an end
    // beyond the buttons present.
    for (auto end : groupEnds)
        if (end >= 1 && end <= places.buttonX.size())
            g.drawVerticalLine (places.buttonX[end - 1] + buttonSize - 2, 4.0f, (float) (h - 4));

    const auto on = groupToggle.getToggleState();
    // One pixel larger than the toggle on each side. Children paint over their parent, so the
    // frame stays behind the toggle.
    const auto frame = groupToggle.getBounds().expanded (1).toFloat();
    g.setColour (juce::Colour (on ? 0x552ee8ffu : 0x331a1a1au));
    g.fillRoundedRectangle (frame, 4.0f);
    // Inset by half a pixel so that the outline covers the frame's edge pixels whole.
    g.setColour (juce::Colour (on ? 0xff2ee8ffu : 0xff4a4a4au));
    g.drawRoundedRectangle (frame.reduced (0.5f), 4.0f, 1.0f);
}
