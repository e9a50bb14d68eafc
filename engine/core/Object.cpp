/*
 * Gives objects increasing ids from 1 and a handle that their destructor clears.
 */
#include "engine/core/Object.h"

namespace Engine {

namespace {
int32_t g_nextInstanceId = 1;
}

Object::Object() : instanceId_(g_nextInstanceId++), handle_(std::make_shared<ObjectHandle>()) {
  handle_->object = this;
}

Object::~Object() { handle_->object = nullptr; }

}  // namespace Engine
