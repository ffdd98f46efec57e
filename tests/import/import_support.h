// Helpers of the reader and loader tests: a clean program state with hooks bound, a file record
// to read into, temporary files, and plain recounts of what a reader produced.
#pragma once

#include "model/globals.h"
#include "model/hooks.h"
#include "model/vector_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {

inline const std::string kSamples = "/usr/share/assimp/models/";

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A fresh file record 1 for a reader run straight from a test.
  void NewTarget(const std::string& name = "part");
  // Writes `text` into a file of this test's folder and returns its path.
  std::string WriteFile(const std::string& name, const std::string& text);
  std::string Dir() const { return dir_; }
  // Messages shown so far, joined.
  std::string MessagesText() const;
  // Loads every prefix of `text`, as the file `name`, the way File > Load does. Each load ends
  // cleanly: a sound scene of at most `facets` facets is kept, or the scene is left as it was
  // and a message says why. The whole text gives exactly `facets` facets, without a message.
  void ExpectEveryPrefixEndsCleanly(const std::string& name, const std::string& text, int facets);

  TScriptedHooks hooks;

 private:
  std::string dir_;
};

// Facets in the raw list of a file and in all its shells.
int CountFacets(int file_index);
// Area of every facet of the file (raw list and shells), in double precision.
double TotalArea(int file_index);
// Corner positions of the file's facets, in list order.
std::vector<std::array<TVector3, 3>> FacetCorners(int file_index);

}  // namespace vx::test
