/*
 * Puts the window's cards, preset list and buttons together and keeps them in step with the
 * processor's expansion manager. A card press or a finished install ends in selectExpansion, which
 * loads into the processor; the manager's notifications end in expansionsChanged and
 * expansionSelected, which change the display without loading. Rescans and rebuilds asked for by
 * the button or by a notification share one timer: the pending flags say what is due and
 * timerCallback serves them. Dialogs, folders and web addresses go through getDesktop, so an
 * installed replacement answers for the native one.
 */
#include "PluginExpansionBrowser.h"

#include "ExportedPluginProcessor.h"

#include "System/ExternalOpener.h"

namespace
{
// Shared by the browsers of the process and not owned, so an installed object has to outlive its
// use or be taken out again with setDesktop (nullptr).
PluginExpansionBrowser::Desktop* pluginExpansionBrowserInstalledDesktop = nullptr;

/** The host of an http(s) address; empty for anything else or one that carries user info. */
juce::String pluginExpansionBrowserHostOf (const juce::String& url)
{
    const auto schemeEnd = url.indexOf ("://");
    if (schemeEnd < 0)
        return {};

    const auto scheme = url.substring (0, schemeEnd);
    if (! scheme.equalsIgnoreCase ("http") && ! scheme.equalsIgnoreCase ("https"))
        return {};

    const auto rest = url.substring (schemeEnd + 3);
    // The authority ends at the first slash, question mark or hash: "host:8080/a?b" gives
    // "host:8080" here and "host" once the port is cut off below.
    const auto authority = rest.upToFirstOccurrenceOf ("/", false, false)
                               .upToFirstOccurrenceOf ("?", false, false)
                               .upToFirstOccurrenceOf ("#", false, false);

    // With user info the text before the first colon is not the host: "a:b@c" would yield "a"
    // although the address leads to "c". A backslash is refused as well, since browsers may read
    // it as a slash.
    if (authority.containsAnyOf ("@\\"))
        return {};

    return authority.upToFirstOccurrenceOf (":", false, false);
}
} // namespace

//==============================================================================
void PluginExpansionBrowser::Desktop::launchChooser (juce::FileChooser& fileChooser,
                                                     std::function<void (const juce::File&)> onClosed)
{
    // Returns at once, so the caller has to keep the chooser alive until the callback has run;
    // installExpansionPackage holds it in a member for that.
    fileChooser.launchAsync (juce::FileBrowserComponent::openMode |
                                 juce::FileBrowserComponent::canSelectFiles,
                             [onClosed = std::move (onClosed)] (const juce::FileChooser& closed)
                             { onClosed (closed.getResult()); });
}

void PluginExpansionBrowser::Desktop::showWarning (const juce::String& boxTitle, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, boxTitle, message);
}

void PluginExpansionBrowser::Desktop::revealFolder (const juce::File& folder)
{
    ExternalOpener::openFolder (folder);
}

void PluginExpansionBrowser::Desktop::openURL (const juce::String& url) { ExternalOpener::openURL (url); }

void PluginExpansionBrowser::setDesktop (Desktop* desktop)
{
    pluginExpansionBrowserInstalledDesktop = desktop;
}

PluginExpansionBrowser::Desktop& PluginExpansionBrowser::getDesktop()
{
    // Built on the first call and kept for the rest of the process, so the returned reference
    // stays valid.
    static Desktop native;
    return pluginExpansionBrowserInstalledDesktop != nullptr ? *pluginExpansionBrowserInstalledDesktop
                                                             : native;
}

//==============================================================================
PluginExpansionBrowser::PluginExpansionBrowser (ExportedPluginProcessor& p)
    : processor (p)
{
    title.setText ("Expansion Browser", juce::dontSendNotification);
    title.setFont (juce::Font (18.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (title);

    for (auto* button : { &refreshButton, &closeButton, &folderButton, &installButton, &shopButton })
        addAndMakeVisible (*button);

    // The false keeps the viewport from deleting cardHolder, which is a member of this class.
    viewport.setViewedComponent (&cardHolder, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    addAndMakeVisible (presetList);

    refreshButton.onClick = [this] { requestRefresh(); };
    // Closing just hides the browser: it stays registered with the manager and goes on following
    // its notifications.
    closeButton.onClick = [this] { setVisible (false); };
    folderButton.onClick = [this] { revealExpansionsFolder(); };
    installButton.onClick = [this] { installExpansionPackage(); };
    shopButton.onClick = [this] { openMarketplacePage(); };

    // A row names the preset file it was read from, so an unreadable file does not shift the rows after it.
    presetList.onPresetChosen = [this] (int row)
    {
        if (const auto file = presetList.getPresetFileIndex (row); file >= 0)
            processor.loadExpansionPreset (file);
    };

    processor.getExpansionManager().addListener (this);
    rebuildCards();

    // Opening the window shows the expansion the processor already plays; loading it again would
    // replace the preset the host restored with the expansion's first.
    if (const auto current = processor.getExpansionManager().getSelectedIndex(); current >= 0)
        expansionSelected (current);
}

PluginExpansionBrowser::~PluginExpansionBrowser()
{
    // The timer and the manager both call back into this object, so both are cut off before its
    // members are destroyed.
    stopTimer();
    processor.getExpansionManager().removeListener (this);
    chooser.reset();
}

//==============================================================================
void PluginExpansionBrowser::rebuildCards()
{
    auto& manager = processor.getExpansionManager();

    cardHolder.removeAllChildren();
    cards.clear();

    // Drops a selection that a shorter list no longer covers: with three expansions left, index 3
    // becomes -1 and no card is highlighted.
    if (selectedIndex >= manager.getNumExpansions())
        selectedIndex = -1;

    for (int i = 0; i < manager.getNumExpansions(); ++i)
    {
        auto* card = cards.add (new PluginExpansionCard (manager.getExpansion (i), i == selectedIndex));
        // The index is fixed when the card is made. If the list has changed by the time of a
        // press, selectExpansion checks the index again.
        card->onClick = [this, i] { selectExpansion (i); };
        cardHolder.addAndMakeVisible (card);
    }

    // New cards have no bounds yet; resized places them and fits the holder's height to their
    // number.
    resized();
    repaint();
}

void PluginExpansionBrowser::selectExpansion (int index)
{
    auto& manager = processor.getExpansionManager();

    if (index < 0 || index >= manager.getNumExpansions() || manager.getExpansion (index) == nullptr)
        return;

    // Set before the load, because expansionsChanged reads it if the manager notifies while the
    // load is running.
    selectedIndex = index;
    for (int i = 0; i < cards.size(); ++i)
        cards[i]->setSelected (i == index);

    processor.loadExpansion (index);
    // Highlights the first row without calling onPresetChosen, so no second preset load follows
    // from here.
    presetList.setExpansion (manager.getExpansion (index), 0);

    if (onExpansionSelected)
        onExpansionSelected();
}

// Moves the highlight and refills the list without loading, which is what lets the manager's
// notifications and the constructor use it. With -1 no card is highlighted.
void PluginExpansionBrowser::showExpansionInList (int index)
{
    for (int i = 0; i < cards.size(); ++i)
        cards[i]->setSelected (i == index);

    presetList.setExpansion (processor.getExpansionManager().getExpansion (index), 0);
}

void PluginExpansionBrowser::requestRefresh()
{
    // The first press sets both flags. timerCallback clears refreshPending and refreshExpansions
    // clears refreshBusy at its end, so three quick presses lead to one rescan.
    if (refreshBusy || refreshPending)
        return;

    refreshBusy = refreshPending = true;
    refreshButton.setEnabled (false);
    startTimer (refreshDelayMs);
}

void PluginExpansionBrowser::refreshExpansions()
{
    auto& manager = processor.getExpansionManager();

    juce::String selectedUuid;
    // Takes a copy of the uuid, since the scan deletes the record it comes from.
    if (const auto* selected = manager.getExpansion (selectedIndex))
        selectedUuid = selected->uuid;

    const auto wasIgnoring = ignoreNotifications;
    ignoreNotifications = true;
    // While unregistered the browser gets no expansionsChanged from the scan, so the cards and the
    // list keep pointers to deleted records until rebuildCards and setExpansion below replace
    // them. Nothing in between may paint or read them; running straight through on the message
    // thread ensures that.
    manager.removeListener (this);
    manager.scanExpansions();
    manager.addListener (this);
    ignoreNotifications = wasIgnoring;

    // Positions can shift in a scan: if a new expansion lands ahead of the selected one at 2, the
    // uuid finds it again at 3. A selection whose uuid is empty or gone ends as -1.
    selectedIndex = -1;
    if (selectedUuid.isNotEmpty())
    {
        for (int i = 0; i < manager.getNumExpansions(); ++i)
        {
            if (manager.getExpansion (i)->uuid == selectedUuid)
            {
                selectedIndex = i;
                break;
            }
        }
    }

    rebuildCards();
    presetList.setExpansion (manager.getExpansion (selectedIndex), 0);

    refreshBusy = false;
    refreshButton.setEnabled (true);
}

void PluginExpansionBrowser::installExpansionPackage()
{
    // Held in a member because the dialog outlasts this call; a second request replaces the
    // earlier chooser.
    chooser =
        std::make_unique<juce::FileChooser> ("Install Kavrino expansion", juce::File(), "*.kvexp;*.zip");

    getDesktop().launchChooser (
        *chooser,
        [safe = juce::Component::SafePointer<PluginExpansionBrowser> (this)] (const juce::File& chosen)
        {
            // The browser may be deleted while the dialog is open, which turns the SafePointer
            // null. A cancelled dialog yields an empty File, which fails the second test.
            if (safe != nullptr && chosen.existsAsFile())
                safe->installPackageFile (chosen);
        });
}

void PluginExpansionBrowser::installPackageFile (const juce::File& package)
{
    auto& manager = processor.getExpansionManager();
    juce::String error;

    if (manager.importExpansionPackage (package, &error) != nullptr)
    {
        // Rebuilt at once instead of through the timer, so that selectExpansion finds a card to
        // highlight at the new index.
        rebuildCards();
        selectExpansion (manager.getSelectedIndex());
        return;
    }

    getDesktop().showWarning ("Expansion Install Failed",
                              error.isNotEmpty() ? error
                                                 : "Kavrino could not install this expansion package.");
}

void PluginExpansionBrowser::revealExpansionsFolder()
{
    const auto& folder = processor.getExpansionManager().getExpansionsFolder();
    if (folder.isDirectory())
        getDesktop().revealFolder (folder);
}

bool PluginExpansionBrowser::isMarketplaceAddress (const juce::String& url)
{
    const auto host = pluginExpansionBrowserHostOf (url);
    // The whole host has to match, ignoring case: a subdomain is refused, while the port and the
    // choice of http or https make no difference.
    return ExternalOpener::isOpenableURL (url) && host.isNotEmpty() &&
           host.equalsIgnoreCase (pluginExpansionBrowserHostOf (marketplaceServiceAddress));
}

juce::String PluginExpansionBrowser::getMarketplacePageAddress() const
{
    const juce::String service (marketplaceServiceAddress);

    if (const auto* expansion = processor.getExpansionManager().getExpansion (selectedIndex))
    {
        // A page elsewhere is not opened: the marketplace's own pages stand in for it.
        if (expansion->marketplaceUrl.isNotEmpty() && isMarketplaceAddress (expansion->marketplaceUrl))
            return expansion->marketplaceUrl;

        // Escaping keeps the id within its parameter: "a&b" becomes "a%26b" instead of starting a
        // second parameter.
        if (expansion->productId.isNotEmpty())
            return service + "/Product?id=" + juce::URL::addEscapeChars (expansion->productId, true);
    }

    return service + "/marketplace?type=expansions";
}

void PluginExpansionBrowser::openMarketplacePage()
{
    const auto address = getMarketplacePageAddress();
    // Checked once more at the point of opening, so the rule holds whichever branch produced the
    // address.
    if (isMarketplaceAddress (address))
        getDesktop().openURL (address);
}

//==============================================================================
void PluginExpansionBrowser::expansionsChanged()
{
    // A scan deletes the records the cards and the list point at, and the rebuild comes later:
    // until then they show the new records at their places, so that no paint reads a deleted one.
    auto& manager = processor.getExpansionManager();
    for (int i = 0; i < cards.size(); ++i)
        cards[i]->setExpansion (manager.getExpansion (i));
    presetList.setExpansion (manager.getExpansion (selectedIndex), presetList.getSelectedRow());

    // Further notifications return here without restarting the timer, so a burst of them cannot
    // keep pushing the rebuild back. The delay also means that a notification arriving during a
    // card's press does not delete that card while its mouseDown is still running.
    if (ignoreNotifications || rebuildPending)
        return;

    rebuildPending = true;
    // Starting the timer restarts its countdown. With a refresh pending the longer delay is used
    // again: a notification 200 ms after the press moves both jobs to 450 ms after it.
    startTimer (refreshPending ? refreshDelayMs : rebuildDelayMs);
}

void PluginExpansionBrowser::expansionSelected (int index)
{
    selectedIndex = index;
    showExpansionInList (index);
}

void PluginExpansionBrowser::timerCallback()
{
    if (refreshPending)
    {
        // Cleared before the work, so that requestRefresh is held back by refreshBusy alone while
        // the scan runs.
        refreshPending = false;
        refreshExpansions();
    }

    if (rebuildPending)
    {
        rebuildPending = false;
        rebuildCards();
    }

    // A JUCE timer repeats until stopped; stopping it here makes each start a single shot.
    stopTimer();
}

//==============================================================================
void PluginExpansionBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xF0181818));
    g.setColour (juce::Colour (0xFF444444));
    g.drawRect (getLocalBounds(), 1);
}

void PluginExpansionBrowser::resized()
{
    auto inner = getLocalBounds().reduced (12);
    const auto w = inner.getWidth();

    // The buttons take their widths from the right first and the title gets what is left. At a
    // window width of 800 the inner width is 776, the buttons and gaps use 380 and the title keeps
    // 396; in a narrow window the title shrinks first.
    auto header = inner.removeFromTop (juce::jmin (inner.getHeight(), 32));
    const auto fromRight = [&header] (int wanted)
    { return header.removeFromRight (juce::jmin (wanted, header.getWidth())); };

    closeButton.setBounds (fromRight (32));
    fromRight (8);
    refreshButton.setBounds (fromRight (70));
    fromRight (8);
    shopButton.setBounds (fromRight (58));
    fromRight (8);
    installButton.setBounds (fromRight (98));
    fromRight (8);
    folderButton.setBounds (fromRight (90));
    title.setBounds (header);

    inner.removeFromTop (juce::jmin (8, inner.getHeight()));
    const auto bodyHeight = inner.getHeight();

    // The list gets 35 percent, rounded down: of 776 pixels it takes 271, the gap 8 and the
    // viewport the remaining 497.
    presetList.setBounds (inner.removeFromRight (juce::jmin (w, w * 35 / 100)));
    inner.removeFromRight (juce::jmin (8, inner.getWidth()));
    viewport.setBounds (inner);

    const auto cardWidth = juce::jmax (0, viewport.getWidth() - 14);
    // Cards are 90 high at a step of 94, which leaves a gap of 4: the third card starts at 188.
    for (int i = 0; i < cards.size(); ++i)
        cards[i]->setBounds (0, 94 * i, cardWidth, 90);

    // At least as tall as the body, so a short list still fills the viewport; five cards need 470
    // and scroll once the body is lower than that.
    cardHolder.setSize (cardWidth, juce::jmax (94 * cards.size(), bodyHeight));
}

void PluginExpansionBrowser::visibilityChanged()
{
    if (isVisible())
    {
        // Set before toFront, which would otherwise leave the browser behind siblings that are
        // always on top. The true also asks for keyboard focus.
        setAlwaysOnTop (true);
        toFront (true);
    }
}
