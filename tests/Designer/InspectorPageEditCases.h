#pragma once

#include "InspectorPageTable.h"
#include "InspectorPageTestSupport.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Edits made through a row's widget, checked as one undo step named after the row, for lists
// that hold rows the row table cannot edit (image rows, two-value sliders).
namespace InspectorPageEditCases
{
using Edit = std::function<void (juce::PropertyComponent*)>;

inline Edit typeText (const juce::String& text)
{
    return [text] (juce::PropertyComponent* row)
    { dynamic_cast<juce::TextPropertyComponent&> (*row).setText (text); };
}

inline Edit switchTo (bool on)
{
    return [on] (juce::PropertyComponent* row)
    { dynamic_cast<juce::BooleanPropertyComponent&> (*row).setState (on); };
}

inline Edit choose (int itemIndex)
{
    return [itemIndex] (juce::PropertyComponent* row)
    { InspectorPageTest::comboOf (row)->setSelectedItemIndex (itemIndex, juce::sendNotificationSync); };
}

inline Edit slide (double value)
{
    return [value] (juce::PropertyComponent* row)
    { InspectorPageTest::findChild<juce::Slider> (row)->setValue (value, juce::sendNotificationSync); };
}

/** Opens the colour row's call-out, picks the colour there and closes it again. */
inline Edit pickColour (juce::Colour colour)
{
    return [colour] (juce::PropertyComponent* row)
    {
        auto& button = dynamic_cast<ColorSelectButton&> (*row);
        PropertyRowWindow window (button);
        button.buttonClicked();
        auto* selector = button.getOpenSelector();
        ASSERT_NE (selector, nullptr);
        selector->setCurrentColour (colour, juce::sendNotification);

        // The selector tells the row through a posted message; one posted after it marks its delivery.
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
        TestSupport::pumpUntil ([delivered] { return delivered->load(); });

        if (auto* box = selector->findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();

        TestSupport::pumpMessages (10);
    };
}

/** Types the keys into the row's editor one by one (a line break as the return key), pastes
    the pasted text, types the keys after, then commits it all as leaving the editor does. */
inline Edit typeKeys (const juce::String& keys, const juce::String& pasted = {},
                      const juce::String& keysAfter = {})
{
    return [keys, pasted, keysAfter] (juce::PropertyComponent* row)
    {
        PropertyRowWindow window (*row);
        auto* label = InspectorPageTest::findChild<juce::Label> (row);
        ASSERT_NE (label, nullptr);
        label->showEditor();
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        auto type = [editor] (const juce::String& text)
        {
            for (auto c : text)
                editor->keyPressed (c == '\n' ? juce::KeyPress (juce::KeyPress::returnKey)
                                              : juce::KeyPress ((int) c, {}, c));
        };

        type (keys);
        editor->insertTextAtCaret (pasted); // a paste passes the same length filter as keys
        type (keysAfter);
        label->hideEditor (false);
    };
}

struct EditCase
{
    const char* row;
    juce::ValueTree node;
    const char* property;
    Edit edit;
    juce::var written;
};

/** Each case's edit writes the property, is the only undo step, named after the row, and undo
    restores what was there. */
inline void checkEdits (const InspectorSections& sections, const std::vector<EditCase>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        auto* row = InspectorPageTest::findRow (sections, c.row);
        ASSERT_NE (row, nullptr);
        const juce::Identifier property (c.property);
        auto node = c.node;
        const auto before = node[property];
        KUndoManager::getInstance()->clearUndoHistory();
        c.edit (row);
        EXPECT_EQ (node[property].toString(), c.written.toString());
        EXPECT_EQ (undoStepNames(), juce::StringArray (c.row)) << undoStepNames().joinIntoString ("|");
        undoLastTransaction();
        EXPECT_EQ (node[property].toString(), before.toString());
    }

    KUndoManager::getInstance()->clearUndoHistory();
}

/** A tabbed container with the tab "Main" (id "t1") and a panel container "Osc" (id "p-osc")
    in the GUI node, so that "Container Tab" and "Inside Panel" offer one item after "None". */
inline void addContainerSiblings (juce::ValueTree gui)
{
    juce::ValueTree container (IDs::TABBEDCONTAINER);
    container.setProperty (IDs::tabbedContainerIndex, 0, nullptr);
    juce::ValueTree tabs (IDs::TABS), tab (IDs::TAB);
    tab.setProperty (IDs::tabName, "Main", nullptr).setProperty (IDs::tabId, "t1", nullptr);
    tabs.appendChild (tab, nullptr);
    container.appendChild (tabs, nullptr);
    gui.appendChild (container, nullptr);

    juce::ValueTree panel (IDs::PanelContainer);
    panel.setProperty (IDs::title, "Osc", nullptr).setProperty (IDs::panelId, "p-osc", nullptr);
    gui.appendChild (panel, nullptr);
}

/** The General rows of a placed component beside addContainerSiblings: the position rows,
    "Container Tab" and "Inside Panel". */
inline std::vector<InspectorPageRow> placedGeneralRows()
{
    auto rows = inspectorPagePositionRows();
    rows.push_back ({ "Container Tab", InspectorPageRow::choice, "parentTabId", 1, "t1" });
    rows.push_back ({ "Inside Panel", InspectorPageRow::choice, "parentPanelId", 1, "p-osc" });
    return rows;
}
} // namespace InspectorPageEditCases
