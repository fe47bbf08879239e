#pragma once
// The game's save document: one bag per entity id, in the order the ids were first added. Records keep
// their addresses, since entities hold on to the record a load handed them.
//
//   {"entities":{"<id>":{"data":{"money":120,"lvlOfUnlock":1}}, ...}}   (compact, no indentation)

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <string_view>
#include <utility>
#include <vector>

#include "save/SavedEntityData.h"

namespace SaveManager {

class SaveData {
public:
    // In the order ids were first added. Add records through Add, which keeps the index.
    std::vector<std::pair<std::string, std::unique_ptr<SavedEntityData>>> entities;

    SaveData() = default;
    SaveData(const SaveData&) = delete;
    SaveData& operator=(const SaveData&) = delete;

    SavedEntityData* Find(std::string_view id);
    SavedEntityData& Add(const std::string& id);
    // Unique to this document in the process, so that a record found in it can be remembered.
    uint64_t serial() const { return serial_; }

private:
    // Every save looks up each entity's record; with hundreds of rocks a scan would dominate.
    std::unordered_map<std::string, SavedEntityData*> index_;
    // Members this version does not know, at the top and beside a record's "data": written back as read.
    nlohmann::ordered_json extra_ = nlohmann::ordered_json::object();
    std::unordered_map<std::string, nlohmann::ordered_json> recordExtra_;
    uint64_t serial_ = NextSerial();
    static uint64_t NextSerial();

public:

    std::string ToJson() const;
    // Untrusted input. Null with `error` set when the text is no document at all (size, depth, syntax,
    // a repeated key, not an object). Otherwise the document with every usable record; `error` then
    // names what was left out (a record without a "data" object), and is empty when nothing was.
    static std::unique_ptr<SaveData> FromJson(std::string_view text, std::string& error);
};

}  // namespace SaveManager
