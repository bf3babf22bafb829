/*
 * Draws a developer window over the game with ImGui: frame times, the object tree with an
 * inspector, statistics, the log, the preferences store and pages added by other code. HandleEvent
 * passes SDL events to the overlay's own ImGui context, which Draw creates through Init when the
 * window is first shown, so events before that are dropped. EndFrame collects frame times and log
 * lines, shown or not. The hierarchy and the inspector share the selected object, and changes to
 * component fields and calls to their methods go through the reflection table in EditField and
 * CallMethod.
 */
#include "platform/runtime/ui/DevOverlay.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cctype>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/services/PrefsStore.h"
#include "platform/runtime/ui/UiWindowGlue.h"
#include "platform/runtime/ui/UiRenderer.h"

namespace rt {

namespace {
// ImGui works on one global current context. This selects the overlay's for a block and puts the
// caller's back on every way out, early returns included.
struct ContextScope {
    ImGuiContext* previous;
    explicit ContextScope(ImGuiContext* ctx) : previous(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(ctx); }
    ~ContextScope() { ImGui::SetCurrentContext(previous); }
};

bool IsMouse(const SDL_Event& e) {
    return e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
           e.type == SDL_MOUSEWHEEL;
}
// Typed text counts as keyboard input, so characters meant for a text box here are claimed along
// with the key presses.
bool IsKey(const SDL_Event& e) { return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT; }
}  // namespace

DevOverlay::DevOverlay(Engine& engine) : engine(engine) {}

// Detaches from the window first, while the overlay and its context are still whole.
DevOverlay::~DevOverlay() {
    if (detachWindow) detachWindow();
    ReleaseGraphics();
}

// Does nothing without a context, so it can be called repeatedly. Init uses it to start afresh for
// another window and to clean up after a failed start.
void DevOverlay::ReleaseGraphics() {
    if (!context) return;
    {
        // The backends find their data through the current context, so this one must be current
        // while they shut down. The block ends before the context is destroyed.
        ContextScope scope(context);
        // The OpenGL backend deletes its GL objects here, which takes a current GL context.
        if (SDL_GL_GetCurrentContext()) ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(context);
    context = nullptr;
    initialisedFor = nullptr;
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

void DevOverlay::HandleEvent(const SDL_Event& e) {
    // Only the first press toggles. Without the repeat check, holding F1 would make the window
    // flicker on and off.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1 && !e.key.repeat) {
        Toggle();
        return;
    }
    if (!shown || !context) return;
    ContextScope scope(context);
    ImGui_ImplSDL2_ProcessEvent(&e);
}

// Tells whether the overlay claims an event. An F1 press is claimed even while the window is
// hidden, repeats included; other mouse and key events only while ImGui wants that device, for
// example with the pointer over the window or a text box in use.
bool DevOverlay::Captures(const SDL_Event& e) const {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1) return true;
    if (!shown || !context) return false;
    ContextScope scope(context);
    const ImGuiIO& io = ImGui::GetIO();
    return (IsMouse(e) && io.WantCaptureMouse) || (IsKey(e) && io.WantCaptureKeyboard);
}

// ---------------------------------------------------------------------------
// Frame bookkeeping, kept while hidden so the graph and log are there on F1
// ---------------------------------------------------------------------------

void DevOverlay::EndFrame() {
    // A window over the last samples in room kept from the start: sliding it
    // moves a few hundred floats and never allocates.
    if (frames.capacity() < kFrameSamples + 1) frames.reserve(kFrameSamples + 1);
    // Unscaled time in milliseconds, so slow motion or a pause through the time scale does not
    // distort the graph: 0.016 s is stored as 16.
    frames.push_back(engine.time().unscaledDeltaTime * 1000.0f);
    // The new sample is added before the oldest is dropped, so the vector briefly holds one more
    // than kFrameSamples. That is the extra place reserved above.
    if (frames.size() > kFrameSamples) frames.erase(frames.begin(), frames.end() - long(kFrameSamples));
    for (const LogLine& l : capture.Lines()) tail.push_back(l);
    // Emptied after copying, or the same lines would be added to the tail again next frame.
    capture.Clear();
    while (tail.size() > kLogLines) tail.pop_front();
}

// ---------------------------------------------------------------------------
// Editing through the reflection table
// ---------------------------------------------------------------------------

bool DevOverlay::EditField(Reflected& owner, const FieldInfo& field, const Json& value) {
    const Json before = field.write(&owner);
    ReadContext ctx;
    ctx.mode = ReadContext::Mode::Lenient;
    ctx.source = "developer overlay";
    const bool ok = field.read(&owner, value, ctx) && ctx.warnings.empty();
    if (!ok) {
        ReadContext restore;
        restore.mode = ReadContext::Mode::Lenient;
        field.read(&owner, before, restore);
    }
    // Called after a refusal as well, since the field was written in between and the owner may
    // hold state derived from it.
    owner.OnFieldsWritten();
    return ok;
}

// Shows one field with a widget that suits its kind. The value is taken from the owner as JSON
// each frame, and EditField runs only in a frame in which the widget reports a change, so an
// untouched field is never written.
void DevOverlay::DrawField(Reflected& owner, const FieldInfo& f) {
    const Json j = f.write(&owner);
    ImGui::PushID(f.name.c_str());
    const char* label = f.name.c_str();
    switch (f.kind) {
    case FieldKind::Bool: {
        bool b = j.get<bool>();
        if (ImGui::Checkbox(label, &b)) EditField(owner, f, b);
        break;
    }
    case FieldKind::Int: {
        // The widget edits a signed 64-bit number, so both integer forms that the JSON value can
        // have are brought to that type first.
        long long v = j.is_number_unsigned() ? (long long)j.get<unsigned long long>() : j.get<long long>();
        if (ImGui::DragScalar(label, ImGuiDataType_S64, &v, 0.2f)) EditField(owner, f, v);
        break;
    }
    case FieldKind::Float: {
        float v = j.get<float>();
        if (ImGui::DragFloat(label, &v, 0.01f)) EditField(owner, f, v);
        break;
    }
    case FieldKind::String:
    case FieldKind::Enum: {
        // Enums are written by name; typing another name selects it.
        std::string s = j.is_string() ? j.get<std::string>() : j.dump();
        // Reports a change on Enter only, so a half-typed name is not tried as a value. In an enum
        // field, text that starts with a digit is passed on as a number: "2" becomes 2, while a
        // string field keeps it as text.
        if (ImGui::InputText(label, &s, ImGuiInputTextFlags_EnterReturnsTrue))
            EditField(owner, f, f.kind == FieldKind::Enum && !s.empty() && std::isdigit((unsigned char)s[0]) ? Json(std::stoi(s)) : Json(s));
        break;
    }
    case FieldKind::Vec2:
    case FieldKind::Vec3:
    case FieldKind::Vec4:
    case FieldKind::Rotation: {
        float v[4] = {0, 0, 0, 0};
        // The JSON array's length decides the widget and how many numbers are written back. An
        // array of 3 fills v as x, y, z, 0, shows three boxes and returns three values. The cap of
        // 4 keeps the loop inside v.
        const size_t n = std::min<size_t>(j.size(), 4);
        for (size_t i = 0; i < n; ++i) v[i] = j[i].get<float>();
        bool changed = n == 2 ? ImGui::DragFloat2(label, v, 0.05f) : n == 3 ? ImGui::DragFloat3(label, v, 0.05f) : ImGui::DragFloat4(label, v, 0.05f);
        if (changed) EditField(owner, f, Json(std::vector<float>(v, v + n)));
        break;
    }
    case FieldKind::Color: {
        // Starts at 1, so a colour stored with three components shows as opaque. An edit writes
        // all four back.
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < std::min<size_t>(j.size(), 4); ++i) v[i] = j[i].get<float>();
        if (ImGui::ColorEdit4(label, v)) EditField(owner, f, Json(std::vector<float>(v, v + 4)));
        break;
    }
    default:
        // Kinds without an editor are shown as JSON text, for reading only.
        ImGui::TextDisabled("%s", label);
        ImGui::SameLine();
        ImGui::TextWrapped("%s", j.dump().c_str());
        break;
    }
    ImGui::PopID();
}

// ---------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------

void DevOverlay::DrawNode(GameObject& o) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o.transform().childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (inspected.Get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
    if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    // The object's address is the node's identity, so siblings with the same name open and close
    // separately.
    const bool open = ImGui::TreeNodeEx(&o, flags, "%s", o.name.c_str());
    if (!o.activeInHierarchy()) ImGui::PopStyleColor();
    // Refers to the item drawn last, so it must follow the tree node directly, before any child is
    // drawn.
    if (ImGui::IsItemClicked()) inspected = &o;
    if (open) {
        for (Transform* c : o.transform().children()) DrawNode(c->gameObject());
        ImGui::TreePop();
    }
}

void DevOverlay::DrawHierarchy() {
    // Starts from the objects without a parent; DrawNode reaches the others through them.
    for (GameObject* o : engine.Objects())
        if (!o->transform().parent()) DrawNode(*o);
}

// Turns the typed text into the method's argument and calls it. False means that the text does not
// fit and nothing was called; true means that the call was made, not that the method succeeded.
bool DevOverlay::CallMethod(Reflected& owner, const MethodInfo& method, const std::string& argument) {
    Value arg;
    try {
        size_t used = 0;
        switch (method.argument) {
        case ValueKind::None: break;
        // Any text other than "true" or "1" counts as false and is not refused.
        case ValueKind::Bool: arg = argument == "true" || argument == "1"; break;
        case ValueKind::Int: arg = std::stoi(argument, &used); break;
        case ValueKind::Float: arg = std::stof(argument, &used); break;
        case ValueKind::String: arg = argument; break;
        default: return false;
        }
        // Only the number cases set used, so this refuses trailing characters there: "12x"
        // converts 2 of its 3 characters. Text with no number at all, an empty box included, makes
        // stoi and stof throw and ends in the catch.
        if (used && used != argument.size()) return false;
    } catch (const std::exception&) {
        return false;
    }
    auto* component = dynamic_cast<Component*>(&owner);
    // Guard gets the component's object where there is one; an owner that is not a component
    // passes null.
    engine.Guard(component ? &component->gameObject() : nullptr, method.name.c_str(),
                 [&] { method.invoke(&owner, arg); });
    return true;
}

void DevOverlay::DrawMethods(Component& c) {
    std::vector<const MethodInfo*> methods;
    // Goes from the component's own class up through its bases, so inherited methods are listed
    // after its own. Methods that take an object are left out, as an object cannot be typed into a
    // text box.
    for (const TypeInfo* t = &c.Type(); t; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.argument != ValueKind::Object) methods.push_back(&m);
    // Also returns when the node is closed; TreePop at the end belongs to an open node only.
    if (methods.empty() || !ImGui::TreeNode("calls")) return;
    for (const MethodInfo* m : methods) {
        ImGui::PushID(m->name.c_str());
        // ImGui keeps no text for the caller, so it is stored here between frames. The key is
        // class and method, such as "Button.Press", so all components of a class share the text.
        std::string& argument = methodArguments[c.Type().name + "." + m->name];
        if (m->argument != ValueKind::None) {
            ImGui::SetNextItemWidth(90);
            ImGui::InputText("##argument", &argument);
            ImGui::SameLine();
        }
        if (ImGui::SmallButton(m->name.c_str()) && !CallMethod(c, *m, argument))
            log::Warning("{}.{} takes another argument than \"{}\"", c.Type().name, m->name, argument);
        ImGui::PopID();
    }
    ImGui::TreePop();
}

void DevOverlay::DrawInspector() {
    GameObject* o = inspected.Get();
    if (!o) {
        ImGui::TextDisabled("Select an object in the hierarchy.");
        return;
    }
    bool active = o->activeSelf();
    if (ImGui::Checkbox("##active", &active)) o->SetActive(active);
    ImGui::SameLine();
    ImGui::InputText("name", &o->name);
    ImGui::Text("tag %s, layer %d", o->tag.c_str(), o->layer);
    Transform& t = o->transform();
    // Works on copies and writes back through the setters, only when a box was changed. Passing
    // the address of x relies on x, y and z lying next to each other as floats.
    Vec3 p = t.localPosition(), e = t.localEulerAngles(), s = t.localScale();
    if (ImGui::DragFloat3("position", &p.x, 0.05f)) t.SetLocalPosition(p);
    if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) t.SetLocalEulerAngles(e);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.SetLocalScale(s);
    for (const auto& c : o->components()) {
        // The component's address keeps the widgets of two components of the same class on one
        // object apart.
        ImGui::PushID(c.get());
        const TypeInfo& type = c->Type();
        if (ImGui::CollapsingHeader(type.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                bool on = b->enabled();
                if (ImGui::Checkbox("enabled", &on)) b->SetEnabled(on);
            }
            for (const FieldInfo* f : type.AllFields()) DrawField(*c, *f);
            DrawMethods(*c);
        }
        ImGui::PopID();
    }
}

// Cheap to call every frame: it returns at once while the context belongs to this window. Another
// window gets a new context and new backends.
bool DevOverlay::Init(SDL_Window* window) {
    if (context && initialisedFor == window) return true;
    ReleaseGraphics();
    // Read before CreateContext, which makes the new context current when there was none.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing is written to the working folder
    io.LogFilename = nullptr;
    const std::string font = ui::FindFont(engine.config().assetsDir, "DejaVuSans.ttf");
    // Without a usable font file the overlay falls back to ImGui's built-in font.
    if (font.empty() || !io.Fonts->AddFontFromFileTTF(font.c_str(), 15.0f)) io.Fonts->AddFontDefault();
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.94f;
    const bool ok = ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext()) && ImGui_ImplOpenGL3_Init(kImGuiShaderVersion);
    ImGui::SetCurrentContext(previous);
    if (!ok) {
        log::Error("The developer overlay could not start its drawing backend");
        ReleaseGraphics();
        // Hides the overlay, so that a failing start is not repeated and logged again every frame.
        shown = false;
        return false;
    }
    initialisedFor = window;
    return true;
}

void DevOverlay::Draw(SDL_Window* window) {
    // Init comes last in the test, so no context is made while the overlay is hidden or there is
    // nothing to draw on.
    if (!shown || !window || !SDL_GL_GetCurrentContext() || !Init(window)) return;
    ContextScope scope(context);
    // The backends go first: they supply the screen size, time step and input that ImGui::NewFrame
    // works with.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    // Leaves 10 pixels on each side of a small screen: 480 wide gives 460, 1280 wide gives the
    // full 560. The condition applies this only at first use, so later moves and resizes by hand
    // are kept.
    ImGui::SetNextWindowSize(ImVec2(std::min(560.0f, screen.x - 20), std::min(640.0f, screen.y - 20)), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Developer (F1)")) {
        DrawFrameTimes();
        if (ImGui::BeginTabBar("tabs")) {
            if (ImGui::BeginTabItem("Scene")) {
                ImGui::BeginChild("hierarchy", ImVec2(ImGui::GetContentRegionAvail().x * 0.4f, 0), true);
                DrawHierarchy();
                ImGui::EndChild();
                ImGui::SameLine();
                ImGui::BeginChild("inspector", ImVec2(0, 0), true);
                DrawInspector();
                ImGui::EndChild();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Statistics")) {
                DrawStatistics();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Log")) {
                DrawLog();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Store")) {
                DrawStore();
                ImGui::EndTabItem();
            }
            DrawPages();
            ImGui::EndTabBar();
        }
    }
    // End is due even when Begin gave false for a collapsed window, unlike the tab and table
    // calls, which are closed only when they opened.
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void DevOverlay::DrawFrameTimes() {
    std::vector<float> ms(frames.begin(), frames.end());
    float worst = 0, sum = 0;
    for (float v : ms) {
        worst = std::max(worst, v);
        sum += v;
    }
    const float mean = ms.empty() ? 0 : sum / float(ms.size());
    const std::string caption = fmt::format("frame {:.1f} ms (worst {:.1f})", mean, worst);
    // The top of the scale never drops below 33.4 ms, so steady 16 ms frames stay at about half
    // height and do not fill the graph. A slower frame raises the scale to fit.
    ImGui::PlotLines("##frames", ms.data(), int(ms.size()), 0, caption.c_str(), 0, std::max(33.4f, worst), ImVec2(-1, 60));
}

void DevOverlay::DrawStatistics() {
    if (ImGui::BeginTable("stats", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV)) {
        for (const auto& [name, value] : Stats::All()) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(name.c_str());
            ImGui::TableNextColumn();
            ImGui::Text("%g", value);
        }
        ImGui::EndTable();
    }
    ImGui::Text("time scale %.2f, frame %lld, quality %d", engine.time().timeScale, engine.time().frameCount, Quality::level(engine));
}

void DevOverlay::DrawLog() {
    ImGui::BeginChild("log");
    for (const LogLine& l : tail) {
        const ImVec4 colour = l.level == LogLevel::Error     ? ImVec4(1, 0.4f, 0.4f, 1)
                              : l.level == LogLevel::Warning ? ImVec4(1, 0.85f, 0.3f, 1)
                                                             : ImVec4(0.85f, 0.85f, 0.85f, 1);
        ImGui::TextColored(colour, "%s", l.text.c_str());
    }
    // Follows new lines only while the view is at the bottom, so scrolling up to read is not
    // undone.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
}

void DevOverlay::DrawStore() {
    // Opens the store if nothing has used it yet. The entries are read anew each frame while this
    // tab is open, so the table follows changes by the game.
    PrefsStore& store = Prefs::Store(engine);
    ImGui::TextWrapped("%s%s", store.file().string().c_str(), store.inMemory() ? " (in memory only)" : "");
    if (ImGui::BeginTable("prefs", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_Resizable)) {
        for (const PrefEntry& e : store.Entries()) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(e.key.c_str());
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(PrefKindName(e.kind));
            ImGui::TableNextColumn();
            if (const int* i = std::get_if<int>(&e.value)) ImGui::Text("%d", *i);
            else if (const float* f = std::get_if<float>(&e.value)) ImGui::Text("%g", double(*f));
            else ImGui::TextUnformatted(std::get<std::string>(e.value).c_str());
        }
        ImGui::EndTable();
    }
}

// The pages that other parts added (the ad inspector), one tab each.
void DevOverlay::DrawPages() {
    for (const Page& page : pages) {
        // The request is cleared after one pass, otherwise the tab would be forced to the front
        // each frame and the user could not leave it. While the tab bar is not drawn the request
        // waits.
        const bool select = page.title == pageToSelect;
        if (ImGui::BeginTabItem(page.title.c_str(), nullptr, select ? ImGuiTabItemFlags_SetSelected : 0)) {
            ImGui::BeginChild(page.title.c_str());
            // The page's function runs every frame while its tab is open, so what it captures must
            // live until RemovePage.
            for (const std::string& line : page.lines()) ImGui::TextUnformatted(line.c_str());
            ImGui::EndChild();
            ImGui::EndTabItem();
        }
    }
    pageToSelect.clear();
}

void DevOverlay::AddPage(std::string title, std::function<std::vector<std::string>()> lines) {
    // A page with the same title is replaced and moves to the end. This must come before the title
    // is moved from.
    RemovePage(title);
    pages.push_back({std::move(title), std::move(lines)});
}

void DevOverlay::RemovePage(const std::string& title) {
    std::erase_if(pages, [&](const Page& p) { return p.title == title; });
}

void DevOverlay::OpenPage(const std::string& title) {
    shown = true;
    pageToSelect = title;
}

// Calls the page's function directly, so it works with the overlay hidden; an unknown title gives
// an empty list.
std::vector<std::string> DevOverlay::PageLines(const std::string& title) const {
    for (const Page& p : pages)
        if (p.title == title) return p.lines();
    return {};
}

void DevOverlay::PollInput() {
    // Tries again on each call until attaching yields a detach function, then does nothing more.
    if (!detachWindow) detachWindow = ui::AttachToWindow(*this);
}

}  // namespace rt
