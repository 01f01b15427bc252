/*
 * Turns font files into entries in steps: read the bytes, check them, create the typeface, then
 * build the name that controls refer to. An import rejects a file that fails any step, while
 * loadFontEntry() still returns an entry for it. That difference matters because incremental
 * loading uses the number of entries as its position in the asset file list, so
 * findAssetFontFiles() has to run first and each file must add exactly one entry. Embedding goes
 * the other way, from the names used in a tree back to the file bytes.
 */
#include "KavrinoFontAssets.h"

#include "AssetsLocation.h"
#include "FontLibrary.h"
#include "Identifiers.h"
#include "SafeReaders.h"

#include <map>

#if JUCE_LINUX || JUCE_BSD
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace
{
// JUCE's FreeType typeface dereferences a null face when FreeType refuses the data
// (and when a face has no character map), so such data never reaches it.
bool canMakeTypeface (const juce::MemoryBlock& data)
{
    if (data.isEmpty())
        return false;

#if JUCE_LINUX || JUCE_BSD
    FT_Library library = nullptr;

    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    // FreeType reads from this memory without copying it, so the block has to outlive the face,
    // which is released before returning.
    auto usable = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data.getData()),
                                      static_cast<FT_Long> (data.getSize()), 0, &face) == 0;

    if (usable)
    {
        // Read before FT_Done_Face(), after which the face's fields are gone.
        usable = face->num_charmaps > 0 && face->family_name != nullptr;
        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
    return usable;
#else
    return true;
#endif
}

juce::Typeface::Ptr makeTypeface (const juce::MemoryBlock& data)
{
    if (! canMakeTypeface (data))
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

    // Fonts are looked up by name, so a typeface without one is refused as well.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    return typeface;
}

FontEntry makeEntry (const juce::File& file, const juce::Typeface::Ptr& typeface)
{
    FontEntry entry;
    entry.file = file;

    if (typeface != nullptr)
    {
        entry.font = juce::Font (typeface);

        const auto style = entry.font.getTypefaceStyle();
        entry.displayName =
            style.length() < 2 ? entry.font.getTypefaceName() : entry.font.getTypefaceName() + " " + style;
    }

    return entry;
}

juce::MemoryBlock readFile (const juce::File& file)
{
    // An empty block is how callers learn that there was no file or nothing could be read; both
    // makeTypeface() and embedFontsInState() test for it.
    juce::MemoryBlock data;

    if (file != juce::File())
        file.loadFileAsData (data);

    return data;
}

void collectTypefaceNames (const juce::ValueTree& node, juce::StringArray& names)
{
    for (const auto& id : { IDs::labelTypeface, IDs::dropDownTypeface })
        if (node.hasProperty (id))
            names.add (node.getProperty (id).toString());

    for (const auto& child : node)
        collectTypefaceNames (child, names);
}
} // namespace

bool isFontFile (const juce::File& file)
{
    const auto extension = file.getFileExtension();
    return extension == ".otf" || extension == ".ttf";
}

FontEntry loadFontEntry (const juce::File& file) { return makeEntry (file, makeTypeface (readFile (file))); }

KavrinoFontAssets::~KavrinoFontAssets() { cancelPendingUpdate(); }

bool KavrinoFontAssets::importFontFile (const juce::File& file)
{
    if (! isFontFile (file))
        return false;

    // Checked before anything is stored, so a refused file leaves the list unchanged.
    const auto typeface = makeTypeface (readFile (file));

    if (typeface == nullptr)
        return false;

    // The entry is added before the notification, so listeners that read the list find the new
    // font in it.
    addFontEntry (makeEntry (file, typeface));
    FontLibrary::notifyFontListChanged();
    return true;
}

void KavrinoFontAssets::embedFontsInState (juce::ValueTree guiTree) const
{
    // A project opened where its font files are missing still carries their data: keep it.
    std::map<juce::String, juce::ValueTree> embeddedBefore;

    // Runs backwards because removing child i shifts only the children after it, which have
    // already been visited.
    for (auto i = guiTree.getNumChildren(); --i >= 0;)
    {
        const auto child = guiTree.getChild (i);

        if (child.hasType (IDs::FONT))
        {
            // The handle keeps the node alive after its removal from the tree. If two nodes share
            // a name, the one nearer the start is kept, as it is visited last.
            if (child[IDs::fontData].toString().isNotEmpty())
                embeddedBefore[child[IDs::fontName].toString()] = child;

            guiTree.removeChild (i, nullptr);
        }
    }

    juce::StringArray names;
    collectTypefaceNames (guiTree, names);
    // False keeps the comparison case-sensitive, matching the exact name comparison below.
    names.removeDuplicates (false);

    for (const auto& name : names)
    {
        juce::File file;

        for (const auto& entry : fontEntries)
        {
            if (entry.displayName == name)
            {
                file = entry.file;
                break;
            }
        }

        const auto data = readFile (file);

        // The earlier node is used only when the file gives no bytes, so a readable font file
        // replaces older embedded data. The node was detached above, so it can be appended again
        // whole, with its extension.
        if (data.isEmpty())
            if (const auto kept = embeddedBefore.find (name); kept != embeddedBefore.end())
            {
                guiTree.appendChild (kept->second, nullptr);
                continue;
            }

        juce::ValueTree font (IDs::FONT);
        font.setProperty (IDs::fontName, name, nullptr);
        // This is JUCE's own text format, with the byte count and a dot before the data, so it
        // must be read with MemoryBlock::fromBase64Encoding() and not a standard Base64 decoder.
        font.setProperty (IDs::fontData, data.toBase64Encoding(), nullptr);
        font.setProperty (IDs::fontFileExtension,
                          file == juce::File() ? juce::String() : file.getFileExtension(), nullptr);
        guiTree.appendChild (font, nullptr);
    }
}

void KavrinoFontAssets::addFontEntry (const FontEntry& entry) { fontEntries.add (entry); }

void KavrinoFontAssets::findAssetFontFiles()
{
    assetFontFiles = SafeReaders::findChildFiles (getGuiAssetsFolder().getChildFile ("Fonts"),
                                                  juce::File::findFiles, true);
}

void KavrinoFontAssets::clear()
{
    // Both lists are emptied together, because the entry count serves as an index into the file
    // list.
    fontEntries.clear();
    assetFontFiles.clear();
}

void KavrinoFontAssets::handleAsyncUpdate()
{
    // With 3 entries present, the next file is assetFontFiles[3].
    const auto next = fontEntries.size();
    addFontEntry (loadFontEntry (assetFontFiles[next]));

    // One font is loaded per callback, so other messages can be handled in between. With 5 files,
    // the fifth entry makes 5 < 5 false and the chain stops.
    if (fontEntries.size() < assetFontFiles.size())
        triggerAsyncUpdate();
}

void loadAllAssetFonts (KavrinoFontAssets& assets)
{
    // Only the file list is replaced here. Entries already present stay, so without a clear()
    // beforehand a second call appends the asset fonts again.
    assets.findAssetFontFiles();

    for (const auto& file : assets.getAssetFontFiles())
        assets.addFontEntry (loadFontEntry (file));
}
