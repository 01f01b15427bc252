/*
 * Checks saving selected canvas components as a named template: an XML file plus a PNG preview of
 * the same name in the templates folder. The tests work on real files under the application data
 * folder, which the fixture clears before and after each test. Most set the canvas selection, call
 * writeSelectionTemplate directly and inspect the files, the shown messages and the changed slot.
 * Others enter through the canvas menus with a scripted name dialog, or paste or drop a saved
 * template back. The dialogs object and the slot are process-wide, so the fixture installs them
 * before the canvas exists and removes them after it is gone.
 */
#include "Canvas/TemplateWriter.h"
#include "Assets/TemplateLibrary.h"
#include "Canvas/GUIView.h"

#include <GUI/ControlDialogs.h>
#include <GUI/GuiLayoutTree.h>
#include <Parameters/AppDataLocation.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
/** Answers the name prompt with a queued answer and records what the writer shows. */
struct TemplateWriterDialogs : ControlDialogs
{
    juce::File chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&) override
    {
        // An empty File, which stands for no choice; nothing in these tests depends on picking a
        // file.
        return {};
    }

    void showInformation (const juce::String& title, const juce::String& message) override
    {
        // Title and text are joined as "title: message", so a test can check the title as a prefix
        // and the reason as a substring of one string.
        messages.push_back (title + ": " + message);
    }

    std::optional<juce::String> askForText (const TextPrompt& prompt) override
    {
        // The prompt is kept before answering, so a test can check both how often the dialog was
        // asked for and its exact wording, even when the answer is a cancel.
        prompts.push_back (prompt);
        return answer;
    }

    // An empty optional means the dialog was cancelled, which differs from an empty string typed
    // and confirmed. It starts out as a cancel, so a test that expects a save through the dialog
    // must set it first.
    std::optional<juce::String> answer;
    std::vector<TextPrompt> prompts;
    std::vector<juce::String> messages;
};

struct TemplateWriterTest : ::testing::Test
{
    // Declared first so that it is built before and destroyed after the members below; the canvas
    // and its components need JUCE's GUI set up for their whole life.
    juce::ScopedJuceInitialiser_GUI juceGui;
    juce::ValueTree root = createBlankProjectRoot();
    // A ValueTree is a handle to shared data, so a change made through this one is a change inside
    // root, the tree the canvas is built on.
    juce::ValueTree gui = root.getChildWithName (IDs::GUI);
    std::unique_ptr<GUIView> canvas;
    TemplateWriterDialogs dialogs;
    juce::File appData = resolveApplicationDataFolder();
    juce::File templates = appData.getChildFile ("Templates");

    // The templates path is real disk state that outlives a test run, and one test leaves a plain
    // file there instead of a folder. Clearing it here as well as in TearDown keeps a run that was
    // cut short from affecting the next one.
    void SetUp() override
    {
        templates.deleteRecursively();
        templates.deleteFile();
        KUndoManager::getInstance()->clearUndoHistory();
        ControlDialogs::setInstance (&dialogs);
        // The slot is static. A callback left from another test would hold references to that
        // test's dead local variables.
        TemplateBrowser::onTemplatesChanged = nullptr;

        gui.setProperty (IDs::bgColor, "ff203040", nullptr);
        canvas = std::make_unique<GUIView> (root, nullptr);
        canvas->setSize (800, 600);
    }

    void TearDown() override
    {
        // The canvas goes first, while the dialogs object is still installed. Left to the member
        // destructors it would outlive dialogs, which is declared after it and therefore destroyed
        // before it.
        canvas.reset();
        TemplateBrowser::onTemplatesChanged = nullptr;
        ControlDialogs::setInstance (nullptr);
        templates.deleteRecursively();
        templates.deleteFile();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    /** A label appended to the GUI node (its design follows), numbered after the others. */
    juce::ValueTree addLabelNode (juce::Rectangle<int> bounds, const juce::String& layerId = "layer_a")
    {
        juce::ValueTree node (IDs::LABEL);
        // compIndex counts from 1 and labelIndex from 0. The first label gets 1 and 0, the second
        // 2 and 1, so a selection of { 2 } means the design at labels[1]. The size stays the same
        // through all these lines because the node is not in the tree yet.
        node.setProperty (IDs::compIndex, getComponentNodes (gui).size() + 1, nullptr);
        node.setProperty (IDs::labelIndex, getComponentNodes (gui).size(), nullptr);
        node.setProperty (IDs::x, bounds.getX(), nullptr);
        node.setProperty (IDs::y, bounds.getY(), nullptr);
        node.setProperty (IDs::w, bounds.getWidth(), nullptr);
        node.setProperty (IDs::h, bounds.getHeight(), nullptr);
        node.setProperty (IDs::layerID, layerId, nullptr);
        node.setProperty (IDs::text, "Label " + juce::String (getComponentNodes (gui).size() + 1), nullptr);
        // Appended last, so whatever listens to the tree meets a node that already has its
        // indices, bounds and layer. No undo manager is passed, which keeps the setup out of the
        // undo history.
        gui.appendChild (node, nullptr);
        return node;
    }

    juce::Array<juce::File> filesUnder (const juce::File& folder) const
    {
        // Recursive, and folders count as well as files. A size of 2 after a save therefore means
        // the template and its preview, with no temporary beside them. A folder that does not
        // exist gives an empty array.
        return folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*");
    }

    static juce::ValueTree readTemplate (const juce::File& file)
    {
        // Text that does not parse gives an invalid tree. Its type check fails and it has no
        // children, so a broken file shows up as a failed expectation instead of a crash.
        if (auto xml = juce::parseXML (file))
            return juce::ValueTree::fromXml (*xml);

        return {};
    }
};

TEST_F (TemplateWriterTest, SavedTemplateHoldsTheSelectionUnchangedInSelectionOrderWithAPreview)
{
    auto first = addLabelNode ({ 20, 30, 100, 40 });
    addLabelNode ({ 300, 300, 50, 50 }, "layer_b");
    auto third = addLabelNode ({ 200, 60, 80, 20 }, "layer_c");
    // A nested child shows that whole subtrees are saved, not just the properties of the selected
    // nodes.
    third.appendChild (juce::ValueTree ("EXTRA").setProperty ("value", 7, nullptr), nullptr);
    // Selection order differs from tree order and 3 appears twice. The saved file must hold node
    // 3, then node 1, with the repeat dropped: two children, not three.
    canvas->getSelection() = { 3, 1, 3 };
    // A deep copy is needed. A plain second handle would share the data and compare equal even if
    // saving had altered the tree.
    const auto guiBefore = gui.createCopy();

    const auto file = TemplateWriter::writeSelectionTemplate (*canvas, 1, "  Row of labels ");

    ASSERT_EQ (file, templates.getChildFile ("Row of labels.kvrnoTemplate"));
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    const auto saved = readTemplate (file);
    ASSERT_TRUE (saved.hasType (IDs::Template));
    EXPECT_EQ (saved.getNumProperties(), 1);
    EXPECT_EQ (saved[IDs::version].toString(), "1");
    ASSERT_EQ (saved.getNumChildren(), 2);
    // XML returns properties as strings, yet the comparison holds because var treats the number 7
    // and the text "7" as equal. Nested children are compared too.
    EXPECT_TRUE (saved.getChild (0).isEquivalentTo (third));
    EXPECT_TRUE (saved.getChild (1).isEquivalentTo (first));

    const auto preview = juce::ImageFileFormat::loadFrom (templates.getChildFile ("Row of labels.png"));
    ASSERT_TRUE (preview.isValid());
    EXPECT_EQ (preview.getWidth(), 256);
    EXPECT_EQ (preview.getHeight(), 256);
    EXPECT_TRUE (preview.hasAlphaChannel());

    // The area (20, 30) to (280, 70), 262 x 42 with its margin, is wider than tall: it fills
    // the width and leaves transparent bands above and below.
    EXPECT_EQ (preview.getPixelAt (128, 10).getAlpha(), 0);
    EXPECT_EQ (preview.getPixelAt (128, 245).getAlpha(), 0);
    EXPECT_EQ (preview.getPixelAt (2, 128).getAlpha(), 255);

    EXPECT_TRUE (gui.isEquivalentTo (guiBefore));
    EXPECT_EQ (filesUnder (templates).size(), 2);
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (TemplateWriterTest, PreviewPutsEveryDesignsVisibilityBack)
{
    addLabelNode ({ 0, 0, 100, 100 });
    addLabelNode ({ 0, 0, 100, 100 }, "layer_b");
    // labels[1] belongs to compIndex 2, the one selected below. Saving must turn both designs
    // round for the picture, showing this one and hiding the other, so both restore directions are
    // covered.
    auto* hidden = canvas->getDesigns().labels[1];
    ASSERT_NE (hidden, nullptr);
    hidden->setVisible (false);
    canvas->getSelection() = { 2 };

    // The saved design was hidden on the canvas: it is shown for the preview only.
    ASSERT_TRUE (TemplateWriter::writeSelectionTemplate (*canvas, 1, "Stack").existsAsFile());

    EXPECT_TRUE (canvas->getDesigns().labels[0]->isVisible());
    EXPECT_FALSE (hidden->isVisible());
}

TEST_F (TemplateWriterTest, SavingTwiceGivesIdenticalFilesAndReplacesBoth)
{
    auto node = addLabelNode ({ 10, 10, 120, 60 });
    canvas->getSelection() = { 1 };

    const auto file = TemplateWriter::writeSelectionTemplate (*canvas, 1, "Twice");
    ASSERT_TRUE (file.existsAsFile());
    const auto firstText = file.loadFileAsString();
    juce::MemoryBlock firstPreview;
    file.withFileExtension ("png").loadFileAsData (firstPreview);

    // Nothing changed between the two saves, so the files must match byte for byte. Anything that
    // varies per run, such as a time stamp in either file, would fail here.
    ASSERT_EQ (TemplateWriter::writeSelectionTemplate (*canvas, 1, "Twice"), file);
    EXPECT_EQ (file.loadFileAsString(), firstText);
    juce::MemoryBlock secondPreview;
    file.withFileExtension ("png").loadFileAsData (secondPreview);
    EXPECT_EQ (secondPreview, firstPreview);

    // The new text is looked for in the template and the new colour has to alter the picture, so a
    // save that refreshed just one of the two files would be caught.
    node.setProperty (IDs::text, "Changed", nullptr);
    node.setProperty (IDs::textColor, "ffff0000", nullptr);
    ASSERT_EQ (TemplateWriter::writeSelectionTemplate (*canvas, 1, "Twice"), file);
    EXPECT_EQ (readTemplate (file).getChild (0)[IDs::text].toString(), "Changed");
    juce::MemoryBlock changedPreview;
    file.withFileExtension ("png").loadFileAsData (changedPreview);
    EXPECT_NE (changedPreview, firstPreview);
    EXPECT_EQ (filesUnder (templates).size(), 2);
}

TEST_F (TemplateWriterTest, NamesAreLegalisedAndBadOnesRefusedWithAMessage)
{
    addLabelNode ({ 10, 10, 50, 50 });
    canvas->getSelection() = { 1 };

    struct Case
    {
        int dialogResult;
        juce::String typed;
        juce::String fileName; // empty: nothing written
        bool message;
    };

    // Illegal characters are dropped, not replaced: "a/b\c:d?e*"f"" becomes "abcdef". A blank name
    // ends quietly like a cancel, while a name with characters that leaves nothing usable gets a
    // message. "/.." shows that the dot check has to come after the clean-up, since it turns into
    // ".." only once the slash is gone.
    const Case cases[] = {
        { 1, "Pads", "Pads.kvrnoTemplate", false },
        { 1, "a/b\\c:d?e*\"f\"", "abcdef.kvrnoTemplate", false },
        { 1, "../up", "..up.kvrnoTemplate", false },
        { 0, "Cancelled", {}, false },
        { 1, "   ", {}, false },
        { 1, "///", {}, true },
        { 1, ".", {}, true },
        { 1, " .. ", {}, true },
        { 1, "/..", {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Files of an earlier case must go, or the check that nothing was written would find them.
        templates.deleteRecursively();
        dialogs.messages.clear();

        const auto file = TemplateWriter::writeSelectionTemplate (*canvas, c.dialogResult, c.typed);

        if (c.fileName.isEmpty())
        {
            EXPECT_EQ (file, juce::File());
            EXPECT_TRUE (filesUnder (templates).isEmpty());
        }
        else
        {
            EXPECT_EQ (file.getParentDirectory(), templates);
            EXPECT_EQ (file.getFileName(), c.fileName);
            EXPECT_TRUE (file.existsAsFile());
        }

        EXPECT_EQ (dialogs.messages.size(), c.message ? 1u : 0u);
    }
}

TEST_F (TemplateWriterTest, WhatIsSavedWithoutASelectionOrWithoutArea)
{
    addLabelNode ({ 10, 10, 50, 50 });
    addLabelNode ({ 100, 100, 60, 20 });
    // This knob has no x, y, w or h, so selecting it yields an empty area and nothing to save.
    juce::ValueTree bare (IDs::KNOB);
    bare.setProperty (IDs::compIndex, 3, nullptr);
    gui.appendChild (bare, nullptr);
    juce::ValueTree panel (IDs::PanelContainer);
    panel.setProperty (IDs::compIndex, 4, nullptr);
    // The panel is given w and h, the properties a label uses for its size, but not width and
    // height. The last case selects it and expects no file, because those two do not count as a
    // panel's size.
    panel.setProperty (IDs::w, 200, nullptr);
    panel.setProperty (IDs::h, 100, nullptr);
    gui.appendChild (panel, nullptr);

    struct Case
    {
        const char* what;
        juce::Array<int> selection;
        int selectedComp;
        int savedCompIndex; // 0: nothing written
    };

    // selectedComp is a fallback for an empty selection only. With { 9, 1 } selected and
    // selectedComp 2, the missing 9 is skipped and 1 is saved, not 2.
    const Case cases[] = {
        { "selectedComp stands in for an empty selection", {}, 2, 2 },
        { "nothing selected", {}, 0, 0 },
        { "only components that are gone", { 9, 12 }, 0, 0 },
        { "a gone component is skipped", { 9, 1 }, 2, 1 },
        { "no size properties", { 3 }, 0, 0 },
        { "a panel's size is its width and height", { 4 }, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        templates.deleteRecursively();
        canvas->getSelection() = c.selection;
        gui.setProperty (IDs::selectedComp, c.selectedComp, nullptr);

        const auto file = TemplateWriter::writeSelectionTemplate (*canvas, 1, "Case");

        if (c.savedCompIndex == 0)
        {
            EXPECT_EQ (file, juce::File());
            EXPECT_TRUE (filesUnder (templates).isEmpty());
        }
        else
        {
            const auto saved = readTemplate (file);
            ASSERT_EQ (saved.getNumChildren(), 1);
            EXPECT_EQ ((int) saved.getChild (0)[IDs::compIndex], c.savedCompIndex);
        }
    }

    // The messages are not cleared inside the loop, so this one check covers all the cases: having
    // nothing to save is silent, unlike a bad name or a failed write.
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (TemplateWriterTest, AFileThatCannotBeWrittenIsReportedAndLeavesNothingBehind)
{
    addLabelNode ({ 10, 10, 50, 50 });
    canvas->getSelection() = { 1 };

    struct Case
    {
        const char* what;
        std::function<void()> block;
        const char* messagePart;
    };

    // A folder with something in it cannot be replaced by a file.
    const auto blockWithFolder = [this] (const juce::String& name)
    { templates.getChildFile (name).getChildFile ("keep").create(); };

    const Case cases[] = {
        { "the templates path is a plain file", [this] { templates.replaceWithText ("not a folder"); },
          "templates folder could not be created" },
        { "the template's path is taken", [&] { blockWithFolder ("Blocked.kvrnoTemplate"); },
          "template could not be written" },
    };

    bool changed = false;
    TemplateBrowser::onTemplatesChanged = [&changed] { changed = true; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        templates.deleteRecursively();
        templates.deleteFile();
        dialogs.messages.clear();
        // Blocking comes after the clean-up, which would otherwise remove the obstacle, and before
        // the listing, so the obstacle itself is part of the expected state.
        c.block();
        const auto before = filesUnder (appData);

        EXPECT_EQ (TemplateWriter::writeSelectionTemplate (*canvas, 1, "Blocked"), juce::File());

        ASSERT_EQ (dialogs.messages.size(), 1u);
        EXPECT_TRUE (dialogs.messages[0].startsWith ("Save Template: "));
        EXPECT_TRUE (dialogs.messages[0].contains (c.messagePart)) << dialogs.messages[0];
        // The whole application data folder is compared, not just the templates folder, so a
        // temporary left next to that folder would be noticed too.
        EXPECT_EQ (filesUnder (appData), before);
    }

    EXPECT_FALSE (changed);
}

TEST_F (TemplateWriterTest, AFailedPreviewOverAnExistingTemplateKeepsTheNewTemplate)
{
    addLabelNode ({ 10, 10, 50, 50 });
    addLabelNode ({ 100, 10, 50, 50 });
    canvas->getSelection() = { 1 };
    const auto templateFile = templates.getChildFile ("Kept.kvrnoTemplate");
    const auto previewFile = templates.getChildFile ("Kept.png");
    ASSERT_EQ (TemplateWriter::writeSelectionTemplate (*canvas, 1, "Kept"), templateFile);
    ASSERT_TRUE (previewFile.existsAsFile());

    // The second save of the name cannot write its preview: a folder holds the preview's path.
    ASSERT_TRUE (previewFile.deleteFile());
    ASSERT_TRUE (previewFile.getChildFile ("keep").create());
    // A different component is selected for the second save, so the compIndex read back tells
    // which save the template came from: 2 means the new one stayed in place despite the failed
    // preview.
    canvas->getSelection() = { 2 };
    bool changed = false;
    TemplateBrowser::onTemplatesChanged = [&changed] { changed = true; };

    EXPECT_EQ (TemplateWriter::writeSelectionTemplate (*canvas, 1, "Kept"), templateFile);

    const auto saved = readTemplate (templateFile);
    ASSERT_EQ (saved.getNumChildren(), 1);
    EXPECT_EQ ((int) saved.getChild (0)[IDs::compIndex], 2);
    EXPECT_TRUE (changed);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_TRUE (dialogs.messages[0].contains ("preview could not be written")) << dialogs.messages[0];
    EXPECT_TRUE (previewFile.getChildFile ("keep").existsAsFile());
    // No temporary is left beside the files.
    EXPECT_EQ (filesUnder (templates).size(), 3);
}

TEST_F (TemplateWriterTest, TheTemplatesChangedSlotIsCalledAfterASave)
{
    addLabelNode ({ 10, 10, 50, 50 });
    canvas->getSelection() = { 1 };

    juce::StringArray seen;
    TemplateBrowser::onTemplatesChanged = [&]
    {
        // Both files are in place when the browser reloads.
        seen.add (
            juce::String (templates.getChildFile ("Slot.kvrnoTemplate").existsAsFile() ? "template" : "-") +
            "+" + (templates.getChildFile ("Slot.png").existsAsFile() ? "preview" : "-"));
    };

    // Three requests, one notification: the first saves, the second is cancelled by its result 0,
    // and the third has nothing selected. selectedComp is set to 0 for the third so that the
    // fallback cannot supply a component.
    TemplateWriter::writeSelectionTemplate (*canvas, 1, "Slot");
    TemplateWriter::writeSelectionTemplate (*canvas, 0, "Slot");
    canvas->getSelection().clear();
    gui.setProperty (IDs::selectedComp, 0, nullptr);
    TemplateWriter::writeSelectionTemplate (*canvas, 1, "Other");

    EXPECT_EQ (seen, juce::StringArray ("template+preview"));
}

TEST_F (TemplateWriterTest, ASavedTemplateReadBackPastesItsComponents)
{
    addLabelNode ({ 20, 30, 100, 40 });
    addLabelNode ({ 200, 60, 80, 20 });
    canvas->getSelection() = { 2, 1 };

    const auto saved = readTemplate (TemplateWriter::writeSelectionTemplate (*canvas, 1, "Round trip"));
    ASSERT_TRUE (saved.isValid());

    canvas->pasteTemplate (saved, { 400, 300 });

    const auto nodes = getComponentNodes (gui);
    ASSERT_EQ (nodes.size(), 4);
    EXPECT_EQ (canvas->getDesigns().labels.size(), 4);

    // The union's top-left (20, 30) lands on the point; the selection order is kept.
    const juce::Point<int> expected[] = { { 580, 330 }, { 400, 300 } };

    for (int i = 0; i < 2; ++i)
    {
        const auto& pasted = nodes[2 + i];
        EXPECT_EQ (pasted[IDs::text], saved.getChild (i)[IDs::text]);
        EXPECT_EQ (juce::Point<int> ((int) pasted[IDs::x], (int) pasted[IDs::y]), expected[i]);
    }
}

TEST_F (TemplateWriterTest, TheNameDialogIsAnsweredFromBothMenus)
{
    addLabelNode ({ 10, 10, 50, 50 });
    canvas->getSelection() = { 1 };

    struct Case
    {
        const char* what;
        std::function<void()> open;
        std::optional<juce::String> answer;
        bool written;
    };

    const Case cases[] = {
        { "the canvas, OK", [this] { canvas->saveSelectionAsTemplate(); }, juce::String ("Dialog"), true },
        { "the canvas, Cancel", [this] { canvas->saveSelectionAsTemplate(); }, std::nullopt, false },
        { "the add menu", [this] { canvas->getInteraction().handleAddMenuResult (28); },
          juce::String ("Dialog"), true },
        { "the selection menu", [this] { canvas->getLayers().handleSelectionMenuResult (3, {}, {}); },
          juce::String ("Dialog"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The cases share one file name, so without this the file from the first case would make
        // the cancelled one look as if it had written.
        templates.deleteRecursively();
        dialogs.prompts.clear();
        dialogs.answer = c.answer;

        c.open();

        ASSERT_EQ (dialogs.prompts.size(), 1u);
        const auto& prompt = dialogs.prompts[0];
        EXPECT_EQ (prompt.title, "Save Template");
        EXPECT_EQ (prompt.message, "Template name:");
        EXPECT_EQ (prompt.editorName, "name");
        EXPECT_EQ (prompt.editorLabel, "Name:");
        EXPECT_EQ (prompt.initialText, "");
        EXPECT_EQ (prompt.confirmButton, "OK");
        EXPECT_EQ (prompt.cancelButton, "Cancel");
        EXPECT_EQ (prompt.confirmKey, juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (prompt.cancelKey, juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_EQ (templates.getChildFile ("Dialog.kvrnoTemplate").existsAsFile(), c.written);
    }
}
TEST_F (TemplateWriterTest, ATemplateDroppedOnItsOwnProjectShowsEveryComponent)
{
    // One of every kind that a template usually carries, the knob inside the panel.
    canvas->addKnob (20, 20);
    canvas->addFader (100, 20);
    canvas->addButton (160, 20);
    canvas->addDropDown (260, 20);
    canvas->addLabel (20, 200);
    canvas->addLed (120, 200);
    canvas->addStaticImage (160, 200);
    canvas->addPresetBrowser (20, 300);
    canvas->addVisualEQ (300, 100);
    canvas->addGranularVisual (300, 300);
    canvas->addPanelContainer (500, 20);
    canvas->addTabbedContainer (500, 300);
    canvas->addKnob (520, 80);

    auto originals = getComponentNodes (gui);
    const auto count = originals.size();
    ASSERT_EQ (count, 13);
    auto innerKnob = originals.getLast();
    // originals[10] is the panel, the eleventh component added above. The knob refers to it by
    // panelId, a link the paste has to carry over to the copied panel.
    innerKnob.setProperty (IDs::parentPanelId, originals[10][IDs::panelId], nullptr);

    for (int i = 1; i <= count; ++i)
        canvas->getSelection().add (i);

    const auto file = TemplateWriter::writeSelectionTemplate (*canvas, 1, "Everything");
    ASSERT_TRUE (file.existsAsFile());

    // What the user has selected meanwhile stays selected.
    canvas->getSelection() = { 3 };
    gui.setProperty (IDs::selectedComp, 3, nullptr);
    // Adding the components may have filled the undo history; emptied here, it can only describe
    // the drop when it is read below.
    KUndoManager::getInstance()->clearUndoHistory();

    // The var made from this pointer shares ownership through JUCE's reference count, so the
    // object needs no delete.
    auto* description = new juce::DynamicObject();
    description->setProperty (IDs::source, "TemplateBrowser");
    description->setProperty (IDs::templateFile, file.getFullPathName());
    canvas->itemDropped ({ juce::var (description), nullptr, { 40, 60 } });

    const auto nodes = getComponentNodes (gui);
    ASSERT_EQ (nodes.size(), 2 * count);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Paste Template");
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 3 }));
    EXPECT_EQ ((int) gui[IDs::selectedComp], 3);
    EXPECT_EQ (canvas->getEditing().getPasteCounter(), 1);

    const auto& designs = canvas->getDesigns();

    for (int i = 0; i < nodes.size(); ++i)
    {
        const auto& node = nodes[i];
        SCOPED_TRACE (node.getType().toString() + " " + juce::String (i + 1));
        // Numbering has to run on without a gap from the originals, 1 to 13, into the copies, 14
        // to 26, in tree order.
        EXPECT_EQ ((int) node[IDs::compIndex], i + 1);

        auto* design = designs.findComponentForNode (node);
        ASSERT_NE (design, nullptr);
        EXPECT_TRUE (design->isVisible());
        EXPECT_GT (design->getAlpha(), 0.0f);

        // A pasted copy sits on the layer its original uses, and shows on it.
        if (i >= count)
        {
            EXPECT_EQ (node[IDs::layerID], nodes[i - count][IDs::layerID]);
        }
    }

    // The kind lists hold each node once, at its index.
    EXPECT_EQ (designs.knobs.size(), 4);

    for (const auto& node : nodes)
        if (node.hasType (IDs::KNOB))
        {
            EXPECT_EQ (designs.knobs[(int) node[IDs::knobIndex]]->getNode(), node);
        }

    EXPECT_EQ (designs.leds.size(), 2);
    EXPECT_EQ (designs.visualEQs.size(), 2);
    EXPECT_EQ (designs.granularVisuals.size(), 2);
    EXPECT_EQ (designs.panelContainers.size(), 2);
    EXPECT_EQ ((int) nodes[count + 10][IDs::index], 1);
    // The copied knob must point at the copied panel, whose id is new. If the old id were kept,
    // the copy would belong to the original panel.
    EXPECT_EQ (nodes[count + 12][IDs::parentPanelId], nodes[count + 10][IDs::panelId]);
    EXPECT_NE (nodes[count + 10][IDs::panelId], nodes[10][IDs::panelId]);
}

TEST_F (TemplateWriterTest, ThePreviewLeavesOutAVisualEQThatIsNotSaved)
{
    addLabelNode ({ 20, 20, 200, 120 });
    canvas->addVisualEQ (20, 20);
    auto* eq = canvas->getDesigns().visualEQs.getFirst();
    ASSERT_NE (eq, nullptr);
    ASSERT_TRUE (eq->isVisible());
    // The check that follows means something only if the EQ overlaps the saved label, since
    // otherwise it could not appear in the picture anyway.
    ASSERT_TRUE (eq->getBounds().intersects (juce::Rectangle<int> (20, 20, 200, 120)));
    canvas->getSelection() = { 1 };

    const auto withEQ = TemplateWriter::writeSelectionTemplate (*canvas, 1, "With");
    EXPECT_TRUE (eq->isVisible());

    gui.removeChild (gui.getChildWithName (IDs::VisualEQ), nullptr);
    const auto withoutEQ = TemplateWriter::writeSelectionTemplate (*canvas, 1, "Without");

    juce::MemoryBlock a, b;
    withEQ.withFileExtension ("png").loadFileAsData (a);
    withoutEQ.withFileExtension ("png").loadFileAsData (b);
    // Two files that failed to load would give two empty blocks, and those compare equal. The size
    // check rules that out.
    EXPECT_GT (a.getSize(), 0u);
    EXPECT_EQ (a, b);
}

TEST_F (TemplateWriterTest, ASecondRequestWhileTheNameDialogIsOpenIsIgnored)
{
    addLabelNode ({ 10, 10, 50, 50 });
    canvas->getSelection() = { 1 };

    // A dialog whose loop lets a second request through.
    struct Reentering : TemplateWriterDialogs
    {
        GUIView* canvas = nullptr;

        std::optional<juce::String> askForText (const TextPrompt& prompt) override
        {
            if (prompts.empty())
            {
                // Recorded before the nested request, so that a second prompt would take the other
                // branch. If the request were not ignored, the test would end with two prompts
                // instead of recursing without end.
                prompts.push_back (prompt);
                canvas->saveSelectionAsTemplate();
            }
            else
            {
                prompts.push_back (prompt);
            }

            return juce::String ("Once");
        }
    } reentering;

    reentering.canvas = canvas.get();
    ControlDialogs::setInstance (&reentering);
    canvas->saveSelectionAsTemplate();
    // The reentering dialogs object is local and dies before TearDown, so the fixture's own object
    // must be back in place by then. It also answers the last request, which shows that the block
    // on second requests ends with the dialog.
    ControlDialogs::setInstance (&dialogs);

    EXPECT_EQ (reentering.prompts.size(), 1u);
    EXPECT_TRUE (templates.getChildFile ("Once.kvrnoTemplate").existsAsFile());

    // Closed, the dialog opens again.
    dialogs.answer = juce::String ("Again");
    canvas->saveSelectionAsTemplate();
    EXPECT_EQ (dialogs.prompts.size(), 1u);
}

} // namespace
