#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A tree of the folders below a root folder (the root item hidden). Each folder's subfolders are
    listed on the tree's own scan thread through the safe directory reader, so names the system
    hands over that are not valid UTF-8 never reach JUCE; the results are applied on the message
    thread. The thread is stopped when the tree goes.
*/
class SampleFolderTree : public juce::TreeView, private juce::AsyncUpdater
{
public:
    /** What the tree reports of the user's gestures; never of the owner's own selections. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void folderSelectionChanged() = 0;
        virtual void folderClicked (const juce::File& folder, const juce::MouseEvent& e) = 0;
        virtual void folderDoubleClicked (const juce::File& folder) = 0;
    };

    static constexpr int stopTimeoutMs = 800;

    explicit SampleFolderTree (const juce::String& threadName);
    ~SampleFolderTree() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }

    /** Shows the folders below the root; the scan starts at once. */
    void setRootFolder (const juce::File& root);
    const juce::File& getRootFolder() const noexcept { return rootFolder; }

    /** Lists the root and every open folder again, keeping which folders are open. */
    void refresh();

    /** Selects the folder without telling the listener, opening the folders above it; a folder
        not listed yet is selected once its scan arrives. */
    void setSelectedFolder (const juce::File& folder);
    /** The selected folder; File() for none. */
    juce::File getSelectedFolder() const;

    void setItemHeight (int newHeight);
    int getItemHeight() const noexcept { return itemHeight; }

    juce::Thread& getScanThread() noexcept { return scanThread; }
    /** True while folders wait to be listed or their lists to be applied. */
    bool isScanning() const;

private:
    class FolderItem;
    class ScanThread : public juce::Thread
    {
    public:
        ScanThread (SampleFolderTree& ownerToUse, const juce::String& name)
            : juce::Thread (name)
            , owner (ownerToUse)
        {
        }

        void run() override;

    private:
        SampleFolderTree& owner;
    };

    struct ScanResult
    {
        juce::File folder;
        juce::Array<juce::File> subfolders;
    };

    void requestScan (const juce::File& folder);
    void handleAsyncUpdate() override;
    void applyScan (const ScanResult& result);
    FolderItem* findItem (const juce::File& folder) const;
    void selectQuietly (FolderItem& item);
    void applyPendingSelection();

    juce::File rootFolder;
    int itemHeight = 22;
    Listener* listener = nullptr;
    bool quiet = false;
    juce::File pendingSelection;

    mutable juce::CriticalSection queueLock;
    juce::Array<juce::File> requests;
    std::vector<ScanResult> results;
    bool scanInProgress = false;

    std::unique_ptr<FolderItem> rootItem;
    ScanThread scanThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleFolderTree)
};
