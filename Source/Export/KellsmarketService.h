#pragma once

#include "Export/KellsmarketSettings.h"

#include <juce_core/juce_core.h>

class KellsmarketRequestCanceller;

/** One of the user's own products on the marketplace, as the product list names it. */
struct KellsmarketProduct
{
    juce::String productId, title, status, pluginId, editUrl;
};

/** What one request of the settings tab came back with, ready to show. */
struct KellsmarketServiceReply
{
    bool succeeded = false;
    juce::String message;

    /** The product list only: the products in reply order. */
    juce::Array<KellsmarketProduct> products;

    /** The product list only: the ids to fill into empty fields after a successful list. */
    juce::String rememberedPluginId, rememberedProductId;
};

/**
    The settings tab's three requests to the marketplace service and the readers of their replies.

    The request functions block (a worker thread calls them) and touch nothing but their
    arguments. A request that would carry the key anywhere but to apiBaseUrl's host over https or
    loopback is not sent (the reply says "API Base URL must use https"); redirects are followed
    only as far as that holds.
*/
namespace KellsmarketService
{
inline constexpr int connectionTimeoutMs = 12000;
inline constexpr int productsTimeoutMs = 15000;
inline constexpr int statusTimeoutMs = 15000;
inline constexpr int maxRedirects = 3;

/** Most bytes of a reply read; a longer reply is not read as JSON. */
inline constexpr size_t maxReplyBytes = 4 * 1024 * 1024;

/** The product list's URL: the products endpoint with "limit=100" added to its query. */
juce::String makeProductsUrl (const KellsmarketSettings& settings);

/** The status route of one product; the id is percent-encoded. */
juce::String makeProductStatusUrl (const KellsmarketSettings& settings, const juce::String& productId);

/** The status change's body: a JSON object with the one property "status". */
juce::String makeProductStatusBody (const juce::String& status);

/** Where "Open" goes for a product: its edit address, or the product editor with its id; a
    relative address is taken below apiBaseUrl. */
juce::String makeProductOpenUrl (const KellsmarketSettings& settings, const KellsmarketProduct& product);

/** The readers of a reply that came with this status and body (outside bytes; parsed by the safe
    JSON reader). */
KellsmarketServiceReply readConnectionReply (int statusCode, const juce::String& body);
KellsmarketServiceReply readProductListReply (int statusCode, const juce::String& body);
KellsmarketServiceReply readProductStatusReply (int statusCode, const juce::String& body);

/** The requests: the connection test, the product list and a product's status change. The
    canceller (when given) ends a request in progress at once. */
KellsmarketServiceReply testConnection (const KellsmarketSettings& settings,
                                        KellsmarketRequestCanceller* canceller = nullptr);
KellsmarketServiceReply fetchProducts (const KellsmarketSettings& settings,
                                       KellsmarketRequestCanceller* canceller = nullptr);
KellsmarketServiceReply updateProductStatus (const KellsmarketSettings& settings,
                                             const juce::String& productId, const juce::String& status,
                                             KellsmarketRequestCanceller* canceller = nullptr);
} // namespace KellsmarketService
