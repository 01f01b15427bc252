#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    The GUI designer's strip of alignment, distribution, stacking-order and save-template buttons,
    with the "Group" toggle. Each button reports its action through onAction; the toolbar itself
    changes nothing and never reads its toggle (the action handler does). Message thread only.
*/
class AlignmentToolbar : public juce::Component
{
public:
    enum class ActionType
    {
        AlignLeft = 1,
        AlignCenterHorizontally,
        AlignRight,
        AlignTop,
        AlignCenterVertically,
        AlignBottom,
        DistributeHorizontally,
        DistributeVertically,
        BringToFront,
        SendToBack,
        BringForward,
        SendBackward,
        SaveAsTemplate
    };

    /** Which way an align icon's guide runs. */
    enum class Guide
    {
        vertical,
        horizontal
    };

    AlignmentToolbar();

    /** Called with the action of a clicked button; a click does nothing while it is not set. */
    std::function<void (ActionType)> onAction;

    /** Appends a button named, labelled and tooltipped with text, showing icon on the normal
        button background, that reports action when clicked. */
    void addToolButton (ActionType action, std::unique_ptr<juce::Drawable> icon);

    /** Icons in a 24 x 24 design space, filled and outlined in white. */
    static std::unique_ptr<juce::DrawablePath> createAlignIcon (Guide guide, float guidePosition);
    static std::unique_ptr<juce::DrawablePath> createDistributeIcon (bool horizontal);
    /** kind: 0 front, 1 back, 2 forward, 3 backward. */
    static std::unique_ptr<juce::DrawablePath> createOrderIcon (int kind);
    static std::unique_ptr<juce::DrawablePath> createSaveTemplateIcon();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::OwnedArray<juce::DrawableButton> buttons;
    juce::ToggleButton groupToggle{ "Group" };
    /** Counts of buttons after which a group ends; a separator follows each. */
    juce::Array<int> groupEnds;

private:
    /** The x of each button and of the toggle, as laid out for the current width. */
    struct Places
    {
        juce::Array<int> buttonX;
        int toggleX = 0;
    };
    Places computePlaces() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlignmentToolbar)
};
