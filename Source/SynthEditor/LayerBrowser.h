#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The list of a preset's layers and their synth modules on the Synth Editor page. So far it
    carries what connect mode needs: while armed with a control's id, a click on a module
    parameter row reports that parameter. The rows and their buttons come with a later issue.
*/
class LayerBrowser : public juce::Component
{
public:
    LayerBrowser() = default;

    /** True while the shell's connect mode is armed for the Synth Editor page; written directly
        by the shell, which repaints the browser. */
    bool connectMode = false;
    /** The id of the designed control that waits for a parameter. */
    juce::String connectTargetId;

    /** The result of a connect-mode click: parameter id, layer key ("layer_" + index), module id. */
    std::function<void (const juce::String& parameterId, const juce::String& layerKey,
                        const juce::String& moduleId)>
        onParameterSelected;

    /** Replaces onParameterSelected. */
    void setOnParameterSelected (
        std::function<void (const juce::String&, const juce::String&, const juce::String&)> callback);

    /** Shows a module parameter's new value in its row; the rows come with a later issue. */
    void updateModuleParameter (const juce::String& parameterId, float value, const juce::String& moduleId);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerBrowser)
};
