/*
 * Builds the four kinds of drop-down a layout can hold: preset selector, expansion selector, panel
 * switch and parameter choice. loadDropDown picks the kind from the node; each loader then creates
 * a styled box, fills it, sets the starting selection without notification, installs onChange and
 * finally places the box. Later choices flow from the box's item id or position to the processor,
 * or to the renderer's panels. The renderer owns the boxes, and the callbacks that reach back to
 * it hold a SafePointer.
 */
#include "RendererDropDowns.h"

#include "ExportedPluginProcessor.h"
#include "GUI/GuiLayoutTree.h"
#include "GUI/KDropDown.h"
#include "GUIRenderer.h"
#include "Parameters/Expansion.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "PresetLists.h"
#include "ShellIdentity.h"

namespace
{
// Beyond these the item ids of one block would run into the next.
constexpr int rendererDropDownsMaxBuiltIn = PresetSelection::expansionBase - PresetSelection::builtInBase;
// This comes to 900000 / 1000 = 900 expansions. The last one, index 899, ends at id 999999, just
// below the first user file.
constexpr int rendererDropDownsMaxExpansions =
    (PresetSelection::userFileBase - PresetSelection::expansionBase) / PresetSelection::presetsPerExpansion;

/** Split at commas, a double-quoted stretch kept whole. */
juce::StringArray rendererDropDownsTokens (const juce::String& text)
{
    // Empty stretches between commas stay as empty tokens, so "a,,b" gives three and each token
    // keeps its position. The quote characters stay in the token as well.
    juce::StringArray tokens;
    tokens.addTokens (text, ",", "\"");
    return tokens;
}

/** The tree holding a preset file's name, favourite mark and rating. */
juce::ValueTree rendererDropDownsPresetOf (const juce::ValueTree& root)
{
    const auto isPreset = [] (const juce::ValueTree& t)
    {
        const auto type = t.getType().toString();
        return type.equalsIgnoreCase ("PRESET") || type.equalsIgnoreCase ("FX_PRESET");
    };

    // An invalid root goes back unchanged, which makes presetFileDisplayName fall back to the file
    // name.
    if (! root.isValid() || isPreset (root))
        return root;

    for (const auto& child : root)
        if (isPreset (child))
            return child;

    return root;
}
} // namespace

//==============================================================================
bool isExpansionSelectId (const juce::String& linkId)
{
    for (auto* name : { "expansionSelect", "Expansion Select", "selectedExpansion", "expansionSelector" })
        if (linkId.equalsIgnoreCase (name))
            return true;
    return false;
}

// Later defaults build on colours read earlier, so the order of these reads matters. A node that
// sets only outlineColor also changes its arrow, and its popup highlight becomes that colour at
// 0.32 alpha; one that sets only bgColor gets a popup in a darker shade of it.
void styleDropDown (KDropDown& box, const juce::ValueTree& node)
{
    const auto background = readColourProperty (node, IDs::bgColor, juce::Colour (0xff151a1d));
    const auto text = readColourProperty (node, IDs::textColor, juce::Colour (0xffffffff));
    const auto outline = readColourProperty (node, IDs::outlineColor, juce::Colour (0xffff9500));
    const auto arrow = readColourProperty (node, IDs::arrowColor, outline);
    const auto popupBackground =
        readColourProperty (node, IDs::popupBackgroundColor, background.darker (0.35f));
    const auto popupHighlight =
        readColourProperty (node, IDs::popupHighlightColor, outline.withAlpha (0.32f));

    box.setColour (juce::ComboBox::backgroundColourId, background);
    box.setColour (juce::ComboBox::textColourId, text);
    box.setColour (juce::ComboBox::outlineColourId, outline);
    box.setColour (juce::ComboBox::arrowColourId, arrow);

    auto& look = box.getKLookAndFeel();
    // Runs twice: once for the box, then with a null target for its look-and-feel. A colour set on
    // a component is stored in that component alone, so the look-and-feel needs its own copy.
    for (auto* target : { static_cast<juce::Component*> (&box), static_cast<juce::Component*> (nullptr) })
    {
        const auto set = [&] (int id, juce::Colour colour)
        {
            if (target != nullptr)
                target->setColour (id, colour);
            else
                look.setColour (id, colour);
        };
        set (juce::PopupMenu::backgroundColourId, popupBackground);
        set (juce::PopupMenu::textColourId, text);
        set (juce::PopupMenu::highlightedBackgroundColourId, popupHighlight);
        set (juce::PopupMenu::highlightedTextColourId, text);
    }

    // These fields are separate from the colour ids set above and must change along with them, or
    // the two sets would disagree.
    look.popupBackgroundColour = popupBackground;
    look.textColour = text;
    look.highlightColour = popupHighlight;
    look.markerColour = text;

    box.setJustificationType ((bool) node.getProperty (IDs::centeredText, true)
                                  ? juce::Justification::centred
                                  : juce::Justification::centredLeft);
}

// Nothing is cached here, so every label reads its file again; the cost of building a preset
// selector grows with the number of expansion and user presets.
juce::String readPresetFileLabel (const juce::File& file)
{
    return presetFileDisplayName (rendererDropDownsPresetOf (Expansion::readPresetFile (file)), file);
}

// The flag is passed on explicitly, so the node's preset type decides which files are listed,
// whatever the build. The effect list looks under fixed folder names, the other under the shell's
// own.
juce::Array<juce::File> findPresetSelectorFiles (bool fxPresets)
{
    if (fxPresets)
        return findUserPresetFiles (findFXPresetsFolder ("Quenlark", "Kavrino"), true);

    return findUserPresetFiles (findPresetsFolder (getCompanyFolderName(), getPluginFolderName()), false);
}

// Returns an index below kPresetParameterCount, or -1 when neither id matches. The link id as
// written is tried in full, by display name and then by identifier, before the resolved id gets
// its turn.
int findDropDownParameterIndex (const juce::String& linkId, const juce::String& resolvedId)
{
    // A display name counts only among the real parameters; else the id is sought.
    const auto indexOf = [] (const juce::String& id)
    {
        if (id.isEmpty())
            return -1;

        for (int i = 0; i < kParameterCount; ++i)
        {
            if (getParameterDisplayName (i) == id)
            {
                // The first display name that matches ends this search. If it lies past the preset
                // parameters it is refused, and the identifier search below still gets a chance.
                if (i < kPresetParameterCount)
                    return i;
                break;
            }
        }

        for (int i = 0; i < kPresetParameterCount; ++i)
            if (getParameterIdentifier (i).toString() == id)
                return i;

        return -1;
    };

    const int index = indexOf (linkId);
    return index >= 0 ? index : indexOf (resolvedId);
}

// The entry itself always comes first, even when no panel has that id; panels titled with it
// follow in the map's key order. With a panel "panel_3" titled "Mixer", the entry "Mixer" gives
// "Mixer" and "panel_3".
juce::StringArray findPanelSwitchIds (const juce::String& entry,
                                      const std::map<juce::String, juce::ValueTree>& panelNodes)
{
    juce::StringArray ids;
    if (entry.isEmpty())
        return ids;

    ids.add (entry);
    for (const auto& [id, node] : panelNodes)
        if (node.getProperty (IDs::title).toString().trim() == entry)
            ids.addIfNotAlreadyThere (id);

    return ids;
}

//==============================================================================
RendererDropDowns::RendererDropDowns (GUIRenderer& r, ExportedPluginProcessor& p)
    : renderer (r)
    , processor (p)
{
}

// The order of the tests decides mixed nodes: a presetType property makes a preset selector even
// when the link id names an expansion selector, and panel targets count only when neither of those
// applies. The link id is translated once here, so the loaders receive the translated form.
void RendererDropDowns::loadDropDown (const juce::ValueTree& node)
{
    const auto linkId = translateLegacyLinkId (node.getProperty (IDs::linkID).toString());
    const bool presetSelect = isPresetSelectId (linkId);
    const bool hasPresetType = node.hasProperty (IDs::presetType);

    // Written before a loader is entered, so the node is on record even if loading it does not
    // finish.
    writeExportCrashBreadcrumb ("loadDropDown: linkID=" + linkId +
                                " isPresetSelect=" + juce::String (presetSelect ? 1 : 0) +
                                " hasPresetType=" + juce::String (hasPresetType ? 1 : 0) +
                                " presetType=" + juce::String ((int) node.getProperty (IDs::presetType, 0)));

    if (presetSelect || hasPresetType)
        loadPresetSelector (node, linkId);
    else if (isExpansionSelectId (linkId))
        loadExpansionSelector (node, linkId);
    else if (node.getProperty (IDs::dropdownPanelTargets).toString().trim().isNotEmpty())
        loadPanelSwitch (node, linkId);
    else
        loadParameterDropDown (node, linkId);
}

KDropDown& RendererDropDowns::createDropDown (const juce::ValueTree& node)
{
    auto* box = renderer.own (new KDropDown());
    styleDropDown (*box, node);
    return *box;
}

// Each loader calls this last, when the items, the selection and onChange are in place.
void RendererDropDowns::place (KDropDown& box, const juce::ValueTree& node)
{
    renderer.registerComponent (&box, node);
    renderer.attachToParent (&box, node);
}

//==============================================================================
void RendererDropDowns::loadPresetSelector (const juce::ValueTree& node, const juce::String& linkId)
{
    using namespace PresetSelection;

    auto& box = createDropDown (node);
    renderer.presetSelectors.push_back (&box);
    box.setComponentID (linkId.isNotEmpty() ? linkId : "presetSelect");

    // Only a presetType of 1 asks for effect presets; a missing property or another number gives
    // the ordinary ones.
    const bool fxPresets = (int) node.getProperty (IDs::presetType, 0) == 1;
    const auto builtIn = processor.getPresetNamesForMenu();
    const auto userFiles = findPresetSelectorFiles (fxPresets);

    if (! builtIn.isEmpty())
    {
        box.addSectionHeading ("System Presets");
        for (int i = 0; i < juce::jmin (builtIn.size(), rendererDropDownsMaxBuiltIn); ++i)
            box.addItem (builtIn[i], builtInId (i));
    }

    const auto& expansions = processor.getExpansionManager();
    // The heading waits for the first preset found, so expansions without preset files do not
    // leave an empty section behind.
    bool expansionHeading = false;

    // Ids are made from the expansion and preset indices, not from positions in the box. A skipped
    // expansion therefore leaves a gap in the ids, and the rest still decode to the right entry.
    for (int e = 0; e < juce::jmin (expansions.getNumExpansions(), rendererDropDownsMaxExpansions); ++e)
    {
        const auto* expansion = expansions.getExpansion (e);
        if (expansion == nullptr)
            continue;

        const auto files = expansion->getPresetFiles();
        for (int p = 0; p < juce::jmin (files.size(), presetsPerExpansion); ++p)
        {
            if (! expansionHeading)
                box.addSectionHeading ("Expansion Presets");
            expansionHeading = true;
            box.addItem (expansion->name + " / " + readPresetFileLabel (files[p]), expansionId (e, p));
        }
    }

    if (! userFiles.isEmpty())
    {
        box.addSectionHeading ("User Presets");
        for (int u = 0; u < userFiles.size(); ++u)
            box.addItem (readPresetFileLabel (userFiles[u]), userFileId (u));
    }

    // Counted in the box: it leaves out an item without text.
    if (box.getNumItems() > 0)
    {
        // The current id can be 0, or can belong to an entry that is not in the box, such as one
        // past the limits above. The first item is then displayed, but not loaded, because no
        // notification is sent.
        const int current = currentId (processor.getActivePresetState(), processor.getCurrentPresetIndex());
        if (current > 0 && box.indexOfItemId (current) >= 0)
            box.setSelectedId (current, juce::dontSendNotification);
        else
            box.setSelectedItemIndex (0, juce::dontSendNotification);
    }
    else
    {
        box.addItem (fxPresets ? "No FX Presets" : "No Presets", placeholderId);
        box.setSelectedId (placeholderId, juce::dontSendNotification);
    }

    juce::Component::SafePointer<GUIRenderer> safeRenderer (&renderer);
    // The file list is copied into the callback, so a decoded index still means the file it was
    // listed as, even if the folder changes later. The box is held by reference, which works
    // because the callback is a member of that same box.
    box.onChange = [&p = processor, &b = box, safeRenderer, userFiles, fxPresets]
    {
        const auto target = decode (b.getSelectedId());

        switch (target.kind)
        {
            case Kind::builtIn:
                p.selectPreset (target.index);
                break;

            case Kind::userFile:
                if (juce::isPositiveAndBelow (target.index, userFiles.size()))
                {
                    if (fxPresets)
                        p.loadPresetFile (userFiles[target.index]);
                    else
                        p.loadUserPresetFile (userFiles[target.index]);
                }
                break;

            case Kind::expansion:
                // loadExpansionPreset takes only a preset index, so the expansion has to be chosen
                // first.
                p.loadExpansion (target.expansionIndex);
                // The rebuild deletes this drop-down, so it waits until its handler has returned.
                if (p.loadExpansionPreset (target.expansionPresetIndex))
                    juce::MessageManager::callAsync (
                        [safeRenderer]
                        {
                            // The renderer may be gone when this message is delivered; the
                            // SafePointer is null then and nothing is rebuilt.
                            if (safeRenderer != nullptr)
                                safeRenderer->rebuild (false);
                        });
                break;

            case Kind::none:
            case Kind::placeholder:
                break;
        }
    };

    place (box, node);
}

//==============================================================================
void RendererDropDowns::loadExpansionSelector (const juce::ValueTree& node, const juce::String& linkId)
{
    auto& box = createDropDown (node);
    renderer.expansionSelectors.push_back (&box);
    box.setComponentID (linkId.isNotEmpty() ? linkId : "expansionSelect");

    const auto& expansions = processor.getExpansionManager();
    // Ids start at 1 because a ComboBox keeps 0 for "nothing selected". An expansion that is
    // skipped leaves its id unused, and onChange gets the index back by subtracting 1.
    for (int e = 0; e < expansions.getNumExpansions(); ++e)
        if (const auto* expansion = expansions.getExpansion (e))
            box.addItem (expansion->name, e + 1);

    if (box.getNumItems() > 0)
        box.setSelectedItemIndex (
            juce::jlimit (0, box.getNumItems() - 1, processor.getCurrentExpansionIndex()),
            juce::dontSendNotification);
    else
    {
        box.addItem ("No Expansions", 1);
        box.setSelectedId (1, juce::dontSendNotification);
    }

    box.onChange = [&p = processor, &b = box]
    {
        // By id, since a box leaves out an item without text. The placeholder asks for
        // expansion 0, which loads nothing when none is installed.
        if (const int index = b.getSelectedId() - 1; index >= 0)
            p.loadExpansion (index);
    };

    place (box, node);
}

//==============================================================================
void RendererDropDowns::loadPanelSwitch (const juce::ValueTree& node, const juce::String& linkId)
{
    const auto targets =
        rendererDropDownsTokens (node.getProperty (IDs::dropdownPanelTargets).toString().trim());
    const auto itemsText = node.getProperty (IDs::dropdownItems).toString().trim();
    const auto labels = itemsText.isNotEmpty() ? rendererDropDownsTokens (itemsText) : juce::StringArray();

    auto& box = createDropDown (node);
    box.setComponentID (linkId.isNotEmpty() ? linkId : "panelSwitch");

    // Reading a StringArray past its end gives an empty string, so a label list shorter than the
    // targets is allowed: targets "osc,fx" with the items text "Oscillator" show as "Oscillator"
    // and "fx". Ids follow the position in targets, blanks included.
    for (int k = 0; k < targets.size(); ++k)
    {
        const auto label = labels[k].trim();
        box.addItem (label.isNotEmpty() ? label : targets[k].trim(), k + 1);
    }

    // Entries are panel ids; a panel whose title is the entry answers to it too.
    juce::Component::SafePointer<GUIRenderer> safeRenderer (&renderer);
    const auto show = [safeRenderer] (const juce::String& entry, bool visible)
    {
        if (safeRenderer == nullptr)
            return;
        for (const auto& id : findPanelSwitchIds (entry, safeRenderer->panelNodes))
            safeRenderer->setPanelVisible (id, visible, nullptr);
    };

    // The selection is silent and onChange is not set yet, so the first target's panel is shown by
    // a direct call.
    box.setSelectedItemIndex (0, juce::dontSendNotification);
    if (const auto first = targets[0].trim(); first.isNotEmpty())
        show (first, true);

    // With three targets, item id 2 gives index 1: the second target is shown, the first and third
    // are hidden. The target list and the show function are copied, so the callback does not
    // depend on the node.
    box.onChange = [&b = box, targets, show]
    {
        const int chosen = b.getSelectedId() - 1; // a target without text has no item
        if (! juce::isPositiveAndBelow (chosen, targets.size()))
            return;

        // In list order, so a panel named twice ends as its last entry says.
        for (int i = 0; i < targets.size(); ++i)
            if (const auto target = targets[i].trim(); target.isNotEmpty())
                show (target, i == chosen);
    };

    place (box, node);
}

//==============================================================================
void RendererDropDowns::loadParameterDropDown (const juce::ValueTree& node, const juce::String& linkId)
{
    auto& box = createDropDown (node);
    box.setComponentID (linkId);

    // A link id that resolves to nothing skips all of this: no choices, no starting value and no
    // onChange, which leaves only the fallback item below.
    if (const auto resolved = resolveLinkId (linkId); resolved.isNotEmpty())
    {
        if (const int index = findDropDownParameterIndex (linkId, resolved); index >= 0)
        {
            const auto& choices = getParameterChoices (index);
            // A lone "blank" entry counts as having no choices, while "blank" among several is
            // listed like the rest.
            if (choices.size() > 1 || (choices.size() == 1 && choices[0] != "blank"))
                for (int i = 0; i < choices.size(); ++i)
                    box.addItem (choices[i], i + 1);
        }

        if (const int n = box.getNumItems(); n >= 1)
        {
            // The control value from 0 to 1 is spread evenly over the items: with five items, 0.5
            // gives 4 * 0.5 = 2, the third one. The limits keep a value outside that range on the
            // first or last item.
            const auto v = juce::jlimit (0.0f, 1.0f, processor.getControlValue (resolved, 0.0f));
            box.setSelectedItemIndex (juce::jlimit (0, n - 1, juce::roundToInt ((double) (n - 1) * v)),
                                      juce::dontSendNotification);
        }

        // The inverse of the mapping above: position 2 of five items is stored as 2 / 4 = 0.5.
        // With a single item there is no span to divide by, so the position, 0, is stored as it
        // is.
        box.onChange = [&p = processor, &b = box, resolved]
        {
            const int n = b.getNumItems();
            const int x = b.getSelectedItemIndex();
            if (x < 0)
                return;
            p.setControlValue (resolved, n < 2 ? (float) x : (float) x / (float) (n - 1));
        };
    }

    // Comes after the value step, so the fallback item is listed but not preselected.
    if (box.getNumItems() == 0)
        box.addItem (linkId.isNotEmpty() ? linkId : juce::String ("Select"), 1);

    place (box, node);
}
