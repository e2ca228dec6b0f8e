// Token file and token checks of the station page.
#include "station/station_token.h"

#include "io/secret_file.h"

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace veltrano {

namespace {

// The 32 bytes are drawn as 32 / 4 = 8 quint32 words, so this size must stay a multiple of 4.
constexpr int kTokenBytes = 32;

// toHex writes two lowercase digits per byte, so 32 random bytes become a 64-character token.
std::string NewToken() {
    quint32 words[kTokenBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex().toStdString();
}

// Any text of at least 32 characters made only of hex digits, in either case, is accepted, so a
// longer or shorter hand-made token (down to 32) still loads; any other character, including
// whitespace, rejects the whole text.
bool IsTokenText(const std::string& text) {
    if (text.size() < 32) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

} // namespace

bool LoadOrCreateStationToken(const std::string& path, std::string& token, bool& created,
                              std::string& error) {
    // Reset first so that a failing call never leaves `created` true from an earlier call.
    created = false;
    if (path.empty()) {
        error = "a token file is needed to serve the station page beyond this machine";
        return false;
    }
    // stat follows symbolic links, so a link to a regular file passes the S_ISREG check below.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            error = "the token file " + path + " is not a regular file";
            return false;
        }
        // 077 keeps the group and other permission bits: mode 0644 has 044 set and is refused,
        // while 0600 passes.
        if ((info.st_mode & 077) != 0) {
            error = "the token file " + path +
                    " may be read by other users: make it owner-only (chmod 600 " + path + ")";
            return false;
        }
        const auto text = ReadSecretFile(QFile::decodeName(path.c_str()));
        if (!text || !IsTokenText(*text)) {
            error = "the token file " + path +
                    " holds no token: delete it and a new one is made at the next start";
            return false;
        }
        token = *text;
        return true;
    }
    // Only a missing file (ENOENT) or a path component that is not a directory (ENOTDIR) leads to
    // creating a token; any other stat failure, such as EACCES, stops with the system's message.
    if (errno != ENOENT && errno != ENOTDIR) {
        error = "cannot read the token file " + path + ": " + std::strerror(errno);
        return false;
    }
    token = NewToken();
    QString reason;
    if (!WriteSecretFile(QFile::decodeName(path.c_str()), token, &reason)) {
        error = "cannot write the token file: " + reason.toStdString();
        // Cleared so that the caller is not left holding a token that no file records.
        token.clear();
        return false;
    }
    created = true;
    return true;
}

// Each byte pair is XOR-ed and OR-ed into `differ`, and every position is visited whatever
// differs, so the time depends only on the length. For example, "ab" against "ac" gives 'b' ^ 'c'
// = 1, so the result is false.
bool SameToken(std::string_view a, std::string_view b) {
    // The length is no secret (a token is always 64 hex digits); the contents are.
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

bool HeadersCarryToken(const QList<QPair<QByteArray, QByteArray>>& headers,
                       const std::string& token) {
    // An empty token matches nothing, not even an empty Bearer value.
    if (token.empty()) return false;
    // Results are OR-ed over every header and cookie without stopping early, so any single
    // matching Authorization header or cookie is enough.
    bool carried = false;
    for (const auto& [name, value] : headers) {
        if (name.compare("authorization", Qt::CaseInsensitive) == 0) {
            const QByteArray v = value.trimmed();
            // size > 7 requires something after "Bearer "; the rest is trimmed again, so extra
            // spaces between the scheme and the token are accepted.
            if (v.size() > 7 && v.left(7).compare("bearer ", Qt::CaseInsensitive) == 0)
                carried |= SameToken(v.mid(7).trimmed().toStdString(), token);
        } else if (name.compare("cookie", Qt::CaseInsensitive) == 0) {
            for (const QByteArray& pair : value.split(';')) {
                const QByteArray p = pair.trimmed();
                const qsizetype eq = p.indexOf('=');
                // eq > 0 skips pairs with no '=' or with an empty name; the cookie name must match
                // exactly, case included.
                if (eq > 0 && p.left(eq) == kStationCookie)
                    carried |= SameToken(p.mid(eq + 1).toStdString(), token);
            }
        }
    }
    return carried;
}

bool NamesThisMachine(const QByteArray& host) {
    QByteArray name = host.trimmed().toLower();
    // A bracketed IPv6 host counts only when it starts with [::1]: "[::1]:8080" is accepted and
    // "[fe80::1]" is refused.
    if (name.startsWith('[')) return name.startsWith("[::1]");
    const qsizetype colon = name.indexOf(':');
    if (colon >= 0) name.truncate(colon);
    if (name.isEmpty() || name == "localhost" || name.endsWith(".localhost")) return true;
    const QHostAddress address(QString::fromLatin1(name));
    return !address.isNull() && address.isLoopback();
}

QList<QPair<QByteArray, QByteArray>> ParseHeadLines(const QByteArray& head) {
    QList<QPair<QByteArray, QByteArray>> headers;
    const QList<QByteArray> lines = head.split('\n');
    // Starts at 1 to skip the request line. Lines split on '\n' keep their '\r', which trimmed()
    // removes; a line without a colon or beginning with one is skipped, including the blank line
    // that ends the head.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) continue;
        headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    return headers;
}

} // namespace veltrano
