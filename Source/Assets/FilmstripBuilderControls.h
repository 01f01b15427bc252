#pragma once

#include "Assets/FilmstripRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The filmstrip builder's widgets with their captions, ranges and defaults, and the builder's
    layout. It owns no behaviour: the panel wires the callbacks. */
class FilmstripBuilderControls
{
public:
    FilmstripBuilderControls();

    /** Adds every widget to the panel, visible. */
    void addTo (juce::Component& panel);

    /** The caption label of a slider, or null for a slider that is not one of these. */
    juce::Label* valueLabelFor (juce::Slider& slider);

    /** The settings the controls hold; the pen points are the caller's. */
    FilmstripSettings readSettings() const;

    /** Lays the widgets and the preview tile out inside the panel's bounds. */
    void layout (juce::Rectangle<int> bounds, juce::Component& tile, bool maskRowsShown, bool pivotRowShown);

    /** Sets a status line message in its colour. */
    void setStatus (const juce::String& text, juce::Colour colour);

    static constexpr juce::uint32 statusColour = 0xff888888;
    static constexpr juce::uint32 errorColour = 0xFFFF8A80;

    juce::Label title, subtitle, status;
    juce::TextButton importButton{ "Import Image" }, saveButton{ "Render + Save Asset" },
        maskButton{ "Precision Mask..." };
    juce::ComboBox kindBox, modeBox, shapeBox;
    juce::Label shapeCaption;

    juce::Slider frameSize, frameCount, startAngle, sweepAngle, preview, innerSize, matteTolerance,
        maskOpacity, pivotX, pivotY, maskX, maskY, maskWidth, maskHeight;

    juce::ToggleButton animatePreview{ "Animate preview" },
        removeMatte{ "Remove background from corner matte" },
        hideOriginal{ "Hide original pixels inside mask" };

    /** The sliders with their captions, in row order. */
    struct CaptionedSlider
    {
        juce::Slider* slider;
        std::unique_ptr<juce::Label> caption;
    };
    std::vector<CaptionedSlider> captioned;

private:
    void addSlider (juce::Slider& slider, const juce::String& caption, double minimum, double maximum,
                    double initial, const juce::String& suffix, int boxWidth);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripBuilderControls)
};
