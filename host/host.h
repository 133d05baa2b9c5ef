// The bundle of host services one interpreter works against. Chosen once at
// start-up and passed in by reference; the interpreter owns none of them.
#ifndef BRISQUEL_HOST_HOST_H_
#define BRISQUEL_HOST_HOST_H_

#include "host/app_channel.h"
#include "host/attention.h"
#include "host/break_key.h"
#include "host/clipboard.h"
#include "host/clock.h"
#include "host/desktop.h"
#include "host/dialogs.h"
#include "host/file_system.h"
#include "host/keyboard.h"
#include "host/mouse.h"
#include "host/network_drives.h"
#include "host/profiles.h"
#include "host/program_loader.h"
#include "host/script_windows.h"
#include "host/sound_library.h"
#include "host/system_info.h"
#include "host/trace.h"
#include "host/wait_limit.h"

namespace brisquel {

struct Host {
  DialogService& dialogs;
  BreakKey& break_key;
  Clock& clock;
  Desktop& desktop;
  ScriptWindows& script_windows;
  Attention& attention;
  ProfileService& profiles;
  SystemInfo& system;
  FileSystem& files;
  Keyboard& keyboard;
  Trace& trace;
  ProgramLoader& programs;
  Clipboard& clipboard;
  Mouse& mouse;
  SoundLibrary& sound;
  AppChannel& channel;
  NetworkDrives& network;
  // Set for an unattended run with a limit on waits; null: waits last as
  // long as they need.
  WaitLimit* wait_limit = nullptr;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_HOST_H_
