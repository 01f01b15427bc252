#include "Export/KellsmarketPublishReply.h"

#include "Export/KellsmarketSettings.h"

#include <Parameters/SafeReaders.h>

namespace
{
bool isKellsmarketPublishJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr && ! value.isArray();
}

// The reply's text, or nothing when it cannot be a JSON reply at all.
std::optional<juce::String> kellsmarketPublishReplyText (const void* data, size_t numBytes)
{
    if (numBytes > KellsmarketPublishReply::maxReplyBytes)
        return std::nullopt;
    if (numBytes == 0)
        return juce::String();
    return SafeReaders::textFromUTF8 (data, numBytes);
}

// JUCE's reader takes only an object or an array at the top; a bare value is JSON too, and is
// read as the one element of an array around it.
std::optional<juce::var> parseKellsmarketPublishJson (const juce::String& text)
{
    if (auto parsed = SafeReaders::parseJson (text))
        return parsed;

    const auto trimmed = text.trim();
    if (trimmed.startsWithChar ('{') || trimmed.startsWithChar ('['))
        return std::nullopt;

    if (const auto wrapped = SafeReaders::parseJson ("[" + trimmed + "]"); wrapped && wrapped->size() == 1)
        return (*wrapped)[0];

    return std::nullopt;
}

KellsmarketPublishResult judgeKellsmarketPublishReply (int statusCode,
                                                       const std::optional<juce::String>& text)
{
    // An empty body is no JSON either, but it is an answer the service may give.
    const bool empty = text.has_value() && text->trim().isEmpty();
    const auto parsed = text.has_value() && ! empty ? parseKellsmarketPublishJson (*text) : std::nullopt;
    const bool notJson = ! empty && ! parsed.has_value();
    const auto reply = parsed.value_or (juce::var());

    KellsmarketPublishResult result;
    result.succeeded = ! notJson && isKellsmarketSuccessResponse (reply, statusCode);

    if (isKellsmarketPublishJsonObject (reply))
        result.message = getFirstPresentJsonString (reply, { "message", "status", "error", "detail" });

    if (result.message.isEmpty())
        result.message = result.succeeded ? KellsmarketPublishReply::completeMessage
                                          : KellsmarketPublishReply::failedMessage;

    if (! result.succeeded && statusCode != 0 && ! result.message.containsIgnoreCase ("HTTP"))
        result.message << " (HTTP " << statusCode << ")";

    if (result.succeeded && isKellsmarketPublishJsonObject (reply))
    {
        const auto pluginId = getFirstPresentJsonString (reply, { "plugin_id", "pluginId" });
        const auto productId = getFirstPresentJsonString (reply, { "product_id", "productId" });

        if (pluginId.isNotEmpty() || productId.isNotEmpty())
            result.message << " [" << pluginId << " / " << productId << "]";
    }

    return result;
}
} // namespace

KellsmarketPublishResult KellsmarketPublishReply::read (int statusCode, const void* data, size_t numBytes)
{
    return judgeKellsmarketPublishReply (statusCode, kellsmarketPublishReplyText (data, numBytes));
}

KellsmarketPublishResult KellsmarketPublishReply::read (int statusCode, const juce::String& body)
{
    return read (statusCode, body.toRawUTF8(), body.getNumBytesAsUTF8());
}
