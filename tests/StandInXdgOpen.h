#pragma once

#include "TestSupport.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <sys/stat.h>
#include <vector>

/**
    While it lives, a stand-in "xdg-open" in a fresh folder is first on PATH. Each run of it
    writes its arguments, each followed by a NUL byte, into a file of its own in the records
    folder, and its parent's process id beside it.
*/
class StandInXdgOpen
{
public:
    struct Run
    {
        juce::StringArray arguments;
        int parentProcessId = 0;
    };

    explicit StandInXdgOpen (const juce::String& folderName)
        : folder (TestSupport::freshFolder (folderName))
        , records (folder.getChildFile ("records"))
        , previousPath (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
    {
        records.createDirectory();
        const auto bin = folder.getChildFile ("bin");
        bin.createDirectory();

        const auto script = bin.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\n"
                                "out='" +
                                    records.getFullPathName() +
                                    "'/run$$\n"
                                    "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.tmp\"\n"
                                    "echo \"$PPID\" > \"$out.parent\"\n"
                                    "mv \"$out.tmp\" \"$out\"\n",
                                false, false, "\n");
        ::chmod (script.getFullPathName().toRawUTF8(), 0755);

        ::setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~StandInXdgOpen() { ::setenv ("PATH", previousPath.toRawUTF8(), 1); }

    /** The runs that have finished so far. */
    std::vector<Run> runs() const
    {
        std::vector<Run> result;

        for (const auto& file : records.findChildFiles (juce::File::findFiles, false, "run*"))
        {
            if (file.getFileExtension().isNotEmpty())
                continue;

            Run run;
            const auto bytes = TestSupport::fileBytes (file);
            size_t start = 0;

            for (size_t end = bytes.find ('\0'); end != std::string::npos; end = bytes.find ('\0', start))
            {
                run.arguments.add (juce::String::fromUTF8 (bytes.data() + start, (int) (end - start)));
                start = end + 1;
            }

            run.parentProcessId = file.withFileExtension ("parent").loadFileAsString().trim().getIntValue();
            result.push_back (run);
        }

        return result;
    }

    /** The finished runs once there are at least that many, or whatever there is after the time. */
    std::vector<Run> waitForRuns (size_t count, int timeoutMilliseconds = 10000) const
    {
        TestSupport::waitUntil ([&] { return runs().size() >= count; }, timeoutMilliseconds);
        return runs();
    }

    /** Whether no run has finished within the time. */
    bool staysUnused (int milliseconds = 300) const
    {
        juce::Thread::sleep (milliseconds); // the time is what lets a stray run show up
        return runs().empty();
    }

    const juce::File folder;

private:
    const juce::File records;
    const juce::String previousPath;
};
