/*
 * Checks the EULA builder dialog, both as a bare component and inside a real modal window. The
 * fixture tests drive a dialog over a blank project, with a fake that records messages and window
 * requests. The on-screen tests use a fake that also opens the window, so that closing by Cancel
 * or Escape can be observed. Text moves from a template or the keyboard into the editor, and
 * reaches the project's `eula` property in encoded form when it is saved. Clicks travel through
 * the message loop, so the tests pump it until the effect appears.
 */
#include "App/FakeAppDialogs.h"
#include "TestSupport.h"

#include "Common/Services/EulaText.h"
#include "Export/EULABuilderDialog.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
/** Records every message as the fake does, and shows windows on screen as the program does. */
class EulaBuilderOnScreenDialogs : public FakeAppDialogs
{
public:
    // Keeps the request for the test but passes the content on to the native dialogs, so
    // `windowContents` is not filled here. Tests find the window through the desktop instead.
    // Messages still go to the fake and open nothing.
    void showModalWindow (const WindowRequest& request, std::unique_ptr<juce::Component> content) override
    {
        windowRequests.push_back (request);
        native->showModalWindow (request, std::move (content));
    }

    std::unique_ptr<AppDialogs> native = AppDialogs::createNative();
};

juce::DialogWindow* eulaBuilderWindow()
{
    // Other desktop components are skipped by type, name and visibility. The result is null until
    // the window is showing, which lets a pump condition poll this function.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (window->getName() == "EULA Builder" && window->isShowing())
                return window;
    return nullptr;
}

/** The text a stored `eula` property decodes to: the base64 bytes up to their zero terminator. */
juce::String eulaBuilderDecoded (const juce::var& stored)
{
    // The failure markers differ from the texts the tests expect, so a bad value fails the
    // comparison and shows which step went wrong. For "abc" the decoded data is four bytes: the
    // last must be zero, and the length passed on is 3.
    juce::MemoryOutputStream bytes;
    if (! juce::Base64::convertFromBase64 (bytes, stored.toString()))
        return "<not base64>";
    if (bytes.getDataSize() == 0 || static_cast<const char*> (bytes.getData())[bytes.getDataSize() - 1] != 0)
        return "<no terminator>";
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()),
                                   static_cast<int> (bytes.getDataSize()) - 1);
}

class EULABuilderDialogTest : public ::testing::Test
{
protected:
    /** Clicks as the user does (the click arrives through the message loop) and waits for its effect. */
    static bool clickAndWait (juce::Button& button, const std::function<bool()>& done)
    {
        // The condition should be false before the click, or the wait may end before the click has
        // been handled. Callers assert the result, so a missing effect stops the test.
        button.triggerClick();
        return TestSupport::pumpUntil (done);
    }

    // Members are built in this order and destroyed in reverse, so the project and the fake exist
    // before the dialog and outlive it.
    juce::ValueTree project = createBlankProjectRoot();
    FakeAppDialogs dialogs;
    EULABuilderDialog dialog{ project, dialogs };
};

TEST_F (EULABuilderDialogTest, OpensWithItsControlsAndTheCommercialTemplateSelected)
{
    EXPECT_EQ (dialog.getTitleLabel().getText(), "EULA Builder");
    EXPECT_FLOAT_EQ (dialog.getTitleLabel().getFont().getHeight(), 18.0f);
    EXPECT_TRUE (dialog.getTitleLabel().getFont().isBold());
    EXPECT_EQ (dialog.getTitleLabel().getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (dialog.getTemplateLabel().getText(), "Template:");
    EXPECT_EQ (dialog.getEulaLabel().getText(), "EULA Text:");

    auto& box = dialog.getTemplateBox();
    ASSERT_EQ (box.getNumItems(), 3);
    const juce::StringArray items{ "Standard Commercial License", "Open Source License", "Custom License" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (box.getItemText (i), items[i]);
        // These ids are also the numbers that getTemplateText() takes, so the two must stay
        // aligned.
        EXPECT_EQ (box.getItemId (i), i + 1);
    }
    EXPECT_EQ (box.getSelectedId(), 1);

    // getText() returns real content, so this prompt is text in the editor and not a hint drawn
    // while it is empty.
    EXPECT_EQ (dialog.getEulaEditor().getText(), "Enter your EULA text here...");
    EXPECT_TRUE (dialog.getEulaEditor().isMultiLine());
    EXPECT_TRUE (dialog.getEulaEditor().getReturnKeyStartsNewLine());
    EXPECT_EQ (dialog.getLoadTemplateButton().getButtonText(), "Load Template");
    EXPECT_EQ (dialog.getSaveButton().getButtonText(), "Save EULA");
    EXPECT_EQ (dialog.getCancelButton().getButtonText(), "Cancel");
}

TEST_F (EULABuilderDialogTest, LoadTemplateRightAfterOpeningReplacesTheTextWithTheCommercialAgreement)
{
    auto& editor = dialog.getEulaEditor();
    editor.setText ("My own licence, typed in.\nSecond line.", true);

    ASSERT_TRUE (clickAndWait (dialog.getLoadTemplateButton(), [&]
                               { return editor.getText() != "My own licence, typed in.\nSecond line."; }));
    const auto text = editor.getText();
    EXPECT_EQ (text, EULABuilderDialog::getTemplateText (1));
    EXPECT_FALSE (text.contains ("typed in"));
    EXPECT_TRUE (dialogs.messages.empty()); // replaced without asking

    // Paragraphs separated by blank lines, in this order.
    const juce::StringArray paragraphs{ "END USER LICENSE AGREEMENT",
                                        "This End User License Agreement",
                                        "BY INSTALLING, COPYING, OR OTHERWISE USING THE SOFTWARE",
                                        "1. LICENSE GRANT\n",
                                        "2. RESTRICTIONS\n",
                                        "3. TERMINATION\n",
                                        "4. LIMITED WARRANTY\n",
                                        "Copyright (c) [Year] [Company Name]. All rights reserved." };
    // fromTokens() splits at single characters, not at a substring. Each blank line is therefore
    // folded into one \x01 first, since splitting at "\n" would also break the paragraphs at their
    // inner line ends.
    auto blocks = juce::StringArray::fromTokens (text.replace ("\n\n", "\x01"), "\x01", {});
    ASSERT_EQ (blocks.size(), paragraphs.size()) << text;
    for (int i = 0; i < paragraphs.size(); ++i)
        EXPECT_TRUE (blocks[i].startsWith (paragraphs[i])) << blocks[i];
    // A numbered heading and its body are separated by one line break and so share a block: block
    // 3 holds the grant wording under "1. LICENSE GRANT", and block 6 the warranty.
    EXPECT_TRUE (blocks[1].contains ("between you and [Company Name]"));
    EXPECT_TRUE (blocks[3].contains ("non-exclusive, non-transferable"));
    EXPECT_TRUE (blocks[4].contains ("reverse engineer"));
    EXPECT_TRUE (blocks[6].contains ("\"AS IS\" WITHOUT WARRANTY OF ANY KIND"));
}

TEST_F (EULABuilderDialogTest, EachTemplateLoadsAsItStandsWithItsPlaceholders)
{
    struct Case
    {
        int item;
        const char* begins;
        const char* alsoHolds;
        bool placeholders;
    };
    // The box starts on item 1, so the order 2, 3, 1 makes each pass change the selection.
    const Case cases[]{
        { 2,
          "MIT License\n\nCopyright (c) [Year] [Company Name]\n\nPermission is hereby granted, free of "
          "charge",
          "IN NO EVENT SHALL THE\nAUTHORS OR COPYRIGHT HOLDERS BE LIABLE", true },
        { 3, "Enter your custom EULA text here...", "", false },
        { 1, "END USER LICENSE AGREEMENT\n\n", "[Year] [Company Name]. All rights reserved.", true },
    };

    auto& editor = dialog.getEulaEditor();
    for (const auto& c : cases)
    {
        dialog.getTemplateBox().setSelectedId (c.item, juce::sendNotificationSync);
        // Typed after the selection has changed, so only the load can replace it. The wait below
        // ends when this marker is gone.
        editor.setText ("typed", true);
        ASSERT_TRUE (
            clickAndWait (dialog.getLoadTemplateButton(), [&] { return editor.getText() != "typed"; }))
            << c.item;

        const auto text = editor.getText();
        EXPECT_EQ (text, EULABuilderDialog::getTemplateText (c.item));
        EXPECT_TRUE (text.startsWith (c.begins)) << text;
        EXPECT_TRUE (text.contains (c.alsoHolds)) << text;
        EXPECT_EQ (text.contains ("[Company Name]") && text.contains ("[Year]"), c.placeholders) << c.item;
    }
    EXPECT_EQ (EULABuilderDialog::getTemplateText (3), "Enter your custom EULA text here...");

    // With no item selected the editor is emptied.
    dialog.getTemplateBox().setSelectedId (0, juce::sendNotificationSync);
    // The editor needs text again, or the wait for an empty editor would succeed before the click
    // arrives.
    editor.setText ("typed", true);
    ASSERT_TRUE (clickAndWait (dialog.getLoadTemplateButton(), [&] { return editor.isEmpty(); }));
}

TEST_F (EULABuilderDialogTest, SaveStoresTheTextInTheImportFormAndConfirms)
{
    // Gives the first save an existing value to overwrite.
    project.setProperty (IDs::eula, EulaText::encode ("earlier"), nullptr);

    struct Case
    {
        juce::String typed;
        juce::String stored;
    };
    // The second text has characters that take two bytes each in UTF-8, so a length counted in
    // characters would cut its end off.
    const Case cases[]{
        { "Licence line one.\n\nLine [Year] [Company Name]",
          EulaText::encode ("Licence line one.\n\nLine [Year] [Company Name]") },
        { juce::String::fromUTF8 ("Lizenz f\xc3\xbcr K\xc3\xbcnstler"),
          EulaText::encode (juce::String::fromUTF8 ("Lizenz f\xc3\xbcr K\xc3\xbcnstler")) },
        { "", "" }, // an empty editor clears the EULA and still confirms
    };

    for (const auto& c : cases)
    {
        dialog.getEulaEditor().setText (c.typed, true);
        // Messages pile up over the cases, so the wait looks for growth past this count, and the
        // later check allows exactly one more.
        const auto before = dialogs.messages.size();
        ASSERT_TRUE (clickAndWait (dialog.getSaveButton(), [&] { return dialogs.messages.size() > before; }))
            << c.typed;

        EXPECT_EQ (project[IDs::eula].toString(), c.stored) << c.typed;
        // A missing property also reads as an empty string, so its presence is checked separately.
        EXPECT_TRUE (project.hasProperty (IDs::eula));
        if (c.typed.isNotEmpty())
        {
            // Comparing with EulaText::encode() alone would accept whatever that function
            // produces. This decoder does not use it, so it checks the stored format
            // independently.
            EXPECT_EQ (eulaBuilderDecoded (project[IDs::eula]), c.typed);
        }

        ASSERT_EQ (dialogs.messages.size(), before + 1);
        EXPECT_EQ (dialogs.messages.back().icon, juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (dialogs.messages.back().title, "EULA Saved");
        EXPECT_EQ (dialogs.messages.back().text, "EULA has been saved to the project settings.");
        EXPECT_EQ (dialog.getEulaEditor().getText(), c.typed);
    }
}

TEST_F (EULABuilderDialogTest, LaysOutItsRowsFromTheTopAndItsButtonsFromTheRight)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int width, height;
        juce::Component* component;
        R expected;
    };
    auto& d = dialog;
    // Rows keep a 20 pixel margin, so at width 700 they are 660 wide. Buttons are placed from the
    // right: Cancel starts at 700 - 20 - 80 = 600, and Save at 600 - 10 - 100 = 490. At width 900
    // both move by 200, to 800 and 690. The extra height at 750 is left unused, as the editor
    // stays 200 high.
    const std::vector<Case> cases{
        { 700, 600, &d.getTitleLabel(), R (20, 20, 660, 40) },
        { 700, 600, &d.getTemplateLabel(), R (20, 60, 660, 24) },
        { 700, 600, &d.getTemplateBox(), R (20, 84, 200, 30) },
        { 700, 600, &d.getLoadTemplateButton(), R (230, 84, 120, 30) },
        { 700, 600, &d.getEulaLabel(), R (20, 134, 660, 24) },
        { 700, 600, &d.getEulaEditor(), R (20, 158, 660, 200) },
        { 700, 600, &d.getCancelButton(), R (600, 378, 80, 30) },
        { 700, 600, &d.getSaveButton(), R (490, 378, 100, 30) },
        // A wider window widens the rows and keeps the buttons at its right edge.
        { 900, 750, &d.getEulaEditor(), R (20, 158, 860, 200) },
        { 900, 750, &d.getTemplateBox(), R (20, 84, 200, 30) },
        { 900, 750, &d.getCancelButton(), R (800, 378, 80, 30) },
        { 900, 750, &d.getSaveButton(), R (690, 378, 100, 30) },
    };

    for (const auto& c : cases)
    {
        dialog.setSize (c.width, c.height);
        EXPECT_EQ (c.component->getBounds(), c.expected)
            << c.width << " x " << c.height << " " << c.component->getName() << " " << c.expected.toString();
    }
}

TEST_F (EULABuilderDialogTest, PaintsTheWindowBackgroundWithAGreyOutline)
{
    dialog.setSize (700, 600);
    // At scale 1 the image pixels match component coordinates, so the last pixel of a 700 by 600
    // dialog is (699, 599).
    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), false, 1.0f);
    const auto background = dialog.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);

    for (const auto& corner :
         { juce::Point<int> (0, 0), juce::Point<int> (699, 599), juce::Point<int> (350, 0) })
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y), juce::Colour (0xff808080)) << corner.toString();
    // Both points lie inside the outline but clear of the controls: (5, 5) is within the 20 pixel
    // margin, and x = 690 is past the rows' right edge at 680.
    EXPECT_EQ (image.getPixelAt (5, 5), background);
    EXPECT_EQ (image.getPixelAt (690, 500), background);
}

TEST_F (EULABuilderDialogTest, OpensInAResizableWindowThatOwnsItAt700By600)
{
    EULABuilderDialog::openInWindow (project, dialogs);

    ASSERT_EQ (dialogs.windowRequests.size(), 1u);
    const auto& request = dialogs.windowRequests[0];
    EXPECT_EQ (request.title, "EULA Builder");
    EXPECT_TRUE (request.resizable);
    EXPECT_TRUE (request.escapeKeyCloses);
    EXPECT_FALSE (request.nativeTitleBar);

    ASSERT_EQ (dialogs.windowContents.size(), 1u);
    // The fake keeps ownership of the content, so this pointer is only borrowed. With no real
    // window involved, the size checked below is the builder's own.
    auto* opened = dynamic_cast<EULABuilderDialog*> (dialogs.windowContents[0].get());
    ASSERT_NE (opened, nullptr);
    EXPECT_EQ (opened->getBounds().getWidth(), 700);
    EXPECT_EQ (opened->getBounds().getHeight(), 600);

    // The opened builder saves into the project it was given.
    opened->getEulaEditor().setText ("abc", false);
    opened->saveEula();
    // ValueTree copies share one underlying node, so a save made through the opened builder is
    // visible in the fixture's project.
    EXPECT_EQ (project[IDs::eula].toString(), EulaText::encode ("abc"));
}

TEST (EULABuilderOnScreen, SaveKeepsTheWindowOpenAndCancelClosesItChangingNothing)
{
    auto project = createBlankProjectRoot();
    project.setProperty (IDs::eula, "before", nullptr);
    EulaBuilderOnScreenDialogs dialogs;
    EULABuilderDialog::openInWindow (project, dialogs);

    ASSERT_TRUE (TestSupport::pumpUntil ([] { return eulaBuilderWindow() != nullptr; }));
    // A SafePointer turns null when the window is deleted, which is how the test sees it close. A
    // raw pointer would be left dangling.
    juce::Component::SafePointer<juce::DialogWindow> window (eulaBuilderWindow());
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_FALSE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());

    // The builder goes away with its window, so it must not be used after Cancel has been handled.
    auto* builder = dynamic_cast<EULABuilderDialog*> (window->getContentComponent());
    ASSERT_NE (builder, nullptr);
    EXPECT_EQ (builder->getWidth(), 700);
    EXPECT_EQ (builder->getHeight(), 600);

    // Centred on the screen (to within the window's frame, which it gets after being placed).
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto centre = window->getBounds().getCentre();
    EXPECT_LE (std::abs (centre.x - screen.getCentreX()), 8) << window->getBounds().toString();
    EXPECT_LE (std::abs (centre.y - screen.getCentreY()), 8) << window->getBounds().toString();

    builder->getEulaEditor().setText ("Saved text", true);
    builder->getSaveButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! dialogs.messages.empty(); }));
    EXPECT_EQ (eulaBuilderDecoded (project[IDs::eula]), "Saved text");
    EXPECT_NE (window.getComponent(), nullptr);
    EXPECT_TRUE (window->isCurrentlyModal());

    // Typed after saving, then cancelled: the project keeps what was saved.
    builder->getEulaEditor().setText ("Discarded text", true);
    builder->getCancelButton().triggerClick();
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return window == nullptr; }));
    EXPECT_EQ (eulaBuilderDecoded (project[IDs::eula]), "Saved text");
    // Still just the message from the save: cancelling adds none.
    EXPECT_EQ (dialogs.messages.size(), 1u);
}

TEST (EULABuilderOnScreen, CancelRightAwayAndEscapeEachCloseTheWindowAndLeaveTheProjectAlone)
{
    for (const bool useEscape : { false, true })
    {
        auto project = createBlankProjectRoot();
        project.setProperty (IDs::eula, "before", nullptr);
        // createCopy() is a deep copy. Plain assignment would share the node, and the comparison
        // at the end could then never fail.
        const auto untouched = project.createCopy();
        EulaBuilderOnScreenDialogs dialogs;
        EULABuilderDialog::openInWindow (project, dialogs);

        ASSERT_TRUE (TestSupport::pumpUntil ([] { return eulaBuilderWindow() != nullptr; })) << useEscape;
        juce::Component::SafePointer<juce::DialogWindow> window (eulaBuilderWindow());
        auto* builder = dynamic_cast<EULABuilderDialog*> (window->getContentComponent());
        ASSERT_NE (builder, nullptr);
        builder->getTemplateBox().setSelectedId (2, juce::sendNotificationSync);
        // Changes the editor's text without saving, so there is something to discard on closing.
        builder->loadTemplate();

        // keyPressed() is virtual, so calling it through the Component base still reaches the
        // window's own handling of Escape.
        if (useEscape)
            static_cast<juce::Component*> (window.getComponent())
                ->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            builder->getCancelButton().triggerClick();

        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return window == nullptr; })) << useEscape;
        // isEquivalentTo() compares properties and children, whereas == would ask whether both are
        // the same node.
        EXPECT_TRUE (project.isEquivalentTo (untouched)) << useEscape;
        EXPECT_TRUE (dialogs.messages.empty());
    }
}
} // namespace
