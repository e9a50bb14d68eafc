// Writing and reading a long session (2,000 items, 200 parts, 100 segments),
// side by side with RapidJSON writing and parsing the same document.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "SaveFixtures.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/SaveJson.h"
#include "game/persistence/SaveJsonTree.h"

#ifdef RW_HAVE_RAPIDJSON
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif

namespace {

const YG::SavesYG& Session() {
  static const YG::SavesYG s = SaveFixtures::Large();
  return s;
}

const std::string& Text() {
  static const std::string t = YG::ToJson(Session());
  return t;
}

void BM_SaveWrite(benchmark::State& state) {
  for (auto _ : state) {
    std::string text = YG::ToJson(Session());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMicrosecond);

void BM_SaveRead(benchmark::State& state) {
  for (auto _ : state) {
    YG::SavesYG s;
    if (!YG::FromJson(Text(), s)) state.SkipWithError("does not read");
    benchmark::DoNotOptimize(s.Session.Items.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_SaveRead)->Unit(benchmark::kMicrosecond);

// The general JSON tree for comparison: what the dedicated writer and reader replace.
void BM_JsonTreeWrite(benchmark::State& state) {
  for (auto _ : state) {
    std::string text = YG::ToJsonTree(Session()).dump();
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_JsonTreeWrite)->Unit(benchmark::kMicrosecond);

void BM_JsonTreeParse(benchmark::State& state) {
  for (auto _ : state) {
    auto tree = YG::SaveJsonTree::parse(Text());
    benchmark::DoNotOptimize(&tree);
  }
}
BENCHMARK(BM_JsonTreeParse)->Unit(benchmark::kMicrosecond);

// The whole save to disk: text, temporary file, flush, rename (the flush
// dominates: it waits for the disk).
void BM_SaveFileSave(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("rustwind-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "save.json").string();
  for (auto _ : state) {
    if (!YG::SaveFile::Save(path, Session())) state.SkipWithError("cannot save");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveFileSave)->Unit(benchmark::kMicrosecond);

#ifdef RW_HAVE_RAPIDJSON
// The same document as a RapidJSON tree. Each float goes in as the double of
// its shortest decimal text, so RapidJSON prints the same digits we do.
const rapidjson::Document& RapidDocument() {
  static rapidjson::Document doc = [] {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseFullPrecisionFlag>(Text().c_str());
    return d;
  }();
  return doc;
}

void BM_RapidJsonWrite(benchmark::State& state) {
  const rapidjson::Document& doc = RapidDocument();
  size_t size = 0;
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    size = buffer.GetSize();
    benchmark::DoNotOptimize(buffer.GetString());
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc.Accept(writer);
  state.counters["bytes"] = static_cast<double>(size);
  // 1 when RapidJSON wrote exactly our text, so both wrote the same document.
  state.counters["same_text"] = std::string_view(buffer.GetString(), buffer.GetSize()) == Text() ? 1 : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_RapidJsonWrite)->Unit(benchmark::kMicrosecond);

void BM_RapidJsonParse(benchmark::State& state) {
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse(Text().c_str(), Text().size());
    if (doc.HasParseError()) state.SkipWithError("does not parse");
    benchmark::DoNotOptimize(&doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
