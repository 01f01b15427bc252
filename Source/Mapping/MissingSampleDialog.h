#pragma once

#include "Common/Services/AppDialogs.h"
#include "Mapping/FolderScanThread.h"
#include "Mapping/MissingSampleList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <unordered_set>
#include <vector>

class SamplerProcessor;

/**
    Lists the samples whose files are missing and points them at new files: one at a time through
    a file chooser, or all at once by scanning a folder tree on a thread of its own behind a modal
    progress window. Each relink is its own undo step "Set Sample File"; the sound engine is not
    reloaded here.

    Shown inside a juce::DialogWindow, which it closes (modal result closeResult) when no sample is
    missing any more or when "Cancel" is pressed. A scan still running when the dialog goes is
    stopped. Message thread only.
*/
class MissingSampleDialog : public juce::Component, private juce::AsyncUpdater
{
public:
    /** The modal result the dialog closes its window with. */
    static constexpr int closeResult = 1234;

    /** Lists the processor's missing samples now; choosers and the progress window go through
        the dialogs, which must outlive the dialog. */
    MissingSampleDialog (SamplerProcessor* processor, AppDialogs& dialogs);
    ~MissingSampleDialog() override;

    /** Asks for a file for the sample; a chosen existing file relinks it. */
    void launchChooserForSample (SampleParameters& sample);

    /** Asks for a folder and relinks every missing sample found below it. */
    void scanFolderForSamples();

    /** The samples still missing, in the order they were found. */
    const std::vector<SampleParameters*>& getMissingSamples() const noexcept { return missing; }

    /** True from the start of a folder scan until its results have been applied. */
    bool isScanning() const noexcept { return scan != nullptr; }

    /** The list of the current layout. */
    MissingSampleList* getList() const noexcept { return list.get(); }

    void resized() override;

private:
    void startScan (const juce::File& folder);
    void handleAsyncUpdate() override;
    void relink (SampleParameters& sample, const juce::File& file);
    std::unordered_set<const SampleParameters*> samplesInProject() const;
    void closeDialog();

    SamplerProcessor* processor;
    AppDialogs& dialogs;
    std::vector<SampleParameters*> missing;

    juce::Label title;
    std::unique_ptr<MissingSampleList> list;
    juce::TextButton chooseButton, scanButton, cancelButton;

    // The running scan and its window; the window outlives the thread's run.
    std::unique_ptr<AppDialogs::ProgressWindow> progressWindow;
    std::unique_ptr<FolderScanThread> scan;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingSampleDialog)
};
