/*
 * Drives a design-time drop-down through a value tree: properties on a node decide which items a
 * combo box lists, how it looks and which one is selected, and a choice in the box goes back to
 * the node, the instrument tree or a canvas callback. The fixture owns the trees and the canvas,
 * makeDesign() builds the control and forces a rebuild, and the tests then change properties or
 * pick items and read the box again. Preset folders on disk and the KUndoManager instance are
 * shared state, so folders are emptied and the undo history is cleared before a test relies on
 * them. The plain tests at the end need no fixture and cover the box's own look-and-feel, the list
 * drawing and the search for the preset folder.
 */
#include "GUI/KDropDown.h"
#include "GUI/KDropDownDesign.h"
#include "GUI/KLookAndFeel.h"
#include "Parameters/FXChainPreset.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "Parameters/ParameterTables.h"
#include "TestSupport.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace
{
// Keeps the box's order, so comparing the result checks the order of the items as well as their
// texts.
juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

// JUCE reserves ID 0 for "nothing selected", which is why the expected IDs in these tests start at
// 1.
std::vector<int> itemIds (const juce::ComboBox& box)
{
    std::vector<int> ids;
    for (int i = 0; i < box.getNumItems(); ++i)
        ids.push_back (box.getItemId (i));
    return ids;
}

// Allows less than 24 steps of difference per channel, enough for blending and rounding in the
// renderer. Colours that lie close together therefore count as equal: 0x20 and 0x10 differ by 16
// and match. The alpha test applies to the first argument alone and keeps a transparent pixel from
// passing as black, so pass the drawn pixel first.
bool matchesColour (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) < 24 && std::abs (a.getGreen() - b.getGreen()) < 24 &&
           std::abs (a.getBlue() - b.getBlue()) < 24 && a.getAlpha() > 200;
}

// For thin shapes such as glyphs and arrows, whose exact pixels depend on the font and on
// antialiasing, so that a test can ask for "some" pixels of a colour instead of naming a position.
int countNear (const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += matchesColour (image.getPixelAt (x, y), colour) ? 1 : 0;
    return count;
}

/** The user's preset folders below the test home, emptied. */
juce::File presetsFolder() { return TestSupport::freshFolder ("Documents/Kavrino/Presets"); }

/** The shared canvas wired with the preset callbacks. */
struct PresetCanvas : FakeDesignCanvas
{
    std::function<void (const juce::File&)> getLoadFXPresetFileCallback() const override { return loadFX; }
    std::function<void (int)> getPresetSelectedCallback() const override { return selectPreset; }

    // Left unset, these are handed out as empty functions, which is how a test stands for a canvas
    // without that callback.
    std::function<void (const juce::File&)> loadFX;
    std::function<void (int)> selectPreset;
};

// Registered by makeDesign() and taken off again in TearDown().
struct DropDownDuplicateRecorder : KDropDownDesign::Listener
{
    void duplicateDropDown (int compIndex) override { duplicated.push_back (compIndex); }
    std::vector<int> duplicated;
};

// The tree is root with two children, instrument and gui, and the node sits below gui. The control
// has to reach the instrument tree from the node by way of their common root.
class KDropDownDesignTest : public ::testing::Test
{
protected:
    // The order of the two folders matters: the FX folder lies inside the presets folder, so
    // emptying the outer one last would take the inner one away again.
    void SetUp() override
    {
        presetsFolder();
        TestSupport::freshFolder ("Documents/Kavrino/Presets/FX Chains");

        // Not 0, so that a selection taken from the instrument can be told from the default first
        // item.
        instrument.setProperty (IDs::selectedPresetIndex, 1, nullptr);
        root.appendChild (instrument, nullptr);
        root.appendChild (gui, nullptr);
        // The index that the selection and duplicate checks expect to get back.
        node.setProperty (IDs::compIndex, 4, nullptr);
        node.setProperty (IDs::x, 10, nullptr);
        node.setProperty (IDs::y, 20, nullptr);
        node.setProperty (IDs::w, 150, nullptr);
        node.setProperty (IDs::h, 30, nullptr);
        gui.appendChild (node, nullptr);
    }

    // The canvas does not own its children, so the design is detached from it and unregistered
    // from the recorder while it still exists, and destroyed last.
    void TearDown() override
    {
        // The pointer stays null in a test that builds its own control and never calls
        // makeDesign().
        if (design != nullptr)
            design->removeListener (&recorder);
        canvas.removeAllChildren();
        design.reset();
    }

    // The reference is good until the next call or TearDown(), as either destroys the object
    // behind it. Properties that should be in the first list must be set on the node beforehand.
    KDropDownDesign& makeDesign (bool onCanvas = false)
    {
        design = std::make_unique<KDropDownDesign> (node);
        design->addListener (&recorder);

        // The design gets its parent before the rebuild below, so that this rebuild can already
        // reach the canvas. The panel switcher test depends on that order.
        if (onCanvas)
            canvas.addAndMakeVisible (*design);

        // The same numbers as x, y, w and h on the node; pixel checks further down count on 150 x
        // 30.
        design->setBounds (10, 20, 150, 30);
        design->updateDropDown();
        return *design;
    }

    juce::ValueTree root{ IDs::KAVRINO_STATE };
    juce::ValueTree instrument{ IDs::INSTRUMENT };
    juce::ValueTree gui{ IDs::GUI };
    juce::ValueTree node{ IDs::DROPDOWN };
    PresetCanvas canvas;
    DropDownDuplicateRecorder recorder;
    std::unique_ptr<KDropDownDesign> design;
};
} // namespace

// Runs a table of node settings and compares the complete list for each. There is no call to
// updateDropDown() here, so the items must be in place after construction and setTestMode().
TEST_F (KDropDownDesignTest, ListsTheItemsOfEachKind)
{
    const auto folder = presetsFolder();
    // Of the three files made here one qualifies: notes.txt has the wrong extension and
    // Deep.preset lies in a sub-folder. The expected text is the file name without its extension.
    folder.getChildFile ("Warm Pad.preset").replaceWithText ("<PRESET/>");
    folder.getChildFile ("notes.txt").replaceWithText ("not a preset");
    folder.getChildFile ("Nested").getChildFile ("Deep.preset").create();

    // Taken from the parameter table instead of being spelled out, so the row follows the table
    // when choices are added.
    const auto filterChoices = getParameterChoices (findParameterIndex ("Filter Type"));
    const auto pseudoName = getParameterDisplayName (kPresetParameterCount);
    // With no choices the row would expect an empty list and could pass without having checked
    // anything.
    ASSERT_FALSE (filterChoices.isEmpty());

    struct Case
    {
        const char* what;
        juce::String link;
        // Empty means that the node lacks the property, which is a different case from a stored 0.
        std::optional<int> presetType;
        bool testMode;
        juce::StringArray expected;
    };

    // A presetType of 1 wins over the link: "Filter Type" with type 1 gives the FX placeholder and
    // not the filter choices. A link that names no list becomes the single item itself, so
    // "filterType" lists "filterType" while the display name "Filter Type" lists the choices.
    const std::vector<Case> cases{
        { "rate divisions",
          "arpRateSyncDiv",
          {},
          false,
          { "1/64", "1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4T", "1/4", "1/2", "1/1" } },
        { "rate mode", "arpRateSyncMode", {}, false, { "Hz", "Sync" } },
        { "parameter by display name", "Filter Type", {}, false, filterChoices },
        { "parameter by id lists only the link", "filterType", {}, false, { "filterType" } },
        { "pseudo-parameter", pseudoName, {}, false, { pseudoName } },
        { "parameter without choices", "Master Volume", {}, false, { "Master Volume" } },
        { "unknown control", "someControl", {}, false, { "someControl" } },
        { "no link", "", {}, false, { "Select Parameter" } },
        { "preset files, no sub-folders", "presetSelect", {}, false, { "Warm Pad" } },
        { "preset files, spelled out", "Preset Select", 0, false, { "Warm Pad" } },
        { "FX presets outside test mode", "presetSelect", 1, false, { "FX Presets (Test Mode Only)" } },
        { "FX presets whatever the link", "Filter Type", 1, false, { "FX Presets (Test Mode Only)" } },
        { "FX presets in test mode, none there", "", 1, true, { "No FX Presets Found" } },
    };

    for (const auto& c : cases)
    {
        // The control of the previous row is already destroyed at this point, so these changes
        // reach no live listener.
        node.setProperty (IDs::linkID, c.link, nullptr);
        // The node is shared by all rows, so a row without a type has to remove the property, or
        // the type of the row before would still apply.
        if (c.presetType)
            node.setProperty (IDs::presetType, *c.presetType, nullptr);
        else
            node.removeProperty (IDs::presetType, nullptr);

        KDropDownDesign dropDown (node);
        dropDown.setTestMode (c.testMode);
        ASSERT_NE (dropDown.getDropDown(), nullptr) << c.what;
        EXPECT_EQ (itemTexts (*dropDown.getDropDown()), c.expected) << c.what;

        // IDs run from 1 without gaps, so "Hz" and "Sync" must have the IDs 1 and 2.
        std::vector<int> expectedIds;
        for (int i = 1; i <= c.expected.size(); ++i)
            expectedIds.push_back (i);
        EXPECT_EQ (itemIds (*dropDown.getDropDown()), expectedIds) << c.what;
    }
}

// Goes from an empty folder to a filled one and then makes a choice twice, first without and then
// with the canvas callback, because the callback decides who stores the selected index.
TEST_F (KDropDownDesignTest, PresetListFollowsFolderAndInstrumentTree)
{
    node.setProperty (IDs::linkID, "presetSelect", nullptr);
    auto& d = makeDesign();
    // The placeholder is a real item, so the count is 1 and not 0 before the files appear.
    EXPECT_EQ (itemTexts (*d.getDropDown()), juce::StringArray{ "No Presets" });

    const auto folder = presetsFolder();
    for (const auto* name : { "A.preset", "B.preset", "C.preset" })
        folder.getChildFile (name).replaceWithText ("<PRESET/>");

    // New files show only after the next rebuild.
    EXPECT_EQ (d.getDropDown()->getNumItems(), 1);
    d.updateDropDown();
    // Three items give the instrument's index 1 a place that is neither the first nor the last.
    EXPECT_EQ (d.getDropDown()->getNumItems(), 3);
    EXPECT_EQ (d.getDropDown()->getSelectedItemIndex(), 1) << "the instrument's selectedPresetIndex";

    // Without the canvas's callback a choice goes into the instrument tree, without undo.
    canvas.addAndMakeVisible (d);
    // Anything left in the shared history would make canUndo() true whatever the choice below
    // does.
    KUndoManager::getInstance()->clearUndoHistory();
    // The synchronous notification runs the change handler before the call returns, so the trees
    // can be read on the next line without pumping messages.
    d.getDropDown()->setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ ((int) instrument[IDs::selectedPresetIndex], 2);
    // The stored value is index / (count - 1), here 2 / 2 = 1.
    EXPECT_FLOAT_EQ ((float) node[IDs::componentValue], 1.0f);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());

    // With it the canvas selects, and the tree is left to it.
    std::vector<int> chosen;
    // The canvas is a fixture member and keeps this lambda after the local vector is gone, so
    // nothing may pick a preset once the test body has ended.
    canvas.selectPreset = [&chosen] (int index) { chosen.push_back (index); };
    d.getDropDown()->setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (chosen, std::vector<int>{ 0 });
    // Still the 2 from the choice before: with a callback in place the control leaves the index
    // alone, though it does write its own componentValue.
    EXPECT_EQ ((int) instrument[IDs::selectedPresetIndex], 2);
    EXPECT_FLOAT_EQ ((float) node[IDs::componentValue], 0.0f);
}

// Covers the FX list in both modes and the way a chosen name is turned back into a file for the
// canvas.
TEST_F (KDropDownDesignTest, FXPresetsOnlyInTestModeAndLoadThroughCanvas)
{
    const auto fxFolder = TestSupport::freshFolder ("Documents/Kavrino/Presets/FX Chains");
    fxFolder.getChildFile ("Crunch.fxpreset").replaceWithText ("<FX_PRESET/>");
    fxFolder.getChildFile ("Wide.fxpreset").replaceWithText ("<FX_PRESET/>");
    node.setProperty (IDs::presetType, 1, nullptr);

    std::vector<juce::File> loaded;
    canvas.loadFX = [&loaded] (const juce::File& f) { loaded.push_back (f); };

    auto& d = makeDesign (true);
    // Two files are there, yet outside test mode the folder's contents are not listed.
    EXPECT_EQ (itemTexts (*d.getDropDown()), juce::StringArray{ "FX Presets (Test Mode Only)" });

    // Switching the mode rebuilds the list by itself; no updateDropDown() follows.
    d.setTestMode (true);
    auto names = itemTexts (*d.getDropDown());
    // Sorted so that the comparison does not depend on the order in which the folder is listed.
    // For the same reason the loaded file is compared further down with the item's text and not
    // with a fixed name.
    names.sort (false);
    EXPECT_EQ (names, (juce::StringArray{ "Crunch", "Wide" }));

    // Starts as false so that a true result can only come from the call.
    bool takesClicks = false, children = false;
    d.getDropDown()->getInterceptsMouseClicks (takesClicks, children);
    EXPECT_TRUE (takesClicks) << "test mode plays the box";

    d.getDropDown()->setSelectedItemIndex (1, juce::sendNotificationSync);
    // Stops the test here if nothing was loaded, since the next line reads the first element.
    ASSERT_EQ (loaded.size(), 1u);
    EXPECT_EQ (loaded[0].getFileNameWithoutExtension(), d.getDropDown()->getItemText (1));
    // With two items index 1 is the last one: 1 / (2 - 1) = 1.
    EXPECT_FLOAT_EQ ((float) node[IDs::componentValue], 1.0f);

    // A file removed since the rebuild loads nothing; the value is still written.
    for (const auto& f : KDropDownDesign::listPresetFiles (fxFolder, "*.fxpreset"))
        f.deleteFile();
    // Deleting files does not rebuild the box, so it still has both items and index 0 can be
    // chosen.
    d.getDropDown()->setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (loaded.size(), 1u);
    EXPECT_FLOAT_EQ ((float) node[IDs::componentValue], 0.0f);
}

// The index is value * (count - 1), rounded and kept within the list. With five items 0.375 gives
// 1.5 and selects 2, 0.124 gives 0.496 and selects 0, and 0.125 gives exactly 0.5 and selects 1,
// so halves go up and not to the even neighbour. 1.7 and -3.0 lie outside the range and end at the
// last and the first item.
TEST_F (KDropDownDesignTest, NormalisedValueSelectsRoundedIndex)
{
    node.setProperty (IDs::linkID, "Arp Mode", nullptr); // five choices
    auto& d = makeDesign();
    // The indices in the table below hold for five items and no other number.
    ASSERT_EQ (d.getDropDown()->getNumItems(), 5);

    for (const auto& [value, expected] : std::vector<std::pair<float, int>>{ { 0.375f, 2 },
                                                                             { 0.0f, 0 },
                                                                             { 0.124f, 0 },
                                                                             { 0.125f, 1 },
                                                                             { 1.7f, 4 },
                                                                             { -3.0f, 0 },
                                                                             { 1.0f, 4 } })
    {
        d.setNormalizedValue (value);
        EXPECT_EQ (d.getDropDown()->getSelectedItemIndex(), expected) << value;
    }

    // The node's value is applied at the rebuild and on every change.
    node.setProperty (IDs::componentValue, 0.5f, nullptr);
    EXPECT_EQ (d.getDropDown()->getSelectedItemIndex(), 2);
    // A missing value counts as 0 and selects the first item; the box does not stay at index 2.
    node.removeProperty (IDs::componentValue, nullptr);
    EXPECT_EQ (d.getDropDown()->getSelectedItemIndex(), 0);
    // 0.75 * 4 = 3, and the rebuild that follows must arrive at the same item.
    node.setProperty (IDs::componentValue, 0.75f, nullptr);
    d.updateDropDown();
    EXPECT_EQ (d.getDropDown()->getSelectedItemIndex(), 3);

    node.setProperty (IDs::linkID, "someControl", nullptr); // a single item
    // With one item count - 1 is 0, so any value ends at index 0.
    d.setNormalizedValue (0.9f);
    EXPECT_EQ (d.getDropDown()->getSelectedItemIndex(), 0);
}

// The way back from index to value: 3 / (5 - 1) = 0.75.
TEST_F (KDropDownDesignTest, LinkedChoiceWritesValueWithoutUndo)
{
    node.setProperty (IDs::linkID, "Arp Mode", nullptr);
    auto& d = makeDesign();
    auto* undo = KUndoManager::getInstance();
    undo->clearUndoHistory();

    d.getDropDown()->setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ ((float) node[IDs::componentValue], 0.75f);
    EXPECT_FALSE (undo->canUndo());
    // Writing the value notifies the control as a listener of its own node, and turning 0.75 back
    // into an index must not move the selection.
    EXPECT_EQ (d.getDropDown()->getSelectedItemIndex(), 3);

    // A single item always writes 0.
    node.setProperty (IDs::linkID, "someControl", nullptr);
    // A combo box reports a choice only when the selection changes. Clearing it silently first
    // makes the next line a real change; without this, picking index 0 again would send nothing.
    d.getDropDown()->setSelectedId (0, juce::dontSendNotification);
    d.getDropDown()->setSelectedItemIndex (0, juce::sendNotificationSync);
    // Here count - 1 is 0, so the usual division has no result and a plain 0 is expected.
    EXPECT_FLOAT_EQ ((float) node[IDs::componentValue], 0.0f);
}

// Targets on the node turn the drop-down into a switch between panels. It then takes its items
// from the targets and labels, and a choice shows one panel and hides the others.
TEST_F (KDropDownDesignTest, PanelSwitcherShowsTheChosenPanel)
{
    // The blank before b is deliberate: the panel names the canvas receives must be trimmed.
    node.setProperty (IDs::dropdownPanelTargets, "a, b,c", nullptr);
    // The empty middle label keeps its place and falls back to the target b. If empty tokens were
    // dropped, "Three" would move up to the second panel.
    node.setProperty (IDs::dropdownItems, "One,,Three", nullptr);
    node.setProperty (IDs::bgColor, "ffff0000", nullptr);
    // On a linked drop-down with three items this value would select the last one, so index 0
    // below shows that it is not used.
    node.setProperty (IDs::componentValue, 1.0f, nullptr);
    auto& d = makeDesign (true);

    ASSERT_TRUE (d.isPanelSwitcher());
    EXPECT_EQ (itemTexts (*d.getDropDown()), (juce::StringArray{ "One", "b", "Three" }));
    EXPECT_EQ (itemIds (*d.getDropDown()), (std::vector<int>{ 1, 2, 3 }));
    EXPECT_EQ (d.getDropDown()->getSelectedItemIndex(), 0) << "componentValue is not applied";
    EXPECT_NE (d.getDropDown()->findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xffff0000))
        << "nor are the colours";

    using Shown = std::vector<std::pair<juce::String, bool>>;
    // One entry per target in list order, sent by the rebuild itself before anything is chosen.
    EXPECT_EQ (canvas.panels, (Shown{ { "a", true }, { "b", false }, { "c", false } }));

    bool takesClicks = false, children = false;
    d.getDropDown()->getInterceptsMouseClicks (takesClicks, children);
    EXPECT_TRUE (takesClicks) << "a panel switcher is played while editing too";

    // Drops the entries of the first rebuild, so that the comparison below sees just those caused
    // by the choice.
    canvas.panels.clear();
    KUndoManager::getInstance()->clearUndoHistory();
    d.getDropDown()->setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (canvas.panels, (Shown{ { "a", false }, { "b", false }, { "c", true } }));
    EXPECT_FLOAT_EQ ((float) node[IDs::componentValue], 1.0f);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());

    // A label change alone does not rebuild; a token that trims to nothing is named by position.
    node.setProperty (IDs::dropdownItems, "X,Y,Z", nullptr);
    EXPECT_EQ (d.getDropDown()->getItemText (0), "One");
    node.setProperty (IDs::dropdownPanelTargets, "p1, ,p3", nullptr);
    node.setProperty (IDs::dropdownItems, "", nullptr);
    d.updateDropDown();
    // Positions in the fallback name count from 1, so the blank second token becomes "Panel 2",
    // and it keeps its slot so that p3 stays third.
    EXPECT_EQ (itemTexts (*d.getDropDown()), (juce::StringArray{ "p1", "Panel 2", "p3" }));
}

// Checks the look twice, as settings on the box and as drawn pixels, and then which property
// changes lead to a rebuild.
TEST_F (KDropDownDesignTest, DrawsFromTheNodeAndRedrawsWhenItChanges)
{
    node.setProperty (IDs::linkID, "arpRateSyncMode", nullptr);
    // Background, text, outline and arrow get four colours that lie far apart, so a pixel within
    // the tolerance can belong to one of them only.
    node.setProperty (IDs::bgColor, "ffff0000", nullptr);
    node.setProperty (IDs::textColor, "ff00ff00", nullptr);
    node.setProperty (IDs::outlineColor, "ff0000ff", nullptr);
    node.setProperty (IDs::arrowColor, "ffffff00", nullptr);
    // JUCE's placeholder name for the default sans-serif font, so drawing does not depend on a
    // particular installed font.
    node.setProperty (IDs::dropDownTypeface, "<Sans-Serif>", nullptr);
    auto& d = makeDesign();

    auto* first = d.getDropDown();
    ASSERT_NE (first, nullptr);
    // No componentValue is set, so the first item is selected, and it also supplies the text for
    // the pixel checks.
    EXPECT_EQ (first->getText(), "Hz");
    EXPECT_EQ (first->getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (first->getKLookAndFeel().typefaceName, "<Sans-Serif>");
    EXPECT_EQ (first->getKLookAndFeel().highlightColour, juce::Colour (0xff0000ff)) << "outline by default";
    EXPECT_EQ (first->getKLookAndFeel().popupBackgroundColour, juce::Colour (0xffff0000))
        << "bgColor by default";
    EXPECT_EQ (first->getBounds(), d.getLocalBounds());

    // At scale 1 pixel positions equal component positions in the 150 x 30 box. Column 75 is the
    // middle, to the right of the short left-aligned text; row 0 lies on the outline and row 5 on
    // the background.
    auto shot = first->createComponentSnapshot (first->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (matchesColour (shot.getPixelAt (75, 5), juce::Colour (0xffff0000))) << "background";
    EXPECT_TRUE (matchesColour (shot.getPixelAt (75, 0), juce::Colour (0xff0000ff))) << "outline";
    // A handful of pixels is enough here, as antialiased edges fall outside the tolerance.
    EXPECT_GT (countNear (shot, juce::Colour (0xffffff00)), 5) << "arrow";
    EXPECT_GT (countNear (shot, juce::Colour (0xff00ff00)), 5) << "text";

    node.setProperty (IDs::bgColor, "ff202020", nullptr);
    node.setProperty (IDs::centeredText, true, nullptr);
    // Fetched again because a rebuild may put another box in place; the earlier pointer must not
    // be used after the properties have changed.
    auto* second = d.getDropDown();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getJustificationType(), juce::Justification::centred);
    shot = second->createComponentSnapshot (second->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (matchesColour (shot.getPixelAt (75, 5), juce::Colour (0xff202020)));
    // No red pixel may remain, so nothing of the old background is drawn any more.
    EXPECT_EQ (countNear (shot, juce::Colour (0xffff0000)), 0);

    // Only the listed properties rebuild.
    node.setProperty (IDs::popupHighlightColor, "ffabcdef", nullptr);
    EXPECT_EQ (d.getDropDown()->getKLookAndFeel().highlightColour, juce::Colour (0xff0000ff));
    // The link is one of the properties that rebuild, and that rebuild also picks up the highlight
    // colour set before it, which had no effect until now.
    node.setProperty (IDs::linkID, "arpRateSyncDiv", nullptr);
    EXPECT_EQ (d.getDropDown()->getKLookAndFeel().highlightColour, juce::Colour (0xffabcdef));
    EXPECT_EQ (d.getDropDown()->getNumItems(), 10);
}

// Follows one control through live mode and back to editing, then through its menu. The steps
// build on each other, and removal comes last because it takes the node out of the tree.
TEST_F (KDropDownDesignTest, EditingPressesMenuAndModes)
{
    auto& d = makeDesign();
    auto* undo = KUndoManager::getInstance();
    undo->clearUndoHistory();

    // Starts as true so that the false expected below must come from the call.
    bool takesClicks = true, children = true;
    d.getDropDown()->getInterceptsMouseClicks (takesClicks, children);
    // While editing, the box lets clicks through, so that a press reaches the design around it and
    // selects it.
    EXPECT_FALSE (takesClicks);

    d.setLiveMode (true);
    d.getDropDown()->getInterceptsMouseClicks (takesClicks, children);
    EXPECT_TRUE (takesClicks);
    d.mouseDown (pressAt (d, { 20.0f, 10.0f }));
    // Checked before any editing press, while the property cannot have been set by one.
    EXPECT_FALSE (gui.hasProperty (IDs::selectedComp)) << "a live press is ignored";

    d.setLiveMode (false);
    d.mouseDown (pressAt (d, { 20.0f, 10.0f }));
    EXPECT_EQ ((int) gui[IDs::selectedComp], 4);
    EXPECT_TRUE (undo->canUndo()) << "selected without a canvas through the undo manager";

    EXPECT_EQ (menuItemTexts (d.buildMenuForOpening()),
               "Drop-down Actions:|Duplicate Drop-down|Disconnect|Remove Drop-down");

    d.handleMenuResult (KDropDownDesign::duplicateResult);
    EXPECT_EQ (recorder.duplicated, std::vector<int>{ 4 });

    d.setDropDownIndex (7);
    EXPECT_EQ ((int) node[IDs::dropDownIndex], 7);

    d.handleMenuResult (KDropDownDesign::removeResult);
    // Removal detaches the node from its parent; the tree object itself lives on, because the
    // fixture holds a reference to it.
    EXPECT_FALSE (node.getParent().isValid());
}

// The defaults of a box that no design has configured.
TEST (KDropDownTest, OwnsItsLookAndFeel)
{
    KDropDown box;
    EXPECT_TRUE (box.getName().isEmpty());
    // Compares addresses: the box must use the very object that getKLookAndFeel() hands out, or
    // changes made there would not show.
    EXPECT_EQ (&box.getLookAndFeel(), &box.getKLookAndFeel());

    const auto& look = box.getKLookAndFeel();
    EXPECT_EQ (look.typefaceName, "Arial");
    EXPECT_EQ (look.popupBackgroundColour, juce::Colour (0xff151515));
    EXPECT_EQ (look.highlightColour, juce::Colour (0xffff9500));
}

TEST (KDropDownTest, LookAndFeelDrawsTheList)
{
    KLookAndFeel look;
    look.popupBackgroundColour = juce::Colour (0xff102030);
    look.highlightColour = juce::Colour (0xffff0000);

    // Cleared to transparent, so a colour found later must have been drawn.
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    {
        // The inner scope ends the graphics context before the pixels are read.
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, 100, 60);
    }
    EXPECT_TRUE (matchesColour (image.getPixelAt (50, 30), juce::Colour (0xff102030)));
    // The background's red is 0x10 and the highlight's 0xff. The outline may be blended, so a
    // clear shift towards red is all that is asked for.
    EXPECT_GT (image.getPixelAt (0, 30).getRed(), 0x60) << "the outline in the highlight colour";

    {
        juce::Graphics g (image);
        // The flags are separator, active, highlighted, ticked and sub-menu. This is a highlighted
        // item in rows 0 to 19; the next call draws a separator in rows 20 to 39 that is marked as
        // highlighted too.
        look.drawPopupMenuItem (g, { 0, 0, 100, 20 }, false, true, true, false, false, "Item", {}, nullptr,
                                nullptr);
        look.drawPopupMenuItem (g, { 0, 20, 100, 20 }, true, true, true, false, false, {}, {}, nullptr,
                                nullptr);
    }
    // Far to the right, away from the glyphs of the item text.
    EXPECT_TRUE (matchesColour (image.getPixelAt (90, 10), juce::Colour (0xffff0000))) << "highlighted row";
    EXPECT_TRUE (matchesColour (image.getPixelAt (1, 10), juce::Colour (0xff102030)))
        << "reduced by 2 pixels";
    EXPECT_TRUE (matchesColour (image.getPixelAt (50, 25), juce::Colour (0xff102030)))
        << "separator row left alone";
    // The middle of the separator's rows: 20 + 20 / 2 = 30. An exact comparison is used because a
    // faint line could fall within the tolerance of matchesColour().
    EXPECT_NE (image.getPixelAt (50, 30), juce::Colour (0xff102030)) << "separator line";
}

// The search climbs from a start folder and takes the nearest match, and falls back to the
// documents folder when it finds none. The steps depend on their order, as each adds or removes
// folders that change the next result.
TEST (KDropDownTest, PresetFolderSearch)
{
    const auto base = TestSupport::freshFolder ("PresetSearch");
    const auto start = base.getChildFile ("one/two/three");
    start.createDirectory();

    // Nothing beside the program: the documents folder, the shared one when only that exists.
    const auto shared = TestSupport::freshFolder ("Documents/Kavrino/Presets");
    EXPECT_EQ (KDropDownDesign::findPresetsFolder ("Acme", "Synth", start), shared);
    // Falling back to the shared folder must not create a folder for the requested name on the
    // way.
    EXPECT_FALSE (TestSupport::testHome().getChildFile ("Documents/Acme").exists());

    // With the shared folder gone and Documents/Acme present, the search settles on the named
    // folder and creates the missing levels below it.
    shared.getParentDirectory().deleteRecursively();
    TestSupport::freshFolder ("Documents/Acme");
    const auto created = KDropDownDesign::findPresetsFolder ("Acme", "Synth", start);
    EXPECT_EQ (created.getFullPathName(),
               TestSupport::testHome().getChildFile ("Documents/Acme/Synth/Presets").getFullPathName());
    EXPECT_TRUE (created.isDirectory());
    // An empty second name leaves out its level, giving Acme/Presets and not Acme//Presets.
    EXPECT_EQ (getFXPresetFolderFrom ("Acme", "", start).getFullPathName(),
               TestSupport::testHome().getChildFile ("Documents/Acme/Presets/FX Chains").getFullPathName());

    // Two candidates at different heights: the one in "two" is a level closer to the start folder
    // than the one in "one/Assets", so it has to win.
    base.getChildFile ("one/Assets/Presets").createDirectory();
    base.getChildFile ("one/two/Presets/FX").createDirectory();
    EXPECT_EQ (KDropDownDesign::findPresetsFolder ("Acme", "Synth", start),
               base.getChildFile ("one/two/Presets"));
    EXPECT_EQ (getFXPresetFolderFrom ("Acme", "", start), base.getChildFile ("one/two/Presets/FX"));

    // Closer still, directly in the start folder, so it beats the FX folder inside the Presets
    // folder one level up.
    base.getChildFile ("one/two/three/FX Presets").createDirectory();
    EXPECT_EQ (getFXPresetFolderFrom ("Acme", "", start), base.getChildFile ("one/two/three/FX Presets"));

    // Names that would leave the documents folder find nothing.
    EXPECT_EQ (KDropDownDesign::findPresetsFolder ("..", "", TestSupport::testHome()), juce::File());
    // A separator inside a name would add a level to the path. The search starts at the test home
    // because from the deeper start folder it would meet one/two/Presets first, whatever the names
    // are.
    EXPECT_EQ (KDropDownDesign::findPresetsFolder ("Acme", "a/b", TestSupport::testHome()), juce::File());
}
