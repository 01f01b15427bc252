#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The label of a macro target id: a sequencer or pattern-grid lane described, a parameter id
    or display name (of the 179 preset parameters) as its display name, any other id as is. */
juce::String describeMacroTarget (const juce::String& targetID);

//==============================================================================
/**
    The "Macro Targets" row: a button that sums up a control's macro targets ("Edit Targets
    (3): Filter Cutoff, Reverb Mix +1") and opens the macro builder. It follows the control's
    `MacroTargets` child as it changes. Message thread only.
*/
class MacroTargetPropertyComponent : public juce::PropertyComponent, private juce::ValueTree::Listener
{
public:
    MacroTargetPropertyComponent (const juce::ValueTree& controlNode, const juce::ValueTree& guiTree);
    ~MacroTargetPropertyComponent() override;

    /** Rewrites the button's text and tooltip from the control's targets. */
    void refresh() override;
    void resized() override;

    /** Opens the macro builder for the control through the installed opener. */
    void showMacroBuilder();

    /** What opens the builder: given the control node, the GUI tree and a function that
        refreshes the row while it exists. */
    using BuilderOpener =
        std::function<void (const juce::ValueTree& controlNode, const juce::ValueTree& guiTree,
                            std::function<void()> refreshRow)>;
    /** Installed by the macro builder; without one a click does nothing. */
    static void setBuilderOpener (BuilderOpener opener);

    juce::TextButton& getButton() noexcept { return button; }

private:
    void observeTargets();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { refresh(); }
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { refresh(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { refresh(); }

    juce::ValueTree controlNode, guiTree, observedTargets;
    juce::TextButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroTargetPropertyComponent)
};
