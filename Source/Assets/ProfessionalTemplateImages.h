#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/*
    The artwork files the professional templates refer to. A start makes only what is missing or
    damaged, so a normal start repaints nothing; what it makes it copies from the artwork the build
    painted (FirstStartArtwork.h) when that is there, and paints otherwise.
*/

/** Makes every artwork file of the professional templates that needs it: the backgrounds, strips,
    thumbs and button images in the professional templates folder, the chooser pictures in
    "ProjectTemplates" and "default_knob.png" in "Assets"/"Images" of the application data folder.

    A file is made when it is missing or smaller than 1024 bytes; the power EQ and guitar texture
    backgrounds (embedded pictures) until they reach 131072 bytes; the two transparent hotspot
    images and "default_knob.png" only when missing. writeTraceLine, when given, receives the
    start-up trace line written before "default_knob.png" is painted.
*/
void generateProfessionalTemplateImages (
    const std::function<void (const juce::String&)>& writeTraceLine = {});

/** Writes the first embedded image whose resource name (without "_png", any case) is the given name
    or ends in "_" + name, as a PNG of exactly width x height (rescaled when its own size differs).
    False when no image matches, the match does not decode or the file is not written.
*/
bool writeEmbeddedImageResource (const juce::File& destination, const juce::String& name, int width,
                                 int height);
