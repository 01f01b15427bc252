/*
 * Opens the audio settings from the Window menu with synthetic mouse and key events, then picks
 * another output and checks that the sound stream moves to it. SettingsFakeDeviceType offers two
 * outputs, and the devices it creates record in one shared SettingsDeviceLog what they did and
 * which callback they run. The fixture installs that type in the program's own device manager. The
 * test then reads the log for the order of events and calls the logged callback itself to render a
 * block.
 */
#include "App/MainComponent.h"
#include "App/MainWindow.h"
#include "FakeAppDialogs.h"
#include "FakeAudioDevice.h"
#include "MainComponentTestAccess.h"
#include "OpenMenuWindow.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <typeinfo>

/*
    The Settings page as a new user reaches it: the real main window, its Window menu opened with
    the mouse and walked with the keys, on a device type of two fake outputs that the program's
    device manager runs.
*/
namespace
{
// The menu needs the window to keep the keyboard focus, which another process's window can take.
[[maybe_unused]] const bool settingsPageOnItsOwnDisplay = TestSupport::needsOwnDisplay ("SettingsPageAsUser");

// The device manager finds a type by name, so the type, its devices and the call that selects it
// in SetUp must share this text.
constexpr auto settingsFakeTypeName = "Kavrino Test Audio";

/** What the fake devices did, in order: "open A", "start A", "stop A", ... */
struct SettingsDeviceLog
{
    juce::StringArray events;
    // Set only between start and stop, null otherwise. It lets the test run a block itself, since
    // no audio thread exists here.
    juce::AudioIODeviceCallback* runningCallback = nullptr;
    juce::String runningDevice;
};

/** A fake output that starts its callback as a real device does, and says so. */
class SettingsFakeDevice : public FakeAudioDevice
{
public:
    SettingsFakeDevice (const juce::String& deviceName, SettingsDeviceLog& logToUse)
        : FakeAudioDevice (48000.0, 256)
        , log (logToUse)
    {
        name = deviceName;
        typeName = settingsFakeTypeName;
    }

    // A device deleted while running still tells its callback that it stopped and clears the log.
    // Inside a destructor the call resolves to this class's stop.
    ~SettingsFakeDevice() override { stop(); }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }

    // Accepts whatever channels, rate and block size are requested; an empty string means success
    // to JUCE.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override
    {
        log.events.add ("open " + getName());
        return {};
    }

    void start (juce::AudioIODeviceCallback* callback) override
    {
        log.events.add ("start " + getName());
        // The callback is prepared before the log publishes it, so a callback found in the log has
        // already seen its device.
        callback->audioDeviceAboutToStart (this);
        log.runningCallback = callback;
        log.runningDevice = getName();
        running = callback;
    }

    void stop() override
    {
        // The destructor calls stop again after an ordinary stop. Without this check the event
        // would be logged twice and a null callback called.
        if (running == nullptr)
            return;

        log.events.add ("stop " + getName());
        running->audioDeviceStopped();
        running = nullptr;
        // The log has a single slot for the running device, so the old device has to stop before
        // the new one starts, or it would erase the newer entry.
        log.runningCallback = nullptr;
        log.runningDevice = {};
    }

private:
    SettingsDeviceLog& log;
    juce::AudioIODeviceCallback* running = nullptr;
};

class SettingsFakeDeviceType : public juce::AudioIODeviceType
{
public:
    explicit SettingsFakeDeviceType (SettingsDeviceLog& logToUse)
        : juce::AudioIODeviceType (settingsFakeTypeName)
        , log (logToUse)
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray() : outputs;
    }
    // Makes "Fake Output A" the default, which is why SetUp expects that one to be running.
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return asInput || device == nullptr ? -1 : outputs.indexOf (device->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    // The caller owns the new device. A name that is not in the list gives null.
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        return outputs.contains (outputName) ? new SettingsFakeDevice (outputName, log) : nullptr;
    }

    const juce::StringArray outputs{ "Fake Output A", "Fake Output B" };

private:
    SettingsDeviceLog& log;
};

/** The combo box below the root that offers the item, or null. */
juce::ComboBox* settingsComboOffering (juce::Component& root, const juce::String& item)
{
    // Searches depth first, so a combo box nested several components down is found too. The box is
    // identified by an item it offers, not by its place in the page.
    for (auto* child : root.getChildren())
    {
        if (auto* combo = dynamic_cast<juce::ComboBox*> (child))
            for (int i = 0; i < combo->getNumItems(); ++i)
                if (combo->getItemText (i) == item)
                    return combo;

        if (auto* found = settingsComboOffering (*child, item))
            return found;
    }

    return nullptr;
}

class SettingsPageAsUser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        getAudioPreferencesFile().deleteFile();
        window = std::make_unique<MainWindow> ("Kavrino", createBlankProjectRoot(), dialogs);
        mc = window->getMainComponent();
        ASSERT_NE (mc, nullptr);

        // The program's device manager runs the first fake output, as it would a sound card.
        auto& devices = mc->getDeviceManager();
        // The order matters: the current device is closed first, then asking for the types makes
        // the manager create its built-in ones, which it does only while its list is empty. Only
        // after that is the fake type added and selected.
        devices.closeAudioDevice();
        devices.getAvailableDeviceTypes();
        devices.addAudioDeviceType (std::make_unique<SettingsFakeDeviceType> (log));
        devices.setCurrentAudioDeviceType (settingsFakeTypeName, true);
        ASSERT_EQ (log.runningDevice, "Fake Output A") << log.events.joinIntoString (", ");
        // Drops messages from the start-up, so the check at the end of the test sees only what the
        // test itself caused.
        dialogs.messages.clear();
    }

    void TearDown() override
    {
        // An open menu is closed while the window behind it still exists. The files are deleted
        // last, so anything written as the window closes goes as well.
        juce::PopupMenu::dismissAllActiveMenus();
        window = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        getAudioPreferencesFile().deleteFile();
    }

    void mouse (juce::Component& on, juce::Point<int> at, juce::ModifierKeys buttons)
    {
        if (auto* peer = window->getPeer())
        {
            // Each event is stamped 100 ms after the one before, so the time moves forward however
            // fast the test runs.
            eventTime += 100;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    window->getLocalPoint (&on, at).toFloat(), buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime);
        }
    }

    /** Opens a menu of the bar with a click on its name; the open menu's window, or null. */
    juce::Component* openMenu (const juce::String& menuName)
    {
        auto* bar = mc->getMenuBar();
        if (bar == nullptr)
            return nullptr;

        if (! mc->hasKeyboardFocus (true))
        {
            window->toFront (true);
            TestSupport::pumpUntil ([this] { return mc->hasKeyboardFocus (true); }, 5000);
        }

        const auto names = bar->getModel()->getMenuBarNames();
        int left = 0;
        // Adds up the widths of the names to the left: for the third menu, those of items 0 and 1.
        // A name that is not in the bar gives index -1, so the loop does not run and the first
        // menu is clicked.
        for (int i = 0; i < names.indexOf (menuName); ++i)
            left += bar->getLookAndFeel().getMenuBarItemWidth (*bar, i, names[i]);

        const juce::Point<int> at (left + 8, bar->getHeight() / 2);
        // Moves the pointer there with no button down, then presses and releases, the sequence a
        // real click produces.
        mouse (*bar, at, {});
        mouse (*bar, at, juce::ModifierKeys::leftButtonModifier);
        mouse (*bar, at, {});
        return findOpenMenuWindow();
    }

    /** Runs one block of the running device; true when the engine took part in it. */
    bool engineRendersOnTheRunningDevice()
    {
        if (log.runningCallback == nullptr)
            return false;

        juce::AudioBuffer<float> output (2, 256);
        output.clear();
        auto& engine = *mc->getAudioModuleManager();
        // Used as a probe: rendering a block takes the pending request and sets it back to 0, so a
        // 1 still there means the engine did not run. It is cleared afterwards so that no request
        // is left for a later block.
        engine.noteOnRequest.store (1);
        log.runningCallback->audioDeviceIOCallbackWithContext (nullptr, 0, output.getArrayOfWritePointers(),
                                                               2, 256, {});
        const bool rendered = engine.noteOnRequest.load() == 0;
        engine.noteOnRequest.store (0);
        return rendered;
    }

    // Declared before the window, so it is destroyed after the devices that hold a reference to
    // it.
    SettingsDeviceLog log;
    FakeAppDialogs dialogs;
    std::unique_ptr<MainWindow> window;
    // Owned by the window; not valid once TearDown has reset it.
    MainComponent* mc = nullptr;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (SettingsPageAsUser, OpenAudioSettingsListsTheRunningDeviceAndChoosingAnotherReopensTheStream)
{
    ASSERT_EQ (mc->getCurrentPage(), MainComponent::homePageNumber);
    auto* panel = mc->getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->isVisible());
    EXPECT_TRUE (engineRendersOnTheRunningDevice());

    // Window > Open Audio Settings, walked to with the arrow keys.
    int downs = 0;
    {
        const auto items = mc->getMenuForMenuName ("Window");
        for (juce::PopupMenu::MenuItemIterator it (items); it.next();)
            if (! it.getItem().isSeparator && it.getItem().isEnabled)
            {
                // Counts the target item too, because the menu opens with nothing highlighted and
                // the first Down key lands on the first item. Separators and disabled items are
                // left out since the arrow keys skip them: a target that is the third enabled item
                // takes three presses.
                ++downs;
                if (it.getItem().text == "Open Audio Settings")
                    break;
            }
    }
    auto* menu = openMenu ("Window");
    ASSERT_NE (menu, nullptr);
    for (int i = 0; i < downs; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The choice is delivered through the message loop after the key press returns, so the page
    // change has to be waited for.
    ASSERT_TRUE (
        TestSupport::pumpUntil ([this] { return mc->getCurrentPage() == MainComponent::settingsPage; }));

    // The page shows the panel on the page area, on its AUDIO/MIDI tab.
    EXPECT_TRUE (panel->isShowing());
    EXPECT_EQ (panel->getBottom(), mc->getHeight());
    EXPECT_EQ (panel->getWidth(), mc->getWidth());
    EXPECT_EQ (MainComponentTestAccess::pageTitle (*mc).getText(), "Settings");
    EXPECT_EQ (panel->getTabs().getCurrentTabName(), "AUDIO/MIDI");
    EXPECT_FALSE (mc->getRightDockPanel()->isVisible());
    EXPECT_FALSE (mc->getMarketplace()->isVisible());

    // The selector shows the device that is running.
    ASSERT_TRUE (TestSupport::pumpUntil ([panel] { return panel->getDeviceSelector() != nullptr; }));
    auto* selector = panel->getDeviceSelector();
    EXPECT_TRUE (selector->isShowing());
    juce::ComboBox* outputs = nullptr;
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&]
        {
            // Looked up again on each attempt, so a list that is created or filled late is still
            // found.
            outputs = settingsComboOffering (*selector, "Fake Output B");
            return outputs != nullptr && outputs->getText() == "Fake Output A";
        }))
        << (outputs != nullptr ? outputs->getText() : juce::String ("no output list"));
    EXPECT_TRUE (outputs->isShowing());

    // Choosing the other output closes the first and starts the stream on the second.
    log.events.clear();
    for (int i = 0; i < outputs->getNumItems(); ++i)
        if (outputs->getItemText (i) == "Fake Output B")
            outputs->setSelectedItemIndex (i, juce::sendNotificationSync);

    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return log.runningDevice == "Fake Output B"; }))
        << log.events.joinIntoString (", ");
    // indexOf gives -1 for a missing event, which would pass the comparison on the next line, so
    // the stop is first shown to have happened.
    EXPECT_GE (log.events.indexOf ("stop Fake Output A"), 0) << log.events.joinIntoString (", ");
    EXPECT_LT (log.events.indexOf ("stop Fake Output A"), log.events.indexOf ("open Fake Output B"));
    // Start is the last entry, so the new stream was not stopped or reopened after it began.
    EXPECT_EQ (log.events[log.events.size() - 1], "start Fake Output B");
    ASSERT_NE (mc->getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (mc->getDeviceManager().getCurrentAudioDevice()->getName(), "Fake Output B");
    EXPECT_TRUE (engineRendersOnTheRunningDevice());
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return outputs->getText() == "Fake Output B"; }));
    EXPECT_TRUE (dialogs.messages.empty());
}
