#pragma once

#include <GUI/CloudLatticeGranularDisplay.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The "Granular Visual" row that opens a granular section: the animated granular display with
    a title, a FREEZE switch, a mix strip and the values as text. A press on the switch toggles
    freeze; pressing or dragging in the mix strip sets the mix, and in the display area the
    grain size (across) and the texture (up). The row writes through its seven bindings and
    reports each changed property's name; the display follows the bindings. Message thread only.
*/
class GranularVisualPropertyComponent : public juce::PropertyComponent, private juce::Value::Listener
{
public:
    /** The bindings, in order: granularMix, granularSizeMs, granularTexture, granularFreeze,
        granularDirection, granularMotionRate and granularMotionDepth. */
    GranularVisualPropertyComponent (const juce::Value& mix, const juce::Value& grainSizeMs,
                                     const juce::Value& texture, const juce::Value& freeze,
                                     const juce::Value& direction, const juce::Value& motionRate,
                                     const juce::Value& motionDepth, const juce::String& name);
    ~GranularVisualPropertyComponent() override;

    /** Called with the property's name ("granularMix" ...) after a mouse gesture changed it. */
    std::function<void (const juce::String& property)> onParameterChanged;

    /** The freeze binding on 0..1 (the binding holds 0..100). */
    float getNormalisedValue() const;

    /** Where the embedded display sits, in the row's own coordinates. */
    juce::Rectangle<int> getDisplayBounds() const;
    /** The strip along the bottom in which a click sets the mix. */
    juce::Rectangle<int> getMixStripArea() const;
    /** The title box along the top. */
    juce::Rectangle<int> getTitleArea() const;
    /** The FREEZE switch at the right end of the title box. */
    juce::Rectangle<int> getFreezeSwitchArea() const;

    /** The same areas for a row of the given bounds. */
    static juce::Rectangle<int> getDisplayBounds (juce::Rectangle<int> row) noexcept;
    static juce::Rectangle<int> getMixStripArea (juce::Rectangle<int> row) noexcept;
    static juce::Rectangle<int> getTitleArea (juce::Rectangle<int> row) noexcept;
    static juce::Rectangle<int> getFreezeSwitchArea (juce::Rectangle<int> row) noexcept;

    /** The binding's content as a number; an empty binding reads 0. */
    static float valueAsFloat (const juce::Value& binding);

    Kavrino::GUI::CloudLatticeGranularDisplay& getDisplay() noexcept { return display; }

    /** Shows the bound values in the display and repaints. */
    void refresh() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    void valueChanged (juce::Value&) override;
    void pushValuesToDisplay();
    /** Acts on the area under the pointer; the switch answers only the press, so a click
        that moves a little does not toggle it again. */
    void editAt (juce::Point<int> position, bool isPress);
    void report (const juce::String& property);

    juce::Value mix, grainSizeMs, texture, freeze, direction, motionRate, motionDepth;
    Kavrino::GUI::CloudLatticeGranularDisplay display;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GranularVisualPropertyComponent)
};
