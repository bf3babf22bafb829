// A picture of the next frame, for tests that look at what a window shows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/render/Screenshot.h"
#include "platform/runtime/render/Window.h"

namespace rt::test {

// Draws one frame of `dt` seconds, saves it as build/screenshots/<name>.png (kept
// there for a person to look at after the run) and reads it back.
inline ImageData TakeScreenshot(Engine& engine, Window& window, const std::string& name, double dt = 0.02) {
    const auto file = std::filesystem::path(DEADAXLE_BINARY_DIR) / "screenshots" / (name + ".png");
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::remove(file);
    window.RequestScreenshot(file);
    engine.Frame(dt);
    EXPECT_FALSE(window.screenshotFailed()) << file;
    std::string error;
    ImageData image = LoadPng(file, error);
    EXPECT_TRUE(error.empty()) << error;
    return image;
}

}  // namespace rt::test
