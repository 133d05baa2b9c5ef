// For the tests that play through a real sound server (started by
// run-with-pulseaudio.sh): the test sound and what the server is playing.
#ifndef BRISQUEL_TESTS_SOUND_SOUND_TEST_SUPPORT_H_
#define BRISQUEL_TESTS_SOUND_SOUND_TEST_SUPPORT_H_

#include <stdio.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace brisquel::sound_testing {

// 0.4 s of a 440 Hz tone, 8 kHz mono, 8-bit PCM.
inline constexpr std::chrono::milliseconds kToneLength(400);

inline std::filesystem::path ToneWav() {
  return std::filesystem::path(BRISQUEL_SOURCE_DIR) / "tests" / "sound" /
         "tone.wav";
}

// The indexes of the server's streams (one per sound that plays); nullopt
// when the server cannot be asked.
inline std::optional<std::vector<std::string>> SinkInputs() {
  FILE* pactl = popen("pactl list short sink-inputs 2>/dev/null", "r");
  if (pactl == nullptr) return std::nullopt;
  std::vector<std::string> indexes;
  char line[512];
  while (fgets(line, sizeof line, pactl) != nullptr) {
    std::string text(line);
    indexes.push_back(text.substr(0, text.find('\t')));
  }
  if (pclose(pactl) != 0) return std::nullopt;
  return indexes;
}

// Waits until `holds` is true of the streams, or `limit` has passed.
template <typename Predicate>
bool WaitForSinkInputs(Predicate holds, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    std::optional<std::vector<std::string>> inputs = SinkInputs();
    if (inputs && holds(*inputs)) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

inline bool NonePlaying(const std::vector<std::string>& inputs) {
  return inputs.empty();
}
inline bool SomePlaying(const std::vector<std::string>& inputs) {
  return !inputs.empty();
}

}  // namespace brisquel::sound_testing

#endif  // BRISQUEL_TESTS_SOUND_SOUND_TEST_SUPPORT_H_
