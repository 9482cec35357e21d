#include "editing/notice.h"

#include "screen/window.h"

namespace kinlex {
namespace {

// The NoticeWindow's left edge is column 23; its right edge must stay on
// column 80 at the latest, which leaves 54 characters a line.
constexpr size_t kNoticeWidth = 54;

std::string keepStart(const std::string& text) {
  return text.size() <= kNoticeWidth ? text : text.substr(0, kNoticeWidth);
}

// Long file names lose their start: the directory's tail and the file's
// own name are the telling part.
std::string keepEnd(const std::string& text) {
  return text.size() <= kNoticeWidth ? text : "..." + text.substr(text.size() - (kNoticeWidth - 3));
}

}  // namespace

void showNotice(RunState& state, const std::string& title, const std::string& line1, const std::string& line2,
                const std::string& line3) {
  state.noticeWindow.title = title;
  state.noticeWindow.lines = {line1, line2, line3};
  showWindow(state.noticeWindow);
}

void showFileNotice(RunState& state, const std::string& what, const FileError& error) {
  showNotice(state, "Warning", keepStart(what), keepEnd(error.name), keepStart(error.reason));
}

}  // namespace kinlex
