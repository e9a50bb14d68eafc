#pragma once
// The contract of a game object that produces and accepts one save record.

namespace Rustwind {

template <class T>
class ISaveObject {
 public:
  virtual ~ISaveObject() = default;
  // A record describing the object now.
  virtual T GetData() = 0;
  // Applies a record to the object.
  virtual void SetData(const T& data) = 0;
};

}  // namespace Rustwind

namespace YG {
// The records and the interface are used together; reachable from both namespaces.
using Rustwind::ISaveObject;
}  // namespace YG
