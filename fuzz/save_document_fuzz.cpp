// Feeds arbitrary bytes to the save-document loader: it must refuse, or read what it can, never crash,
// leak or hang, and a document it reads must write back to text that loads whole to the same document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quiet_log.h"
#include "save/SaveData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLogOnce();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto doc = SaveManager::SaveData::FromJson(text, error);
    if (!doc) return 0;
    const std::string written = doc->ToJson();
    std::string again;
    auto back = SaveManager::SaveData::FromJson(written, again);
    if (!back || !again.empty() || back->ToJson() != written) __builtin_trap();
    // Values a listener reads must convert without trouble, whatever they hold.
    for (auto& [id, record] : doc->entities)
        for (auto& [key, value] : record->data.items()) {
            (void)record->GetValue(key, 0);
            (void)record->GetValue(key, false);
            (void)record->GetValue(key, "");
            (void)record->GetValue(key, 0.0);
        }
    SaveManager::SavedEntityData::TakeConversionFailures();
    return 0;
}
