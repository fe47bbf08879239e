#pragma once
// One reflected field of a component, data asset or nested record: its name, how its value reads and
// writes (ValueType, reflect/Value.h), and where it lives inside its owner. The owner is passed as the
// address of its Component, Asset or record, whichever the type derives from.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tide {

struct ValueType;

struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    std::function<void*(void*)> address;  // owner -> the field inside it
    bool required = false;                // a reference that must be set in the file

    void* In(void* owner) const { return address(owner); }
    const void* In(const void* owner) const { return address(const_cast<void*>(owner)); }
};

struct FieldList {
    std::string typeName;  // "FishManager", "FishLayer"
    std::vector<FieldInfo> fields;
    // Whether a field can hold a reference to an object: unknown (-1) until a copy first asks.
    mutable signed char holdsReferences = -1;
    // How AssignFields copies, worked out at the first copy: the fields that are plain bytes as runs
    // of adjacent bytes (one memcpy each), the others through their type's assignment.
    struct CopyRun {
        std::uint32_t offset;
        std::uint32_t bytes;
    };
    struct CopyField {
        std::uint32_t offset;
        const ValueType* type;
    };
    mutable std::vector<CopyRun> copyRuns;
    mutable std::vector<CopyField> copyFields;
    mutable bool copyPlanned = false;

    const FieldInfo* Find(std::string_view name) const;
    // Field names closest to a misspelt one, for error messages.
    std::vector<std::string> Near(std::string_view name, int max = 3) const;
    // "spawnRate, maxFish, ..." for error messages; "(none)" when empty.
    std::string Names(int max = 12) const;
};

// Edit distance ignoring case, shared by the "near it" suggestions.
int NameDistance(std::string_view a, std::string_view b);
// The candidates closest to `name`, close enough to be a plausible misspelling.
std::vector<std::string> NearNames(std::string_view name, const std::vector<std::string>& candidates, int max = 3);

}  // namespace tide
