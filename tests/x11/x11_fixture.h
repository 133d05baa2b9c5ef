// The fixture every test on a real X server starts from: skipped without a
// display, and a connection of its own to the server. A derived fixture
// calls X11Test::SetUp() first and returns when that skipped or failed:
//
//   void SetUp() override {
//     X11Test::SetUp();
//     if (IsSkipped() || HasFatalFailure()) return;
//     ...
//   }
#ifndef BRISQUEL_TESTS_X11_X11_FIXTURE_H_
#define BRISQUEL_TESTS_X11_X11_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "host/x11/x11_connection.h"

namespace brisquel::testing {

class X11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (getenv("DISPLAY") == nullptr) {
      GTEST_SKIP()
          << "needs an X display; run under tests/x11/run-under-xvfb.sh";
    }
    std::string error;
    connection_ = X11Connection::Open("", &error);
    ASSERT_TRUE(connection_) << error;
  }

  std::unique_ptr<X11Connection> connection_;
};

}  // namespace brisquel::testing

#endif  // BRISQUEL_TESTS_X11_X11_FIXTURE_H_
