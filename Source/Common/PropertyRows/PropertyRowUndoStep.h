#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    Makes every edit of a property row one undo step named after the row.

    A row binds its widgets to wrap() of the value it was given instead of the value itself:
    a write through the wrapped value begins a transaction of the shared KUndoManager first,
    unless a gesture (a slider drag) is under way, whose writes all join the transaction its
    start began. Changes of the bound value from elsewhere (undo, other editors) reach the
    wrapped value's listeners synchronously, after the bound value's own notification.
    Message thread only.
*/
class PropertyRowUndoStep : private juce::Slider::Listener
{
public:
    explicit PropertyRowUndoStep (const juce::String& rowName);
    ~PropertyRowUndoStep() override;

    /** A value that refers to the same data as bound and begins the row's step on each write. */
    juce::Value wrap (const juce::Value& bound) const;

    /** Begins the row's transaction; writes join it until endGesture(). */
    void beginGesture();
    void endGesture();

    /** Drags of the slider become gestures. The slider must outlive this object or be detached. */
    void attachTo (juce::Slider& slider);
    void detachFrom (juce::Slider& slider);

    /** While quiet, writes through the wrapped values are dropped: a widget being set up snaps
        the stored value to its own range and interval and would write that back, a step nobody made. */
    void setQuiet (bool shouldBeQuiet) noexcept;

    /** The transaction name. */
    const juce::String& getName() const noexcept;

private:
    struct State;
    class Source;

    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override { beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { endGesture(); }

    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertyRowUndoStep)
};
