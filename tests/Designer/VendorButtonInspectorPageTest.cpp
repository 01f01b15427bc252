/*
 * Checks the vendor button page by editing its rows and by typing into its two multi-line text
 * rows. The fixture adds one button node beside the sibling containers, and both tests build
 * sections over that node and read the results from it.
 */
#include "Designer/VendorButtonInspectorPage.h"
#include "Designer/UIEditor.h"
#include "InspectorPageEditCases.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

namespace
{
using namespace InspectorPageTest;
using namespace InspectorPageEditCases;

struct VendorButtonInspectorPageTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree root = createBlankProjectRoot();
    juce::ValueTree guiNode = root.getChildWithName (IDs::GUI);
    juce::ValueTree vendor{ IDs::VENDORBUTTON };

    VendorButtonInspectorPageTest()
    {
        addContainerSiblings (guiNode);
        vendor.setProperty (IDs::buttonOnColor, "ff1a1a1a", nullptr);
        guiNode.appendChild (vendor, nullptr);
    }
};
} // namespace

TEST_F (VendorButtonInspectorPageTest, EveryRowEditsTheButtonItselfAsOneUndoStep)
{
    UIEditor editor (root);
    auto sections = editor.createSectionsForComponent (vendor);

    auto general = placedGeneralRows();
    // The line break must survive in the stored name, so the same text is both entered and
    // expected.
    general.push_back (
        { "Vendor Name", InspectorPageRow::text, "vendorName", "Kavrino\nAudio", "Kavrino\nAudio" });
    general.push_back ({ "Vendor URL", InspectorPageRow::text, "vendorUrl", "https://example.com/",
                         "https://example.com/" });
    checkInspectorPageRows (sections.general, vendor, general);

    checkInspectorPageRows (sections.style, vendor,
                            { { "Button Off Color", InspectorPageRow::colour, "buttonOffColor", {}, {} },
                              { "Button On Color", InspectorPageRow::colour, "buttonOnColor", {}, {} },
                              { "Text Off Color", InspectorPageRow::colour, "textOffColor", {}, {} },
                              { "Text On Color", InspectorPageRow::colour, "textOnColor", {}, {} },
                              { "Border Color", InspectorPageRow::colour, "borderColor", {}, {} } });
    // The table above gives no colour values, so two picks are spelled out here. Colours are
    // stored as hex text without leading zeros: an opaque 0xff2040c0 keeps eight digits, while
    // 0x00ff0000 with zero alpha becomes ff0000.
    checkEdits (
        sections,
        { { "Button On Color", vendor, "buttonOnColor", pickColour (juce::Colour (0xff2040c0)), "ff2040c0" },
          { "Border Color", vendor, "borderColor", pickColour (juce::Colour (0x00ff0000u)), "ff0000" } });

    checkInspectorPageRows (sections.control, vendor,
                            { { "ON/OFF View", InspectorPageRow::toggle, "toggleState", true, true } });
    auto* onOff = findChild<juce::ToggleButton> (sections.control[0]);
    ASSERT_NE (onOff, nullptr);
    EXPECT_EQ (onOff->getButtonText(), "On");
}

TEST_F (VendorButtonInspectorPageTest, TheTextRowsTakeLineBreaksAndRefuseCharactersBeyondTheirLimit)
{
    auto sections = createVendorButtonSections (vendor);

    struct Case
    {
        const char* row;
        const char* property;
        int limit;
    };

    for (const auto& c :
         { Case{ "Vendor Name", "vendorName", 500 }, Case{ "Vendor URL", "vendorUrl", 2000 } })
    {
        SCOPED_TRACE (c.row);
        // As long as the limit by itself, so with the 18 characters typed before it the text is
        // already too long. For the name, those 18 and 482 of the x's make up the 500 kept, and
        // the rest is refused along with yz.
        const auto bulk = juce::String::repeatedString ("x", c.limit);
        KUndoManager::getInstance()->clearUndoHistory();
        typeKeys ("Line one\nLine two\n", bulk, "yz") (findRow (sections, c.row));
        const auto typed = "Line one\nLine two\n" + bulk;

        const auto stored = vendor[juce::Identifier (c.property)].toString();
        EXPECT_EQ (stored.length(), c.limit);
        EXPECT_EQ (stored, typed.substring (0, c.limit));
        EXPECT_TRUE (stored.startsWith ("Line one\nLine two\nx"));
        // All the typing in one row makes a single step named after that row.
        EXPECT_EQ (undoStepNames(), juce::StringArray (c.row));
    }

    KUndoManager::getInstance()->clearUndoHistory();
}
