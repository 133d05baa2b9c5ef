// Result codes shared by the parser, the evaluators, the dispatcher and every
// command handler, and the messages the runner shows for them.
#ifndef BRISQUEL_INTERP_RESULT_CODE_H_
#define BRISQUEL_INTERP_RESULT_CODE_H_

#include <string_view>

namespace brisquel {

// A 16-bit signed status. Kept in an int so that scanner returns (offsets
// 0..255, the end marker 256, or a code) fit in one value.
using ResultCode = int;

// The scanners' "the line ends here" marker. Not a result code.
inline constexpr int kEndOfLine = 256;

inline constexpr ResultCode kSuccess = 384;
inline constexpr ResultCode kSkippedLine = 128;
inline constexpr ResultCode kAssignmentDone = 8192;
inline constexpr ResultCode kUserBreak = 50;

// Parse stage.
inline constexpr ResultCode kUnknownCommand = -1;
inline constexpr ResultCode kParameterError = 512;
inline constexpr ResultCode kDivideByZero = 514;
inline constexpr ResultCode kRemainderByZero = 515;
inline constexpr ResultCode kOverflow = 516;
inline constexpr ResultCode kOutOfMemory = 517;
inline constexpr ResultCode kMissingBracket = 518;
inline constexpr ResultCode kExpectedEqualSign = 3;
inline constexpr ResultCode kNotValidEquation = 104;

// Command stage.
inline constexpr ResultCode kMissingParameter = 1;
inline constexpr ResultCode kInvalidParameter = 2;
inline constexpr ResultCode kEmptyString = 4;
inline constexpr ResultCode kNoSuchLabel = 5;
inline constexpr ResultCode kCommandFailed = 6;
inline constexpr ResultCode kComparisonKind = 7;  // has no message: fatal path
inline constexpr ResultCode kStringStorage = 100;
inline constexpr ResultCode kNoWindowWithTitle = 101;
inline constexpr ResultCode kNoSuchMenu = 102;
inline constexpr ResultCode kCannotUse = 103;
inline constexpr ResultCode kNoWindowWithHandle = 105;
inline constexpr ResultCode kDosError = 520;
inline constexpr ResultCode kCalledFileTooLarge = 521;
inline constexpr ResultCode kForNesting = 522;
inline constexpr ResultCode kNextWithoutFor = 523;
inline constexpr ResultCode kMissingNext = 524;
inline constexpr ResultCode kBreakWithoutFor = 525;
inline constexpr ResultCode kInvalidKeyOption = 526;
inline constexpr ResultCode kBufferAllocation = 527;
inline constexpr ResultCode kCreateWindowFailed = 528;
inline constexpr ResultCode kInvalidBitmap = 529;
inline constexpr ResultCode kDdeFailure = 530;
inline constexpr ResultCode kNetworkError = 531;
inline constexpr ResultCode kNotMdi = 532;
inline constexpr ResultCode kInternalFailure = 999;

// Message of the parse dialog for a parse-stage code ("Undefined error" for
// codes the table does not know).
std::string_view ParseErrorMessage(ResultCode code);

// Message of the command dialog for a command-stage code, or an empty view
// when the code takes the fatal path.
std::string_view CommandErrorMessage(ResultCode code);

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_RESULT_CODE_H_
