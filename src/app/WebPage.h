#pragma once
// The game's side of its browser page. A hidden page gets no frames, so the pause (and the writes it
// makes) happens in the page's own event, not at the next frame; the page's store is synced after each
// durable write; and tests on the page read the game through the runner's addresses.

#include <string>

#include "platform/runtime/Engine.h"

namespace raft::app {

class WebPage {
public:
    explicit WebPage(tide::Engine& engine);
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // Starts copying the data folder to the page's lasting store (a no-op outside the page).
    static void SyncData();
};

}  // namespace raft::app
