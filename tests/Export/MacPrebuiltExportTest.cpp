#include "TestSupport.h"

#include "Export/ExportManager.h"
#include "Export/MacInfoPlist.h"
#include "Export/MacPrebuiltExport.h"
#include "Export/ModuleInfoJson.h"
#include "Export/PluginIdentity.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KMemoryLog.h>
#include <Parameters/SafeReaders.h>
#include <System/ProcessRunner.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// Describes the Info.plist to write. The defaults give a VST3 style list; an Audio Unit needs
// audioComponents set as well.
struct MacTestPlist
{
    // Goes into the XML without escaping, so it must hold no markup characters such as & or <.
    juce::String executable = "Kavrino"; ///< empty: no CFBundleExecutable key
    bool audioComponents = false;
    // Counts only when audioComponents is true; two entries let a test see that the rewrite
    // reaches beyond the first.
    int componentEntries = 1;
};

// Builds the text by hand rather than with the code under test, so the starting point does not
// depend on the writer being checked. The DOCTYPE is put in on purpose: a later test expects the
// rewritten list to have none.
juce::String makeMacTestPlistText (const MacTestPlist& p)
{
    juce::String text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         << "<plist version=\"1.0\">\n<dict>\n";

    // With no name the key is left out entirely, which is a different case from a key with an
    // empty value.
    if (p.executable.isNotEmpty())
        text << "  <key>CFBundleExecutable</key>\n  <string>" << p.executable << "</string>\n";

    text << "  <key>CFBundleIdentifier</key>\n  <string>com.quenlark.kavrino</string>\n"
         << "  <key>CFBundleName</key>\n  <string>Kavrino</string>\n"
         << "  <key>CFBundlePackageType</key>\n  <string>BNDL</string>\n"
         << "  <key>CFBundleVersion</key>\n  <string>1.0.0</string>\n";

    // Without this block the list is still well formed, but rewriting it as an Audio Unit fails
    // with the missing metadata message.
    if (p.audioComponents)
    {
        text << "  <key>AudioComponents</key>\n  <array>\n";

        // The entries are identical, so a test can hold each one to the same expected values after
        // the rewrite.
        for (int i = 0; i < p.componentEntries; ++i)
            text << "    <dict>\n"
                 << "      <key>description</key>\n      <string>Kavrino</string>\n"
                 << "      <key>factoryFunction</key>\n      <string>KavrinoAUFactory</string>\n"
                 << "      <key>manufacturer</key>\n      <string>Qlrk</string>\n"
                 << "      <key>name</key>\n      <string>Quenlark: Kavrino</string>\n"
                 << "      <key>subtype</key>\n      <string>Kvrx</string>\n"
                 << "      <key>type</key>\n      <string>aumu</string>\n"
                 << "      <key>version</key>\n      <integer>65536</integer>\n"
                 << "    </dict>\n";

        text << "  </array>\n";
    }

    // A boolean that no export setting touches; its survival shows that the rewrite keeps values
    // it does not own.
    text << "  <key>NSHighResolutionCapable</key>\n  <true/>\n</dict>\n</plist>\n";
    return text;
}

/** A bundle as the prebuilt shells are laid out: Info.plist, the executable, Resources. */
juce::File makeMacTestBundle (const juce::File& bundle, const MacTestPlist& p = {},
                              const juce::String& executableFile = "Kavrino")
{
    const auto contents = bundle.getChildFile ("Contents");
    // EXPECT is used here, not ASSERT, because ASSERT returns without a value and so cannot stand
    // in a function that returns a file. A failed step is therefore reported and the function goes
    // on.
    EXPECT_TRUE (contents.getChildFile ("MacOS").createDirectory());
    EXPECT_TRUE (contents.getChildFile ("Resources").createDirectory());
    EXPECT_TRUE (contents.getChildFile ("Info.plist").replaceWithText (makeMacTestPlistText (p)));
    // The file's name is set apart from the name in the property list, so a test can make the two
    // disagree. The short text stands for the binary and lets a test follow the same bytes through
    // a rename.
    EXPECT_TRUE (
        contents.getChildFile ("MacOS").getChildFile (executableFile).replaceWithText ("machine code"));
    // Placeholder module info: a VST3 rewrite must replace it, an Audio Unit rewrite must leave it
    // exactly as it is.
    EXPECT_TRUE (
        contents.getChildFile ("Resources/moduleinfo.json").replaceWithText ("{ \"Name\": \"Kavrino\" }"));
    return bundle;
}

/** The property list as Python's plistlib reads it, handed over as JSON. */
juce::var readPlistWithPython (const juce::File& plist)
{
    // A second, unrelated parser reads the result, so a mistake shared by the writer and its own
    // reader would still show. json.dumps escapes non-ASCII characters by default, so accented
    // names do not depend on the console's encoding.
    const juce::String script = "import json, plistlib, sys\n"
                                "with open(sys.argv[1], 'rb') as f:\n"
                                "    print(json.dumps(plistlib.load(f)))\n";
    ProcessRunner::RunOptions options;
    options.timeLimitMs = 20000;
    // The path travels as an argument of its own and arrives in sys.argv[1], so spaces or quotes
    // in it cannot break the script.
    const auto result =
        ProcessRunner::run ({ "/usr/bin/python3", "-c", script, plist.getFullPathName() }, options);

    // On failure the script's output is shown and parsing still goes on, so a caller may get an
    // empty value and further failures after this one.
    EXPECT_TRUE (result.started && result.exitCode == 0) << result.output;
    return juce::JSON::parse (result.output);
}

// Goes through the file's bytes so that line ends arrive as stored, which the CR LF checks rely
// on.
juce::String macTestFileText (const juce::File& file) { return juce::String (TestSupport::fileBytes (file)); }

/** Search roots of temporary folders only, with nothing in them. */
BuildSearchRoots makeMacTestRoots (const juce::String& name)
{
    // Each test passes its own name and so gets roots that share nothing with those of the other
    // tests.
    const auto base = TestSupport::freshFolder ("mac-roots/" + name);
    BuildSearchRoots roots;
    roots.applicationFolder = base.getChildFile ("app/bin");
    // The application bundle lies inside the application folder, so its Contents/Resources and the
    // folder itself are two separate places to search.
    roots.applicationFile = roots.applicationFolder.getChildFile ("Kavrino.app");
    roots.userSupport = base.getChildFile ("user");
    roots.commonSupport = base.getChildFile ("common");
    roots.legacyCommonSupport = base.getChildFile ("legacy");
    roots.home = base.getChildFile ("home");
    roots.platform = BundlePlatform::MacOS;
    // Just the application folder is made. The other roots stay bare paths until a test puts a
    // bundle below them.
    roots.applicationFolder.createDirectory();
    return roots;
}

/** Places both templates of the type in the user support folder, where the search finds them. */
void placeMacTemplates (const BuildSearchRoots& roots, bool effect, bool auComponents = true)
{
    // For an instrument this leads to VST3/Kavrino.vst3 and AU/Kavrino.component, for an effect to
    // VST3/KavrinoFX.vst3 and AU/KavrinoFX.component.
    const auto base = roots.userSupport.getChildFile ("PrebuiltTemplates/macOS");
    const juce::String shell = effect ? "KavrinoFX" : "Kavrino";
    makeMacTestBundle (base.getChildFile ("VST3/" + shell + ".vst3"), { shell });
    // With auComponents false the Audio Unit template can still be found, because the search looks
    // for an executable, but its rewrite fails later. That is how a test reaches a failure halfway
    // through an export.
    makeMacTestBundle (base.getChildFile ("AU/" + shell + ".component"), { shell, auComponents }, shell);
}

// Type 1 is the effect; 0, 2 and 3 are treated as instruments by the cases below. An empty company
// is allowed and leads to fallback names.
ExportJob makeMacTestJob (const juce::String& name, const juce::String& company, int type,
                          const juce::File& output)
{
    ExportJob job;
    job.pluginName = name;
    job.companyName = company;
    job.uniqueCode = "Gp42";
    job.pluginType = type;
    job.outputFolder = output.getFullPathName();
    job.state = createBlankProjectRoot();
    job.buildMacOS = true;
    return job;
}

// The tag in front ties the text to the start of a message, but the end is open: a longer message
// that begins with this text matches too.
bool macLogHas (KMemoryLog& log, const juce::String& line)
{
    return log.getText().contains ("<Export> " + line);
}

// The kind is the folder's name, "VST3" or "Components". The path starts at the home folder and
// not at the search roots, so a test that installs writes below whatever home the process sees.
juce::File macInstallFolder (const juce::String& kind)
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile ("Library/Audio/Plug-Ins")
        .getChildFile (kind);
}

/** Makes a folder impossible to delete, also for root (an immutable attribute), until destroyed. */
struct UndeletableFolder
{
    // The outcome must be read from active afterwards, because the constructor does not throw when
    // the protection could not be set.
    explicit UndeletableFolder (const juce::File& f)
        : folder (f)
    {
        // Root is not held back by permission bits, so for root a read-only folder could still be
        // deleted. The immutable attribute stops root as well, but needs chattr and a file system
        // that supports it.
        if (geteuid() == 0)
        {
            ProcessRunner::RunOptions options;
            options.timeLimitMs = 10000;
            const auto result = ProcessRunner::run ({ "chattr", "+i", folder.getFullPathName() }, options);
            // Requires both that the tool started and that it reported success; a system without
            // chattr, or one that refuses the attribute, leaves both flags false.
            immutable = result.started && result.exitCode == 0;
            active = immutable;
        }
        else
        {
            // Removing a directory entry needs write access to the folder that contains it, so the
            // parent is made read-only too. The folder itself is done recursively to protect its
            // contents, the parent without recursion to leave its other children alone.
            active = folder.setReadOnly (true, true) && folder.getParentDirectory().setReadOnly (true, false);
        }
    }

    // Undoes the protection so that later runs can clear the temporary folder; an immutable folder
    // left behind would make that fail.
    ~UndeletableFolder()
    {
        // Chooses the undo by what was really set, not by the user id: where chattr failed, the
        // permission branch runs instead.
        if (immutable)
        {
            ProcessRunner::RunOptions options;
            options.timeLimitMs = 10000;
            ProcessRunner::run ({ "chattr", "-i", folder.getFullPathName() }, options);
        }
        else
        {
            folder.getParentDirectory().setReadOnly (false, false);
            folder.setReadOnly (false, true);
        }
    }

    juce::File folder;
    // Set when the chattr attribute is in place, and so needs chattr again to be lifted.
    bool immutable = false;
    // True when either kind of protection took hold; a test must check it before it expects a
    // delete to fail.
    bool active = false;
};
} // namespace

//==============================================================================
TEST (MacInfoPlist, ExecutableNamesAndBundleIdComponents)
{
    struct ExecutableCase
    {
        const char* name;
        const char* expected;
    };
    // Outer spaces go, and a name with nothing left becomes KavrinoPlugin. Slash, colon and
    // backslash each turn into one dash, so "A/B:C\\D" gives "A-B-C-D", while inner spaces and
    // dots stay.
    for (const auto& c : { ExecutableCase{ "  Glass Pad ", "Glass Pad" },
                           ExecutableCase{ "", "KavrinoPlugin" }, ExecutableCase{ "   ", "KavrinoPlugin" },
                           ExecutableCase{ "A/B:C\\D", "A-B-C-D" }, ExecutableCase{ "Pad 2.0", "Pad 2.0" } })
        EXPECT_EQ (makeExecutableName (c.name), c.expected) << c.name;

    // The fallback is given per call, since the company part and the plug-in part of an identifier
    // fall back to different words.
    struct ComponentCase
    {
        const char* text;
        const char* fallback;
        const char* expected;
    };
    // Stricter than the executable's name: a run of characters outside ASCII letters and digits
    // shrinks to one dash, and dashes at the ends go. "  --Glass   Pad!! " becomes "Glass-Pad". A
    // result that starts with a digit gets an X in front, and one with nothing left gives the
    // fallback, as "!!!" does.
    for (const auto& c : {
             ComponentCase{ "Northfold Audio", "Kavrino", "Northfold-Audio" },
             ComponentCase{ "", "Kavrino", "Kavrino" },
             ComponentCase{ "   ", "Plugin", "Plugin" },
             ComponentCase{ "  --Glass   Pad!! ", "Plugin", "Glass-Pad" },
             ComponentCase{ "808 Labs", "Kavrino", "X808-Labs" },
             ComponentCase{ "!!!", "Plugin", "Plugin" },
             ComponentCase{ "a.b_c", "Plugin", "a-b-c" },
             ComponentCase{ "Caf\xc3\xa9 Bleu", "Plugin", "Caf-Bleu" },
             ComponentCase{ "\xc3\x89lan", "Plugin", "lan" },
             ComponentCase{ "9", "Plugin", "X9" },
         })
        EXPECT_EQ (makeBundleIdComponent (juce::String::fromUTF8 (c.text), c.fallback), c.expected) << c.text;
}

TEST (MacInfoPlist, SetPlistStringReplacesTheValueOrAppendsTheKey)
{
    // The dictionary is irregular on purpose: A has a value that is no string, B is followed
    // directly by another key, C has an attribute and nested markup, and Last has no value at all.
    auto dict = juce::parseXML ("<dict><key>A</key><integer>5</integer><key>B</key><key>C</key>"
                                "<string kind=\"x\">old<b>bold</b></string><key>Last</key></dict>");
    ASSERT_NE (dict, nullptr);

    EXPECT_TRUE (setPlistString (*dict, "A", "one"));     // another element type becomes a string
    EXPECT_TRUE (setPlistString (*dict, "C", "three"));   // content and attributes go
    EXPECT_TRUE (setPlistString (*dict, "B", "two"));     // a key before a key gets a value put in
    EXPECT_TRUE (setPlistString (*dict, "Last", "end"));  // the last child: a value after it
    EXPECT_TRUE (setPlistString (*dict, "New", "added")); // missing: appended

    // Comparing the whole text also pins the order: each value must sit right behind its key, and
    // the new pair must come last.
    EXPECT_EQ (dict->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<dict><key>A</key><string>one</string><key>B</key><string>two</string><key>C</key>"
               "<string>three</string><key>Last</key><string>end</string><key>New</key>"
               "<string>added</string></dict>");
    EXPECT_EQ (getPlistString (*dict, "C"), "three");
    EXPECT_EQ (getPlistString (*dict, "Missing"), "");

    // An element that is no dictionary must be refused and left without children, not given a
    // stray key.
    juce::XmlElement notADict ("array");
    EXPECT_FALSE (setPlistString (notADict, "A", "x"));
    EXPECT_EQ (notADict.getNumChildElements(), 0);
}

TEST (MacInfoPlist, Vst3IdentityIsRewrittenAndReadsBackWithPlistlib)
{
    const auto bundle =
        makeMacTestBundle (TestSupport::freshFolder ("plist-vst3").getChildFile ("Glass.vst3"));
    juce::String error;

    // A slash and a colon cannot stand in the executable's file name; the rest is written as XML
    // text and read back whole.
    const auto name = juce::String::fromUTF8 ("Glass/Pad: L\xc3\xa9"
                                              "a's & <One>");
    // The literal is split after the accented letter because a hex escape takes in every hex digit
    // that follows, and the "a" of "a's" is one.
    const auto executable = juce::String::fromUTF8 ("Glass-Pad- L\xc3\xa9"
                                                    "a's & <One>");
    ASSERT_TRUE (
        rewriteMacBundleIdentity (bundle, name, "Northfold Audio", "Gp42", 0, MacBundleFormat::VST3, error))
        << error;

    const auto plistFile = bundle.getChildFile ("Contents/Info.plist");
    // Read by plistlib, the markup characters must come back as plain text, which shows they were
    // escaped once and not twice.
    const auto plist = readPlistWithPython (plistFile);
    EXPECT_EQ (plist["CFBundleExecutable"].toString(), executable);
    EXPECT_EQ (plist["CFBundleName"].toString(), name);
    EXPECT_EQ (plist["CFBundleDisplayName"].toString(), name);
    // Each part is reduced by itself and joined with dots. In the name, ": " and "'" and " & <"
    // each shrink to one dash, the accented letter becomes a dash, and the closing bracket goes
    // without a trace.
    EXPECT_EQ (plist["CFBundleIdentifier"].toString(), "com.Northfold-Audio.Glass-Pad-L-a-s-One");
    // The template's other values stay as they were.
    EXPECT_EQ (plist["CFBundlePackageType"].toString(), "BNDL");
    // Read as a real boolean, so the element must still be <true/> and not a string.
    EXPECT_TRUE ((bool) plist["NSHighResolutionCapable"]);
    EXPECT_FALSE (plist.hasProperty ("AudioComponents"));

    const auto text = macTestFileText (plistFile);
    // Compared as raw text, because a parser would hide differences in the header, the line ends
    // and the indentation.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_FALSE (text.contains ("DOCTYPE"));
    // Once the CR LF pairs are taken out, a line feed that is left must have stood alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "CR LF line ends only";
    EXPECT_TRUE (text.contains ("\r\n    <key>CFBundleExecutable</key>\r\n")) << text;

    const auto macOS = bundle.getChildFile ("Contents/MacOS");
    // The old name must be gone and the same bytes must stand under the new one: the executable is
    // renamed, not copied.
    EXPECT_FALSE (macOS.getChildFile ("Kavrino").exists());
    EXPECT_EQ (macTestFileText (macOS.getChildFile (executable)), "machine code");

    // The shell's module info is replaced by the plug-in's own, with CR LF line ends.
    EXPECT_EQ (macTestFileText (bundle.getChildFile ("Contents/Resources/moduleinfo.json")),
               writeModuleInfoJson (name, "Northfold Audio", 0).replace ("\n", "\r\n"));
}

TEST (MacInfoPlist, AudioUnitEntriesFollowTypeCompanyAndCode)
{
    // One row per plug-in type, each with the values that every AudioComponents entry and the
    // identifier must show afterwards.
    struct Case
    {
        int type;
        const char* company;
        const char* componentType;
        const char* shownName;
        const char* identifier;
    };
    // Only type 1 gives aufx. A blank company falls back to two different words: "Quenlark" in the
    // shown name and "Kavrino" in the identifier. "9Volt" keeps its digit in the shown name, but
    // becomes X9Volt in the identifier.
    const Case cases[] = {
        { 0, "Northfold", "aumu", "Northfold: Pad", "com.Northfold.Pad" },
        { 1, "Northfold", "aufx", "Northfold: Pad", "com.Northfold.Pad" },
        { 2, "  ", "aumu", "Quenlark: Pad", "com.Kavrino.Pad" },
        { 3, "9Volt", "aumu", "9Volt: Pad", "com.X9Volt.Pad" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        // Two entries, so a rewrite that stopped after the first would fail below.
        const auto bundle = makeMacTestBundle (
            TestSupport::freshFolder ("plist-au").getChildFile ("Pad.component"), { "Kavrino", true, 2 });
        juce::String error;
        ASSERT_TRUE (
            rewriteMacBundleIdentity (bundle, "Pad", c.company, "Gp42", c.type, MacBundleFormat::AU, error))
            << error;

        const auto plist = readPlistWithPython (bundle.getChildFile ("Contents/Info.plist"));
        EXPECT_EQ (plist["CFBundleIdentifier"].toString(), c.identifier);

        const auto* entries = plist["AudioComponents"].getArray();
        // Must be an ASSERT: the pointer is null when the value is no array, and the loop below
        // reads through it.
        ASSERT_NE (entries, nullptr);
        ASSERT_EQ (entries->size(), 2);

        for (const auto& entry : *entries)
        {
            EXPECT_EQ (entry["type"].toString(), c.componentType);
            EXPECT_EQ (entry["name"].toString(), c.shownName);
            EXPECT_EQ (entry["description"].toString(), "Pad");
            // The manufacturer code stays that of the shell whatever the company; the subtype is
            // what takes the job's unique code.
            EXPECT_EQ (entry["manufacturer"].toString(), "Qlrk");
            EXPECT_EQ (entry["subtype"].toString(), "Gp42");
            EXPECT_EQ (entry["factoryFunction"].toString(), "KavrinoAUFactory");
            // Must still be a number: a rewrite that turned every value into a string would change
            // its type.
            EXPECT_EQ ((int) entry["version"], 65536);
        }

        // An Audio Unit carries no VST3 module info of ours.
        EXPECT_EQ (macTestFileText (bundle.getChildFile ("Contents/Resources/moduleinfo.json")),
                   "{ \"Name\": \"Kavrino\" }");
    }
}

// The rename starts from the name found in the property list. With no such key there is no old
// name to start from, so the key is added and the file in Contents/MacOS keeps its name.
TEST (MacInfoPlist, TemplateWithoutExecutableKeyGetsItAndKeepsItsFile)
{
    const auto bundle = makeMacTestBundle (TestSupport::freshFolder ("plist-nokey").getChildFile ("Pad.vst3"),
                                           { "" }, "Kavrino");
    juce::String error;
    ASSERT_TRUE (
        rewriteMacBundleIdentity (bundle, "Pad", "Northfold", "Gp42", 0, MacBundleFormat::VST3, error))
        << error;

    EXPECT_EQ (
        readPlistWithPython (bundle.getChildFile ("Contents/Info.plist"))["CFBundleExecutable"].toString(),
        "Pad");
    EXPECT_TRUE (bundle.getChildFile ("Contents/MacOS/Kavrino").existsAsFile());
    EXPECT_FALSE (bundle.getChildFile ("Contents/MacOS/Pad").exists());
}

TEST (MacInfoPlist, BrokenTemplatesFailWithTheirMessages)
{
    // Each row spoils a good bundle in one way and names the exact message. The format matters, as
    // the message speaks of either the VST3 or the AU component.
    struct Case
    {
        const char* label;
        MacBundleFormat format;
        // Gets the path of the Info.plist after the whole bundle has been written, so the rest of
        // the bundle is intact in every row.
        std::function<void (const juce::File& plist)> damage;
        const char* error;
    };
    // Three outcomes are told apart: the file is absent, it cannot be read as a property list with
    // a dictionary, or it reads well but lacks usable Audio Unit entries. A file that is XML but
    // has no dictionary counts as unreadable.
    const Case cases[] = {
        { "no Info.plist", MacBundleFormat::VST3, [] (const juce::File& f) { f.deleteFile(); },
          "Prebuilt VST3 template is missing Info.plist." },
        { "not XML", MacBundleFormat::AU,
          [] (const juce::File& f) { f.replaceWithText ("<plist><dict><key>A</key></plist"); },
          "Could not parse prebuilt AU component Info.plist." },
        { "NUL byte", MacBundleFormat::VST3,
          [] (const juce::File& f) { f.replaceWithData ("<plist>\0<dict/></plist>", 23); },
          "Could not parse prebuilt VST3 Info.plist." },
        { "no dict", MacBundleFormat::VST3,
          [] (const juce::File& f) { f.replaceWithText ("<plist version=\"1.0\"><array/></plist>"); },
          "Could not parse prebuilt VST3 Info.plist." },
        { "processing instruction inside", MacBundleFormat::VST3,
          [] (const juce::File& f) { f.replaceWithText ("<plist><dict><?x y?></dict></plist>"); },
          "Could not parse prebuilt VST3 Info.plist." },
        { "oversized", MacBundleFormat::VST3,
          [] (const juce::File& f)
          {
              // The value alone fills the limit, so the tags around it push the file over. Apart
              // from its size the list is valid, which leaves the size as the reason for the
              // failure.
              f.replaceWithText ("<plist><dict><key>A</key><string>" +
                                 juce::String::repeatedString ("x", (int) maxInfoPlistBytes) +
                                 "</string></dict></plist>");
          },
          "Could not parse prebuilt VST3 Info.plist." },
        { "AU without AudioComponents", MacBundleFormat::AU, [] (const juce::File&) {},
          "Prebuilt AU component template is missing AudioComponents metadata." },
        { "AudioComponents not an array", MacBundleFormat::AU,
          [] (const juce::File& f)
          {
              // A dictionary in place of the array gives the same message as a missing key,
              // although it holds a type as a real entry would.
              f.replaceWithText ("<plist><dict><key>AudioComponents</key><dict><key>type</key>"
                                 "<string>aumu</string></dict></dict></plist>");
          },
          "Prebuilt AU component template is missing AudioComponents metadata." },
        { "AudioComponents array without entries", MacBundleFormat::AU,
          [] (const juce::File& f)
          { f.replaceWithText ("<plist><dict><key>AudioComponents</key><array/></dict></plist>"); },
          "Prebuilt AU component template is missing AudioComponents metadata." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Built anew for each row, so damage from one does not carry over. The extension is
        // neither of the real ones, because the format comes from the argument and not from the
        // file name.
        const auto bundle =
            makeMacTestBundle (TestSupport::freshFolder ("plist-broken").getChildFile ("B.bundle"));
        c.damage (bundle.getChildFile ("Contents/Info.plist"));

        juce::String error;
        EXPECT_FALSE (rewriteMacBundleIdentity (bundle, "Pad", "Northfold", "Gp42", 0, c.format, error));
        EXPECT_EQ (error, c.error);
        // A rejected template must be rejected before the executable is touched; otherwise a
        // failed rewrite would leave a half-changed bundle.
        EXPECT_TRUE (bundle.getChildFile ("Contents/MacOS/Kavrino").existsAsFile()) << "nothing renamed";
    }
}

TEST (MacInfoPlist, ExecutableNameFromThePlistNeverLeavesTheBundle)
{
    const auto folder = TestSupport::freshFolder ("plist-escape");
    // Lies beside the bundle, exactly where the name in the property list leads: from
    // B.vst3/Contents/MacOS, three steps up reach this folder.
    const auto outside = folder.getChildFile ("victim");
    ASSERT_TRUE (outside.replaceWithText ("keep me"));
    // The name goes into the property list alone; the executable on disk keeps the default name.
    const auto bundle = makeMacTestBundle (folder.getChildFile ("B.vst3"), { "../../../victim" });

    juce::String error;
    ASSERT_TRUE (
        rewriteMacBundleIdentity (bundle, "Pad", "Northfold", "Gp42", 0, MacBundleFormat::VST3, error))
        << error;
    EXPECT_EQ (outside.loadFileAsString(), "keep me");
    // Had the path been followed, the outside file would have been moved here. The rewrite still
    // succeeds, only without a rename.
    EXPECT_FALSE (bundle.getChildFile ("Contents/MacOS/Pad").exists());
}

//==============================================================================
TEST (MacPrebuiltTemplates, CandidatesFollowTheSearchOrder)
{
    auto roots = makeMacTestRoots ("order");
    const auto candidates = getMacPrebuiltTemplateCandidates (1, MacBundleFormat::AU, roots);
    const auto resources = roots.applicationFile.getChildFile ("Contents/Resources");
    // The effect has its own bundle name and its own build folder name, so both parts of a path
    // depend on the type.
    const juce::String b = "KavrinoFX.component", a = "KavrinoExportFX_artefacts";

    // Covers the first 11 candidates: six below the application's resources, two beside the
    // program, then the first three of six below the user's folder. The order decides which
    // template wins when several exist.
    const juce::File expectedStart[] = {
        resources.getChildFile ("PrebuiltTemplates/macOS/AU/" + b),
        resources.getChildFile ("Templates/" + b),
        resources.getChildFile ("ExportTemplate/build-prebuilt/" + a + "/Release/AU/" + b),
        resources.getChildFile ("ExportTemplate/build-prebuilt/" + a + "/AU/" + b),
        resources.getChildFile ("ExportTemplate/build/" + a + "/Release/AU/" + b),
        resources.getChildFile ("ExportTemplate/build/" + a + "/AU/" + b),
        roots.applicationFolder.getChildFile ("PrebuiltTemplates/macOS/AU/" + b),
        roots.applicationFolder.getChildFile ("Templates/" + b),
        roots.userSupport.getChildFile ("PrebuiltTemplates/macOS/AU/" + b),
        roots.userSupport.getChildFile ("Templates/" + b),
        roots.userSupport.getChildFile ("ExportTemplate/build-prebuilt/" + a + "/Release/AU/" + b),
    };

    // Must stop the test when it fails, because the loop below reads that many candidates.
    ASSERT_GT (candidates.size(), (int) std::size (expectedStart));
    for (int i = 0; i < (int) std::size (expectedStart); ++i)
        EXPECT_EQ (candidates[i], expectedStart[i]) << i;

    // Indexes follow from the block sizes: 6 for the resources, 2 for the program's folder and 6
    // for the user's put the common folder at 14, and 6 more put the legacy one at 20.
    EXPECT_EQ (candidates[14], roots.commonSupport.getChildFile ("PrebuiltTemplates/macOS/AU/" + b));
    EXPECT_EQ (candidates[20], roots.legacyCommonSupport.getChildFile ("PrebuiltTemplates/macOS/AU/" + b));

    // Then six per level above the program, starting at its own folder, six levels at most.
    const auto levels = roots.walkUp (6);
    ASSERT_EQ (levels.size(), 6);
    // The fixed places give 6 + 2 + 3 * 6 = 26 candidates and the six levels add 36, for 62 in
    // all.
    ASSERT_EQ (candidates.size(), 26 + 6 * levels.size());
    EXPECT_EQ (candidates[26], levels[0].getChildFile ("PrebuiltTemplates/macOS/AU/" + b));
    EXPECT_EQ (candidates[27], levels[0].getChildFile ("Resources/PrebuiltTemplates/macOS/AU/" + b));
    EXPECT_EQ (candidates[32], levels[1].getChildFile ("PrebuiltTemplates/macOS/AU/" + b));

    // An instrument's VST3 search names the other bundle and folders.
    const auto vst3 = getMacPrebuiltTemplateCandidates (0, MacBundleFormat::VST3, roots);
    // Index 2 is the first build folder below the resources, so the type and the format both show
    // in the path.
    EXPECT_EQ (vst3[2],
               resources.getChildFile (
                   "ExportTemplate/build-prebuilt/KavrinoExport_artefacts/Release/VST3/Kavrino.vst3"));

    // A root that is not set adds nothing, rather than folders at the top of the file system.
    BuildSearchRoots unset;
    unset.applicationFolder = roots.applicationFolder;
    // Two from the program's folder and 36 from the levels above make 38; the four unset roots
    // would have added 6 each.
    EXPECT_EQ (getMacPrebuiltTemplateCandidates (0, MacBundleFormat::VST3, unset).size(), 2 + 6 * 6);
}

TEST (MacPrebuiltTemplates, FirstBundleWithAnExecutableWins)
{
    const auto roots = makeMacTestRoots ("find");
    // Nothing has been placed yet, and an empty File is how the search says that it found nothing.
    EXPECT_EQ (findMacPrebuiltTemplate (0, MacBundleFormat::VST3, roots), juce::File());

    // Put near the end of the order, at index 21, so that bundles placed later in the test come
    // before it.
    const auto late = makeMacTestBundle (roots.legacyCommonSupport.getChildFile ("Templates/Kavrino.vst3"));
    EXPECT_EQ (findMacPrebuiltTemplate (0, MacBundleFormat::VST3, roots), late);

    // An earlier candidate whose executable is empty is no template; one with an executable is.
    const auto empty = roots.userSupport.getChildFile ("PrebuiltTemplates/macOS/VST3/Kavrino.vst3");
    makeMacTestBundle (empty);
    ASSERT_TRUE (empty.getChildFile ("Contents/MacOS/Kavrino").replaceWithText (""));
    EXPECT_EQ (findMacPrebuiltTemplate (0, MacBundleFormat::VST3, roots), late);

    // Index 7, ahead of the empty one at index 8, so it wins although it was made last.
    const auto early = makeMacTestBundle (roots.applicationFolder.getChildFile ("Templates/Kavrino.vst3"));
    EXPECT_EQ (findMacPrebuiltTemplate (0, MacBundleFormat::VST3, roots), early);

    // The effect and the Audio Unit look for their own bundles.
    EXPECT_EQ (findMacPrebuiltTemplate (1, MacBundleFormat::VST3, roots), juce::File());
    EXPECT_EQ (findMacPrebuiltTemplate (0, MacBundleFormat::AU, roots), juce::File());
}

//==============================================================================
TEST (MacPrebuiltInstall, NoFolderOffMacOSAndAMissingSource)
{
    const auto bundle =
        makeMacTestBundle (TestSupport::freshFolder ("install-off").getChildFile ("Pad.vst3"));

    // The platform is an argument, so both cases can be checked on whatever system runs the test.
    for (const auto platform : { BundlePlatform::Linux, BundlePlatform::Windows })
    {
        // Both outputs start with leftover values, so the checks below show that a failed install
        // resets them and does not merely leave them untouched.
        juce::File installed ("/somewhere");
        juce::String message = "old text";
        EXPECT_FALSE (
            installMacBundle (bundle, "Pad.vst3", MacBundleFormat::VST3, installed, message, platform));
        EXPECT_EQ (message, "No DAW VST3 install folder was available.");
        EXPECT_EQ (installed, juce::File());
        EXPECT_FALSE (
            installMacBundle (bundle, "Pad.component", MacBundleFormat::AU, installed, message, platform));
        EXPECT_EQ (message, "No DAW AU component install folder was available.");
    }

    juce::File installed;
    juce::String message;
    // The folder is there but the bundle is not. The platform is macOS here, so the failure comes
    // from the source and not from a missing install folder.
    const auto missing = bundle.getSiblingFile ("Gone.vst3");
    EXPECT_FALSE (installMacBundle (missing, "Gone.vst3", MacBundleFormat::VST3, installed, message,
                                    BundlePlatform::MacOS));
    EXPECT_EQ (message, "Source bundle missing: " + missing.getFullPathName());
}

TEST (MacPrebuiltInstall, ReplacesOnlyAnEarlierExportOfThePlugin)
{
    // Exported twice into the output folder: the second install replaces the first.
    const auto roots = makeMacTestRoots ("install");
    placeMacTemplates (roots, false);
    const auto output = TestSupport::freshFolder ("install-out");
    KMemoryLog log;

    // The first run may find the install folders empty; the second meets the first run's bundles,
    // both in the output folder and where they were installed, and has to replace them.
    for (int run = 0; run < 2; ++run)
    {
        auto job = makeMacTestJob ("Glass Pad", "Northfold", 0, output);
        juce::String error;
        ASSERT_TRUE (exportMacPrebuiltBundles (job, log, roots, BundlePlatform::MacOS, error)) << error;
        // The job keeps the path of the installed VST3, although the Audio Unit is installed as
        // well.
        EXPECT_EQ (job.installedPluginPath,
                   macInstallFolder ("VST3").getChildFile ("Glass Pad.vst3").getFullPathName())
            << run;
    }

    const auto installedVst3 = macInstallFolder ("VST3").getChildFile ("Glass Pad.vst3");
    const auto installedAu = macInstallFolder ("Components").getChildFile ("Glass Pad.component");
    EXPECT_TRUE (installedVst3.getChildFile ("Contents/MacOS/Glass Pad").existsAsFile());
    EXPECT_TRUE (installedAu.getChildFile ("Contents/Resources/PluginInfo.dat").existsAsFile());
    // A failed install is just a warning and the export still returns true, so success above does
    // not prove the install; the log does.
    EXPECT_FALSE (log.getText().contains ("auto-install failed")) << log.getText();

    // A bundle of that name that is not this plug-in's is left alone.
    const auto source = output.getChildFile ("Glass Pad.vst3");
    ASSERT_TRUE (SafeReaders::deleteRecursively (installedVst3));
    // An untouched template under the plug-in's file name: the name matches, the identity does
    // not.
    const auto foreign = makeMacTestBundle (installedVst3);
    juce::File installed;
    juce::String message;
    EXPECT_FALSE (installMacBundle (source, "Glass Pad.vst3", MacBundleFormat::VST3, installed, message,
                                    BundlePlatform::MacOS));
    EXPECT_TRUE (
        message.startsWith ("Destination already contains Glass Pad.vst3, which is not an earlier export"))
        << message;
    // Both checks are needed: the old content is still there, and nothing of the new bundle was
    // mixed into it.
    EXPECT_TRUE (foreign.getChildFile ("Contents/MacOS/Kavrino").existsAsFile());
    EXPECT_FALSE (foreign.getChildFile ("Contents/MacOS/Glass Pad").exists());
}

//==============================================================================
TEST (MacPrebuiltExport, EffectBundlesAreMadeFromTheEffectTemplates)
{
    const auto roots = makeMacTestRoots ("effect");
    // Only the effect's templates are placed, so an export that looked for the instrument's
    // bundles would find nothing and fail.
    placeMacTemplates (roots, true);
    const auto output = TestSupport::freshFolder ("effect-out");
    // An empty company, to follow its fallback through the whole export.
    auto job = makeMacTestJob ("Tape Echo", "", 1, output);
    KMemoryLog log;
    juce::String error;

    // Off macOS nothing is installed and the tools do not run; the export still succeeds.
    ASSERT_TRUE (exportMacPrebuiltBundles (job, log, roots, BundlePlatform::Linux, error)) << error;

    const auto templates = roots.userSupport.getChildFile ("PrebuiltTemplates/macOS");
    EXPECT_TRUE (macLogHas (log, "Using prebuilt macOS FX VST3 shell: " +
                                     templates.getChildFile ("VST3/KavrinoFX.vst3").getFullPathName()));
    EXPECT_TRUE (macLogHas (log, "Using prebuilt macOS FX AU component shell: " +
                                     templates.getChildFile ("AU/KavrinoFX.component").getFullPathName()));
    EXPECT_TRUE (macLogHas (log,
                            "Warning: VST3 created, but auto-install failed: No DAW VST3 install folder was "
                            "available."));
    EXPECT_TRUE (macLogHas (log,
                            "Warning: AU component created, but auto-install failed: No DAW AU component "
                            "install folder was available."));
    EXPECT_FALSE (log.getText().contains ("extended attribute")) << "the tools run on macOS only";
    EXPECT_FALSE (log.getText().contains ("signing"));
    // Stays empty because nothing was installed; the bundles in the output folder do not count as
    // an installed path.
    EXPECT_TRUE (job.installedPluginPath.isEmpty());

    const auto component = output.getChildFile ("Tape Echo.component");
    const auto entries =
        readPlistWithPython (component.getChildFile ("Contents/Info.plist"))["AudioComponents"];
    // Must hold before the first entry is read below.
    ASSERT_TRUE (entries.isArray() && entries.size() == 1);
    EXPECT_EQ (entries[0]["type"].toString(), "aufx");
    // "Quenlark" comes from the fallback for an empty company.
    EXPECT_EQ (entries[0]["name"].toString(), "Quenlark: Tape Echo");
    EXPECT_TRUE (component.getChildFile ("Contents/MacOS/Tape Echo").existsAsFile());

    const auto moduleInfo = output.getChildFile ("Tape Echo.vst3/Contents/Resources/moduleinfo.json");
    // The expected text is made from the same empty company, so whatever the module info uses in
    // its place must match on both sides.
    EXPECT_EQ (macTestFileText (moduleInfo), writeModuleInfoJson ("Tape Echo", "", 1).replace ("\n", "\r\n"));
}

TEST (MacPrebuiltExport, MissingTemplateFailsBeforeAnythingIsCopied)
{
    struct Case
    {
        int type;
        bool placeVst3;
        const char* error;
    };
    // With neither template placed the VST3 is the one reported, so it is checked first. Type 3 is
    // reported as an instrument and looks for the instrument's bundles.
    const Case cases[] = {
        { 0, false, "Prebuilt macOS instrument VST3 template is missing." },
        { 1, true, "Prebuilt macOS FX AU component template is missing." },
        { 3, true, "Prebuilt macOS instrument AU component template is missing." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.error);
        const auto roots = makeMacTestRoots ("missing");
        const juce::String shell = c.type == 1 ? "KavrinoFX" : "Kavrino";

        // Uses the plain Templates folder, another place the search covers, and leaves the Audio
        // Unit template out.
        if (c.placeVst3)
            makeMacTestBundle (roots.userSupport.getChildFile ("Templates/" + shell + ".vst3"));

        const auto output = TestSupport::freshFolder ("missing-out");
        auto job = makeMacTestJob ("Pad", "Northfold", c.type, output);
        KMemoryLog log;
        juce::String error;
        EXPECT_FALSE (exportMacPrebuiltBundles (job, log, roots, BundlePlatform::MacOS, error));
        EXPECT_EQ (error, c.error);
        // In the second and third rows the VST3 template was there, so an empty output folder
        // shows that both templates are looked up before either is copied.
        EXPECT_TRUE (
            SafeReaders::findChildFiles (output, juce::File::findFilesAndDirectories, false).isEmpty());
    }
}

// The bundles are made one after the other, VST3 first. A failure in the second makes the export
// fail as a whole, but does not take back the first.
TEST (MacPrebuiltExport, AudioUnitFailureKeepsTheVst3Bundle)
{
    const auto roots = makeMacTestRoots ("au-fails");
    // The last argument leaves the AudioComponents key out, so the Audio Unit template is found
    // but cannot be rewritten.
    placeMacTemplates (roots, false, false);
    const auto output = TestSupport::freshFolder ("au-fails-out");
    auto job = makeMacTestJob ("Pad", "Northfold", 0, output);
    KMemoryLog log;
    juce::String error;

    EXPECT_FALSE (exportMacPrebuiltBundles (job, log, roots, BundlePlatform::Linux, error));
    EXPECT_EQ (error, "Prebuilt AU component template is missing AudioComponents metadata.");
    EXPECT_TRUE (macLogHas (log, "Prebuilt macOS instrument VST3 created: " +
                                     output.getChildFile ("Pad.vst3").getFullPathName()));
    EXPECT_TRUE (output.getChildFile ("Pad.vst3/Contents/Resources/ExportMetadata.json").existsAsFile());
    // The closing message speaks for both bundles, so it must not appear after a partial result.
    EXPECT_FALSE (log.getText().contains ("Fast prebuilt macOS export created"));
}

TEST (MacPrebuiltExport, DestinationThatCannotBeReplacedOrNamedFails)
{
    const auto roots = makeMacTestRoots ("stuck");
    placeMacTemplates (roots, false);
    const auto output = TestSupport::freshFolder ("stuck-out");
    // Already stands where an export named "Pad" would write. It is used twice: to show that
    // refused names leave it alone, and as the destination that cannot be replaced.
    const auto held = makeMacTestBundle (output.getChildFile ("Pad.vst3"));

    // A name that is no plain file name is refused before anything in the output folder goes.
    for (const auto* name : { "..", "../Pad", "a/b", "." })
    {
        auto job = makeMacTestJob (name, "Northfold", 0, output);
        KMemoryLog log;
        juce::String error;
        EXPECT_FALSE (exportMacPrebuiltBundles (job, log, roots, BundlePlatform::MacOS, error)) << name;
        EXPECT_TRUE (error.startsWith ("The plugin name cannot be used as a file or folder name")) << error;
        EXPECT_TRUE (held.getChildFile ("Contents/Info.plist").existsAsFile()) << name;
    }

    {
        // Needs a name: an unnamed object would be destroyed at the end of this line and lift the
        // protection before the export runs. The inner block ends its life before the test does.
        const UndeletableFolder undeletable (held);

        // GTEST_SKIP returns from the test, and the destructor still undoes whatever part of the
        // protection was set.
        if (! undeletable.active)
            GTEST_SKIP() << "this system cannot keep a folder from being deleted";

        auto job = makeMacTestJob ("Pad", "Northfold", 0, output);
        KMemoryLog log;
        juce::String error;
        // The bundle that cannot be deleted must stop the export with advice for the user, not be
        // written over in part.
        EXPECT_FALSE (exportMacPrebuiltBundles (job, log, roots, BundlePlatform::MacOS, error));
        EXPECT_EQ (error, "Destination already contains Pad.vst3 and Kavrino could not replace it. Close any "
                          "DAW/plugin scanner using it, delete it manually, or choose a different plugin "
                          "name/folder:\n" +
                              held.getFullPathName());
    }
}

//==============================================================================
TEST (MacPrebuiltExport, InstallerBuildOnMacOSMakesBothBundles)
{
    auto roots = makeMacTestRoots ("full");
    placeMacTemplates (roots, false);
    const auto chosen = TestSupport::freshFolder ("full-out");

    ExportManager manager ("OfflineUser");
    manager.setPlatform (BundlePlatform::MacOS);
    // Starts from the process's real search places and swaps just the roots for the native build,
    // so the macOS templates come from the temporary folder.
    auto shellRoots = ShellSearchRoots::forThisProcess();
    shellRoots.nativeBuild = roots;
    manager.setShellSearchRoots (shellRoots);
    // Stands in for the folder dialog and answers at once, so no native dialog waits for input.
    // The folder is captured by value, because the callback is kept by the manager and called
    // later.
    manager.setFolderChooser ([chosen] (const juce::String&, std::function<void (const juce::File&)> done)
                              { done (chosen); });

    auto project = createBlankProjectRoot();
    // A ValueTree is a handle to shared data, so the properties set through this child also change
    // the project passed on below. The null argument means that no undo step is recorded.
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);
    instrument.setProperty (IDs::instrumentName, "Night Choir", nullptr);
    instrument.setProperty (IDs::companyName, "Northfold Audio", nullptr);
    instrument.setProperty (IDs::uniqueCode, "Gp42", nullptr);

    manager.showSettingsWindow (nullptr, project, {});
    ASSERT_NE (manager.getSettingsWindow(), nullptr);

    // Answered as a user answers it: the button ends the window's modal state, which starts the build.
    juce::TextButton* buildInstaller = nullptr;
    // The button is found by its visible text among the window's direct children, so a changed
    // label makes the next ASSERT fail.
    for (auto* child : manager.getSettingsWindow()->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == "Build Installer")
            buildInstaller = button;
    ASSERT_NE (buildInstaller, nullptr);
    // The click is posted as a message and not carried out here, so nothing has been built when
    // this line returns.
    buildInstaller->triggerClick();

    // Runs the message loop until the export ends. Waiting for failure as well as success ends the
    // wait early on an error and lets the next check print the log.
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&manager] {
            return manager.getState() == ExportManager::Succeeded ||
                   manager.getState() == ExportManager::Failed;
        },
        20000));
    auto& log = manager.getExportLog();
    EXPECT_EQ (manager.getState(), ExportManager::Succeeded) << log.getText();
    EXPECT_TRUE (macLogHas (log, "Fast prebuilt macOS export created VST3 and AU component."));
    EXPECT_TRUE (macLogHas (log, "macOS fast export path complete"));
    // Shows that the bundles came from the prebuilt path and not from another one tried after it.
    EXPECT_FALSE (log.getText().contains ("falling back")) << log.getText();

    // The chosen folder is not used directly; the export makes a folder in it named after the
    // plug-in.
    const auto output = chosen.getChildFile ("Night Choir");
    const auto vst3 = output.getChildFile ("Night Choir.vst3");
    const auto component = output.getChildFile ("Night Choir.component");
    const auto installed = macInstallFolder ("VST3").getChildFile ("Night Choir.vst3");
    EXPECT_TRUE (
        macLogHas (log, "Prebuilt VST3 auto-installed to DAW folder: " + installed.getFullPathName()));
    EXPECT_TRUE (macLogHas (
        log, "Prebuilt AU component auto-installed to DAW folder: " +
                 macInstallFolder ("Components").getChildFile ("Night Choir.component").getFullPathName()));
    EXPECT_TRUE (
        macLogHas (log, "Prebuilt macOS instrument AU component created: " + component.getFullPathName()));
    // As in the install test, the job records the VST3 path and not the Audio Unit's.
    EXPECT_EQ (manager.getJob().installedPluginPath, installed.getFullPathName());

    // Both formats share the naming rules and the stored state, so one set of checks serves for
    // both.
    for (const auto& bundle : { vst3, component })
    {
        SCOPED_TRACE (bundle.getFileName());
        const auto plist = readPlistWithPython (bundle.getChildFile ("Contents/Info.plist"));
        EXPECT_EQ (plist["CFBundleExecutable"].toString(), "Night Choir");
        EXPECT_EQ (plist["CFBundleName"].toString(), "Night Choir");
        EXPECT_EQ (plist["CFBundleDisplayName"].toString(), "Night Choir");
        // Spaces become dashes in the identifier, while the executable keeps its space as "Night
        // Choir".
        EXPECT_EQ (plist["CFBundleIdentifier"].toString(), "com.Northfold-Audio.Night-Choir");
        EXPECT_EQ (macTestFileText (bundle.getChildFile ("Contents/MacOS/Night Choir")), "machine code");
        EXPECT_FALSE (bundle.getChildFile ("Contents/MacOS/Kavrino").exists());

        const auto resources = bundle.getChildFile ("Contents/Resources");
        // The state files must be in each bundle, since either format can be moved and loaded
        // without the other.
        for (const auto* file :
             { "ExportMetadata.json", "PluginState.xml", "InstrumentState.xml", "PluginInfo.dat" })
            EXPECT_TRUE (resources.getChildFile (file).existsAsFile()) << file;
    }

    const auto entries =
        readPlistWithPython (component.getChildFile ("Contents/Info.plist"))["AudioComponents"];
    // The template had one entry and the rewrite must keep that number; reading the first entry
    // below relies on it.
    ASSERT_TRUE (entries.isArray() && entries.size() == 1);
    const auto entry = entries[0];
    EXPECT_EQ (entry["type"].toString(), "aumu");
    EXPECT_EQ (entry["subtype"].toString(), "Gp42");
    EXPECT_EQ (entry["manufacturer"].toString(), "Qlrk");
    EXPECT_EQ (entry["name"].toString(), "Northfold Audio: Night Choir");

    // Parsed again from the finished bundle, so the file has to be valid JSON as well as hold the
    // right values.
    const auto moduleInfo =
        juce::JSON::parse (macTestFileText (vst3.getChildFile ("Contents/Resources/moduleinfo.json")));
    EXPECT_EQ (moduleInfo["Name"].toString(), "Night Choir");
    ASSERT_TRUE (moduleInfo["Classes"].isArray());
    EXPECT_EQ (moduleInfo["Classes"][0]["Vendor"].toString(), "Northfold Audio");
    // The class id is made a second time from the same name, company and type and must match, so
    // those inputs have to give the same id on each call. A host knows a plug-in by this id.
    EXPECT_EQ (moduleInfo["Classes"][0]["CID"].toString(),
               extractClassIds (writeModuleInfoJson ("Night Choir", "Northfold Audio", 0))[0]);
}
