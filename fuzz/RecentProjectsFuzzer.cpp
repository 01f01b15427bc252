// Any bytes as the program's data file (KavrinoAppData.xml) and as a project file (.kvrno) that
// the home page's recent list reads.
#include "FuzzSupport.h"

#include "App/RecentProjects.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto user = FuzzSupport::freshScratchSubfolder ("recent_projects");
    const auto userData = user.getChildFile ("config");
    const auto documents = user.getChildFile ("Documents");
    const auto dataFolder = userData.getChildFile ("Halvorquinte/Kavrino");
    const auto projects = documents.getChildFile ("KavrinoProjects");
    dataFolder.createDirectory();
    projects.createDirectory();

    // The same bytes as the data file and as a project that a second data file names.
    dataFolder.getChildFile ("KavrinoAppData.xml").replaceWithData (data, size);
    const auto project = projects.getChildFile ("Fuzzed.kvrno");
    project.replaceWithData (data, size);
    userData.getChildFile ("Application Support/Halvorquinte/Kavrino").createDirectory();
    userData.getChildFile ("Application Support/Halvorquinte/Kavrino/KavrinoAppData.xml")
        .replaceWithText ("<KavrinoAppData><RECENTLY_OPENED projectFilePath=\"" + project.getFullPathName() +
                          "\" lastOpenedAt=\"2024-01-10T12:00:00.000Z\"/></KavrinoAppData>");

    (void) RecentProjects::readDataFileCandidates (data, size);
    (void) RecentProjects::readEntry (project, 0);
    (void) RecentProjects::build (userData, documents);
    return 0;
}
