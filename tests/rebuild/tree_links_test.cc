#include "rebuild/tree_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "database/name_clearing.h"
#include "name_table_fixture.h"
#include "platform/exit_status.h"
#include "rebuild/maintainer_contact.h"
#include "run/backdrop.h"
#include "support/headless_console.h"

namespace kinlex {
namespace {

using testing::buildNameTable;
using testing::HeadlessConsole;
using testing::runUntilExit;
using testing::screenRow;
using testing::sortedNamesWithRoot;
using testing::tableEntry;

class TreeLinksTest : public ::testing::Test {
 protected:
  TreeLinksTest() { initRunState(state_); }
  void TearDown() override { releaseAllArrays(); }

  // Index of the entry holding each new number.
  std::map<int32_t, int32_t> indexByNumber() const {
    std::map<int32_t, int32_t> index;
    for (int32_t i = 1; i <= state_.keptNameCount; ++i) index[tableEntry(state_, i).newNumber] = i;
    return index;
  }

  // The children of each index as indices (0 for none).
  std::vector<std::pair<int32_t, int32_t>> childIndices() const {
    auto index = indexByNumber();
    std::vector<std::pair<int32_t, int32_t>> children(state_.keptNameCount + 1, {0, 0});
    for (int32_t i = 1; i <= state_.keptNameCount; ++i) {
      const NameEntry e = tableEntry(state_, i);
      children[i] = {e.leftLink == 0 ? 0 : index.at(e.leftLink), e.rightLink == 0 ? 0 : index.at(e.rightLink)};
    }
    return children;
  }

  // In-order walk from the root: fails on a link to no entry and on an entry
  // reached twice (a cycle or a node with two parents).
  std::vector<int32_t> inOrderFrom(int32_t rootIndex) const {
    auto index = indexByNumber();
    std::vector<int32_t> order;
    std::set<int32_t> seen;
    std::vector<std::pair<int32_t, bool>> stack{{rootIndex, false}};
    while (!stack.empty()) {
      auto [i, expanded] = stack.back();
      stack.pop_back();
      if (expanded) {
        order.push_back(i);
        continue;
      }
      if (!seen.insert(i).second) {
        ADD_FAILURE() << "entry " << i << " reached twice";
        return order;
      }
      const NameEntry e = tableEntry(state_, i);
      auto push = [&](int32_t link) {
        if (link == 0) return;
        auto found = index.find(link);
        if (found == index.end()) {
          ADD_FAILURE() << "link to number " << link << " names no entry";
          return;
        }
        stack.push_back({found->second, false});
      };
      push(e.rightLink);
      stack.push_back({i, true});
      push(e.leftLink);
    }
    return order;
  }

  HeadlessConsole console_;
  RunState state_;
};

std::string backdropRow(int row) {
  showTitleScreen();
  return screenRow(row);
}

std::vector<int32_t> oneTo(int32_t n) {
  std::vector<int32_t> all;
  for (int32_t i = 1; i <= n; ++i) all.push_back(i);
  return all;
}

// The walk as it is stated, entry by entry on the table: three fetches and
// one store for every place it reaches.
void linkSubtreeEntryByEntry(ArrayHandle table, int32_t m, int32_t lo, int32_t hi) {
  const int32_t l = (m + lo) / 2;
  const int32_t r = (hi + m) / 2;
  NameEntry left = tableEntry(table, l);
  NameEntry right = tableEntry(table, r);
  NameEntry middle = tableEntry(table, m);
  const bool leftFree = left.leftLink == 0 && left.rightLink == 0;
  const bool rightFree = right.leftLink == 0 && right.rightLink == 0;
  if (l != m && leftFree) middle.leftLink = left.newNumber;
  if (r != m && rightFree) middle.rightLink = right.newNumber;
  storeElement(table, m, &middle);
  if (l != m && leftFree) linkSubtreeEntryByEntry(table, l, lo, m);
  if (r != m && rightFree) linkSubtreeEntryByEntry(table, r, m, hi);
}

TEST_F(TreeLinksTest, WalkLeavesTheLinksTheEntryByEntryWalkLeaves) {
  // Every size up to 40 with every start, and larger ones with a few
  // starts; on tables with and without entries linked beforehand (which the
  // walk must pass over), and on parts of a table.
  std::vector<std::pair<int32_t, int32_t>> walks;
  for (int32_t n = 1; n <= 40; ++n)
    for (int32_t m = 1; m <= n; ++m) walks.push_back({n, m});
  for (int32_t n : {100, 257, 1000})
    for (int32_t m : {1, n / 3, n / 2, n}) walks.push_back({n, m});
  for (const auto& [n, m] : walks) {
    for (int variant = 0; variant < 3; ++variant) {
      std::vector<testing::TableEntry> entries;
      for (int32_t k = 1; k <= n; ++k) entries.push_back({"E" + std::to_string(k), 1, k, (k * 37) % n + 1});
      releaseAllArrays();
      const ArrayHandle walked = testing::buildNameTable(entries, n + 1);
      const ArrayHandle reference = testing::buildNameTable(entries, n + 1);
      if (variant == 1) {
        for (int32_t k = 1; k <= n; k += 3) {
          for (ArrayHandle table : {walked, reference}) {
            NameEntry e = tableEntry(table, k);
            (k % 2 == 0 ? e.leftLink : e.rightLink) = 99;
            storeElement(table, k, &e);
          }
        }
      }
      const int32_t lo = variant == 2 ? (m + 1) / 2 : 1;
      const int32_t hi = variant == 2 ? (m + n + 1) / 2 : n;
      linkSubtree(walked, m, lo, hi);
      linkSubtreeEntryByEntry(reference, m, lo, hi);
      for (int32_t k = 0; k <= n + 1; ++k) {
        const NameEntry a = tableEntry(walked, k);
        const NameEntry b = tableEntry(reference, k);
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0)
            << "n " << n << ", start " << m << ", variant " << variant << ", entry " << k;
      }
    }
  }
}

TEST_F(TreeLinksTest, WorkedExampleOfTenNamesWithTheRootAtFour) {
  buildNameTable(state_, sortedNamesWithRoot(10, 4), 10);
  ASSERT_EQ(buildTreeLinks(state_), 0);
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {0, 0}, {0, 0}, {1, 3}, {0, 0}, {2, 7}, {0, 6}, {0, 0}, {5, 8}, {0, 9}, {0, 10}, {0, 0}};
  EXPECT_EQ(childIndices(), expected);
  // The links hold new numbers: 4 (number 1) links to 2 and 7, which are
  // numbered 9 and 5 by the fixture.
  EXPECT_EQ(tableEntry(state_, 4).leftLink, tableEntry(state_, 2).newNumber);
  EXPECT_EQ(tableEntry(state_, 4).rightLink, tableEntry(state_, 7).newNumber);
  EXPECT_NE(tableEntry(state_, 4).leftLink, 2);
}

struct SmallCase {
  const char* label;
  std::vector<testing::KeptName> names;
  std::vector<std::pair<int32_t, int32_t>> children;  // by index, entry 0 first
};

TEST_F(TreeLinksTest, SmallTables) {
  const std::vector<SmallCase> cases = {
      {"root only", {{"Name", 1}}, {{0, 0}, {0, 0}}},
      {"root first", {{"Name", 1}, {"Smith", 2}}, {{0, 0}, {0, 2}, {0, 0}}},
      {"root last", {{"Adams", 2}, {"Name", 1}}, {{0, 0}, {0, 0}, {1, 0}}},
      {"root in the middle of three", {{"Adams", 3}, {"Name", 1}, {"Smith", 2}}, {{0, 0}, {0, 0}, {1, 3}, {0, 0}}},
  };
  for (const SmallCase& c : cases) {
    SCOPED_TRACE(c.label);
    buildNameTable(state_, c.names, static_cast<int32_t>(c.names.size()));
    ASSERT_EQ(buildTreeLinks(state_), 0);
    EXPECT_EQ(childIndices(), c.children);
  }
}

TEST_F(TreeLinksTest, EverySizeAndRootPositionGivesOneSearchTreeInTableOrder) {
  for (int32_t n = 1; n <= 300; ++n) {
    for (int32_t root = 1; root <= n; ++root) {
      buildNameTable(state_, sortedNamesWithRoot(n, root), n);
      ASSERT_EQ(buildTreeLinks(state_), 0);
      const std::vector<int32_t> order = inOrderFrom(root);
      // Every entry once, in table order: a binary search tree over the
      // alphabetical table, all of it under the root.
      ASSERT_EQ(order, oneTo(n)) << "n=" << n << " root=" << root;
    }
  }
}

TEST_F(TreeLinksTest, BalancedOnEachSideOfTheRoot) {
  // 1000 names, root at 100: each side split at midpoints stays shallow.
  const int32_t n = 1000;
  buildNameTable(state_, sortedNamesWithRoot(n, 100), n);
  ASSERT_EQ(buildTreeLinks(state_), 0);
  auto children = childIndices();
  std::function<int(int32_t)> depth = [&](int32_t i) -> int {
    return i == 0 ? 0 : 1 + std::max(depth(children[i].first), depth(children[i].second));
  };
  EXPECT_LE(depth(100), 1 + 11);  // log2(900) is about 10
}

TEST_F(TreeLinksTest, RootFoundInAnyLetterCaseWithoutMessages) {
  const std::string backdrop = backdropRow(1);
  for (const char* spelling : {"Name", "NAME", "name", "nAmE"}) {
    SCOPED_TRACE(spelling);
    buildNameTable(state_, {{"Adams", 2}, {spelling, 1}, {"Smith", 3}}, 3);
    ASSERT_EQ(buildTreeLinks(state_), 0);
    EXPECT_EQ(state_.keptNameCount, 3);
    EXPECT_EQ(screenRow(1), backdrop);  // no message over the backdrop
    auto children = childIndices();
    EXPECT_EQ(children[2], std::make_pair(1, 3));
  }
}

TEST_F(TreeLinksTest, NamesThatOnlyBeginWithNameAreNotTheRoot) {
  // "Names" and "Name X" are ordinary names; with names cleared, a root is added.
  buildNameTable(state_, {{"Name X", 2}, {"Names", 3}}, 4);
  EXPECT_EQ(buildTreeLinks(state_), 1);
  EXPECT_EQ(state_.keptNameCount, 3);
}

TEST_F(TreeLinksTest, MissingRootIsAddedAndLinkedAfterAlphabetizing) {
  // Five names in the file, one cleared: room for the root entry.
  buildNameTable(state_, {{"Adams", 2}, {"Baker", 3}, {"Smith", 4}, {"Young", 5}}, 5);
  ASSERT_EQ(buildTreeLinks(state_), 1);
  EXPECT_EQ(screenRow(1), "The root name was not found.  Initiating a detailed search to verify.");
  EXPECT_EQ(screenRow(2), "");
  EXPECT_EQ(screenRow(3), "Root name verified not present.");
  ASSERT_EQ(state_.keptNameCount, 5);
  const NameEntry added = tableEntry(state_, 5);
  EXPECT_EQ(entryName(added), "Name            ");
  EXPECT_EQ(added.useCount, 1);
  EXPECT_EQ(added.oldNumber, 0);
  EXPECT_EQ(added.newNumber, 1);
  EXPECT_EQ(added.leftLink, 0);
  EXPECT_EQ(added.rightLink, 0);

  alphabetizeKeptNames(state_);
  ASSERT_EQ(buildTreeLinks(state_), 0);
  ASSERT_EQ(entryName(tableEntry(state_, 3)), "Name            ");
  EXPECT_EQ(inOrderFrom(3), oneTo(5));
}

TEST_F(TreeLinksTest, MissingRootWithNoFreeElementEndsTheRunWithTheContactBlock) {
  // state_.files stays null: the phase must not touch a file.
  const std::string backdrop = backdropRow(11);
  buildNameTable(state_, {{"Adams", 2}, {"Smith", 3}}, 2);
  EXPECT_EQ(runUntilExit([&] { buildTreeLinks(state_); }), kExitStopped);
  EXPECT_EQ(screenRow(1), "The root name was not found.  Initiating a detailed search to verify.");
  EXPECT_EQ(screenRow(3), "Root name verified not present.");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(screenRow(5 + i), MaintainerContact[i]);
  EXPECT_EQ(screenRow(9), "");
  EXPECT_EQ(screenRow(10), "for corrective action.  Thank you.");
  EXPECT_EQ(screenRow(11), backdrop);
  EXPECT_EQ(state_.keptNameCount, 2);
  EXPECT_TRUE(console_.backend().shutDown());
}

}  // namespace
}  // namespace kinlex
