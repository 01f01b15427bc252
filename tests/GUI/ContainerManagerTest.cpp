/*
 * Drives the dialog that edits a container node's title and three colours, using real windows,
 * keyboard focus and posted messages. The fixture hangs one bare container node under the design
 * tree and owns the window built on it. Clicks, focus changes and colour changes arrive through
 * the message loop, so a test acts, pumps until the effect is there, and then checks the node or
 * the painted pixels. The last test instead works the window from a posted callback while a modal
 * loop blocks the calling code.
 */
#include "GUI/ContainerManager.h"
#include "GUI/ContainerManagerWindow.h"
#include "GUI/KPanelContainerDesign.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
/** Counts the writes of each property of one node. */
struct PanelWriteCounter : juce::ValueTree::Listener
{
    explicit PanelWriteCounter (juce::ValueTree tree)
        : node (std::move (tree))
    {
        // The listener is attached to this ValueTree object, not to the data behind it, so the
        // copy kept in `node` has to live as long as the counter. Registering on a temporary would
        // lose the callbacks.
        node.addListener (this);
    }
    ~PanelWriteCounter() override { node.removeListener (this); }

    // JUCE calls this when a property's value really changes: storing an equal value again leaves
    // no entry. It also reports changes in child nodes, and the tree argument is ignored here, so
    // a child's change would be counted too.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        writes.add (property.toString());
    }

    juce::ValueTree node;
    juce::StringArray writes;
};

/** The open call-out box on the desktop, or nullptr. */
juce::CallOutBox* findOpenCallOutBox()
{
    auto& desktop = juce::Desktop::getInstance();

    // A dismissed box can stay on the desktop for a while before it is deleted, which is why a
    // hidden one is passed over.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            if (box->isVisible())
                return box;

    return nullptr;
}

juce::ColourSelector* selectorIn (juce::CallOutBox* box)
{
    if (box == nullptr)
        return nullptr;

    for (auto* child : box->getChildren())
        if (auto* selector = dynamic_cast<juce::ColourSelector*> (child))
            return selector;

    return nullptr;
}

/** The selector's sliders, in the order they show (red, green, blue, alpha). */
std::vector<juce::Slider*> slidersOf (juce::Component& component)
{
    // The order is that of the child list, which the tests index directly: [0] is red and [2] is
    // blue.
    std::vector<juce::Slider*> sliders;

    for (auto* child : component.getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            sliders.push_back (slider);

    return sliders;
}

/** Clicks the button as the mouse would, and lets the click arrive. */
void clickManagerButton (juce::Button& button)
{
    button.triggerClick();

    // The click is a posted message; one posted after it marks its delivery.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    // The flag is shared because the callback may run after the wait has ended and this function
    // has returned; a local variable would be gone by then.
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    TestSupport::pumpUntil ([delivered] { return delivered->load(); });
}

/** Types the text into the focused editor, key by key. */
void typeIntoManager (juce::TextEditor& editor, const juce::String& text)
{
    for (auto character : text)
        editor.keyPressed (juce::KeyPress ((int) character, juce::ModifierKeys(), character));
}

/** Gives the component the keyboard focus, waiting for the window system. */
bool focusManagerComponent (juce::Component& component)
{
    if (component.hasKeyboardFocus (false))
        return true;

    // The focus change is told through the message loop: a message posted after the grab marks
    // its delivery.
    component.grabKeyboardFocus();
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    // Both conditions are needed. The focus alone can be in place before the component that lost
    // it has been told; the marker alone can arrive while the window system has not yet granted
    // the grab, which is why the grab is repeated at each poll.
    TestSupport::pumpUntil (
        [&component, delivered]
        {
            if (! component.hasKeyboardFocus (false))
                component.grabKeyboardFocus();

            return delivered->load() && component.hasKeyboardFocus (false);
        });

    return component.hasKeyboardFocus (false);
}

class ContainerManagerTest : public ControlDesignFixture
{
protected:
    ContainerManagerTest()
        : ControlDesignFixture ("container-manager")
    {
    }

    void SetUp() override
    {
        ControlDesignFixture::SetUp();
        // Only panelId is set, so title and colours are absent and a dialog opened on this node
        // has to fall back on its defaults.
        panel = juce::ValueTree (IDs::PanelContainer);
        panel.setProperty (IDs::panelId, "p1", nullptr);
        gui.appendChild (panel, nullptr);
    }

    void TearDown() override
    {
        window.reset();
        TestSupport::pumpMessages (30); // dismissed call-out boxes go
        ControlDesignFixture::TearDown();
    }

    ContainerManager& openWindow()
    {
        window = std::make_unique<ContainerManagerWindow> (panel);
        window->setVisible (true);
        window->toFront (true);
        TestSupport::pumpMessages (50);
        return window->getManager();
    }

    static juce::Colour swatchColour (ContainerManager& manager, int row)
    {
        const auto image = snapshot (manager);
        return image.getPixelAt (manager.getSwatchBounds (row).getCentreX(),
                                 manager.getSwatchBounds (row).getCentreY());
    }

    juce::ValueTree panel;
    std::unique_ptr<ContainerManagerWindow> window;
};

//==============================================================================
TEST_F (ContainerManagerTest, ShowsTheDefaultsAndWritesNothingBeforeAnEdit)
{
    // A deep copy, taken before the window exists, so that a write made while the dialog is being
    // built would show in the comparison.
    const auto before = panel.createCopy();
    auto& manager = openWindow();

    EXPECT_EQ (manager.getNameEditor().getText(), "Panel");
    EXPECT_EQ (swatchColour (manager, ContainerManager::headerRow).getARGB(), 0xff3a3a3au);
    EXPECT_EQ (swatchColour (manager, ContainerManager::backgroundRow).getARGB(), 0xff2a2a2au);
    EXPECT_EQ (swatchColour (manager, ContainerManager::borderRow).getARGB(), 0xff4a4a4au);
    EXPECT_EQ (manager.getSwatchBounds (0).getWidth(), 56);
    EXPECT_EQ (manager.getSwatchBounds (0).getHeight(), 26);
    EXPECT_EQ (manager.getColourBeingEdited(), -1);

    // The labels carry their names and texts.
    const std::pair<const char*, const char*> labels[] = { { "titleLabel", "Container Manager" },
                                                           { "nameLabel", "Name:" },
                                                           { "headerColorLabel", "Header Color:" },
                                                           { "bgColorLabel", "Background Color:" },
                                                           { "borderColorLabel", "Border Color:" } };

    for (const auto& [name, text] : labels)
    {
        juce::Label* label = nullptr;

        for (auto* child : manager.getChildren())
            if (child->getName() == name)
                label = dynamic_cast<juce::Label*> (child);

        ASSERT_NE (label, nullptr) << name;
        EXPECT_EQ (label->getText(), text);
    }

    EXPECT_EQ (manager.getChooseButton (1).getButtonText(), "Choose...");
    EXPECT_EQ (manager.getCloseButton().getButtonText(), "Close");
    EXPECT_TRUE (manager.getNameEditor().getName().isEmpty());

    // Opening a selector shows the colour without writing it.
    clickManagerButton (manager.getChooseButton (ContainerManager::borderRow));
    EXPECT_NE (selectorIn (findOpenCallOutBox()), nullptr);
    // A selector announces changes by posted message, so a write caused by opening it could come
    // after the click. Pumping gives it time to arrive before the node is compared.
    TestSupport::pumpMessages (30);
    EXPECT_TRUE (panel.isEquivalentTo (before));
}

TEST_F (ContainerManagerTest, ShowsStoredNumbersAsColours)
{
    panel.setProperty (IDs::title, "Osc", nullptr);
    panel.setProperty (IDs::headerColor, "4278190335", nullptr); // ff0000ff, as a file reads back
    // This number has 33 bits: the low 32, ff00ff00, are the ARGB value and the extra high bit
    // must be dropped. borderColor stays unset and shows its default.
    panel.setProperty (IDs::bgColor, (juce::int64) 0x1ff00ff00, nullptr);

    auto& manager = openWindow();
    EXPECT_EQ (manager.getNameEditor().getText(), "Osc");
    EXPECT_EQ (swatchColour (manager, ContainerManager::headerRow).getARGB(), 0xff0000ffu);
    EXPECT_EQ (swatchColour (manager, ContainerManager::backgroundRow).getARGB(), 0xff00ff00u);
    EXPECT_EQ (swatchColour (manager, ContainerManager::borderRow).getARGB(), 0xff4a4a4au);
}

TEST_F (ContainerManagerTest, LosingTheFocusWritesTheNameAndAllThreeColours)
{
    auto& manager = openWindow();
    auto& editor = manager.getNameEditor();
    ASSERT_TRUE (focusManagerComponent (editor));

    editor.selectAll();
    typeIntoManager (editor, "Bass");

    // Return alone writes nothing. Counted over the key press only: the tests share one display,
    // and a moment's loss of focus to another test's window (told through the message loop,
    // which the key press does not run) writes, as it should.
    {
        PanelWriteCounter counter (panel);
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (counter.writes.isEmpty()) << counter.writes.joinIntoString (", ");
    }

    ASSERT_TRUE (focusManagerComponent (manager.getCloseButton()));
    EXPECT_EQ (panel[IDs::title].toString(), "Bass");
    // No colour was touched, yet the shown defaults are stored along with the name. 4282006074 is
    // 0xff3a3a3a: 4278190080 for the opaque alpha plus 3815994 for 3a3a3a. That is above the
    // largest 32-bit signed int, hence the comparison as int64.
    EXPECT_EQ ((juce::int64) panel[IDs::headerColor], (juce::int64) 4282006074);
    EXPECT_EQ ((juce::int64) panel[IDs::bgColor], (juce::int64) 4280953386);
    EXPECT_EQ ((juce::int64) panel[IDs::borderColor], (juce::int64) 4283058762);

    // Saved as decimal numbers, and read back as the same colours.
    const auto xml = gui.toXmlString();
    EXPECT_TRUE (xml.contains ("headerColor=\"4282006074\"")) << xml;
    const auto reread = juce::ValueTree::fromXml (xml).getChildWithName (IDs::PanelContainer);
    EXPECT_EQ (ContainerManager::readPanelColour (reread, IDs::headerColor, 0).getARGB(), 0xff3a3a3au);

    // Not part of the undo history.
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
    undoLastTransaction();
    EXPECT_EQ (panel[IDs::title].toString(), "Bass");
}

TEST_F (ContainerManagerTest, EveryChangeOfTheSelectorWritesItsColourOnce)
{
    auto& manager = openWindow();
    PanelWriteCounter counter (panel);

    clickManagerButton (manager.getChooseButton (ContainerManager::backgroundRow));
    auto* box = findOpenCallOutBox();
    auto* selector = selectorIn (box);
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (manager.getColourBeingEdited(), ContainerManager::backgroundRow);
    EXPECT_EQ (selector->getWidth(), 400);
    EXPECT_EQ (selector->getHeight(), 500);
    EXPECT_EQ (selector->getCurrentColour().getARGB(), 0xff2a2a2au);

    const auto sliders = slidersOf (*selector);
    ASSERT_EQ (sliders.size(), 4u); // red, green, blue and alpha

    // The slider reacts at once, but the selector posts its change message, so the node is written
    // later, from the message loop. Only red moves: 200 is 0xc8, which turns ff2a2a2a into
    // ffc82a2a.
    sliders[0]->setValue (200.0, juce::sendNotificationSync);
    TestSupport::pumpUntil (
        [&]
        {
            return counter.writes == juce::StringArray ("bgColor") &&
                   (juce::int64) panel[IDs::bgColor] == (juce::int64) 0xffc82a2a;
        });
    EXPECT_EQ (counter.writes, juce::StringArray ("bgColor"));
    EXPECT_EQ ((juce::int64) panel[IDs::bgColor], (juce::int64) 0xffc82a2a);

    // Blue goes to 16, or 0x10, on top of the red already changed: ffc82a2a becomes ffc82a10. The
    // swatch must follow as well.
    sliders[2]->setValue (16.0, juce::sendNotificationSync);
    TestSupport::pumpUntil (
        [&]
        {
            return counter.writes == juce::StringArray ({ "bgColor", "bgColor" }) &&
                   (juce::int64) panel[IDs::bgColor] == (juce::int64) 0xffc82a10 &&
                   swatchColour (manager, ContainerManager::backgroundRow).getARGB() == 0xffc82a10u;
        });
    EXPECT_EQ (counter.writes, juce::StringArray ({ "bgColor", "bgColor" }));
    EXPECT_EQ ((juce::int64) panel[IDs::bgColor], (juce::int64) 0xffc82a10);
    EXPECT_EQ (swatchColour (manager, ContainerManager::backgroundRow).getARGB(), 0xffc82a10u);

    // The box hides and deletes itself through the message loop, so `box` and `selector` must not
    // be used after this wait.
    box->dismiss();
    TestSupport::pumpUntil ([&] { return findOpenCallOutBox() == nullptr; });
    EXPECT_EQ (findOpenCallOutBox(), nullptr);

    undoLastTransaction();
    EXPECT_EQ ((juce::int64) panel[IDs::bgColor], (juce::int64) 0xffc82a10);
}

TEST_F (ContainerManagerTest, CloseHidesTheWindowAndWritesNothing)
{
    auto& manager = openWindow();
    ASSERT_TRUE (focusManagerComponent (manager.getCloseButton()));
    // Copied after the focus has moved: a name field losing the focus writes the title and
    // colours, and such a write must not count against the Close button.
    const auto before = panel.createCopy();

    // A name the field holds without the focus waits for the focus to leave the field.
    manager.getNameEditor().setText ("Unfinished", false);
    clickManagerButton (manager.getCloseButton());

    EXPECT_FALSE (window->isVisible());
    EXPECT_TRUE (panel.isEquivalentTo (before));
}

TEST_F (ContainerManagerTest, AClosedManagerWithAnOpenSelectorLeavesNothingBehind)
{
    auto& manager = openWindow();
    clickManagerButton (manager.getChooseButton (ContainerManager::headerRow));
    ASSERT_NE (findOpenCallOutBox(), nullptr);

    // The selector's box is a desktop window of its own, not a child of the dialog, so deleting
    // the dialog does not take it along as a child; its dismissal arrives through the message
    // loop.
    window.reset();
    TestSupport::pumpUntil ([&] { return findOpenCallOutBox() == nullptr; });
    EXPECT_EQ (findOpenCallOutBox(), nullptr);
}

TEST_F (ContainerManagerTest, ARemovedNodeKeepsTheEditsInTheDialog)
{
    // An invalid ValueTree stands for a container that has gone. The name is then empty instead of
    // "Panel", applyChanges() has no node to write to, and the border row keeps its default
    // colour.
    ContainerManager manager{ juce::ValueTree() };
    manager.setSize (400, 320);
    EXPECT_TRUE (manager.getNameEditor().getText().isEmpty());
    manager.applyChanges();
    EXPECT_EQ (manager.getColour (ContainerManager::borderRow).getARGB(), 0xff4a4a4au);
}

//==============================================================================
/** Runs the manager's window in the real modal loop and works it from inside, as a user would;
    a window left open is closed after five seconds so that a failing test ends. */
struct ManagerModalDialogs : FakeDialogs
{
    int runModalWindow (juce::DialogWindow& dialog) override
    {
        windows.push_back (&dialog);
        juce::Component::SafePointer<juce::DialogWindow> safeWindow (&dialog);
        auto work = whileOpen;

        // Posted before the loop starts, because runModalLoop() blocks until the window is closed;
        // the callback then runs inside that loop. The safe pointer turns null if the window is
        // deleted first.
        juce::MessageManager::callAsync (
            [safeWindow, work]
            {
                if (safeWindow != nullptr && work)
                    work (*safeWindow);
            });
        // Still pending after a normal close, so it too checks that the window exists.
        juce::Timer::callAfterDelay (5000,
                                     [safeWindow]
                                     {
                                         if (safeWindow != nullptr)
                                             safeWindow->exitModalState (-1);
                                     });

        return dialog.runModalLoop();
    }

    std::function<void (juce::DialogWindow&)> whileOpen;
    std::vector<juce::DialogWindow*> windows;
};

TEST_F (ContainerManagerTest, TheMenuOpensTheSameManagerAgainWithTheNodesCurrentState)
{
    ManagerModalDialogs dialogs;
    FakeDesignCanvas canvas;
    canvas.setVisible (true);
    KPanelContainerDesign design (panel);
    canvas.addAndMakeVisible (design);

    juce::StringArray namesShown;
    // handleMenuResult() does not return until the modal loop ends, so the checks and the click on
    // Close have to happen in this callback. clickManagerButton() pumps messages again from inside
    // that loop.
    dialogs.whileOpen = [&namesShown] (juce::DialogWindow& dialog)
    {
        auto* shown = dynamic_cast<ContainerManager*> (dialog.getContentComponent());
        namesShown.add (shown != nullptr ? shown->getNameEditor().getText() : "<none>");
        EXPECT_TRUE (dialog.isCurrentlyModal());

        if (shown != nullptr)
            clickManagerButton (shown->getCloseButton());
    };

    design.handleMenuResult (KPanelContainerDesign::containerManagerItem);
    ASSERT_NE (design.getContainerManagerWindow(), nullptr);
    EXPECT_FALSE (design.getContainerManagerWindow()->isVisible());

    // Changed while the window is hidden. The second opening has to read the node again, or the
    // field would still show "Panel" and could overwrite the new title.
    panel.setProperty (IDs::title, "Renamed", nullptr);
    design.handleMenuResult (KPanelContainerDesign::containerManagerItem);

    EXPECT_EQ (namesShown, juce::StringArray ({ "Panel", "Renamed" }));
    ASSERT_EQ (dialogs.windows.size(), 2u);
    EXPECT_EQ (dialogs.windows[0], dialogs.windows[1]);
    EXPECT_EQ (panel[IDs::title].toString(), "Renamed");
}
} // namespace
