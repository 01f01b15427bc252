/*
 * Fills a settings page with the widgets for a Kellsmarket account and runs the web requests
 * behind them. Edits flow from the controls through saveSettingsFromControls into settings and are
 * stored at once, while requests work on a normalised copy. A request first passes the key checks,
 * then startRequest runs it on a worker, and its reply comes back on the message thread to one of
 * the apply methods, which update the status text, the product list and the buttons. The
 * selector's item id leads to the chosen product, whose ids are written back into the plug-in and
 * product fields.
 */
#include "App/KellsmarketSettingsTab.h"

#include "App/SettingsPanel.h"
#include "Export/KellsmarketCatalog.h"

#include <System/ExternalOpener.h>

#include <algorithm>

namespace
{
// Colours are ARGB with the alpha byte first, so a leading ff means opaque.
constexpr juce::uint32 kellsmarketTabFieldBackground = 0xff2a2a2a;
constexpr juce::uint32 kellsmarketTabPlaceholder = 0xff777777;
constexpr int kellsmarketTabGap = 8;
constexpr int kellsmarketTabLabelWidth = 150;

juce::Colour kellsmarketTabAccent() { return juce::Colour (SettingsPanel::accentColour); }

// Cuts a row of this height from the top; the rows end where the content does.
juce::Rectangle<int> takeKellsmarketRow (juce::Rectangle<int>& area, int height)
{
    // This shrinks the caller's area, so a call whose result is ignored just leaves vertical
    // space. With 10 pixels left, a row of 30 comes out 10 high and the rows after it 0.
    return area.removeFromTop (height);
}

// The next cell of a row, then the gap after it; both end where the row does.
juce::Rectangle<int> takeKellsmarketCell (juce::Rectangle<int>& row, int width)
{
    // In a row that starts at 0, widths of 92 and 102 give cells from 0 to 92 and from 100 to 202,
    // and the rest of the row starts at 210.
    auto cell = row.removeFromLeft (width);
    row.removeFromLeft (kellsmarketTabGap);
    return cell;
}

// A button's place in a 34-pixel row: 3 below the row's top, 28 high.
juce::Rectangle<int> kellsmarketButtonIn (juce::Rectangle<int> cell)
{
    // Of 34 pixels 31 remain, so the button gets 28 and 3 stay free below it. In a row cut to 20,
    // the button takes the remaining 17 instead of sticking out.
    cell.removeFromTop (3);
    return cell.withHeight (juce::jmin (28, cell.getHeight()));
}
} // namespace

KellsmarketSettingsTab::KellsmarketSettingsTab (juce::Component& contentToUse)
    : content (contentToUse)
{
    const auto text = SettingsPanel::textColour;
    addLabel (titleLabel, "Kellsmarket Integration", 18.0f, true, SettingsPanel::accentColour);
    addLabel (descriptionLabel,
              "Plug-ins you export can be published to your Kellsmarket seller account and connected "
              "to its products.",
              13.0f, false, text);
    addLabel (shortcutsHeader, "Account, products, and marketplace shortcuts", 13.0f, true, text);

    // The paths may carry a query, because setupLinkButton simply appends them to the web site's
    // address.
    setupLinkButton (loginButton, "Login", "/login");
    setupLinkButton (registerButton, "Register", "/register");
    setupLinkButton (accountButton, "Account", "/Library");
    setupLinkButton (myProductsButton, "My Products", "/SellerDashboard");
    setupLinkButton (buySamplesButton, "Buy Samples", "/Marketplace?type=samples");
    setupLinkButton (oneShotsButton, "One Shots", "/Marketplace?type=samples&search=one-shots");
    setupLinkButton (expansionsButton, "Kavrino Expansions", "/Marketplace?type=expansions&kavrino=1");

    styleToggle (publishOnExportToggle);

    // Pairs a caption with its editor. The placeholder is only displayed: an empty field still
    // reads back as empty text when the settings are saved.
    const auto field = [this, text] (juce::Label& label, const char* name, juce::TextEditor& editor,
                                     const juce::String& placeholder)
    {
        addLabel (label, name, 13.0f, true, text);
        styleTextEditor (editor, placeholder);
    };
    // Masks the display only; getText still returns the typed key, which is what gets stored and
    // sent.
    apiKeyEditor.setPasswordCharacter ((juce::juce_wchar) 0x2022);
    field (apiKeyLabel, "API Key", apiKeyEditor, "km_...");
    field (apiBaseUrlLabel, "API Base URL", apiBaseUrlEditor, kellsmarketWebsiteUrl);
    field (connectionTestLabel, "Connection Test", connectionTestEditor,
           KellsmarketSettings::defaultConnectionTestEndpoint);
    field (productsEndpointLabel, "Products API", productsEndpointEditor,
           KellsmarketSettings::defaultProductsEndpoint);
    field (publishEndpointLabel, "Publish API", publishEndpointEditor,
           KellsmarketSettings::defaultPublishEndpoint);
    field (pluginIdLabel, "Plugin ID", pluginIdEditor, "Kellsmarket plugin id");
    field (productIdLabel, "Product ID", productIdEditor, "Kellsmarket product id");

    styleActionButton (testConnectionButton, "Test Connection");
    testConnectionButton.onClick = [this] { testConnection(); };
    styleActionButton (loadProductsButton, "Load Products");
    loadProductsButton.onClick = [this] { fetchProducts(); };
    addLabel (requestStatusLabel, "Not tested", 12.0f, false, initialStatusColour);

    addLabel (dashboardHeader, "Seller dashboard", 13.0f, true, text);
    setupLinkButton (sellerDashboardButton, "Open Seller Dashboard", "/SellerDashboard");
    addLabel (productStatusLabel, loadProductsHint, 12.0f, false, productHintColour);

    addLabel (productsHeader, "Your Kavrino products", 13.0f, true, text);
    productSelector.setTextWhenNothingSelected ("Load or select a Kavrino-created product");
    productSelector.setTextWhenNoChoicesAvailable ("No Kavrino products loaded");
    productSelector.setColour (juce::ComboBox::backgroundColourId,
                               juce::Colour (kellsmarketTabFieldBackground));
    productSelector.setColour (juce::ComboBox::textColourId, juce::Colour (text));
    productSelector.setColour (juce::ComboBox::outlineColourId, juce::Colour (SettingsPanel::outlineColour));
    productSelector.setColour (juce::ComboBox::arrowColourId, kellsmarketTabAccent());
    // While applyProductListReply refills the selector, a change must not write a product's ids
    // into the fields and the settings. That method calls selectedProductChanged itself once the
    // list is complete.
    productSelector.onChange = [this]
    {
        if (! populatingProducts)
            selectedProductChanged();
    };
    content.addAndMakeVisible (productSelector);

    styleActionButton (openButton, "Open");
    openButton.onClick = [this] { openSelectedProduct(); };
    styleActionButton (publishButton, "Publish");
    publishButton.onClick = [this] { updateSelectedProductStatus ("published"); };
    styleActionButton (draftButton, "Draft");
    draftButton.onClick = [this] { updateSelectedProductStatus ("draft"); };

    styleToggle (autoDownloadSamplesToggle);
    styleToggle (cachePreviewsToggle);

    loadSettingsIntoControls();
    // No products are loaded yet, so Open, Publish and Draft start out disabled.
    updateControlStates();
}

// The list holds weak pointers, so a request whose result was already delivered fails lock() and
// is skipped. Cancelling does not wait for the worker; a late result is dropped by the weak
// reference check in startRequest.
KellsmarketSettingsTab::~KellsmarketSettingsTab()
{
    // A request still running ends at once; its result then finds the tab gone.
    for (auto& running : runningRequests)
        if (auto canceller = running.lock())
            canceller->cancel();
}

//==============================================================================
void KellsmarketSettingsTab::addLabel (juce::Label& label, const juce::String& text, float height, bool bold,
                                       juce::uint32 colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    label.setJustificationType (juce::Justification::centredLeft);
    // The content component does not take ownership: the label stays a member of the tab and
    // leaves its parent when it is destroyed.
    content.addAndMakeVisible (label);
}

void KellsmarketSettingsTab::styleActionButton (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (SettingsPanel::textColour));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (SettingsPanel::textColour));
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (kellsmarketTabFieldBackground));
    button.setColour (juce::TextButton::buttonOnColourId, kellsmarketTabAccent().withAlpha (0.24f));
    content.addAndMakeVisible (button);
}

void KellsmarketSettingsTab::styleToggle (juce::ToggleButton& toggle)
{
    toggle.setColour (juce::ToggleButton::tickColourId, kellsmarketTabAccent());
    toggle.setColour (juce::ToggleButton::textColourId, juce::Colour (SettingsPanel::textColour));
    toggle.onClick = [this] { saveSettingsFromControls(); };
    content.addAndMakeVisible (toggle);
}

void KellsmarketSettingsTab::setupLinkButton (juce::TextButton& button, const juce::String& text,
                                              const juce::String& path)
{
    // The click handler below keeps its own copy of the path, since it runs long after this call
    // has returned.
    styleActionButton (button, text);
    // The web site itself, whatever apiBaseUrl says.
    button.onClick = [path] { ExternalOpener::openURL (juce::String (kellsmarketWebsiteUrl) + path); };
}

void KellsmarketSettingsTab::styleTextEditor (juce::TextEditor& editor, const juce::String& placeholder)
{
    editor.setMultiLine (false);
    editor.setTextToShowWhenEmpty (placeholder, juce::Colour (kellsmarketTabPlaceholder));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (kellsmarketTabFieldBackground));
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (SettingsPanel::textColour));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (SettingsPanel::outlineColour));
    // Fires while the user types, so settings are written with each change. Code that fills the
    // field must pass false to setText to avoid this.
    editor.onTextChange = [this] { saveSettingsFromControls(); };
    content.addAndMakeVisible (editor);
}

juce::Array<juce::TextButton*> KellsmarketSettingsTab::getLinkButtons()
{
    return { &loginButton,      &registerButton, &accountButton,    &myProductsButton,
             &buySamplesButton, &oneShotsButton, &expansionsButton, &sellerDashboardButton };
}

//==============================================================================
void KellsmarketSettingsTab::loadSettingsIntoControls()
{
    // The change handlers are already attached when this runs, so each control is filled silently.
    // A notification from the first field would save all the controls, overwriting the loaded
    // settings with the fields that are still blank.
    settings = loadKellsmarketSettings();

    apiKeyEditor.setText (settings.apiKey, false);
    apiBaseUrlEditor.setText (settings.apiBaseUrl, false);
    connectionTestEditor.setText (settings.connectionTestEndpoint, false);
    productsEndpointEditor.setText (settings.productsEndpoint, false);
    publishEndpointEditor.setText (settings.publishEndpoint, false);
    pluginIdEditor.setText (settings.pluginId, false);
    productIdEditor.setText (settings.productId, false);
    publishOnExportToggle.setToggleState (settings.publishOnExport, juce::dontSendNotification);
    autoDownloadSamplesToggle.setToggleState (settings.autoDownloadSamples, juce::dontSendNotification);
    cachePreviewsToggle.setToggleState (settings.cachePreviews, juce::dontSendNotification);
}

// Updates the existing settings object instead of building a new one, so values that have no
// control here keep what was loaded. The text is stored as typed; trimming or other normalising is
// left to the copies that requests use.
void KellsmarketSettingsTab::saveSettingsFromControls()
{
    settings.apiKey = apiKeyEditor.getText();
    settings.apiBaseUrl = apiBaseUrlEditor.getText();
    settings.connectionTestEndpoint = connectionTestEditor.getText();
    settings.productsEndpoint = productsEndpointEditor.getText();
    settings.publishEndpoint = publishEndpointEditor.getText();
    settings.pluginId = pluginIdEditor.getText();
    settings.productId = productIdEditor.getText();
    settings.publishOnExport = publishOnExportToggle.getToggleState();
    settings.autoDownloadSamples = autoDownloadSamplesToggle.getToggleState();
    settings.cachePreviews = cachePreviewsToggle.getToggleState();

    saveKellsmarketSettings (settings);
}

// Item ids are the product index plus 1, because a ComboBox reports 0 for no selection. Id 3 gives
// index 2, and id 0 gives -1, which fails the range check and returns null. The pointer leads into
// products and must not be kept once a reply replaces that array.
const KellsmarketProduct* KellsmarketSettingsTab::getSelectedProduct() const
{
    const auto index = productSelector.getSelectedId() - 1;
    return juce::isPositiveAndBelow (index, products.size()) ? &products.getReference (index) : nullptr;
}

void KellsmarketSettingsTab::updateControlStates()
{
    const bool selected = getSelectedProduct() != nullptr;
    for (auto* button : { &openButton, &publishButton, &draftButton })
        button->setEnabled (selected);
}

void KellsmarketSettingsTab::setRequestStatus (const juce::String& text, juce::uint32 colour)
{
    requestStatusLabel.setText (text, juce::dontSendNotification);
    requestStatusLabel.setColour (juce::Label::textColourId, juce::Colour (colour));
}

// A test or a product load turns both buttons off, and its reply turns them on again. Code that
// turns them off must therefore start a request whose apply method restores them.
void KellsmarketSettingsTab::setRequestButtonsEnabled (bool enabled)
{
    testConnectionButton.setEnabled (enabled);
    loadProductsButton.setEnabled (enabled);
}

void KellsmarketSettingsTab::showFinishedRequest (const KellsmarketServiceReply& reply)
{
    setRequestStatus (reply.message, reply.succeeded ? successColour : failureColour);
}

//==============================================================================
bool KellsmarketSettingsTab::prepareKeyedRequest (KellsmarketSettings& copy)
{
    // The controls are saved even if the key check below then fails. The member settings stay as
    // typed; only the copy is normalised, and the key is tested there so that the check sees what
    // would be sent.
    saveSettingsFromControls();
    copy = settings;
    normaliseKellsmarketSettings (copy);

    if (copy.apiKey.isNotEmpty())
        return true;

    setRequestStatus ("Add API key first", failureColour);
    return false;
}

// Decides for the exact address a request will use. An empty key passes because there is nothing
// to disclose; updateSelectedProductStatus can get here that way, as it does not call
// prepareKeyedRequest.
bool KellsmarketSettingsTab::mayCarryKey (const KellsmarketSettings& copy, const juce::String& url)
{
    if (copy.apiKey.isEmpty() || canSendKellsmarketKey (copy, url))
        return true;

    setRequestStatus (kellsmarketInsecureBaseUrlMessage, failureColour);
    return false;
}

// The request runs off the message thread, so it must hold copies of its data and not touch the
// tab or its widgets. The apply method runs later on the message thread, where it may use both.
void KellsmarketSettingsTab::startRequest (
    std::function<KellsmarketServiceReply (KellsmarketRequestCanceller&)> request,
    void (KellsmarketSettingsTab::*apply) (const KellsmarketServiceReply&))
{
    auto canceller = std::make_shared<KellsmarketRequestCanceller>();
    // Entries of finished requests are dropped at each new start, which keeps the list from
    // growing for as long as the tab lives.
    runningRequests.erase (std::remove_if (runningRequests.begin(), runningRequests.end(),
                                           [] (const auto& running) { return running.expired(); }),
                           runningRequests.end());
    runningRequests.push_back (canceller);

    // Created here on the message thread and only followed there again. The worker merely carries
    // it along, so it never has to find out whether the tab still exists.
    juce::WeakReference<KellsmarketSettingsTab> weakThis (this);
    juce::Thread::launch (
        [request = std::move (request), canceller = std::move (canceller), weakThis = std::move (weakThis),
         apply]() mutable
        {
            auto reply = request (*canceller);
            // The canceller goes with the result, so that it lives as long as the tab may ask.
            juce::MessageManager::callAsync (
                [weakThis = std::move (weakThis), apply, reply = std::move (reply),
                 canceller = std::move (canceller)]() mutable
                {
                    // Null once the tab is destroyed; the reply is then discarded. The check and
                    // the call share the message thread with the destructor, so the tab cannot go
                    // away between them.
                    if (auto* tab = weakThis.get())
                        (tab->*apply) (reply);
                });
        });
}

void KellsmarketSettingsTab::testConnection()
{
    KellsmarketSettings copy;
    // The order matters: prepareKeyedRequest fills the copy from which the address is built, and
    // the short circuit keeps an unprepared copy from being used. Both checks show their own
    // message, so returning is enough.
    if (! prepareKeyedRequest (copy) ||
        ! mayCarryKey (copy, buildKellsmarketUrl (copy, copy.connectionTestEndpoint)))
        return;

    setRequestButtonsEnabled (false);
    setRequestStatus ("Testing...", SettingsPanel::accentColour);
    // The lambda captures the copy by value, so edits made during the test do not reach the
    // running request.
    startRequest ([copy] (KellsmarketRequestCanceller& canceller)
                  { return KellsmarketService::testConnection (copy, &canceller); },
                  &KellsmarketSettingsTab::applyConnectionReply);
}

void KellsmarketSettingsTab::applyConnectionReply (const KellsmarketServiceReply& reply)
{
    // Comes back on for a failed test as well, so the user can correct the settings and try again.
    setRequestButtonsEnabled (true);
    showFinishedRequest (reply);
}

void KellsmarketSettingsTab::fetchProducts()
{
    KellsmarketSettings copy;
    // The address differs from the one in testConnection, so the key check is made again for the
    // products URL.
    if (! prepareKeyedRequest (copy) || ! mayCarryKey (copy, KellsmarketService::makeProductsUrl (copy)))
        return;

    updateControlStates();
    setRequestButtonsEnabled (false);
    setRequestStatus ("Loading products...", SettingsPanel::accentColour);
    startRequest ([copy] (KellsmarketRequestCanceller& canceller)
                  { return KellsmarketService::fetchProducts (copy, &canceller); },
                  &KellsmarketSettingsTab::applyProductListReply);
}

// Rebuilds the selector from the reply, picks a product, then brings fields, hint and buttons in
// line with that choice. The order matters, as selectedProductChanged reads both the new array and
// the new selection.
void KellsmarketSettingsTab::applyProductListReply (const KellsmarketServiceReply& reply)
{
    setRequestButtonsEnabled (true);
    // Replaces the list even when the request failed, so the selector shows what this reply
    // carries and not the earlier products.
    products = reply.products;

    populatingProducts = true;
    productSelector.clear (juce::dontSendNotification);
    for (int i = 0; i < products.size(); ++i)
        productSelector.addItem (products[i].title + " (" + products[i].status + ")", i + 1);

    // The product named in the ID field stays selected across a reload; otherwise the first one is
    // taken. With ids a, b and c, a wanted b gives index 1 and item id 2, while an unknown x gives
    // index 0 and item id 1. If an id occurs twice, the later entry wins, and an empty list leaves
    // -1, so nothing is selected.
    const auto wanted = productIdEditor.getText().trim();
    int chosen = products.isEmpty() ? -1 : 0;
    for (int i = 0; i < products.size(); ++i)
        if (products[i].productId == wanted)
            chosen = i;
    if (chosen >= 0)
        productSelector.setSelectedId (chosen + 1, juce::dontSendNotification);
    populatingProducts = false;

    // The remembered ids only fill fields that are blank. They last only if the list came back
    // empty, because otherwise selectedProductChanged below writes the selected product's ids over
    // them.
    if (reply.succeeded)
    {
        if (pluginIdEditor.getText().trim().isEmpty())
            pluginIdEditor.setText (reply.rememberedPluginId, false);
        if (productIdEditor.getText().trim().isEmpty())
            productIdEditor.setText (reply.rememberedProductId, false);
        saveSettingsFromControls();
    }

    // Called directly because the selection above was made without a notification. The reply's
    // message comes last and concerns a different label.
    selectedProductChanged();
    showFinishedRequest (reply);
}

void KellsmarketSettingsTab::selectedProductChanged()
{
    const auto* selected = getSelectedProduct();
    if (selected == nullptr)
    {
        // Without a selection the ID fields are left alone, so ids typed by hand survive an empty
        // list.
        productStatusLabel.setText (loadProductsHint, juce::dontSendNotification);
        updateControlStates();
        return;
    }

    // Taken as a copy, so the values below do not depend on the array staying as it is.
    const auto product = *selected;
    // Set without notifications, so both ids are saved together by the single call below and not
    // once with the new product id beside the old plug-in id.
    productIdEditor.setText (product.productId, false);
    pluginIdEditor.setText (product.pluginId, false);
    productStatusLabel.setText (product.title + " - " + product.status, juce::dontSendNotification);
    saveSettingsFromControls();
    updateControlStates();
}

void KellsmarketSettingsTab::updateSelectedProductStatus (const juce::String& status)
{
    const auto* selected = getSelectedProduct();
    if (selected == nullptr)
        return;

    // Copied because the worker uses the id later, when a new list may already have replaced the
    // array that selected points into.
    const auto productId = selected->productId;
    saveSettingsFromControls();
    auto copy = settings;
    normaliseKellsmarketSettings (copy);
    if (! mayCarryKey (copy, KellsmarketService::makeProductStatusUrl (copy, productId)))
        return;

    updateControlStates();
    setRequestStatus ("Updating product...", SettingsPanel::accentColour);
    startRequest ([copy, productId, status] (KellsmarketRequestCanceller& canceller)
                  { return KellsmarketService::updateProductStatus (copy, productId, status, &canceller); },
                  &KellsmarketSettingsTab::applyProductStatusReply);
}

// The product's entry is not patched here. A success reloads the list, which brings the new status
// into the selector's text; the ID field still names the product, so it is selected again if the
// list contains it. The reload's own progress text then replaces the message just shown. After a
// failure the old list stays.
void KellsmarketSettingsTab::applyProductStatusReply (const KellsmarketServiceReply& reply)
{
    showFinishedRequest (reply);
    if (reply.succeeded)
        fetchProducts();
    else
        updateControlStates();
}

void KellsmarketSettingsTab::openSelectedProduct()
{
    // Only hands an address to the system, so it needs no worker, no key check and no canceller.
    if (const auto* selected = getSelectedProduct())
        ExternalOpener::openURL (KellsmarketService::makeProductOpenUrl (settings, *selected));
}

//==============================================================================
void KellsmarketSettingsTab::layOut()
{
    // The rows below add up to 702 pixels, so with the margin of 20 on each side the content must
    // be at least 742 high. In a lower one the last rows shrink, down to nothing.
    auto area = content.getLocalBounds().reduced (20);

    titleLabel.setBounds (takeKellsmarketRow (area, 28));
    descriptionLabel.setBounds (takeKellsmarketRow (area, 44));
    shortcutsHeader.setBounds (takeKellsmarketRow (area, 24));

    // Places the components from left to right and returns what is left of the row, which callers
    // can give to a status label.
    const auto buttonRow = [&area] (std::initializer_list<std::pair<juce::Component*, int>> cells)
    {
        auto row = takeKellsmarketRow (area, 34);
        for (const auto& [component, width] : cells)
            component->setBounds (kellsmarketButtonIn (takeKellsmarketCell (row, width)));
        return row;
    };

    // The four cells with their gaps take 512 pixels: 92 + 102 + 140 + 146 and 4 times 8.
    buttonRow ({ { &loginButton, 92 },
                 { &registerButton, 102 },
                 { &accountButton, 140 },
                 { &myProductsButton, 146 } });
    takeKellsmarketRow (area, 6);
    buttonRow ({ { &buySamplesButton, 136 }, { &oneShotsButton, 120 }, { &expansionsButton, 164 } });
    takeKellsmarketRow (area, 12);
    publishOnExportToggle.setBounds (takeKellsmarketRow (area, 30));
    takeKellsmarketRow (area, 8);

    const std::pair<juce::Label*, juce::TextEditor*> fields[] = {
        { &apiKeyLabel, &apiKeyEditor },
        { &apiBaseUrlLabel, &apiBaseUrlEditor },
        { &connectionTestLabel, &connectionTestEditor },
        { &productsEndpointLabel, &productsEndpointEditor },
        { &publishEndpointLabel, &publishEndpointEditor },
        { &pluginIdLabel, &pluginIdEditor },
        { &productIdLabel, &productIdEditor },
    };
    for (const auto& [label, editor] : fields)
    {
        // The label is cut off first and keeps the full 30 pixels. The editor loses 2 at the top
        // and takes 26 of the remaining 28, which centres it beside its label. With the 4 below,
        // each field uses 34.
        auto row = takeKellsmarketRow (area, 30);
        label->setBounds (row.removeFromLeft (kellsmarketTabLabelWidth));
        row.removeFromTop (2);
        editor->setBounds (row.withHeight (juce::jmin (26, row.getHeight())));
        takeKellsmarketRow (area, 4);
    }

    // The two buttons and their gaps take 316 pixels, and the status text gets the rest of the
    // row.
    requestStatusLabel.setBounds (
        buttonRow ({ { &testConnectionButton, 150 }, { &loadProductsButton, 150 } }));
    takeKellsmarketRow (area, 14);
    dashboardHeader.setBounds (takeKellsmarketRow (area, 24));
    productStatusLabel.setBounds (buttonRow ({ { &sellerDashboardButton, 180 } }));
    takeKellsmarketRow (area, 8);
    productsHeader.setBounds (takeKellsmarketRow (area, 24));

    const auto rowWidth = area.getWidth();
    // Half the row, held between 260 and 430, but no wider than the row itself: 800 gives 400,
    // 1000 gives 430, 400 gives 260 and 200 gives 200. The three buttons share what remains, and
    // those that do not fit are narrowed, down to zero width.
    const auto selectorWidth = juce::jmin (rowWidth, juce::jlimit (260, 430, rowWidth / 2));
    buttonRow ({ { &productSelector, selectorWidth },
                 { &openButton, 120 },
                 { &publishButton, 92 },
                 { &draftButton, 92 } });

    takeKellsmarketRow (area, 6);
    autoDownloadSamplesToggle.setBounds (takeKellsmarketRow (area, 30));
    takeKellsmarketRow (area, 6);
    cachePreviewsToggle.setBounds (takeKellsmarketRow (area, 30));
}
