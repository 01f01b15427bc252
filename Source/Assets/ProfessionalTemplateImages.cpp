/*
 * Brings the pictures that the template projects point at onto disk. A fixed list of files is
 * walked in order: needsMaking or a plain existence test decides whether a file is due, and make
 * then hands it to makeFirstStartArtwork together with the painter that draws it if there is
 * nothing to copy. The order matters in one place, since the guitar texture preview is drawn over
 * a background file made earlier in the same run. No state is kept between calls; what is on disk
 * decides what gets done.
 */
#include "Assets/ProfessionalTemplateImages.h"

#include "Assets/FirstStartArtwork.h"
#include "Assets/PngFileWriter.h"
#include "Assets/ProfessionalTemplateRoots.h"
#include "Assets/TemplateArtworkPainters.h"

#include <GUI/SafeImageReader.h>
#include <KavrinoImages.h>
#include <Parameters/AppDataLocation.h>

namespace
{
// Size is the only sign of damage that is looked at; nothing is decoded. A file of 1023 bytes is
// made again, one of 1024 is kept.
constexpr juce::int64 damagedBelowBytes = 1024;
constexpr juce::int64 embeddedBackgroundBytes = 131072;

bool needsMaking (const juce::File& file, juce::int64 minimumBytes = damagedBelowBytes)
{
    return ! file.existsAsFile() || file.getSize() < minimumBytes;
}

void makeFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        (void) folder.createDirectory();
}

// What the build made is copied rather than painted again.
void make (const juce::File& file, const std::function<void (const juce::File&)>& paint)
{
    (void) makeFirstStartArtwork (file,
                                  [&paint] (const juce::File& target)
                                  {
                                      paint (target);
                                      return true;
                                  });
}

// Only existence is tested, because a fully transparent PNG compresses to far less than 1024 bytes
// and the size test would make it again at each start.
void writeTransparentWhenMissing (const juce::File& file, int w, int h)
{
    if (! file.existsAsFile())
        make (file, [w, h] (const juce::File& f)
              { (void) saveImageAsPng (juce::Image (juce::Image::ARGB, w, h, true), f); });
}

void writeEmbeddedOrPaint (const juce::File& file, const char* name, int w, int h, bool paintFx)
{
    make (file,
          [=] (const juce::File& f)
          {
              if (! writeEmbeddedImageResource (f, name, w, h))
                  paintProfessionalBackground (f, paintFx);
          });
}
} // namespace

void generateProfessionalTemplateImages (const std::function<void (const juce::String&)>& writeTraceLine)
{
    const auto art = getProfessionalTemplatesFolder();
    const auto inArt = [&art] (const char* name) { return art.getChildFile (name); };

    const auto paintIfNeeded =
        [] (const juce::File& file, const std::function<void (const juce::File&)>& paint)
    {
        if (needsMaking (file))
            make (file, paint);
    };

    // createProfessionalGuiRoot writes these two names into the GUI node, so they have to change
    // in both places. A new name counts as missing and is made on the next start, while a changed
    // painter under an old name leaves the existing file as it is.
    paintIfNeeded (inArt ("kavrino_professional_synth_bg_v8.png"),
                   [] (const juce::File& f) { paintProfessionalBackground (f, false); });
    paintIfNeeded (inArt ("kavrino_professional_fx_bg_v8.png"),
                   [] (const juce::File& f) { paintProfessionalBackground (f, true); });

    // The embedded backgrounds; without them the painted ones stand in.
    if (const auto f = inArt ("kavrino_eq_showcase_bg.png"); needsMaking (f))
        writeEmbeddedOrPaint (f, "kavrino_eq_showcase_bg", 1180, 680, true);
    if (const auto f = inArt ("kavrino_power_eq_bg.png"); needsMaking (f, embeddedBackgroundBytes))
        writeEmbeddedOrPaint (f, "kavrino_power_eq_bg", 1000, 750, true);
    if (const auto f = inArt ("kavrino_guitar_texture_bg.png"); needsMaking (f, embeddedBackgroundBytes))
        writeEmbeddedOrPaint (f, "kavrino_guitar_texture_bg", 1180, 680, false);

    paintIfNeeded (inArt ("kavrino_drum_machine_lab_bg.png"),
                   [] (const juce::File& f) { paintDrumMachineLabBackground (f); });
    writeTransparentWhenMissing (inArt ("kavrino_eq_hotspot_knob.png"), 128, 128);
    writeTransparentWhenMissing (inArt ("kavrino_eq_hotspot_fader.png"), 92, 138);

    const auto projects = resolveApplicationDataFolder().getChildFile ("ProjectTemplates");
    makeFolder (projects);
    const auto inProjects = [&projects] (const char* name) { return projects.getChildFile (name); };

    const auto synthShowcase = [] (const juce::File& f) { paintShowcasePreview (f, false); };
    const auto eqPreview = [] (const juce::File& f) { paintEqPreview (f); };
    paintIfNeeded (inProjects ("Kavrino Synth Showcase.png"), synthShowcase);
    paintIfNeeded (inProjects ("Kavrino FX Showcase.png"),
                   [] (const juce::File& f) { paintShowcasePreview (f, true); });
    paintIfNeeded (inProjects ("Kavrino EQ Mastering Showcase.png"), eqPreview);
    paintIfNeeded (inProjects ("Kavrino Advanced EQ Lab.png"), eqPreview);
    paintIfNeeded (inProjects ("Kavrino Power EQ Lab.png"), eqPreview);
    // After the guitar texture background above, which it is drawn over: the pre-made picture
    // stands for it only over the built-in background.
    if (const auto f = inProjects ("Kavrino Guitar Texture Lab.png"); needsMaking (f))
    {
        // paintGuitarTexturePreview reads the background back from disk, so calling it directly
        // shows whichever background is there now.
        if (isFirstStartArtwork (inArt ("kavrino_guitar_texture_bg.png")))
            make (f, [] (const juce::File& target) { paintGuitarTexturePreview (target); });
        else
            paintGuitarTexturePreview (f);
    }
    paintIfNeeded (inProjects ("Kavrino Drum Machine Lab.png"),
                   [] (const juce::File& f) { paintDrumMachineLabPreview (f); });
    paintIfNeeded (inProjects ("Kavrino Walkthrough Showcase.png"), synthShowcase);
    paintIfNeeded (inProjects ("Default.png"), synthShowcase);

    paintIfNeeded (inArt ("kavrino_professional_synth_knob.png"),
                   [] (const juce::File& f) { paintKnobFilmstrip (f, false); });
    paintIfNeeded (inArt ("kavrino_professional_fx_knob.png"),
                   [] (const juce::File& f) { paintKnobFilmstrip (f, true); });
    paintIfNeeded (inArt ("kavrino_guitar_pointer_knob.png"),
                   [] (const juce::File& f) { paintPointerKnobFilmstrip (f); });
    paintIfNeeded (inArt ("kavrino_professional_synth_fader.png"),
                   [] (const juce::File& f) { paintFaderThumb (f, false); });
    paintIfNeeded (inArt ("kavrino_professional_fx_fader.png"),
                   [] (const juce::File& f) { paintFaderThumb (f, true); });

    // Two looks, two stems and two states give eight files; false, "preset" and true make
    // "kavrino_professional_synth_preset_on.png".
    for (const bool isFx : { false, true })
        for (const auto* stem : { "preset", "expansion" })
            for (const bool on : { false, true })
            {
                const auto f =
                    art.getChildFile (juce::String ("kavrino_professional_") + (isFx ? "fx_" : "synth_") +
                                      stem + (on ? "_on.png" : "_off.png"));
                // The stem is wrapped in a juce::String so that == compares the text and not two
                // pointers.
                const juce::String label = juce::String (stem) == "preset" ? "PRESETS" : "EXPANSIONS";
                paintIfNeeded (f, [&] (const juce::File& target)
                               { paintToggleButtonImage (target, label, on, isFx); });
            }

    paintIfNeeded (inArt ("kavrino_professional_synth_vu.png"),
                   [] (const juce::File& f) { paintMeterStrip (f, false); });
    paintIfNeeded (inArt ("kavrino_professional_fx_vu.png"),
                   [] (const juce::File& f) { paintMeterStrip (f, true); });

    const auto images = art.getSiblingFile ("Images");
    makeFolder (images);
    // An existing file stays whatever its size, so a picture put there by hand is not replaced.
    if (const auto f = images.getChildFile ("default_knob.png"); ! f.existsAsFile())
    {
        if (writeTraceLine)
            writeTraceLine ("Generating default_knob.png in Assets/Images");
        // The installed strip's shape, 64 frames of 256: a new knob asks for frames of 256, and
        // 128-pixel frames would show two knobs in each.
        make (f, [] (const juce::File& target) { paintKnobFilmstrip (target, false, 256, 64); });
    }
}

// Searches the resource list in its own order and stops at the first match that has data. A false
// result makes writeEmbeddedOrPaint draw the background instead.
bool writeEmbeddedImageResource (const juce::File& destination, const juce::String& name, int width,
                                 int height)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String resource (BinaryData::namedResourceList[i]);
        // A resource "ui_kavrino_power_eq_bg_png" becomes "ui_kavrino_power_eq_bg" and matches
        // "kavrino_power_eq_bg" through the "_" test; without that underscore,
        // "mykavrino_power_eq_bg" is passed over.
        const auto key = resource.endsWithIgnoreCase ("_png") ? resource.dropLastCharacters (4) : resource;
        if (! key.equalsIgnoreCase (name) && ! key.endsWithIgnoreCase ("_" + name))
            continue;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        if (data == nullptr)
            continue;

        // Data that does not decode ends the search, unlike a match without data above, which is
        // skipped.
        auto image = SafeImageReader::loadImage (data, (size_t) size);
        if (! image.isValid())
            return false;

        // Both sides are set independently, so a picture of another shape is stretched rather than
        // cropped.
        if (image.getWidth() != width || image.getHeight() != height)
            image = image.rescaled (width, height, juce::Graphics::highResamplingQuality);

        return saveImageAsPng (image, destination);
    }

    return false;
}
