// The reader tests' fixtures as fuzz seeds: with the environment variable VX_FUZZ_SEEDS set to a
// folder, a test's folder of fixture files is copied there (into a folder named after the test)
// before it is removed, and each fixture written or read from memory is kept as a file of its own;
// fuzz/make_seeds.sh makes the fuzz targets' seed corpora from them. Without the variable nothing
// happens.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace vx::test {

// The seed folder of the running test, or empty when seeds are not kept.
inline std::filesystem::path TestSeedFolder() {
  const char* seeds = std::getenv("VX_FUZZ_SEEDS");
  if (!seeds || !*seeds) return {};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return std::filesystem::path(seeds) / name;
}

// Keeps `bytes`, a fixture written or read as a file named `name` (no folder), in a folder of its
// own.
inline void KeepSeed(const std::string& name, std::string_view bytes) {
  const std::filesystem::path folder = TestSeedFolder();
  if (folder.empty()) return;
  static int kept = 0;
  std::error_code ec;
  const std::filesystem::path to = folder / ("memory" + std::to_string(++kept));
  std::filesystem::create_directories(to, ec);
  std::ofstream(to / name, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Copies the test's folder of fixture files.
inline void KeepFixturesAsSeeds(const std::string& dir) {
  const std::filesystem::path to = TestSeedFolder();
  if (to.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(to, ec);
  std::filesystem::copy(
      dir, to,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
      ec);
}

}  // namespace vx::test
