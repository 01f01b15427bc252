#pragma once

#include "FXEditor/ComponentsTab.h"
#include "FXEditor/FXLoopPreviewBar.h"
#include "FXEditor/FXTabButton.h"
#include "FXEditor/ModulesTab.h"
#include "FXEditor/TemplatesTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The FX Editor page's side panel: the test-loop bar above three tabs of ready-made material,
    single controls and module strips to drag onto the canvas and templates to click.
*/
class FXAssetPanel : public juce::Component
{
public:
    FXAssetPanel();

    /** Told with the name of the template whose card was clicked. */
    std::function<void (const juce::String& templateName)> onTemplateSelected;

    /** The owner sets the bar's callbacks. */
    FXLoopPreviewBar loopPreviewBar;

    /** Shows the page of the tab at the index (0 Components, 1 Templates, 2 Modules). */
    void showTab (int index);
    int getCurrentTab() const noexcept { return currentTab; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** "Components", "Templates" and "Modules": a button's position is its tab's index. */
    juce::OwnedArray<FXTabButton> tabButtons;
    ComponentsTab componentsTab;
    TemplatesTab templatesTab;
    ModulesTab modulesTab;
    juce::Label hintLabel;

private:
    int currentTab = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXAssetPanel)
};
