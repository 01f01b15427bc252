/*
 * Turns the record of a saved filmstrip into two JSON-like objects, one written beside the picture
 * and one handed to a drag, and holds the helpers that name and recognise picture files. Both
 * objects start with members of their own and then pass through one shared helper, so sizes and
 * knob settings read the same in each. An unknown kind is folded to knob before the kind table or
 * the category is looked up. The naming helpers work from their arguments and the disk alone,
 * without the record.
 */
#include "Assets/FilmstripSavedAsset.h"

#include "Common/Services/JsonFormatWriter.h"

#include <clocale>
#include <cwctype>

namespace
{
// The order of the points is kept, since it is the order in which the outline was drawn; no points
// gives an empty array rather than a void value.
juce::var pointsToVar (const std::vector<juce::Point<float>>& points)
{
    juce::Array<juce::var> list;
    for (const auto& point : points)
    {
        // The var made from this raw pointer takes a counted reference, so the object is freed
        // with the last var that holds it and needs no delete.
        auto* object = new juce::DynamicObject();
        object->setProperty ("x", (double) point.x);
        object->setProperty ("y", (double) point.y);
        list.add (juce::var (object));
    }
    return list;
}

// The members the side file and the drag share after their leading ones.
void addSizeAndKnobMembers (juce::DynamicObject& object, const FilmstripSavedAsset& asset)
{
    // A DynamicObject keeps its properties in the order they were first set, so moving these calls
    // changes the order of the members in the written file.
    object.setProperty ("imageWidth", asset.imageWidth);
    object.setProperty ("imageHeight", asset.imageHeight);
    object.setProperty ("frameHeight", asset.frameHeight);
    object.setProperty ("numFrames", asset.frameCount);

    if (asset.kind != FilmstripKindId::knob)
        return;

    // Single-precision values widened, so the file shows what the builder held.
    object.setProperty ("rotaryStartAngle", (double) asset.startDegrees);
    object.setProperty ("rotarySweepAngle", (double) asset.sweepDegrees);
    object.setProperty ("knobMotionMode", asset.motionMode);
    object.setProperty ("componentValue", (double) asset.componentValue);
    object.setProperty ("pivotXPercent", (double) asset.pivotXPercent);
    object.setProperty ("pivotYPercent", (double) asset.pivotYPercent);
    object.setProperty ("maskXPercent", (double) asset.maskXPercent);
    object.setProperty ("maskYPercent", (double) asset.maskYPercent);
    object.setProperty ("maskWidthPercent", (double) asset.maskWidthPercent);
    object.setProperty ("maskHeightPercent", (double) asset.maskHeightPercent);
    object.setProperty ("maskShape", asset.maskShape);
    object.setProperty ("maskOpacityPercent", (double) asset.maskOpacityPercent);
    object.setProperty ("penMaskPoints", pointsToVar (asset.penPoints));
}

// Letters and digits of every script. JUCE asks iswalnum, which the "C" locale the program runs
// in answers for ASCII only, so a UTF-8 locale is asked instead.
bool isUnicodeLetterOrDigit (juce::juce_wchar c)
{
    // ASCII is answered without touching the locale, so plain names give the same result whether
    // or not the UTF-8 locale can be opened.
    if (c < 0x80)
        return juce::CharacterFunctions::isLetterOrDigit (c);

    // Opened once, on the first non-ASCII character, and kept for the life of the process; a
    // failed attempt is remembered too and not retried.
    static const locale_t utf8 = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) nullptr);
    if (utf8 != (locale_t) nullptr)
        return iswalnum_l ((wint_t) c, utf8) != 0;

    // Without one: everything but the Latin-1 signs and the general punctuation block.
    return ! ((c >= 0xa0 && c <= 0xbf) || c == 0xd7 || c == 0xf7 || (c >= 0x2000 && c <= 0x206f));
}

int normalisedKind (int kind)
{
    return kind == FilmstripKindId::meter || kind == FilmstripKindId::faderThumb ? kind
                                                                                 : FilmstripKindId::knob;
}
} // namespace

juce::String FilmstripSavedAsset::getCategoryFor (int kind)
{
    switch (normalisedKind (kind))
    {
        case FilmstripKindId::meter:
            return "Meters";
        case FilmstripKindId::faderThumb:
            return "Faders";
        default:
            return "Knobs";
    }
}

juce::var FilmstripSavedAsset::toSidecar() const
{
    const auto& info = getFilmstripKind (normalisedKind (kind));
    auto* object = new juce::DynamicObject();
    object->setProperty ("source", "AssetBrowser");
    object->setProperty ("assetKind", juce::String (info.assetKind));
    object->setProperty ("componentHint", juce::String (info.componentHint));
    addSizeAndKnobMembers (*object, *this);
    return juce::var (object);
}

juce::var FilmstripSavedAsset::toDragDescription() const
{
    if (! file.existsAsFile())
        return {};

    const auto& info = getFilmstripKind (normalisedKind (kind));
    auto* object = new juce::DynamicObject();
    object->setProperty ("source", "AssetBrowser");
    object->setProperty ("assetKind", juce::String (info.assetKind));
    object->setProperty ("componentHint", juce::String (info.componentHint));
    object->setProperty ("file", file.getFullPathName());
    object->setProperty ("category", getCategoryFor (kind));
    addSizeAndKnobMembers (*object, *this);
    return juce::var (object);
}

bool FilmstripSavedAsset::writeSidecar() const
{
    // The extension is replaced, not appended: "knob_2.png" gives "knob_2.json".
    const auto sidecar = file.withFileExtension (".json");
    juce::FileOutputStream out (sidecar);
    if (! out.openedOk())
        return false;

    // JUCE opens an existing file positioned at its end. Without the rewind and the truncation a
    // second save would append to the old JSON or leave its tail behind.
    out.setPosition (0);
    out.truncate();
    // juce::newLine is CR LF; the side file keeps line feeds only.
    out.setNewLineString ("\n");
    JsonFormatWriter::write (out, toSidecar(), 15);
    // The stream buffers its writes, so a full disk may show only here; the status is read after
    // the flush for that reason.
    out.flush();
    return out.getStatus().wasOk();
}

juce::String makeAssetBaseName (const juce::String& sourceName)
{
    auto name = sourceName.trim();
    if (name.isEmpty())
        name = "kavrino_asset";

    juce::String cleaned;
    // Steps by whole characters, not bytes, so an accented letter is tested once. As an example,
    // "Big  Knob (1)" becomes "Big__Knob__1_" here, "Big_Knob_1_" after folding and "big_knob_1"
    // at the end.
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        cleaned << (isUnicodeLetterOrDigit (c) || c == '-' || c == '_' ? c : (juce::juce_wchar) '_');
    }

    // One pass only halves a run, as "____" becomes "__", so it repeats until no pair is left.
    while (cleaned.contains ("__"))
        cleaned = cleaned.replace ("__", "_");

    return cleaned.trimCharactersAtStart ("_").trimCharactersAtEnd ("_").toLowerCase();
}

bool isSupportedFilmstripImage (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    // Only the name is judged; the contents are not opened, so decoding can still fail later.
    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".bmp" ||
           extension == ".gif" || extension == ".webp";
}

juce::File findFreeFilmstripFile (const juce::File& folder, const juce::String& base)
{
    // A folder of that name counts as taken too. Nothing is created here, so the name is free only
    // at the moment of the call.
    auto candidate = folder.getChildFile (base + ".png");
    for (int number = 2; candidate.exists(); ++number)
        candidate = folder.getChildFile (base + "_" + juce::String (number) + ".png");
    return candidate;
}
