#pragma once

#include <juce_graphics/juce_graphics.h>

/*
    The professional templates' own artwork, drawn in code: backgrounds, chooser previews, knob,
    fader and meter strips and button images. Each painter draws one image of a fixed size and
    writes it as PNG to the file it is given, making the parent folder; a file that cannot be
    written is left as it is, and the next run makes it again.

    Filmstrips are vertical, frame k of height h at y = k * h.
*/

/** 1180 x 680, opaque: the synth or effect template background. */
void paintProfessionalBackground (const juce::File& file, bool isFx);

/** 1180 x 680, opaque: the Drum Machine Lab background with its pad matrix and step strip. */
void paintDrumMachineLabBackground (const juce::File& file);

/** 640 x 360, opaque: the chooser picture of the synth or FX showcase. */
void paintShowcasePreview (const juce::File& file, bool isFx);

/** 420 x 240, opaque: the chooser picture of the EQ templates. */
void paintEqPreview (const juce::File& file);

/** 420 x 240, opaque: the chooser picture of the Drum Machine Lab. */
void paintDrumMachineLabPreview (const juce::File& file);

/** 640 x 360, opaque: the guitar texture picture, drawn over "kavrino_guitar_texture_bg.png" of
    the professional templates folder when that decodes (so it is painted after it).
*/
void paintGuitarTexturePreview (const juce::File& file);

/** frameSize x (frames x frameSize) with alpha: square knob frames, minimum (lower left) to maximum
    (lower right); the templates' strips are 101 frames of 128. */
void paintKnobFilmstrip (const juce::File& file, bool isFx, int frameSize = 128, int frames = 101);

/** 128 x 12928 with alpha: 101 frames of a pointer and hub only, from upper left round to lower left. */
void paintPointerKnobFilmstrip (const juce::File& file);

/** 92 x 138 with alpha: a fader thumb. */
void paintFaderThumb (const juce::File& file, bool isFx);

/** 256 x 8192 with alpha: 64 meter frames of 256 x 128, empty to full. */
void paintMeterStrip (const juce::File& file, bool isFx);

/** 260 x 68 with alpha: a toggle button image in its off or on state. */
void paintToggleButtonImage (const juce::File& file, const juce::String& label, bool on, bool isFx);

/** 176 x 46 with alpha: a small toggle button image in the given accent colour. */
void paintCompactToggleImage (const juce::File& file, const juce::String& label, juce::Colour accent,
                              bool on);
