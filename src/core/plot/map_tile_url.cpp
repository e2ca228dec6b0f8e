// Map tiles: accepted tile URL templates and the tile layer the interactive map page is given.
#include "core/plot/map_tile_url.h"

#include "core/plot/static_map_url.h"

namespace veltrano {

namespace {

// Only ASCII capitals are lowered; every other byte, including UTF-8 bytes, is returned unchanged,
// so it can never match a scheme letter.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length of the "http://" or "https://" prefix (any case), 0 for anything else.
size_t SchemeLength(std::string_view text) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (text.size() < scheme.size()) continue;
        bool same = true;
        for (size_t i = 0; i < scheme.size(); ++i)
            same = same && Lower(text[i]) == scheme[i];
        if (same) return scheme.size();
    }
    return 0;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The host of the authority after the scheme: "[v6]" or the name before any ":port".
std::string_view HostOf(std::string_view urlTemplate) {
    // The authority runs from after the scheme to the first '/'; with no scheme (length 0) the
    // whole text is taken from its start.
    std::string_view authority = urlTemplate.substr(SchemeLength(urlTemplate));
    authority = authority.substr(0, authority.find('/'));
    // With no ']' the find gives npos and npos + 1 wraps to 0, so an unclosed "[" yields an empty
    // host, which IsMapTileUrlTemplate rejects.
    if (!authority.empty() && authority.front() == '[')
        return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    size_t start = 0;
    // Searching resumes after each replaced piece, so text inserted by `to` is never scanned
    // again; "{z}{z}" with "1" gives "11".
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        out.append(text.substr(start, at - start));
        out.append(to);
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

} // namespace

bool IsMapTileUrlTemplate(std::string_view urlTemplate) {
    const size_t scheme = SchemeLength(urlTemplate);
    if (scheme == 0) return false;
    // The cast makes bytes of 0x80 and up compare as large, so UTF-8 letters pass while space and
    // control bytes (at most 0x20) fail.
    for (char c : urlTemplate) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '<' ||
            c == '>' || c == '`')
            return false;
    }
    const std::string_view host = HostOf(urlTemplate);
    // The placeholders are only checked for presence somewhere in the text, not for their place in
    // the path.
    return !host.empty() && host != "[]" && Contains(urlTemplate, "{z}") &&
           Contains(urlTemplate, "{x}") && Contains(urlTemplate, "{y}");
}

bool MapTileUrlNeedsKey(std::string_view urlTemplate) {
    return Contains(urlTemplate, kMapKeyPlaceholder);
}

MapTileLayer MakeMapTileLayer(std::string_view urlTemplate, std::string_view attribution,
                              const std::optional<std::string>& key) {
    // Falling back here means an unusable template always ends in the default-server branch below,
    // with its fixed attribution.
    if (!IsMapTileUrlTemplate(urlTemplate)) urlTemplate = kDefaultMapTileUrl;
    MapTileLayer layer;
    // The default server's policy asks for its own attribution, whatever the user wrote.
    if (urlTemplate == kDefaultMapTileUrl) {
        layer.Attribution = kOsmAttribution;
        layer.AttributionLink = kOsmCopyrightLink;
    } else {
        layer.Attribution = attribution;
    }
    if (!MapTileUrlNeedsKey(urlTemplate)) {
        layer.Url = urlTemplate;
        return layer;
    }
    // A template that needs a key but has none keeps Url empty while the attribution stays set, so
    // the page draws no tiles but still credits the source.
    if (!key || key->empty()) return layer;
    std::string url;
    if (SchemeLength(urlTemplate) == 7 && !IsLoopbackHost(HostOf(urlTemplate))) {
        url = "https://";
        url += urlTemplate.substr(7);
    } else {
        url = urlTemplate;
    }
    // Every "{key}" is replaced, and with the encoded key, so its characters cannot change the
    // address around it.
    layer.Url = ReplaceAll(url, kMapKeyPlaceholder, PercentEncode(*key));
    return layer;
}

std::string MapTileAddress(std::string_view layerUrl, int z, int x, int y) {
    // Numbers are not checked here; z 3, x 4, y 5 on ".../{z}/{x}/{y}.png" gives ".../3/4/5.png".
    std::string url = ReplaceAll(layerUrl, "{z}", std::to_string(z));
    url = ReplaceAll(url, "{x}", std::to_string(x));
    url = ReplaceAll(url, "{y}", std::to_string(y));
    return ReplaceAll(url, "{s}", "a");
}

} // namespace veltrano
