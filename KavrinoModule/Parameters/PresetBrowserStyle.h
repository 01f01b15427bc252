#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The look of the app preset browser, read from the "presetBrowser" keys of the project's
    DIALOGSTYLES node. Fields and defaults are the one table of keys: `visit` walks them in order,
    so the reader and the inspector's fallbacks never drift apart. */
struct PresetBrowserStyle
{
    juce::uint32 backgroundColorStart = 0xff202020;
    juce::uint32 backgroundColorEnd = 0xff101010;
    juce::uint32 headerColorStart = 0xff3d7cb9;
    juce::uint32 headerColorEnd = 0xff2a5580;
    juce::uint32 borderColor = 0xff3d7cb9;
    juce::uint32 titleTextColor = 0xffffffff;
    juce::uint32 textColor = 0xffd3d3d3;
    juce::uint32 buttonColorNormal = 0xff3d7cb9;
    juce::uint32 buttonTextColor = 0xffffffff;
    juce::uint32 inputBackgroundColor = 0xff202020;
    juce::uint32 inputBorderColor = 0xff444444;
    juce::uint32 selectedItemColor = 0xff3d7cb9;
    juce::uint32 selectedItemTextColor = 0xffffffff;
    juce::uint32 overlayColor = 0xff000000;
    juce::uint32 shadowColor = 0xff000000;
    float borderThickness = 1.5f;
    float cornerRadius = 10.0f;
    float shadowRadius = 5.0f;
    float overlayOpacity = 0.7f;
    float shadowOpacity = 0.7f;
    float titleFontSize = 18.0f;
    float sectionLabelFontSize = 12.0f;
    float listFontSize = 14.0f;
    float metadataFontSize = 14.0f;
    float buttonFontSize = 14.0f;
    int dialogWidthPadding = 100;
    int dialogHeightPadding = 100;
    int outerMargin = 15;
    int contentPadding = 10;
    int sectionGap = 8;
    int columnGap = 10;
    int headerHeight = 50;
    int searchHeight = 28;
    int buttonHeight = 28;
    int metadataEditorHeight = 28;
    int metadataLabelHeight = 24;
    int categoryRowHeight = 30;
    int folderRowHeight = 30;
    int tagRowHeight = 28;
    int presetRowHeight = 30;
    float categoryColumnFlex = 1.0f;
    float folderColumnFlex = 1.0f;
    float tagColumnFlex = 1.0f;
    float presetColumnFlex = 1.6f;
    bool showCloseButton = true;
    bool showSearchBox = true;
    bool showCategoryColumn = true;
    bool showFolderColumn = true;
    bool showTagColumn = true;
    bool showMetadataEditor = false;
    bool showNewPresetButton = true;
    bool showNewCategoryButton = true;
    bool showNewFolderButton = true;
    bool showClearTagButton = true;
    bool showSaveMetadataButton = true;

    /** Overwrites every field from `node`'s properties named prefix + key, when the node is valid.
        An absent key keeps the field. */
    void readFrom (const juce::ValueTree& node, const juce::String& prefix);

    /** Calls visitor (key, field) for every field in table order; colours come as juce::uint32. */
    template <typename Visitor> void visit (Visitor&& v)
    {
        v ("BackgroundColorStart", backgroundColorStart);
        v ("BackgroundColorEnd", backgroundColorEnd);
        v ("HeaderColorStart", headerColorStart);
        v ("HeaderColorEnd", headerColorEnd);
        v ("BorderColor", borderColor);
        v ("TitleTextColor", titleTextColor);
        v ("TextColor", textColor);
        v ("ButtonColorNormal", buttonColorNormal);
        v ("ButtonTextColor", buttonTextColor);
        v ("InputBackgroundColor", inputBackgroundColor);
        v ("InputBorderColor", inputBorderColor);
        v ("SelectedItemColor", selectedItemColor);
        v ("SelectedItemTextColor", selectedItemTextColor);
        v ("OverlayColor", overlayColor);
        v ("ShadowColor", shadowColor);
        v ("BorderThickness", borderThickness);
        v ("CornerRadius", cornerRadius);
        v ("ShadowRadius", shadowRadius);
        v ("OverlayOpacity", overlayOpacity);
        v ("ShadowOpacity", shadowOpacity);
        v ("TitleFontSize", titleFontSize);
        v ("SectionLabelFontSize", sectionLabelFontSize);
        v ("ListFontSize", listFontSize);
        v ("MetadataFontSize", metadataFontSize);
        v ("ButtonFontSize", buttonFontSize);
        v ("DialogWidthPadding", dialogWidthPadding);
        v ("DialogHeightPadding", dialogHeightPadding);
        v ("OuterMargin", outerMargin);
        v ("ContentPadding", contentPadding);
        v ("SectionGap", sectionGap);
        v ("ColumnGap", columnGap);
        v ("HeaderHeight", headerHeight);
        v ("SearchHeight", searchHeight);
        v ("ButtonHeight", buttonHeight);
        v ("MetadataEditorHeight", metadataEditorHeight);
        v ("MetadataLabelHeight", metadataLabelHeight);
        v ("CategoryRowHeight", categoryRowHeight);
        v ("FolderRowHeight", folderRowHeight);
        v ("TagRowHeight", tagRowHeight);
        v ("PresetRowHeight", presetRowHeight);
        v ("CategoryColumnFlex", categoryColumnFlex);
        v ("FolderColumnFlex", folderColumnFlex);
        v ("TagColumnFlex", tagColumnFlex);
        v ("PresetColumnFlex", presetColumnFlex);
        v ("ShowCloseButton", showCloseButton);
        v ("ShowSearchBox", showSearchBox);
        v ("ShowCategoryColumn", showCategoryColumn);
        v ("ShowFolderColumn", showFolderColumn);
        v ("ShowTagColumn", showTagColumn);
        v ("ShowMetadataEditor", showMetadataEditor);
        v ("ShowNewPresetButton", showNewPresetButton);
        v ("ShowNewCategoryButton", showNewCategoryButton);
        v ("ShowNewFolderButton", showNewFolderButton);
        v ("ShowClearTagButton", showClearTagButton);
        v ("ShowSaveMetadataButton", showSaveMetadataButton);
    }

    /** The default of a full key name ("presetBrowserBorderColor"), as the node would hold it:
        colours as lower-case hexadecimal text. Void for a name that is no style key. */
    static juce::var defaultValueOf (const juce::Identifier& key);
};

/** A stored style colour as 0xAARRGGBB. A number is the ARGB value itself; a text's hexadecimal
    digits are read from the left, other characters skipped, the last eight counting, so an empty
    or digit-free text is transparent black. */
juce::uint32 presetBrowserStyleColourFrom (const juce::var& value);
