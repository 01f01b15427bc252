#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/**
    The open batches of sample additions, kept per PRESET tree. The program and the engine each
    wrap the same tree in objects of their own, so a batch belongs to the tree: every member over
    that tree sees it open, and each is told once when the outermost batch over it closes.
    Batches open and close on the message thread; members may come and go on any thread (a
    host may build a plug-in's objects elsewhere), so the lists are locked.
*/
class SampleBatches
{
public:
    /** An object over one preset tree that wants to know when a batch over it ends. */
    class Member
    {
    public:
        virtual ~Member() = default;

        /** The PRESET tree the member stands for. */
        virtual juce::ValueTree getBatchTree() const = 0;

        /** The outermost batch over the member's tree has closed. */
        virtual void sampleBatchEnded() = 0;
    };

    /** Members join on construction and leave before they are destroyed. */
    static void join (Member& member);
    static void leave (Member& member);

    /** Opens a batch over the tree; batches nest. */
    static void open (const juce::ValueTree& presetTree);

    /** Closes one batch; closing the outermost tells every member over the tree. */
    static void close (const juce::ValueTree& presetTree);

    /** True while at least one batch over the tree is open. */
    static bool isOpen (const juce::ValueTree& presetTree);

private:
    struct OpenBatch
    {
        juce::ValueTree tree;
        int depth = 0;
    };

    struct Registry
    {
        juce::CriticalSection lock;
        std::vector<Member*> members;
        std::vector<OpenBatch> open;
    };

    static Registry& registry();
    static OpenBatch* find (const juce::ValueTree& presetTree);
    static bool isJoined (Member& member);
};
