// The station page's access token: made once into an owner-only file, then read back, and
// checked in requests in constant time.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <string>
#include <string_view>

namespace veltrano {

// The cookie that /login sets.
inline constexpr char kStationCookie[] = "veltrano_station";

// The token in `path`: read when the file exists (it must be owner-only, a regular file),
// otherwise 32 random bytes as hex written to a new owner-only file, `created` then true. False
// with a message in `error` that says what to do.
bool LoadOrCreateStationToken(const std::string& path, std::string& token, bool& created,
                              std::string& error);

// Whether `a` and `b` are equal, in a time that does not depend on where they differ.
bool SameToken(std::string_view a, std::string_view b);

// Whether the request's headers (any case) carry `token` as "Authorization: Bearer TOKEN" or as
// the station cookie.
bool HeadersCarryToken(const QList<QPair<QByteArray, QByteArray>>& headers,
                       const std::string& token);

// Whether a Host header names this machine ("localhost", a loopback address, with or without a
// port). With no token asked, a page elsewhere must not reach the station through a name of its
// own that it made resolve to 127.0.0.1.
bool NamesThisMachine(const QByteArray& host);

// The name and value of each header line of a request head (the request line skipped).
QList<QPair<QByteArray, QByteArray>> ParseHeadLines(const QByteArray& head);

} // namespace veltrano
