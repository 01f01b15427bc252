#pragma once

#include "Common/Services/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Expansion;

/** One installed expansion on the Expansions page: its banner, name, author, version,
    description and what it holds. */
class ExpansionCard : public juce::Component, public ThemeChangeListener
{
public:
    /** The expansion is not owned; it must outlive the card. */
    ExpansionCard (Expansion& expansionToShow, int cardIndex);
    ~ExpansionCard() override;

    std::function<void (int index)> onClick;
    std::function<void (int index)> onDoubleClick;

    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }
    int getIndex() const noexcept { return index; }
    Expansion& getExpansion() const noexcept { return expansion; }

    /** The line under the description: preset count, skin and store marks. */
    juce::String getContentsLine() const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void themeChanged() override { repaint(); }

private:
    Expansion& expansion;
    const int index;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionCard)
};
