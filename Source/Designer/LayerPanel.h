#pragma once

#include "Common/Services/ThemeManager.h"
#include "Designer/LayerPanelContent.h"
#include "Designer/LayerPanelListener.h"
#include "Designer/LayerRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class AppDialogs;

/**
    The "Layers" tab of the designer's side panel: a header with the title and the group, add and
    delete buttons over a scrolling list of the layers and groups (LayerPanelContent). It shows
    the rows the layer manager gives it and reports every gesture to its listeners.
*/
class LayerPanel : public juce::Component, public ThemeChangeListener, public juce::TooltipClient
{
public:
    using Listener = LayerPanelListener;

    static constexpr int headerHeight = 30;
    static constexpr int buttonSize = 30;

    /** The dialogs show the menus and the rename window; they must outlive the panel. */
    explicit LayerPanel (AppDialogs& dialogs);
    ~LayerPanel() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void setRows (std::vector<LayerRow> rows);
    void setActiveLayer (int position);
    void setSelection (const juce::Array<int>& positions);

    LayerPanelContent& getContent() noexcept { return *content; }
    juce::Viewport& getViewport() noexcept { return *viewport; }

    /** The header's buttons, from the right: delete, add, group; -1 for none. */
    enum HeaderButton
    {
        noButton = -1,
        groupButton = 0,
        addButton = 1,
        deleteButton = 2
    };

    /** The button a point of the panel is on. */
    HeaderButton getHeaderButtonAt (juce::Point<int> position) const;

    /** The tooltip for a point of the panel (the header only). */
    juce::String getTooltipAt (juce::Point<int> position) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    juce::String getTooltip() override;
    void themeChanged() override;

private:
    AppDialogs& dialogs;
    std::unique_ptr<LayerPanelContent> content;
    std::unique_ptr<juce::Viewport> viewport;
    juce::Colour backgroundColour, headerColour, headerTextColour;
    juce::Point<int> lastMouse{ -1, -1 };

    void updateColours();
    void fitContentWidth();
    void showAddMenu (juce::Point<int> position);
    juce::Rectangle<int> getButtonArea (HeaderButton button) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LayerPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerPanel)
};
