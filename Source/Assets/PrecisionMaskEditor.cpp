/*
 * Lets the user place a filmstrip mask, its pivot and its pen points with the mouse on a large
 * square view of the source picture. Pointer positions become fractions from 0 to 1 of the square
 * given by getImageArea, and are written straight into the builder's sliders (as percentages) or
 * its pen point list. The editor itself keeps just the index of the selected pen point, which has
 * to be dropped or checked whenever that list changes. After an edit the builder's preview is
 * updated and both components are repainted. The builder pointer is tested for null before use.
 */
#include "Assets/FilmstripBuilderPanel.h"

namespace
{
// Measured in the editor's own pixels, not in fractions of the picture, so the reach of a click is
// the same at any editor size.
constexpr float pickDistance = 16.0f;
}

FilmstripBuilderPanel::PrecisionMaskEditor::PrecisionMaskEditor (FilmstripBuilderPanel& builderToEdit)
    : builder (&builderToEdit)
{
    setOpaque (true);
    setWantsKeyboardFocus (true);

    instructions.setText (
        "Click-drag to place the mask. Option-click places the pivot. Pen Tool lets you add and "
        "drag detailed mask points.",
        juce::dontSendNotification);
    instructions.setFont (juce::Font (13.0f));
    instructions.setColour (juce::Label::textColourId, juce::Colours::white);
    instructions.setJustificationType (juce::Justification::centredLeft);
    // Clicks on the text fall through to the editor instead of stopping at the label.
    instructions.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (instructions);

    usePenButton.onClick = [this] { useTool(); };
    resetPenButton.onClick = [this] { resetPen(); };
    closeButton.onClick = [this]
    {
        // The window is looked up at the click, since the editor has no parent yet while it is
        // being constructed; outside a dialog the button does nothing.
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (0);
    };
    for (auto* button : { &usePenButton, &resetPenButton, &closeButton })
        addAndMakeVisible (button);
}

FilmstripBuilderPanel::PrecisionMaskEditor::~PrecisionMaskEditor() = default;

juce::Rectangle<float> FilmstripBuilderPanel::PrecisionMaskEditor::getImageArea() const
{
    // An editor of 760 by 720 leaves a content height of 684, less 48 for the text and 58 for the
    // buttons, so 578; the width leaves 724. The side is therefore 578, and the result is a square
    // of 562 at (99, 74), centred across the width.
    const auto bounds = getLocalBounds();
    const auto content = juce::jmax (bounds.getHeight() - 36, 0);
    const auto labelBand = juce::jmin (content, 48);
    const auto buttonBand = juce::jmin (content - labelBand, 58);
    const auto usableHeight = content - labelBand - buttonBand;
    const auto usableWidth = juce::jmax (bounds.getWidth() - 36, 0);
    // The minimum of 120 leaves at least 104 by 104 after the inset, even in a tiny editor, so the
    // pointer mapping has a width and height to divide by.
    const auto side = juce::jmax (juce::jmin (usableHeight, usableWidth), 120);

    // The 26 is the 18 pixel margin plus 8, half of the 16 by which the square is shrunk below.
    const auto x = bounds.getX() + usableWidth / 2 - side / 2 + 26;
    const auto y = bounds.getY() + usableHeight / 2 + labelBand - side / 2 + 26;
    const auto inset = juce::jmax (side - 16, 0);
    return juce::Rectangle<int> (x, y, inset, inset).toFloat();
}

void FilmstripBuilderPanel::PrecisionMaskEditor::resized()
{
    const auto bounds = getLocalBounds();
    instructions.setBounds (16, 16, juce::jmax (bounds.getWidth() - 32, 0),
                            juce::jmin (42, juce::jmax (bounds.getHeight() - 16, 0)));

    auto row = bounds.withTrimmedLeft (juce::jmin (18, bounds.getWidth()))
                   .withTrimmedRight (18)
                   .withTrimmedBottom (18);
    row = row.removeFromBottom (juce::jmin (38, row.getHeight()));

    // Each call cuts its cell off the remaining row, so the order of calls decides who gets space.
    // In a row 200 wide the close button takes 92, the pen button the 108 left of its 132, and the
    // reset button nothing. Trimming 4 leaves a gap of 2 around each button.
    auto take = [&row] (int width, bool fromRight)
    {
        const auto w = juce::jmin (width, row.getWidth());
        auto cell = fromRight ? row.removeFromRight (w) : row.removeFromLeft (w);
        return cell.withSizeKeepingCentre (juce::jmax (cell.getWidth() - 4, 0),
                                           juce::jmax (cell.getHeight() - 4, 0));
    };
    closeButton.setBounds (take (92, true));
    usePenButton.setBounds (take (132, false));
    resetPenButton.setBounds (take (116, false));
}

void FilmstripBuilderPanel::PrecisionMaskEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
    const auto card = getLocalBounds().reduced (8).toFloat();
    g.setColour (juce::Colour (0xff222222));
    g.fillRoundedRectangle (card, 10.0f);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRoundedRectangle (card, 10.0f, 1.0f);

    if (builder == nullptr)
        return;

    const auto area = getImageArea();
    drawCheckerboard (g, area.toNearestInt());

    // The picture already prepared is preferred; the builder is asked to prepare one only when
    // that is invalid.
    auto picture = builder->getPreparedSource();
    if (! picture.isValid())
        picture = builder->prepareSourceImage();

    const auto inset = area.reduced (3.0f);
    if (picture.isValid())
        g.drawImage (picture, inset, juce::RectanglePlacement::centred);
    builder->drawMaskOverlay (g, inset, true);

    g.setColour (juce::Colour (0xff888888));
    g.setFont (juce::Font (11.0f));
    g.drawText ("Mask opacity is controlled by the panel slider. Right-click a pen point to remove it.",
                juce::Rectangle<float> (area.getX(), area.getBottom() + 8.0f, area.getWidth(), 22.0f),
                juce::Justification::centred, true);
}

void FilmstripBuilderPanel::PrecisionMaskEditor::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    // Forgetting the selection here, before the area test, means that a press outside the picture
    // leaves no old point for a later drag or delete key to act on.
    selectedPenPoint = -1;
    handlePointer (e.position, e.mods, false);
}

void FilmstripBuilderPanel::PrecisionMaskEditor::mouseDrag (const juce::MouseEvent& e)
{
    handlePointer (e.position, e.mods, true);
}

void FilmstripBuilderPanel::PrecisionMaskEditor::handlePointer (juce::Point<float> position,
                                                                juce::ModifierKeys modifiers, bool isDrag)
{
    const auto area = getImageArea();
    // Movement outside the square is ignored rather than clamped, so a dragged point stays at its
    // last position inside.
    if (builder == nullptr || ! area.contains (position))
        return;

    // With a square 562 wide at x = 99, a pointer at x = 380 gives 281 / 562 = 0.5, which a slider
    // receives as 50.
    const auto u = area.getWidth() > 0.0f
                       ? juce::jlimit (0.0f, 1.0f, (position.x - area.getX()) / area.getWidth())
                       : 0.5f;
    const auto v = area.getHeight() > 0.0f
                       ? juce::jlimit (0.0f, 1.0f, (position.y - area.getY()) / area.getHeight())
                       : 0.5f;

    auto& controls = builder->getControls();
    // Tested before the mask shape, so the pivot can be placed while the pen is active without
    // adding a point. The sliders are set silently; the single refresh at the end covers both
    // values.
    if (modifiers.isAltDown())
    {
        controls.pivotX.setValue (u * 100.0f, juce::dontSendNotification);
        controls.pivotY.setValue (v * 100.0f, juce::dontSendNotification);
    }
    else if (builder->getSettings().getMaskShape() == FilmstripMaskShapeId::pen)
    {
        auto& points = builder->getPenPoints();
        if (! isDrag)
        {
            selectedPenPoint = -1;
            // Starting at the limit and comparing with <= means that a point exactly 16 pixels
            // away is still picked, and one farther off never is.
            auto nearest = pickDistance;
            for (int i = 0; i < (int) points.size(); ++i)
            {
                const juce::Point<float> mapped (area.getX() + points[(size_t) i].x * area.getWidth(),
                                                 area.getY() + points[(size_t) i].y * area.getHeight());
                const auto distance = mapped.getDistanceFrom (position);
                // Later points win ties, as they are drawn on top.
                if (distance <= nearest)
                {
                    nearest = distance;
                    selectedPenPoint = i;
                }
            }

            // A right press ends here whether or not it hit a point, so it never adds one. With
            // the selection cleared, dragging on afterwards changes nothing.
            if (modifiers.isRightButtonDown())
            {
                if (selectedPenPoint >= 0)
                {
                    points.erase (points.begin() + selectedPenPoint);
                    selectedPenPoint = -1;
                    refreshBuilder();
                }
                return;
            }

            if (selectedPenPoint < 0)
            {
                // The new point is selected at once, so the same press can go on to drag it.
                points.push_back ({ u, v });
                selectedPenPoint = (int) points.size() - 1;
            }
        }

        // Stops drags that have no point to move, such as those after a removal, and indices the
        // list no longer reaches.
        if (selectedPenPoint < 0 || selectedPenPoint >= (int) points.size())
            return;

        points[(size_t) selectedPenPoint] = { u, v };
    }
    else
    {
        controls.maskX.setValue (u * 100.0f, juce::dontSendNotification);
        controls.maskY.setValue (v * 100.0f, juce::dontSendNotification);
    }

    refreshBuilder();
}

bool FilmstripBuilderPanel::PrecisionMaskEditor::keyPressed (const juce::KeyPress& key)
{
    // Returning false, here and below, leaves the key unhandled so that it can pass on to a parent
    // component.
    if (key != juce::KeyPress::deleteKey && key != juce::KeyPress::backspaceKey)
        return false;
    if (builder == nullptr)
        return false;

    auto& points = builder->getPenPoints();
    if (selectedPenPoint < 0 || selectedPenPoint >= (int) points.size())
        return false;

    // Erasing moves later points down by one, so keeping the index would silently select the next
    // point.
    points.erase (points.begin() + selectedPenPoint);
    selectedPenPoint = -1;
    refreshBuilder();
    return true;
}

void FilmstripBuilderPanel::PrecisionMaskEditor::useTool()
{
    if (builder != nullptr)
    {
        // The box is set without notification, so the controls and the preview are updated by hand
        // below.
        builder->getControls().shapeBox.setSelectedId (FilmstripMaskShapeId::pen, juce::dontSendNotification);
        // Fewer than three points enclose no area; three or more are kept as the user drew them.
        if (builder->getPenPoints().size() < 3)
            builder->resetPenMaskToRectangle();
        builder->updateMaskControls();
        builder->updatePreview();
    }
    repaint();
}

void FilmstripBuilderPanel::PrecisionMaskEditor::resetPen()
{
    if (builder != nullptr)
    {
        builder->resetPenMaskToRectangle();
        builder->updatePreview();
        builder->repaint();
    }
    // The index belonged to the points before the reset and must not select one of the new ones.
    selectedPenPoint = -1;
    repaint();
}

void FilmstripBuilderPanel::PrecisionMaskEditor::refreshBuilder()
{
    if (builder != nullptr)
    {
        builder->updatePreview();
        builder->repaint();
    }
    repaint();
}
