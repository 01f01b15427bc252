/*
 * Checks that a typeface row offers exactly the font library's names, selects the stored one and
 * writes a new choice back by name. The choice passes from the combo box through the bound value
 * to the tree, as one undo step named after the row.
 */
#include "Common/PropertyRows/TypefaceChoiceProperty.h"

#include "PropertyRowWindow.h"

#include <Parameters/FontLibrary.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

TEST (TypefaceChoicePropertyTest, OffersTheLibrarysNamesAndStoresTheChosenNameAsOneStep)
{
    KUndoManager::getInstance()->clearUndoHistory();
    const juce::Identifier typefaceKey{ "labelTypeface" };
    juce::ValueTree label ("LABEL");
    const auto names = FontLibrary::getFontNames();
    // The test moves from the first name to the second, so it needs two.
    ASSERT_GE (names.size(), 2);
    label.setProperty (typefaceKey, names[0], nullptr);

    auto row = createTypefaceChoiceProperty (
        label.getPropertyAsValue (typefaceKey, KUndoManager::getInstance()), "Typeface");
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getName(), "Typeface");
    EXPECT_EQ (row->getChoices(), names);
    row->refresh();

    // The row gives no direct access to its combo box here, so it is looked up among the children.
    juce::ComboBox* box = nullptr;
    for (auto* child : row->getChildren())
        if (auto* combo = dynamic_cast<juce::ComboBox*> (child))
            box = combo;

    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getSelectedItemIndex(), 0);

    box->setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (label[typefaceKey].toString(), names[1]);
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Typeface"));

    undoLastTransaction();
    EXPECT_EQ (label[typefaceKey].toString(), names[0]);
    KUndoManager::getInstance()->clearUndoHistory();
}
