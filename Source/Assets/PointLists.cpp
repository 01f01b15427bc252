/*
 * Turns points into reference-counted objects, kept alive by the vars in the returned array,
 * widening each float to double.
 */
#include "Assets/PointLists.h"

juce::var pointListToVar (const juce::Array<juce::Point<float>>& points)
{
    juce::Array<juce::var> list;

    for (const auto& point : points)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("x", (double) point.x);
        object->setProperty ("y", (double) point.y);
        list.add (juce::var (object));
    }

    return list;
}
