/*
 * Checks two ends of the accessibility connection: asking for a program's environment in a session
 * that names a D-Bus bus opens nothing, and a private bus leaves no socket directory behind. The
 * first test controls what the code sees through environment variables, restored afterwards.
 */
#include "host/a11y/atspi_accessibility.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/a11y/private_a11y_bus.h"

namespace brisquel {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  ~ScopedVariable() {
    // An unset variable and an empty one are different states, so the optional decides between
    // setting and unsetting.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(AtspiAccessibilityTest, ProgramsStartedInASessionTouchNoBus) {
  ScopedVariable session("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  ScopedVariable a11y("AT_SPI_BUS_ADDRESS", nullptr);
  AtspiAccessibility accessibility;
  EXPECT_EQ(accessibility.ProgramEnvironment(),
            (std::vector<std::pair<std::string, std::string>>{
                {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}}));
  EXPECT_FALSE(accessibility.Connected());
  EXPECT_EQ(getenv("AT_SPI_BUS_ADDRESS"), nullptr);
}

TEST(PrivateA11yBusTest, StartsAtAnAddressOfItsOwnAndGoesAway) {
  if (access(PrivateA11yBus::kConfigFile, R_OK) != 0) {
    GTEST_SKIP() << "at-spi2-core is not installed";
  }
  std::string socket;
  {
    PrivateA11yBus bus;
    std::string why;
    ASSERT_TRUE(bus.Start(&why)) << why;
    const std::string prefix = "unix:path=";
    ASSERT_EQ(bus.address().rfind(prefix, 0), 0u) << bus.address();
    // Cuts "unix:path=/tmp/d/bus,guid=1" to "/tmp/d/bus". Without a comma the count becomes huge
    // and substr takes the rest.
    socket = bus.address().substr(prefix.size(),
                                  bus.address().find(',') - prefix.size());
    EXPECT_TRUE(std::filesystem::exists(socket)) << socket;
  }
  // rmdir removes only an empty directory, so its absence shows that the socket went too.
  EXPECT_FALSE(
      std::filesystem::exists(std::filesystem::path(socket).parent_path()));
}

}  // namespace
}  // namespace brisquel
