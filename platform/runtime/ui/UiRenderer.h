// Draws laid-out canvases with Dear ImGui: one ImGui context of its own, used only
// for its draw lists, fonts and OpenGL backend (the widgets stay retained in the
// scene). Needs a current OpenGL 3.3 context; created on first draw.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/runtime/core/Math.h"

struct ImGuiContext;
struct ImFont;
struct ImDrawList;

namespace rt {

// The shading language that Dear ImGui's OpenGL backend compiles: OpenGL ES 3.00
// (WebGL 2) in the browser build, the core profile on the desktop.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kImGuiShaderVersion = "#version 300 es";
#else
inline constexpr const char* kImGuiShaderVersion = "#version 330 core";
#endif
class Engine;
class UiSystem;
class Selectable;
class Image;
class Text;

struct Picture;

namespace ui {
struct Rect;

class Renderer {
public:
    // Reads the engine's fonts and pictures and runs on its clock.
    explicit Renderer(Engine& engine);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void Draw(const UiSystem& ui, Vec2 framebufferScale, const Selectable* outlined);

private:
    bool Init();
    unsigned TextureOf(const Image& image, Vec2& pictureSize);
    unsigned Upload(int width, int height, const unsigned char* rgba);
    void DrawText(ImDrawList* list, const Text& text, const Rect& rect, float unitScale, float floor, unsigned colour);

    Engine& engine;
    ImGuiContext* context = nullptr;
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
    ImFont* display = nullptr;  // titles and numbers
    bool initFailed = false;
    struct PictureTexture {
        std::weak_ptr<const Picture> picture;  // the texture is dropped with the picture
        unsigned texture = 0;
    };
    std::map<const Picture*, PictureTexture> pictureTextures;
    struct FileTexture {
        unsigned texture = 0;  // 0: the file could not be read
        int width = 0, height = 0;
    };
    std::map<std::string, FileTexture> fileTextures;
};

// The interface's fonts: the assets' fonts/ when it is there, else the system's
// DejaVu (Debian's fonts-dejavu-core) and Bebas Neue (fonts-bebas-neue), for the
// game in the build tree and the installed one alike. No assets folder: the
// system's only.
std::string FindFont(const std::filesystem::path& assetsDir, const std::string& fileName);

}  // namespace ui
}  // namespace rt
