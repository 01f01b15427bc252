/*
 * Turns a browser node into inspector rows, with constant tables describing the colours, sliders
 * and switches of the preset browser's look. createAssetBrowserSections starts from the base rows
 * and, only for a preset browser, appends one row per table entry. The base rows edit the browser
 * node itself, while the table rows edit the one styles node under the project root, so a change
 * made on one browser's page reaches all preset browsers. Table rows get their value through
 * assetBrowserPageValue, which supplies the default for a missing key.
 */
#include "Designer/AssetBrowserInspectorPage.h"

#include "Common/PropertyRows/ContainerTabChoiceProperty.h"
#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/InspectorPageRows.h"
#include "Common/PropertyRows/PanelChoiceRows.h"
#include "Common/PropertyRows/PropertyRowUndoStep.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>
#include <Parameters/PresetBrowserStyle.h>
#include <Parameters/PresetBrowserStyleIDs.h>

namespace
{
// The key is held by reference, so an entry must name an identifier that lives as long as the
// table, never a temporary.
struct AssetBrowserPageColour
{
    const char* label;
    const juce::Identifier& key;
};

// The three numbers reach the slider row unchanged, in the unit the style property is stored in.
struct AssetBrowserPageSlider
{
    const char* label;
    const juce::Identifier& key;
    double minimum, maximum, step;
};

struct AssetBrowserPageToggle
{
    const char* label;
    const juce::Identifier& key;
};

// A missing key shows the default the preset browser itself uses for it.
const AssetBrowserPageColour assetBrowserPageColours[] = {
    { "PB Background Start", IDs::presetBrowserBackgroundColorStart },
    { "PB Background End", IDs::presetBrowserBackgroundColorEnd },
    { "PB Header Start", IDs::presetBrowserHeaderColorStart },
    { "PB Header End", IDs::presetBrowserHeaderColorEnd },
    { "PB Border Color", IDs::presetBrowserBorderColor },
    { "PB Title Color", IDs::presetBrowserTitleTextColor },
    { "PB Text Color", IDs::presetBrowserTextColor },
    { "PB Button Color", IDs::presetBrowserButtonColorNormal },
    { "PB Button Text", IDs::presetBrowserButtonTextColor },
    { "PB Selected Item", IDs::presetBrowserSelectedItemColor },
    { "PB Selected Text", IDs::presetBrowserSelectedItemTextColor },
    { "PB Input Background", IDs::presetBrowserInputBackgroundColor },
    { "PB Input Border", IDs::presetBrowserInputBorderColor },
    { "PB Overlay Color", IDs::presetBrowserOverlayColor },
    { "PB Shadow Color", IDs::presetBrowserShadowColor },
};

// The order here is the order of the rows on the page. The step sets how finely a value can be
// edited: the border thickness goes from 0 to 8 in tenths, the opacities from 0 to 1 in
// hundredths.
const AssetBrowserPageSlider assetBrowserPageSliders[] = {
    { "PB Width Padding", IDs::presetBrowserDialogWidthPadding, 0, 300, 1 },
    { "PB Height Padding", IDs::presetBrowserDialogHeightPadding, 0, 300, 1 },
    { "PB Outer Margin", IDs::presetBrowserOuterMargin, 0, 40, 1 },
    { "PB Content Padding", IDs::presetBrowserContentPadding, 0, 40, 1 },
    { "PB Section Gap", IDs::presetBrowserSectionGap, 0, 30, 1 },
    { "PB Column Gap", IDs::presetBrowserColumnGap, 0, 30, 1 },
    { "PB Border Thickness", IDs::presetBrowserBorderThickness, 0, 8, 0.1 },
    { "PB Corner Radius", IDs::presetBrowserCornerRadius, 0, 30, 0.5 },
    { "PB Shadow Radius", IDs::presetBrowserShadowRadius, 0, 20, 0.5 },
    { "PB Overlay Opacity", IDs::presetBrowserOverlayOpacity, 0, 1, 0.01 },
    { "PB Shadow Opacity", IDs::presetBrowserShadowOpacity, 0, 1, 0.01 },
    { "PB Header Height", IDs::presetBrowserHeaderHeight, 20, 120, 1 },
    { "PB Search Height", IDs::presetBrowserSearchHeight, 20, 60, 1 },
    { "PB Button Height", IDs::presetBrowserButtonHeight, 20, 60, 1 },
    { "PB Metadata Editor Height", IDs::presetBrowserMetadataEditorHeight, 20, 60, 1 },
    { "PB Metadata Label Height", IDs::presetBrowserMetadataLabelHeight, 16, 40, 1 },
    { "PB Title Font", IDs::presetBrowserTitleFontSize, 10, 36, 1 },
    { "PB Section Label Font", IDs::presetBrowserSectionLabelFontSize, 8, 24, 1 },
    { "PB List Font", IDs::presetBrowserListFontSize, 8, 24, 1 },
    { "PB Metadata Font", IDs::presetBrowserMetadataFontSize, 8, 24, 1 },
    { "PB Button Font", IDs::presetBrowserButtonFontSize, 8, 24, 1 },
    { "PB Category Row Height", IDs::presetBrowserCategoryRowHeight, 18, 60, 1 },
    { "PB Folder Row Height", IDs::presetBrowserFolderRowHeight, 18, 60, 1 },
    { "PB Tag Row Height", IDs::presetBrowserTagRowHeight, 18, 60, 1 },
    { "PB Preset Row Height", IDs::presetBrowserPresetRowHeight, 18, 60, 1 },
    { "PB Category Width", IDs::presetBrowserCategoryColumnFlex, 0.2, 4, 0.1 },
    { "PB Folder Width", IDs::presetBrowserFolderColumnFlex, 0.2, 4, 0.1 },
    { "PB Tag Width", IDs::presetBrowserTagColumnFlex, 0.2, 4, 0.1 },
    { "PB Preset Width", IDs::presetBrowserPresetColumnFlex, 0.2, 6, 0.1 },
};

// An entry needs no range, since the row is a plain on/off switch.
const AssetBrowserPageToggle assetBrowserPageToggles[] = {
    { "PB Show Close Button", IDs::presetBrowserShowCloseButton },
    { "PB Show Search", IDs::presetBrowserShowSearchBox },
    { "PB Show Categories", IDs::presetBrowserShowCategoryColumn },
    { "PB Show Folders", IDs::presetBrowserShowFolderColumn },
    { "PB Show Tags", IDs::presetBrowserShowTagColumn },
    { "PB Show Metadata Editor", IDs::presetBrowserShowMetadataEditor },
    { "PB Show New Preset Button", IDs::presetBrowserShowNewPresetButton },
    { "PB Show New Category Button", IDs::presetBrowserShowNewCategoryButton },
    { "PB Show New Folder Button", IDs::presetBrowserShowNewFolderButton },
    { "PB Show Clear Tag Button", IDs::presetBrowserShowClearTagButton },
    { "PB Show Save Metadata Button", IDs::presetBrowserShowSaveMetadataButton },
};

// A missing key shows what it stands for. Without it a slider whose range starts above zero
// would write its minimum into the node as soon as it is built, and a colour call-out would
// open on transparent black and write that on closing.
juce::Value assetBrowserPageValue (juce::ValueTree node, const juce::Identifier& key,
                                   const juce::var& fallback)
{
    // The default is laid over the binding instead of being set on the node, so a page can be
    // opened and closed without changing the project.
    return inspectorValueWithDefault (bindInspectorPropertyValue (node, key), fallback);
}

// Puts an undo step named after the row on top of the defaulted value. The choice and switch rows
// use this; the colour buttons and sliders take the value of assetBrowserPageValue directly.
juce::Value assetBrowserPageRowValue (juce::ValueTree node, const juce::Identifier& key,
                                      const juce::var& fallback, const juce::String& rowName)
{
    return PropertyRowUndoStep (rowName).wrap (assetBrowserPageValue (node, key, fallback));
}
} // namespace

// An invalid project tree gives an invalid result: the lookup finds nothing and the second test
// below skips the append. Callers therefore have to check isValid() before binding rows to the
// node.
juce::ValueTree getOrCreatePresetBrowserStyles (juce::ValueTree projectTree)
{
    auto styles = projectTree.getChildWithName (IDs::DIALOGSTYLES);

    // Only the first call on a project appends a node. Later calls find that child, so every page
    // binds to the same one.
    if (! styles.isValid() && projectTree.isValid())
    {
        // Not an undo step: undone with an unrelated edit it would leave every later style edit
        // on a detached node. Appended last, it moves no child that an earlier step finds by its
        // position, so the history may stay.
        styles = juce::ValueTree (IDs::DIALOGSTYLES);
        projectTree.appendChild (styles, nullptr);
    }

    // A ValueTree is a handle to shared data, so writes through the returned copy land in the
    // project's own node.
    return styles;
}

// Needs no project tree, because each of these rows is bound to the browser node alone.
InspectorSections createAssetBrowserBaseSections (juce::ValueTree browser)
{
    InspectorSections sections;

    addBoundPositionRows (browser, sections.general);
    // release() gives up the factory's ownership, so the section holds a raw pointer just as it
    // does for the rows made with new, and whoever takes the sections has to take over the rows.
    sections.general.add (createContainerTabChoiceProperty (browser).release());
    sections.general.add (createInsidePanelChoiceProperty (browser).release());
    // A browser without a mode is an expansion browser.
    sections.general.add (new juce::ChoicePropertyComponent (
        assetBrowserPageRowValue (browser, IDs::browserMode, "expansion", "Browser Type"), "Browser Type",
        { "Expansion Browser", "Preset Browser" }, { "expansion", "preset" }));

    sections.style.add (createInspectorOpacityRow (browser));

    sections.control.add (
        createBoundTextRow (browser, IDs::panelId, "Trigger Panel ID", 128, false).release());
    // The canvas shows a browser without `visible`.
    sections.control.add (new juce::BooleanPropertyComponent (
        assetBrowserPageRowValue (browser, IDs::visible, true, "Visible"), "Visible", "Visible"));
    return sections;
}

// The kind of page is decided once, during the call. Changing "Browser Type" later does not alter
// sections already returned, so the page must be built again to gain or lose the look rows.
InspectorSections createAssetBrowserSections (juce::ValueTree browser, juce::ValueTree projectTree)
{
    // The base rows come first, so the look rows end up below "Opacity" in Style and below
    // "Visible" in Control.
    auto sections = createAssetBrowserBaseSections (browser);

    // Exactly "preset", as the canvas tells the two kinds apart.
    if (browser.getProperty (IDs::browserMode, "expansion").toString() != "preset")
        return sections;

    // Asked for only after the mode test, so opening an expansion browser's page does not add a
    // styles node to the project.
    auto styles = getOrCreatePresetBrowserStyles (projectTree);

    if (! styles.isValid())
        return sections; // no project to keep the look in

    // The same key picks both the property and its default, so a further colour needs just a table
    // entry and a default in PresetBrowserStyle.
    for (const auto& c : assetBrowserPageColours)
        sections.style.add (new ColorSelectButton (
            assetBrowserPageValue (styles, c.key, PresetBrowserStyle::defaultValueOf (c.key)), c.label));

    // "PB Header Height", for example, runs from 20 to 120 in steps of 1. An unset property would
    // read as 0, outside that range, so the row is given the style's default instead.
    for (const auto& s : assetBrowserPageSliders)
        sections.control.add (new ThumbSliderPropertyComponent (
            assetBrowserPageValue (styles, s.key, PresetBrowserStyle::defaultValueOf (s.key)), s.label,
            s.minimum, s.maximum, s.step, 1.0, false, {}));

    // The label serves both as the row's name and as the name of its undo step, so changing it in
    // the table changes both.
    for (const auto& t : assetBrowserPageToggles)
        sections.control.add (new juce::BooleanPropertyComponent (
            assetBrowserPageRowValue (styles, t.key, PresetBrowserStyle::defaultValueOf (t.key), t.label),
            t.label, "Enabled"));

    return sections;
}
