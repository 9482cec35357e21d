// The header record of any database file: parseHeaderCount on any bytes,
// and readHeaderCount on a file holding them.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "database/header_count.h"
#include "fuzz/support/fuzz_run.h"
#include "layout/formats.h"

namespace {

using kinlex::parseHeaderCount;

// The value of bytes 2-11 when they hold nothing but blanks around one run
// of digits; -1 for every other content.
int64_t plainCount(const uint8_t* header, size_t length) {
  const size_t end = length < 11 ? length : 11;
  size_t pos = 1;
  while (pos < end && header[pos] == ' ') ++pos;
  const size_t digitsStart = pos;
  int64_t value = 0;
  while (pos < end && header[pos] >= '0' && header[pos] <= '9') value = value * 10 + (header[pos++] - '0');
  if (pos == digitsStart) return -1;
  while (pos < end && header[pos] == ' ') ++pos;
  return pos == end ? value : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that a read past the given length is caught.
  const int length = size > 64 ? 64 : static_cast<int>(size);
  std::vector<uint8_t> header(data, data + length);
  const int32_t count = parseHeaderCount(header.data(), length);
  FUZZ_CHECK(count >= 0);

  const int64_t plain = plainCount(header.data(), header.size());
  if (plain >= 0) FUZZ_CHECK(count == (plain > INT32_MAX ? INT32_MAX : plain));

  // Only bytes 2-11 are read: the first byte and everything behind them may
  // hold anything.
  std::vector<uint8_t> other = header;
  for (size_t i = 0; i < other.size(); ++i) {
    if (i == 0 || i >= 11) other[i] = static_cast<uint8_t>(~other[i]);
  }
  FUZZ_CHECK(parseHeaderCount(other.data(), length) == count);

  // Through the file layer: the first 21 bytes of the file, or a stop
  // with a message when the file is shorter.
  kinlex::fuzz::FuzzRun run;
  kinlex::fuzz::writeScratchFile(kinlex::kIndividualFile,
                                 std::string(reinterpret_cast<const char*>(data), size > 200 ? 200 : size));
  int32_t fromFile = -1;
  const bool returned = run.run([&] { fromFile = kinlex::readHeaderCount(run.state, kinlex::kIndividualFile); });
  if (size < static_cast<size_t>(kinlex::kNameRecordLength)) {
    FUZZ_CHECK(!returned);
  } else {
    FUZZ_CHECK(returned);
    FUZZ_CHECK(fromFile == parseHeaderCount(data, kinlex::kNameRecordLength));
  }
  return 0;
}
