/*
 * Checks a text property row from typing or a file drop to the stored value: text passes a
 * character filter and a length limit, goes through a juce::Value into a ValueTree property, and
 * is recorded as an undo step. The fixture owns the node, the bound value and the row, and counts
 * the value's change notifications. A test builds the row before it opens the editor.
 * Notifications arrive through the message loop, so tests that depend on them pump it until the
 * expected state shows, then assert it.
 */
#include "Mapping/ValidatedTextPropertyComponent.h"

#include "PropertyRowWindow.h"

#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

namespace
{
const juce::Identifier validatedTextNameKey{ "instrumentName" };
const juce::String validatedTextAlphanumerics{
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
};

class ValidatedTextPropertyComponentTest : public ::testing::Test, private juce::Value::Listener
{
protected:
    void SetUp() override
    {
        // The undo manager is shared through getInstance, so steps left by an earlier test would
        // show up in undoStepNames.
        KUndoManager::getInstance()->clearUndoHistory();
        // Seeded without an undo manager and before the listener is added, so "Pad" is neither an
        // undo step nor a counted change.
        node.setProperty (validatedTextNameKey, "Pad", nullptr);
        bound = node.getPropertyAsValue (validatedTextNameKey, KUndoManager::getInstance());
        bound.addListener (this);
    }

    void TearDown() override
    {
        row.reset();
        bound.removeListener (this);
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // The -1 leaves the filter without a length limit of its own, so the 30 given to the row is
    // what caps the text. The fixture owns the row; another call destroys it and invalidates the
    // reference.
    ValidatedTextPropertyComponent& makeRow (bool multiLine = false)
    {
        row = std::make_unique<ValidatedTextPropertyComponent> (
            bound, "Instrument Name", 30, multiLine,
            new juce::TextEditor::LengthAndCharacterRestriction (-1, validatedTextAlphanumerics), true);
        row->refresh();
        return *row;
    }

    // Needs a row from makeRow first. The reference lasts only as long as the edit, since a label
    // deletes its editor when editing ends.
    juce::TextEditor& openEditor()
    {
        row->getLabel().showEditor();
        auto* editor = row->getLabel().getCurrentTextEditor();
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    // juce::Value delivers changes asynchronously and merges writes made before delivery, so this
    // counts deliveries, not writes.
    void valueChanged (juce::Value&) override { ++changes; }

    juce::ValueTree node{ "INSTRUMENT" };
    juce::Value bound;
    int changes = 0;
    std::unique_ptr<ValidatedTextPropertyComponent> row;
};

TEST_F (ValidatedTextPropertyComponentTest, TypingPassesTheFilterAndTheLimitAndCommitsOnceAsOneStep)
{
    auto& r = makeRow();
    PropertyRowWindow window (r);
    auto& editor = openEditor();
    editor.setHighlightedRegion ({ 0, editor.getTotalNumChars() });

    // 31 letters and digits with a space among them: the space goes, the 31st is refused.
    typeIntoEditor (editor, "Warm Pad01234567890123456789abcd");
    EXPECT_EQ (editor.getText(), "WarmPad01234567890123456789abc");
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    TestSupport::pumpUntil (
        [&]
        {
            return ! r.getLabel().isBeingEdited() &&
                   node[validatedTextNameKey].toString() == "WarmPad01234567890123456789abc" && changes == 1;
        });

    EXPECT_FALSE (r.getLabel().isBeingEdited());
    EXPECT_EQ (node[validatedTextNameKey].toString(), "WarmPad01234567890123456789abc");
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Instrument Name"));

    undoLastTransaction();
    EXPECT_EQ (node[validatedTextNameKey].toString(), "Pad");
}

TEST_F (ValidatedTextPropertyComponentTest, ADropIsFilteredAndLimitedLikeTyping)
{
    auto& r = makeRow();
    PropertyRowWindow window (r);
    const auto longName = juce::String::repeatedString ("x", 300);

    r.getLabel().filesDropped ({ "/tmp/../etc/" + longName, "/b.wav" }, 5, 5);

    const auto stored = node[validatedTextNameKey].toString();
    // "Padtmpetc" takes 9 of the 30 characters, so 21 of the x's fit and nothing of the second
    // path gets in.
    EXPECT_EQ (stored, ("Padtmpetc" + longName).substring (0, 30));
    EXPECT_FALSE (stored.containsAnyOf ("/.,"));
    EXPECT_TRUE (r.getLabel().isBeingEdited());
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Instrument Name"));
    r.cancelEditing();
}

TEST_F (ValidatedTextPropertyComponentTest, DroppedPathsJoinWithTheRowsSeparator)
{
    struct Case
    {
        bool multiLine;
        const char* expected;
    };

    for (const auto& c :
         { Case{ false, "Pad/a/one.wav, /b/two.wav" }, Case{ true, "Pad/a/one.wav\n/b/two.wav" } })
    {
        SCOPED_TRACE (c.multiLine ? "multi-line" : "single line");
        // The previous case's drop is still in the node, and a drop adds to the text already
        // there.
        node.setProperty (validatedTextNameKey, "Pad", nullptr);
        row = std::make_unique<ValidatedTextPropertyComponent> (bound, "Notes", 200, c.multiLine, nullptr,
                                                                true);
        row->refresh();

        row->getLabel().filesDropped ({ "/a/one.wav", "/b/two.wav" }, 5, 5);
        EXPECT_EQ (node[validatedTextNameKey].toString(), juce::String (c.expected));
        EXPECT_EQ (row->getPreferredHeight(), c.multiLine ? 100 : 25);

        auto* editor = row->getLabel().getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->isMultiLine(), c.multiLine);
        EXPECT_EQ (editor->getReturnKeyStartsNewLine(), c.multiLine);
        row->cancelEditing();
    }
}

TEST_F (ValidatedTextPropertyComponentTest, CancelEditingRestoresTheTextAndLeavesTheValue)
{
    auto& r = makeRow();
    PropertyRowWindow window (r);
    auto& editor = openEditor();
    // Clears the selection, so that "Lead" is added to "Pad" in the editor rather than replacing
    // it.
    editor.moveCaretToEnd();
    typeIntoEditor (editor, "Lead");

    r.cancelEditing();
    TestSupport::pumpUntil ([&] { return ! r.getLabel().isBeingEdited() && r.getText() == "Pad"; });

    EXPECT_FALSE (r.getLabel().isBeingEdited());
    EXPECT_EQ (r.getText(), "Pad");
    EXPECT_EQ (node[validatedTextNameKey].toString(), "Pad");
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (undoStepNames().isEmpty());
}

TEST_F (ValidatedTextPropertyComponentTest, TheLabelFollowsTheValueAndSetTextWritesIt)
{
    auto& r = makeRow();
    // Changes the node directly, so the label learns of it only through the value's asynchronous
    // notification; the setText below writes at once and needs no pumping.
    node.setProperty (validatedTextNameKey, "Keys", nullptr);
    TestSupport::pumpUntil ([&] { return r.getText() == "Keys"; });
    EXPECT_EQ (r.getText(), "Keys");

    r.setText ("Bells");
    EXPECT_EQ (node[validatedTextNameKey].toString(), "Bells");
}

TEST_F (ValidatedTextPropertyComponentTest, TheLabelTakesTheRowsColours)
{
    auto& r = makeRow();
    r.setColour (juce::TextPropertyComponent::backgroundColourId, juce::Colours::red);
    r.setColour (juce::TextPropertyComponent::textColourId, juce::Colours::blue);
    r.setColour (juce::TextPropertyComponent::outlineColourId, juce::Colours::green);

    // The colours are set under the row's ids and must be readable under the label's ids without
    // pumping.
    EXPECT_EQ (r.getLabel().findColour (juce::Label::backgroundColourId), juce::Colours::red);
    EXPECT_EQ (r.getLabel().findColour (juce::Label::textColourId), juce::Colours::blue);
    EXPECT_EQ (r.getLabel().findColour (juce::Label::outlineColourId), juce::Colours::green);
}
} // namespace
