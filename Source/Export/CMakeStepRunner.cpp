/*
 * Turns a project folder into built targets by running cmake twice over: configure() prepares a
 * build folder, then build() runs once for each target in it. Both follow one path: assemble an
 * argument list, record it as diagnostics, run it to its end, write the captured output to a log
 * in the build folder, and turn a failed start, a time-out or a non-zero exit code into an error
 * text. The host's callbacks receive progress and diagnostic lines, and hand back the collected
 * diagnostics for those error texts. The error string is assigned only on failure, so read it only
 * after a false return.
 */
#include "Export/CMakeStepRunner.h"

#include "Export/BuildToolSearch.h"
#include "Export/NativeBuildProject.h"
#include "Export/ProcessRunRecord.h"

#include <System/ProcessRunner.h>

CMakeStepRunner::CMakeStepRunner (BuildSearchRoots searchRoots, Host stepHost)
    : roots (std::move (searchRoots))
    , host (std::move (stepHost))
{
}

// Each step reads its limit as it starts, so a change affects the steps that follow. The defaults
// are 300000 ms (5 minutes) to configure and 1200000 ms (20 minutes) to build.
void CMakeStepRunner::setTimeLimits (int configureMs, int buildMs) noexcept
{
    configureTimeLimitMs = configureMs;
    buildTimeLimitMs = buildMs;
}

bool CMakeStepRunner::configure (const juce::File& projectFolder, const juce::File& buildFolder,
                                 juce::String& error)
{
    // cmake's log and cache both go into this folder, so nothing else is attempted without it.
    if (! buildFolder.createDirectory() || ! buildFolder.isDirectory())
    {
        error = "Failed to create build directory: " + buildFolder.getFullPathName() + "\n\n" +
                host.diagnosticsText();
        return false;
    }

    const auto cmake = BuildToolSearch::findCMake (roots);
    const auto logFile = buildFolder.getChildFile ("Kavrino-CMakeConfigure.log");
    const auto cache = buildFolder.getChildFile ("CMakeCache.txt");
    const auto ninja = BuildToolSearch::findNinja (roots);

    // A configured build keeps its generator; naming it again could only conflict.
    const auto useNinja = roots.platform != BundlePlatform::Windows && ! cache.exists() && ninja.isNotEmpty();

    // Each entry is one argument, so paths with spaces need no quoting here; the quoted command
    // line made further down is text for logs and messages only.
    juce::StringArray arguments{ cmake, "-S", projectFolder.getFullPathName(), "-B",
                                 buildFolder.getFullPathName() };

    if (roots.platform == BundlePlatform::Windows)
    {
        // Visual Studio generators hold several configurations in one build folder, so no build
        // type is set here; build() picks Release with "--config".
        arguments.addArray ({ "-G", "Visual Studio 17 2022", "-A", "x64" });
    }
    else
    {
        // The program is named by its full path because the lookup also covers folders that PATH
        // may lack, where cmake would not find ninja by itself.
        if (useNinja)
            arguments.addArray ({ "-G", "Ninja", "-DCMAKE_MAKE_PROGRAM=" + ninja });

        // Single-configuration generators such as Ninja and Makefiles fix the build type at
        // configure time and ignore the later "--config".
        arguments.add ("-DCMAKE_BUILD_TYPE=Release");

        // The semicolon is CMake's list separator: the two architectures make one universal
        // binary.
        if (roots.platform == BundlePlatform::MacOS)
            arguments.addArray (
                { "-DCMAKE_OSX_ARCHITECTURES=arm64;x86_64", "-DCMAKE_OSX_DEPLOYMENT_TARGET=11.0" });
    }

    const auto commandLine = ProcessRunRecord::quoteCommandLine (arguments);
    const auto generator = useNinja         ? "Ninja (" + ninja + ")"
                           : cache.exists() ? juce::String ("existing cached generator")
                                            : juce::String ("CMake default");

    // Recorded before the run, so that even the message of a failed start shows what was
    // attempted.
    host.addDiagnostic ("CMake configure command: " + commandLine);
    host.addDiagnostic ("CMake configure working project: " + projectFolder.getFullPathName());
    host.addDiagnostic ("CMake configure build folder: " + buildFolder.getFullPathName());
    host.addDiagnostic ("CMake configure cache: " + BuildToolSearch::describeFileState (cache));
    host.addDiagnostic ("CMake configure generator: " + generator);
    host.addDiagnostic ("CMake configure log file: " + logFile.getFullPathName());

    ProcessRunner::RunOptions options;
    options.timeLimitMs = configureTimeLimitMs;
    auto result = ProcessRunner::run (arguments, options);

    const auto where = "\nCMake: " + cmake + "\nCommand: " + commandLine +
                       "\nProject: " + projectFolder.getFullPathName() +
                       "\nBuild: " + buildFolder.getFullPathName();

    // A process that never started has no output and no exit code, so this path writes no log.
    if (! result.started)
    {
        error = "Failed to start CMake configure.\nCommand: " + commandLine + "\nCMake: " + cmake +
                "\nProject: " + projectFolder.getFullPathName() +
                "\nBuild: " + buildFolder.getFullPathName() + "\n\nDiagnostics:\n" + host.diagnosticsText();
        return false;
    }

    // Keeps the log and the tail in the error text from looking blank by mistake.
    if (result.output.trim().isEmpty())
        result.output = "(no CMake output captured)";

    // Reads the diagnostics when called, not when defined, so the exit code line added after the
    // run appears in the failure text.
    const auto failure = [&] (const juce::String& head)
    {
        return head + where + "\nFull log: " + logFile.getFullPathName() + "\n\nDiagnostics:\n" +
               host.diagnosticsText() + "\nCombined stdout/stderr tail:\n" +
               ProcessRunRecord::tailOfOutput (result.output);
    };

    // Tested before the exit code, which means nothing for a process that was ended; the log gets
    // -1 in its place.
    if (result.timedOut)
    {
        ProcessRunRecord::writeProcessRunLog (logFile, "CMake configure timed out", commandLine, -1,
                                              result.output);
        error = failure ("CMake configure timed out.");
        return false;
    }

    // Written before the exit code is judged, so a successful configure leaves its log as well.
    ProcessRunRecord::writeProcessRunLog (logFile, "CMake configure", commandLine, result.exitCode,
                                          result.output);
    host.addDiagnostic ("CMake configure exit code: " + juce::String (result.exitCode));
    host.addDiagnostic ("CMake configure output log: " + logFile.getFullPathName());

    if (result.exitCode != 0)
    {
        error = failure ("CMake configure failed with exit code " + juce::String (result.exitCode) + ".");
        return false;
    }

    return true;
}

// Needs a folder that configure() has prepared. The two fractions bound this target's share of the
// whole progress: with 0.2 and 0.5, the first report is 0.2 and the later ones are worked out from
// that range.
bool CMakeStepRunner::build (const juce::File& buildFolder, const juce::String& target, double startFraction,
                             double endFraction, juce::String& error)
{
    // The target is part of the name, so building a second target in the same folder keeps the
    // first one's log.
    const auto logFile = buildFolder.getChildFile ("Kavrino-CMakeBuild-" +
                                                   makeSafeFileName (target, "KavrinoExport") + ".log");
    host.reportProgress (startFraction, "Building " + target + "...");

    // "--config" matters to generators with several configurations; the others took Release when
    // configured. "--parallel" allows one job for each logical processor.
    const juce::StringArray arguments{ BuildToolSearch::findCMake (roots),
                                       "--build",
                                       buildFolder.getFullPathName(),
                                       "--config",
                                       "Release",
                                       "--target",
                                       target,
                                       "--parallel",
                                       juce::String (juce::SystemStats::getNumCpus()) };
    const auto commandLine = ProcessRunRecord::quoteCommandLine (arguments);

    host.addDiagnostic ("CMake build command for " + target + ": " + commandLine);
    host.addDiagnostic ("CMake build log for " + target + ": " + logFile.getFullPathName());

    ProcessRunRecord::BuildProgress progress (target, startFraction, endFraction);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // An empty optional means that the output or the tick brought nothing new to show.
    const auto report = [this] (const std::optional<ProcessRunRecord::BuildProgress::Report>& r)
    {
        if (r.has_value())
            host.reportProgress (r->fraction, r->message);
    };

    ProcessRunner::RunOptions options;
    options.timeLimitMs = buildTimeLimitMs;
    // This callback gets no elapsed time, unlike onTick, so it is measured from the local start
    // and cut to whole milliseconds: 1500.7 becomes 1500. Both callbacks hold references to
    // locals, which is sound because the run ends before this method returns.
    options.onOutput = [&] (const juce::String& newText, const juce::String&)
    {
        report (progress.outputArrived (newText,
                                        (juce::int64) (juce::Time::getMillisecondCounterHiRes() - started)));
    };
    options.onTick = [&] (juce::int64 elapsedMs) { report (progress.timePassed (elapsedMs)); };

    const auto result = ProcessRunner::run (arguments, options);
    // Ends with the diagnostics heading, so the diagnostics text has to be appended directly after
    // it.
    const auto where = "\nCommand: " + commandLine + "\nBuild: " + buildFolder.getFullPathName() +
                       "\nFull log: " + logFile.getFullPathName() + "\n\nDiagnostics:\n";

    if (! result.started)
    {
        error = "Failed to start CMake build for target " + target + where + host.diagnosticsText();
        return false;
    }

    const auto tail = [&result]
    { return "\nCombined stdout/stderr tail:\n" + ProcessRunRecord::tailOfOutput (result.output); };

    if (result.timedOut)
    {
        ProcessRunRecord::writeProcessRunLog (logFile, "CMake build timed out for " + target, commandLine, -1,
                                              result.output);
        error = "CMake build timed out (>20 minutes) for target " + target + where + host.diagnosticsText() +
                tail();
        return false;
    }

    ProcessRunRecord::writeProcessRunLog (logFile, "CMake build for " + target, commandLine, result.exitCode,
                                          result.output);
    host.addDiagnostic ("CMake build exit code for " + target + ": " + juce::String (result.exitCode));
    host.addDiagnostic ("CMake build output log for " + target + ": " + logFile.getFullPathName());

    // By now the log is written and the exit code is among the diagnostics, so the message below
    // includes both.
    if (result.exitCode != 0)
    {
        error = "CMake build failed for target " + target + " with exit code " +
                juce::String (result.exitCode) + where + host.diagnosticsText() + tail();
        return false;
    }

    return true;
}
