/*
 * Turns the run of a child process into a log file, a shortened output, a printable command line
 * and a progress fraction. The free functions keep no state, but BuildProgress does: outputArrived
 * and timePassed both pass their estimate through limited and store it in current, so they can be
 * called in any mix. Both need elapsedMs counted from the same start.
 */
#include "ProcessRunRecord.h"

#include <algorithm>

namespace ProcessRunRecord
{
juce::String formatProcessRunLog (const juce::String& title, const juce::String& commandLine, int exitCode,
                                  const juce::String& output, juce::Time when)
{
    const auto timestamp = juce::String (when.getDayOfMonth()) + " " +
                           juce::Time::getMonthName (when.getMonth(), true) + " " +
                           juce::String (when.getYear()) + " " + when.formatted ("%H:%M:%S");

    juce::StringArray lines;
    lines.add (title);
    lines.add ("Command: " + commandLine);
    lines.add ("Exit code: " + juce::String (exitCode));
    lines.add ("Timestamp: " + timestamp);
    lines.add ({});
    lines.add ("Combined stdout/stderr:");
    lines.add (output.trim().isEmpty() ? juce::String ("(no output captured)") : output);

    return lines.joinIntoString ("\r\n") + "\r\n";
}

bool writeProcessRunLog (const juce::File& logFile, const juce::String& title,
                         const juce::String& commandLine, int exitCode, const juce::String& output,
                         juce::Time when)
{
    if (! logFile.getParentDirectory().createDirectory())
        return false;

    // Written as bytes: the output's own line ends stay as the program wrote them.
    const auto text = formatProcessRunLog (title, commandLine, exitCode, output, when);
    return logFile.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String tailOfOutput (const juce::String& text, int maxChars)
{
    if (text.length() <= maxChars)
        return text;

    return "... output truncated; showing last " + juce::String (maxChars) + " chars ...\n" +
           text.getLastCharacters (maxChars);
}

juce::String quoteCommandLine (const juce::StringArray& arguments)
{
    juce::StringArray shown;

    for (const auto& argument : arguments)
    {
        // Without quotes an empty argument would vanish from the joined line. In the next branch
        // backslashes are doubled before quotes are escaped, since the other order would double
        // the escaping backslashes as well.
        if (argument.isEmpty())
            shown.add ("\"\"");
        else if (argument.containsAnyOf (" \t\n\r\"'\\;$&()[]{}*?"))
            shown.add ("\"" + argument.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"");
        else
            shown.add (argument);
    }

    return shown.joinIntoString (" ");
}

BuildProgress::BuildProgress (juce::String targetName, double startFraction, double endFraction)
    : target (std::move (targetName))
    , start (startFraction)
    , end (endFraction)
    , current (startFraction)
{
}

double BuildProgress::limited (double candidate) const
{
    // Taking the larger of candidate and current keeps the bar from dropping. A share of 0.2 to
    // 0.6 stops at 0.59; in one narrower than 0.01 the ceiling becomes start, so the limits never
    // cross.
    return juce::jlimit (start, std::max (end - 0.01, start), std::max (candidate, current));
}

double BuildProgress::byTime (juce::int64 elapsedMs) const
{
    // The estimate would fill the share in 180 s but stops at 88% of it, reached after 158.4 s; 90
    // s gives half.
    return start + std::min ((double) elapsedMs / 180000.0, 0.88) * (end - start);
}

std::optional<BuildProgress::Report> BuildProgress::outputArrived (const juce::String& newText,
                                                                   juce::int64 elapsedMs)
{
    // A line may arrive in pieces: "[ 4" and then "5%] x" are joined to "[ 45%] x". A line break
    // in the new piece discards what was kept before.
    const auto lastBreak = std::max (newText.lastIndexOfChar ('\n'), newText.lastIndexOfChar ('\r'));

    if (lastBreak >= 0)
        lastLine = newText.substring (lastBreak + 1);
    else
        lastLine += newText;

    // Its percentage and what the status shows come from the line's beginning.
    constexpr int keptChars = 4096;
    if (lastLine.length() > keptChars)
        lastLine = lastLine.substring (0, keptChars);

    const auto line = lastLine.trim();

    // A piece that ends in a line break leaves nothing to show, so it is not counted and does not
    // move the bar.
    if (line.isEmpty())
        return std::nullopt;

    ++lines;
    double candidate = 0.0;

    // In a share of 0.2 to 0.6, 45% gives 0.2 + 0.45 * 0.4 = 0.38. Without a percentage, each
    // counted piece is worth 1.5% of the share, up to 90% at 60 pieces, unless the time estimate
    // is ahead.
    if (const auto percent = percentOfLine (line))
        candidate = start + *percent * (end - start);
    else
        candidate = std::max (start + std::min (lines * 0.015, 0.9) * (end - start), byTime (elapsedMs));

    current = limited (candidate);
    return Report{ current, "Building " + target + ": " + line.substring (0, 60) };
}

std::optional<BuildProgress::Report> BuildProgress::timePassed (juce::int64 elapsedMs)
{
    // Reports made by outputArrived do not restart this interval.
    if (elapsedMs - lastTimeReportMs <= 1000)
        return std::nullopt;

    lastTimeReportMs = elapsedMs;
    current = limited (byTime (elapsedMs));
    return Report{ current, "Building " + target + "..." };
}

std::optional<double> BuildProgress::percentOfLine (const juce::String& line)
{
    const auto sign = line.indexOfChar (1, '%');

    if (sign < 1)
        return std::nullopt;

    auto digitsStart = sign;
    while (digitsStart > 0 && juce::CharacterFunctions::isDigit (line[digitsStart - 1]))
        --digitsStart;

    if (digitsStart == sign)
        return std::nullopt;

    // Only the last few digits can matter once clamped; a long run must not overflow.
    const auto digits = line.substring (digitsStart, sign).trimCharactersAtStart ("0");
    // With leading zeros gone, seven digits mean at least 1000000, which clamps to 1.0 anyway.
    // "0%" leaves an empty text, which reads as 0.
    const auto value = digits.length() > 6 ? 1000000.0 : (double) digits.getIntValue();
    return juce::jlimit (0.0, 1.0, value / 100.0);
}
} // namespace ProcessRunRecord
