/*
 * Checks the inspector rows of an asset browser, from which rows its mode brings to what each edit
 * writes. Three tables give the label, key and default of the rows only a preset browser has, and
 * the tests walk them in step with the row index. Placement, mode and visibility are kept on the
 * browser's own node, while the dialog look is kept on one DIALOGSTYLES child of the project root,
 * added by the first preset build. The undo history is shared, so the fixture clears it before and
 * after each test.
 */
#include "Designer/AssetBrowserInspectorPage.h"
#include "Designer/UIEditor.h"
#include "InspectorPageTable.h"
#include "InspectorPageTestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

namespace
{
using namespace InspectorPageTest;

// One colour row. The fallback is the ARGB colour its selector opens on while the style node holds
// nothing under the key.
struct AssetBrowserPageColourCase
{
    const char* label;
    const char* key;
    juce::uint32 fallback;
};

// One slider row. The range and step must match the slider's own, and the fallback is the value it
// shows while the key is unset.
struct AssetBrowserPageSliderCase
{
    const char* label;
    const char* key;
    double minimum, maximum, step, fallback;
};

// One switch row. The fallback is the state shown while the key is unset; the test then writes its
// opposite, so the edit is a change whichever way the default goes.
struct AssetBrowserPageToggleCase
{
    const char* label;
    const char* key;
    bool fallback;
};

// Kept in row order. The 15 entries follow Opacity, so entry 0 is style row 1 and the section has
// 16 rows.
const AssetBrowserPageColourCase assetBrowserPageColourCases[] = {
    { "PB Background Start", "presetBrowserBackgroundColorStart", 0xff202020 },
    { "PB Background End", "presetBrowserBackgroundColorEnd", 0xff101010 },
    { "PB Header Start", "presetBrowserHeaderColorStart", 0xff3d7cb9 },
    { "PB Header End", "presetBrowserHeaderColorEnd", 0xff2a5580 },
    { "PB Border Color", "presetBrowserBorderColor", 0xff3d7cb9 },
    { "PB Title Color", "presetBrowserTitleTextColor", 0xffffffff },
    { "PB Text Color", "presetBrowserTextColor", 0xffd3d3d3 },
    { "PB Button Color", "presetBrowserButtonColorNormal", 0xff3d7cb9 },
    { "PB Button Text", "presetBrowserButtonTextColor", 0xffffffff },
    { "PB Selected Item", "presetBrowserSelectedItemColor", 0xff3d7cb9 },
    { "PB Selected Text", "presetBrowserSelectedItemTextColor", 0xffffffff },
    { "PB Input Background", "presetBrowserInputBackgroundColor", 0xff202020 },
    { "PB Input Border", "presetBrowserInputBorderColor", 0xff444444 },
    { "PB Overlay Color", "presetBrowserOverlayColor", 0xff000000 },
    { "PB Shadow Color", "presetBrowserShadowColor", 0xff000000 },
};

// The numbers are minimum, maximum, step and default. The 29 entries come after Trigger Panel ID
// and Visible, so entry 0 is control row 2 and the last one is row 30.
const AssetBrowserPageSliderCase assetBrowserPageSliderCases[] = {
    { "PB Width Padding", "presetBrowserDialogWidthPadding", 0, 300, 1, 100 },
    { "PB Height Padding", "presetBrowserDialogHeightPadding", 0, 300, 1, 100 },
    { "PB Outer Margin", "presetBrowserOuterMargin", 0, 40, 1, 15 },
    { "PB Content Padding", "presetBrowserContentPadding", 0, 40, 1, 10 },
    { "PB Section Gap", "presetBrowserSectionGap", 0, 30, 1, 8 },
    { "PB Column Gap", "presetBrowserColumnGap", 0, 30, 1, 10 },
    { "PB Border Thickness", "presetBrowserBorderThickness", 0, 8, 0.1, 1.5 },
    { "PB Corner Radius", "presetBrowserCornerRadius", 0, 30, 0.5, 10 },
    { "PB Shadow Radius", "presetBrowserShadowRadius", 0, 20, 0.5, 5 },
    { "PB Overlay Opacity", "presetBrowserOverlayOpacity", 0, 1, 0.01, 0.7 },
    { "PB Shadow Opacity", "presetBrowserShadowOpacity", 0, 1, 0.01, 0.7 },
    { "PB Header Height", "presetBrowserHeaderHeight", 20, 120, 1, 50 },
    { "PB Search Height", "presetBrowserSearchHeight", 20, 60, 1, 28 },
    { "PB Button Height", "presetBrowserButtonHeight", 20, 60, 1, 28 },
    { "PB Metadata Editor Height", "presetBrowserMetadataEditorHeight", 20, 60, 1, 28 },
    { "PB Metadata Label Height", "presetBrowserMetadataLabelHeight", 16, 40, 1, 24 },
    { "PB Title Font", "presetBrowserTitleFontSize", 10, 36, 1, 18 },
    { "PB Section Label Font", "presetBrowserSectionLabelFontSize", 8, 24, 1, 12 },
    { "PB List Font", "presetBrowserListFontSize", 8, 24, 1, 14 },
    { "PB Metadata Font", "presetBrowserMetadataFontSize", 8, 24, 1, 14 },
    { "PB Button Font", "presetBrowserButtonFontSize", 8, 24, 1, 14 },
    { "PB Category Row Height", "presetBrowserCategoryRowHeight", 18, 60, 1, 30 },
    { "PB Folder Row Height", "presetBrowserFolderRowHeight", 18, 60, 1, 30 },
    { "PB Tag Row Height", "presetBrowserTagRowHeight", 18, 60, 1, 28 },
    { "PB Preset Row Height", "presetBrowserPresetRowHeight", 18, 60, 1, 30 },
    { "PB Category Width", "presetBrowserCategoryColumnFlex", 0.2, 4, 0.1, 1.0 },
    { "PB Folder Width", "presetBrowserFolderColumnFlex", 0.2, 4, 0.1, 1.0 },
    { "PB Tag Width", "presetBrowserTagColumnFlex", 0.2, 4, 0.1, 1.0 },
    { "PB Preset Width", "presetBrowserPresetColumnFlex", 0.2, 6, 0.1, 1.6 },
};

// These follow the sliders as control rows 31 to 41: 2 base rows, 29 sliders and 11 switches make
// the 42 rows the slider and switch test expects.
const AssetBrowserPageToggleCase assetBrowserPageToggleCases[] = {
    { "PB Show Close Button", "presetBrowserShowCloseButton", true },
    { "PB Show Search", "presetBrowserShowSearchBox", true },
    { "PB Show Categories", "presetBrowserShowCategoryColumn", true },
    { "PB Show Folders", "presetBrowserShowFolderColumn", true },
    { "PB Show Tags", "presetBrowserShowTagColumn", true },
    { "PB Show Metadata Editor", "presetBrowserShowMetadataEditor", false },
    { "PB Show New Preset Button", "presetBrowserShowNewPresetButton", true },
    { "PB Show New Category Button", "presetBrowserShowNewCategoryButton", true },
    { "PB Show New Folder Button", "presetBrowserShowNewFolderButton", true },
    { "PB Show Clear Tag Button", "presetBrowserShowClearTagButton", true },
    { "PB Show Save Metadata Button", "presetBrowserShowSaveMetadataButton", true },
};

// The base row test reaches Browser Type by its index, 6, so the order here matters as much as the
// names.
const juce::StringArray assetBrowserPageGeneral{ "X point",       "Y point",      "Width",       "Height",
                                                 "Container Tab", "Inside Panel", "Browser Type" };

// Holds a blank project with one browser that has no properties yet, so each test sets the mode it
// needs before it builds the page.
struct AssetBrowserPageTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree root = createBlankProjectRoot();
    juce::ValueTree guiNode = root.getChildWithName (IDs::GUI);
    juce::ValueTree browser{ IDs::ASSETBROWSER };

    AssetBrowserPageTest()
    {
        guiNode.appendChild (browser, nullptr);
        // Steps left over from an earlier test would otherwise turn up in undoStepNames().
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // Drops the steps the test made, which would otherwise keep hold of its nodes after the
    // fixture is gone.
    ~AssetBrowserPageTest() override { KUndoManager::getInstance()->clearUndoHistory(); }

    // Looked up afresh on each call, so it follows nodes being added and removed. With no such
    // child it gives an invalid tree, which the tests read as no look having been made.
    juce::ValueTree styles() const { return root.getChildWithName (IDs::DIALOGSTYLES); }

    // Goes through all of the root's children because styles() stops at the first match and would
    // not show a duplicate.
    int countStyleNodes() const
    {
        int n = 0;

        for (const auto& child : root)
            n += child.hasType (IDs::DIALOGSTYLES) ? 1 : 0;

        return n;
    }

    static juce::StringArray presetStyleLabels()
    {
        juce::StringArray labels ("Opacity");

        for (const auto& c : assetBrowserPageColourCases)
            labels.add (c.label);

        return labels;
    }

    // The order is the one the index in the slider and switch test relies on: base rows, then
    // sliders, then switches.
    static juce::StringArray presetControlLabels()
    {
        juce::StringArray labels{ "Trigger Panel ID", "Visible" };

        for (const auto& c : assetBrowserPageSliderCases)
            labels.add (c.label);

        for (const auto& c : assetBrowserPageToggleCases)
            labels.add (c.label);

        return labels;
    }
};
} // namespace

// The mode has to match exactly: a capital letter or a trailing space makes it an ordinary
// browser. The preset case stands last so that its style node is still there for the checks after
// the loop.
TEST_F (AssetBrowserPageTest, OnlyAPresetBrowserGetsTheDialogLookAndBuildingWritesNothing)
{
    struct Case
    {
        juce::var mode; // void: no browserMode
        bool preset;
    };

    for (const auto& c : { Case{ {}, false }, Case{ "expansion", false }, Case{ "Preset", false },
                           Case{ "preset ", false }, Case{ "preset", true } })
    {
        SCOPED_TRACE (c.mode.toString());
        // Each case starts without a style node, whatever the one before it left. Removing an
        // invalid tree does nothing.
        root.removeChild (styles(), nullptr);

        if (c.mode.isVoid())
            browser.removeProperty (IDs::browserMode, nullptr);
        else
            browser.setProperty (IDs::browserMode, c.mode, nullptr);

        // A deep copy is needed: a second handle would share the browser's data and change along
        // with it, so the comparison below could not fail.
        const auto browserBefore = browser.createCopy();
        auto sections = createAssetBrowserSections (browser, root);

        // Shown as the panel shows them, then given the time the bound values take.
        for (auto* list : { &sections.general, &sections.style, &sections.control })
            for (auto* row : *list)
                row->refresh();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        EXPECT_EQ (rowNames (sections.general), assetBrowserPageGeneral);
        EXPECT_TRUE (browser.isEquivalentTo (browserBefore));
        // Holds for the preset case too, where the build does add a node: it must go in without an
        // undo step.
        EXPECT_TRUE (undoStepNames().isEmpty()) << undoStepNames().joinIntoString (", ");

        if (! c.preset)
        {
            EXPECT_EQ (rowNames (sections.style), juce::StringArray ("Opacity"));
            EXPECT_EQ (rowNames (sections.control), juce::StringArray ({ "Trigger Panel ID", "Visible" }));
            EXPECT_FALSE (styles().isValid());
            continue;
        }

        EXPECT_EQ (rowNames (sections.style), presetStyleLabels());
        EXPECT_EQ (rowNames (sections.control), presetControlLabels());
        ASSERT_TRUE (styles().isValid());
        EXPECT_EQ (root.indexOf (styles()), root.getNumChildren() - 1) << "appended as the root's last child";
        // Defaults belong to the rows and are not stored, so a newly made look has no properties.
        EXPECT_EQ (styles().getNumProperties(), 0) << styles().toXmlString();
    }

    // A preset browser's page found again uses the node it made; without a project it has none.
    createAssetBrowserSections (browser, root);
    EXPECT_EQ (countStyleNodes(), 1);
    // The two rows are Trigger Panel ID and Visible. With an invalid root there is no node to keep
    // a look on, so the 40 sliders and switches are left out even though the mode is preset.
    EXPECT_EQ (createAssetBrowserSections (browser, {}).control.size(), 2);
}

// The project gets a tab with id 7 and a panel with id p-main, so that both placement rows have an
// item at index 1. Choosing it must store the id, not the name on show.
TEST_F (AssetBrowserPageTest, TheBaseRowsEditTheBrowserInOneUndoStepEach)
{
    juce::ValueTree container (IDs::TABBEDCONTAINER);
    container.setProperty (IDs::tabbedContainerIndex, 1, nullptr);
    juce::ValueTree tabs (IDs::TABS), tab ("TAB");
    tab.setProperty (IDs::tabName, "Presets", nullptr);
    tab.setProperty (IDs::tabId, "7", nullptr);
    tabs.appendChild (tab, nullptr);
    container.appendChild (tabs, nullptr);
    guiNode.appendChild (container, nullptr);
    juce::ValueTree panel (IDs::PanelContainer);
    panel.setProperty (IDs::title, "Main", nullptr);
    panel.setProperty (IDs::panelId, "p-main", nullptr);
    guiNode.appendChild (panel, nullptr);

    auto sections = createAssetBrowserSections (browser, root);

    // A browser without mode or visibility is a shown expansion browser.
    EXPECT_EQ (shownInspectorPageItem (sections.general[6]), 0);
    EXPECT_EQ (inspectorPageChoices (sections.general[6]),
               juce::StringArray ({ "Expansion Browser", "Preset Browser" }));
    EXPECT_TRUE (dynamic_cast<juce::BooleanPropertyComponent*> (sections.control[1])->getState());

    // In a choice row the number is the item to choose and the last value is what the property
    // must then hold: item 1 of Container Tab stores 7.
    auto general = inspectorPagePositionRows();
    general.push_back ({ "Container Tab", InspectorPageRow::choice, "parentTabId", 1, "7" });
    general.push_back ({ "Inside Panel", InspectorPageRow::choice, "parentPanelId", 1, "p-main" });
    general.push_back ({ "Browser Type", InspectorPageRow::choice, "browserMode", 1, "preset" });
    checkInspectorPageRows (sections.general, browser, general);
    checkInspectorPageRows (sections.style, browser,
                            { { "Opacity", InspectorPageRow::slider, "opacity", 0.25, 0.25 } });
    checkInspectorPageRows (sections.control, browser,
                            { { "Trigger Panel ID", InspectorPageRow::text, "panelId", "presets", "presets" },
                              { "Visible", InspectorPageRow::toggle, "visible", false, false } });

    // The style rows come with the next build, not with the choice.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the rows follow the undo
    EXPECT_EQ (shownInspectorPageItem (sections.general[6]), 0);
    ASSERT_TRUE (chooseInspectorPageItem (sections.general[6], 1));
    EXPECT_EQ (browser[IDs::browserMode].toString(), "preset");
    EXPECT_EQ (sections.style.size(), 1);
    // The choice writes the mode and nothing else. The style node arrives with the build below,
    // whose 16 style rows are Opacity and the 15 colours.
    EXPECT_FALSE (styles().isValid());
    EXPECT_EQ (createAssetBrowserSections (browser, root).style.size(), 16);
}

TEST_F (AssetBrowserPageTest, EachSliderAndSwitchShowsItsDefaultAndWritesItsKeyInOneStep)
{
    browser.setProperty (IDs::browserMode, "preset", nullptr);
    auto sections = createAssetBrowserSections (browser, root);
    auto styleNode = styles();
    // Stops the test on a wrong count, since the loops below pair rows with table entries purely
    // by position.
    ASSERT_EQ (sections.control.size(), 42);
    // Skips the two base rows. The index runs on from the sliders into the switches, so a row
    // added to the page without a table entry would shift each check after it.
    int index = 2;

    for (const auto& c : assetBrowserPageSliderCases)
    {
        SCOPED_TRACE (c.label);
        auto* row = dynamic_cast<ThumbSliderPropertyComponent*> (sections.control[index++]);
        ASSERT_NE (row, nullptr);
        auto& slider = row->getSlider();
        EXPECT_EQ (slider.getMinimum(), c.minimum);
        EXPECT_EQ (slider.getMaximum(), c.maximum);
        EXPECT_DOUBLE_EQ (slider.getInterval(), c.step);
        EXPECT_DOUBLE_EQ (slider.getValue(), c.fallback);

        // Past the end stops at the end.
        slider.setValue (c.maximum + 10.0, juce::sendNotificationSync);
        // For PB Corner Radius the slider is asked for 40 and the node must hold 30.
        EXPECT_DOUBLE_EQ ((double) styleNode[c.key], c.maximum);
        EXPECT_EQ (undoStepNames(), juce::StringArray (c.label));
        undoLastTransaction();
        // Undo has to take the key away again, not write the default into it; an absent key is
        // what makes the row show its fallback.
        EXPECT_TRUE (styleNode[c.key].isVoid());
        // The next row expects its own label as the only step, so the history must be empty before
        // it is edited.
        KUndoManager::getInstance()->clearUndoHistory();
    }

    for (const auto& c : assetBrowserPageToggleCases)
    {
        SCOPED_TRACE (c.label);
        auto* row = dynamic_cast<juce::BooleanPropertyComponent*> (sections.control[index++]);
        ASSERT_NE (row, nullptr);
        row->refresh();
        EXPECT_EQ (row->getState(), c.fallback);
        auto* button = findChild<juce::ToggleButton> (row);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getButtonText(), "Enabled");

        row->setState (! c.fallback);
        EXPECT_TRUE (styleNode[c.key].equals (! c.fallback));
        EXPECT_EQ (undoStepNames(), juce::StringArray (c.label));
        undoLastTransaction();
        EXPECT_TRUE (styleNode[c.key].isVoid());
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // Each undo removed the key its edit had written, so after 40 rows the node is empty again,
    // and none of those undos has detached it from the root.
    EXPECT_EQ (styleNode.getNumProperties(), 0);
    EXPECT_EQ (styleNode.getParent(), root);
}

TEST_F (AssetBrowserPageTest, EachColourOpensOnItsDefaultAndWritesItsKeyInOneStep)
{
    browser.setProperty (IDs::browserMode, "preset", nullptr);
    auto sections = createAssetBrowserSections (browser, root);
    auto styleNode = styles();
    ASSERT_EQ (sections.style.size(), 16);
    // Each colour row is shown in this window in turn, so that its selector opens from a component
    // that is on screen.
    juce::Component window;
    window.setSize (400, 30);
    window.addToDesktop (0);
    window.setVisible (true);
    // Row 0 is Opacity, which has no colour to pick.
    int index = 1;

    for (const auto& c : assetBrowserPageColourCases)
    {
        SCOPED_TRACE (c.label);
        std::unique_ptr<juce::PropertyComponent> owned (sections.style[index]);
        // Puts null in the slot without deleting the row, which the test now owns; otherwise it
        // would be deleted twice. Keeping the slot also leaves the later rows at their indices.
        sections.style.set (index++, nullptr, false);
        auto* row = dynamic_cast<ColorSelectButton*> (owned.get());
        ASSERT_NE (row, nullptr);
        row->setBounds (0, 0, 400, 25);
        window.addAndMakeVisible (*row);

        row->buttonClicked();
        auto* selector = row->getOpenSelector();
        ASSERT_NE (selector, nullptr);
        EXPECT_EQ (selector->getCurrentColour(), juce::Colour (c.fallback));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // Opening the selector leaves the look as it was.
        const auto opened = styleNode[c.key];
        // Two outcomes are accepted: nothing stored at all, or the default colour written out. Any
        // other value would mean that just looking at the colour had changed it.
        EXPECT_TRUE (opened.isVoid() ||
                     juce::Colour::fromString (opened.toString()) == juce::Colour (c.fallback))
            << opened.toString();

        selector->setCurrentColour (juce::Colour (0xff123456), juce::sendNotification);
        // The selector reports a new colour through an asynchronous change message, so the node is
        // written only once the message queue has run.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        // Colours are stored as eight hex digits with alpha first, so 0xff123456 becomes ff123456.
        EXPECT_EQ (styleNode[c.key].toString(), "ff123456");
        EXPECT_EQ (undoStepNames(), juce::StringArray (c.label));
        undoLastTransaction();
        EXPECT_TRUE (styleNode[c.key].isVoid());
        KUndoManager::getInstance()->clearUndoHistory();

        window.removeChildComponent (row);
        owned.reset(); // closes its call-out
        // Gives the closed call-out time to go away before the next row opens its own.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    window.removeFromDesktop();
}

// The first page adds the look's node and the second, built through the editor, has to find that
// same node, so that an edit on one page shows on the other.
TEST_F (AssetBrowserPageTest, TwoPresetBrowsersShareOneLookThatSurvivesAnUnrelatedUndo)
{
    browser.setProperty (IDs::browserMode, "preset", nullptr);
    juce::ValueTree second (IDs::ASSETBROWSER);
    second.setProperty (IDs::browserMode, "preset", nullptr);
    guiNode.appendChild (second, nullptr);

    // Leaves a step open while the style node is added. A node added through the undo manager
    // would join this step, and undoing the move would then remove the look as well.
    beginUndoTransaction ("Move");
    browser.setProperty (IDs::x, 40, KUndoManager::getInstance());
    auto first = createAssetBrowserSections (browser, root);
    UIEditor editor (root);
    auto other = editor.createSectionsForComponent (second);
    EXPECT_EQ (countStyleNodes(), 1);
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Move"));

    // Undoing the step before leaves the look's node in the project.
    undoLastTransaction();
    EXPECT_FALSE (browser.hasProperty (IDs::x));
    ASSERT_TRUE (styles().isValid());

    auto* radius = dynamic_cast<ThumbSliderPropertyComponent*> (findRow (first, "PB Corner Radius"));
    auto* otherRadius = dynamic_cast<ThumbSliderPropertyComponent*> (findRow (other, "PB Corner Radius"));
    ASSERT_NE (radius, nullptr);
    ASSERT_NE (otherRadius, nullptr);
    // 4 lies inside the range of 0 to 30 and differs from the default of 10, so a page that missed
    // the edit would still show 10.
    radius->getSlider().setValue (4.0, juce::sendNotificationSync);
    // Bound values report their changes asynchronously, so the other page's slider follows only
    // after the queue has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

    EXPECT_EQ ((double) styles()["presetBrowserCornerRadius"], 4.0);
    EXPECT_DOUBLE_EQ (otherRadius->getSlider().getValue(), 4.0);
    // A page built after the edit has to start from the stored 4 and not from the table's default.
    auto rebuilt = editor.createSectionsForComponent (second);
    EXPECT_DOUBLE_EQ (dynamic_cast<ThumbSliderPropertyComponent*> (findRow (rebuilt, "PB Corner Radius"))
                          ->getSlider()
                          .getValue(),
                      4.0);
    EXPECT_EQ (countStyleNodes(), 1);
}

// Goes through the row's own text editor, as typing does: 150 characters go in, the first 128 are
// kept, and closing the editor stores them as one step.
TEST_F (AssetBrowserPageTest, TriggerPanelIdTakesAtMost128TypedCharacters)
{
    auto sections = createAssetBrowserSections (browser, root);
    auto* row = findRow (sections, "Trigger Panel ID");
    ASSERT_NE (row, nullptr);
    PropertyRowWindow window (*row);
    auto* label = findChild<juce::Label> (row);
    ASSERT_NE (label, nullptr);
    label->showEditor();
    auto* editorBox = label->getCurrentTextEditor();
    ASSERT_NE (editorBox, nullptr);
    typeIntoEditor (*editorBox, juce::String::repeatedString ("p", 150));
    // The argument says whether to discard the text, so false commits what was typed.
    label->hideEditor (false);
    EXPECT_EQ (browser[IDs::panelId].toString(), juce::String::repeatedString ("p", 128));
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Trigger Panel ID"));
}

TEST_F (AssetBrowserPageTest, TheInspectorTitlesTheSelectedBrowsersSectionsByItsMode)
{
    browser.setProperty (IDs::compIndex, 1, nullptr);
    UIEditor editor (root);

    // The expansion pass has to come first: it expects no style node, and building the preset page
    // adds one that stays in the project.
    for (const auto* mode : { "expansion", "preset" })
    {
        SCOPED_TRACE (mode);
        browser.setProperty (IDs::browserMode, mode, nullptr);
        guiNode.setProperty (IDs::selectedComp, 1, nullptr);
        editor.rebuildProperties();

        const juce::String title (juce::String (mode) == "preset" ? "Preset Browser" : "Expansion Browser");
        const auto names = editor.getFirstPropertyPanel().getSectionNames();
        EXPECT_TRUE (names.contains (title + " - General")) << names.joinIntoString (", ");
        EXPECT_TRUE (names.contains (title + " - Style"));
        EXPECT_TRUE (names.contains (title + " - Control"));
        EXPECT_EQ (styles().isValid(), juce::String (mode) == "preset");
    }
}
