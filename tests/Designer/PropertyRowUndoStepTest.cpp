#include "Designer/InspectorBoundRows.h"
#include "PropertyRowWindow.h"

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

// A text row shows a number stored by the canvas as text; when an undo brings the number (or
// no property) back, the row's label follows it and must not record that as a new edit.
TEST (PropertyRowUndoStepTest, ATextRowFollowingAnUndoAddsNoStepAndKeepsTheRedo)
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    auto* undo = KUndoManager::getInstance();

    struct Case
    {
        const char* name;
        juce::var stored;
    };

    for (const auto& c : { Case{ "a number", 50 }, Case{ "no property", {} } })
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree node (IDs::KNOB);

        if (! c.stored.isVoid())
            node.setProperty (IDs::x, c.stored, nullptr);

        auto row = createBoundTextRow (node, IDs::x, "X point", 4, false);
        auto* text = dynamic_cast<juce::TextPropertyComponent*> (row.get());
        ASSERT_NE (text, nullptr);
        PropertyRowWindow window (*row);
        undo->clearUndoHistory();

        text->setText ("12");
        TestSupport::pumpMessages (30);
        EXPECT_EQ (undoStepNames(), juce::StringArray ("X point"));

        undoLastTransaction();
        TestSupport::pumpMessages (30);
        EXPECT_TRUE (node[IDs::x].equalsWithSameType (c.stored)) << node[IDs::x].toString();
        EXPECT_TRUE (undoStepNames().isEmpty()) << undoStepNames().joinIntoString ("|");
        EXPECT_TRUE (undo->canRedo());
        EXPECT_EQ (text->getText(), c.stored.toString());

        ASSERT_TRUE (undo->redo());
        TestSupport::pumpMessages (30);
        EXPECT_EQ (node[IDs::x].toString(), "12");
        undo->clearUndoHistory();
    }
}
