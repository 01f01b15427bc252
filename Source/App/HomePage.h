#pragma once

#include "App/HomePageLandingContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The first page of the program: a scrolling landing page that starts a new project, opens an
    existing or a recent one, and shows the marketplace's account links and gallery.

    The main component makes a new one with every rebuild of its pages. Message thread only.
*/
class HomePage : public juce::Component
{
public:
    HomePage();
    ~HomePage() override;

    std::function<void()> onNewProject;
    std::function<void()> onOpenProject;

    HomePageLandingContent& getLandingContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    /** The colour the page fills itself with. */
    void setBackgroundColour (juce::Colour colour);
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // Before the viewport, which shows it without owning it and so goes first.
    HomePageLandingContent content;
    juce::Viewport viewport;
    juce::Colour backgroundColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomePage)
};
