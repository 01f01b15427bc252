#pragma once

#include "TestPaths.h"

#include <juce_core/juce_core.h>

/**
    A stand-in web server on 127.0.0.1 for one test: tests/StandInServer/stand_in_server.py,
    started as a child process (no shell) on a free port and stopped with this object.

    It answers from a case table: a JSON object from a path to a case (see the script for its
    fields: status, headers, body, body_file, html, stall, stall_after), "*" for every other
    path. Every request it receives is recorded and can be read back.
*/
class StandInServer
{
public:
    /** Starts the server with the case table; isRunning() tells whether it came up. */
    explicit StandInServer (const juce::var& cases = juce::var (new juce::DynamicObject()))
    {
        casesFile = juce::File::createTempFile (".json");
        casesFile.replaceWithText (juce::JSON::toString (cases));

        const auto python = juce::File ("/usr/bin/python3").existsAsFile() ? juce::String ("/usr/bin/python3")
                                                                           : juce::String ("python3");
        if (! process.start (juce::StringArray{ python, getScript().getFullPathName(), "--cases",
                                                casesFile.getFullPathName() },
                             juce::ChildProcess::wantStdOut))
            return;

        // The script prints its port first, at once; a script that fails ends its output.
        juce::String line;
        char c = 0;
        while (line.length() < 16 && process.readProcessOutput (&c, 1) == 1 && c != '\n')
            line += juce::String::charToString ((juce::juce_wchar) (unsigned char) c);

        port = line.trim().getIntValue();
    }

    ~StandInServer()
    {
        if (process.isRunning())
        {
            process.kill();
            process.waitForProcessToFinish (10000);
        }
        casesFile.deleteFile();
    }

    /** The script this starts. */
    static juce::File getScript()
    {
        return juce::File (KAVRINO_FIXTURES_DIR)
            .getSiblingFile ("StandInServer")
            .getChildFile ("stand_in_server.py");
    }

    bool isRunning() const { return port > 0; }
    int getPort() const noexcept { return port; }

    /** "http://127.0.0.1:<port>" followed by the path. */
    juce::String url (const juce::String& path) const
    {
        return "http://127.0.0.1:" + juce::String (port) + path;
    }

    /** Replaces the case table; false when the server did not take it. */
    bool setCases (const juce::var& cases) const { return post ("/__cases", juce::JSON::toString (cases)); }

    /** Forgets the requests recorded so far. */
    bool clearRequests() const { return post ("/__reset", "{}"); }

    /** Every request so far, oldest first: objects with "method", "path" (with the query),
        "headers" (an object), "body" (text) and "body_base64". */
    juce::Array<juce::var> getRequests() const
    {
        auto stream =
            juce::URL (url ("/__requests"))
                .createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                        .withConnectionTimeoutMs (10000));
        if (stream == nullptr)
            return {};

        const auto parsed = juce::JSON::parse (stream->readEntireStreamAsString());
        if (const auto* list = parsed.getArray())
            return *list;
        return {};
    }

    /** A case: the status and a text body. */
    static juce::var makeCase (int status, const juce::String& body = {})
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("status", status);
        object->setProperty ("body", body);
        return juce::var (object);
    }

private:
    bool post (const juce::String& path, const juce::String& body) const
    {
        int status = 0;
        auto stream =
            juce::URL (url (path))
                .withPOSTData (body)
                .createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                                        .withConnectionTimeoutMs (10000)
                                        .withExtraHeaders ("Content-Type: application/json")
                                        .withStatusCode (&status));
        return stream != nullptr && status == 200;
    }

    juce::ChildProcess process;
    juce::File casesFile;
    int port = 0;

    JUCE_DECLARE_NON_COPYABLE (StandInServer)
};
