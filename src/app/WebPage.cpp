#include "app/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "app/Address.h"
#include "platform/input/Input.h"

namespace raft::app {
namespace {

tide::Engine* pageEngine = nullptr;

void Hidden() {
    if (!pageEngine) return;
    pageEngine->FocusLost();
    // The page may get no more time: what the pause wrote is stored before this returns.
    EM_ASM(if (Module.storeDataNow) Module.storeDataNow(););
}

EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (!pageEngine) return EM_FALSE;
    if (event->hidden)
        Hidden();
    else
        pageEngine->FocusGained();
    return EM_FALSE;
}

}  // namespace

WebPage::WebPage(tide::Engine& engine) {
    pageEngine = &engine;
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChanged);
    // A closed tab or a reload ends the game as a quit does; a page kept for the back button only pauses.
    EM_ASM(window.addEventListener('pagehide', function(event) { _raft_page_hidden(event.persisted ? 1 : 0); }););
    engine.input().touchScreen = EM_ASM_INT(return navigator.maxTouchPoints > 0 ? 1 : 0;) != 0;
}

WebPage::~WebPage() {
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    pageEngine = nullptr;
}

void WebPage::SyncData() {
    EM_ASM(if (Module.syncData) Module.syncData(););
}

}  // namespace raft::app

extern "C" {

EMSCRIPTEN_KEEPALIVE void raft_page_hidden(int mayComeBack) {
    if (raft::app::pageEngine && !mayComeBack) raft::app::pageEngine->Quit();
    raft::app::Hidden();
}

// The value at a runner address as JSON text (`get ADDR`), or {"error": ...}: the page's tests read
// the game through it. The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* raft_get(const char* address) {
    static std::string text;
    if (!raft::app::pageEngine) return "{\"error\": \"the game has not started\"}";
    const raft::app::AddressResult got = raft::app::GetAddress(raft::app::pageEngine->scene(), address);
    text = got.ok() ? got.value.dump() : nlohmann::json{{"error", got.error}}.dump();
    return text.c_str();
}

}
