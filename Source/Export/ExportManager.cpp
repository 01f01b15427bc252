/*
 * Takes an export from the settings window to a finished plug-in folder. showSettingsWindow copies
 * the project into the job, handleSettingsResult picks a test or an installer build, and
 * runBuildSequence builds the bundles on its own thread before startResourceExport hands the same
 * job to a second thread. Window and timer work stays on the message thread, so the build thread
 * reaches it through postToMessageThread. The state decides what the timer polls, what the
 * progress bar shows and what the status window's second button does. Each cancel raises
 * exportGeneration, which makes messages and state changes of the stopped build count for nothing.
 */
#include "Export/ExportManager.h"

#include "Common/Services/SavePreparation.h"
#include "Export/GranularVisualPruning.h"
#include "Export/KellsmarketSettings.h"
#include "Export/MacPrebuiltExport.h"
#include "Export/NativePluginBuilder.h"
#include "Export/PluginIdentity.h"
#include "Export/PluginInstaller.h"
#include "Export/ResourceExportThread.h"
#include "Export/ServerExportClient.h"

#include <Parameters/ExpansionFolders.h>
#include <Parameters/Identifiers.h>

namespace
{
// The position in this list is the job's pluginType, 0 to 3, so reordering the entries would
// export a different type than the one shown.
const juce::StringArray pluginTypeItems{ "Instrument (Sampler / Synth / Hybrid)", "FX Plugin", "Drum Machine",
                                         "Granular Instrument" };
// The second target is this system's own build; on Linux it is the Linux bundle, which the
// job still calls its Windows target.
juce::StringArray platformItemsFor (BundlePlatform platform)
{
    // The order is a contract with platformIndexFor and comboBoxChanged: 0 is both targets, 1 is
    // macOS alone, 2 is the other system alone.
    const juce::String other = platform == BundlePlatform::Linux ? "Linux" : "Windows";
    return { "MacOS + " + other, "MacOS", other };
}

const juce::String macExportUnavailable = "macOS export is not available in this build";

/** The platform combo's index for the two target flags. */
int platformIndexFor (bool mac, bool windows)
{
    if (mac && ! windows)
        return 1;

    if (windows && ! mac)
        return 2;

    // Both flags set and both flags clear end here; the settings window turns the second case into
    // the first before it asks.
    return 0;
}

// Takes whatever child is at the end of the window's list and gives null if that is not a text
// button, so it is called straight after the addButton it belongs to.
juce::TextButton* lastAddedButton (juce::Component& window)
{
    return dynamic_cast<juce::TextButton*> (window.getChildren().getLast());
}

/** The text as a one-line name field holds it: a typed or pasted line break is a space there. */
juce::String asOneLineName (const juce::String& text) { return text.replaceCharacters ("\r\n", "  "); }

// The path is tested for being absolute before a juce::File is made from it, because File expects
// a full path. An empty path means nothing was installed, and exists() accepts a folder as well as
// a file, which a bundle may be.
bool namesExistingItem (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).exists();
}
} // namespace

//==============================================================================
class ExportManager::BuildThread : public juce::Thread
{
public:
    explicit BuildThread (ExportManager& m)
        : juce::Thread ("ExportBuild")
        , manager (m)
    {
    }

    void run() override { manager.runBuildSequence(); }

private:
    // A plain reference, so the manager has to outlive the thread; its destructor waits without
    // limit for running and still ending threads.
    ExportManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuildThread)
};

//==============================================================================
ExportManager::SettingsWindow::SettingsWindow (ExportJob& jobToEdit, juce::Component* parent,
                                               BundlePlatform platform)
    : juce::AlertWindow ("Build Plugin / Installer", {}, juce::MessageBoxIconType::NoIcon, parent)
    , job (jobToEdit)
{
    // The name given here is also the key by which getTypeBox finds the box again, so the two
    // strings must stay equal.
    addComboBox ("Plugin Type", pluginTypeItems, "Plugin Type");
    // An out-of-range type is pulled to the nearest entry, for example 7 to 3, so that the box
    // never opens without a selection.
    getTypeBox()->setSelectedItemIndex (juce::jlimit (0, 3, job.pluginType), juce::dontSendNotification);

    // A job with no target would build nothing, so it is offered as a build for both.
    if (! job.buildMacOS && ! job.buildWindows)
        job.buildMacOS = job.buildWindows = true;

    addComboBox ("Platform", platformItemsFor (platform), "Platform");
    getPlatformBox()->setSelectedItemIndex (platformIndexFor (job.buildMacOS, job.buildWindows),
                                            juce::dontSendNotification);

    addTextEditor ("Plugin Name", asOneLineName (job.pluginName), "Plugin Name");
    addTextEditor ("Company Name", asOneLineName (job.companyName), "Company Name");

    // The numbers are the results handleSettingsResult receives: 3 for a test, 2 for an installer
    // build, 0 for cancel.
    addButton ("Test", 3);
    addButton ("Build Installer", 2);
    addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    setColour (juce::AlertWindow::textColourId, juce::Colours::white);
    setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff00807d));

    // The listeners come after the first selections, so filling the boxes cannot write back into
    // the job.
    getTypeBox()->addListener (this);
    getPlatformBox()->addListener (this);
}

ExportManager::SettingsWindow::~SettingsWindow()
{
    // The boxes belong to the AlertWindow base, which is destroyed after this body, so both can
    // still be looked up here.
    getTypeBox()->removeListener (this);
    getPlatformBox()->removeListener (this);
}

juce::ComboBox* ExportManager::SettingsWindow::getTypeBox() const
{
    return getComboBoxComponent ("Plugin Type");
}

juce::ComboBox* ExportManager::SettingsWindow::getPlatformBox() const
{
    return getComboBoxComponent ("Platform");
}

void ExportManager::SettingsWindow::readCombos()
{
    // A combo box may deliver its change message later than the click that closes the window.
    // Reading both boxes directly makes the job match what is on screen.
    comboBoxChanged (getPlatformBox());
    comboBoxChanged (getTypeBox());
}

void ExportManager::SettingsWindow::comboBoxChanged (juce::ComboBox* box)
{
    const int index = box->getSelectedItemIndex();

    if (box == getPlatformBox())
    {
        // Index 0 sets both flags, 1 only macOS and 2 only the other target. With no selection the
        // index is -1, which also sets both.
        job.buildMacOS = index < 2;
        job.buildWindows = index != 1;
    }
    else if (box == getTypeBox())
    {
        job.pluginType = (index >= 1 && index <= 3) ? index : 0;
    }
}

//==============================================================================
ExportManager::StatusWindow::StatusWindow (juce::Component* parent)
    : juce::AlertWindow ("Export status", {}, juce::MessageBoxIconType::NoIcon, parent)
{
    // The window is laid out around its widest part; the label takes 80 % of its width.
    label.setSize (juce::roundToInt (windowWidth * 0.8), 30);
    label.setJustificationType (juce::Justification::centredTop);
    addCustomComponent (&label);
    // The bar keeps a reference to progress and shows its value when it repaints, so writing the
    // member is enough to move it.
    addProgressBarComponent (progress);

    addButton ("Ok", 1);
    okButton = lastAddedButton (*this);
    addButton ("Cancel", 0);
    secondButton = lastAddedButton (*this);
}

// AlertWindow does not own its custom components. The label is a member and is gone before the
// base destructor runs, so it is taken out of the window first.
ExportManager::StatusWindow::~StatusWindow() { removeCustomComponent (0); }

void ExportManager::StatusWindow::setLabelText (const juce::String& newText)
{
    label.setText (newText, juce::dontSendNotification);

    // The label grows with its text (a failure's reason, the folders of a finished export), so
    // its lines stay readable; a long report stays in the log ("Copy Report").
    constexpr int maxLines = 12;
    const auto font = label.getFont();
    // The 8 pixels leave room for the label's borders, and the lower bound of 1 keeps the division
    // below from meeting zero.
    const auto lineWidth = (float) juce::jmax (1, label.getWidth() - 8);
    int lines = 0;

    for (const auto& line : juce::StringArray::fromLines (newText))
        lines += juce::jmax (1, (int) std::ceil (font.getStringWidthFloat (line) / lineWidth));

    // With a font height of 15, three lines give 45 + 8 = 53 pixels. One line would give 23 and is
    // raised to 30, and twenty lines are cut to twelve, giving 188.
    const auto height =
        juce::jmax (30, juce::roundToInt ((float) juce::jmin (lines, maxLines) * font.getHeight()) + 8);

    if (height != label.getHeight())
    {
        label.setSize (label.getWidth(), height);
        // The window lays its parts out again when its message changes; it stays empty.
        setMessage (" ");
        // The message has to differ from the one before to count as a change, which is why a space
        // is set first and then removed.
        setMessage ({});
    }
}

juce::String ExportManager::StatusWindow::getLabelText() const { return label.getText(); }

void ExportManager::StatusWindow::setOkEnabled (bool enabled) { okButton->setEnabled (enabled); }

void ExportManager::StatusWindow::resetCancelButton (bool enabled)
{
    secondButton->setButtonText ("Cancel");
    secondButton->setEnabled (enabled);
}

void ExportManager::StatusWindow::showCopyReportButton()
{
    // Only the text changes: the button still closes the window with result 0, and cancelExport
    // copies the log instead of cancelling because the state is Failed.
    secondButton->setButtonText ("Copy Report");
    secondButton->setEnabled (true);
}

//==============================================================================
ExportManager::ExportManager (const juce::String& id)
    : exportLog (std::make_unique<KMemoryLog>())
    , userIdentifier (id)
{
    // Made once here, so that the build thread copies an existing weak reference in
    // postToMessageThread and does not have to create the first one itself.
    selfReference = this;
    cloudClient = std::make_unique<ServerExportClient> (id, *exportLog);
}

ExportManager::~ExportManager()
{
    stopTimer();
    // The threads use the job, the log and this object, so they must have ended before any of
    // these is released. Waiting without limit on the message thread does not block
    // postToMessageThread, since callAsync returns at once.
    stopBuildThreads (-1);
    waitForEndingThreads (-1);

    buildThread = nullptr;
    folderChooser = nullptr;
    statusWindow = nullptr;
    settingsWindow = nullptr;
    // The cloud client and the resource thread were both given a reference to the log, so they go
    // before it.
    cloudClient = nullptr;
    resourceThread = nullptr;
    exportLog = nullptr;
    job.instrumentParameters = nullptr;
    job.resourceTempFile = nullptr;
    job.windowsZipFile = nullptr;
}

juce::File ExportManager::getTestBuildFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory)
        .getChildFile ("KavrinoExports")
        .getChildFile ("Test");
}

// Called from the message thread and from the build thread, so the log has to take lines from
// both.
void ExportManager::log (const juce::String& message)
{
    KMemoryLog::writeTagged (*exportLog, "Export", message);
}

//==============================================================================
void ExportManager::showSettingsWindow (juce::Component* parent, const juce::ValueTree& projectTree,
                                        const juce::Image& screenshot)
{
    // An export stays out of Idle until its settings or status window has been closed, so a second
    // one cannot refill the job under the first.
    if (getState() != Idle)
        return;

    // A cancelled export's threads that were still ending use the job this one would refill.
    if (! waitForEndingThreads (cancelWaitMs))
        return;

    exportLog->clearExportLogLines();
    state = Configuring;
    endOfExportReported = false;
    parentComponent = parent;
    // A resource thread that ran to its end is kept after a success or a failure and refers to the
    // job, so it goes before the job is filled again.
    resourceThread = nullptr;

    job.screenshot.reset();
    // juce::Image shares its pixels between copies of the handle. createCopy gives the job pixels
    // of its own, which later drawing into the caller's image cannot change.
    if (screenshot.isValid())
        job.screenshot = screenshot.createCopy();

    job.state = projectTree.createCopy();
    pruneGranularVisualsForExport (job.state);
    job.pluginType = resolvePluginType (job.state);

    // A ValueTree is a handle, so this is the node inside the job's copy and writing to it changes
    // that copy. Without an INSTRUMENT child it is invalid, hence the check before the property is
    // set.
    auto instrument = job.state.getChildWithName (IDs::INSTRUMENT);
    job.instrumentParameters = std::make_unique<InstrumentParameters> (instrument);
    job.pluginName = job.instrumentParameters->getInstrumentName();
    job.companyName = job.instrumentParameters->getCompanyName();
    // The normalised code is kept in the job and written back to the node below, so that the
    // dialog's job and the exported state carry the same identity.
    job.uniqueCode = normaliseUniqueCode (job.instrumentParameters->getUniqueCode());

    if (instrument.isValid())
        instrument.setProperty (IDs::uniqueCode, job.uniqueCode, nullptr);

    // Linux takes the place of Windows: its prebuilt shell is the one this program carries.
    const bool onMac = platform == BundlePlatform::MacOS;
    job.buildMacOS = onMac;
    job.buildWindows = ! onMac;

    // The window edits the job through a reference: the combo boxes write to it as they change,
    // while the two names are read only once the window is confirmed.
    settingsWindow = std::make_unique<SettingsWindow> (job, parent, platform);
    statusWindow = std::make_unique<StatusWindow> (parent);

    log ("Export process initiated");
    log ("Plugin Type: " + getPluginTypeDisplayName (job.pluginType));
    log ("Instrument: " + job.pluginName);
    log ("Company: " + job.companyName);
    log ("Unique ID: " + job.uniqueCode);

    juce::WeakReference<ExportManager> weak (this);
    // The last argument keeps JUCE from deleting the window when it is dismissed, because
    // settingsWindow owns it. The callback holds a weak reference since it may run after the
    // manager is gone.
    settingsWindow->enterModalState (true,
                                     juce::ModalCallbackFunction::create (
                                         [weak] (int result)
                                         {
                                             if (auto* manager = weak.get())
                                                 manager->handleSettingsResult (result);
                                         }),
                                     false);
}

void ExportManager::handleSettingsResult (int result)
{
    if (settingsWindow != nullptr)
    {
        settingsWindow->exitModalState (result);
        settingsWindow->setVisible (false);
    }

    if (result != 0 && settingsWindow != nullptr)
    {
        // Trimming comes before the check, so a name made only of spaces is treated as empty.
        job.pluginName = asOneLineName (settingsWindow->getTextEditorContents ("Plugin Name")).trim();
        job.companyName = asOneLineName (settingsWindow->getTextEditorContents ("Company Name")).trim();
        settingsWindow->readCombos();
    }

    if (result == 3 || result == 1 || result == 2)
    {
        // Both names become folder names (a backslash as "_"); a bad one stops the export before
        // anything is written.
        juce::String error;
        if (! checkNamesForPaths (error))
        {
            failBeforeBuild (error);
            return;
        }

        // Only the installer build asks for a folder; results 1 and 3 both build into the fixed
        // test folder.
        if (result == 2)
            doPublishExport();
        else
            startTestBuild();

        return;
    }

    // The state is still Configuring here, so cancelExport takes its full path. It does not set
    // the state itself, which is why Idle follows.
    cancelExport();
    state = Idle;
}

bool ExportManager::checkNamesForPaths (juce::String& error) const
{
    const auto check =
        [&error] (const juce::String& name, const juce::String& what, const juce::String& field)
    {
        if (name.isEmpty())
        {
            error = what + " name is empty. Please enter a " + field + " name before exporting.";
            return false;
        }

        if (! canNameFiles (name))
        {
            error =
                "The " + field +
                " name cannot be used as a file or folder name (no slashes, not \".\" or \"..\"): " + name;
            return false;
        }

        return true;
    };

    // The check stops at the first bad name, so with both names empty the user is told about the
    // plug-in name first.
    return check (job.pluginName, "Plugin", "plugin") && check (job.companyName, "Company", "company");
}

void ExportManager::failBeforeBuild (const juce::String& error)
{
    log ("ERROR: " + error);
    state = Failed;
    // showStatusWindow puts "Exporting..." in the label and disables Ok, so the error text and the
    // buttons have to be set after it.
    showStatusWindow();
    setStatusLabel ("Export failed:\n" + error);

    if (statusWindow != nullptr)
    {
        statusWindow->setOkEnabled (true);
        statusWindow->showCopyReportButton();
    }

    // The first tick finds the state Failed, writes the closing log line and stops the timer
    // again.
    startTimer (500);
}

void ExportManager::doPublishExport()
{
    const juce::String title = "Choose a writable folder for the installer build...";
    juce::WeakReference<ExportManager> weak (this);
    auto onChosen = [weak] (const juce::File& folder)
    {
        if (auto* manager = weak.get())
            manager->startInstallerBuild (folder);
    };

    if (folderChooserOverride != nullptr)
    {
        folderChooser = nullptr;
        folderChooserOverride (title, onChosen);
        return;
    }

    // The chooser is a member because destroying a FileChooser ends its dialog, and launchAsync
    // returns before the user has chosen. A dismissed dialog gives an empty File, which
    // startInstallerBuild turns back into Idle.
    folderChooser = std::make_unique<juce::FileChooser> (title);
    folderChooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
        [onChosen] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
}

void ExportManager::startInstallerBuild (const juce::File& chosenFolder)
{
    if (chosenFolder == juce::File() || ! chosenFolder.isDirectory())
    {
        state = Idle;
        return;
    }

    job.outputFolder = chosenFolder.getFullPathName();
    // Clearing standaloneJob makes the progress count three phases and lets a finished export be
    // loaded afterwards.
    job.standaloneJob = false;
    job.installerBuild = true;
    // Cleared for each build, so that a success cannot report or load the bundle of an earlier
    // export.
    job.installedPluginPath = {};

    log ("Installer builder sequence armed");

    if (job.buildMacOS && job.buildWindows)
        log ("Preparing dual-planet plugin package");
    else if (job.buildMacOS)
        log ("Preparing macOS plugin package");
    else
        log ("Preparing Windows plugin package");

    log ("Installer build folder selected");

    juce::File folder (job.outputFolder);
    juce::String error;

    if (! prepareOutputFolder (job.pluginName, folder, job.buildMacOS, job.buildWindows, error,
                               exportLog.get()))
    {
        failBeforeBuild (error);
        return;
    }

    // The path is read back after the preparation, so that the build threads and the final message
    // use the folder as it stands then.
    job.outputFolder = folder.getFullPathName();

    makePluginInfoFromUniqueId (job.pluginName, job.companyName, job.uniqueCode);
    log ("Plugin identity encoded");
    log ("Engine mode: " + juce::String (job.pluginType == effectPluginType ? "FX Plugin" : "Instrument"));

    state = Waiting;
    showStatusWindow();

    // Assigning a new thread to the pointer would destroy a Thread object that is still running.
    if (buildThread != nullptr && buildThread->isThreadRunning())
    {
        showStatusWindow();
        return;
    }

    buildThread = std::make_unique<BuildThread> (*this);
    buildThread->startThread();
}

// Differs from an installer build in its fixed output folder and the clear installerBuild flag;
// both then run the same sequence on the build thread.
void ExportManager::startTestBuild()
{
    log ("Test plugin build");
    state = Waiting;
    showStatusWindow();

    const auto folder = getTestBuildFolder();
    job.outputFolder = folder.getFullPathName();
    job.standaloneJob = false;
    job.installerBuild = false;
    job.installedPluginPath = {};

    if (! folder.isDirectory())
        folder.createDirectory();

    log ("Test build output directory: " + job.outputFolder);
    log ("Test builds install the VST3 locally and load it into Playground when complete.");

    if (buildThread != nullptr && buildThread->isThreadRunning())
        return;

    buildThread = std::make_unique<BuildThread> (*this);
    buildThread->startThread();
}

//==============================================================================
void ExportManager::runBuildSequence()
{
    auto* thread = juce::Thread::getCurrentThread();
    // Off a JUCE thread there is no exit flag to ask, so the sequence then runs to its end.
    const auto cancelled = [thread] { return thread != nullptr && thread->threadShouldExit(); };

    // A cancel may return before this thread has ended; the state is then no longer this build's.
    const auto generation = exportGeneration.load();
    // If the build started at generation 4 and a cancel has made it 5, a late Failed from this
    // thread is dropped and cannot overwrite the Idle set by the message thread.
    const auto setState = [this, generation] (ExportState newState)
    {
        if (exportGeneration.load() == generation)
            state = newState;
    };

    const bool publishOnExport = loadMarketplacePublishOnExport();

    applyPluginTypeToState (job.state, job.pluginType, job.pluginName, job.companyName, job.uniqueCode);
    prepareStateForSave (job.state);
    // The pruning in showSettingsWindow ran before the user had confirmed a type; this one sees
    // the state after the chosen type, names and code have been passed on to it.
    pruneGranularVisualsForExport (job.state);

    if (job.installerBuild && publishOnExport)
        log ("Kellsmarket publish-on-export: enabled");

    const auto identity = makePluginInfoFromUniqueId (job.pluginName, job.companyName, job.uniqueCode);
    // Deleting the TemporaryFile removes its file, so a macOS-only build cannot pick up the
    // package of an earlier one.
    job.windowsZipFile = nullptr;

    if (cancelled())
        return;

    if (job.buildWindows)
    {
        buildProgress = 0.02;
        setState (Building);
        postStatus ("Preparing Windows VST3 build...", true, true);

        job.windowsZipFile = std::make_unique<juce::TemporaryFile>();

        const bool built = exportWindowsVST3Plugin (
            job, job.windowsZipFile->getFile(), identity, *exportLog, shellSearchRoots,
            [this] (double fraction, const juce::String& text) { postNativeBuildProgress (fraction, text); });

        // A cancelled export ends with the step that was running.
        if (cancelled())
            return;

        // A failure here ends the whole export, even when macOS was chosen too. The posted status
        // starts the timer, whose next tick sees Failed and enables the window's buttons.
        if (! built)
        {
            log ("Windows VST3 capsule failed launch check");
            setState (Failed);
            postStatus ("VST3 capsule failed launch check", false, true);
            return;
        }

        log ("Windows VST3 capsule sealed");

        if (! job.buildMacOS)
        {
            log ("Handing capsule to the resource refinery");
            // Posted and not called directly, because it replaces resourceThread and starts the
            // timer, both of which belong to the message thread. If the export is cancelled before
            // delivery, the message is dropped. Returning right after it leaves the job to the
            // resource thread.
            postToMessageThread ([] (ExportManager& m) { m.startResourceExport(); });
            return;
        }
    }

    log ("Preparing macOS VST3/AU export...");
    // The macOS part counts from zero again, also after a finished Windows build; from here on
    // postNativeBuildProgress only lets the value rise.
    buildProgress = 0.0;
    setState (Building);
    postStatus ("Preparing macOS VST3/AU export...", true, true);

    juce::String error;
    const bool prebuilt = exportMacPrebuiltPlugins (error);

    if (cancelled())
        return;

    if (prebuilt)
    {
        buildProgress = 1.0;
        log ("macOS fast export path complete");
        postToMessageThread ([] (ExportManager& m) { m.startResourceExport(); });
        return;
    }

    // The reason the prebuilt path failed appears only in the log. If the native build fails as
    // well, the window shows that second reason.
    log ("Fast prebuilt macOS export unavailable; falling back to cached native build: " + error);

    if (cancelled())
        return;

    juce::String nativeError;
    const bool native = runNativeMacBuild (nativeError);

    if (cancelled())
        return;

    if (native)
    {
        log ("macOS capsule cleared for orbit");
        postToMessageThread ([] (ExportManager& m) { m.startResourceExport(); });
        return;
    }

    log ("Mac export failed: " + nativeError);
    setState (Failed);
    postStatus ("Mac export failed:\n" + nativeError, false, true);
}

bool ExportManager::loadMarketplacePublishOnExport()
{
    // Read afresh for each build: the settings panel may have changed them since the last one.
    return loadKellsmarketSettings().publishOnExport;
}

bool ExportManager::exportMacPrebuiltPlugins (juce::String& error)
{
    return exportMacPrebuiltBundles (job, *exportLog, shellSearchRoots.nativeBuild, getPlatform(), error);
}

bool ExportManager::runNativeMacBuild (juce::String& error)
{
    // A Mac plug-in is compiled only on a Mac.
    if (platform != BundlePlatform::MacOS)
    {
        error = macExportUnavailable;
        return false;
    }

    // A copy, so that setting the platform does not change the shared search roots.
    auto roots = shellSearchRoots.nativeBuild;
    roots.platform = platform;

    NativePluginBuilder builder (roots);
    builder.onProgress = [this] (double fraction, const juce::String& text)
    {
        // The log shows the fraction as a whole percentage, so 0.256 reads 26%. It gets the raw
        // value, while the bar gets one limited to 0 to 1.
        log ("[" + juce::String (juce::roundToInt (fraction * 100.0)) + "%] " + text);
        postNativeBuildProgress (juce::jlimit (0.0, 1.0, fraction), text);
    };
    builder.onDiagnostic = [this] (const juce::String& line) { log ("Native export diagnostic: " + line); };

    const auto built = builder.runNativeBuild (makeNativeBuildSettings (job, juce::File (job.outputFolder)));

    // Warnings are logged whether or not the build succeeded; the error text is taken only after a
    // failure.
    for (const auto& line : juce::StringArray::fromLines (builder.warningText))
        if (line.isNotEmpty())
            log ("Native export warning: " + line);

    if (! built)
        error = builder.errorText.trim();

    return built;
}

void ExportManager::postNativeBuildProgress (double fraction, const juce::String& text)
{
    // The bar never goes back, also when a second build (a fallback) starts from its beginning.
    if (fraction > buildProgress.load())
        buildProgress = fraction;

    postStatus (text, true, false);
}

void ExportManager::pollCloudBuild()
{
    // Nothing in the program starts a cloud build; this follows one while the export waits.
    switch (cloudClient->getState())
    {
        case ServerExportClient::waiting:
            setStatusLabel ("Waiting for plugin export on server\nThis might take a few minutes");
            break;

        case ServerExportClient::downloading:
            setStatusLabel ("Downloading plugins");
            break;

        case ServerExportClient::finished:
            if (cloudClient->hasSucceeded())
            {
                log ("Server export finished");
                setStatusLabel ("Preparing resources");
                // This moves the state on to ExportingResources, so the next tick no longer polls
                // the client.
                startResourceExport();
            }
            else
            {
                log ("Server export failed");
                setStatusLabel ("Export failed");
                state = Failed;
            }
            break;

        // A local build also passes through Waiting with the client inactive; it ends here and
        // leaves the label alone.
        default:
            break;
    }
}

void ExportManager::postToMessageThread (std::function<void (ExportManager&)> fn)
{
    // The number is taken when the message is posted and compared when it is delivered. A message
    // posted at generation 4 and delivered after a cancel at 5 is dropped, although the manager
    // still exists.
    const auto generation = exportGeneration.load();
    juce::MessageManager::callAsync (
        [weak = selfReference, generation, fn = std::move (fn)]
        {
            if (auto* manager = weak.get())
                if (manager->exportGeneration.load() == generation)
                    fn (*manager);
        });
}

void ExportManager::postStatus (const juce::String& label, bool updateProgress, bool startTimerToo)
{
    postToMessageThread (
        [label, updateProgress, startTimerToo] (ExportManager& m)
        {
            m.setStatusLabel (label);

            // The progress is worked out when the message arrives, so several queued messages may
            // all show the newest value.
            if (updateProgress && m.statusWindow != nullptr)
                m.statusWindow->progress = m.getOverallProgress();

            if (startTimerToo)
                m.startTimer (500);
        });
}

void ExportManager::setStatusLabel (const juce::String& text)
{
    if (statusWindow != nullptr)
        statusWindow->setLabelText (text);
}

void ExportManager::startResourceExport()
{
    state = ExportingResources;
    resourceThread = std::make_unique<ResourceExportThread> (*exportLog, job);
    // The options must be filled before startThread, since the new thread may read them at once.
    resourceThread->getInstallerRunOptions().roots = shellSearchRoots.nativeBuild;
    resourceThread->getInstallerRunOptions().roots.platform = platform;
    resourceThread->startThread();
    startTimer (500);
}

//==============================================================================
double ExportManager::getOverallProgress() const
{
    const bool standalone = job.standaloneJob;
    // Outside a standalone job the build counts as two phases and the resources as one. A build at
    // 0.5 gives 2 * 0.5 / 3 = 0.33, and resources at 0.4 give (2 + 0.4) / 3 = 0.8. A finished
    // build gives 2/3, exactly where the resources begin.
    const double phases = standalone ? 1.0 : 3.0;
    double result = 1.0;

    switch (getState())
    {
        case Waiting:
            // Waiting and downloading are a phase each, so with three phases a download at 0.5
            // gives (0.5 + 1) / 3 = 0.5.
            result = (cloudClient->getProgress() +
                      (cloudClient->getState() == ServerExportClient::downloading ? 1.0 : 0.0)) /
                     phases;
            break;

        case Building:
            result = standalone ? buildProgress.load() : 2.0 * buildProgress.load() / phases;
            break;

        case ExportingResources:
        {
            const double resources = resourceThread != nullptr ? resourceThread->getProgress() : 0.0;
            result = ((standalone ? 0.0 : 2.0) + resources) / phases;
            break;
        }

        case Idle:
        case Configuring:
        case Succeeded:
        case Failed:
        default:
            // These states keep the starting value of 1.0, so the bar is full after a failure as
            // well as after a success.
            break;
    }

    return juce::jlimit (0.0, 1.0, result);
}

void ExportManager::timerCallback()
{
    if (getState() == Waiting)
        pollCloudBuild();

    if (getState() == ExportingResources && resourceThread != nullptr)
    {
        // The finished flag is asked first, because a thread that has stopped running may have
        // succeeded or failed. Only one that has neither finished nor is running counts as failed,
        // with its last status text as the reason.
        if (resourceThread->isFinished())
        {
            log ("Resource export finished");
            const auto installed = namesExistingItem (job.installedPluginPath);
            auto text =
                installed ? juce::String ("Export finished successfully.\nClick OK to load it in Playground.")
                          : juce::String ("Export finished successfully!");

            // Where the files went, in the words of the export's log.
            text << "\nOutput folder: " << job.outputFolder;

            if (installed)
                text << "\nVST3 auto-installed to DAW folder: " << job.installedPluginPath;

            setStatusLabel (text);
            state = Succeeded;
        }
        else if (resourceThread->isThreadRunning())
        {
            setStatusLabel (resourceThread->getStatusText());
        }
        else
        {
            const auto status = resourceThread->getStatusText();
            log ("Resource export failed: " + status);
            setStatusLabel ("Export failed: " + status);
            state = Failed;
        }
    }

    // Read again because the steps above may have ended the export, which is then closed in the
    // same tick.
    const auto current = getState();
    if (current == Succeeded || current == Failed)
    {
        stopTimer();

        // A status message still in the queue can start the timer again after the end; the flag
        // keeps the closing line to one per export.
        if (! endOfExportReported)
        {
            endOfExportReported = true;
            log ("Export process ended");
        }

        if (statusWindow != nullptr)
        {
            statusWindow->setOkEnabled (true);

            // Cancel then only closes the window, as Escape does.
            if (current == Succeeded)
                statusWindow->resetCancelButton (true);
            else
                statusWindow->showCopyReportButton();
        }
    }

    if (statusWindow != nullptr)
        statusWindow->progress = getOverallProgress();
}

void ExportManager::showStatusWindow()
{
    if (statusWindow == nullptr)
        return;

    // This reset also applies to a window that is already up; only entering the modal state again
    // is skipped.
    statusWindow->progress = 0.0;
    setStatusLabel ("Exporting...");
    statusWindow->setOkEnabled (false);
    statusWindow->resetCancelButton (true);

    // Shown again while it is up, the window keeps its callback: a second modal entry would be
    // refused and its callback left unowned.
    if (statusWindow->isCurrentlyModal (false))
        return;

    juce::WeakReference<ExportManager> weak (this);
    statusWindow->enterModalState (true,
                                   juce::ModalCallbackFunction::create (
                                       [weak] (int result)
                                       {
                                           auto* manager = weak.get();
                                           if (manager == nullptr)
                                               return;

                                           // Worked out first, because the lines below set the
                                           // state to Idle and the test needs to see Succeeded.
                                           const bool loadIntoPlayground =
                                               result != 0 && manager->getState() == Succeeded &&
                                               ! manager->job.standaloneJob &&
                                               namesExistingItem (manager->job.installedPluginPath);

                                           if (manager->statusWindow != nullptr)
                                           {
                                               manager->statusWindow->exitModalState (result);
                                               manager->statusWindow->setVisible (false);
                                           }

                                           // What result 0 does depends on the state: a running
                                           // export is cancelled, a failed one has its log copied,
                                           // and a successful one is left as it is.
                                           if (result == 0)
                                               manager->cancelExport();

                                           manager->state = Idle;

                                           // Deferred so that the loading starts only after this
                                           // modal callback has returned.
                                           if (loadIntoPlayground)
                                               juce::MessageManager::callAsync (
                                                   [weak]
                                                   {
                                                       if (auto* m = weak.get())
                                                           m->loadExportIntoPlayground();
                                                   });
                                       }),
                                   false);
}

void ExportManager::stopBuildThreads (int timeOutMs)
{
    // Messages a stopped build still posts belong to an export that is over.
    ++exportGeneration;

    // Both threads are told to stop before either is waited for, so they can wind down at the same
    // time.
    if (buildThread != nullptr)
        buildThread->signalThreadShouldExit();

    if (resourceThread != nullptr)
        resourceThread->signalThreadShouldExit();

    // One deadline serves both waits. With a limit of 5000 ms, a build thread that takes 3200
    // leaves 1800 for the resource thread.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeOutMs;
    const auto waitFor = [&] (juce::Thread& thread)
    {
        // A negative limit means no limit and needs its own branch, because the calculation below
        // would turn it into a wait of 0.
        if (timeOutMs < 0)
            thread.waitForThreadToExit (-1);
        else
            thread.waitForThreadToExit (
                juce::jmax (0, (int) (deadline - juce::Time::getMillisecondCounterHiRes())));
    };

    if (buildThread != nullptr)
        waitFor (*buildThread);

    if (resourceThread != nullptr)
        waitFor (*resourceThread);

    // A thread still ending may still use the job: it is kept until it has ended, and no new
    // export starts before.
    if (buildThread != nullptr && buildThread->isThreadRunning())
        endingThreads.push_back (std::move (buildThread));

    // Moving the pointer away leaves the member null, so the caller can reset it without
    // destroying a running thread.
    if (resourceThread != nullptr && resourceThread->isThreadRunning())
        endingThreads.push_back (std::move (resourceThread));
}

// Returns true at once when nothing is left over. On a timeout the list stays whole, and waiting
// again for the threads that have already ended costs nothing.
bool ExportManager::waitForEndingThreads (int timeOutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeOutMs;

    for (auto& thread : endingThreads)
        if (! thread->waitForThreadToExit (
                timeOutMs < 0 ? -1
                              : juce::jmax (0, (int) (deadline - juce::Time::getMillisecondCounterHiRes()))))
            return false;

    endingThreads.clear();
    return true;
}

// Serves the second button in each of its roles and leaves the state to its callers, which set
// Idle afterwards.
void ExportManager::cancelExport()
{
    const auto current = getState();

    if (current == Succeeded)
        return;

    if (current == Failed)
    {
        exportLog->copyExportLogToClipboard();
        return;
    }

    log ("Export cancelled");
    stopTimer();
    // Blocks the message thread for at most about cancelWaitMs; a thread that needs longer is
    // parked in endingThreads and holds up the next export instead.
    stopBuildThreads (cancelWaitMs);
    // Deletes only a thread that has ended, as one still running was moved away by the call above.
    resourceThread = nullptr;
    cloudClient->cancel();
}

void ExportManager::loadExportIntoPlayground()
{
    // Tested again because this runs from a later message, by which time the bundle may have been
    // removed or the job changed.
    if (job.standaloneJob || ! namesExistingItem (job.installedPluginPath))
        return;

    if (onInstalled == nullptr)
    {
        log ("Warning: Export finished, but MainComponent was unavailable for Playground load.");
        return;
    }

    juce::String error;
    // A failed load does not undo the export: the files stay where they are, and only the log and
    // the label mention it.
    if (onInstalled (juce::File (job.installedPluginPath), error))
    {
        log ("Published plugin loaded into Playground: " + job.installedPluginPath);
        setStatusLabel ("Export finished. Plugin loaded into Playground.");
    }
    else
    {
        log ("Warning: Export finished, but Playground load failed: " + error);
        setStatusLabel ("Export finished, but Playground load failed:\n" + error);
    }
}
