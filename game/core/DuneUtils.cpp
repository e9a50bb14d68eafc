/*
 * Gives components static helpers that keep no state between calls. The delayed calls move an
 * action into a routine that a host component runs until its wait is over. The random pickers turn
 * one draw into an index by walking a list of floats, one scaling the list by its sum first and
 * the other using it as it stands.
 */
#include "game/core/DuneUtils.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Rustwind {

using namespace Engine;

void DuneUtils::Invoke(Component* mb, Action f, float delay) {
  if (!Alive(mb)) return;
  mb->StartRoutine(InvokeRoutine(std::move(f), delay));
}

// f is taken by value so that the routine's own frame holds it; the caller has returned by the
// time the wait ends.
Routine DuneUtils::InvokeRoutine(Action f, float delay) {
  co_await WaitSeconds(delay);
  f();
}

Routine DuneUtils::InvokeRoutine(Component* mb, Action f, float delay) {
  co_await mb->StartRoutine(WaitForRealTime(delay));
  f();
}

void DuneUtils::InvokeAfterFrame(Component* mb, Action f) { mb->StartRoutine(InvokeAfterFrameRoutine(std::move(f))); }

Routine DuneUtils::InvokeAfterFrameRoutine(Action f) {
  co_await NextFixedStep{};
  f();
}

Routine DuneUtils::WaitForRealTime(float delay) {
  const double end = Time::RealtimeSinceStartup() + delay;
  while (Time::RealtimeSinceStartup() < end) co_await NextFrame{};
}

void DuneUtils::DestroyAllChildren(Transform* target) {
  // Counting down keeps the indices still to visit valid whether or not a destroyed child leaves
  // the list at once.
  for (int i = target->ChildCount() - 1; i >= 0; --i) Destroy(target->GetChild(i)->GetGameObject());
}

void DuneUtils::AddTagRecursively(GameObject* go, const std::string& tag) {
  go->SetTag(tag);
  for (Transform* child : go->GetTransform()->Children()) AddTagRecursively(child->GetGameObject(), tag);
}

void DuneUtils::SetGlobalScale(Transform* transform, const Vec3& globalScale) {
  // With a local scale of 1, the world scale read next is what the parents alone contribute. Under
  // a parent scaled by 2, a wanted 3 gives a local 1.5; no axis of the parents' scale may be 0.
  transform->SetLocalScale(Vec3(1.0f));
  const Vec3 world = transform->LossyScale();
  transform->SetLocalScale(globalScale / world);
}

int DuneUtils::GetRandomWeightedIndex(std::span<const float> weights) {
  if (weights.empty()) return -1;
  float sum = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    const float w = weights[i];
    if (std::isinf(w) && w > 0) return static_cast<int>(i);
    if (w >= 0 && !std::isnan(w)) sum += w;
  }
  const float r = Random::Value();
  float total = 0;
  int lastPositive = -1;
  for (size_t i = 0; i < weights.size(); ++i) {
    const float w = weights[i];
    // Skips the weights the sum left out, and zeros too, so a draw of exactly 0 cannot pick an
    // entry of zero weight.
    if (w <= 0 || std::isnan(w)) continue;
    lastPositive = static_cast<int>(i);
    // Weights 1 and 3 become shares 0.25 and 0.75: a draw of 0.6 passes index 0 and stops at index
    // 1.
    total += w / sum;
    if (r <= total) return lastPositive;
  }
  // Rounding can leave the shares' sum just under 1 (twelve equal weights add
  // up to 0.99999988): a draw beyond it belongs to the last usable weight.
  return lastPositive;
}

int DuneUtils::PickOne(std::span<const float> prob) {
  if (prob.empty()) return -1;  // nothing to pick from, and nothing drawn
  return PickOne(prob, Random::Value());
}

int DuneUtils::PickOne(std::span<const float> prob, float r) {
  if (prob.empty()) return -1;
  int index = -1;
  while (r > 0) {
    if (index + 1 >= static_cast<int>(prob.size())) break;  // ran out: the last index
    ++index;
    // Entries are used unscaled, so they should add up to 1. With 0.2, 0.5, 0.3 and r = 0.6, r
    // goes to 0.4, then to -0.1, and index 1 is picked.
    r -= prob[static_cast<size_t>(index)];
  }
  return index < 0 ? 0 : index;
}

std::shared_ptr<Texture2D> DuneUtils::LoadTexture(const std::string& filePath) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(filePath, ec)) return nullptr;
  std::ifstream in(filePath, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto texture = std::make_shared<Texture2D>(2, 2);
  if (!texture->LoadImage(bytes)) return nullptr;
  return texture;
}

std::shared_ptr<Sprite> DuneUtils::LoadNewSprite(const std::string& filePath, float pixelsPerUnit,
                                                 SpriteMeshType spriteType) {
  auto texture = LoadTexture(filePath);
  if (!texture) {
    Log::Error("[DuneUtils] LoadNewSprite: cannot load " + filePath);
    return nullptr;
  }
  return ConvertTextureToSprite(std::move(texture), pixelsPerUnit, spriteType);
}

std::shared_ptr<Sprite> DuneUtils::ConvertTextureToSprite(std::shared_ptr<Texture2D> texture, float pixelsPerUnit,
                                                          SpriteMeshType spriteType) {
  // The size has to be read before the texture is moved into the call below.
  const Rect rect{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
  return Sprite::Create(std::move(texture), rect, Vec2(0, 0), pixelsPerUnit, 0, spriteType);
}

namespace {
// Fixed-point text of v with at most maxDecimals decimals (trailing zeros
// dropped), halves rounded away from zero, optional "," groups.
std::string FormatNumber(double v, int maxDecimals, bool groups) {
  const bool negative = v < 0;
  double scale = 1;
  for (int i = 0; i < maxDecimals; ++i) scale *= 10;
  // Rounding before the split lets a carry reach the whole part: 1.999 with two decimals becomes
  // 200, hence 2. For 1.05 the fraction is 5, which is padded to 05 below.
  const auto scaled = static_cast<int64_t>(std::round(std::fabs(v) * scale));
  const int64_t whole = scaled / static_cast<int64_t>(scale);
  int64_t frac = scaled % static_cast<int64_t>(scale);
  const std::string plain = std::to_string(whole);
  std::string out = negative ? "-" : "";
  for (size_t i = 0; i < plain.size(); ++i) {
    if (groups && i > 0 && (plain.size() - i) % 3 == 0) out += ',';
    out += plain[i];
  }
  if (frac > 0) {
    std::string f = std::to_string(frac);
    while (f.size() < static_cast<size_t>(maxDecimals)) f = "0" + f;
    while (!f.empty() && f.back() == '0') f.pop_back();
    out += '.';
    out += f;
  }
  return out;
}
}  // namespace

std::string DuneUtils::KiloFormat(int num) {
  // 64-bit magnitude: the most negative int has no 32-bit absolute value.
  const int64_t m = std::llabs(static_cast<int64_t>(num));
  const double s = num < 0 ? -1.0 : 1.0;
  // Tiers are tested from the largest down and rounding follows the choice, so even this one needs
  // grouping: 2147483647 gives 2,147M.
  if (m >= 100000000) return FormatNumber(static_cast<double>(m) / 1000000.0 * s, 0, true) + "M";
  if (m >= 1000000) return FormatNumber(static_cast<double>(m) / 1000000.0 * s, 2, false) + "M";
  if (m >= 100000) return FormatNumber(static_cast<double>(m) / 1000.0 * s, 0, true) + "K";
  if (m >= 10000) return FormatNumber(static_cast<double>(m) / 1000.0 * s, 2, false) + "K";
  return FormatNumber(num, 0, true);
}

}  // namespace Rustwind
