// The records of the CAD import program and its command line: whole streams decode to what was
// written, and every stream that is cut short or breaks a rule is caught.
#include "import/cad/cad_frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vx::test {
namespace {

std::string Length(uint32_t n) {
  std::string s;
  for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((n >> (8 * k)) & 0xff));
  return s;
}

std::string Record(uint8_t tag, const std::string& payload) {
  return std::string(1, static_cast<char>(tag)) + Length(static_cast<uint32_t>(payload.size())) +
         payload;
}

// A stream of every kind of record, ending with its result.
std::string Stream() {
  std::string s;
  AppendMessageFrame(s, "Start part Bolt");
  AppendFacetFrame(s, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0.5f, -1, 1e30f});
  AppendMessageFrame(s, "End part");
  AppendResultFrame(s, {TCADImportStatus::Failed, "why", "warned"});
  return s;
}

// Decodes `bytes` fed in pieces of `piece` bytes: the records as texts, then "need more",
// "malformed" or "end" and whether a record was left unfinished.
std::vector<std::string> Decode(const std::string& bytes, size_t piece) {
  TFrameDecoder decoder;
  std::vector<std::string> out;
  TFrame frame;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    decoder.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    for (;;) {
      const TFrameRead read = decoder.Next(frame);
      if (read == TFrameRead::Malformed) {
        out.push_back("malformed");
        return out;
      }
      if (read == TFrameRead::NeedMore) break;
      switch (frame.Tag) {
        case TFrameTag::Message:
          out.push_back("message " + frame.Text);
          break;
        case TFrameTag::Facet:
          out.push_back("facet " + std::to_string(frame.Facet.X1) + " " +
                        std::to_string(frame.Facet.Blue));
          break;
        case TFrameTag::Result:
          out.push_back("result " + std::to_string(static_cast<int>(frame.Result.Status)) + " " +
                        frame.Result.Message + "|" + frame.Result.Warning);
          break;
      }
    }
  }
  out.push_back(decoder.Ended() ? "end" : decoder.MidRecord() ? "mid-record" : "need more");
  return out;
}

const std::vector<std::string> kWhole = {"message Start part Bolt",
                                         "facet 1.000000 " + std::to_string(1e30f),
                                         "message End part", "result 2 why|warned", "end"};

TEST(CadFrames, AWholeStreamDecodesToWhatWasWrittenInPiecesOfAnySize) {
  const std::string s = Stream();
  for (size_t piece : {size_t{1}, size_t{2}, size_t{5}, size_t{7}, s.size()}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(Decode(s, piece), kWhole);
  }
}

TEST(CadFrames, EveryPrefixOfAStreamEndsWithoutItsResult) {
  const std::string s = Stream();
  for (size_t n = 0; n < s.size(); ++n) {
    SCOPED_TRACE(n);
    // A buffer of exactly the prefix's size, so a read beyond it is caught by the sanitizers.
    const std::string prefix = s.substr(0, n);
    const std::vector<std::string> out = Decode(prefix, 3);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(out.back() == "need more" || out.back() == "mid-record") << out.back();
    // Cut inside a record: the decoder knows a record was left unfinished.
    const bool at_record_start = n == 0 || n == 20 || n == 73 || n == 86;
    EXPECT_EQ(out.back() == "mid-record", !at_record_start) << out.back();
  }
}

TEST(CadFrames, StreamsThatBreakARuleAreRefused) {
  const std::string facet(sizeof(TCADFacet), '\0');
  const std::string result_ok = std::string(1, '\0') + Length(0) + Length(0);
  struct Row {
    const char* name;
    std::string bytes;
  };
  const Row rows[] = {
      {"unknown tag", Record(9, "x")},
      {"tag 0", Record(0, "x")},
      {"unknown tag before its length came", std::string(1, '\x04')},
      {"empty message", Record(1, "")},
      {"message with a zero byte", Record(1, std::string("a\0b", 3))},
      {"message longer than allowed", "\x01" + Length(kMaxFrameText + 1)},
      {"length of 4 GB", "\x01" + Length(0xffffffffu)},
      {"short facet", Record(2, facet.substr(1))},
      {"long facet", Record(2, facet + "x")},
      {"result too short", Record(3, std::string(8, '\0'))},
      {"result with an unknown status", Record(3, "\x03" + Length(0) + Length(0))},
      {"result whose message runs past it", Record(3, std::string(1, '\0') + Length(5) + "ab")},
      {"result whose warning runs past it",
       Record(3, std::string(1, '\0') + Length(0) + Length(9) + "abc")},
      {"result with bytes after its texts", Record(3, result_ok + "x")},
      {"result message longer than allowed",
       Record(3, std::string(1, '\0') + Length(kMaxFrameText + 1) +
                     std::string(kMaxFrameText + 1, 'm') + Length(0))},
      {"a record after the result", Record(3, result_ok) + Record(1, "late")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (size_t piece : {size_t{1}, row.bytes.size()}) {
      const std::vector<std::string> out = Decode(row.bytes, piece);
      EXPECT_EQ(out.back(), "malformed");
    }
  }
  // Once refused, the stream stays refused whatever follows.
  TFrameDecoder decoder;
  TFrame frame;
  const std::string bad = Record(9, "x");
  decoder.Feed(bad.data(), bad.size());
  EXPECT_EQ(decoder.Next(frame), TFrameRead::Malformed);
  const std::string good = Stream();
  decoder.Feed(good.data(), good.size());
  EXPECT_EQ(decoder.Next(frame), TFrameRead::Malformed);
}

TEST(CadFrames, TheWriterKeepsEveryRecordWithinTheRules) {
  std::string s;
  AppendMessageFrame(s, std::string(kMaxFrameText + 10, 'a'));
  AppendMessageFrame(s, "");
  AppendMessageFrame(s, std::string("a\0b", 3));
  AppendResultFrame(s, {TCADImportStatus::Done, std::string(kMaxFrameText + 1, 'm'), ""});
  const std::vector<std::string> out = Decode(s, s.size());
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0], "message " + std::string(kMaxFrameText, 'a'));
  EXPECT_EQ(out[1], "message  ");
  EXPECT_EQ(out[2], "message a b");
  EXPECT_EQ(out[3], "result 0 " + std::string(kMaxFrameText, 'm') + "|");
  EXPECT_EQ(out[4], "end");
}

TEST(CadFrames, TheCommandLineKeepsEveryValueAndAnyFileName) {
  TCADImportArgs args;
  args.ChordHeight = 0.1f;
  args.AngleTolerance = 15;
  args.MaxEdgeLength = 1e-7f;
  args.MaxAspectRatio = 3.3333333f;
  args.ReadBlanked = 1;
  args.MemoryLimitMB = 600;
  for (const char* name : {"a.stp", "-x.stp", "--import", "two words $(rm -rf x) 'q'\n\"\\.igs",
                           "/tmp/\xc3\xa9t\xc3\xa9.step"}) {
    SCOPED_TRACE(name);
    args.FileName = name;
    std::vector<std::string> words = CADImportArguments(args);
    words.insert(words.begin(), "vx_cadimport");
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    TCADImportArgs back;
    ASSERT_TRUE(ParseCADImportArguments(static_cast<int>(argv.size()), argv.data(), back));
    EXPECT_EQ(back.FileName, name);
    EXPECT_EQ(std::memcmp(&back.ChordHeight, &args.ChordHeight, sizeof(float)), 0);
    EXPECT_EQ(back.AngleTolerance, args.AngleTolerance);
    EXPECT_EQ(back.MaxEdgeLength, args.MaxEdgeLength);
    EXPECT_EQ(back.MaxAspectRatio, args.MaxAspectRatio);
    EXPECT_EQ(back.ReadBlanked, 1);
    EXPECT_EQ(back.CreateBreps, 0);
    EXPECT_EQ(back.MemoryLimitMB, 600);
  }
  struct Row {
    const char* name;
    std::vector<const char*> argv;
  };
  const Row rows[] = {
      {"nothing", {"vx_cadimport"}},
      {"no switch", {"vx_cadimport", "x", "0", "0", "0", "0", "0", "0", "64", "a.stp"}},
      {"a word for a number",
       {"vx_cadimport", "--import", "one", "0", "0", "0", "0", "0", "64", "a"}},
      {"not a number", {"vx_cadimport", "--import", "nan", "0", "0", "0", "0", "0", "64", "a"}},
      {"a flag of 2", {"vx_cadimport", "--import", "0", "0", "0", "0", "2", "0", "64", "a"}},
      {"no memory limit", {"vx_cadimport", "--import", "0", "0", "0", "0", "0", "0", "0", "a"}},
      {"a memory limit in words",
       {"vx_cadimport", "--import", "0", "0", "0", "0", "0", "0", "4G", "a"}},
      {"no file name", {"vx_cadimport", "--import", "0", "0", "0", "0", "0", "0", "64", ""}},
      {"one too many", {"vx_cadimport", "--import", "0", "0", "0", "0", "0", "0", "64", "a", "b"}},
      {"the file name for the limit",
       {"vx_cadimport", "--import", "0", "0", "0", "0", "0", "0", "a"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TCADImportArgs back;
    EXPECT_FALSE(ParseCADImportArguments(static_cast<int>(row.argv.size()), row.argv.data(), back));
  }
}

}  // namespace
}  // namespace vx::test
