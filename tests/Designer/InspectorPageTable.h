#pragma once

#include "Common/PropertyRows/InspectorRows.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"
#include "PropertyRowWindow.h"

#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

/** The drop-down of a choice row, or null. */
inline juce::ComboBox* inspectorPageCombo (juce::PropertyComponent* row)
{
    if (row != nullptr)
        for (auto* child : row->getChildren())
            if (auto* combo = dynamic_cast<juce::ComboBox*> (child))
                return combo;

    return nullptr;
}

/** Chooses the item as a user does; false when the row has no drop-down. */
inline bool chooseInspectorPageItem (juce::PropertyComponent* row, int index)
{
    auto* combo = inspectorPageCombo (row);

    if (combo == nullptr)
        return false;

    combo->setSelectedItemIndex (index, juce::sendNotificationSync);
    return true;
}

/** The item a choice row shows selected (-1 for none) after reading its value again. */
inline int shownInspectorPageItem (juce::PropertyComponent* row)
{
    row->refresh();
    auto* combo = inspectorPageCombo (row);
    return combo != nullptr ? combo->getSelectedItemIndex() : -2;
}

/** One row of a page as the inspector shows it, and what an edit through it writes. */
struct InspectorPageRow
{
    enum Kind
    {
        text,
        toggle,
        choice,
        slider,
        colour
    };

    const char* label;
    Kind kind;
    const char* property;
    juce::var edit;     // text, bool, choice index or slider value
    juce::var expected; // what the node holds after the edit
};

/** Checks the list's rows in order: each label and kind, and that an edit writes the property
    as one undo step named after the row which undo takes back. Colour rows are only looked at. */
inline void checkInspectorPageRows (juce::OwnedArray<juce::PropertyComponent>& list, juce::ValueTree node,
                                    const std::vector<InspectorPageRow>& rows)
{
    ASSERT_EQ (list.size(), (int) rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& r = rows[i];
        SCOPED_TRACE (r.label);
        auto* row = list[(int) i];
        EXPECT_EQ (row->getName(), juce::String (r.label));
        const juce::Identifier property (r.property);
        const auto before = node[property];
        KUndoManager::getInstance()->clearUndoHistory();

        if (r.kind == InspectorPageRow::text)
        {
            auto* t = dynamic_cast<juce::TextPropertyComponent*> (row);
            ASSERT_NE (t, nullptr);
            t->setText (r.edit.toString());
        }
        else if (r.kind == InspectorPageRow::toggle)
        {
            auto* b = dynamic_cast<juce::BooleanPropertyComponent*> (row);
            ASSERT_NE (b, nullptr);
            b->setState ((bool) r.edit);
        }
        else if (r.kind == InspectorPageRow::choice)
        {
            ASSERT_NE (dynamic_cast<juce::ChoicePropertyComponent*> (row), nullptr);
            ASSERT_TRUE (chooseInspectorPageItem (row, (int) r.edit));
        }
        else if (r.kind == InspectorPageRow::slider)
        {
            auto* s = dynamic_cast<ThumbSliderPropertyComponent*> (row);
            ASSERT_NE (s, nullptr);
            s->getSlider().setValue ((double) r.edit, juce::sendNotificationSync);
        }
        else
        {
            EXPECT_NE (dynamic_cast<ColorSelectButton*> (row), nullptr);
            continue;
        }

        EXPECT_TRUE (node[property].equals (r.expected)) << node[property].toString();
        EXPECT_EQ (undoStepNames(), juce::StringArray (r.label));
        undoLastTransaction();
        EXPECT_TRUE (node[property].equals (before)) << node[property].toString();
    }

    KUndoManager::getInstance()->clearUndoHistory();
}

/** The four position rows every page begins its General list with. */
inline std::vector<InspectorPageRow> inspectorPagePositionRows()
{
    return { { "X point", InspectorPageRow::text, "x", "12", "12" },
             { "Y point", InspectorPageRow::text, "y", "34", "34" },
             { "Width", InspectorPageRow::text, "w", "560", "560" },
             { "Height", InspectorPageRow::text, "h", "78", "78" } };
}

/** The item texts of a choice row. */
inline juce::StringArray inspectorPageChoices (juce::PropertyComponent* row)
{
    auto* c = dynamic_cast<juce::ChoicePropertyComponent*> (row);
    return c != nullptr ? c->getChoices() : juce::StringArray();
}
