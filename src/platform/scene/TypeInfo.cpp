/*
 * Keeps one process-wide map from a component type's name to its TypeInfo and looks names up in
 * it, in a field list or among a type's operations. TIDE_COMPONENT fills the map through
 * TypeRegistry::Add while static objects are being initialised, and lookups by name read it
 * afterwards. The exact finders return null on a miss, and the Near functions then offer likely
 * spellings, all ranked by NearNames on top of NameDistance. No lock guards the map, so Add must
 * not run alongside a lookup.
 */
#include "platform/scene/TypeInfo.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>

namespace tide {
namespace {

// A local static is built on first call, so registrations from the static initialisers of other
// source files find it ready whatever their order. The transparent std::less<> lets Find take a
// string_view without making a string.
std::map<std::string, const TypeInfo*, std::less<>>& Types() {
    static std::map<std::string, const TypeInfo*, std::less<>> types;
    return types;
}

}  // namespace

// Pre-increment makes the first index 1, leaving 0 for descriptions that TypeOf did not make.
// Atomic, because two types may be first described on different threads.
uint32_t detail::NextTypeIndex() {
    static std::atomic<uint32_t> next{0};
    return ++next;
}

// Edit distance ignoring case, with one row of the table kept instead of the whole: "Spwn" to
// "spawn" is 1, one insertion.
int NameDistance(std::string_view a, std::string_view b) {
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The diagonal cell of the previous row, saved before row[0] is overwritten; `up` does the
        // same for the next column.
        int diag = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

std::vector<std::string> NearNames(std::string_view name, const std::vector<std::string>& candidates, int max) {
    auto lower = [](std::string_view t) {
        std::string out(t);
        for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return out;
    };
    const std::string lname = lower(name);
    std::vector<std::pair<int, std::string>> scored;
    for (const auto& n : candidates) {
        int d = NameDistance(name, n);
        // A name cut short ("spawn" for "spawnRate") is as plausible as one typo.
        const std::string ln = lower(n);
        if (!lname.empty() && d > 1 && (ln.starts_with(lname) || lname.starts_with(ln))) d = 1;
        scored.emplace_back(d, n);
    }
    std::sort(scored.begin(), scored.end());
    std::vector<std::string> out;
    // Two edits are allowed up to 8 letters, then a third of the length: a 12-letter name allows
    // 4.
    const int limit = std::max<int>(2, static_cast<int>(name.size()) / 3);
    const int best = scored.empty() ? 0 : scored.front().first;
    // Sorted by distance and then name, so ties come out alphabetically. With "spawn" typed,
    // "spawnRate" drops from distance 4 to 1, and a candidate at 2 is then left out.
    for (const auto& [d, n] : scored) {
        // Anything worse than the best match is noise.
        if (static_cast<int>(out.size()) >= max || d > limit || d > best) break;
        out.push_back(n);
    }
    return out;
}

// Exact and case-sensitive, unlike Near. The pointer goes into the vector, so adding fields can
// invalidate it.
const FieldInfo* FieldList::Find(std::string_view name) const {
    for (const auto& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

std::vector<std::string> FieldList::Near(std::string_view name, int max) const {
    std::vector<std::string> names;
    for (const auto& f : fields) names.push_back(f.name);
    return NearNames(name, names, max);
}

std::string FieldList::Names(int max) const {
    if (fields.empty()) return "(none)";
    std::string out;
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        // The ellipsis appears only when names are left over: with max 2, fields a, b, c give "a,
        // b, ..." but a, b give "a, b".
        if (i == max) return out + ", ...";
        if (i) out += ", ";
        out += fields[static_cast<std::size_t>(i)].name;
    }
    return out;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const auto& m : methods)
        if (m.name == methodName) return &m;
    return nullptr;
}

// Stores the address, so the TypeInfo must outlive the registry, as the static inside TypeOf does.
// The key is the name without its namespace, and a later type of the same name replaces the
// earlier one.
void TypeRegistry::Add(const TypeInfo& type) { Types()[type.name] = &type; }

// Empty on purpose: with the body in this source file, a caller must really pass the address,
// which is all that is wanted.
void detail::KeepDescribe(void (*)(TypeInfo&)) {}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (const auto& [name, type] : Types()) out.push_back(type);
    return out;
}

std::vector<std::string> TypeRegistry::Near(std::string_view name, int max) {
    std::vector<std::string> names;
    for (const auto& [n, type] : Types()) names.push_back(n);
    return NearNames(name, names, max);
}

}  // namespace tide
