/*
 * Turns one designed control into a macro that drives several parameters, and provides the panel
 * in which its targets and motion are edited. All lasting state is in the control's ValueTree
 * node: the constructor converts the node, the menus and buttons change its MacroTargets child,
 * and rebuild then makes the property rows afresh from the tree. Each of these edits opens its own
 * undo transaction first, then calls onTargetsChanged so the opener can refresh. The menus turn
 * preset parameters, sequencer lanes and grid lanes into target id strings, which all end in
 * addTarget. The install and uninstall functions connect the builder to its two openers.
 */
#include "SynthEditor/MacroBuilderComponent.h"

#include "Common/PropertyRows/MacroTargetPropertyComponent.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"
#include "Common/Services/AppDialogs.h"
#include "Common/Services/MacroTargetNodes.h"

#include <GUI/DesignWrapper.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/LinkIDs.h>
#include <Parameters/ParameterTables.h>

namespace
{
const juce::String macroBuilderDefaultHint ("Add Sampler, Synth, or FX targets above.");

// The control's MacroTargets child, appended through the undo manager when missing.
juce::ValueTree macroBuilderTargetsOf (juce::ValueTree control)
{
    return getOrCreateMacroTargets (control, KUndoManager::getInstance());
}

// Fills in a default without touching a value the node already holds, so that opening the builder
// again keeps earlier settings. When the property exists nothing is written, and the undo manager
// gets no action.
void macroBuilderSetIfAbsent (juce::ValueTree& node, const juce::Identifier& name, const juce::var& value)
{
    if (! node.hasProperty (name))
        node.setProperty (name, value, KUndoManager::getInstance());
}

// Gives a ChoicePropertyComponent its values from the same texts it displays, so the tree stores
// the words, such as "Triangle", and not a position in the list. Values and texts match one to
// one, in order.
juce::Array<juce::var> macroBuilderTextValues (const juce::StringArray& texts)
{
    juce::Array<juce::var> values;

    for (const auto& text : texts)
        values.add (text);

    return values;
}

// Indexes into the preset parameter table, by id, for the menus that name table entries.
std::vector<int> macroBuilderIndexesOf (std::initializer_list<const char*> ids)
{
    // The indexes keep the order of the ids given, and that order becomes the order of the menu
    // items.
    std::vector<int> indexes;

    for (const auto* id : ids)
        indexes.push_back (getParameterIndex (id));

    return indexes;
}

// These texts are also the stored values of macroAutomationShape. Changing the wording of one
// leaves nodes that hold the old text without a matching choice, and the default "Sine" set in
// makeMacroControl has to stay in the list.
const juce::StringArray macroBuilderShapes{ "Sine",      "Triangle", "Ramp Up",
                                            "Ramp Down", "Square",   "Sample & Hold" };
// Stored as text in each target's curve property, so the wording matters to existing nodes here
// too, while the order only affects the display.
const juce::StringArray macroBuilderCurves{ "Linear",      "Ease In",     "Ease Out", "S-Curve",
                                            "Exponential", "Logarithmic", "Stepped" };
} // namespace

//==============================================================================
MacroRemoveTargetPropertyComponent::MacroRemoveTargetPropertyComponent (const juce::ValueTree& macroTargets,
                                                                        int targetIndex,
                                                                        std::function<void()> afterClick)
    : juce::ButtonPropertyComponent ("Delete Target", false)
    , targets (macroTargets)
    , index (targetIndex)
    , onClicked (std::move (afterClick))
{
    // The button's text comes from the virtual getButtonText, which the base constructor can't
    // reach in this class, so it is fetched here once the base part is built.
    refresh();
}

void MacroRemoveTargetPropertyComponent::buttonClicked()
{
    // The index was fixed when the row was built, and the list may have become shorter since, for
    // example through an undo. The transaction starts only after this test, so a click on a stale
    // row removes nothing and opens no step.
    if (juce::isPositiveAndBelow (index, targets.getNumChildren()))
    {
        beginUndoTransaction ("Delete Macro Target");
        targets.removeChild (index, KUndoManager::getInstance());
    }

    // Called even when nothing was removed, so that a panel with outdated rows is still rebuilt.
    // In the builder this leads to targetRemoved, which puts the rebuild off until the click is
    // over.
    if (onClicked != nullptr)
        onClicked();
}

//==============================================================================
MacroBuilderComponent::MacroBuilderComponent (const juce::ValueTree& control, bool automation,
                                              const juce::ValueTree& gui)
    : controlNode (control)
    , guiTree (gui)
    , automationOn (automation)
{
    // Has to be read before makeMacroControl, which overwrites linkID with the control's macro id.
    const auto formerLink = controlNode[IDs::linkID].toString();

    // Opening the builder is one step: the control becomes a macro, and so on.
    beginUndoTransaction ("Macro Builder");
    macroBuilderTargetsOf (controlNode);
    makeMacroControl();

    // Keeps the control's earlier job by making its old link the first thing the macro drives. For
    // example, compIndex 7 linked to "filterCutoff" ends up with linkID "macro:7" and a target for
    // "filterCutoff". An id that starts with "macro:" is left out because the control is then a
    // macro already, and its own link must not become a target.
    if (formerLink.isNotEmpty() && formerLink != "No Link" && ! formerLink.startsWith ("macro:"))
        addMacroTarget (controlNode, formerLink);

    title.setText ("Macro Builder", juce::dontSendNotification);
    title.setFont (juce::Font (22.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, juce::Colours::white);
    description.setText ("Map one knob or slider to multiple sound, synth, and FX parameters with motion, "
                         "range, curves, and synced delays.",
                         juce::dontSendNotification);
    description.setFont (juce::Font (13.0f));
    description.setColour (juce::Label::textColourId, juce::Colour (0xffaab3bd));
    addAndMakeVisible (title);
    addAndMakeVisible (description);

    // The order matters: resized pairs the first six entries with its table of widths and places
    // the close button separately.
    buttons = { &addSamplerButton, &addSynthButton, &addFXButton, &staggerButton,
                &noStaggerButton,  &clearButton,    &closeButton };

    for (auto* button : buttons)
        addAndMakeVisible (*button);

    // The menu is created at each click, so the sequencer and grid lanes in it reflect the design
    // tree as it is at that moment.
    addSamplerButton.onClick = [this] { showMenu (createSamplerMenu(), addSamplerButton); };
    addSynthButton.onClick = [this] { showMenu (createSynthMenu(), addSynthButton); };
    addFXButton.onClick = [this] { showMenu (createFXMenu(), addFXButton); };
    // Spaces the targets 5 ms apart in list order, while the next button uses a step of 0 to set
    // every delay back to zero.
    staggerButton.onClick = [this] { staggerTargets (5.0); };
    noStaggerButton.onClick = [this] { staggerTargets (0.0); };
    clearButton.onClick = [this] { clearTargets(); };
    closeButton.onClick = [this]
    {
        if (onClose != nullptr)
            onClose();
    };

    addAndMakeVisible (panel);
    rebuild();
    // Comes last because setting the size calls resized, which needs the button list filled.
    setSize (860, 620);
}

MacroBuilderComponent::~MacroBuilderComponent() = default;

// Marks the control as a macro and links it to itself by component index, so compIndex 7 gives
// "macro:7". It opens no transaction, so the caller must have begun one for these writes to belong
// to. It can run repeatedly: the motion settings are only filled in where absent.
void MacroBuilderComponent::makeMacroControl()
{
    auto* undo = KUndoManager::getInstance();
    controlNode.setProperty (IDs::isMacroControl, true, undo);
    controlNode.setProperty (IDs::linkID, "macro:" + juce::String ((int) controlNode[IDs::compIndex]), undo);

    // A builder opened for automation turns the flag on whatever was stored. Otherwise a stored
    // value stays, and only a node without the flag gets false.
    if (automationOn)
        controlNode.setProperty (IDs::macroAutomationEnabled, true, undo);
    else
        macroBuilderSetIfAbsent (controlNode, IDs::macroAutomationEnabled, false);

    macroBuilderSetIfAbsent (controlNode, IDs::macroAutomationShape, "Sine");
    macroBuilderSetIfAbsent (controlNode, IDs::macroAutomationRateHz, 0.25);
    macroBuilderSetIfAbsent (controlNode, IDs::macroAutomationDepth, 1.0);
    macroBuilderSetIfAbsent (controlNode, IDs::macroAutomationCenter, 0.5);
    macroBuilderSetIfAbsent (controlNode, IDs::macroAutomationPhase, 0.0);
}

//==============================================================================
void MacroBuilderComponent::addTarget (const juce::String& targetID)
{
    beginUndoTransaction ("Add Macro Target");
    // Repeated here because an undo since the builder was opened may have taken the macro flag and
    // link off the control again. It shares the transaction with the new target, so one undo
    // reverts both.
    makeMacroControl();
    addMacroTarget (controlNode, targetID);
    rebuild();

    if (onTargetsChanged != nullptr)
        onTargetsChanged();
}

void MacroBuilderComponent::staggerTargets (double stepMs)
{
    auto targets = controlNode.getChildWithName (IDs::MacroTargets);

    if (! targets.isValid())
        return;

    beginUndoTransaction ("Stagger Macro Targets");

    // The first target always gets 0 and each later one a further step: with 5 ms, three targets
    // get 0, 5 and 10. Delays set by hand are overwritten, and the order of the children decides
    // who comes first.
    for (int i = 0; i < targets.getNumChildren(); ++i)
        targets.getChild (i).setProperty (IDs::delayMs, (double) i * stepMs, KUndoManager::getInstance());

    rebuild();

    if (onTargetsChanged != nullptr)
        onTargetsChanged();
}

void MacroBuilderComponent::clearTargets()
{
    auto targets = controlNode.getChildWithName (IDs::MacroTargets);

    // With nothing to remove, it returns before a transaction is opened or the owner is told of a
    // change.
    if (! targets.isValid() || targets.getNumChildren() == 0)
        return;

    beginUndoTransaction ("Clear Macro Targets");
    targets.removeAllChildren (KUndoManager::getInstance());
    rebuild();

    if (onTargetsChanged != nullptr)
        onTargetsChanged();
}

void MacroBuilderComponent::targetRemoved()
{
    // The click came from a row of the panel: rebuilding now would delete that row inside
    // its own click, so the rebuild runs once the click has returned.
    juce::Component::SafePointer<MacroBuilderComponent> safeThis (this);
    // The builder may be closed before the message is delivered, so the callback holds a
    // SafePointer instead of a plain this and does nothing once the component is gone.
    juce::MessageManager::callAsync (
        [safeThis]
        {
            if (safeThis == nullptr)
                return;

            safeThis->rebuild();

            // Tested again because the rebuild ran in between. The owner is told last, when the
            // panel already matches the tree.
            if (safeThis != nullptr && safeThis->onTargetsChanged != nullptr)
                safeThis->onTargetsChanged();
        });
}

//==============================================================================
void MacroBuilderComponent::rebuild()
{
    // Deletes all existing rows, so rebuild must never run from inside a callback of one of them.
    // The new rows are created with new and handed to the panel, which owns them from addSection
    // on.
    panel.clear();
    auto* undo = KUndoManager::getInstance();

    juce::Array<juce::PropertyComponent*> motion;
    // The rows are bound to tree properties through the undo manager, so an edit goes straight
    // into the node. These edits don't pass through onTargetsChanged, which is called only when
    // targets are added, removed, cleared or staggered.
    motion.add (new juce::BooleanPropertyComponent (
        controlNode.getPropertyAsValue (IDs::macroAutomationEnabled, undo), "Automate Movement", "On"));
    motion.add (new juce::ChoicePropertyComponent (
        controlNode.getPropertyAsValue (IDs::macroAutomationShape, undo), "Movement Shape",
        macroBuilderShapes, macroBuilderTextValues (macroBuilderShapes)));
    motion.add (
        new ThumbSliderPropertyComponent (controlNode.getPropertyAsValue (IDs::macroAutomationRateHz, undo),
                                          "Rate", 0.01, 40.0, 0.01, 0.5, false, " Hz"));
    motion.add (
        new ThumbSliderPropertyComponent (controlNode.getPropertyAsValue (IDs::macroAutomationDepth, undo),
                                          "Depth", 0.0, 1.0, 0.001, 1.0, false, {}));
    motion.add (
        new ThumbSliderPropertyComponent (controlNode.getPropertyAsValue (IDs::macroAutomationCenter, undo),
                                          "Center", 0.0, 1.0, 0.001, 1.0, false, {}));
    motion.add (
        new ThumbSliderPropertyComponent (controlNode.getPropertyAsValue (IDs::macroAutomationPhase, undo),
                                          "Phase", 0.0, 360.0, 1.0, 1.0, false, " deg"));
    panel.addSection ("Motion Automation", motion, true);

    auto targets = macroBuilderTargetsOf (controlNode);

    if (targets.getNumChildren() == 0)
    {
        // The text row needs a property to bind to, so the hint is stored in the control node
        // itself. It is written only if absent, and shown only while the target list is empty.
        macroBuilderSetIfAbsent (controlNode, IDs::macroBuilderHint, macroBuilderDefaultHint);
        juce::Array<juce::PropertyComponent*> hint;
        hint.add (new juce::TextPropertyComponent (
            controlNode.getPropertyAsValue (IDs::macroBuilderHint, undo), "Targets", 128, false, false));
        panel.addSection ("Macro Targets", hint, true);
    }

    juce::Component::SafePointer<MacroBuilderComponent> safeThis (this);

    for (int i = 0; i < targets.getNumChildren(); ++i)
    {
        auto target = targets.getChild (i);
        juce::Array<juce::PropertyComponent*> rows;
        // The row remembers its position, not its target, so the numbers are right only until the
        // list changes. After deleting target 0 of three, the old rows 1 and 2 would point one too
        // far, which is why a removal is followed by a rebuild.
        rows.add (new MacroRemoveTargetPropertyComponent (targets, i,
                                                          [safeThis]
                                                          {
                                                              if (safeThis != nullptr)
                                                                  safeThis->targetRemoved();
                                                          }));
        rows.add (new juce::BooleanPropertyComponent (target.getPropertyAsValue (IDs::enabled, undo),
                                                      "Enabled", "On"));
        rows.add (new ThumbSliderPropertyComponent (target.getPropertyAsValue (IDs::minValue, undo),
                                                    "Minimum", 0.0, 1.0, 0.001, 1.0, false, {}));
        rows.add (new ThumbSliderPropertyComponent (target.getPropertyAsValue (IDs::maxValue, undo),
                                                    "Maximum", 0.0, 1.0, 0.001, 1.0, false, {}));
        rows.add (new juce::BooleanPropertyComponent (target.getPropertyAsValue (IDs::invert, undo), "Invert",
                                                      "On"));
        rows.add (new juce::ChoicePropertyComponent (target.getPropertyAsValue (IDs::curve, undo), "Curve",
                                                     macroBuilderCurves,
                                                     macroBuilderTextValues (macroBuilderCurves)));
        rows.add (new ThumbSliderPropertyComponent (target.getPropertyAsValue (IDs::delayMs, undo),
                                                    "Sync Delay", 0.0, 5000.0, 0.1, 0.35, false, " ms"));
        rows.add (new ThumbSliderPropertyComponent (target.getPropertyAsValue (IDs::slewMs, undo),
                                                    "Slew / Glide", 0.0, 5000.0, 0.1, 0.35, false, " ms"));
        // The section title is derived from the target's parameter id at build time, and the
        // section starts open.
        panel.addSection (describeMacroTarget (target[IDs::parameterID].toString()), rows, true);
    }
}

void MacroBuilderComponent::resized()
{
    // At the initial 860 by 620, the margin leaves 824 by 584. The header takes 66, the button row
    // 38 and the gap 8, so the panel gets the remaining 472 in height.
    auto area = getLocalBounds().reduced (18);

    auto header = area.removeFromTop (66);
    title.setBounds (header.removeFromTop (30));
    description.setBounds (header);

    auto row = area.removeFromTop (38);
    // Taken from the right before the other buttons are placed, so the close button keeps its
    // place at the edge. Of 824, 728 remain for the six widths, which add up to 644.
    auto closeStrip = row.removeFromRight (96);
    const int widths[] = { 108, 104, 92, 112, 112, 116 };

    for (size_t i = 0; i < 6; ++i)
        buttons[i]->setBounds (row.removeFromLeft (widths[i]).reduced (2));

    closeButton.setBounds (closeStrip.reduced (2));

    area.removeFromTop (8);
    panel.setBounds (area);
}

//==============================================================================
void MacroBuilderComponent::showMenu (juce::PopupMenu menu, juce::Component& anchor)
{
    // Returns at once, before the user has chosen. The chosen item's own callback does the work,
    // so no result is handled here.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor));
}

void MacroBuilderComponent::addParameterItem (juce::PopupMenu& menu, const juce::String& menuTitle,
                                              const std::vector<int>& indexes)
{
    std::vector<std::pair<juce::String, juce::String>> items;

    for (const auto index : indexes)
    {
        // Entries outside the parameter table are dropped here, as are those without an id or a
        // display name below, so one unusable entry costs only its own item and not the whole
        // submenu.
        if (! juce::isPositiveAndBelow (index, kPresetParameterCount))
            continue;

        const auto id = getParameterIdentifier (index).toString();
        const auto& name = getParameterDisplayName (index);

        if (id.isNotEmpty() && name.isNotEmpty())
            items.emplace_back (id, name);
    }

    addRawParameterSubMenu (menu, menuTitle, items);
}

void MacroBuilderComponent::addParameterCategory (juce::PopupMenu& menu, ParameterCategory category)
{
    const auto indexes = getParameterIndicesInCategory (category);
    addParameterItem (menu, getParameterCategoryName (category), { indexes.begin(), indexes.end() });
}

// Common end of all the parameter submenus: takes pairs of target id and label as they are, with
// no lookup in the table. Choosing an item passes its id to addTarget.
void MacroBuilderComponent::addRawParameterSubMenu (
    juce::PopupMenu& menu, const juce::String& menuTitle,
    const std::vector<std::pair<juce::String, juce::String>>& items)
{
    juce::PopupMenu sub;
    juce::Component::SafePointer<MacroBuilderComponent> safeThis (this);

    for (const auto& [id, label] : items)
        sub.addItem (label,
                     [safeThis, targetID = id]
                     {
                         // The menu is asynchronous and can outlast the builder, so the item
                         // checks that it still exists. The id is captured by value for the same
                         // reason.
                         if (safeThis != nullptr)
                             safeThis->addTarget (targetID);
                     });

    // A submenu whose entries were all dropped is left out instead of appearing empty.
    if (sub.getNumItems() > 0)
        menu.addSubMenu (menuTitle, sub);
}

// Offers whole lanes and single steps as targets, read from the design tree. The ids are built
// from the component index: "seqLane:3" is a full sequencer lane and "seqLane:3:step:0" its first
// step, while "patternLane:4:1" is the second lane of grid 4. Without a valid tree the menu gets
// no lane entries.
void MacroBuilderComponent::addSequencerLaneSubMenu (juce::PopupMenu& menu)
{
    if (! guiTree.isValid())
        return;

    juce::Component::SafePointer<MacroBuilderComponent> safeThis (this);
    const auto itemFor = [safeThis] (const juce::String& targetID)
    {
        // The returned callback owns copies of the pointer and the id, because it runs long after
        // this function has ended. addSteps may hold itemFor by reference, since it is only used
        // while the menus are being built.
        return [safeThis, targetID]
        {
            if (safeThis != nullptr)
                safeThis->addTarget (targetID);
        };
    };
    const auto addSteps = [&itemFor] (juce::PopupMenu& into, const juce::String& label,
                                      const juce::String& laneID, int numSteps)
    {
        juce::PopupMenu steps;

        // Steps are numbered from 1 for the user but from 0 in the id, so "Step 1" on lane
        // "seqLane:3" gives "seqLane:3:step:0".
        for (int k = 1; k <= numSteps; ++k)
            steps.addItem ("Step " + juce::String (k), itemFor (laneID + ":step:" + juce::String (k - 1)));

        into.addSubMenu (label + " Steps", steps);
    };

    juce::PopupMenu sequencers, grids;

    for (const auto& node : guiTree)
    {
        const int compIndex = node.getProperty (IDs::compIndex, -1);

        // The ids address a lane by its component index, so a node that has none, read as -1,
        // can't be offered.
        if (compIndex < 0)
            continue;

        if (node.hasType (IDs::StepSequencer))
        {
            const auto label = describeSequencerLane (node);
            const auto laneID = "seqLane:" + juce::String (compIndex);
            sequencers.addItem (label + " (All Steps)", itemFor (laneID));

            // Counts come from the file: held to what the designs show.
            if (const int numSteps = readLaneStepCount (node); numSteps > 0)
                addSteps (sequencers, label, laneID, numSteps);
        }
        else if (node.hasType (IDs::PatternGrid))
        {
            const int numLanes = readGridLaneCount (node);
            const int numSteps = readLaneStepCount (node);

            for (int lane = 0; lane < numLanes; ++lane)
            {
                // Each lane's settings are flat properties of the grid node, named by lane number
                // from 0, such as "lane1_label". A lane without a label falls back to its number
                // counted from 1, so lane 1 shows as "Lane 2".
                const auto prefix = "lane" + juce::String (lane);
                const auto laneLabel =
                    node.getProperty (juce::Identifier (prefix + "_label"), "Lane " + juce::String (lane + 1))
                        .toString();
                const auto link = friendlyArpLaneName (
                    node.getProperty (juce::Identifier (prefix + "_linkID"), {}).toString());
                // The dash is given as UTF-8 bytes, so it must go through fromUTF8, because a
                // plain juce::String literal is expected to be ASCII.
                const auto label = "Grid " + juce::String (compIndex) +
                                   juce::String::fromUTF8 (" \xe2\x80\x94 ") + laneLabel + " (" + link + ")";
                const auto laneID = "patternLane:" + juce::String (compIndex) + ":" + juce::String (lane);
                grids.addItem (label + " (All Steps)", itemFor (laneID));
                addSteps (grids, label, laneID, numSteps);
            }
        }
    }

    // Both groups are collected during one pass over the tree and added only if they have items,
    // sequencers first whatever the order of the nodes.
    if (sequencers.getNumItems() > 0)
        menu.addSubMenu ("Sequencer Lanes", sequencers);

    if (grids.getNumItems() > 0)
        menu.addSubMenu ("Pattern Grid Lanes", grids);
}

juce::PopupMenu MacroBuilderComponent::createSamplerMenu()
{
    juce::PopupMenu menu;
    addParameterCategory (menu, ParameterCategory::voicesAndPitch);
    addParameterCategory (menu, ParameterCategory::envelope);
    return menu;
}

juce::PopupMenu MacroBuilderComponent::createSynthMenu()
{
    juce::PopupMenu menu;
    addParameterCategory (menu, ParameterCategory::oscillator);
    addParameterCategory (menu, ParameterCategory::lfo);
    addParameterCategory (menu, ParameterCategory::arpeggiator);
    addSequencerLaneSubMenu (menu);
    return menu;
}

// A shorter choice of effects than the link picker's, its own: the limiter sits under Dynamics.
juce::PopupMenu MacroBuilderComponent::createFXMenu()
{
    juce::PopupMenu menu;
    // The groups up to Output take their labels from the parameter table and lose any id it can't
    // resolve. The raw submenus after them carry their own labels and skip that check, so a
    // misspelt id there would still be offered.
    addParameterItem (menu, "Filter",
                      macroBuilderIndexesOf ({ "filterType", "filterCutoff", "filterSlope" }));
    addParameterItem (
        menu, "Time & Space",
        macroBuilderIndexesOf ({ "delayMix", "delayTimeMSec", "delayFeedbackPct", "delaySync",
                                 "delayDivision", "reverbMix", "reverbSize", "reverbDamping" }));
    addParameterItem (
        menu, "Modulation",
        macroBuilderIndexesOf ({ "chorusMix", "chorusRate", "chorusDepth", "phaserMix", "phaserRate",
                                 "phaserDepth", "phaserFeedback", "phaserCenterFreq" }));
    addParameterItem (menu, "Dynamics",
                      macroBuilderIndexesOf ({ "compressorThreshold", "compressorRatio", "compressorKnee",
                                               "compressorAttack", "compressorRelease", "compressorMakeup",
                                               "compressorMix", "limiterOnOff" }));
    addParameterItem (menu, "Output", macroBuilderIndexesOf ({ "gain" }));
    addRawParameterSubMenu (menu, "Lo-Fi",
                            { { "bitcrusherMix", "Bitcrusher Mix" },
                              { "bitcrusherBits", "Bit Depth" },
                              { "bitcrusherDownsample", "Downsample" } });
    addRawParameterSubMenu (menu, "Ring Modulator",
                            { { "ringModMix", "Ring Mod Mix" },
                              { "ringModFrequency", "Ring Mod Frequency" },
                              { "ringModDepth", "Ring Mod Depth" } });
    addRawParameterSubMenu (menu, "Shimmer",
                            { { "shimmerMix", "Shimmer Mix" },
                              { "shimmerSize", "Shimmer Size" },
                              { "shimmerFeedback", "Shimmer Feedback" } });
    addRawParameterSubMenu (menu, "Stereo Tools",
                            { { "stereoWidth", "Stereo Width" }, { "monoBassHz", "Mono Bass" } });
    return menu;
}

//==============================================================================
void MacroBuilderComponent::installAsMacroEditor (AppDialogs& dialogs)
{
    // The opener keeps a reference to the dialogs object, which must therefore outlive it: call
    // uninstallMacroEditor before that object is destroyed.
    MacroTargetPropertyComponent::setBuilderOpener (
        [&dialogs] (const juce::ValueTree& control, const juce::ValueTree& gui,
                    std::function<void()> refreshRow)
        {
            auto builder = std::make_unique<MacroBuilderComponent> (control, false, gui);
            builder->onTargetsChanged = std::move (refreshRow);
            // Taken before the builder is moved into the window. The close callback then looks for
            // its dialog at the time of the click, because the builder has no parent window yet
            // while this code runs.
            juce::Component::SafePointer<MacroBuilderComponent> safeBuilder (builder.get());
            builder->onClose = [safeBuilder]
            {
                if (safeBuilder != nullptr)
                    if (auto* window = safeBuilder->findParentComponentOfClass<juce::DialogWindow>())
                        window->exitModalState (0);
            };

            AppDialogs::WindowRequest request;
            request.title = "Macro Builder";
            dialogs.showModalWindow (request, std::move (builder));
        });

    // This route opens the builder with automation switched on and leaves the hosting to the
    // caller, who receives ownership of the component and supplies the close action. No dialogs
    // object is captured here.
    DesignWrapper::setAutomationEditorFactory (
        [] (juce::ValueTree control, juce::ValueTree gui, std::function<void()> onChange,
            std::function<void()> onClose) -> std::unique_ptr<juce::Component>
        {
            auto builder = std::make_unique<MacroBuilderComponent> (control, true, gui);
            builder->onTargetsChanged = std::move (onChange);
            builder->onClose = std::move (onClose);
            return builder;
        });
}

// Clears both hooks, including the reference to the dialogs object held by the first. Builders
// that are already open are not closed by this.
void MacroBuilderComponent::uninstallMacroEditor()
{
    MacroTargetPropertyComponent::setBuilderOpener (nullptr);
    DesignWrapper::setAutomationEditorFactory (nullptr);
}
