#pragma once

#include "PropertyRowWindow.h"

#include <gtest/gtest.h>

#include <Parameters/KUndoManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

/** One expected row of an inspector page: its label, the property an edit writes and what an
    edit of the row (see editInspectorPageRow) leaves there. */
struct InspectorPageRowCase
{
    const char* label;
    const char* property;
    juce::var written;
};

/** Edits the row the way its widget would: a text row takes "123", an on/off row is switched
    on, a choice row takes its last item, a slider row the given number. False for other rows. */
inline bool editInspectorPageRow (juce::PropertyComponent& row, double sliderValue = 12.0)
{
    if (auto* text = dynamic_cast<juce::TextPropertyComponent*> (&row))
        text->setText ("123");
    else if (auto* onOff = dynamic_cast<juce::BooleanPropertyComponent*> (&row))
        onOff->setState (true);
    else if (auto* choice = dynamic_cast<juce::ChoicePropertyComponent*> (&row))
    {
        choice->refresh();

        for (auto* child : row.getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            {
                box->setSelectedItemIndex (choice->getChoices().size() - 1, juce::sendNotificationSync);
                return true;
            }

        return false;
    }
    else if (dynamic_cast<juce::SliderPropertyComponent*> (&row) != nullptr)
    {
        for (auto* child : row.getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
            {
                slider->setValue (sliderValue, juce::sendNotificationSync);
                return true;
            }

        return false;
    }
    else
        return false;

    return true;
}

/** The labels of the rows, in order. */
inline juce::StringArray inspectorPageRowLabels (const juce::OwnedArray<juce::PropertyComponent>& rows)
{
    juce::StringArray labels;

    for (auto* row : rows)
        labels.add (row->getName());

    return labels;
}

/** Checks each case: the row is there, one edit writes the property and is one undo step named
    after the row, and undoing it restores the node. */
inline void expectInspectorPageEdits (const juce::OwnedArray<juce::PropertyComponent>& rows,
                                      const std::vector<InspectorPageRowCase>& cases, juce::ValueTree node)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::PropertyComponent* row = nullptr;

        for (auto* r : rows)
            if (r->getName() == c.label)
                row = r;

        ASSERT_NE (row, nullptr);
        KUndoManager::getInstance()->clearUndoHistory();
        const auto before = node.createCopy();
        const double sliderValue = c.written.isDouble() || c.written.isInt() ? (double) c.written : 12.0;
        ASSERT_TRUE (editInspectorPageRow (*row, sliderValue));
        EXPECT_EQ (node[c.property].toString(), c.written.toString());
        EXPECT_EQ (undoStepNames(), juce::StringArray (c.label));
        undoLastTransaction();
        EXPECT_TRUE (node.isEquivalentTo (before));
    }

    KUndoManager::getInstance()->clearUndoHistory();
}
