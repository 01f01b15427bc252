#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/**
    The program's own state between runs, kept in "KavrinoAppData.xml": the project
    edited last, whether a project is loaded, and up to 8 recently opened projects.
    It also owns the main window's title.

    The state file is read when this object is built and written on every
    asynchronous update and when it is destroyed; nothing is written before that.
    Everything runs on the message thread, except projectDirty, which is atomic.
*/
class KavrinoAppParameters : public juce::AsyncUpdater
{
public:
    /** Reads the state file. The window is not owned and may be null; the title
        then only goes to getTitleBarText().
    */
    explicit KavrinoAppParameters (juce::DocumentWindow* mainWindow);

    /** Saves the state file. */
    ~KavrinoAppParameters() override;

    /** The state file; see ::locateAppDataFile(). */
    static juce::File locateAppDataFile();

    /** Records a project that was opened, created or saved: it becomes the last edited
        and loaded project and a recent project, the dirty flag is cleared and the title
        and the state file are updated asynchronously.
    */
    void setCurrentProjectFile (const juce::File& projectFile);

    /** Records the file a project was just saved to; the same bookkeeping as
        setCurrentProjectFile().
    */
    void setLoadedProjectFile (const juce::File& projectFile);

    /** Adds the file to the recent projects, or refreshes its time when it is already
        listed. A file that does not exist is not added. Keeps at most 8 entries,
        dropping the oldest.
    */
    void addRecentProject (const juce::File& projectFile);

    /** Records a new, not yet saved project with the given name: nothing is the last
        edited project any more, nothing in it is unsaved work yet (no "*", so the next New
        asks nothing), and the title and the state file are updated.
    */
    void setUntitledProject (const juce::String& name);

    /** What a new or closed project records; the same as setUntitledProject(). */
    void resetForNewProject (const juce::String& name);

    /** True while a file is associated with the open project. */
    bool existingProjectIsLoaded() const noexcept { return projectLoaded; }

    /** The file of the open project; an empty File while there is none ("null" or "none"). */
    juce::File getCurrentLoadedFile() const;

    /** The recent projects, newest first; entries of equal time keep their stored order. */
    juce::Array<juce::ValueTree> getRecentProjects() const;

    /** The full path of a recent project entry. */
    static juce::String getRecentProjectPath (const juce::ValueTree& entry);

    /** The file name (with extension) of a recent project entry. */
    static juce::String getRecentProjectName (const juce::ValueTree& entry);

    /** True when a project is loaded and the last edited file is a real, existing file. */
    bool hasLastProject() const;

    /** The last edited file; an empty File while there is none ("null" or "none"). */
    juce::File getLastEditedFile() const;

    /** Shows the title, with "*" appended while projectDirty is set. */
    void updateWindowTitle();

    /** Writes the state file through a temporary file; on failure the old file stays
        and false is returned.
    */
    bool saveAppData();

    /** Updates the title, then saves the state file. */
    void handleAsyncUpdate() override;

    /** The product web site's address, the "siteAddress" setting of the state file; the
        default site when it is not set. Openers still check the scheme: the file is outside data.
    */
    juce::String getSiteAddress() const;
    static constexpr const char* defaultSiteAddress = "https://www.kavrino.com";

    /** The title as last shown by updateWindowTitle(); "Kavrino" before that. */
    juce::String getTitleBarText() const;

    /** Set while the loaded project has unsaved changes; written by the main component. */
    std::atomic<bool> projectDirty{ false };

private:
    void loadState();
    void pruneRecentProjects();

    juce::ValueTree state;
    juce::String lastEditedFileName;
    juce::String currentLoadedFileName;
    bool projectLoaded = false;
    juce::Component::SafePointer<juce::DocumentWindow> mainWindow;
    juce::String windowTitle{ "Kavrino" };
    juce::String titleBarText{ "Kavrino" };
    juce::Array<juce::ValueTree> recentProjects;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KavrinoAppParameters)
};
