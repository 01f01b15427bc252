/*
 * Packs a job's exported plug-in artefacts and a JSON metadata document into a temporary zip,
 * uploads it in a multipart POST and turns the reply into a bool and a message.
 * publishToKellsmarket drives the steps in order: settings and key checks, bundle, request,
 * deletion of the bundle, judgement of the reply. The metadata text written into the bundle is the
 * same text that goes out as a form field. The bundle is read again for each request, redirects
 * included, so the file must stay in place until the sending function returns.
 */
#include "Export/KellsmarketPublisher.h"

#include "Export/ExportJob.h"
#include "Export/KellsmarketCatalog.h"
#include "Export/PrebuiltShellExport.h"

#include <Parameters/ExpansionFolders.h>
#include <Parameters/SafeReaders.h>
#include <System/ZipPackageWriter.h>

#include <limits>

namespace
{
struct KellsmarketPublishCandidate
{
    // Appended to the job's file stem to form the artefact's name: the stem "Foo" gives "Foo.vst3"
    // and "Foo_VST3.zip".
    const char* suffix;
    // Ends up in the metadata's "plugin_format" list when the artefact is found.
    const char* label;
};

constexpr KellsmarketPublishCandidate kellsmarketPublishCandidates[] = {
    { ".vst3", "VST3" },         { ".component", "AU" }, { ".clap", "CLAP" }, { "_VST3.zip", "Windows VST3" },
    { "_Data", "Kavrino Data" },
};

juce::String kellsmarketPublishPluginType (int pluginType)
{
    // Any number other than 1, 2 or 3, including 0 and negative ones, is published as
    // "instrument".
    switch (pluginType)
    {
        case 1:
            return "fx";
        case 2:
            return "drum_machine";
        case 3:
            return "granular";
        default:
            return "instrument";
    }
}

// The artefacts that exist for the job, in the table's order; none when the output folder is not
// absolute or the plug-in name could not stand as a file name there.
juce::Array<std::pair<juce::File, KellsmarketPublishCandidate>>
findKellsmarketPublishCandidates (const ExportJob& job)
{
    juce::Array<std::pair<juce::File, KellsmarketPublishCandidate>> found;
    const auto name = makeNameFileStem (job.pluginName.trim());

    if (! juce::File::isAbsolutePath (job.outputFolder) || ! isPlainPathName (name))
        return found;

    const juce::File output (job.outputFolder);

    // exists() accepts files and folders alike, since a plug-in bundle may be either. A missing
    // artefact is skipped without an error.
    for (const auto& candidate : kellsmarketPublishCandidates)
        if (const auto item = output.getChildFile (name + candidate.suffix); item.exists())
            found.add ({ item, candidate });

    return found;
}

// The bytes of the files below an artefact (or of the artefact itself).
juce::int64 kellsmarketPublishSourceBytes (const juce::File& item)
{
    // A folder's own size does not tell the size of its contents, so only a plain file is measured
    // directly and a folder is summed file by file.
    if (! item.isDirectory())
        return item.getSize();

    juce::int64 total = 0;
    for (const auto& file : SafeReaders::findChildFiles (item, juce::File::findFiles, true))
        total += file.getSize();
    return total;
}

// The quoted-string form of a form field's file name: quotes and line breaks escaped as browsers
// escape them, so a name can never end the header early.
juce::String kellsmarketMultipartFileName (const juce::String& name)
{
    return name.replace ("\"", "%22").replace ("\r", "%0D").replace ("\n", "%0A");
}

// The redirects that repeat a POST with its body; the others would turn the upload into a GET
// without the bundle, whose 2xx answer would then read as a publish.
bool isKellsmarketUploadRedirect (int statusCode) { return statusCode == 307 || statusCode == 308; }

// Turns a Location header into a full address, or an empty string when its form is not handled.
// The result is only a candidate: the caller still has to check that the key may go there.
juce::String resolveKellsmarketPublishRedirect (const juce::String& from, const juce::String& location)
{
    const auto target = location.trim();
    if (target.startsWithIgnoreCase ("http://") || target.startsWithIgnoreCase ("https://"))
        return target;

    // A path on the same host. "//other/x" also starts with a slash but names another host, so it
    // is left out here.
    if (target.startsWithChar ('/') && ! target.startsWith ("//"))
    {
        const int schemeEnd = from.indexOf ("://");
        if (schemeEnd < 0)
            return {};
        const int authorityEnd = from.indexOfAnyOf ("/?#", schemeEnd + 3);
        return (authorityEnd < 0 ? from : from.substring (0, authorityEnd)) + target;
    }

    // Relative paths, other schemes and a missing header end here. The caller then treats the
    // redirect itself as the final reply, which fails because its status is not 2xx.
    return {};
}

// Reads at most one byte more than a reply may have, so that a longer one is known to be longer.
juce::MemoryBlock readKellsmarketPublishReply (juce::WebInputStream& stream,
                                               KellsmarketRequestCanceller* canceller)
{
    juce::MemoryBlock bytes;
    char buffer[32 * 1024];

    while (bytes.getSize() <= KellsmarketPublishReply::maxReplyBytes)
    {
        if (canceller != nullptr && canceller->isCancelled())
            break;

        // With the 4 MiB limit, 4194304 bytes already held leave wanted at 1. If that byte
        // arrives, the size is 4194305, the loop ends and KellsmarketPublishReply::read rejects
        // the reply as too long.
        const auto wanted =
            juce::jmin (sizeof (buffer), KellsmarketPublishReply::maxReplyBytes + 1 - bytes.getSize());
        const int got = stream.read (buffer, (int) wanted);
        if (got <= 0)
            break;
        bytes.append (buffer, (size_t) got);
    }

    return bytes;
}

struct KellsmarketPublishResponse
{
    // Set only once a final reply has been accepted, so each early return reads as a failed
    // connection.
    bool connected = false;
    // Cleared only when the multipart body could not be made. connected is false then too, so the
    // caller has to test this field first.
    bool bodyReadable = true;
    int statusCode = 0;
    juce::MemoryBlock body;
};

// The upload and the redirects it may follow. Redirects are followed here rather than by the
// network layer, which would repeat the key's headers to wherever the server points.
KellsmarketPublishResponse sendKellsmarketPublishRequest (const KellsmarketSettings& settings,
                                                          juce::String url, const juce::String& metadata,
                                                          const juce::File& bundle,
                                                          KellsmarketRequestCanceller* canceller)
{
    KellsmarketPublishResponse response;
    // Made once and sent with each request, to redirect targets as well, so url may only change to
    // an address that canSendKellsmarketKey accepts. Content-Type is appended directly behind this
    // text.
    const auto headers = makeKellsmarketRequestHeaders (settings);

    // Left only by return. redirect counts those already followed: with maxRedirects at 3 there
    // are at most four requests, and a 307 to the fourth is taken as the final reply.
    for (int redirect = 0;; ++redirect)
    {
        std::unique_ptr<juce::WebInputStream> stream;
        juce::String contentType;

        {
            // Each copy of the body is let go as soon as the next holder has it: a large bundle is
            // then in memory at most twice (the stream's request and the bytes being sent).
            juce::URL address;
            {
                KellsmarketPublisher::MultipartBody body;
                // Built afresh for each request, with a new boundary, because the previous body
                // was released once its stream had it.
                if (! KellsmarketPublisher::makeMultipartBody (metadata, bundle,
                                                               KellsmarketPublisher::makeBoundary(), body))
                {
                    response.bodyReadable = false;
                    return response;
                }

                // createWithoutParsing leaves a query in the address where it is; normal parsing
                // would pull it out into parameters, which a POST sends differently.
                address = juce::URL::createWithoutParsing (url).withPOSTData (body.data);
                contentType = body.contentType;
            }

            stream = std::make_unique<juce::WebInputStream> (address, true);
        }

        // These options must be set before connect(). Zero redirects makes the stream hand a 3xx
        // status back, so that the loop can check the target first.
        stream->withExtraHeaders (headers + "Content-Type: " + contentType + "\r\n")
            .withConnectionTimeout (KellsmarketPublisher::connectionTimeoutMs)
            .withNumRedirectsToFollow (0);

        // Declared after the stream and so destroyed before it, also on continue: cancel() can
        // never reach a stream that is already gone.
        const KellsmarketRequestCanceller::ScopedRequest request (canceller, *stream);
        // The canceller is asked again because cancel() may have come while connect() was
        // blocking. The response then still says not connected.
        if (! stream->connect (nullptr) || stream->isError() ||
            (canceller != nullptr && canceller->isCancelled()))
            return response;

        const auto status = stream->getStatusCode();
        if (isKellsmarketUploadRedirect (status) && redirect < KellsmarketPublisher::maxRedirects)
        {
            const auto next =
                resolveKellsmarketPublishRedirect (url, stream->getResponseHeaders()["Location"]);
            if (next.isNotEmpty() && canSendKellsmarketKey (settings, next))
            {
                url = next;
                continue;
            }
        }

        response.connected = true;
        response.statusCode = status;
        response.body = readKellsmarketPublishReply (*stream, canceller);
        return response;
    }
}
} // namespace

//==============================================================================
juce::String KellsmarketPublisher::makeBoundary()
{
    auto& random = juce::Random::getSystemRandom();
    juce::String boundary ("----KavrinoFormBoundary");
    for (int i = 0; i < 4; ++i)
        boundary << juce::String::toHexString (random.nextInt64()).paddedLeft ('0', 16);
    return boundary;
}

// Lays the body out as head, file bytes and tail in one block. After a failed read the block is
// emptied, so no partial body is left for a caller to send.
bool KellsmarketPublisher::makeMultipartBody (const juce::String& metadata, const juce::File& bundle,
                                              const juce::String& boundary, MultipartBody& body)
{
    juce::FileInputStream in (bundle);
    // The boundary inside the metadata would end that field early. Only the metadata is searched;
    // for the zip the boundary's randomness has to do.
    if (! in.openedOk() || metadata.contains (boundary))
        return false;

    juce::String head;
    head << "--" << boundary << "\r\n"
         << "Content-Disposition: form-data; name=\"metadata\"\r\n\r\n"
         << metadata << "\r\n"
         << "--" << boundary << "\r\n"
         << "Content-Disposition: form-data; name=\"artifact\"; filename=\""
         << kellsmarketMultipartFileName (bundle.getFileName()) << "\"\r\n"
         << "Content-Type: application/zip\r\n\r\n";
    // The leading line break belongs to the delimiter and not to the file, so the receiver gets
    // the zip's bytes unchanged.
    const auto tail = "\r\n--" + boundary + "--\r\n";

    // Counted in UTF-8 bytes, not characters: a plug-in name with an accent takes more bytes than
    // letters, and the copies below rely on exact sizes.
    const auto headBytes = (juce::int64) head.getNumBytesAsUTF8();
    const auto tailBytes = (juce::int64) tail.getNumBytesAsUTF8();
    const auto fileBytes = in.getTotalLength();

    // The network layer states the length as a 32-bit number.
    if (fileBytes < 0 || headBytes + fileBytes + tailBytes > std::numeric_limits<int>::max())
        return false;

    body.data.setSize ((size_t) (headBytes + fileBytes + tailBytes), false);
    auto* out = static_cast<char*> (body.data.getData());
    memcpy (out, head.toRawUTF8(), (size_t) headBytes);

    // Reads up to 1 MiB at a time and goes on after short reads; a 2.5 MiB file takes at least
    // three. Nothing read before fileBytes is reached means that the file shrank or failed, and
    // the body is given up.
    for (juce::int64 done = 0; done < fileBytes;)
    {
        const auto chunk = (int) juce::jmin ((juce::int64) (1 << 20), fileBytes - done);
        const int got = in.read (out + headBytes + done, chunk);
        if (got <= 0)
        {
            body.data.reset();
            return false;
        }
        done += got;
    }

    // A file that grew while it was read would not be the bundle that was built.
    if (! in.isExhausted())
    {
        body.data.reset();
        return false;
    }

    memcpy (out + headBytes + fileBytes, tail.toRawUTF8(), (size_t) tailBytes);
    body.contentType = "multipart/form-data; boundary=" + boundary;
    return true;
}

//==============================================================================
juce::File chooseKellsmarketPublishBundleFile (const ExportJob& job)
{
    auto base = job.pluginName.trim();
    if (base.isEmpty())
        base = "KavrinoPlugin";
    base = juce::File::createLegalFileName (base);

    // Only picks a free name; the file comes into being when buildKellsmarketPublishBundle opens
    // it.
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getNonexistentChildFile (base + "_KellsmarketPublish", ".zip");
}

juce::String makeKellsmarketPublishMetadata (const ExportJob& job, const juce::StringArray& labels,
                                             const juce::File& bundleFile, juce::int64 sizeBytes)
{
    juce::Array<juce::var> formats;
    for (const auto& label : labels)
        formats.add (label);

    // The raw pointers are owned only once a juce::var wraps them, here and for the outer object
    // below. An early return added in between would leak them.
    auto* artifact = new juce::DynamicObject();
    artifact->setProperty ("name", bundleFile.getFileName());
    artifact->setProperty ("mime_type", "application/zip");
    artifact->setProperty ("size_bytes", sizeBytes);

    auto* object = new juce::DynamicObject();
    object->setProperty ("schema", "kavrino-kellsmarket-publish");
    object->setProperty ("schema_version", "1.0");
    object->setProperty ("plugin_name", job.pluginName);
    object->setProperty ("company_name", job.companyName);
    object->setProperty ("unique_id", job.uniqueCode);
    object->setProperty ("plugin_type", kellsmarketPublishPluginType (job.pluginType));
    object->setProperty ("product_type", "plugin");
    object->setProperty ("source", "Kavrino");
    object->setProperty ("version", "1.0.0");
    object->setProperty ("exported_at", juce::Time::getCurrentTime().toISO8601 (true));
    object->setProperty ("plugin_format", formats);
    object->setProperty ("artifact", juce::var (artifact));

    return juce::JSON::toString (juce::var (object), false, 15);
}

bool buildKellsmarketPublishBundle (const ExportJob& job, const juce::File& bundleFile,
                                    juce::String& metadata, juce::String& error)
{
    if (bundleFile.exists())
        bundleFile.deleteFile();

    ZipPackageWriter writer;
    juce::StringArray labels;
    juce::int64 sourceBytes = 0;
    int entries = 0;

    for (const auto& [item, candidate] : findKellsmarketPublishCandidates (job))
    {
        addPathToZip (writer, item, item.getFileName(), entries);
        labels.add (candidate.label);
        sourceBytes += kellsmarketPublishSourceBytes (item);
    }

    // The entry count decides, not the labels, so an artefact that exists but adds no entry does
    // not count as something to publish. The metadata entry is added later and must not be
    // counted.
    if (entries == 0)
    {
        error = KellsmarketPublisher::noArtifactsMessage;
        return false;
    }

    // Has to follow the loop, which collects the labels and the byte total that go into the
    // document.
    metadata = makeKellsmarketPublishMetadata (job, labels, bundleFile, sourceBytes);
    const auto text = metadata.toStdString();
    // The last argument makes the stream keep its own copy of the bytes, so it does not depend on
    // the local string.
    writer.addEntry (new juce::MemoryInputStream (text.data(), text.size(), true),
                     KellsmarketPublisher::compressionLevel, KellsmarketPublisher::metadataEntryName,
                     juce::Time::getCurrentTime(), ZipPackageWriter::defaultFileAttributes);

    juce::FileOutputStream out (bundleFile, 16384);
    if (! out.openedOk())
    {
        error = KellsmarketPublisher::cannotCreateBundleMessage;
        return false;
    }

    // juce::FileOutputStream opens an existing file at its end. If the deletion above did not
    // succeed, the zip would otherwise be written behind the old content.
    out.setPosition (0);
    out.truncate();

    if (! writer.writeToStream (out))
    {
        error = KellsmarketPublisher::cannotWriteBundleMessage;
        return false;
    }

    // Writes out what is still buffered, so that a late error such as a full disk shows in the
    // status before success is reported.
    out.flush();
    if (out.getStatus().failed())
    {
        error = KellsmarketPublisher::cannotWriteBundleMessage;
        return false;
    }

    return true;
}

bool publishToKellsmarket (const ExportJob& job, KellsmarketSettings settings, juce::String& message,
                           KellsmarketRequestCanceller* canceller)
{
    // Works on this function's own copy, so the caller's settings stay as they were. It comes
    // first because the checks below read the normalised values.
    normaliseKellsmarketSettings (settings);

    // Returns true, so that a caller does not take an export with publishing switched off for a
    // failed one.
    if (! settings.publishOnExport)
    {
        message = KellsmarketPublisher::disabledMessage;
        return true;
    }

    if (settings.apiKey.isEmpty())
    {
        message = KellsmarketPublisher::noKeyMessage;
        return false;
    }

    // The upload carries the key: only to the service's own host, and never in clear elsewhere.
    const auto url = makeKellsmarketUrl (settings, settings.publishEndpoint);
    // Checked before the bundle is built, so a refused address costs no packing and leaves no
    // temporary file.
    if (! canSendKellsmarketKey (settings, url))
    {
        message = kellsmarketInsecureBaseUrlMessage;
        return false;
    }

    const auto bundle = chooseKellsmarketPublishBundleFile (job);
    juce::String metadata, error;

    if (! buildKellsmarketPublishBundle (job, bundle, metadata, error))
    {
        message = error;
        return false;
    }

    const auto response = sendKellsmarketPublishRequest (settings, url, metadata, bundle, canceller);
    // Placed ahead of the result checks so that each outcome of the request removes the file. The
    // response holds its bytes in memory and no longer needs it.
    bundle.deleteFile();

    if (! response.bodyReadable)
    {
        message = KellsmarketPublisher::cannotReadBundleMessage;
        return false;
    }

    if (! response.connected)
    {
        message = KellsmarketPublisher::cannotConnectMessage;
        return false;
    }

    // A connection alone is no success. An HTML page sent with status 200 is not JSON, so it gives
    // false and "Kellsmarket publish failed (HTTP 200)".
    const auto result =
        KellsmarketPublishReply::read (response.statusCode, response.body.getData(), response.body.getSize());
    message = result.message;
    return result.succeeded;
}
