/*
 * Sums up a control's macro targets on one button and passes a click to an opener function
 * installed from elsewhere. The row keeps no list of its own: tree callbacks end in refresh(),
 * which reads the targets again and rebuilds text and tooltip. It listens to the control node and
 * to its MacroTargets child, which observeTargets() looks up anew when the control gains a child.
 * The opener is static and shared by the rows, so it has to be installed before a click has an
 * effect.
 */
#include "MacroTargetPropertyComponent.h"

#include "Common/Services/MacroTargetNodes.h"

#include <Parameters/Identifiers.h>
#include <Parameters/LinkIDs.h>
#include <Parameters/ParameterTables.h>

namespace
{
// A function-local static is built on first use, so an opener can be installed even while other
// statics are still being initialised.
MacroTargetPropertyComponent::BuilderOpener& macroTargetRowOpener()
{
    static MacroTargetPropertyComponent::BuilderOpener opener;
    return opener;
}
} // namespace

juce::String describeMacroTarget (const juce::String& targetID)
{
    if (targetID.startsWith ("seqLane:"))
        return describeStepSequencerTarget (targetID);

    if (targetID.startsWith ("patternLane:"))
        return describePatternGridTarget (targetID);

    // The first match in index order wins. Either form of the name is accepted, and a parameter
    // with an empty display name is shown by its id.
    for (int i = 0; i < kPresetParameterCount; ++i)
    {
        const auto& displayName = getParameterDisplayName (i);
        const auto id = getParameterIdentifier (i).toString();

        if (id == targetID || displayName == targetID)
            return displayName.isNotEmpty() ? displayName : id;
    }

    return targetID;
}

//==============================================================================
MacroTargetPropertyComponent::MacroTargetPropertyComponent (const juce::ValueTree& control,
                                                            const juce::ValueTree& gui)
    : juce::PropertyComponent ("Macro Targets", 25)
    , controlNode (control)
    , guiTree (gui)
{
    addAndMakeVisible (button);
    button.onClick = [this] { showMacroBuilder(); };

    // An invalid node gets no listeners, but the refresh() below still gives the button its text.
    if (controlNode.isValid())
    {
        controlNode.addListener (this);
        observeTargets();
    }

    refresh();
}

MacroTargetPropertyComponent::~MacroTargetPropertyComponent()
{
    controlNode.removeListener (this);
    observedTargets.removeListener (this);
}

void MacroTargetPropertyComponent::setBuilderOpener (BuilderOpener opener)
{
    macroTargetRowOpener() = std::move (opener);
}

void MacroTargetPropertyComponent::observeTargets()
{
    // Removing first keeps a single registration across repeated calls. If the child does not
    // exist yet, observedTargets becomes an invalid tree that reports nothing until
    // valueTreeChildAdded() looks again.
    observedTargets.removeListener (this);
    observedTargets = controlNode.getChildWithName (IDs::MacroTargets);
    observedTargets.addListener (this);
}

void MacroTargetPropertyComponent::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    // Only a direct child of the control can be a new MacroTargets node; a target added deeper
    // needs just the new text.
    if (parent == controlNode)
        observeTargets();

    refresh();
}

void MacroTargetPropertyComponent::refresh()
{
    const auto count = getMacroTargetCount (controlNode);
    juce::StringArray labels;

    for (const auto& target : controlNode.getChildWithName (IDs::MacroTargets))
        if (const auto id = target[IDs::parameterID].toString(); id.isNotEmpty())
            labels.add (describeMacroTarget (id));

    auto text = count > 0 ? "Edit Targets (" + juce::String (count) + ")" : juce::String ("Add Macro Target");

    // With four labels the text names the first two and ends in " +2"; the tooltip lists all four.
    if (count > 0 && ! labels.isEmpty())
    {
        text << ": " << labels[0];

        if (labels.size() == 2)
            text << ", " << labels[1];
        else if (labels.size() > 2)
            text << ", " << labels[1] << " +" << (labels.size() - 2);
    }

    button.setButtonText (text);
    button.setTooltip (labels.isEmpty() ? juce::String ("No macro targets") : labels.joinIntoString (", "));
}

void MacroTargetPropertyComponent::resized()
{
    // A row 310 wide gives 192 (192.2 cut), so the button starts at 118 and the inset of 2 leaves
    // it 188 wide at 120.
    const auto width = (int) (getWidth() * 0.62);
    button.setBounds (juce::Rectangle<int> (getWidth() - width, 0, width, getHeight()).reduced (2));
}

void MacroTargetPropertyComponent::showMacroBuilder()
{
    // The macro builder installs the opener of its own window; without it there is nothing to open.
    if (macroTargetRowOpener() == nullptr)
        return;

    // The opener may keep the callback longer than the row lives, so it captures a SafePointer,
    // which turns null on deletion, instead of this.
    juce::Component::SafePointer<MacroTargetPropertyComponent> row (this);
    macroTargetRowOpener() (controlNode, guiTree,
                            [row]
                            {
                                if (row != nullptr)
                                    row->refresh();
                            });
}
