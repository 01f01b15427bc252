#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace Kavrino::DSP
{
/**
    A list of at most Capacity elements stored in place, so copying or refilling it never
    allocates. Used for the settings records the audio thread receives.
*/
template <typename Element, int Capacity> class FixedCapacityList
{
public:
    static_assert (Capacity > 0, "A list needs room for at least one element");

    /** The largest number of elements the list holds. */
    static constexpr int capacity = Capacity;

    /** Appends an element; returns false (and changes nothing) when the list is full. */
    bool add (const Element& element) noexcept
    {
        if (count >= Capacity)
            return false;

        items[(size_t) count++] = element;
        return true;
    }

    /** Empties the list. */
    void clear() noexcept { count = 0; }

    /** The number of elements. */
    int size() const noexcept { return count; }

    /** True when the list holds nothing. */
    bool isEmpty() const noexcept { return count == 0; }

    /** True when no further element fits. */
    bool isFull() const noexcept { return count >= Capacity; }

    /** The element at an index below size(). */
    const Element& operator[] (int index) const noexcept
    {
        jassert (juce::isPositiveAndBelow (index, count));
        return items[(size_t) index];
    }

    /** The element at an index below size(). */
    Element& operator[] (int index) noexcept
    {
        jassert (juce::isPositiveAndBelow (index, count));
        return items[(size_t) index];
    }

    const Element* begin() const noexcept { return items.data(); }
    const Element* end() const noexcept { return items.data() + count; }
    Element* begin() noexcept { return items.data(); }
    Element* end() noexcept { return items.data() + count; }

private:
    std::array<Element, (size_t) Capacity> items{};
    int count = 0;
};
} // namespace Kavrino::DSP
