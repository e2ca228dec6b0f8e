// Static map URL: the request text for the plot's map background, built from the host setting,
// the reference point, the zoom level and the map service key.
#pragma once

#include <string>
#include <string_view>

namespace veltrano {

// True for the loopback names the plain-HTTP exception allows: "127.0.0.1", "localhost" (any
// case) and "::1" (with or without brackets). Other 127.x.y.z addresses are not included.
bool IsLoopbackHost(std::string_view host);

// Every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) as %XX with upper-case hex digits.
std::string PercentEncode(std::string_view text);

// The static map URL for a 307 x 307 JPEG road map centred on the reference point:
//   scheme://host/maps/api/staticmap?center=LAT,LON&zoom=Z&size=307x307&format=jpg
//   &maptype=roadmap&key=KEY
// LAT and LON are degrees with six decimals and "." whatever the locale; KEY is percent-encoded.
// `hostSetting` is a host name, IPv4 address or bracketed IPv6 address, optionally with ":port",
// a "https://" or "http://" prefix and one trailing "/". The scheme is https: the key travels in
// the query. "http://" is honoured only for a loopback host (a local test server); for any other
// host it is upgraded to https. Returns "" (no request) when the setting is not such a host, so
// that no setting can change the path or send the key elsewhere, or when a coordinate is not
// finite.
std::string StaticMapUrl(std::string_view hostSetting, double refLatitudeRad,
                         double refLongitudeRad, int zoom, std::string_view apiKey);

} // namespace veltrano
