// What each of the six graphics quality levels means for the renderer: render
// scale, anti-aliasing, sun shadows, how many lights and particles, and the image
// effects (ambient occlusion, bloom, vignette) and the ground marks. The table is
// data (assets/quality.json); the runtime's current level picks the row.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/core/Reflection.h"

namespace rt {

struct QualityLevel {
    RT_RECORD(QualityLevel)
    float renderScale = 1;        // 3D scene resolution relative to the window, 0.25..1
    int msaa = 0;                 // samples per pixel for the 3D scene (0: none)
    bool shadows = true;          // the sun casts shadows
    int shadowMapSize = 2048;     // pixels per side of the sun's depth map
    float shadowDistance = 60;    // metres from the camera that receive sun shadows
    int maxLights = 8;            // point and spot lights per frame, at most 8
    float particleBudget = 1;     // share of each particle system's maximum count
    float ambientOcclusion = 1;   // strength of the darkening in creases near the ground, 0..1
    float bloom = 0.8f;           // strength of the glow around emissive parts (0: none)
    float vignette = 0.3f;        // darkening towards the screen's corners (0: none)
    int decals = 512;             // ground marks drawn at most, the newest first (0: none)
};

// Each engine has its own table.
namespace QualitySettings {

// Reads {"levels": [six rows]} from `file`. A missing or broken file is logged
// with its name and leaves every level at the defaults above.
void Load(Engine& engine, const std::filesystem::path& file);
void SetLevels(Engine& engine, std::vector<QualityLevel> levels);
const std::vector<QualityLevel>& Levels(Engine& engine);
// The row of the engine's quality level (defaults when the table is short).
const QualityLevel& Current(Engine& engine);

}  // namespace QualitySettings
}  // namespace rt
