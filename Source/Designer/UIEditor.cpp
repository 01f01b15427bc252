/*
 * Shows the properties of the selected component in a scrolling panel, below two general sections
 * for the editor and the GUI. A change of selectedComp only raises a flag; the timer picks it up
 * and rebuilds the panel from the page that fits the node's type. Open and closed sections are
 * remembered by title across rebuilds. Rows are made by the page functions, held briefly in
 * InspectorSections and then handed to the panel, which deletes them at the next rebuild.
 */
#include "Designer/UIEditor.h"

#include "Designer/AnalyzerInspectorPage.h"
#include "Designer/AssetBrowserInspectorPage.h"
#include "Designer/ButtonInspectorPage.h"
#include "Designer/DropDownInspectorPage.h"
#include "Designer/DrumPadInspectorPage.h"
#include "Designer/EditorSettingsInspectorPage.h"
#include "Designer/FaderInspectorPage.h"
#include "Designer/GUISettingsInspectorPage.h"
#include "Designer/GranularVisualInspectorPage.h"
#include "Designer/KeyboardInspectorPage.h"
#include "Designer/KnobInspectorPage.h"
#include "Designer/LabelInspectorPage.h"
#include "Designer/MeterInspectorPage.h"
#include "Designer/MidiMeterInspectorPage.h"
#include "Designer/PanelContainerInspectorPage.h"
#include "Designer/PanelSwitcherInspectorPage.h"
#include "Designer/PatternGridInspectorPage.h"
#include "Designer/PluginToolbarInspectorPage.h"
#include "Designer/StaticImageInspectorPage.h"
#include "Designer/StepSequencerInspectorPage.h"
#include "Designer/TabbedContainerInspectorPage.h"
#include "Designer/VUMeterInspectorPage.h"
#include "Designer/VendorButtonInspectorPage.h"
#include "Designer/VisualEQInspectorPage.h"

#include <Parameters/Identifiers.h>

namespace
{
struct UIEditorPageTitle
{
    // A reference, so the table copies no identifier and reads it only when a title is looked up.
    const juce::Identifier& type;
    const char* title;
};

// Kinds whose section title is not their type text.
const UIEditorPageTitle uiEditorPageTitles[] = {
    { IDs::KNOB, "Knob" },
    { IDs::FADER, "Fader" },
    { IDs::BUTTON, "Button" },
    { IDs::LABEL, "Label" },
    { IDs::DROPDOWN, "Drop Down" },
    { IDs::METER, "Meter" },
    { IDs::VUMETER, "VU Meter" },
    { IDs::ANALYZER, "Analyzer" },
    { IDs::KEYBOARD, "Keyboard" },
    { IDs::DRUMPAD, "Drum Pad" },
    { IDs::MIDIMETER, "Midi Meter" },
    { IDs::VENDORBUTTON, "Vendor Button" },
    { IDs::STATICIMAGE, "Static Image" },
    { IDs::TABBEDCONTAINER, "Tabbed Container" },
    { IDs::GranularVisual, "Granular Visual" },
    { IDs::PanelContainer, "Panel Container" },
};

// Twenty ticks a second; several selection changes between two ticks lead to a single rebuild.
constexpr int uiEditorTimerMs = 50;
} // namespace

UIEditor::UIEditor (juce::ValueTree projectTree)
    : stateTree (projectTree)
    , guiTree (stateTree.getChildWithName (IDs::GUI))
{
    // JUCE ties a listener to this particular ValueTree handle, so it is added to the member,
    // which lives as long as the editor, and not to a temporary.
    guiTree.addListener (this);

    showAllButton.onClick = [this] { setAllSectionsOpen (true); };
    collapseAllButton.onClick = [this] { setAllSectionsOpen (false); };
    addAndMakeVisible (showAllButton);
    addAndMakeVisible (collapseAllButton);
    addAndMakeVisible (viewport);
    // False leaves ownership with the editor: the panel is a member and the viewport must not
    // delete it.
    viewport.setViewedComponent (&propertyPanel, false);
    viewport.setScrollBarsShown (true, false);

    ThemeManager::getInstance().addListener (this);
    repaint();
    startTimer (uiEditorTimerMs);
}

UIEditor::~UIEditor()
{
    guiTree.removeListener (this);
    ThemeManager::getInstance().removeListener (this);
    stopTimer();
    // Detaches the shown panel, so the viewport holds no pointer to it while the members are
    // destroyed.
    viewport.setViewedComponent (nullptr, false);
}

// Called for changes anywhere below the GUI node, the rows' own edits included. Only the flag is
// set here, because rebuilding at once would delete rows while the change is still being
// delivered.
void UIEditor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == IDs::selectedComp)
        needsRebuild = true;
}

void UIEditor::timerCallback()
{
    // The flag is cleared before the rebuild, so a selection change made during it raises the flag
    // again and is handled on the next tick.
    if (needsRebuild.exchange (false))
        rebuildProperties();
}

//==============================================================================
void UIEditor::rebuildProperties()
{
    ++rebuildCount;
    // Must come before clear(), which removes the sections whose open states are read here.
    saveSectionStates();
    propertyPanel.clear();

    // These two sections are added whether or not a component is selected.
    propertyPanel.addSection ("Editor Settings", createEditorSettingsProperties (guiTree), true);
    propertyPanel.addSection ("GUI Settings", createGUISettingsProperties (guiTree), true);

    // Zero means no selection. A child without a compIndex also reads as 0, so the test for a
    // positive number keeps it from being matched.
    const int selected = (int) guiTree.getProperty (IDs::selectedComp, 0);

    if (selected > 0)
    {
        juce::ValueTree component;

        // Looks at direct children of the GUI node only, and the first one with the index wins.
        for (const auto& child : guiTree)
            if ((int) child.getProperty (IDs::compIndex, 0) == selected)
            {
                component = child;
                break;
            }

        if (! component.isValid())
        {
            // Bookkeeping, not an edit: the next tick rebuilds once more without a selection.
            guiTree.setProperty (IDs::selectedComp, 0, nullptr);
            // The panel was cleared and refilled above, so this early exit needs the same
            // restoring and layout as the normal end.
            restoreSectionStates();
            resized();
            return;
        }

        auto sections = createSectionsForComponent (component);
        const auto title = getSectionTitleForComponent (component);
        // The titles carry the kind, not the single component, so closing "Knob - Style" on one
        // knob keeps it closed for the next knob selected.
        addSection (title + " - General", sections.general);
        addSection (title + " - Style", sections.style);
        addSection (title + " - Control", sections.control);
    }

    restoreSectionStates();
    resized();
}

// Moves the rows of one list into the panel and leaves the list empty.
void UIEditor::addSection (const juce::String& title, juce::OwnedArray<juce::PropertyComponent>& rows)
{
    // An empty list gets no heading: a tabbed container has no control rows, so no "Tabbed
    // Container - Control" appears.
    if (rows.isEmpty())
        return;

    juce::Array<juce::PropertyComponent*> released;

    // The pointers are copied first, as the list must then let go of them without deleting;
    // otherwise both it and the panel would delete the same rows.
    for (int i = 0; i < rows.size(); ++i)
        released.add (rows[i]);

    rows.clear (false); // the panel owns them now
    propertyPanel.addSection (title, released, true);
}

void UIEditor::saveSectionStates()
{
    const auto names = propertyPanel.getSectionNames();

    // Overwrites only the titles now on show, so states of kinds selected earlier stay in the map.
    for (int i = 0; i < names.size(); ++i)
        sectionOpenStates[names[i]] = propertyPanel.isSectionOpen (i);
}

void UIEditor::restoreSectionStates()
{
    const auto names = propertyPanel.getSectionNames();

    for (int i = 0; i < names.size(); ++i)
    {
        const auto found = sectionOpenStates.find (names[i]);

        // A title not met before keeps the open state it was added with.
        if (found != sectionOpenStates.end())
            propertyPanel.setSectionOpen (i, found->second);
    }
}

// Affects only the sections now in the panel; remembered states of other kinds stay as they were.
void UIEditor::setAllSectionsOpen (bool open)
{
    const auto names = propertyPanel.getSectionNames();

    for (int i = 0; i < names.size(); ++i)
    {
        propertyPanel.setSectionOpen (i, open);
        sectionOpenStates[names[i]] = open;
    }

    // Opening or closing sections changes the content height, from which resized() computes the
    // panel's size.
    resized();
}

//==============================================================================
juce::String UIEditor::getSectionTitleForComponent (const juce::ValueTree& componentNode)
{
    const auto type = componentNode.getType();

    // A missing browserMode counts as "expansion", and so does any text other than "preset". As
    // open states are stored by title, the two modes keep separate ones.
    if (type == IDs::ASSETBROWSER)
        return componentNode.getProperty (IDs::browserMode, "expansion").toString() == "preset"
                   ? "Preset Browser"
                   : "Expansion Browser";

    for (const auto& entry : uiEditorPageTitles)
        if (entry.type == type)
            return entry.title;

    // Kinds outside the table, such as PatternGrid or VisualEQ, show their type text.
    return type.toString();
}

InspectorSections UIEditor::createSectionsForComponent (const juce::ValueTree& componentNode)
{
    // Stays empty for a type that no branch below names; addSection then adds nothing and only the
    // two general sections remain.
    InspectorSections sections;
    const auto type = componentNode.getType();

    // One page per kind; each fills the three lists with its rows.
    if (type == IDs::KNOB)
    {
        // The preset is looked up while the page is built, so the page receives the one selected
        // at that moment.
        sections = createKnobSections (componentNode, getSelectedPreset(), guiTree);
    }
    else if (type == IDs::FADER)
    {
        sections = createFaderSections (componentNode, getSelectedPreset(), guiTree);
    }
    else if (type == IDs::BUTTON)
    {
        sections = createButtonSections (componentNode);
    }
    else if (type == IDs::LABEL)
    {
        sections = createLabelSections (componentNode);
    }
    else if (type == IDs::DROPDOWN)
    {
        sections = createDropDownSections (componentNode);
    }
    else if (type == IDs::METER)
    {
        sections = createMeterSections (componentNode);
    }
    else if (type == IDs::VUMETER)
    {
        sections = createVUMeterSections (componentNode);
    }
    else if (type == IDs::ANALYZER)
    {
        sections = createAnalyzerSections (componentNode);
    }
    else if (type == IDs::KEYBOARD)
    {
        sections = createKeyboardSections (componentNode);
    }
    else if (type == IDs::DRUMPAD)
    {
        sections = createDrumPadSections (componentNode);
    }
    else if (type == IDs::MIDIMETER)
    {
        sections = createMidiMeterSections (componentNode);
    }
    else if (type == IDs::VENDORBUTTON)
    {
        sections = createVendorButtonSections (componentNode);
    }
    else if (type == IDs::STATICIMAGE)
    {
        sections = createStaticImageSections (componentNode);
    }
    else if (type == IDs::TABBEDCONTAINER)
    {
        sections = createTabbedContainerSections (componentNode);
    }
    else if (type == IDs::ASSETBROWSER)
    {
        sections = createAssetBrowserSections (componentNode, stateTree);
    }
    else if (type == IDs::VisualEQ)
    {
        sections = createVisualEQSections (componentNode);
    }
    else if (type == IDs::GranularVisual)
    {
        sections = createGranularVisualSections (componentNode);
    }
    else if (type == IDs::PanelContainer)
    {
        sections = createPanelContainerSections (componentNode, *this);
    }
    else if (type == IDs::PluginToolbar)
    {
        sections = createPluginToolbarSections (componentNode, *this);
    }
    else if (type == IDs::StepSequencer)
    {
        sections = createStepSequencerSections (componentNode);
    }
    else if (type == IDs::PatternGrid)
    {
        sections = createPatternGridSections (componentNode);
    }
    else if (type == IDs::PanelSwitcher)
    {
        sections = createPanelSwitcherSections (componentNode);
    }

    return sections;
}

juce::Array<juce::PropertyComponent*> UIEditor::createEditorSettingsProperties (juce::ValueTree gui)
{
    return createEditorSettingsRows (gui);
}

juce::Array<juce::PropertyComponent*> UIEditor::createGUISettingsProperties (juce::ValueTree gui)
{
    return createGUISettingsRows (gui);
}

// Gives an invalid tree when there is no INSTRUMENT node or the index is out of range, so callers
// must be ready for that.
juce::ValueTree UIEditor::getSelectedPreset() const
{
    const auto instrument = stateTree.getChildWithName (IDs::INSTRUMENT);
    return instrument.getChild (getSelectedPresetIndex());
}

int UIEditor::getSelectedPresetIndex() const
{
    // Without a stored index this is 0, the first preset.
    return (int) stateTree.getChildWithName (IDs::INSTRUMENT).getProperty (IDs::selectedPresetIndex, 0);
}

//==============================================================================
void UIEditor::showPropertyPanel (int panelNumber)
{
    // Any number other than 2 selects the first panel.
    shownPanel = panelNumber == 2 ? 2 : 1;
    // The cast gives both branches a common pointer type. False again keeps the viewport from
    // deleting the panel it swaps out, since both panels belong to the editor.
    viewport.setViewedComponent (
        shownPanel == 2 ? static_cast<juce::Component*> (&secondPanel) : &propertyPanel, false);
    resized();
}

void UIEditor::resized()
{
    // Each cut is limited to the space left, so small sizes give empty areas and not negative
    // ones. At a width of 150 the buttons get 100 and 44 with a gap of 6; at a height of 400 the
    // viewport gets 368.
    auto bounds = getLocalBounds();
    auto row = bounds.removeFromTop (juce::jmin (28, bounds.getHeight()));
    showAllButton.setBounds (row.removeFromLeft (juce::jmin (100, row.getWidth())));
    row.removeFromLeft (juce::jmin (6, row.getWidth()));
    collapseAllButton.setBounds (row.removeFromLeft (juce::jmin (100, row.getWidth())));

    bounds.removeFromTop (juce::jmin (4, bounds.getHeight()));
    viewport.setBounds (bounds);

    // The cast yields null when nothing is shown or the component is no PropertyPanel, and its
    // size is then left alone. Otherwise the panel fills at least the viewport and grows with its
    // content plus 8 pixels, which is what makes it scroll: content of 600 in a viewport of 368
    // gives a height of 608.
    if (auto* panel = dynamic_cast<juce::PropertyPanel*> (viewport.getViewedComponent()))
        panel->setBounds (0, 0, juce::jmax (1, viewport.getMaximumVisibleWidth()),
                          juce::jmax (viewport.getHeight(), panel->getTotalContentHeight() + 8));
}
