#include "SampleBatches.h"

#include <algorithm>

SampleBatches::Registry& SampleBatches::registry()
{
    static Registry instance;
    return instance;
}

SampleBatches::OpenBatch* SampleBatches::find (const juce::ValueTree& presetTree)
{
    auto& open = registry().open;
    const auto found =
        std::find_if (open.begin(), open.end(), [&] (const OpenBatch& b) { return b.tree == presetTree; });
    return found != open.end() ? &*found : nullptr;
}

void SampleBatches::join (Member& member)
{
    auto& members = registry().members;
    if (std::find (members.begin(), members.end(), &member) == members.end())
        members.push_back (&member);
}

void SampleBatches::leave (Member& member)
{
    auto& members = registry().members;
    members.erase (std::remove (members.begin(), members.end(), &member), members.end());
}

void SampleBatches::open (const juce::ValueTree& presetTree)
{
    if (auto* batch = find (presetTree))
        ++batch->depth;
    else
        registry().open.push_back ({ presetTree, 1 });
}

void SampleBatches::close (const juce::ValueTree& presetTree)
{
    auto* batch = find (presetTree);
    if (batch == nullptr || --batch->depth > 0)
        return;

    auto& reg = registry();
    const auto tree = batch->tree;
    reg.open.erase (reg.open.begin() + (batch - reg.open.data()));

    // A member told first may destroy another (a preset switch): only members still joined hear it.
    const auto toTell = reg.members;
    for (auto* member : toTell)
        if (std::find (reg.members.begin(), reg.members.end(), member) != reg.members.end() &&
            member->getBatchTree() == tree)
            member->sampleBatchEnded();
}

bool SampleBatches::isOpen (const juce::ValueTree& presetTree) { return find (presetTree) != nullptr; }
