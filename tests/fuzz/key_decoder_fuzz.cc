// Raw terminal bytes through the key decoder.
//
// Input: byte 1 says how the rest arrives: in chunks of 1 + (bits 0-2)
// bytes, and with bit 3 set a pause (flushPending) after every chunk; the
// rest is what the terminal sent.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_run.h"
#include "platform/key_decoder.h"

using kinlex::DecodedKey;
using kinlex::KeyDecoder;

namespace {

// The character's code, or a scan code times 256; 0 only for a refused
// character.
bool validKey(const DecodedKey& key) {
  if (key.refused) return key.code == 0;
  if (key.code >= 1 && key.code <= 255) return true;
  return key.code % 256 == 0 && key.code / 256 >= 1 && key.code / 256 <= 255;
}

void drain(KeyDecoder& decoder, std::vector<DecodedKey>& keys) {
  while (auto key = decoder.nextKey()) {
    FUZZ_CHECK(validKey(*key));
    keys.push_back(*key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = 1 + (data[0] & 7);
  const bool pauses = data[0] & 8;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // Every byte used once at most: never more keys than bytes.
  KeyDecoder whole;
  whole.feed(bytes);
  std::vector<DecodedKey> wholeKeys;
  drain(whole, wholeKeys);
  whole.flushPending();
  FUZZ_CHECK(!whole.hasPending());
  drain(whole, wholeKeys);
  FUZZ_CHECK(wholeKeys.size() <= bytes.size());

  KeyDecoder split;
  std::vector<DecodedKey> splitKeys;
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    split.feed(bytes.substr(at, chunk));
    drain(split, splitKeys);
    if (pauses) {
      split.flushPending();
      FUZZ_CHECK(!split.hasPending());
      drain(split, splitKeys);
    }
  }
  split.flushPending();
  FUZZ_CHECK(!split.hasPending());
  drain(split, splitKeys);
  FUZZ_CHECK(splitKeys.size() <= bytes.size());
  // Without pauses, how the bytes were cut up makes no difference.
  if (!pauses) FUZZ_CHECK(splitKeys == wholeKeys);
  return 0;
}
