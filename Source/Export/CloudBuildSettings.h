#pragma once

#include <juce_core/juce_core.h>

class CredentialStore;

/** The credential store's entry that holds the cloud build service's bearer token. */
inline constexpr const char* cloudBuildTokenEntryName = "cloudBuild.token";

/** Why a cloud request is not sent: no service address is set up. */
inline constexpr const char* cloudBuildNoServiceMessage = "No cloud build service is set up";

/** Why a cloud request is not sent: its address is neither https nor this machine. */
inline constexpr const char* cloudBuildInsecureUrlMessage = "Cloud build URL must use https";

/**
    Where the cloud build service is and the token that lets the program use it. Neither has a
    built-in value.

    A plain value that every user loads or copies for itself. The token is kept in the credential
    store, the base address in "cloud_build_settings.xml".
*/
struct CloudBuildSettings
{
    /** The service's absolute address, without trailing "/". */
    juce::String baseUrl;

    /** The bearer token (letters and digits); never written to the settings file or a log. */
    juce::String token;
};

/** The settings file: "Kavrino/cloud_build_settings.xml" in the user application data folder. */
juce::File getCloudBuildSettingsFile();

/** The saved settings, normalised, with the token from the user's credential store. A missing or
    unreadable file gives an empty address. */
CloudBuildSettings loadCloudBuildSettings();

/** As above, with the token from this store. */
CloudBuildSettings loadCloudBuildSettings (CredentialStore& store);

/** The address a settings file's bytes hold, normalised (never a token); bytes that are not
    accepted XML give empty settings. */
CloudBuildSettings parseCloudBuildSettings (const void* data, size_t numBytes);

/** Writes a normalised copy: the token into the user's credential store, the address into the
    file, replaced whole. Failures are not reported. */
void saveCloudBuildSettings (const CloudBuildSettings& settings);

/** As above, with this store. */
void saveCloudBuildSettings (const CloudBuildSettings& settings, CredentialStore& store);

/** Trims both, removes every trailing "/" of the address and every line break of the token. */
void normaliseCloudBuildSettings (CloudBuildSettings& settings);

/** The request URL for a path of the service ("/api/v1/file/status"); empty when the address
    is not an absolute http or https address. */
juce::String makeCloudBuildUrl (const CloudBuildSettings& settings, const juce::String& path);

/** The request's two header lines, separated by a line feed: the token (when there is one) and
    the JSON content type. Send them only where canSendCloudBuildToken allows. */
juce::String makeCloudBuildRequestHeaders (const CloudBuildSettings& settings);

/** Whether a request to this URL may carry the token: only to the service's own host and port,
    and only over https or over http to this machine's loopback address. */
bool canSendCloudBuildToken (const CloudBuildSettings& settings, const juce::String& url);

/** Empty when a request to this path may be sent; otherwise why not (one of the messages above). */
juce::String checkCloudBuildRequest (const CloudBuildSettings& settings, const juce::String& path);
