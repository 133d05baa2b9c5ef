// Message boxes and the program's own dialogs. Called on the runner's thread
// only (the editor's own dialogs too), and modal: each returns once it is
// answered. A dialog that cannot be shown answers as a cancel does
// (DialogButton::kFailed for a message box).
#ifndef BRISQUEL_HOST_DIALOGS_H_
#define BRISQUEL_HOST_DIALOGS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisquel {

// Message-box style bits: buttons in bits 0-3, icon in 4-7, default button in
// 8-11, with the values the language's option words use.
namespace mb {
inline constexpr uint16_t kOk = 0x0;
inline constexpr uint16_t kOkCancel = 0x1;
inline constexpr uint16_t kAbortRetryIgnore = 0x2;
inline constexpr uint16_t kYesNoCancel = 0x3;
inline constexpr uint16_t kYesNo = 0x4;
inline constexpr uint16_t kRetryCancel = 0x5;
inline constexpr uint16_t kButtonMask = 0x000F;
inline constexpr uint16_t kIconStop = 0x10;
inline constexpr uint16_t kIconQuestion = 0x20;
inline constexpr uint16_t kIconExclamation = 0x30;
inline constexpr uint16_t kIconInformation = 0x40;
inline constexpr uint16_t kIconMask = 0x00F0;
inline constexpr uint16_t kDefButton1 = 0x000;
inline constexpr uint16_t kDefButton2 = 0x100;
inline constexpr uint16_t kDefButton3 = 0x200;
inline constexpr uint16_t kDefButtonMask = 0x0F00;
}  // namespace mb

// Buttons as the message box reports them (0 = the box could not be shown).
enum class DialogButton : int {
  kFailed = 0,
  kOk = 1,
  kCancel = 2,
  kAbort = 3,
  kRetry = 4,
  kIgnore = 5,
  kYes = 6,
  kNo = 7,
};

// The buttons a style shows, in order; and a button's word ("OK", "Yes" …).
std::vector<DialogButton> ButtonsOf(uint16_t style);
std::string_view ButtonWord(DialogButton button);

struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::vector<std::pair<std::string, std::string>> filters;  // text, pattern
  std::string default_extension;
  bool read_only_box = false;
  bool overwrite_prompt = false;
};

// What one of the runner's own error dialogs reports beside its text: a
// parse or command error, or the fatal error.
struct RunnerError {
  int line = 0;  // the 1-based script line the error is on
  // Yes goes on with the next line and No ends the job; false for the
  // fatal error, which ends the job whatever is answered.
  bool asks_to_continue = false;
  std::string_view message;  // the message alone, without line or question
  int code = 0;              // the result code it reports
};

struct MessageBoxRequest {
  std::string_view text;
  std::string_view caption;
  uint16_t style = mb::kOk;
  // Set by the runner on its own error dialogs and on no other box, so that
  // a service tells them apart without reading their texts (a script's box
  // may say anything).
  std::optional<RunnerError> runner_error = std::nullopt;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // Modal message box; returns the pressed button, kFailed if not shown.
  virtual DialogButton MessageBox(const MessageBoxRequest& request) = 0;
  // A box that reports no error of the runner's.
  DialogButton MessageBox(std::string_view text, std::string_view caption,
                          uint16_t style) {
    return MessageBox(MessageBoxRequest{text, caption, style});
  }
  // The input dialog. On entry `text` holds the default text, on return
  // the entry; false when cancelled.
  virtual bool InputBox(std::string_view prompt, std::string_view caption,
                        std::string* text) = 0;
  // The list dialog over `entries` (shown in the given order): the indexes
  // of the chosen entries, ascending; false when cancelled.
  virtual bool ListBox(std::string_view prompt, std::string_view caption,
                       const std::vector<std::string>& entries, bool multiple,
                       std::vector<int>* chosen) = 0;
  // Open or Save As: false when cancelled; `path` holds the chosen file.
  virtual bool FileDialog(const FileDialogRequest& request,
                          std::string* path) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_DIALOGS_H_
