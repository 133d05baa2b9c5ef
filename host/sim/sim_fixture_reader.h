// Checked reading of fixture values: each reader stores a value only when
// its type and range are right, and otherwise sets the error, which names
// the JSON path of the value.
#ifndef BRISQUEL_HOST_SIM_SIM_FIXTURE_READER_H_
#define BRISQUEL_HOST_SIM_SIM_FIXTURE_READER_H_

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "host/desktop.h"
#include "host/sim/sim_fixture.h"

namespace brisquel {

using FixtureJson = nlohmann::json;

// Holds nothing but the pointer to the caller's error string, so one reader can serve a whole
// fixture. The checks return true on success and false through Fail, which lets callers chain them
// with || and stop at the first wrong value.
class FixtureReader {
 public:
  // `error` must not be null and must outlive the reader, since Fail writes through it.
  explicit FixtureReader(std::string* error) : error_(error) {}

  // Replaces whatever the string held, so a caller that went on after a failure could lose the
  // first message. An empty path stands for the root, as in "fixture: expected an object". The
  // constant false lets callers write `return Fail(...)`.
  bool Fail(const std::string& path, const std::string& message) {
    *error_ = (path.empty() ? std::string("fixture") : path) + ": " + message;
    return false;
  }

  // At the root the key stands alone: "" and "screen" give "screen", while "windows[2]" and "rect"
  // give "windows[2].rect".
  static std::string Join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
  }
  static std::string Index(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
  }

  // Refuses misspelt keys instead of skipping them, but does not notice absent ones; callers look
  // up required keys themselves. The error carries the path of the unknown key, not that of the
  // object.
  bool Object(const FixtureJson& value, const std::string& path,
              std::initializer_list<std::string_view> allowed) {
    if (!value.is_object()) return Fail(path, "expected an object");
    for (const auto& [key, member] : value.items()) {
      bool known = false;
      for (std::string_view name : allowed) known = known || key == name;
      if (!known) return Fail(Join(path, key), "unknown key");
    }
    return true;
  }

  bool Array(const FixtureJson& value, const std::string& path) {
    return value.is_array() || Fail(path, "expected an array");
  }

  bool Integer(const FixtureJson& value, const std::string& path, int64_t min,
               int64_t max, int64_t* out) {
    bool ok = value.is_number_integer();
    // The library keeps large positive numbers as uint64_t, and reading 18446744073709551615 as
    // int64_t would give -1. Comparing it unsigned first refuses it, which relies on max not being
    // negative.
    if (ok && value.is_number_unsigned()) {
      ok = value.get<uint64_t>() <= static_cast<uint64_t>(max);
    }
    if (ok) {
      int64_t number = value.get<int64_t>();
      ok = number >= min && number <= max;
      if (ok) *out = number;
    }
    if (ok) return true;
    return Fail(path, "expected an integer from " + std::to_string(min) +
                          " to " + std::to_string(max));
  }

  // The cast to T is unchecked, so min and max must lie within what T can hold. On failure `out`
  // stays untouched.
  template <typename T>
  bool Number(const FixtureJson& value, const std::string& path, int64_t min,
              int64_t max, T* out) {
    int64_t number = 0;
    if (!Integer(value, path, min, max, &number)) return false;
    *out = static_cast<T>(number);
    return true;
  }

  bool Ticks(const FixtureJson& value, const std::string& path, uint32_t* out) {
    return Number(value, path, 0, 0xFFFFFFFF, out);
  }

  bool Bool(const FixtureJson& value, const std::string& path, bool* out) {
    if (!value.is_boolean()) return Fail(path, "expected true or false");
    *out = value.get<bool>();
    return true;
  }

  bool String(const FixtureJson& value, const std::string& path,
              std::string* out) {
    if (!value.is_string()) return Fail(path, "expected a string");
    *out = value.get<std::string>();
    return true;
  }

  bool Rectangle(const FixtureJson& value, const std::string& path, Rect* out) {
    int32_t sides[4] = {};
    bool ok = value.is_array() && value.size() == 4;
    for (size_t i = 0; ok && i < 4; ++i) {
      // The last condition catches numbers beyond int64_t: 18446744073709551615 reads as -1 and
      // would otherwise pass as a coordinate.
      ok = value[i].is_number_integer() && value[i].get<int64_t>() >= -32768 &&
           value[i].get<int64_t>() <= 32767 &&
           !(value[i].is_number_unsigned() && value[i].get<uint64_t>() > 32767);
      if (ok) sides[i] = static_cast<int32_t>(value[i].get<int64_t>());
    }
    if (!ok) {
      return Fail(path,
                  "expected 4 integers from -32768 to 32767 "
                  "[left, top, right, bottom]");
    }
    *out = Rect{sides[0], sides[1], sides[2], sides[3]};
    // Both edges belong to the rectangle, so left 10 with right 9 is still accepted as width 0,
    // while left 10 with right 5 gives -4 and is refused.
    if (out->Width() < 0 || out->Height() < 0) {
      return Fail(path,
                  "right and bottom are inclusive and may not lie "
                  "more than 1 before left and top");
    }
    return true;
  }

  bool State(const FixtureJson& value, const std::string& path,
             SimShowState* out) {
    static constexpr std::pair<std::string_view, SimShowState> kStates[] = {
        {"normal", SimShowState::kNormal},
        {"minimized", SimShowState::kMinimized},
        {"maximized", SimShowState::kMaximized},
        {"hidden", SimShowState::kHidden},
    };
    // Names must match in exact case. A value that is not a string matches none of them and ends
    // in the same error as an unknown name.
    for (const auto& [name, state] : kStates) {
      if (value.is_string() && value.get<std::string>() == name) {
        *out = state;
        return true;
      }
    }
    return Fail(path,
                "expected \"normal\", \"minimized\", \"maximized\" or "
                "\"hidden\"");
  }

 private:
  std::string* error_;
};

// The member `key` of an object, or null.
inline const FixtureJson* FixtureMember(const FixtureJson& object,
                                        std::string_view key) {
  // find gives end() for a value that is not an object, so entries not yet checked can be asked
  // too. A member that is present but null gives a pointer to a JSON null, not nullptr.
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Windows and programs of a fixture (sim_fixture_windows.cc).
bool ReadFixtureWindows(FixtureReader& reader, const FixtureJson& value,
                        SimFixture* fixture);
bool ReadFixturePrograms(FixtureReader& reader, const FixtureJson& value,
                         SimFixture* fixture);
// The "dde" object (sim_fixture_dde.cc).
bool ReadFixtureDde(FixtureReader& reader, const FixtureJson& value,
                    std::vector<SimDdeService>* services);

// The built-in network's shares (sim_fixture_network.cc).
bool ReadFixtureNetwork(FixtureReader& reader, const FixtureJson& value,
                        SimFixture* fixture);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SIM_SIM_FIXTURE_READER_H_
