// Contact pairs: found from Bullet's manifolds after each step, kept with both
// colliders, and reported to the listeners as they enter, stay and exit.
#include "engine/core/GameObject.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace Engine::PhysicsDetail {

namespace {
// Touching thresholds on Bullet's signed contact distance (m).
constexpr float kTouchDistance = 0.005f;
// Distances are negative when shapes penetrate. Solid pairs count as touching across a gap of up
// to 5 mm, while triggers need contact or overlap.
constexpr float kTriggerTouchDistance = 0.0f;
}  // namespace

ContactEvent ContactEvent::Of(const PairState& ps, Phase phase, bool withContacts) {
  ContactEvent e;
  // Adds the phase to the first kind of the group, so the trigger and collision kinds must each
  // follow the order of Phase.
  e.kind = static_cast<Kind>(static_cast<int>(ps.trigger ? TriggerEnter : CollisionEnter) + static_cast<int>(phase));
  e.a = ps.a->collider;
  e.b = ps.b->collider;
  if (ps.a->body) e.bodyA = ps.a->body->rb;
  if (ps.b->body) e.bodyB = ps.b->body->rb;
  if (withContacts) e.contacts = ps.contacts;
  e.relativeVelocity = ps.relativeVelocity;
  return e;
}

// Empties the contact points between two objects but leaves the manifolds with their algorithm.
// Objects without a broadphase proxy, or a pair that has no algorithm yet, have nothing to clear.
void ClearManifolds(btCollisionWorld& world, const btCollisionObject* a, const btCollisionObject* b) {
  btBroadphaseProxy* pa = const_cast<btCollisionObject*>(a)->getBroadphaseHandle();
  btBroadphaseProxy* pb = const_cast<btCollisionObject*>(b)->getBroadphaseHandle();
  if (!pa || !pb) return;
  btBroadphasePair* pair = world.getPairCache()->findPair(pa, pb);
  if (!pair || !pair->m_algorithm) return;
  btManifoldArray manifolds;
  pair->m_algorithm->getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
}

void ContactTracker::Gather(btDispatcher& dispatcher, const WorldImpl& w, std::vector<ContactEvent>& events) {
  // Pairs seen in this pass get the new stamp; the sweep at the end takes an older stamp to mean
  // that contact was lost.
  ++stamp_;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const bool trig = IsTriggerObject(o0) || IsTriggerObject(o1);
    const float limit = trig ? kTriggerTouchDistance : kTouchDistance;
    // Points of one manifold nearly always name the same two colliders: the
    // pair is looked up once for a run of them.
    ColliderState* last0 = nullptr;
    ColliderState* last1 = nullptr;
    PairState* ps = nullptr;
    bool swap = false;
    for (int j = 0; j < np; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > limit) continue;
      ColliderState* s0 = ColliderAt(o0, p.m_index0);
      ColliderState* s1 = ColliderAt(o1, p.m_index1);
      // The !last0 test forces a lookup on the first point, when both cached pointers are still
      // null.
      if (s0 != last0 || s1 != last1 || !last0) {
        last0 = s0;
        last1 = s1;
        ps = nullptr;
        // Leaving ps null here also makes the rest of the run skip cheaply at the test below.
        // Parts of one body, and two colliders without a body, never form a pair.
        if (!s0 || !s1 || s0->body == s1->body || !w.CollidersAllowed(s0, s1)) continue;
        // Side a is the collider with the lower instance id, whichever order Bullet lists the
        // objects in, so the reported sides stay the same from step to step.
        swap = s0->collider->GetInstanceID() > s1->collider->GetInstanceID();
        ps = &FindOrAddPair(swap ? s1 : s0, swap ? s0 : s1);
        // Runs once per pair and step. One pair can show up in several runs or manifolds, and
        // clearing the contacts again would lose points already gathered.
        if (ps->stamp != stamp_) {
          ps->stamp = stamp_;
          ps->trigger = s0->collider->IsTrigger() || s1->collider->IsTrigger();
          // A touching pair at rest sends nothing this step: its points stay as last reported.
          const bool aAwake = ps->a->body && ps->a->body->body->isActive();
          const bool bAwake = ps->b->body && ps->b->body->body->isActive();
          ps->quiet = ps->touching && !aAwake && !bAwake;
          if (!ps->quiet) {
            ps->contacts.clear();
            const btVector3 va = ps->a->body ? ps->a->body->preStepVelocity : btVector3(0, 0, 0);
            const btVector3 vb = ps->b->body ? ps->b->body->preStepVelocity : btVector3(0, 0, 0);
            // Velocity of b as seen from a, from the stored pre-step values, since the solver has
            // already altered the current ones. With a moving at 3 along X and b static, this is
            // -3 along X.
            ps->relativeVelocity = ToGlm(vb - va);
          }
        }
      }
      // Triggers keep no points, and a solid pair stops at 16 however many manifolds it spans.
      if (!ps || ps->trigger || ps->quiet || ps->contacts.size() >= 16) continue;
      ContactPoint cp;
      // Bullet's normal points from body1 toward body0.
      const btVector3 normalToward0 = p.m_normalWorldOnB;
      // The stored normal points toward side a. Without a swap a is body0 and Bullet's normal
      // fits; with one a is body1, so it is negated. The point is likewise taken on a's surface.
      cp.normal = ToGlm(swap ? -normalToward0 : normalToward0);
      cp.point = w.origin.ToWorld(swap ? p.getPositionWorldOnB() : p.getPositionWorldOnA());
      cp.separation = p.getDistance();
      cp.thisCollider = ps->a->collider;
      cp.otherCollider = ps->b->collider;
      ps->contacts.push_back(std::move(cp));
    }
  }
  // Turns stamps into phases: current and not yet touching is Enter, current and touching is Stay,
  // and not current is Exit.
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    PairState& ps = it->second;
    const bool current = ps.stamp == stamp_;
    ContactEvent::Phase phase = ContactEvent::Exit;
    if (current && !ps.touching) {
      ps.touching = true;
      phase = ContactEvent::Enter;
    } else if (current) {
      // Resting pairs of sleeping or static objects send no stay reports.
      if (ps.quiet) {
        ++it;
        continue;
      }
      phase = ContactEvent::Stay;
    }
    events.push_back(ContactEvent::Of(ps, phase, true));
    // Advance before erasing, because ErasePair destroys the element the iterator stands on. The
    // event above has already copied what it needs.
    ++it;
    if (!current) ErasePair(ps);
  }
}

// A pair is listed with both colliders, so removing one visits only its own pairs.
PairState& ContactTracker::FindOrAddPair(ColliderState* a, ColliderState* b) {
  const uint64_t key = CollisionFilter::PairKey(static_cast<uint32_t>(a->collider->GetInstanceID()),
                                                static_cast<uint32_t>(b->collider->GetInstanceID()));
  // Both colliders keep raw pointers to the map's element, so elements must not move while the
  // pair exists.
  auto [it, added] = pairs_.try_emplace(key);
  PairState& ps = it->second;
  if (added) {
    ps.key = key;
    ps.a = a;
    ps.b = b;
    ps.slotA = a->pairs.size();
    a->pairs.push_back(&ps);
    ps.slotB = b->pairs.size();
    b->pairs.push_back(&ps);
  }
  return ps;
}

// Removes the pair from both lists in constant time by moving the last entry into the freed slot.
// Erasing P from [P, Q, R] leaves [R, Q], and R's slot for that collider becomes 0. R may hold the
// collider on either side, hence the choice between slotA and slotB. The reference ps is dead
// after the final erase.
void ContactTracker::ErasePair(PairState& ps) {
  auto unlist = [](ColliderState* s, size_t slot) {
    PairState* last = s->pairs.back();
    s->pairs[slot] = last;
    (last->a == s ? last->slotA : last->slotB) = slot;
    s->pairs.pop_back();
  };
  unlist(ps.a, ps.slotA);
  unlist(ps.b, ps.slotB);
  pairs_.erase(ps.key);
}

// Ends the collider's pairs at once instead of waiting for the next Gather. ErasePair shortens the
// list each time round, which ends the loop. These exits carry no contact points.
void ContactTracker::ExitPairsOf(ColliderState* s, std::vector<ContactEvent>& events) {
  while (!s->pairs.empty()) {
    PairState& ps = *s->pairs.back();
    if (ps.touching) events.push_back(ContactEvent::Of(ps, ContactEvent::Exit, false));
    ErasePair(ps);
  }
}

namespace {
// Listeners on the collider's object and on its body's object, each once.
void CollectListeners(Collider* c, Rigidbody* body, std::vector<Ref<Component>>& out) {
  // Refs are collected before any callback runs, because a callback may destroy components or
  // change the object's component list.
  out.clear();
  auto add = [&out](GameObject* o) {
    for (auto& comp : o->Components())
      if (dynamic_cast<IContactListener*>(comp.get()) && comp->IsActiveAndEnabled()) out.emplace_back(comp.get());
  };
  add(c->GetGameObject());
  if (body && body->GetGameObject() != c->GetGameObject()) add(body->GetGameObject());
}

// Reports one event from one collider's point of view. Events are stored from side a, so for side
// b the velocity and normals are negated and the colliders swapped: each listener sees normals
// pointing toward its own side.
void DeliverSide(const ContactEvent& e, bool sideA, std::vector<Ref<Component>>& listeners) {
  Collider* self = sideA ? e.a.Get() : e.b.Get();
  Collider* other = sideA ? e.b.Get() : e.a.Get();
  Rigidbody* selfBody = sideA ? e.bodyA.Get() : e.bodyB.Get();
  Rigidbody* otherBody = sideA ? e.bodyB.Get() : e.bodyA.Get();
  if (!self || !other) return;
  CollectListeners(self, selfBody, listeners);
  if (listeners.empty()) return;
  Collision col;
  const bool trigger = e.kind == ContactEvent::TriggerEnter || e.kind == ContactEvent::TriggerStay ||
                       e.kind == ContactEvent::TriggerExit;
  if (!trigger) {
    col.collider = other;
    col.rigidbody = otherBody;
    col.transform = otherBody ? otherBody->GetTransform() : other->GetTransform();
    col.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
    col.contacts = e.contacts;
    if (!sideA)
      for (auto& cp : col.contacts) {
        cp.normal = -cp.normal;
        std::swap(cp.thisCollider, cp.otherCollider);
      }
  }
  for (auto& ref : listeners) {
    Component* comp = ref.Get();
    // Checked for each listener, since the one before may have destroyed this component or the
    // other collider.
    if (!comp || !Alive(other)) continue;
    auto* l = dynamic_cast<IContactListener*>(comp);
    switch (e.kind) {
      case ContactEvent::TriggerEnter: l->OnTriggerEnter(other); break;
      case ContactEvent::TriggerStay: l->OnTriggerStay(other); break;
      case ContactEvent::TriggerExit: l->OnTriggerExit(other); break;
      case ContactEvent::CollisionEnter: l->OnCollisionEnter(col); break;
      case ContactEvent::CollisionStay: l->OnCollisionStay(col); break;
      case ContactEvent::CollisionExit: l->OnCollisionExit(col); break;
    }
  }
}
}  // namespace

// Exits are let through even when a collider has no state any more, as after ExitPairsOf;
// DeliverSide still drops them if either collider is gone. The list must not grow while this loop
// runs.
void ContactTracker::Deliver(std::vector<ContactEvent>& events) {
  if (events.empty()) return;
  std::vector<Ref<Component>> listeners;
  for (const ContactEvent& e : events) {
    const bool exit = e.kind == ContactEvent::TriggerExit || e.kind == ContactEvent::CollisionExit;
    // A collider removed by an earlier report already sent its exits.
    if (!exit && (!e.a || !e.b || !e.a->StateInternal() || !e.b->StateInternal())) continue;
    DeliverSide(e, true, listeners);
    DeliverSide(e, false, listeners);
  }
}
}  // namespace Engine::PhysicsDetail
