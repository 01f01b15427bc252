#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class Expansion;

/** One installed expansion in the expansion browser: banner, name, author and version, the
    number of presets, whether it brings a GUI skin, and up to two lines of description. */
class PluginExpansionCard : public juce::Component
{
public:
    /** The expansion is not owned and may be nullptr (an empty frame). */
    explicit PluginExpansionCard (const Expansion* expansionToShow = nullptr, bool isSelected = false);

    /** Called when the card is pressed. */
    std::function<void()> onClick;

    /** Shows another record (not owned; may be nullptr). */
    void setExpansion (const Expansion* expansionToShow);
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }
    const Expansion* getExpansion() const noexcept { return expansion; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    const Expansion* expansion = nullptr;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginExpansionCard)
};
