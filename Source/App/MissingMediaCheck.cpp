/*
 * Repairs file references after a project is opened, samples first and images second.
 * checkForMissingSamples lists the lost samples, lets a background thread look for them once the
 * user agrees, applies its pairs and shows a dialog for what remains; each way past its
 * just-loaded test ends in checkForMissingAssets. Images need no question: the GUI assets folder
 * is tried by file name, then the project folder and its parent. The message loop runs during the
 * sample search, so the project may change meanwhile and the sample pointers are checked again
 * afterwards.
 */
#include "App/MissingMediaCheck.h"

#include "Common/Services/QuietProjectWrites.h"

#include "Mapping/MissingSampleDialog.h"
#include "Mapping/MissingSamples.h"

#include <Engine/SamplerProcessor.h>
#include <Parameters/AssetsLocation.h>
#include <Parameters/Identifiers.h>
#include <Parameters/SafeReaders.h>

#include <unordered_set>

namespace
{
// Whether anything, file or folder, is at a stored path; a relative path names nothing.
bool missingMediaAnythingAt (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && juce::File (path).exists();
}
} // namespace

MissingMediaCheck::MissingMediaCheck (Hooks hooksToUse, AppDialogs& dialogsToUse)
    : hooks (std::move (hooksToUse))
    , dialogs (dialogsToUse)
{
}

const juce::Identifier* MissingMediaCheck::getExaminedImageProperty (const juce::Identifier& nodeType)
{
    if (nodeType == IDs::KNOB || nodeType == IDs::VUMETER || nodeType == IDs::FADER)
        return &IDs::stripImagePath;

    if (nodeType == IDs::STATICIMAGE)
        return &IDs::staticImagePath;

    return nullptr;
}

bool MissingMediaCheck::checkForMissingSamples()
{
    if (! hooks.isProjectJustLoaded())
        return false;

    auto* sampler = hooks.sampler();
    auto missing = findMissingSamples (sampler);

    if (! missing.empty())
    {
        const auto folder = hooks.projectFolder();

        // Without a folder there is nothing to search, so the question is skipped and the dialog
        // lists the samples directly.
        if (folder != juce::File() && folder.isDirectory())
        {
            const auto message =
                "This project has " + juce::String ((int) missing.size()) +
                " missing samples.\n\nWould you like to attempt to auto-resolve them by scanning the "
                "project folder?\n(This is recommended if you have moved the project folder)";

            if (! dialogs.askOkCancelAndWait (juce::MessageBoxIconType::QuestionIcon, "Missing Samples",
                                              message))
            {
                // Declining ends the sample checks for this project, but the images are still
                // examined; false comes back although samples are missing.
                hooks.clearProjectJustLoaded();
                checkForMissingAssets();
                return false;
            }

            const auto resolved = resolveSamples (missing, folder);

            // The messages ran while the resolver did: only samples still in the project change.
            sampler = hooks.sampler();
            const auto all = sampler != nullptr ? sampler->getAllSamples() : std::vector<SampleParameters*>();
            // Only addresses are compared, so a pointer whose sample was deleted during the search
            // is never followed. With no sampler the set is empty and nothing is applied.
            const std::unordered_set<SampleParameters*> inProject (all.begin(), all.end());

            for (const auto& pair : resolved)
                if (inProject.count (pair.sample) != 0)
                    pair.sample->setSampleFile (pair.file);
        }

        // Looked up afresh, so the dialog appears only if something is still missing, and the
        // value returned is the state after the search.
        missing = findMissingSamples (sampler);

        if (! missing.empty())
            showMissingSampleDialog (sampler);
    }

    checkForMissingAssets();
    return ! missing.empty();
}

std::vector<SampleResolveThread::Resolved>
MissingMediaCheck::resolveSamples (const std::vector<SampleParameters*>& missing, const juce::File& folder)
{
    // The resolver is given a plain pointer to this window, so the window is released only after
    // stopThread below.
    auto window = dialogs.showProgressWindow ("Resolving missing samples...");
    SampleResolveThread resolver (missing, folder, window.get());
    resolver.startThread (juce::Thread::Priority::normal);

    // The progress window's loop: the program keeps painting while the thread runs. A quit
    // asked for meanwhile stops it.
    bool quitting = false;
    auto* messages = juce::MessageManager::getInstance();

    while (resolver.isThreadRunning())
    {
        // Handles messages for up to 20 ms, then the thread is looked at again; false means a quit
        // was posted.
        if (! messages->runDispatchLoopUntil (20))
        {
            quitting = true;
            break;
        }
    }

    // Returns true at once when the thread has already ended. After a quit it asks the thread to
    // stop and waits up to the timeout; false means it did not end in time, and its pairs are then
    // dropped.
    const bool stopped = resolver.stopThread (SampleResolveThread::stopTimeoutMs);
    window = nullptr;

    if (quitting || ! stopped)
        return {};

    return resolver.getResolved();
}

bool MissingMediaCheck::showMissingSampleDialogIfAny()
{
    auto* sampler = hooks.sampler();
    if (findMissingSamples (sampler).empty())
        return false;

    showMissingSampleDialog (sampler);
    return true;
}

void MissingMediaCheck::showMissingSampleDialog (SamplerProcessor* sampler)
{
    AppDialogs::WindowRequest request;
    request.title = "Missing Samples found";
    request.background = juce::Colour (0xff708090);
    request.resizable = false;
    request.escapeKeyCloses = true;
    request.nativeTitleBar = true;

    dialogs.showModalWindow (request, std::make_unique<MissingSampleDialog> (sampler, dialogs));
}

bool MissingMediaCheck::checkForMissingAssets()
{
    auto gui = hooks.guiTree();
    if (! gui.isValid())
        return false;

    struct MissingAsset
    {
        // Position in the GUI tree, by which the second pass reaches the node again.
        int childIndex = 0;
        juce::Identifier property;
        juce::String storedPath;
    };

    std::vector<MissingAsset> missing;
    const auto assetsFolder = getGuiAssetsFolder();
    // Pointing a moved image back at its file is a repair of the opened project, not an edit.
    const QuietProjectWrites repairing;

    for (int i = 0; i < gui.getNumChildren(); ++i)
    {
        auto child = gui.getChild (i);
        const auto* property = getExaminedImageProperty (child.getType());
        if (property == nullptr)
            continue;

        const auto path = child[*property].toString();
        // An empty path means no image was chosen, so it does not count as missing.
        if (path.isEmpty() || missingMediaAnythingAt (path))
            continue;

        if (const auto installed = findPlainNamedFile (assetsFolder, getStoredFileName (path));
            installed != juce::File())
            child.setProperty (*property, installed.getFullPathName(), nullptr);
        else
            missing.push_back ({ i, *property, path });
    }

    const auto folder = hooks.projectFolder();

    // Ends here in two cases: nothing is missing, giving false, or there is no folder to search,
    // giving true.
    if (missing.empty() || folder == juce::File() || ! folder.isDirectory())
        return ! missing.empty();

    const juce::String imagePatterns ("*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.svg");
    auto images = SafeReaders::findChildFiles (folder, juce::File::findFiles, true, imagePatterns);

    // The folder beside the project's is searched too (its files after the project's own).
    if (const auto parent = folder.getParentDirectory(); parent != folder)
        images.addArray (SafeReaders::findChildFiles (parent, juce::File::findFiles, true, imagePatterns));

    const auto index = SampleResolveThread::indexByFileName (images);

    juce::StringArray storedPaths;
    for (const auto& entry : missing)
        storedPaths.add (entry.storedPath);

    // The shift is worked out from all the missing paths together and tried first because it uses
    // the whole stored path; the name lookup below yields one file per name, whatever folder the
    // image was in.
    const auto shift = SampleResolveThread::detectPathShift (storedPaths, index);

    std::vector<MissingAsset> stillMissing;
    for (const auto& entry : missing)
    {
        auto file = SampleResolveThread::existingFileAt (shift.apply (entry.storedPath));

        if (file == juce::File())
            if (const auto found = index.find (getStoredFileName (entry.storedPath)); found != index.end())
                file = SampleResolveThread::existingFileAt (found->second);

        if (file != juce::File())
            gui.getChild (entry.childIndex).setProperty (entry.property, file.getFullPathName(), nullptr);
        else
            stillMissing.push_back (entry);
    }

    return ! stillMissing.empty();
}
