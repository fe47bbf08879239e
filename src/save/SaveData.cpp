/*
 * Turns the save document into JSON text and back, and finds records by id. FromJson adds each
 * record through Add, which keeps the ordered list and the index in step, and stores unknown
 * members for ToJson to write back. Text that is no document gives null, while a bad record is
 * only left out and named in the error.
 */
#include "save/SaveData.h"

#include <fmt/format.h>

#include <atomic>
#include <vector>

#include "platform/storage/UntrustedJson.h"

namespace SaveManager {

using nlohmann::ordered_json;

uint64_t SaveData::NextSerial() {
    // The first serial is 1, so a cache entry that still holds 0 matches no document.
    static std::atomic<uint64_t> next{0};
    return ++next;
}

SavedEntityData* SaveData::Find(std::string_view id) {
    auto it = index_.find(std::string(id));
    return it == index_.end() ? nullptr : it->second;
}

SavedEntityData& SaveData::Add(const std::string& id) {
    if (SavedEntityData* existing = Find(id)) return *existing;
    entities.emplace_back(id, std::make_unique<SavedEntityData>());
    // The index points at the record on the heap, not at the vector's slot, so it stays valid when
    // the vector grows.
    index_.emplace(id, entities.back().second.get());
    return *entities.back().second;
}

std::string SaveData::ToJson() const {
    ordered_json all = ordered_json::object();
    for (const auto& [id, record] : entities) {
        ordered_json written{{"data", record->data}};
        // FromJson keeps no "data" among the extras, so they cannot overwrite the member written
        // above.
        if (auto extra = recordExtra_.find(id); extra != recordExtra_.end())
            for (const auto& [member, value] : extra->second.items()) written[member] = value;
        all[id] = std::move(written);
    }
    ordered_json doc{{"entities", std::move(all)}};
    for (const auto& [member, value] : extra_.items()) doc[member] = value;
    return doc.dump();
}

std::unique_ptr<SaveData> SaveData::FromJson(std::string_view text, std::string& error) {
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        error = "it starts with a byte-order mark";
        return nullptr;
    }
    auto parsed = tide::ParseUntrustedJsonKeepingFirst<ordered_json>(text);
    if (!parsed.ok()) {
        error = parsed.error;
        return nullptr;
    }
    // Which of two values is the player's cannot be known, so a repeat makes the text unreadable.
    if (!parsed.repeatedKeys.empty()) {
        error = fmt::format("the key \"{}\" appears twice in one object", parsed.repeatedKeys.front());
        return nullptr;
    }
    ordered_json& doc = parsed.value;
    if (!doc.is_object()) {
        error = fmt::format("it is {} where an object with a member \"entities\" was expected", doc.type_name());
        return nullptr;
    }
    auto out = std::make_unique<SaveData>();
    std::vector<std::string> leftOut;
    for (auto& [member, value] : doc.items()) {
        if (member != "entities") {
            out->extra_[member] = std::move(value);
            continue;
        }
        if (!value.is_object()) {
            leftOut.push_back(fmt::format("\"entities\" is {}, not an object", value.type_name()));
            continue;
        }
        for (auto& [id, record] : value.items()) {
            // A record that is no object also gets the end iterator, so the next test covers both
            // cases.
            auto data = record.is_object() ? record.find("data") : record.end();
            if (data == record.end() || !data->is_object()) {
                leftOut.push_back(
                    fmt::format("the record of \"{}\" has no \"data\" object", tide::UntrustedTextForLog(id)));
                continue;
            }
            out->Add(id).data = std::move(*data);
            // "data" has just been moved out and is skipped; its siblings are kept under the
            // record's id.
            for (auto& [name, kept] : record.items())
                if (name != "data") out->recordExtra_[id][name] = std::move(kept);
        }
    }
    if (!leftOut.empty()) {
        // Names the first loss and counts the rest: three give the first text and ", and 2 more".
        // The document is still returned.
        error = leftOut.front();
        if (leftOut.size() > 1) error += fmt::format(", and {} more", leftOut.size() - 1);
    }
    return out;
}

}  // namespace SaveManager
