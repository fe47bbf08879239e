#include "save/SaveData.h"

#include <fmt/format.h>

#include <set>

#include "platform/storage/UntrustedJson.h"

namespace SaveManager {

using nlohmann::ordered_json;

SavedEntityData* SaveData::Find(std::string_view id) {
    auto it = index_.find(std::string(id));
    return it == index_.end() ? nullptr : it->second;
}

SavedEntityData& SaveData::Add(const std::string& id) {
    if (SavedEntityData* existing = Find(id)) return *existing;
    entities.emplace_back(id, std::make_unique<SavedEntityData>());
    index_.emplace(id, entities.back().second.get());
    return *entities.back().second;
}

std::string SaveData::ToJson() const {
    ordered_json all = ordered_json::object();
    for (const auto& [id, record] : entities) all[id] = ordered_json{{"data", record->data}};
    return ordered_json{{"entities", std::move(all)}}.dump();
}

std::unique_ptr<SaveData> SaveData::FromJson(std::string_view text, std::string& error) {
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        error = "it starts with a byte-order mark";
        return nullptr;
    }
    // Limits, zero bytes and syntax first, with line and column for the log.
    const tide::JsonParseResult checked = tide::ParseUntrustedJson(text);
    if (!checked.ok()) {
        error = checked.error;
        return nullptr;
    }
    // Duplicate keys would silently drop one of the values, so they make the text unreadable.
    std::vector<std::set<std::string>> keys;
    std::string duplicate;
    auto onEvent = [&](int, ordered_json::parse_event_t event, ordered_json& parsed) {
        using E = ordered_json::parse_event_t;
        if (event == E::object_start || event == E::array_start) keys.emplace_back();
        if (event == E::object_end || event == E::array_end) keys.pop_back();
        if (event == E::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second &&
            duplicate.empty())
            duplicate = parsed.get<std::string>();
        return true;
    };
    ordered_json doc = ordered_json::parse(text, onEvent, false);
    if (doc.is_discarded()) {
        error = "it is not valid JSON";
        return nullptr;
    }
    if (!duplicate.empty()) {
        error = fmt::format("the key \"{}\" appears twice in one object", tide::UntrustedTextForLog(duplicate));
        return nullptr;
    }
    if (!doc.is_object() || doc.size() != 1 || !doc.contains("entities") || !doc["entities"].is_object()) {
        error = "it is not an object with one member \"entities\" holding an object";
        return nullptr;
    }
    auto out = std::make_unique<SaveData>();
    for (auto& [id, record] : doc["entities"].items()) {
        if (!record.is_object() || record.size() != 1 || !record.contains("data") || !record["data"].is_object()) {
            error = fmt::format("the record of \"{}\" is not an object with one member \"data\"",
                                tide::UntrustedTextForLog(id));
            return nullptr;
        }
        for (auto& [key, value] : record["data"].items())
            if (value.is_object() || value.is_array()) {
                error = fmt::format("the value \"{}\" of \"{}\" is not a boolean, number, text or null",
                                    tide::UntrustedTextForLog(key), tide::UntrustedTextForLog(id));
                return nullptr;
            }
        out->Add(id).data = std::move(record["data"]);
    }
    return out;
}

}  // namespace SaveManager
