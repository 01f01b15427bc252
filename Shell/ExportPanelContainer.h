#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A titled, rounded panel of the plug-in window, built once from a panel-container node. The
    renderer puts the components that name it as their parent panel inside it; it has no layout
    of its own and lets clicks through to its children.

    Message thread only; the node is read in the constructor and not kept.
*/
class ExportPanelContainer : public juce::Component
{
public:
    static constexpr juce::uint32 defaultBackgroundColour = 0x6610151B;
    static constexpr juce::uint32 defaultHeaderColour = 0x88202A30;
    static constexpr juce::uint32 defaultBorderColour = 0x6635F4CF;

    explicit ExportPanelContainer (const juce::ValueTree& node);
    ~ExportPanelContainer() override;

    /** A panel colour: an integer property gives the ARGB value in its low 32 bits; a text that
        is not empty is colour text; else the default. */
    static juce::Colour readNumberOrTextColour (const juce::ValueTree& node, const juce::Identifier& property,
                                                juce::Colour defaultColour);

    const juce::String& getTitle() const noexcept { return title; }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    juce::Colour getHeaderColour() const noexcept { return headerColour; }
    juce::Colour getBorderColour() const noexcept { return borderColour; }

    void paint (juce::Graphics&) override;

private:
    juce::String title;
    juce::Colour backgroundColour, headerColour, borderColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportPanelContainer)
};
