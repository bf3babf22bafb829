// The browser's data folder lives in memory; the page (app/web/deadaxle-page.js)
// keeps it: each committed file at once in localStorage, which the browser writes
// synchronously, and the whole folder in IndexedDB, whose writes only finish after
// the frame. At the start the page reads IndexedDB back and then the files kept at
// once over it, so that a tab closed right after a commit loses nothing.
#include <emscripten.h>

#include "platform/runtime/services/DataFolder.h"

namespace rt {

namespace {
EM_JS(void, KeepInPage, (const char* committed), {
    if (Module.keepDataFile) Module.keepDataFile(UTF8ToString(committed));
});
}  // namespace

void PersistDataFolder(const std::filesystem::path& committed) { KeepInPage(committed.string().c_str()); }

}  // namespace rt
