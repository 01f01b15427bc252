#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The FX parameter panel of the right dock's FX Editor page. So far it carries what the
    shell's connect mode uses: the parameter-click report and the request to open the section of
    a parameter. Its sections and rows come with a later issue.
*/
class FXEditorPanel : public juce::Component
{
public:
    FXEditorPanel() = default;

    /** Told which parameter the user touches; the dock forwards it. */
    std::function<void (const juce::String& parameterID)> onParameterClicked;

    /** Opens the FX section that holds the parameter (a parameter id or a keyword). */
    void navigateToParameter (const juce::String& parameterID);

    /** The parameter of the last navigateToParameter call. */
    const juce::String& getNavigationTarget() const noexcept { return navigationTarget; }

    /** The preset whose FX settings the panel edits; its rows are built from it later. */
    void setFXState (const juce::ValueTree& presetTree) { fxState = presetTree; }
    const juce::ValueTree& getFXState() const noexcept { return fxState; }

private:
    juce::String navigationTarget;
    juce::ValueTree fxState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXEditorPanel)
};
