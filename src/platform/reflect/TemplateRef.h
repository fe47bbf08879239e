#pragma once
// A field's handle to a template (scene/Template.h): shared, so a template lives as long as a field,
// a caller or its scene holds it. Dereferencing an empty one throws NullRefError, which the engine
// logs for the handler that did it.

#include <cstddef>
#include <memory>

namespace tide {

class Template;

[[noreturn]] void ThrowEmptyTemplate();

class TemplateRef {
public:
    TemplateRef() = default;
    TemplateRef(std::nullptr_t) {}
    TemplateRef(std::shared_ptr<Template> p) : p_(std::move(p)) {}

    const Template* get() const { return p_.get(); }
    const Template* operator->() const { return Checked(); }
    const Template& operator*() const { return *Checked(); }
    explicit operator bool() const { return p_ != nullptr; }
    const std::shared_ptr<Template>& shared() const { return p_; }
    void Reset() { p_.reset(); }

    friend bool operator==(const TemplateRef& a, const TemplateRef& b) { return a.p_ == b.p_; }
    friend bool operator==(const TemplateRef& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    const Template* Checked() const {
        if (!p_) ThrowEmptyTemplate();
        return p_.get();
    }
    std::shared_ptr<Template> p_;
};

}  // namespace tide
