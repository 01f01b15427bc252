/*
 * Builds the widgets of a filmstrip editor, gives them their ranges and defaults, reads them back
 * as one settings value and stacks them from top to bottom. The constructor passes each slider
 * through addSlider, which pairs it with a caption label; addTo, valueLabelFor and layout all work
 * from that list of pairs. The mode box starts empty and its entries come from the panel, which
 * also decides which mask and pivot rows layout shows. Layout has to run again whenever those two
 * choices or the kind change.
 */
#include "Assets/FilmstripBuilderControls.h"

namespace
{
constexpr juce::uint32 trackColour = 0xFFFF9500;
constexpr juce::uint32 thumbColour = 0xFFFFC266;
constexpr juce::uint32 captionColour = 0xffcccccc;

void configureFilmstripSlider (juce::Slider& slider, int boxWidth)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, boxWidth, 20);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (trackColour));
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (thumbColour));
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff1a1a1a));
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff3a3a3a));
}

void configureCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (11.0f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, juce::Colour (captionColour));
    label.setJustificationType (juce::Justification::centredLeft);
}

// Takes up to `height` from the top of the area, less when the area is short.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}

// The horizontal counterpart of takeTop: asking for 72 from an area 50 wide yields 50 and leaves
// an area of zero width, so later calls get empty rectangles.
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width)
{
    return area.removeFromLeft (juce::jmin (width, area.getWidth()));
}
} // namespace

FilmstripBuilderControls::FilmstripBuilderControls()
{
    title.setText ("Filmstrip Builder", juce::dontSendNotification);
    title.setFont (juce::Font (18.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, juce::Colours::white);

    subtitle.setText ("Drop a flat PNG/JPG, remove the matte, and export a Kavrino-ready control asset.",
                      juce::dontSendNotification);
    subtitle.setFont (juce::Font (11.0f));
    subtitle.setColour (juce::Label::textColourId, juce::Colour (statusColour));

    status.setFont (juce::Font (11.0f));
    setStatus ("Drop an image here or click Import Image.", juce::Colour (statusColour));

    // The item ids are the kind ids themselves, so readSettings can hand over the selected id
    // without a lookup. The same holds for the mask shapes below.
    for (const auto& kind : getFilmstripKinds())
        kindBox.addItem (kind.caption, kind.id);
    kindBox.setSelectedId (FilmstripKindId::knob, juce::dontSendNotification);

    for (const auto& shape : getFilmstripMaskShapes())
        shapeBox.addItem (shape.caption, shape.id);
    shapeBox.setSelectedId (FilmstripMaskShapeId::rectangle, juce::dontSendNotification);
    configureCaption (shapeCaption, "Mask");

    // Each range steps in whole units. The paired sliders get a text box of 46 instead of 78
    // because two of them share one row.
    addSlider (frameSize, "Frame", 32, 512, 128, " px", 78);
    addSlider (frameCount, "Frames", 2, 256, 64, " frames", 78);
    // With the default sweep of 270 the travel runs from -135 to 135 degrees, symmetrical about
    // zero.
    addSlider (startAngle, "Start", -360, 360, -135, " deg", 78);
    addSlider (sweepAngle, "Sweep", 1, 359, 270, " deg", 78);
    addSlider (preview, "Preview", 0, 100, 62, "%", 78);
    addSlider (innerSize, "Inner", 10, 100, 72, "%", 78);
    addSlider (maskOpacity, "Mask Opac", 0, 100, 36, "%", 78);
    addSlider (pivotX, "Pivot X", 0, 100, 50, "%", 46);
    addSlider (pivotY, "Y", 0, 100, 50, "%", 46);
    addSlider (maskX, "Mask X", 0, 100, 68, "%", 46);
    addSlider (maskY, "Y", 0, 100, 38, "%", 46);
    addSlider (maskWidth, "Mask W", 1, 100, 34, "%", 46);
    addSlider (maskHeight, "H", 1, 100, 26, "%", 46);
    addSlider (matteTolerance, "Matte Tol", 0, 180, 34, {}, 78);

    animatePreview.setToggleState (false, juce::dontSendNotification);
    removeMatte.setToggleState (true, juce::dontSendNotification);
    hideOriginal.setToggleState (true, juce::dontSendNotification);

    // Stays disabled until the panel has loaded a source image.
    saveButton.setEnabled (false);
}

// Each slider that layout places must be registered here, since layout dereferences the caption
// found for it. The list keeps a plain pointer to the slider, which is a member of this object,
// and owns the label.
void FilmstripBuilderControls::addSlider (juce::Slider& slider, const juce::String& caption, double minimum,
                                          double maximum, double initial, const juce::String& suffix,
                                          int boxWidth)
{
    // The range has to come before the value. A new JUCE slider spans 0 to 10, so an initial 128
    // set first would be cut to 10 and then raised to 32 by the range of 32 to 512.
    slider.setRange (minimum, maximum, 1.0);
    slider.setValue (initial, juce::dontSendNotification);
    slider.setTextValueSuffix (suffix);
    configureFilmstripSlider (slider, boxWidth);

    auto label = std::make_unique<juce::Label>();
    configureCaption (*label, caption);
    captioned.push_back ({ &slider, std::move (label) });
}

// Makes the mask and pivot rows visible too, so the panel has to call this before it hides the
// rows that the current mode doesn't use. The panel doesn't take ownership of the widgets.
void FilmstripBuilderControls::addTo (juce::Component& panel)
{
    for (auto* component : std::initializer_list<juce::Component*>{
             &title, &subtitle, &importButton, &saveButton, &kindBox, &modeBox, &shapeCaption, &shapeBox,
             &maskButton, &animatePreview, &removeMatte, &hideOriginal, &status })
        panel.addAndMakeVisible (component);

    for (auto& entry : captioned)
    {
        panel.addAndMakeVisible (entry.slider);
        panel.addAndMakeVisible (entry.caption.get());
    }
}

// Finds the pair by the slider's address, not by its caption: both "Y" sliders share the same
// text.
juce::Label* FilmstripBuilderControls::valueLabelFor (juce::Slider& slider)
{
    for (auto& entry : captioned)
        if (entry.slider == &slider)
            return entry.caption.get();
    return nullptr;
}

// Percentages stay on their 0 to 100 scale except the preview position, which becomes a fraction:
// 62 is read as 0.62. A box with no selection gives the id 0.
FilmstripSettings FilmstripBuilderControls::readSettings() const
{
    FilmstripSettings settings;
    settings.kind = kindBox.getSelectedId();
    settings.mode = modeBox.getSelectedId();
    settings.frameSize = frameSize.getValue();
    settings.frameCount = frameCount.getValue();
    settings.startDegrees = startAngle.getValue();
    settings.sweepDegrees = sweepAngle.getValue();
    settings.previewValue = (float) (preview.getValue() / 100.0);
    settings.innerPercent = innerSize.getValue();
    settings.matteTolerance = matteTolerance.getValue();
    settings.removeMatte = removeMatte.getToggleState();
    settings.maskShape = shapeBox.getSelectedId();
    settings.maskOpacityPercent = maskOpacity.getValue();
    settings.pivotXPercent = pivotX.getValue();
    settings.pivotYPercent = pivotY.getValue();
    settings.maskXPercent = maskX.getValue();
    settings.maskYPercent = maskY.getValue();
    settings.maskWidthPercent = maskWidth.getValue();
    settings.maskHeightPercent = maskHeight.getValue();
    settings.hideOriginalInsideMask = hideOriginal.getToggleState();
    return settings;
}

void FilmstripBuilderControls::setStatus (const juce::String& text, juce::Colour colour)
{
    status.setText (text, juce::dontSendNotification);
    status.setColour (juce::Label::textColourId, colour);
}

// Each row is cut from the top of what remains, so the order of the calls is the order on screen.
// With all rows shown the content needs 966 pixels, or 990 with the margins; without the mask and
// pivot rows 778 are enough. In a shorter panel the last rows shrink, down to zero height.
void FilmstripBuilderControls::layout (juce::Rectangle<int> bounds, juce::Component& tile, bool maskRowsShown,
                                       bool pivotRowShown)
{
    auto area = bounds.reduced (12);

    title.setBounds (takeTop (area, 24));
    subtitle.setBounds (takeTop (area, 34));

    auto buttonRow = takeTop (area, 30);
    importButton.setBounds (takeLeft (buttonRow, 120).reduced (2));
    saveButton.setBounds (takeLeft (buttonRow, 160).reduced (2));
    // The returned strip is dropped on purpose: this call just leaves a gap.
    takeTop (area, 8);

    auto choiceRow = takeTop (area, 34);
    kindBox.setBounds (takeLeft (choiceRow, 160).reduced (2));
    modeBox.setBounds (choiceRow.reduced (2));
    takeTop (area, 8);

    tile.setBounds (takeTop (area, 226));
    takeTop (area, 8);

    // The frame count keeps its row for a fader, so the caption says that the value has no effect.
    const auto isFader = kindBox.getSelectedId() == FilmstripKindId::faderThumb;
    if (auto* framesCaption = valueLabelFor (frameCount))
        framesCaption->setText (isFader ? "Frames (unused)" : "Frames", juce::dontSendNotification);

    // A full row of 38 gives the slider 30 pixels, with 4 above and 4 below. The limits keep a
    // cut-off row from producing a negative height: 5 remaining pixels give a height of 0.
    auto sliderRow = [this, &area] (juce::Slider& slider)
    {
        auto row = takeTop (area, 38);
        valueLabelFor (slider)->setBounds (takeLeft (row, 72));
        slider.setBounds (row.withTrimmedTop (juce::jmin (4, row.getHeight()))
                              .withHeight (juce::jmax (0, row.getHeight() - 8)));
    };

    auto pairRow = [this, &area] (juce::Slider& left, juce::Slider& right)
    {
        auto row = takeTop (area, 38);
        // The gap of 4 comes off before halving and an odd pixel goes to the right: 300 wide gives
        // 148 and 148, 301 gives 148 and 149.
        const auto halfWidth = juce::jmax (0, (row.getWidth() - 4) / 2);
        auto leftHalf = row.removeFromLeft (halfWidth);
        row.removeFromLeft (juce::jmin (4, row.getWidth()));
        auto rightHalf = row;

        auto place = [this] (juce::Rectangle<int> half, juce::Slider& slider, int captionWidth)
        {
            valueLabelFor (slider)->setBounds (takeLeft (half, captionWidth));
            slider.setBounds (half.withTrimmedTop (juce::jmin (4, half.getHeight()))
                                  .withHeight (juce::jmax (0, half.getHeight() - 8)));
        };
        place (leftHalf, left, 52);
        place (rightHalf, right, 18);
    };

    // Empties the bounds so that a row left out keeps no old position; visibility itself is
    // switched by the panel.
    auto hide = [] (juce::Component& component) { component.setBounds ({}); };

    sliderRow (frameSize);
    sliderRow (frameCount);
    sliderRow (startAngle);
    sliderRow (sweepAngle);
    sliderRow (preview);
    animatePreview.setBounds (takeTop (area, 26));
    sliderRow (innerSize);

    if (maskRowsShown)
    {
        auto row = takeTop (area, 34);
        shapeCaption.setBounds (takeLeft (row, 72));
        shapeBox.setBounds (takeLeft (row, 132).reduced (2));
        maskButton.setBounds (row.reduced (2));
        sliderRow (maskOpacity);
    }
    else
    {
        for (auto* component : std::initializer_list<juce::Component*>{
                 &shapeCaption, &shapeBox, &maskButton, &maskOpacity, valueLabelFor (maskOpacity) })
            hide (*component);
    }

    // Tested apart from the mask rows because a needle meter has a pivot but no mask.
    if (pivotRowShown)
        pairRow (pivotX, pivotY);
    else
        for (auto* slider : { &pivotX, &pivotY })
        {
            hide (*slider);
            hide (*valueLabelFor (*slider));
        }

    if (maskRowsShown)
    {
        pairRow (maskX, maskY);
        pairRow (maskWidth, maskHeight);
        hideOriginal.setBounds (takeTop (area, 26));
    }
    else
    {
        for (auto* slider : { &maskX, &maskY, &maskWidth, &maskHeight })
        {
            hide (*slider);
            hide (*valueLabelFor (*slider));
        }
        hide (hideOriginal);
    }

    sliderRow (matteTolerance);
    removeMatte.setBounds (takeTop (area, 28));
    takeTop (area, 4);
    // Placed last, so the status line is the first to lose height when the panel is too short.
    status.setBounds (takeTop (area, 58));
}
