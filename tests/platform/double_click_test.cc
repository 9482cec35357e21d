/*
 * Feeds timed input codes to a DoubleClickDetector and compares what classify returns for each
 * with a table. The second of two clicks on one cell becomes a double click if it comes at most
 * 400 ms after the first; the other codes in the table come back unchanged. A double click, a key
 * or the wheel ends the pairing, so the next click counts as a first one.
 */
#include "platform/double_click.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/mouse_event.h"
#include "platform/key_codes.h"

namespace kinlex {
namespace {

using std::chrono::milliseconds;

constexpr int click(int row, int column) { return mouseCode(MouseAction::kClick, row, column); }
constexpr int doubleClick(int row, int column) { return mouseCode(MouseAction::kDoubleClick, row, column); }

struct Input {
  int code;
  int atMs;  // after the start
};

struct Case {
  const char* name;
  std::vector<Input> inputs;
  std::vector<int> expected;
};

TEST(DoubleClickDetectorTest, PairsClicksOnOneCellThatFollowQuickly) {
  const std::vector<Case> cases = {
      {"two quick clicks", {{click(3, 5), 0}, {click(3, 5), 200}}, {click(3, 5), doubleClick(3, 5)}},
      {"at the interval", {{click(3, 5), 0}, {click(3, 5), 400}}, {click(3, 5), doubleClick(3, 5)}},
      {"too slow", {{click(3, 5), 0}, {click(3, 5), 401}}, {click(3, 5), click(3, 5)}},
      {"another cell", {{click(3, 5), 0}, {click(3, 6), 100}}, {click(3, 5), click(3, 6)}},
      {"third click starts over",
       {{click(3, 5), 0}, {click(3, 5), 100}, {click(3, 5), 200}, {click(3, 5), 300}},
       {click(3, 5), doubleClick(3, 5), click(3, 5), doubleClick(3, 5)}},
      {"a key between", {{click(3, 5), 0}, {kKeyDown, 50}, {click(3, 5), 100}}, {click(3, 5), kKeyDown, click(3, 5)}},
      {"the wheel between",
       {{click(3, 5), 0}, {mouseCode(MouseAction::kWheelDown, 3, 5), 50}, {click(3, 5), 100}},
       {click(3, 5), mouseCode(MouseAction::kWheelDown, 3, 5), click(3, 5)}},
      {"slow pair then quick pair",
       {{click(1, 1), 0}, {click(1, 1), 1000}, {click(1, 1), 1100}},
       {click(1, 1), click(1, 1), doubleClick(1, 1)}},
  };
  for (const Case& c : cases) {
    // The detector remembers the last click between calls, so each case needs a new one.
    DoubleClickDetector detector;
    // Made-up times instead of the real clock make 400 and 401 ms exact on a machine of any speed.
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    std::vector<int> got;
    for (const Input& input : c.inputs) got.push_back(detector.classify(input.code, start + milliseconds(input.atMs)));
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kinlex
