/*
 * Turns the argument list of the tool into generator settings and flags. One pass over the
 * arguments separates flags, the directory and options that carry a number, and each number is
 * written straight into the output structure. The first bad argument ends the pass with a message,
 * and by then earlier options have already been stored. Whether a directory is required is decided
 * only at the end, since a request for help lifts that demand wherever it stands.
 */
#include "dbtools/mkdb_arguments.h"

#include <cstdint>
#include <limits>

namespace kinlex::dbtools {

const char* const kMkdbUsage =
    "Usage: kinlex-mkdb DIR [--names N] [--individuals N] [--marriages N] [--seed S]\n"
    "                   [--root-number K] [--stray-references N] [--force]\n"
    "Writes a test database (NAME2.DAT, INDIV2.DAT, MARR2.DAT) into DIR, created\n"
    "when absent. The same arguments always give the same bytes. Defaults: 300\n"
    "names, 500 individuals, 200 marriages, seed 1, the root name \"Name\" as name\n"
    "number 1 (--root-number 0 leaves it out), no references above the name count\n"
    "in live records. A DIR that holds any of the three files is refused unless\n"
    "--force is given.\n";

namespace {

// Decimal digits only, no sign, no blanks.
bool parseNumber(const std::string& text, uint64_t limit, uint64_t& value) {
  // The largest 64-bit value has 20 digits, so longer text is refused even if it is only padded
  // with zeros.
  if (text.empty() || text.size() > 20) return false;
  uint64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so result cannot overflow. With limit 2147483647 and result
    // 214748364, the digit 7 gives (limit - 7) / 10 = 214748364 and passes, while 8 gives
    // 214748363 and is refused.
    if (result > (limit - digit) / 10) return false;
    result = result * 10 + digit;
  }
  value = result;
  return true;
}

}  // namespace

int parseMkdbArguments(const std::vector<std::string>& args, MkdbArguments& out, std::string& problem) {
  struct CountOption {
    const char* name;
    int32_t* target;
  };
  GeneratorSettings& s = out.settings;
  const CountOption counts[] = {{"--names", &s.nameCount},
                                {"--individuals", &s.individualCount},
                                {"--marriages", &s.marriageCount},
                                {"--root-number", &s.rootNumber},
                                {"--stray-references", &s.strayReferences}};
  bool haveDirectory = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg == "--force") {
      out.force = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      continue;
    }
    // Only two dashes make an option here; -h was handled above, and any other single-dash word
    // counts as the directory.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      if (haveDirectory) {
        problem = "Only one directory can be given; \"" + arg + "\" is a second one.";
        return -1;
      }
      out.directory = arg;
      haveDirectory = true;
      continue;
    }
    std::string value;
    bool inlineValue = false;
    // Cuts --names=50 into --names and 50, so the lookup below sees the bare name in both forms.
    if (size_t equals = arg.find('='); equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      inlineValue = true;
    }
    const CountOption* count = nullptr;
    for (const auto& option : counts)
      if (arg == option.name) count = &option;
    if (!count && arg != "--seed") {
      problem = "Unknown option " + arg + ".";
      return -1;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        problem = "The option " + arg + " needs a number.";
        return -1;
      }
      // Takes the next argument whatever it looks like and skips it in the loop; --names --force
      // therefore fails as a malformed number.
      value = args[++i];
    }
    uint64_t number = 0;
    // Keeps the cast to int32_t below in range; the seed may use all 64 bits.
    uint64_t limit = count ? static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                           : std::numeric_limits<uint64_t>::max();
    if (!parseNumber(value, limit, number)) {
      problem = "The option " + arg + " needs a whole number" + (count ? "" : " below 2^64") + ", not \"" + value +
                "\".";
      return -1;
    }
    if (count) *count->target = static_cast<int32_t>(number);
    else s.seed = number;
  }
  if (!haveDirectory && !out.help) {
    problem = "No directory given.";
    return -1;
  }
  return 0;
}

}  // namespace kinlex::dbtools
