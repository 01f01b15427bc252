#pragma once

#include "App/RecentProjects.h"
#include "Export/KellsmarketCatalog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

/** One product card of the home gallery. */
using MarketplaceGalleryItem = KellsmarketCatalogItem;

/** Where the landing content puts its parts for a content width; sizes that would be negative
    are 0. */
struct HomePageLayout
{
    juce::Rectangle<int> hero, heroInner, newProjectButton, openProjectButton, projectColumn, projectPanel,
        projectList, accountSection, gallerySection, recentSection, loginButton, registerButton,
        browseSamplesButton, oneShotsButton, expansionsButton;

    static HomePageLayout forWidth (int width);
};

//==============================================================================
/**
    The scrolling content of the home page: the hero card with the project buttons and the
    recent-projects list, and the account, gallery and recent-projects sections below it.

    The recent list is built once, in the constructor. The catalogue thread fetches the gallery
    once and hands it over under the gallery lock; destroying the content cancels its request in
    progress and waits for the thread, so nothing is written after it has gone.
*/
class HomePageLandingContent : public juce::Component, public juce::ListBoxModel, private juce::Thread
{
public:
    HomePageLandingContent();
    ~HomePageLandingContent() override;

    /** The content's fixed height. */
    static constexpr int contentHeight = 1320;

    /** Called with a recent project's full path when its row is double-clicked or its tile
        clicked. */
    std::function<void (const juce::String& fullPath)> onOpenRecentProject;

    /** Called with an address that no program could open (no browser on the system). */
    std::function<void (const juce::String& url)> onAddressNotOpened;

    /** Opens the address in the desktop's browser; onAddressNotOpened when that fails. */
    void openAddress (const juce::String& url);

    juce::TextButton newProjectButton{ "New Project" };
    juce::TextButton openProjectButton{ "Open Project" };
    juce::TextButton loginButton{ "Login" };
    juce::TextButton registerButton{ "Register" };
    juce::TextButton browseSamplesButton{ "Browse Samples" };
    juce::TextButton oneShotsButton{ "One Shots" };
    juce::TextButton expansionsButton{ "Kavrino Expansions" };
    juce::TextButton browseProjectsButton{ "Browse Projects" };
    juce::ListBox projectList{ "Hero Project Browser" };

    const juce::Array<RecentProjectEntry>& getRecentProjects() const noexcept { return recentProjects; }
    int getGalleryLimit() const noexcept { return galleryLimit.load(); }
    int getSelectedRow() const noexcept { return selectedRow; }

    /** The gallery's cards as last painted; an empty rectangle stands for a placeholder card. */
    const juce::Array<juce::Rectangle<float>>& getCardRectangles() const noexcept { return cardRectangles; }

    /** The recent-project tiles as last painted, one per entry. */
    const juce::Array<juce::Rectangle<float>>& getTileRectangles() const noexcept { return tileRectangles; }

    /** Whether the catalogue thread is still at work. */
    bool isFetchingCatalog() const { return isThreadRunning(); }

    /** Hands a catalogue run's result to the gallery and repaints it; any thread. A stopped run
        hands over nothing. */
    void showCatalogResult (const KellsmarketCatalogResult& result);

    /** The address a gallery card opens: the item's own http(s) address, a path or name on the
        marketplace site, or else the site's product or search page for it. */
    static juce::String makeGalleryItemUrl (const MarketplaceGalleryItem& item);

    //==============================================================================
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void run() override;

    void drawSectionHeader (juce::Graphics& g, juce::Rectangle<float>& area, const juce::String& title,
                            const juce::String& subtitle);
    void drawMarketplaceAccountSection (juce::Graphics& g, juce::Rectangle<float> area);
    void drawMarketplaceGallery (juce::Graphics& g, juce::Rectangle<float> area);
    void drawRecentProjectsSection (juce::Graphics& g, juce::Rectangle<float> area);

    juce::Array<RecentProjectEntry> recentProjects;

    juce::CriticalSection galleryLock;
    juce::Array<MarketplaceGalleryItem> galleryItems;
    juce::String spotlightDeveloper;
    juce::String catalogMessage;

    std::atomic<int> galleryLimit{ 4 };
    int selectedRow = -1;
    juce::Array<juce::Rectangle<float>> cardRectangles;
    juce::Array<juce::Rectangle<float>> tileRectangles;

    /** Read by the catalogue thread only after construction. */
    KellsmarketSettings settings;
    KellsmarketRequestCanceller canceller;
    /** Made on the message thread; the catalogue thread's repaint request checks it. */
    juce::Component::SafePointer<HomePageLandingContent> selfPointer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomePageLandingContent)
};
