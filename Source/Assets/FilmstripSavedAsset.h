#pragma once

#include "Assets/FilmstripRenderer.h"

#include <juce_core/juce_core.h>

#include <vector>

/** What the filmstrip builder last saved. The side file and the preview tile's drag are made from
    this record, never from the live controls, so they describe the file that exists. */
struct FilmstripSavedAsset
{
    juce::File file;
    int kind = FilmstripKindId::knob;
    int imageWidth = 0;
    int imageHeight = 0;
    int frameHeight = 0;
    int frameCount = 1;
    float startDegrees = -135.0f;
    float sweepDegrees = 270.0f;
    float componentValue = 0.62f;
    float pivotXPercent = 50.0f;
    float pivotYPercent = 50.0f;
    float maskXPercent = 68.0f;
    float maskYPercent = 38.0f;
    float maskWidthPercent = 34.0f;
    float maskHeightPercent = 26.0f;
    float maskOpacityPercent = 36.0f;
    juce::String maskShape{ "rectangle" };
    std::vector<juce::Point<float>> penPoints;
    juce::String motionMode{ "rotate" };

    /** "Knobs", "Meters" or "Faders": the library images sub-folder the kind saves into. */
    static juce::String getCategoryFor (int kind);

    /** The side file's members, in its order. */
    juce::var toSidecar() const;

    /** The preview tile's drag: void unless the saved file exists as a file. */
    juce::var toDragDescription() const;

    /** Writes toSidecar() beside the PNG as <name>.json: line feeds only, no byte-order mark.
        False when the file could not be written. */
    bool writeSidecar() const;
};

/** The file-name stem made from a source name: letters, digits, "-" and "_" kept, runs of "_"
    folded, outer "_" stripped, lower case; "kavrino_asset" for an empty name. */
juce::String makeAssetBaseName (const juce::String& sourceName);

/** True when the file exists with the extension png, jpg, jpeg, bmp, gif or webp (any case). */
bool isSupportedFilmstripImage (const juce::File& file);

/** base + ".png" in the folder, or the first of base "_2", "_3"... that is free. */
juce::File findFreeFilmstripFile (const juce::File& folder, const juce::String& base);
