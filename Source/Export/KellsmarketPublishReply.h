#pragma once

#include <juce_core/juce_core.h>

/** What a publish request came back with: whether the marketplace took the upload, and the
    one-line message to show. */
struct KellsmarketPublishResult
{
    bool succeeded = false;
    juce::String message;
};

namespace KellsmarketPublishReply
{
/** Most bytes of a publish reply read; a longer reply is not read as JSON. */
inline constexpr size_t maxReplyBytes = 4 * 1024 * 1024;

inline constexpr const char* completeMessage = "Kellsmarket publish complete";
inline constexpr const char* failedMessage = "Kellsmarket publish failed";

/** Judges a publish reply that came with this status code and these body bytes (outside
    bytes: read as UTF-8 and parsed by the safe JSON reader).

    A status outside 200..299 fails. An empty body and any JSON follow the marketplace's success
    rule; a body that is not JSON at all (an HTML error page, bytes that are not text, more than
    maxReplyBytes) fails even with a 2xx status, since it cannot be the service's answer. The
    message is the reply's own words or the default text, with " (HTTP n)" after a failure and
    " [plugin id / product id]" after a success that names them. */
KellsmarketPublishResult read (int statusCode, const void* data, size_t numBytes);

/** As above, for a reply already held as text. */
KellsmarketPublishResult read (int statusCode, const juce::String& body);
} // namespace KellsmarketPublishReply
