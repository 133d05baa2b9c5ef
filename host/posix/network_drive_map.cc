/*
 * Keeps a list of network connections as text in a file, or in memory when no file is given, and
 * maps their letters into the file layer. Read() and Edit() reach the list, and what they find
 * goes through Apply(), which compares it with the file layer and with mapped_, the letters put
 * there last time. The file's contents are not cached, so changes by other processes show up at
 * the next call that reads it. configured_ is filled once in the constructor, and its letters are
 * neither mapped nor unmapped here.
 */
#include "host/posix/network_drive_map.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "host/posix/locked_file.h"
#include "host/posix/paths.h"

namespace brisquel {

namespace {

bool IsOneLine(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos;
}

// Applied both to new connections and to parsed ones. A line break in a text would end its line
// early, and what follows would be read as another key or header. The letter must be upper case,
// so 'f' is refused.
bool CanBeKept(const NetworkConnection& connection) {
  return connection.letter >= 'A' && connection.letter <= 'Z' &&
         !connection.directory.empty() && connection.directory[0] == '/' &&
         IsOneLine(connection.network_path) && IsOneLine(connection.location) &&
         IsOneLine(connection.mount) && IsOneLine(connection.directory);
}

bool SetKey(NetworkConnection* connection, std::string_view key,
            std::string_view value) {
  if (key == "path") {
    connection->network_path = value;
  } else if (key == "location") {
    connection->location = value;
  } else if (key == "mount") {
    connection->mount = value;
  } else if (key == "directory") {
    connection->directory = value;
  } else if (key == "mounted_here") {
    connection->mounted_here = value == "yes";
  } else {
    return false;
  }
  return true;
}

void Keep(std::vector<NetworkConnection>* connections,
          const NetworkConnection& connection) {
  if (!CanBeKept(connection)) return;
  for (const NetworkConnection& kept : *connections) {
    // Of two valid records for one letter the first is kept.
    if (kept.letter == connection.letter) return;
  }
  connections->push_back(connection);
}

void SortByLetter(std::vector<NetworkConnection>* connections) {
  std::sort(connections->begin(), connections->end(),
            [](const NetworkConnection& a, const NetworkConnection& b) {
              return a.letter < b.letter;
            });
}

}  // namespace

std::string NetworkDrivesFile() {
  return (std::filesystem::path(RuntimeDirectory()) / kNetworkDrivesFileName)
      .string();
}

std::vector<NetworkConnection> ParseNetworkConnections(std::string_view text) {
  std::vector<NetworkConnection> connections;
  NetworkConnection current;
  bool in_section = false;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    // A section is kept only when the next header or the end of the text is reached, because its
    // keys are not all known before. A longer header such as "[FG]" does not match here; it ends
    // the open section in the last branch.
    if (line.size() == 3 && line[0] == '[' && line[2] == ']') {
      if (in_section) Keep(&connections, current);
      current = NetworkConnection{};
      current.letter = line[1];
      in_section = true;
    } else if (size_t equals = line.find('=');
               in_section && equals != std::string::npos) {
      std::string_view view(line);
      if (!SetKey(&current, view.substr(0, equals), view.substr(equals + 1))) {
        // Clearing in_section drops the section collected so far, and its remaining lines are
        // ignored until the next header.
        in_section = false;
      }
    } else if (!line.empty() && line[0] != ';') {
      in_section = false;
    }
  }
  if (in_section) Keep(&connections, current);
  SortByLetter(&connections);
  return connections;
}

std::string FormatNetworkConnections(
    const std::vector<NetworkConnection>& connections) {
  std::string text = "; Network drives of this session, written by brisquel.\n";
  for (const NetworkConnection& c : connections) {
    text += std::string("[") + c.letter + "]\n";
    text += "path=" + c.network_path + "\n";
    text += "location=" + c.location + "\n";
    text += "mount=" + c.mount + "\n";
    text += "directory=" + c.directory + "\n";
    text +=
        std::string("mounted_here=") + (c.mounted_here ? "yes" : "no") + "\n";
  }
  return text;
}

PosixNetworkDriveMap::PosixNetworkDriveMap(PosixFileSystem& files,
                                           std::string file)
    : files_(files), file_(std::move(file)) {
  // Must run before Apply(), which adds network letters to the same drives; taken later, they
  // would count as configured and could never be unmapped.
  for (const auto& [letter, directory] : files_.drives()) {
    configured_.insert(letter);
  }
  if (!file_.empty()) Apply(Read());
}

bool PosixNetworkDriveMap::IsLocalDrive(char letter) {
  return configured_.count(letter) != 0;
}

std::vector<NetworkConnection> PosixNetworkDriveMap::Connections() {
  std::vector<NetworkConnection> connections = Read();
  Apply(connections);
  return connections;
}

bool PosixNetworkDriveMap::Add(const NetworkConnection& connection) {
  if (!CanBeKept(connection) || IsLocalDrive(connection.letter)) return false;
  // The letter is checked inside the edit, on the list just read under the file's lock, so two
  // processes cannot both add it.
  return Edit([&](std::vector<NetworkConnection>* connections) {
    for (const NetworkConnection& kept : *connections) {
      if (kept.letter == connection.letter) return false;
    }
    connections->push_back(connection);
    SortByLetter(connections);
    return true;
  });
}

bool PosixNetworkDriveMap::Replace(const NetworkConnection& connection) {
  if (!CanBeKept(connection)) return false;
  return Edit([&](std::vector<NetworkConnection>* connections) {
    for (NetworkConnection& kept : *connections) {
      if (kept.letter != connection.letter) continue;
      kept = connection;
      return true;
    }
    return false;
  });
}

bool PosixNetworkDriveMap::Remove(char letter) {
  return Edit([&](std::vector<NetworkConnection>* connections) {
    auto gone = std::remove_if(
        connections->begin(), connections->end(),
        [&](const NetworkConnection& c) { return c.letter == letter; });
    if (gone == connections->end()) return false;
    connections->erase(gone, connections->end());
    return true;
  });
}

std::vector<NetworkConnection> PosixNetworkDriveMap::Read() {
  if (file_.empty()) return in_memory_;
  std::string bytes;
  if (!ReadFileBytes(file_, &bytes)) return {};
  return ParseNetworkConnections(bytes);
}

bool PosixNetworkDriveMap::Edit(
    const std::function<bool(std::vector<NetworkConnection>*)>& edit) {
  // What was read is applied even when the edit is refused, so that the
  // letters of this process follow the file.
  std::vector<NetworkConnection> before, after;
  bool read = false, changed = false;
  if (file_.empty()) {
    before = after = in_memory_;
    read = true;
    changed = edit(&after);
    if (changed) in_memory_ = after;
  } else {
    // Comes first because EditFileLocked() opens this directory for its lock and creates the file
    // in it.
    MakePrivateDirectory(std::filesystem::path(file_).parent_path().string());
    changed = EditFileLocked(file_, [&](std::string* bytes) {
      before = after = ParseNetworkConnections(*bytes);
      read = true;
      if (!edit(&after)) return false;
      *bytes = FormatNetworkConnections(after);
      return true;
    });
  }
  // read stays false when the file could not be opened or locked; the letters then stay as they
  // are instead of being unmapped. If the write failed, changed is false and the old list is
  // applied.
  if (read) Apply(changed ? after : before);
  return changed;
}

void PosixNetworkDriveMap::Apply(
    const std::vector<NetworkConnection>& connections) {
  std::set<char> now;
  for (const NetworkConnection& connection : connections) {
    // A record for a configured letter is left out of now as well, so the loop below never unmaps
    // a configured drive.
    if (IsLocalDrive(connection.letter)) continue;
    now.insert(connection.letter);
    auto mapped = files_.drives().find(connection.letter);
    if (mapped == files_.drives().end() ||
        mapped->second != connection.directory) {
      files_.MapDrive(connection.letter, connection.directory);
    }
  }
  // With F and G in mapped_ and G and H in now, H was mapped above, G stays and F is unmapped
  // here.
  for (char letter : mapped_) {
    if (!now.count(letter)) files_.UnmapDrive(letter);
  }
  mapped_ = std::move(now);
}

}  // namespace brisquel
