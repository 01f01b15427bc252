#pragma once

#include "KavrinoFontAssets.h"

/**
    The process-wide registry of the fonts a designed interface may use: the system's
    typefaces, the asset and imported font files and the fonts embedded in a loaded
    project. Controls name their font by a text; getFont() turns it into a font and
    getFontNames() lists the names for the font choosers.

    The asset fonts are loaded while at least one addRef() is outstanding. Apart from
    addRef() and release(), everything belongs to the message thread.
*/
class FontLibrary
{
public:
    /** Told when a font has been imported. Registers itself when built and removes
        itself when destroyed; the registry never owns it.
    */
    class Listener
    {
    public:
        /** Registers the listener. */
        Listener();

        /** Removes the listener. */
        virtual ~Listener();

        /** Called after a font was added, with every entry. */
        virtual void fontListChanged (const juce::Array<FontEntry>& fonts) = 0;

    private:
        JUCE_DECLARE_NON_COPYABLE (Listener)
    };

    FontLibrary() = delete;

    /** Takes a reference; the first one loads the asset fonts. */
    static void addRef();

    /** Gives back a reference; the last one forgets every asset, imported and embedded
        font (the system typeface names stay).
    */
    static void release();

    /** The font with the given name at the given height: a system typeface of exactly
        that name, else the first entry whose display name is the name or whose
        typeface name is the name's first word, else such an embedded font, else the
        default font.
    */
    static juce::Font getFont (const juce::String& name, float height);

    /** The system typeface names, the entries' display names and the embedded fonts'
        names, without duplicates and sorted, both ignoring case.
    */
    static juce::StringArray getFontNames();

    /** Loads the font file of every IMPORTEDFONT child of the tree whose path ends in
        ".otf" or ".ttf", telling the listeners after each.
    */
    static void loadImportedFont (const juce::ValueTree& tree);

    /** The registry's asset and imported font files. */
    static KavrinoFontAssets& getAssets();

    /** Adds a font taken from a project's embedded font data. */
    static void addEmbeddedFont (const juce::Font& font);

private:
    friend class KavrinoFontAssets;

    static void notifyFontListChanged();
};
