/*
 * Tests a text label drawn from a ValueTree node, and the design component that wraps it for
 * editing. Static functions of KLabel turn a node into text and font, showNode applies a node to a
 * label, and KLabelDesign follows its node by updating or rebuilding its inner label. The fixture
 * hangs one node under a GUI tree, because selection is stored on that parent and removal detaches
 * the node from it. The undo tests share the KUndoManager singleton, so they clear its history
 * before they act.
 */
#include "GUI/KLabel.h"
#include "GUI/DesignCanvas.h"
#include "GUI/KLabelDesign.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <vector>

namespace
{
// Index 3 is what the listeners and the selection are later expected to report. No dynamic-text
// property is set, so the fixed text shows at first. The null undo manager keeps this setup out of
// the undo history.
juce::ValueTree makeLabelNode()
{
    juce::ValueTree node (IDs::LABEL);
    node.setProperty (IDs::compIndex, 3, nullptr);
    node.setProperty (IDs::text, "Cutoff", nullptr);
    node.setProperty (IDs::fontHeight, 20.0f, nullptr);
    node.setProperty (IDs::textColor, "ffffffff", nullptr);
    node.setProperty (IDs::labelTypeface, "<Sans-Serif>", nullptr);
    return node;
}

// The label needs a size first, as an empty component would give no pixels to count.
juce::Image labelSnapshot (KLabel& label)
{
    label.setBounds (0, 0, 120, 40);
    return label.createComponentSnapshot (label.getLocalBounds(), true, 1.0f);
}

/** Pixels that are nearly the given colour and mostly opaque. */
int countNearColour (const juce::Image& image, juce::Colour colour)
{
    // The margin of 24 per channel lets slightly blended glyph pixels count, while the alpha limit
    // drops faint edges. Tests compare the result with zero and not with an exact number, because
    // glyph shapes depend on the installed fonts.
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            count += c.getAlpha() > 200 && std::abs (c.getRed() - colour.getRed()) < 24 &&
                             std::abs (c.getGreen() - colour.getGreen()) < 24 &&
                             std::abs (c.getBlue() - colour.getBlue()) < 24
                         ? 1
                         : 0;
        }
    return count;
}

// Counts even the faintest pixel, so a result of zero means nothing was painted.
int countVisible (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}
} // namespace

// The precedence is fixed text when dynamic text is off, then componentValue if the node has one,
// then toggleState. The value must be strictly above 0.5 to read as on, so exactly 0.5 gives the
// off text even with the toggle set.
TEST (KLabelTest, DisplayTextFollowsDynamicSettings)
{
    struct Case
    {
        const char* what;
        bool dynamic;
        // nullopt leaves the property out of the node, which differs from 0.0: a stored 0.0 still
        // overrides the toggle.
        std::optional<double> value;
        bool toggle;
        const char* expected;
    };

    const std::vector<Case> cases{
        { "fixed text ignores the value", false, 1.0, true, "Cutoff" },
        { "value above a half", true, 0.75, false, "Engaged" },
        { "exactly a half is off", true, 0.5, true, "Bypassed" },
        { "no value, toggle on", true, std::nullopt, true, "Engaged" },
        { "no value, toggle off", true, std::nullopt, false, "Bypassed" },
        { "value beats the toggle", true, 0.0, true, "Bypassed" },
    };

    for (const auto& c : cases)
    {
        // A fresh node for each case, so a componentValue from an earlier one cannot linger.
        auto node = makeLabelNode();
        node.setProperty (IDs::dynamicTextEnabled, c.dynamic, nullptr);
        node.setProperty (IDs::dynamicTextOn, "Engaged", nullptr);
        node.setProperty (IDs::dynamicTextOff, "Bypassed", nullptr);
        node.setProperty (IDs::toggleState, c.toggle, nullptr);
        if (c.value)
            node.setProperty (IDs::componentValue, *c.value, nullptr);

        EXPECT_EQ (KLabel::getDisplayText (node), c.expected) << c.what;
    }
}

// A bare node still yields text. An absent toggleState reads as false, hence "Off" once dynamic
// text is enabled.
TEST (KLabelTest, MissingTextsUseTheirDefaults)
{
    juce::ValueTree node (IDs::LABEL);
    EXPECT_EQ (KLabel::getDisplayText (node), "Label");

    node.setProperty (IDs::dynamicTextEnabled, true, nullptr);
    EXPECT_EQ (KLabel::getDisplayText (node), "Off");

    node.setProperty (IDs::toggleState, true, nullptr);
    EXPECT_EQ (KLabel::getDisplayText (node), "On");
}

// Missing, zero and negative heights give 24, and a height stored as a string is converted, so
// "31" gives 31.
TEST (KLabelTest, FontHeightFallsBackForNonPositiveValues)
{
    for (const auto& [stored, expected] : std::vector<std::pair<juce::var, float>>{
             { juce::var(), 24.0f }, { 0.0, 24.0f }, { -5.0, 24.0f }, { 15.0, 15.0f }, { "31", 31.0f } })
    {
        juce::ValueTree node (IDs::LABEL);
        if (! stored.isVoid())
            node.setProperty (IDs::fontHeight, stored, nullptr);

        EXPECT_FLOAT_EQ (KLabel::getFontHeight (node), expected) << stored.toString();
        // The font must carry the corrected height and not the raw property.
        EXPECT_FLOAT_EQ (KLabel::getFontFor (node).getHeight(), expected) << stored.toString();
    }
}

TEST (KLabelTest, IsInertAndTransparent)
{
    KLabel label;
    // Both start as true, so a false result can only come from the call.
    bool takesClicks = true, takesChildClicks = true;
    label.getInterceptsMouseClicks (takesClicks, takesChildClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_FALSE (takesChildClicks);
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_FALSE (label.isEditableOnDoubleClick());
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);

    // Nothing is drawn without text: background and outline are clear.
    EXPECT_EQ (countVisible (labelSnapshot (label)), 0);
}

TEST (KLabelTest, DrawsFromNodeAndRedrawsFromChangedNode)
{
    auto node = makeLabelNode();
    KLabel label;
    label.showNode (node);

    EXPECT_EQ (label.getText(), "Cutoff");
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 20.0f);
    EXPECT_GT (countNearColour (labelSnapshot (label), juce::Colours::white), 0);

    // No dynamicTextOn is stored, so the value 1.0 brings up the default "On". The colour string
    // is hex in the order alpha, red, green, blue.
    node.setProperty (IDs::textColor, "ff00ff00", nullptr);
    node.setProperty (IDs::dynamicTextEnabled, true, nullptr);
    node.setProperty (IDs::componentValue, 1.0f, nullptr);
    label.showNode (node);

    EXPECT_EQ (label.getText(), "On");
    const auto green = labelSnapshot (label);
    EXPECT_GT (countNearColour (green, juce::Colour (0xff00ff00)), 0);
    // No pixel may be left over from the first, white drawing.
    EXPECT_EQ (countNearColour (green, juce::Colours::white), 0);

    // An empty colour reads as transparent black: the text is invisible.
    node.setProperty (IDs::textColor, "", nullptr);
    label.showNode (node);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0x00000000));
    EXPECT_EQ (countVisible (labelSnapshot (label)), 0);
}

namespace
{
// Keeps the calls in order, so a test can compare the whole sequence with the state sent in each
// toggle.
struct ToggleRecorder : KLabelDesign::Listener
{
    void duplicateLabel (int compIndex) override { duplicated.push_back (compIndex); }
    void labelToggled (int compIndex, bool state) override { toggles.emplace_back (compIndex, state); }

    std::vector<int> duplicated;
    std::vector<std::pair<int, bool>> toggles;
};

// The node goes under gui before the design is built, so the design starts with a node that has a
// parent. The recorder is added last and hears nothing of the setup.
class KLabelDesignTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        node = makeLabelNode();
        node.setProperty (IDs::w, 100, nullptr);
        node.setProperty (IDs::h, 30, nullptr);
        gui.appendChild (node, nullptr);
        design = std::make_unique<KLabelDesign> (node);
        design->updateLabel();
        design->addListener (&recorder);
    }

    // Members are destroyed in reverse order, so recorder dies before design. Without this call
    // the design would be left holding a pointer to a dead listener.
    void TearDown() override { design->removeListener (&recorder); }

    juce::ValueTree gui{ "GUI" };
    juce::ValueTree node;
    std::unique_ptr<KLabelDesign> design;
    ToggleRecorder recorder;
};
} // namespace

TEST_F (KLabelDesignTest, FollowsTheNode)
{
    // This pointer is kept to tell an update in place from a rebuild.
    auto* first = design->getLabel();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getText(), "Cutoff");

    bool takesClicks = true, takesChildClicks = true;
    design->setLiveMode (true);
    first->getInterceptsMouseClicks (takesClicks, takesChildClicks);
    EXPECT_FALSE (takesClicks) << "clicks always reach the design";

    // Dynamic-text properties only change the shown text.
    node.setProperty (IDs::dynamicTextEnabled, true, nullptr);
    node.setProperty (IDs::componentValue, 0.9, nullptr);
    EXPECT_EQ (design->getLabel(), first);
    EXPECT_EQ (first->getText(), "On");
    EXPECT_EQ (design->getDisplayText(), "On");

    // Look properties rebuild the label.
    node.setProperty (IDs::fontHeight, 30.0, nullptr);
    // The rebuild may have destroyed the object behind first, so the label is fetched again. The
    // new one must also pick up the dynamic text, still "On" because of the stored 0.9.
    ASSERT_NE (design->getLabel(), nullptr);
    EXPECT_FLOAT_EQ (design->getLabel()->getFont().getHeight(), 30.0f);
    EXPECT_EQ (design->getLabel()->getText(), "On");
}

// Only the width is zeroed, yet both sizes end up replaced: the height becomes 32 although the
// setup stored 30. Neither result is the design's current 50 x 10.
TEST_F (KLabelDesignTest, MissingSizeIsFilledIn)
{
    node.setProperty (IDs::w, 0, nullptr);
    node.removeProperty (IDs::fontHeight, nullptr);
    design->setSize (50, 10);
    design->updateLabel();
    EXPECT_EQ ((int) node[IDs::w], 120);
    EXPECT_EQ ((int) node[IDs::h], 32);
}

TEST_F (KLabelDesignTest, LivePressTogglesOnlyLinkedOrPanelLabels)
{
    design->setLiveMode (true);
    design->mouseDown (pressAt (*design, { 5.0f, 5.0f }));
    // Accepts a missing toggleState as well as a false one; what matters is that an unlinked label
    // was not switched on.
    EXPECT_FALSE (node.hasProperty (IDs::toggleState) && (bool) node[IDs::toggleState]);
    EXPECT_TRUE (recorder.toggles.empty());

    node.setProperty (IDs::linkID, "layer1_volume", nullptr);
    node.setProperty (IDs::dynamicTextEnabled, true, nullptr);
    node.setProperty (IDs::componentValue, 0.0, nullptr);

    // Three presses turn the state on, off and on again. The middle one uses the right button, so
    // while live both buttons toggle.
    design->mouseDown (pressAt (*design, { 5.0f, 5.0f }));
    design->mouseDown (pressAt (*design, { 5.0f, 5.0f }, rightButton));
    design->mouseDown (pressAt (*design, { 5.0f, 5.0f }));

    EXPECT_TRUE ((bool) node[IDs::toggleState]);
    EXPECT_EQ (recorder.toggles,
               (std::vector<std::pair<int, bool>>{ { 3, true }, { 3, false }, { 3, true } }));
    EXPECT_EQ (design->getLabel()->getText(), "Off") << "the text follows componentValue, not the toggle";
}

// Result 0 leaves the node alone, while result 1 writes the text, even an empty one.
TEST_F (KLabelDesignTest, EditResultWritesTextAsUndoStep)
{
    auto* undo = KUndoManager::getInstance();
    undo->clearUndoHistory();

    design->applyEditResult (0, "Ignored");
    EXPECT_EQ (node[IDs::text].toString(), "Cutoff");

    design->applyEditResult (1, "");
    EXPECT_EQ (node[IDs::text].toString(), "");
    // An empty text is still a stored value, so the label goes blank instead of falling back to
    // "Label".
    EXPECT_EQ (design->getLabel()->getText(), "");

    undo->undo();
    EXPECT_EQ (node[IDs::text].toString(), "Cutoff");
}

TEST_F (KLabelDesignTest, EditingPressSelectsWithoutUndoAndMenuResultsReachListeners)
{
    auto* undo = KUndoManager::getInstance();
    undo->clearUndoHistory();

    design->mouseDown (pressAt (*design, { 5.0f, 5.0f }));
    // Outside live mode a press writes the node's compIndex to the parent tree, and this write
    // must not become an undo step.
    EXPECT_EQ ((int) gui[IDs::selectedComp], 3);
    EXPECT_FALSE (undo->canUndo());

    design->handleMenuResult (KLabelDesign::duplicateResult);
    EXPECT_EQ (recorder.duplicated, std::vector<int>{ 3 });

    EXPECT_EQ (design->buildMenuForOpening().getNumItems(), 3)
        << "header and two items, no layer menu without a canvas";

    // There is no canvas here, so the node is taken from its parent directly.
    design->handleMenuResult (KLabelDesign::removeResult);
    EXPECT_FALSE (node.getParent().isValid());
}

// The menu is built three times on the same design, because a sub-menu added to a kept menu would
// pile up with each opening.
TEST_F (KLabelDesignTest, MenuCarriesOneLayerSubMenuAtEveryOpening)
{
    FakeDesignCanvas canvas;
    canvas.addAndMakeVisible (*design);

    for (int opening = 0; opening < 3; ++opening)
    {
        int subMenus = 0;
        const auto menu = design->buildMenuForOpening();
        // The iterator visits top-level items only and refers to the menu, which therefore has to
        // stay alive in a local.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().subMenu != nullptr)
            {
                ++subMenus;
                EXPECT_EQ (it.getItem().text, "Move to Layer");
                EXPECT_EQ (it.getItem().subMenu->getNumItems(), 2);
            }

        EXPECT_EQ (subMenus, 1) << opening;
    }

    // The canvas does not own the design. It is detached here because the canvas ends with this
    // test body, while the fixture's design lives on until teardown.
    canvas.removeChildComponent (design.get());
}
