/*
 * Runs a page that hosts one plug-in with its editor in a scrolling view. A load goes from
 * startLoad on the message thread to a probe on a worker, back to finishLoad on the message
 * thread, and ends when the engine's onPluginLoaded hook posts the step that embeds the editor.
 * Loads, unloads and the destructor raise generation, and load callbacks carrying an older value
 * drop out. The loading flag refuses a second load until the first has ended or been unloaded. The
 * two modes share the viewport, the keyboard and the mix slider, which resized arranges
 * differently for each.
 */
#include "Playground/Playground.h"

#include "Playground/OneShotMakerPanel.h"
#include "Playground/PlaygroundPluginNames.h"

namespace
{
const juce::String playgroundPageIdleText = "No plugin loaded. Plugins open inside the Playground panel.";
const juce::Colour playgroundPageSecondary{ 0xff8893a3 };
const juce::Colour playgroundPagePrimary{ 0xffe0e6ef };
const juce::Colour playgroundPageFieldBackground{ 0xff1d232b };

void playgroundPageStyleLabel (juce::Label& label, float height, bool bold, juce::Colour colour,
                               juce::Justification justification = juce::Justification::centredLeft)
{
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
}
} // namespace

//==============================================================================
juce::File Playground::getLoadTraceFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile ("Logs")
        .getChildFile ("PlaygroundLoadTrace.txt");
}

// Adds one line such as "5 Mar 2024 14:03:09 - embed: begin". The file is opened and closed for
// each line, so earlier lines are already written if a plug-in brings the program down. A failed
// write is ignored.
void Playground::appendPlaygroundLoadTrace (const juce::String& text)
{
    const auto file = getLoadTraceFile();
    // Appending creates a missing file but not its missing folders.
    file.getParentDirectory().createDirectory();
    const auto now = juce::Time::getCurrentTime();
    file.appendText (juce::String (now.getDayOfMonth()) + " " + now.getMonthName (true) + " " +
                         juce::String (now.getYear()) + " " + now.formatted ("%H:%M:%S") + " - " + text +
                         "\r\n",
                     false, false, nullptr);
}

// Takes the first name that is not empty after cleaning: the name, the descriptive name, the
// file's base name, then "Unknown Plugin". The status line and the list both use this label, so
// they name a plug-in alike.
juce::String Playground::pluginListLabel (const juce::PluginDescription& description)
{
    auto text = PlaygroundPluginNames::cleanPluginName (description.name);
    if (text.isEmpty())
        text = PlaygroundPluginNames::cleanPluginName (description.descriptiveName);
    if (text.isEmpty())
        text = PlaygroundPluginNames::cleanPluginName (
                   PlaygroundPluginNames::fileBaseName (description.fileOrIdentifier))
                   .trim();
    if (text.isEmpty())
        text = "Unknown Plugin";

    const auto maker = PlaygroundPluginNames::cleanPluginName (description.manufacturerName);
    // A maker that equals the name is left out, so the label never reads "Foo - Foo". With the
    // name "Foo" and the maker "Bar" it reads "Foo - Bar".
    if (maker.isNotEmpty() && maker != text)
        text << " - " << maker;
    return text;
}

//==============================================================================
Playground::Playground (PlaygroundEngine& engineToUse, juce::MidiKeyboardState& state,
                        AppDialogs& dialogsToUse)
    : engine (engineToUse)
    , keyboardState (state)
    , dialogs (dialogsToUse)
    , oneShotPanel (std::make_unique<OneShotMakerPanel> (engineToUse))
    , keyboard (state, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    setOpaque (true);

    playgroundPageStyleLabel (title, 18.0f, true, playgroundPagePrimary);
    addAndMakeVisible (title);

    for (auto* button : { &testHostButton, &oneShotButton })
    {
        button->setClickingTogglesState (true);
        // Buttons sharing a radio group id switch each other off, so one mode is lit at a time.
        button->setRadioGroupId (9901);
        addAndMakeVisible (*button);
    }
    testHostButton.setToggleState (true, juce::dontSendNotification);
    testHostButton.onClick = [this]
    {
        mode = 0;
        // applyMode only changes what is visible; the shared controls move to their places for the
        // new mode in resized.
        applyMode();
        resized();
    };
    oneShotButton.onClick = [this]
    {
        mode = 1;
        applyMode();
        resized();
    };

    scanButton.onClick = [this] { doScan(); };
    addAndMakeVisible (scanButton);

    searchField.setTextToShowWhenEmpty ("Search plugins", playgroundPageSecondary);
    searchField.setColour (juce::TextEditor::backgroundColourId, playgroundPageFieldBackground);
    searchField.setColour (juce::TextEditor::textColourId, playgroundPagePrimary);
    searchField.setColour (juce::TextEditor::outlineColourId, playgroundPageFieldBackground.brighter (0.25f));
    searchField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xfff0a040));
    searchField.onTextChange = [this] { refreshPluginList(); };
    addAndMakeVisible (searchField);

    pluginList.setColour (juce::ComboBox::backgroundColourId, playgroundPageFieldBackground);
    pluginList.setColour (juce::ComboBox::textColourId, playgroundPagePrimary);
    pluginList.setTextWhenNothingSelected ("(no scanned plugins)");
    addAndMakeVisible (pluginList);

    loadButton.onClick = [this] { loadSelectedPlugin(); };
    browseButton.onClick = [this] { doBrowseAndLoad(); };
    unloadButton.onClick = [this] { unloadCurrentPlugin(); };
    flushButton.onClick = [this] { flushMissing(); };
    for (auto* button : { &loadButton, &browseButton, &unloadButton, &flushButton })
        addAndMakeVisible (*button);

    playgroundPageStyleLabel (status, 13.0f, false, playgroundPageSecondary);
    addAndMakeVisible (status);
    playgroundPageStyleLabel (optionsLabel, 12.0f, true, playgroundPagePrimary);
    addAndMakeVisible (optionsLabel);

    // The id carries the meaning: 1 is Fit, and each other id is the percentage itself, so
    // applyEditorScale needs no table. 125 becomes a scale of 1.25.
    scaleList.addItem ("Fit", 1);
    for (const int percent : { 50, 75, 100, 125, 150 })
        scaleList.addItem (juce::String (percent) + "%", percent);
    scaleList.setSelectedId (1, juce::dontSendNotification);
    scaleList.onChange = [this] { applyEditorScale(); };
    addAndMakeVisible (scaleList);

    playgroundPageStyleLabel (editorInfo, 12.0f, false, playgroundPageSecondary);
    addAndMakeVisible (editorInfo);

    viewport.setScrollBarsShown (true, true);
    // False leaves ownership here: editorContent is a member, and the viewport must not delete it.
    viewport.setViewedComponent (&editorContent, false);
    editorContent.setSize (0, 0);
    addAndMakeVisible (viewport);

    playgroundPageStyleLabel (mixLabel, 12.0f, false, playgroundPageSecondary, juce::Justification::centred);
    addAndMakeVisible (mixLabel);
    mixSlider.setRange (0.0, 2.0, 0.01);
    // The engine holds the gain and the slider starts from it. Setting it without a notification
    // keeps the start value from being written back.
    mixSlider.setValue (engine.getPluginOutputGain(), juce::dontSendNotification);
    mixSlider.onValueChange = [this]
    { engine.setPluginOutputGain ((float) juce::jlimit (0.0, 2.0, mixSlider.getValue())); };
    addAndMakeVisible (mixSlider);

    playgroundPageStyleLabel (sampleHeader, 13.0f, true, playgroundPagePrimary);
    // The sample controls and the One Shot panel are added hidden; applyMode, called further down,
    // shows the ones that belong to the current mode.
    addChildComponent (sampleHeader);
    loadSampleButton.onClick = [this] { doLoadSample(); };
    playButton.onClick = [this] { togglePlay(); };
    clearSampleButton.onClick = [this]
    {
        engine.clearSampleFile();
        sampleLabel.setText ("(no sample loaded)", juce::dontSendNotification);
    };
    loopToggle.setToggleState (engine.isSampleLooping(), juce::dontSendNotification);
    loopToggle.onClick = [this] { engine.setSampleLooping (loopToggle.getToggleState()); };
    for (juce::Component* control : std::initializer_list<juce::Component*>{
             &loadSampleButton, &playButton, &clearSampleButton, &loopToggle })
        addChildComponent (control);
    playgroundPageStyleLabel (sampleLabel, 12.0f, false, playgroundPageSecondary);
    addChildComponent (sampleLabel);
    playgroundPageStyleLabel (gainLabel, 11.0f, false, playgroundPageSecondary,
                              juce::Justification::centredRight);
    addChildComponent (gainLabel);
    gainSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    gainSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 16);
    gainSlider.setRange (0.0, 2.0, 0.01);
    gainSlider.setValue (engine.getSampleGain(), juce::dontSendNotification);
    gainSlider.onValueChange = [this]
    { engine.setSampleGain ((float) juce::jlimit (0.0, 2.0, gainSlider.getValue())); };
    addChildComponent (gainSlider);

    oneShotPanel->onStatus = [this] (const juce::String& text) { setStatus (text); };
    addChildComponent (*oneShotPanel);

    // The on-screen keys cover notes 24 to 108, C0 to C7 when middle C is C3.
    keyboard.setAvailableRange (24, 108);
    keyboard.setKeyWidth (18.0f);
    addAndMakeVisible (keyboard);

    // Engine hooks and posted callbacks can run after the page has gone. The pointer turns null
    // then, and each callback tests it on the message thread before touching the page.
    juce::Component::SafePointer<Playground> page (this);
    engine.onPluginLoaded = [this, page]
    {
        // The generation is read when the hook is called, not when the posted step runs. An unload
        // or a new load in between raises it, and the late step then leaves the newer state alone.
        const int seen = generation.load();
        juce::MessageManager::callAsync (
            [page, seen]
            {
                if (page == nullptr || page->generation.load() != seen)
                    return;
                // This is where a successful load ends: finishLoad returns with loading still set,
                // and the controls and the cursor come back here.
                page->loading = false;
                page->setMouseCursor (juce::MouseCursor::NormalCursor);
                page->setLoadControlsEnabled (true);
                // Asked again because the step runs later than the hook; without an instance the
                // page falls back to its idle state.
                if (page->engine.hasPlugin())
                {
                    page->showLoadedPluginInList();
                    // Set before the embedding, so that a message from there, such as a missing
                    // editor, replaces it.
                    page->setStatus ("Loaded: " + page->loadedPluginLabel());
                    page->embedPluginEditor();
                }
                else
                {
                    page->clearEmbeddedEditor();
                    page->setStatus (playgroundPageIdleText);
                }
            });
    };
    engine.onPluginUnloading = [page]
    {
        auto removeEditor = [page]
        {
            if (page == nullptr)
                return;
            page->clearEmbeddedEditor();
            // A load replaces the old instance on its way; its controls stay off until it ends.
            if (page->loading)
                return;
            // Reached when no load is running. unloadCurrentPlugin clears loading before it calls
            // the engine so that its hook gets this far.
            page->setLoadControlsEnabled (true);
            page->setStatus (playgroundPageIdleText);
        };

        // The editor must go before its instance, so another thread waits for it here.
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            removeEditor();
        else
            juce::MessageManager::getInstance()->callFunctionOnMessageThread (
                [] (void* function) -> void*
                {
                    (*static_cast<std::function<void()>*> (function))();
                    return nullptr;
                },
                &removeEditor);
    };
    engine.onScanProgress = [page] (int percent)
    {
        juce::MessageManager::callAsync (
            [page, percent]
            {
                if (page != nullptr)
                    page->setStatus (juce::String::fromUTF8 ("Scanning VST3… ") + juce::String (percent) +
                                     "%");
            });
    };
    engine.onScanFinished = [page] (int count)
    {
        juce::MessageManager::callAsync (
            [page, count]
            {
                if (page == nullptr)
                    return;
                page->setStatus ("Found " + juce::String (count) + " VST3 plugin(s).");
                page->refreshPluginList();
            });
    };

    refreshPluginList();
    applyMode();

    // The engine may already host a plug-in when the page is made. If the page is not visible yet,
    // embedPluginEditor keeps the editor apart and visibilityChanged attaches it once the page is
    // shown.
    if (engine.hasPlugin())
    {
        setStatus ("Loaded: " + loadedPluginLabel());
        embedPluginEditor();
    }

    // The button text is polled ten times a second rather than set by togglePlay, so it also
    // follows playback that starts or stops elsewhere, within about 100 ms.
    uiTimer.onTick = [this] { playButton.setButtonText (engine.isSamplePlaying() ? "Pause" : "Play"); };
    uiTimer.startTimerHz (10);
}

Playground::~Playground()
{
    uiTimer.stopTimer();
    // Raised before the joins, so that a worker that has not begun its scan or probe yet skips it
    // and the wait is shorter.
    ++generation;
    // The worker only posts; waiting for it keeps the engine's hooks from being called while
    // they are cleared.
    if (scanWorker.joinable())
        scanWorker.join();
    if (probeWorker.joinable())
        probeWorker.join();
    engine.onPluginLoaded = nullptr;
    engine.onPluginUnloading = nullptr;
    engine.onScanProgress = nullptr;
    engine.onScanFinished = nullptr;
    // The editor goes while the engine and the content component it sits in still exist.
    clearEmbeddedEditor();
}

// The maker lives inside the panel, so the reference is good only as long as this page.
OneShotMaker& Playground::getOneShotMaker() noexcept { return oneShotPanel->getMaker(); }

//==============================================================================
void Playground::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff15191f)); }

// Cuts the page from the top down, then the body from the bottom and the right; the viewport takes
// what remains. The order of the cuts is the layout, so a control moved in the code moves on the
// page.
void Playground::resized()
{
    auto area = getLocalBounds().reduced (10);

    auto top = area.removeFromTop (28);
    auto modes = top.removeFromRight (250);
    testHostButton.setBounds (modes.removeFromLeft (116).reduced (0, 1));
    modes.removeFromLeft (6);
    oneShotButton.setBounds (modes.removeFromLeft (126).reduced (0, 1));
    title.setBounds (top);

    area.removeFromTop (6);
    auto tools = area.removeFromTop (32);
    scanButton.setBounds (tools.removeFromLeft (110));
    tools.removeFromLeft (8);
    searchField.setBounds (tools.removeFromLeft (180));
    tools.removeFromLeft (6);
    pluginList.setBounds (tools.removeFromLeft (280));
    tools.removeFromLeft (4);
    loadButton.setBounds (tools.removeFromLeft (70));
    tools.removeFromLeft (4);
    browseButton.setBounds (tools.removeFromLeft (130));
    tools.removeFromLeft (4);
    unloadButton.setBounds (tools.removeFromLeft (80));
    tools.removeFromLeft (4);
    flushButton.setBounds (tools.removeFromLeft (112));

    area.removeFromTop (4);
    auto options = area.removeFromTop (26);
    optionsLabel.setBounds (options.removeFromLeft (105));
    scaleList.setBounds (options.removeFromLeft (96).reduced (0, 1));
    options.removeFromLeft (8);
    editorInfo.setBounds (options.removeFromLeft (210));
    options.removeFromLeft (8);
    status.setBounds (options);

    area.removeFromTop (6);
    auto body = area;

    if (mode == 1)
    {
        keyboard.setBounds (body.removeFromBottom (86));
        body.removeFromBottom (12);

        auto column = body.removeFromRight (330).reduced (0, 2);
        oneShotPanel->setBounds (column.removeFromTop (OneShotMakerPanel::getColumnHeight()));
        mixLabel.setBounds (column.removeFromTop (18));
        // One slider serves both modes, so its direction and text box are set with every layout:
        // lying below the One Shot panel here, upright beside the editor in the other mode.
        mixSlider.setSliderStyle (juce::Slider::LinearHorizontal);
        mixSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 16);
        mixSlider.setBounds (column.removeFromTop (30));
    }
    else
    {
        // The strip's 60 pixels are the header's 16 and the row's 44.
        auto strip = body.removeFromBottom (60);
        keyboard.setBounds (body.removeFromBottom (110));
        body.removeFromBottom (10);

        sampleHeader.setBounds (strip.removeFromTop (16));
        auto row = strip.removeFromTop (44);
        loadSampleButton.setBounds (row.removeFromLeft (110));
        row.removeFromLeft (4);
        playButton.setBounds (row.removeFromLeft (70));
        row.removeFromLeft (4);
        clearSampleButton.setBounds (row.removeFromLeft (70));
        row.removeFromLeft (4);
        loopToggle.setBounds (row.removeFromLeft (70));
        row.removeFromLeft (8);
        auto gain = row.removeFromRight (240);
        gainLabel.setBounds (gain.removeFromLeft (40));
        gainSlider.setBounds (gain);
        // Placed last in the row, the label takes the width left between the buttons and the gain,
        // so a narrow page shortens the file name first.
        sampleLabel.setBounds (row);

        auto column = body.removeFromRight (90);
        mixLabel.setBounds (column.removeFromTop (18));
        mixSlider.setSliderStyle (juce::Slider::LinearVertical);
        mixSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 16);
        mixSlider.setBounds (column);
    }

    body.removeFromRight (8);
    // A page smaller than its fixed parts would leave nothing for the view; at least one pixel
    // each way keeps its size positive.
    viewport.setBounds (
        body.withWidth (juce::jmax (1, body.getWidth())).withHeight (juce::jmax (1, body.getHeight())));

    // Fit depends on the viewport's size, so the scale is worked out again after every layout.
    if (editor != nullptr)
        applyEditorScale();
    bringControlsToFront();
}

void Playground::bringControlsToFront()
{
    for (auto* child : getChildren())
        if (child != &viewport)
            child->toFront (false);
}

//==============================================================================
void Playground::setStatus (const juce::String& text) { status.setText (text, juce::dontSendNotification); }

// Sets the buttons and the visibility from mode without notifying, so a button set here does not
// call its click handler and come back. It moves nothing; the click handlers call resized
// afterwards.
void Playground::applyMode()
{
    testHostButton.setToggleState (mode == 0, juce::dontSendNotification);
    oneShotButton.setToggleState (mode == 1, juce::dontSendNotification);

    for (juce::Component* control : std::initializer_list<juce::Component*>{
             &sampleHeader, &loadSampleButton, &playButton, &clearSampleButton, &loopToggle, &sampleLabel,
             &gainLabel, &gainSlider })
        control->setVisible (mode == 0);
    oneShotPanel->setVisible (mode == 1);
}

void Playground::setLoadControlsEnabled (bool enabled)
{
    for (juce::Component* control :
         std::initializer_list<juce::Component*>{ &scanButton, &searchField, &pluginList, &loadButton,
                                                  &browseButton, &unloadButton, &flushButton })
        control->setEnabled (enabled);
}

// Rebuilds the list from the engine's known plug-ins that match the search, ignoring case.
// rowIndex maps each row to its place in the known list: if only entries 1 and 4 match, it holds 1
// and 4, and row 1 means entry 4. List and map have to be filled together, or Load would open the
// wrong file.
void Playground::refreshPluginList()
{
    // The selection is remembered as a place in the known list, because row numbers change with
    // the search. Entry 4 in row 1 is found again in row 0 when it becomes the only match.
    int remembered = -1;
    const int selectedRow = pluginList.getSelectedItemIndex();
    if (juce::isPositiveAndBelow (selectedRow, rowIndex.size()))
        remembered = rowIndex[selectedRow];

    pluginList.clear (juce::dontSendNotification);
    rowIndex.clear();

    const auto search = searchField.getText().trim().toLowerCase();
    const auto types = engine.getKnownPlugins().getTypes();

    for (int index = 0; index < types.size(); ++index)
    {
        const auto& type = types.getReference (index);
        const auto label = pluginListLabel (type);

        if (search.isNotEmpty())
        {
            // The file path is searched too, so a folder or file name finds a plug-in whose label
            // does not contain it.
            const auto haystack = (label + " " + type.fileOrIdentifier + " " + type.name + " " +
                                   type.descriptiveName + " " + type.manufacturerName)
                                      .toLowerCase();
            if (! haystack.contains (search))
                continue;
        }

        // The id is the row plus one, since a ComboBox does not allow id 0. It is taken before the
        // index is added, while the map's size still equals the new row.
        pluginList.addItem (label, rowIndex.size() + 1);
        rowIndex.add (index);
    }

    // An entry that the search has filtered out gives -1 here, and the first remaining row is
    // selected instead.
    const int rememberedRow = rowIndex.indexOf (remembered);
    if (remembered >= 0 && rememberedRow >= 0)
        pluginList.setSelectedItemIndex (rememberedRow, juce::dontSendNotification);
    else if (rowIndex.isEmpty())
        pluginList.setTextWhenNothingSelected (search.isNotEmpty() ? "(no matching plugins)"
                                                                   : "(no scanned plugins)");
    else
        pluginList.setSelectedItemIndex (0, juce::dontSendNotification);
}

void Playground::showLoadedPluginInList()
{
    // A load puts its entries first: the row picked before may now hold another plug-in.
    refreshPluginList();
    const auto loaded = PlaygroundPluginNames::normalisePluginPath (engine.getLoadedPluginFile());
    // When the search hides the loaded plug-in no row matches, and the selection made by the
    // refresh stays.
    for (int row = 0; row < rowIndex.size(); ++row)
    {
        if (PlaygroundPluginNames::normalisePluginPath (engine.getKnownPluginFile (rowIndex[row])) == loaded)
        {
            pluginList.setSelectedItemIndex (row, juce::dontSendNotification);
            return;
        }
    }
}

juce::String Playground::loadedPluginLabel() const
{
    // The status line names the plug-in in the words of its row in the list.
    const auto loaded = PlaygroundPluginNames::normalisePluginPath (engine.getLoadedPluginFile());
    for (const auto& type : engine.getKnownPlugins().getTypes())
        if (PlaygroundPluginNames::normalisePluginPath (type.fileOrIdentifier) == loaded)
            return pluginListLabel (type);
    // A plug-in with no entry in the known list still gets the name the engine reports.
    return engine.getLoadedPluginName();
}

//==============================================================================
void Playground::doScan()
{
    setStatus (juce::String::fromUTF8 ("Scanning VST3 plugins…"));
    scanButton.setEnabled (false);

    // Assigning to a std::thread that is still joinable ends the program, so the previous worker
    // is joined first, even if it finished long ago.
    if (scanWorker.joinable())
        scanWorker.join();

    juce::Component::SafePointer<Playground> page (this);
    const int seen = generation.load();
    scanWorker = std::thread (
        [this, page, seen]
        {
            // The page's destructor raises the generation and then waits for this thread.
            if (generation.load() == seen)
                engine.scanForPlugins();

            // Posted whether or not the scan ran, so the button comes back either way. Components
            // may only be touched on the message thread.
            juce::MessageManager::callAsync (
                [page]
                {
                    if (page != nullptr)
                        page->scanButton.setEnabled (true);
                });
        });
}

// Starts a load and returns before it is finished; the outcome arrives later through finishLoad.
// Message thread only, as it touches components and reads loading without a lock.
void Playground::startLoad (const juce::File& path, bool fromLoadButton)
{
    if (loading)
    {
        setStatus ("A plugin is already loading. Wait for it to finish or unload first.");
        return;
    }

    loading = true;
    // Raised before it is read into seen below, so this load's callbacks carry the new value and
    // those of earlier loads no longer match.
    ++generation;
    setLoadControlsEnabled (false);
    engine.setProcessingEnabled (false);
    // The old plug-in may still be hosted at this point. Its editor goes now and is made again by
    // finishLoad if the new load fails.
    clearEmbeddedEditor();
    setStatus ("Loading plugin in Playground...");
    setMouseCursor (juce::MouseCursor::WaitCursor);

    // A probe from before an unload may still run; it ends within its time limit.
    if (probeWorker.joinable())
        probeWorker.join();

    // The probe takes seconds; the window keeps painting and answering meanwhile. Only the
    // instance and its editor are made on the message thread, as VST3 asks.
    juce::Component::SafePointer<Playground> page (this);
    const int seen = generation.load();
    probeWorker = std::thread (
        [this, page, seen, path, fromLoadButton]
        {
            juce::String error;
            // The generation is tested first, so a load that was cancelled before the thread got
            // going does not spend time on a probe.
            const bool passed = generation.load() == seen && engine.probePlugin (path, error);

            juce::MessageManager::callAsync (
                [page, seen, path, fromLoadButton, passed, error]
                {
                    // An unload during the probe raises the generation, so a probe that then
                    // succeeds does not bring the plug-in in after all.
                    if (page != nullptr && page->generation.load() == seen)
                        page->finishLoad (path, fromLoadButton, passed, error);
                });
        });
}

// Second half of a load, back on the message thread. On success it returns with loading still set,
// and the step posted by onPluginLoaded finishes the work; on failure it puts the controls back
// itself.
void Playground::finishLoad (const juce::File& path, bool fromLoadButton, bool probePassed,
                             const juce::String& probeError)
{
    juce::String error = probeError;
    // A failed probe never reaches the engine's load, so error keeps the probe's reason; otherwise
    // the load can fill in its own.
    if (probePassed && engine.loadProbedPlugin (path, error))
    {
        refreshPluginList();
        return;
    }

    loading = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setLoadControlsEnabled (true);

    // A load that fails early leaves the old instance hosted: it gets its editor back and plays on.
    if (engine.hasPlugin())
        embedPluginEditor();

    if (error.isEmpty() && fromLoadButton)
        error = "Unknown error";
    // Comes after embedPluginEditor, which may set the status itself, so the reason for the
    // failure is what stays on the line.
    setStatus ("Load failed: " + error);
}

void Playground::loadSelectedPlugin()
{
    if (loading)
    {
        setStatus ("A plugin is already loading. Wait for it to finish or unload first.");
        return;
    }

    const auto selectFirst = juce::String::fromUTF8 ("Select a plugin first, or click Browse File…");
    int row = pluginList.getSelectedItemIndex();
    // With entries but no selection, the first row is selected and loaded, so Load works without a
    // pick.
    if (row < 0)
    {
        if (pluginList.getNumItems() == 0)
        {
            setStatus (selectFirst);
            return;
        }
        pluginList.setSelectedItemIndex (0, juce::dontSendNotification);
        row = 0;
    }

    if (! juce::isPositiveAndBelow (row, rowIndex.size()))
    {
        setStatus (selectFirst);
        return;
    }

    // The row is turned into a place in the known list through rowIndex; the row number itself is
    // right only while no search is active.
    const juce::File file (engine.getKnownPluginFile (rowIndex[row]));
    // exists() accepts folders as well as files, which matters because a VST3 plug-in may be a
    // bundle folder.
    if (engine.getKnownPluginFile (rowIndex[row]).isEmpty() || ! file.exists())
    {
        setStatus ("Plugin file no longer exists. Scan again or browse to the VST3.");
        return;
    }

    startLoad (file, true);
}

void Playground::doBrowseAndLoad()
{
    AppDialogs::FileRequest request;
    request.title = "Select a VST3 plugin";
    // On Linux the user's plug-ins live in ~/.vst3.
    request.startFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3");
    request.patterns = "*.vst3";
    // A bundle is a folder here; the module file inside it resolves to the bundle too.
    request.filesAndFolders = true;

    juce::Component::SafePointer<Playground> page (this);
    dialogs.chooseFile (request,
                        [page] (const juce::File& chosen)
                        {
                            // An empty File means nothing was chosen, and the hosted plug-in is
                            // left as it is.
                            if (page != nullptr && chosen != juce::File())
                                page->startLoad (chosen, false);
                        });
}

// True means that the load has started, not that it has succeeded; a later failure appears only on
// the status line. False comes with the reason in error.
bool Playground::startLoadingPluginFile (const juce::File& path, juce::String& error)
{
    // A load already running refuses the new one, with its reason on the status line.
    const bool alreadyLoading = loading;
    startLoad (path, false);
    if (! alreadyLoading)
        return true;
    error = status.getText();
    return false;
}

// Also ends a load whose probe is still running: its callback finds a newer generation and drops
// out, while the worker itself runs on until the next load or the destructor joins it.
void Playground::unloadCurrentPlugin()
{
    ++generation;
    if (loading)
        ++generation;
    // Cleared before the engine is called, because the onPluginUnloading hook leaves the controls
    // off while a load is marked as running.
    loading = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setLoadControlsEnabled (false);
    // Processing stops and the editor goes before the instance is released, since an editor must
    // not outlive its processor.
    engine.setProcessingEnabled (false);
    clearEmbeddedEditor();
    engine.unloadPlugin (true);
    // Nothing hosted means no hook ran to enable them again.
    setLoadControlsEnabled (true);
    // Set last, over the idle text that the unloading hook may have written.
    setStatus ("Plugin unloaded.");
}

void Playground::flushMissing()
{
    const int removed = engine.flushMissingPlugins();
    // Removing entries shifts the places in the known list, so the rows and rowIndex are rebuilt
    // before anything can be loaded from them.
    refreshPluginList();
    if (removed == 0)
        setStatus ("No missing plugin entries found.");
    else
        setStatus ("Removed " + juce::String (removed) + " missing plugin entr" +
                   (removed == 1 ? "y." : "ies."));
}

void Playground::visibilityChanged()
{
    if (editor == nullptr)
        return;

    // The editor is a native window, which a hidden page does not hide: it leaves the page's
    // content (its window is unmapped, and the keys reach the program again) until the page
    // shows again.
    if (! isVisible())
        editorContent.removeChildComponent (editor.get());
    else if (editor->getParentComponent() == nullptr)
    {
        // Attached only when it has no parent, so an editor already in place is left alone. The
        // scale is applied again to fit it to the view as it is now.
        editorContent.addAndMakeVisible (*editor);
        applyEditorScale();
    }
}

//==============================================================================
void Playground::embedPluginEditor()
{
    appendPlaygroundLoadTrace ("embed: begin");
    clearEmbeddedEditor();

    if (! engine.hasPlugin())
    {
        appendPlaygroundLoadTrace ("embed: no plugin");
        setStatus (playgroundPageIdleText);
        return;
    }

    appendPlaygroundLoadTrace ("embed: create editor");
    std::unique_ptr<juce::AudioProcessorEditor> created;
    try
    {
        created = engine.createEditor();
    }
    catch (const std::exception& failure)
    {
        const juce::String text (failure.what());
        appendPlaygroundLoadTrace ("embed: editor exception " + text);
        setStatus ("Plugin loaded, but its editor could not be opened: " + text);
        engine.setProcessingEnabled (false);
        return;
    }
    catch (...)
    {
        appendPlaygroundLoadTrace ("embed: unknown editor exception");
        setStatus ("Plugin loaded, but its editor could not be opened.");
        engine.setProcessingEnabled (false);
        return;
    }

    if (created == nullptr)
    {
        appendPlaygroundLoadTrace ("embed: no editor");
        setStatus (engine.getLoadedPluginName() + " loaded (this plugin has no editor).");
        engine.setProcessingEnabled (true);
        return;
    }

    appendPlaygroundLoadTrace ("embed: editor created");
    editor = std::move (created);
    // The natural size is taken before any scaling, and later scales start from it, so switching
    // between percentages does not add up. At least 1, since Fit divides by it.
    baseWidth = juce::jmax (1, editor->getWidth());
    baseHeight = juce::jmax (1, editor->getHeight());
    appendPlaygroundLoadTrace ("embed: natural size " + juce::String (baseWidth) + " x " +
                               juce::String (baseHeight));
    editor->setTopLeftPosition (0, 0);
    // While another page shows, the editor joins the content when the Playground comes back.
    if (isVisible())
        editorContent.addAndMakeVisible (*editor);
    else
        editor->setVisible (true);
    appendPlaygroundLoadTrace ("embed: apply scale");
    applyEditorScale();
    appendPlaygroundLoadTrace ("embed: resized");
    // Lays the page out around the new editor, and applies the scale once more against the
    // viewport's final size.
    resized();
    appendPlaygroundLoadTrace ("embed: enable processing");
    engine.setProcessingEnabled (true);
    appendPlaygroundLoadTrace ("embed: done");
}

// Takes the editor out and deletes it, and also resets the view when there is none, so it can be
// called at any time on the message thread.
void Playground::clearEmbeddedEditor()
{
    // Removing an editor can run code that leads back here; the nested call returns at once, and
    // the guard restores the flag when the outer call ends.
    if (clearingEditor)
        return;
    const juce::ScopedValueSetter<bool> guard (clearingEditor, true);

    if (editor != nullptr)
    {
        editor->setTransform ({});
        editor->setVisible (false);
        // Detached before it is deleted. For an editor that visibilityChanged has already taken
        // out this does nothing.
        editorContent.removeChildComponent (editor.get());
        // Has to be null before resized is called below, which would otherwise scale it again.
        editor.reset();
    }

    baseWidth = baseHeight = 0;
    editorContent.setSize (0, 0);
    editorInfo.setText ("No editor", juce::dontSendNotification);

    if (getWidth() > 0 && getHeight() > 0)
        resized();
    else
        repaint();
}

// Sizes the editor for the choice in the scale list and the content around it. It runs after a
// layout, a new choice, an embedding and when the page shows again.
void Playground::applyEditorScale()
{
    if (editor == nullptr)
    {
        updateEditorInfo();
        return;
    }

    const int width = juce::jmax (1, baseWidth > 0 ? baseWidth : editor->getWidth());
    const int height = juce::jmax (1, baseHeight > 0 ? baseHeight : editor->getHeight());
    // Before the first layout the viewport has no size and 1 is used, so Fit ends at its lower
    // limit of 0.25 until resized calls again.
    const int viewWidth = viewport.getWidth() > 0 ? viewport.getWidth() : 1;
    const int viewHeight = viewport.getHeight() > 0 ? viewport.getHeight() : 1;

    const int selected = scaleList.getSelectedId();
    float scale;
    // Fit takes the smaller of the two ratios so that both sides fit, and never enlarges. A base
    // of 800 x 600 in a view of 640 x 540 gives 0.8 and 0.9, so 0.8 and an editor of 640 x 480.
    // Below 0.25 it stops shrinking and the view scrolls.
    if (selected <= 1)
        scale = juce::jlimit (
            0.25f, 1.0f, juce::jmin ((float) viewWidth / (float) width, (float) viewHeight / (float) height));
    else
        scale = juce::jlimit (0.25f, 2.0f, (float) selected / 100.0f);
    currentScale = scale;

    editor->setTransform ({});
    // The scale is applied as a real size, not as a transform, and rounded up so that no part of a
    // pixel is cut: 801 wide at 125% is 1001.25 and becomes 1002.
    editor->setBounds (0, 0, juce::jmax (1, (int) std::ceil ((float) width * scale)),
                       juce::jmax (1, (int) std::ceil ((float) height * scale)));

    // The editor is a native X11 child, which no transform scales: when it refuses a smaller
    // size it keeps its own and the content scrolls.
    editorContent.setSize (juce::jmax (editor->getWidth(), viewport.getWidth()),
                           juce::jmax (editor->getHeight(), viewport.getHeight()));

    updateEditorInfo();
    bringControlsToFront();
}

// Shows the size the editor actually has, which may differ from the one asked for, beside its
// natural size: "640 x 480 (800 x 600 base)".
void Playground::updateEditorInfo()
{
    if (editor == nullptr)
    {
        editorInfo.setText ("No editor", juce::dontSendNotification);
        return;
    }

    editorInfo.setText (juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()) +
                            " (" + juce::String (baseWidth) + " x " + juce::String (baseHeight) + " base)",
                        juce::dontSendNotification);
}

//==============================================================================
void Playground::doLoadSample()
{
    AppDialogs::FileRequest request;
    request.title = "Select an audio sample";
    request.startFile = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    request.patterns = "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3";

    juce::Component::SafePointer<Playground> page (this);
    dialogs.chooseFile (request,
                        [page] (const juce::File& chosen)
                        {
                            // The dialog answers later, when the page may be gone; an empty File
                            // means that nothing was chosen.
                            if (page == nullptr || chosen == juce::File())
                                return;

                            juce::String error;
                            // Only a successful load changes the label, for example to "kick.wav
                            // (0.48s)"; a failure goes to the status line and the label stays.
                            if (page->engine.loadSampleFile (chosen, error))
                                page->sampleLabel.setText (
                                    chosen.getFileName() + "  (" +
                                        juce::String (page->engine.getSampleLengthSeconds(), 2) + "s)",
                                    juce::dontSendNotification);
                            else
                                page->setStatus ("Sample load failed: " + error);
                        });
}

// Pausing also rewinds, so the next Play starts from the beginning. The button's text is left to
// the timer.
void Playground::togglePlay()
{
    if (! engine.hasSampleFile())
    {
        setStatus ("Load a sample first.");
        return;
    }

    // Read before the switch, since the rewind depends on the state before the click. Playback is
    // stopped first and the position set after it.
    const bool wasPlaying = engine.isSamplePlaying();
    engine.setSamplePlaying (! wasPlaying);
    if (wasPlaying)
        engine.setSamplePosition (0);
}
