/*
 * Drops a box for 150 steps and checks that it settles on the ground.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

using namespace Engine;
using namespace PhysicsTest;

TEST(PhysicsBodies, BoxFallsOntoGround) {
  Runtime rt;
  Ground();
  Rigidbody* rb = Box({0, 3, 0});
  Steps(rt, 150);
  EXPECT_NEAR(rb->GetTransform()->Position().y, 0.5f, 0.05f);
}
