#pragma once

#include "FXEditor/FXComponentItem.h"
#include "FXEditor/FXModuleItem.h"
#include "FXEditor/FXTemplateItem.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** One category of the Components catalogue with its header colour and its entries. */
struct FXComponentCategory
{
    juce::String name;
    juce::Colour colour;
    std::vector<FXComponentItem> items;
};

/** The fixed catalogues of the FX asset panel, built into the program. */
namespace FXAssetCatalogues
{
/** The controls, in listing order: 11 categories, 46 entries. */
const std::vector<FXComponentCategory>& components();

/** The module strips, in listing order (19 entries). */
const std::vector<FXModuleItem>& modules();

/** The built-in FX templates, in listing order (12 entries, no thumbnails). */
const std::vector<FXTemplateItem>& templates();

/** The header colour of a Modules category. */
juce::Colour moduleHeaderColour (const juce::String& category);
} // namespace FXAssetCatalogues
