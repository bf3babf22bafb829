#include "platform/runtime/ui/UiRenderer.h"

#include <GL/gl.h>
#include <SDL.h>
#include <SDL_image.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <cfloat>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/ui/Image.h"
#include "platform/runtime/ui/Selectable.h"
#include "platform/runtime/ui/Text.h"
#include "platform/runtime/ui/UiSystem.h"

namespace rt::ui {

namespace {

ImU32 ToU32(Color c, float alpha) {
    auto byte = [](float v) { return int(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha));
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Keeps the ImGui context that was current (the developer overlay has its own).
struct ContextScope {
    ImGuiContext* previous;
    explicit ContextScope(ImGuiContext* ctx) : previous(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(ctx); }
    ~ContextScope() { ImGui::SetCurrentContext(previous); }
};

}  // namespace

std::string FindFont(const std::filesystem::path& assetsDir, const std::string& fileName) {
    std::vector<std::filesystem::path> folders;
    if (!assetsDir.empty()) folders.push_back(assetsDir / "fonts");
    folders.push_back("/usr/share/fonts/truetype/dejavu");
    for (const auto& f : folders) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(f / fileName, ec)) return (f / fileName).string();
    }
    return {};
}

Renderer::Renderer(Engine& engine) : engine(engine) {}

Renderer::~Renderer() {
    if (!context) return;
    // Without a current GL context (the window went first) its objects are gone already.
    const bool gl = SDL_GL_GetCurrentContext() != nullptr;
    {
        ContextScope scope(context);
        if (gl) {
            for (auto& [key, t] : pictureTextures) glDeleteTextures(1, &t.texture);
            for (auto& [key, t] : fileTextures)
                if (t.texture) glDeleteTextures(1, &t.texture);
            ImGui_ImplOpenGL3_Shutdown();
        }
    }
    ImGui::DestroyContext(context);
}

bool Renderer::Init() {
    if (context) return true;
    if (initFailed) return false;
    if (!SDL_GL_GetCurrentContext()) {
        log::Error("The interface cannot be drawn: no OpenGL context is current");
        initFailed = true;
        return false;
    }
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing is written to the working folder
    io.LogFilename = nullptr;
    // Large glyphs, drawn smaller as needed, keep labels sharp at every scale.
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    const std::string regularFile = FindFont(engine.config().assetsDir, "DejaVuSans.ttf");
    const std::string boldFile = FindFont(engine.config().assetsDir, "DejaVuSans-Bold.ttf");
    static const ImWchar ranges[] = {0x0020, 0x024F, 0x2000, 0x206F, 0x20A0, 0x20CF, 0};
    if (!regularFile.empty()) regular = io.Fonts->AddFontFromFileTTF(regularFile.c_str(), 48.0f, &cfg, ranges);
    if (!boldFile.empty()) bold = io.Fonts->AddFontFromFileTTF(boldFile.c_str(), 48.0f, &cfg, ranges);
    if (!regular) {
        log::Warning("The DejaVu Sans font was not found; texts use ImGui's built-in font");
        regular = io.Fonts->AddFontDefault();
    }
    if (!bold) bold = regular;
    const bool ok = ImGui_ImplOpenGL3_Init(kImGuiShaderVersion);
    ImGui::SetCurrentContext(previous);
    if (!ok) {
        log::Error("The interface cannot be drawn: the OpenGL backend did not start");
        ImGui::DestroyContext(context);
        context = nullptr;
        initFailed = true;
        return false;
    }
    return true;
}

unsigned Renderer::Upload(int width, int height, const unsigned char* rgba) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return tex;
}

unsigned Renderer::TextureOf(const Image& image, Vec2& size) {
    if (auto pic = image.overridePicture()) {
        size = {float(pic->width), float(pic->height)};
        auto& entry = pictureTextures[pic.get()];
        if (!entry.texture) entry = {pic, Upload(pic->width, pic->height, pic->pixels.data())};
        return entry.texture;
    }
    if (image.picture.empty()) return 0;
    auto it = fileTextures.find(image.picture);
    if (it == fileTextures.end()) {
        FileTexture ft;
        const std::filesystem::path rel(image.picture);
        bool safe = rel.is_relative();
        for (const auto& part : rel) safe = safe && part != "..";
        std::filesystem::path file;
        if (safe) file = engine.config().assetsDir / rel;
        SDL_Surface* loaded = safe && !file.empty() ? IMG_Load(file.c_str()) : nullptr;
        if (!loaded) {
            log::Error("Cannot read the picture {}: {}", image.picture, safe ? IMG_GetError() : "outside the assets");
        } else if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0)) {
            std::vector<unsigned char> pixels(size_t(rgba->w) * size_t(rgba->h) * 4);
            for (int y = 0; y < rgba->h; ++y)
                std::memcpy(&pixels[size_t(y) * size_t(rgba->w) * 4], static_cast<unsigned char*>(rgba->pixels) + y * rgba->pitch,
                            size_t(rgba->w) * 4);
            ft = {Upload(rgba->w, rgba->h, pixels.data()), rgba->w, rgba->h};
            SDL_FreeSurface(rgba);
        }
        if (loaded) SDL_FreeSurface(loaded);
        it = fileTextures.emplace(image.picture, ft).first;
    }
    size = {float(it->second.width), float(it->second.height)};
    return it->second.texture;
}

void Renderer::DrawText(ImDrawList* list, const Text& text, const Rect& r, float unitScale, unsigned colour) {
    ImFont* font = text.bold ? bold : regular;
    const float size = text.fontSize * unitScale;
    if (size < 1 || text.text.empty()) return;
    const float scale = size / font->FontSize;
    const float wrapWidth = text.wrap ? std::max(r.size().x, 1.0f) : 0.0f;
    const char* p = text.text.data();
    const char* end = p + text.text.size();
    std::vector<std::pair<const char*, const char*>> lines;
    while (true) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!nl) nl = end;
        const char* q = p;
        do {
            const char* brk = wrapWidth > 0 ? font->CalcWordWrapPositionA(scale, q, nl, wrapWidth) : nl;
            if (brk <= q && q < nl) {  // a word wider than the rect: break inside it
                brk = q + 1;
                while (brk < nl && (static_cast<unsigned char>(*brk) & 0xC0) == 0x80) ++brk;
            }
            const char* lineEnd = brk;
            while (lineEnd > q && lineEnd[-1] == ' ') --lineEnd;
            lines.push_back({q, lineEnd});
            q = brk;
            while (q < nl && *q == ' ') ++q;
        } while (q < nl);
        if (nl == end) break;
        p = nl + 1;
    }
    const int a = int(text.alignment);
    const int column = a % 3, row = a / 3;
    const float blockHeight = float(lines.size()) * size;
    float y = row == 0 ? r.min.y : row == 1 ? (r.min.y + r.max.y - blockHeight) * 0.5f : r.max.y - blockHeight;
    for (const auto& [from, to] : lines) {
        const float w = font->CalcTextSizeA(size, FLT_MAX, 0, from, to).x;
        const float x = column == 0 ? r.min.x : column == 1 ? (r.min.x + r.max.x - w) * 0.5f : r.max.x - w;
        if (from != to) list->AddText(font, size, ImVec2(x, y), colour, from, to);
        y += size;
    }
}

void Renderer::Draw(const UiSystem& ui, Vec2 fbScale, const Selectable* outlined) {
    if (!Init()) return;
    ContextScope scope(context);
    ImGuiIO& io = ImGui::GetIO();
    const Vec2 screen = ui.screenSize();
    io.DisplaySize = ImVec2(screen.x, screen.y);
    io.DisplayFramebufferScale = ImVec2(fbScale.x, fbScale.y);
    const float dt = engine.time().unscaledDeltaTime;
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();

    // Textures of pictures that are gone are dropped.
    for (auto it = pictureTextures.begin(); it != pictureTextures.end();) {
        if (it->second.picture.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = pictureTextures.erase(it);
        } else {
            ++it;
        }
    }

    const auto nodes = ui.Layout();
    std::map<const Graphic*, Color> tints;
    for (const Node& n : nodes)
        for (Selectable* s : n.object->GetComponents<Selectable>())
            if (Graphic* g = s->targetGraphic.Get()) tints[g] = ui.TintOf(*s);

    std::optional<Rect> outline;
    for (const Node& n : nodes) {
        if (n.alpha <= 0) continue;
        for (const auto& c : n.object->components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->enabled()) continue;
            const auto tint = tints.find(g);
            const Color colour = tint == tints.end() ? g->color : Multiply(g->color, tint->second);
            const ImU32 col = ToU32(colour, n.alpha);
            if (auto* image = dynamic_cast<Image*>(g)) {
                Vec2 picSize(0);
                const unsigned tex = TextureOf(*image, picSize);
                Rect r = n.screen;
                if (tex && image->preserveAspect && picSize.x > 0 && picSize.y > 0) {
                    const float k = std::min(r.size().x / picSize.x, r.size().y / picSize.y);
                    const Vec2 half = picSize * k * 0.5f;
                    r = {r.center() - half, r.center() + half};
                }
                const float rounding = image->cornerRadius * n.unitScale;
                if (tex)
                    list->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), ImVec2(r.min.x, r.min.y),
                                          ImVec2(r.max.x, r.max.y), ImVec2(0, 0), ImVec2(1, 1), col, rounding);
                else
                    list->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), col, rounding);
            } else if (auto* text = dynamic_cast<Text*>(g)) {
                DrawText(list, *text, n.screen, n.unitScale, col);
            }
        }
        if (outlined && n.object == &outlined->gameObject()) outline = n.screen;
    }
    if (outline)
        list->AddRect(ImVec2(outline->min.x - 3, outline->min.y - 3), ImVec2(outline->max.x + 3, outline->max.y + 3),
                      IM_COL32(255, 210, 60, 255), 4, 0, 3);

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace rt::ui
