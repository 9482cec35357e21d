/*
 * Formats the host clock's local time as a fixed-layout stamp, or "(no clock)" when conversion or
 * formatting fails.
 */
#include "platform/local_time.h"

#include <ctime>

namespace kinlex {

std::string localTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return "(no clock)";
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) return "(no clock)";
  return text;
}

}  // namespace kinlex
