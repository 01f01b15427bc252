#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

class AppDialogs;
enum class ParameterCategory;

//==============================================================================
/**
    The "Delete Target" row of one target section of the macro builder: removes its target
    from the MacroTargets tree through the undo manager, then calls its callback (also when
    the index has gone stale and nothing was removed).
*/
class MacroRemoveTargetPropertyComponent : public juce::ButtonPropertyComponent
{
public:
    MacroRemoveTargetPropertyComponent (const juce::ValueTree& macroTargets, int targetIndex,
                                        std::function<void()> afterClick);

    void buttonClicked() override;
    juce::String getButtonText() const override { return "Delete"; }

private:
    juce::ValueTree targets;
    int index;
    std::function<void()> onClicked;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroRemoveTargetPropertyComponent)
};

//==============================================================================
/**
    The macro builder: turns one designed control into a macro and edits what it drives, its
    motion settings and, per target, range, curve, delay and glide. Every edit goes through
    the undo manager. It does not listen to the tree; it rebuilds its panel after its own
    edits. Message thread only.
*/
class MacroBuilderComponent : public juce::Component
{
public:
    /** Makes the control a macro (a direct parameter link becomes its first target). With
        automation on, the control's motion is switched on. The GUI tree, when valid, offers
        its step sequencers and pattern grids as targets. */
    MacroBuilderComponent (const juce::ValueTree& controlNode, bool automationOn,
                           const juce::ValueTree& guiTree);
    ~MacroBuilderComponent() override;

    /** Called by the "Close" button. */
    std::function<void()> onClose;
    /** Called after the builder added, removed, cleared or staggered targets. */
    std::function<void()> onTargetsChanged;

    /** Clears the panel and builds its sections again from the tree. */
    void rebuild();
    void resized() override;

    /** Marks the control as a macro with the link id "macro:" + compIndex and fills in the
        motion settings it lacks. */
    void makeMacroControl();

    /** Adds the target (the control made a macro first), then rebuilds and calls back, also
        when the id was a target already. */
    void addTarget (const juce::String& targetID);
    /** Sets every target's delay to its position times stepMs; nothing without targets. */
    void staggerTargets (double stepMs);
    /** Removes every target; nothing (no callback) when there are none. */
    void clearTargets();

    /** Adds a sub-menu of parameters of the preset parameter table by index; only when any of
        them has a display name and an id. */
    void addParameterItem (juce::PopupMenu& menu, const juce::String& title, const std::vector<int>& indexes);
    /** A sub-menu of every table parameter of the category, under its heading. */
    void addParameterCategory (juce::PopupMenu& menu, ParameterCategory category);
    /** Adds a sub-menu of (id, label) pairs. */
    void addRawParameterSubMenu (juce::PopupMenu& menu, const juce::String& title,
                                 const std::vector<std::pair<juce::String, juce::String>>& items);
    /** Adds the GUI tree's step sequencer and pattern grid lanes, when there are any. */
    void addSequencerLaneSubMenu (juce::PopupMenu& menu);

    /** The menus of "Add Sampler", "Add Synth" and "Add FX". */
    juce::PopupMenu createSamplerMenu();
    juce::PopupMenu createSynthMenu();
    juce::PopupMenu createFXMenu();

    juce::PropertyPanel& getPanel() noexcept { return panel; }
    const juce::ValueTree& getControlNode() const noexcept { return controlNode; }
    /** The buttons in their order: "Add Sampler", "Add Synth", "Add FX", "Stagger 5 ms",
        "No Stagger", "Clear Targets", "Close". */
    juce::TextButton& getButton (int index) noexcept { return *buttons[(size_t) index]; }

    /** Makes the builder the editor of the "Macro Targets" row (a modal "Macro Builder"
        window through the dialogs) and of the knobs' and faders' "Automate Movement...".
        The dialogs must outlive the installation. */
    static void installAsMacroEditor (AppDialogs& dialogs);
    static void uninstallMacroEditor();

private:
    void showMenu (juce::PopupMenu menu, juce::Component& anchor);
    void targetRemoved();

    juce::ValueTree controlNode, guiTree;
    bool automationOn;

    juce::Label title, description;
    juce::TextButton addSamplerButton{ "Add Sampler" }, addSynthButton{ "Add Synth" },
        addFXButton{ "Add FX" }, staggerButton{ "Stagger 5 ms" }, noStaggerButton{ "No Stagger" },
        clearButton{ "Clear Targets" }, closeButton{ "Close" };
    std::vector<juce::TextButton*> buttons;
    juce::PropertyPanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroBuilderComponent)
};
