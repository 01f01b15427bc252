#pragma once

#include "FXEditor/FXEditorPanel.h"
#include "SynthEditor/SynthEditorPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AudioModuleManager;

/**
    The column at the right edge of the main window. So far it carries what the shell's
    callback wiring and connect mode use: the connect flag and target with their two "Connect"
    toggles, the selected designed control, the FX and synth parameter panels and the synth
    editor's second layer browser. Its tabs, pages and selected-control rows come with a later
    issue. Message thread only.
*/
class RightDockPanel : public juce::Component
{
public:
    /** Which editor connect mode serves. */
    enum ConnectMode
    {
        none = 0,
        fxEditor = 1,
        synthEditor = 2,
        sampleEditor = 3
    };

    RightDockPanel();
    ~RightDockPanel() override;

    //==============================================================================
    /** A parameter the user touched in one of the two parameter panels. */
    std::function<void (const juce::String& parameterID)> onParameterClicked;
    /** Told when connect mode is armed or disarmed, with the target it serves. */
    std::function<void (bool armed, ConnectMode target)> onConnectModeChanged;
    /** Asks the main component to show an editor page (0 or 1 designer, 2 sample, 3 FX, 4 synth,
        5 Playground). */
    std::function<void (int type)> onShowEditorPage;
    /** When set, hiding the dock only calls it. */
    std::function<void()> onToggleVisibility;

    //==============================================================================
    /** Nothing when unchanged; otherwise stores it, refreshes the toggles and tells
        onConnectModeChanged (armed, target). */
    void setConnectMode (bool armed);
    /** Stores the target and refreshes the toggles when it differs; tells nobody. */
    void setConnectTargetEditor (ConnectMode target);
    bool isConnectArmed() const noexcept { return connectArmed; }
    ConnectMode getConnectTarget() const noexcept { return connectTarget; }

    /** The designed control the designer selected; its rows come with a later issue. */
    void setSelectedComponent (const juce::ValueTree& controlNode);
    void clearSelectedComponent();
    const juce::ValueTree& getSelectedComponent() const noexcept { return selectedControl; }

    /** The engine; not owned, may be null. */
    void setAudioModuleManager (AudioModuleManager* engine) noexcept { audioModuleManager = engine; }
    AudioModuleManager* getAudioModuleManager() const noexcept { return audioModuleManager; }

    /** The synth editor's second layer browser, shown on the Synth Editor page; not owned. */
    void setLayerBrowser (juce::Component* browser);
    juce::Component* getLayerBrowser() const noexcept { return layerBrowser; }

    FXEditorPanel& getFXEditorPanel() noexcept { return fxPanel; }
    SynthEditorPanel& getSynthEditorPanel() noexcept { return synthPanel; }

    /** The "Connect" toggles of the FX Editor and Synth Editor pages. */
    juce::TextButton& getFXConnectToggle() noexcept { return fxConnectToggle; }
    juce::TextButton& getSynthConnectToggle() noexcept { return synthConnectToggle; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void connectToggleClicked (juce::TextButton& toggle, ConnectMode target);
    void refreshConnectToggles();

    FXEditorPanel fxPanel;
    SynthEditorPanel synthPanel;
    juce::TextButton fxConnectToggle{ "Connect" }, synthConnectToggle{ "Connect" };

    juce::ValueTree selectedControl;
    juce::Component* layerBrowser = nullptr;
    AudioModuleManager* audioModuleManager = nullptr;

    bool connectArmed = false;
    ConnectMode connectTarget = none;
    bool refreshingToggles = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightDockPanel)
};
