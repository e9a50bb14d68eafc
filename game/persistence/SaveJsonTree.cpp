/*
 * Turns the save records into a JSON tree, with one small converter per record type. ToJsonTree
 * builds the session from the top down, and records with a pose go through Obj, which uses Vec and
 * Rot. No state is kept between calls. The tree keeps keys in insertion order, so the order of the
 * assignments is the order of the keys in the text.
 */
#include "game/persistence/SaveJsonTree.h"

namespace YG {

namespace {
using Tree = SaveJsonTree;

// Each inner pair starts with a string, so the braces become an object, not an array of arrays.
Tree Vec(const Engine::Vec3& v) { return Tree{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }
Tree Rot(const Engine::Quat& q) { return Tree{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}}; }
Tree Grid(const Engine::IVec2& g) {
  return Tree{{"x", static_cast<std::int64_t>(g.x)}, {"y", static_cast<std::int64_t>(g.y)}};
}

Tree Obj(const ObjectData& d) {
  Tree t = Tree::object();
  t["Position"] = Vec(d.Position);
  t["Rotation"] = Rot(d.Rotation);
  return t;
}

Tree Player(const PlayerData& d) {
  Tree t = Tree::object();
  t["ObjectData"] = Obj(d.ObjectData);
  t["Yaw"] = d.Yaw;
  t["Pitch"] = d.Pitch;
  t["Stamina"] = d.Stamina;
  t["Food"] = d.Food;
  t["Health"] = d.Health;
  t["VehicleId"] = d.VehicleId;
  t["IsInCar"] = d.IsInCar;
  return t;
}

Tree Car(const CarSaveData& d) {
  Tree data = Tree::object();
  data["ObjectData"] = Obj(d.Data.ObjectData);
  data["Fuel"] = d.Data.Fuel;
  Tree t = Tree::object();
  t["UniqueId"] = d.UniqueId;
  t["PrefabId"] = d.PrefabId;
  t["Data"] = std::move(data);
  return t;
}

Tree Item(const ItemData& d) {
  Tree t = Tree::object();
  t["ID"] = d.ID;
  t["ObjectData"] = Obj(d.ObjectData);
  t["SaveOnlyPos"] = d.SaveOnlyPos;
  t["UniqueID"] = d.UniqueID;
  return t;
}

Tree Part(const CarPartData& d) {
  Tree t = Tree::object();
  t["ID"] = d.ID;
  t["AttachedID"] = d.AttachedID;
  t["Placed"] = d.Placed;
  t["ObjectData"] = Obj(d.ObjectData);
  return t;
}

// UniqueID precedes SaveOnlyPos here, the reverse of Item, since each converter follows its
// record's field order.
Tree RObject(const RObjectData& d) {
  Tree t = Tree::object();
  t["ObjectData"] = Obj(d.ObjectData);
  t["UniqueID"] = d.UniqueID;
  t["SaveOnlyPos"] = d.SaveOnlyPos;
  return t;
}

Tree Segment(const SegmentData& d) {
  Tree t = Tree::object();
  t["ID"] = d.ID;
  t["Position"] = Grid(d.Position);
  return t;
}

template <class T, class F>
Tree List(const std::vector<T>& list, F&& each) {
  // Starting from an array makes an empty list come out as [] rather than null.
  Tree a = Tree::array();
  for (const T& e : list) a.push_back(each(e));
  return a;
}
}  // namespace

// A field added to a record reaches the tree only when its converter gets a line too.
SaveJsonTree ToJsonTree(const SavesYG& save) {
  const MSession& s = save.Session;
  Tree session = Tree::object();
  session["HasSave"] = s.HasSave;
  session["CharacterObject"] = Player(s.CharacterObject);
  session["Cars"] = List(s.Cars, Car);
  session["Items"] = List(s.Items, Item);
  session["CarParts"] = List(s.CarParts, Part);
  session["RObjects"] = List(s.RObjects, RObject);
  session["Segments"] = List(s.Segments, Segment);
  session["TimeOfDay"] = s.TimeOfDay;
  Tree root = Tree::object();
  root["Sensitivity"] = save.Sensitivity;
  root["Session"] = std::move(session);
  return root;
}

}  // namespace YG
