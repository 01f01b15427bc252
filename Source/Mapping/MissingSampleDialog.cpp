/*
 * Keeps the vector of missing samples in step with the project while files are chosen or scanned
 * for. Both routes end in relink(), which sets the file and drops the sample from the vector, and
 * then in resized(), which prunes samples that left the project and builds a new list. Scan
 * results reach the samples through triggerAsyncUpdate() and handleAsyncUpdate(), so the project
 * is changed on the message thread only.
 */
#include "Mapping/MissingSampleDialog.h"

#include "Mapping/LastSampleFolder.h"
#include "Mapping/MissingSamples.h"

#include <Engine/SamplerProcessor.h>

#include <algorithm>

MissingSampleDialog::MissingSampleDialog (SamplerProcessor* processorToUse, AppDialogs& dialogsToUse)
    : processor (processorToUse)
    , dialogs (dialogsToUse)
    , missing (findMissingSamples (processorToUse))
{
    title.setText ("Project has " + juce::String ((int) missing.size()) + " missing sample files:",
                   juce::dontSendNotification);
    addAndMakeVisible (title);

    // The texts are set once: the choose button keeps naming the first sample found.
    const bool anyMissing = ! missing.empty();
    chooseButton.setButtonText (anyMissing ? "Choose file to replace " + missing.front()->getSampleName()
                                           : juce::String ("No missing samples found"));
    scanButton.setButtonText (anyMissing ? "Scan Folder for All Samples" : "No action needed");
    cancelButton.setButtonText ("Cancel");
    chooseButton.setEnabled (anyMissing);
    scanButton.setEnabled (anyMissing);

    // Takes the sample that is first at the time of the click; the check covers a vector emptied
    // since construction.
    chooseButton.onClick = [this]
    {
        if (! missing.empty())
            launchChooserForSample (*missing.front());
    };
    scanButton.onClick = [this] { scanFolderForSamples(); };
    cancelButton.onClick = [this] { closeDialog(); };

    addAndMakeVisible (chooseButton);
    addAndMakeVisible (scanButton);
    addAndMakeVisible (cancelButton);

    // Calls resized(), which builds the first list, so it comes after the vector and the child
    // components are ready.
    setSize (600, 400);
}

MissingSampleDialog::~MissingSampleDialog()
{
    // The thread writes to the progress window: it stops first.
    if (scan != nullptr)
        scan->stopThread (FolderScanThread::stopTimeoutMs);

    // Cancelled after the stop, because a scan ending in between could still trigger an update.
    cancelPendingUpdate();
    // The scan was given a bare pointer to the window, so it is destroyed before it.
    scan = nullptr;
    progressWindow = nullptr;
}

void MissingSampleDialog::launchChooserForSample (SampleParameters& sample)
{
    AppDialogs::FileRequest request;
    request.title = "Choose a file to replace " + sample.getSampleName();
    request.patterns = "*.wav;*.mp3;*.aiff;*.aif;*.flac;*.ogg";

    // The sample is captured as a bare pointer and looked up by address; it is dereferenced only
    // once samplesInProject() has been found to hold it.
    dialogs.chooseFile (request,
                        [safeThis = juce::Component::SafePointer<MissingSampleDialog> (this),
                         target = &sample] (const juce::File& chosen)
                        {
                            // The sample may have left the project while the chooser was open.
                            if (safeThis == nullptr || ! chosen.existsAsFile() ||
                                safeThis->samplesInProject().count (target) == 0)
                                return;

                            safeThis->relink (*target, chosen);
                            // relink() changes only the vector; the row goes when the list is
                            // rebuilt here.
                            safeThis->resized();
                        });
}

void MissingSampleDialog::scanFolderForSamples()
{
    AppDialogs::FileRequest request;
    request.title = "Select folder to scan for samples";
    request.patterns = {};
    request.chooseFolder = true;
    // Opens at the folder of the last scan, or in the user's documents when read() gives an empty
    // File.
    request.startFile = LastSampleFolder::read (LastSampleFolder::getDefaultFile());

    if (request.startFile == juce::File())
        request.startFile = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    dialogs.chooseFile (
        request,
        [safeThis = juce::Component::SafePointer<MissingSampleDialog> (this)] (const juce::File& chosen)
        {
            if (safeThis != nullptr)
                safeThis->startScan (chosen);
        });
}

void MissingSampleDialog::startScan (const juce::File& folder)
{
    // One scan at a time; the progress window keeps the buttons from starting another.
    if (scan != nullptr || ! folder.isDirectory())
        return;

    // Stored before the scan runs, so the folder is remembered whatever the scan finds.
    LastSampleFolder::write (LastSampleFolder::getDefaultFile(), folder);

    progressWindow = dialogs.showProgressWindow ("Scanning for samples...");
    scan = std::make_unique<FolderScanThread> (missing, folder, progressWindow.get());
    // Set before the thread starts, so that even a very short scan is heard. triggerAsyncUpdate()
    // may be called from another thread and moves the work to the message thread.
    scan->onScanEnded = [this] { triggerAsyncUpdate(); };
    scan->startThread (juce::Thread::Priority::normal);
}

void MissingSampleDialog::handleAsyncUpdate()
{
    if (scan == nullptr)
        return;

    // The run has ended; this only joins the thread.
    scan->stopThread (FolderScanThread::stopTimeoutMs);
    // Copied out, since the scan that holds the results is destroyed on the next line.
    const auto results = scan->getResults();
    scan = nullptr;
    progressWindow = nullptr;

    // Asked for afresh: samples may have been removed during the scan, and each result is checked
    // against this set before its pointer is followed.
    const auto inProject = samplesInProject();

    for (const auto& result : results)
        if (result.sample != nullptr && inProject.count (result.sample) != 0 &&
            juce::File (result.path).existsAsFile())
            relink (*result.sample, juce::File (result.path));

    // One rebuild serves all the results.
    resized();
}

void MissingSampleDialog::relink (SampleParameters& sample, const juce::File& file)
{
    // Done even for a sample that is not in the vector; such a call never closes the dialog.
    sample.setSampleFile (file);

    if (const auto found = std::find (missing.begin(), missing.end(), &sample); found != missing.end())
    {
        missing.erase (found);

        // With two samples missing, the first relink leaves one and the window open; the second
        // empties the vector and closes it.
        if (missing.empty())
            closeDialog();
    }
}

// A set of addresses to compare with, so stale pointers can be tested without being followed. It
// is empty for a null processor, which makes every sample count as gone.
std::unordered_set<const SampleParameters*> MissingSampleDialog::samplesInProject() const
{
    const auto all = processor != nullptr ? processor->getAllSamples() : std::vector<SampleParameters*>();
    return { all.begin(), all.end() };
}

void MissingSampleDialog::closeDialog()
{
    // Does nothing when the component is not inside a DialogWindow.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (closeResult);
}

void MissingSampleDialog::resized()
{
    auto area = getLocalBounds();
    title.setBounds (area.removeFromTop (24));

    auto buttons = area.removeFromBottom (35);
    // Four twelfths of the width, rounded down before multiplying: 610 px gives 50 * 4 = 200 for
    // Cancel and for Scan, and the choose button takes the remaining 210.
    const int column = juce::jmax (0, (buttons.getWidth() / 12) * 4);
    cancelButton.setBounds (buttons.removeFromLeft (column).reduced (3));
    scanButton.setBounds (buttons.removeFromLeft (column).reduced (3));
    chooseButton.setBounds (buttons.reduced (3));

    // Samples that left the project are not shown: their objects are gone.
    if (! missing.empty())
    {
        // Has to happen before the list is built, because its rows read the ID and path of each
        // sample.
        const auto inProject = samplesInProject();
        missing.erase (std::remove_if (missing.begin(), missing.end(),
                                       [&inProject] (const SampleParameters* sample)
                                       { return inProject.count (sample) == 0; }),
                       missing.end());
    }

    // Rows are fixed when a list is made, so a changed vector needs a new list.
    list = nullptr;
    list = std::make_unique<MissingSampleList> (missing);
    addAndMakeVisible (*list);
    list->setBounds (area);
}
