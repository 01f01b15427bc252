/*
 * Checks the panel that shows one caller-owned component below a fixed header. Content goes in
 * through setContent, is laid out under the header and an optional notice line, and leaves by
 * replacement, by a null content, by detaching or by its own deletion. The tests build a fresh
 * panel, drive it through its public members, and compare parents, bounds and visibility. The last
 * two cover the hide button, which reports to its owner, and the painted pixels.
 */
#include "Assets/AssetBrowser.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** Counts how often it was added to or removed from a parent. */
struct AssetPanelTestContent : juce::Component
{
    // JUCE also calls this when an ancestor is reparented, so a test compares two readings instead
    // of expecting a fixed number.
    void parentHierarchyChanged() override { ++parentChanges; }
    int parentChanges = 0;
};

using Rect = juce::Rectangle<int>;
} // namespace

TEST (AssetBrowserPanel, SetContentShowsOneContentBelowTheHeader)
{
    AssetBrowser panel (false);
    panel.setBounds (0, 0, 300, 500);
    AssetPanelTestContent first, second;
    // Hidden explicitly, so that the visibility check below can pass only if setContent shows the
    // component.
    first.setVisible (false);

    panel.setContent (&first);
    EXPECT_EQ (first.getParentComponent(), &panel);
    EXPECT_TRUE (first.isVisible());
    // The header takes the top 28 of 500 pixels, which leaves 472 for the content.
    EXPECT_EQ (first.getBounds(), Rect (0, 28, 300, 472));
    EXPECT_EQ (panel.getContent(), &first);

    panel.setContent (&second);
    EXPECT_EQ (first.getParentComponent(), nullptr);
    EXPECT_EQ (second.getParentComponent(), &panel);
    EXPECT_EQ (second.getBounds(), Rect (0, 28, 300, 472));
}

TEST (AssetBrowserPanel, TheSameContentAgainIsNotAddedAgainAndKeepsItsLayout)
{
    AssetBrowser panel (false);
    panel.setBounds (0, 0, 300, 500);
    AssetPanelTestContent content;
    panel.setContent (&content);
    // Taken after the first add, so that a later remove and add of the same component would raise
    // the count.
    const auto changes = content.parentChanges;

    // Hidden by the owner and moved, then shown again.
    content.setVisible (false);
    // These bounds differ from the panel's own layout, (0, 28, 300, 472), so a repeated layout
    // would show up in the check below.
    content.setBounds (5, 5, 10, 10);
    panel.setContent (&content);

    EXPECT_EQ (content.parentChanges, changes);
    EXPECT_TRUE (content.isVisible());
    EXPECT_EQ (content.getBounds(), Rect (5, 5, 10, 10));
    // The last child index is the front-most one in JUCE: the content still lies above the
    // header's children.
    EXPECT_EQ (panel.getIndexOfChildComponent (&content), panel.getNumChildComponents() - 1);
}

TEST (AssetBrowserPanel, NoContentLeavesTheAreaEmptyAndTheHeaderShown)
{
    AssetBrowser panel (false);
    panel.setBounds (0, 0, 300, 500);
    AssetPanelTestContent content;
    panel.setContent (&content);

    panel.setContent (nullptr);
    EXPECT_EQ (content.getParentComponent(), nullptr);
    EXPECT_EQ (panel.getContent(), nullptr);
    EXPECT_TRUE (panel.titleLabel.isVisible());
    EXPECT_TRUE (panel.hideButton.isVisible());
    // The title and the hide button remain. The notice label is no child here, as the panel was
    // built without the notice.
    EXPECT_EQ (panel.getNumChildComponents(), 2);

    // A content its owner already moved elsewhere stays where it is.
    juce::Component elsewhere;
    // Adding the content to another parent takes it from the panel while the panel may still refer
    // to it. Clearing must then leave the new parent alone.
    panel.setContent (&content);
    elsewhere.addChildComponent (content);
    panel.setContent (nullptr);
    EXPECT_EQ (content.getParentComponent(), &elsewhere);
}

TEST (AssetBrowserPanel, DetachingForgetsTheContentWithoutDeletingIt)
{
    AssetBrowser panel (false);
    auto content = std::make_unique<AssetPanelTestContent>();
    panel.setContent (content.get());

    panel.detachContent();
    EXPECT_EQ (panel.getContent(), nullptr);
    EXPECT_EQ (content->getParentComponent(), nullptr);

    // A content deleted by its owner while shown is forgotten too.
    panel.setContent (content.get());
    // The panel does not own its content, so the owner may delete it at any moment and the panel
    // has to notice.
    content.reset();
    EXPECT_EQ (panel.getContent(), nullptr);
    // Resizing runs the layout once more, which would touch the deleted component if the panel had
    // kept a pointer to it.
    panel.setSize (200, 200);
}

TEST (AssetBrowserPanel, TheHeaderLayoutHoldsAtEverySize)
{
    struct Case
    {
        int width, height;
        Rect hide, title, content;
    };

    // At 300 wide the button has the right 50 pixels, inset by 4 on each side: x is 250 + 4 = 254
    // and the width 50 - 8 = 42. The title runs from 8 to 250, so it is 242 wide. Sizes that would
    // turn negative stop at 0, as at width 6, where 6 - 8 gives 0.
    const Case cases[] = {
        { 300, 500, { 254, 4, 42, 20 }, { 8, 0, 242, 28 }, { 0, 28, 300, 472 } },
        // "Hide" gets the 40 pixels less its insets; the title nothing.
        { 40, 500, { 4, 4, 32, 20 }, { 0, 0, 0, 28 }, { 0, 28, 40, 472 } },
        { 6, 500, { 4, 4, 0, 20 }, { 0, 0, 0, 28 }, { 0, 28, 6, 472 } },
        // A panel shorter than the header is all header.
        { 300, 20, { 254, 4, 42, 12 }, { 8, 0, 242, 20 }, { 0, 20, 300, 0 } },
        { 300, 0, { 254, 4, 42, 0 }, { 8, 0, 242, 0 }, { 0, 0, 300, 0 } },
    };

    for (const auto& c : cases)
    {
        AssetBrowser panel (false);
        AssetPanelTestContent content;
        panel.setContent (&content);
        // The content is already in place, so this single resize lays out the header and the
        // content together.
        panel.setSize (c.width, c.height);
        const auto where = std::to_string (c.width) + "x" + std::to_string (c.height);

        EXPECT_EQ (panel.hideButton.getBounds(), c.hide) << where;
        EXPECT_EQ (panel.titleLabel.getBounds(), c.title) << where;
        EXPECT_EQ (content.getBounds(), c.content) << where;
        for (auto* child : panel.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << where;
    }
}

TEST (AssetBrowserPanel, TheBetaNoticeTakesALineUntilSwitchedOff)
{
    AssetBrowser panel (true);
    AssetPanelTestContent content;
    panel.setContent (&content);
    panel.setBounds (0, 0, 300, 500);

    EXPECT_TRUE (panel.isShowingBetaNotice());
    EXPECT_EQ (panel.noticeLabel.getParentComponent(), &panel);
    EXPECT_EQ (
        panel.noticeLabel.getText(),
        "BETA NOTICE: This panel is still under development. Some connectivity features may be limited.");
    // The notice line lies between the header's end at 28 and the content's start at 60. The label
    // is inset by 8 at the sides and 2 above and below, and the content keeps 500 - 60 = 440.
    EXPECT_EQ (panel.noticeLabel.getBounds(), Rect (8, 30, 284, 28));
    EXPECT_EQ (content.getBounds(), Rect (0, 60, 300, 440));

    panel.hideBetaNotice();
    EXPECT_FALSE (panel.isShowingBetaNotice());
    EXPECT_EQ (panel.noticeLabel.getParentComponent(), nullptr);
    EXPECT_EQ (content.getBounds(), Rect (0, 28, 300, 472));

    AssetBrowser plain (false);
    EXPECT_EQ (plain.noticeLabel.getParentComponent(), nullptr);
}

TEST (AssetBrowserPanel, HideCallsTheOwnerAndNothingElse)
{
    AssetBrowser panel (false);
    panel.setVisible (true);
    // Without an owner's callback a click does nothing.
    panel.hideButton.onClick();
    EXPECT_TRUE (panel.isVisible());

    int calls = 0;
    panel.onToggleVisibility = [&calls] { ++calls; };
    // Unlike the direct onClick call above, triggerClick delivers the click through the message
    // loop, so the result has to be waited for.
    panel.hideButton.triggerClick();
    EXPECT_TRUE (TestSupport::pumpUntil ([&calls] { return calls == 1; }));
    EXPECT_TRUE (panel.isVisible());
}

TEST (AssetBrowserPanel, PaintsTheHeaderBodyAndEdges)
{
    AssetBrowser panel (false);
    panel.setBounds (0, 0, 200, 100);
    // With both children hidden, the snapshot holds just what the panel itself paints.
    panel.titleLabel.setVisible (false);
    panel.hideButton.setVisible (false);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);

    EXPECT_EQ (image.getPixelAt (100, 10).getARGB(), 0xff3d2a1au);
    // Row 27 is the last of the 28 header rows and carries the dividing line. Column 199 is the
    // right edge, whose line runs beside the header as well as the body.
    EXPECT_EQ (image.getPixelAt (100, 27).getARGB(), 0xff3a3a3au);
    EXPECT_EQ (image.getPixelAt (100, 60).getARGB(), 0xff1a1a1au);
    EXPECT_EQ (image.getPixelAt (199, 60).getARGB(), 0xff3a3a3au);
    EXPECT_EQ (image.getPixelAt (199, 10).getARGB(), 0xff3a3a3au);
}
