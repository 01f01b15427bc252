/*
 * Keeps the application state twice: as a ValueTree, which is the only thing written to disk, and
 * as plain members, which most getters read. A setter therefore has to change both, or the running
 * program and the saved file disagree. The entries in recentProjects are handles to the same nodes
 * that hang in the tree, so editing one edits the saved data. Setters finish with
 * triggerAsyncUpdate(), which merges several changes into one title refresh and one save on the
 * message thread.
 */
#include "KavrinoAppParameters.h"

#include "AppDataLocation.h"
#include "Identifiers.h"
#include "SafeReaders.h"

#include <algorithm>

namespace
{
constexpr int maxRecentProjects = 8;

// Stored paths come from disk; only an absolute one may name a file.
bool isExistingFile (const juce::String& path)
{
    // The order matters: a juce::File is built only from text already known to be absolute, so
    // placeholders such as "null" and "none" stop at the first test.
    return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

// A time that does not parse counts as time zero.
juce::Time lastOpenedTime (const juce::ValueTree& entry)
{
    return juce::Time::fromISO8601 (entry[IDs::lastOpenedAt].toString());
}

juce::String nowAsText() { return juce::Time::getCurrentTime().toISO8601 (true); }

juce::ValueTree createDefaultState()
{
    juce::ValueTree tree (IDs::KAVRINO_APP_STATE);
    // The text "null" means that there is no file. It is not an absolute path, so the getters turn
    // it into an empty File.
    tree.setProperty (IDs::lastEditedFileName, "null", nullptr);
    tree.setProperty (IDs::currentLoadedFileName, "null", nullptr);
    tree.setProperty (IDs::existingProjectIsLoaded, false, nullptr);
    return tree;
}

// A state file we cannot read is moved aside rather than overwritten by the next save,
// so whatever it held can still be recovered by hand.
void keepUnreadableFile (const juce::File& file)
{
    // A free name is chosen each time, so a second unreadable file does not overwrite the one kept
    // earlier.
    const auto kept = file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling();

    // If the move fails, the original stays where the next save will replace it, so a copy is
    // attempted instead.
    if (! file.moveFileTo (kept))
        file.copyFileTo (kept);

    juce::Logger::writeToLog ("KavrinoAppParameters: could not read " + file.getFullPathName() +
                              ", kept as " + kept.getFileName());
}
} // namespace

KavrinoAppParameters::KavrinoAppParameters (juce::DocumentWindow* window)
    : mainWindow (window)
{
    loadState();
}

KavrinoAppParameters::~KavrinoAppParameters()
{
    // Saves directly, which also catches changes whose asynchronous update has not run yet.
    saveAppData();
    recentProjects.clear();
}

juce::File KavrinoAppParameters::locateAppDataFile() { return ::locateAppDataFile(); }

void KavrinoAppParameters::loadState()
{
    const auto file = locateAppDataFile();

    if (file.existsAsFile())
    {
        if (auto xml = SafeReaders::parseXmlFile (file))
            state = juce::ValueTree::fromXml (*xml);

        // The tree is still invalid here both when the XML did not parse and when it gave no tree.
        // This test must come before the defaults are installed below, because they make the state
        // valid and hide the failure. A file that does not exist skips this and goes straight to
        // the defaults.
        if (! state.isValid())
            keepUnreadableFile (file);
    }

    if (! state.isValid())
        state = createDefaultState();

    // Properties absent from the file read as empty text or false, which the getters treat as no
    // project.
    lastEditedFileName = state[IDs::lastEditedFileName].toString();
    currentLoadedFileName = state[IDs::currentLoadedFileName].toString();
    projectLoaded = (bool) state[IDs::existingProjectIsLoaded];
    projectDirty = false;
    windowTitle = "Kavrino";

    // Entries whose file has disappeared are collected first and removed after the loop, because
    // removing children during the iteration would shift those still to be visited.
    juce::Array<juce::ValueTree> gone;

    for (auto child : state)
    {
        if (! child.hasType (IDs::RECENTLY_OPENED))
            continue;

        if (isExistingFile (child[IDs::projectFilePath].toString()))
            recentProjects.add (child);
        else
            gone.add (child);
    }

    for (auto& child : gone)
        state.removeChild (child, nullptr);
}

void KavrinoAppParameters::setCurrentProjectFile (const juce::File& projectFile)
{
    const auto path = projectFile.getFullPathName();

    lastEditedFileName = path;
    currentLoadedFileName = path;
    projectLoaded = true;

    state.setProperty (IDs::currentLoadedFileName, path, nullptr);
    state.setProperty (IDs::lastEditedFileName, path, nullptr);
    state.setProperty (IDs::existingProjectIsLoaded, true, nullptr);

    // Cleared before the update is triggered, so the refreshed title carries no "*".
    projectDirty = false;
    windowTitle = "Kavrino - " + projectFile.getFileNameWithoutExtension();

    addRecentProject (projectFile);
    triggerAsyncUpdate();
}

void KavrinoAppParameters::setLoadedProjectFile (const juce::File& projectFile)
{
    setCurrentProjectFile (projectFile);
}

void KavrinoAppParameters::addRecentProject (const juce::File& projectFile)
{
    const auto path = projectFile.getFullPathName();

    for (auto& entry : recentProjects)
    {
        // A known path, compared as exact text, only gets a new time. The list does not grow, so
        // returning without pruning is enough.
        if (entry[IDs::projectFilePath].toString() == path)
        {
            entry.setProperty (IDs::lastOpenedAt, nowAsText(), nullptr);
            return;
        }
    }

    if (projectFile.existsAsFile())
    {
        juce::ValueTree entry (IDs::RECENTLY_OPENED);
        entry.setProperty (IDs::projectName, projectFile.getFileName(), nullptr);
        entry.setProperty (IDs::projectFilePath, path, nullptr);
        entry.setProperty (IDs::lastOpenedAt, nowAsText(), nullptr);

        // The same node goes into the tree and the array. pruneRecentProjects() depends on this,
        // since it passes the array's handle to the tree to find the child to remove.
        state.appendChild (entry, nullptr);
        recentProjects.add (entry);
    }

    pruneRecentProjects();
}

void KavrinoAppParameters::pruneRecentProjects()
{
    // A ninth entry gives 9 > 8, so one pass removes one entry and the loop ends. A longer list
    // from the state file takes one pass per surplus entry, each searching again for the oldest.
    // Entries without a readable time count as time zero and so go first.
    while (recentProjects.size() > maxRecentProjects)
    {
        int oldest = 0;

        // Strictly older only, so that among equal times the first in the list goes.
        auto oldestTime = lastOpenedTime (recentProjects.getReference (0));

        for (int i = 1; i < recentProjects.size(); ++i)
        {
            const auto time = lastOpenedTime (recentProjects.getReference (i));

            if (time < oldestTime)
            {
                oldest = i;
                oldestTime = time;
            }
        }

        // The tree comes first, because the array element is what identifies the child and must
        // still exist at this point.
        state.removeChild (recentProjects.getReference (oldest), nullptr);
        recentProjects.remove (oldest);
    }
}

void KavrinoAppParameters::setUntitledProject (const juce::String& name)
{
    // A project nobody has touched holds no work to lose; the first edit marks it.
    projectDirty = false;

    // Both "none" here and "null" below stand for no file; hasLastProject() tests for either, so
    // keep the two in step with it.
    currentLoadedFileName = "none";
    lastEditedFileName = "null";
    projectLoaded = false;

    state.setProperty (IDs::lastEditedFileName, "null", nullptr);
    state.setProperty (IDs::currentLoadedFileName, "none", nullptr);
    state.setProperty (IDs::existingProjectIsLoaded, false, nullptr);

    windowTitle = "Kavrino - " + name;

    // Shows the title at once, so getTitleBarText() is right when this returns; the asynchronous
    // update then does the saving.
    updateWindowTitle();
    triggerAsyncUpdate();
}

void KavrinoAppParameters::resetForNewProject (const juce::String& name) { setUntitledProject (name); }

juce::Array<juce::ValueTree> KavrinoAppParameters::getRecentProjects() const
{
    // Sorts a copy, so the stored order stays as it was. The copied entries still refer to the
    // shared nodes, so changing a property through one changes the state.
    auto sorted = recentProjects;

    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const juce::ValueTree& a, const juce::ValueTree& b)
                      { return lastOpenedTime (a) > lastOpenedTime (b); });

    return sorted;
}

juce::String KavrinoAppParameters::getRecentProjectPath (const juce::ValueTree& entry)
{
    return entry[IDs::projectFilePath].toString();
}

juce::String KavrinoAppParameters::getRecentProjectName (const juce::ValueTree& entry)
{
    return entry[IDs::projectName].toString();
}

juce::String KavrinoAppParameters::getSiteAddress() const
{
    // Trimming makes a setting of spaces alone count as not set.
    const auto address = state[IDs::siteAddress].toString().trim();
    return address.isNotEmpty() ? address : juce::String (defaultSiteAddress);
}

bool KavrinoAppParameters::hasLastProject() const
{
    return projectLoaded && lastEditedFileName != "null" && lastEditedFileName != "none" &&
           isExistingFile (lastEditedFileName);
}

juce::File KavrinoAppParameters::getLastEditedFile() const
{
    // Tests only the form of the path, so the returned file may no longer exist; hasLastProject()
    // also checks that.
    if (! juce::File::isAbsolutePath (lastEditedFileName))
        return {};

    return juce::File (lastEditedFileName);
}

juce::File KavrinoAppParameters::getCurrentLoadedFile() const
{
    if (! juce::File::isAbsolutePath (currentLoadedFileName))
        return {};

    return juce::File (currentLoadedFileName);
}

void KavrinoAppParameters::updateWindowTitle()
{
    // The "*" goes on a copy. Appending it to windowTitle itself would add another star on each
    // call and leave it there after the project is saved.
    auto title = windowTitle;

    if (projectDirty.load())
        title << "*";

    titleBarText = title;

    // The pointer becomes null when the window is deleted, so the title can still be updated after
    // that.
    if (mainWindow != nullptr && mainWindow->getName() != title)
        mainWindow->setName (title);
}

bool KavrinoAppParameters::saveAppData()
{
    const auto file = locateAppDataFile();

    // Creating the file also creates missing parent folders, which the temporary file needs
    // because it is placed beside its target.
    if (! file.existsAsFile())
        file.create();

    juce::TemporaryFile temporary (file);

    {
        // The inner scope closes the stream before the temporary file replaces the target, since
        // Windows may refuse to move a file that is still open. The early returns leave the
        // existing file's contents alone.
        juce::FileOutputStream out (temporary.getFile(), 16384);

        if (! out.openedOk())
            return false;

        const auto xml = state.createXml();

        if (xml == nullptr)
            return false;

        xml->writeTo (out, {});
        out.flush();

        // A short write must not replace the good file with a truncated one.
        if (out.getStatus().failed())
            return false;
    }

    if (temporary.getFile().existsAsFile())
        return temporary.overwriteTargetFileWithTemporary();

    return false;
}

void KavrinoAppParameters::handleAsyncUpdate()
{
    updateWindowTitle();
    saveAppData();
}

juce::String KavrinoAppParameters::getTitleBarText() const { return titleBarText; }
