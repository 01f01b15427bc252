#pragma once

#include "Common/PropertyRows/SectionHeaderClicks.h"
#include "Common/Services/AppNavigation.h"
#include "FXEditor/FXEditorPanel.h"
#include "SynthEditor/DockColumnLayout.h"
#include "SynthEditor/SynthEditorPanel.h"

#include <Engine/ModulationMatrix.h>
#include <GUI/ModulationMatrixComponent.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class AudioModuleManager;

/**
    The tabbed column at the right edge of the main window. Per tab it carries the side panels of
    the page open in the centre: the layer manager, the designer's and the mapping editor's
    components, the FX and synth parameter panels. It also shows the selected designed control's
    link and macro targets, arms connect mode with its two "Connect" toggles and switches the
    selected preset's synth on and off. Handed-in components are never owned. Message thread only.
*/
class RightDockPanel : public juce::Component, private juce::ChangeListener, private juce::ValueTree::Listener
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

    /** The tabs, in index order. */
    enum Tab
    {
        layersTab = 0,
        uiEditorTab = 1,
        sampleEditorTab = 2,
        fxEditorTab = 3,
        synthEditorTab = 4
    };

    /** An opaque page that fills itself with one colour. */
    class SolidPage : public juce::Component
    {
    public:
        SolidPage();
        void setColour (juce::Colour newColour);
        juce::Colour getColour() const noexcept { return colour; }
        void paint (juce::Graphics& g) override;

    private:
        juce::Colour colour{ 0xff1a1a1a };
    };

    RightDockPanel();
    ~RightDockPanel() override;

    //==============================================================================
    /** Told when the user or the shell selects another tab. */
    std::function<void (int tabIndex)> onTabChanged;
    /** When set, the "Hide" button only calls it. */
    std::function<void()> onToggleVisibility;
    /** Told after the dock collapsed or expanded itself. */
    std::function<void()> onCollapsedChanged;
    /** A parameter the user touched in one of the two parameter panels. */
    std::function<void (const juce::String& parameterID)> onParameterClicked;
    /** Told when connect mode is armed or disarmed, with the target it serves. */
    std::function<void (bool armed, ConnectMode target)> onConnectModeChanged;
    /** Asks the main component to show an editor page (0 or 1 designer, 2 sample, 3 FX, 4 synth,
        5 Playground). */
    std::function<void (int type)> onShowEditorPage;

    //==============================================================================
    /** Nothing when unchanged; otherwise stores it, refreshes the toggles and tells
        onConnectModeChanged (armed, target). */
    void setConnectMode (bool armed);
    /** Stores the target and refreshes the toggles when it differs; tells nobody. */
    void setConnectTargetEditor (ConnectMode target);
    bool isConnectArmed() const noexcept { return connectArmed; }
    ConnectMode getConnectTarget() const noexcept { return connectTarget; }

    /** Hands the preset tree to the FX panel. */
    void setFXState (const juce::ValueTree& presetTree);
    /** The GUI designer's components for the UI Editor page. */
    void setDesignerPageComponents (juce::Component* top, int topHeight, juce::Component* second,
                                    int secondHeight, juce::Component* fill, juce::Component* bottom,
                                    int bottomHeight);
    /** The mapping editor's components for the Sample Editor page; with none the hint shows. */
    void setSamplePageComponents (juce::Component* top, int topHeight, juce::Component* second,
                                  int secondHeight, juce::Component* fill, juce::Component* bottom,
                                  int bottomHeight);
    /** The designer's layer manager for the Layers page; not owned. */
    void setLayerManager (juce::Component* manager);
    juce::Component* getLayerManager() const noexcept { return layerManager; }

    /** The designed control the designer selected: both selected-control panels show it. */
    void setSelectedComponent (const juce::ValueTree& controlNode);
    void clearSelectedComponent();
    const juce::ValueTree& getSelectedComponent() const noexcept { return selectedControl; }

    /** The engine; not owned, may be null. The synth panel follows it. */
    void setAudioModuleManager (AudioModuleManager* engine);
    AudioModuleManager* getAudioModuleManager() const noexcept { return audioModuleManager; }

    /** The selected preset, for the synth panel and the "Synth Enabled" toggle. */
    void setSynthState (const juce::ValueTree& presetTree);
    const juce::ValueTree& getSynthState() const noexcept { return synthState; }

    /** 2 once the GUI designer page has opened: the designer column shows from then on. */
    void setPanelMode (int mode);
    int getPanelMode() const noexcept { return panelMode; }

    /** Selects the tab when it is not the current one. */
    void showTab (int tabIndex, bool notify);
    int getCurrentTab() const { return tabs.getCurrentTabIndex(); }

    /** The synth editor's second layer browser, shown on the Synth Editor page; not owned. */
    void setLayerBrowser (juce::Component* browser);
    juce::Component* getLayerBrowser() const noexcept { return layerBrowser.getComponent(); }

    bool isCollapsed() const noexcept { return collapsed; }
    int getExpandedWidth() const noexcept { return expandedWidth; }
    int getCollapsedWidth() const noexcept { return collapsedWidth; }
    bool isShowingAllParameters() const noexcept { return showAllParameters; }

    FXEditorPanel& getFXEditorPanel() noexcept { return fxPanel; }
    SynthEditorPanel& getSynthEditorPanel() noexcept { return synthPanel; }
    juce::TabbedComponent& getTabs() noexcept { return tabs; }
    SolidPage& getPage (int tabIndex) noexcept { return pages[(size_t) juce::jlimit (0, 4, tabIndex)]; }
    DockColumnLayout& getDesignerColumn() noexcept { return designerColumn; }
    DockColumnLayout& getSampleColumn() noexcept { return sampleColumn; }
    juce::Label& getSampleHint() noexcept { return sampleHint; }
    juce::TextButton& getHideButton() noexcept { return hideButton; }
    juce::TextButton& getAllParametersButton() noexcept { return allParametersButton; }
    juce::PropertyPanel& getFXSelectedControlPanel() noexcept { return fxSelectedPanel; }
    juce::PropertyPanel& getSynthSelectedControlPanel() noexcept { return synthSelectedPanel; }
    ModulationMatrix& getModulationMatrix() noexcept { return modulationMatrix; }
    ModulationMatrixComponent& getModulationMatrixComponent() noexcept { return modulationMatrixComponent; }

    /** The "Connect" toggles of the FX Editor and Synth Editor pages. */
    NavToggleButton& getFXConnectToggle() noexcept { return fxConnectToggle; }
    NavToggleButton& getSynthConnectToggle() noexcept { return synthConnectToggle; }
    /** The "Synth Enabled" toggle of the Synth Editor page. */
    NavToggleButton& getSynthEnabledToggle() noexcept { return synthEnabledToggle; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void connectToggleClicked (juce::Button& toggle, ConnectMode target);
    void refreshConnectToggles();
    void refreshSynthEnabledToggle();
    void synthEnabledClicked();
    void hideClicked();
    void allParametersClicked();
    void rebuildSelectedControlPanels();
    void rebuildSelectedControlPanel (juce::PropertyPanel& panel);
    void layOutParameterPage (SolidPage& page, juce::Component& toggle, juce::PropertyPanel& selectedPanel,
                              juce::Rectangle<int>& rest);

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::TabbedComponent tabs{ juce::TabbedButtonBar::TabsAtTop };
    std::array<SolidPage, 5> pages;
    DockColumnLayout designerColumn, sampleColumn;
    juce::TextButton hideButton{ "Hide" };
    juce::Label sampleHint;

    FXEditorPanel fxPanel;
    SynthEditorPanel synthPanel;
    juce::PropertyPanel fxSelectedPanel{ "Selected UI Control" }, synthSelectedPanel{ "Selected UI Control" };
    SectionHeaderClicks fxSelectedHeaderClicks{ fxSelectedPanel },
        synthSelectedHeaderClicks{ synthSelectedPanel };
    NavToggleButton fxConnectToggle{ "Connect" }, synthConnectToggle{ "Connect" };
    NavToggleButton synthEnabledToggle{ "Synth Enabled" };
    juce::TextButton allParametersButton{ "All Params" };

    // Kept for the dock's life without being placed on screen.
    ModulationMatrix modulationMatrix;
    ModulationMatrixComponent modulationMatrixComponent{ modulationMatrix };

    juce::ValueTree selectedControl, synthState;
    juce::Component* layerManager = nullptr;
    // Owned by the synth editor, which may go first.
    juce::Component::SafePointer<juce::Component> layerBrowser;
    AudioModuleManager* audioModuleManager = nullptr;

    bool collapsed = false;
    int expandedWidth = 460, collapsedWidth = 28;
    int panelMode = 0;
    bool showAllParameters = false;
    bool connectArmed = false;
    ConnectMode connectTarget = none;
    bool refreshingToggles = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightDockPanel)
};
