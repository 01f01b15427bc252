#pragma once

#include "TestSupport.h"

#include "Export/BuildSearchRoots.h"

#include <gtest/gtest.h>

/**
    A staged native build for tests: an application folder with the export template (the six
    sources of ours), the module folder and a JUCE folder, and a bin folder on PATH holding a
    fake "cmake" (a shell script) and "ninja". The fake cmake records each call's arguments and
    acts as its build mode says.
*/
namespace NativeBuildTest
{
/** What the fake cmake does for "--build". */
enum class BuildMode
{
    bundle,  ///< prints "[ 45%]", waits for the go file, leaves a bundle, prints "[100%]" (the last
             ///< lines without a line break, as a build's status line is read)
    silent,  ///< prints nothing and sleeps
    chatty,  ///< prints over 1 MiB of lines and fails with exit code 2
    failing, ///< prints two lines and fails with exit code 3
};

/** The text in single quotes for sh. */
inline juce::String shQuote (const juce::String& text) { return "'" + text.replace ("'", "'\\''") + "'"; }

inline void writeExecutable (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
    ASSERT_TRUE (file.setExecutePermission (true));
}

struct StagedBuild
{
    juce::File base, app, bin, calls, goFile, outputFolder;
    BuildSearchRoots roots;

    StagedBuild (const juce::String& folderName, const juce::String& bundleName, BuildMode mode,
                 bool configureSleeps = false)
    {
        base = TestSupport::freshFolder (folderName);
        app = base.getChildFile ("app");
        bin = base.getChildFile ("bin");
        calls = base.getChildFile ("calls");
        goFile = base.getChildFile ("go");
        outputFolder = base.getChildFile (juce::String::fromUTF8 ("Out Tide's ${HOME} Fl\xc3\xb6te"));
        calls.createDirectory();
        outputFolder.createDirectory();
        app.getChildFile ("ExportTemplate/Source").createDirectory();
        app.getChildFile ("KavrinoModule").createDirectory();

        for (const auto* name : { "PluginProcessor.cpp", "PluginProcessor.h", "PluginEditor.cpp",
                                  "PluginEditor.h", "FXProcessor.h", "PluginData.h" })
            app.getChildFile ("ExportTemplate/Source")
                .getChildFile (name)
                .replaceWithText ("// " + juce::String (name) + "\n");

        app.getChildFile ("ExportTemplate/CMakeLists.txt").replaceWithText ("# FORMATS VST3\n");
        app.getChildFile ("KavrinoModule/CMakeLists.txt").replaceWithText ("# module\n");
        app.getChildFile ("Modules/JUCE/modules").createDirectory();

        juce::String build;

        switch (mode)
        {
            case BuildMode::bundle:
                build = "    printf '[ 45%%] Building CXX object PluginProcessor.cpp.o'\n"
                        "    i=0; while [ ! -e " +
                        shQuote (goFile.getFullPathName()) +
                        " ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i+1)); done\n"
                        "    dir=\"$2/${6%_VST3}_artefacts/Release/VST3/\"" +
                        shQuote (bundleName + ".vst3") +
                        "/Contents/x86_64-linux\n"
                        "    mkdir -p \"$dir\" && printf 'module' > \"$dir/\"" +
                        shQuote (bundleName + ".so") +
                        "\n"
                        "    printf '\\n[100%%] Linking CXX shared module'\n";
                break;
            case BuildMode::silent:
                build = "    exec sleep 60\n";
                break;
            case BuildMode::chatty:
                build =
                    "    i=0; while [ $i -lt 20000 ]; do echo \"line $i of a chatty build that never stops "
                    "talking....\"; i=$((i+1)); done\n    exit 2\n";
                break;
            case BuildMode::failing:
                build = "    echo 'error: something broke'; echo 'ninja: build stopped'\n    exit 3\n";
                break;
        }

        const auto configure = configureSleeps
                                   ? juce::String ("    exec sleep 60\n")
                                   : juce::String ("    mkdir -p \"$4\" && touch \"$4/CMakeCache.txt\"\n"
                                                   "    echo '-- Configuring done'\n");

        writeExecutable (bin.getChildFile ("cmake"), "#!/bin/sh\n"
                                                     "n=$(ls " +
                                                         shQuote (calls.getFullPathName()) +
                                                         " | wc -l)\n"
                                                         "printf '%s\\0' \"$@\" > " +
                                                         shQuote (calls.getFullPathName()) +
                                                         "/call-$n\n"
                                                         "case \"$1\" in\n"
                                                         "  --build)\n" +
                                                         build +
                                                         "    ;;\n"
                                                         "  *)\n" +
                                                         configure +
                                                         "    ;;\n"
                                                         "esac\n");
        writeExecutable (bin.getChildFile ("ninja"), "#!/bin/sh\nexit 0\n");

        roots.applicationFile = app.getChildFile ("Kavrino");
        roots.applicationFolder = app;
        roots.home = TestSupport::testHome();
        roots.pathVariable = bin.getFullPathName();
        roots.platform = BundlePlatform::Linux;
    }

    /** The arguments of the fake cmake's calls so far, in order (without the program). */
    std::vector<juce::StringArray> recordedCalls() const
    {
        std::vector<juce::StringArray> result;

        for (int n = 0;; ++n)
        {
            const auto file = calls.getChildFile ("call-" + juce::String (n));

            if (! file.existsAsFile())
                break;

            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            juce::StringArray arguments;
            const auto* data = static_cast<const char*> (bytes.getData());
            size_t start = 0;

            for (size_t i = 0; i < bytes.getSize(); ++i)
            {
                if (data[i] == 0)
                {
                    arguments.add (juce::String::fromUTF8 (data + start, (int) (i - start)));
                    start = i + 1;
                }
            }

            result.push_back (arguments);
        }

        return result;
    }
};
} // namespace NativeBuildTest
