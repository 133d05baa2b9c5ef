// Accessibility through AT-SPI, the Linux desktop's accessibility bus: GTK
// (through its ATK bridge) and Qt publish their windows, menus and controls
// there as trees of accessible objects.
//
// The connection is opened on the first call that needs it. The bus is
// found as every AT-SPI client finds it (AT_SPI_BUS_ADDRESS, the X root's
// AT_SPI_BUS, or the session bus, which starts it on request); when there
// is neither such a variable nor a session bus, a private accessibility bus
// is started and ended with this object, and programs started by scripts
// are pointed at it.
//
// Every call runs on the runner's thread. libatspi's D-Bus connection is
// attached to a GMainContext of its own, which is iterated only inside
// these calls, so no loop runs behind the interpreter's back; each D-Bus
// call gives up after kCallTimeout, and a walk over a tree stops at the
// first call that fails, so a hung program costs one timeout, not one per
// object. Nothing is cached between calls: menus and controls change.
#ifndef BRISQUEL_HOST_A11Y_ATSPI_ACCESSIBILITY_H_
#define BRISQUEL_HOST_A11Y_ATSPI_ACCESSIBILITY_H_

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/accessibility.h"

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _GMainContext GMainContext;

namespace brisquel {

class PrivateA11yBus;

class AtspiAccessibility final : public Accessibility {
 public:
  static constexpr std::chrono::milliseconds kCallTimeout{1500};

  AtspiAccessibility();
  ~AtspiAccessibility() override;
  AtspiAccessibility(const AtspiAccessibility&) = delete;
  AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

  AccessibleId FindWindow(long pid, std::string_view title,
                          std::string* why) override;
  bool MenuBar(AccessibleId window, std::vector<MenuItem>* menu) override;
  bool ChooseItem(AccessibleId item) override;
  std::vector<AccessibleId> Controls(AccessibleId window) override;
  AccessibleId FocusedControl(AccessibleId window) override;
  std::string Text(AccessibleId control) override;
  std::string Role(AccessibleId control) override;
  bool Focus(AccessibleId control) override;
  bool IsShowing(AccessibleId object) override;
  bool Extents(AccessibleId object, Rect* rect) override;
  std::vector<std::pair<std::string, std::string>> ProgramEnvironment()
      override;

  // Whether a connection was opened (for tests: a run that needs none opens
  // none).
  bool Connected() const { return connected_; }

 private:
  class Walk;

  // Opens the connection once; false (with `why`) when no bus is there.
  bool Connect(std::string* why);
  // The private bus, brought up once when the session has no bus at all.
  bool EnsureBus(std::string* why);
  AtspiAccessible* Object(AccessibleId id) const;
  // The id of `object`, given out now if it has none. Takes a reference of
  // its own; the caller keeps its reference.
  AccessibleId IdOf(AtspiAccessible* object);
  // Lets replies and signals that arrived meanwhile be handled.
  void Drain();

  bool tried_ = false;
  bool connected_ = false;
  std::string failure_;
  std::unique_ptr<PrivateA11yBus> private_bus_;
  GMainContext* context_ = nullptr;
  std::vector<AtspiAccessible*> objects_;  // index: id - 1
  std::unordered_map<AtspiAccessible*, AccessibleId> ids_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_A11Y_ATSPI_ACCESSIBILITY_H_
