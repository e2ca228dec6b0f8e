// Secrets kept in a file only its owner may read: map keys and NTRIP passwords, never
// veltrano.ini. A file anyone else could read is ignored with a warning.
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace veltrano {

// <generic config location>/veltrano/<name>: on Linux $XDG_CONFIG_HOME/veltrano/<name>, by
// default ~/.config/veltrano/<name>.
QString SecretFilePath(const QString& name);

// The first line of `path` with surrounding blanks dropped, when the file is a regular file of
// mode 0600 or 0400; nullopt when it is missing, empty or readable by others. A badly protected
// file is named on stderr once per `warned` flag.
std::optional<std::string> ReadSecretFile(const QString& path, bool* warned = nullptr);

// Writes `secret` as the only line of `path`, owner-only (0600) from its first byte, replacing
// the file whole; a folder it makes is owner-only too. False, with the reason in `error`.
bool WriteSecretFile(const QString& path, const std::string& secret, QString* error);

} // namespace veltrano
