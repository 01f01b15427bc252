/*
 * Checks the functions that find, create and remove the preset children of an instrument node.
 * Such children may stand among others, so a preset position is not the same as a child index, and
 * the shared sample instrument is laid out to make the two differ. The tests cover selection by a
 * stored index, returning or appending a preset at a position, and removal that leaves the other
 * children alone. Nodes are told apart by identity or by a type and name text.
 */
#include <Parameters/Identifiers.h>
#include <Parameters/PresetNodes.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::ValueTree namedNode (const juce::Identifier& type, const juce::String& name)
{
    juce::ValueTree node (type);
    node.setProperty (IDs::presetName, name, nullptr);
    return node;
}

// Presets "A" (PRESET), "B" (FX_PRESET), "C" (lower-case "preset"), with other children
// in front of, between and after them.
juce::ValueTree makeMixedInstrument()
{
    // The children are at 0 to 5 and the presets among them at 1, 3 and 4, so preset position 1 is
    // child 3. The other nodes carry a name too, which makes a wrong pick readable in the failure
    // text.
    juce::ValueTree instrument (IDs::INSTRUMENT);
    instrument.appendChild (namedNode ("MACROS", "not a preset"), nullptr);
    instrument.appendChild (namedNode (IDs::PRESET, "A"), nullptr);
    instrument.appendChild (namedNode ("EXPANSION_RUNTIME", "not a preset"), nullptr);
    instrument.appendChild (namedNode (IDs::FX_PRESET, "B"), nullptr);
    instrument.appendChild (namedNode ("preset", "C"), nullptr);
    instrument.appendChild (namedNode (IDs::LAYER, "not a preset"), nullptr);
    return instrument;
}

juce::String nameOf (const juce::ValueTree& preset)
{
    // An invalid node gets a text of its own, so it cannot be mistaken for a preset with an empty
    // name.
    return preset.isValid() ? preset[IDs::presetName].toString() : "<invalid>";
}

std::vector<juce::String> childNames (const juce::ValueTree& instrument)
{
    std::vector<juce::String> names;

    for (const auto& child : instrument)
        names.push_back (child.getType().toString() + ":" + nameOf (child));

    return names;
}
} // namespace

TEST (PresetNodes, SelectedPresetCountsOnlyPresetChildrenAndFallsBackToTheFirst)
{
    // Indexes 3 and 5 are valid child positions but lie past the three presets. Code that counted
    // children would return "B" or the layer for them instead of "A".
    const struct
    {
        juce::var index;
        const char* expected;
    } cases[] = {
        { {}, "A" },                                          // missing counts as 0
        { 0, "A" },   { 1, "B" },  { 2, "C" },   { -3, "A" }, // negative counts as 0
        { 3, "A" }, // past the end (the instrument has six children, three presets)
        { 5, "A" },   { 99, "A" }, { "1", "B" }, // text from a file reads as its number
        { 1.9, "B" },                            // a fraction is truncated
    };

    for (const auto& c : cases)
    {
        auto instrument = makeMixedInstrument();

        // A void index stands for a missing property, so nothing is written in that case.
        if (! c.index.isVoid())
            instrument.setProperty (IDs::selectedPresetIndex, c.index, nullptr);

        EXPECT_EQ (nameOf (findSelectedPresetNode (instrument)), c.expected) << c.index.toString();
    }
}

TEST (PresetNodes, SelectedPresetIsInvalidWithoutPresetsOrInstrument)
{
    // Index 0 is valid as a number here and the instrument has a child, but that child is a layer,
    // so there is no first preset to fall back to.
    juce::ValueTree instrument (IDs::INSTRUMENT);
    instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    instrument.appendChild (namedNode (IDs::LAYER, "not a preset"), nullptr);

    EXPECT_FALSE (findSelectedPresetNode (instrument).isValid());
    EXPECT_FALSE (findSelectedPresetNode (juce::ValueTree (IDs::INSTRUMENT)).isValid());
    EXPECT_FALSE (findSelectedPresetNode ({}).isValid());
}

TEST (PresetNodes, FindOrCreateReturnsAnExistingPresetByPresetPosition)
{
    auto instrument = makeMixedInstrument();
    const auto before = childNames (instrument);

    // ValueTree equality compares identity, not content, so these lines prove that the existing
    // node itself comes back and not a copy. The child list compared below shows that the name
    // "New" was not applied.
    EXPECT_EQ (findOrCreatePresetAt (instrument, 0, "New"), instrument.getChild (1));
    EXPECT_EQ (findOrCreatePresetAt (instrument, 1, "New"), instrument.getChild (3));
    EXPECT_EQ (findOrCreatePresetAt (instrument, 2, "New"), instrument.getChild (4));
    EXPECT_EQ (childNames (instrument), before);
}

TEST (PresetNodes, FindOrCreateAppendsADefaultPresetWhenThereAreTooFew)
{
    auto instrument = makeMixedInstrument();
    // Position 3 is the first one after the three presets, so this call has to append.
    const auto created = findOrCreatePresetAt (instrument, 3, "Fourth");

    ASSERT_TRUE (created.isValid());
    EXPECT_EQ (created.getParent(), instrument);
    EXPECT_EQ (instrument.indexOf (created), instrument.getNumChildren() - 1);
    EXPECT_TRUE (created.hasType (IDs::PRESET));
    EXPECT_EQ (nameOf (created), "Fourth");
    EXPECT_EQ (created.getNumChildren(), 0);
    // A default preset: its sound settings are there, not only the name.
    EXPECT_TRUE (created.hasProperty (IDs::filterCutoff));
    EXPECT_TRUE (created.hasProperty (IDs::synthMode));

    // The next position now exists; the one after is appended again, one at a time.
    EXPECT_EQ (findOrCreatePresetAt (instrument, 3, "Other"), created);
    // Four presets exist by now. Asking for position 7 adds a single one, which lands at position
    // 4, and the gap is not filled: six children plus two new ones make eight.
    EXPECT_EQ (nameOf (findOrCreatePresetAt (instrument, 7, "Far")), "Far");
    EXPECT_EQ (instrument.getNumChildren(), 8);

    EXPECT_FALSE (findOrCreatePresetAt ({}, 0, "Nowhere").isValid());
}

TEST (PresetNodes, RemovingPresetsKeepsEveryOtherChildInOrder)
{
    auto instrument = makeMixedInstrument();
    // Holds the child index reported for each removal. Going forwards instead would give 1, 2, 2,
    // because the later presets move down after each step.
    std::vector<int> removedAt;

    struct Recorder : juce::ValueTree::Listener
    {
        std::vector<int>& removed;
        explicit Recorder (std::vector<int>& r)
            : removed (r)
        {
        }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int index) override
        {
            removed.push_back (index);
        }
    } recorder (removedAt);

    // The listener belongs to this ValueTree object, so it is added to the same variable that is
    // passed on. It is taken off again before the recorder goes out of scope.
    instrument.addListener (&recorder);
    removeAllPresetNodes (instrument);
    instrument.removeListener (&recorder);

    EXPECT_EQ (childNames (instrument),
               (std::vector<juce::String>{ "MACROS:not a preset", "EXPANSION_RUNTIME:not a preset",
                                           "LAYER:not a preset" }));
    // From the last to the first, so listeners see positions that stay valid.
    EXPECT_EQ (removedAt, (std::vector<int>{ 4, 3, 1 }));
}
