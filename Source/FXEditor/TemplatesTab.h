#pragma once

#include "FXEditor/TemplateGridItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The Templates tab of the FX editor's asset panel: a scrolling grid of template cards. */
class TemplatesTab : public juce::Component
{
public:
    /** Fills itself from the built-in catalogue, or starts empty for a caller that adds its own. */
    explicit TemplatesTab (bool fillFromCatalogue = true);

    /** Told with the template whose card was clicked. */
    std::function<void (const FXTemplateItem&)> onTemplateSelected;

    /** Appends the template and a card for it; the tab's resize places the card. */
    void addTemplate (const FXTemplateItem& item);

    /** Adds every template of the built-in catalogue in order. */
    void populateCatalog();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Component content;
    juce::Viewport viewport;
    juce::OwnedArray<TemplateGridItem> cards;
    /** Parallel to `cards`. */
    std::vector<FXTemplateItem> records;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplatesTab)
};
