#pragma once
// The game's save document: one bag per entity id, in the order the ids were first added. Records keep
// their addresses, since entities hold on to the record a load handed them.
//
//   {"entities":{"<id>":{"data":{"money":120,"lvlOfUnlock":1}}, ...}}   (compact, no indentation)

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

    SavedEntityData* Find(std::string_view id);
    SavedEntityData& Add(const std::string& id);

private:
    // Every save looks up each entity's record; with hundreds of rocks a scan would dominate.
    std::unordered_map<std::string, SavedEntityData*> index_;

public:

    std::string ToJson() const;
    // Null with `error` set when the text is not a document of this shape (untrusted input: size,
    // depth, duplicate keys, value kinds are all checked).
    static std::unique_ptr<SaveData> FromJson(std::string_view text, std::string& error);
};

}  // namespace SaveManager
