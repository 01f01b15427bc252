#pragma once

#include "PluginExpansionCard.h"
#include "PluginPresetList.h"

#include "Parameters/ExpansionManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ExportedPluginProcessor;

/**
    The plug-in window's expansion browser: the installed expansions of the processor's
    expansion manager as cards, the presets of the selected one, and the buttons that rescan
    the folder, reveal it, install a package and open the marketplace page.

    A selection through a card or an install loads the expansion into the processor; a rescan
    or a notification of the manager only changes what is highlighted and listed. Message
    thread only.
*/
class PluginExpansionBrowser : public juce::Component, public ExpansionManager::Listener, private juce::Timer
{
public:
    /** What the browser asks of the desktop: the file chooser, the warning box, revealing a
        folder and opening a web address. The native one is used unless another was installed
        (tests install one that answers without a window). */
    class Desktop
    {
    public:
        virtual ~Desktop() = default;
        /** Launches the chooser without waiting; onClosed gets the chosen file, or an empty
            File when it was cancelled. */
        virtual void launchChooser (juce::FileChooser& chooser,
                                    std::function<void (const juce::File&)> onClosed);
        /** Shows a warning box without waiting for it to close. */
        virtual void showWarning (const juce::String& title, const juce::String& message);
        /** Reveals an existing folder in the system's file browser. */
        virtual void revealFolder (const juce::File& folder);
        /** Opens a web address in the default browser. */
        virtual void openURL (const juce::String& url);
    };

    /** Installs the desktop that every browser uses (not owned); nullptr restores the native one. */
    static void setDesktop (Desktop* desktop);
    static Desktop& getDesktop();

    explicit PluginExpansionBrowser (ExportedPluginProcessor& processor);
    ~PluginExpansionBrowser() override;

    /** Called after a selection has loaded an expansion. */
    std::function<void()> onExpansionSelected;

    /** Recreates all cards from the manager's list. */
    void rebuildCards();
    /** Selects and loads the expansion at the index; an index without an expansion is ignored. */
    void selectExpansion (int index);
    /** Rescans the folder, keeping the selection by uuid; nothing is loaded. */
    void refreshExpansions();
    /** Asks for a package file and installs it. */
    void installExpansionPackage();
    /** The "Refresh" button's request: one rescan 250 ms later, however often it is pressed. */
    void requestRefresh();
    /** Opens the marketplace page of the selected expansion, or the expansions listing. */
    void openMarketplacePage();

    /** The address "Shop" opens for the selected expansion (or the listing without one). */
    juce::String getMarketplacePageAddress() const;
    /** The marketplace service's scheme and host; its pages are the only ones "Shop" opens. */
    static constexpr const char* marketplaceServiceAddress = "https://kellsmarket.com";
    /** True for an http or https address on the marketplace host. */
    static bool isMarketplaceAddress (const juce::String& url);

    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getNumCards() const noexcept { return cards.size(); }
    PluginExpansionCard* getCard (int index) const noexcept { return cards[index]; }
    PluginPresetList& getPresetList() noexcept { return presetList; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getCardHolder() noexcept { return cardHolder; }

    // ExpansionManager::Listener
    void expansionsChanged() override;
    void expansionSelected (int index) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    static constexpr int refreshDelayMs = 250;
    static constexpr int rebuildDelayMs = 80;

private:
    void timerCallback() override;
    void showExpansionInList (int index);
    void revealExpansionsFolder();
    void installPackageFile (const juce::File& package);

    ExportedPluginProcessor& processor;
    juce::Label title;
    juce::TextButton refreshButton{ "Refresh" };
    juce::TextButton closeButton{ "X" };
    juce::TextButton folderButton{ "Open Folder" };
    juce::TextButton installButton{ "Install Pack" };
    juce::TextButton shopButton{ "Shop" };
    juce::Viewport viewport;
    juce::Component cardHolder;
    juce::OwnedArray<PluginExpansionCard> cards;
    PluginPresetList presetList;
    std::unique_ptr<juce::FileChooser> chooser;
    int selectedIndex = -1;
    bool refreshBusy = false, refreshPending = false, rebuildPending = false, ignoreNotifications = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginExpansionBrowser)
};
