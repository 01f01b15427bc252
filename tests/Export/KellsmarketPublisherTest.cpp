#include "App/FakeAppDialogs.h"
#include "NativeBuildTestSupport.h"
#include "SampleProjectFixtures.h"
#include "StandInServer.h"
#include "TestSupport.h"

#include "App/MainComponent.h"
#include "Export/ExportManager.h"
#include "Export/KellsmarketPublisher.h"
#include "Export/ResourceExportThread.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <System/ProcessRunner.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace
{
// The upload has to carry this value twice, as a bearer token and in a header of its own, and both
// are compared with it.
const juce::String publishTestKey = "km_publish_key";

// The publish endpoint's path as the stand-in sees it (without the query).
const char* publishTestPath = "/functions/kavrinoAPI";

// Leaves publishEndpoint at its default, so the request path the tests expect comes from that
// default joined to the base. The redirect and other-host tests set publishEndpoint themselves.
KellsmarketSettings publishSettingsFor (const juce::String& base)
{
    KellsmarketSettings s;
    s.apiBaseUrl = base;
    s.apiKey = publishTestKey;
    s.publishOnExport = true;
    return s;
}

// Header names are matched without regard to case, since HTTP treats them so. An absent header or
// a request without headers gives an empty string, which then fails the caller's comparison
// instead of crashing.
juce::String publishRequestHeader (const juce::var& request, const juce::String& name)
{
    if (auto* headers = request["headers"].getDynamicObject())
        for (const auto& property : headers->getProperties())
            if (property.name.toString().equalsIgnoreCase (name))
                return property.value.toString();
    return {};
}

juce::var publishCases (std::initializer_list<std::pair<const char*, juce::var>> cases)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [path, answer] : cases)
        object->setProperty (path, answer);
    // DynamicObject is reference counted, so the returned var takes over the object created with
    // new and nothing has to delete it.
    return juce::var (object);
}

// Adds the "html" property to the object inside the answer. The var and the pointer refer to the
// same object, so the change is in what is returned.
juce::var publishHtmlCase (int status)
{
    auto answer = StandInServer::makeCase (status, "<!DOCTYPE html><html><body>Sign in</body></html>");
    answer.getDynamicObject()->setProperty ("html", true);
    return answer;
}

juce::File publishTempFolder() { return juce::File::getSpecialLocation (juce::File::tempDirectory); }

/** Bundles still lying in the temporary folder. */
int publishBundlesLeft()
{
    // The wildcard after "_KellsmarketPublish" also catches numbered variants such as "Harbour
    // Pad_KellsmarketPublish(2).zip". Subfolders are not searched.
    return publishTempFolder()
        .findChildFiles (juce::File::findFiles, false, "*_KellsmarketPublish*.zip")
        .size();
}

// The recorded body arrives as Base64 inside JSON, because a form with a zip in it is binary and
// would not survive as JSON text.
std::string publishRequestBody (const juce::var& request)
{
    juce::MemoryOutputStream decoded;
    EXPECT_TRUE (juce::Base64::convertFromBase64 (decoded, request["body_base64"].toString()));
    // The length is passed explicitly: a zip holds zero bytes, and a string built from the pointer
    // alone would end at the first one.
    return std::string (static_cast<const char*> (decoded.getData()), decoded.getDataSize());
}

struct PublishFormPart
{
    // The header lines come without the blank line that ends them. The content is raw bytes in a
    // std::string, so an uploaded zip can be written back to disk unchanged.
    std::string headers, content;
};

/** The parts of a multipart/form-data body by field name; checks the framing on the way. */
std::map<std::string, PublishFormPart> parsePublishForm (const std::string& body,
                                                         const juce::String& contentType)
{
    std::map<std::string, PublishFormPart> parts;
    // Everything after "boundary=" is taken, so the boundary has to be the last parameter of the
    // content type and stand without quotes.
    const auto boundary = contentType.fromFirstOccurrenceOf ("boundary=", false, true).trim().toStdString();
    EXPECT_FALSE (boundary.empty()) << contentType;
    if (boundary.empty())
        return parts;

    const auto delimiter = "--" + boundary;
    // A reverse search limited to position 0 can match nowhere but at the start, which makes this
    // a "begins with" test that does not scan the body.
    EXPECT_EQ (body.rfind (delimiter + "\r\n", 0), 0u) << "the body begins with the first delimiter";
    // The 6 extra bytes are the CR LF before the closing delimiter (2) plus "--" and CR LF after
    // it (4). The size is tested first because the subtraction is unsigned and would wrap on a
    // shorter body.
    EXPECT_TRUE (body.size() >= delimiter.size() + 6 &&
                 body.compare (body.size() - delimiter.size() - 6, std::string::npos,
                               "\r\n" + delimiter + "--\r\n") == 0)
        << "the body ends with the closing delimiter";

    // Skips the first delimiter and its CR LF, so the position stands on the first header line.
    // The loop keeps this rule for the parts that follow.
    size_t position = delimiter.size() + 2;
    while (position < body.size())
    {
        const auto headersEnd = body.find ("\r\n\r\n", position);
        const auto next = body.find ("\r\n" + delimiter, position);
        // If the blank line lies beyond the next delimiter, it belongs to a later part and this
        // one has no proper header block. Parsing stops there and the parts read so far are
        // returned, so the callers' checks on the count or the names fail.
        if (headersEnd == std::string::npos || next == std::string::npos || headersEnd > next)
            break;

        PublishFormPart part;
        part.headers = body.substr (position, headersEnd - position);
        // The 4 is the length of the CR LF CR LF after the headers. With the headers ending at 60
        // and the next delimiter's CR LF at 100, the content is the 36 bytes from 64 on.
        part.content = body.substr (headersEnd + 4, next - headersEnd - 4);

        // The first match counts, and "filename=" contains the same text, so the field name has to
        // stand before the file name in the part's headers.
        const auto nameStart = part.headers.find ("name=\"");
        if (nameStart != std::string::npos)
        {
            // The 6 is the length of the searched text with its opening quote. For the field
            // "metadata" with a match at 10, the value starts at 16, the closing quote is at 24,
            // and 24 - 10 - 6 gives its 8 letters. A repeated field name keeps the last part.
            const auto nameEnd = part.headers.find ('"', nameStart + 6);
            parts[part.headers.substr (nameStart + 6, nameEnd - nameStart - 6)] = part;
        }

        // Moves over the CR LF and the delimiter. What follows is either "--", which closes the
        // form, or the CR LF in front of the next part's headers.
        position = next + 2 + delimiter.size();
        if (body.compare (position, 2, "--") == 0)
            break;
        position += 2;
    }

    return parts;
}

/** What Python's zipfile reads in a zip file: each entry's name, mode, compression and text
    (without NUL bytes, which JUCE's JSON reader refuses), and whether every CRC checks out. */
juce::var publishZipReadByPython (const juce::File& zip)
{
    // testzip() gives None when the CRCs match, which becomes JSON null and then a void var. The
    // upper 16 bits of external_attr hold the Unix mode. The NUL bytes are taken out inside
    // Python, before the text becomes JSON.
    const char* script =
        "import json, sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "names = z.namelist()\n"
        "print(json.dumps({'bad': z.testzip(), 'entries': [{'name': i.filename,\n"
        "  'mode': i.external_attr >> 16, 'deflated': i.compress_type == zipfile.ZIP_DEFLATED,\n"
        "  'data': z.read(i.filename).decode('utf-8', 'replace').replace('\\0', '')} for i in "
        "z.infolist()]}))\n";

    ProcessRunner::RunOptions options;
    options.timeLimitMs = 30000;
    // The arguments go as a list, so a path with spaces, as in "Harbour Pad", needs no quoting.
    // With -c, the zip's path is sys.argv[1].
    const auto result =
        ProcessRunner::run ({ "/usr/bin/python3", "-c", script, zip.getFullPathName() }, options);
    // Does not stop the caller. If Python fails, the output does not parse and "bad" reads as void
    // just as for a sound zip, so this expectation and the entry names are what reveal the
    // failure.
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return juce::JSON::parse (result.output);
}

// Keeps the archive's order and any duplicates, which lets the tests compare order and content in
// one joined string. A read without entries gives an empty list.
juce::StringArray publishZipEntryNames (const juce::var& read)
{
    juce::StringArray names;
    if (const auto* entries = read["entries"].getArray())
        for (const auto& entry : *entries)
            names.add (entry["name"].toString());
    return names;
}

// Gives a test its own folder and a filled-in job. SetUp also clears old bundles from the
// temporary folder: one left by a failed test would raise the bundle count and make the next
// chosen name end in "(2)".
class KellsmarketPublishTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Reduces the running test's name to letters and digits, so it can serve as a folder name.
        const auto testName =
            juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name())
                .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        folder = TestSupport::freshFolder ("KellsmarketPublish/" + testName);
        // The output is a subfolder, so files a test keeps for itself, such as uploaded.zip, lie
        // beside it and are not among the exported files.
        job.outputFolder = folder.getChildFile ("Out").getFullPathName();
        job.pluginName = "Harbour Pad";
        job.companyName = "Northfold";
        job.uniqueCode = "Hbpd";
        job.pluginType = 0;
        output().createDirectory();

        // The temporary folder is the test run's own, shared by the tests of this process.
        for (const auto& left :
             publishTempFolder().findChildFiles (juce::File::findFiles, false, "*_KellsmarketPublish*.zip"))
            left.deleteFile();
    }

    // Worked out from the job at the call, so the job's path stays the single place that says
    // where the output is.
    juce::File output() const { return juce::File (job.outputFolder); }

    /** A job like the fixture's (jobs cannot be copied) under another plug-in name and type. */
    ExportJob jobNamed (const juce::String& pluginName, int pluginType = 0) const
    {
        // Carries over these five fields. The project state and the installer flag keep their
        // defaults, which is enough for choosing, building and describing a bundle.
        ExportJob other;
        other.outputFolder = job.outputFolder;
        other.pluginName = pluginName;
        other.companyName = job.companyName;
        other.uniqueCode = job.uniqueCode;
        other.pluginType = pluginType;
        return other;
    }

    // ASSERT_TRUE returns from this helper, not from the test that called it, so a test runs on
    // after a failed write with the failure recorded. That macro also requires the function to
    // return void.
    void write (const juce::String& relative, const juce::String& text) const
    {
        const auto file = output().getChildFile (relative);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }

    /** Everything a Linux installer build leaves, with a hidden file and an empty folder. */
    void writeAllArtifacts() const
    {
        // The lengths of the texts written here are added up in the expected size_bytes of the
        // bundle test, so changing a text means changing that sum. This file is written before the
        // one in Resources, yet the bundle is expected to list Resources first.
        write ("Harbour Pad.vst3/Contents/x86_64-linux/Harbour Pad.so", "module");
        write ("Harbour Pad.vst3/Contents/Resources/.hidden", "hidden");
        ASSERT_TRUE (output().getChildFile ("Harbour Pad.vst3/Contents/Empty").createDirectory());
        write ("Harbour Pad.clap", "clap");
        write ("Harbour Pad_VST3.zip", "zip package");
        write ("Harbour Pad_Data/PluginData.rom", "data");
    }

    juce::File folder;
    // The subclass and the tests change this job in place between runs, so a test that switches a
    // field has to set it back before a later step relies on it.
    ExportJob job;
};
} // namespace

// Builds a bundle from a full set of artifacts and has Python read it back. The expected entries
// follow the order .vst3 folder, .clap, zip package and data folder, then the metadata. The empty
// folder leaves no entry and the hidden file does.
TEST_F (KellsmarketPublishTest, BundleHoldsTheArtifactsFoundAndTheMetadataLast)
{
    writeAllArtifacts();
    // Starts like an artifact's name but goes on after the extension, so a search by prefix would
    // wrongly add a sixth artifact entry.
    write ("Harbour Pad.component.txt", "not a candidate");

    // Choosing yields a path without creating the file. The building step writes it, and after
    // that the same call has to give another name.
    const auto bundle = chooseKellsmarketPublishBundleFile (job);
    EXPECT_EQ (bundle.getFileName(), "Harbour Pad_KellsmarketPublish.zip");
    EXPECT_EQ (bundle.getParentDirectory(), publishTempFolder());

    juce::String metadata, error;
    ASSERT_TRUE (buildKellsmarketPublishBundle (job, bundle, metadata, error)) << error;

    const auto read = publishZipReadByPython (bundle);
    EXPECT_TRUE (read["bad"].isVoid()) << juce::JSON::toString (read);
    EXPECT_EQ (
        publishZipEntryNames (read).joinIntoString ("|"),
        "Harbour Pad.vst3/Contents/Resources/.hidden|Harbour Pad.vst3/Contents/x86_64-linux/Harbour Pad.so|"
        "Harbour Pad.clap|Harbour Pad_VST3.zip|Harbour Pad_Data/PluginData.rom|kavrino-publish.json");

    if (const auto* entries = read["entries"].getArray())
    {
        for (const auto& entry : *entries)
        {
            // Compares the whole mode, so file type bits beside the permissions would fail it too:
            // 0644 octal is 420. The next check expects compression even for the few bytes of
            // these files and for the package that is itself a zip.
            EXPECT_EQ ((int) entry["mode"], 0644) << entry["name"].toString();
            EXPECT_TRUE ((bool) entry["deflated"]) << entry["name"].toString();
        }
        // The same text goes into the bundle and into the request's field.
        EXPECT_EQ (entries->getLast()["data"].toString(), metadata);
    }

    // Multi-line, CR LF, keys in their order.
    EXPECT_TRUE (metadata.contains ("\r\n"));
    // With the CR LF pairs taken out, a remaining line feed would be one without its carriage
    // return.
    EXPECT_FALSE (metadata.replace ("\r\n", "").containsChar ('\n'));
    const auto parsed = juce::JSON::parse (metadata);
    auto* object = parsed.getDynamicObject();
    ASSERT_NE (object, nullptr);
    // DynamicObject keeps its properties in the order they were added, so walking the parsed
    // object shows the order in the text.
    juce::StringArray keys;
    for (const auto& property : object->getProperties())
        keys.add (property.name.toString());
    EXPECT_EQ (keys.joinIntoString (","),
               "schema,schema_version,plugin_name,company_name,unique_id,plugin_type,"
               "product_type,source,version,exported_at,plugin_format,artifact");
    EXPECT_EQ (parsed["schema"].toString(), "kavrino-kellsmarket-publish");
    EXPECT_EQ (parsed["schema_version"].toString(), "1.0");
    EXPECT_EQ (parsed["plugin_name"].toString(), "Harbour Pad");
    EXPECT_EQ (parsed["company_name"].toString(), "Northfold");
    EXPECT_EQ (parsed["unique_id"].toString(), "Hbpd");
    EXPECT_EQ (parsed["product_type"].toString(), "plugin");
    EXPECT_EQ (parsed["source"].toString(), "Kavrino");
    EXPECT_EQ (parsed["version"].toString(), "1.0.0");
    // Five files give four formats, since both files in the .vst3 folder belong to one artifact.
    // The order is that of the bundle's entries.
    EXPECT_EQ (juce::JSON::toString (parsed["plugin_format"], true),
               R"(["VST3", "CLAP", "Windows VST3", "Kavrino Data"])");
    EXPECT_EQ (parsed["artifact"]["name"].toString(), "Harbour Pad_KellsmarketPublish.zip");
    EXPECT_EQ (parsed["artifact"]["mime_type"].toString(), "application/zip");
    // The artifacts' uncompressed sizes, 31 bytes together: module 6, hidden 6, clap 4, zip
    // package 11, data 4. Neither the metadata entry nor the size of the finished zip counts.
    EXPECT_EQ ((int) parsed["artifact"]["size_bytes"], 6 + 6 + 4 + 11 + 4);

    // JUCE's ISO 8601 form: dividers, milliseconds and the offset.
    const auto exportedAt = parsed["exported_at"].toString();
    // The pattern is split into pieces so that two question marks and a dash do not meet in one
    // literal, which C++ could read as a trigraph for "~". The pieces are joined after that step.
    // The final "*" takes the offset.
    EXPECT_TRUE (exportedAt.matchesWildcard ("????"
                                             "-??"
                                             "-??T??:??:??.???*",
                                             false))
        << exportedAt;
    // The absolute value accepts a difference in either direction. Ten minutes leaves room for a
    // slow run but not for an offset wrong by an hour.
    EXPECT_LT (std::abs ((juce::Time::fromISO8601 (exportedAt) - juce::Time::getCurrentTime()).inSeconds()),
               600.0);

    // The name is taken: the next bundle gets a free variant.
    EXPECT_EQ (chooseKellsmarketPublishBundleFile (job).getFileName(),
               "Harbour Pad_KellsmarketPublish(2).zip");
    bundle.deleteFile();
}

// The steps share one output folder and one bundle path, so their order counts: files written
// earlier stay for later steps, and a built bundle is deleted before the next name is chosen, or
// that name would end in "(2)".
TEST_F (KellsmarketPublishTest, BundleEdgeCases)
{
    juce::String metadata, error;

    // Nothing exported: refused before anything is written.
    auto bundle = chooseKellsmarketPublishBundleFile (job);
    EXPECT_FALSE (buildKellsmarketPublishBundle (job, bundle, metadata, error));
    EXPECT_EQ (error, "No exported plugin artifacts were found to publish.");
    EXPECT_FALSE (bundle.exists());

    // Only the VST3 package: two entries, one format.
    write ("Harbour Pad_VST3.zip", "zip package");
    ASSERT_TRUE (buildKellsmarketPublishBundle (job, bundle, metadata, error)) << error;
    EXPECT_EQ (publishZipEntryNames (publishZipReadByPython (bundle)).joinIntoString ("|"),
               "Harbour Pad_VST3.zip|kavrino-publish.json");
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (metadata)["plugin_format"], true),
               R"(["Windows VST3"])");
    bundle.deleteFile();

    // The plug-in name is trimmed for the candidates and the bundle's name.
    const auto padded = jobNamed ("  Harbour Pad ");
    EXPECT_EQ (chooseKellsmarketPublishBundleFile (padded).getFileName(),
               "Harbour Pad_KellsmarketPublish.zip");
    // Succeeds just because the name is trimmed: the folder holds "Harbour Pad_VST3.zip", not a
    // file with the padded name.
    ASSERT_TRUE (buildKellsmarketPublishBundle (padded, bundle, metadata, error)) << error;
    bundle.deleteFile();

    // An empty name gives the fallback base; a name that is a path finds nothing outside the folder.
    const auto unnamed = jobNamed (" ");
    EXPECT_EQ (chooseKellsmarketPublishBundleFile (unnamed).getFileName(),
               "KavrinoPlugin_KellsmarketPublish.zip");
    // Joined plainly to the output folder, this name plus "_VST3.zip" would lead back to the
    // package written above. The refusal therefore comes from the name being a path, not from a
    // file that is not there.
    const auto climbing = jobNamed ("../Out/Harbour Pad");
    EXPECT_FALSE (buildKellsmarketPublishBundle (climbing, bundle, metadata, error));
    EXPECT_EQ (error, "No exported plugin artifacts were found to publish.");

    // An empty "_Data" folder adds no entry.
    const auto dataOnly = jobNamed ("Lonely");
    ASSERT_TRUE (output().getChildFile ("Lonely_Data").createDirectory());
    EXPECT_FALSE (buildKellsmarketPublishBundle (dataOnly, bundle, metadata, error));
    EXPECT_EQ (error, "No exported plugin artifacts were found to publish.");

    // A bundle that cannot be created.
    write ("Harbour Pad.clap", "clap");
    // The parent folder "Missing" is not created, so the zip cannot be opened for writing.
    // Artifacts do exist at this point, which keeps this error apart from the one for an empty
    // export.
    const auto blocked = folder.getChildFile ("Missing/Bundle.zip");
    EXPECT_FALSE (buildKellsmarketPublishBundle (job, blocked, metadata, error));
    EXPECT_EQ (error, "Could not create Kellsmarket publish bundle.");

    // The plug-in types' names.
    const std::pair<int, const char*> types[] = {
        { 0, "instrument" }, { 1, "fx" }, { 2, "drum_machine" }, { 3, "granular" }, { 7, "instrument" }
    };
    // Type 7 stands for an unknown number and has to fall back to "instrument", the name of type
    // 0. The metadata is made directly here, without building a zip.
    for (const auto& [type, name] : types)
    {
        const auto typed = jobNamed (job.pluginName, type);
        EXPECT_EQ (
            juce::JSON::parse (makeKellsmarketPublishMetadata (typed, {}, bundle))["plugin_type"].toString(),
            name);
    }
}

// Feeds status and body pairs straight to the reply reader, without a server. A reply succeeds
// when the status is in the 200s, the body is blank or valid JSON, and no success field in it says
// false.
TEST (KellsmarketPublishReply, RepliesGiveTheirResultAndMessage)
{
    struct Case
    {
        int status;
        const char* body;
        bool succeeded;
        const char* message;
    };
    // A success message gains the two ids in brackets; an absent or null id leaves its side empty,
    // as in "[42 / ]". A failure message gains "(HTTP 403)" instead, unless it already begins with
    // "HTTP" in either case or the status is 0, and ids are then left out. A false "ok" outweighs
    // a true "published", and a 500 outweighs a true "success". Arrays and null are valid JSON
    // without fields, so they give the default message.
    const Case cases[] = {
        { 200, R"({"success": true, "message": "Published"})", true, "Published" },
        { 200, R"({"success": true, "message": "Published", "plugin_id": "pl-1", "product_id": "pr-9"})",
          true, "Published [pl-1 / pr-9]" },
        { 201, R"({"productId": "pr-9"})", true, "Kellsmarket publish complete [ / pr-9]" },
        { 201, R"({"pluginId": 42, "product_id": null})", true, "Kellsmarket publish complete [42 / ]" },
        { 201, "", true, "Kellsmarket publish complete" },
        { 204, " \r\n", true, "Kellsmarket publish complete" },
        { 200, "[1, 2]", true, "Kellsmarket publish complete" },
        { 200, "null", true, "Kellsmarket publish complete" },
        { 200, R"({"success": false})", false, "Kellsmarket publish failed (HTTP 200)" },
        { 200, R"({"ok": false, "published": true, "detail": "Draft only"})", false,
          "Draft only (HTTP 200)" },
        { 200, R"({"status": "queued"})", true, "queued" },
        { 500, "", false, "Kellsmarket publish failed (HTTP 500)" },
        { 500, R"({"success": true, "message": "Oops"})", false, "Oops (HTTP 500)" },
        { 403, R"({"error": "HTTP 403: key refused"})", false, "HTTP 403: key refused" },
        { 403, R"({"error": "http error: key refused"})", false, "http error: key refused" },
        { 403, R"({"error": "Forbidden", "product_id": "pr-9"})", false, "Forbidden (HTTP 403)" },
        { 404, "[]", false, "Kellsmarket publish failed (HTTP 404)" },
        { 0, "", false, "Kellsmarket publish failed" },
        // Not JSON at all: an HTML page cannot be the service's answer, whatever its status.
        { 200, "<!DOCTYPE html><html><body>Welcome</body></html>", false,
          "Kellsmarket publish failed (HTTP 200)" },
        { 201, "  <html>", false, "Kellsmarket publish failed (HTTP 201)" },
        { 200, "Published!", false, "Kellsmarket publish failed (HTTP 200)" },
        { 502, "<html>Bad gateway</html>", false, "Kellsmarket publish failed (HTTP 502)" },
    };

    for (const auto& c : cases)
    {
        const auto result = KellsmarketPublishReply::read (c.status, juce::String (c.body));
        // The status and body are added to the failure text because the rows share this line, and
        // without them a failure would not tell which row it was.
        EXPECT_EQ (result.succeeded, c.succeeded) << c.status << " " << c.body;
        EXPECT_EQ (result.message, c.message) << c.status << " " << c.body;
    }

    // Bytes that are not text, and a reply longer than is read, are no JSON either.
    const char notText[] = { '{', '"', 'o', 'k', '"', ':', 't', 'r', 'u', 'e', '}', '\xff' };
    // The array has no terminating zero, so sizeof is its 12 bytes. The next line passes 11 of
    // them, exactly {"ok":true}, and succeeds, so the last byte alone makes this reply fail.
    EXPECT_FALSE (KellsmarketPublishReply::read (200, notText, sizeof (notText)).succeeded);
    EXPECT_TRUE (KellsmarketPublishReply::read (200, notText, sizeof (notText) - 1).succeeded);

    juce::String huge ("{\"message\": \"");
    // The x's alone reach the limit, and the JSON around them adds 15 bytes. The text is well
    // formed, so its length is the reason for the refusal, and the default message shows that
    // nothing was taken from it.
    huge << juce::String::repeatedString ("x", (int) KellsmarketPublishReply::maxReplyBytes) << "\"}";
    const auto tooLong = KellsmarketPublishReply::read (200, huge);
    EXPECT_FALSE (tooLong.succeeded);
    EXPECT_EQ (tooLong.message, "Kellsmarket publish failed (HTTP 200)");
}

// Follows one upload from the job to the recorded request: the headers, the form's framing, both
// fields, and the bundle read back from the bytes that were sent.
TEST_F (KellsmarketPublishTest, PublishSendsTheBundleTheMetadataAndTheKey)
{
    writeAllArtifacts();
    StandInServer server (publishCases ({ { publishTestPath, StandInServer::makeCase (201) } }));
    ASSERT_TRUE (server.isRunning());

    juce::String message;
    EXPECT_TRUE (publishToKellsmarket (job, publishSettingsFor (server.url ("")), message));
    EXPECT_EQ (message, "Kellsmarket publish complete");
    // The bundle is a temporary file of the upload and has to be gone when the call returns, after
    // success as well as after failure.
    EXPECT_EQ (publishBundlesLeft(), 0);

    const auto requests = server.getRequests();
    // Has to stop the test when it fails, because the lines below take a reference to the first
    // request.
    ASSERT_EQ (requests.size(), 1);
    const auto& request = requests.getReference (0);
    EXPECT_EQ (request["method"].toString(), "POST");
    EXPECT_EQ (request["path"].toString(), "/functions/kavrinoAPI?route=/plugins/publish");
    EXPECT_EQ (publishRequestHeader (request, "Accept"), "application/json");
    EXPECT_EQ (publishRequestHeader (request, "X-Kavrino-Client"), "Kavrino");
    EXPECT_EQ (publishRequestHeader (request, "Authorization"), "Bearer " + publishTestKey);
    EXPECT_EQ (publishRequestHeader (request, "X-Kellsmarket-API-Key"), publishTestKey);

    const auto contentType = publishRequestHeader (request, "Content-Type");
    EXPECT_TRUE (contentType.startsWith ("multipart/form-data; boundary=")) << contentType;

    const auto body = publishRequestBody (request);
    // Compares the announced length with the bytes received, so a wrong count for the headers, the
    // file or the closing delimiter would show.
    EXPECT_EQ (publishRequestHeader (request, "Content-Length"), juce::String ((juce::int64) body.size()));
    // Not const, because operator[] on a map may insert. The count checks come before it is used,
    // or an absent field would turn into an empty part.
    auto parts = parsePublishForm (body, contentType);
    ASSERT_EQ (parts.size(), 2u);
    ASSERT_EQ (parts.count ("metadata"), 1u);
    ASSERT_EQ (parts.count ("artifact"), 1u);

    const auto& artifact = parts["artifact"];
    EXPECT_NE (artifact.headers.find ("filename=\"Harbour Pad_KellsmarketPublish.zip\""), std::string::npos)
        << artifact.headers;
    EXPECT_NE (artifact.headers.find ("Content-Type: application/zip"), std::string::npos)
        << artifact.headers;

    // Python reads the uploaded bundle as the marketplace would.
    const auto uploaded = folder.getChildFile ("uploaded.zip");
    // Python opens a file by path, so the bytes are first written beside the output folder.
    ASSERT_TRUE (uploaded.replaceWithData (artifact.content.data(), artifact.content.size()));
    const auto read = publishZipReadByPython (uploaded);
    EXPECT_TRUE (read["bad"].isVoid());
    EXPECT_EQ (
        publishZipEntryNames (read).joinIntoString ("|"),
        "Harbour Pad.vst3/Contents/Resources/.hidden|Harbour Pad.vst3/Contents/x86_64-linux/Harbour Pad.so|"
        "Harbour Pad.clap|Harbour Pad_VST3.zip|Harbour Pad_Data/PluginData.rom|kavrino-publish.json");

    // The field holds exactly the text the bundle holds.
    const auto metadata =
        juce::String::fromUTF8 (parts["metadata"].content.data(), (int) parts["metadata"].content.size());
    if (const auto* entries = read["entries"].getArray())
    {
        EXPECT_EQ (entries->getLast()["data"].toString(), metadata);
    }
    EXPECT_EQ (juce::JSON::parse (metadata)["plugin_name"].toString(), "Harbour Pad");
}

// Runs one server through several answers. A refusal has to be reported after a single request,
// without a second try, and the bundle has to be gone in each case.
TEST_F (KellsmarketPublishTest, ServerAnswersGiveTheirMessagesAndTheBundleIsDeleted)
{
    write ("Harbour Pad_VST3.zip", "zip package");
    StandInServer server;
    ASSERT_TRUE (server.isRunning());

    struct Case
    {
        juce::var answer;
        bool published;
        const char* message;
    };
    // The first answer mixes plugin_id and productId, so both spellings have to be understood
    // within one reply. The HTML page with status 200 has to count as a failure.
    const Case cases[] = {
        { StandInServer::makeCase (200, R"({"success": true, "message": "Published", "plugin_id": "pl-1",
                                            "productId": "pr-9"})"),
          true, "Published [pl-1 / pr-9]" },
        { StandInServer::makeCase (201), true, "Kellsmarket publish complete" },
        { StandInServer::makeCase (403, R"({"error": "HTTP 403: API key not allowed to publish"})"), false,
          "HTTP 403: API key not allowed to publish" },
        { StandInServer::makeCase (403, R"({"error": "Forbidden"})"), false, "Forbidden (HTTP 403)" },
        { StandInServer::makeCase (500), false, "Kellsmarket publish failed (HTTP 500)" },
        { publishHtmlCase (200), false, "Kellsmarket publish failed (HTTP 200)" },
    };

    for (const auto& c : cases)
    {
        // Answers are replaced and old requests dropped before the upload, so the count of one
        // further down belongs to this row alone.
        ASSERT_TRUE (server.setCases (publishCases ({ { publishTestPath, c.answer } })));
        ASSERT_TRUE (server.clearRequests());

        juce::String message;
        EXPECT_EQ (publishToKellsmarket (job, publishSettingsFor (server.url ("")), message), c.published)
            << c.message;
        EXPECT_EQ (message, c.message);
        EXPECT_EQ (server.getRequests().size(), 1) << c.message;
        EXPECT_EQ (publishBundlesLeft(), 0) << c.message;
    }

    // No server: the bundle goes too.
    juce::String message;
    // Local port 9 is expected to have no listener, so the connection fails before there is a
    // status, and the message carries no "(HTTP ...)".
    EXPECT_FALSE (publishToKellsmarket (job, publishSettingsFor ("http://127.0.0.1:9"), message));
    EXPECT_EQ (message, "Could not connect to Kellsmarket publish endpoint.");
    EXPECT_EQ (publishBundlesLeft(), 0);
}

// Covers the cases decided before a connection is made. Nothing may reach the server, and no
// bundle may stay behind.
TEST_F (KellsmarketPublishTest, NothingIsSentWhenOffKeylessOrToAnotherHost)
{
    write ("Harbour Pad_VST3.zip", "zip package");
    // Answers 201 on whatever path is asked for, so an upload sent by mistake would succeed and be
    // recorded, and both the result and the final count would reveal it.
    StandInServer server (publishCases ({ { "*", StandInServer::makeCase (201) } }));
    ASSERT_TRUE (server.isRunning());
    const auto base = server.url ("");

    struct Case
    {
        const char* what;
        // Turns settings that would publish into the row's case, so a refusal can be traced to
        // that one change.
        std::function<void (KellsmarketSettings&)> change;
        bool result;
        const char* message;
    };
    // Publishing switched off returns true, since leaving out an unwanted upload is no failure. A
    // key of two spaces counts as no key and returns false.
    const Case cases[] = {
        { "off", [] (KellsmarketSettings& s) { s.publishOnExport = false; }, true,
          "Kellsmarket publish-on-export is disabled." },
        { "keyless", [] (KellsmarketSettings& s) { s.apiKey = "  "; }, false,
          "Kellsmarket publish skipped because no developer API key is configured." },
        // The same server under another name is another host.
        { "other host",
          [&server] (KellsmarketSettings& s)
          { s.publishEndpoint = "http://localhost:" + juce::String (server.getPort()) + "/upload"; },
          false, "API Base URL must use https" },
        { "plain http elsewhere",
          [] (KellsmarketSettings& s) { s.apiBaseUrl = "http://kellsmarket.invalid"; }, false,
          "API Base URL must use https" },
    };

    for (const auto& c : cases)
    {
        // Made anew for the row, so one row's change does not carry over into the next.
        auto s = publishSettingsFor (base);
        c.change (s);
        juce::String message;
        EXPECT_EQ (publishToKellsmarket (job, s, message), c.result) << c.what;
        EXPECT_EQ (message, c.message) << c.what;
        EXPECT_EQ (publishBundlesLeft(), 0) << c.what;
    }

    // The requests are not cleared between rows, so this one count covers all four.
    EXPECT_EQ (server.getRequests().size(), 0);
}

// Statuses 307 and 308 ask for the same method and body again, so the upload may be repeated on
// the same host. A 303 asks for a GET, which would lose the form.
TEST_F (KellsmarketPublishTest, RedirectsRepeatTheUploadOnlyOnTheServicesHost)
{
    write ("Harbour Pad_VST3.zip", "zip package");
    StandInServer server;
    ASSERT_TRUE (server.isRunning());

    const auto redirect = [] (int status, const juce::String& location)
    {
        // Adds the Location header to an ordinary answer. The nested object is handed to a var,
        // which takes over its ownership.
        auto answer = StandInServer::makeCase (status);
        auto* headers = new juce::DynamicObject();
        headers->setProperty ("Location", location);
        answer.getDynamicObject()->setProperty ("headers", juce::var (headers));
        return answer;
    };
    // The same server and port under another host name. Following it would work technically, so
    // the single request counted below shows that the client held back.
    const auto elsewhere = "http://localhost:" + juce::String (server.getPort());

    // The first path leads through /moved to /final, which makes three requests. The /see-other
    // and /away entries also point to /final, where a wrongly followed redirect would get a 201
    // and count as published.
    ASSERT_TRUE (server.setCases (publishCases ({ { publishTestPath, redirect (307, "/moved") },
                                                  { "/moved", redirect (308, "/final?x=1") },
                                                  { "/final", StandInServer::makeCase (201) },
                                                  { "/see-other", redirect (303, "/final") },
                                                  { "/away", redirect (307, elsewhere + "/final") } })));

    auto s = publishSettingsFor (server.url (""));
    juce::String message;
    EXPECT_TRUE (publishToKellsmarket (job, s, message));
    EXPECT_EQ (message, "Kellsmarket publish complete");

    auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 3);
    // The query in the Location has to be kept. The answer is still found under /final without it.
    EXPECT_EQ (requests.getReference (2)["path"].toString(), "/final?x=1");
    // Looks at the requests along the chain, not just the last, since the method, the key and the
    // file have to be sent again at every hop.
    for (const auto& request : requests)
    {
        EXPECT_EQ (request["method"].toString(), "POST");
        EXPECT_EQ (publishRequestHeader (request, "X-Kellsmarket-API-Key"), publishTestKey);
        EXPECT_EQ (
            parsePublishForm (publishRequestBody (request), publishRequestHeader (request, "Content-Type"))
                .count ("artifact"),
            1u);
    }

    // A redirect that would drop the upload, or take the key to another host, is not followed.
    for (const auto* path : { "/see-other", "/away" })
    {
        ASSERT_TRUE (server.clearRequests());
        // A path without a host is enough here: it is joined to the base address, so the first
        // request still goes to the service's own host.
        s.publishEndpoint = path;
        EXPECT_FALSE (publishToKellsmarket (job, s, message)) << path;
        // The text stops after "30" so that it fits both the 303 and the 307 case. The redirect's
        // own status is reported as the failure.
        EXPECT_TRUE (message.startsWith ("Kellsmarket publish failed (HTTP 30")) << message;
        EXPECT_EQ (server.getRequests().size(), 1) << path;
    }
    EXPECT_EQ (publishBundlesLeft(), 0);
}

//==============================================================================
namespace
{
// Holds what is read from the thread and the log after the run, since both exist only inside
// runExport.
struct PublishExportOutcome
{
    bool finished = false;
    juce::String status, log;
};

/** An installer build of an effect (no samples) run on the resource export thread. */
class KellsmarketPublishExportTest : public KellsmarketPublishTest
{
public:
    void SetUp() override
    {
        // Has to come first: it fills the job, and the lines after it replace the plug-in type and
        // add the project and the installer flag.
        KellsmarketPublishTest::SetUp();
        job.state = ExportFixtures::makeProject ({ {} });
        job.pluginType = 1;
        job.installerBuild = true;
    }

    // Takes no publish settings, because the thread is given none. A test has to save them before
    // calling this.
    PublishExportOutcome runExport()
    {
        KMemoryLog exportLog;
        // The log is declared before the thread and so is destroyed after it, which matters
        // because the thread is handed the log to write to.
        ExportManager::ResourceExportThread thread (exportLog, job);
        thread.startThread();
        EXPECT_TRUE (thread.waitForThreadToExit (60000));
        return { thread.isFinished(), thread.getStatusText(), exportLog.getText() };
    }
};
} // namespace

// Runs the export several times on one job and one output folder, changing the server's answer,
// the installer flag or the saved settings in between. A failed upload changes the final text but
// not the fact that the build finished.
TEST_F (KellsmarketPublishExportTest, InstallerBuildPublishesAndReportsAFailureInItsFinalText)
{
    StandInServer server (publishCases ({ { publishTestPath, StandInServer::makeCase (201) } }));
    ASSERT_TRUE (server.isRunning());
    saveKellsmarketSettings (publishSettingsFor (server.url ("")));

    auto outcome = runExport();
    EXPECT_TRUE (outcome.finished);
    EXPECT_EQ (outcome.status, "Installer build complete!");
    EXPECT_TRUE (outcome.log.contains ("Kellsmarket publish: Kellsmarket publish complete")) << outcome.log;

    auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1);
    const auto& request = requests.getReference (0);
    auto parts =
        parsePublishForm (publishRequestBody (request), publishRequestHeader (request, "Content-Type"));
    const auto uploaded = folder.getChildFile ("uploaded.zip");
    ASSERT_TRUE (
        uploaded.replaceWithData (parts["artifact"].content.data(), parts["artifact"].content.size()));
    // This thread run leaves just the data file, without a compiled plug-in, so the bundle holds
    // that one artifact and the metadata.
    EXPECT_EQ (publishZipEntryNames (publishZipReadByPython (uploaded)).joinIntoString ("|"),
               "Harbour Pad_Data/PluginData.rom|kavrino-publish.json");
    EXPECT_EQ (publishBundlesLeft(), 0);

    // A refused upload: the build still finishes, and says so.
    ASSERT_TRUE (server.setCases (publishCases ({ { publishTestPath, StandInServer::makeCase (500) } })));
    outcome = runExport();
    EXPECT_TRUE (outcome.finished);
    // The publisher's message is appended whole to the build's own text, which is why "Kellsmarket
    // publish failed" appears twice.
    EXPECT_EQ (
        outcome.status,
        "Installer build complete, but Kellsmarket publish failed: Kellsmarket publish failed (HTTP 500)");
    EXPECT_TRUE (
        outcome.log.contains ("Warning: Kellsmarket publish failed: Kellsmarket publish failed (HTTP 500)"))
        << outcome.log;

    // A test build never publishes; nor does an installer build with publishing off.
    ASSERT_TRUE (server.clearRequests());
    job.installerBuild = false;
    EXPECT_EQ (runExport().status, "Test build complete!");
    job.installerBuild = true;
    // With publishing off, the publisher called directly returns a message saying so. The export
    // log is expected to hold no publish line at all.
    auto off = publishSettingsFor (server.url (""));
    off.publishOnExport = false;
    saveKellsmarketSettings (off);
    outcome = runExport();
    EXPECT_EQ (outcome.status, "Installer build complete!");
    EXPECT_FALSE (outcome.log.contains ("Kellsmarket publish")) << outcome.log;
    // Covers the test build and the installer build with publishing off together, as the requests
    // were cleared once before both.
    EXPECT_EQ (server.getRequests().size(), 0);
}

// Cancels while the upload waits for its answer. The thread has to end soon, report a cancelled
// export and still remove the bundle.
TEST_F (KellsmarketPublishExportTest, StoppingTheThreadEndsAStalledUpload)
{
    auto stalled = StandInServer::makeCase (201);
    stalled.getDynamicObject()->setProperty ("stall", 40);
    StandInServer server (publishCases ({ { publishTestPath, stalled } }));
    ASSERT_TRUE (server.isRunning());
    saveKellsmarketSettings (publishSettingsFor (server.url ("")));

    // The thread is made here and not through runExport, which waits for the end and leaves no
    // moment to signal it.
    KMemoryLog exportLog;
    ExportManager::ResourceExportThread thread (exportLog, job);
    thread.startThread();
    // Waits until the server has recorded the request, so the stop falls into the stalled upload
    // and not into the export steps before it.
    ASSERT_TRUE (TestSupport::waitUntil ([&server] { return server.getRequests().size() == 1; }, 30000));

    // Well before the stand-in answers (40 s) or the connection time-out (45 s).
    thread.signalThreadShouldExit();
    // The limit of 20 s lies below the 40 s stall, so a thread that sat out the answer would fail
    // here.
    EXPECT_TRUE (thread.waitForThreadToExit (20000));
    EXPECT_FALSE (thread.isFinished());
    EXPECT_EQ (thread.getStatusText(), "Export cancelled");
    EXPECT_EQ (publishBundlesLeft(), 0);
}

//==============================================================================
// As a user meets it: marketplace settings pointed at the service, a key saved and publishing on
// export, then the program's export command with "Build Installer". A fake cmake stands in for
// the compile; everything after it is the program's own.
TEST_F (KellsmarketPublishTest, TheExportCommandsInstallerBuildPublishesTheBundle)
{
    StandInServer server (publishCases ({ { publishTestPath, StandInServer::makeCase (201) } }));
    ASSERT_TRUE (server.isRunning());
    saveKellsmarketSettings (publishSettingsFor (server.url ("")));

    // Goes into the staged build, the project and the expected entry name alike. The fixture's own
    // job is not used in this test.
    const juce::String name ("Harbour Organ");
    NativeBuildTest::StagedBuild staged ("publish-as-user", name, NativeBuildTest::BuildMode::bundle);
    staged.goFile.create();

    ShellSearchRoots roots;
    // Both search folders point into the staged folder, so the search for a shell does not start
    // from the folders of the running test program.
    roots.executableFolder = staged.base.getChildFile ("no-shell");
    roots.workingFolder = staged.base.getChildFile ("no-shell");
    roots.platform = BundlePlatform::Linux;
    roots.nativeBuild = staged.roots;

    auto project = createBlankProjectRoot();
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);
    instrument.setProperty (IDs::instrumentName, name, nullptr);
    instrument.setProperty (IDs::companyName, "Northfold", nullptr);
    instrument.setProperty (IDs::uniqueCode, "Hbor", nullptr);

    // Declared before the component that is given a reference to it, so it is destroyed
    // afterwards.
    FakeAppDialogs dialogs;
    auto mc = std::make_unique<MainComponent> (project, nullptr, dialogs);
    auto& manager = *mc->getExportManager();
    manager.setPlatform (BundlePlatform::Linux);
    manager.setShellSearchRoots (roots);
    const auto chosen = staged.base.getChildFile ("chosen");
    ASSERT_TRUE (chosen.createDirectory());
    // Answers the folder question at once through the callback, where a real chooser would wait
    // for the user. The folder is captured by copy.
    manager.setFolderChooser ([chosen] (const juce::String&, std::function<void (const juce::File&)> done)
                              { done (chosen); });

    mc->exportPlugin();
    // The export command has to have opened its settings window by now. The test stops if not,
    // since the next line uses the pointer.
    ASSERT_NE (manager.getSettingsWindow(), nullptr);
    manager.getSettingsWindow()->exitModalState (2); // as the "Build Installer" button answers

    // Collects the status texts as they change, leaving out direct repeats, so that a failure can
    // print the course of the export.
    juce::StringArray shown;
    // Runs the message loop while waiting, because the windows and the manager's steps depend on
    // it, and a plain sleep would hold them up.
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&]
        {
            if (auto* status = manager.getStatusWindow())
                if (shown.isEmpty() || shown[shown.size() - 1] != status->getLabelText())
                    shown.add (status->getLabelText());

            // Waits for the end state and the log's closing line together. The state alone could
            // be reached before the log is complete, and the checks below read that log.
            return (manager.getState() == ExportManager::Succeeded ||
                    manager.getState() == ExportManager::Failed) &&
                   manager.getExportLog().getText().contains ("Export process ended");
        },
        120000));

    const auto log = manager.getExportLog().getText();
    ASSERT_EQ (manager.getState(), ExportManager::Succeeded) << log;
    EXPECT_TRUE (log.contains ("<Export> Kellsmarket publish: Kellsmarket publish complete")) << log;
    EXPECT_TRUE (manager.getStatusWindow()->getLabelText().startsWith ("Export finished successfully"))
        << shown.joinIntoString ("\n");

    // The program's pages read the catalogue from the same service; one publish was sent.
    juce::Array<juce::var> publishes;
    for (const auto& request : server.getRequests())
        if (request["method"].toString() == "POST" && request["path"].toString().startsWith (publishTestPath))
            publishes.add (request);
    // Exactly one upload is expected. The other requests the program makes to this server are left
    // out by method and path.
    ASSERT_EQ (publishes.size(), 1) << juce::JSON::toString (juce::var (server.getRequests()));
    const auto& request = publishes.getReference (0);
    EXPECT_EQ (publishRequestHeader (request, "X-Kellsmarket-API-Key"), publishTestKey);
    auto parts =
        parsePublishForm (publishRequestBody (request), publishRequestHeader (request, "Content-Type"));
    const auto uploaded = folder.getChildFile ("uploaded-as-user.zip");
    ASSERT_TRUE (
        uploaded.replaceWithData (parts["artifact"].content.data(), parts["artifact"].content.size()));
    const auto entries = publishZipEntryNames (publishZipReadByPython (uploaded));
    // Looks for single entries instead of the full list, since the staged build may leave further
    // artifacts beside the data file.
    EXPECT_TRUE (entries.contains (name + "_Data/PluginData.rom")) << entries.joinIntoString ("|");
    EXPECT_TRUE (entries.contains ("kavrino-publish.json")) << entries.joinIntoString ("|");
    EXPECT_EQ (publishBundlesLeft(), 0);
}
