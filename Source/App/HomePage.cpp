/*
 * Puts the landing content into a vertically scrolling viewport and connects its buttons. Project
 * buttons forward to callbacks the owner sets, which are looked up at click time and may be empty;
 * the account and gallery buttons open pages of the marketplace site.
 */
#include "App/HomePage.h"

#include "Common/Services/ThemeManager.h"
#include "Export/KellsmarketSettings.h"

// The theme colour is read once here; later changes arrive only through setBackgroundColour.
HomePage::HomePage()
    : backgroundColour (ThemeManager::getInstance().currentColours.background)
{
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (10);
    addAndMakeVisible (viewport);

    // Each runs a copy: a new project rebuilds the pages, and so deletes this page, while its
    // callback is still running.
    content.newProjectButton.onClick = [this]
    {
        if (auto callback = onNewProject)
            callback();
    };

    const auto openProject = [this]
    {
        if (auto callback = onOpenProject)
            callback();
    };
    content.openProjectButton.onClick = openProject;
    content.browseProjectsButton.onClick = openProject;

    // Makes one click handler per path. Only the pointer is captured, so paths must outlive the
    // page, as string literals do.
    const auto openSitePage = [this] (const char* path)
    { return [this, path] { content.openAddress (juce::String (kellsmarketWebsiteUrl) + path); }; };
    content.loginButton.onClick = openSitePage ("/login");
    content.registerButton.onClick = openSitePage ("/register");
    content.browseSamplesButton.onClick = openSitePage ("/Marketplace?type=samples");
    content.oneShotsButton.onClick = openSitePage ("/Marketplace?type=samples&search=one-shots");
    content.expansionsButton.onClick = openSitePage ("/Marketplace?type=expansions&kavrino=1");
}

HomePage::~HomePage() { viewport.setViewedComponent (nullptr, false); }

void HomePage::setBackgroundColour (juce::Colour colour)
{
    backgroundColour = colour;
    repaint();
}

void HomePage::paint (juce::Graphics& g) { g.fillAll (backgroundColour); }

void HomePage::resized()
{
    // The viewport is sized first because the content takes its width; the content's height is
    // fixed, so a lower page scrolls.
    viewport.setBounds (getLocalBounds());
    // The scroll bar lies over the content's right edge.
    content.setBounds (0, 0, viewport.getWidth(), HomePageLandingContent::contentHeight);
}
