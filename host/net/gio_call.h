// One synchronous GIO request on the runner's thread: its own main context
// is made the thread's default while the request runs, the program waits
// for the answer on that context alone (no other GLib loop runs), and the
// Break key cancels the request.
#ifndef BRISQUEL_HOST_NET_GIO_CALL_H_
#define BRISQUEL_HOST_NET_GIO_CALL_H_

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/break_key.h"

namespace brisquel {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

class GioCall {
 public:
  // `context` and `break_key` (which may be null) must outlive the call.
  // The Break key's state now is the one a change from counts.
  GioCall(GMainContext* context, BreakKey* break_key);
  ~GioCall();
  GioCall(const GioCall&) = delete;
  GioCall& operator=(const GioCall&) = delete;

  GCancellable* cancellable() const { return cancellable_.get(); }
  // Whether the Break key has cancelled the call.
  bool broken() const { return broken_; }

  // For the `callback` and `user_data` of an asynchronous GIO function; then
  // Wait() returns its result (owned by the caller), once it has come.
  static void OnReady(GObject* source, GAsyncResult* result, gpointer self);
  GObjectPtr<GAsyncResult> Wait();

  // Runs `work`, a blocking GIO call given the call's cancellable, on one of
  // GLib's worker threads and waits for it as for an asynchronous one. For
  // the requests whose asynchronous form needs the process's default main
  // context to turn (a GVfs file's own requests, once this process has
  // mounted it), which nothing turns here.
  void RunInThread(const std::function<void(GCancellable*)>& work);

 private:
  GMainContext* context_;
  BreakKey* break_key_;
  uint16_t break_state_ = 0;
  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<GAsyncResult> result_;
  bool broken_ = false;
};

// The reason a request failed, for the trace.
std::string ReasonOf(const GError* error, const GioCall& call);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_NET_GIO_CALL_H_
