#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/**
    Deletes plug-in instances that the Playground has let go of, on a later turn of the message
    loop than the one that handed them over.

    A hosted VST3 instance keeps the host's side of its plug-in's run loop alive. On Linux the
    message loop takes the file-descriptor callbacks that are due at the start of a turn and then
    calls them one after another; a plug-in's callbacks still run in the turn in which its editor
    went, and they must find that run loop alive. An instance handed over here is deleted only in
    a turn that began after it arrived, when its editor has gone and with it every handler the
    plug-in had given the loop.

    Message thread only.
*/
class PlaygroundInstanceRetirer
{
public:
    PlaygroundInstanceRetirer();

    /** Deletes whatever is still waiting. */
    ~PlaygroundInstanceRetirer();

    /** Takes the instance (processing already stopped, its editor deleted) and deletes it later. */
    void retire (std::unique_ptr<juce::AudioPluginInstance> instance);

    /** Deletes every instance handed over so far, now. */
    void releaseAll();

    /** How many instances wait to be deleted. */
    int getNumWaiting() const noexcept;

private:
    struct Waiting;
    std::shared_ptr<Waiting> waiting;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaygroundInstanceRetirer)
};
