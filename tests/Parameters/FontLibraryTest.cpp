/*
 * Checks the font library against real DejaVu files: loading fonts from an assets folder,
 * importing single files, finding a font by name, listing names and embedding font data in a GUI
 * tree. Nearly all tests share the one library behind FontLibrary::getAssets(), so the fixture
 * gives each test its own folders and clears the library afterwards. Fonts get in by addRef(),
 * which loads the assets folder on the first reference, by importFontFile(), or by
 * loadImportedFont() from a tree. Lookups are then judged by typeface pointer, since two faces can
 * share a name. Small helpers patch the name table of a font to get names the installed files
 * lack.
 */
#include "Parameters/FontLibrary.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const juce::File dejaVuFolder ("/usr/share/fonts/truetype/dejavu");

juce::File dejaVu (const char* name) { return dejaVuFolder.getChildFile (name); }

// A file that can't be read gives an empty block, as loadFileAsData then adds nothing.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// Creates missing parent folders first, so callers can pass nested paths, and returns the target
// so that it can be used in place.
juce::File writeFile (const juce::File& target, const juce::MemoryBlock& data)
{
    target.getParentDirectory().createDirectory();

    // Writing no bytes would delete the file instead.
    if (data.isEmpty())
        target.create();
    else
        target.replaceWithData (data.getData(), data.getSize());

    return target;
}

// Font files store numbers with the high byte first: bytes 01 02 give 258. The cast to uint8_t
// comes before the shift because char may be signed, and a byte from 0x80 up would otherwise
// spread its sign over the upper bits.
uint16_t read16 (const juce::MemoryBlock& data, size_t at)
{
    return static_cast<uint16_t> ((static_cast<uint8_t> (data[at]) << 8) |
                                  static_cast<uint8_t> (data[at + 1]));
}

// Joins two big-endian halves, the one at the lower address on top: 00 01 00 02 gives 65538.
uint32_t read32 (const juce::MemoryBlock& data, size_t at)
{
    return (static_cast<uint32_t> (read16 (data, at)) << 16) | read16 (data, at + 2);
}

// Counterpart of read16: high byte first, over the two bytes in place, so the size of the block
// never changes.
void write16 (juce::MemoryBlock& data, size_t at, uint16_t value)
{
    data[at] = static_cast<char> (value >> 8);
    data[at + 1] = static_cast<char> (value & 0xff);
}

/*  A copy of a font file whose family is renamed in its name table (the new name must
    have as many characters as the old one), and, with shortStyle, whose style name is
    cut to one character, so that its display name is the family alone. This gives
    families the DejaVu files lack: one-word names, and a name that differs from a
    system typeface only in case. Returns an empty block when the table is not as expected.
*/
juce::MemoryBlock renamedFont (const juce::File& source, const juce::String& family, bool shortStyle)
{
    auto data = bytesOf (source);
    // The table count is at byte 4 of the font header; the table records follow from byte 12, 16
    // bytes each.
    const auto numTables = read16 (data, 4);

    for (size_t t = 0; t < numTables; ++t)
    {
        // Record 2, for instance, starts at 12 + 32 = 44. Its first four bytes are the table's
        // tag, and its offset in the file is at +8.
        const auto record = 12 + 16 * t;

        if (juce::String (static_cast<const char*> (data.getData()) + record, 4) != "name")
            continue;

        const auto table = static_cast<size_t> (read32 (data, record + 8));
        const auto count = read16 (data, table + 2);
        // The name table starts with a header of 6 bytes: the count at +2 and, at +4, where its
        // strings begin, relative to the table and not to the file.
        const auto strings = table + read16 (data, table + 4);

        for (size_t i = 0; i < count; ++i)
        {
            // Name records are 12 bytes each after the header, so record 3 is at table + 42. Each
            // gives the length and position of its string, the position relative to the string
            // area.
            const auto entry = table + 6 + 12 * i;
            const auto platform = read16 (data, entry);
            const auto nameID = read16 (data, entry + 6);
            const auto length = read16 (data, entry + 8);
            const auto offset = strings + read16 (data, entry + 10);
            // Platform 1 (Macintosh) text is taken as one byte per character, the others as
            // two-byte UTF-16.
            const size_t charSize = platform == 1 ? 1 : 2;

            // Name IDs 1 and 16 are the two kinds of family name. Both are changed, so a reader
            // that prefers either one sees the new family.
            if (nameID == 1 || nameID == 16)
            {
                // The text is overwritten in place, so its byte length must match. "KavrinoSans"
                // and "DejaVu Sans" both have 11 characters, which is 22 bytes in UTF-16. Any
                // mismatch gives up the whole copy.
                if (length != family.length() * static_cast<int> (charSize))
                    return {};

                for (int c = 0; c < family.length(); ++c)
                {
                    const auto at = offset + static_cast<size_t> (c) * charSize;

                    if (charSize == 2)
                        write16 (data, at, static_cast<uint16_t> (family[c]));
                    else
                        data[at] = static_cast<char> (family[c]);
                }
            }
            else if (shortStyle && (nameID == 2 || nameID == 17))
            {
                // Name IDs 2 and 17 are the style names. Just the stored length is cut, to one
                // character, so the string bytes and all offsets stay as they were.
                write16 (data, entry + 8, static_cast<uint16_t> (charSize));
            }
        }

        // A font has one name table, so the search ends here even if no record in it was changed.
        return data;
    }

    // Reached when no table is tagged "name".
    return {};
}

// Notes how many fonts the list held at each call, so a result of { 1, 2 } proves both the number
// of notifications and that each came after its font was added. The tests just construct it; they
// make no call to register it.
struct RecordingListener : public FontLibrary::Listener
{
    void fontListChanged (const juce::Array<FontEntry>& fonts) override { sizes.push_back (fonts.size()); }

    std::vector<int> sizes;
};

// The comparison is case-sensitive, so "DEJAVU SANS" does not count as the system's "DejaVu Sans".
bool hasSystemTypeface (const juce::String& name)
{
    return juce::Font::findAllTypefaceNames().contains (name);
}

// Gives each test an empty assets folder, which the library is told to use, and a scratch folder
// for files to import. The library outlives the test, so whatever a test loads has to be cleared
// again.
class FontLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the tests can take the DejaVu files
        // for granted.
        if (! dejaVu ("DejaVuSans.ttf").existsAsFile())
            GTEST_SKIP() << "the DejaVu fonts are not installed";

        assetsFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getNonexistentChildFile ("assets", "", false);
        assetsFolder.createDirectory();
        // Named after the unused assets folder and placed beside it, not inside, so scratch files
        // are not picked up as asset fonts.
        scratch = assetsFolder.getSiblingFile (assetsFolder.getFileName() + "-scratch");
        scratch.createDirectory();

        // The lambda holds its own copy of the path, so it does not depend on the fixture object
        // staying alive.
        setGuiAssetsFolderProvider ([folder = assetsFolder] { return folder; });
    }

    void TearDown() override
    {
        // Entries left in the shared library would turn up in the next test, where indexes such as
        // entries()[0] are counted from an empty list.
        FontLibrary::getAssets().clear();
        setGuiAssetsFolderProvider ({});
        assetsFolder.deleteRecursively();
        scratch.deleteRecursively();
    }

    juce::File fontsFolder() const { return assetsFolder.getChildFile ("Fonts"); }

    // The target path is free to differ from the font's name and may hold a subfolder, which
    // writeFile creates along with "Fonts" itself.
    juce::File addAssetFont (const char* dejaVuName, const juce::String& relativePath) const
    {
        return writeFile (fontsFolder().getChildFile (relativePath), bytesOf (dejaVu (dejaVuName)));
    }

    // A font file outside the assets folder, ready for import.
    juce::File scratchFile (const juce::String& name, const juce::MemoryBlock& data) const
    {
        return writeFile (scratch.getChildFile (name), data);
    }

    // Asks the library anew on each call, so it shows the list as it is then. Fonts loaded from
    // the assets folder are in it too, not just those imported one by one.
    static const juce::Array<FontEntry>& entries() { return FontLibrary::getAssets().getImportedFonts(); }

    // Keeps list order, duplicates and empty names, so a comparison also checks the sequence of
    // loading.
    static juce::StringArray displayNames()
    {
        juce::StringArray names;

        for (const auto& entry : entries())
            names.add (entry.displayName);

        return names;
    }

    juce::File assetsFolder, scratch;
};

TEST_F (FontLibraryTest, AssetFontsAreEveryFileUnderTheFontsFolderInSearchOrder)
{
    addAssetFont ("DejaVuSans.ttf", "DejaVuSans.ttf");
    addAssetFont ("DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf");
    addAssetFont ("DejaVuSerif.ttf", "serif/DejaVuSerif.ttf");
    // Not a font: it still takes a place in the list, and must not bring the program down.
    fontsFolder().getChildFile ("notes.txt").replaceWithText ("not a font");

    FontLibrary::addRef();

    // The order in which a folder is listed is not fixed, so entries are compared with the
    // library's own file list index by index, and names only after sorting.
    const auto& files = FontLibrary::getAssets().getAssetFontFiles();
    ASSERT_EQ (files.size(), 4);
    ASSERT_EQ (entries().size(), 4);

    juce::StringArray names;

    for (int i = 0; i < files.size(); ++i)
    {
        EXPECT_EQ (entries()[i].file, files[i]);
        names.add (entries()[i].displayName);

        if (files[i].getFileName() == "notes.txt")
        {
            // The text file has no typeface to name, but its entry keeps the two lists the same
            // length and in step.
            EXPECT_EQ (entries()[i].displayName, juce::String());
        }
    }

    // The empty name of the text file sorts to the front.
    names.sort (false);
    EXPECT_EQ (names,
               juce::StringArray ({ "", "DejaVu Sans Bold", "DejaVu Sans Book", "DejaVu Serif Book" }));

    FontLibrary::release();
    // One addRef and one release bring the count back to zero, which empties the list before
    // TearDown does.
    EXPECT_TRUE (entries().isEmpty());
}

TEST_F (FontLibraryTest, SystemFamilyNameWinsOverAnAssetFontOfThatFamily)
{
    if (! hasSystemTypeface ("DejaVu Sans"))
        GTEST_SKIP() << "DejaVu Sans is not a system typeface here";

    addAssetFont ("DejaVuSans.ttf", "DejaVuSans.ttf");
    FontLibrary::addRef();
    ASSERT_EQ (entries().size(), 1);
    // The system and the asset face share a family, so the typeface pointer is what tells them
    // apart below.
    const auto assetTypeface = entries()[0].font.getTypefacePtr();

    const auto system = FontLibrary::getFont ("DejaVu Sans", 20.0f);
    EXPECT_EQ (system.getTypefaceName(), "DejaVu Sans");
    EXPECT_EQ (system.getTypefaceStyle(), "Regular");
    EXPECT_FLOAT_EQ (system.getHeight(), 20.0f);
    // An imported face of the same family must not take the place of the system's.
    EXPECT_NE (system.getTypefacePtr(), assetTypeface);

    // The asset face is reached by its display name.
    const auto asset = FontLibrary::getFont ("DejaVu Sans Book", 20.0f);
    EXPECT_EQ (asset.getTypefacePtr(), assetTypeface);
    EXPECT_FLOAT_EQ (asset.getHeight(), 20.0f);

    FontLibrary::release();
}

TEST_F (FontLibraryTest, FirstFaceOfAFamilyWinsOverALaterExactDisplayName)
{
    // One-word family names, regular face first, then bold.
    const auto regular =
        scratchFile ("regular.ttf", renamedFont (dejaVu ("DejaVuSans.ttf"), "KavrinoSans", false));
    // The same family as the regular face, and imported second, so it is never the first match for
    // "KavrinoSans".
    const auto bold =
        scratchFile ("bold.ttf", renamedFont (dejaVu ("DejaVuSans-Bold.ttf"), "KavrinoSans", false));
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (regular));
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (bold));
    ASSERT_EQ (displayNames(), juce::StringArray ({ "KavrinoSans Book", "KavrinoSans Bold" }));

    // Entry 0 is the regular face because imports are added at the end.
    const auto regularFace = entries()[0].font.getTypefacePtr();

    // "KavrinoSans Bold" is exactly the display name of entry 1, yet its first word matches the
    // family of entry 0, which is reached first. The same rule makes "KavrinoSans Whatever" find a
    // font.
    for (const auto* name : { "KavrinoSans Bold", "KavrinoSans Book", "KavrinoSans", "KavrinoSans Whatever" })
    {
        const auto font = FontLibrary::getFont (name, 18.0f);
        EXPECT_EQ (font.getTypefacePtr(), regularFace) << name;
        EXPECT_FLOAT_EQ (font.getHeight(), 18.0f) << name;
    }

    // Comparisons are exact: another case is not the family.
    EXPECT_EQ (FontLibrary::getFont ("kavrinosans Bold", 18.0f), juce::Font().withHeight (18.0f));

    // The family is the first word only: a two-word family does not group its faces,
    // so each face answers to its own display name.
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (dejaVu ("DejaVuSans.ttf")));
    // The list now has four entries: the two renamed faces at 0 and 1, DejaVu Sans Book at 2 and
    // DejaVu Sans Bold at 3.
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (dejaVu ("DejaVuSans-Bold.ttf")));
    EXPECT_EQ (FontLibrary::getFont ("DejaVu Sans Bold", 12.0f).getTypefacePtr(),
               entries()[3].font.getTypefacePtr());
    EXPECT_EQ (FontLibrary::getFont ("DejaVu Sans Book", 12.0f).getTypefacePtr(),
               entries()[2].font.getTypefacePtr());
}

TEST_F (FontLibraryTest, UnknownNameGivesTheDefaultFontAtTheRequestedHeight)
{
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (dejaVu ("DejaVuSans.ttf")));

    // The last name differs from the imported "DejaVu Sans Book" just in the case of one letter,
    // and that is enough to miss it.
    for (const auto* name : { "No Such Font", "", "Dejavu Sans Book" })
    {
        const auto font = FontLibrary::getFont (name, 23.0f);
        EXPECT_EQ (font, juce::Font().withHeight (23.0f)) << name;
        EXPECT_FLOAT_EQ (font.getHeight(), 23.0f) << name;
    }
}

TEST_F (FontLibraryTest, EmbeddedFontsComeAfterEntriesAndGoWithTheLastRelease)
{
    // The assets folder is empty, so this loads nothing. The reference is taken so that the
    // release further down is the last one and triggers the clearing.
    FontLibrary::addRef();

    const auto serifData = bytesOf (dejaVu ("DejaVuSerif.ttf"));
    // Built from memory, with no file behind it, and not part of the entries: the import below
    // still lands at index 0.
    const juce::Font embedded (
        juce::Typeface::createSystemTypefaceFor (serifData.getData(), serifData.getSize()));
    FontLibrary::addEmbeddedFont (embedded);

    EXPECT_EQ (FontLibrary::getFont ("DejaVu Serif Book", 15.0f).getTypefacePtr(), embedded.getTypefacePtr());
    EXPECT_TRUE (FontLibrary::getFontNames().contains ("DejaVu Serif Book"));

    // An entry of the same name is found first.
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (dejaVu ("DejaVuSerif.ttf")));
    // Both faces now answer to "DejaVu Serif Book", so comparing pointers shows which list was
    // searched first.
    EXPECT_EQ (FontLibrary::getFont ("DejaVu Serif Book", 15.0f).getTypefacePtr(),
               entries()[0].font.getTypefacePtr());

    FontLibrary::release();
    EXPECT_TRUE (entries().isEmpty());
    // The last release drops the embedded font as well as the entries, so its name is neither
    // listed nor found.
    EXPECT_FALSE (FontLibrary::getFontNames().contains ("DejaVu Serif Book"));
    EXPECT_EQ (FontLibrary::getFont ("DejaVu Serif Book", 15.0f), juce::Font().withHeight (15.0f));
}

TEST_F (FontLibraryTest, FontNamesMergeCaseVariantsOnceAndSortIgnoringCase)
{
    if (! hasSystemTypeface ("DejaVu Sans"))
        GTEST_SKIP() << "DejaVu Sans is not a system typeface here";

    // Display name "DEJAVU SANS": the system family spelt in upper case.
    const auto shouting =
        scratchFile ("shout.ttf", renamedFont (dejaVu ("DejaVuSans.ttf"), "DEJAVU SANS", true));
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (shouting));
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (dejaVu ("DejaVuSans.ttf")));
    // Importing the same file twice is accepted and gives two entries; merging is left to
    // getFontNames().
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (dejaVu ("DejaVuSans.ttf")));
    ASSERT_EQ (displayNames(), juce::StringArray ({ "DEJAVU SANS", "DejaVu Sans Book", "DejaVu Sans Book" }));

    const auto names = FontLibrary::getFontNames();

    // Counts instead of asking contains(), which could not tell one match from two spellings of
    // the same name.
    const auto countIgnoringCase = [&names] (const juce::String& wanted)
    {
        int n = 0;

        for (const auto& name : names)
            n += name.equalsIgnoreCase (wanted) ? 1 : 0;

        return n;
    };

    // The system's "DejaVu Sans" and the imported "DEJAVU SANS" have to end up as one name.
    EXPECT_EQ (countIgnoringCase ("DejaVu Sans"), 1);
    EXPECT_TRUE (names.contains ("DejaVu Sans")) << "the system spelling comes first and stays";
    EXPECT_EQ (countIgnoringCase ("DejaVu Sans Book"), 1);

    for (const auto& system : juce::Font::findAllTypefaceNames())
        EXPECT_TRUE (names.contains (system, true)) << system;

    // Strictly less, not less or equal: two neighbours that differ only in case compare as 0 and
    // fail, so this checks both the order and the merging.
    for (int i = 1; i < names.size(); ++i)
        EXPECT_LT (names[i - 1].compareIgnoreCase (names[i]), 0) << names[i - 1] << " / " << names[i];

    // The system test is case-sensitive, so the upper-case name finds the imported face.
    EXPECT_EQ (FontLibrary::getFont ("DEJAVU SANS", 10.0f).getTypefacePtr(),
               entries()[0].font.getTypefacePtr());
}

TEST_F (FontLibraryTest, ImportRefusesWrongExtensionsAndFilesWithoutATypeface)
{
    const auto sans = bytesOf (dejaVu ("DejaVuSans.ttf"));
    juce::MemoryBlock garbage;
    // Begins with the four bytes a TrueType file starts with, so the content looks right at first
    // sight. The length is passed because the text holds zero bytes, at which a C string would
    // end.
    garbage.append ("\x00\x01\x00\x00 this is not a font at all", 30);

    struct Case
    {
        juce::File file;
        const char* why;
    };

    // The first four hold a valid font, so their extension alone can be the reason for refusal.
    // The last three have an accepted extension, so there it must be the missing or unusable
    // content.
    const Case refused[] = {
        { scratchFile ("Upper.TTF", sans), "upper-case extension" },
        { scratchFile ("Mixed.Otf", sans), "mixed-case extension" },
        { scratchFile ("collection.ttc", sans), "other extension" },
        { scratchFile ("noextension", sans), "no extension" },
        { scratchFile ("garbage.ttf", garbage), "not a font" },
        { scratchFile ("empty.otf", {}), "empty file" },
        { scratch.getChildFile ("missing.ttf"), "missing file" },
    };

    RecordingListener listener;

    for (const auto& c : refused)
        EXPECT_FALSE (FontLibrary::getAssets().importFontFile (c.file)) << c.why;

    EXPECT_TRUE (entries().isEmpty());
    // A refused file must neither add an entry nor notify, so a listener is not told of a list
    // that did not change.
    EXPECT_TRUE (listener.sizes.empty());

    // TrueType data under ".otf" is read by its content.
    const auto otf = scratchFile ("sans.otf", sans);
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (otf));
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (dejaVu ("DejaVuSerif.ttf")));

    ASSERT_EQ (entries().size(), 2);
    EXPECT_EQ (entries()[0].file, otf);
    EXPECT_EQ (displayNames(), juce::StringArray ({ "DejaVu Sans Book", "DejaVu Serif Book" }));
    // Two successful imports make two calls, each with the font already in the list; the seven
    // refusals before them left no trace.
    EXPECT_EQ (listener.sizes, (std::vector<int>{ 1, 2 }));
}

TEST_F (FontLibraryTest, ListenersAreToldUntilTheyAreDestroyed)
{
    // Lives through both imports, while the listener in the inner block sees just the first.
    RecordingListener kept;

    {
        RecordingListener gone;
        ASSERT_TRUE (FontLibrary::getAssets().importFontFile (dejaVu ("DejaVuSans.ttf")));
        EXPECT_EQ (gone.sizes, (std::vector<int>{ 1 }));
    }

    // The inner listener is gone by now, so this import would call a dead object if its
    // destruction had not taken it off the list.
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (dejaVu ("DejaVuSerif.ttf")));
    EXPECT_EQ (kept.sizes, (std::vector<int>{ 1, 2 }));
}

TEST_F (FontLibraryTest, LoadImportedFontLoadsEveryFontPathInOrderWithoutDeduplication)
{
    juce::ValueTree gui (IDs::GUI);

    const auto addImported = [&gui] (const juce::String& path)
    {
        juce::ValueTree node (IDs::IMPORTEDFONT);
        // The same name on all nodes: the display names expected below come from the font files,
        // not from this property.
        node.setProperty (IDs::importedFontName, "x", nullptr);
        node.setProperty (IDs::importedFontPath, path, nullptr);
        gui.appendChild (node, nullptr);
    };

    addImported (dejaVu ("DejaVuSans.ttf").getFullPathName());
    // A real font, passed over for its upper-case extension just as a direct import would refuse
    // it.
    addImported (scratchFile ("Upper.TTF", bytesOf (dejaVu ("DejaVuSans-Bold.ttf"))).getFullPathName());
    addImported (scratchFile ("readme.txt", {}).getFullPathName());
    // A node with an empty path is passed over and does not end the loading: the serif font after
    // it still arrives.
    addImported ({});
    addImported (dejaVu ("DejaVuSerif.ttf").getFullPathName());

    // Another node type with the same property is not an imported font.
    juce::ValueTree label (IDs::LABEL);
    label.setProperty (IDs::importedFontPath, dejaVu ("DejaVuSans-Bold.ttf").getFullPathName(), nullptr);
    gui.appendChild (label, nullptr);

    RecordingListener listener;

    FontLibrary::loadImportedFont (gui);
    // Of five nodes, the first and the last give an entry, in the order of the tree.
    EXPECT_EQ (displayNames(), juce::StringArray ({ "DejaVu Sans Book", "DejaVu Serif Book" }));
    EXPECT_EQ (entries()[1].file, dejaVu ("DejaVuSerif.ttf"));
    EXPECT_EQ (listener.sizes, (std::vector<int>{ 1, 2 }));

    // Loading the same tree again appends its two fonts once more, so a caller that wants a fresh
    // list has to clear it first.
    FontLibrary::loadImportedFont (gui);
    EXPECT_EQ (displayNames(), juce::StringArray ({ "DejaVu Sans Book", "DejaVu Serif Book",
                                                    "DejaVu Sans Book", "DejaVu Serif Book" }));
}

TEST_F (FontLibraryTest, ImportedFontWhoseFileIsGoneStillTakesAnEntry)
{
    juce::ValueTree gui (IDs::GUI);
    juce::ValueTree node (IDs::IMPORTEDFONT);
    node.setProperty (IDs::importedFontPath, scratch.getChildFile ("gone.ttf").getFullPathName(), nullptr);
    gui.appendChild (node, nullptr);

    FontLibrary::loadImportedFont (gui);

    // Unlike importFontFile(), which refuses a missing file, loading from a tree keeps an entry
    // for a path that ends in ".ttf" even with nothing there.
    ASSERT_EQ (entries().size(), 1);
    EXPECT_EQ (entries()[0].displayName, juce::String());
    // The entry without a name must not match, so the lookup ends at the default font.
    EXPECT_EQ (FontLibrary::getFont ("Anything", 11.0f), juce::Font().withHeight (11.0f));
}

TEST_F (FontLibraryTest, EmbedFontsWritesOneFontNodePerDistinctNameWithTheFileBytes)
{
    // Serif data under another extension shows that the stored extension comes from the file's
    // name and not from its content.
    const auto serifOtf = scratchFile ("Serif.otf", bytesOf (dejaVu ("DejaVuSerif.ttf")));
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (dejaVu ("DejaVuSans.ttf")));
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (serifOtf));

    juce::ValueTree gui (IDs::GUI);
    // A property of the root itself: the search for typefaces has to include the node it is given.
    gui.setProperty (IDs::labelTypeface, "DejaVu Sans", nullptr);

    // FONT nodes from an earlier save, with names that nothing in the tree uses, so they must be
    // gone afterwards.
    for (const auto* stale : { "Old One", "Old Two" })
    {
        juce::ValueTree font (IDs::FONT);
        font.setProperty (IDs::fontName, stale, nullptr);
        gui.appendChild (font, nullptr);
    }

    juce::ValueTree label (IDs::LABEL);
    label.setProperty (IDs::labelTypeface, "DejaVu Sans Book", nullptr);
    gui.appendChild (label, nullptr);

    juce::ValueTree tabs (IDs::TABBEDCONTAINER);
    juce::ValueTree dropDown (IDs::DROPDOWN);
    dropDown.setProperty (IDs::dropDownTypeface, "DejaVu Serif Book", nullptr);
    // Already named by the label, so this second use must not give a second FONT node.
    dropDown.setProperty (IDs::labelTypeface, "DejaVu Sans Book", nullptr);
    tabs.appendChild (dropDown, nullptr);
    gui.appendChild (tabs, nullptr);

    FontLibrary::getAssets().embedFontsInState (gui);

    // The label and the tabs stay in front, followed by three new FONT nodes; both old ones are
    // removed.
    ASSERT_EQ (gui.getNumChildren(), 5);
    EXPECT_TRUE (gui.getChild (0).hasType (IDs::LABEL));
    EXPECT_TRUE (gui.getChild (1).hasType (IDs::TABBEDCONTAINER));

    struct Expected
    {
        const char* name;
        juce::File file;
        const char* extension;
    };

    // Depth first, a node before its children; the system typeface matches no entry.
    const Expected expected[] = {
        { "DejaVu Sans", {}, "" },
        { "DejaVu Sans Book", dejaVu ("DejaVuSans.ttf"), ".ttf" },
        { "DejaVu Serif Book", serifOtf, ".otf" },
    };

    for (int i = 0; i < 3; ++i)
    {
        const auto font = gui.getChild (2 + i);
        const auto& e = expected[i];
        ASSERT_TRUE (font.hasType (IDs::FONT)) << e.name;
        EXPECT_EQ (font[IDs::fontName].toString(), e.name);
        EXPECT_EQ (font[IDs::fontFileExtension].toString(), e.extension) << e.name;

        const auto text = font[IDs::fontData].toString();
        juce::MemoryBlock decoded;
        ASSERT_TRUE (decoded.fromBase64Encoding (text)) << e.name;

        // JUCE writes a block as its byte count, a dot and the encoded data, so "0." is an empty
        // block: the name is kept though no entry supplies a file.
        if (e.file == juce::File())
            EXPECT_EQ (text, "0.");
        else
            EXPECT_EQ (decoded, bytesOf (e.file)) << e.name;
    }

    // Saving again replaces the nodes instead of adding to them.
    FontLibrary::getAssets().embedFontsInState (gui);
    EXPECT_EQ (gui.getNumChildren(), 5);
}

TEST_F (FontLibraryTest, EmbedFontsWithoutFontPropertiesOnlyRemovesFontNodes)
{
    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (dejaVu ("DejaVuSans.ttf")));

    juce::ValueTree gui (IDs::GUI);
    // One FONT node before the label and one after it, so a removal that lost its place in the
    // shrinking list would leave one behind.
    gui.appendChild (juce::ValueTree (IDs::FONT), nullptr);
    juce::ValueTree label (IDs::LABEL);
    // A font property that names no typeface, so it must not lead to a FONT node.
    label.setProperty (IDs::fontHeight, 12, nullptr);
    label.appendChild (juce::ValueTree (IDs::FONT), nullptr);
    gui.appendChild (label, nullptr);
    gui.appendChild (juce::ValueTree (IDs::FONT), nullptr);

    FontLibrary::getAssets().embedFontsInState (gui);

    ASSERT_EQ (gui.getNumChildren(), 1);
    EXPECT_TRUE (gui.getChild (0).hasType (IDs::LABEL));
    // Only the GUI node's own FONT children are project fonts.
    EXPECT_EQ (label.getNumChildren(), 1);
}

TEST_F (FontLibraryTest, ReferenceCountLoadsOnFirstAddRefAndClearsOnLastRelease)
{
    addAssetFont ("DejaVuSans.ttf", "DejaVuSans.ttf");

    FontLibrary::addRef();
    // The count is now 2. Had this second reference loaded the folder again, the name would be
    // listed twice.
    FontLibrary::addRef();
    EXPECT_EQ (displayNames(), juce::StringArray ({ "DejaVu Sans Book" })) << "loaded once";

    ASSERT_TRUE (FontLibrary::getAssets().importFontFile (dejaVu ("DejaVuSerif.ttf")));

    FontLibrary::release();
    // The count drops to 1, and the loaded asset and the imported font both stay.
    EXPECT_EQ (displayNames(), juce::StringArray ({ "DejaVu Sans Book", "DejaVu Serif Book" }));
    // The imported serif font is an entry but not an asset file, so this list still holds the one
    // file from the folder.
    EXPECT_EQ (FontLibrary::getAssets().getAssetFontFiles().size(), 1);

    FontLibrary::release();
    EXPECT_TRUE (entries().isEmpty());
    EXPECT_TRUE (FontLibrary::getAssets().getAssetFontFiles().isEmpty());
    // With nothing loaded, the names are the system's alone, merged and sorted without regard to
    // case, as the expected list is here.
    EXPECT_EQ (FontLibrary::getFontNames(),
               []
               {
                   auto system = juce::Font::findAllTypefaceNames();
                   system.removeDuplicates (true);
                   system.sort (true);
                   return system;
               }());

    // A later first reference loads the assets again, as they are now.
    addAssetFont ("DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf");
    // The count rises from 0 again, so the folder is read anew: the bold file added since is
    // found, while the imported serif font does not return.
    FontLibrary::addRef();
    auto names = displayNames();
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "DejaVu Sans Bold", "DejaVu Sans Book" }));
    FontLibrary::release();
}

TEST_F (FontLibraryTest, IncrementalLoaderLoadsOneAssetPerUpdateUntilAllAreLoaded)
{
    addAssetFont ("DejaVuSans.ttf", "a.ttf");
    addAssetFont ("DejaVuSans-Bold.ttf", "b.ttf");
    addAssetFont ("DejaVuSerif.ttf", "c.ttf");

    // A separate object, not the shared library, so neither the reference count nor earlier
    // entries play a part. It still finds the fixture's folder through the provider.
    KavrinoFontAssets assets;
    // Lists the files without loading them; the loader takes its work from this list, so this has
    // to come first.
    assets.findAssetFontFiles();
    ASSERT_EQ (assets.getAssetFontFiles().size(), 3);
    EXPECT_TRUE (assets.getImportedFonts().isEmpty());

    // Triggered once for three fonts, so the loader must keep itself going. Updates arrive through
    // the message loop, which is why messages are pumped next.
    assets.triggerAsyncUpdate();

    // Waits for at least three, so a loader that overshoots ends the wait and fails the exact
    // count below.
    TestSupport::pumpUntil ([&] { return assets.getImportedFonts().size() >= 3; });
    TestSupport::pumpMessages (50); // a loader that does not stop would load more in the meantime

    ASSERT_EQ (assets.getImportedFonts().size(), 3) << "stops once every asset is loaded";

    for (int i = 0; i < 3; ++i)
    {
        // Entries have to follow the order of the file list, and a name shows that the font was
        // really read.
        EXPECT_EQ (assets.getImportedFonts()[i].file, assets.getAssetFontFiles()[i]);
        EXPECT_TRUE (assets.getImportedFonts()[i].displayName.isNotEmpty());
    }
}
} // namespace
