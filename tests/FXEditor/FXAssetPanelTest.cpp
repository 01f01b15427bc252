/*
 * Checks an asset panel with three tabbed pages and a loop preview bar, along with the rows, cards
 * and headers they are built from. Most tests need no window: they pass made-up mouse releases
 * straight to mouseUp() and read pixels from snapshots. The two drag tests put a tab on the
 * desktop instead, because a JUCE drag follows real pointer input through a peer. The catalogue
 * pages hold records in order and place a header at each change of category. Tests set the search
 * text without a notification, so they call layoutItems() themselves before reading what is
 * visible.
 */
#include "FXEditor/FXAssetPanel.h"
#include "FXEditor/FXAssetCatalogues.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
/** A mouse release at the component's centre with the given buttons and click count. */
juce::MouseEvent assetPanelTestRelease (juce::Component& on,
                                        juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                        int clicks = 1)
{
    const auto at = on.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // The component is both the receiver and the origin of the event, and the press has the same
    // place and time as the release. The final false says that the mouse was not dragged in
    // between, so this reads as a click.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &on, &on, now, at, now, clicks, false);
}

// Writes the visible pages as a pattern such as "-T-", so one comparison shows both that the right
// page is up and that the others are hidden.
juce::String assetPanelTestVisiblePages (FXAssetPanel& panel)
{
    juce::String pages;
    pages << (panel.componentsTab.isVisible() ? "C" : "-") << (panel.templatesTab.isVisible() ? "T" : "-")
          << (panel.modulesTab.isVisible() ? "M" : "-");
    return pages;
}

// Gives one digit for each button in order, "010" for the second, so two selected buttons would
// show as well as none.
juce::String assetPanelTestSelectedButtons (FXAssetPanel& panel)
{
    juce::String selected;
    for (auto* button : panel.tabButtons)
        selected << (button->isSelected() ? "1" : "0");
    return selected;
}

TEST (FXAssetPanelTest, OpensOnComponentsAndTabsSwitchPageAndHint)
{
    FXAssetPanel panel;
    panel.setSize (300, 700);

    ASSERT_EQ (panel.tabButtons.size(), 3);
    EXPECT_EQ (panel.tabButtons[0]->getText(), "Components");
    EXPECT_EQ (panel.tabButtons[1]->getText(), "Templates");
    EXPECT_EQ (panel.tabButtons[2]->getText(), "Modules");
    EXPECT_EQ (panel.getCurrentTab(), 0);
    EXPECT_EQ (assetPanelTestSelectedButtons (panel), "100");
    EXPECT_EQ (assetPanelTestVisiblePages (panel), "C--");
    EXPECT_EQ (panel.hintLabel.getText(), "Drag components to canvas");
    EXPECT_TRUE (panel.loopPreviewBar.isVisible());

    struct Case
    {
        int button;
        const char* selected;
        const char* pages;
        const char* hint;
    };
    // Worked through in order on one panel. The repeated row clicks the tab that is already
    // selected, which must leave it selected and not toggle it.
    const Case cases[] = {
        { 2, "001", "--M", "Drag module sets to canvas" },
        { 1, "010", "-T-", "Click to load template" },
        { 1, "010", "-T-", "Click to load template" },
        { 0, "100", "C--", "Drag components to canvas" },
    };

    for (const auto& c : cases)
    {
        auto& button = *panel.tabButtons[c.button];
        button.mouseUp (assetPanelTestRelease (button));
        EXPECT_EQ (panel.getCurrentTab(), c.button);
        EXPECT_EQ (assetPanelTestSelectedButtons (panel), c.selected) << c.button;
        EXPECT_EQ (assetPanelTestVisiblePages (panel), c.pages) << c.button;
        EXPECT_EQ (panel.hintLabel.getText(), c.hint);
    }

    // The three pages share the area between the tab row and the hint line.
    const juce::Rectangle<int> pageArea (0, 72 + 36, 300, 700 - 72 - 36 - 20);
    // The 72 pixels of the preview bar, the 36 of the tab row and the 20 of the hint leave rows
    // 108 to 679, a height of 572. Hidden pages are laid out too, so switching needs no new
    // layout.
    EXPECT_EQ (panel.componentsTab.getBounds(), pageArea);
    EXPECT_EQ (panel.templatesTab.getBounds(), pageArea);
    EXPECT_EQ (panel.modulesTab.getBounds(), pageArea);
    // The bar sits in the top 72 pixels with 6 off each side and 4 off top and bottom: 300 - 12 =
    // 288 and 72 - 8 = 64.
    EXPECT_EQ (panel.loopPreviewBar.getBounds(), juce::Rectangle<int> (6, 4, 288, 64));
    // With 4 pixels off each end, three tabs share 292 pixels, 97 each by integer division. One
    // more pixel off each side leaves 95, and the second tab starts at 4 + 97 + 1 = 102.
    EXPECT_EQ (panel.tabButtons[1]->getBounds(), juce::Rectangle<int> (4 + 97 + 1, 72 + 4 + 1, 95, 26));
    EXPECT_EQ (panel.hintLabel.getBounds(), juce::Rectangle<int> (0, 680, 300, 20));
}

TEST (FXAssetPanelTest, TabsHoldTheBuiltInCatalogues)
{
    FXAssetPanel panel;

    const auto& components = panel.componentsTab;
    // Fatal, because the loop below uses the index of a record to read the matching item.
    ASSERT_EQ (components.records.size(), 46u);
    ASSERT_EQ (components.items.size(), 46);
    EXPECT_EQ (components.headers.size(), 11);
    EXPECT_EQ (components.searchBox.getTextToShowWhenEmpty(), "Search components...");

    // Every row is listed under its header's name; the flanger rows stand under "Tremolo".
    int header = -1;
    juce::String previous;
    for (size_t i = 0; i < components.records.size(); ++i)
    {
        const auto& record = components.records[i];
        // Moves on at each change of category, in the way the headers are expected to be made.
        // Rows of one category must therefore stand together in the catalogue, or the count of
        // headers no longer fits.
        if (i == 0 || record.category != previous)
            ++header;
        previous = record.category;
        // Guards the array access in the next check, as a surplus category would run past the last
        // header.
        ASSERT_LT (header, components.headers.size());
        EXPECT_EQ (record.category, components.headers[header]->getName()) << record.name;
        EXPECT_EQ (components.items[(int) i]->getItem().name, record.name);
    }
    EXPECT_EQ (components.headers[9]->getName(), "Tremolo");
    EXPECT_EQ (components.headers[9]->getCategoryColour(), juce::Colour (120, 180, 140));

    const auto& modules = panel.modulesTab;
    ASSERT_EQ (modules.records.size(), 19u);
    EXPECT_EQ (modules.items.size(), 19);
    EXPECT_EQ (modules.searchBox.getTextToShowWhenEmpty(), "Search modules...");

    juce::StringArray headerNames;
    for (auto* h : modules.headers)
        headerNames.add (h->getName());

    const auto count = [&headerNames] (const juce::String& name)
    {
        int n = 0;
        for (const auto& s : headerNames)
            n += s == name ? 1 : 0;
        return n;
    };
    // Headers are made for each run of equal categories and not merged by name, so a category that
    // comes up again later gets another header.
    EXPECT_EQ (count ("Modulation"), 3) << headerNames.joinIntoString (", ");
    EXPECT_EQ (count ("Creative FX"), 1);
    EXPECT_EQ (headerNames.size(), 14);

    const std::pair<const char*, juce::Colour> colours[] = {
        { "Creative FX", { 140, 120, 230 } },  { "Modulation", { 140, 200, 160 } },
        { "Time Effects", { 180, 140, 200 } }, { "Dynamics", { 120, 170, 220 } },
        { "EQ", { 220, 180, 100 } },           { "Filter", { 220, 180, 100 } },
        { "Lo-Fi", { 255, 140, 80 } },         { "Distortion", { 255, 140, 80 } },
        { "Master", { 200, 200, 200 } },       { "Complete", { 200, 200, 200 } },
        { "Reverb", { 110, 160, 210 } },       { "Delay", { 110, 160, 210 } },
    };
    for (const auto& [category, colour] : colours)
    {
        // Finds the first header of that name; for a repeated category such as "Modulation" the
        // later ones are not compared.
        const auto index = headerNames.indexOf (category);
        ASSERT_GE (index, 0) << category;
        EXPECT_EQ (modules.headers[index]->getCategoryColour(), colour) << category;
    }

    ASSERT_EQ (panel.templatesTab.records.size(), 12u);
    ASSERT_EQ (panel.templatesTab.cards.size(), 12);
    EXPECT_EQ (panel.templatesTab.records.front().name, "Channel Strip");
    EXPECT_EQ (panel.templatesTab.records.back().description, "Noise gate");
    // Without a thumbnail a card paints a placeholder in its place, whose colour is checked
    // further down.
    for (auto* card : panel.templatesTab.cards)
        EXPECT_FALSE (card->getItem().thumbnail.isValid()) << card->getName();
}

TEST (FXAssetPanelTest, SearchFindsRowsOfCollapsedCategories)
{
    ComponentsTab tab;
    tab.setBounds (0, 0, 300, 600);

    auto* delay = tab.headers[1];
    ASSERT_EQ (delay->getName(), "Delay");
    delay->setExpanded (false);
    // Changing the header alone moves nothing here; the rows are hidden or shown by the next
    // layout.
    tab.layoutItems();

    // Lists each visible row with its y position, so a gap left by a hidden row shows up as well
    // as a wrong match.
    const auto visibleRows = [&tab]
    {
        juce::StringArray names;
        for (auto* item : tab.items)
            if (item->isVisible())
                names.add (item->getName() + "@" + juce::String (item->getY()));
        return names.joinIntoString (", ");
    };
    const auto visibleHeaders = [&tab]
    {
        juce::StringArray names;
        for (auto* header : tab.headers)
            if (header->isVisible())
                names.add (header->getName());
        return names.joinIntoString (", ");
    };

    EXPECT_FALSE (tab.items[3]->isVisible());

    // Case does not matter and part of a name is enough. "delayfeedback" has no space, unlike the
    // row's displayed name, so more than that name is searched.
    const std::pair<const char*, const char*> cases[] = {
        { "DIVISION", "Delay Division@32" },
        { "delayfeedback", "Delay Feedback@32" },
        { "auto-pan r", "Auto-Pan Rate@32" },
    };
    for (const auto& [search, expected] : cases)
    {
        // The false suppresses the change message, so the layout has to be asked for in the next
        // line.
        tab.searchBox.setText (search, false);
        tab.layoutItems();
        EXPECT_EQ (visibleRows(), expected) << search;
    }

    // The category name shows the whole collapsed category while searching.
    tab.searchBox.setText ("delay", false);
    tab.layoutItems();
    EXPECT_EQ (visibleHeaders(), "Delay");
    // All five rows of the category appear although it is collapsed, packed from y = 32 in steps
    // of 46.
    EXPECT_EQ (visibleRows(),
               "Delay Mix@32, Delay Time@78, Delay Feedback@124, Delay Sync@170, Delay Division@216");

    tab.searchBox.setText ({}, false);
    tab.layoutItems();
    // The search only looked past the collapsed state and did not change it, so the rows are
    // hidden again once the text is gone.
    EXPECT_FALSE (tab.items[3]->isVisible());
    EXPECT_EQ (juce::StringArray::fromTokens (visibleHeaders(), ",", {}).size(), 11);
}

// A drag follows the pointer across the whole display: another test's window under it would take
// the drop, so these run where no other window is.
[[maybe_unused]] const bool assetPanelDragsOnTheirOwnDisplay =
    TestSupport::needsOwnDisplay ("FXAssetPanelTest.DraggingAControlRowDescribesItsEntry") &&
    TestSupport::needsOwnDisplay ("FXAssetPanelTest.DraggingAModuleRowDescribesItsStrip");

/** A window holding one catalogue tab, dragged from with mouse events through its peer. */
struct AssetPanelDragWindow
{
    // Keeps a reference only. The tab must be declared before this window, so that it is still
    // there when the destructor takes it off the desktop.
    explicit AssetPanelDragWindow (CatalogueTab& tabToShow)
        : tab (tabToShow)
    {
        tab.setBounds (0, 0, 320, 900);
        tab.addToDesktop (0);
        tab.setVisible (true);
    }

    ~AssetPanelDragWindow() { tab.removeFromDesktop(); }

    /** Presses on the row, drags it 60 pixels down and returns the running drag's description. */
    juce::var dragRow (juce::Component& row)
    {
        auto* peer = tab.getPeer();
        // Returns an empty value, which fails the caller's isObject() check instead of ending in a
        // null access.
        if (peer == nullptr)
            return {};

        // The tab is itself the window, so a point in the tab's coordinates is what its peer
        // expects.
        const auto start = tab.getLocalPoint (&row, row.getLocalBounds().getCentre()).toFloat();
        // An event with the button down is a press the first time and a drag move after that; one
        // without it is the release.
        const auto send = [&] (juce::Point<float> at, bool down)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                    down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                         : juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime += 50);
        };

        // The pointer moves in two steps, so the drag can start on one move and still get another
        // while it is running.
        send (start, true);
        send (start + juce::Point<float> (0, 20), true);
        send (start + juce::Point<float> (0, 60), true);
        // Read before the release, because the description belongs to the running drag and is gone
        // when it ends.
        const auto description = tab.isDragAndDropActive() ? tab.getCurrentDragDescription() : juce::var();
        send (start + juce::Point<float> (0, 60), false);
        // The drag's image goes away on its own after the release; the tab must outlive it.
        TestSupport::pumpUntil (
            [this] {
                return ! tab.isDragAndDropActive() &&
                       ! juce::Desktop::getInstance().getAnimator().isAnimating();
            });
        return description;
    }

    CatalogueTab& tab;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

// Returns the first row of that name. Throwing lets the function return a reference, and
// GoogleTest reports the exception as a failure of the test.
template <typename Row> Row& assetPanelTestRow (juce::OwnedArray<Row>& rows, const juce::String& name)
{
    for (auto* row : rows)
        if (row->getName() == name)
            return *row;
    throw std::runtime_error ("no row " + name.toStdString());
}

TEST (FXAssetPanelTest, DraggingAControlRowDescribesItsEntry)
{
    // Must come before the window, which refers to it until its own destructor has run.
    ComponentsTab tab;
    AssetPanelDragWindow window (tab);

    struct Case
    {
        const char* name;
        const char* type;
        const char* parameter;
        const char* category;
    };
    const Case cases[] = {
        { "Delay Division", "dropdown", "delayDivision", "Delay" },
        { "Flanger Mix", "knob", "flangerMix", "Tremolo" },
        { "Master Gain", "fader", "gain", "Master" },
    };

    for (const auto& c : cases)
    {
        // The search brings the row to the top of the list.
        tab.searchBox.setText (c.name, false);
        // Forty-six rows in steps of 46 pixels need over 2100, while the window is 900 high, so a
        // row far down the list could not be pressed where it lies.
        tab.layoutItems();

        const auto description = window.dragRow (assetPanelTestRow (tab.items, c.name));
        // Fatal, since the code below reads the dynamic object behind the value and a drag that
        // never started gives none.
        ASSERT_TRUE (description.isObject()) << c.name;
        EXPECT_EQ (description["source"].toString(), "FXComponentBrowser");
        EXPECT_EQ (description["componentType"].toString(), c.type) << c.name;
        EXPECT_EQ (description["linkedParameter"].toString(), c.parameter) << c.name;
        EXPECT_EQ (description["name"].toString(), c.name);
        EXPECT_EQ (description["category"].toString(), c.category) << c.name;

        // The properties come in the order the canvas is told of them.
        juce::StringArray order;
        // A juce::NamedValueSet keeps its properties in the order they were set, so the order can
        // be compared as text.
        for (const auto& property : description.getDynamicObject()->getProperties())
            order.add (property.name.toString());
        EXPECT_EQ (order.joinIntoString (" "), "source componentType linkedParameter name category");

        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! tab.isDragAndDropActive(); }));
    }
}

TEST (FXAssetPanelTest, DraggingAModuleRowDescribesItsStrip)
{
    ModulesTab tab;
    AssetPanelDragWindow window (tab);

    struct Case
    {
        const char* name;
        const char* category;
        bool hasContainer;
        const char* components;
    };
    const Case cases[] = {
        { "Compressor Panel", "Dynamics", true,
          "compressorThreshold compressorRatio compressorAttack compressorRelease compressorMakeup" },
        { "Drive Section", "Distortion", false, "drive driveOnOff" },
    };

    for (const auto& c : cases)
    {
        const auto description = window.dragRow (assetPanelTestRow (tab.items, c.name));
        ASSERT_TRUE (description.isObject()) << c.name;
        EXPECT_EQ (description["source"].toString(), "FXModuleBrowser");
        EXPECT_EQ (description["moduleId"].toString(), c.name);
        EXPECT_EQ (description["category"].toString(), c.category);
        // A juce::var converts freely between types, so the cast below would accept a number too;
        // this makes sure a real boolean was stored.
        EXPECT_TRUE (description["hasContainer"].isBool());
        EXPECT_EQ ((bool) description["hasContainer"], c.hasContainer) << c.name;

        // Null when the property is missing or is no array, which the assertion catches before the
        // loop.
        const auto* components = description["components"].getArray();
        ASSERT_NE (components, nullptr);
        juce::StringArray ids;
        for (const auto& id : *components)
            ids.add (id.toString());
        EXPECT_EQ (ids.joinIntoString (" "), c.components);

        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! tab.isDragAndDropActive(); }));
    }
}

TEST (FXAssetPanelTest, TemplatesGridFitsItsWidth)
{
    struct Case
    {
        int width;
        int columns;
    };
    // The counts fit width / 140 with at least one column: 139 still gives 1, and 419 stays at 2
    // because a third column needs 420.
    const Case cases[] = { { 100, 1 }, { 139, 1 }, { 280, 2 }, { 419, 2 }, { 700, 5 } };

    for (const auto& c : cases)
    {
        TemplatesTab tab;
        tab.setSize (c.width, 400);
        // Four pixels go off each side before the width is shared. For 280 that is 272 / 2 = 136
        // to a cell, and a card takes 132 of it.
        const auto cell = (c.width - 8) / c.columns;

        for (int i = 0; i < tab.cards.size(); ++i)
        {
            // Cards fill row by row. With two columns of 136, card 3 is in column 1 of row 1, at x
            // = 4 + 136 = 140 and y = 4 + 144 = 148.
            const juce::Rectangle<int> expected (4 + (i % c.columns) * cell, 4 + (i / c.columns) * 144,
                                                 cell - 4, 140);
            EXPECT_EQ (tab.cards[i]->getBounds(), expected) << c.width << " card " << i;
        }

        // Rounds up, so a partly filled last row counts: 12 cards in 5 columns give 16 / 5 = 3
        // rows.
        const auto rows = (12 + c.columns - 1) / c.columns;
        // The content is as high as its rows and not as the tab: 3 rows give 4 + 2 * 144 + 148 =
        // 440 in a tab 400 high.
        EXPECT_EQ (tab.content.getBounds(), juce::Rectangle<int> (0, 0, c.width, 4 + (rows - 1) * 144 + 148))
            << c.width;
    }
}

TEST (FXAssetPanelTest, TemplateCardClicksReachThePanelOwner)
{
    FXAssetPanel panel;
    panel.setSize (300, 700);
    panel.showTab (1);

    auto& gate = *panel.templatesTab.cards.getLast();
    ASSERT_EQ (gate.getName(), "Gate");

    // Without an owner's callback a click does nothing.
    gate.mouseUp (assetPanelTestRelease (gate));

    juce::StringArray selected;
    // The panel passes on only the template's name, whereas the tab's own callback gets the whole
    // item.
    panel.onTemplateSelected = [&selected] (const juce::String& name) { selected.add (name); };

    struct Case
    {
        juce::ModifierKeys::Flags button;
        int clicks;
        int calls;
    };
    // The click count is that of a single release. A real double click sends one release with
    // count 1 and one with count 2, so the rows for a button add up: two calls for the left
    // button, one for the right.
    const Case cases[] = {
        // A left double click fires on both releases.
        { juce::ModifierKeys::leftButtonModifier, 1, 1 },
        { juce::ModifierKeys::leftButtonModifier, 2, 1 },
        { juce::ModifierKeys::rightButtonModifier, 1, 1 },
        { juce::ModifierKeys::rightButtonModifier, 2, 0 },
        { juce::ModifierKeys::middleButtonModifier, 1, 1 },
        { juce::ModifierKeys::middleButtonModifier, 3, 0 },
    };

    for (const auto& c : cases)
    {
        // Emptied for each case, so the size is the number of calls made by that one release.
        selected.clear();
        gate.mouseUp (assetPanelTestRelease (gate, c.button, c.clicks));
        EXPECT_EQ (selected.size(), c.calls) << c.button << " x" << c.clicks;
        for (const auto& name : selected)
            EXPECT_EQ (name, "Gate");
    }
}

TEST (FXAssetPanelTest, TemplateCardsAndTabsKeepTheirCallbacksOptional)
{
    // Built with false the tab starts without the built-in templates, so the card added next is
    // the only one.
    TemplatesTab tab (false);
    tab.addTemplate ({ "Own", "Made here", "Mine", {}, "own-1" });
    ASSERT_EQ (tab.cards.size(), 1);
    EXPECT_TRUE (tab.cards[0]->isVisible());
    EXPECT_EQ (tab.cards[0]->getParentComponent(), &tab.content);

    // Not laid out until the tab is.
    EXPECT_TRUE (tab.cards[0]->getBounds().isEmpty());
    tab.cards[0]->mouseUp (assetPanelTestRelease (*tab.cards[0]));

    // Stays empty until the callback runs, which tells a call that never came from one with an
    // empty item.
    std::optional<FXTemplateItem> chosen;
    tab.onTemplateSelected = [&chosen] (const FXTemplateItem& item) { chosen = item; };
    // The same click as before, now with a callback in place, so the difference comes from the
    // callback alone.
    tab.cards[0]->mouseUp (assetPanelTestRelease (*tab.cards[0]));
    ASSERT_TRUE (chosen.has_value());
    EXPECT_EQ (chosen->name, "Own");
    EXPECT_EQ (chosen->category, "Mine");
    EXPECT_EQ (chosen->id, "own-1");
}

//==============================================================================
struct FXLoopPreviewBarTest : public ::testing::Test
{
    FXLoopPreviewBarTest()
    {
        bar.setBounds (0, 0, 300, 64);
        folder = TestSupport::freshFolder ("loop-preview");
        // The files only have to exist. Their text is no audio, so a bar that tried to decode them
        // would get nothing from it.
        for (const auto* name : { "first.WAV", "second.ogg" })
            folder.getChildFile (name).replaceWithText ("not audio: the bar reads no bytes");
        // A directory with an audio extension, to show that a drop looks for a file and not just
        // for a fitting name.
        folder.getChildFile ("folder.wav").createDirectory();
    }

    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

    FXLoopPreviewBar bar;
    juce::File folder;
};

TEST_F (FXLoopPreviewBarTest, TakesFilesByTheirExtension)
{
    EXPECT_EQ (bar.getProperties()["tutorialKey"].toString(), "fx.looppreview");
    EXPECT_EQ (bar.statusLabel.getText(), "Drop a loop to preview FX");

    // The decision rests on the names: "loop.Aiff" and "drums.mp3" are never created, yet they are
    // accepted. Case does not count, one fitting file among several is enough, and only the last
    // extension matters, so "loop.wav.txt" is refused.
    const std::pair<juce::StringArray, bool> cases[] = {
        { { folder.getFullPathName() }, false },
        { { path ("notes.txt") }, false },
        { { path ("first.WAV") }, true },
        { { path ("loop.Aiff") }, true },
        { { path ("notes.txt"), path ("drums.mp3") }, true },
        { { path ("loop.wav.txt") }, false },
        { {}, false },
    };
    for (const auto& [files, wanted] : cases)
        EXPECT_EQ (bar.isInterestedInFileDrag (files), wanted) << files.joinIntoString (";");
}

TEST_F (FXLoopPreviewBarTest, HighlightsWhileAFileDragIsOver)
{
    const juce::StringArray files{ path ("first.WAV") };
    EXPECT_FALSE (bar.isDragHovering());

    bar.fileDragEnter (files, 10, 10);
    EXPECT_TRUE (bar.isDragHovering());
    bar.fileDragMove (files, 20, 10);
    EXPECT_TRUE (bar.isDragHovering());
    bar.fileDragExit (files);
    EXPECT_FALSE (bar.isDragHovering());

    bar.fileDragEnter (files, 10, 10);
    // A drop comes in place of an exit, so it has to end the highlight by itself.
    bar.filesDropped (files, 10, 10);
    EXPECT_FALSE (bar.isDragHovering());

    // The highlight's fill shows in the painted bar.
    bar.fileDragEnter (files, 10, 10);
    // Row 60 lies below the label and the buttons, which end at rows 56 and 54, so the pixel shows
    // only the bar's own background.
    const auto lit = bar.createComponentSnapshot (bar.getLocalBounds(), false, 1.0f).getPixelAt (150, 60);
    bar.fileDragExit (files);
    const auto plain = bar.createComponentSnapshot (bar.getLocalBounds(), false, 1.0f).getPixelAt (150, 60);
    EXPECT_EQ (plain, juce::Colour (0xff2a3140));
    // The highlight is a translucent fill, at about a quarter of full alpha (64 of 255), and the
    // snapshot keeps that alpha.
    EXPECT_NEAR (lit.getAlpha(), 64, 2);
    EXPECT_GT (lit.getGreen(), lit.getRed());
}

TEST_F (FXLoopPreviewBarTest, ADropHandsOnTheFirstExistingFile)
{
    juce::Array<juce::File> handed;

    // No owner yet: nothing is handed on and the label stays.
    bar.filesDropped ({ path ("first.WAV") }, 5, 5);
    EXPECT_EQ (bar.statusLabel.getText(), "Drop a loop to preview FX");

    bar.onLoopDropped = [&handed] (const juce::File& file) { handed.add (file); };

    // Taken in the order given: the missing file and the directory are passed over, "second.ogg"
    // is handed on, and "first.WAV" is left out although it exists. One drop makes one call at
    // most.
    bar.filesDropped ({ path ("missing.wav"), path ("folder.wav"), path ("second.ogg"), path ("first.WAV") },
                      5, 5);
    ASSERT_EQ (handed.size(), 1);
    EXPECT_EQ (handed[0], folder.getChildFile ("second.ogg"));
    EXPECT_EQ (bar.statusLabel.getText(), "second.ogg");

    // Nothing that exists: the label keeps the last accepted name.
    bar.filesDropped ({ path ("missing.wav") }, 5, 5);
    EXPECT_EQ (handed.size(), 1);
    EXPECT_EQ (bar.statusLabel.getText(), "second.ogg");
}

TEST_F (FXLoopPreviewBarTest, PlayAndStopCallTheirCallbacksWhenSet)
{
    juce::StringArray calls;
    int handled = 0;

    // Takes over the buttons' onClick as a sign that a press was handled. The bar must still call
    // onPlay and onStop afterwards, so it cannot depend on onClick for its own work.
    for (auto* button : { &bar.playButton, &bar.stopButton })
        button->onClick = [&handled] { ++handled; };

    // triggerClick() only posts the click, so the message loop has to run before anything can be
    // checked. The counter is compared with its value before the press, as it is never reset.
    const auto press = [&] (juce::Button& button)
    {
        const auto before = handled;
        button.triggerClick();
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return handled > before; }));
    };

    // Without callbacks a press changes nothing.
    press (bar.playButton);
    press (bar.stopButton);
    EXPECT_TRUE (calls.isEmpty());

    // Set one at a time, so the stop press that follows shows that a missing onStop is passed over
    // while onPlay is in use.
    bar.onPlay = [&calls] { calls.add ("play"); };
    press (bar.playButton);
    press (bar.stopButton);
    bar.onStop = [&calls] { calls.add ("stop"); };
    press (bar.stopButton);
    press (bar.playButton);
    // The first stop press is missing from the list because it came before onStop was set.
    EXPECT_EQ (calls.joinIntoString (" "), "play stop play");
}

TEST_F (FXLoopPreviewBarTest, LaysOutTheButtonsAtTheRight)
{
    // Each button has a slot of 56 pixels counted back from the right edge at 292, with 2 off each
    // side: 236 + 2 = 238 and a width of 52.
    EXPECT_EQ (bar.stopButton.getBounds(), juce::Rectangle<int> (292 - 56 + 2, 24, 52, 64 - 16 - 18));
    EXPECT_EQ (bar.playButton.getBounds(), juce::Rectangle<int> (292 - 112 + 2, 24, 52, 30));
    // The label is 292 - 120 - 8 - 4 = 160 wide and ends at 170, clear of the play button at 182.
    EXPECT_EQ (bar.statusLabel.getBounds(), juce::Rectangle<int> (10, 22, 292 - 120 - 8 - 4, 34));

    // Too low for a controls row: nothing goes negative.
    bar.setBounds (0, 0, 100, 20);
    EXPECT_EQ (bar.stopButton.getHeight(), 0);
    EXPECT_EQ (bar.statusLabel.getHeight(), 0);
    // Of the 100 pixels 84 remain inside the margins. The stop button's slot takes 56, so the play
    // button is left with 28, less 4 for its margins.
    EXPECT_EQ (bar.playButton.getWidth(), 84 - 56 - 4);
}

//==============================================================================
TEST (FXAssetPanelLookTest, HeaderAndControlRowsPaintTheirParts)
{
    CollapsibleCategoryHeader header ("Delay", juce::Colour (180, 140, 200));
    header.setSize (240, 26);

    const auto headerImage = header.createComponentSnapshot (header.getLocalBounds(), false, 1.0f);
    // The left edge carries the category's colour as given, while the point near the top middle
    // shows the header's background.
    EXPECT_EQ (headerImage.getPixelAt (1, 13), juce::Colour (180, 140, 200));
    EXPECT_EQ (headerImage.getPixelAt (120, 1), juce::Colour (61, 42, 26));

    // The sign in the right-most 28 pixels changes with the state.
    const auto signPixels = [&header]
    {
        const auto image = header.createComponentSnapshot (header.getLocalBounds(), false, 1.0f);
        int lit = 0;
        for (int y = 0; y < 26; ++y)
            for (int x = 212; x < 240; ++x)
                lit += image.getPixelAt (x, y).getRed() > 200 ? 1 : 0;
        return lit;
    };
    // The header starts expanded and shows a minus; a plus has an upright stroke as well, so
    // collapsing it must light more pixels.
    const auto minus = signPixels();
    header.setExpanded (false);
    EXPECT_GT (signPixels(), minus);

    struct Case
    {
        const char* type;
        juce::Point<int> at;
        juce::Colour colour;
    };
    const juce::Colour fill (45, 45, 50), icon (100, 150, 200);
    // The icon area is (6, 6, 24, 32).
    const Case cases[] = {
        { "knob", { 18, 22 }, fill },    { "knob", { 6, 22 }, icon },     { "fader", { 18, 22 }, icon },
        { "fader", { 12, 22 }, fill },   { "button", { 18, 22 }, icon },  { "dropdown", { 18, 22 }, fill },
        { "dropdown", { 6, 22 }, icon }, { "visualeq", { 6, 22 }, icon }, { "knob", { 290, 22 }, fill },
    };

    for (const auto& c : cases)
    {
        DraggableComponentItem row ({ "Row", "Cat", "param", c.type });
        row.setSize (300, 44);
        const auto image = row.createComponentSnapshot (row.getLocalBounds(), false, 1.0f);
        // Edges of curves are smoothed: a little way off the colour is still the colour.
        const auto pixel = image.getPixelAt (c.at.x, c.at.y);
        // The fill and icon colours differ by 55 in red and by more in green and blue, so a
        // tolerance of 12 cannot take one for the other.
        EXPECT_NEAR (pixel.getRed(), c.colour.getRed(), 12) << c.type << " at " << c.at.toString();
        EXPECT_NEAR (pixel.getGreen(), c.colour.getGreen(), 12) << c.type << " at " << c.at.toString();
        EXPECT_NEAR (pixel.getBlue(), c.colour.getBlue(), 12) << c.type << " at " << c.at.toString();
    }
}
} // namespace

namespace
{
TEST (FXAssetPanelLookTest, ModuleRowsCardsAndTabButtonsFillTheirParts)
{
    // This row and the next have the same category and component and differ in the last flag,
    // which decides whether the badge is drawn.
    ModuleListItem container ({ "Rack", "Master", "With a box", { "gain" }, true });
    ModuleListItem strip ({ "Strip", "Master", "Loose", { "gain" }, false });
    TemplateGridItem card ({ "Gate", "Noise gate", {}, {}, {} });
    FXTabButton selected ("Templates"), plain ("Modules");
    selected.setSelected (true);

    struct Case
    {
        // Points at one of the locals above and owns nothing; the same component may stand in
        // several cases.
        juce::Component* component;
        juce::Rectangle<int> bounds;
        juce::Point<int> at;
        juce::Colour colour;
    };
    // The badge covers x from 280 to 295, so x = 280 is its first column. The same point on the
    // row without a container must show the plain row colour.
    const Case cases[] = {
        // The "C" badge in the right-most 24 pixels, reduced by 4.
        { &container, { 300, 56 }, { 280, 10 }, { 80, 140, 200 } },
        { &strip, { 300, 56 }, { 280, 10 }, { 42, 42, 47 } },
        { &container, { 300, 56 }, { 200, 50 }, { 42, 42, 47 } },
        // The placeholder of a card without a thumbnail, and the card around it.
        { &card, { 132, 140 }, { 20, 40 }, { 60, 60, 65 } },
        { &card, { 132, 140 }, { 6, 100 }, { 40, 40, 45 } },
        { &selected, { 95, 26 }, { 10, 13 }, { 200, 140, 60 } },
        { &plain, { 95, 26 }, { 10, 13 }, juce::Colours::transparentBlack },
    };

    for (const auto& c : cases)
    {
        // Sized anew for each case, since the components have no parent here to lay them out.
        c.component->setSize (c.bounds.getWidth(), c.bounds.getHeight());
        const auto image = c.component->createComponentSnapshot (c.component->getLocalBounds(), false, 1.0f);
        // Compares alpha along with the colour, which matters for the unselected tab button: it
        // must paint nothing at all at that point and not an opaque black.
        EXPECT_EQ (image.getPixelAt (c.at.x, c.at.y).getARGB(), c.colour.getARGB())
            << c.component->getName() << " at " << c.at.toString();
    }
}
} // namespace
