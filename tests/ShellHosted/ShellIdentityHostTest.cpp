#include "ShellTestHost.h"

#include <gtest/gtest.h>

namespace
{
const char* const processorId = "ABCDEF019182FAEB516C726B4B767278";
const char* const controllerId = "ABCDEF011234ABCD516C726B4B767278";

ShellTestHost::SideFile metadata (const juce::String& json)
{
    return ShellTestHost::SideFile::text ("ExportMetadata.json", json);
}

juce::String exportedMetadata (const juce::String& name, const juce::String& company)
{
    return "{\n  \"pluginName\": \"" + name + "\",\n  \"companyName\": \"" + company +
           "\",\n  \"pluginType\": \"instrument\"\n}\n";
}
} // namespace

//==============================================================================
struct IdentityCase
{
    const char* label;
    const char* metadataText; // nullptr: no metadata file at all
    const char* expectedName;
    const char* expectedVendor;
    const char* classIdWords; // the last 16 hex digits of both class ids
};

class ShellHostIdentity : public testing::TestWithParam<IdentityCase>
{
};

// The host sees the name and vendor of the bundle it loads, read by the plain scan, and class ids
// that follow the names: a fixed hash of the names, or the shell's own codes when none is given.
TEST_P (ShellHostIdentity, ReportsTheNameAndVendorOfTheBundle)
{
    const auto param = GetParam();
    std::vector<ShellTestHost::SideFile> files;
    if (param.metadataText != nullptr)
        files.push_back (metadata (param.metadataText));

    ShellTestHost host;
    ASSERT_NE (host.stage ("My Synth", files), juce::File()) << host.getLastError();
    ASSERT_TRUE (host.load()) << host.getLastError();

    EXPECT_EQ (host.getDescription().name, param.expectedName);
    EXPECT_EQ (host.getDescription().manufacturerName, param.expectedVendor);

    const auto factory = host.readFactoryInfo();
    EXPECT_EQ (factory.vendor, param.expectedVendor);
    ASSERT_EQ (factory.classes.size(), 2u);
    for (const auto& info : factory.classes)
    {
        EXPECT_EQ (info.name, param.expectedName);
        EXPECT_EQ (info.vendor, param.expectedVendor);
    }

    EXPECT_EQ (factory.classes[0].classId, juce::String ("ABCDEF019182FAEB") + param.classIdWords);
    EXPECT_EQ (factory.classes[1].classId, juce::String ("ABCDEF011234ABCD") + param.classIdWords);
}

INSTANTIATE_TEST_SUITE_P (
    Metadata, ShellHostIdentity,
    testing::Values (
        IdentityCase{ "Exported",
                      "{\n  \"pluginName\": \"My Synth\",\n  \"companyName\": \"Acme Audio\",\n"
                      "  \"pluginType\": \"instrument\"\n}\n",
                      "My Synth", "Acme Audio", "8596C498FC39FC7F" },
        IdentityCase{ "TypeFirst",
                      "{\"pluginType\": \"x\", \"pluginName\": \"Bright Keys\", \"companyName\": \"Acme\"}",
                      "Bright Keys", "Acme", "F637AAA785849869" },
        IdentityCase{ "NoSideFiles", nullptr, "Kavrino", "Quenlark", "516C726B4B767278" },
        IdentityCase{ "EmptyValues", "{\"pluginName\": \"\", \"companyName\": \"\"}", "Kavrino", "Quenlark",
                      "516C726B4B767278" },
        // The plain scan takes the next quoted text after the colon.
        IdentityCase{ "CompanyIsANumber", "{\"companyName\": 7, \"pluginName\": \"Seven\"}", "Seven",
                      "pluginName", "3BDDA98B43129625" },
        // Not JSON, but the scan still finds both values.
        IdentityCase{ "NotJson", "\"pluginName\" : \"Loose\" \"companyName\" :\"Scan Co\"", "Loose",
                      "Scan Co", "F2393A6C604C01CE" }),
    [] (const testing::TestParamInfo<IdentityCase>& paramInfo)
    { return std::string (paramInfo.param.label); });

// The export writes its metadata as JSON, which escapes every non-ASCII letter: the host is shown
// the letter, as from a file that holds it unescaped.
TEST (ShellHost, EscapedLettersInTheNamesReachTheHostDecoded)
{
    const auto name = juce::String::fromUTF8 ("Piano \xc3\xa9");
    const auto company = juce::String::fromUTF8 ("Caf\xc3\xa9 Audio");

    ShellTestHost escaped, plain;
    ASSERT_NE (escaped.stage ("Escaped", { metadata ("{\"pluginName\": \"Piano \\u00e9\", "
                                                     "\"companyName\": \"Caf\\u00e9 Audio\"}") }),
               juce::File());
    ASSERT_NE (plain.stage ("Plain", { metadata (exportedMetadata (name, company)) }), juce::File());
    ASSERT_TRUE (escaped.load()) << escaped.getLastError();
    ASSERT_TRUE (plain.load()) << plain.getLastError();

    EXPECT_EQ (escaped.getDescription().name, name);
    EXPECT_EQ (escaped.getDescription().manufacturerName, company);

    const auto escapedInfo = escaped.readFactoryInfo();
    const auto plainInfo = plain.readFactoryInfo();
    ASSERT_EQ (escapedInfo.classes.size(), 2u);
    ASSERT_EQ (plainInfo.classes.size(), 2u);
    EXPECT_EQ (escapedInfo.vendor, company);
    EXPECT_EQ (escapedInfo.classes[0].name, name);
    EXPECT_EQ (escapedInfo.classes[0].classId, plainInfo.classes[0].classId);
}

//==============================================================================
// The categories and versions are fixed in the module, whatever the bundle says; the class ids are
// those of the bundle's names.
TEST (ShellHost, FactoryAndClassInformation)
{
    ShellTestHost host;
    ASSERT_NE (host.stage ("Fixed Ids", { metadata (exportedMetadata ("Fixed Ids", "Acme")) }), juce::File());
    ASSERT_TRUE (host.load()) << host.getLastError();

    const auto factory = host.readFactoryInfo();
    EXPECT_EQ (factory.flags, 16);
    EXPECT_TRUE (factory.url.isEmpty());
    EXPECT_TRUE (factory.email.isEmpty());
    ASSERT_EQ (factory.classes.size(), 2u);

    const auto& processor = factory.classes[0];
    const auto& controller = factory.classes[1];
    EXPECT_EQ (processor.category, "Audio Module Class");
    EXPECT_EQ (processor.classId, "ABCDEF019182FAEB4AA198FB4A193258");
    EXPECT_EQ (controller.category, "Component Controller Class");
    EXPECT_EQ (controller.classId, "ABCDEF011234ABCD4AA198FB4A193258");

    for (const auto& info : factory.classes)
    {
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (info.classFlags, 2u);
        EXPECT_EQ (info.subCategories, "Instrument|Synth");
        EXPECT_EQ (info.version, "2.5.5.2");
        EXPECT_TRUE (info.sdkVersion.startsWith ("VST 3")) << info.sdkVersion;
    }

    const auto& description = host.getDescription();
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_EQ (description.version, "2.5.5.2");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);
}

// Bundles exported under other names are other plug-ins to a host: other class ids and host ids,
// side by side in one process. The bare shell keeps its fixed ids.
TEST (ShellHost, TwoBundlesReportTheirOwnIdentifiers)
{
    ShellTestHost first, second, bare;
    ASSERT_NE (first.stage ("First", { metadata (exportedMetadata ("First", "A")) }), juce::File());
    ASSERT_NE (second.stage ("Second", { metadata (exportedMetadata ("Second", "B")) }), juce::File());
    ASSERT_NE (bare.stage ("Bare"), juce::File());
    ASSERT_TRUE (first.load()) << first.getLastError();
    ASSERT_TRUE (second.load()) << second.getLastError();
    ASSERT_TRUE (bare.load()) << bare.getLastError();

    EXPECT_EQ (first.getDescription().name, "First");
    EXPECT_EQ (second.getDescription().name, "Second");
    EXPECT_EQ (first.readFactoryInfo().classes.at (0).classId, "ABCDEF019182FAEB0BCA4787E31E6ABD");
    EXPECT_EQ (second.readFactoryInfo().classes.at (1).classId, "ABCDEF011234ABCD770DF3F71CAE0628");
    EXPECT_EQ (bare.readFactoryInfo().classes.at (0).classId, processorId);
    EXPECT_EQ (bare.readFactoryInfo().classes.at (1).classId, controllerId);

    const juce::Array<int> hostIds{ first.getDescription().uniqueId, second.getDescription().uniqueId,
                                    bare.getDescription().uniqueId };
    for (int i = 0; i < hostIds.size(); ++i)
        for (int j = i + 1; j < hostIds.size(); ++j)
            EXPECT_NE (hostIds[i], hostIds[j]) << i << " " << j;

    // Each instance was created by its own ids and answers as its own bundle.
    EXPECT_EQ (first.getPlugin()->getName(), "First");
    EXPECT_EQ (second.getPlugin()->getName(), "Second");
}

// The name is read once per process: a changed file shows only in a module loaded afresh.
TEST (ShellHost, ClassNameIsKeptWhileTheModuleIsLoaded)
{
    ShellTestHost host;
    ASSERT_NE (host.stage ("Keeps Name", { metadata (exportedMetadata ("Before", "Acme")) }), juce::File());
    ASSERT_TRUE (host.load()) << host.getLastError();
    ASSERT_EQ (host.getDescription().name, "Before");

    ASSERT_TRUE (host.writeSideFile (metadata (exportedMetadata ("After", "Other"))));
    ASSERT_TRUE (host.load()) << host.getLastError();
    EXPECT_EQ (host.getDescription().name, "Before");
    EXPECT_EQ (host.getDescription().manufacturerName, "Acme");
}

// One stereo output, one 16-channel event input, no audio input.
TEST (ShellHost, InstrumentBuses)
{
    ShellTestHost host;
    ASSERT_NE (host.stage ("Buses"), juce::File());
    ASSERT_TRUE (host.load()) << host.getLastError();

    const auto outputs = host.getBuses (false, false);
    ASSERT_EQ (outputs.size(), 1u);
    EXPECT_EQ (outputs[0].name, "Output");
    EXPECT_EQ (outputs[0].channelCount, 2);
    EXPECT_TRUE (outputs[0].isMain);
    EXPECT_TRUE (outputs[0].isDefaultActive);

    EXPECT_TRUE (host.getBuses (false, true).empty());

    const auto events = host.getBuses (true, true);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].name, "MIDI Input");
    EXPECT_EQ (events[0].channelCount, 16);

    EXPECT_TRUE (host.getBuses (true, false).empty());

    auto* plugin = host.getPlugin();
    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (plugin->acceptsMidi());
}

// The effect shell, too, is named by the bundle it is exported into.
TEST (ShellHost, EffectShellKeepsItsIdentity)
{
    ShellTestHost host ("KavrinoFX.vst3");
    ASSERT_NE (host.stage ("My Effect", { metadata (exportedMetadata ("My Effect", "Acme")) }), juce::File());
    ASSERT_TRUE (host.load()) << host.getLastError();

    EXPECT_EQ (host.getDescription().name, "My Effect");
    EXPECT_EQ (host.getDescription().manufacturerName, "Acme");
    EXPECT_EQ (host.readFactoryInfo().classes.at (0).classId, "ABCDEF019182FAEBD42668D303D3F51C");
    EXPECT_FALSE (host.getDescription().isInstrument);
    EXPECT_EQ (host.getDescription().numInputChannels, 2);
}
