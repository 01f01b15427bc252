/*
 * Assembles the five tabs of the asset panel and keeps them in step with the theme and with newly
 * saved assets. The browser owns the pages through unique pointers, while the tab component only
 * refers to them. A save in the builder runs refreshAfterSavedAsset, which makes the image and
 * library pages read their folders again.
 */
#include "Assets/GuiAssetsBrowser.h"

#include "Assets/ComponentAssetsPage.h"
#include "Assets/ComponentTreeBrowser.h"
#include "Assets/FilmstripBuilderPanel.h"
#include "Assets/FontPage.h"
#include "Assets/GuiAssetFolders.h"
#include "Assets/ImagesBrowserPage.h"
#include "Assets/LibraryBrowserPage.h"

GuiAssetsBrowser::GuiAssetsBrowser()
{
    ThemeManager::getInstance().addListener (this);
    // The folder layout has to exist before the base is chosen, so that the library's "Images"
    // folder is there for the Images page to open.
    createGuiAssetsFolderLayout();

    filmstripBuilder = std::make_unique<FilmstripBuilderPanel>();

    const auto base = chooseImagesBrowserBase();
    const auto images = base.getChildFile ("Images");
    imagesPage = std::make_unique<ImagesBrowserPage> (images.isDirectory() ? images : base);
    fontPage = std::make_unique<FontPage>();
    componentAssetsPage = std::make_unique<ComponentAssetsPage>();
    // Capturing this is sound because the browser owns the builder that holds the callback.
    filmstripBuilder->onAssetSaved = [this] (const juce::File&) { refreshAfterSavedAsset(); };
    libraryPage = std::make_unique<LibraryBrowserPage>();

    // Owned for the browser's life and shown nowhere.
    componentTree = std::make_unique<ComponentTreeBrowser>();

    tabs.addTab ("Assets", juce::Colours::transparentBlack, componentAssetsPage.get(), false);
    tabs.addTab ("Library", juce::Colours::transparentBlack, libraryPage.get(), false);
    tabs.addTab ("Builder", juce::Colours::transparentBlack, filmstripBuilder.get(), false);
    tabs.addTab ("Images", juce::Colours::transparentBlack, imagesPage.get(), false);
    tabs.addTab ("Fonts", juce::Colours::transparentBlack, fontPage.get(), false);
    tabs.setCurrentTabIndex (0, false);
    addAndMakeVisible (tabs);

    // Colours are set tab by tab, so this must follow the addTab calls.
    applyColours();
    setOpaque (true);
}

// Members are destroyed in reverse order, which would end the pages before the tab component
// declared ahead of them. Clearing the tabs first detaches the pages while they are still alive.
GuiAssetsBrowser::~GuiAssetsBrowser()
{
    ThemeManager::getInstance().removeListener (this);
    tabs.clearTabs();
}

void GuiAssetsBrowser::setDialogs (AppDialogs* dialogsToUse)
{
    imagesPage->setDialogs (dialogsToUse);
    filmstripBuilder->setDialogs (dialogsToUse);
}

void GuiAssetsBrowser::refreshAfterSavedAsset()
{
    imagesPage->refresh();
    libraryPage->refreshAll();
}

void GuiAssetsBrowser::applyColours()
{
    const auto& colours = ThemeManager::getInstance().currentColours;

    for (int i = 0; i < tabs.getNumTabs(); ++i)
        tabs.setTabBackgroundColour (i, colours.panelBackground.darker (0.1f));

    tabs.setColour (juce::TabbedComponent::outlineColourId, colours.accent.withAlpha (0.5f));
}

void GuiAssetsBrowser::themeChanged()
{
    applyColours();
    repaint();
}

void GuiAssetsBrowser::paint (juce::Graphics& g)
{
    g.fillAll (ThemeManager::getInstance().currentColours.panelBackground.darker (0.15f));
}

void GuiAssetsBrowser::resized() { tabs.setBounds (getLocalBounds()); }
