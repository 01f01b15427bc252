#include "App/KellsmarketSettingsTab.h"
#include "App/SettingsPanel.h"
#include "StandInServer.h"
#include "StandInXdgOpen.h"
#include "TestSupport.h"

#include "Common/Services/CredentialStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Typing reaches the field only while the window keeps the keyboard focus.
[[maybe_unused]] const bool kellsmarketTabOnItsOwnDisplay =
    TestSupport::needsOwnDisplay ("KellsmarketTabAsUser");

juce::var kellsmarketTabCases (const juce::String& path, const juce::var& answer)
{
    // The var takes a counted reference to the object, so nothing has to delete it.
    auto* object = new juce::DynamicObject();
    object->setProperty (path, answer);
    return juce::var (object);
}

juce::String savedKellsmarketKey()
{
    // Opens the store afresh on each call, so it sees what was really stored and not what the tab
    // holds in memory. The fallback text keeps a missing entry apart from an empty key.
    return CredentialStore::createForUser()->read (kellsmarketApiKeyEntryName).value_or ("<none>");
}

// The three products differ on purpose in form: p1 is complete, p2 has no status, an empty plugin
// id and a relative address, and p3 uses "id" and "name" and has no address. A missing status is
// shown as draft.
const char* const kellsmarketTabProducts = R"({"products": [
    {"product_id": "p1", "title": "Warm Keys", "status": "published", "plugin_id": "plug-1",
     "edit_url": "https://edit.example.org/p1"},
    {"product_id": "p2", "title": "Tape Drums", "plugin_id": "", "edit_url": "/seller/edit/p2"},
    {"id": "p3", "name": "Glass Pads", "status": "draft", "plugin_id": "plug-3"}
]})";

class KellsmarketSettingsTabTest : public ::testing::Test
{
protected:
    void SetUp() override { getKellsmarketSettingsFile().deleteFile(); }

    void TearDown() override
    {
        // The panel goes first, so it can no longer save anything after the file and the key have
        // been cleared.
        panel = nullptr;
        getKellsmarketSettingsFile().deleteFile();
        // Writing an empty key resets the entry, which lives in the user's store and would
        // otherwise reach the next test.
        CredentialStore::createForUser()->write (kellsmarketApiKeyEntryName, {});
    }

    /** The panel, after the settings (the base pointed at the server when one runs) are saved. */
    KellsmarketSettingsTab& makePanel (const juce::String& apiKey = "km_test")
    {
        // The settings have to be on disk before the panel is built, because the tab fills its
        // fields from them at that point. Without a running server the base address keeps its
        // default.
        KellsmarketSettings s;
        s.apiKey = apiKey;
        if (server.isRunning())
            s.apiBaseUrl = server.url ("");
        saveKellsmarketSettings (s);

        panel = std::make_unique<SettingsPanel> (deviceManager);
        panel->setSize (1000, 800);
        // Index 2 is the marketplace tab.
        panel->getTabs().setCurrentTabIndex (2);
        return panel->getKellsmarketTab();
    }

    KellsmarketSettingsTab& tab() { return panel->getKellsmarketTab(); }

    /** Clicks and waits for the request status label to settle on a result. */
    bool clickAndWaitForResult (juce::Button& button)
    {
        // triggerClick only posts the click, so the label still shows its old text when the wait
        // begins. An old result such as "Loaded 3 Kavrino products" would end the wait at once,
        // which is why callers reset the label to "Not tested" first.
        button.triggerClick();
        return TestSupport::pumpUntil (
            [this]
            {
                // A text ending in "..." means the request is still under way.
                const auto text = tab().getRequestStatusLabel().getText();
                return ! text.endsWith ("...") && text != "Not tested";
            });
    }

    juce::Colour requestColour()
    {
        return tab().getRequestStatusLabel().findColour (juce::Label::textColourId);
    }

    juce::StringArray selectorItems()
    {
        juce::StringArray items;
        for (int i = 0; i < tab().getProductSelector().getNumItems(); ++i)
            items.add (tab().getProductSelector().getItemText (i));
        return items;
    }

    void loadProducts()
    {
        // A failed ASSERT leaves only this function, so the calling test carries on after it.
        ASSERT_TRUE (server.setCases (kellsmarketTabCases (
            "/functions/kavrinoAPI", StandInServer::makeCase (200, kellsmarketTabProducts))));
        ASSERT_TRUE (clickAndWaitForResult (tab().getLoadProductsButton()));
        ASSERT_EQ (tab().getRequestStatusLabel().getText(), "Loaded 3 Kavrino products");
    }

    // Members are destroyed in reverse order, so the device manager and the server outlive the
    // panel that uses them.
    juce::AudioDeviceManager deviceManager;
    StandInServer server;
    std::unique_ptr<SettingsPanel> panel;
};
} // namespace

TEST_F (KellsmarketSettingsTabTest, StartsFromTheSavedFileWithTheProductButtonsOff)
{
    // An older file with a gallery limit beyond the range and values no control shows.
    getKellsmarketSettingsFile().getParentDirectory().createDirectory();
    // Written by hand, because makePanel would overwrite the file. The stored values need tidying:
    // the address loses its final slash, " plug " its spaces, and the limit of 12 comes back as 8.
    ASSERT_TRUE (getKellsmarketSettingsFile().replaceWithText (
        R"(<KellsmarketSettings apiBaseUrl="https://api.example.com/" pluginId=" plug " homeGalleryLimit="12")"
        R"( homeGalleryKeywords="lofi" homeGallerySpotlight="0" publishOnExport="1"/>)"));

    panel = std::make_unique<SettingsPanel> (deviceManager);
    panel->setSize (1000, 800);
    auto& t = tab();

    EXPECT_EQ (t.getApiBaseUrlEditor().getText(), "https://api.example.com");
    EXPECT_EQ (t.getPluginIdEditor().getText(), "plug");
    // The file has no attribute for this field or for the cache and auto-download toggles, so
    // these three show the defaults.
    EXPECT_EQ (t.getConnectionTestEditor().getText(), KellsmarketSettings::defaultConnectionTestEndpoint);
    EXPECT_TRUE (t.getPublishOnExportToggle().getToggleState());
    EXPECT_TRUE (t.getCachePreviewsToggle().getToggleState());
    EXPECT_FALSE (t.getAutoDownloadSamplesToggle().getToggleState());
    EXPECT_EQ (t.getApiKeyEditor().getPasswordCharacter(), (juce::juce_wchar) 0x2022);
    EXPECT_EQ (t.getRequestStatusLabel().getText(), "Not tested");
    EXPECT_EQ (requestColour(), juce::Colour (0xff888888));
    EXPECT_EQ (t.getProductSelector().getTextWhenNothingSelected(),
               "Load or select a Kavrino-created product");
    EXPECT_EQ (t.getProductSelector().getTextWhenNoChoicesAvailable(), "No Kavrino products loaded");
    for (auto* button : { &t.getOpenButton(), &t.getPublishButton(), &t.getDraftButton() })
        EXPECT_FALSE (button->isEnabled()) << button->getButtonText();

    // The rows sit where the layout puts them: 20 in, the fields after their 150-pixel labels.
    const auto w = panel->getMarketplaceContent().getWidth();
    // The widths checked below follow from w: a field starts at 20 + 150 = 170 and ends 20 before
    // the right edge, so it is w - 190 wide, for example 810 when w is 1000. The second link
    // starts 8 after the first one ends: 20 + 92 + 8 = 120.
    EXPECT_GE (w, 820);
    EXPECT_EQ (t.getLinkButtons()[0]->getBounds(), juce::Rectangle<int> (20, 119, 92, 28));
    EXPECT_EQ (t.getLinkButtons()[1]->getBounds(), juce::Rectangle<int> (120, 119, 102, 28));
    EXPECT_EQ (t.getApiKeyEditor().getBounds(), juce::Rectangle<int> (170, 242, w - 190, 26));
    EXPECT_EQ (t.getProductIdEditor().getBounds(), juce::Rectangle<int> (170, 446, w - 190, 26));
    EXPECT_EQ (t.getTestConnectionButton().getBounds(), juce::Rectangle<int> (20, 481, 150, 28));
    EXPECT_EQ (t.getRequestStatusLabel().getBounds(), juce::Rectangle<int> (336, 478, w - 356, 34));
    EXPECT_EQ (t.getProductSelector().getBounds(), juce::Rectangle<int> (20, 619, 430, 28));
    EXPECT_EQ (t.getCachePreviewsToggle().getBounds(), juce::Rectangle<int> (20, 692, w - 40, 30));

    // The next change writes the limit back in range and the hidden values as they were.
    t.getAutoDownloadSamplesToggle().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return loadKellsmarketSettings().autoDownloadSamples; }));
    const auto saved = loadKellsmarketSettings();
    EXPECT_EQ (saved.homeGalleryLimit, 8);
    EXPECT_EQ (saved.homeGalleryKeywords, "lofi");
    EXPECT_FALSE (saved.homeGallerySpotlight);
    EXPECT_TRUE (saved.publishOnExport);
    // The raw text is checked too, because a limit corrected while loading would read as 8 even
    // from an unchanged file.
    EXPECT_TRUE (getKellsmarketSettingsFile().loadFileAsString().contains ("homeGalleryLimit=\"8\""));
}

TEST_F (KellsmarketSettingsTabTest, EveryKeystrokeIsSavedAndTheKeyOnlyInTheStore)
{
    auto& t = makePanel ("");
    auto& field = t.getApiKeyEditor();
    field.grabKeyboardFocus();

    juce::String typed;
    for (auto c : juce::String ("km_7x"))
    {
        // One character at a time, so each prefix has to reach the store in turn: "k", "km", "km_"
        // and so on. Saving only when the field loses focus would fail at the first step.
        field.insertTextAtCaret (juce::String::charToString (c));
        typed += juce::String::charToString (c);
        EXPECT_TRUE (TestSupport::pumpUntil ([&typed] { return savedKellsmarketKey() == typed; })) << typed;
    }

    // The true argument sends the change notice, as typing would. Waiting for the product id also
    // makes sure the file has been written before it is searched for the key.
    t.getProductIdEditor().setText ("prod-9", true);
    EXPECT_TRUE (TestSupport::pumpUntil ([] { return loadKellsmarketSettings().productId == "prod-9"; }));
    EXPECT_FALSE (getKellsmarketSettingsFile().loadFileAsString().contains ("km_7x"));
    EXPECT_EQ (t.getSettings().apiKey, "km_7x");
}

TEST_F (KellsmarketSettingsTabTest, ABlankKeySendsNothingButSavesTheSettings)
{
    ASSERT_TRUE (server.isRunning());
    // A key of nothing but spaces counts as blank.
    auto& t = makePanel ("   ");
    // Set without a change notice, so nothing is saved yet. Finding "typed-plugin" in the file at
    // the end shows that the click itself saves the fields, even when the request is refused.
    t.getPluginIdEditor().setText ("typed-plugin", false);

    for (auto* button : { &t.getTestConnectionButton(), &t.getLoadProductsButton() })
    {
        button->triggerClick();
        ASSERT_TRUE (
            TestSupport::pumpUntil ([&t] { return t.getRequestStatusLabel().getText() != "Not tested"; }));
        EXPECT_EQ (t.getRequestStatusLabel().getText(), "Add API key first");
        EXPECT_EQ (requestColour(), juce::Colour (0xffff6b6b));
        EXPECT_TRUE (t.getTestConnectionButton().isEnabled());
        // Reset for the second button, whose wait would otherwise end on the first one's message.
        t.getRequestStatusLabel().setText ("Not tested", juce::dontSendNotification);
    }

    EXPECT_EQ (loadKellsmarketSettings().pluginId, "typed-plugin");
    EXPECT_EQ (server.getRequests().size(), 0);
}

TEST_F (KellsmarketSettingsTabTest, AKeyIsNotSentOverPlainHttpToAnotherMachine)
{
    auto& t = makePanel();
    // The .invalid domain is reserved and never resolves, so no real machine could be reached even
    // if a request were sent. The field is changed without a notice, so the click has to read it
    // from the editor.
    t.getApiBaseUrlEditor().setText ("http://kellsmarket.invalid", false);

    for (auto* button : { &t.getTestConnectionButton(), &t.getLoadProductsButton() })
    {
        t.getRequestStatusLabel().setText ("Not tested", juce::dontSendNotification);
        ASSERT_TRUE (clickAndWaitForResult (*button));
        EXPECT_EQ (t.getRequestStatusLabel().getText(), "API Base URL must use https");
        EXPECT_EQ (requestColour(), juce::Colour (0xffff6b6b));
        // A refusal must not leave the buttons disabled, or the user could not try again after
        // correcting the address.
        EXPECT_TRUE (t.getLoadProductsButton().isEnabled());
    }
}

TEST_F (KellsmarketSettingsTabTest, TestConnectionShowsTheServersWordsInTheirColour)
{
    ASSERT_TRUE (server.isRunning());
    auto& t = makePanel();

    struct Case
    {
        int status;
        const char* body;
        const char* message;
        juce::uint32 colour;
    };
    // HTTP 200 alone is not success: a body with "ok" false still fails. The server's own words
    // are used when it sends some, and a failure gets the code added, so "Key revoked" with 401
    // becomes "Key revoked (HTTP 401)".
    const Case cases[] = {
        { 200, R"({"status": "ok"})", "ok", 0xff7bd88f },
        { 200, R"({"ok": false})", "Connection failed (HTTP 200)", 0xffff6b6b },
        { 401, R"({"message": "Key revoked"})", "Key revoked (HTTP 401)", 0xffff6b6b },
    };
    for (const auto& c : cases)
    {
        // The new table replaces the one before, so each round sees just its own answer.
        ASSERT_TRUE (server.setCases (kellsmarketTabCases ("*", StandInServer::makeCase (c.status, c.body))));
        t.getRequestStatusLabel().setText ("Not tested", juce::dontSendNotification);
        ASSERT_TRUE (clickAndWaitForResult (t.getTestConnectionButton()));
        EXPECT_EQ (t.getRequestStatusLabel().getText(), c.message);
        EXPECT_EQ (requestColour(), juce::Colour (c.colour));
        EXPECT_TRUE (t.getTestConnectionButton().isEnabled());
        EXPECT_TRUE (t.getLoadProductsButton().isEnabled());
    }
}

TEST_F (KellsmarketSettingsTabTest, LoadedProductsKeepTheTypedIdSelectedOrTakeTheFirst)
{
    ASSERT_TRUE (server.isRunning());
    auto& t = makePanel();

    // No match: the first product, whose ids fill the fields and are saved.
    loadProducts();
    EXPECT_EQ (selectorItems(),
               juce::StringArray ({ "Warm Keys (published)", "Tape Drums (draft)", "Glass Pads (draft)" }));
    // Combo box ids start at 1, since 0 means nothing is selected; id 1 is the first product.
    EXPECT_EQ (t.getProductSelector().getSelectedId(), 1);
    EXPECT_EQ (t.getRequestStatusLabel().getText(), "Loaded 3 Kavrino products");
    EXPECT_EQ (requestColour(), juce::Colour (0xff7bd88f));
    EXPECT_EQ (t.getProductStatusLabel().getText(), "Warm Keys - published");
    EXPECT_EQ (t.getProductIdEditor().getText(), "p1");
    EXPECT_EQ (t.getPluginIdEditor().getText(), "plug-1");
    EXPECT_EQ (loadKellsmarketSettings().productId, "p1");
    for (auto* button : { &t.getOpenButton(), &t.getPublishButton(), &t.getDraftButton() })
        EXPECT_TRUE (button->isEnabled()) << button->getButtonText();

    // The typed id stays selected; its empty plugin id empties the field.
    t.getProductIdEditor().setText ("p2", false);
    // The label still says that three products were loaded, which would end the next wait before
    // the request had run.
    t.getRequestStatusLabel().setText ("Not tested", juce::dontSendNotification);
    loadProducts();
    EXPECT_EQ (t.getProductSelector().getSelectedId(), 2);
    EXPECT_EQ (t.getPluginIdEditor().getText(), "");
    EXPECT_EQ (loadKellsmarketSettings().productId, "p2");
    EXPECT_EQ (loadKellsmarketSettings().pluginId, "");

    // A user's pick replaces both ids.
    t.getProductSelector().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (t.getProductIdEditor().getText(), "p3");
    EXPECT_EQ (t.getPluginIdEditor().getText(), "plug-3");
    EXPECT_EQ (loadKellsmarketSettings().pluginId, "plug-3");

    // A list that fails clears the selector and disables what needs a product.
    ASSERT_TRUE (server.setCases (kellsmarketTabCases ("*", StandInServer::makeCase (500, ""))));
    t.getRequestStatusLabel().setText ("Not tested", juce::dontSendNotification);
    ASSERT_TRUE (clickAndWaitForResult (t.getLoadProductsButton()));
    EXPECT_EQ (t.getRequestStatusLabel().getText(), "No products returned (HTTP 500)");
    EXPECT_EQ (t.getProductSelector().getNumItems(), 0);
    EXPECT_TRUE (t.getProducts().isEmpty());
    EXPECT_FALSE (t.getPublishButton().isEnabled());
    EXPECT_EQ (t.getProductStatusLabel().getText(), KellsmarketSettingsTab::loadProductsHint);
    // A failed list clears the selector but leaves the ids in the fields, so the user's choice is
    // kept for the next load.
    EXPECT_EQ (t.getProductIdEditor().getText(), "p3");

    const auto requests = server.getRequests();
    // Two good loads and the failed one make three; picking a product sends nothing.
    ASSERT_EQ (requests.size(), 3);
    EXPECT_TRUE (requests[0]["path"].toString().endsWith ("&status=all&limit=100"));
}

TEST_F (KellsmarketSettingsTabTest, PublishChangesTheStatusAndReloadsTheList)
{
    ASSERT_TRUE (server.isRunning());
    auto& t = makePanel();

    // Without a product nothing happens.
    panel->updateSelectedKellsmarketProductStatus ("published");
    EXPECT_EQ (t.getRequestStatusLabel().getText(), "Not tested");
    EXPECT_EQ (server.getRequests().size(), 0);

    loadProducts();
    t.getProductSelector().setSelectedId (2, juce::sendNotificationSync);
    // Drops the record of the load, so the requests checked below count from the publish click.
    ASSERT_TRUE (server.clearRequests());

    // The server now reports the change and lists the product as published.
    const juce::String changed =
        juce::String (kellsmarketTabProducts).replace (R"("plugin_id": "", )", R"("status": "published", )");
    ASSERT_TRUE (server.setCases (
        kellsmarketTabCases ("/functions/kavrinoAPI", StandInServer::makeCase (200, changed))));
    t.getPublishButton().triggerClick();
    // Waits for the selector and not for the first settled label, because the label can show a
    // result for the change before the reload has finished.
    ASSERT_TRUE (
        TestSupport::pumpUntil ([this] { return selectorItems().contains ("Tape Drums (published)"); }));
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&t] { return t.getRequestStatusLabel().getText() == "Loaded 3 Kavrino products"; }));
    // The product id field still holds p2, so the reloaded list selects it again.
    EXPECT_EQ (t.getProductSelector().getSelectedId(), 2);

    const auto requests = server.getRequests();
    // One change and one reload, in that order.
    ASSERT_EQ (requests.size(), 2);
    EXPECT_EQ (requests[0]["method"].toString(), "POST");
    EXPECT_EQ (requests[0]["path"].toString(), "/functions/kavrinoAPI?route=/products/p2/control");
    EXPECT_EQ (juce::JSON::parse (requests[0]["body"].toString())["status"].toString(), "published");
    EXPECT_EQ (requests[1]["method"].toString(), "GET");

    // A refused change says so and keeps the list.
    ASSERT_TRUE (server.setCases (
        kellsmarketTabCases ("*", StandInServer::makeCase (403, R"({"error": "Not yours"})"))));
    t.getDraftButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&t] { return t.getRequestStatusLabel().getText() == "Not yours (HTTP 403)"; }));
    EXPECT_EQ (requestColour(), juce::Colour (0xffff6b6b));
    EXPECT_EQ (t.getProducts().size(), 3);
    EXPECT_TRUE (t.getDraftButton().isEnabled());
}

TEST_F (KellsmarketSettingsTabTest, OpenAndTheLinksGoThroughTheOpener)
{
    ASSERT_TRUE (server.isRunning());
    StandInXdgOpen opener ("kellsmarket-tab-opener");
    auto& t = makePanel();
    loadProducts();

    // Absolute, relative to the base, and the product editor for a product without an address.
    juce::StringArray expected{ "https://edit.example.org/p1", server.url ("/seller/edit/p2"),
                                server.url ("/ProductEditor?id=p3") };
    for (int id = 1; id <= 3; ++id)
    {
        t.getProductSelector().setSelectedId (id, juce::sendNotificationSync);
        t.getOpenButton().triggerClick();
        // Waiting for the count after each click shows that every click starts the opener once,
        // before the next one is sent.
        ASSERT_TRUE (TestSupport::pumpUntil ([&opener, id] { return opener.runs().size() == (size_t) id; }));
    }

    // The paths and the names below are matched to the link buttons by index, so a link that is
    // added or moved needs both lists changed. They are joined to the website address and not to
    // the API base.
    const juce::StringArray paths{ "/login",
                                   "/register",
                                   "/Library",
                                   "/SellerDashboard",
                                   "/Marketplace?type=samples",
                                   "/Marketplace?type=samples&search=one-shots",
                                   "/Marketplace?type=expansions&kavrino=1",
                                   "/SellerDashboard" };
    const juce::StringArray names{ "Login",
                                   "Register",
                                   "Account",
                                   "My Products",
                                   "Buy Samples",
                                   "One Shots",
                                   "Kavrino Expansions",
                                   "Open Seller Dashboard" };
    const auto links = t.getLinkButtons();
    // Stops here if the counts differ, because the loop indexes both lists by the button's
    // position.
    ASSERT_EQ (links.size(), paths.size());
    for (int i = 0; i < links.size(); ++i)
    {
        EXPECT_EQ (links[i]->getButtonText(), names[i]);
        links[i]->triggerClick();
        // Added before the wait, whose target is the size of this list: the first link makes it 4,
        // after the three products.
        expected.add (juce::String (kellsmarketWebsiteUrl) + paths[i]);
        ASSERT_TRUE (TestSupport::pumpUntil ([&opener, &expected]
                                             { return opener.runs().size() == (size_t) expected.size(); }));
    }

    juce::StringArray opened;
    for (const auto& run : opener.runs())
    {
        EXPECT_EQ (run.arguments.size(), 1);
        opened.add (run.arguments[0]);
    }
    // Both lists are sorted, so the comparison checks which addresses were opened, not the order
    // in which they were recorded.
    opened.sort (false);
    expected.sort (false);
    EXPECT_EQ (opened, expected);
    // The one request is the product load; opening an address does not go through the API.
    EXPECT_EQ (server.getRequests().size(), 1);
}

TEST_F (KellsmarketSettingsTabTest, AResultForAClosedPanelIsDropped)
{
    ASSERT_TRUE (server.isRunning());
    auto stalled = StandInServer::makeCase (200, kellsmarketTabProducts);
    // The case object is shared, so the property set here is part of the answer the server gets.
    stalled.getDynamicObject()->setProperty ("stall", 3);
    ASSERT_TRUE (server.setCases (kellsmarketTabCases ("*", stalled)));

    makePanel ("km_test");
    tab().getLoadProductsButton().triggerClick();
    // The panel may be closed only once the server has the request; closing earlier would not test
    // a request that is under way.
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return server.getRequests().size() == 1; }));
    // Destroys the panel and its tab while the answer is still outstanding.
    panel = nullptr;

    // The closed panel's request ends at once; a second panel's own request then still arrives.
    ASSERT_TRUE (
        server.setCases (kellsmarketTabCases ("*", StandInServer::makeCase (200, R"({"ok": true})"))));
    auto& t = makePanel();
    ASSERT_TRUE (clickAndWaitForResult (t.getTestConnectionButton()));
    EXPECT_EQ (t.getRequestStatusLabel().getText(), "Connected");
    // The stalled answer carried three products, so an empty list shows that none of it reached
    // the new panel.
    EXPECT_TRUE (t.getProducts().isEmpty());
}

//==============================================================================
class KellsmarketTabAsUser : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The window owns the panel, so this destroys both before the settings and the key are
        // cleared.
        window = nullptr;
        getKellsmarketSettingsFile().deleteFile();
        CredentialStore::createForUser()->write (kellsmarketApiKeyEntryName, {});
    }

    void click (juce::Component& on)
    {
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        // Mouse events for the peer are given in window coordinates, so the centre of the
        // component is converted from its own.
        const auto at = window->getLocalPoint (&on, on.getLocalBounds().getCentre()).toFloat();
        // The first pass, with the left button down, is the press; the second, with no button, is
        // the release that completes the click.
        for (const auto buttons :
             { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        {
            // Each event gets a later time than the one before, so press and release never share a
            // time stamp.
            eventTime += 100;
            // Going through the peer lets the window find the component under the pointer, so a
            // covered or hidden control would not get the click as it would with triggerClick.
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime);
        }
    }

    juce::AudioDeviceManager deviceManager;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

TEST_F (KellsmarketTabAsUser, ATypedKeyTestsTheConnectionAndLoadsProducts)
{
    auto* object = new juce::DynamicObject();
    // One answer serves both buttons: the connection test shows its message and the load reads its
    // products.
    object->setProperty ("/functions/kavrinoAPI",
                         StandInServer::makeCase (200,
                                                  R"({"message": "Connected as Demo Seller", "products": [)"
                                                  R"({"id": "d1", "title": "Demo Synth"}]})"));
    StandInServer server (juce::var{ object });
    ASSERT_TRUE (server.isRunning());

    // The API base points at the stand-in; there is no key yet.
    KellsmarketSettings s;
    s.apiBaseUrl = server.url ("");
    saveKellsmarketSettings (s);

    window = std::make_unique<juce::DocumentWindow> ("Settings", juce::Colours::black, 0);
    auto* panel = new SettingsPanel (deviceManager);
    // The window takes ownership, so the raw panel pointer stays valid until TearDown drops the
    // window.
    window->setContentOwned (panel, false);
    window->setSize (1000, 800);
    window->setVisible (true);
    window->toFront (true);
    ASSERT_TRUE (
        TestSupport::pumpUntil ([this] { return window->getPeer() != nullptr && window->isShowing(); }));

    // The tab, by its button.
    click (*panel->getTabs().getTabbedButtonBar().getTabButton (2));
    ASSERT_TRUE (TestSupport::pumpUntil ([panel] { return panel->getMarketplaceViewport().isShowing(); }));
    auto& tab = panel->getKellsmarketTab();

    click (tab.getApiKeyEditor());
    // Keys sent before the field has the focus would go elsewhere, so typing waits for it.
    ASSERT_TRUE (
        TestSupport::pumpUntil ([&tab] { return tab.getApiKeyEditor().hasKeyboardFocus (false); }, 5000));
    for (auto c : juce::String ("km_demo"))
        window->getPeer()->handleKeyPress (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    // The complete key has to be stored before the connection is tested, which also shows that
    // every key press arrived.
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return savedKellsmarketKey() == "km_demo"; }));

    click (tab.getTestConnectionButton());
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&tab] { return tab.getRequestStatusLabel().getText() == "Connected as Demo Seller"; }));
    EXPECT_EQ (tab.getRequestStatusLabel().findColour (juce::Label::textColourId), juce::Colour (0xff7bd88f));

    click (tab.getLoadProductsButton());
    ASSERT_TRUE (TestSupport::pumpUntil ([&tab] { return tab.getProductSelector().getNumItems() == 1; }));
    EXPECT_EQ (tab.getProductSelector().getText(), "Demo Synth (draft)");
    EXPECT_EQ (tab.getProductIdEditor().getText(), "d1");

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 2);
    // The header carries the key as it was typed, so the request used the new key and not the
    // empty one the panel started with.
    EXPECT_EQ (requests[0]["headers"]["Authorization"].toString(), "Bearer km_demo");
}
