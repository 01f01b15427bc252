#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The small editor of one pattern-grid cell: its velocity (or height), ratchet count,
    octave shift and pitch offset, with "OK" and "Cancel". It lives in a modal
    PatternGridCellEditorWindow and ends the window's modal state with 1 for OK, else 0.
*/
class PatternGridCellEditor : public juce::Component,
                              public juce::Button::Listener,
                              public juce::Slider::Listener
{
public:
    /** The values of one cell. */
    struct Values
    {
        float velocity = 0.0f; ///< 0..1
        int ratchet = 1;       ///< 1..4
        int octave = 0;        ///< -2..2
        float pitch = 0.0f;    ///< -12..12 semitones
    };

    /** The rows, top to bottom. */
    enum Row
    {
        velocityRow = 0,
        ratchetRow,
        octaveRow,
        pitchRow,
        numRows
    };

    /** The octave and pitch rows show only when showPitch is set and the lane is not drum-like. */
    PatternGridCellEditor (int lane, int step, Values initialValues, bool isDrumLike, bool showPitch);
    ~PatternGridCellEditor() override;

    const Values& getValues() const noexcept { return values; }
    bool isAccepted() const noexcept { return accepted; }

    juce::Label& getTitle() noexcept { return title; }
    juce::Slider& getSlider (Row row) noexcept { return rows[row].slider; }
    juce::Label& getRowLabel (Row row) noexcept { return rows[row].label; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

private:
    struct SliderRow
    {
        juce::Label label;
        juce::Slider slider;
    };

    int lane, step;
    Values values;
    bool drumLike, pitchShown;
    bool accepted = false;

    juce::Label title;
    SliderRow rows[numRows];
    juce::TextButton okButton{ "OK" }, cancelButton{ "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternGridCellEditor)
};

//==============================================================================
/** The dialog window of the cell editor: "Step Cell", closed by Escape; its close button hides it,
    which ends its modal loop with 0. */
class PatternGridCellEditorWindow : public juce::DialogWindow
{
public:
    static constexpr int width = 360;
    static constexpr int heightWithPitch = 280;
    static constexpr int heightWithoutPitch = 180;

    /** Owns the editor and centres itself, 280 pixels high when showPitch is set, else 180. */
    PatternGridCellEditorWindow (std::unique_ptr<PatternGridCellEditor> editor, bool showPitch);

    PatternGridCellEditor* getEditor() const;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternGridCellEditorWindow)
};
