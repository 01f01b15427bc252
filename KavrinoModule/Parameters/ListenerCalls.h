#pragma once

#include <juce_core/juce_core.h>

#include <utility>

// GCC 12 takes the iterator that juce::ListenerList links into itself during a call
// for a dangling pointer; it is unlinked again before the call returns.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")

/** Calls every listener of the list; safe against listeners removed during the call. */
template <typename ListenerType, typename Callback>
void callListeners (juce::ListenerList<ListenerType>& listeners, Callback&& callback)
{
    listeners.call (std::forward<Callback> (callback));
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
