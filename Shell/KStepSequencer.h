#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    The plug-in window's step sequencer: one row of steps, each holding a value from 0 to 1,
    drawn in one of seven styles ("Bar", "Grid", "Block", "Bipolar Bar", "Gate", "Tie",
    "Diamond"; any other name draws bars) and edited by clicking and dragging.

    It knows nothing of what its values drive: after every edit, and on every release, it
    calls onChange. It has no timer; it draws only what its values are.
*/
class KStepSequencer : public juce::Component
{
public:
    /** numSteps steps at 0.5 each; below 1 there are none. */
    KStepSequencer (int numSteps, const juce::String& styleName, const juce::String& colourName);
    ~KStepSequencer() override;

    /** Called after every edit and on every mouse release. */
    std::function<void()> onChange;

    /** When n > 0 and differs from the count, the list is cut or extended to n (new steps 0.5)
        and the control repaints; otherwise nothing happens. */
    void setNumSteps (int n);
    int getNumSteps() const noexcept { return numSteps; }

    /** The values, one per step (none for a count below 1). */
    const std::vector<float>& getSteps() const noexcept { return steps; }
    float getStep (int index) const noexcept;
    /** Writes one value; an index outside the list is ignored. The owner repaints. */
    void setStep (int index, float value) noexcept;

    const juce::String& getStyle() const noexcept { return style; }
    juce::Colour getStepColour() const noexcept { return stepColour; }
    juce::Colour getDimColour() const noexcept { return dimColour; }

    /** The colour of a step colour name (exact case); any other name gives orange. */
    static juce::Colour stepColourForName (const juce::String& name) noexcept;
    /** A lit colour's unlit form: alpha times 0.15, then brightness times 0.5. */
    static juce::Colour dimColourFor (juce::Colour stepColour) noexcept;
    /** What the last press on a "Gate" or "Tie" control set its step to, shared by all. */
    static bool getPaintState() noexcept;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;

private:
    void editAt (const juce::MouseEvent& e, bool isPress);

    int numSteps = 0;
    juce::String style;
    std::vector<float> steps;
    juce::Colour stepColour, dimColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KStepSequencer)
};
