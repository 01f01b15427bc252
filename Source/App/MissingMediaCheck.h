#pragma once

#include "App/SampleResolveThread.h"
#include "Common/Services/AppDialogs.h"

#include <functional>
#include <vector>

class SamplerProcessor;

/**
    After a project was opened, finds the samples and the interface images whose files are gone
    and points them at their files again: samples by a search of the project folder the user
    agrees to (behind a progress window the message thread waits on), images at once from the GUI
    assets folder and the project folder. What is still missing of the samples is listed in the
    missing-sample dialog; missing images are left as they are, unreported.

    It owns no project state: it reaches the engine, the tree and the main component's
    just-loaded flag through its hooks. Message thread only.
*/
class MissingMediaCheck
{
public:
    struct Hooks
    {
        /** The engine's sampler; may return null. */
        std::function<SamplerProcessor*()> sampler;
        /** The project's GUI tree; invalid when there is none. */
        std::function<juce::ValueTree()> guiTree;
        /** The folder of the project file edited last; an empty File when there is none. */
        std::function<juce::File()> projectFolder;
        std::function<bool()> isProjectJustLoaded;
        /** Stops the checks until the next project is opened. */
        std::function<void()> clearProjectJustLoaded;
    };

    /** The dialogs must outlive this. */
    MissingMediaCheck (Hooks hooks, AppDialogs& dialogs);

    /** Only while the project was just loaded: offers the search when samples are missing and the
        project has a folder, applies what it found, shows the dialog for the rest, then checks the
        images. True when samples are still missing; false when none are or the user declined. */
    bool checkForMissingSamples();

    /** Shows the missing-sample dialog when samples are missing, without asking or searching
        first (the start-up load, which must not wait). True when it was shown. */
    bool showMissingSampleDialogIfAny();

    /** Relinks the images of the knobs, meters, faders and static images whose files are gone
        (no undo). True when some are still missing. */
    bool checkForMissingAssets();

    /** The node types whose image path is examined, and that property; none for other types. */
    static const juce::Identifier* getExaminedImageProperty (const juce::Identifier& nodeType);

private:
    /** Runs the resolver behind its progress window and waits, keeping the messages going; the
        pairs when it ended normally, none otherwise. */
    std::vector<SampleResolveThread::Resolved> resolveSamples (const std::vector<SampleParameters*>& missing,
                                                               const juce::File& folder);
    void showMissingSampleDialog (SamplerProcessor* sampler);

    Hooks hooks;
    AppDialogs& dialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingMediaCheck)
};
