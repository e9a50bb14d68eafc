#pragma once
// Captures the running game scene into the session record and has the
// platform layer write it (the autosave, the pause menu, developer tools), and
// restores a saved session when the game scene loads to continue it.
//
// The object survives scene loads; a copy that comes with a later scene
// removes itself, so the flag that carries "continue" across the load and the
// autosave timer belong to one instance for the whole run.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "game/core/SceneSingleton.h"
#include "game/persistence/SavesYG.h"
#include "game/session/RestoreBounds.h"

namespace Engine {
class Rigidbody;
}

namespace Rustwind {

class Segment;

class SaveManager : public SceneSingletonAuto<SaveManager> {
  RW_COMPONENT(SaveManager)
 public:
  static constexpr int kGameScene = 1;

  bool LoadContinue = false;  ///< the next load of the game scene continues the saved session

  // Captures the session now and writes the file.
  void Save();
  // Brings the next autosave forward (the player moved).
  void InvokeSave();
  // Replaces the session by a fresh one and writes the file.
  void Clear();
  bool HasSave() const;

  void LoadCont();
  void LoadNewGame();
  // Restores the saved session into the loaded game scene.
  void Load();

  // The session as the scene holds it now, built on `previous` (whose cars
  // stay when no car registry exists). No file is written.
  YG::MSession Capture(const YG::MSession& previous) const;

  // Saves the session before the process ends, when the game scene is loaded
  // and its player is alive (a dead player's session would continue dead):
  // closing the game, the end of a scripted run, a termination signal.
  // True when a capture was handed to the writer; the caller waits for it.
  static bool SaveOnQuit();

  float SaveInterval() const { return _saveInterval; }
  // The autosave period in seconds of game time (console `autosave`, for scripted runs).
  void SetSaveInterval(float seconds) { _saveInterval = seconds; }
  float SaveTimer() const { return _saveTimer; }
  bool IsGame() const { return _isGame; }

  static void Reflect(Engine::FieldList<SaveManager>& f) {
    f.Add("_saveInterval", &SaveManager::_saveInterval);
    f.Add("_carTemplates", &SaveManager::_carTemplates);
  }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnSceneLoaded(Engine::Scene& scene);
  static RestoreLimits RestoreLimitsFor(const YG::MSession& session);
  void RestoreCars(const YG::MSession& session);
  void RestorePlayer(const YG::MSession& session);
  void RestorePoses(const YG::MSession& session);
  void RestoreItems(const YG::MSession& session);
  void RestoreCarParts(const YG::MSession& session);
  void RestoreSegments(const YG::MSession& session);
  void RestoreTimeOfDay(const YG::MSession& session);
  // What the restore made lying in a saved segment goes with that segment,
  // as the loot its spawner made would.
  void HandMadeObjectsToSegments();
  // Loose bodies whose ground is gone rest where they lie (kinematic) until a
  // segment is at their cell again; none falls out of the world.
  void RestBodiesWithoutGround();
  void OnSegmentUnloaded(Engine::IVec2 cell);
  void OnSegmentLoaded(Segment* segment);

  float _saveInterval = 10.0f;  ///< seconds of game time between autosaves
  float _saveTimer = 0.0f;
  bool _isGame = false;
  bool _initialized = false;
  bool _primary = false;  ///< this is the instance kept for the run
  int _continuingFrames = 0;  ///< frames until a continued session counts as started
  std::vector<Engine::Ref<Engine::GameObject>> _carTemplates;
  std::unordered_map<std::string, Engine::Ref<Engine::GameObject>> _templateRegistry;
  Engine::EventToken _sceneLoadedToken = 0;
  Engine::EventToken _segmentUnloadedToken = 0;
  Engine::EventToken _segmentLoadedToken = 0;
  std::vector<Engine::Ref<Engine::GameObject>> _madeByRestore;  ///< during Load only
  std::vector<Engine::Ref<Engine::Rigidbody>> _resting;          ///< put to rest by RestBodiesWithoutGround
};

}  // namespace Rustwind
