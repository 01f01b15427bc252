/*
 * Carries out the last stage of an export on a background thread: it writes the instrument into
 * one temporary data file, copies that file to two places, puts the VST3 zip into the output
 * folder and, for an installer build, makes installers and publishes. run() calls the steps in a
 * fixed order, and a step that returns false ends it. The steps share the job, above all its
 * temporary data file, which is released on success, failure and cancellation alike. Other threads
 * follow the run through two atomics and a status text behind a lock.
 */
#include "Export/ResourceExportThread.h"

#include "Common/Services/SavePreparation.h"
#include "Export/KellsmarketCatalog.h"
#include "Export/KellsmarketPublisher.h"
#include "Export/MonolithSamplePack.h"
#include "Export/PluginInstaller.h"
#include "Export/SamplePackEntry.h"
#include "Export/SamplePackWriter.h"

#include <Parameters/BundlePlatform.h>
#include <Parameters/ExpansionFolders.h>

namespace
{
const juce::String dataFileName ("PluginData.rom");

bool runningOnMac() noexcept { return getCurrentBundlePlatform() == BundlePlatform::MacOS; }
} // namespace

// The log and the job are held by reference and used throughout run(), so both must outlive this
// object.
ExportManager::ResourceExportThread::ResourceExportThread (KMemoryLog& l, ExportJob& j)
    : juce::Thread ("ResourceExportThread")
    , exportLog (l)
    , job (j)
{
}

// Asks the thread to stop and waits up to five seconds, after which JUCE kills it. A long step
// therefore has to notice the stop request in time, as the upload does through its listener.
ExportManager::ResourceExportThread::~ResourceExportThread() { stopThread (5000); }

juce::String ExportManager::ResourceExportThread::getStatusText() const
{
    const juce::ScopedLock sl (statusLock);
    return statusText;
}

// A juce::String cannot be an atomic like progress, so the writer here and the reader in
// getStatusText take the same lock.
void ExportManager::ResourceExportThread::setStatus (const juce::String& t)
{
    const juce::ScopedLock sl (statusLock);
    statusText = t;
}

void ExportManager::ResourceExportThread::log (const juce::String& m)
{
    KMemoryLog::writeTagged (exportLog, "Export", m);
}

// Neither progress nor finished changes here: after a failure isFinished() stays false, and the
// status text tells what happened.
bool ExportManager::ResourceExportThread::fail (const juce::String& status, const juce::String& logLine)
{
    setStatus (status);
    log (logLine);

    // The data file may hold every sample of the instrument; nothing reads it after a failure.
    job.resourceTempFile.reset();
    return false;
}

// A true result means that the data file is already gone, so the caller has to return without
// touching job.resourceTempFile again.
bool ExportManager::ResourceExportThread::stopRequested()
{
    if (! threadShouldExit())
        return false;

    job.resourceTempFile.reset();
    setStatus ("Export cancelled");
    log ("Export cancelled");
    return true;
}

// A relative path gives an empty File, which createOutputFolder turns into a failure before a
// later step builds paths on it.
juce::File ExportManager::ResourceExportThread::getOutputFolder() const
{
    return juce::File::isAbsolutePath (job.outputFolder) ? juce::File (job.outputFolder) : juce::File();
}

// Company "Co" and plug-in "Synth" give Co/Synth below the user's application data folder; without
// a company it is just Synth.
juce::File ExportManager::ResourceExportThread::getLocalDataFolder() const
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    if (job.companyName.isNotEmpty())
        folder = folder.getChildFile (makeNameFileStem (job.companyName));

    return folder.getChildFile (makeNameFileStem (job.pluginName));
}

//==============================================================================
void ExportManager::ResourceExportThread::run()
{
    progress = 0.0;
    finished = false;
    setStatus ("Starting export...");
    log ("Starting export...");

    // The order in these conditions matters: when a step has failed, stopRequested() is not
    // evaluated, so the step's own message is not replaced by "Export cancelled".
    if (! checkNames() || stopRequested())
        return;

    setStatus ("Exporting GUI assets...");
    progress = 0.05;
    // Has to come before writeDataFile, which stores this same state.
    prepareStateForSave (job.state);
    progress = 0.1;

    if (stopRequested() || ! createOutputFolder() || stopRequested())
        return;

    if (! writeDataFile() || stopRequested())
        return;

    progress = 0.55;

    // The local copy goes where getLocalDataFolder() points; the second call below puts the same
    // data file into the "_Data" folder beside the exported package.
    if (! installDataFile ("Installing plugin data...",
                           "Installing plugin data to the user application data folder for local testing: " +
                               getLocalDataFolder().getFullPathName(),
                           getLocalDataFolder().getChildFile (dataFileName),
                           "Plugin data installed for local testing: " +
                               getLocalDataFolder().getChildFile (dataFileName).getFullPathName()) ||
        stopRequested())
        return;

    const auto portableFolder = getOutputFolder().getChildFile (makeNameFileStem (job.pluginName) + "_Data");

    if (! installDataFile ("Creating portable data bundle...", {}, portableFolder.getChildFile (dataFileName),
                           "Portable data bundle created: " + portableFolder.getFullPathName()) ||
        stopRequested())
        return;

    progress = 0.75;

    if (! placeVst3Package() || stopRequested())
        return;

    progress = 0.95;
    juce::String finalText;

    // Neither of these two steps returns a result, as their problems end up as warnings. Only a
    // failed publish leaves a text in finalText.
    if (job.installerBuild)
    {
        buildInstallers();
        publishToMarketplace (finalText);
    }

    // The last point at which a stop request still counts as a cancellation; from here on the
    // export is completed.
    if (stopRequested())
        return;

    // Both copies have been made by now, so the temporary data file is no longer needed.
    job.resourceTempFile.reset();
    job.windowsZipFile.reset();
    finished = true;

    // A text already set reports the failed publish and must not be covered by the plain success
    // message.
    if (finalText.isEmpty())
        finalText = job.installerBuild ? "Installer build complete!" : "Test build complete!";

    setStatus (finalText);
    progress = 1.0;

    writeSummary();
}

//==============================================================================
bool ExportManager::ResourceExportThread::checkNames()
{
    // Both names become folder and file names below the output and data folders, a backslash
    // as "_".
    if (! canNameFiles (job.pluginName))
        return fail ("Invalid plugin name \"" + job.pluginName + "\": it cannot be used as a file name.",
                     "ERROR: Invalid plugin name: " + job.pluginName);

    // An empty company name is allowed because getLocalDataFolder() then leaves that folder level
    // out.
    if (job.companyName.isNotEmpty() && ! canNameFiles (job.companyName))
        return fail ("Invalid company name \"" + job.companyName + "\": it cannot be used as a folder name.",
                     "ERROR: Invalid company name: " + job.companyName);

    return true;
}

bool ExportManager::ResourceExportThread::createOutputFolder()
{
    setStatus ("Creating plugin data file...");
    const auto output = getOutputFolder();

    if (output == juce::File())
        return fail ("Failed to create output directory",
                     "Failed to create output directory: not an absolute path: " + job.outputFolder);

    if (! output.isDirectory())
    {
        const auto created = output.createDirectory();

        // The folder is looked for again even after a reported success; in that case there is no
        // error message, so the path is logged instead.
        if (created.failed() || ! output.isDirectory())
            return fail ("Failed to create output directory",
                         "Failed to create output directory: " +
                             (created.failed() ? created.getErrorMessage() : output.getFullPathName()));
    }

    return true;
}

// Appends the entries in the order state, samples, screenshot. The writer is a local object, so it
// is destroyed before run() starts copying the file.
bool ExportManager::ResourceExportThread::writeDataFile()
{
    // The job owns the temporary file because the install steps still read it after this method
    // has returned; resetting the pointer deletes it.
    job.resourceTempFile = std::make_unique<juce::TemporaryFile>();
    const auto dataFile = job.resourceTempFile->getFile();
    log ("Temp monolith path: " + dataFile.getFullPathName());

    progress = 0.15;
    setStatus ("Writing instrument data...");
    SamplePackWriter writer (dataFile, false);

    if (! writer.appendState (job.state))
        return fail ("Failed to write instrument data", "Failed to add instrument to monolith");

    if (stopRequested())
        return false;

    progress = 0.3;

    // An effect still gets a data file with its state and, if there is one, the screenshot; only
    // the samples are left out.
    if (job.pluginType == 1)
    {
        log ("FX Plugin export - skipping samples");
    }
    else
    {
        setStatus ("Packing samples...");

        SamplePackOptions options;
        options.bitsPerSample = 24;
        options.outputFormat = 0;
        options.storeOriginalAudio = true;
        // The manifest is written into the output folder, one reason why createOutputFolder has to
        // run first.
        options.manifestFile =
            getOutputFolder().getChildFile (makeNameFileStem (job.pluginName) + "-SampleExportManifest.json");

        juce::String error;

        if (! writeMonolithSamplePack (writer, job.state, error, options))
        {
            // Guards against an empty status when the packer fails without giving a reason.
            const auto status = error.isNotEmpty() ? error : juce::String ("Failed to pack samples");
            return fail (status, "Failed to add samples to monolith: " + status);
        }
    }

    if (stopRequested())
        return false;

    progress = 0.5;

    // A missing or invalid image is skipped without an error, while a valid one that cannot be
    // written fails the export.
    if (job.screenshot.has_value() && job.screenshot->isValid())
    {
        setStatus ("Adding screenshot...");

        if (! writer.appendImage (SamplePackEntry::screenshotId, *job.screenshot))
            return fail ("Failed to add screenshot", "Failed to add screenshot to monolith");
    }

    return true;
}

// Runs once for each copy and needs job.resourceTempFile to be set, so it belongs after
// writeDataFile and before the reset in run(). An empty announcement logs nothing.
bool ExportManager::ResourceExportThread::installDataFile (const juce::String& status,
                                                           const juce::String& announcement,
                                                           const juce::File& target,
                                                           const juce::String& successLine)
{
    setStatus (status);

    if (announcement.isNotEmpty())
        log (announcement);

    // The copy replaces an older file only once it is complete.
    juce::String error;

    if (! copySamplePackFile (job.resourceTempFile->getFile(), target, error))
        return fail (error, "ERROR: " + error);

    log (successLine);
    return true;
}

bool ExportManager::ResourceExportThread::placeVst3Package()
{
    // Having no package to place is not an error: true lets the export go on with its remaining
    // steps.
    if (! job.buildWindows || job.windowsZipFile == nullptr)
        return true;

    setStatus ("Creating VST3 package...");
    const auto package = job.windowsZipFile->getFile();
    const auto target = getOutputFolder().getChildFile (makeNameFileStem (job.pluginName) + "_VST3.zip");
    const juce::String copyFailed (
        "Failed to copy VST3 zip to output. Check folder permissions or choose a different destination.");

    // Copied beside the target first, so a failed copy leaves an older package as it was.
    juce::TemporaryFile staging (target);

    // The size is compared as well, so a copy that came out short is refused even if the call
    // reported success.
    if (! package.copyFileTo (staging.getFile()) || staging.getFile().getSize() != package.getSize())
        return fail (copyFailed, "ERROR: " + copyFailed + " Path: " + target.getFullPathName());

    // A plain file is replaced by the move itself; anything else in the way is removed first.
    if (target.exists() && ! target.existsAsFile())
    {
        juce::String error;

        if (! removeExistingDestination (target, target.getFileName(), error))
            return fail (error, "ERROR: " + error);
    }

    // The staging file was created in the target's own folder, so this is a move within one folder
    // rather than a second copy.
    if (! staging.overwriteTargetFileWithTemporary())
        return fail (copyFailed, "ERROR: " + copyFailed + " Path: " + target.getFullPathName());

    log ("VST3 package created: " + target.getFullPathName());

    if (runningOnMac())
    {
        log ("Windows VST3 package created; auto-install skipped on macOS.");
        return true;
    }

    juce::File installed;
    juce::String report;

    // Installs from the package just placed in the output folder, so it has to follow the move. A
    // failure here is only a warning, since the zip itself is already in place.
    if (installVST3FromZip (target, job.pluginName, installed, report))
    {
        log ("VST3 auto-installed to DAW folder: " + installed.getFullPathName());
        job.installedPluginPath = installed.getFullPathName();
    }
    else
    {
        log ("Warning: VST3 package created, but auto-install failed: " + report);
    }

    return true;
}

void ExportManager::ResourceExportThread::buildInstallers()
{
    // Neither step can fail the export: what went wrong is logged and the export goes on.
    juce::String message;
    // The first step fills in the manifest and the second builds from it, so without a manifest
    // there is nothing to build. The early return skips only the installer; run() still goes on to
    // publishing.
    juce::File manifest;

    if (! job.writeInstallerManifest (message, manifest))
    {
        log ("Warning: " + message);
        return;
    }

    log (message);
    setStatus ("Building plugin installer...");
    progress = 0.96;

    if (job.buildPluginInstaller (manifest, message, installerOptions))
        log (message);
    else
        log ("Warning: " + message);
}

// Sets finalText only when publishing was tried and failed. A stop during the upload also comes
// back as a failure, but the next stopRequested() in run() then replaces the status with "Export
// cancelled".
void ExportManager::ResourceExportThread::publishToMarketplace (juce::String& finalText)
{
    const auto settings = loadKellsmarketSettings();
    if (! settings.publishOnExport)
        return;

    setStatus ("Shipping to Kellsmarket...");
    progress = 0.97;

    // The upload may take the whole connection time-out: a stop request ends it at once, so
    // that stopping the thread never has to wait that long or kill it.
    struct StopListener : juce::Thread::Listener
    {
        KellsmarketRequestCanceller canceller;
        // Called on the thread that asks for the stop, while this one is still inside
        // publishToKellsmarket.
        void exitSignalSent() override { canceller.cancel(); }
    } stopListener;

    // The listener is added before the flag is checked. The other way round, a stop request
    // arriving between the two would be missed and the upload would run on.
    addListener (&stopListener);
    if (threadShouldExit())
        stopListener.canceller.cancel();

    juce::String message;
    const bool published = publishToKellsmarket (job, settings, message, &stopListener.canceller);
    // The listener lives on this stack frame, so it must be removed before either return below;
    // otherwise the thread would keep a pointer to a dead object.
    removeListener (&stopListener);

    if (published)
    {
        log ("Kellsmarket publish: " + message);
        return;
    }

    log ("Warning: Kellsmarket publish failed: " + message);
    finalText = "Installer build complete, but Kellsmarket publish failed: " + message;
    setStatus (finalText);
}

// Lists what is found in the output folder at this moment instead of what the job asked for, so a
// kind of file that is not there gets no line.
void ExportManager::ResourceExportThread::writeSummary()
{
    const auto output = getOutputFolder();

    log ("=== INSTALLER BUILD SUCCESSFUL ===");
    log ("Plugin data installed to: " + getLocalDataFolder().getFullPathName());
    log ({});
    log ("Output files:");

    if (const auto clap = output.getChildFile (makeNameFileStem (job.pluginName) + ".clap");
        clap.existsAsFile())
        log ("  CLAP: " + clap.getFullPathName());

    if (const auto zip = output.getChildFile (makeNameFileStem (job.pluginName) + "_VST3.zip");
        zip.existsAsFile())
        log ("  VST3: " + zip.getFullPathName());

    if (const auto installers = output.getChildFile ("Installers"); installers.isDirectory())
        log ("  Customer installers: " + installers.getFullPathName());

    log ({});
    log ("INSTALLATION:");
    log ("  Send customers the generated installer from the Installers folder; they should not need to "
         "find a plug-in folder manually.");
    log ("  VST3: Kavrino also auto-installs to the local DAW VST3 folder when permissions allow.");
    log (
        "  If Windows blocks Program Files, use the generated installer or VST3 zip as the manual fallback.");

    // These hints depend on the system the export runs on, not on the platform of the exported
    // package.
    if (runningOnMac())
    {
        log ("  macOS: If Gatekeeper blocks the installer or plug-in, open System Settings > Privacy & "
             "Security and click Open Anyway or Allow Anyway.");
        log ("  macOS: Then restart the DAW and rescan plug-ins from the DAW plug-in preferences/manager.");
        log ("  macOS: Customer install notes: " +
             output.getChildFile (juce::File::createLegalFileName (job.pluginName) + "-Install-Notes.txt")
                 .getFullPathName());
    }
}
