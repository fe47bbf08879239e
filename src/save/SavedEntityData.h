#pragma once
// The key/value bag of one saved entity. Values are booleans, integers, floating-point numbers, texts
// or null, kept in the order their keys were first added (the document is written in that order).
// Values read from a document come back as the JSON reader gives them (integers as 64-bit); GetValue
// converts to what the caller asks for. A value that cannot become that type, or an integer outside
// the 32-bit range, gives the default and is reported, so a load can keep the original text aside.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <type_traits>
#include <string_view>

namespace SaveManager {

class SavedEntityData {
public:
    nlohmann::ordered_json data = nlohmann::ordered_json::object();

    void SetValue(std::string_view key, bool value) { Put(key, value); }
    void SetValue(std::string_view key, int32_t value) { Put(key, value); }
    void SetValue(std::string_view key, double value) { Put(key, value); }
    void SetValue(std::string_view key, std::string_view value) { Put(key, std::string(value)); }
    void SetValue(std::string_view key, std::string&& value) { Put(key, std::move(value)); }
    void SetValue(std::string_view key, const char* value) { Put(key, std::string(value)); }

    bool GetValue(std::string_view key, bool defaultValue) const;
    int32_t GetValue(std::string_view key, int32_t defaultValue) const;
    double GetValue(std::string_view key, double defaultValue) const;
    std::string GetValue(std::string_view key, std::string_view defaultValue) const;
    std::string GetValue(std::string_view key, const char* defaultValue) const {
        return GetValue(key, std::string_view(defaultValue));
    }

    // Counts values that could not be converted since the count was last taken (main thread).
    static int TakeConversionFailures();
    // For a listener that read a value but could not use it as stored (a level past its track):
    // counted with the conversion failures, so the load keeps the original text aside.
    static void ReportUnused();

private:
    // Writes in place where the key already holds a value of the same kind: a save rewrites every key
    // of a dirty entity, and this keeps that free of allocations.
    template <class V>
    void Put(std::string_view key, V&& value) {
        auto it = data.find(key);
        if (it == data.end()) {
            data.emplace(std::string(key), std::forward<V>(value));
        } else if constexpr (std::is_same_v<std::decay_t<V>, std::string>) {
            if (it->is_string())
                it->template get_ref<std::string&>() = std::forward<V>(value);
            else
                *it = std::forward<V>(value);
        } else {
            *it = std::forward<V>(value);
        }
    }
    const nlohmann::ordered_json* Find(std::string_view key) const;
};

}  // namespace SaveManager
