#pragma once
// The identity a loot object carries into the save (its unique id and whether
// only its pose is restored). Implemented by the loot registry's object
// component; an item reads it from the component on its own object.

#include <string>

namespace Rustwind {

class ISaveIdentity {
 public:
  virtual ~ISaveIdentity() = default;
  virtual bool SaveOnlyPosition() const = 0;
  virtual const std::string& UniqueID() const = 0;
};

}  // namespace Rustwind
