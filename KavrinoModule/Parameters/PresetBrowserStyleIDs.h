/*
 * Declares property names for part of the preset browser's style, so that code can address a
 * single key on the node without spelling out its text. Each text is "presetBrowser" followed by a
 * key of the visit table in PresetBrowserStyle, which builds the same names at run time from
 * prefix and key. The two spellings are not tied together by the compiler, so a key renamed in one
 * place must be renamed in the other. Being inline, each constant is one object shared by all
 * units that include the header.
 */
#pragma once

#include "Parameters/Identifiers.h"

// The rest of the preset browser's style keys on the DIALOGSTYLES node, beside the ones the
// plug-in's browser reads already (Identifiers.h).
namespace IDs
{
// Colour keys. Their values may be ARGB numbers or hexadecimal text, and
// presetBrowserStyleColourFrom accepts both. The text is also the property name in stored trees,
// so changing it leaves values saved under the old name unread.
inline const juce::Identifier presetBrowserBackgroundColorEnd{ "presetBrowserBackgroundColorEnd" };
inline const juce::Identifier presetBrowserHeaderColorStart{ "presetBrowserHeaderColorStart" };
inline const juce::Identifier presetBrowserHeaderColorEnd{ "presetBrowserHeaderColorEnd" };
inline const juce::Identifier presetBrowserTitleTextColor{ "presetBrowserTitleTextColor" };
inline const juce::Identifier presetBrowserSelectedItemTextColor{ "presetBrowserSelectedItemTextColor" };
inline const juce::Identifier presetBrowserOverlayColor{ "presetBrowserOverlayColor" };
inline const juce::Identifier presetBrowserShadowColor{ "presetBrowserShadowColor" };

// Spacing keys, read into int fields, so a stored fraction is lost.
inline const juce::Identifier presetBrowserDialogWidthPadding{ "presetBrowserDialogWidthPadding" };
inline const juce::Identifier presetBrowserDialogHeightPadding{ "presetBrowserDialogHeightPadding" };
inline const juce::Identifier presetBrowserOuterMargin{ "presetBrowserOuterMargin" };
inline const juce::Identifier presetBrowserContentPadding{ "presetBrowserContentPadding" };
inline const juce::Identifier presetBrowserSectionGap{ "presetBrowserSectionGap" };
inline const juce::Identifier presetBrowserColumnGap{ "presetBrowserColumnGap" };
// These four are read into float fields, unlike the paddings and gaps above, and may hold
// fractions such as the default thickness of 1.5.
inline const juce::Identifier presetBrowserBorderThickness{ "presetBrowserBorderThickness" };
inline const juce::Identifier presetBrowserCornerRadius{ "presetBrowserCornerRadius" };
inline const juce::Identifier presetBrowserShadowRadius{ "presetBrowserShadowRadius" };
inline const juce::Identifier presetBrowserShadowOpacity{ "presetBrowserShadowOpacity" };
// Heights are int fields again.
inline const juce::Identifier presetBrowserHeaderHeight{ "presetBrowserHeaderHeight" };
inline const juce::Identifier presetBrowserSearchHeight{ "presetBrowserSearchHeight" };
inline const juce::Identifier presetBrowserButtonHeight{ "presetBrowserButtonHeight" };
inline const juce::Identifier presetBrowserMetadataEditorHeight{ "presetBrowserMetadataEditorHeight" };
inline const juce::Identifier presetBrowserMetadataLabelHeight{ "presetBrowserMetadataLabelHeight" };
// Font sizes are float fields.
inline const juce::Identifier presetBrowserTitleFontSize{ "presetBrowserTitleFontSize" };
inline const juce::Identifier presetBrowserSectionLabelFontSize{ "presetBrowserSectionLabelFontSize" };
inline const juce::Identifier presetBrowserListFontSize{ "presetBrowserListFontSize" };
inline const juce::Identifier presetBrowserMetadataFontSize{ "presetBrowserMetadataFontSize" };
inline const juce::Identifier presetBrowserButtonFontSize{ "presetBrowserButtonFontSize" };
inline const juce::Identifier presetBrowserCategoryRowHeight{ "presetBrowserCategoryRowHeight" };
inline const juce::Identifier presetBrowserFolderRowHeight{ "presetBrowserFolderRowHeight" };
inline const juce::Identifier presetBrowserTagRowHeight{ "presetBrowserTagRowHeight" };
inline const juce::Identifier presetBrowserPresetRowHeight{ "presetBrowserPresetRowHeight" };
// Column weights are floats. The defaults are 1.0 for the first three and 1.6 for the preset
// column.
inline const juce::Identifier presetBrowserCategoryColumnFlex{ "presetBrowserCategoryColumnFlex" };
inline const juce::Identifier presetBrowserFolderColumnFlex{ "presetBrowserFolderColumnFlex" };
inline const juce::Identifier presetBrowserTagColumnFlex{ "presetBrowserTagColumnFlex" };
inline const juce::Identifier presetBrowserPresetColumnFlex{ "presetBrowserPresetColumnFlex" };

// Switches, read into bool fields. An absent key keeps the field's default, which is true for all
// of these except presetBrowserShowMetadataEditor.
inline const juce::Identifier presetBrowserShowCloseButton{ "presetBrowserShowCloseButton" };
inline const juce::Identifier presetBrowserShowSearchBox{ "presetBrowserShowSearchBox" };
inline const juce::Identifier presetBrowserShowCategoryColumn{ "presetBrowserShowCategoryColumn" };
inline const juce::Identifier presetBrowserShowFolderColumn{ "presetBrowserShowFolderColumn" };
inline const juce::Identifier presetBrowserShowTagColumn{ "presetBrowserShowTagColumn" };
inline const juce::Identifier presetBrowserShowMetadataEditor{ "presetBrowserShowMetadataEditor" };
inline const juce::Identifier presetBrowserShowNewPresetButton{ "presetBrowserShowNewPresetButton" };
inline const juce::Identifier presetBrowserShowNewCategoryButton{ "presetBrowserShowNewCategoryButton" };
inline const juce::Identifier presetBrowserShowNewFolderButton{ "presetBrowserShowNewFolderButton" };
inline const juce::Identifier presetBrowserShowClearTagButton{ "presetBrowserShowClearTagButton" };
inline const juce::Identifier presetBrowserShowSaveMetadataButton{ "presetBrowserShowSaveMetadataButton" };
} // namespace IDs
