#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/** One font read from a file: an asset font or an imported font. */
struct FontEntry
{
    /** The file the font was read from. */
    juce::File file;

    /** The font made from the file's typeface. */
    juce::Font font;

    /** The typeface name, followed by " " and the style name when the style has two
        or more characters ("DejaVu Sans Book").
    */
    juce::String displayName;
};

/** True when the file's extension is exactly ".otf" or ".ttf" (case-sensitive). */
bool isFontFile (const juce::File& file);

/** Reads a font file into an entry. A file that cannot be read or holds no usable
    typeface still gives an entry: the default font with an empty display name.
*/
FontEntry loadFontEntry (const juce::File& file);

/**
    The font files of the registry: the asset fonts found in the "Fonts" subfolder of
    the GUI assets folder and the fonts imported into projects, kept together in the
    order they were loaded. It also embeds the fonts a GUI tree uses into that tree.

    Everything here belongs to the message thread.
*/
class KavrinoFontAssets : public juce::AsyncUpdater
{
public:
    /** Creates an empty list. */
    KavrinoFontAssets() = default;

    /** Cancels a pending incremental load. */
    ~KavrinoFontAssets() override;

    /** Imports a font file: refuses anything but ".otf" and ".ttf" files and files that
        cannot be read or give no typeface. On success appends its entry, tells the
        registry's listeners and returns true; otherwise changes nothing.
    */
    bool importFontFile (const juce::File& file);

    /** Replaces the FONT children of a GUI tree with one FONT node per distinct font
        name its controls use (labelTypeface and dropDownTypeface anywhere in the tree),
        holding the data of the font file whose entry has that display name. Names
        without such an entry get an empty data block. Writes without the undo manager.
    */
    void embedFontsInState (juce::ValueTree guiTree) const;

    /** Every entry, asset and imported fonts together, in the order loaded. */
    const juce::Array<FontEntry>& getImportedFonts() const noexcept { return fontEntries; }

    /** The asset font files found by the last search. */
    const juce::Array<juce::File>& getAssetFontFiles() const noexcept { return assetFontFiles; }

    /** Appends an entry. */
    void addFontEntry (const FontEntry& entry);

    /** Replaces the asset file list with every file under the "Fonts" subfolder of the
        GUI assets folder (recursive, symbolic links followed, sorted by path). Loads nothing.
    */
    void findAssetFontFiles();

    /** Forgets every entry and the asset file list. */
    void clear();

    /** Loads the next asset font not yet loaded (the one at the position of the current
        entry count) and triggers itself again until the entries reach the asset count.
    */
    void handleAsyncUpdate() override;

private:
    juce::Array<FontEntry> fontEntries;
    juce::Array<juce::File> assetFontFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KavrinoFontAssets)
};

/** Searches the asset font files again and appends one entry per file, in the order of
    the search.
*/
void loadAllAssetFonts (KavrinoFontAssets& assets);
