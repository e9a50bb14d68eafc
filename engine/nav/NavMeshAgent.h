#pragma once
// Moves its object over the navigation mesh toward a destination, steering
// around what the mesh leaves out (walls, rocks, cars parked as scenery).

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

namespace NavDetail {
struct AgentState;
}

class NavMeshAgent : public Component {
  RW_COMPONENT(NavMeshAgent)
 public:
  static void Reflect(FieldList<NavMeshAgent>& f) {
    f.Add("speed", &NavMeshAgent::speed);
    f.Add("angularSpeed", &NavMeshAgent::angularSpeed);
    f.Add("acceleration", &NavMeshAgent::acceleration);
    f.Add("stoppingDistance", &NavMeshAgent::stoppingDistance);
    f.Add("radius", &NavMeshAgent::radius);
    f.Add("height", &NavMeshAgent::height);
  }

  float speed = 3.5f;           ///< metres per second at full pace
  float angularSpeed = 120.0f;  ///< degrees per second of turning toward the path
  float acceleration = 8.0f;    ///< metres per second squared
  float stoppingDistance = 0.0f;
  float radius = 0.4f;
  float height = 1.8f;

  // Whether the agent stands on a loaded tile of the mesh.
  bool IsOnNavMesh() const;
  // Plans a path to the nearest mesh point of `target`; false when off the mesh.
  // Cheap when called every frame: a target that moved a little drags the end
  // of the path along; only a larger move or a changed mesh plans again.
  bool SetDestination(const Vec3& target);
  Vec3 Destination() const { return _destination; }
  // A stopped agent keeps its path but does not move.
  void SetStopped(bool stopped) { _stopped = stopped; }
  bool IsStopped() const { return _stopped; }
  Vec3 Velocity() const { return _velocity; }
  bool HasPath() const { return !_corners.empty(); }
  // The straight path's corners, from the agent's position to the destination.
  const std::vector<Vec3>& PathCorners() const { return _corners; }
  // Along the path's corners; 0 without a path.
  float RemainingDistance() const;
  // Puts the agent somewhere else without walking there (and drops its path);
  // false, leaving it where it is, when there is no mesh there.
  bool Warp(const Vec3& position);

  NavMeshAgent();
  ~NavMeshAgent() override;

 protected:
  void OnDisable() override;
  void Update() override;

  Vec3 _destination{0.0f};
  Vec3 _velocity{0.0f};
  std::vector<Vec3> _corners;
  bool _stopped = false;

 private:
  // Brings the agent's hold on the mesh up to date (tiles come and go, the
  // origin moves, the object is moved from outside); true when on the mesh.
  bool Sync();
  bool Replan(const Vec3& localTarget);
  void RefreshCorners();
  void DropFromMesh();
  void WritePose(float dt);

  std::unique_ptr<NavDetail::AgentState> _nav;
};

}  // namespace Engine
