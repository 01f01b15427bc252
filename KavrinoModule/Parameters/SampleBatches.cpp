/*
 * Counts nested batches per tree in one shared registry and calls the members over a tree when its
 * count returns to zero. The private lookup takes no lock itself, so open, close and isOpen hold
 * the registry's lock around it. Each open needs a matching close.
 */
#include "SampleBatches.h"

#include <algorithm>

SampleBatches::Registry& SampleBatches::registry()
{
    static Registry instance;
    return instance;
}

// ValueTree's == compares the shared node, not its contents, so separate wrappers match and a copy
// with equal contents does not. The pointer goes into a vector: use it under the lock and before
// the list changes.
SampleBatches::OpenBatch* SampleBatches::find (const juce::ValueTree& presetTree)
{
    auto& open = registry().open;
    const auto found =
        std::find_if (open.begin(), open.end(), [&] (const OpenBatch& b) { return b.tree == presetTree; });
    return found != open.end() ? &*found : nullptr;
}

bool SampleBatches::isJoined (Member& member)
{
    const juce::ScopedLock sl (registry().lock);
    const auto& members = registry().members;
    return std::find (members.begin(), members.end(), &member) != members.end();
}

void SampleBatches::join (Member& member)
{
    const juce::ScopedLock sl (registry().lock);
    auto& members = registry().members;
    if (std::find (members.begin(), members.end(), &member) == members.end())
        members.push_back (&member);
}

void SampleBatches::leave (Member& member)
{
    const juce::ScopedLock sl (registry().lock);
    auto& members = registry().members;
    members.erase (std::remove (members.begin(), members.end(), &member), members.end());
}

void SampleBatches::open (const juce::ValueTree& presetTree)
{
    const juce::ScopedLock sl (registry().lock);
    if (auto* batch = find (presetTree))
        ++batch->depth;
    else
        registry().open.push_back ({ presetTree, 1 });
}

void SampleBatches::close (const juce::ValueTree& presetTree)
{
    std::vector<Member*> toTell;
    juce::ValueTree tree;

    {
        auto& reg = registry();
        const juce::ScopedLock sl (reg.lock);
        // Opened twice, a tree has depth 2: the first close leaves 1 and returns, the second
        // reaches 0 and goes on. A close with no open batch does nothing.
        auto* batch = find (presetTree);
        if (batch == nullptr || --batch->depth > 0)
            return;

        tree = batch->tree;
        reg.open.erase (reg.open.begin() + (batch - reg.open.data()));
        toTell = reg.members;
    }

    // Told outside the lock: a member told first may destroy another (a preset switch), so
    // only members still joined hear it.
    for (auto* member : toTell)
        if (isJoined (*member) && member->getBatchTree() == tree)
            member->sampleBatchEnded();
}

bool SampleBatches::isOpen (const juce::ValueTree& presetTree)
{
    const juce::ScopedLock sl (registry().lock);
    return find (presetTree) != nullptr;
}
