#include "engine/nav/NavMeshAgent.h"

namespace Engine {

// Placeholder until the navigation mesh exists: no agent is ever on it.
bool NavMeshAgent::IsOnNavMesh() const { return false; }
bool NavMeshAgent::SetDestination(const Vec3&) { return false; }
float NavMeshAgent::RemainingDistance() const { return 0.0f; }
bool NavMeshAgent::Warp(const Vec3&) { return false; }

}  // namespace Engine
