#pragma once

#include "FXEditor/FXTemplateItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The card of one built-in FX template in the Templates tab; a click hands the template on. */
class TemplateGridItem : public juce::Component
{
public:
    explicit TemplateGridItem (const FXTemplateItem& item);

    /** Told with the card's template on a left-button release or a single click. */
    std::function<void (const FXTemplateItem&)> onClick;

    const FXTemplateItem& getItem() const noexcept { return item; }

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    FXTemplateItem item;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplateGridItem)
};
