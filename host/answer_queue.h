// The lines of an answers file, taken in order by whoever asks first: the
// dialogs without a display, and the key waits of the built-in desktop.
#ifndef BRISQUEL_HOST_ANSWER_QUEUE_H_
#define BRISQUEL_HOST_ANSWER_QUEUE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brisquel {

class AnswerQueue {
 public:
  AnswerQueue() = default;
  explicit AnswerQueue(std::vector<std::string> lines)
      : lines_(std::move(lines)) {}

  // Whether every line has been taken.
  bool Empty() const { return next_ >= lines_.size(); }

  // The next line, or none when they are used up.
  std::optional<std::string> Take() {
    if (next_ >= lines_.size()) return std::nullopt;
    return lines_[next_++];
  }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_ANSWER_QUEUE_H_
