// The event-sound library behind the sound driver, reached through dlsym.
// Its header gives only the types; nothing is linked.
#include "host/sound/canberra_sound.h"

#include <canberra.h>
#include <dlfcn.h>

#include <string>
#include <utility>

#include "host/sound/sound_driver.h"
#include "host/sound/sound_player.h"

namespace brisquel {
namespace {

// The library's functions as pointers. decltype takes each signature from the header without
// evaluating the name, so no symbol has to be linked. The pointers may be called only after
// ResolveEntries has returned true and while the module is open.
struct CanberraEntries {
  decltype(&ca_context_create) context_create = nullptr;
  decltype(&ca_context_destroy) context_destroy = nullptr;
  decltype(&ca_context_change_props_full) change_props = nullptr;
  decltype(&ca_context_play_full) play = nullptr;
  decltype(&ca_context_cancel) cancel = nullptr;
  decltype(&ca_proplist_create) proplist_create = nullptr;
  decltype(&ca_proplist_destroy) proplist_destroy = nullptr;
  decltype(&ca_proplist_sets) proplist_sets = nullptr;
  decltype(&ca_strerror) error_text = nullptr;
};

// Function is deduced from the field that `entry` points to, so the cast gives each symbol the
// type its field declares.
template <typename Function>
bool Resolve(void* module, const char* name, Function* entry) {
  *entry = reinterpret_cast<Function>(dlsym(module, name));
  return *entry != nullptr;
}

// Stops at the first name that is missing and leaves the later fields null, so a false result
// means the table is not to be used at all.
bool ResolveEntries(void* module, CanberraEntries* e) {
  return Resolve(module, "ca_context_create", &e->context_create) &&
         Resolve(module, "ca_context_destroy", &e->context_destroy) &&
         Resolve(module, "ca_context_change_props_full", &e->change_props) &&
         Resolve(module, "ca_context_play_full", &e->play) &&
         Resolve(module, "ca_context_cancel", &e->cancel) &&
         Resolve(module, "ca_proplist_create", &e->proplist_create) &&
         Resolve(module, "ca_proplist_destroy", &e->proplist_destroy) &&
         Resolve(module, "ca_proplist_sets", &e->proplist_sets) &&
         Resolve(module, "ca_strerror", &e->error_text);
}

// Owns one dlopen reference and gives it back exactly once, which is why it can't be copied. The
// handle must not be null; LoadSoundLibrary checks that before making one.
class LoadedModule {
 public:
  explicit LoadedModule(void* handle) : handle_(handle) {}
  ~LoadedModule() { dlclose(handle_); }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  void* get() const { return handle_; }

 private:
  void* handle_;
};

// A property list that goes with its scope.
class Properties {
 public:
  explicit Properties(const CanberraEntries& e) : e_(e) {
    // On failure the error is kept here, and Set() then leaves the list alone.
    error_ = e_.proplist_create(&list_);
  }
  ~Properties() {
    if (list_ != nullptr) e_.proplist_destroy(list_);
  }
  Properties(const Properties&) = delete;
  Properties& operator=(const Properties&) = delete;

  // Does nothing once a step has failed, so error() keeps the first failure and callers can set
  // several properties and check once at the end.
  void Set(const char* key, const std::string& value) {
    if (error_ == CA_SUCCESS)
      error_ = e_.proplist_sets(list_, key, value.c_str());
  }
  int error() const { return error_; }
  ca_proplist* get() const { return list_; }

 private:
  // Refers to the driver's own table, so a property list must not outlive its driver.
  const CanberraEntries& e_;
  ca_proplist* list_ = nullptr;
  int error_ = CA_SUCCESS;
};

class CanberraDriver final : public SoundDriver {
 public:
  CanberraDriver(std::unique_ptr<LoadedModule> module, CanberraEntries e)
      : module_(std::move(module)), e_(e) {}
  // Ends what plays; the library reports those sounds while it goes.
  ~CanberraDriver() override {
    // Runs before any member is destroyed, so finish reports made during this call still find
    // finished_, and the library's code is still open.
    if (context_ != nullptr) e_.context_destroy(context_);
  }

  // Must come before the first Play(): Report calls finished_ without checking it, and calling an
  // empty std::function throws.
  void SetFinishedHandler(FinishedHandler handler) override {
    finished_ = std::move(handler);
  }

  // Any early return happens before the library has accepted the sound, so the caller gets the
  // error code and no finish report. The library is given `this` for its reports, so the driver
  // must stay at one address.
  int Play(uint32_t id, const SoundTarget& target) override {
    if (int error = OpenContext(); error != CA_SUCCESS) return error;
    Properties properties(e_);
    properties.Set(target.kind == SoundTarget::Kind::kFile
                       ? CA_PROP_MEDIA_FILENAME
                       : CA_PROP_EVENT_ID,
                   target.value);
    // Streamed, not kept in the sound server's cache, so that a cancel cuts
    // it off at once.
    properties.Set(CA_PROP_CANBERRA_CACHE_CONTROL, "never");
    if (properties.error() != CA_SUCCESS) return properties.error();
    return e_.play(context_, id, properties.get(), &CanberraDriver::Report,
                   this);
  }

  void Cancel(uint32_t id) override {
    // Without a context nothing has been played yet, so there is nothing to cancel.
    if (context_ != nullptr) e_.cancel(context_, id);
  }

  std::string ErrorText(int error) override {
    const char* text = e_.error_text(error);
    // When the library has no text for -9, for example, this gives "error -9".
    return text != nullptr ? text : "error " + std::to_string(error);
  }

 private:
  // Connecting to the sound server waits for the first sound, so that a
  // run that plays none never touches it.
  int OpenContext() {
    if (context_ != nullptr) return CA_SUCCESS;
    if (int error = e_.context_create(&context_); error != CA_SUCCESS) {
      // Keeps the null test above truthful, so that the next Play() tries to connect again.
      context_ = nullptr;
      return error;
    }
    Properties properties(e_);
    properties.Set(CA_PROP_APPLICATION_NAME, "Brisquel");
    properties.Set(CA_PROP_MEDIA_ROLE, "event");
    // These properties only describe the program to the sound server. Failing to set them is not
    // reported, and the sound is still played.
    if (properties.error() == CA_SUCCESS) {
      e_.change_props(context_, properties.get());
    }
    return CA_SUCCESS;
  }

  // Static because the library takes a plain C function pointer; the last argument is the driver
  // that Play() passed. It can run on a thread other than the caller's.
  static void Report(ca_context*, uint32_t id, int error, void* self) {
    static_cast<CanberraDriver*>(self)->finished_(id, error);
  }

  std::unique_ptr<LoadedModule> module_;  // first: closed last
  // A copy of the table, so the driver doesn't depend on the local one in LoadSoundLibrary.
  CanberraEntries e_;
  ca_context* context_ = nullptr;
  FinishedHandler finished_;
};

// Stands in for the library until something asks about it.
class LibraryWhenAsked final : public SoundLibrary {
 public:
  // Copies the name, so the caller's string need not last until the first question; the services
  // are still only referred to.
  LibraryWhenAsked(const SoundServices& services, const char* library)
      : services_(services), library_(library) {}

  uint16_t ModuleHandle() const override { return Loaded().ModuleHandle(); }
  bool HasPlayEntry() const override { return Loaded().HasPlayEntry(); }
  void PlaySound(std::string_view name, uint16_t flags) override {
    Loaded().PlaySound(name, flags);
  }

 private:
  // Loads once and keeps the answer, including a MissingSoundLibrary, so a failed lookup is not
  // repeated. There is no lock: calls must stay on the runner's thread.
  SoundLibrary& Loaded() const {
    if (!loaded_) loaded_ = LoadSoundLibrary(services_, library_.c_str());
    return *loaded_;
  }

  SoundServices services_;
  std::string library_;
  // Mutable because the const questions are what trigger the load.
  mutable std::unique_ptr<SoundLibrary> loaded_;
};

// The driver hands the library's codes on untranslated, so the build must stop if these constants
// differ from its header.
static_assert(sound_error::kNotFound == CA_ERROR_NOTFOUND);
static_assert(sound_error::kCanceled == CA_ERROR_CANCELED);
static_assert(sound_error::kNone == CA_SUCCESS);

}  // namespace

std::unique_ptr<SoundLibrary> LoadSoundLibrary(const SoundServices& services,
                                               const char* library) {
  // Kept mapped after dlclose: the library keeps what its drivers loaded in
  // its own globals and never frees it, so unmapping it would only turn
  // that into memory nothing can reach.
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) return std::make_unique<MissingSoundLibrary>();
  auto module = std::make_unique<LoadedModule>(handle);
  CanberraEntries entries;
  std::unique_ptr<SoundDriver> driver;
  // The module moves into the driver only when every function was found. Otherwise `module` still
  // owns the handle and closes it on return, and `driver` stays null, which SoundPlayer reports as
  // having no play entry.
  if (ResolveEntries(module->get(), &entries)) {
    driver = std::make_unique<CanberraDriver>(std::move(module), entries);
  }
  return std::make_unique<SoundPlayer>(
      kCanberraModule, std::move(driver),
      SoundNames(services.files, services.profiles, services.system),
      services.trace, services.break_key);
}

std::unique_ptr<SoundLibrary> LoadSoundLibraryWhenAsked(
    const SoundServices& services, const char* library) {
  return std::make_unique<LibraryWhenAsked>(services, library);
}

}  // namespace brisquel
