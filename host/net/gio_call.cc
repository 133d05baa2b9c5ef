#include "host/net/gio_call.h"

namespace brisquel {

namespace {

// How often the Break key is looked at while a request runs.
constexpr guint kBreakPollMilliseconds = 50;

gboolean KeepTicking(gpointer) {
  return G_SOURCE_CONTINUE;
}

void RunWork(GTask* task, gpointer, gpointer work, GCancellable* cancellable) {
  (*static_cast<const std::function<void(GCancellable*)>*>(work))(cancellable);
  g_task_return_boolean(task, TRUE);
}

}  // namespace

GioCall::GioCall(GMainContext* context, BreakKey* break_key)
    : context_(context),
      break_key_(break_key),
      cancellable_(g_cancellable_new()) {
  if (break_key_ != nullptr) break_state_ = break_key_->State();
  g_main_context_push_thread_default(context_);
}

GioCall::~GioCall() {
  // Whatever a cancelled request still delivers is taken off here, so that
  // nothing of it is left for the next call.
  while (g_main_context_iteration(context_, FALSE)) {
  }
  g_main_context_pop_thread_default(context_);
}

void GioCall::OnReady(GObject*, GAsyncResult* result, gpointer self) {
  static_cast<GioCall*>(self)->result_.reset(
      G_ASYNC_RESULT(g_object_ref(result)));
}

GObjectPtr<GAsyncResult> GioCall::Wait() {
  GSource* tick = g_timeout_source_new(kBreakPollMilliseconds);
  g_source_set_callback(tick, KeepTicking, nullptr, nullptr);
  g_source_attach(tick, context_);
  while (!result_) {
    g_main_context_iteration(context_, TRUE);
    if (!broken_ && break_key_ != nullptr &&
        break_key_->State() != break_state_) {
      broken_ = true;
      g_cancellable_cancel(cancellable_.get());
    }
  }
  g_source_destroy(tick);
  g_source_unref(tick);
  return std::move(result_);
}

void GioCall::RunInThread(const std::function<void(GCancellable*)>& work) {
  GTask* task = g_task_new(nullptr, cancellable_.get(), OnReady, this);
  // The work runs to its end even when cancelled (it sees the cancellable
  // itself), so `work` and what it refers to outlive it.
  g_task_set_return_on_cancel(task, FALSE);
  g_task_set_task_data(
      task, const_cast<std::function<void(GCancellable*)>*>(&work), nullptr);
  g_task_run_in_thread(task, RunWork);
  g_object_unref(task);
  Wait();
}

std::string ReasonOf(const GError* error, const GioCall& call) {
  if (call.broken()) return "broken off with the Break key";
  if (error == nullptr) return "no reason given";
  return error->message;
}

}  // namespace brisquel
