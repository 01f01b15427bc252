/*
 * Shows a folder tree whose levels are listed only when needed, without blocking the message
 * thread. requestScan() queues a folder, the scan thread lists it and stores the result, and
 * handleAsyncUpdate() turns the result into items on the message thread. queueLock guards the
 * queue, the results and scanInProgress; the items, the selection and the quiet flag belong to the
 * message thread alone. A selection deeper than the listed levels waits in pendingSelection and
 * moves on as results arrive.
 */
#include "Mapping/SampleFolderTree.h"

#include <Parameters/SafeReaders.h>

// One folder row. It starts without children and gets them from applyScan(), which replaces them
// all on each new listing.
class SampleFolderTree::FolderItem : public juce::TreeViewItem
{
public:
    FolderItem (SampleFolderTree& ownerToUse, const juce::File& folderToShow)
        : owner (ownerToUse)
        , folder (folderToShow)
    {
    }

    const juce::File& getFolder() const noexcept { return folder; }

    // A folder not listed yet claims to have children, so that it can be opened, which is what
    // starts its scan.
    bool mightContainSubItems() override { return ! scanned || getNumSubItems() > 0; }
    juce::String getUniqueName() const override { return folder.getFullPathName(); }
    int getItemHeight() const override { return owner.itemHeight; }

    void paintItem (juce::Graphics& g, int width, int height) override
    {
        if (isSelected())
            g.fillAll (juce::Colour (0xff3a3a5a));

        g.setColour (juce::Colour (0xffcccccc));
        g.setFont (12.5f);
        g.drawText (folder.getFileName(), 4, 0, width - 8, height, juce::Justification::centredLeft, true);
    }

    void itemOpennessChanged (bool isNowOpen) override
    {
        // Reopening a listed folder shows the children it already has; only refresh() lists it
        // again.
        if (isNowOpen && ! scanned)
            owner.requestScan (folder);
    }

    void itemClicked (const juce::MouseEvent& e) override
    {
        if (owner.listener != nullptr)
            owner.listener->folderClicked (folder, e);
    }

    void itemDoubleClicked (const juce::MouseEvent& e) override
    {
        // The base class opens or closes the item, so it has to be called as well.
        juce::TreeViewItem::itemDoubleClicked (e);

        if (owner.listener != nullptr)
            owner.listener->folderDoubleClicked (folder);
    }

    void itemSelectionChanged (bool) override
    {
        // quiet is set while the tree itself changes the selection, so that only the user's
        // changes are reported.
        if (! owner.quiet && owner.listener != nullptr)
            owner.listener->folderSelectionChanged();
    }

    // Tells a folder not listed yet from one that was listed and has no subfolders.
    bool scanned = false;

private:
    SampleFolderTree& owner;
    juce::File folder;
};

//==============================================================================
void SampleFolderTree::ScanThread::run()
{
    while (! threadShouldExit())
    {
        juce::File next;
        {
            const juce::ScopedLock lock (owner.queueLock);

            if (! owner.requests.isEmpty())
            {
                next = owner.requests.removeAndReturn (0);
                // Set under the same lock that takes the request out, so isScanning() cannot see
                // an empty queue and no scan in between.
                owner.scanInProgress = true;
            }
        }

        if (next == juce::File())
        {
            // Sleeps until notify(). A notify that comes between the queue check and this wait is
            // kept by the thread's event, so no request is missed.
            wait (-1);
            continue;
        }

        auto subfolders = SafeReaders::findChildFiles (
            next, juce::File::findDirectories | juce::File::ignoreHiddenFiles, false);
        // Natural order compares numbers by value and ignores case here: "Take 2" comes before
        // "take 10".
        std::sort (subfolders.begin(), subfolders.end(),
                   [] (const juce::File& a, const juce::File& b)
                   { return a.getFileName().compareNatural (b.getFileName(), false) < 0; });

        {
            const juce::ScopedLock lock (owner.queueLock);
            owner.results.push_back ({ next, std::move (subfolders) });
            owner.scanInProgress = false;
        }

        // Several triggers may merge into one callback, which is why handleAsyncUpdate() takes all
        // the results at once.
        owner.triggerAsyncUpdate();
    }
}

//==============================================================================
SampleFolderTree::SampleFolderTree (const juce::String& threadName)
    : scanThread (*this, threadName)
{
    setRootItemVisible (false);
    setDefaultOpenness (false);
    scanThread.startThread();
}

SampleFolderTree::~SampleFolderTree()
{
    // The exit flag goes first, so that the thread woken by notify() sees it and does not go back
    // to sleep.
    scanThread.signalThreadShouldExit();
    scanThread.notify();

    // Listing one folder ends on its own; killing the thread mid-read would leave the system's
    // directory handle and our locks in an unknown state, so a slow disk is waited for.
    if (! scanThread.waitForThreadToExit (stopTimeoutMs))
        scanThread.waitForThreadToExit (-1);

    // Only after the thread has ended can no new update be triggered. The view then lets go of the
    // root item before it is deleted.
    cancelPendingUpdate();
    setRootItem (nullptr);
    rootItem = nullptr;
}

void SampleFolderTree::setRootFolder (const juce::File& root)
{
    rootFolder = root;
    // The view does not own its root item, so it is detached before the next line deletes the old
    // one.
    setRootItem (nullptr);
    rootItem = std::make_unique<FolderItem> (*this, root);
    setRootItem (rootItem.get());
    rootItem->setOpen (true);
    requestScan (root);
}

void SampleFolderTree::refresh()
{
    if (rootItem == nullptr)
        return;

    requestScan (rootFolder);

    // Goes down through open folders only; a closed one is passed over with everything below it.
    std::function<void (FolderItem&)> rescanOpen = [&] (FolderItem& item)
    {
        for (int i = 0; i < item.getNumSubItems(); ++i)
            if (auto* child = dynamic_cast<FolderItem*> (item.getSubItem (i)))
                if (child->isOpen())
                {
                    requestScan (child->getFolder());
                    rescanOpen (*child);
                }
    };
    rescanOpen (*rootItem);
}

void SampleFolderTree::requestScan (const juce::File& folder)
{
    {
        const juce::ScopedLock lock (queueLock);
        // A folder still waiting is not queued twice; one already being listed has left the queue
        // and can be asked for again.
        requests.addIfNotAlreadyThere (folder);
    }
    scanThread.notify();
}

bool SampleFolderTree::isScanning() const
{
    const juce::ScopedLock lock (queueLock);
    return ! requests.isEmpty() || ! results.empty() || scanInProgress;
}

void SampleFolderTree::handleAsyncUpdate()
{
    std::vector<ScanResult> arrived;
    {
        const juce::ScopedLock lock (queueLock);
        // The results are swapped out so that the scan thread is not held up while the items are
        // rebuilt.
        arrived.swap (results);
    }

    for (const auto& result : arrived)
        applyScan (result);

    applyPendingSelection();
}

void SampleFolderTree::applyScan (const ScanResult& result)
{
    auto* item = findItem (result.folder);

    // The folder may have left the tree since the request, for example through a new root; its
    // result is then dropped.
    if (item == nullptr)
        return;

    juce::StringArray wasOpen;
    juce::File selected;

    for (int i = 0; i < item->getNumSubItems(); ++i)
    {
        auto* child = dynamic_cast<FolderItem*> (item->getSubItem (i));
        if (child != nullptr && child->isOpen())
            wasOpen.add (child->getFolder().getFullPathName());
    }

    // Rebuilding deletes the child items and the selection with them, so a selection in this
    // branch is remembered by path.
    const auto current = getSelectedFolder();
    if (current == result.folder || current.isAChildOf (result.folder))
        selected = current;

    {
        const juce::ScopedValueSetter<bool> silent (quiet, true);
        item->clearSubItems();

        for (const auto& subfolder : result.subfolders)
        {
            auto* child = new FolderItem (*this, subfolder);
            item->addSubItem (child);

            // The new child is not scanned yet, so opening it queues its own scan and the tree
            // fills in level by level.
            if (wasOpen.contains (subfolder.getFullPathName()))
                child->setOpen (true);
        }

        item->scanned = true;
    }

    // A selection already waiting is the newer wish and is not overwritten; handleAsyncUpdate()
    // applies either one afterwards.
    if (selected != juce::File() && pendingSelection == juce::File())
        pendingSelection = selected;

    item->treeHasChanged();
}

SampleFolderTree::FolderItem* SampleFolderTree::findItem (const juce::File& folder) const
{
    if (rootItem == nullptr || (folder != rootFolder && ! folder.isAChildOf (rootFolder)))
        return nullptr;

    auto* item = rootItem.get();

    // Goes down one level at a time: from root "S" to "S/Drums/Kicks" it passes "Drums". A level
    // not listed yet ends the search with null.
    while (item != nullptr && item->getFolder() != folder)
    {
        FolderItem* next = nullptr;

        for (int i = 0; i < item->getNumSubItems() && next == nullptr; ++i)
            if (auto* child = dynamic_cast<FolderItem*> (item->getSubItem (i)))
                if (folder == child->getFolder() || folder.isAChildOf (child->getFolder()))
                    next = child;

        item = next;
    }

    return item;
}

void SampleFolderTree::selectQuietly (FolderItem& item)
{
    const juce::ScopedValueSetter<bool> silent (quiet, true);
    clearSelectedItems();
    item.setSelected (true, true);
}

void SampleFolderTree::setSelectedFolder (const juce::File& folder)
{
    // Replaces any earlier wish, and stays set until the folder is reached or turns out to be
    // missing.
    pendingSelection = folder;
    applyPendingSelection();
}

void SampleFolderTree::applyPendingSelection()
{
    if (pendingSelection == juce::File() || rootItem == nullptr)
        return;

    // Opens the folders on the way; those not listed yet are scanned and the rest follows.
    auto* item = rootItem.get();

    while (item != nullptr && item->getFolder() != pendingSelection)
    {
        if (! item->isOpen())
        {
            const juce::ScopedValueSetter<bool> silent (quiet, true);
            // Opening an unlisted folder queues its scan, so the loop can go on from there once
            // the result is applied.
            item->setOpen (true);
        }

        FolderItem* next = nullptr;

        for (int i = 0; i < item->getNumSubItems() && next == nullptr; ++i)
            if (auto* child = dynamic_cast<FolderItem*> (item->getSubItem (i)))
                if (pendingSelection == child->getFolder() ||
                    pendingSelection.isAChildOf (child->getFolder()))
                    next = child;

        // In a folder not listed yet the wish is kept, and the next handleAsyncUpdate() tries
        // again from the root.
        if (next == nullptr)
        {
            if (item->scanned)
                pendingSelection = juce::File(); // not there: nothing to select
            return;
        }

        item = next;
    }

    if (item != nullptr)
    {
        selectQuietly (*item);
        pendingSelection = juce::File();
    }
}

juce::File SampleFolderTree::getSelectedFolder() const
{
    // With nothing selected the item is null, the cast gives null too, and an empty File is
    // returned.
    if (auto* item = dynamic_cast<FolderItem*> (getSelectedItem (0)))
        return item->getFolder();

    return {};
}

void SampleFolderTree::setItemHeight (int newHeight)
{
    itemHeight = newHeight;

    // The items read itemHeight through getItemHeight(), so the tree has to lay itself out again
    // to show the new value.
    if (rootItem != nullptr)
        rootItem->treeHasChanged();
}
