/*
 * Checks which addresses and folders reach the desktop's xdg-open, and how programs are looked up
 * and started. Most tests first set up a StandInXdgOpen, then call the opener or the runner, and
 * last read back the runs it recorded or check that there were none. PATH and the working
 * directory belong to the whole process, so a test that changes them itself puts the old value
 * back before it ends.
 */
#include "System/ExternalOpener.h"
#include "System/ProcessRunner.h"

#include "StandInXdgOpen.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Returns a set, because the started processes may record their runs in another order than the
// calls. Equal arguments merge into one entry, so the caller has to compare the number of runs
// separately.
std::set<juce::String> firstArgumentsOfSingleArgumentRuns (const std::vector<StandInXdgOpen::Run>& runs)
{
    std::set<juce::String> result;

    for (const auto& run : runs)
    {
        // Not fatal, as the function must return a value; a run without arguments would add an
        // empty string, since StringArray gives one for an index out of range.
        EXPECT_EQ (run.arguments.size(), 1) << run.arguments.joinIntoString ("|");
        result.insert (run.arguments[0]);
    }

    return result;
}
} // namespace

TEST (ExternalOpener, OnlyHttpAndHttpsAddressesAreOpenable)
{
    struct Case
    {
        const char* url;
        bool openable;
    };

    // The refused rows each miss in their own way: another scheme, no scheme, nothing after the
    // slashes, no slashes, something before the scheme, or a control character inside.
    const Case cases[] = {
        { "http://example.com", true },
        { "https://example.com/a?b=c#d", true },
        { "HTTPS://example.com", true }, // schemes have no case
        { "hTtP://x", true },
        { "ftp://example.com/file", false },
        { "file:///etc/passwd", false },
        { "file://localhost/home", false },
        { "javascript:alert(1)", false },
        { "mailto:someone@example.com", false },
        { "example.com", false },
        { "", false },
        { "http://", false },
        { "http:example.com", false },
        { " http://example.com", false },
        { "xhttp://example.com", false },
        { "http://example.com/a\nb", false },
        { "http://example.com/\tb", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ExternalOpener::isOpenableURL (c.url), c.openable) << c.url;
}

TEST (ExternalOpener, ShellTextInAnAddressReachesXdgOpenAsOneArgumentAndRunsNothing)
{
    StandInXdgOpen xdgOpen ("opener-shell-text");
    // Exists only if some shell ran the touch command hidden in the addresses.
    const auto marker = xdgOpen.folder.getChildFile ("marker");
    const auto touch = "touch " + marker.getFullPathName();

    // Each address would break out of a different kind of quoting: double quotes, $(), backticks,
    // single quotes. The last one would lose its double space if a shell split it into words.
    const juce::StringArray urls{
        "http://example.com/?q=\"a b\"&r='c d'",
        "https://example.com/$(" + touch + ")",
        "http://example.com/`" + touch + "`",
        "http://example.com/'; " + touch + "; echo '",
        "http://example.com/\"; " + touch + "; echo \"",
        "https://example.com/a b  c",
    };

    for (const auto& url : urls)
        EXPECT_TRUE (ExternalOpener::openURL (url)) << url;

    const auto runs = xdgOpen.waitForRuns ((size_t) urls.size());
    // The count comes first because the set hides repeats: seven runs of six addresses would still
    // give the right set.
    ASSERT_EQ (runs.size(), (size_t) urls.size());

    const auto reached = firstArgumentsOfSingleArgumentRuns (runs);
    EXPECT_EQ (reached, std::set<juce::String> (urls.begin(), urls.end()));
    EXPECT_FALSE (marker.exists());
}

TEST (ExternalOpener, RefusedAddressesAndMissingFoldersOpenNothing)
{
    StandInXdgOpen xdgOpen ("opener-refused");

    for (const auto* url : { "ftp://example.com/file", "file:///etc/passwd", "javascript:alert(1)",
                             "mailto:someone@example.com", "", "http://" })
        EXPECT_FALSE (ExternalOpener::openURL (url)) << url;

    // An existing file, a missing path and an empty File: only an existing folder may be opened.
    const auto plainFile = xdgOpen.folder.getChildFile ("plain.txt");
    plainFile.replaceWithText ("x");
    EXPECT_FALSE (ExternalOpener::openFolder (plainFile));
    EXPECT_FALSE (ExternalOpener::openFolder (xdgOpen.folder.getChildFile ("missing")));
    EXPECT_FALSE (ExternalOpener::openFolder (juce::File()));

    EXPECT_TRUE (xdgOpen.staysUnused());
}

TEST (ExternalOpener, AFolderWhoseNameHasSpacesOpensAsOneArgument)
{
    StandInXdgOpen xdgOpen ("opener-folder");
    const auto folder = xdgOpen.folder.getChildFile ("My Samples  $(x) 'q'");
    ASSERT_TRUE (folder.createDirectory());

    EXPECT_TRUE (ExternalOpener::openFolder (folder));

    const auto runs = xdgOpen.waitForRuns (1);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0].arguments, juce::StringArray (folder.getFullPathName()));
}

TEST (ExternalOpener, WithoutXdgOpenOnThePathNothingStarts)
{
    // With this folder as the whole PATH, the system's own xdg-open cannot be found either.
    const auto emptyBin = TestSupport::freshFolder ("opener-no-xdg-open");
    const auto previous = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", emptyBin.getFullPathName().toRawUTF8(), 1);

    // This address passes the scheme check, so the refusal must come from the missing program.
    EXPECT_FALSE (ExternalOpener::openURL ("https://example.com"));
    EXPECT_FALSE (ExternalOpener::openFolder (emptyBin));

    ::setenv ("PATH", previous.toRawUTF8(), 1);
}

//==============================================================================
TEST (ProcessRunner, TheStartedProgramIsNeitherOurChildNorLeftAsAZombie)
{
    StandInXdgOpen xdgOpen ("runner-detached");

    ASSERT_TRUE (ProcessRunner::startDetached ({ "xdg-open", "one", "two words", "" }));

    const auto runs = xdgOpen.waitForRuns (1);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0].arguments, juce::StringArray ("one", "two words", ""));
    EXPECT_NE (runs[0].parentProcessId, (int) ::getpid());

    // Nothing of ours is left to reap: the middle process was waited for, the program never was ours.
    int status = 0;
    // Cleared so that the ECHILD below can only come from this waitpid call.
    errno = 0;
    // With WNOHANG, 0 would mean a child still running and a positive number a zombie just reaped.
    // Only -1 with ECHILD says there is no child at all.
    EXPECT_EQ (::waitpid (-1, &status, WNOHANG), -1);
    EXPECT_EQ (errno, ECHILD);
}

TEST (ProcessRunner, ProgramsAreFoundOnAbsolutePathEntriesOnly)
{
    StandInXdgOpen xdgOpen ("runner-lookup");
    const auto found = ProcessRunner::findExecutable ("xdg-open");
    EXPECT_EQ (found.getParentDirectory(), xdgOpen.folder.getChildFile ("bin"));
    EXPECT_EQ (ProcessRunner::findExecutable (found.getFullPathName()), found);

    // A relative entry would run a file from whatever folder the program happens to be in.
    const auto previous = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    const auto previousFolder = juce::File::getCurrentWorkingDirectory();
    xdgOpen.folder.setAsCurrentWorkingDirectory();
    ::setenv ("PATH", "bin::.", 1);
    EXPECT_EQ (ProcessRunner::findExecutable ("xdg-open"), juce::File());
    previousFolder.setAsCurrentWorkingDirectory();
    ::setenv ("PATH", previous.toRawUTF8(), 1);

    EXPECT_EQ (ProcessRunner::findExecutable ("kavrino-no-such-program"), juce::File());
    EXPECT_FALSE (ProcessRunner::startDetached ({ "kavrino-no-such-program" }));
    EXPECT_FALSE (ProcessRunner::startDetached (juce::StringArray()));
}
