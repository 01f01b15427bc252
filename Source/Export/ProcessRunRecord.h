#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** How the native build's child runs are shown and recorded: the run record beside the build,
    the command line as logs show it, the output tail messages carry, and the progress a build
    target's output and running time give. */
namespace ProcessRunRecord
{
/** The characters of output a message carries at most; the run record keeps it all. */
constexpr int outputTailChars = 20000;

/** Replaces the log file with the run's record (creating its folder): title, command line,
    exit code (-1 for a run that timed out), local time and the whole output. False when the
    file could not be written. */
bool writeProcessRunLog (const juce::File& logFile, const juce::String& title,
                         const juce::String& commandLine, int exitCode, const juce::String& output,
                         juce::Time when = juce::Time::getCurrentTime());

/** The record's text, as writeProcessRunLog writes it. */
juce::String formatProcessRunLog (const juce::String& title, const juce::String& commandLine, int exitCode,
                                  const juce::String& output, juce::Time when);

/** A text longer than maxChars as a truncation note followed by its last maxChars characters;
    a shorter one whole. */
juce::String tailOfOutput (const juce::String& text, int maxChars = outputTailChars);

/** The arguments as one line for logs and messages; what a shell would split or expand is
    shown quoted. Programs always get the list itself. */
juce::String quoteCommandLine (const juce::StringArray& arguments);

/** The progress of one build target within its share [start, end] of the bar. It never goes
    backwards and stays 0.01 short of the end: the build's end is reported by its caller. */
class BuildProgress
{
public:
    BuildProgress (juce::String target, double startFraction, double endFraction);

    struct Report
    {
        double fraction = 0.0;
        juce::String message;
    };

    /** After a new piece of output: the report for the output's last line so far (the text
        after its last line break, trimmed), if that holds text. */
    std::optional<Report> outputArrived (const juce::String& newText, juce::int64 elapsedMs);

    /** While the build runs: a report by elapsed time when more than a second has passed since
        the last one (or the start). */
    std::optional<Report> timePassed (juce::int64 elapsedMs);

    double fraction() const noexcept { return current; }

    /** The percentage a build tool's status line shows ("[ 45%] Building ..." gives 0.45),
        clamped to 0..1; none when the line has no number before a '%' after its first
        character. */
    static std::optional<double> percentOfLine (const juce::String& line);

private:
    double limited (double candidate) const;
    double byTime (juce::int64 elapsedMs) const;

    juce::String target;
    juce::String lastLine; // its beginning only: a build may print megabytes without a break
    double start, end, current;
    int lines = 0;
    juce::int64 lastTimeReportMs = 0;
};
} // namespace ProcessRunRecord
