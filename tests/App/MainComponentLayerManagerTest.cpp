/*
 * Checks that the layer manager belongs to the current designer: a layer added on the canvas must
 * appear as the first row of the manager's list, before and after a reload.
 */
#include "App/MainComponent.h"
#include "FakeAppDialogs.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

TEST (MainComponentLayerManager, FollowsTheDesignersCanvasAndIsMadeAnewWithIt)
{
    FakeAppDialogs dialogs;
    MainComponent main (createBlankProjectRoot(), nullptr, dialogs);
    main.getDeviceManager().closeAudioDevice();

    for (int round = 0; round < 2; ++round)
    {
        // Manager and canvas are fetched again in each round, because pointers from before
        // reloadSampler may no longer be valid.
        auto* manager = main.getLayerManager();
        ASSERT_NE (manager, nullptr) << round;
        auto* canvas = main.getGUIDesigner()->getGUIView();
        ASSERT_NE (canvas, nullptr);

        // An edit on this designer's canvas reaches this manager's list.
        const auto rowsBefore = manager->getLayerPanel().getContent().getRows().size();
        canvas->addEmptyLayer ("Round " + juce::String (round));
        const auto& rows = manager->getLayerPanel().getContent().getRows();
        ASSERT_EQ (rows.size(), rowsBefore + 1) << round;
        EXPECT_EQ (rows.front().name, "Round " + juce::String (round));

        // The reload after round 0 sets up the real check in round 1.
        main.reloadSampler();
    }
}
