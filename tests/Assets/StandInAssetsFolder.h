#pragma once

#include <Parameters/AssetsLocation.h>

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

/** A fixture whose GUI assets folder is a fresh folder of the test's own, so stored image paths
    can be checked; the program's folder comes back after the test. */
struct StandInAssetsFolder : ::testing::Test
{
    juce::TemporaryFile assetsHolder;
    juce::File assets = assetsHolder.getFile();

    void SetUp() override
    {
        setGuiAssetsFolderProvider ([folder = assets] { return folder; });
    }

    void TearDown() override { setGuiAssetsFolderProvider ({}); }

    juce::String assetPath (const char* fileName) const
    {
        return assets.getChildFile (fileName).getFullPathName();
    }
};
