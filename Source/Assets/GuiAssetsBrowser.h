#pragma once

#include "Common/Services/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AppDialogs;
class ComponentTreeBrowser;
class FilmstripBuilderPanel;

/**
    The GUI designer's library panel: five tabs, "Assets" (the designable component types),
    "Library" (the knob, fader and meter images of the per-user library), "Builder" (the
    filmstrip builder), "Images" (the user's image folders) and "Fonts". Every list starts
    drags that the design canvas turns into components, images or font styles.
    Message thread only.
*/
class GuiAssetsBrowser : public juce::Component, public ThemeChangeListener
{
public:
    class ImagesBrowserPage;
    class ComponentAssetsPage;
    class LibraryBrowserPage;
    class FontPage;

    GuiAssetsBrowser();
    ~GuiAssetsBrowser() override;

    /** Asks the Images page's questions and opens its and the builder's choosers; without them
        the Images page's "Import", "+ Folder" and "Delete" do nothing. */
    void setDialogs (AppDialogs* dialogsToUse);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void themeChanged() override;

    /** Refreshes the Images page and every category of the Library tab (after the builder
        saved an asset). */
    void refreshAfterSavedAsset();

    juce::TabbedComponent& getTabs() noexcept { return tabs; }
    ImagesBrowserPage& getImagesPage() noexcept { return *imagesPage; }
    ComponentAssetsPage& getComponentAssetsPage() noexcept { return *componentAssetsPage; }
    LibraryBrowserPage& getLibraryPage() noexcept { return *libraryPage; }
    FontPage& getFontPage() noexcept { return *fontPage; }
    FilmstripBuilderPanel& getFilmstripBuilder() noexcept { return *filmstripBuilder; }

    /** Owned, and shown nowhere. */
    ComponentTreeBrowser& getComponentTreeBrowser() noexcept { return *componentTree; }

private:
    void applyColours();

    juce::TabbedComponent tabs{ juce::TabbedButtonBar::TabsAtTop };
    std::unique_ptr<FilmstripBuilderPanel> filmstripBuilder;
    std::unique_ptr<ImagesBrowserPage> imagesPage;
    std::unique_ptr<FontPage> fontPage;
    std::unique_ptr<ComponentAssetsPage> componentAssetsPage;
    std::unique_ptr<LibraryBrowserPage> libraryPage;
    std::unique_ptr<ComponentTreeBrowser> componentTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuiAssetsBrowser)
};
