/*
 * Decides whether a property value holds a finite number, accepting text only when the whole of it
 * is one decimal number, so "12abc" is refused.
 */
#include "PropertyNumbers.h"

#include <cmath>

bool isDecimalNumberText (const juce::String& text)
{
    auto p = text.getCharPointer();

    if (*p == '+' || *p == '-')
        ++p;

    int digits = 0;

    while (juce::CharacterFunctions::isDigit (*p))
    {
        ++p;
        ++digits;
    }

    if (*p == '.')
    {
        ++p;

        while (juce::CharacterFunctions::isDigit (*p))
        {
            ++p;
            ++digits;
        }
    }

    // A sign or a point alone is no number, while "5." and ".5" each bring one digit and pass.
    if (digits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '+' || *p == '-')
            ++p;

        if (! juce::CharacterFunctions::isDigit (*p))
            return false;

        while (juce::CharacterFunctions::isDigit (*p))
            ++p;
    }

    return p.isEmpty();
}

bool readPropertyNumber (const juce::var& value, double& number)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        number = static_cast<double> (value);
    else if (value.isString() && isDecimalNumberText (value.toString().trim()))
        number = value.toString().trim().getDoubleValue();
    else
        return false;

    // Well-formed text can still exceed a double's range. number has been written even when this
    // returns false.
    return std::isfinite (number);
}
