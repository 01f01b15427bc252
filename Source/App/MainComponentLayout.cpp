/*
 * Decides which panels a page shows and where each one goes. setPage() records the page, updates
 * the availability and collapse flags, shows or hides the components and then calls resized().
 * That packs the flags into a LayoutInput, has computeLayout() cut the window into rectangles and
 * hands these to the components, so a flag has to be changed before resized() runs. On editor
 * pages it ends by filling the right dock for the page. Dragging the left resize bar changes
 * leftPanelWidth and goes through the same layout.
 */
#include "App/MainComponent.h"
#include "App/TutorialMode.h"

namespace
{
// The three bars take 28 + 40 + 50 = 118 pixels off the top of every page.
constexpr int menuBarHeight = 28;
constexpr int topBarHeight = 40;
constexpr int navigationHeight = 50;
constexpr int resizeBarWidth = 4;
constexpr int collapsedLeftColumnWidth = 50;
constexpr int pageTitleHeight = 30;
constexpr int alignmentToolbarHeight = 36;
constexpr int templateDrawerExpandedHeight = 180;
constexpr int templateDrawerCollapsedHeight = 28;
constexpr int minimumLeftPanelWidth = 300;
constexpr int maximumLeftPanelWidth = 600;
// The preset bar's row at the top of the dock's designer and sample columns.
constexpr int dockHeaderHeight = 75;

// Relies on the editor pages having consecutive numbers. A page numbered between the first and the
// last would be laid out as an editor, with a dock and a title row.
bool isEditorPage (int page)
{
    return page >= MainComponent::guiDesignerPage && page <= MainComponent::synthEditorPage;
}
} // namespace

//==============================================================================
juce::String MainComponent::getPageTitle (int page)
{
    // An empty title means "no title": computeLayout() then gives a full page the whole area below
    // the bars, and setPage() hides the label. The home page and the playground end up here
    // through the default.
    switch (page)
    {
        case guiDesignerPage:
            return "GUI Designer";
        case sampleEditorPage:
            return "Sample Editor";
        case fxEditorPage:
            return "FX Editor";
        case synthEditorPage:
            return "Synth Editor";
        case expansionsPageNumber:
            return "Expansions";
        case marketplacePage:
            return "Marketplace";
        case settingsPage:
            return "Settings";
        default:
            return {};
    }
}

// Works from its argument and the constants above alone and touches no component. Each removeFrom
// call shrinks area, so the order of the cuts decides who gets the space: bars first, then the
// side columns, then the title and tool rows, and the page takes what is left. Rectangles that are
// not assigned stay empty.
MainComponent::Layout MainComponent::computeLayout (const LayoutInput& input)
{
    Layout layout;
    auto area = input.bounds;

    layout.menuBar = area.removeFromTop (menuBarHeight);
    layout.topBar = area.removeFromTop (topBarHeight);
    layout.navigation = area.removeFromTop (navigationHeight);

    // Measured from the whole bounds, not the shrinking area, so the badge lies over the page. It
    // leaves 14 pixels at the left and 40 - 26 = 14 below.
    if (input.tutorialMode)
        layout.tutorialBadge = { input.bounds.getX() + 14, input.bounds.getBottom() - 40, 160, 26 };

    if (! isEditorPage (input.page))
    {
        // A titled full page gets its title line above it, so the title never lands on whatever
        // the previous page left there.
        if (getPageTitle (input.page).isNotEmpty())
            layout.pageTitle = area.removeFromTop (pageTitleHeight);

        layout.page = area;
        return layout;
    }

    // Example for the GUI designer in 1200 x 800 at the origin, with a 300 pixel left panel, a 300
    // pixel dock and a closed drawer: the bars leave 682 of the height, and the panel and resize
    // bar take 304 and the dock 300 of the width, leaving 596. The title, toolbar and drawer take
    // 30 + 36 + 28 = 94, so the page is 596 x 588 at (304, 184).
    if (input.leftPanelAvailable)
    {
        if (input.leftPanelVisible)
        {
            // In a window narrower than the panel, the panel takes all the width: 600 wanted with
            // 500 left gives 500, and nothing remains for the resize bar or the page.
            layout.leftPanel = area.removeFromLeft (juce::jmin (input.leftPanelWidth, area.getWidth()));
            layout.leftResizeBar = area.removeFromLeft (resizeBarWidth);
        }
        else
        {
            // The column keeps its 50 pixels, while the button inside is 42 wide because of the 4
            // pixel margin on each side.
            layout.showAssetBrowserButton = area.removeFromLeft (collapsedLeftColumnWidth).reduced (4);
        }
    }

    // A hidden dock takes no width whatever dockWidth says, and a negative width counts as 0.
    const auto dockWidth = input.rightDockVisible ? juce::jmax (0, input.dockWidth) : 0;
    const auto dockColumn = area.removeFromRight (dockWidth);

    if (input.rightDockVisible)
        layout.rightDock = dockColumn;

    // Computed before the title row is cut off, so 34 from the top puts the button 4 pixels below
    // that 30 pixel row. It also ends 4 pixels short of the right edge.
    if (input.showPropertiesVisible)
        layout.showPropertiesButton = { area.getRight() - 50, area.getY() + 34, 46, 24 };

    layout.pageTitle = area.removeFromTop (pageTitleHeight);

    if (input.page == guiDesignerPage)
    {
        // Both rows exist on the designer page only, so the other editor pages get this height as
        // page area.
        layout.alignmentToolbar = area.removeFromTop (alignmentToolbarHeight);
        layout.templateDrawer = area.removeFromBottom (
            input.templateDrawerExpanded ? templateDrawerExpandedHeight : templateDrawerCollapsedHeight);
    }

    layout.page = area;
    return layout;
}

//==============================================================================
void MainComponent::applyLeftPanelVisibility()
{
    // The panel with its resize bar and the button that brings it back exclude each other. When
    // the page has no left panel, both are hidden.
    const bool panelShown = leftPanelAvailable && ! assetBrowserCollapsed;

    if (assetBrowser != nullptr)
        assetBrowser->setVisible (panelShown);

    if (leftResizeBar != nullptr)
        leftResizeBar->setVisible (panelShown);

    showAssetBrowserButton.setVisible (leftPanelAvailable && assetBrowserCollapsed);
}

// Follows the same rule as the left side. rightPanelCollapsed hides the dock entirely, whereas the
// dock's own collapsed state, read in resized(), keeps it visible at a smaller width.
void MainComponent::applyRightPanelVisibility()
{
    if (rightDockPanel != nullptr)
        rightDockPanel->setVisible (rightPanelAvailable && ! rightPanelCollapsed);

    showPropertiesButton.setVisible (rightPanelAvailable && rightPanelCollapsed);
}

// Needs currentPage and the dock's visibility to be up to date, so it runs at the end of
// resized(). On an early return activeDock is left as it was, which after setPage() is null.
void MainComponent::driveRightDockForPage()
{
    auto* dock = rightDockPanel.get();
    if (dock == nullptr || ! dock->isVisible() || ! isEditorPage (currentPage))
        return;

    // Stays an invalid tree when there is no engine or no selected preset. The FX and synth pages
    // pass it on even then, so the dock does not go on showing an earlier preset.
    juce::ValueTree presetTree;
    if (audioModuleManager != nullptr)
        if (auto* preset =
                audioModuleManager->getSamplerProcessor().getInstrumentParameters().getSelectedPreset())
            presetTree = preset->getState();

    switch (currentPage)
    {
        // Only a tab after uiEditorTab is replaced; the sample, FX and synth pages switch to their
        // own tab each time.
        case guiDesignerPage:
            // The Layers tab stays when the user chose it.
            if (dock->getCurrentTab() > RightDockPanel::uiEditorTab)
                dock->showTab (RightDockPanel::uiEditorTab, true);

            dock->setPanelMode (2);

            if (guiDesigner != nullptr)
                dock->setDesignerPageComponents (&guiDesigner->getPresetManager(), dockHeaderHeight, nullptr,
                                                 0, &guiDesigner->getPropertyInspector(), nullptr, 0);
            break;

        case sampleEditorPage:
            dock->showTab (RightDockPanel::sampleEditorTab, true);

            if (mappingEditor != nullptr)
                dock->setSamplePageComponents (&mappingEditor->getPresetManager(), dockHeaderHeight, nullptr,
                                               0, &mappingEditor->getPropertiesMenu(), nullptr, 0);
            break;

        case fxEditorPage:
            dock->showTab (RightDockPanel::fxEditorTab, true);
            dock->setFXState (presetTree);
            break;

        case synthEditorPage:
            dock->showTab (RightDockPanel::synthEditorTab, true);
            dock->setSynthState (presetTree);
            break;

        default:
            break;
    }

    activeDock = dock;
}

// The central page switch. Visibility is settled first and geometry last, because resized() reads
// both the flags and the visible state of the components.
void MainComponent::setPage (int page)
{
    currentPage = page;
    // A separate atomic copy for the engineMayPlay callback, which must not read currentPage while
    // this thread changes it.
    pageForAudio.store (page);

    // The bar shows the page however it was reached: a menu, a key, the dock or the bar itself.
    if (navigation != nullptr)
        navigation->showPage (page);

    // The home page, the editors, the playground, the expansion browser, the alignment toolbar
    // and the template drawer are hidden here; the dock follows its visibility rule below.
    showPropertiesButton.setVisible (false);

    if (marketplace != nullptr)
        marketplace->setVisible (page == marketplacePage);

    if (settingsPanel != nullptr)
        settingsPanel->setVisible (page == settingsPage);

    if (alignmentToolbar != nullptr)
        alignmentToolbar->setVisible (page == guiDesignerPage);

    if (templateDrawer != nullptr)
        templateDrawer->setVisible (page == guiDesignerPage);

    // The designer is live on the FX and synth editor pages, which show it too.
    if (guiDesigner != nullptr)
    {
        const bool shown = page == guiDesignerPage || page == fxEditorPage || page == synthEditorPage;
        // The designer serves three pages: editable on its own page, forced live on the FX and
        // synth pages.
        guiDesigner->active = shown;
        guiDesigner->setForcedLiveMode (page == fxEditorPage || page == synthEditorPage);
        guiDesigner->setVisible (shown);
        // The dock shows the workspace's preset bar and inspector.
        guiDesigner->sidePanelShown = false;
        // JUCE does not call resized() when the bounds stay the same, so the designer is laid out
        // explicitly to take up the changed flag.
        guiDesigner->resized();
    }
    // Cleared so that no dock counts as active on a page without one; resized() below sets it
    // again through driveRightDockForPage() if the dock is visible.
    activeDock = nullptr;

    rightPanelAvailable = isEditorPage (page);
    applyRightPanelVisibility();

    leftPanelAvailable = page >= guiDesignerPage && page <= fxEditorPage;

    // The sample page opens the browser and the FX and synth pages collapse it. Other pages keep
    // the current state, so coming from the FX page to the designer finds it still collapsed.
    if (page == sampleEditorPage)
        assetBrowserCollapsed = false;
    else if (page == fxEditorPage || page == synthEditorPage)
        assetBrowserCollapsed = true;

    applyLeftPanelVisibility();

    if (assetBrowser != nullptr)
    {
        assetBrowser->hideBetaNotice();
        // Stays null on pages without browser content, which also detaches the previous page's
        // content.
        juce::Component* content = nullptr;

        if (page == guiDesignerPage)
            content = guiAssetsBrowser.get();
        else if (page == sampleEditorPage)
            content = sampleBrowser.get();
        else if (page == fxEditorPage)
            content = fxAssetPanel.get();

        assetBrowser->setContent (content);
    }

    const auto title = getPageTitle (page);
    pageTitle.setText (title, juce::dontSendNotification);
    pageTitle.setVisible (title.isNotEmpty());

    if (homePage != nullptr)
        homePage->setVisible (page == homePageNumber);

    if (playground != nullptr)
        playground->setVisible (page == playgroundPage);
    expansionsPage.setVisible (page == expansionsPageNumber);

    if (mappingEditor != nullptr)
    {
        // The dock shows the page's preset bar and settings panel, so the page keeps no column.
        if (page == sampleEditorPage)
            mappingEditor->showSidePanels = false;
        mappingEditor->setVisible (page == sampleEditorPage);
    }

    resized();
    takeKeyboardFocusForKeys();
}

// Lets shortcuts work after a page change. It does nothing while the component is not on screen or
// a modal dialog blocks it. A focused child counts only while it is showing, so a text box on a
// page just hidden does not hold on to the keys.
void MainComponent::takeKeyboardFocusForKeys()
{
    if (! isShowing() || isCurrentlyBlockedByAnotherModalComponent())
        return;

    // Grabbing the focus while another window is active would pull it away from that window.
    auto* peer = getPeer();
    if (peer == nullptr || ! peer->isFocused())
        return;

    // A focused child (a text box being typed in) keeps the focus: it passes the keys it does
    // not use up to the key mappings here.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        if (focused->isShowing() && isParentOf (focused))
            return;

    grabKeyboardFocus();
}

void MainComponent::resized()
{
    LayoutInput input;
    input.bounds = getLocalBounds();
    input.page = currentPage;
    input.leftPanelAvailable = leftPanelAvailable;
    input.leftPanelVisible = leftPanelAvailable && ! assetBrowserCollapsed;
    input.leftPanelWidth = leftPanelWidth;
    input.rightDockVisible = rightPanelAvailable && ! rightPanelCollapsed;
    // Reads the button's real state, so applyRightPanelVisibility() has to run before the layout.
    input.showPropertiesVisible = showPropertiesButton.isVisible();
    // A collapsed dock is still laid out, at its narrow width; computeLayout() drops the width
    // when the dock is hidden.
    input.dockWidth = rightDockPanel == nullptr       ? 0
                      : rightDockPanel->isCollapsed() ? rightDockPanel->getCollapsedWidth()
                                                      : rightDockPanel->getExpandedWidth();
    input.templateDrawerExpanded = templateDrawer != nullptr && templateDrawer->isExpanded();
    input.tutorialMode = tutorialMode;

    const auto layout = computeLayout (input);

    // Last, whichever page returns early, so that no page comes in front of the badge.
    struct MainComponentLayoutBadgePlacer
    {
        ~MainComponentLayoutBadgePlacer()
        {
            auto& tutorial = TutorialModeManager::getInstance();
            // The manager can be attached to a different component, and this layout then leaves
            // its badge alone.
            if (tutorial.getAttachedComponent() == owner)
                tutorial.placeBadge();
        }
        MainComponent* owner;
    } placeBadgeLast{ this };

    // The menu bar, top bar and navigation bar take their rectangles here, each brought to the
    // front without focus.
    if (auto* bar = getMenuBar())
    {
        bar->setBounds (layout.menuBar);
        bar->toFront (false);
    }
    const auto placeBar = [] (juce::Component* bar, juce::Rectangle<int> area)
    {
        if (bar != nullptr)
        {
            bar->setBounds (area);
            bar->toFront (false);
        }
    };
    placeBar (topBar.get(), layout.topBar);
    placeBar (navigation.get(), layout.navigation);

    switch (currentPage)
    {
        case homePageNumber:
            if (homePage != nullptr)
                homePage->setBounds (layout.page);
            return;

        case expansionsPageNumber:
            // Placed before the browser inside it, which fills the page's local bounds and would
            // otherwise get the old size.
            expansionsPage.setBounds (layout.page);
            if (expansionBrowser != nullptr)
                expansionBrowser->setBounds (expansionsPage.getLocalBounds());
            // The dock is hidden.
            pageTitle.setBounds (layout.pageTitle);
            pageTitle.toFront (false);
            return;

        case playgroundPage:
            showPropertiesButton.setVisible (false);
            showAssetBrowserButton.setVisible (false);
            // The dock is hidden.
            if (playground != nullptr)
            {
                playground->setBounds (layout.page);
                playground->toFront (false);
            }
            return;

        case marketplacePage:
            // The dock is hidden.
            if (marketplace != nullptr)
                marketplace->setBounds (layout.page);
            expansionsPage.setBounds ({});
            pageTitle.setBounds (layout.pageTitle);
            pageTitle.toFront (false);
            return;

        case settingsPage:
            if (settingsPanel != nullptr)
                settingsPanel->setBounds (layout.page);
            pageTitle.setBounds (layout.pageTitle);
            pageTitle.toFront (false);
            return;

        default:
            break;
    }

    if (! isEditorPage (currentPage))
        return;

    expansionsPage.setBounds ({});

    if (leftPanelAvailable)
    {
        if (assetBrowser != nullptr && assetBrowser->isVisible())
            assetBrowser->setBounds (layout.leftPanel);
        // The else also covers a hidden resize bar: the browser is then collapsed and the button
        // takes its column.
        if (leftResizeBar != nullptr && leftResizeBar->isVisible())
            leftResizeBar->setBounds (layout.leftResizeBar);
        else
            showAssetBrowserButton.setBounds (layout.showAssetBrowserButton);
    }

    if (showPropertiesButton.isVisible())
    {
        showPropertiesButton.setBounds (layout.showPropertiesButton);
        showPropertiesButton.toFront (false);
    }

    if (rightDockPanel != nullptr && rightDockPanel->isVisible())
        rightDockPanel->setBounds (layout.rightDock);

    pageTitle.setBounds (layout.pageTitle);
    pageTitle.toFront (false);

    if (guiDesigner != nullptr &&
        (currentPage == guiDesignerPage || currentPage == fxEditorPage || currentPage == synthEditorPage))
        guiDesigner->setBounds (layout.page);

    if (mappingEditor != nullptr && currentPage == sampleEditorPage)
    {
        mappingEditor->showSidePanels = false;
        mappingEditor->setBounds (layout.page);
        mappingEditor->resized(); // also when the area stays the same: the column may have changed
    }

    if (templateDrawer != nullptr && currentPage == guiDesignerPage)
        templateDrawer->setBounds (layout.templateDrawer);
    if (alignmentToolbar != nullptr && currentPage == guiDesignerPage)
        alignmentToolbar->setBounds (layout.alignmentToolbar);
    driveRightDockForPage();
}

void MainComponent::paint (juce::Graphics& g) { g.fillAll (backgroundColour); }

//==============================================================================
MainComponent::LeftPanelResizeBar::LeftPanelResizeBar (MainComponent& ownerToUse)
    : owner (ownerToUse)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setInterceptsMouseClicks (true, false);
}

void MainComponent::LeftPanelResizeBar::mouseDown (const juce::MouseEvent&)
{
    // The width at the start of the drag is kept because the mouse distance is measured from there
    // too. Adding that distance to the current width would count earlier movement again.
    dragStartWidth = owner.leftPanelWidth;
}

void MainComponent::LeftPanelResizeBar::mouseDrag (const juce::MouseEvent& e)
{
    // Limited to 300 to 600: from 400, a drag of +250 gives 650 and stops at 600, and one of -150
    // gives 250 and stops at 300. Since the start width stays fixed, the bar meets the pointer
    // again when it comes back into range.
    owner.leftPanelWidth = juce::jlimit (minimumLeftPanelWidth, maximumLeftPanelWidth,
                                         dragStartWidth + e.getDistanceFromDragStartX());
    owner.resized();
}

void MainComponent::LeftPanelResizeBar::paint (juce::Graphics& g)
{
    g.setColour (ThemeManager::getInstance().currentColours.border);
    g.drawVerticalLine (getWidth() / 2, 0.0f, (float) getHeight());
}
