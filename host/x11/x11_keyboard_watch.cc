/*
 * Follows keymap requests through a RECORD context that is managed on the control connection and
 * read on a second one. Intercepted client requests reach Take, which counts our own changes as
 * the server takes them and accepts a fetch by the watched client only once that count has caught
 * up. ChangeSent must be called once for each change request, before WaitForFetch, or the two
 * counts never meet. WaitForFetch pumps the data connection, so the callback runs inside it and
 * needs no locking.
 */
#include "host/x11/x11_keyboard_watch.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <poll.h>

#include <algorithm>
#include <array>

#include "host/x11/x11_connection.h"

namespace brisquel {
namespace {

// XKB's request numbers for the keymap.
constexpr int kXkbGetMap = 8;
constexpr int kXkbSetMap = 9;
constexpr int kXkbGetKbdByName = 23;

}  // namespace

struct X11KeymapWatchAccess {
  static void Intercept(XPointer closure, XRecordInterceptData* data) {
    // Other categories, such as the start-of-data notice, carry no request. The length is in
    // 4-byte units, so one unit is enough for both bytes read here: the major opcode, and for an
    // extension request its minor one.
    if (data->category == XRecordFromClient && data->data_len > 0) {
      reinterpret_cast<X11KeymapWatch*>(closure)->Take(
          data->id_base, data->data[0], data->data[1]);
    }
    XRecordFreeData(data);
  }
};

std::unique_ptr<X11KeymapWatch> X11KeymapWatch::Start(Display* control) {
  int major = 0, minor = 0;
  int xkb_major = 0, event = 0, error = 0;
  if (!XRecordQueryVersion(control, &major, &minor) ||
      !XQueryExtension(control, "XKEYBOARD", &xkb_major, &event, &error)) {
    return nullptr;
  }
  std::array<XRecordRange*, 3> ranges{};
  for (XRecordRange*& range : ranges) {
    range = XRecordAllocRange();
    if (range == nullptr) return nullptr;
  }
  // The two core opcodes are adjacent (100 and 101), as are XKB's 8 and 9, so one range covers
  // each pair. Request 23 needs a range of its own, or the requests between would be recorded too.
  ranges[0]->core_requests = {X_ChangeKeyboardMapping, X_GetKeyboardMapping};
  ranges[1]->ext_requests.ext_major = {static_cast<unsigned char>(xkb_major),
                                       static_cast<unsigned char>(xkb_major)};
  ranges[1]->ext_requests.ext_minor = {kXkbGetMap, kXkbSetMap};
  ranges[2]->ext_requests.ext_major = ranges[1]->ext_requests.ext_major;
  ranges[2]->ext_requests.ext_minor = {kXkbGetKbdByName, kXkbGetKbdByName};
  XRecordClientSpec clients = XRecordAllClients;
  XRecordContext context = 0;
  {
    // The context id is allocated on our side, so it is nonzero even when the server refuses; only
    // the trapped error tells.
    X11ErrorTrap trap(control);
    context =
        XRecordCreateContext(control, XRecordFromClientSequence, &clients, 1,
                             ranges.data(), static_cast<int>(ranges.size()));
    if (trap.Result() != X11Result::kOk) context = 0;
  }
  for (XRecordRange* range : ranges) XFree(range);
  if (context == 0) return nullptr;
  Display* data = XOpenDisplay(DisplayString(control));
  if (data == nullptr) {
    XRecordFreeContext(control, context);
    return nullptr;
  }
  // Owned before recording is enabled, so that the failure return below frees the context and
  // closes the data connection through the destructor. The callback keeps the raw pointer, which
  // stays valid when the unique_ptr is moved.
  std::unique_ptr<X11KeymapWatch> watch(
      new X11KeymapWatch(control, data, context, xkb_major));
  if (!XRecordEnableContextAsync(data, context,
                                 &X11KeymapWatchAccess::Intercept,
                                 reinterpret_cast<XPointer>(watch.get()))) {
    return nullptr;
  }
  return watch;
}

X11KeymapWatch::X11KeymapWatch(Display* control, Display* data,
                               unsigned long context, int xkb_major)
    : control_(control), data_(data), context_(context), xkb_major_(xkb_major) {
  mask_ = XRecordIdBaseMask(control);
  own_base_ = XAllocID(control) & mask_;
}

X11KeymapWatch::~X11KeymapWatch() {
  // The context is disabled from the control connection because the data connection is taken up by
  // the recording. The trap absorbs the error if the context was never enabled.
  X11ErrorTrap trap(control_);
  XRecordDisableContext(control_, context_);
  XRecordFreeContext(control_, context_);
  trap.Result();
  XCloseDisplay(data_);
}

// The mask keeps the bits that all ids of one client share: with mask 0xffe00000, window
// 0x02a00003 belongs to client 0x02a00000.
unsigned long X11KeymapWatch::ClientOf(unsigned long resource) const {
  return resource & mask_;
}

void X11KeymapWatch::ChangeSent(unsigned long client) {
  ++changes_sent_;
  client_ = client;
  fetched_ = false;
}

void X11KeymapWatch::Take(unsigned long client, int major, int minor) {
  const bool xkb = major == xkb_major_;
  if (client == own_base_) {
    if (major == X_ChangeKeyboardMapping || (xkb && minor == kXkbSetMap)) {
      ++changes_seen_;
    }
    return;
  }
  const bool fetch =
      major == X_GetKeyboardMapping ||
      (xkb && (minor == kXkbGetMap || minor == kXkbGetKbdByName));
  // Requests arrive in the order the server took them. With two changes sent and one seen, a fetch
  // here got the keymap of the first change only and does not count.
  if (fetch && client == client_ && changes_seen_ == changes_sent_) {
    fetched_ = true;
    last_fetch_ = Clock::now();
  }
}

bool X11KeymapWatch::WaitForFetch(std::chrono::milliseconds quiet,
                                  Clock::time_point until) {
  XFlush(control_);
  while (true) {
    XRecordProcessReplies(data_);
    const auto now = Clock::now();
    // Tested before the deadline, so a fetch that has gone quiet wins when both hold.
    if (fetched_ && now - last_fetch_ >= quiet) return true;
    if (now >= until) return false;
    auto left = fetched_ ? last_fetch_ + quiet - now : until - now;
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(left);
    pollfd fd{ConnectionNumber(data_), POLLIN, 0};
    // With 25 ms left this sleeps at most 20 ms and looks again; with 0.4 ms left, which truncates
    // to 0, it sleeps 1 ms instead of spinning.
    poll(&fd, 1, static_cast<int>(std::clamp<long long>(wait.count(), 1, 20)));
  }
}

}  // namespace brisquel
