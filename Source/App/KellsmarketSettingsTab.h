#pragma once

#include "Export/KellsmarketService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/**
    The settings panel's marketplace tab: shortcuts to the service's web pages, the developer
    settings, the connection test, the user's products and their publish status.

    It owns the tab's widgets and state and places them in the content component it is given
    (which must outlive it). Every edit is saved at once. Each request runs on a short-lived
    worker of its own with copies of what it needs; its result comes back to the message thread
    and is dropped when the tab is gone by then. Message thread only.
*/
class KellsmarketSettingsTab
{
public:
    explicit KellsmarketSettingsTab (juce::Component& content);
    ~KellsmarketSettingsTab();

    static constexpr juce::uint32 successColour = 0xff7bd88f;
    static constexpr juce::uint32 failureColour = 0xffff6b6b;
    static constexpr juce::uint32 initialStatusColour = 0xff888888;
    static constexpr juce::uint32 productHintColour = 0xffaaaaaa;

    /** Shown in the product status label while no product is selected. */
    static constexpr const char* loadProductsHint = "Load products to see their publish status";

    /** Places the rows in the content component's bounds. */
    void layOut();

    /** Sets a link button's text and colours, opens the web site's address followed by the path
        on a click, and adds the button to the tab. */
    void setupLinkButton (juce::TextButton& button, const juce::String& text, const juce::String& path);

    /** Gives a field the tab's style and placeholder, saves on every change, adds it to the tab. */
    void styleTextEditor (juce::TextEditor& editor, const juce::String& placeholder);

    /** The saved settings into the controls, without change notifications. */
    void loadSettingsIntoControls();

    /** The controls into the settings, written at once (the gallery values pass through). */
    void saveSettingsFromControls();

    void testConnection();
    void fetchProducts();
    /** Sets the selected product's status ("published" or "draft"); nothing without a selection. */
    void updateSelectedProductStatus (const juce::String& status);
    void openSelectedProduct();
    void selectedProductChanged();
    void updateControlStates();

    const KellsmarketSettings& getSettings() const noexcept { return settings; }
    const juce::Array<KellsmarketProduct>& getProducts() const noexcept { return products; }
    /** The product the selector shows, or null. */
    const KellsmarketProduct* getSelectedProduct() const;

    juce::TextEditor& getApiKeyEditor() noexcept { return apiKeyEditor; }
    juce::TextEditor& getApiBaseUrlEditor() noexcept { return apiBaseUrlEditor; }
    juce::TextEditor& getConnectionTestEditor() noexcept { return connectionTestEditor; }
    juce::TextEditor& getProductsEndpointEditor() noexcept { return productsEndpointEditor; }
    juce::TextEditor& getPublishEndpointEditor() noexcept { return publishEndpointEditor; }
    juce::TextEditor& getPluginIdEditor() noexcept { return pluginIdEditor; }
    juce::TextEditor& getProductIdEditor() noexcept { return productIdEditor; }
    juce::ToggleButton& getPublishOnExportToggle() noexcept { return publishOnExportToggle; }
    juce::ToggleButton& getAutoDownloadSamplesToggle() noexcept { return autoDownloadSamplesToggle; }
    juce::ToggleButton& getCachePreviewsToggle() noexcept { return cachePreviewsToggle; }
    juce::TextButton& getTestConnectionButton() noexcept { return testConnectionButton; }
    juce::TextButton& getLoadProductsButton() noexcept { return loadProductsButton; }
    juce::TextButton& getOpenButton() noexcept { return openButton; }
    juce::TextButton& getPublishButton() noexcept { return publishButton; }
    juce::TextButton& getDraftButton() noexcept { return draftButton; }
    juce::TextButton& getSellerDashboardButton() noexcept { return sellerDashboardButton; }
    juce::Label& getRequestStatusLabel() noexcept { return requestStatusLabel; }
    juce::Label& getProductStatusLabel() noexcept { return productStatusLabel; }
    juce::ComboBox& getProductSelector() noexcept { return productSelector; }
    /** The link buttons in their rows' order, the dashboard's last. */
    juce::Array<juce::TextButton*> getLinkButtons();

private:
    void setRequestStatus (const juce::String& text, juce::uint32 colour);
    void setRequestButtonsEnabled (bool enabled);
    void showFinishedRequest (const KellsmarketServiceReply& reply);
    void applyConnectionReply (const KellsmarketServiceReply& reply);
    void applyProductListReply (const KellsmarketServiceReply& reply);
    void applyProductStatusReply (const KellsmarketServiceReply& reply);
    void addLabel (juce::Label& label, const juce::String& text, float height, bool bold,
                   juce::uint32 colour);
    void styleActionButton (juce::TextButton& button, const juce::String& text);
    void styleToggle (juce::ToggleButton& toggle);

    // A fresh normalised copy for a request, after the controls are saved; false (and the red
    // message shown) when there is no key.
    bool prepareKeyedRequest (KellsmarketSettings& copy);
    bool mayCarryKey (const KellsmarketSettings& copy, const juce::String& url);

    // Starts the request on a worker of its own; the result comes back through apply.
    void startRequest (std::function<KellsmarketServiceReply (KellsmarketRequestCanceller&)> request,
                       void (KellsmarketSettingsTab::*apply) (const KellsmarketServiceReply&));

    juce::Component& content;

    KellsmarketSettings settings;
    juce::Array<KellsmarketProduct> products;
    bool populatingProducts = false;

    juce::Label titleLabel, descriptionLabel, shortcutsHeader, dashboardHeader, productsHeader;
    juce::TextButton loginButton, registerButton, accountButton, myProductsButton, buySamplesButton,
        oneShotsButton, expansionsButton, sellerDashboardButton;
    juce::ToggleButton publishOnExportToggle{
        "Publish exported plugin package to Kellsmarket after successful export"
    };
    juce::Label apiKeyLabel, apiBaseUrlLabel, connectionTestLabel, productsEndpointLabel,
        publishEndpointLabel, pluginIdLabel, productIdLabel;
    juce::TextEditor apiKeyEditor, apiBaseUrlEditor, connectionTestEditor, productsEndpointEditor,
        publishEndpointEditor, pluginIdEditor, productIdEditor;
    juce::TextButton testConnectionButton, loadProductsButton;
    juce::Label requestStatusLabel, productStatusLabel;
    juce::ComboBox productSelector;
    juce::TextButton openButton, publishButton, draftButton;
    juce::ToggleButton autoDownloadSamplesToggle{ "Auto-download samples" },
        cachePreviewsToggle{ "Cache preview files" };

    // The requests still running; the tab's end cancels them.
    std::vector<std::weak_ptr<KellsmarketRequestCanceller>> runningRequests;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KellsmarketSettingsTab)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KellsmarketSettingsTab)
};
