#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/KDropDown.h"

/**
    The designer wrapper of a DROPDOWN node. Its KDropDown lists what the node asks for:
    the choices of the linked parameter, the arpeggiator's rate divisions, the preset
    files, the FX preset files (in test mode only), or a set of panel containers that it
    switches between. Choosing an item writes componentValue without undo.
*/
class KDropDownDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user asked for a copy of the drop-down. */
        virtual void duplicateDropDown (int compIndex) = 0;
    };

    /** Listens to the node; the canvas calls updateDropDown() right after. */
    explicit KDropDownDesign (const juce::ValueTree& dropDownNode);
    ~KDropDownDesign() override;

    /** Rebuilds the inner drop-down from the node, re-reading the preset folders. */
    void updateDropDown();

    /** Stores the mode; the box takes clicks exactly while live (a panel switcher always). */
    void setLiveMode (bool shouldBeLive) override;

    /** Stores the mode and rebuilds: FX presets are listed only in test mode. */
    void setTestMode (bool shouldBeInTestMode) override;

    /** Selects the item of the fraction v (index / (count - 1)) without notification. */
    void setNormalizedValue (float v);

    /** Writes dropDownIndex without undo. */
    void setDropDownIndex (int index);

    /** The inner drop-down; nullptr before the first update. */
    KDropDown* getDropDown() const noexcept { return dropDown; }

    /** True when the last rebuild made a panel switcher. */
    bool isPanelSwitcher() const noexcept { return panelMode; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void paint (juce::Graphics&) override;

    /** The user preset folder: the first "Presets" or "Assets/Presets" folder in the start
        folder or its ancestors (seven folders at most, never the file-system root), else
        <documents>/company/product/Presets (without product when empty), else
        <documents>/Kavrino/Presets when it exists, else the first candidate, created.
        A name that is not a plain path name gives an empty File.
    */
    static juce::File findPresetsFolder (const juce::String& company, const juce::String& product,
                                         const juce::File& startFolder);

    /** findPresetsFolder() searching from the running executable's folder. */
    static juce::File findPresetsFolder (const juce::String& company, const juce::String& product);

    /** The files of the pattern directly in the folder, sorted by path; names that are not UTF-8
        are left out. */
    static juce::Array<juce::File> listPresetFiles (const juce::File& folder, const juce::String& pattern);

private:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

    void buildPanelSwitcher (KDropDown& box, const juce::String& targetText);
    void showOnlyPanel (int chosenIndex);
    void addItems (KDropDown& box);
    void applyLook (KDropDown& box);
    void selectionChanged();
    bool isPresetSelect() const;

    static Settings makeSettings();

    KDropDown* dropDown = nullptr;
    bool panelMode = false;
    juce::StringArray panelTargets;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDropDownDesign)
};
