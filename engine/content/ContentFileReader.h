#pragma once
// Builds the objects of one content file in two passes: first every object,
// child, component and nested instance, then every field and override, so a
// reference may point at anything in the file whatever its order.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

class AssetDatabase;
class Scene;

class ContentFileReader final : public ContentReadContext {
 public:
  // Objects go to the scene; a reader without a scene reads plain assets only.
  ContentFileReader(AssetDatabase& db, std::string file, Scene* scene);

  // First pass for one root object (or instance) of the file; null when the
  // node is no object.
  GameObject* CreateRoot(const nlohmann::json& node);
  // Second pass: fields of every created component, then instance overrides.
  void ReadFields();
  const std::vector<Ref<GameObject>>& Roots() const { return roots_; }

  // A content error at the place given (or at the current path).
  void ErrorAt(std::string_view path, std::string_view message);

  void Error(std::string_view message) override;
  void PushPath(std::string_view segment) override;
  void PopPath() override;
  void* ResolveRef(std::string_view ref, const std::type_info& wanted, void* (*cast)(Object*)) override;
  const void* LoadPlainAsset(std::string_view path, const std::type_info& type, PlainAssetLoader load) override;

 private:
  struct PendingComponent {
    const nlohmann::json* node;
    Ref<Component> component;
  };
  struct PendingObject {
    const nlohmann::json* node;
    Ref<GameObject> object;
    std::string path;
    bool instance;
    std::vector<PendingComponent> components;
  };

  GameObject* CreateObject(const nlohmann::json& node, Transform* parent, const std::string& parentPath);
  void CreateComponents(const nlohmann::json& list, GameObject* go, PendingObject& pending);
  // name, tag, layer, active and transform of an object; other keys are errors
  // unless listed in `also`.
  void ApplySettings(const nlohmann::json& node, GameObject* go, const std::string& path,
                     std::initializer_list<std::string_view> also);
  void ReadComponent(Component* c, const nlohmann::json& node, const std::string& objectPath,
                     std::initializer_list<std::string_view> reserved);
  void ApplyOverrides(const nlohmann::json& overrides, GameObject* root, const std::string& rootPath);
  GameObject* FindInFile(std::string_view path) const;

  AssetDatabase& db_;
  std::string file_;
  Scene* scene_;
  std::string path_;
  std::vector<size_t> marks_;
  std::vector<Ref<GameObject>> roots_;
  std::vector<PendingObject> pending_;
};

}  // namespace Engine
