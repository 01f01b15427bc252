/*
 * Checks the main component's message boxes and file choosers: what they show, what each answer
 * changes, and what happens when one is requested twice or left open. The first fixture uses a
 * fake that records requests and is answered from code; the files a chooser returns are queued
 * before the launch call. The second fixture uses the native dialogs, finds the real windows among
 * the modal components and sends them keys. Both delete the program's data file before the
 * component is built and again after it is destroyed, so that no test starts from another's
 * leftovers.
 */
#include "App/MainComponent.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <FontData.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/FontLibrary.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

namespace
{
// Each name gets its own folder below main-dialogs, so the font and EULA tests do not mix their
// files.
juce::File mainDialogsFolder (const juce::String& name)
{
    return TestSupport::freshFolder ("main-dialogs/" + name);
}

// Returns the file so that the call can initialise a variable. A failed write is recorded, but the
// file is still returned and the test goes on.
juce::File writeBytes (const juce::File& file, const void* data, size_t size)
{
    EXPECT_TRUE (file.replaceWithData (data, size));
    return file;
}

class MainDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No project of an earlier test is reopened at start-up.
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        // Drops what start-up itself reported, so that the tests see only messages they caused.
        dialogs.messages.clear();
    }

    void TearDown() override
    {
        // The component goes before the file is deleted, so that anything it stores while closing
        // does not stay behind for the next test.
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    juce::ValueTree gui() { return mc->getState().getChildWithName (IDs::GUI); }

    /** A design with a knob and an image, added as an undoable step, and a saved project. */
    void makeDesign()
    {
        // Only the knob is added through the undo manager. The image and the width pass nullptr,
        // so the history holds a step for the knob and none for them.
        beginUndoTransaction ("Add Knob");
        juce::ValueTree knob (IDs::KNOB);
        knob.setProperty (IDs::x, 10, nullptr);
        knob.setProperty (IDs::y, 20, nullptr);
        gui().appendChild (knob, KUndoManager::getInstance());
        gui().getChildWithName (IDs::IMAGES).appendChild (juce::ValueTree ("back_png"), nullptr);
        // Differs from the default width, which the on-screen test below shows to be 1000, so a
        // reset design can be told from this one.
        gui().setProperty (IDs::guiW, 777, nullptr);
        // Comes after the edits because each of them would set the flag again. The title is
        // refreshed next so that it loses its star as well.
        mc->getAppParameters().projectDirty = false;
        mc->getAppParameters().updateWindowTitle();
        // A failing ASSERT returns only from this helper; the calling test would carry on.
        ASSERT_TRUE (KUndoManager::getInstance()->canUndo());
    }

    // Collects handles in child order, so a font appended later comes later in the result.
    std::vector<juce::ValueTree> importedFonts()
    {
        std::vector<juce::ValueTree> fonts;
        for (const auto& child : gui())
            if (child.hasType (IDs::IMPORTEDFONT))
                fonts.push_back (child);
        return fonts;
    }

    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
};
} // namespace

TEST_F (MainDialogsTest, AboutShowsOneBoxUntilItIsClosed)
{
    // The second request comes while the box is open and adds nothing. The fake's list also keeps
    // boxes already closed, which is why it holds 2 after the later launch although only one is
    // open.
    mc->launchAbout();
    mc->launchAbout();
    ASSERT_EQ (dialogs.aboutBoxes.size(), 1u);
    EXPECT_EQ (dialogs.aboutBoxes[0].text, "Kavrino 2.5.8");

    EXPECT_TRUE (dialogs.closeAbout());
    mc->launchAbout();
    EXPECT_EQ (dialogs.aboutBoxes.size(), 2u);

    // The main component going closes what it left open; no answer arrives after it.
    const int closedBefore = dialogs.alertsClosed;
    // The count was read just before this line, so the increase of 1 belongs to the second about
    // box alone. closeAbout returning false then shows that no box is left to answer.
    mc = nullptr;
    EXPECT_EQ (dialogs.alertsClosed, closedBefore + 1);
    EXPECT_FALSE (dialogs.closeAbout());
}

TEST_F (MainDialogsTest, ClearGUIAsksFirst)
{
    mc->launchClearGUIMessage();

    ASSERT_EQ (dialogs.alerts.size(), 1u);
    const auto& alert = dialogs.alerts[0];
    EXPECT_EQ (alert.title, "Clear current GUI design?");
    EXPECT_EQ (alert.message, "");
    EXPECT_EQ (alert.icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (alert.associatedComponent, mc.get());
    ASSERT_EQ (alert.buttons.size(), 2u);
    EXPECT_EQ (alert.buttons[0].text, "OK");
    // The tests below answer with these results: 1 accepts and 0 refuses. Return must act as OK
    // and Escape as Cancel.
    EXPECT_EQ (alert.buttons[0].result, 1);
    EXPECT_EQ (alert.buttons[0].key, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (alert.buttons[1].text, "Cancel");
    EXPECT_EQ (alert.buttons[1].result, 0);
    EXPECT_EQ (alert.buttons[1].key, juce::KeyPress (juce::KeyPress::escapeKey));
}

TEST_F (MainDialogsTest, ClearGUIByCancelOrEscapeChangesNothing)
{
    const std::function<void (FakeAppDialogs&)> refusals[] = {
        [] (FakeAppDialogs& d) { EXPECT_TRUE (d.answerAlert (0)); },
        [] (FakeAppDialogs& d)
        { EXPECT_TRUE (d.pressAlertKey (juce::KeyPress (juce::KeyPress::escapeKey))); },
    };

    // Built once, outside the loop: a refusal must leave everything as it was, so the second one
    // starts from the same design.
    makeDesign();
    // A deep copy is needed, since a plain handle would follow any change and always compare
    // equal.
    const auto before = gui().createCopy();

    for (const auto& refuse : refusals)
    {
        mc->launchClearGUIMessage();
        refuse (dialogs);

        EXPECT_TRUE (gui().isEquivalentTo (before));
        EXPECT_TRUE (KUndoManager::getInstance()->canUndo());
        EXPECT_FALSE (mc->getAppParameters().projectDirty.load());
        EXPECT_FALSE (mc->getAppParameters().getTitleBarText().endsWith ("*"));
    }
}

TEST_F (MainDialogsTest, ClearGUIByOKOrReturnGivesTheDefaultGUIAndForgetsTheUndoSteps)
{
    const std::function<void (FakeAppDialogs&)> acceptances[] = {
        [] (FakeAppDialogs& d) { EXPECT_TRUE (d.answerAlert (1)); },
        [] (FakeAppDialogs& d)
        { EXPECT_TRUE (d.pressAlertKey (juce::KeyPress (juce::KeyPress::returnKey))); },
    };

    for (const auto& accept : acceptances)
    {
        // Built again for each way of accepting, because the one before has emptied the design and
        // the undo history.
        makeDesign();
        // Comparing ValueTrees compares nodes and not content, so this handle tells a GUI node
        // that was refilled from one that was replaced. Handles held elsewhere stay linked only in
        // the first case.
        const auto guiNode = gui();

        mc->launchClearGUIMessage();
        accept (dialogs);

        // The same node, now a default GUI with an empty IMAGES child.
        EXPECT_EQ (gui(), guiNode);
        EXPECT_TRUE (gui().isEquivalentTo (createDefaultGuiStateWithImages())) << gui().toXmlString();
        EXPECT_EQ (gui().getChildWithName (IDs::IMAGES).getNumChildren(), 0);
        EXPECT_TRUE (mc->getAppParameters().projectDirty.load());
        EXPECT_TRUE (mc->getAppParameters().getTitleBarText().endsWith ("*"));
        EXPECT_FALSE (KUndoManager::getInstance()->canUndo());

        // The engine and the pages were rebuilt at once, on the new design.
        EXPECT_FALSE (mc->isLoadProjectFlagSet());
        // No timer tick runs between the answer and these checks, so a load flag still set would
        // mean that the rebuild had been put off.
        ASSERT_NE (mc->getGUIDesigner(), nullptr);
    }
}

TEST_F (MainDialogsTest, OldProjectWarningReplacesTheOneOpen)
{
    // Unlike the about box, a second request opens a new alert. The fake's list keeps both, so the
    // one now open is at index 1.
    mc->launchOldProjectWarning();
    mc->launchOldProjectWarning();

    ASSERT_EQ (dialogs.alerts.size(), 2u);
    const auto& alert = dialogs.alerts[1];
    EXPECT_EQ (alert.title, "Project not Compatible:");
    EXPECT_EQ (alert.message, "You are attempting to load a pre-v1.4.2 Kavrino project which is no longer "
                              "compatible with new versions of Kavrino");
    EXPECT_EQ (alert.icon, juce::MessageBoxIconType::WarningIcon);
    ASSERT_EQ (alert.buttons.size(), 1u);
    EXPECT_EQ (alert.buttons[0].text, "OK");
    EXPECT_EQ (alert.buttons[0].result, 1);
    EXPECT_EQ (alert.buttons[0].key, juce::KeyPress (juce::KeyPress::returnKey));

    // The warning only informs: confirming it must leave the whole project state as it was, which
    // takes a deep copy to prove.
    const auto before = mc->getState().createCopy();
    EXPECT_TRUE (dialogs.pressAlertKey (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (mc->getState().isEquivalentTo (before));
}

TEST_F (MainDialogsTest, AFontFileBecomesAnImportedFontAndOnlyExactExtensionsAreTaken)
{
    const auto folder = mainDialogsFolder ("fonts");
    // The same font bytes are written under .ttf and .TTF, so the spelling of the extension alone
    // decides between them. Broken.otf is the opposite case: an accepted extension on content that
    // is no font.
    const auto font = writeBytes (folder.getChildFile ("Roboto.ttf"), FontData::RobotoRegular_ttf,
                                  (size_t) FontData::RobotoRegular_ttfSize);
    const auto capitals = writeBytes (folder.getChildFile ("RobotoCopy.TTF"), FontData::RobotoRegular_ttf,
                                      (size_t) FontData::RobotoRegular_ttfSize);
    const char junk[] = "not a font";
    // sizeof counts the terminating zero too, so 11 bytes are written for the 10 characters.
    const auto broken = writeBytes (folder.getChildFile ("Broken.otf"), junk, sizeof (junk));

    // The registry is reached through a static call and not through this component, so it may hold
    // fonts already; the checks count from this number.
    auto& registry = FontLibrary::getAssets();
    const int entriesBefore = registry.getImportedFonts().size();

    dialogs.queuedFiles = { font };
    mc->launchImportFontDialog();

    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Import a .otf or .ttf font file");
    EXPECT_EQ (dialogs.requests[0].patterns, "*.otf;*.ttf;");
    EXPECT_EQ (dialogs.requests[0].startFile, juce::File());
    EXPECT_FALSE (dialogs.requests[0].forSaving);

    ASSERT_EQ (registry.getImportedFonts().size(), entriesBefore + 1);
    // The name is read from the registry instead of being spelled out, because the test asks only
    // that it begins with Roboto. The project must then store exactly the same name.
    const auto name = registry.getImportedFonts().getLast().displayName;
    EXPECT_TRUE (name.startsWith ("Roboto")) << name;

    auto fonts = importedFonts();
    ASSERT_EQ (fonts.size(), 1u);
    EXPECT_EQ (fonts[0][IDs::importedFontName].toString(), name);
    EXPECT_EQ (fonts[0][IDs::importedFontPath].toString(), font.getFullPathName());

    // Refused: capitals, a file that holds no font, a dismissed chooser.
    for (const auto& refused : { capitals, broken, juce::File() })
    {
        dialogs.queuedFiles = { refused };
        mc->launchImportFontDialog();
        EXPECT_EQ (importedFonts().size(), 1u) << refused.getFullPathName();
        EXPECT_EQ (registry.getImportedFonts().size(), entriesBefore + 1);
    }

    // The same file again is recorded again.
    dialogs.queuedFiles = { font };
    mc->launchImportFontDialog();
    fonts = importedFonts();
    ASSERT_EQ (fonts.size(), 2u);
    EXPECT_EQ (fonts[1][IDs::importedFontPath].toString(), font.getFullPathName());
}

TEST_F (MainDialogsTest, EULATextIsStoredAsBase64WithItsTerminator)
{
    // The bytes are kept in a std::string because their size is written out explicitly, without a
    // terminator in the file.
    struct Case
    {
        const char* name;
        std::string bytes;
        juce::String expected; // empty: the EULA stays as it was
    };

    // The zero that ends the text is encoded with it: abc becomes 61 62 63 00, which gives YWJj
    // and then AA==, while the accent's C3 A9 00 is three bytes and gives w6kA without padding.
    // The byte order mark is dropped, so bom.txt gives the same as ascii.txt. A lone E9 at the end
    // is not valid UTF-8 and is refused, as is an empty file. The mark is a separate literal
    // because a hex escape would otherwise swallow the letters abc.
    const Case cases[] = {
        { "ascii.txt", "abc", "YWJjAA==" },
        { "bom.txt",
          "\xEF\xBB\xBF"
          "abc",
          "YWJjAA==" },
        { "accent.md", "\xC3\xA9", "w6kA" },
        { "empty.txt", "", {} },
        { "latin1.txt", "caf\xE9", {} },
    };

    const auto folder = mainDialogsFolder ("eula");

    for (const auto& c : cases)
    {
        // Set anew for each row, so that a refused file shows as "before" and not as the result of
        // an earlier row.
        mc->getState().setProperty (IDs::eula, "before", nullptr);
        const auto file = writeBytes (folder.getChildFile (c.name), c.bytes.data(), c.bytes.size());

        dialogs.queuedFiles = { file };
        mc->launchImportEULADialog();

        EXPECT_EQ (mc->getState()[IDs::eula].toString(), c.expected.isNotEmpty() ? c.expected : "before")
            << c.name;
    }

    EXPECT_EQ (dialogs.requests.back().title, "Import EULA as text file");
    EXPECT_EQ (dialogs.requests.back().patterns, "*.txt; *.rtf; *.md");
    EXPECT_EQ (dialogs.requests.back().startFile, juce::File());

    // A missing file and a dismissed chooser leave it; no import is an undo step.
    for (const auto& file : { folder.getChildFile ("missing.txt"), juce::File() })
    {
        // The property still reads "before" here because the last row above was refused; a row
        // added at the end that imports successfully would break this loop's expectation.
        dialogs.queuedFiles = { file };
        mc->launchImportEULADialog();
        EXPECT_EQ (mc->getState()[IDs::eula].toString(), "before");
    }
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

//==============================================================================
namespace
{
/** The alert windows with a title that are in their modal state. */
std::vector<juce::AlertWindow*> openAlertsTitled (const juce::String& title)
{
    // These pointers do not own the windows. They are good only until messages are pumped or the
    // window closes, so callers look the windows up again after each step.
    std::vector<juce::AlertWindow*> found;
    auto* modal = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal->getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (i)))
            if (alert->getName() == title)
                found.push_back (alert);
    return found;
}

/** The main component over the dialogs on screen. */
class MainDialogsOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, *dialogs);
    }

    void TearDown() override
    {
        // The component goes first because it was constructed with the dialogs and may still use
        // them while it closes.
        mc = nullptr;
        dialogs = nullptr;

        // Start-up's own notices (no audio device here) would block the next tests' mouse events.
        auto* modal = juce::ModalComponentManager::getInstance();
        while (modal->getNumModalComponents() > 0)
        {
            // Index 0 is the frontmost modal component. Ending its modal state finishes through
            // messages, so each pass pumps before the count is read again.
            modal->getModalComponent (0)->exitModalState (0);
            TestSupport::pumpMessages (10);
        }
        TestSupport::pumpMessages (30);
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    // Sends a key to the one open window with the title. It returns false when there is none or
    // more than one, so that a key never goes to a window picked by chance. True means the key was
    // sent and not that the window closed, so callers check that themselves.
    bool press (const juce::String& title, juce::KeyPress key)
    {
        const auto open = openAlertsTitled (title);
        if (open.size() != 1)
            return false;
        // The call goes through Component, where keyPressed is public; in AlertWindow it is
        // protected. It is virtual, so the alert's own handling still runs.
        static_cast<juce::Component*> (open[0])->keyPressed (key);
        // The window closes through messages that follow the key, so they are pumped here until it
        // has left the modal list or the wait runs out.
        TestSupport::pumpUntil ([this, title] { return openAlertsTitled (title).empty(); });
        return true;
    }

    std::unique_ptr<AppDialogs> dialogs = AppDialogs::createNative();
    std::unique_ptr<MainComponent> mc;
};
} // namespace

TEST_F (MainDialogsOnScreen, AboutTwiceShowsOneWindowAndAfterItClosesAnother)
{
    mc->launchAbout();
    mc->launchAbout();
    TestSupport::pumpUntil ([&] { return openAlertsTitled ("About Kavrino").size() == 1u; });
    ASSERT_EQ (openAlertsTitled ("About Kavrino").size(), 1u);

    ASSERT_TRUE (press ("About Kavrino", juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (openAlertsTitled ("About Kavrino").empty());

    mc->launchAbout();
    TestSupport::pumpUntil ([&] { return openAlertsTitled ("About Kavrino").size() == 1u; });
    EXPECT_EQ (openAlertsTitled ("About Kavrino").size(), 1u);
}

TEST_F (MainDialogsOnScreen, ClearGUIKeysAnswerTheWindow)
{
    auto gui = mc->getState().getChildWithName (IDs::GUI);
    // The width stands in for the whole design: it must stay 777 after Escape and be back at 1000
    // after Return. The handle can be kept across the reset because the GUI node is refilled and
    // not replaced.
    gui.setProperty (IDs::guiW, 777, nullptr);

    mc->launchClearGUIMessage();
    // Looked up without pumping, so the window has to be modal as soon as the launch call returns.
    const auto open = openAlertsTitled ("Clear current GUI design?");
    ASSERT_EQ (open.size(), 1u);
    EXPECT_EQ (open[0]->findColour (juce::AlertWindow::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (open[0]->findColour (juce::AlertWindow::outlineColourId), juce::Colour (0xff00807d));

    ASSERT_TRUE (press ("Clear current GUI design?", juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (openAlertsTitled ("Clear current GUI design?").empty());
    EXPECT_EQ ((int) gui[IDs::guiW], 777);

    mc->launchClearGUIMessage();
    ASSERT_TRUE (press ("Clear current GUI design?", juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (openAlertsTitled ("Clear current GUI design?").empty());
    EXPECT_EQ ((int) gui[IDs::guiW], 1000);
}

TEST_F (MainDialogsOnScreen, ANewWarningReplacesTheOneOpen)
{
    mc->launchOldProjectWarning();
    mc->launchOldProjectWarning();
    // The replaced window may need messages to leave the modal list, so the test waits for the
    // count to settle at one before it checks.
    TestSupport::pumpUntil ([&] { return openAlertsTitled ("Project not Compatible:").size() == 1u; });
    ASSERT_EQ (openAlertsTitled ("Project not Compatible:").size(), 1u);

    ASSERT_TRUE (press ("Project not Compatible:", juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (openAlertsTitled ("Project not Compatible:").empty());

    // One left open goes with the main component, without an answer.
    mc->launchClearGUIMessage();
    // Destroyed while the question is still open. The pump that follows gives a late answer the
    // chance to arrive, which would then run against a component that no longer exists.
    mc = nullptr;
    TestSupport::pumpMessages (30);
    EXPECT_TRUE (openAlertsTitled ("Clear current GUI design?").empty());
}
