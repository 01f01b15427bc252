#pragma once

#include <juce_graphics/juce_graphics.h>

// The application and designer theme's colours (ARGB).
namespace ThemePalette
{
inline const juce::Colour backgroundColour{ 0xFF1A1A1A };     // window background
inline const juce::Colour panelColour{ 0xFF222222 };          // menu background
inline const juce::Colour controlColour{ 0xFF2A2A2A };        // widget background
inline const juce::Colour controlOutlineColour{ 0xFF4A4A4A }; // outline
inline const juce::Colour textPrimaryColour{ 0xFFFFFFFF };    // default text
inline const juce::Colour accentColour{ 0xFFFF9500 };         // highlighted text
inline const juce::Colour selectionColour{ 0xFF3D2A1A };      // highlighted fill
inline const juce::Colour borderColour{ 0xFF3A3A3A };
inline const juce::Colour textSecondaryColour{ 0xFFCCCCCC };
inline const juce::Colour textDimColour{ 0xFF888888 };
} // namespace ThemePalette
