#include "game/session/SaveManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/FrameProfile.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Sky.h"
#include "game/core/SaveIndex.h"
#include "game/items/Item.h"
#include "game/persistence/PoseText.h"
#include "game/platform/PlatformIntegration.h"
#include "game/player/FPSController.h"
#include "game/session/BodySaver.h"
#include "game/session/RestoreBounds.h"
#include "game/session/SaveRObject.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarManager.h"
#include "game/vehicle/CarPartBase.h"
#include "game/world/CollectionSpawner.h"
#include "game/world/PropsManager.h"
#include "game/world/RObject.h"
#include "game/world/Segment.h"
#include "game/world/SegmentSpawner.h"

namespace Rustwind {

using namespace Engine;
using YG::UsableRotation;
using YG::VecText;

namespace {

const char* TrueFalse(bool v) { return v ? "True" : "False"; }

template <class T>
void SortByInstanceId(std::vector<T*>& v) {
  auto byId = [](const T* a, const T* b) { return a->GetInstanceID() < b->GetInstanceID(); };
  if (!std::is_sorted(v.begin(), v.end(), byId)) std::sort(v.begin(), v.end(), byId);
}

// The parts on active objects in creation order, from the index the parts keep.
void ActiveParts(std::vector<CarPartBase*>& out) {
  for (CarPartBase* part : SaveIndex::Get().Parts())
    if (part->GetGameObject()->ActiveInHierarchy()) out.push_back(part);
  SortByInstanceId(out);
}

// The active components a capture reads. Kept between captures (main thread
// only) so a save reuses the lists' memory.
struct SceneSnapshot {
  struct Loose {
    uint64_t order;  // the object's scene, then its place in that scene
    Item* item;
    const RObject* mark;  // the loot mark on the item's object, if any
  };
  std::vector<Loose> items;
  std::vector<CarPartBase*> parts;
  std::vector<SaveRObject*> saveObjects;
};

// From the index the components keep, not a walk of every object: items in
// the order of the loaded scenes and of their objects there (one per object),
// parts and saved objects in creation order, as the save has always listed them.
const SceneSnapshot& Gather() {
  static SceneSnapshot s;
  s.items.clear();
  s.parts.clear();
  s.saveObjects.clear();
  const std::vector<Scene*> scenes = Runtime::Get().Scenes().LoadedScenes();
  const TypeInfo* markType = &RObject::StaticType();
  const SaveIndex& index = SaveIndex::Get();
  for (Item* item : index.Items()) {
    GameObject* go = item->GetGameObject();
    if (!go->ActiveInHierarchy()) continue;
    const auto scene = std::find(scenes.begin(), scenes.end(), go->GetScene());
    if (scene == scenes.end()) continue;
    const RObject* mark = nullptr;
    for (auto& c : go->Components())
      if (&c->GetType() == markType) mark = static_cast<const RObject*>(c.get());
    const uint64_t order = (static_cast<uint64_t>(scene - scenes.begin()) << 48) | go->SceneIndex();
    s.items.push_back({order, item, mark});
  }
  auto byOrder = [](const SceneSnapshot::Loose& a, const SceneSnapshot::Loose& b) { return a.order < b.order; };
  if (!std::is_sorted(s.items.begin(), s.items.end(), byOrder))
    std::stable_sort(s.items.begin(), s.items.end(), byOrder);
  // An object with two items was saved once, by its last item.
  for (size_t i = 1; i < s.items.size(); ++i)
    if (s.items[i].order == s.items[i - 1].order) s.items[i - 1].item = nullptr;
  ActiveParts(s.parts);
  for (SaveRObject* save : index.SaveObjects())
    if (save->GetGameObject()->ActiveInHierarchy()) s.saveObjects.push_back(save);
  SortByInstanceId(s.saveObjects);
  return s;
}

YG::ObjectData PoseOf(const Transform* t) { return {t->Position(), t->Rotation()}; }

void SetPose(Transform* t, const YG::ObjectData& pose) {
  t->SetPositionAndRotation(pose.Position, UsableRotation(pose.Rotation));
}

}  // namespace

void SaveManager::Awake() {
  SaveManager* kept = Instance();
  if (kept && kept != this) {
    Destroy(GetGameObject());
    return;
  }
  _primary = true;
  if (!GetTransform()->Parent()) DontDestroyOnLoad(GetGameObject());
  _sceneLoadedToken = Runtime::Get().Scenes().sceneLoaded.Add([this](Scene& scene, LoadSceneMode) {
    OnSceneLoaded(scene);
  });
  FPSController::InvokeSaveHook = [] {
    if (SaveManager* manager = Instance()) manager->InvokeSave();
  };
  CollectionSpawner::SessionContinuing = [this] { return LoadContinue; };
  _segmentUnloadedToken = SegmentSpawner::OnSegmentUnloaded.Add([this](IVec2 cell) { OnSegmentUnloaded(cell); });
  _segmentLoadedToken = SegmentSpawner::OnSegmentLoaded.Add([this](Segment* segment) { OnSegmentLoaded(segment); });
  for (const auto& ref : _carTemplates)
    if (GameObject* t = ref.Get()) _templateRegistry[t->Name()] = ref;
  _initialized = true;
}

void SaveManager::OnDestroy() {
  if (!_primary) return;
  Runtime::Get().Scenes().sceneLoaded.Remove(_sceneLoadedToken);
  SegmentSpawner::OnSegmentUnloaded.Remove(_segmentUnloadedToken);
  SegmentSpawner::OnSegmentLoaded.Remove(_segmentLoadedToken);
  FPSController::InvokeSaveHook = nullptr;
  CollectionSpawner::SessionContinuing = nullptr;
}

bool SaveManager::HasSave() const {
  IPlatformLayer* layer = PlatformIntegration::Current();
  return layer && layer->GetSaveData().Session.HasSave;
}

void SaveManager::Update() {
  if (!_primary) return;
  Log::Debug("Update SAVE = {}", TrueFalse(HasSave()));
  if (_continuingFrames > 0 && --_continuingFrames == 0) {
    // The frame after the restore has been played through: the save is safe to continue again.
    if (IPlatformLayer* layer = PlatformIntegration::Current()) layer->MarkContinuing(false);
  }
  if (!_initialized || !_isGame) return;
  _saveTimer += Time::DeltaTime();
  if (_saveTimer > _saveInterval) {
    const FrameProfile::Scope timed(FrameProfile::Part::Save);
    _saveTimer = 0;
    Save();
  }
}

void SaveManager::InvokeSave() { _saveTimer = std::max(_saveInterval * 0.5f, _saveTimer); }

YG::MSession SaveManager::Capture(const YG::MSession& previous) const {
  // Built afresh: only what the scene may lack is taken over from the previous
  // session (copying its thousands of items only to clear them cost a frame).
  YG::MSession session;
  session.HasSave = true;
  session.CharacterObject = previous.CharacterObject;

  if (CarManager* registry = CarManager::Instance()) {
    for (CarControllerV2* car : registry->Controllers())
      session.Cars.push_back({car->UniqueId(), car->TemplateId, car->GetData()});
    // Cars parked far behind are records already; they are part of the session too.
    std::vector<const YG::CarSaveData*> parked;
    for (const auto& [id, record] : registry->ParkedCars()) parked.push_back(&record);
    std::sort(parked.begin(), parked.end(), [](auto* a, auto* b) { return a->UniqueId < b->UniqueId; });
    for (const YG::CarSaveData* record : parked) session.Cars.push_back(*record);
  } else {
    session.Cars = previous.Cars;
  }
  if (FPSController* player = FPSController::Instance()) session.CharacterObject = player->GetData();

  const SceneSnapshot& scene = Gather();
  session.Items.reserve(scene.items.size());
  for (const auto& [order, item, mark] : scene.items) {
    if (!item) continue;
    if (!mark) {
      session.Items.push_back(item->GetData());
      continue;
    }
    if (mark->IgnoreSaveSystem && !mark->SaveOnlyPosition()) continue;
    // Item::GetData's record, with the loot mark already found (the mark is the
    // item's save identity): no search through the object's components per item.
    const Transform* t = item->GetTransform();
    session.Items.push_back({item->SavedTemplateName(), PoseOf(t), mark->SaveOnlyPosition(), mark->UniqueID()});
  }
  for (SaveRObject* save : scene.saveObjects) session.RObjects.push_back(save->GetData());
  for (CarPartBase* part : scene.parts)
    session.CarParts.push_back({part->ID, part->AttachedID, part->IsPlaced(), PoseOf(part->GetTransform())});
  if (SegmentSpawner* spawner = SegmentSpawner::Instance())
    for (const auto& ref : spawner->Segments())
      if (const Segment* segment = ref.Get()) session.Segments.push_back({segment->ID, segment->GridPos});
  session.TimeOfDay = Runtime::Get().Service<Sky>().Hour();
  return session;
}

namespace {

// Dead, or at the health where the death rule will make him so this frame
// (an autosave may run before the player's own update): such a session would
// continue dead, so it is never captured.
bool PlayerDown() {
  const FPSController* player = FPSController::Instance();
  return player && (player->IsDead() || player->Health() <= FPSController::kDeathHealth);
}

}  // namespace

void SaveManager::Save() {
  IPlatformLayer* layer = PlatformIntegration::Current();
  if (!layer) return;
  if (_isGame && PlayerDown()) {
    Log::Info("[SaveManager] Not saved: the player is dead; the last save stays");
    return;
  }
  YG::SavesYG& data = layer->GetSaveData();
  data.Session = Capture(data.Session);
  Log::Info("Save");
  layer->SetSaveData(data);
  layer->SaveProgress();
}

bool SaveManager::SaveOnQuit() {
  SaveManager* manager = Instance();
  if (!manager || !manager->_isGame) return false;
  if (PlayerDown()) {
    Log::Info("[SaveManager] Not saved on quit: the player is dead; the last autosave stays");
    return false;
  }
  manager->Save();
  return true;
}

void SaveManager::Clear() {
  IPlatformLayer* layer = PlatformIntegration::Current();
  if (!layer) return;
  YG::SavesYG& data = layer->GetSaveData();
  data.Session = YG::MSession{};
  layer->SetSaveData(data);
  layer->SaveProgress();
}

void SaveManager::LoadCont() {
  LoadContinue = true;
  Runtime::Get().Scenes().LoadScene(kGameScene);
}

void SaveManager::LoadNewGame() {
  LoadContinue = false;
  Runtime::Get().Scenes().LoadScene(kGameScene);
}

void SaveManager::OnSceneLoaded(Scene& scene) {
  _isGame = scene.BuildIndex() == kGameScene;
  if (IPlatformLayer* layer = PlatformIntegration::Current()) {
    if (_isGame) layer->GameplayStart();
    else layer->GameplayStop();
  }
  _resting.clear();  // the bodies of the scene before are gone
  if (!_isGame) return;
  if (LoadContinue) Load();
  if (SegmentSpawner* spawner = SegmentSpawner::Instance()) spawner->ApplyLoaded();
  LoadContinue = false;
}

void SaveManager::Load() {
  IPlatformLayer* layer = PlatformIntegration::Current();
  if (!layer) return;
  // A copy: restoring may store settings through the layer's live save data.
  YG::MSession session = layer->GetSaveData().Session;
  if (!session.HasSave) {
    Log::Info("Saves empty");
    return;
  }
  _madeByRestore.clear();
  // A restore that crashes or hangs must not do so at every start: the save
  // is marked until the continued session has played its first frame.
  layer->MarkContinuing(true);
  _continuingFrames = 2;
  for (const std::string& warning : BoundRestore(session, RestoreLimitsFor(session))) Log::Warning(warning);
  RestoreCars(session);
  RestorePlayer(session);
  RestorePoses(session);
  RestoreItems(session);
  RestoreCarParts(session);
  RestoreSegments(session);
  HandMadeObjectsToSegments();
  RestBodiesWithoutGround();
  RestoreTimeOfDay(session);
}

RestoreLimits SaveManager::RestoreLimitsFor(const YG::MSession& session) {
  RestoreLimits limits;
  SegmentSpawner* spawner = SegmentSpawner::Instance();
  limits.segments = spawner ? static_cast<size_t>(2 * std::max(spawner->_preloadDistance, 0) + 1) : 0;
  if (spawner) limits.centre = spawner->CellOf(session.CharacterObject.ObjectData.Position);
  return limits;
}

void SaveManager::RestoreCars(const YG::MSession& session) {
  CarManager* registry = CarManager::Instance();
  for (const YG::CarSaveData& record : session.Cars) {
    if (CarControllerV2* car = registry ? registry->GetById(record.UniqueId) : nullptr) {
      car->SetData(record.Data);
      continue;
    }
    auto it = _templateRegistry.find(record.PrefabId);
    GameObject* carTemplate = it == _templateRegistry.end() ? nullptr : it->second.Get();
    if (!carTemplate) {
      Log::Error("[Load] Car template " + record.PrefabId + " is not registered; car " + record.UniqueId +
                 " is not restored");
      continue;
    }
    GameObject* copy = Instantiate(carTemplate, record.Data.ObjectData.Position,
                                   UsableRotation(record.Data.ObjectData.Rotation));
    CarControllerV2* car = copy->GetComponentInChildren<CarControllerV2>();
    if (!car) {
      Log::Error("[Load] Car template " + record.PrefabId + " holds no car");
      continue;
    }
    car->OverwriteUniqueId(record.UniqueId);
    if (registry) registry->Register(car);
    car->SetData(record.Data);
  }
}

void SaveManager::RestorePlayer(const YG::MSession& session) {
  const YG::PlayerData& saved = session.CharacterObject;
  Log::Info("[Load] CharacterObject: Pos=" + VecText(saved.ObjectData.Position) +
            " Rot=" + VecText(Math::EulerAngles(UsableRotation(saved.ObjectData.Rotation))) +
            " IsInCar=" + TrueFalse(saved.IsInCar) + " VehicleId=" + saved.VehicleId);
  FPSController* player = FPSController::Instance();
  if (!player) return;
  player->SetData(saved);
  Log::Info("[Load] After Player.SetData(), player position = " + VecText(player->GetTransform()->Position()));
}

void SaveManager::RestorePoses(const YG::MSession& session) {
  std::vector<SaveRObject*> saves;
  bool gathered = false;
  for (const YG::RObjectData& record : session.RObjects) {
    if (!record.SaveOnlyPos) continue;
    if (!gathered) {
      saves = FindObjectsOfType<SaveRObject>();
      gathered = true;
    }
    for (SaveRObject* save : saves) {
      const RObject* mark = save->GetGameObject()->GetComponent<RObject>();
      if (mark && mark->UniqueID() == record.UniqueID) {
        save->SetData(record);
        break;
      }
    }
  }
}

void SaveManager::RestoreItems(const YG::MSession& session) {
  PropsManager* props = PropsManager::Instance();
  std::vector<RObject*> marks;
  bool gathered = false;
  for (const YG::ItemData& record : session.Items) {
    if (record.SaveOnlyPos) {
      if (!gathered) {
        marks = FindObjectsOfType<RObject>();
        gathered = true;
      }
      auto it = std::find_if(marks.begin(), marks.end(), [&](RObject* m) { return m->UniqueID() == record.UniqueID; });
      if (it != marks.end()) SetPose((*it)->GetTransform(), record.ObjectData);
      else Log::Info("[Load] Scene object " + record.UniqueID + " is gone; its saved position is skipped");
      continue;
    }
    RObject* itemTemplate = props ? props->GetItem(record.ID) : nullptr;
    if (!itemTemplate) {
      Log::Warning("[Load] Item template " + record.ID + " is not found; the item is not restored");
      continue;
    }
    GameObject* copy = Instantiate(itemTemplate->GetGameObject(), record.ObjectData.Position,
                                   UsableRotation(record.ObjectData.Rotation));
    copy->AddComponent<BodySaver>();  // no Initialize: the copy keeps its name
    _madeByRestore.emplace_back(copy);
  }
}

void SaveManager::RestoreCarParts(const YG::MSession& session) {
  std::vector<CarPartBase*> parts;
  ActiveParts(parts);
  // Parts of one kind share their ID (four wheels are all "wheel"): each record
  // serves one part, in the order both were made, or every wheel would take
  // the first wheel's record and three would stay off the car.
  std::vector<bool> used(session.CarParts.size(), false);
  for (CarPartBase* part : parts) {
    auto it = session.CarParts.begin();
    for (; it != session.CarParts.end(); ++it)
      if (!used[it - session.CarParts.begin()] && it->ID == part->ID) break;
    if (it != session.CarParts.end()) used[it - session.CarParts.begin()] = true;
    if (it == session.CarParts.end()) {
      Log::Info("Cannot find part with ID " + part->ID);
      continue;
    }
    if (it->Placed) {
      part->AttachedID = it->AttachedID;
      part->Place(false);
    } else if (!part->PrePlaced) {
      SetPose(part->GetTransform(), it->ObjectData);
    }
  }
  // Records no scene part answers are parts made during play (loot, a spare
  // fitted or lying about): made again from the part's template.
  PropsManager* props = PropsManager::Instance();
  for (size_t i = 0; i < session.CarParts.size(); ++i) {
    if (used[i]) continue;
    const YG::CarPartData& record = session.CarParts[i];
    CarPartBase* partTemplate = props ? props->GetCarPart(record.ID) : nullptr;
    if (!partTemplate) {
      Log::Warning("[Load] Car part template " + record.ID + " is not found; the part is not restored");
      continue;
    }
    GameObject* copy = Instantiate(partTemplate->GetGameObject(), record.ObjectData.Position,
                                   UsableRotation(record.ObjectData.Rotation));
    CarPartBase* part = copy ? copy->GetComponent<CarPartBase>() : nullptr;
    if (!part) continue;
    if (record.Placed) {
      part->AttachedID = record.AttachedID;
      part->Place(false);
      if (part->IsPlaced()) continue;
      Log::Warning("[Load] Car part " + record.ID + " finds no free slot " + record.AttachedID + "; it lies loose");
    }
    copy->AddComponent<BodySaver>();
    _madeByRestore.emplace_back(copy);
  }
}

void SaveManager::RestoreSegments(const YG::MSession& session) {
  SegmentSpawner* spawner = SegmentSpawner::Instance();
  if (!spawner) return;
  std::vector<IVec2> cells;
  for (const YG::SegmentData& record : session.Segments) {
    // A cell holds one segment: a hand-edited file listing one twice would lay two roads over each other.
    if (std::find(cells.begin(), cells.end(), record.Position) != cells.end()) {
      Log::Warning(fmt::format("[Load] Segment cell ({}, {}) is listed twice; the later {} is skipped",
                               record.Position.x, record.Position.y, record.ID));
      continue;
    }
    const size_t before = spawner->Segments().size();
    spawner->Spawn(record, false);
    if (spawner->Segments().size() == before) {
      Log::Warning(fmt::format("[Load] Segment template {} is not found; cell ({}, {}) is not restored", record.ID,
                               record.Position.x, record.Position.y));
      continue;
    }
    cells.push_back(record.Position);
    // The items laid in the segment by hand were saved with the rest (moved,
    // taken or used up): the saved records stand for them, so the copies the
    // segment brings again would double them at every continue.
    if (Segment* segment = spawner->Segments().back().Get())
      for (Item* item : segment->GetGameObject()->GetComponentsInChildren<Item>()) {
        const RObject* mark = item->GetGameObject()->GetComponent<RObject>();
        if (mark && mark->SaveOnlyPosition()) continue;  // matched by its id instead
        Destroy(item->GetGameObject());
      }
  }
}

namespace {

// The cell whose ground lies under a position: a segment's ground is centred
// on its cell's origin.
IVec2 GroundCell(const SegmentSpawner& spawner, const Vec3& p) {
  const float size = static_cast<float>(spawner.SegmentSize());
  return {static_cast<int>(std::lround(p.x / size)), static_cast<int>(std::lround(p.z / size))};
}

// A body lying on its own in the world: not part of a car or the player, not
// held still by something else already.
bool IsLooseBody(const Rigidbody* body) {
  if (!body || body->IsKinematic()) return false;
  const GameObject* go = body->GetGameObject();
  if (!go->ActiveInHierarchy() || go->GetTransform()->Parent()) return false;
  return !go->GetComponent<CarControllerV2>() && !go->GetComponent<FPSController>();
}

}  // namespace

void SaveManager::HandMadeObjectsToSegments() {
  SegmentSpawner* spawner = SegmentSpawner::Instance();
  std::vector<Ref<GameObject>> made = std::move(_madeByRestore);
  _madeByRestore.clear();
  if (!spawner) return;
  for (const Ref<GameObject>& ref : made) {
    GameObject* go = ref.Get();
    if (!go || go->GetTransform()->Parent()) continue;  // fitted on a car, or gone
    const IVec2 cell = GroundCell(*spawner, go->GetTransform()->Position());
    for (const Ref<Segment>& s : spawner->Segments()) {
      Segment* segment = s.Get();
      if (!segment || segment->GridPos != cell) continue;
      if (auto* loot = segment->GetGameObject()->GetComponentInChildren<CollectionSpawner>(true)) loot->Adopt(go);
      break;
    }
  }
}

void SaveManager::RestBodiesWithoutGround() {
  SegmentSpawner* spawner = SegmentSpawner::Instance();
  if (!spawner) return;
  for (Rigidbody* body : FindObjectsOfType<Rigidbody>()) {
    if (!IsLooseBody(body)) continue;
    if (spawner->IsSegmentActive(GroundCell(*spawner, body->GetTransform()->Position()))) continue;
    body->SetIsKinematic(true);
    _resting.emplace_back(body);
  }
}

void SaveManager::OnSegmentUnloaded(IVec2 cell) {
  SegmentSpawner* spawner = SegmentSpawner::Instance();
  if (!spawner || !_isGame) return;
  for (Rigidbody* body : FindObjectsOfType<Rigidbody>()) {
    if (!IsLooseBody(body) || GroundCell(*spawner, body->GetTransform()->Position()) != cell) continue;
    body->SetIsKinematic(true);
    _resting.emplace_back(body);
  }
}

void SaveManager::OnSegmentLoaded(Segment* segment) {
  SegmentSpawner* spawner = SegmentSpawner::Instance();
  if (!spawner || !segment || _resting.empty()) return;
  std::erase_if(_resting, [&](const Ref<Rigidbody>& ref) {
    Rigidbody* body = ref.Get();
    if (!body) return true;
    if (GroundCell(*spawner, body->GetTransform()->Position()) != segment->GridPos) return false;
    body->SetIsKinematic(false);
    return true;
  });
}

void SaveManager::RestoreTimeOfDay(const YG::MSession& session) {
  // The first rendered frame shows the saved hour: no transition to watch.
  Sky& sky = Runtime::Get().Service<Sky>();
  sky.TransitionTo(session.TimeOfDay, 0);
  sky.SetHour(session.TimeOfDay);
  sky.RefreshLighting();
}

}  // namespace Rustwind
