/*
 * Keeps one process-wide set of fonts and answers lookups by name against it. addRef() and
 * release() count the users: the first one loads the asset fonts, the last one clears the assets
 * and the embedded fonts. An import adds an entry and then calls the registered listeners. The
 * mutex is taken in addRef() and release() only, so the other functions rely on running on one
 * thread.
 */
#include "FontLibrary.h"

#include "Identifiers.h"

#include <cstdint>
#include <mutex>

namespace
{
struct FontLibraryState
{
    juce::Array<juce::Font> embeddedFonts;
    juce::Array<FontLibrary::Listener*> listeners;
    juce::StringArray systemTypefaceNames{ juce::Font::findAllTypefaceNames() };
    KavrinoFontAssets assets;
    int32_t referenceCount = 0;
    std::mutex lock;
};

FontLibraryState& state()
{
    // Built at the first call. The Listener constructor comes through here too, so a listener
    // created during static initialisation finds the lists ready.
    static FontLibraryState libraryState;
    return libraryState;
}

juce::String fullNameOf (const juce::Font& font)
{
    const auto style = font.getTypefaceStyle();
    // A style text of fewer than two characters counts as no style. The typeface "Sans" with the
    // style "Bold" gives "Sans Bold".
    return style.length() < 2 ? font.getTypefaceName() : font.getTypefaceName() + " " + style;
}

juce::Font findFont (const juce::String& name)
{
    auto& s = state();

    if (s.systemTypefaceNames.contains (name))
        return juce::Font (name, juce::Font().getHeight(), juce::Font::plain);

    // "Sans Bold" gives "Sans"; a name without a space is kept whole.
    const auto firstWord = name.upToFirstOccurrenceOf (" ", false, false);

    // Entry by entry: an earlier face of the family wins over a later exact match.
    for (const auto& entry : s.assets.getImportedFonts())
        if (entry.displayName == name || entry.font.getTypefaceName() == firstWord)
            return entry.font;

    for (const auto& font : s.embeddedFonts)
        if (fullNameOf (font) == name || font.getTypefaceName() == firstWord)
            return font;

    return {};
}
} // namespace

FontLibrary::Listener::Listener() { state().listeners.add (this); }

FontLibrary::Listener::~Listener() { state().listeners.removeAllInstancesOf (this); }

void FontLibrary::addRef()
{
    auto& s = state();
    const std::lock_guard<std::mutex> guard (s.lock);

    // Tests the count before the increment, so the assets are loaded on the step from 0 to 1 and
    // not again while references remain.
    if (s.referenceCount++ == 0)
        loadAllAssetFonts (s.assets);
}

void FontLibrary::release()
{
    auto& s = state();
    const std::lock_guard<std::mutex> guard (s.lock);

    // An unmatched release must not leave the count below zero, or the next addRef
    // would not load the assets.
    jassert (s.referenceCount > 0);

    if (s.referenceCount <= 0)
        return;

    if (--s.referenceCount == 0)
    {
        s.assets.clear();
        s.embeddedFonts.clear();
    }
}

juce::Font FontLibrary::getFont (const juce::String& name, float height)
{
    return findFont (name).withHeight (height);
}

juce::StringArray FontLibrary::getFontNames()
{
    auto& s = state();
    auto names = s.systemTypefaceNames;

    for (const auto& entry : s.assets.getImportedFonts())
        names.add (entry.displayName);

    for (const auto& font : s.embeddedFonts)
        names.add (fullNameOf (font));

    names.removeDuplicates (true);
    names.sort (true);
    return names;
}

void FontLibrary::loadImportedFont (const juce::ValueTree& tree)
{
    for (const auto& child : tree)
    {
        if (! child.hasType (IDs::IMPORTEDFONT))
            continue;

        // Stored paths come from other machines too; no absolute-path check here.
        const auto file =
            juce::File::createFileWithoutCheckingPath (child.getProperty (IDs::importedFontPath).toString());

        if (! isFontFile (file))
            continue;

        state().assets.addFontEntry (loadFontEntry (file));
        notifyFontListChanged();
    }
}

KavrinoFontAssets& FontLibrary::getAssets() { return state().assets; }

void FontLibrary::addEmbeddedFont (const juce::Font& font) { state().embeddedFonts.add (font); }

void FontLibrary::notifyFontListChanged()
{
    auto& s = state();

    // A copy, so that a listener may remove itself (or another) from its callback.
    const auto listeners = s.listeners;

    // The copy may still hold a listener that an earlier callback destroyed; the check against the
    // live list keeps that pointer from being called.
    for (auto* listener : listeners)
        if (s.listeners.contains (listener))
            listener->fontListChanged (s.assets.getImportedFonts());
}
