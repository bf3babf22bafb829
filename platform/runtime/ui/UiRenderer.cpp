/*
 * Paints the laid-out interface through a Dear ImGui context of its own, using ImGui as a batcher
 * of rects, pictures and glyphs rather than for widgets. Draw starts the context on first use,
 * collects the tints that controls put on graphics, then walks the layout's nodes in order, so
 * later nodes cover earlier ones. Textures are made when first needed and cached by picture object
 * or by path. The work needs a current OpenGL context, and the ImGui context that was current
 * before is put back afterwards.
 */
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
#include "platform/runtime/ui/Button.h"
#include "platform/runtime/ui/Canvas.h"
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

// Mostly grey: a disabled control keeps a hint of its colour, so it reads as the
// same control, switched off.
Color Greyed(Color c) {
    // A weighted brightness, towards which each channel moves three quarters of the way. Pure red
    // has grey 0.3 and becomes (0.475, 0.225, 0.225); alpha is kept.
    const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    auto toward = [grey](float v) { return v + (grey - v) * 0.75f; };
    return {toward(c.r), toward(c.g), toward(c.b), c.a};
}

// A grey from black (0) to white (1), for the shadows and highlights laid over a control's own
// colour.
ImU32 Shade(float white, float alpha) {
    const int v = int(std::clamp(white, 0.0f, 1.0f) * 255.0f + 0.5f);
    return IM_COL32(v, v, v, int(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f));
}

// A soft shadow under a rect: rings that grow and fade, shifted down.
void DrawShadow(ImDrawList* list, const Rect& r, float size, float rounding, float alpha) {
    constexpr int kRings = 5;
    // The largest ring goes first and the smaller ones stack on it, so the shadow is darkest near
    // the rect. For size 10 the rings reach out 6 down to 1.2 pixels, all dropped by 4.5; where
    // all five overlap at full alpha they cover about 38%.
    for (int i = kRings; i >= 1; --i) {
        const float grow = size * float(i) / kRings * 0.6f;
        const float drop = size * 0.45f;
        list->AddRectFilled(ImVec2(r.min.x - grow, r.min.y - grow + drop), ImVec2(r.max.x + grow, r.max.y + grow + drop),
                            Shade(0, 0.09f * alpha), rounding + grow);
    }
}

// A button's face: lit from above, with a darker lip along its foot; sunk (the lip
// gone, a shade inside the top) while pressed; an edge of light under the pointer.
void DrawButtonFace(ImDrawList* list, const Rect& r, float rounding, float unit, SelectionState state, float alpha) {
    // A disabled button stays flat; its greyed colour is set by the caller.
    if (state == SelectionState::Disabled) return;
    const float h = r.size().y;
    // Limited to 12% of the height so that low buttons are not swallowed: at unit 1 a height of 60
    // gives 3 pixels, a height of 20 gives 2.4.
    const float lip = std::min(3.0f * unit, h * 0.12f);
    if (state == SelectionState::Pressed) {
        list->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.min.y + lip * 1.5f), Shade(0, 0.28f * alpha), rounding,
                            ImDrawFlags_RoundCornersTop);
        return;
    }
    list->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.min.y + h * 0.48f), Shade(1, 0.08f * alpha), rounding,
                        ImDrawFlags_RoundCornersTop);
    list->AddRectFilled(ImVec2(r.min.x, r.max.y - lip), ImVec2(r.max.x, r.max.y), Shade(0, 0.32f * alpha), rounding,
                        ImDrawFlags_RoundCornersBottom);
    if (state == SelectionState::Highlighted)
        list->AddRect(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), Shade(1, 0.6f * alpha), rounding, 0,
                      std::max(1.5f, 2.0f * unit));
}

// Keeps the ImGui context that was current (the developer overlay has its own).
struct ContextScope {
    ImGuiContext* previous;
    explicit ContextScope(ImGuiContext* ctx) : previous(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(ctx); }
    ~ContextScope() { ImGui::SetCurrentContext(previous); }
};

}  // namespace

// Looks in the assets first, so a font shipped there wins over the system's copy. Returns an empty
// string when no folder has the file.
std::string FindFont(const std::filesystem::path& assetsDir, const std::string& fileName) {
    std::vector<std::filesystem::path> folders;
    if (!assetsDir.empty()) folders.push_back(assetsDir / "fonts");
    folders.push_back("/usr/share/fonts/truetype/dejavu");
    folders.push_back("/usr/share/fonts/opentype/bebas-neue");
    for (const auto& f : folders) {
        // The error_code overload reports an unreadable folder as not found instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(f / fileName, ec)) return (f / fileName).string();
    }
    return {};
}

Renderer::Renderer(Engine& engine) : engine(engine) {}

Renderer::~Renderer() {
    // Init leaves no context when it was never run or failed, and then no textures were made
    // either.
    if (!context) return;
    // Without a current GL context (the window went first) its objects are gone already.
    const bool gl = SDL_GL_GetCurrentContext() != nullptr;
    {
        // The backend's shutdown works on the current ImGui context, so ours is made current for
        // it. The scope ends before the context is destroyed, which leaves the previous one
        // current.
        ContextScope scope(context);
        if (gl) {
            for (auto& [key, t] : pictureTextures) glDeleteTextures(1, &t.texture);
            // A picture that could not be read is cached with texture 0, so there is nothing to
            // delete for it.
            for (auto& [key, t] : fileTextures)
                if (t.texture) glDeleteTextures(1, &t.texture);
            ImGui_ImplOpenGL3_Shutdown();
        }
    }
    ImGui::DestroyContext(context);
}

// Runs its setup once: later calls return at the first test. A failure is remembered too, so the
// error is logged once and not at each frame.
bool Renderer::Init() {
    if (context) return true;
    if (initFailed) return false;
    if (!SDL_GL_GetCurrentContext()) {
        log::Error("The interface cannot be drawn: no OpenGL context is current");
        initFailed = true;
        return false;
    }
    // Restored by hand on both outcomes below, before a failed context is destroyed.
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
    // Pairs of first and last code point, ended by 0: Latin with its extensions, general
    // punctuation and currency signs. Static because ImGui keeps the pointer until the font atlas
    // is built, after this function has returned.
    static const ImWchar ranges[] = {0x0020, 0x024F, 0x2000, 0x206F, 0x20A0, 0x20CF, 0};
    if (!regularFile.empty()) regular = io.Fonts->AddFontFromFileTTF(regularFile.c_str(), 48.0f, &cfg, ranges);
    if (!boldFile.empty()) bold = io.Fonts->AddFontFromFileTTF(boldFile.c_str(), 48.0f, &cfg, ranges);
    if (!regular) {
        log::Warning("The DejaVu Sans font was not found; texts use ImGui's built-in font");
        regular = io.Fonts->AddFontDefault();
    }
    // Settled before the display face, whose own fallback is `bold`; the chain thus ends in a font
    // that exists.
    if (!bold) bold = regular;
    const std::string displayFile = FindFont(engine.config().assetsDir, "BebasNeue-Regular.otf");
    if (!displayFile.empty()) display = io.Fonts->AddFontFromFileTTF(displayFile.c_str(), 64.0f, &cfg, ranges);
    if (!display) {
        log::Warning("The Bebas Neue font was not found; titles use DejaVu Sans Bold");
        display = bold;
    }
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

// Makes a texture from tightly packed RGBA rows, top row first, and leaves it bound. The caller
// owns the returned name.
unsigned Renderer::Upload(int width, int height, const unsigned char* rgba) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // No mipmaps are uploaded, and OpenGL's default minifying filter would treat such a texture as
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows follow each other without padding. Under an alignment of 8, a row of 3 pixels (12
    // bytes) would be read as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return tex;
}

// Gives the texture to draw for an image and its size in pixels, or 0 for a plain colour. An
// override picture comes before the file path.
unsigned Renderer::TextureOf(const Image& image, Vec2& size) {
    if (auto pic = image.overridePicture()) {
        size = {float(pic->width), float(pic->height)};
        auto& entry = pictureTextures[pic.get()];
        // The entry holds the picture weakly, so the cache does not keep its pixels in memory;
        // Draw deletes the texture once the picture has expired.
        if (!entry.texture) entry = {pic, Upload(pic->width, pic->height, pic->pixels.data())};
        return entry.texture;
    }
    if (image.picture.empty()) return 0;
    auto it = fileTextures.find(image.picture);
    if (it == fileTextures.end()) {
        FileTexture ft;
        const std::filesystem::path rel(image.picture);
        // Joining an absolute path would replace the assets folder, and a ".." part could climb
        // out of it, so both are refused, even in a path such as "a/../b.png" that would stay
        // inside.
        bool safe = rel.is_relative();
        for (const auto& part : rel) safe = safe && part != "..";
        std::filesystem::path file;
        if (safe) file = engine.config().assetsDir / rel;
        SDL_Surface* loaded = safe && !file.empty() ? IMG_Load(file.c_str()) : nullptr;
        if (!loaded) {
            log::Error("Cannot read the picture {}: {}", image.picture, safe ? IMG_GetError() : "outside the assets");
        } else if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0)) {
            std::vector<unsigned char> pixels(size_t(rgba->w) * size_t(rgba->h) * 4);
            // Copied row by row, since a surface's pitch may be larger than its width times 4.
            for (int y = 0; y < rgba->h; ++y)
                std::memcpy(&pixels[size_t(y) * size_t(rgba->w) * 4], static_cast<unsigned char*>(rgba->pixels) + y * rgba->pitch,
                            size_t(rgba->w) * 4);
            ft = {Upload(rgba->w, rgba->h, pixels.data()), rgba->w, rgba->h};
            SDL_FreeSurface(rgba);
        }
        if (loaded) SDL_FreeSurface(loaded);
        // Stored on failure as well, so a missing file is tried and logged once rather than at
        // each frame.
        it = fileTextures.emplace(image.picture, ft).first;
    }
    size = {float(it->second.width), float(it->second.height)};
    return it->second.texture;
}

// Breaks the text into lines first, because the vertical alignment needs their number, then places
// each line on its own. Nothing is clipped: a block taller than the rect runs over its edges.
void Renderer::DrawText(ImDrawList* list, const Text& text, const Rect& r, float unitScale, float floor,
                        unsigned colour) {
    ImFont* font = text.display ? display : text.bold ? bold : regular;
    // The floor applies after scaling: size 32 at scale 0.25 would be 8 pixels, and a floor of 10
    // raises it to 10. A font size of 0 stays hidden.
    const float size = std::max(text.fontSize * unitScale, text.fontSize > 0 ? floor : 0.0f);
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
        // Runs at least once per paragraph, so an empty one, such as after a final line break,
        // still adds a blank line.
        do {
            const char* brk = wrapWidth > 0 ? font->CalcWordWrapPositionA(scale, q, nl, wrapWidth) : nl;
            if (brk <= q && q < nl) {  // a word wider than the rect: break inside it
                // Always moves on by a whole UTF-8 character: the loop below skips continuation
                // bytes (10xxxxxx). Without this step a rect narrower than one letter would never
                // finish.
                brk = q + 1;
                while (brk < nl && (static_cast<unsigned char>(*brk) & 0xC0) == 0x80) ++brk;
            }
            // Trailing spaces are dropped so that they do not shift centred or right-aligned
            // lines.
            const char* lineEnd = brk;
            while (lineEnd > q && lineEnd[-1] == ' ') --lineEnd;
            lines.push_back({q, lineEnd});
            // Spaces at a break are skipped rather than starting the next line.
            q = brk;
            while (q < nl && *q == ' ') ++q;
        } while (q < nl);
        if (nl == end) break;
        p = nl + 1;
    }
    const int a = int(text.alignment);
    // Relies on TextAnchor's order, three columns per row: LowerCenter is 7, so column 1 and row
    // 2.
    const int column = a % 3, row = a / 3;
    const float blockHeight = float(lines.size()) * size;
    // Screen Y grows downwards. Two lines of size 30 in a rect from 100 to 200 start at 120 when
    // centred.
    float y = row == 0 ? r.min.y : row == 1 ? (r.min.y + r.max.y - blockHeight) * 0.5f : r.max.y - blockHeight;
    for (const auto& [from, to] : lines) {
        const float w = font->CalcTextSizeA(size, FLT_MAX, 0, from, to).x;
        const float x = column == 0 ? r.min.x : column == 1 ? (r.min.x + r.max.x - w) * 0.5f : r.max.x - w;
        if (from != to) list->AddText(font, size, ImVec2(x, y), colour, from, to);
        y += size;
    }
}

// `outlined` is the control to frame, or null for none.
void Renderer::Draw(const UiSystem& ui, Vec2 fbScale, const Selectable* outlined) {
    if (!Init()) return;
    ContextScope scope(context);
    ImGuiIO& io = ImGui::GetIO();
    const Vec2 screen = ui.screenSize();
    io.DisplaySize = ImVec2(screen.x, screen.y);
    io.DisplayFramebufferScale = ImVec2(fbScale.x, fbScale.y);
    const float dt = engine.time().unscaledDeltaTime;
    // ImGui expects a positive step, so a frame without elapsed time counts as a sixtieth of a
    // second.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // This list belongs to no ImGui window, so coordinates are screen pixels and no window clips
    // them.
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
    struct Tint {
        Color colour;
        SelectionState state;
        bool button;  // a push button's face gets its relief; bars and sliders stay flat
    };
    // Gathered in a pass of its own, because a control may tint a graphic on another object that
    // is drawn before it. If two controls share a graphic, the later one wins.
    std::map<const Graphic*, Tint> tints;
    for (const Node& n : nodes)
        for (Selectable* s : n.object->GetComponents<Selectable>())
            if (Graphic* g = s->targetGraphic.Get())
                tints[g] = {ui.TintOf(*s), ui.StateOf(*s), dynamic_cast<Button*>(s) != nullptr};

    std::optional<Rect> outline;
    for (const Node& n : nodes) {
        // Fully transparent nodes also get no outline.
        if (n.alpha <= 0) continue;
        for (const auto& c : n.object->components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->enabled()) continue;
            const auto tint = tints.find(g);
            // Set for graphics tinted by a push button; it selects the relief and the greying.
            const Tint* face = tint == tints.end() || !tint->second.button ? nullptr : &tint->second;
            Color colour = tint == tints.end() ? g->color : Multiply(g->color, tint->second.colour);
            if (face && face->state == SelectionState::Disabled) colour = Greyed(colour);
            const ImU32 col = ToU32(colour, n.alpha);
            if (auto* image = dynamic_cast<Image*>(g)) {
                Vec2 picSize(0);
                const unsigned tex = TextureOf(*image, picSize);
                Rect r = n.screen;
                if (tex && image->preserveAspect && picSize.x > 0 && picSize.y > 0) {
                    // The smaller ratio fits the whole picture: a 50x50 picture in a 200x100 rect
                    // has k = 2 and is drawn 100x100, centred.
                    const float k = std::min(r.size().x / picSize.x, r.size().y / picSize.y);
                    const Vec2 half = picSize * k * 0.5f;
                    r = {r.center() - half, r.center() + half};
                }
                const float rounding = image->cornerRadius * n.unitScale;
                const float alpha = colour.a * n.alpha;
                if (image->shadow > 0 && alpha > 0) DrawShadow(list, r, image->shadow * n.unitScale, rounding, alpha);
                if (tex)
                    list->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), ImVec2(r.min.x, r.min.y),
                                          ImVec2(r.max.x, r.max.y), ImVec2(0, 0), ImVec2(1, 1), col, rounding);
                else
                    list->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), col, rounding);
                // Drawn over a plain fill; a button with a picture keeps the look of its picture.
                if (face && !tex && alpha > 0.05f) DrawButtonFace(list, r, rounding, n.unitScale, face->state, alpha);
                if (image->border > 0 && alpha > 0)
                    list->AddRect(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), ToU32(image->borderColor, n.alpha),
                                  rounding, 0, image->border * n.unitScale);
            } else if (auto* text = dynamic_cast<Text*>(g)) {
                DrawText(list, *text, n.screen, n.unitScale, n.canvas ? n.canvas->smallestDrawnText : 0, col);
            }
        }
        // Kept until the loop is over, so that no later node covers the frame.
        if (outlined && n.object == &outlined->gameObject()) outline = n.screen;
    }
    if (outline)
        list->AddRect(ImVec2(outline->min.x - 3, outline->min.y - 3), ImVec2(outline->max.x + 3, outline->max.y + 3),
                      IM_COL32(255, 210, 60, 255), 4, 0, 3);

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace rt::ui
