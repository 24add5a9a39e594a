/*
 * Turns the text of a web launch into a NetLaunch and back. Launch_Read loads the bytes and hands
 * them to Launch_Parse, which splits them into lines and passes each key and value to Set_Field to
 * be checked and stored. Fields gather in a local record, and the caller's is assigned only after
 * the whole text has passed. Launch_Write puts out what Launch_Format builds.
 */
#include "host/net/launch_file.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/mt7_log.h"
#include "host/net/accounts.h"

namespace {

constexpr size_t LAUNCH_FILE_MAX = 4096;
constexpr size_t TICKET_DIGITS = 32;

// The range 0x21 to 0x7E leaves out spaces, control characters and bytes outside ASCII.
bool Printable(const std::string &s, size_t max)
{
    if (s.empty() || s.size() > max)
        return false;
    for (unsigned char c : s)
        if (c < 0x21 || c > 0x7E)
            return false;
    return true;
}

// Each key owns one bit of seen, by its place in keys: port, at 1, sets 2. A bit already set means
// a repeated key, which is refused.
bool Set_Field(NetLaunch &out, const std::string &key, const std::string &value, unsigned &seen)
{
    static const char *const keys[] = {"server", "port", "user", "game", "ticket"};
    for (unsigned i = 0; i < 5; ++i) {
        if (key != keys[i])
            continue;
        if (seen & (1u << i))
            return false;
        seen |= 1u << i;
        switch (i) {
        case 0: out.server = value; return Printable(value, 255);
        case 1: {
            char *end = nullptr;
            // strtol would skip leading blanks and take a sign, so the first character must be a
            // digit. "80x" fails as end stops at the x; 70000 fails the range check, made on the
            // long and not on the narrowed port.
            long port = value.empty() || !isdigit(static_cast<unsigned char>(value[0])) ? -1 : strtol(value.c_str(), &end, 10);
            out.port = static_cast<uint16_t>(port);
            return port > 0 && port <= 65535 && end && *end == '\0';
        }
        case 2: out.user = value; return Account_Name_Valid(value.c_str());
        case 3: out.game = value; return !value.empty() && value.size() < static_cast<size_t>(NF_NAME_MAX) &&
                                         value.find('\0') == std::string::npos;
        case 4: {
            // The decoded bytes are dropped: decoding only proves 32 hex digits, and the ticket
            // stays text.
            uint8_t raw[TICKET_DIGITS / 2];
            out.ticket = value;
            return Hex_Decode(value.c_str(), value.size(), raw, sizeof raw);
        }
        }
    }
    return false;
}

}   // namespace

bool Launch_Parse(const uint8_t *bytes, size_t length, NetLaunch &out)
{
    if (!bytes || length > LAUNCH_FILE_MAX) {
        mt7_log(MT7_LOG_ERROR, "launch file: missing or too long");
        return false;
    }
    NetLaunch l;
    unsigned seen = 0;
    size_t pos = 0;
    int lineNumber = 0;
    while (pos < length) {
        const void *nl = memchr(bytes + pos, '\n', length - pos);
        size_t end = nl ? static_cast<size_t>(static_cast<const uint8_t *>(nl) - bytes) : length;
        std::string line(reinterpret_cast<const char *>(bytes + pos), end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // The first '=' splits the line, so a value may itself hold one.
        size_t eq = line.find('=');
        if (eq == std::string::npos || !Set_Field(l, line.substr(0, eq), line.substr(eq + 1), seen)) {
            mt7_log(MT7_LOG_ERROR, "launch file: line %d is not a known setting", lineNumber);
            return false;
        }
    }
    // All five bits: 1 + 2 + 4 + 8 + 16 = 31.
    if (seen != 0x1F) {
        mt7_log(MT7_LOG_ERROR, "launch file: a setting is missing");
        return false;
    }
    out = l;
    return true;
}

std::string Launch_Format(const NetLaunch &l)
{
    return "server=" + l.server + "\nport=" + std::to_string(l.port) + "\nuser=" + l.user + "\ngame=" + l.game +
           "\nticket=" + l.ticket + "\n";
}

bool Launch_Read(const char *path, NetLaunch &out)
{
    FILE *f = fopen(path, "rb");
    if (!f) {
        mt7_log(MT7_LOG_ERROR, "launch file: cannot open %s", path);
        return false;
    }
    // The spare byte exposes a file over the limit: 4097 bytes get read and Launch_Parse refuses
    // them, instead of parsing a cut text.
    uint8_t buffer[LAUNCH_FILE_MAX + 1];
    size_t n = fread(buffer, 1, sizeof buffer, f);
    fclose(f);
    return Launch_Parse(buffer, n, out);
}

bool Launch_Write(const char *path, const NetLaunch &launch)
{
    // The mask belongs to the whole process, so it is put back right after the open.
    mode_t old = umask(077);
    FILE *f = fopen(path, "wb");
    umask(old);
    if (!f) {
        mt7_log(MT7_LOG_ERROR, "launch file: cannot write %s", path);
        return false;
    }
    std::string text = Launch_Format(launch);
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first so that the file is closed even after a short write; it also reports a
    // failed flush of buffered bytes.
    return fclose(f) == 0 && ok;
}
