/*
 * Fills a property panel with rows built from the instrument's value tree and throws them away for
 * new ones when the selection or structure changes. Header toggles, new sample lengths and the
 * built-in FX reset only raise an atomic flag, which a 50 ms timer turns into one rebuild however
 * many requests came in between; the collapse buttons rebuild at once. A rebuild saves the open
 * sections by title before it clears the panel and restores them after. Clicks inside rows arrive
 * through a mouse listener on the panel and are mapped to properties by component ID.
 */
#include "Mapping/PropertiesMenu.h"

#include "Common/PropertyRows/NumericSliderRow.h"
#include "Mapping/CollapsibleSectionHeaderPropertyComponent.h"
#include "Mapping/PropertiesMenuRows.h"
#include "Mapping/SampleMapperRules.h"
#include "Mapping/ValidatedTextPropertyComponent.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <memory>

PropertiesMenu::PropertiesMenu (InstrumentParameters& instrumentToUse)
    : instrument (instrumentToUse)
    , instrumentTree (instrumentToUse.getState())
{
    setOpaque (true);
    viewport.setScrollBarsShown (true, false);
    // The false leaves ownership with this class: the panel is a member, and the viewport must not
    // delete it.
    viewport.setViewedComponent (&panel, false);

    expandAllButton.onClick = [this] { setAllCollapsed (false); };
    collapseAllButton.onClick = [this] { setAllCollapsed (true); };
    resetButton.onClick = [this] { resetFX(); };

    for (auto* child : std::initializer_list<juce::Component*>{ &expandAllButton, &collapseAllButton,
                                                                &resetButton, &viewport })
        addAndMakeVisible (child);

    // The true also delivers presses on nested children, such as a slider inside a row, to
    // mouseDown.
    panel.addMouseListener (this, true);
    instrumentTree.addListener (this);
    needsRebuild = true;
    startTimer (50);
}

PropertiesMenu::~PropertiesMenu()
{
    stopTimer();
    panel.removeMouseListener (this);
    instrumentTree.removeListener (this);
}

// Everything still needed from the old rows is read before panel.clear() deletes them, and the
// layout comes last because it depends on the new content height.
void PropertiesMenu::rebuild()
{
    // A project opened since the last rebuild brings a tree of its own.
    if (instrument.getState() != instrumentTree)
    {
        // ValueTree's != compares the node referred to, not its content, so edits alone never lead
        // here.
        instrumentTree.removeListener (this);
        instrumentTree = instrument.getState();
        instrumentTree.addListener (this);
    }

    const auto titles = panel.getSectionNames();
    for (int i = 0; i < titles.size(); ++i)
        sectionOpen[titles[i]] = panel.isSectionOpen (i);

    // This is a plain pointer into the rows and would dangle once the panel is cleared.
    pluginNameRow = nullptr;
    samplePositionRows.clearQuick();
    panel.clear();

    auto pluginRows = PropertiesMenuRows::buildPluginSettings (instrumentTree);
    if (! pluginRows.isEmpty())
        pluginNameRow = dynamic_cast<ValidatedTextPropertyComponent*> (pluginRows.getFirst());
    panel.addSection ("PLUGIN SETTINGS", pluginRows, true);

    // Whatever is not found below leaves its tree invalid; the builders still return their rows,
    // so the panel keeps the same sections.
    juce::ValueTree layerTree, sampleTree;

    if (auto* preset = instrument.getSelectedPreset())
    {
        addFilteredPresetSection (PropertiesMenuRows::buildPresetSettings (preset->getState()));

        if (auto* layer = preset->getLayer (layerIndex))
        {
            layerTree = layer->getState();

            if (auto* sample = layer->getSample (selectedSampleIndex))
                sampleTree = sample->getState();
        }
    }
    else
    {
        panel.addSection ("PRESET SETTINGS", PropertiesMenuRows::buildPresetSettings ({}), true);
    }

    panel.addSection ("LAYER SETTINGS", PropertiesMenuRows::buildLayerSettings (layerTree), true);

    auto sampleRows = PropertiesMenuRows::buildSampleSettings (sampleTree);
    // Position sliders are recognised by ID, such as "param:loopEnd", so reordering the sample
    // rows does not disturb this.
    for (auto* row : sampleRows)
        if (auto* slider = dynamic_cast<NumericSliderRow*> (row))
            for (const auto& property : PropertiesMenuRows::samplePositionProperties())
                if (row->getComponentID() == "param:" + property.toString())
                    samplePositionRows.add (slider);
    panel.addSection ("SAMPLE SETTINGS", sampleRows, true);

    const auto newTitles = panel.getSectionNames();
    // A title without a saved state, as on the first rebuild, stays open as it was added.
    for (int i = 0; i < newTitles.size(); ++i)
        if (const auto state = sectionOpen.find (newTitles[i]); state != sectionOpen.end())
            panel.setSectionOpen (i, state->second);

    resized();
}

// Takes ownership of the rows. A header governs the rows after it up to the next header, and rows
// before the first header always stay. With "SAMPLER & GLOBAL" collapsed, 14 rows come in, "Preset
// Name" and the header are kept, and the other 12 are deleted.
void PropertiesMenu::addFilteredPresetSection (juce::Array<juce::PropertyComponent*> rows)
{
    juce::Array<juce::PropertyComponent*> kept;
    bool hidden = false;

    for (auto* row : rows)
    {
        if (auto* header = dynamic_cast<CollapsibleSectionHeaderPropertyComponent*> (row))
        {
            const auto state = subsectionCollapsed.find (header->getName());
            header->collapsed = state != subsectionCollapsed.end() && state->second;
            header->repaint();
            // Only a request: the header is still inside its own mouse-up when it reports.
            header->onToggle = [this] (const juce::String& name, bool collapsed)
            {
                subsectionCollapsed[name] = collapsed;
                needsRebuild = true;
            };
            hidden = header->collapsed;
            kept.add (header);
        }
        else if (hidden)
        {
            // The panel deletes only rows it was given, so a hidden one has to go here.
            delete row;
        }
        else
        {
            kept.add (row);
        }
    }

    panel.addSection ("PRESET SETTINGS", kept, true);
}

void PropertiesMenu::setAllCollapsed (bool collapse)
{
    juce::ValueTree presetTree;
    if (auto* preset = instrument.getSelectedPreset())
        presetTree = preset->getState();

    // A throwaway set of rows, built only to learn the names of the group headers; the OwnedArray
    // deletes it on return.
    juce::OwnedArray<juce::PropertyComponent> rows;
    rows.addArray (PropertiesMenuRows::buildPresetSettings (presetTree));

    for (auto* row : rows)
        if (dynamic_cast<CollapsibleSectionHeaderPropertyComponent*> (row) != nullptr)
            subsectionCollapsed[row->getName()] = collapse;

    // The rebuild first saves the panel's own states: they must already be the wanted ones.
    const auto titles = panel.getSectionNames();
    for (int i = 0; i < titles.size(); ++i)
    {
        sectionOpen[titles[i]] = ! collapse;
        panel.setSectionOpen (i, ! collapse);
    }

    // Raising the flag and taking it at once lets this rebuild also serve a request already
    // pending, so the next tick does not repeat it.
    needsRebuild = true;
    // A button's click, not a row's: the rows may go now.
    if (needsRebuild.exchange (false))
        rebuild();
}

void PropertiesMenu::timerCallback()
{
    // The flag is cleared before the work, so a request raised during the rebuild is kept for the
    // next tick.
    if (needsRebuild.exchange (false))
        rebuild();
}

// Called for every node below the instrument, not just the shown sample. Other properties need no
// rebuild, as the rows follow them through their bound values.
void PropertiesMenu::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != IDs::sampleLength)
        return;

    needsRebuild = true;

    // The loader writes the new end right after the length, before the rebuild: the old rows
    // would clip it to the old length and write that back.
    widenSamplePositionRows ((double) tree.getProperty (property));
}

// Only ever widens: with a maximum of 48000, a length of 96000 moves it to 96000, while 24000
// changes nothing and leaves narrowing to the rebuild.
void PropertiesMenu::widenSamplePositionRows (double sampleLength)
{
    for (auto& row : samplePositionRows)
    {
        if (row == nullptr)
            continue;

        auto& slider = row->getSlider();
        if (sampleLength > slider.getMaximum())
            slider.setRange (slider.getMinimum(), sampleLength, slider.getInterval());
    }
}

void PropertiesMenu::resetFX()
{
    if (onResetFX != nullptr)
    {
        onResetFX();
        return;
    }

    if (auto* preset = instrument.getSelectedPreset())
    {
        // Opened before the reset writes anything, so that its changes do not join the previous
        // edit's undo step.
        beginUndoTransaction ("Reset Sample Mapper FX");
        resetSampleMapperFXTree (preset->getState(), KUndoManager::getInstance());
        needsRebuild = true;
    }
}

void PropertiesMenu::mouseDown (const juce::MouseEvent& e)
{
    if (onParameterClicked == nullptr)
        return;

    auto* component = e.originalComponent;
    if (component == nullptr || ! (component == &panel || panel.isParentOf (component)))
        return;

    // The press lands on the deepest component, so the walk climbs until an ancestor carries a
    // "param:" ID. Reaching the panel first means the row has no such ID, and nothing is reported.
    for (; component != nullptr && component != &panel; component = component->getParentComponent())
    {
        if (const auto id = component->getComponentID(); id.startsWith ("param:"))
        {
            onParameterClicked (juce::Identifier (id.fromFirstOccurrenceOf ("param:", false, false)));
            return;
        }
    }
}

void PropertiesMenu::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void PropertiesMenu::resized()
{
    // Each width is capped by what is left: at a width of 300, 292 remain after the margins, the
    // first two buttons and gaps take 212, and the reset button gets 80 instead of 118.
    auto area = getLocalBounds().reduced (4);
    auto buttons = area.removeFromTop (juce::jmin (28, area.getHeight()));

    expandAllButton.setBounds (buttons.removeFromLeft (juce::jmin (100, buttons.getWidth())));
    buttons.removeFromLeft (juce::jmin (6, buttons.getWidth()));
    collapseAllButton.setBounds (buttons.removeFromLeft (juce::jmin (100, buttons.getWidth())));
    buttons.removeFromLeft (juce::jmin (6, buttons.getWidth()));
    resetButton.setBounds (buttons.removeFromLeft (juce::jmin (118, buttons.getWidth())));

    area.removeFromTop (juce::jmin (4, area.getHeight()));
    viewport.setBounds (area);
    // Read after the viewport has its new bounds, since the visible width depends on them.
    panel.setBounds (0, 0, viewport.getMaximumVisibleWidth(),
                     juce::jmax (panel.getTotalContentHeight() + 8, viewport.getHeight()));
}
