// Object templates: a hierarchy described in data/templates/NAME.json, built once into an inactive
// prototype that never runs, and copied by instantiate (references inside the template point at the
// copy's own objects).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Template {
public:
    Template(std::string name, std::unique_ptr<GameObject> root);
    ~Template();
    const std::string& name() const { return name_; }
    GameObject& prototype() const { return *root_; }
    void adopt(std::unique_ptr<GameObject> descendant);   // children of the prototype are owned here

private:
    std::string name_;
    std::unique_ptr<GameObject> root_;
    std::vector<std::unique_ptr<GameObject>> descendants_;
};

struct TemplateRef {
    Template* tpl = nullptr;
    Template* get() const { return tpl; }
    Template* operator->() const { return tpl; }
    Template& operator*() const { return *tpl; }
    explicit operator bool() const { return tpl != nullptr; }
};

}  // namespace engine
