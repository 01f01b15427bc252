#pragma once

#include <juce_core/juce_core.h>

/** The text as the inside of a JSON string, plain ASCII: back-slash escapes for the quote, the
    back-slash and the usual control characters, and every other character outside 32..126 as
    \uXXXX of its UTF-16 units (a surrogate pair above U+FFFF), so no letter is lost. */
juce::String escapeJsonString (const juce::String& text);
