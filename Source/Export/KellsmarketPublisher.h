#pragma once

#include "Export/KellsmarketPublishReply.h"
#include "Export/KellsmarketSettings.h"

#include <juce_core/juce_core.h>

struct ExportJob;
class KellsmarketRequestCanceller;

/**
    Publishing a finished installer build to the marketplace: the exported artefacts of the
    job's output folder and a metadata document packed into one zip (the bundle), uploaded to
    the publish endpoint in one multipart request, the reply turned into a result and a message.

    Everything here blocks (the resource export thread calls it) and touches nothing but its
    arguments, the bundle in the temporary folder and the network.
*/
namespace KellsmarketPublisher
{
inline constexpr int connectionTimeoutMs = 45000;
inline constexpr int maxRedirects = 3;

/** The bundle's zip level. */
inline constexpr int compressionLevel = 9;

/** The metadata's entry in the bundle. */
inline constexpr const char* metadataEntryName = "kavrino-publish.json";

inline constexpr const char* disabledMessage = "Kellsmarket publish-on-export is disabled.";
inline constexpr const char* noKeyMessage =
    "Kellsmarket publish skipped because no developer API key is configured.";
inline constexpr const char* noArtifactsMessage = "No exported plugin artifacts were found to publish.";
inline constexpr const char* cannotCreateBundleMessage = "Could not create Kellsmarket publish bundle.";
inline constexpr const char* cannotWriteBundleMessage = "Could not write Kellsmarket publish bundle.";
inline constexpr const char* cannotReadBundleMessage = "Could not read Kellsmarket publish bundle.";
inline constexpr const char* cannotConnectMessage = "Could not connect to Kellsmarket publish endpoint.";

/** A multipart body: its bytes and the Content-Type header value that names its boundary. */
struct MultipartBody
{
    juce::MemoryBlock data;
    juce::String contentType;
};

/** The publish request's body: the text field "metadata" and the file field "artifact" (the
    bundle with its file name, as "application/zip"). The bundle is read straight into a block of
    the body's exact size. False when the bundle cannot be read whole, or the body would be larger
    than one request can say (2 GiB). */
bool makeMultipartBody (const juce::String& metadata, const juce::File& bundle, const juce::String& boundary,
                        MultipartBody& body);

/** A boundary that no metadata text and, in all likelihood, no zip contains. */
juce::String makeBoundary();
} // namespace KellsmarketPublisher

/** The bundle's file: base name (the trimmed plug-in name or "KavrinoPlugin", made a legal file
    name) + "_KellsmarketPublish.zip" in the temporary folder, or its first free numbered variant. */
juce::File chooseKellsmarketPublishBundleFile (const ExportJob& job);

/** The metadata document: the job's identity, the labels of the artefacts found and the bundle's
    name. "size_bytes" holds the bytes of the packed artefacts before compression: the bundle,
    which holds this document, has no size yet when it is made. */
juce::String makeKellsmarketPublishMetadata (const ExportJob& job, const juce::StringArray& labels,
                                             const juce::File& bundleFile, juce::int64 sizeBytes = 0);

/** Writes the bundle: every artefact of the output folder that exists (the plug-in's ".vst3",
    ".component", ".clap", "_VST3.zip" and "_Data") and the metadata entry last. Hands the
    metadata text back; false with the error text when nothing was found or the bundle could not
    be written. */
bool buildKellsmarketPublishBundle (const ExportJob& job, const juce::File& bundleFile,
                                    juce::String& metadata, juce::String& error);

/**
    Publishes the job's export with these settings (normalised here). True when the marketplace
    accepted the upload, and also when publishing is switched off; the message always says what
    happened.

    Nothing is sent when publishing is off, there is no key, or the publish URL is not one the key
    may go to (only apiBaseUrl's host, over https or to this machine): then the message is
    "API Base URL must use https". Redirects are followed (at most maxRedirects) only when they
    repeat the upload (307, 308) and stay where the key may go. The bundle is deleted once the
    request has been tried. The canceller (when given) ends a request in progress at once.
*/
bool publishToKellsmarket (const ExportJob& job, KellsmarketSettings settings, juce::String& message,
                           KellsmarketRequestCanceller* canceller = nullptr);
