// Test classes add themselves here, so one binary runs them all.
#ifndef BRISQUEL_TESTS_EDITOR_EDITOR_TEST_REGISTRY_H_
#define BRISQUEL_TESTS_EDITOR_EDITOR_TEST_REGISTRY_H_

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace brisquel::testing {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

inline std::vector<TestFactory>& EditorTestClasses() {
  static std::vector<TestFactory> classes;
  return classes;
}

template <typename T>
struct RegisterEditorTest {
  RegisterEditorTest() {
    EditorTestClasses().push_back([] { return std::make_unique<T>(); });
  }
};

}  // namespace brisquel::testing

#endif  // BRISQUEL_TESTS_EDITOR_EDITOR_TEST_REGISTRY_H_
