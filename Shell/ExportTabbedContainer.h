#pragma once

#include "GUIRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A tabbed page holder of the plug-in window, built once from a tabbed-container node and its
    TABS/TAB children. Each tab owns one page, into which the renderer puts the components that
    name the tab's id as their parent.

    Message thread only; the node is read in the constructor and not kept.
*/
class ExportTabbedContainer : public juce::TabbedComponent, public GUIRenderer::TabPages
{
public:
    /** One tab's page: filled with its colour, opaque only when the colour is. */
    class TabContent : public juce::Component
    {
    public:
        explicit TabContent (juce::Colour colour);

        juce::Colour getColour() const noexcept { return colour; }
        void paint (juce::Graphics&) override;

    private:
        juce::Colour colour;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabContent)
    };

    explicit ExportTabbedContainer (const juce::ValueTree& node);
    ~ExportTabbedContainer() override;

    /** Called whenever the current tab changes, by the user or by the program. */
    std::function<void()> onTabChanged;

    /** The tab ids in tab order. */
    juce::StringArray getTabIds() const override;

    /** The page of the first tab whose id equals the text exactly; null when none has it. */
    TabContent* getContentForTabId (const juce::String& tabId) const;

    /** Empty when the current index lies outside the id list. */
    juce::String getCurrentTabId() const override;

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

private:
    void addPage (const juce::String& name, const juce::String& id, juce::Colour tabColour,
                  juce::Colour pageColour);

    juce::StringArray tabIds;
    juce::OwnedArray<TabContent> pages; // the tabbed component does not delete them

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportTabbedContainer)
};
