// One parsed command line, as the parser hands it to the dispatcher.
#ifndef BRISQUEL_INTERP_STATEMENT_H_
#define BRISQUEL_INTERP_STATEMENT_H_

#include <array>
#include <cstdint>

namespace brisquel {

inline constexpr int kMaxArguments = 32;
inline constexpr int kMaxTextBytes = 255;  // lines, atoms and evaluator results

enum class ArgumentKind : uint16_t {
  kNone = 0,
  kShortNumber = 1,
  kString = 2,  // value: atom of the evaluated text, 0 for the empty text
  kHandle = 3,
  kLongNumber = 4,
  kBareWord = 5,  // value: atom of the unquoted word
};

// Variable types as the language numbers them; kArrayFlag marks an element of
// the type's one array.
namespace var_type {
inline constexpr uint16_t kNone = 0;
inline constexpr uint16_t kInteger = 1;
inline constexpr uint16_t kString = 2;
inline constexpr uint16_t kHandle = 3;
inline constexpr uint16_t kLong = 4;
inline constexpr uint16_t kArrayFlag = 0x4000;
inline constexpr uint16_t kIntegerElement = kInteger | kArrayFlag;  // 16385
inline constexpr uint16_t kStringElement = kString | kArrayFlag;    // 16386
inline constexpr uint16_t kHandleElement = kHandle | kArrayFlag;    // 16387
inline constexpr uint16_t kLongElement = kLong | kArrayFlag;        // 16388
inline constexpr uint16_t kNoVariable = 1024;
}  // namespace var_type

// Slots at or beyond argCount keep whatever an earlier statement left there;
// handlers treat them as absent.
struct Statement {
  uint16_t command = 0;  // CommandTable position + 1, 1..121
  uint16_t argCount = 0;
  std::array<ArgumentKind, kMaxArguments> argKind{};
  std::array<int32_t, kMaxArguments> argValue{};
  // One slot more than the arguments: after the last argument it holds 256.
  std::array<uint16_t, kMaxArguments + 1> argPos{};
  std::array<uint16_t, kMaxArguments> argVarType{};
  std::array<uint16_t, kMaxArguments> argVarIndex{};
  // The command table row's variant: which of the keywords that share a
  // handler this is. Set with `command`.
  uint8_t variant = 0;

  bool IsNumber(int i) const {
    return i < argCount && (argKind[i] == ArgumentKind::kShortNumber ||
                            argKind[i] == ArgumentKind::kLongNumber);
  }
  bool Is(int i, ArgumentKind kind) const {
    return i < argCount && argKind[i] == kind;
  }
  uint16_t Atom(int i) const { return static_cast<uint16_t>(argValue[i]); }
  // The variant as the handler's own enumeration.
  template <typename Variant>
  Variant As() const {
    return static_cast<Variant>(variant);
  }
};

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_STATEMENT_H_
