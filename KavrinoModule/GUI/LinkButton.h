#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A web link for a dialog: a hyperlink showing the address, laid out 50 pixels inside the
    component on every side. A click opens the address through ExternalOpener, never through
    JUCE's own browser launch.
*/
class LinkButton : public juce::Component
{
public:
    explicit LinkButton (const juce::String& address);
    ~LinkButton() override;

    juce::HyperlinkButton& getHyperlink() noexcept { return hyperlink; }

    void resized() override;

private:
    juce::HyperlinkButton hyperlink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkButton)
};
