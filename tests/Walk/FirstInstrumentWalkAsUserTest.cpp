/*
 * Drives the program's real main window with synthetic mouse, wheel and key events, pumps the
 * message loop until an expected state shows, and renders audio by calling the device callback
 * directly on the test thread. A shared fixture owns the window, the scripted dialogs, the fake
 * device and one event clock. The long test is a chain: the note, the knob's node, the saved file
 * and the installed bundle pass from one step to the next, so its blocks can't be reordered. The
 * short test starts over from a new project. An ASSERT inside a helper leaves just that helper,
 * hence the ASSERT_NO_FATAL_FAILURE around such calls.
 */
#include "App/FakeAppDialogs.h"
#include "App/FindButton.h"
#include "App/MainComponent.h"
#include "App/MainComponentTestAccess.h"
#include "App/MainWindow.h"
#include "App/OpenMenuWindow.h"
#include "Export/ExportEnded.h"
#include "ExportParity.h"
#include "FakeAudioDevice.h"
#include "ShellTestHost.h"
#include "TestSupport.h"

#include "Canvas/CanvasDesigns.h"
#include "Canvas/GUIView.h"
#include "Designer/GUIDesigner.h"
#include "Export/ExportManager.h"
#include "Mapping/MappingEditor.h"
#include "Mapping/SampleLibrary.h"
#include "SynthEditor/RightDockPanel.h"

#include <GUI/GuiLayoutTree.h>
#include <GUI/KKnobDesign.h>

#include <Parameters/CreativeControlRanges.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/KavrinoAppParameters.h>
#include <gtest/gtest.h>

#include <cmath>

/*
    A first instrument, from the program's window to a VST3 host, as a new user makes it: a new
    project, three samples imported and heard, a reverb mixed in, a knob designed and linked to the
    filter cutoff, moved in Test mode, saved, reopened, exported and played in a host. The real
    main window on the fake audio device, driven by mouse and key events through its peer; the
    choosers are answered as the user would answer them.
*/
namespace
{
// Menus close and drags stray when another program's window takes the focus.
[[maybe_unused]] const bool walkOnItsOwnDisplay = TestSupport::needsOwnDisplay ("FirstInstrumentWalk");

// The sample files, the fake device and the plug-in host share this rate, so lengths worked out
// from it hold in each of them. One block of 256 frames lasts 256 / 48000 s, about 5.3 ms.
constexpr double walkRate = 48000.0;
constexpr int walkBlock = 256;

/** The dialogs of the walk: a chooser of several files takes the queued list at once. */
struct WalkDialogs : FakeAppDialogs
{
    // Answers inside the call itself: by the time this returns, onChosen has already run. A list
    // therefore has to be queued before the click that opens the chooser.
    void chooseFiles (const FileRequest& request,
                      std::function<void (const juce::Array<juce::File>&)> onChosen) override
    {
        // Recorded before the callback runs, so the request can be checked through requests.back()
        // even when the answer came at once.
        requests.push_back (request);
        if (! queuedFileLists.empty())
        {
            // Copied, not referenced, because the erase on the next line destroys the front
            // element. Taking it off the queue before the callback also means a chooser opened
            // from within the callback gets the next list.
            const auto files = queuedFileLists.front();
            queuedFileLists.erase (queuedFileLists.begin());
            onChosen (files);
            return;
        }
        FakeAppDialogs::chooseFiles (request, std::move (onChosen));
    }

    // First in, first out: one entry is the whole answer to one chooser of several files. When it
    // is empty, the base class handles the request.
    std::vector<juce::Array<juce::File>> queuedFileLists;
};

/** A sine of the given pitch, three seconds long (a note held while a knob turns), as a WAV. */
juce::File writeWalkSine (const juce::File& file, double hertz)
{
    // Mono, 48000 * 3 = 144000 frames. At an amplitude of 0.5 the sine's RMS is about 0.35, far
    // above the 0.01 that the tests take as "sounds".
    juce::AudioBuffer<float> audio (1, (int) (walkRate * 3));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i,
                         0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hertz * i / walkRate));

    juce::WavAudioFormat wav;
    // The writer takes over the stream and completes the file when it is destroyed at the end of
    // this function, so the file can be read once the function has returned. FileOutputStream
    // appends to an existing file, so the target must not exist yet; the tests write into a fresh
    // folder.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), walkRate, 1, 24, {}, 0));
    // A failure is recorded but doesn't stop the test: ASSERT needs a void function, and this one
    // returns the file.
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        ADD_FAILURE() << "could not write " << file.getFullPathName();
    return file;
}

// Depth-first search in child order: a match is returned before its own children are looked at,
// and the root itself is never tested. Callers name the type, since it can't be deduced from a
// lambda. Returns null when nothing that shows matches.
template <typename Type> Type* findShowing (juce::Component& root, const std::function<bool (Type&)>& matches)
{
    for (auto* child : root.getChildren())
    {
        // A hidden component has no showing descendants, so its whole subtree is skipped. This is
        // why a row of a closed section can't be found until the section is open.
        if (! child->isShowing())
            continue;

        if (auto* found = dynamic_cast<Type*> (child); found != nullptr && matches (*found))
            return found;

        // The child didn't match, so its subtree is searched before the next sibling.
        if (auto* inner = findShowing<Type> (*child, matches))
            return inner;
    }

    return nullptr;
}

// Measures the first channel only. An empty buffer counts as silence, which covers a buffer that
// was never filled.
float rmsOfWalkBlocks (const juce::AudioBuffer<float>& audio)
{
    return audio.getNumSamples() > 0 ? audio.getRMSLevel (0, 0, audio.getNumSamples()) : 0.0f;
}

// Member order matters here: the dialogs and the device are declared before the window that uses
// them, so they are destroyed after it. Gestures share eventTime, and the component pointers the
// helpers fetch are valid only as long as the window lives.
class FirstInstrumentWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removed before the window is built, so that the window can't pick up settings stored by
        // an earlier run. TearDown removes it again, so this run leaves none behind either.
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        // If the ASSERT in openWindow fails, GoogleTest skips the test body, so the tests can use
        // mc without checking it first.
        openWindow (createBlankProjectRoot());
    }

    void TearDown() override
    {
        // An open menu is a window of its own. A test that stopped halfway may have left one up,
        // and it has to go before the components it belongs to.
        juce::PopupMenu::dismissAllActiveMenus();
        // Destroyed here and not with the fixture, so that the undo history and the settings file
        // are cleared when nothing of the window is left to write to them.
        window = nullptr;
        // The undo manager is a singleton that outlives the window; without this, the next test
        // would start with this one's history.
        KUndoManager::getInstance()->clearUndoHistory();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    /** The program's main window on the project, with the fake device in place of a sound card. */
    void openWindow (juce::ValueTree project)
    {
        // make_unique builds the new window before the assignment destroys an old one. A caller
        // that reopens the program must set window to null first, or two main windows exist at the
        // same time.
        window = std::make_unique<MainWindow> ("Kavrino", project, dialogs);
        mc = window->getMainComponent();
        ASSERT_NE (mc, nullptr);
        // The real device is closed first, so that the audio callback runs only when renderBlocks
        // calls it.
        mc->getDeviceManager().closeAudioDevice();
        // Hands the fake device's rate and block size to the audio code, which has to happen
        // before the first callback.
        MainComponentTestAccess::audioHost (*mc).audioDeviceAboutToStart (&device);
        // Drops messages shown while the window opened, so that later checks see only those caused
        // by the walk itself.
        dialogs.messages.clear();
    }

    /** One mouse event at a point of the component, as the window system delivers it to the
        component's window. */
    void mouse (juce::Component& on, juce::Point<int> at, juce::ModifierKeys buttons)
    {
        // The peer expects coordinates of the top-level component, so the point is converted from
        // the target's space. The event goes to whatever lies topmost at that point, not
        // necessarily to the component passed in; callers check this with reachable or
        // getComponentAt.
        auto* top = on.getTopLevelComponent();
        // Without a peer nothing is sent. Each event is stamped 100 ms after the one before it, so
        // times rise strictly even though the calls follow each other at once.
        if (auto* peer = top->getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    top->getLocalPoint (&on, at).toFloat(), buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime += 100);
    }

    // A move without buttons first puts the pointer over the component, then the press, then the
    // release. The button state alone tells the peer which of these an event is.
    void click (juce::Component& on, juce::Point<int> at,
                juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        mouse (on, at, {});
        mouse (on, at, button);
        mouse (on, at, {});
    }

    void click (juce::Component& on) { click (on, on.getLocalBounds().getCentre()); }

    // The pointer passes through evenly spaced points, since a control may follow movement and not
    // just the end point. Going 400 pixels in 20 steps moves 20 pixels per event. The division is
    // done in integers, but at i == steps it gives exactly the end point, so the release adds no
    // movement.
    void drag (juce::Component& on, juce::Point<int> from, juce::Point<int> to, int steps = 8)
    {
        mouse (on, from, {});
        mouse (on, from, juce::ModifierKeys::leftButtonModifier);
        for (int i = 1; i <= steps; ++i)
            mouse (on, from + (to - from) * i / steps, juce::ModifierKeys::leftButtonModifier);
        mouse (on, to, {});
    }

    /** The window brought to the front when another program took the focus, as a user does. */
    bool press (const juce::KeyPress& key)
    {
        // The argument true also accepts focus on a child of the main component.
        if (! mc->hasKeyboardFocus (true))
        {
            window->toFront (true);
            // Focus arrives through the message loop, so it has to be pumped for. If it hasn't
            // come after 5 seconds the key is sent all the same, and the caller sees the outcome
            // in the return value.
            TestSupport::pumpUntil ([this] { return mc->hasKeyboardFocus (true); }, 5000);
        }
        // Sent through the peer, so the key takes the normal route from the focused component.
        // True means that something consumed it.
        auto* peer = window->getPeer();
        return peer != nullptr && peer->handleKeyPress (key);
    }

    /** Step 1 of every sitting: the home page's New Project button. */
    void newProjectFromHome()
    {
        ASSERT_EQ (mc->getCurrentPage(), MainComponent::homePageNumber) << "the program starts on Home";
        auto* newProject = findShowingButton (*mc, "New Project");
        ASSERT_NE (newProject, nullptr) << "the home page shows a \"New Project\" button";
        click (*newProject);
        // Loading goes on after the click returns. The wait also asks for the mapping editor
        // because later helpers use that pointer.
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&] {
                return ! MainComponentTestAccess::loadProjectFlag (*mc).load() &&
                       mc->getMappingEditor() != nullptr;
            }))
            << "the new project loads";
        EXPECT_EQ (totalSamples(), 0) << "a new project has no samples";
        // The trailing asterisk of the window's name is read as the mark for unsaved changes.
        EXPECT_FALSE (window->getName().endsWith ("*")) << "nor anything unsaved: " << window->getName();
    }

    /** Shows the page with its button of the navigation bar, which reads the text. */
    void showPage (AppNavigation::Page page, const juce::String& text, int shownPage)
    {
        // The button's page value and the number of the page shown are two separate numberings, so
        // callers pass both.
        auto* button = navigationButton (page);
        ASSERT_NE (button, nullptr) << "the navigation bar has a " << text << " button";
        // A wrong caption is reported but doesn't stop the walk; a missing button does.
        EXPECT_EQ (button->getButtonText(), text);
        click (*button);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc->getCurrentPage() == shownPage; }))
            << "its navigation button shows the " << text << " page";
    }

    /** The Sample Editor page, and the files chosen at once through its Import button. */
    void importOnTheSampleEditor (const juce::Array<juce::File>& files)
    {
        ASSERT_NO_FATAL_FAILURE (
            showPage (AppNavigation::sampleEditor, "Sample Editor", MainComponent::sampleEditorPage));
        auto* import = findShowingButton (*mc, "Import");
        ASSERT_NE (import, nullptr) << "the Sample Editor page shows an \"Import\" button";
        // Queued before the click, because the chooser is answered while the click is still being
        // handled.
        dialogs.queuedFileLists.push_back (files);
        click (*import);
        // isImporting() is also false before an import has begun, so the row count is needed to
        // tell "finished" from "not started". The count is compared with files.size() alone, so
        // the list must be empty beforehand.
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&]
            {
                auto* page = mc->getMappingEditor();
                return page != nullptr && ! page->isImporting() &&
                       page->getSampleList().getNumRows() == files.size();
            },
            20000))
            << "the sample list shows " << files.size() << " samples, not "
            << mc->getMappingEditor()->getSampleList().getNumRows();
        // The list is what the page shows; this counts what the instrument's selected preset
        // holds. Both have to agree.
        EXPECT_EQ (totalSamples(), files.size());
        EXPECT_EQ (dialogs.requests.back().title, "Import samples, SFZ, SF2, or SF3 files");
        // The sample browser keeps copies in the user's sample library.
        for (const auto& file : files)
            EXPECT_EQ (SampleLibrary::getDefaultRoot()
                           .findChildFiles (juce::File::findFiles, true, file.getFileName())
                           .size(),
                       1)
                << file.getFileName() << " is copied into "
                << SampleLibrary::getDefaultRoot().getFullPathName();
        // An import may succeed in part and report the rest in a message, so no message may have
        // come up. The text is read only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE (dialogs.messages.empty())
            << dialogs.messages.front().title << ": " << dialogs.messages.front().text;
    }

    /** A right click on an empty spot of the designer's canvas, then the submenu's item. */
    void addFromTheCanvasMenu (const juce::String& submenu, const juce::String& item, juce::Point<int> spot)
    {
        auto& canvas = *mc->getGUIDesigner()->getGUIView();
        ASSERT_TRUE (canvas.isShowing()) << "the canvas shows";
        // getComponentAt returns the topmost, deepest component at the point. Anything other than
        // the canvas would receive the right click in its place.
        ASSERT_EQ (window->getComponentAt (window->getLocalPoint (&canvas, spot)), &canvas)
            << "the spot is an empty spot of the canvas";
        // Counted before the click, so the helper also works on a canvas that already holds
        // components.
        const auto before = getComponentNodes (canvas.getGuiNode()).size();
        click (canvas, spot, juce::ModifierKeys::rightButtonModifier);
        juce::Component* addMenu = nullptr;
        // The assignment inside the condition keeps the menu window found by the last try, for use
        // after the wait.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (addMenu = findOpenMenuWindow()) != nullptr; }))
            << "a right click opens the canvas's add menu";
        auto* items = openSubmenu (*addMenu, submenu);
        ASSERT_NE (items, nullptr) << "the add menu has a \"" << submenu << "\" submenu";
        ASSERT_TRUE (walkMenuDownTo (*items, item)) << "the " << submenu << " submenu has \"" << item << "\"";
        // Return picks the item that walkMenuDownTo has highlighted. The key goes straight to the
        // submenu's window, so the pick doesn't depend on which window has the keyboard focus.
        items->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The menu's result is delivered through the message loop, so the node appears only after
        // pumping. Exactly one more node is expected; a pick that added two would fail.
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&] { return getComponentNodes (canvas.getGuiNode()).size() == before + 1; }))
            << item << " is on the canvas";
    }

    /** One device block; the output buffers start out non-zero, as a device's may. */
    juce::AudioBuffer<float> renderBlocks (int count)
    {
        // One buffer collects the whole stretch, the other is handed to the callback again and
        // again. The callback runs on this thread with no pumping between blocks, so a change that
        // waits for the message loop can't take effect within one call of this method.
        juce::AudioBuffer<float> all (2, count * walkBlock), block (2, walkBlock);
        for (int b = 0; b < count; ++b)
        {
            // Refilled before each callback. Output left unwritten would read as a constant 0.5,
            // an RMS of 0.5, so it can't be mistaken for silence.
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (block.getWritePointer (ch), 0.5f, walkBlock);
            MainComponentTestAccess::audioHost (*mc).audioDeviceIOCallbackWithContext (
                nullptr, 0, block.getArrayOfWritePointers(), 2, walkBlock, {});
            for (int ch = 0; ch < 2; ++ch)
                all.copyFrom (ch, b * walkBlock, block, ch, 0, walkBlock);
        }
        return all;
    }

    /** Renders until the level holds (bounded); the last blocks rendered. */
    juce::AudioBuffer<float> renderUntil (const std::function<bool (float)>& levelHolds, int blocks = 8)
    {
        // Stays the latest stretch even when the level never held, which is why callers measure
        // the result again.
        juce::AudioBuffer<float> last;
        TestSupport::pumpUntil (
            [&]
            {
                // Rendering happens inside the condition, so the message loop gets its turn
                // between stretches. The default of 8 blocks is 2048 frames, about 43 ms per try.
                last = renderBlocks (blocks);
                return levelHolds (rmsOfWalkBlocks (last));
            },
            20000);
        return last;
    }

    // Buttons are matched through the page they stand for and not by their position in the bar.
    // Null when no button leads to the page.
    juce::Button* navigationButton (AppNavigation::Page page)
    {
        auto& navigation = *MainComponentTestAccess::navigation (*mc);
        for (int i = 0; i < navigation.getPageButtons().size(); ++i)
            if (AppNavigation::getPageForButton (i) == (int) page)
                return navigation.getPageButtons()[i];
        return nullptr;
    }

    // Adds up the samples over the layers of the selected preset only; other presets aren't
    // counted. Zero when no preset is selected.
    int totalSamples()
    {
        auto& instrument = mc->getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters();
        auto* preset = instrument.getSelectedPreset();
        int samples = 0;
        for (int layer = 0; preset != nullptr && layer < preset->getNumLayers(); ++layer)
            samples += preset->getLayer (layer)->getNumSamples();
        return samples;
    }

    /** Presses a key of the Sample Editor's keyboard that plays one of the samples, and keeps it
        down; the note pressed. */
    int holdKeyOnTheKeyboard()
    {
        auto& keyRange = mc->getMappingEditor()->getKeyRange();
        auto& keyboard = keyRange.getKeyboard();
        const int note = firstMappedRootNote();
        const auto key = keyboard.getRectangleForKey (note).toNearestInt();
        // Three quarters of the way down, where a white key isn't covered by its black neighbours.
        // For a key at y = 0 with a height of 80 this is y = 60.
        const auto at = key.getCentre().withY (key.getY() + key.getHeight() * 3 / 4);
        auto* hit = window->getComponentAt (window->getLocalPoint (&keyboard, at));
        // The keyboard may have child components, so a hit on one of them counts as well. An
        // EXPECT is used because the method returns a value.
        EXPECT_TRUE (hit == &keyboard || keyboard.isParentOf (hit)) << "key " << note << " can be clicked";
        mouse (keyboard, at, {});
        // There is no release here: the button stays down until releaseKeyOnTheKeyboard is called
        // with the returned note, and no other mouse gesture should come between the two.
        mouse (keyboard, at, juce::ModifierKeys::leftButtonModifier);
        return note;
    }

    // Works out the same point as the press, so that the event is a plain release and not a move
    // to another key.
    void releaseKeyOnTheKeyboard (int note)
    {
        auto& keyboard = mc->getMappingEditor()->getKeyRange().getKeyboard();
        const auto key = keyboard.getRectangleForKey (note).toNearestInt();
        mouse (keyboard, key.getCentre().withY (key.getY() + key.getHeight() * 3 / 4), {});
    }

    // The root note of the first sample in the first layer that has one, so the tests don't depend
    // on how the import spreads samples over keys. Without samples it falls back to 60.
    int firstMappedRootNote()
    {
        auto& instrument = mc->getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters();
        auto* preset = instrument.getSelectedPreset();
        for (int layer = 0; preset != nullptr && layer < preset->getNumLayers(); ++layer)
            if (auto* l = preset->getLayer (layer); l->getNumSamples() > 0)
                return l->getSample (0)->getRootNote();
        return 60;
    }

    /** A note from the MIDI keyboard, held for a quarter of a second and let go once the sound
        before it has died away: the level of what rings on from 0.1 to 0.6 s after the release. */
    float tailAfterANote (int note)
    {
        // Below 0.0001, or -80 dB, what is left of an earlier note can't add to the measurement.
        // The wait is bounded, so the note is played even if the level never gets there.
        renderUntil ([] (float rms) { return rms < 1.0e-4f; });
        fromMidiKeyboard (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110));
        // 0.25 * 48000 = 12000 frames, cut to 46 whole blocks of 256.
        renderBlocks ((int) (0.25 * walkRate) / walkBlock);
        fromMidiKeyboard (juce::MidiMessage::noteOff (1, note));
        // 0.6 * 48000 = 28800 frames, cut to 112 whole blocks, or 28672 frames.
        const auto tail = renderBlocks ((int) (0.6 * walkRate) / walkBlock);
        // The first 4800 frames after the release are left out, so the note's own fade doesn't
        // count as tail. What is measured is 28672 - 4800 = 23872 frames, about half a second.
        const auto from = (int) (0.1 * walkRate);
        return tail.getRMSLevel (0, from, tail.getNumSamples() - from);
    }

    /** Prints what shows under the component, for a message that says what was there instead. */
    static juce::String showingTexts (juce::Component& root)
    {
        juce::StringArray texts;
        // A std::function, because a lambda can't call itself by name.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (! child->isShowing())
                    continue;
                // A component gives at most one text: [caption] for a button, plain text for a
                // label, <name> for a property row. Its children are visited either way, so a row
                // is followed by the controls inside it.
                if (auto* b = dynamic_cast<juce::Button*> (child))
                    texts.add ("[" + b->getButtonText() + "]");
                else if (auto* l = dynamic_cast<juce::Label*> (child))
                    texts.add (l->getText());
                else if (auto* p = dynamic_cast<juce::PropertyComponent*> (child))
                    texts.add ("<" + p->getName() + ">");
                visit (*child);
            }
        };
        visit (root);
        return texts.joinIntoString (" ");
    }

    /** Whether a click at the middle of the component reaches it (shown, not covered, not
        scrolled out of its view). */
    bool reachable (juce::Component& c)
    {
        if (! c.isShowing())
            return false;
        // The hit may be a child, such as a text box inside a slider, and that still counts. A
        // point outside the window gives null, which matches neither test.
        auto* hit = window->getComponentAt (window->getLocalPoint (&c, c.getLocalBounds().getCentre()));
        return hit == &c || c.isParentOf (hit);
    }

    /** Turns the mouse wheel over the area's left edge (the rows' names, no control under the
        wheel) until the component can be reached; false when it
        never can. */
    bool scrollToReach (juce::Component& target, juce::Component& area)
    {
        // Stops as soon as the target can be clicked. The limit of 200 turns keeps a target that
        // never comes into view from hanging the test.
        for (int turn = 0; turn < 200 && ! reachable (target); ++turn)
        {
            // Measured anew on each turn: a target whose top lies in the lower half of the area is
            // brought up with a negative wheel step, otherwise the content goes the other way.
            // Small steps keep a thin row from being jumped over.
            const bool below = area.getLocalPoint (&target, juce::Point<int>()).y > area.getHeight() / 2;
            juce::MouseWheelDetails wheel{ 0.0f, below ? -0.1f : 0.1f, false, false, false };
            if (auto* peer = window->getPeer())
                peer->handleMouseWheel (
                    juce::MouseInputSource::InputSourceType::mouse,
                    window->getLocalPoint (&area, juce::Point<int> (12, area.getHeight() / 2)).toFloat(),
                    eventTime += 100, wheel);
            // Gives the panel time to apply the scroll before the target's place is read again.
            TestSupport::pumpMessages (5);
        }
        return reachable (target);
    }

    /** The first control of the type in the named row of a property panel. */
    template <typename Type> Type* controlInRow (juce::Component& panel, const juce::String& rowName)
    {
        // Only rows that show are found, so the section has to be open first. The name must match
        // exactly. Null means that either the row or a control of this type in it is missing.
        auto* row = findShowing<juce::PropertyComponent> (panel, [&rowName] (juce::PropertyComponent& r)
                                                          { return r.getName() == rowName; });
        return row != nullptr ? findShowing<Type> (*row, [] (Type&) { return true; }) : nullptr;
    }

    /** Opens the popup of a combo box with a click and picks the item with the keys. */
    bool chooseInCombo (juce::ComboBox& combo, const juce::String& item)
    {
        click (combo);
        juce::Component* menu = nullptr;
        // False when no menu opens. A missing item also gives false, but leaves the menu up;
        // TearDown closes it in that case.
        if (! TestSupport::pumpUntil ([&] { return (menu = findOpenMenuWindow()) != nullptr; }))
            return false;
        if (! walkMenuDownTo (*menu, item))
            return false;
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // Waiting for the menu to close as well matters for what comes next, as findOpenMenuWindow
        // could otherwise return this old menu.
        return TestSupport::pumpUntil (
            [&] { return combo.getText() == item && findOpenMenuWindow() == nullptr; });
    }

    /** A MIDI message as a MIDI keyboard plugged into the computer sends it. */
    void fromMidiKeyboard (const juce::MidiMessage& message)
    {
        // JUCE stamps incoming MIDI with this clock in seconds, so the milliseconds are multiplied
        // by 0.001. A message made with noteOn carries time 0 and is given a real time here.
        MainComponentTestAccess::audioHost (*mc).handleIncomingMidiMessage (
            nullptr, juce::MidiMessage (message, juce::Time::getMillisecondCounterHiRes() * 0.001));
    }

    // The window is given this object when it is built and the tests go on using it, so one record
    // of requests spans the closing and reopening of the program.
    WalkDialogs dialogs;
    FakeAudioDevice device{ walkRate, walkBlock };
    std::unique_ptr<MainWindow> window;
    // Owned by the window. It dangles once the window is destroyed, so a test that drops the
    // window sets this to null too.
    MainComponent* mc = nullptr;
    // Starts at the current time and is then moved on by hand, whatever the real time between
    // events.
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};
} // namespace

//==============================================================================
TEST_F (FirstInstrumentWalk, FromANewProjectToAPluginPlayedInAHost)
{
    // The folder also takes the saved project later. The file names differ because the import
    // check looks each copy up by its name.
    const auto folder = TestSupport::freshFolder ("first-instrument");
    const juce::Array<juce::File> wavs{ writeWalkSine (folder.getChildFile ("low.wav"), 220.0),
                                        writeWalkSine (folder.getChildFile ("mid.wav"), 440.0),
                                        writeWalkSine (folder.getChildFile ("high.wav"), 880.0) };

    // Set by the on-screen keyboard in step 3, used again for the reverb and in Test mode, then
    // set anew after the project is reopened, for use in the plug-in host.
    int note = 0; // the key that plays a sample

    {
        SCOPED_TRACE ("step 1: a new project from the home page's New Project button");
        ASSERT_NO_FATAL_FAILURE (newProjectFromHome());
    }

    {
        SCOPED_TRACE ("step 2: the Sample Editor page; three WAVs through its Import button");
        ASSERT_NO_FATAL_FAILURE (importOnTheSampleEditor (wavs));
    }

    {
        SCOPED_TRACE ("step 3: a note on the on-screen keyboard sounds");
        renderBlocks (4);
        note = holdKeyOnTheKeyboard();
        // Asked on channel 1 straight after the press: the keyboard state changes while the mouse
        // event is handled, so no pumping is needed.
        ASSERT_TRUE (mc->getKeyboardState().isNoteOn (1, note)) << "the mouse press holds key " << note;
        // 0.01 is -40 dB, low enough for any sensible gain on the way from the 0.35 RMS sine, yet
        // far above silence.
        const auto heard = renderUntil ([] (float rms) { return rms > 0.01f; });
        EXPECT_GT (rmsOfWalkBlocks (heard), 0.01f) << "the held key renders sound";
        releaseKeyOnTheKeyboard (note);
        EXPECT_FALSE (mc->getKeyboardState().isNoteOn (1, note)) << "the mouse release lets the key go";
    }

    // Belongs to the main component, so it may be used only until the first window is dropped
    // before reopening the project.
    auto& dock = *mc->getRightDockPanel();

    {
        SCOPED_TRACE (
            "step 4: the FX Editor page; REVERB opened in the dock, its Mix row dragged to the right, the "
            "tail heard");
        ASSERT_NO_FATAL_FAILURE (
            showPage (AppNavigation::fxEditor, "FX Editor", MainComponent::fxEditorPage));
        ASSERT_EQ (dock.getCurrentTab(), RightDockPanel::fxEditorTab) << "the dock shows its FX Editor tab";
        auto& effects = dock.getFXEditorPanel().getPropertyPanel();
        ASSERT_TRUE (effects.isShowing()) << "the dock shows the effect sections";

        // The same note before and after: with the reverb off it stops soon after the key is let go.
        const auto dry = tailAfterANote (note);

        // A closed section opens with a click on its header.
        auto* reverb = findShowing<juce::Component> (
            effects, [] (juce::Component& c)
            { return c.getName() == "REVERB" && dynamic_cast<juce::PropertyComponent*> (&c) == nullptr; });
        // The search above leaves out property components of the same name, since the section
        // itself is wanted and not a row called REVERB. On failure the message lists what the dock
        // shows instead.
        ASSERT_NE (reverb, nullptr) << "the dock has a REVERB section: " << showingTexts (effects);
        // Sections are opened and queried by index, so the index is looked up by name and doesn't
        // depend on the order of the effects.
        const auto reverbSection = effects.getSectionNames().indexOf ("REVERB");
        EXPECT_FALSE (effects.isSectionOpen (reverbSection)) << "a new project's REVERB is closed";
        ASSERT_TRUE (scrollToReach (*reverb, effects)) << "the REVERB section scrolls into view";
        // A point near the top left corner, inside the header strip, which stays the header
        // whatever the section's height.
        click (*reverb, { 40, 10 });
        ASSERT_TRUE (effects.isSectionOpen (reverbSection)) << "a click on REVERB's header opens it";
        // Looked for only now: while the section was closed its rows weren't showing and the
        // search would have returned null.
        auto* mix = controlInRow<juce::Slider> (*reverb, "Mix");
        ASSERT_NE (mix, nullptr) << "REVERB has a Mix row: " << showingTexts (*reverb);
        ASSERT_TRUE (scrollToReach (*mix, effects)) << "the Mix row scrolls into view";
        EXPECT_EQ (mix->getValue(), 0.0) << "a new project's reverb is off";

        const auto y = mix->getHeight() / 2;
        // From close to the left end to the middle, so the value rises clearly without depending
        // on the slider's exact scale.
        drag (*mix, { 2, y }, { mix->getWidth() / 2, y });
        auto preset = mc->getAudioModuleManager()->getSamplerProcessor().getSelectedPreset()->getState();
        ASSERT_GT ((double) preset[IDs::reverbMix], 20.0) << "the drag mixes the reverb in";

        // The engine may take the new mix on one of the message thread's next turns.
        const auto dB = [] (float gain) { return juce::Decibels::gainToDecibels (gain, -120.0f); };
        // The dB helper above has a floor of -120, so a completely silent dry tail still gives a
        // finite difference: a dry level of 0 against a wet one of 0.005, about -46 dB, makes 74
        // dB.
        float wet = 0.0f;
        TestSupport::pumpUntil (
            [&]
            {
                // Each try plays a whole new note, because a note begun before the engine took the
                // new mix would say nothing about the reverb.
                wet = tailAfterANote (note);
                // 20 dB is a factor of ten in amplitude. The absolute limit is needed too, since
                // two nearly silent tails could differ by that much.
                return wet > 0.005f && dB (wet) - dB (dry) > 20.0f;
            });
        EXPECT_GT (wet, 0.005f) << "the reverb rings on after the key is let go";
        EXPECT_GT (dB (wet) - dB (dry), 20.0f)
            << "the tail is more than 20 dB louder with the reverb than without: " << dry << " -> " << wet;
    }

    // A ValueTree is a shared handle, so later steps see the link written into this same node.
    // After the project is reopened it still refers to the old tree, and the knob has to be read
    // from the new state.
    juce::ValueTree knobNode;

    {
        SCOPED_TRACE ("step 5: the GUI Designer page; a knob from the canvas's add menu");
        ASSERT_NO_FATAL_FAILURE (
            showPage (AppNavigation::guiDesigner, "GUI Designer", MainComponent::guiDesignerPage));
        auto& canvas = *mc->getGUIDesigner()->getGUIView();
        // Needed for the lines below: on an empty canvas the node at index 0 is certain to be the
        // new knob.
        ASSERT_TRUE (getComponentNodes (canvas.getGuiNode()).isEmpty()) << "a new project's canvas is empty";
        ASSERT_NO_FATAL_FAILURE (addFromTheCanvasMenu ("UI", "Knob", { 200, 150 }));
        // The node list is the project's data, this is the component built from it; both have to
        // follow the menu pick.
        ASSERT_EQ (canvas.getDesigns().knobs.size(), 1);
        knobNode = getComponentNodes (canvas.getGuiNode())[0];
        ASSERT_TRUE (knobNode.hasType (IDs::KNOB)) << knobNode.getType().toString();
    }

    {
        SCOPED_TRACE ("step 6: the knob selected; FILTER opened in the dock's All Params, Low-pass chosen");
        auto& canvas = *mc->getGUIDesigner()->getGUIView();

        // The knob first: its section takes the dock's bottom before the rows are looked for.
        auto* knob = canvas.getDesigns().findComponentForNode (knobNode);
        ASSERT_NE (knob, nullptr);
        ASSERT_TRUE (reachable (*knob)) << "the knob can be clicked";
        click (*knob);
        // The canvas stores its selection as the component's index in the GUI node, so the click
        // is checked in the data and not by how the knob looks.
        ASSERT_EQ ((int) canvas.getGuiNode()[IDs::selectedComp], (int) knobNode[IDs::compIndex])
            << "a click selects the knob";

        // The dock's Synth Editor tab with every parameter.
        auto& tabs = dock.getTabs().getTabbedButtonBar();
        auto* synthTab = tabs.getTabButton (RightDockPanel::synthEditorTab);
        ASSERT_NE (synthTab, nullptr);
        EXPECT_EQ (synthTab->getButtonText(), "Synth Editor");
        click (*synthTab);
        ASSERT_EQ (dock.getCurrentTab(), RightDockPanel::synthEditorTab)
            << "a click shows the Synth Editor tab";
        // The tab shows the layer browser first; "All Params" shows every parameter of the preset.
        auto& allParams = dock.getAllParametersButton();
        ASSERT_EQ (allParams.getButtonText(), "All Params");
        // Checked before the click, because a click on a covered button would go to whatever lies
        // over it.
        ASSERT_TRUE (reachable (allParams));
        click (allParams);
        auto& synthPanel = dock.getSynthEditorPanel();
        ASSERT_TRUE (synthPanel.isShowing()) << showingTexts (dock);

        // The preset's filter is off in a new project: Low-pass first, so that the cutoff is heard.
        auto* filterSection = findShowing<juce::Component> (synthPanel, [] (juce::Component& c)
                                                            { return c.getName() == "FILTER"; });
        ASSERT_NE (filterSection, nullptr) << "the synth panel has a FILTER section";
        auto& sections = synthPanel.getPropertyPanel();
        const auto filterIndex = sections.getSectionNames().indexOf ("FILTER");
        EXPECT_FALSE (sections.isSectionOpen (filterIndex)) << "a new project's FILTER is closed";
        ASSERT_TRUE (scrollToReach (*filterSection, synthPanel)) << "the FILTER section scrolls into view";
        click (*filterSection, { 40, 10 });
        ASSERT_TRUE (sections.isSectionOpen (filterIndex)) << "a click on FILTER's header opens it";
        // The section has to be open by now for its rows to be found. Choosing the filter type can
        // change what the panel shows, so the Cutoff slider is looked up later, in its own step.
        auto* filterType = controlInRow<juce::ComboBox> (synthPanel, "Filter Type");
        ASSERT_NE (filterType, nullptr)
            << "the synth panel has a Filter Type row: " << showingTexts (synthPanel);
        ASSERT_TRUE (scrollToReach (*filterType, synthPanel)) << "the Filter Type row scrolls into view";
        ASSERT_TRUE (chooseInCombo (*filterType, "Low-pass"))
            << "Filter Type reads " << filterType->getText();
        // Connect mode isn't armed yet, so touching a control has to leave the selected knob
        // unlinked.
        EXPECT_TRUE (knobNode[IDs::linkID].toString().isEmpty()) << "choosing a filter type links nothing";
    }

    {
        SCOPED_TRACE ("step 7: Connect, then the Cutoff slider: the knob is linked to filterCutoff");
        auto& synthPanel = dock.getSynthEditorPanel();
        auto* cutoff = controlInRow<juce::Slider> (synthPanel, "Cutoff");
        ASSERT_NE (cutoff, nullptr) << "the synth panel has a Cutoff row";
        // Scrolled into view before Connect is armed, so that no wheel event falls between arming
        // and touching the slider.
        ASSERT_TRUE (scrollToReach (*cutoff, synthPanel)) << "the Cutoff row scrolls into view";
        // Taken before the click on Connect: if arming moved the rows, a user aiming at Cutoff
        // would hit another control.
        const auto cutoffOnScreen = cutoff->getScreenBounds();

        auto& connectButton = MainComponentTestAccess::navigation (*mc)->getConnectButton();
        EXPECT_EQ (connectButton.getButtonText(), "Connect");
        click (connectButton);
        ASSERT_TRUE (dock.isConnectArmed()) << "the Connect button arms Connect mode";
        EXPECT_EQ (cutoff->getScreenBounds(), cutoffOnScreen) << "Connect moves no row of the dock";
        EXPECT_TRUE (knobNode[IDs::linkID].toString().isEmpty()) << "arming Connect links nothing";

        const auto centre = cutoff->getLocalBounds().getCentre();
        // A press in the middle with a two-pixel drag is enough to count as touching the control.
        // It also moves the cutoff below its top, which the next step checks before comparing it
        // with the knob.
        drag (*cutoff, centre, centre + juce::Point<int> (2, 0), 2);
        EXPECT_EQ (knobNode[IDs::linkID].toString(), "filterCutoff") << "touching Cutoff links the knob";
        EXPECT_FALSE (dock.isConnectArmed()) << "the link ends Connect mode";
        EXPECT_FALSE (connectButton.getToggleState()) << "the Connect button is off again";
    }

    {
        SCOPED_TRACE ("step 8: Test mode on; the knob dragged while a note plays changes the sound");
        auto& canvas = *mc->getGUIDesigner()->getGUIView();
        auto& testButton = MainComponentTestAccess::navigation (*mc)->getTestButton();
        EXPECT_EQ (testButton.getButtonText(), "Test");
        click (testButton);
        ASSERT_TRUE (mc->getGUIDesigner()->getTestModeButton().getToggleState())
            << "the Test button switches the designer's Test Mode on";

        // The component is looked up from the node again after the mode change, not kept from
        // before it. The cast is needed to get at the knob inside the design.
        auto* design = dynamic_cast<KKnobDesign*> (canvas.getDesigns().findComponentForNode (knobNode));
        ASSERT_NE (design, nullptr);
        auto* knob = design->getKnob();
        ASSERT_NE (knob, nullptr);
        ASSERT_TRUE (reachable (*knob)) << "the knob can be reached in Test mode";

        // The knob shows the cutoff where the Cutoff row left it: the link's read-back moves it there
        // within a tick of its timer, so that the first touch does not make the cutoff jump.
        auto linkedPreset =
            mc->getAudioModuleManager()->getSamplerProcessor().getSelectedPreset()->getState();
        // -1 lies outside the normalised range of 0 to 1, so a value that was never written can't
        // pass for a real position.
        float shown = -1.0f;
        ASSERT_TRUE (readNormalisedParameterValue (linkedPreset, "filterCutoff", shown));
        EXPECT_LT (shown, 0.99f) << "the Cutoff row moved the cutoff off its top";
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return std::abs (knob->getValue() - shown) < 1.0e-3; }))
            << "the knob shows " << knob->getValue() << ", the cutoff "
            << (double) linkedPreset[IDs::filterCutoff] << " Hz is " << shown;

        // A note held on the MIDI keyboard: the knob turned down, then back up to its highest, so
        // that the instrument is saved bright. The engine takes each new cutoff on the message
        // thread's next turns, while the note plays on.
        const auto levelNow = [this] { return rmsOfWalkBlocks (renderBlocks (2)); };
        const auto dB = [] (float gain) { return juce::Decibels::gainToDecibels (gain); };
        // 16 blocks, about 85 ms, run before the note starts; the 4 blocks after it carry the
        // measurement past the first moments of the attack.
        renderBlocks (16);
        fromMidiKeyboard (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110));
        renderBlocks (4);
        // The reference for the first comparison. levelNow renders 2 blocks, so each reading also
        // uses up about 11 ms of the held note.
        const auto before = levelNow();
        ASSERT_GT (before, 0.01f) << "a held note sounds in Test mode";

        auto preset = mc->getAudioModuleManager()->getSamplerProcessor().getSelectedPreset()->getState();
        const auto centre = knob->getLocalBounds().getCentre();
        const auto turnTo = [&] (double end, int by)
        {
            // Read before the drag, so the wait below can tell that the link has written a new
            // value. The preset is a shared handle and shows the change without being fetched
            // again.
            const auto cutoffBefore = (double) preset[IDs::filterCutoff];
            // Downwards is positive, so 400 turns the knob down and -400 turns it up. The distance
            // is meant to go beyond the knob's travel, so that it stops exactly at its end and can
            // be compared with ==.
            drag (*knob, centre, centre + juce::Point<int> (0, by), 20);
            EXPECT_EQ (knob->getValue(), end) << "the drag turns the knob to its end";
            EXPECT_TRUE (
                TestSupport::pumpUntil ([&] { return (double) preset[IDs::filterCutoff] != cutoffBefore; }))
                << "the knob moves the preset's cutoff from " << cutoffBefore;
        };

        // Each wait renders at most a second of the note, well inside the three-second sample.
        const auto levelOnceItHolds = [&] (const std::function<bool (float)>& holds)
        {
            float level = 0.0f;
            int blocks = 0;
            TestSupport::pumpUntil (
                [&]
                {
                    level = levelNow();
                    blocks += 2;
                    // Gives up once more than 48000 frames have been rendered: 188 blocks, or 94
                    // tries. With two such waits and the 6 blocks before them the note has run at
                    // most 382 blocks, about 2 s, so a low level can't come from the sample having
                    // ended.
                    return holds (level) || blocks * walkBlock > (int) walkRate;
                });
            return level;
        };

        turnTo (knob->getMinimum(), 400);
        // 12 dB is a factor of about four, more than the ripple between short readings of a steady
        // sine.
        const auto dark = levelOnceItHolds ([&] (float level) { return dB (before) - dB (level) > 12.0f; });
        EXPECT_GT (dB (before) - dB (dark), 12.0f)
            << "the knob down takes the held note down by more than 12 dB: " << before << " -> " << dark;
        turnTo (knob->getMaximum(), -400);
        // Compared with the dark level and not with the first one, since the cutoff started below
        // its top and the note may now be brighter than before.
        const auto bright = levelOnceItHolds ([&] (float level) { return dB (level) - dB (dark) > 12.0f; });
        EXPECT_GT (dB (bright) - dB (dark), 12.0f)
            << "the knob up brings the held note back by more than 12 dB: " << dark << " -> " << bright;
        fromMidiKeyboard (juce::MidiMessage::noteOff (1, note));
        // About 0.64 s for the note to fade after its release, before the knob's final value is
        // checked and the project is saved.
        renderBlocks (120);
        EXPECT_NEAR ((double) preset[IDs::filterCutoff], 20000.0, 1.0)
            << "the knob's top is the top of the range";
    }

    const auto saved = folder.getChildFile ("First Instrument.kvrno");

    {
        SCOPED_TRACE ("step 9: Ctrl+S saves through the chooser");
        click (MainComponentTestAccess::navigation (*mc)->getTestButton());
        EXPECT_FALSE (mc->getGUIDesigner()->getTestModeButton().getToggleState())
            << "a second click ends Test mode";
        // Requests pile up over the whole test, so only a growing count shows that this key press
        // opened a chooser.
        const auto before = dialogs.requests.size();
        ASSERT_TRUE (press (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0)))
            << "Ctrl+S is taken";
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialogs.requests.size() > before; }))
            << "Ctrl+S on a new project asks where to save";
        EXPECT_TRUE (dialogs.requests.back().forSaving);
        EXPECT_EQ (dialogs.requests.back().title, "Choose a location to save your Kavrino Project As...");
        // Answered without the extension, so the check below for the .kvrno file also proves that
        // the program adds it.
        ASSERT_TRUE (dialogs.answerChooser (saved.withFileExtension ({})));
        // The file exists from the moment writing begins; only the cleared dirty flag shows that
        // the save is complete.
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&] { return saved.existsAsFile() && ! mc->getAppParameters().projectDirty.load(); }))
            << "the project is saved as " << saved.getFullPathName();
        EXPECT_EQ (mc->getAppParameters().getCurrentLoadedFile(), saved);
    }

    {
        SCOPED_TRACE ("step 9: the saved project opened with Ctrl+L in a fresh window");
        // Dropped before the new window is built, so the two never share the device or the
        // dialogs. References into the old window, such as the dock, are dead from here on.
        window = nullptr;
        mc = nullptr;
        // As between two tests, the history would otherwise carry changes of the closed project
        // into the new window.
        KUndoManager::getInstance()->clearUndoHistory();
        openWindow (createBlankProjectRoot());
        // A failed ASSERT in openWindow returns only from there, so the pointer is checked again
        // here.
        ASSERT_NE (mc, nullptr);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc->hasKeyboardFocus (true); }, 5000))
            << "the fresh window takes the keyboard focus";
        ASSERT_TRUE (press (juce::KeyPress ('l', juce::ModifierKeys::commandModifier, 0)))
            << "Ctrl+L is taken";
        // No answer is queued this time; the chooser stays pending until answerChooser is called
        // with the saved file.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialogs.pendingChooser != nullptr; }))
            << "Ctrl+L asks for a project";
        EXPECT_EQ (dialogs.requests.back().title, "Choose an existing Kavrino Project");
        ASSERT_TRUE (dialogs.answerChooser (saved));
        // The fresh window has a blank project of its own, so the loaded file's name is what
        // proves that the saved one has taken its place.
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&]
            {
                return ! MainComponentTestAccess::loadProjectFlag (*mc).load() &&
                       mc->getMappingEditor() != nullptr &&
                       mc->getAppParameters().getCurrentLoadedFile() == saved;
            },
            20000))
            << "the project opens";

        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return totalSamples() == 3; }, 20000))
            << "the three samples are back, not " << totalSamples();
        ASSERT_NO_FATAL_FAILURE (
            showPage (AppNavigation::sampleEditor, "Sample Editor", MainComponent::sampleEditorPage));
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&] { return mc->getMappingEditor()->getSampleList().getNumRows() == 3; }))
            << "the sample list shows three";
        EXPECT_FALSE (window->getName().endsWith ("*")) << "opening changed nothing: " << window->getName();

        // Read from the new window's state. The knobNode of the earlier steps would still show the
        // link even if it had not been saved.
        const auto knobs = getComponentNodes (mc->getState().getChildWithName (IDs::GUI));
        ASSERT_EQ (knobs.size(), 1) << "the knob is back";
        EXPECT_TRUE (knobs[0].hasType (IDs::KNOB));
        EXPECT_EQ (knobs[0][IDs::linkID].toString(), "filterCutoff") << "with its link";
        auto preset = mc->getAudioModuleManager()->getSamplerProcessor().getSelectedPreset()->getState();
        // The filter type is stored as a number; 1 is what choosing Low-pass left in the preset.
        EXPECT_EQ ((int) preset[IDs::filterType], 1) << "the filter is still Low-pass";
        EXPECT_GT ((double) preset[IDs::reverbMix], 20.0) << "the reverb is still mixed in";

        // Taken from the reopened project, so the plug-in host later plays a key that the exported
        // instrument is known to have.
        note = holdKeyOnTheKeyboard();
        const auto heard = renderUntil ([] (float rms) { return rms > 0.005f; });
        EXPECT_GT (rmsOfWalkBlocks (heard), 0.005f) << "a key of the keyboard still sounds";
        releaseKeyOnTheKeyboard (note);
    }

    // Filled in by the export block and loaded by the host block, so it has to outlive the first
    // of them.
    juce::File installed;

    {
        SCOPED_TRACE ("steps 10-11: Export Plugin, the Test build, where it lands");
        auto* topBar = MainComponentTestAccess::topBar (*mc);
        ASSERT_NE (topBar, nullptr);
        auto* exportButton = findShowingButton (*topBar, "Export Plugin");
        ASSERT_NE (exportButton, nullptr) << "the top bar shows \"Export Plugin\"";
        click (*exportButton);
        auto* manager = mc->getExportManager();
        ASSERT_NE (manager, nullptr);
        // The window is created through the message loop; its pointer is valid before it shows,
        // hence the second wait below.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return manager->getSettingsWindow() != nullptr; }))
            << "Export Plugin opens the export window";
        ASSERT_EQ (manager->getState(), ExportManager::Configuring);
        auto* settings = manager->getSettingsWindow();
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return settings->isShowing(); }))
            << "the export window shows";
        // The plug-in's name typed over the one the window offers, once the window has handled
        // what it posted to itself while it opened.
        auto* nameBox = settings->getTextEditor ("Plugin Name");
        ASSERT_NE (nameBox, nullptr) << "the export window has a Plugin Name box";
        click (*nameBox);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return nameBox->hasKeyboardFocus (false); }, 5000))
            << "a click puts the cursor in the Plugin Name box";
        // Posted messages are handled in order, so once this flag is set, whatever the window
        // posted earlier is done and can't change the text or the focus during typing. The flag is
        // shared because the callback could still run after a failed ASSERT has left the test.
        auto posted = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([posted] { *posted = true; });
        ASSERT_TRUE (TestSupport::pumpUntil ([posted] { return *posted; }));
        // The export window has a peer of its own; keys sent to the main window's peer wouldn't
        // reach the name box.
        auto* settingsPeer = settings->getPeer();
        ASSERT_NE (settingsPeer, nullptr);
        // Selects the offered name, so that the first typed character replaces it.
        settingsPeer->handleKeyPress (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        for (auto c : juce::String ("My First Instrument"))
            settingsPeer->handleKeyPress (juce::KeyPress ((int) c, 0, c));
        ASSERT_EQ (nameBox->getText(), "My First Instrument");

        auto* test = findShowingButton (*settings, "Test");
        ASSERT_NE (test, nullptr) << "the export window has a \"Test\" button: " << showingTexts (*settings);
        click (*test);
        // The build log is put into the failure messages, as it is the only hint at why an export
        // failed.
        ASSERT_TRUE (waitForExportToEnd (*manager))
            << "the Test build ends: " << manager->getExportLog().getText();
        ASSERT_EQ (manager->getState(), ExportManager::Succeeded) << manager->getExportLog().getText();
        auto* status = manager->getStatusWindow();
        ASSERT_NE (status, nullptr);
        // Only the start is compared, because the output folder that follows depends on the
        // machine.
        EXPECT_TRUE (status->getLabelText().startsWith (
            "Export finished successfully.\nClick OK to load it in Playground.\nOutput folder: "));
        installed = juce::File (manager->getJob().installedPluginPath);
        // A VST3 plug-in is a bundle, which on disk is a folder and not a single file.
        ASSERT_TRUE (installed.isDirectory()) << "the plug-in is installed";
        EXPECT_EQ (installed.getFileName(), "My First Instrument.vst3") << "the plug-in takes the typed name";
        EXPECT_EQ (installed.getParentDirectory(),
                   juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3"))
            << "in the user's VST3 folder";
        // The zip's name comes from the bundle's: "My First Instrument.vst3" gives "My First
        // Instrument_VST3.zip".
        EXPECT_TRUE (ExportManager::getTestBuildFolder()
                         .getChildFile (installed.getFileNameWithoutExtension() + "_VST3.zip")
                         .existsAsFile())
            << "the Test build's zip is in " << ExportManager::getTestBuildFolder().getFullPathName();
    }

    {
        SCOPED_TRACE (
            "step 12: the exported plug-in in a VST3 host: a note sounds, the knob's control changes it");
        // The bundle's design carries the knob with its link.
        const auto design = juce::parseXML (installed.getChildFile ("Contents/Resources/GUIState.xml"));
        ASSERT_NE (design, nullptr) << "the bundle carries its design";
        // The bundle's XML root is used directly as the GUI node, whereas a project keeps that
        // node as a child of its state.
        const auto exportedKnobs = getComponentNodes (juce::ValueTree::fromXml (*design));
        ASSERT_EQ (exportedKnobs.size(), 1);
        EXPECT_EQ (exportedKnobs[0][IDs::linkID].toString(), "filterCutoff");

        ShellTestHost host;
        ASSERT_TRUE (host.loadBundle (installed, walkRate, walkBlock)) << host.getLastError();
        host.renderPastStartMute();

        // Each note starts once the reverb's tail of the one before has died away.
        const auto levelInTheHost = [&]
        {
            // Renders 16 blocks at a time until a stretch is below -80 dB, and for at most 40 *
            // 48000 / 256 = 7500 blocks, 40 s of sound. Without this the bright note's reverb
            // would lift the dark reading.
            for (int blocks = 0; blocks < 40 * (int) walkRate / walkBlock; blocks += 16)
                if (const auto out = host.render (16); out.getRMSLevel (0, 0, out.getNumSamples()) < 1.0e-4f)
                    break;
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
            // The release falls at frame 20 * 256 = 5120 of the 10240 rendered. The measured
            // stretch starts at frame 1024, past the attack, and lies before the release, so it
            // covers the held note only.
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 20 * walkBlock);
            const auto out = host.render (40, midi);
            return ShellTestHost::rmsOf (out, 0, 4 * walkBlock, 16 * walkBlock);
        };

        const auto bright = levelInTheHost();
        EXPECT_GT (bright, 0.01f) << "a note sounds in the plug-in";

        // The knob turned down in the plug-in, as a host restores it with the session.
        juce::ValueTree control ("Control");
        // The control is addressed by the parameter it is linked to. Its value is normalised, so
        // 0.0 is the knob's lowest position.
        control.setProperty ("id", "filterCutoff", nullptr);
        control.setProperty ("value", 0.0, nullptr);
        juce::ValueTree controls ("KavrinoControlValues");
        controls.appendChild (control, nullptr);
        host.setState (ExportParity::hostStateSelecting (0, controls));
        // Gives the plug-in 16 blocks to take over the restored state before the next note is
        // measured.
        host.render (16);
        const auto dark = levelInTheHost();
        EXPECT_GT (juce::Decibels::gainToDecibels (bright) - juce::Decibels::gainToDecibels (dark), 12.0f)
            << "the knob's control down takes the level down by more than 12 dB: " << bright << " -> "
            << dark;
    }
}

// Without a MIDI keyboard the user plays the instrument in Test mode on a keyboard placed on the
// canvas, with the mouse.
TEST_F (FirstInstrumentWalk, WithoutAMidiKeyboardAKeyboardOnTheCanvasPlaysInTestMode)
{
    // A folder of its own, so the two tests can't meet each other's files.
    const auto folder = TestSupport::freshFolder ("first-instrument-keys");
    const juce::Array<juce::File> wavs{ writeWalkSine (folder.getChildFile ("tone.wav"), 440.0) };

    ASSERT_NO_FATAL_FAILURE (newProjectFromHome());
    ASSERT_NO_FATAL_FAILURE (importOnTheSampleEditor (wavs));
    // Read from the instrument, as the on-screen keyboard of the Sample Editor isn't used in this
    // test.
    const int note = firstMappedRootNote();

    ASSERT_NO_FATAL_FAILURE (
        showPage (AppNavigation::guiDesigner, "GUI Designer", MainComponent::guiDesignerPage));
    auto& canvas = *mc->getGUIDesigner()->getGUIView();

    // As the first instrument leaves it: a knob selected. A right click would show the
    // selection's menu, so a click on an empty spot first lets the selection go.
    ASSERT_NO_FATAL_FAILURE (addFromTheCanvasMenu ("UI", "Knob", { 200, 150 }));
    const auto knobNode = getComponentNodes (canvas.getGuiNode())[0];
    auto* knob = canvas.getDesigns().findComponentForNode (knobNode);
    ASSERT_NE (knob, nullptr);
    click (*knob);
    // Makes sure there is a selection to let go of; otherwise the click on the empty spot would
    // prove nothing.
    ASSERT_EQ ((int) canvas.getGuiNode()[IDs::selectedComp], (int) knobNode[IDs::compIndex]);
    // The same x as the knob but 170 pixels further down, clear of it. addFromTheCanvasMenu checks
    // that the spot is free before it clicks.
    const juce::Point<int> emptySpot (200, 320);
    click (canvas, emptySpot);
    // A selection of 0 means that no component is selected.
    ASSERT_EQ ((int) canvas.getGuiNode()[IDs::selectedComp], 0) << "a click on an empty spot selects nothing";
    ASSERT_NO_FATAL_FAILURE (addFromTheCanvasMenu ("Sounds", "Keyboard", emptySpot));
    ASSERT_EQ (canvas.getDesigns().keyboards.size(), 1);

    click (MainComponentTestAccess::navigation (*mc)->getTestButton());
    ASSERT_TRUE (mc->getGUIDesigner()->getTestModeButton().getToggleState()) << "Test mode is on";
    auto* keys = canvas.getDesigns().keyboards[0]->getKeyboard();
    ASSERT_NE (keys, nullptr);
    // A key outside the keyboard's range could never be scrolled into view, so this fails early
    // with the range in the message.
    ASSERT_TRUE (note >= keys->getRangeStart() && note <= keys->getRangeEnd())
        << "the keyboard on the canvas shows key " << note << ": it runs " << keys->getRangeStart() << ".."
        << keys->getRangeEnd();
    ASSERT_TRUE (reachable (*keys)) << "the keyboard can be clicked in Test mode";

    // The wheel over the keyboard scrolls the key into view.
    const auto keyArea = [&] { return keys->getRectangleForKey (note).toNearestInt(); };
    // Ends once the whole key lies inside the keyboard, so the point at three quarters of its
    // height can be clicked. The limit of 60 turns stops a keyboard that doesn't scroll.
    for (int turn = 0; turn < 60 && ! keys->getLocalBounds().contains (keyArea()); ++turn)
    {
        // A key whose left edge is right of the keyboard's own needs the view moved up the range,
        // one at or beyond the left edge needs it moved down. keyArea is worked out anew each
        // time, as scrolling shifts the key.
        const float towards = keyArea().getX() > 0 ? 0.2f : -0.2f;
        if (auto* peer = window->getPeer())
            peer->handleMouseWheel (
                juce::MouseInputSource::InputSourceType::mouse,
                window->getLocalPoint (keys, keys->getLocalBounds().getCentre()).toFloat(), eventTime += 100,
                juce::MouseWheelDetails{ 0.0f, towards, false, false, false });
        TestSupport::pumpMessages (5);
    }
    // Fixed only after the scrolling, so that the press and the release below use the same final
    // place.
    const auto key = keyArea();
    ASSERT_TRUE (keys->getLocalBounds().contains (key))
        << "key " << note << " scrolls into view: " << key.toString();
    const auto at = key.getCentre().withY (key.getY() + key.getHeight() * 3 / 4);

    renderBlocks (4);
    mouse (*keys, at, {});
    // The button stays down while the sound is rendered; the mouse call after the level check lets
    // it go at the same point.
    mouse (*keys, at, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (mc->getKeyboardState().isNoteOn (1, note)) << "the press holds key " << note;
    const auto heard = renderUntil ([] (float rms) { return rms > 0.01f; });
    EXPECT_GT (rmsOfWalkBlocks (heard), 0.01f) << "the key pressed on the canvas sounds";
    mouse (*keys, at, {});
    // The state is read right after the event, without pumping, so a key that stayed down would be
    // seen here.
    EXPECT_FALSE (mc->getKeyboardState().isNoteOn (1, note)) << "the release lets the key go";
}
