/*
 * Tests the functions that build the nodes of a template: captions, labels, knobs, faders,
 * buttons, keyboards, panels, tabbed containers and the browser group. Most of them take running
 * counters by reference, store the current value in the node and advance it, so the order of calls
 * decides the numbers, and the tests check node and counter together. Property names are compared
 * in order as well, because that order ends up in the saved form. Tests whose nodes refer to
 * artwork run in a fixture with its own application data folder, where the stored paths and the
 * image files can be inspected.
 */
#include "Assets/TemplateNodeBuilders.h"
#include "ScopedAppDataFolder.h"

#include <GUI/SafeImageReader.h>
#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

#include <tuple>

namespace
{
// Lists the names in stored order, which is the order in which they were first set. A builder that
// sets the same properties in another sequence therefore fails, and its saved XML would differ
// too.
juce::String builderPropertyNames (const juce::ValueTree& node)
{
    juce::StringArray names;
    for (int i = 0; i < node.getNumProperties(); ++i)
        names.add (node.getPropertyName (i).toString());
    return names.joinIntoString (" ");
}

// Reads the four bounds as ints. A missing property reads as 0, so a forgotten one shows as a
// wrong rectangle.
juce::Rectangle<int> builderBounds (const juce::ValueTree& node)
{
    return { (int) node[IDs::x], (int) node[IDs::y], (int) node[IDs::w], (int) node[IDs::h] };
}

// The counters of one template under build, each at its own start so that mix-ups show.
struct BuilderCounters
{
    int comp = 20, knob = 3, fader = 5, button = 7, label = 11, dropDown = 2, browser = 4, tabbed = 0,
        panel = 6;
};
} // namespace

TEST (TemplateNodeBuildersTest, CaptionsAreAsWideAsTheirTextWithinFourteenToThirtyMoreThanTheControl)
{
    struct Case
    {
        const char* text;
        double fontHeight;
        int controlSize;
        int gap;
        juce::Rectangle<int> expected; // for a control at (100, 200)
    };

    // The width is the text's width plus 14, held between s + 14 and s + 30, and the caption is
    // centred under the control. For ATTACK with s = 56 the lower limit 70 applies, so x = 100 -
    // (70 - 56) / 2 = 93. The top is the control's lower edge plus the gap, 200 + 56 + 4 = 260,
    // and the height is the font height plus 8, here 19.
    const Case cases[] = {
        { "ATTACK", 11.0, 56, 4, { 93, 260, 70, 19 } },                        // narrower than s + 14
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", 9.0, 54, 3, { 85, 257, 84, 17 } }, // capped at s + 30
        { "RESONANCE", 11.0, 56, 5, { 91, 261, 75, 19 } }, // 61 + 14; odd width halves down
        { "", 5.0, 40, 0, { 93, 240, 54, 16 } },           // never lower than 16
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Passed by reference: the node gets the old values 4 and 9, and the counters come back as
        // 5 and 10, ready for the next node.
        int labelIndex = 4, compIndex = 9;
        const auto caption = createCaptionLabelNode (labelIndex, compIndex, 100, 200, c.controlSize, c.text,
                                                     c.fontHeight, "ff010203", c.gap);

        EXPECT_EQ (builderBounds (caption), c.expected);
        EXPECT_EQ ((int) caption[IDs::labelIndex], 4);
        EXPECT_EQ ((int) caption[IDs::compIndex], 9);
        EXPECT_EQ (labelIndex, 5);
        EXPECT_EQ (compIndex, 10);
        EXPECT_EQ (caption[IDs::text].toString(), c.text);
        EXPECT_EQ (caption[IDs::textColor].toString(), "ff010203");
        EXPECT_DOUBLE_EQ ((double) caption[IDs::fontHeight], c.fontHeight);
        EXPECT_EQ (caption[IDs::labelTypeface].toString(), "Arial Regular");
        // A caption only shows text; it must not be bound to a parameter.
        EXPECT_FALSE (caption.hasProperty (IDs::linkID));
    }
}

TEST (TemplateNodeBuildersTest, TemplateLabelsCarryALinkOnlyWhenGivenOne)
{
    int labelIndex = 0, compIndex = 1;
    const auto plain = createTemplateLabelNode (labelIndex, compIndex, 1, 2, 3, 4, "A", 12.0, "ffffffff", {});
    const auto linked =
        createTemplateLabelNode (labelIndex, compIndex, 1, 2, 3, 4, "B", 12.0, "ffffffff", "macro:2");

    // An empty link leaves the property out altogether, so hasProperty is the right question here;
    // reading it as text would give "" for a missing and for an empty one alike.
    EXPECT_FALSE (plain.hasProperty (IDs::linkID));
    EXPECT_EQ (linked[IDs::linkID].toString(), "macro:2");
    EXPECT_EQ ((int) linked[IDs::labelIndex], 1);
    EXPECT_EQ ((int) linked[IDs::compIndex], 2);
    EXPECT_EQ (labelIndex, 2);
    EXPECT_EQ (compIndex, 3);
}

// The artwork folder lies in a fresh application data folder, so stored paths can be checked.
struct TemplateNodeBuildersArtTest : ::testing::Test
{
    // Declared before art, which is initialised from it. Members are built in this order, so
    // swapping the two would use the folder before it exists.
    ScopedAppDataFolder appData{ "TemplateNodeBuildersArt" };
    juce::File art = appData.art();
};

TEST_F (TemplateNodeBuildersArtTest, ProfessionalKnobsAndFadersStoreParameterIdsAndTheirArtwork)
{
    const std::pair<const char*, const char*> links[] = {
        { "Filter Cutoff", "filterCutoff" }, // a display name becomes its id
        { "  Attack ", "attack" },           // trimmed first
        { "layer0Gain", "layer0Gain" },      // any other text stays
        { "macro:3", "macro:3" },
    };

    for (const auto& [given, stored] : links)
    {
        SCOPED_TRACE (given);
        // Fresh counters in each round, so the same numbers can be expected whatever the link is.
        // The component counter is shared by both kinds: the knob takes 20 and the fader, built
        // after it, 21.
        BuilderCounters n;
        const auto knob = createProfessionalKnobNode (n.knob, n.comp, 10, 20, 64, given, false);
        const auto fader = createProfessionalFaderNode (n.fader, n.comp, 30, 40, given, true);

        EXPECT_EQ (knob[IDs::linkID].toString(), stored);
        EXPECT_EQ (fader[IDs::linkID].toString(), stored);
        EXPECT_EQ ((int) knob[IDs::knobIndex], 3);
        EXPECT_EQ ((int) knob[IDs::compIndex], 20);
        EXPECT_EQ ((int) fader[IDs::faderIndex], 5);
        EXPECT_EQ ((int) fader[IDs::compIndex], 21);
        EXPECT_EQ (n.knob, 4);
        EXPECT_EQ (n.fader, 6);
        EXPECT_EQ (n.comp, 22);
    }

    BuilderCounters n;
    const auto synthKnob = createProfessionalKnobNode (n.knob, n.comp, 10, 20, 64, "attack", false);
    const auto fxKnob = createProfessionalKnobNode (n.knob, n.comp, 10, 20, 78, "attack", true);
    const auto synthFader = createProfessionalFaderNode (n.fader, n.comp, 30, 40, "attack", false);

    EXPECT_EQ (builderPropertyNames (synthKnob),
               "guiType compIndex knobIndex x y w h stripImagePath stripImageName opacity imageWidth "
               "frameHeight rotaryStartAngle rotarySweepAngle knobHardStops knobHardStart knobHardStop "
               "knobMotionMode linkID useLayerLinkID");
    EXPECT_EQ (builderBounds (synthKnob), juce::Rectangle<int> (10, 20, 64, 64));
    EXPECT_EQ (builderBounds (fxKnob), juce::Rectangle<int> (10, 20, 78, 78));
    EXPECT_EQ (synthKnob[IDs::stripImageName].toString(), "kavrino_professional_synth_knob");
    EXPECT_EQ (fxKnob[IDs::stripImageName].toString(), "kavrino_professional_fx_knob");
    EXPECT_EQ (fxKnob[IDs::stripImagePath].toString(),
               art.getChildFile ("kavrino_professional_fx_knob.png").getFullPathName());
    EXPECT_EQ ((int) synthKnob[IDs::imageWidth], 128);
    EXPECT_EQ ((int) synthKnob[IDs::frameHeight], 128);
    // Angles are in degrees around the upright position: from -135 the sweep of 270 ends at +135,
    // so the travel is symmetric.
    EXPECT_DOUBLE_EQ ((double) synthKnob[IDs::rotaryStartAngle], -135.0);
    EXPECT_DOUBLE_EQ ((double) synthKnob[IDs::rotarySweepAngle], 270.0);
    EXPECT_TRUE ((bool) synthKnob[IDs::knobHardStops]);
    EXPECT_EQ (synthKnob[IDs::knobMotionMode].toString(), "filmstrip");
    EXPECT_FALSE ((bool) synthKnob[IDs::useLayerLinkID]);
    ASSERT_EQ (synthKnob.getNumChildren(), 1);
    EXPECT_EQ (synthKnob.getChild (0).getType(), IDs::LAYERLINKIDS);

    EXPECT_EQ (
        builderPropertyNames (synthFader),
        "guiType compIndex faderIndex x y w h faderImageName faderImagePath opacity linkID useLayerLinkID");
    EXPECT_EQ (builderBounds (synthFader), juce::Rectangle<int> (30, 40, 42, 176));
    EXPECT_EQ (synthFader[IDs::faderImagePath].toString(),
               art.getChildFile ("kavrino_professional_synth_fader.png").getFullPathName());
    ASSERT_EQ (synthFader.getNumChildren(), 1);
    // Two ValueTrees are equal only if they refer to the same node. Each control needs a
    // LAYERLINKIDS child of its own, because a node can have just one parent.
    EXPECT_FALSE (synthFader.getChild (0) == synthKnob.getChild (0));
}

TEST (TemplateNodeBuildersTest, KeyboardsWriteTheirColoursInArgumentOrderAndTheKeyWidthLast)
{
    // Both indices are passed as plain values here, so this builder advances no counter and the
    // caller has to do it.
    const auto keyboard = createDefaultKeyboardNode (0, 14, 596, 630, 500, 24, 0.27, 36.0, 60.0, "fff2f6f7",
                                                     "ff08090d", "5546d8c6", "662ee8c7", "ff2ee8c7");

    EXPECT_EQ (keyboard.getType(), IDs::KEYBOARD);
    EXPECT_EQ (builderPropertyNames (keyboard),
               "guiType keyboardIndex compIndex x y w h keyRangeStart keyRangeEnd whiteNoteColor "
               "blackNoteColor lineColor keyOverColor keyDownColor keyWidth");
    EXPECT_EQ ((int) keyboard[IDs::guiType], 8);
    EXPECT_TRUE (keyboard[IDs::keyRangeStart].isDouble());
    EXPECT_DOUBLE_EQ ((double) keyboard[IDs::keyRangeEnd], 60.0);
    // The five colours are neighbouring arguments of the same type, so a swap would still compile.
    // That is why each one is checked under its own property with a value of its own.
    EXPECT_EQ (keyboard[IDs::whiteNoteColor].toString(), "fff2f6f7");
    EXPECT_EQ (keyboard[IDs::blackNoteColor].toString(), "ff08090d");
    EXPECT_EQ (keyboard[IDs::lineColor].toString(), "5546d8c6");
    EXPECT_EQ (keyboard[IDs::keyOverColor].toString(), "662ee8c7");
    EXPECT_EQ (keyboard[IDs::keyDownColor].toString(), "ff2ee8c7");
    EXPECT_DOUBLE_EQ ((double) keyboard[IDs::keyWidth], 0.27);
}

TEST_F (TemplateNodeBuildersArtTest, CaptionedKnobsAppendTheKnobThenItsCaption)
{
    juce::ValueTree gui (IDs::GUI);
    BuilderCounters n;

    addTemplateKnob (gui, n.knob, n.comp, n.label, "container_0_tab_1", 100, 200, 56, "Attack", "ATTACK",
                     "ff112233");
    addTemplateKnob (gui, n.knob, n.comp, n.label, {}, 300, 200, 56, "decay", "DECAY", "ff112233");
    // The order of the counters differs: addTemplateKnob takes knob, comp, label, while the two
    // captioned variants take knob, label, comp. All are ints, so a mix-up compiles and shows only
    // in the numbers, which is why the counters start far apart.
    addCaptionedKnob (gui, n.knob, n.label, n.comp, 400, 100, 54, "release", "RELEASE", true);
    addLargeCaptionedKnob (gui, n.knob, n.label, n.comp, 500, 100, "Filter Cutoff", "CUTOFF", false);

    ASSERT_EQ (gui.getNumChildren(), 8);
    // Four calls make four knobs and four captions: 3 + 4 = 7, 11 + 4 = 15, and eight components
    // take the shared counter from 20 to 28.
    EXPECT_EQ (n.knob, 7);
    EXPECT_EQ (n.label, 15);
    EXPECT_EQ (n.comp, 28);

    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        // Each knob comes directly before its caption, so the even children are knobs, and the
        // component numbers follow the child order without a gap.
        EXPECT_EQ (gui.getChild (i).getType(), i % 2 == 0 ? IDs::KNOB : IDs::LABEL);
        EXPECT_EQ ((int) gui.getChild (i)[IDs::compIndex], 20 + i);
    }

    const auto tabKnob = gui.getChild (0);
    const auto tabCaption = gui.getChild (1);
    EXPECT_EQ (tabKnob[IDs::parentTabId].toString(), "container_0_tab_1");
    // The caption has to carry the tab id as well, since it is a sibling of the knob and not its
    // child.
    EXPECT_EQ (tabCaption[IDs::parentTabId].toString(), "container_0_tab_1");
    EXPECT_EQ (tabKnob[IDs::linkID].toString(), "attack");
    EXPECT_EQ ((double) tabKnob[IDs::opacity], (double) 0.97f); // the single-precision value, widened
    EXPECT_EQ (tabKnob[IDs::stripImageName].toString(), "kavrino_professional_synth_knob");
    // The caption rule with a gap of 3: the minimum width 56 + 14 = 70 gives x = 100 - 7 = 93, the
    // top is 200 + 56 + 3 = 259, and the height 9 + 8 = 17.
    EXPECT_EQ (builderBounds (tabCaption), juce::Rectangle<int> (93, 259, 70, 17));
    EXPECT_DOUBLE_EQ ((double) tabCaption[IDs::fontHeight], 9.0);
    EXPECT_EQ (tabCaption[IDs::textColor].toString(), "ff112233");
    // An empty tab id adds no property to either the knob or the caption.
    EXPECT_FALSE (gui.getChild (2).hasProperty (IDs::parentTabId));
    EXPECT_FALSE (gui.getChild (3).hasProperty (IDs::parentTabId));

    const auto fxKnob = gui.getChild (4);
    const auto fxCaption = gui.getChild (5);
    EXPECT_EQ (fxKnob[IDs::stripImageName].toString(), "kavrino_professional_fx_knob");
    EXPECT_DOUBLE_EQ ((double) fxKnob[IDs::opacity], 1.0);
    // With a gap of 4: width 54 + 14 = 68, x = 400 - 7 = 393, and top 100 + 54 + 4 = 158.
    EXPECT_EQ (builderBounds (fxCaption), juce::Rectangle<int> (393, 158, 68, 19));
    EXPECT_EQ (fxCaption[IDs::textColor].toString(), "dcecf4f7");

    const auto largeKnob = gui.getChild (6);
    const auto largeCaption = gui.getChild (7);
    // The large variant takes no size argument; it always makes a knob of 78. Its caption is 78 +
    // 14 = 92 wide, starts 7 to the left and sits 5 below the knob, at 100 + 78 + 5 = 183.
    EXPECT_EQ (builderBounds (largeKnob), juce::Rectangle<int> (500, 100, 78, 78));
    EXPECT_EQ (largeKnob[IDs::linkID].toString(), "filterCutoff");
    EXPECT_EQ (builderBounds (largeCaption), juce::Rectangle<int> (493, 183, 92, 21));
    EXPECT_DOUBLE_EQ ((double) largeCaption[IDs::fontHeight], 13.0);
}

TEST_F (TemplateNodeBuildersArtTest, ToggleButtonsOfTheThreeKinds)
{
    BuilderCounters n;
    // All three kinds draw on the same two counters, so the buttons get 7, 8 and 9 and the
    // components 20, 21 and 22. In the loop below, index + 13 is simply the distance between the
    // two starting values.
    const auto text =
        addTemplateImageButton (n.button, n.comp, 10, 20, 90, 30, "Filter Cutoff", "HOLD", true);
    const auto pro = createProfessionalToggleButton (n.button, n.comp, 658, 38, 130, 34, " Filter Cutoff ",
                                                     "PreSet", true);
    const auto painted = createPaintedToggleButton (n.button, n.comp, 40, 50, 88, 23, "Attack", "FREEZE",
                                                    "dml_freeze", "ffff9f23", false);

    EXPECT_EQ (n.button, 10);
    EXPECT_EQ (n.comp, 23);

    for (const auto& [button, index] : { std::pair (text, 7), std::pair (pro, 8), std::pair (painted, 9) })
    {
        EXPECT_EQ (button.getType(), IDs::BUTTON);
        EXPECT_EQ ((int) button[IDs::buttonIndex], index);
        EXPECT_EQ ((int) button[IDs::compIndex], index + 13);
        EXPECT_TRUE ((bool) button[IDs::toggle]);
    }

    // A text button: the link as given, no images, the value following the state.
    EXPECT_EQ (builderBounds (text), juce::Rectangle<int> (10, 20, 90, 30));
    // This kind stores the link untouched. The two kinds below trim it and turn a display name
    // into its parameter id, so the same name ends up as filterCutoff there.
    EXPECT_EQ (text[IDs::linkID].toString(), "Filter Cutoff");
    EXPECT_EQ (text[IDs::text].toString(), "HOLD");
    EXPECT_EQ (text[IDs::name].toString(), "HOLD");
    EXPECT_TRUE ((bool) text[IDs::toggleState]);
    EXPECT_DOUBLE_EQ ((double) text[IDs::componentValue], 1.0);
    // An absent property and an empty one both read as "", so this only asks that no image is
    // named.
    for (auto* image : { "onImageName", "offImageName", "onImagePath", "offImagePath" })
        EXPECT_EQ (text[image].toString(), "") << image;

    // The generated professional images, named by the lower-cased key.
    EXPECT_EQ (builderBounds (pro), juce::Rectangle<int> (658, 38, 130, 34));
    EXPECT_EQ (pro[IDs::linkID].toString(), "filterCutoff");
    EXPECT_EQ (pro[IDs::onImageName].toString(), "kavrino_professional_fx_preset_on");
    EXPECT_EQ (pro[IDs::offImageName].toString(), "kavrino_professional_fx_preset_off");
    EXPECT_EQ (pro[IDs::onImagePath].toString(),
               art.getChildFile ("kavrino_professional_fx_preset_on.png").getFullPathName());
    EXPECT_EQ (pro[IDs::offImagePath].toString(),
               art.getChildFile ("kavrino_professional_fx_preset_off.png").getFullPathName());
    // The images are twice the size of the button on screen: 130 x 34 becomes 260 x 68.
    EXPECT_EQ ((int) pro[IDs::onButtonW], 260);
    EXPECT_EQ ((int) pro[IDs::offButtonH], 68);
    // The last argument of this builder picks the fx artwork and not the state; the button starts
    // switched off, with a value of 0 to match.
    EXPECT_FALSE ((bool) pro[IDs::toggleState]);
    EXPECT_DOUBLE_EQ ((double) pro[IDs::componentValue], 0.0);

    // Painted on demand under the given base name.
    EXPECT_EQ (builderBounds (painted), juce::Rectangle<int> (40, 50, 88, 23));
    EXPECT_EQ (painted[IDs::linkID].toString(), "attack");
    EXPECT_EQ (painted[IDs::text].toString(), "FREEZE");
    EXPECT_EQ (painted[IDs::onImageName].toString(), "dml_freeze_on");
    EXPECT_EQ (painted[IDs::offImagePath].toString(),
               art.getChildFile ("dml_freeze_off.png").getFullPathName());
    // Again double the size on screen: 88 x 23 gives 176 x 46, the same size that the painted
    // files themselves must have.
    EXPECT_EQ ((int) painted[IDs::onButtonW], 176);
    EXPECT_EQ ((int) painted[IDs::offButtonH], 46);
    EXPECT_FALSE ((bool) painted[IDs::toggleState]);
    EXPECT_DOUBLE_EQ ((double) painted[IDs::componentValue], 0.0);
}

TEST (TemplateNodeBuildersTest, PanelContainersStoreTheirColoursAsNumbers)
{
    BuilderCounters n;
    const auto panel = createPanelContainerNode (n.panel, n.comp, 20, 30, 400, 220, "OSC 1", "osc1",
                                                 0xcc10151bu, 0xff263238u, 0x5546d8c6u);

    EXPECT_EQ (panel.getType().toString(), "PanelContainer");
    // The size is stored twice, as width and height and again as w and h. Anything that resizes a
    // panel has to keep both pairs in step; one of each pair is checked below.
    EXPECT_EQ (builderPropertyNames (panel),
               "index compIndex x y width height w h title expanded visible panelId panelToggleGroup "
               "bgColor headerColor borderColor");
    EXPECT_EQ ((int) panel[IDs::index], 6);
    EXPECT_EQ ((int) panel[IDs::compIndex], 20);
    EXPECT_EQ (n.panel, 7);
    EXPECT_EQ (n.comp, 21);
    EXPECT_EQ ((int) panel[IDs::w], 400);
    EXPECT_EQ ((int) panel[IDs::height], 220);
    // Read as int64 because these values do not fit a signed 32-bit int: 0xff263238 is 4280693304,
    // and as an int it would turn into a negative number and no longer match.
    EXPECT_EQ ((juce::int64) panel[IDs::bgColor], (juce::int64) 0xcc10151bu);
    EXPECT_EQ ((juce::int64) panel[IDs::headerColor], (juce::int64) 0xff263238u);
    EXPECT_EQ ((juce::int64) panel[IDs::borderColor], (juce::int64) 0x5546d8c6u);
    // Other nodes keep their colours as hex strings; a panel keeps numbers, so readers must not
    // treat the two alike.
    EXPECT_FALSE (panel[IDs::bgColor].isString());
}

TEST (TemplateNodeBuildersTest, TabbedContainersNameTheirTabsAfterTheContainerCounter)
{
    BuilderCounters n;
    const juce::StringArray names{ "OSC", "FILTER", "AMP", "FX", "ARP" };
    const juce::StringArray colours{ "ff000001", "ff000002", "ff000003", "ff000004", "ff000005" };
    const juce::StringArray contents{ "cc000001", "cc000002", "cc000003", "cc000004", "cc000005" };

    const auto first =
        createTabbedContainerWithTabs (n.tabbed, n.comp, 10, 20, 600, 300, names, colours, contents);
    // One component number covers the container together with all its tabs; the tabs are told
    // apart by their ids alone.
    EXPECT_EQ (n.tabbed, 1);
    EXPECT_EQ (n.comp, 21);
    EXPECT_EQ ((int) first[IDs::tabbedContainerIndex], 0);
    EXPECT_EQ ((int) first[IDs::compIndex], 20);
    EXPECT_EQ ((int) first[IDs::guiType], 13);
    EXPECT_EQ ((int) first[IDs::activeTabIndex], 0);

    const auto tabs = first.getChildWithName (IDs::TABS);
    ASSERT_EQ (tabs.getNumChildren(), 5);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        const auto tab = tabs.getChild (i);
        EXPECT_EQ (tab.getType(), IDs::TAB);
        // The id is made of the container's number before the counter advances and the tab's
        // position. Components refer to a tab by this text, so a change to the pattern would cut
        // them off from their tab.
        EXPECT_EQ (tab[IDs::tabId].toString(), "container_0_tab_" + juce::String (i));
        EXPECT_EQ (tab[IDs::tabName].toString(), names[i]);
        EXPECT_EQ (tab[IDs::tabColor].toString(), colours[i]);
        EXPECT_EQ (tab[IDs::tabContentColor].toString(), contents[i]);
    }

    // The second container numbers its tabs after itself; missing colours fall back.
    const auto second = createTabbedContainerWithTabs (n.tabbed, n.comp, 10, 20, 600, 300, { "A", "B", "C" },
                                                       {}, { "cc0000aa" });
    EXPECT_EQ (n.tabbed, 2);
    const auto secondTabs = second.getChildWithName (IDs::TABS);
    ASSERT_EQ (secondTabs.getNumChildren(), 3);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (secondTabs.getChild (i)[IDs::tabId].toString(), "container_1_tab_" + juce::String (i));
        EXPECT_EQ (secondTabs.getChild (i)[IDs::tabColor].toString(), "ff263238");
        EXPECT_EQ (secondTabs.getChild (i)[IDs::tabContentColor].toString(), "cc0000aa");
    }

    // A container without tab names is still built and still uses up a number, so the counter
    // moves from 2 to 3.
    const auto none = createTabbedContainerWithTabs (n.tabbed, n.comp, 0, 0, 100, 100, {}, {}, {});
    EXPECT_EQ (none.getChildWithName (IDs::TABS).getNumChildren(), 0);
    EXPECT_EQ (n.tabbed, 3);
}

TEST_F (TemplateNodeBuildersArtTest, TheBrowserGroupIsTwoTogglesADropDownAndTwoHiddenBrowsers)
{
    struct Case
    {
        bool isFx;
        juce::Rectangle<int> frame;
        const char* accent;
    };

    for (const auto& c : { Case{ false, { 962, 276, 158, 132 }, "882ee8c7" },
                           Case{ true, { 750, 196, 362, 132 }, "88ff8a3d" } })
    {
        SCOPED_TRACE (c.isFx ? "fx" : "synth");
        juce::ValueTree gui (IDs::GUI);
        // Takes child position 0, as in a real template, so the five nodes of the group are found
        // at 1 to 5.
        gui.appendChild (juce::ValueTree (IDs::LAYERS), nullptr);
        BuilderCounters n;

        addBrowserToggleControls (gui, n.comp, n.browser, n.dropDown, n.button, c.isFx);

        // Two toggles, one drop-down and two browsers: the component counter rises by 5, the
        // button and browser counters by 2 each, and the drop-down counter by 1.
        EXPECT_EQ (n.comp, 25);
        EXPECT_EQ (n.button, 9);
        EXPECT_EQ (n.dropDown, 3);
        EXPECT_EQ (n.browser, 6);
        ASSERT_EQ (gui.getNumChildren(), 6);

        const auto preset = gui.getChild (1);
        const auto expansion = gui.getChild (2);
        const auto dropDown = gui.getChild (3);
        const auto presetBrowser = gui.getChild (4);
        const auto expansionBrowser = gui.getChild (5);

        EXPECT_EQ (preset[IDs::linkID].toString(), "togglePresetBrowser");
        EXPECT_EQ (builderBounds (preset), juce::Rectangle<int> (658, 38, 130, 34));
        EXPECT_EQ (preset[IDs::onImageName].toString(),
                   juce::String ("kavrino_professional_") + (c.isFx ? "fx" : "synth") + "_preset_on");
        EXPECT_EQ (expansion[IDs::linkID].toString(), "toggleExpansionBrowser");
        // The two toggles lie side by side with a gap of 8: 658 + 130 + 8 = 796. Their places are
        // the same for synth and fx; only the artwork, the accent and the browsers' frame change.
        EXPECT_EQ (builderBounds (expansion), juce::Rectangle<int> (796, 38, 148, 34));
        EXPECT_EQ (expansion[IDs::offImageName].toString(),
                   juce::String ("kavrino_professional_") + (c.isFx ? "fx" : "synth") + "_expansion_off");

        EXPECT_EQ (dropDown.getType(), IDs::DROPDOWN);
        EXPECT_EQ ((int) dropDown[IDs::dropDownIndex], 2);
        EXPECT_EQ (builderBounds (dropDown), juce::Rectangle<int> (958, 36, 164, 36));
        // Kept as a display name and not turned into an id.
        EXPECT_EQ (dropDown[IDs::linkID].toString(), "Preset Select");
        EXPECT_EQ (dropDown[IDs::outlineColor].toString(), c.accent);
        EXPECT_EQ (dropDown[IDs::bgColor].toString(), "cc0d1116");
        EXPECT_EQ (dropDown[IDs::dropDownTypeface].toString(), "Arial Regular");
        EXPECT_FALSE ((bool) dropDown[IDs::centeredText]);

        for (const auto& [browser, mode, index] :
             { std::tuple (presetBrowser, "preset", 4), std::tuple (expansionBrowser, "expansion", 5) })
        {
            EXPECT_EQ (browser.getType(), IDs::ASSETBROWSER);
            EXPECT_EQ (browser[IDs::browserMode].toString(), mode);
            EXPECT_EQ ((int) browser[IDs::browserIndex], index);
            EXPECT_EQ (builderBounds (browser), c.frame);
            // A missing property would also read as false, so its presence is checked first; the
            // browsers have to be hidden explicitly.
            EXPECT_TRUE (browser.hasProperty (IDs::visible));
            EXPECT_FALSE ((bool) browser[IDs::visible]);
        }

        for (int i = 1; i < 6; ++i)
            EXPECT_EQ ((int) gui.getChild (i)[IDs::compIndex], 19 + i);
    }
}

TEST_F (TemplateNodeBuildersArtTest, PaintedToggleImagesAreMadeWhenMissingOrShorterThan1024Bytes)
{
    struct Case
    {
        int bytes; // -1: no file yet
        bool painted;
    };

    // The two sides of the limit are 1023 and 1024 bytes: a file one byte short is painted anew,
    // and one of exactly 1024 bytes stays.
    for (const auto& c : { Case{ -1, true }, Case{ 1023, true }, Case{ 1024, false }, Case{ 4096, false } })
    {
        SCOPED_TRACE (c.bytes);
        // All cases share one artwork folder, so each needs its own base name. Adding 1 turns -1
        // into 0 and keeps a minus sign out of the file name.
        const auto base = "toggle_case_" + juce::String (c.bytes + 1);
        const auto offFile = art.getChildFile (base + "_off.png");
        const auto onFile = art.getChildFile (base + "_on.png");
        // Without the lower limit of 0, the -1 for a missing file would become a huge size_t.
        const juce::MemoryBlock old ((size_t) juce::jmax (0, c.bytes), true);

        if (c.bytes >= 0)
        {
            ASSERT_TRUE (offFile.replaceWithData (old.getData(), old.getSize()));
            ASSERT_TRUE (onFile.replaceWithData (old.getData(), old.getSize()));
        }

        BuilderCounters n;
        // Only the files matter here, so the returned node is dropped. Both images must exist when
        // the call returns.
        createPaintedToggleButton (n.button, n.comp, 0, 0, 88, 23, "arpEnabled", "ARP", base, "ffff9f23",
                                   true);

        for (const auto& file : { offFile, onFile })
        {
            SCOPED_TRACE (file.getFileName());

            if (! c.painted)
            {
                // A kept file still holds the zero filler and is no image, so it is checked by its
                // size and the decoding below is skipped.
                EXPECT_EQ (file.getSize(), (juce::int64) c.bytes); // kept as it was
                continue;
            }

            const auto image = SafeImageReader::loadImageFile (file);
            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (image.getWidth(), 176);
            EXPECT_EQ (image.getHeight(), 46);
        }

        if (c.painted) // the two states are two different pictures
        {
            EXPECT_NE (TestSupport::fileBytes (offFile), TestSupport::fileBytes (onFile));
        }
    }
}
