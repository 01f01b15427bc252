/*
 * Loads, saves and applies the address and token of the cloud build service. The address travels
 * through a small XML file and the token through the credential store, and the two meet in one
 * settings value. Functions that build a URL or headers normalise their own copy first, so they
 * accept settings straight from an input field. A caller runs checkCloudBuildRequest() before
 * sending, then uses the URL and the headers.
 */
#include "Export/CloudBuildSettings.h"

#include "Common/Services/CredentialStore.h"
#include "Export/KellsmarketSettings.h"

#include <Parameters/SafeReaders.h>

namespace
{
bool isCloudBuildAbsoluteAddress (const juce::String& text)
{
    return text.startsWithIgnoreCase ("http://") || text.startsWithIgnoreCase ("https://");
}

std::unique_ptr<juce::XmlElement> readCloudBuildSettingsFile()
{
    const auto file = getCloudBuildSettingsFile();
    return file.existsAsFile() ? SafeReaders::parseXmlFile (file) : nullptr;
}

// A missing attribute leaves the address as it was, which is empty for both callers.
void readCloudBuildAttributes (const juce::XmlElement& xml, CloudBuildSettings& settings)
{
    if (xml.hasAttribute ("baseUrl"))
        settings.baseUrl = xml.getStringAttribute ("baseUrl");
}
} // namespace

juce::File getCloudBuildSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile ("cloud_build_settings.xml");
}

void normaliseCloudBuildSettings (CloudBuildSettings& settings)
{
    auto base = settings.baseUrl.trim();
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);

    settings.baseUrl = base;
    // A line break in the token would start a header of its own.
    settings.token = settings.token.removeCharacters ("\r\n").trim();
}

// The token stays empty even if the bytes contain one, because only the address attribute is read.
CloudBuildSettings parseCloudBuildSettings (const void* data, size_t numBytes)
{
    CloudBuildSettings settings;
    if (auto xml = SafeReaders::parseXml (data, numBytes))
        readCloudBuildAttributes (*xml, settings);

    normaliseCloudBuildSettings (settings);
    return settings;
}

CloudBuildSettings loadCloudBuildSettings()
{
    auto store = CredentialStore::createForUser();
    return loadCloudBuildSettings (*store);
}

CloudBuildSettings loadCloudBuildSettings (CredentialStore& store)
{
    CloudBuildSettings settings;
    if (auto xml = readCloudBuildSettingsFile())
        readCloudBuildAttributes (*xml, settings);

    // No stored token is not an error: it becomes an empty one, and requests then go without an
    // Authorization line.
    settings.token = store.read (cloudBuildTokenEntryName).value_or (juce::String());
    normaliseCloudBuildSettings (settings);
    return settings;
}

void saveCloudBuildSettings (const CloudBuildSettings& settings)
{
    auto store = CredentialStore::createForUser();
    saveCloudBuildSettings (settings, *store);
}

// The two parts are saved independently: the token is written first, so it may be stored even when
// the settings folder cannot be created.
void saveCloudBuildSettings (const CloudBuildSettings& settings, CredentialStore& store)
{
    auto s = settings;
    normaliseCloudBuildSettings (s);
    (void) store.write (cloudBuildTokenEntryName, s.token);

    juce::XmlElement xml ("CloudBuildSettings");
    xml.setAttribute ("baseUrl", s.baseUrl);

    const auto file = getCloudBuildSettingsFile();
    if (! file.getParentDirectory().createDirectory())
        return;

    // writeTo writes a temporary file and moves it over the old one.
    (void) xml.writeTo (file);
}

juce::String makeCloudBuildUrl (const CloudBuildSettings& settings, const juce::String& path)
{
    auto s = settings;
    normaliseCloudBuildSettings (s);
    return isCloudBuildAbsoluteAddress (s.baseUrl) ? s.baseUrl + path : juce::String();
}

juce::String makeCloudBuildRequestHeaders (const CloudBuildSettings& settings)
{
    auto s = settings;
    normaliseCloudBuildSettings (s);

    // The line feed only separates the lines; the last one has none.
    juce::String headers;
    if (s.token.isNotEmpty())
        headers << "Authorization: Bearer " << s.token << "\n";
    headers << "Content-Type: application/json; charset=utf-8";
    return headers;
}

bool canSendCloudBuildToken (const CloudBuildSettings& settings, const juce::String& url)
{
    auto s = settings;
    normaliseCloudBuildSettings (s);
    if (! isCloudBuildAbsoluteAddress (s.baseUrl))
        return false;

    // The marketplace key's rule, applied to this service's own address.
    KellsmarketSettings rule;
    // Only the address is replaced; the rule's other fields keep their defaults.
    rule.apiBaseUrl = s.baseUrl;
    return canSendKellsmarketKey (rule, url);
}

// The missing address is tested first, because the token check refuses it too and would then blame
// a lack of https.
juce::String checkCloudBuildRequest (const CloudBuildSettings& settings, const juce::String& path)
{
    const auto url = makeCloudBuildUrl (settings, path);
    if (url.isEmpty())
        return cloudBuildNoServiceMessage;

    return canSendCloudBuildToken (settings, url) ? juce::String()
                                                  : juce::String (cloudBuildInsecureUrlMessage);
}
