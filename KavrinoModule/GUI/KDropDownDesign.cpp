/*
 * Builds a drop-down from a node's properties and writes the user's choice back to that node. A
 * rebuild makes a fresh box, fills it, installs it and restores the selection without
 * notification. A choice by the user runs either the panel switch or selectionChanged(), which
 * calls the canvas and then stores the item's position as a fraction from 0 to 1 in
 * componentValue. A change of that property comes back through nodePropertyChanged() as another
 * silent selection, so the two directions don't feed each other. Item order is therefore part of
 * the stored data: adding or moving items changes what a saved fraction selects.
 */
#include "KDropDownDesign.h"

#include "GuiLayoutTree.h"
#include "Parameters/ExpansionFolders.h"
#include "Parameters/FXChainPreset.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ListenerCalls.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/SafeReaders.h"
#include "Parameters/TreeValues.h"

namespace
{
constexpr auto productName = "Kavrino";

// The position in this list is what componentValue encodes: "1/16" has index 3 of 0 to 9 and is
// stored as 3 / 9, about 0.333. Inserting or reordering entries shifts the meaning of stored
// values.
const char* const arpRateDivisions[] = { "1/64", "1/32", "1/16T", "1/16", "1/8T",
                                         "1/8",  "1/4T", "1/4",   "1/2",  "1/1" };

juce::File executableFolder() { return SafeReaders::executableFile().getParentDirectory(); }
} // namespace

//==============================================================================
KDropDownDesign::Settings KDropDownDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Moving dropdown";
    s.ignoreLeftPressWhileLive = true;
    s.rightPressSelects = false;
    s.altCompletesPendingLink = true;
    s.selectedCompWithUndo = true;
    s.dragsWhileLive = false;
    s.snapToGrid = false;
    s.removal = Removal::direct;
    // The constructor builds the menu once, so nothing in it may depend on later changes to the
    // node.
    s.menuBuiltPerPress = false;
    s.dismissMenusAfterResult = true;
    return s;
}

KDropDownDesign::KDropDownDesign (const juce::ValueTree& dropDownNode)
    : DesignWrapper (dropDownNode, makeSettings())
{
    // Called from this constructor because a virtual call made in the base constructor would not
    // reach this class's override.
    contextMenu = createContextMenu();
}

KDropDownDesign::~KDropDownDesign() { dropDown = nullptr; }

juce::PopupMenu KDropDownDesign::createContextMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Drop-down Actions:");
    menu.addItem (duplicateResult, "Duplicate Drop-down");
    menu.addItem (disconnectResult, "Disconnect");
    menu.addItem (removeResult, "Remove Drop-down");
    return menu;
}

void KDropDownDesign::requestDuplicate()
{
    // The index is captured by value, so the lambda doesn't touch this object while the listeners
    // run.
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateDropDown (compIndex); });
}

void KDropDownDesign::setLiveMode (bool shouldBeLive)
{
    liveMode = shouldBeLive;

    if (dropDown != nullptr)
    {
        const auto takesClicks = panelMode || liveMode;
        dropDown->setInterceptsMouseClicks (takesClicks, takesClicks);
    }
}

void KDropDownDesign::setTestMode (bool shouldBeInTestMode)
{
    testMode = shouldBeInTestMode;
    updateDropDown();
}

void KDropDownDesign::setDropDownIndex (int index) { node.setProperty (IDs::dropDownIndex, index, nullptr); }

bool KDropDownDesign::isPresetSelect() const
{
    // Either spelling marks a preset selector. The comparison is exact, including case.
    const auto link = node[IDs::linkID].toString();
    return link == "Preset Select" || link == "presetSelect";
}

//==============================================================================
void KDropDownDesign::updateDropDown()
{
    // The new box is filled while still private to this method; dropDown keeps its former value
    // until the installation below.
    auto fresh = std::make_unique<KDropDown>();
    fresh->setJustificationType (juce::Justification::centred);

    const auto targets = node[IDs::dropdownPanelTargets].toString().trim();
    // Any non-blank target text makes a panel switcher, whatever the link and the preset type say.
    panelMode = targets.isNotEmpty();

    if (panelMode)
    {
        buildPanelSwitcher (*fresh, targets);
        // Ownership passes to installRuntimeControl(); dropDown holds just the plain pointer it
        // returns.
        dropDown = installRuntimeControl (std::move (fresh));
        dropDown->setInterceptsMouseClicks (true, true);
        // Item 0 was selected without notification, so onChange did not run and the panels must be
        // brought into line here.
        showOnlyPanel (0);
        resized();
        return;
    }

    // Targets left from an earlier panel switcher are dropped, which makes showOnlyPanel() reject
    // every index.
    panelTargets.clear();
    addItems (*fresh);

    // An unlinked node, or a link with no choices to list, still gets one visible item. With a
    // single item the selection is index 0 and the stored fraction is 0.
    if (fresh->getNumItems() == 0)
    {
        const auto link = node[IDs::linkID].toString();
        fresh->addItem (link.isNotEmpty() ? link : juce::String ("Select Parameter"), 1);
    }

    dropDown = installRuntimeControl (std::move (fresh));

    if (isPresetSelect())
    {
        // The INSTRUMENT node is looked up beside guiNode, under the same parent. A preset
        // selector restores its index from there rather than from componentValue, so the selection
        // doesn't depend on how many presets the fraction was computed with.
        const auto instrument = guiNode.getParent().getChildWithName (IDs::INSTRUMENT);

        if (instrument.isValid())
            dropDown->setSelectedItemIndex (readInt (instrument, IDs::selectedPresetIndex),
                                            juce::dontSendNotification);
    }
    else
    {
        setNormalizedValue ((float) (double) node.getProperty (IDs::componentValue, 0.0));
    }

    // Attached after the initial selection, which is silent as well, so a rebuild neither loads a
    // preset nor writes to the node.
    dropDown->onChange = [this] { selectionChanged(); };
    applyLook (*dropDown);

    const auto takesClicks = liveMode || testMode;
    dropDown->setInterceptsMouseClicks (takesClicks, takesClicks);
    finishRebuild();
}

void KDropDownDesign::addItems (KDropDown& box)
{
    box.clear (juce::dontSendNotification);

    const auto type = readInt (node, IDs::presetType);
    const auto link = node[IDs::linkID].toString();

    const auto addFiles = [&box] (const juce::Array<juce::File>& files)
    {
        // Item ids start at 1 because a ComboBox reserves 0 for "nothing selected". The rest of
        // the class works with item indexes, which are one lower.
        int id = 1;

        for (const auto& file : files)
            box.addItem (file.getFileNameWithoutExtension(), id++);
    };

    // Preset type 1 takes precedence over the link: a node linked to "presetSelect" with type 1
    // lists FX presets, and selectionChanged() decides in the same order.
    if (isPresetSelect() && type != 1)
    {
        const auto folder = findPresetsFolder (productName, {});

        if (folder.isDirectory())
            addFiles (listPresetFiles (folder, "*.preset"));

        // Covers both a folder that doesn't exist and one without matching files.
        if (box.getNumItems() == 0)
            box.addItem ("No Presets", 1);
    }
    else if (type == 1)
    {
        if (! testMode)
        {
            box.addItem ("FX Presets (Test Mode Only)", 1);
            return;
        }

        const auto folder = getFXPresetFolder (productName, {});

        if (folder.isDirectory())
            addFiles (listPresetFiles (folder, "*.fxpreset"));

        if (box.getNumItems() == 0)
            box.addItem ("No FX Presets Found", 1);
    }
    else if (link == "arpRateSyncDiv")
    {
        int id = 1;

        for (const auto* division : arpRateDivisions)
            box.addItem (division, id++);
    }
    else if (link == "arpRateSyncMode")
    {
        box.addItem ("Hz", 1);
        box.addItem ("Sync", 2);
    }
    else if (link.isNotEmpty())
    {
        // Only display names of real parameters list their choices.
        const auto index = findParameterIndex (link);

        // An unknown name or an index from kPresetParameterCount upwards leaves the box empty, and
        // updateDropDown() then adds the link text as its one item.
        if (index >= 0 && index < kPresetParameterCount)
        {
            int id = 1;

            for (const auto& choice : getParameterChoices (index))
                box.addItem (choice, id++);
        }
    }
}

void KDropDownDesign::applyLook (KDropDown& box)
{
    auto& look = box.getKLookAndFeel();
    const auto typeface = node[IDs::dropDownTypeface].toString();

    if (typeface != look.typefaceName)
        look.typefaceName = typeface;

    const auto background = readColourProperty (node, IDs::bgColor);
    const auto text = readColourProperty (node, IDs::textColor);
    const auto outline = readColourProperty (node, IDs::outlineColor);
    // The popup colours are optional: without their own properties the list takes the box's
    // background, and its highlight takes the outline colour.
    const auto popupBackground = node.hasProperty (IDs::popupBackgroundColor)
                                     ? readColourProperty (node, IDs::popupBackgroundColor)
                                     : background;
    const auto popupHighlight = node.hasProperty (IDs::popupHighlightColor)
                                    ? readColourProperty (node, IDs::popupHighlightColor)
                                    : outline;

    box.setColour (juce::ComboBox::backgroundColourId, background);
    box.setColour (juce::ComboBox::textColourId, text);
    box.setColour (juce::ComboBox::outlineColourId, outline);
    box.setColour (juce::ComboBox::arrowColourId, readColourProperty (node, IDs::arrowColor));
    box.setColour (juce::PopupMenu::backgroundColourId, popupBackground);
    box.setColour (juce::PopupMenu::textColourId, text);
    box.setColour (juce::PopupMenu::highlightedBackgroundColourId, popupHighlight);
    box.setColour (juce::PopupMenu::highlightedTextColourId, text);

    // The popup colours are held twice, under the box's colour ids above and in these fields of
    // the look-and-feel. Change both together.
    look.popupBackgroundColour = popupBackground;
    look.textColour = text;
    look.highlightColour = popupHighlight;
    look.markerColour = text;

    box.setJustificationType ((bool) node.getProperty (IDs::centeredText, false)
                                  ? juce::Justification::centred
                                  : juce::Justification::centredLeft);

    // The label inside the box takes its font from the look-and-feel.
    box.sendLookAndFeelChange();
}

// Makes one item per target, in target order, so that an item index is also an index into
// panelTargets. A comma inside quotes doesn't split. A missing label falls back to the target
// name, then to a number: targets "A,,C" with the label "Main" give "Main", "Panel 2" and "C".
void KDropDownDesign::buildPanelSwitcher (KDropDown& box, const juce::String& targetText)
{
    panelTargets.clear();
    panelTargets.addTokens (targetText, ",", "\"");

    juce::StringArray labels;
    const auto labelText = node[IDs::dropdownItems].toString().trim();

    if (labelText.isNotEmpty())
        labels.addTokens (labelText, ",", "\"");

    for (int i = 0; i < panelTargets.size(); ++i)
    {
        auto label = i < labels.size() ? labels[i].trim() : juce::String();

        if (label.isEmpty())
            label = panelTargets[i].trim();

        if (label.isEmpty())
            label = "Panel " + juce::String (i + 1);

        box.addItem (label, i + 1);
    }

    box.setSelectedItemIndex (0, juce::dontSendNotification);

    // The lambda reads the dropDown member when it runs, not the box reference, which is valid
    // just for this call.
    box.onChange = [this]
    {
        if (dropDown != nullptr)
            showOnlyPanel (dropDown->getSelectedItemIndex());
    };
}

void KDropDownDesign::showOnlyPanel (int chosenIndex)
{
    // Having no selection gives index -1. Without this test the loop below would then hide every
    // target panel.
    if (chosenIndex < 0 || chosenIndex >= panelTargets.size())
        return;

    auto* canvas = findCanvas();

    if (canvas == nullptr)
        return;

    // Copied: showing a panel may rebuild the designs, this one included.
    const auto targets = panelTargets;

    // The targets are kept untrimmed, so the spaces of a list such as "A, B" are removed here.
    for (int i = 0; i < targets.size(); ++i)
        canvas->showPanel (targets[i].trim(), i == chosenIndex);
}

void KDropDownDesign::selectionChanged()
{
    if (dropDown == nullptr)
        return;

    // Everything is taken first: the callbacks may rebuild or remove this design.
    const auto index = dropDown->getSelectedItemIndex();
    const auto numItems = dropDown->getNumItems();
    const auto type = readInt (node, IDs::presetType);
    const auto presetSelect = isPresetSelect();
    // Copying a ValueTree copies a handle to the same shared node. The final write through this
    // handle reaches the node even if a callback has removed this design by then.
    auto tree = node;
    auto instrument = guiNode.getParent().getChildWithName (IDs::INSTRUMENT);
    auto* canvas = findCanvas();

    if (type == 1)
    {
        if (canvas != nullptr)
            if (auto load = canvas->getLoadFXPresetFileCallback())
            {
                const auto files = listPresetFiles (getFXPresetFolder (productName, {}), "*.fxpreset");

                // The list is read afresh, so the index is checked against it. With no files, the
                // placeholder item's index 0 is already out of range and nothing loads.
                if (index >= 0 && index < files.size())
                    load (files[index]);
            }
    }
    else if (presetSelect && canvas != nullptr)
    {
        // A canvas callback takes over the whole preset change. Without one, the index is stored
        // where updateDropDown() reads it on the next rebuild.
        if (auto select = canvas->getPresetSelectedCallback())
            select (index);
        else if (instrument.isValid())
            instrument.setProperty (IDs::selectedPresetIndex, index, nullptr);
    }

    // Five items give steps of 0.25, so index 2 becomes 0.5. An index of -1 would give -0.25 and
    // is limited to 0, and a single item is handled apart because it would divide by zero.
    const auto value =
        numItems <= 1 ? 0.0f : juce::jlimit (0.0f, 1.0f, (float) index / (float) (numItems - 1));
    tree.setProperty (IDs::componentValue, value, nullptr);
}

void KDropDownDesign::setNormalizedValue (float v)
{
    if (dropDown == nullptr)
        return;

    const auto numItems = dropDown->getNumItems();

    // An empty box would turn the limits below into 0 and -1, which is no valid range.
    if (numItems == 0)
        return;

    const auto index =
        numItems == 1
            ? 0
            : juce::jlimit (0, numItems - 1,
                            roundToWhole ((double) (numItems - 1) * juce::jlimit (0.0, 1.0, (double) v)));
    // A notification here would run selectionChanged(), which calls the canvas callbacks and
    // writes the node again.
    dropDown->setSelectedItemIndex (index, juce::dontSendNotification);
}

//==============================================================================
void KDropDownDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // The link decides the items, so it needs a full rebuild; the look properties take the same
    // route and reach the box through applyLook().
    if (property == IDs::bgColor || property == IDs::textColor || property == IDs::outlineColor ||
        property == IDs::arrowColor || property == IDs::centeredText || property == IDs::dropDownTypeface ||
        property == IDs::linkID)
    {
        updateDropDown();
    }
    else if (property == IDs::componentValue)
    {
        // This also answers the write made by selectionChanged() itself, where the fraction leads
        // back to the index already selected.
        setNormalizedValue ((float) (double) node.getProperty (IDs::componentValue, 0.0));
    }
}

void KDropDownDesign::paint (juce::Graphics& g)
{
    if (hovering)
        paintHoverOutline (g);
}

//==============================================================================
juce::File KDropDownDesign::findPresetsFolder (const juce::String& company, const juce::String& product,
                                               const juce::File& startFolder)
{
    return getPresetsFolderFrom (startFolder, company, product);
}

juce::File KDropDownDesign::findPresetsFolder (const juce::String& company, const juce::String& product)
{
    return findPresetsFolder (company, product, executableFolder());
}

juce::Array<juce::File> KDropDownDesign::listPresetFiles (const juce::File& folder,
                                                          const juce::String& pattern)
{
    // selectionChanged() passes its folder in without testing it and relies on the empty list.
    if (! folder.isDirectory())
        return {};

    // Filling the box and loading a chosen file both go through this method, so an item index
    // refers to the same ordering in both.
    return SafeReaders::findChildFiles (folder, juce::File::findFiles, false, pattern);
}
