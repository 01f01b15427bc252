/*
 * Checks where the catalogue puts category headers and items, and which of them show. Most tests
 * fill a ComponentsTab or ModulesTab and compare the text that catalogueTestPlaces makes of the
 * result; the last two call layoutCatalogueEntries directly with components of their own. A search
 * travels through a message posted by the text box, so the search tests pump messages before they
 * look. The expected y values are sums of header steps, item steps and a top margin of 4.
 */
#include "FXEditor/CatalogueLayout.h"
#include "FXEditor/ComponentsTab.h"
#include "FXEditor/ModulesTab.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A small catalogue of three categories: the tab's own sizes with rows that are quick to read. */
void addCatalogueTestComponents (ComponentsTab& tab)
{
    // The order of calls matters: an item joins the category added last before it. The counts of
    // 2, 2 and 1 items lead to the places the tests expect.
    tab.addCategory ("Distortion", juce::Colours::orange);
    tab.addComponentItem ({ "Drive Knob", {}, "drive", "knob" });
    tab.addComponentItem ({ "Tone", {}, "tone", "knob" });
    tab.addCategory ("Space", juce::Colours::blue);
    tab.addComponentItem ({ "Reverb Mix", {}, "reverbMix", "knob" });
    tab.addComponentItem ({ "Room Size", {}, "reverbSize", "slider" });
    tab.addCategory ("Master", juce::Colours::grey);
    tab.addComponentItem ({ "Output", {}, "gain", "fader" });
}

/** Where the layout put each header and item, "-" for a hidden one, in content order. */
template <typename Row>
juce::String catalogueTestPlaces (const juce::OwnedArray<CollapsibleCategoryHeader>& headers,
                                  const juce::OwnedArray<Row>& items)
{
    // Name, visibility and y go into one text, so a single comparison covers them together and a
    // failure prints the whole layout. A hidden component's y is left out, since it takes no room.
    juce::StringArray places;
    const auto place = [&places] (juce::Component& c)
    { places.add (c.getName() + (c.isVisible() ? "@" + juce::String (c.getY()) : juce::String ("-"))); };

    for (auto* header : headers)
        place (*header);
    for (auto* item : items)
        place (*item);

    return places.joinIntoString (" ");
}

struct CatalogueLayoutTest : public ::testing::Test
{
    CatalogueLayoutTest()
    {
        addCatalogueTestComponents (tab);
        // The height of 628 leaves the viewport 600, more than the three headers and five items
        // need.
        tab.setBounds (0, 0, 312, 628);
    }

    ComponentsTab tab{ false };
};

TEST_F (CatalogueLayoutTest, EmptySearchShowsOpenCategoriesInOrder)
{
    ASSERT_EQ (tab.headers.size(), 3);
    ASSERT_EQ (tab.viewport.getHeight(), 600);
    const auto width = tab.viewport.getWidth() - 12;

    // A header is 26 high and steps by 28, an item is 44 high and steps by 46. From 4, the first
    // items stand at 32 and 78, the next header at 78 + 46 = 124, its items at 152 and 198, and so
    // on.
    EXPECT_EQ (
        catalogueTestPlaces (tab.headers, tab.items),
        "Distortion@4 Space@124 Master@244 Drive Knob@32 Tone@78 Reverb Mix@152 Room Size@198 Output@272");
    EXPECT_EQ (tab.headers[0]->getBounds(), juce::Rectangle<int> (4, 4, width, 26));
    EXPECT_EQ (tab.items[0]->getBounds(), juce::Rectangle<int> (4, 32, width, 44));
    // The content is at least as high as the viewport.
    EXPECT_EQ (tab.content.getHeight(), 600);
    EXPECT_EQ (tab.content.getWidth(), tab.viewport.getWidth());

    // A collapsed category keeps its header; the next header follows 28 lower.
    tab.headers[1]->setExpanded (false);
    // Lays out again with the new state. Master moves up from 244 to 152, the two item steps of 46
    // that Space gave up.
    tab.layoutItems();
    EXPECT_EQ (catalogueTestPlaces (tab.headers, tab.items),
               "Distortion@4 Space@124 Master@152 Drive Knob@32 Tone@78 Reverb Mix- Room Size- Output@180");
}

TEST_F (CatalogueLayoutTest, SearchShowsMatchesEvenInCollapsedCategories)
{
    // Space is closed before the searches, yet its matches have to show: a search overrides the
    // collapsed state.
    tab.headers[1]->setExpanded (false);

    // The cases run one after another on the same tab, so each also checks that items hidden by
    // the search before it come back. "MIX" finds "Reverb Mix" because case is ignored.
    const std::pair<const char*, const char*> cases[] = {
        // Only Space holds "mix"; the other headers go with their items.
        { "MIX", "Distortion- Space@4 Master- Drive Knob- Tone- Reverb Mix@32 Room Size- Output-" },
        // The category's name matches: every entry of it shows.
        { "spa", "Distortion- Space@4 Master- Drive Knob- Tone- Reverb Mix@32 Room Size@78 Output-" },
        // The third text (the parameter id) is searched too.
        { "gain", "Distortion- Space- Master@4 Drive Knob- Tone- Reverb Mix- Room Size- Output@32" },
        // The control's type is not searched.
        { "slider", "Distortion- Space- Master- Drive Knob- Tone- Reverb Mix- Room Size- Output-" },
    };

    for (const auto& [search, expected] : cases)
    {
        tab.searchBox.setText (search, true);
        // The text box tells of a change by a posted message.
        const auto& wanted = expected;
        // Before C++20 a lambda cannot capture a structured binding, hence the plain reference.
        // The result of the wait is not used; the expectations after it repeat the condition and
        // print the places if they differ.
        TestSupport::pumpUntil (
            [&] {
                return catalogueTestPlaces (tab.headers, tab.items) == wanted &&
                       tab.content.getHeight() == 600;
            });
        EXPECT_EQ (catalogueTestPlaces (tab.headers, tab.items), expected) << search;
        EXPECT_EQ (tab.content.getHeight(), 600);
    }
}

TEST_F (CatalogueLayoutTest, HeaderClickTogglesItsCategory)
{
    auto* header = tab.headers[0];
    // Calls the handler directly, so no window is needed. The event is a single click at (5, 5),
    // inside the header, and its last argument says the mouse was not dragged.
    header->mouseUp (
        juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {},
                          juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                          juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                          juce::MouseInputSource::defaultTiltY, header, header, juce::Time::getCurrentTime(),
                          { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false));
    EXPECT_FALSE (header->isExpanded());
    EXPECT_FALSE (tab.items[0]->isVisible());
    // Checked without pumping messages, so the click has to lay out at once: with Distortion
    // closed, the next header stands at 4 + 28 = 32, up from 124.
    EXPECT_EQ (tab.headers[1]->getY(), 32);
}

TEST (CatalogueModulesTabTest, ModulesUseTheirOwnItemSizesAndSearchTheDescription)
{
    ModulesTab tab (false);
    tab.addModule ({ "Chorus", "Modulation", "Wide stereo movement", { "chorusRate" }, false });
    tab.addModule ({ "Phaser", "Modulation", "Sweeping notches", { "phaserRate" }, false });
    tab.addModule ({ "Delay", "Time", "Echoes in tempo", { "delayTime" }, true });
    tab.setBounds (0, 0, 300, 128);

    // A module is 56 high and steps by 60: 32, 92, then the next header at 152 and its item at
    // 180.
    EXPECT_EQ (catalogueTestPlaces (tab.headers, tab.items),
               "Modulation@4 Time@152 Chorus@32 Phaser@92 Delay@180");
    EXPECT_EQ (tab.items[0]->getHeight(), 56);
    // No end margin: the content ends at the last step.
    EXPECT_EQ (tab.content.getHeight(), 180 + 60);

    // The word stands in the description of Chorus alone. What is left ends at 32 + 60 = 92, so
    // the content takes the viewport's height of 100.
    tab.searchBox.setText ("stereo", true);
    TestSupport::pumpUntil (
        [&]
        {
            return catalogueTestPlaces (tab.headers, tab.items) ==
                       "Modulation@4 Time- Chorus@32 Phaser- Delay-" &&
                   tab.content.getHeight() == 100;
        });
    EXPECT_EQ (catalogueTestPlaces (tab.headers, tab.items), "Modulation@4 Time- Chorus@32 Phaser- Delay-");
    EXPECT_EQ (tab.content.getHeight(), 100);
}

TEST (CatalogueSurplusCategoriesTest, CategoriesWithoutAHeaderUseTheLastOpenState)
{
    juce::Viewport viewport;
    juce::Component content;
    // 212 less 12 gives items 200 wide. The height of 50 is less than the entries need, so the
    // content's height shows their real sum.
    viewport.setBounds (0, 0, 212, 50);

    // Two headers for the three categories A, B and C below.
    CollapsibleCategoryHeader first ("A"), second ("B");
    second.setExpanded (false);
    juce::Component a1 ("a1"), b1 ("b1"), c1 ("c1"), c2 ("c2");

    const std::vector<CatalogueLayoutEntry> entries{
        { "a1", "A", {}, &a1 }, { "b1", "B", {}, &b1 }, { "c1", "C", {}, &c1 }, { "c2", "C", {}, &c2 }
    };

    // The last argument holds the item height 44, the item step 46 and the end margin 8.
    layoutCatalogueEntries (entries, { &first, &second }, {}, viewport, content, { 44, 46, 8 });
    EXPECT_TRUE (a1.isVisible());
    EXPECT_EQ (second.getY(), 4 + 28 + 46);
    EXPECT_FALSE (b1.isVisible());
    // C has no header: it inherits B's collapsed state.
    EXPECT_FALSE (c1.isVisible());
    EXPECT_FALSE (c2.isVisible());
    // B's header is the last thing to take room: 78 + 28 + 8 = 114. The hidden b1, c1 and c2 add
    // nothing.
    EXPECT_EQ (content.getHeight(), 4 + 28 + 46 + 28 + 8);

    second.setExpanded (true);
    layoutCatalogueEntries (entries, { &first, &second }, {}, viewport, content, { 44, 46, 8 });
    // With B open, b1 stands at 106 and c1 one item step later at 152: a category without a header
    // leaves no gap for one.
    EXPECT_EQ (c1.getBounds(), juce::Rectangle<int> (4, 4 + 28 + 46 + 28 + 46, 200, 44));
    EXPECT_EQ (c2.getY(), c1.getY() + 46);
}

TEST (CatalogueSurplusCategoriesTest, AFirstEntryWithoutACategoryStillTakesTheFirstHeader)
{
    juce::Viewport viewport;
    juce::Component content;
    viewport.setBounds (0, 0, 212, 50);

    CollapsibleCategoryHeader first ("Loose");
    first.setExpanded (false);
    juce::Component a1 ("a1");

    // The entry's category is empty and the header reads "Loose", yet the header's closed state
    // applies: the two are paired by order, not by text.
    layoutCatalogueEntries ({ { "a1", {}, {}, &a1 } }, { &first }, {}, viewport, content, { 44, 46, 8 });
    EXPECT_TRUE (first.isVisible());
    EXPECT_EQ (first.getY(), 4);
    EXPECT_FALSE (a1.isVisible());
}
} // namespace
